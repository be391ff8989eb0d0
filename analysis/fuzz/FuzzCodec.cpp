// A libFuzzer target over one codec unit (VX_FUZZ_CODEC names it): the input goes to every
// reader of that unit, as a configuration record and as the start of an elementary stream, and
// what it read to the report mapping. Replayed over the seed and regression files by
// FuzzReplay.cpp in every build, like the format targets.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Aac.h"
#include "Ac3.h"
#include "Av1.h"
#include "Avc.h"
#include "CodecFields.h"
#include "Dts.h"
#include "HdrMetadata.h"
#include "Hevc.h"
#include "Mpeg4Visual.h"
#include "MpegVideo.h"
#include "NalUnits.h"
#include "Vp9.h"

namespace {

using namespace vxa::codec;

void Video(bool (*read)(vxa::Bytes, VideoParameters&), vxa::Bytes data) {
  VideoParameters video;
  read(data, video);
  vxa::StreamFields fields;
  ReportVideoParameters(video, fields);
}

void Audio(bool (*read)(vxa::Bytes, AudioParameters&), vxa::Bytes data) {
  AudioParameters audio;
  read(data, audio);
  vxa::StreamFields fields;
  ReportAudioParameters(audio, fields);
}

void Fuzz(std::string_view unit, vxa::Bytes data) {
  if (unit == "AVC") {
    Video(ReadAvcSps, data);
    Video(ReadAvcConfiguration, data);
    Video(ReadAvcByteStream, data);
  } else if (unit == "HEVC") {
    Video(ReadHevcSps, data);
    Video(ReadHevcConfiguration, data);
    Video(ReadHevcByteStream, data);
  } else if (unit == "HDR") {
    Video(ReadMasteringDisplay, data);
    Video(ReadContentLight, data);
    Video(ReadSmpteMasteringDisplay, data);
    VideoParameters video;
    ReadHdrSei(data, video);
  } else if (unit == "MPEGVideo") {
    Video(ReadMpegVideoSequence, data);
  } else if (unit == "MPEG4Visual") {
    Video(ReadMpeg4VisualConfiguration, data);
  } else if (unit == "AV1") {
    Video(ReadAv1SequenceHeader, data);
    Video(ReadAv1Configuration, data);
  } else if (unit == "VP9") {
    Video(ReadVp9Configuration, data);
    Video(ReadVp9CodecPrivate, data);
    Video(ReadVp9FrameHeader, data);
  } else if (unit == "AAC") {
    Audio(ReadAudioSpecificConfig, data);
    Audio(ReadAdtsHeader, data);
  } else if (unit == "AC3") {
    Audio(ReadAc3Frame, data);
    Audio(ReadAc3Configuration, data);
    Audio(ReadEac3Configuration, data);
  } else if (unit == "DTS") {
    Audio(ReadDtsFrame, data);
  } else {
    __builtin_trap();  // the build named a unit that does not exist
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Fuzz(VX_FUZZ_CODEC, vxa::Bytes(data, size));
  return 0;
}
