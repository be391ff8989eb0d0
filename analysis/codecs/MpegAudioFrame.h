// MPEG audio frames (MPEG-1, MPEG-2 and MPEG-2.5, layers I to III): the 32-bit frame header and
// the VBR headers (Xing, Info, VBRI) that encoders put in a stream's first frame, and the
// parameters they state, for every container alike.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "codecs/CodecParameters.h"
#include "core/ByteReader.h"

namespace vxa::codec {

enum class MpegVersion { V1, V2, V25 };

struct MpegFrameHeader {
  MpegVersion version = MpegVersion::V1;
  unsigned layer = 0;         // 1 to 3
  bool crc = false;           // a 16-bit CRC follows the header
  std::uint32_t bitRate = 0;  // bit/s
  std::uint32_t samplingRate = 0;
  bool padding = false;
  unsigned channelMode = 0;       // 0 stereo, 1 joint stereo, 2 dual channel, 3 mono
  std::uint32_t frameLength = 0;  // bytes, header included
  std::uint32_t samplesPerFrame = 0;

  unsigned Channels() const { return channelMode == 3 ? 1 : 2; }
};

inline constexpr std::size_t kMpegHeaderSize = 4;
// The longest frame any header can describe (layer II, MPEG-2, 160 kbit/s at 8 kHz, padded).
inline constexpr std::size_t kMpegMaxFrameLength = 2881;

// The header at the start of `bytes`; nullopt when it is not a valid one. Free-format streams
// (no bit rate in the header) are not accepted: their frames cannot be found from the header.
std::optional<MpegFrameHeader> ParseMpegFrameHeader(Bytes bytes);

// The length in bytes of a frame of `header`'s stream at `bitRate`, with or without its padding
// slot.
std::uint32_t MpegFrameLength(const MpegFrameHeader& header, std::uint32_t bitRate, bool padded);

// The lowest bit rate a frame of `header`'s version and layer can state.
std::uint32_t MpegLowestBitRate(const MpegFrameHeader& header);

// True when two headers can belong to one stream.
bool SameMpegStream(const MpegFrameHeader& a, const MpegFrameHeader& b);

// The first frame header in `payload` that the next frame's header confirms (or whose frame the
// bytes end in): MPEG audio read from the middle of a stream, as PES payloads carry it.
std::optional<MpegFrameHeader> FirstConfirmedMpegFrame(Bytes payload);

// Where the first frame of `stream`'s stream begins in `payload`, found as FirstConfirmedMpegFrame
// finds it among the headers of that stream alone: the tail of the frame before, which a payload
// from the middle of a stream begins with, may hold bytes that look like another stream's header.
std::optional<std::size_t> FirstMpegFrameOf(Bytes payload, const MpegFrameHeader& stream);

std::string_view MpegVersionName(MpegVersion version);       // "Version 1", ...
std::string_view MpegChannelModeName(unsigned channelMode);  // "Stereo", ...

struct MpegVbrHeader {
  enum class Kind { Xing, Info, Vbri };
  Kind kind = Kind::Xing;
  std::uint32_t frames = 0;  // audio frames after this one; 0 when not stored
  std::uint32_t bytes = 0;   // audio bytes; 0 when not stored
  std::string encoder;       // e.g. "LAME3.100", from the encoder's extension of a Xing header
  // What the LAME tag after the encoder's name says of the rate: constant (CBR, two-pass CBR) or
  // not (ABR, VBR); nullopt without the tag or where its method is unknown.
  std::optional<bool> lameConstant;

  // Whether the stream's rate is constant: the LAME tag's word where it has one, else an Info
  // header's constant rate against a Xing or VBRI header's variable one.
  bool Constant() const { return lameConstant.value_or(kind == Kind::Info); }
};

// The VBR header in a stream's first frame (`frame` starts at its header), or nullopt.
std::optional<MpegVbrHeader> ParseMpegVbrHeader(Bytes frame, const MpegFrameHeader& header);

// What a frame header states: version, layer (as the profile), channels, their mode and speakers,
// sampling rate and the frame's bit rate.
AudioParameters MpegAudioParameters(const MpegFrameHeader& header);

// A stream's first frame, its header at the start of `frame`. A Xing or VBRI header in it gives
// the average bit rate of a variable stream (none when it counts no frames or bytes), an Info
// header the constant one.
bool ReadMpegAudioFrame(Bytes frame, AudioParameters& audio);

// MPEG audio from the middle of a stream (a PES payload): the first frame header that the next
// one confirms, with the bit rate it states.
bool ReadMpegAudioStream(Bytes stream, AudioParameters& audio);

}  // namespace vxa::codec
