// Sample descriptions (stsd): which coding a track uses, and what its configuration boxes say of
// picture size, channels, sampling rate, bit depth and profile.
#include <array>
#include <cstring>
#include <string>

#include "BitReader.h"
#include "IsoMediaBoxes.h"
#include "IsoMediaModel.h"
#include "MediaReport.h"

namespace vxa::iso {

namespace {

// Bytes of a parameter set examined for the few leading fields read from it.
constexpr std::size_t kParameterSetPrefix = 64;
// Descriptors nested in an esds box: ES, decoder configuration, decoder specific information.
constexpr int kMaxDescriptorDepth = 3;

struct CodecName {
  std::uint32_t entry;
  const char* format;
  const char* settings = "";
};

// Sample entry types, the names of their codings and, for uncompressed sound, the sample layout.
constexpr CodecName kCodecNames[] = {
    {Type("avc1"), "AVC"},
    {Type("avc2"), "AVC"},
    {Type("avc3"), "AVC"},
    {Type("avc4"), "AVC"},
    {Type("hvc1"), "HEVC"},
    {Type("hev1"), "HEVC"},
    {Type("dvh1"), "HEVC"},
    {Type("dvhe"), "HEVC"},
    {Type("mp4v"), "MPEG-4 Visual"},
    {Type("s263"), "H.263"},
    {Type("h263"), "H.263"},
    {Type("H263"), "H.263"},
    {Type("av01"), "AV1"},
    {Type("vp08"), "VP8"},
    {Type("vp09"), "VP9"},
    {Type("jpeg"), "JPEG"},
    {Type("mjpa"), "JPEG"},
    {Type("mjpb"), "JPEG"},
    {Type("png "), "PNG"},
    {Type("apch"), "ProRes"},
    {Type("apcn"), "ProRes"},
    {Type("apcs"), "ProRes"},
    {Type("apco"), "ProRes"},
    {Type("ap4h"), "ProRes"},
    {Type("ap4x"), "ProRes"},
    {Type("mp1v"), "MPEG Video"},
    {Type("mp2v"), "MPEG Video"},
    {Type("m2v1"), "MPEG Video"},
    {Type("dvc "), "DV"},
    {Type("dvcp"), "DV"},
    {Type("dv5n"), "DV"},
    {Type("dv5p"), "DV"},
    {Type("SVQ3"), "Sorenson 3"},
    {Type("cvid"), "Cinepak"},
    {Type("mp4a"), "AAC"},
    {Type(".mp3"), "MPEG Audio"},
    {Type("ac-3"), "AC-3"},
    {Type("sac3"), "AC-3"},
    {Type("ec-3"), "E-AC-3"},
    {Type("ac-4"), "AC-4"},
    {Type("alac"), "ALAC"},
    {Type("Opus"), "Opus"},
    {Type("fLaC"), "FLAC"},
    {Type("samr"), "AMR"},
    {Type("sawb"), "AMR-WB"},
    {Type("dtsc"), "DTS"},
    {Type("dtsh"), "DTS"},
    {Type("dtsl"), "DTS"},
    {Type("dtse"), "DTS"},
    {Type("mha1"), "MPEG-H 3D Audio"},
    {Type("sowt"), "PCM", "Little / Signed"},
    {Type("twos"), "PCM", "Big / Signed"},
    {Type("NONE"), "PCM", "Big / Signed"},
    {Type("in24"), "PCM", "Big / Signed"},
    {Type("in32"), "PCM", "Big / Signed"},
    {Type("fl32"), "PCM", "Big / Float"},
    {Type("fl64"), "PCM", "Big / Float"},
    {Type("raw "), "PCM", "Unsigned"},
    {Type("lpcm"), "PCM"},
    {Type("ipcm"), "PCM"},
    {Type("fpcm"), "PCM"},
    {Type("ulaw"), "Mu-law"},
    {Type("alaw"), "A-law"},
    {Type("ima4"), "ADPCM", "IMA"},
    {Type("tx3g"), "Timed Text"},
    {Type("text"), "QuickTime Text"},
    {Type("wvtt"), "WebVTT"},
    {Type("stpp"), "TTML"},
    {Type("c608"), "EIA-608"},
    {Type("c708"), "EIA-708"},
};

const CodecName* FindCodec(std::uint32_t entry) {
  for (const CodecName& name : kCodecNames)
    if (name.entry == entry) return &name;
  return nullptr;
}

std::string CodecFormat(std::uint32_t entry) {
  const CodecName* name = FindCodec(entry);
  return name == nullptr ? std::string() : name->format;
}

// Level as written in a profile: "3", "3.1".
std::string LevelText(unsigned tenths) {
  return std::to_string(tenths / 10) + (tenths % 10 ? "." + std::to_string(tenths % 10) : "");
}

// Copies a NAL unit's payload without its emulation prevention bytes (00 00 03).
std::string Unescape(Bytes nal) {
  std::string out;
  int zeros = 0;
  for (std::size_t i = 0; i < nal.size() && out.size() < kParameterSetPrefix; ++i) {
    if (zeros >= 2 && nal[i] == 3) {
      zeros = 0;
      continue;
    }
    zeros = nal[i] == 0 ? zeros + 1 : 0;
    out.push_back(static_cast<char>(nal[i]));
  }
  return out;
}

const char* AvcProfileName(unsigned profile, unsigned constraints) {
  switch (profile) {
    case 66:
      return (constraints & 0x40) ? "Constrained Baseline" : "Baseline";
    case 77:
      return "Main";
    case 88:
      return "Extended";
    case 100:
      return "High";
    case 110:
      return "High 10";
    case 122:
      return "High 4:2:2";
    case 244:
      return "High 4:4:4 Predictive";
    case 44:
      return "CAVLC 4:4:4 Intra";
    default:
      return nullptr;
  }
}

// The bit depth of luma from a sequence parameter set (after its NAL header byte).
unsigned AvcBitDepth(Bytes sps) {
  const std::string raw = Unescape(sps);
  BitReader bits(Bytes(reinterpret_cast<const std::uint8_t*>(raw.data()), raw.size()));
  bits.Skip(8);  // NAL header
  const unsigned profile = bits.Bits(8);
  bits.Skip(16);  // constraint flags, level
  bits.ExpGolomb();
  unsigned depth = 8;
  constexpr unsigned kHighProfiles[] = {100, 110, 122, 244, 44,  83, 86,
                                        118, 128, 138, 139, 134, 135};
  for (unsigned high : kHighProfiles) {
    if (profile != high) continue;
    if (bits.ExpGolomb() == 3) bits.Skip(1);  // separate colour planes
    const std::uint32_t extra = bits.ExpGolomb();
    depth = extra <= 8 ? 8 + extra : 0;
  }
  return bits.Failed() ? 0 : depth;
}

void ReadAvcConfiguration(ByteReader box, CodecInfo& codec) {
  box.Skip(1);
  const unsigned profile = box.U8();
  const unsigned constraints = box.U8();
  const unsigned level = box.U8();
  box.Skip(1);
  const unsigned sequenceSets = box.U8() & 0x1F;
  if (box.Failed()) return;
  if (const char* name = AvcProfileName(profile, constraints)) {
    // Level 1b: level_idc 11 with constraint_set3 in Baseline and Main, or 9.
    const bool level1b =
        level == 9 || (level == 11 && (constraints & 0x10) && (profile == 66 || profile == 77));
    codec.profile = std::string(name) + "@L" + (level1b ? "1b" : LevelText(level));
  }
  if (sequenceSets == 0) return;
  const std::uint16_t length = box.U16BE();
  const Bytes sps = box.Take(length);
  if (!box.Failed()) codec.bitDepth = AvcBitDepth(sps);
}

void ReadHevcConfiguration(ByteReader box, CodecInfo& codec) {
  box.Skip(1);
  const unsigned first = box.U8();
  box.Skip(4 + 6);  // compatibility and constraint flags
  const unsigned level = box.U8();
  box.Skip(2 + 1 + 1);
  const unsigned depth = (box.U8() & 7) + 8;
  if (box.Failed()) return;
  const unsigned profile = first & 0x1F;
  const char* name = nullptr;
  switch (profile) {
    case 1:
      name = "Main";
      break;
    case 2:
      name = "Main 10";
      break;
    case 3:
      name = "Main Still";
      break;
    case 4:
      name = "Format Range";
      break;
    case 5:
      name = "High Throughput";
      break;
    case 9:
      name = "Screen Content";
      break;
    default:
      break;
  }
  // Levels are stored as 30 times the level number.
  if (name != nullptr)
    codec.profile =
        std::string(name) + "@L" + LevelText(level / 3) + "@" + ((first & 0x20) ? "High" : "Main");
  codec.bitDepth = depth;
}

constexpr std::uint32_t kAacSamplingRates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                               22050, 16000, 12000, 11025, 8000,  7350};

std::uint32_t AacObjectType(BitReader& bits) {
  const std::uint32_t type = bits.Bits(5);
  return type == 31 ? 32 + bits.Bits(6) : type;
}

std::uint32_t AacSamplingRate(BitReader& bits) {
  const std::uint32_t index = bits.Bits(4);
  if (index == 15) return bits.Bits(24);
  return index < std::size(kAacSamplingRates) ? kAacSamplingRates[index] : 0;
}

std::uint32_t AacChannels(std::uint32_t configuration) {
  constexpr std::uint32_t kChannels[] = {0, 1, 2, 3, 4, 5, 6, 8, 0, 0, 0, 7, 8, 24, 8};
  return configuration < std::size(kChannels) ? kChannels[configuration] : 0;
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

// MPEG-4 AudioSpecificConfig: object type, sampling rate, channels; spectral band replication
// (HE-AAC) and parametric stereo (HE-AACv2), signalled either way, double the rate and make
// mono a stereo output.
void ReadAudioSpecificConfig(Bytes config, CodecInfo& codec) {
  BitReader bits(config);
  std::uint32_t type = AacObjectType(bits);
  std::uint32_t rate = AacSamplingRate(bits);
  const std::uint32_t channelConfiguration = bits.Bits(4);
  bool sbr = false;
  bool ps = false;
  std::uint32_t outputRate = 0;
  if (type == 5 || type == 29) {
    sbr = true;
    ps = type == 29;
    outputRate = AacSamplingRate(bits);
    type = AacObjectType(bits);
  }
  if (bits.Failed()) return;
  const bool general = type == 1 || type == 2 || type == 3 || type == 4 || type == 6 || type == 7 ||
                       (type >= 17 && type <= 23);
  if (general && !sbr && SkipGaSpecificConfig(bits, type, channelConfiguration) &&
      bits.BitsRemaining() >= 16 && bits.Bits(11) == 0x2B7) {
    // Backward-compatible signalling after the core configuration.
    if (AacObjectType(bits) == 5 && bits.Flag()) {
      const std::uint32_t extended = AacSamplingRate(bits);
      if (!bits.Failed()) sbr = true, outputRate = extended;
      if (bits.BitsRemaining() >= 12 && bits.Bits(11) == 0x548) ps = bits.Flag() && !bits.Failed();
    }
  }
  switch (type) {
    case 1:
      codec.profile = "Main";
      break;
    case 2:
      codec.profile = "LC";
      break;
    case 3:
      codec.profile = "SSR";
      break;
    case 4:
      codec.profile = "LTP";
      break;
    case 23:
      codec.profile = "LD";
      break;
    case 39:
      codec.profile = "ELD";
      break;
    case 32:
    case 33:
    case 34:
      codec.format = "MPEG Audio";
      codec.profile = "Layer " + std::to_string(type - 31);
      break;
    case 36:
      codec.format = "ALS";
      break;
    default:
      break;
  }
  if (sbr) codec.profile = ps ? "HE-AACv2" : "HE-AAC";
  if (sbr && outputRate != 0) rate = outputRate;
  if (rate != 0) codec.samplingRate = rate;
  if (const std::uint32_t channels = AacChannels(channelConfiguration)) codec.channels = channels;
  if (ps) codec.channels = 2;
}

// An MPEG-4 descriptor's length: up to four bytes of seven bits.
std::uint32_t DescriptorLength(ByteReader& reader) {
  std::uint32_t length = 0;
  for (int i = 0; i < 4; ++i) {
    const std::uint8_t byte = reader.U8();
    length = (length << 7) | (byte & 0x7F);
    if (!(byte & 0x80)) break;
  }
  return length;
}

void ApplyObjectType(std::uint8_t objectType, CodecInfo& codec) {
  switch (objectType) {
    case 0x20:
      codec.format = "MPEG-4 Visual";
      break;
    case 0x21:
      codec.format = "AVC";
      break;
    case 0x60:
    case 0x61:
    case 0x62:
    case 0x63:
    case 0x64:
    case 0x65:
      codec.format = "MPEG Video";
      codec.version = "Version 2";
      break;
    case 0x6A:
      codec.format = "MPEG Video";
      codec.version = "Version 1";
      break;
    case 0x6C:
      codec.format = "JPEG";
      break;
    case 0x6D:
      codec.format = "PNG";
      break;
    case 0x40:
      codec.format = "AAC";
      break;
    case 0x66:
      codec.format = "AAC";
      codec.profile = "Main";
      break;
    case 0x67:
      codec.format = "AAC";
      codec.profile = "LC";
      break;
    case 0x68:
      codec.format = "AAC";
      codec.profile = "SSR";
      break;
    case 0x69:
    case 0x6B:
      codec.format = "MPEG Audio";
      codec.version = objectType == 0x6B ? "Version 1" : "Version 2";
      codec.layerFromFrame = true;
      break;
    case 0xA5:
      codec.format = "AC-3";
      break;
    case 0xA6:
      codec.format = "E-AC-3";
      break;
    case 0xA9:
      codec.format = "DTS";
      break;
    case 0xAD:
      codec.format = "Opus";
      break;
    case 0xDD:
      codec.format = "Vorbis";
      break;
    default:
      break;
  }
}

void ReadDescriptors(ByteReader reader, CodecInfo& codec, int depth) {
  while (reader.Has(2) && depth < kMaxDescriptorDepth) {
    const std::uint8_t tag = reader.U8();
    const std::uint32_t length = DescriptorLength(reader);
    if (reader.Failed() || reader.Remaining() < length) return;
    ByteReader body = reader.Sub(length);
    if (tag == 3) {  // ES descriptor
      body.Skip(2);
      const std::uint8_t flags = body.U8();
      if (flags & 0x80) body.Skip(2);          // depends on another stream
      if (flags & 0x40) body.Skip(body.U8());  // URL
      if (flags & 0x20) body.Skip(2);          // OCR stream
      if (!body.Failed()) ReadDescriptors(body, codec, depth + 1);
    } else if (tag == 4) {  // decoder configuration
      const std::uint8_t objectType = body.U8();
      body.Skip(1 + 3 + 4);  // stream type, buffer size, maximum bit rate
      const std::uint32_t average = body.U32BE();
      if (body.Failed()) return;
      ApplyObjectType(objectType, codec);
      codec.averageBitRate = average;
      ReadDescriptors(body, codec, depth + 1);
    } else if (tag == 5 && codec.format == "AAC") {  // decoder specific information
      ReadAudioSpecificConfig(body.Rest(), codec);
    }
  }
}

void ReadEsds(ByteReader box, CodecInfo& codec) {
  ReadFullBox(box);
  if (!box.Failed()) ReadDescriptors(box, codec, 0);
}

constexpr std::uint32_t kAc3SamplingRates[] = {48000, 44100, 32000};
// Full-bandwidth channels of each AC-3 audio coding mode.
constexpr std::uint32_t kAc3Channels[] = {2, 1, 2, 3, 3, 4, 4, 5};

void ReadAc3Configuration(ByteReader box, CodecInfo& codec) {
  BitReader bits(box.Rest());
  const std::uint32_t rateCode = bits.Bits(2);
  bits.Skip(5 + 3);  // bitstream identification and mode
  const std::uint32_t mode = bits.Bits(3);
  const std::uint32_t lfe = bits.Bits(1);
  const std::uint32_t bitRateCode = bits.Bits(5);
  if (bits.Failed()) return;
  constexpr std::uint32_t kKbps[] = {32,  40,  48,  56,  64,  80,  96,  112, 128, 160,
                                     192, 224, 256, 320, 384, 448, 512, 576, 640};
  if (rateCode < std::size(kAc3SamplingRates)) codec.samplingRate = kAc3SamplingRates[rateCode];
  codec.channels = kAc3Channels[mode] + lfe;
  if (bitRateCode < std::size(kKbps)) codec.averageBitRate = kKbps[bitRateCode] * 1000;
}

void ReadEac3Configuration(ByteReader box, CodecInfo& codec) {
  BitReader bits(box.Rest());
  const std::uint32_t kbps = bits.Bits(13);
  bits.Skip(3);  // independent substreams: the first describes the main programme
  const std::uint32_t rateCode = bits.Bits(2);
  bits.Skip(5 + 1 + 1 + 3);
  const std::uint32_t mode = bits.Bits(3);
  const std::uint32_t lfe = bits.Bits(1);
  bits.Skip(3);
  std::uint32_t channels = kAc3Channels[mode] + lfe;
  if (bits.Bits(4) != 0) {
    // Channel locations of the dependent substreams: pairs and single channels.
    const std::uint32_t locations = bits.Bits(9);
    constexpr std::uint32_t kPerBit[] = {1, 1, 2, 2, 2, 1, 1, 2, 2};  // from bit 0 up
    for (std::size_t bit = 0; bit < std::size(kPerBit); ++bit)
      if (locations & (1u << bit)) channels += kPerBit[bit];
  }
  if (bits.Failed()) return;
  if (rateCode < std::size(kAc3SamplingRates)) codec.samplingRate = kAc3SamplingRates[rateCode];
  codec.channels = channels;
  codec.averageBitRate = kbps * 1000;
}

void ReadOpusConfiguration(ByteReader box, CodecInfo& codec) {
  box.Skip(1);
  const std::uint8_t channels = box.U8();
  if (box.Failed() || channels == 0) return;
  codec.channels = channels;
  codec.samplingRate = 48000;  // Opus always decodes at 48 kHz; the box keeps the input rate
}

void ReadFlacConfiguration(ByteReader box, CodecInfo& codec) {
  ReadFullBox(box);
  const std::uint8_t blockType = box.U8() & 0x7F;
  const std::uint32_t length = box.U24BE();
  if (box.Failed() || blockType != 0 || length < 18 || box.Remaining() < 18) return;
  BitReader bits(box.Take(18));
  bits.Skip(16 + 16 + 24 + 24);  // block and frame sizes
  const std::uint32_t rate = bits.Bits(20);
  const std::uint32_t channels = bits.Bits(3) + 1;
  const std::uint32_t depth = bits.Bits(5) + 1;
  if (bits.Failed() || rate == 0) return;
  codec.samplingRate = rate;
  codec.channels = channels;
  codec.bitDepth = depth;
}

void ReadAlacConfiguration(ByteReader box, CodecInfo& codec) {
  // The magic cookie is 24 bytes, after a version and flags word in all but the oldest files.
  if (box.Remaining() >= 28) box.Skip(4);
  box.Skip(4 + 1);
  const std::uint8_t depth = box.U8();
  box.Skip(3);
  const std::uint8_t channels = box.U8();
  box.Skip(2 + 4);
  const std::uint32_t average = box.U32BE();
  const std::uint32_t rate = box.U32BE();
  if (box.Failed()) return;
  codec.bitDepth = depth;
  codec.channels = channels;
  codec.samplingRate = rate;
  codec.averageBitRate = average;
}

// ISO's PCM configuration: byte order and sample size (ipcm integers, fpcm floats).
void ReadPcmConfiguration(ByteReader box, CodecInfo& codec) {
  ReadFullBox(box);
  const bool little = box.U8() & 1;
  const std::uint8_t depth = box.U8();
  if (box.Failed()) return;
  codec.bitDepth = depth;
  const bool floating = codec.sampleEntry == Type("fpcm");
  codec.settings = std::string(little ? "Little" : "Big") + (floating ? " / Float" : " / Signed");
}

// QuickTime's byte order atom for in24, in32, fl32 and fl64 sound: 1 = little-endian.
void ReadEndianness(ByteReader box, CodecInfo& codec) {
  const std::uint16_t little = box.U16BE();
  if (box.Failed() || codec.settings.rfind("Big", 0) != 0) return;
  if (little == 1) codec.settings.replace(0, 3, "Little");
}

void ReadBitRateBox(ByteReader box, CodecInfo& codec) {
  box.Skip(8);  // buffer size, maximum bit rate
  const std::uint32_t average = box.U32BE();
  if (!box.Failed() && codec.averageBitRate == 0) codec.averageBitRate = average;
}

// Protected entries (encv, enca) name their original coding in sinf/frma.
void ReadProtectionScheme(ByteReader box, CodecInfo& codec) {
  std::uint32_t type = 0;
  ByteReader child;
  for (BoxWalk walk(box.Rest()); walk.Next(type, child);) {
    if (type != Type("frma")) continue;
    const std::uint32_t original = child.U32BE();
    if (!child.Failed() && codec.format.empty()) codec.format = CodecFormat(original);
  }
}

void ReadCodecBox(std::uint32_t type, ByteReader box, CodecInfo& codec);

// QuickTime wraps the configuration of compressed sound in a 'wave' box.
void ReadSoundWave(ByteReader box, CodecInfo& codec) {
  std::uint32_t type = 0;
  ByteReader child;
  for (BoxWalk walk(box.Rest()); walk.Next(type, child);)
    if (type != Type("wave")) ReadCodecBox(type, child, codec);
}

void ReadCodecBox(std::uint32_t type, ByteReader box, CodecInfo& codec) {
  switch (type) {
    case Type("avcC"):
      ReadAvcConfiguration(box, codec);
      break;
    case Type("hvcC"):
      ReadHevcConfiguration(box, codec);
      break;
    case Type("esds"):
      ReadEsds(box, codec);
      break;
    case Type("dac3"):
      ReadAc3Configuration(box, codec);
      break;
    case Type("dec3"):
      ReadEac3Configuration(box, codec);
      break;
    case Type("dOps"):
      ReadOpusConfiguration(box, codec);
      break;
    case Type("dfLa"):
      ReadFlacConfiguration(box, codec);
      break;
    case Type("alac"):
      ReadAlacConfiguration(box, codec);
      break;
    case Type("pcmC"):
      ReadPcmConfiguration(box, codec);
      break;
    case Type("enda"):
      ReadEndianness(box, codec);
      break;
    case Type("btrt"):
      ReadBitRateBox(box, codec);
      break;
    case Type("sinf"):
      ReadProtectionScheme(box, codec);
      break;
    case Type("wave"):
      ReadSoundWave(box, codec);
      break;
    case Type("pasp"): {
      const std::uint32_t h = box.U32BE();
      const std::uint32_t v = box.U32BE();
      if (!box.Failed() && h != 0 && v != 0) codec.pixelAspectH = h, codec.pixelAspectV = v;
      break;
    }
    default:
      break;
  }
}

void ReadCodecBoxes(ByteReader entry, CodecInfo& codec) {
  std::uint32_t type = 0;
  ByteReader child;
  for (BoxWalk walk(entry.Rest()); walk.Next(type, child);) ReadCodecBox(type, child, codec);
}

void ReadVisualEntry(ByteReader entry, CodecInfo& codec) {
  entry.Skip(16);  // pre-defined and reserved
  const std::uint16_t width = entry.U16BE();
  const std::uint16_t height = entry.U16BE();
  entry.Skip(4 + 4 + 4 + 2 + 32 + 2 + 2);  // resolution, frame count, compressor name, depth
  if (entry.Failed()) return;
  codec.width = width;
  codec.height = height;
  ReadCodecBoxes(entry, codec);
}

// True when the bytes ahead start with a plausible box header: how a version 1 entry of the ISO
// layout (no extra fields) is told from QuickTime's sound description version 1 (16 more bytes).
bool BoxFollows(const ByteReader& entry) {
  ByteReader probe(entry.Rest());
  const std::uint32_t size = probe.U32BE();
  const std::string type = TypeText(probe.U32BE());
  return !probe.Failed() && size >= 8 && size <= entry.Remaining() &&
         type.find('?') == std::string::npos;
}

void ReadSoundEntry(ByteReader entry, CodecInfo& codec) {
  const std::uint16_t version = entry.U16BE();
  entry.Skip(2 + 4);  // revision, vendor
  std::uint32_t channels = entry.U16BE();
  std::uint32_t depth = entry.U16BE();
  entry.Skip(2 + 2);  // compression ID, packet size
  std::uint32_t rate = entry.U32BE() >> 16;
  if (version == 1 && !BoxFollows(entry)) {
    entry.Skip(16);  // samples per packet, bytes per packet, frame and sample
  } else if (version == 2) {
    entry.Skip(4);
    std::uint64_t rateBits = entry.U64BE();
    double exactRate = 0;
    std::memcpy(&exactRate, &rateBits, sizeof exactRate);
    channels = entry.U32BE();
    entry.Skip(4);
    depth = entry.U32BE();
    const std::uint32_t flags = entry.U32BE();
    entry.Skip(4 + 4);
    rate = exactRate >= 1 && exactRate < 1e7 ? static_cast<std::uint32_t>(exactRate + 0.5) : 0;
    if (codec.sampleEntry == Type("lpcm")) {
      // Core Audio format flags: 1 float, 2 big-endian, 4 signed integer.
      codec.settings =
          std::string((flags & 2) ? "Big" : "Little") + ((flags & 1)   ? " / Float"
                                                         : (flags & 4) ? " / Signed"
                                                                       : " / Unsigned");
    }
  }
  if (entry.Failed()) return;
  codec.channels = channels;
  codec.samplingRate = rate;
  const std::string name = TypeText(codec.sampleEntry);
  // The sample size field is only meaningful for uncompressed sound.
  if (codec.format == "PCM") {
    if (name == "in24") depth = 24;
    if (name == "in32" || name == "fl32") depth = 32;
    if (name == "fl64") depth = 64;
    if (name == "raw ") depth = 8;
    codec.bitDepth = depth;
    // Single bytes have no byte order.
    if (depth == 8 && name == "twos") codec.settings = "Signed";
  }
  if (name == ".mp3") codec.profile = "Layer 3";
  ReadCodecBoxes(entry, codec);
}

}  // namespace

void ReadCodecConfiguration(std::uint32_t type, ByteReader box, CodecInfo& codec) {
  ReadCodecBox(type, box, codec);
}

void ReadSampleDescription(ByteReader stsd, std::uint32_t handler, CodecInfo& codec) {
  ReadFullBox(stsd);
  const std::uint32_t entries = stsd.U32BE();
  if (stsd.Failed() || entries == 0) return;
  // The first entry describes the track; others (rare) describe later samples.
  std::uint32_t type = 0;
  ByteReader entry;
  BoxWalk walk(stsd.Rest());
  if (!walk.Next(type, entry)) return;
  CodecInfo found;
  found.sampleEntry = type;
  if (const CodecName* name = FindCodec(type)) {
    found.format = name->format;
    found.settings = name->settings;
  }
  entry.Skip(8);  // reserved, data reference index
  if (entry.Failed()) return;
  if (handler == Type("vide")) ReadVisualEntry(entry, found);
  if (handler == Type("soun")) ReadSoundEntry(entry, found);
  codec = std::move(found);
}

}  // namespace vxa::iso
