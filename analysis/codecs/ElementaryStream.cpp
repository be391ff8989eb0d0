/*
 * Turns a codec's identity into the unit that reads its bare stream bytes, and dispatches to it.
 * StreamCodecOf maps an Id or a report name to a StreamCodec. IsVideo then decides whether
 * ReadVideoStream or ReadAudioStream runs, and ReportElementaryStream passes what they find to the
 * shared reporting functions. ParametersStart lets a caller that joins a stream midway skip to
 * where a start-coded video codec's parameters may begin. ReadAudioFrame lets a caller walk audio
 * sync frames one at a time.
 */
#include "codecs/ElementaryStream.h"

#include "codecs/Aac.h"
#include "codecs/Ac3.h"
#include "codecs/Av1.h"
#include "codecs/Avc.h"
#include "codecs/CodecFields.h"
#include "codecs/Dts.h"
#include "codecs/Hevc.h"
#include "codecs/Mpeg4Visual.h"
#include "codecs/MpegAudioFrame.h"
#include "codecs/MpegVideo.h"
#include "codecs/StartCodes.h"
#include "codecs/Vp9.h"

namespace vxa::codec {

// Any enumerator not listed here counts as video, so an audio codec added to StreamCodec but not
// to this list would be sent to ReadVideoStream.
bool IsVideo(StreamCodec codec) {
  switch (codec) {
    case StreamCodec::AacAdts:
    case StreamCodec::AacLatm:
    case StreamCodec::Ac3:
    case StreamCodec::Dts:
    case StreamCodec::MpegAudio:
      return false;
    default:
      return true;
  }
}

bool UsesStartCodes(StreamCodec codec) {
  return codec == StreamCodec::Avc || codec == StreamCodec::Hevc ||
         codec == StreamCodec::MpegVideo || codec == StreamCodec::Mpeg4Visual;
}

std::optional<StreamCodec> StreamCodecOf(Id codec, std::string_view muxing) {
  switch (codec) {
    case Id::Avc:
      return StreamCodec::Avc;
    case Id::Hevc:
      return StreamCodec::Hevc;
    case Id::MpegVideo:
      return StreamCodec::MpegVideo;
    case Id::Mpeg4Visual:
      return StreamCodec::Mpeg4Visual;
    case Id::Vp9:
      return StreamCodec::Vp9;
    case Id::Av1:
      return StreamCodec::Av1;
    case Id::Aac:
      // Only the exact muxing string "LATM" picks LOAS reading; any other string, the empty
      // default included, picks ADTS.
      return muxing == "LATM" ? StreamCodec::AacLatm : StreamCodec::AacAdts;
    case Id::Ac3:
    case Id::Eac3:
      return StreamCodec::Ac3;
    case Id::Dts:
      return StreamCodec::Dts;
    case Id::MpegAudio:
      return StreamCodec::MpegAudio;
    // VVC, VP8, RGB, MJPEG, PCM, FLAC, Opus, Vorbis and Unknown have no stream reader here.
    default:
      return std::nullopt;
  }
}

std::optional<StreamCodec> StreamCodecOf(std::string_view format, std::string_view muxing) {
  // A name missing from the codec table, the empty one included, becomes Unknown and so yields
  // none.
  return StreamCodecOf(IdOfName(format), muxing);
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
      return ReadAv1Obus(stream, video);
    default:
      return false;
  }
}

bool ReadAudioStream(StreamCodec codec, Bytes stream, AudioParameters& audio) {
  switch (codec) {
    case StreamCodec::AacAdts:
      return ReadAdtsHeader(stream, audio);
    case StreamCodec::AacLatm:
      return ReadLoasConfig(stream, audio);
    case StreamCodec::Ac3:
      return ReadAc3Frame(stream, audio);
    case StreamCodec::Dts:
      return ReadDtsFrame(stream, audio);
    case StreamCodec::MpegAudio:
      return ReadMpegAudioStream(stream, audio);
    default:
      return false;
  }
}

namespace {

// True when the byte after a start code begins the codec's parameters.
bool BeginsParameters(StreamCodec codec, std::uint8_t code) {
  switch (codec) {
    case StreamCodec::MpegVideo:
      return code == 0xB3;
    case StreamCodec::Mpeg4Visual:
      return code == 0xB0 || (code >= 0x20 && code <= 0x2F);
    case StreamCodec::Avc:
      // The byte is the H.264 NAL header: forbidden bit clear and nal_unit_type 7, the SPS; for
      // example 0x67.
      return (code & 0x80) == 0 && (code & 0x1F) == 7;
    case StreamCodec::Hevc:
      // The HEVC NAL type sits in bits 1 to 6 of the first header byte: 0x40 gives 32 (VPS) and
      // 0x42 gives 33 (SPS).
      return (code & 0x80) == 0 && ((code >> 1) == 32 || (code >> 1) == 33);
    default:
      // Not reached from ParametersStart, which returns before the loop for codecs without start
      // codes.
      return true;
  }
}

}  // namespace

std::size_t ParametersStart(StreamCodec codec, Bytes stream) {
  if (!UsesStartCodes(codec)) return 0;
  // at + 3 is the byte after the three-byte prefix found at `at`. Each search resumes one byte
  // later, so the same start code is not found twice.
  for (std::size_t at = NextStartCode(stream, 0); at < stream.size();
       at = NextStartCode(stream, at + 1))
    if (BeginsParameters(codec, stream[at + 3])) return at;
  // Returning the full size means no parameters start in these bytes, so the caller can wait for
  // more.
  return stream.size();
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

bool ReportElementaryStream(StreamCodec codec, Bytes stream,
                            StreamOf<Kind::Video, Kind::Audio> fields) {
  if (IsVideo(codec)) {
    VideoParameters video;
    VideoFields* videoFields = fields.As<Kind::Video>();
    // The field kind is checked before any parsing, so a video codec given audio fields (or the
    // reverse) returns false without reading the stream.
    if (videoFields == nullptr || !ReadVideoStream(codec, stream, video)) return false;
    ReportVideoParameters(video, *videoFields);
    return true;
  }
  AudioParameters audio;
  AudioFields* audioFields = fields.As<Kind::Audio>();
  if (audioFields == nullptr || !ReadAudioStream(codec, stream, audio)) return false;
  ReportAudioParameters(audio, *audioFields);
  return true;
}

}  // namespace vxa::codec
