#include "Dts.h"

#include "BitReader.h"

namespace vxa::codec {

namespace {

constexpr std::uint32_t kSync = 0x7FFE8001;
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

// Bit rate codes that mark a stream's rate as not constant.
constexpr unsigned kVariableRateCode = 30;
constexpr unsigned kLosslessRateCode = 31;
constexpr std::uint32_t kSamplesPerBlock = 32;
// The substream that DTS-HD puts after each core frame (ETSI TS 102 114, clause 7).
constexpr std::uint32_t kExtensionSync = 0x64582025;

struct CoreFrame {
  std::size_t size = 0;
  std::uint32_t samples = 0;
  bool constantRate = false;
  std::uint32_t samplingRate = 0;
  std::uint32_t bitRate = 0;
  std::uint32_t channels = 0;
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
  frame.channels = (arrangement < std::size(kChannels) ? kChannels[arrangement] : 0) +
                   (lfe == 1 || lfe == 2 ? 1 : 0);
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
  if (!ParseCore(at, core)) return false;
  frame.size = core.size;
  if (core.size < at.size()) frame.size += ExtensionSize(at.subspan(core.size));
  frame.samples = core.samples;
  frame.samplingRate = core.samplingRate;
  frame.constantRate = core.constantRate;
  return true;
}

bool ReadDtsFrame(Bytes stream, AudioParameters& audio) {
  for (std::size_t at = 0; at + kHeaderBytes <= stream.size(); ++at) {
    if (stream[at] != 0x7F || stream[at + 1] != 0xFE) continue;
    CoreFrame frame;
    if (!ParseCore(stream.subspan(at), frame)) continue;
    CoreFrame next;
    const bool confirmed = at == 0 || (frame.size <= stream.size() - at &&
                                       ParseCore(stream.subspan(at + frame.size), next));
    if (!confirmed) continue;
    audio.samplingRate = frame.samplingRate;
    if (frame.bitRate != 0) audio.bitRate = frame.bitRate;
    if (frame.channels != 0) audio.channels = frame.channels;
    return true;
  }
  return false;
}

}  // namespace vxa::codec
