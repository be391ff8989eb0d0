#include "codecs/Aac.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/BitReader.h"

namespace vxa::codec {

namespace {

constexpr std::uint32_t kSamplingRates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                            22050, 16000, 12000, 11025, 8000,  7350};
constexpr std::uint32_t kExplicitRate = 15;
constexpr std::uint32_t kEscapeObjectType = 31;
constexpr std::uint32_t kSbrObjectType = 5;
constexpr std::uint32_t kPsObjectType = 29;
constexpr std::uint32_t kSbrSyncExtension = 0x2B7;
constexpr std::uint32_t kPsSyncExtension = 0x548;
constexpr std::size_t kAdtsHeaderSize = 7;

std::uint32_t ObjectType(BitReader& bits) {
  const std::uint32_t type = bits.Bits(5);
  return type == kEscapeObjectType ? 32 + bits.Bits(6) : type;
}

std::uint32_t SamplingRate(BitReader& bits) {
  const std::uint32_t index = bits.Bits(4);
  if (index == kExplicitRate) return bits.Bits(24);
  return index < std::size(kSamplingRates) ? kSamplingRates[index] : 0;
}

// The channels of each channel configuration, and their speakers in WAVE's names and order, the
// surround pair named as AC-3's is (0: a program config element decides; 8 to 10 reserved; 13,
// 22.2, gets no names).
struct ChannelConfiguration {
  std::uint32_t channels;
  const char* layout;
};
constexpr ChannelConfiguration kChannelConfigurations[] = {
    {0, ""},
    {1, "FC"},
    {2, "FL FR"},
    {3, "FL FR FC"},
    {4, "FL FR FC BC"},
    {5, "FL FR FC SL SR"},
    {6, "FL FR FC LFE SL SR"},
    {8, "FL FR FC LFE FLC FRC SL SR"},  // the outer front pair off the centre
    {0, ""},
    {0, ""},
    {0, ""},
    {7, "FL FR FC LFE BC SL SR"},
    {8, "FL FR FC LFE BL BR SL SR"},
    {24, ""},
    {8, "FL FR FC LFE SL SR TFL TFR"},
};

// Sets the channels and speakers a channel configuration gives, when it gives them.
void SetChannels(std::uint32_t configuration, AudioParameters& audio) {
  if (configuration >= std::size(kChannelConfigurations)) return;
  const ChannelConfiguration& known = kChannelConfigurations[configuration];
  if (known.channels == 0) return;
  audio.channels = known.channels;
  audio.channelLayout = known.layout;
}

// The object types whose configuration is a GASpecificConfig.
bool IsGeneralAudio(std::uint32_t type) {
  return type == 1 || type == 2 || type == 3 || type == 4 || type == 6 || type == 7 ||
         (type >= 17 && type <= 23);
}

// Skips the general audio specific configuration; false when it cannot be followed (a program
// configuration element, or data cut short).
bool SkipGaSpecificConfig(BitReader& bits, std::uint32_t type, std::uint32_t channelConfiguration) {
  bits.Skip(1);                    // frame length
  if (bits.Flag()) bits.Skip(14);  // core coder delay
  const bool extension = bits.Flag();
  if (channelConfiguration == 0) return false;
  if (type == 6 || type == 20) bits.Skip(3);
  if (extension) {
    if (type == 22) bits.Skip(16);
    if (type == 17 || type == 19 || type == 20 || type == 23) bits.Skip(3);
    bits.Skip(1);
  }
  return !bits.Failed();
}

void NameObjectType(std::uint32_t type, AudioParameters& audio) {
  switch (type) {
    case 1:
      audio.profile = "Main";
      break;
    case 2:
      audio.profile = "LC";
      break;
    case 3:
      audio.profile = "SSR";
      break;
    case 4:
      audio.profile = "LTP";
      break;
    case 23:
      audio.profile = "LD";
      break;
    case 39:
      audio.profile = "ELD";
      break;
    case 32:
    case 33:
    case 34:
      audio.format = "MPEG Audio";
      audio.profile = "Layer " + std::to_string(type - 31);
      break;
    case 36:
      audio.format = "ALS";
      break;
    default:
      break;
  }
}

}  // namespace

