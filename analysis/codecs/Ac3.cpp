#include "codecs/Ac3.h"

#include <string>

#include "core/BitReader.h"

namespace vxa::codec {

namespace {

constexpr std::uint32_t kSamplingRates[] = {48000, 44100, 32000};
constexpr std::uint32_t kReducedRates[] = {24000, 22050, 16000};  // E-AC-3 fscod2
constexpr std::uint32_t kKbps[] = {32,  40,  48,  56,  64,  80,  96,  112, 128, 160,
                                   192, 224, 256, 320, 384, 448, 512, 576, 640};
// 16-bit words per frame of each frame size code pair, at 48, 44.1 and 32 kHz (44.1 kHz frames
// add one word in the odd code of each pair).
constexpr std::uint16_t kWords48[] = {64,  80,  96,  112, 128, 160, 192,  224,  256, 320,
                                      384, 448, 512, 640, 768, 896, 1024, 1152, 1280};
constexpr std::uint16_t kWords44[] = {69,  87,  104, 121, 139, 174, 208,  243,  278, 348,
                                      417, 487, 557, 696, 835, 975, 1114, 1253, 1393};
constexpr std::uint16_t kWords32[] = {96,  120, 144, 168, 192,  240,  288,  336,  384, 480,
                                      576, 672, 768, 960, 1152, 1344, 1536, 1728, 1920};
constexpr unsigned kLastAc3BitstreamId = 10;
constexpr unsigned kLastEac3BitstreamId = 16;
constexpr unsigned kBlocks[] = {1, 2, 3, 6};

// Full-bandwidth channels of each audio coding mode, and their speakers.
constexpr std::uint32_t kModeChannels[] = {2, 1, 2, 3, 3, 4, 4, 5};
constexpr const char* kModeLayouts[] = {"FL FR",    "FC",          "FL FR",       "FL FR FC",
                                        "FL FR BC", "FL FR FC BC", "FL FR SL SR", "FL FR FC SL SR"};

// The layout with the LFE in the place WAVE gives it, after the front channels.
std::string Layout(unsigned mode, bool lfe) {
  std::string layout = kModeLayouts[mode];
  if (!lfe) return layout;
  const bool centre = mode == 1 || mode == 3 || mode == 5 || mode == 7;
  const std::size_t fronts = mode == 1 ? 2 : centre ? 8 : 5;  // after "FC", "FL FR FC", "FL FR"
  return layout.substr(0, fronts) + " LFE" + layout.substr(fronts);
}

void SetChannels(unsigned mode, bool lfe, AudioParameters& audio) {
  audio.channels = kModeChannels[mode] + (lfe ? 1 : 0);
  audio.channelLayout = Layout(mode, lfe);
}

struct Frame {
  bool enhanced = false;
  std::uint32_t samplingRate = 0;
  unsigned mode = 0;
  bool lfe = false;
  std::uint32_t bitRate = 0;
  std::size_t size = 0;       // bytes
  std::uint32_t samples = 0;  // per channel; 0 for a substream that adds channels
};

constexpr std::uint32_t kSamplesPerBlock = 256;
constexpr std::uint32_t kAc3Blocks = 6;
// E-AC-3 stream types: an independent substream, one that adds channels to it, and an AC-3
// stream converted into the syntax.
constexpr unsigned kDependentStream = 1;

bool ParseFrame(Bytes at, Frame& frame) {
  BitReader bits(at);
  if (bits.Bits(16) != 0x0B77) return false;
  // The bitstream ID sits at the same place in both syntaxes.
  BitReader probe(at);
  probe.Skip(40);
  const unsigned bsid = probe.Bits(5);
  if (probe.Failed() || bsid > kLastEac3BitstreamId) return false;
  if (bsid <= kLastAc3BitstreamId) {
    bits.Skip(16);  // crc1
    const unsigned rateCode = bits.Bits(2);
    const unsigned sizeCode = bits.Bits(6);
    bits.Skip(5 + 3);  // bsid, bsmod
    const unsigned mode = bits.Bits(3);
    if ((mode & 1) && mode != 1) bits.Skip(2);  // centre mix level
    if (mode & 4) bits.Skip(2);                 // surround mix level
    if (mode == 2) bits.Skip(2);                // Dolby Surround mode
    frame.lfe = bits.Flag();
    if (bits.Failed() || rateCode >= std::size(kSamplingRates) || sizeCode / 2 >= std::size(kKbps))
      return false;
    frame.mode = mode;
    frame.samplingRate = kSamplingRates[rateCode];
    frame.bitRate = kKbps[sizeCode / 2] * 1000;
    const std::uint16_t* words = rateCode == 0 ? kWords48 : rateCode == 1 ? kWords44 : kWords32;
    frame.size = 2u * (words[sizeCode / 2] + (rateCode == 1 ? sizeCode % 2 : 0));
    frame.samples = kAc3Blocks * kSamplesPerBlock;
    return true;
  }
  frame.enhanced = true;
  const unsigned streamType = bits.Bits(2);
  const unsigned substream = bits.Bits(3);
  frame.size = 2u * (bits.Bits(11) + 1);
  const unsigned rateCode = bits.Bits(2);
  unsigned blocks = 6;
  if (rateCode == 3) {
    const unsigned reduced = bits.Bits(2);
    if (reduced >= std::size(kReducedRates)) return false;
    frame.samplingRate = kReducedRates[reduced];
  } else {
    blocks = kBlocks[bits.Bits(2)];
    frame.samplingRate = kSamplingRates[rateCode];
  }
  frame.mode = bits.Bits(3);
  frame.lfe = bits.Flag();
  if (bits.Failed()) return false;
  frame.bitRate = static_cast<std::uint32_t>(std::uint64_t{frame.size} * 8 * frame.samplingRate /
                                             (kSamplesPerBlock * blocks));
  // The first independent substream's frames keep the time; the others play alongside.
  if (streamType != kDependentStream && substream == 0) frame.samples = blocks * kSamplesPerBlock;
  return true;
}

}  // namespace

bool ReadAc3Frame(Bytes stream, AudioParameters& audio) {
  for (std::size_t at = 0; at + 8 <= stream.size(); ++at) {
    if (stream[at] != 0x0B || stream[at + 1] != 0x77) continue;
    Frame frame;
    if (!ParseFrame(stream.subspan(at), frame)) continue;
    Frame next;
    const bool confirmed = at == 0 || (frame.size <= stream.size() - at &&
                                       ParseFrame(stream.subspan(at + frame.size), next));
    if (!confirmed) continue;
    if (frame.enhanced) audio.format = "E-AC-3";
    audio.samplingRate = frame.samplingRate;
    audio.bitRate = frame.bitRate;
    SetChannels(frame.mode, frame.lfe, audio);
    return true;
  }
  return false;
}

bool ReadAc3SyncFrame(Bytes at, AudioFrame& frame) {
  Frame parsed;
  if (!ParseFrame(at, parsed)) return false;
  frame.size = parsed.size;
  frame.samples = parsed.samples;
  frame.samplingRate = parsed.samplingRate;
  frame.constantRate = true;
  return true;
}

bool ReadAc3Configuration(Bytes box, AudioParameters& audio) {
  BitReader bits(box);
  const std::uint32_t rateCode = bits.Bits(2);
  bits.Skip(5 + 3);  // bitstream identification and mode
  const std::uint32_t mode = bits.Bits(3);
  const bool lfe = bits.Flag();
  const std::uint32_t bitRateCode = bits.Bits(5);
  if (bits.Failed()) return false;
  if (rateCode < std::size(kSamplingRates)) audio.samplingRate = kSamplingRates[rateCode];
  SetChannels(mode, lfe, audio);
  if (bitRateCode < std::size(kKbps)) audio.bitRate = kKbps[bitRateCode] * 1000;
  return true;
}

bool ReadEac3Configuration(Bytes box, AudioParameters& audio) {
  BitReader bits(box);
  const std::uint32_t kbps = bits.Bits(13);
  bits.Skip(3);  // independent substreams: the first describes the main programme
  const std::uint32_t rateCode = bits.Bits(2);
  bits.Skip(5 + 1 + 1 + 3);  // bsid, reserved, asvc, bsmod
  const std::uint32_t mode = bits.Bits(3);
  const bool lfe = bits.Flag();
  bits.Skip(3);
  const std::uint32_t dependents = bits.Bits(4);
  std::uint32_t locations = 0;
  if (dependents != 0) locations = bits.Bits(9);
  if (bits.Failed()) return false;
  if (rateCode < std::size(kSamplingRates)) audio.samplingRate = kSamplingRates[rateCode];
  SetChannels(mode, lfe, audio);
  // Channel locations of the dependent substreams: pairs and single channels, from bit 0 up.
  constexpr std::uint32_t kPerBit[] = {1, 1, 2, 2, 2, 1, 1, 2, 2};
  for (std::size_t bit = 0; bit < std::size(kPerBit); ++bit)
    if (locations & (1u << bit)) audio.channels += kPerBit[bit];
  if (locations != 0) audio.channelLayout.clear();  // the extra speakers are not named here
  audio.bitRate = kbps * 1000;
  return true;
}

}  // namespace vxa::codec
