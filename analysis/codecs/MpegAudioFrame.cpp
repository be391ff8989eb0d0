/*
 * Parses the four-byte MPEG audio frame header, deriving version, layer, sampling rate, bit rate
 * and frame length from its fields and tables. A candidate header is confirmed by finding another
 * header of the same stream where its frame length says the next frame starts. Inside one frame,
 * Xing, Info or VBRI headers give frame and byte totals, from which ReadMpegAudioFrame works out
 * an average bit rate for variable streams. MpegAudioParameters turns a header into the
 * AudioParameters the readers return.
 */
#include "codecs/MpegAudioFrame.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "codecs/ChannelLayouts.h"
#include "core/Signature.h"

namespace vxa::codec {

namespace {

// kbit/s by bit-rate index 1 to 14, for MPEG-1 layers I, II, III and MPEG-2/2.5 layer I, II+III.
constexpr std::uint16_t kBitRates[5][14] = {
    {32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
    {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
    {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
    {32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
    {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
};

// Rows are chosen by VersionIndex from the enum's value, so the rows must follow the enumerators'
// order: MPEG-1, MPEG-2, MPEG-2.5.
constexpr std::uint32_t kSamplingRates[3][3] = {
    {44100, 48000, 32000},  // MPEG-1
    {22050, 24000, 16000},  // MPEG-2
    {11025, 12000, 8000},   // MPEG-2.5
};

std::size_t VersionIndex(MpegVersion version) { return static_cast<std::size_t>(version); }

// The row of kBitRates for a version and layer.
std::size_t BitRateTable(MpegVersion version, unsigned layer) {
  if (version == MpegVersion::V1) return layer - 1;
  return layer == 1 ? 3 : 4;
}

// Keeps the leading run of printable ASCII, stopping at the first other byte, then trims trailing
// spaces, so a padded or NUL-ended encoder name comes out bare.
std::string PrintableText(Bytes bytes) {
  std::string text;
  for (const std::uint8_t c : bytes) {
    if (c < 0x20 || c > 0x7E) break;
    text.push_back(static_cast<char>(c));
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Where a Xing or Info header sits: after the layer III side information.
std::size_t XingOffset(const MpegFrameHeader& header) {
  // Channel mode 3 is mono; an MPEG-1 stereo frame puts the tag at 4 + 32 = 36 bytes.
  const bool mono = header.channelMode == 3;
  const std::size_t sideInfo =
      header.version == MpegVersion::V1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
  return kMpegHeaderSize + sideInfo;
}

// The LAME tag: the encoder's name in 9 bytes, then a byte of the tag's revision and the
// encoder's rate method: 1 CBR, 2 ABR, 3 to 6 VBR, 8 two-pass CBR, 9 two-pass ABR.
constexpr std::size_t kEncoderSize = 9;
constexpr unsigned kLameCbr = 1, kLameAbr = 2, kLameLastVbr = 6, kLameCbrTwoPass = 8,
                   kLameAbrTwoPass = 9;

// After the tag, a flags word says which optional fields follow, in order: frames, bytes, a
// 100-byte seek table and quality. The encoder name and rate method follow them, and a frame too
// short for the flagged fields gives nothing.
std::optional<MpegVbrHeader> ParseXing(Bytes frame, std::size_t offset) {
  ByteReader reader(frame);
  reader.Skip(offset);
  const std::string_view tag = reader.Text(4);
  if (tag != "Xing" && tag != "Info") return std::nullopt;
  MpegVbrHeader vbr;
  vbr.kind = tag == "Info" ? MpegVbrHeader::Kind::Info : MpegVbrHeader::Kind::Xing;
  const std::uint32_t flags = reader.U32BE();
  if ((flags & 1) != 0) vbr.frames = reader.U32BE();
  if ((flags & 2) != 0) vbr.bytes = reader.U32BE();
  if ((flags & 4) != 0) reader.Skip(100);  // seek table
  if ((flags & 8) != 0) reader.Skip(4);    // quality
  if (reader.Failed()) return std::nullopt;
  // Taking at most what remains keeps a short frame from failing here; the name is simply shorter.
  vbr.encoder = PrintableText(reader.Take(std::min<std::size_t>(kEncoderSize, reader.Remaining())));
  const std::uint8_t revisionAndMethod = reader.U8();
  // lameConstant is set only for a name starting with LAME and a listed method; other methods
  // leave its default.
  if (!reader.Failed() && vbr.encoder.starts_with("LAME")) {
    const unsigned method = revisionAndMethod & 0x0F;
    if (method == kLameCbr || method == kLameCbrTwoPass) vbr.lameConstant = true;
    if ((method >= kLameAbr && method <= kLameLastVbr) || method == kLameAbrTwoPass)
      vbr.lameConstant = false;
  }
  return vbr;
}

// VBRI sits 32 bytes after the header whatever the version or channel mode, and stores bytes
// before frames, the reverse of Xing.
std::optional<MpegVbrHeader> ParseVbri(Bytes frame) {
  ByteReader reader(frame);
  reader.Skip(kMpegHeaderSize + 32);
  if (reader.Text(4) != "VBRI") return std::nullopt;
  reader.Skip(6);  // version, delay, quality
  MpegVbrHeader vbr;
  vbr.kind = MpegVbrHeader::Kind::Vbri;
  vbr.bytes = reader.U32BE();
  vbr.frames = reader.U32BE();
  if (reader.Failed()) return std::nullopt;
  return vbr;
}

}  // namespace

// The first 11 bits must all be set (the frame sync); after them come 2 version bits, 2 layer
// bits, the protection bit, 4 bit-rate bits, 2 sampling-rate bits, padding, one private bit and 2
// channel-mode bits.
std::optional<MpegFrameHeader> ParseMpegFrameHeader(Bytes bytes) {
  ByteReader reader(bytes);
  const std::uint32_t word = reader.U32BE();
  if (reader.Failed() || (word >> 21) != 0x7FF) return std::nullopt;
  const unsigned versionBits = (word >> 19) & 3;
  const unsigned layerBits = (word >> 17) & 3;
  const unsigned bitRateIndex = (word >> 12) & 15;
  const unsigned rateIndex = (word >> 10) & 3;
  // Reserved values are refused: version 1, layer 0, sampling-rate index 3, bit-rate index 15 and
  // index 0 (free format, which has no table entry).
  if (versionBits == 1 || layerBits == 0 || bitRateIndex == 0 || bitRateIndex == 15 ||
      rateIndex == 3)
    return std::nullopt;

  MpegFrameHeader header;
  header.version = versionBits == 3   ? MpegVersion::V1
                   : versionBits == 2 ? MpegVersion::V2
                                      : MpegVersion::V25;
  // Layer bits 3, 2, 1 stand for layers I, II, III.
  header.layer = 4 - layerBits;
  // A clear protection bit means a 16-bit CRC follows the header.
  header.crc = ((word >> 16) & 1) == 0;
  header.padding = ((word >> 9) & 1) != 0;
  header.channelMode = (word >> 6) & 3;
  header.samplingRate = kSamplingRates[VersionIndex(header.version)][rateIndex];
  const bool v1 = header.version == MpegVersion::V1;
  // The tables start at index 1, hence the minus one.
  header.bitRate =
      std::uint32_t{kBitRates[BitRateTable(header.version, header.layer)][bitRateIndex - 1]} * 1000;

  // MPEG-2 and 2.5 layer III frames hold half as many samples.
  header.samplesPerFrame = header.layer == 1 ? 384 : header.layer == 3 && !v1 ? 576 : 1152;
  // For MPEG-1 layer III at 128000 bit/s and 44100 Hz: 1152 / 8 = 144, 144 * 128000 / 44100 = 417
  // after truncation, and 418 when padded.
  header.frameLength = MpegFrameLength(header, header.bitRate, header.padding);
  return header;
}

std::uint32_t MpegFrameLength(const MpegFrameHeader& header, std::uint32_t bitRate, bool padded) {
  // Guards the division; headers from ParseMpegFrameHeader always have a tabled rate.
  if (header.samplingRate == 0) return 0;
  const std::uint32_t pad = padded ? 1 : 0;
  // Layer I counts its frame in 4-byte slots.
  if (header.layer == 1) return (12 * bitRate / header.samplingRate + pad) * 4;
  return header.samplesPerFrame / 8 * bitRate / header.samplingRate + pad;
}

// The row's first entry: 32000 for MPEG-1 layer III, 8000 for MPEG-2 layer III.
std::uint32_t MpegLowestBitRate(const MpegFrameHeader& header) {
  return std::uint32_t{kBitRates[BitRateTable(header.version, header.layer)][0]} * 1000;
}

bool SameMpegStream(const MpegFrameHeader& a, const MpegFrameHeader& b) {
  // Bit rate, padding and channel mode are not compared, so the frames of a variable-rate stream
  // match each other.
  return a.version == b.version && a.layer == b.layer && a.samplingRate == b.samplingRate;
}

namespace {

// The first header from `from` on that the next frame's header confirms, or whose frame the bytes
// end in, and that belongs to the stream of `like` when one is given; nullopt when none does.
std::optional<std::pair<std::size_t, MpegFrameHeader>> FindConfirmedMpegFrame(
    Bytes payload, const MpegFrameHeader* like) {
  // Every 0xFF byte is tried, one offset at a time. A header whose frame runs past the data is
  // accepted without a second header, so a lone frame at the end counts.
  for (std::size_t at = 0; at + kMpegHeaderSize <= payload.size(); ++at) {
    if (payload[at] != 0xFF) continue;
    const auto header = ParseMpegFrameHeader(payload.subspan(at));
    if (!header || (like != nullptr && !SameMpegStream(*header, *like))) continue;
    const std::size_t next = at + header->frameLength;
    if (next + kMpegHeaderSize > payload.size()) return std::pair{at, *header};
    const auto following = ParseMpegFrameHeader(payload.subspan(next));
    if (following && SameMpegStream(*header, *following)) return std::pair{at, *header};
  }
  return std::nullopt;
}

}  // namespace

// Returns the header, dropping its offset.
std::optional<MpegFrameHeader> FirstConfirmedMpegFrame(Bytes payload) {
  const auto found = FindConfirmedMpegFrame(payload, nullptr);
  if (!found) return std::nullopt;
  return found->second;
}

// Returns only the offset of the first confirmed frame that matches `stream`'s version, layer and
// sampling rate.
std::optional<std::size_t> FirstMpegFrameOf(Bytes payload, const MpegFrameHeader& stream) {
  const auto found = FindConfirmedMpegFrame(payload, &stream);
  if (!found) return std::nullopt;
  return found->first;
}

std::string_view MpegVersionName(MpegVersion version) {
  switch (version) {
    case MpegVersion::V1:
      return "Version 1";
    case MpegVersion::V2:
      return "Version 2";
    case MpegVersion::V25:
      return "Version 2.5";
  }
  // Gives an empty view for any value outside the switch.
  return {};
}

std::string_view MpegChannelModeName(unsigned channelMode) {
  switch (channelMode) {
    case 0:
      return "Stereo";
    case 1:
      return "Joint stereo";
    case 2:
      return "Dual channel";
    case 3:
      return "Mono";
  }
  // Only the two channel-mode bits' four values have names; anything larger gives an empty view.
  return {};
}

std::optional<MpegVbrHeader> ParseMpegVbrHeader(Bytes frame, const MpegFrameHeader& header) {
  // Xing and Info are looked for only in layer III frames; VBRI is tried for every layer, and also
  // when no Xing header is found.
  if (header.layer == 3) {
    if (auto xing = ParseXing(frame, XingOffset(header))) return xing;
    // Writers disagree on whether a CRC moves the header; both places are seen.
    if (header.crc) {
      if (auto xing = ParseXing(frame, XingOffset(header) + 2)) return xing;
    }
  }
  return ParseVbri(frame);
}

AudioParameters MpegAudioParameters(const MpegFrameHeader& header) {
  AudioParameters audio;
  // Version, layer, channel and rate fields all come from this one header, so a variable stream
  // reports its first frame's bit rate here.
  audio.version = std::string(MpegVersionName(header.version));
  audio.profile = "Layer " + std::to_string(header.layer);
  audio.channels = header.Channels();
  audio.channelMode = std::string(MpegChannelModeName(header.channelMode));
  audio.channelLayout = MonoOrStereoLayout(header.Channels());
  audio.samplingRate = header.samplingRate;
  audio.bitRate = header.bitRate;
  return audio;
}

bool ReadMpegAudioFrame(Bytes frame, AudioParameters& audio) {
  const auto header = ParseMpegFrameHeader(frame);
  if (!header) return false;
  audio = MpegAudioParameters(*header);
  const auto vbr = ParseMpegVbrHeader(frame, *header);
  // An Info header marks a constant-rate stream, so the header's own bit rate stands.
  if (!vbr || vbr->kind == MpegVbrHeader::Kind::Info) return true;
  // The header's rate stays 0 when the VBR header lacks either total.
  audio.bitRate = 0;
  if (vbr->frames != 0 && vbr->bytes != 0) {
    // With 1000 frames of 1152 samples at 48000 Hz, seconds is 24; 480000 bytes then give 3840000
    // / 24 = 160000 bit/s.
    const double seconds =
        static_cast<double>(vbr->frames) * header->samplesPerFrame / header->samplingRate;
    // Rounded as decimal text is, half to even; a rate past 32 bits is no real stream's.
    const double average = std::nearbyint(vbr->bytes * 8.0 / seconds);
    if (average < 4294967296.0) audio.bitRate = static_cast<std::uint32_t>(average);
  }
  return true;
}

bool ReadMpegAudioStream(Bytes stream, AudioParameters& audio) {
  // The stream path reads only the confirmed header and ignores any VBR header, so the bit rate is
  // the first frame's.
  const auto header = FirstConfirmedMpegFrame(stream);
  if (!header) return false;
  audio = MpegAudioParameters(*header);
  return true;
}

}  // namespace vxa::codec