// Spectral band replication (HE-AAC) and parametric stereo (HE-AACv2), signalled either way,
// double the rate and make mono a stereo output.
bool ReadAudioSpecificConfig(Bytes config, AudioParameters& audio) {
  BitReader bits(config);
  std::uint32_t type = ObjectType(bits);
  std::uint32_t rate = SamplingRate(bits);
  const std::uint32_t channelConfiguration = bits.Bits(4);
  bool sbr = false;
  bool ps = false;
  std::uint32_t outputRate = 0;
  if (type == kSbrObjectType || type == kPsObjectType) {
    sbr = true;
    ps = type == kPsObjectType;
    outputRate = SamplingRate(bits);
    type = ObjectType(bits);
  }
  if (bits.Failed()) return false;
  if (IsGeneralAudio(type) && !sbr && SkipGaSpecificConfig(bits, type, channelConfiguration) &&
      bits.BitsRemaining() >= 16 && bits.Bits(11) == kSbrSyncExtension) {
    // Backward-compatible signalling after the core configuration.
    if (ObjectType(bits) == kSbrObjectType && bits.Flag()) {
      const std::uint32_t extended = SamplingRate(bits);
      if (!bits.Failed()) sbr = true, outputRate = extended;
      if (bits.BitsRemaining() >= 12 && bits.Bits(11) == kPsSyncExtension)
        ps = bits.Flag() && !bits.Failed();
    }
  }
  AudioParameters found = audio;
  NameObjectType(type, found);
  if (sbr) found.profile = ps ? "HE-AACv2" : "HE-AAC";
  if (sbr && outputRate != 0) rate = outputRate;
  if (rate != 0) found.samplingRate = rate;
  SetChannels(channelConfiguration, found);
  if (ps) {  // a mono core made stereo
    found.channels = 2;
    found.channelLayout = "FL FR";
  }
  audio = found;
  return true;
}

namespace {

struct AdtsHeader {
  std::uint32_t objectType = 0;
  std::uint32_t samplingRate = 0;
  std::uint32_t channelConfiguration = 0;
  std::size_t frameLength = 0;
  std::uint32_t bufferFullness = 0;
  std::uint32_t rawDataBlocks = 0;  // AAC frames of 1024 samples in this ADTS frame
};

constexpr std::uint32_t kVariableRateFullness = 0x7FF;
constexpr std::uint32_t kSamplesPerAacFrame = 1024;

bool ParseAdts(Bytes at, AdtsHeader& header) {
  BitReader bits(at);
  if (bits.Bits(12) != 0xFFF) return false;
  bits.Skip(1);                         // MPEG-2 or MPEG-4
  if (bits.Bits(2) != 0) return false;  // layer
  bits.Skip(1);                         // protection_absent
  header.objectType = bits.Bits(2) + 1;
  const std::uint32_t index = bits.Bits(4);
  bits.Skip(1);
  header.channelConfiguration = bits.Bits(3);
  bits.Skip(4);
  header.frameLength = bits.Bits(13);
  header.bufferFullness = bits.Bits(11);
  header.rawDataBlocks = bits.Bits(2) + 1;
  if (bits.Failed() || index >= std::size(kSamplingRates) || header.frameLength < kAdtsHeaderSize)
    return false;
  header.samplingRate = kSamplingRates[index];
  return true;
}

}  // namespace

bool ReadAdtsHeader(Bytes stream, AudioParameters& audio) {
  AdtsHeader header;
  for (std::size_t at = 0; at + kAdtsHeaderSize <= stream.size(); ++at) {
    if (stream[at] != 0xFF || (stream[at + 1] & 0xF6) != 0xF0) continue;
    if (!ParseAdts(stream.subspan(at), header)) continue;
    // Past the start, a sync word is believed only with the next frame header where it says.
    AdtsHeader next;
    const std::size_t following = at + header.frameLength;
    const bool confirmed = at == 0 || (following + kAdtsHeaderSize <= stream.size() &&
                                       ParseAdts(stream.subspan(following), next));
    if (!confirmed) continue;
    NameObjectType(header.objectType, audio);
    audio.samplingRate = header.samplingRate;
    SetChannels(header.channelConfiguration, audio);
    return true;
  }
  return false;
}

bool ReadAdtsFrame(Bytes at, AudioFrame& frame) {
  AdtsHeader header;
  if (!ParseAdts(at, header)) return false;
  frame.size = header.frameLength;
  frame.samples = header.rawDataBlocks * kSamplesPerAacFrame;
  frame.samplingRate = header.samplingRate;
  frame.constantRate = header.bufferFullness != kVariableRateFullness;
  return true;
}

