#include "codecs/Dts.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "codecs/CodecFields.h"
#include "core/BitReader.h"

namespace vxa::codec {

namespace {

constexpr std::uint32_t kSync = 0x7FFE8001;
// The core header's bytes in the plain order that ParseCore reads: its fields end in the 11th.
constexpr std::size_t kHeaderBytes = 12;
constexpr std::size_t kMinFrameBytes = 96;
// Sampling frequency codes; 0 is invalid.
constexpr std::uint32_t kSamplingRates[] = {0,     8000, 16000, 32000, 0,     0,     11025, 22050,
                                            44100, 0,    0,     12000, 24000, 48000, 0,     0};
// Transmission bit rates in bit/s; the last codes are open, variable and lossless.
constexpr std::uint32_t kBitRates[] = {
    32000,   56000,   64000,   96000,  112000, 128000, 192000,  224000,  256000,  320000,  384000,
    448000,  512000,  576000,  640000, 768000, 960000, 1024000, 1152000, 1280000, 1344000, 1408000,
    1411200, 1472000, 1536000, 0,      0,      0,      0,       0,       0,       0};
// Channels of the audio channel arrangement codes 0 to 15.
constexpr std::uint32_t kChannels[] = {1, 2, 2, 2, 2, 3, 3, 4, 4, 5, 6, 6, 6, 7, 8, 8};
// Their speakers as WAVE's channel mask bits (FL 0, FR 1, FC 2, LFE 3, FLC 6, FRC 7, BC 8, SL 9,
// SR 10): the surround S is the back centre, SL and SR the sides, CL and CR the centre fronts.
// Codes 11, 12 and 14 have overhead, rear and doubled surround speakers that WAVE does not name
// alike; they get no layout.
constexpr std::uint32_t kSpeakerMasks[] = {0x004, 0x003, 0x003, 0x003, 0x003, 0x007, 0x103, 0x107,
                                           0x603, 0x607, 0x6C3, 0,     0,     0x6C7, 0,     0x7C7};
constexpr std::uint32_t kLfeMask = 0x008;

// Bit rate codes that mark a stream's rate as not constant.
constexpr unsigned kVariableRateCode = 30;
constexpr unsigned kLosslessRateCode = 31;
constexpr std::uint32_t kSamplesPerBlock = 32;
// The substream that DTS-HD puts after each core frame (ETSI TS 102 114, clause 7).
constexpr std::uint32_t kExtensionSync = 0x64582025;

// How a stream lays the core's bits in bytes: in 16-bit words, big- or little-endian, each word
// carrying 16 bits or (as on DTS audio CDs, where the stream passes for PCM) only its low 14.
enum class Framing { Big16, Little16, Big14, Little14 };

// The framing that the sync word at the start of `at` is written in.
std::optional<Framing> FramingAt(Bytes at) {
  if (at.size() < 6) return std::nullopt;
  const auto is = [&at](std::array<std::uint8_t, 4> bytes) {
    return at[0] == bytes[0] && at[1] == bytes[1] && at[2] == bytes[2] && at[3] == bytes[3];
  };
  if (is({0x7F, 0xFE, 0x80, 0x01})) return Framing::Big16;
  if (is({0xFE, 0x7F, 0x01, 0x80})) return Framing::Little16;
  // The 14-bit sync word runs on into the next word's bits: 07 Fx and Fx 07.
  if (is({0x1F, 0xFF, 0xE8, 0x00}) && at[4] == 0x07 && (at[5] & 0xF0) == 0xF0)
    return Framing::Big14;
  if (is({0xFF, 0x1F, 0x00, 0xE8}) && (at[4] & 0xF0) == 0xF0 && at[5] == 0x07)
    return Framing::Little14;
  return std::nullopt;
}

// The first bytes of `at` turned from `framing` into the plain order (16-bit big-endian), as
// many of kHeaderBytes as it holds, in `plain`.
Bytes PlainHeader(Bytes at, Framing framing, std::array<std::uint8_t, kHeaderBytes>& plain) {
  if (framing == Framing::Big16) return at.first(std::min(at.size(), kHeaderBytes));
  const bool little = framing == Framing::Little16 || framing == Framing::Little14;
  const unsigned wordBits = framing == Framing::Little16 ? 16 : 14;
  std::size_t count = 0;
  std::uint32_t pending = 0;  // bits not yet written, the last `pendingBits` of it
  unsigned pendingBits = 0;
  for (std::size_t i = 0; i + 2 <= at.size() && count < kHeaderBytes; i += 2) {
    const unsigned word = little ? at[i] | at[i + 1] << 8 : at[i] << 8 | at[i + 1];
    pending = (pending << wordBits | (word & ((1u << wordBits) - 1))) & 0xFFFFFFu;
    pendingBits += wordBits;
    for (; pendingBits >= 8 && count < kHeaderBytes; pendingBits -= 8)
      plain[count++] = static_cast<std::uint8_t>(pending >> (pendingBits - 8));
  }
  return Bytes(plain.data(), count);
}

// The bytes that `plainBytes` of the core take in `framing`: 14-bit words fill whole words.
std::size_t FramedSize(std::size_t plainBytes, Framing framing) {
  if (framing == Framing::Big16 || framing == Framing::Little16) return plainBytes;
  return (plainBytes * 8 + 13) / 14 * 2;
}

struct CoreFrame {
  std::size_t size = 0;
  std::uint32_t samples = 0;
  bool constantRate = false;
  std::uint32_t samplingRate = 0;
  std::uint32_t bitRate = 0;
  std::uint32_t channels = 0;
  std::string layout;
};

bool ParseCore(Bytes at, CoreFrame& frame) {
  BitReader bits(at);
  if (bits.Bits(32) != kSync) return false;
  bits.Skip(1 + 5 + 1);  // frame type, deficit samples, CRC present
  frame.samples = (bits.Bits(7) + 1) * kSamplesPerBlock;
  frame.size = bits.Bits(14) + 1;
  const unsigned arrangement = bits.Bits(6);
  const unsigned rateCode = bits.Bits(4);
  const unsigned bitRateCode = bits.Bits(5);
  bits.Skip(1 + 1 + 1 + 1 + 1 + 3 + 1 + 1);  // down-mix, dynamic range, ..., extension flags
  const unsigned lfe = bits.Bits(2);
  if (bits.Failed() || frame.size < kMinFrameBytes || kSamplingRates[rateCode] == 0) return false;
  frame.samplingRate = kSamplingRates[rateCode];
  frame.bitRate = kBitRates[bitRateCode];
  frame.constantRate = bitRateCode != kVariableRateCode && bitRateCode != kLosslessRateCode;
  const bool hasLfe = lfe == 1 || lfe == 2;
  frame.channels =
      (arrangement < std::size(kChannels) ? kChannels[arrangement] : 0) + (hasLfe ? 1 : 0);
  const std::uint32_t mask =
      arrangement < std::size(kSpeakerMasks) ? kSpeakerMasks[arrangement] : 0;
  if (mask != 0) frame.layout = SpeakerNames(mask | (hasLfe ? kLfeMask : 0));
  return true;
}

// The core header at the start of `at`, in any framing; the frame's size as it lies in `at`.
bool ParseFramedCore(Bytes at, CoreFrame& frame, Framing& framing) {
  const auto found = FramingAt(at);
  if (!found) return false;
  std::array<std::uint8_t, kHeaderBytes> plain;
  if (!ParseCore(PlainHeader(at, *found, plain), frame)) return false;
  frame.size = FramedSize(frame.size, *found);
  framing = *found;
  return true;
}

// The size of the DTS-HD extension substream at the start of `at`, or 0 when there is none.
std::size_t ExtensionSize(Bytes at) {
  BitReader bits(at);
  if (bits.Bits(32) != kExtensionSync) return 0;
  bits.Skip(8 + 2);  // user defined bits, substream index
  const bool wide = bits.Flag();
  bits.Skip(wide ? 12 : 8);  // header size
  const std::size_t size = bits.Bits(wide ? 20 : 16) + 1;
  return bits.Failed() ? 0 : size;
}

}  // namespace

bool ReadDtsSyncFrame(Bytes at, AudioFrame& frame) {
  CoreFrame core;
  Framing framing = Framing::Big16;
  if (!ParseFramedCore(at, core, framing)) return false;
  frame.size = core.size;
  // DTS-HD puts its extension substream after plain 16-bit big-endian cores only.
  if (framing == Framing::Big16 && core.size < at.size())
    frame.size += ExtensionSize(at.subspan(core.size));
  frame.samples = core.samples;
  frame.samplingRate = core.samplingRate;
  frame.constantRate = core.constantRate;
  return true;
}

bool ReadDtsFrame(Bytes stream, AudioParameters& audio) {
  for (std::size_t at = 0; at + kHeaderBytes <= stream.size(); ++at) {
    CoreFrame frame;
    Framing framing = Framing::Big16;
    if (!ParseFramedCore(stream.subspan(at), frame, framing)) continue;
    CoreFrame next;
    Framing nextFraming = Framing::Big16;
    const bool confirmed =
        at == 0 || (frame.size <= stream.size() - at &&
                    ParseFramedCore(stream.subspan(at + frame.size), next, nextFraming) &&
                    nextFraming == framing);
    if (!confirmed) continue;
    audio.samplingRate = frame.samplingRate;
    if (frame.bitRate != 0) audio.bitRate = frame.bitRate;
    if (frame.channels != 0) audio.channels = frame.channels;
    audio.channelLayout = frame.layout;
    return true;
  }
  return false;
}

}  // namespace vxa::codec
