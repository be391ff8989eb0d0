#include "HdrMetadata.h"

namespace vxa::codec {

bool ReadMasteringDisplay(Bytes payload, VideoParameters& video) {
  ByteReader reader(payload);
  MasteringDisplay mastering;
  for (int c = 0; c < 3; ++c) {
    mastering.primaryX[c] = reader.U16BE();
    mastering.primaryY[c] = reader.U16BE();
  }
  mastering.whiteX = reader.U16BE();
  mastering.whiteY = reader.U16BE();
  mastering.maxLuminance = reader.U32BE();
  mastering.minLuminance = reader.U32BE();
  if (reader.Failed()) return false;
  mastering.present = true;
  video.mastering = mastering;
  return true;
}

bool ReadContentLight(Bytes payload, VideoParameters& video) {
  ByteReader reader(payload);
  ContentLight light;
  light.maxCll = reader.U16BE();
  light.maxFall = reader.U16BE();
  if (reader.Failed()) return false;
  light.present = true;
  video.light = light;
  return true;
}

}  // namespace vxa::codec