namespace {

constexpr std::uint32_t kLoasSync = 0x2B7;
constexpr std::size_t kLoasHeaderSize = 3;

// LatmGetValue(): a count of bytes less one in two bits, then the value in that many bytes.
std::uint32_t LatmValue(BitReader& bits) {
  const unsigned bytes = bits.Bits(2) + 1;
  std::uint32_t value = 0;
  for (unsigned i = 0; i < bytes; ++i) value = value << 8 | bits.Bits(8);
  return value;
}

// `count` bits from `bits` as whole bytes, the last one padded with zeros.
std::vector<std::uint8_t> TakeBits(BitReader& bits, std::size_t count) {
  std::vector<std::uint8_t> bytes;
  for (; count >= 8; count -= 8) bytes.push_back(static_cast<std::uint8_t>(bits.Bits(8)));
  if (count > 0)
    bytes.push_back(
        static_cast<std::uint8_t>(bits.Bits(static_cast<unsigned>(count)) << (8 - count)));
  return bytes;
}

// The AudioSpecificConfig of a LOAS frame's StreamMuxConfig (the first program's first layer),
// copied out to whole bytes as it may begin at any bit, and the AAC frames each frame holds.
struct LoasConfig {
  std::vector<std::uint8_t> config;
  std::uint32_t subFrames = 0;
  std::size_t frameSize = 0;
};

// StreamMuxConfig(), from `bits` just after useSameStreamMux.
std::optional<LoasConfig> ReadStreamMuxConfig(BitReader& bits) {
  LoasConfig found;
  const bool version1 = bits.Flag();
  if (version1 && bits.Flag()) return std::nullopt;  // audioMuxVersionA 1: no syntax defined
  if (version1) LatmValue(bits);                     // taraBufferFullness
  bits.Skip(1);                                      // allStreamsSameTimeFraming
  found.subFrames = bits.Bits(6) + 1;
  bits.Skip(4 + 3);  // numProgram, and numLayer of the first one
  // Version 1 gives the configuration's length in bits; version 0 runs it into the fields that
  // follow, which begin with frameLengthType (0 for AAC) and so cannot pass for an extension.
  const std::size_t length = version1 ? LatmValue(bits) : bits.BitsRemaining();
  if (bits.Failed() || bits.BitsRemaining() < length) return std::nullopt;
  found.config = TakeBits(bits, length);
  return found;
}

// The first LOAS frame from the start of `stream` that carries its StreamMuxConfig, the frames
// before it stepped over by their lengths.
std::optional<LoasConfig> FirstLoasConfig(Bytes stream) {
  // A frame's length may reach past the end of `stream`: `at` then does too.
  for (std::size_t at = 0; at <= stream.size() && stream.size() - at >= kLoasHeaderSize;) {
    BitReader header(stream.subspan(at, kLoasHeaderSize));
    if (header.Bits(11) != kLoasSync) return std::nullopt;
    const std::size_t size = kLoasHeaderSize + header.Bits(13);
    // The AudioMuxElement, as far as `stream` holds it; useSameStreamMux set: no configuration.
    BitReader element(
        stream.subspan(at + kLoasHeaderSize, std::min(size, stream.size() - at) - kLoasHeaderSize));
    if (!element.Flag()) {
      std::optional<LoasConfig> found = ReadStreamMuxConfig(element);
      if (found) found->frameSize = size;
      return found;
    }
    at += size;
  }
  return std::nullopt;
}

}  // namespace

bool ReadLoasConfig(Bytes stream, AudioParameters& audio) {
  const std::optional<LoasConfig> loas = FirstLoasConfig(stream);
  return loas && ReadAudioSpecificConfig(loas->config, audio);
}

bool ReadLoasFrame(Bytes stream, AudioFrame& frame) {
  const std::optional<LoasConfig> loas = FirstLoasConfig(stream);
  if (!loas) return false;
  // The core's frame: with spectral band replication a frame lasts as long as the core's.
  BitReader bits(loas->config);
  std::uint32_t type = ObjectType(bits);
  const std::uint32_t rate = SamplingRate(bits);
  bits.Skip(4);  // channel configuration
  if (type == kSbrObjectType || type == kPsObjectType) {
    SamplingRate(bits);
    type = ObjectType(bits);
    if (type == 22) bits.Skip(4);  // the extension's channel configuration
  }
  // GASpecificConfig's frameLengthFlag: 960 samples rather than 1024 (480 and 512 for AAC LD).
  const bool shortFrame = bits.Flag();
  if (bits.Failed() || !IsGeneralAudio(type) || rate == 0) return false;
  const std::uint32_t samples = type == 23 ? (shortFrame ? 480 : 512) : (shortFrame ? 960 : 1024);
  frame.size = loas->frameSize;
  frame.samples = samples * loas->subFrames;
  frame.samplingRate = rate;
  return true;
}

}  // namespace vxa::codec
