#include "ElementaryStream.h"

#include "Aac.h"
#include "Ac3.h"
#include "Av1.h"
#include "Avc.h"
#include "CodecFields.h"
#include "Dts.h"
#include "Hevc.h"
#include "Mpeg4Visual.h"
#include "MpegVideo.h"
#include "Vp9.h"

namespace vxa::codec {

bool IsVideo(StreamCodec codec) {
  switch (codec) {
    case StreamCodec::AacAdts:
    case StreamCodec::Ac3:
    case StreamCodec::Dts:
      return false;
    default:
      return true;
  }
}

bool ReadVideoStream(StreamCodec codec, Bytes stream, VideoParameters& video) {
  switch (codec) {
    case StreamCodec::Avc:
      return ReadAvcByteStream(stream, video);
    case StreamCodec::Hevc:
      return ReadHevcByteStream(stream, video);
    case StreamCodec::MpegVideo:
      return ReadMpegVideoSequence(stream, video);
    case StreamCodec::Mpeg4Visual:
      return ReadMpeg4VisualConfiguration(stream, video);
    case StreamCodec::Vp9:
      return ReadVp9FrameHeader(stream, video);
    case StreamCodec::Av1:
      return ReadAv1SequenceHeader(stream, video);
    default:
      return false;
  }
}

bool ReadAudioStream(StreamCodec codec, Bytes stream, AudioParameters& audio) {
  switch (codec) {
    case StreamCodec::AacAdts:
      return ReadAdtsHeader(stream, audio);
    case StreamCodec::Ac3:
      return ReadAc3Frame(stream, audio);
    case StreamCodec::Dts:
      return ReadDtsFrame(stream, audio);
    default:
      return false;
  }
}

bool ReadAudioFrame(StreamCodec codec, Bytes at, AudioFrame& frame) {
  switch (codec) {
    case StreamCodec::AacAdts:
      return ReadAdtsFrame(at, frame);
    case StreamCodec::Ac3:
      return ReadAc3SyncFrame(at, frame);
    case StreamCodec::Dts:
      return ReadDtsSyncFrame(at, frame);
    default:
      return false;
  }
}

bool ReportElementaryStream(StreamCodec codec, Bytes stream, StreamFields& fields) {
  if (IsVideo(codec)) {
    VideoParameters video;
    if (!ReadVideoStream(codec, stream, video)) return false;
    ReportVideoParameters(video, fields);
    return true;
  }
  AudioParameters audio;
  if (!ReadAudioStream(codec, stream, audio)) return false;
  ReportAudioParameters(audio, fields);
  return true;
}

}  // namespace vxa::codec
