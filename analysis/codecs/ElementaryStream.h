// The entry for containers that carry bare elementary stream bytes (MPEG-TS and MPEG-PS PES
// payloads, raw stream files, the first chunk of an AVI stream): read the parameters of a codec
// from the first bytes of its stream and report them.
#pragma once

#include <optional>
#include <string_view>

#include "codecs/CodecId.h"
#include "codecs/CodecParameters.h"
#include "core/ByteReader.h"
#include "core/MediaReport.h"

namespace vxa::codec {

enum class StreamCodec {
  Avc,          // Annex B byte stream
  Hevc,         // Annex B byte stream
  MpegVideo,    // MPEG-1 and MPEG-2 video
  Mpeg4Visual,  // MPEG-4 Visual, ISO/IEC 14496-2
  Vp9,          // one frame
  Av1,          // low-overhead OBUs
  AacAdts,
  AacLatm,  // LOAS frames
  Ac3,      // AC-3 and E-AC-3 sync frames
  Dts,
  MpegAudio,  // MPEG-1, MPEG-2 and MPEG-2.5 audio, layers I to III
};

bool IsVideo(StreamCodec codec);
// True for the video streams whose units follow start codes (MPEG video, MPEG-4 Visual, H.264 and
// HEVC byte streams).
bool UsesStartCodes(StreamCodec codec);

// The unit that reads a codec from its stream; AAC by its muxing, LATM's frames or else ADTS's.
// None for the codecs that no unit reads from their stream bytes.
std::optional<StreamCodec> StreamCodecOf(Id codec, std::string_view muxing = {});
// The same for a codec by its report name ("AVC", "E-AC-3"), for containers whose tables name
// their codecs.
std::optional<StreamCodec> StreamCodecOf(std::string_view format, std::string_view muxing = {});

// Reads the parameters from the stream's first bytes; false when they do not hold them (yet).
bool ReadVideoStream(StreamCodec codec, Bytes stream, VideoParameters& video);
bool ReadAudioStream(StreamCodec codec, Bytes stream, AudioParameters& audio);

// Where the codec's parameters may begin in bytes taken from the middle of a stream: the first
// start code of a sequence header (MPEG video), of a visual object sequence or object layer
// (MPEG-4 Visual) or of a sequence parameter set (H.264; a video parameter set or SPS for HEVC).
// The size of `stream` when none begins in it; 0 for the codecs without start codes (the audio
// ones, whose every sync frame holds their parameters, VP9 and AV1).
std::size_t ParametersStart(StreamCodec codec, Bytes stream);

// The header of the audio sync frame at the start of `at` (AAC in ADTS, AC-3 and E-AC-3, DTS),
// for walking a stream frame by frame; false for the video codecs, for LATM (whose frames do not
// each carry the configuration that times them), for MPEG audio (walked by its own reader) and
// where no frame starts.
bool ReadAudioFrame(StreamCodec codec, Bytes at, AudioFrame& frame);

// Reads the parameters and, when they were found, sets the stream's fields from them: a video
// codec's in a video stream, an audio codec's in an audio stream.
bool ReportElementaryStream(StreamCodec codec, Bytes stream,
                            StreamOf<Kind::Video, Kind::Audio> fields);

}  // namespace vxa::codec
