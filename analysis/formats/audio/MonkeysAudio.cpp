// Monkey's Audio (.ape): "MAC " and a version, then from version 3.98 on a descriptor followed by
// the header, before it one older header; a seek table, the frames, an APE tag at the end.
#include <array>
#include <string>
#include <vector>

#include "codecs/ChannelLayouts.h"
#include "core/Signature.h"
#include "formats/FormatParser.h"
#include "formats/audio/AudioFile.h"

namespace vxa {

namespace {

constexpr std::uint16_t kDescriptorVersion = 3980;  // the first version with a descriptor
constexpr std::size_t kDescriptorSize = 52;
constexpr std::size_t kHeaderSize = 24;     // after the descriptor
constexpr std::size_t kOldHeaderSize = 32;  // the whole header before 3.98
// A descriptor names its own size; one larger than this is damage (real ones are 52 bytes).
constexpr std::uint32_t kMaxDescriptorSize = 4096;
constexpr std::size_t kSeekEntrySize = 4;  // each frame has one seek table entry at least

constexpr std::uint16_t kFlag8Bit = 1;
constexpr std::uint16_t kFlag24Bit = 8;

struct ApeHeader {
  std::uint16_t version = 0;
  std::uint16_t compression = 0;
  std::uint32_t blocksPerFrame = 0;
  std::uint32_t finalFrameBlocks = 0;
  std::uint32_t totalFrames = 0;
  std::uint16_t bitsPerSample = 0;
  std::uint16_t channels = 0;
  std::uint32_t sampleRate = 0;
};

// Versions are four-digit numbers (3.80 is 3800); a file with another is Monkey's Audio by its
// signature, but its header says nothing that can be trusted.
bool IsKnownVersion(std::uint16_t version) { return version >= 1000 && version < 10000; }

Match Recognise(Bytes bytes) {
  if (!HasAt(bytes, 0, "MAC ") && !HasAt(bytes, 0, "MACF")) return Match::None;
  // The version follows: a four-digit number (3.80 is 3800) that no other format puts there.
  ByteReader reader(bytes.subspan(4));
  const std::uint16_t version = reader.U16LE();
  if (reader.Failed()) return Match::Structural;
  return IsKnownVersion(version) ? Match::Certain : Match::Structural;
}

// Frames held this many blocks before 3.95 made them larger.
std::uint32_t OldBlocksPerFrame(std::uint16_t version, std::uint16_t compression) {
  if (version >= 3950) return 73728 * 4;
  if (version >= 3900 || (version >= 3800 && compression == 4000)) return 73728;
  return 9216;
}

bool ReadHeader(Source& source, std::uint64_t start, ApeHeader& header) {
  const std::vector<std::uint8_t> head = source.Read(start, kDescriptorSize);
  ByteReader reader(head);
  reader.Skip(4);
  header.version = reader.U16LE();
  if (reader.Failed() || !IsKnownVersion(header.version)) return false;
  if (header.version >= kDescriptorVersion) {
    reader.Skip(2);  // padding
    const std::uint32_t descriptorSize = reader.U32LE();
    if (reader.Failed() || descriptorSize > kMaxDescriptorSize) return false;
    const std::vector<std::uint8_t> bytes = source.Read(start + descriptorSize, kHeaderSize);
    ByteReader fields(bytes);
    header.compression = fields.U16LE();
    fields.Skip(2);  // format flags
    header.blocksPerFrame = fields.U32LE();
    header.finalFrameBlocks = fields.U32LE();
    header.totalFrames = fields.U32LE();
    header.bitsPerSample = fields.U16LE();
    header.channels = fields.U16LE();
    header.sampleRate = fields.U32LE();
    return !fields.Failed();
  }
  ByteReader fields(Bytes(head).subspan(std::min<std::size_t>(6, head.size())));
  header.compression = fields.U16LE();
  const std::uint16_t flags = fields.U16LE();
  header.channels = fields.U16LE();
  header.sampleRate = fields.U32LE();
  fields.Skip(8);  // WAVE header and trailer sizes
  header.totalFrames = fields.U32LE();
  header.finalFrameBlocks = fields.U32LE();
  header.bitsPerSample = (flags & kFlag8Bit) ? 8 : (flags & kFlag24Bit) ? 24 : 16;
  header.blocksPerFrame = OldBlocksPerFrame(header.version, header.compression);
  return !fields.Failed() && head.size() >= kOldHeaderSize;
}

std::string CompressionName(std::uint16_t level) {
  static constexpr std::array<const char*, 5> kNames = {"Fast", "Normal", "High", "Extra High",
                                                        "Insane"};
  if (level % 1000 != 0 || level < 1000 || level > 5000) return {};
  return kNames[level / 1000 - 1];
}

std::string VersionText(std::uint16_t version) {
  const std::string hundredths = std::to_string(version / 10 % 100);
  return std::to_string(version / 1000) + "." + (hundredths.size() < 2 ? "0" : "") + hundredths;
}

void Analyse(Source& source, MediaReport& report) {
  AudioFields& audio = AddAudioStream(report, "Monkey's Audio");
  GeneralFields& general = report.General();
  const AudioFileTags tags = ReadAudioFileTags(source);
  tags.FillMissing(general);

  ApeHeader header;
  if (!ReadHeader(source, tags.streamStart, header)) return;
  audio.Set("FormatVersion", VersionText(header.version));
  const std::string compression = CompressionName(header.compression);
  if (!compression.empty()) audio.Set("FormatSettings", compression);
  if (header.channels > 0) audio.Set("Channels", std::to_string(header.channels));
  audio.Set("ChannelLayout", codec::MonoOrStereoLayout(header.channels));
  if (header.sampleRate > 0) audio.Set("SamplingRate", std::to_string(header.sampleRate));
  audio.Set("BitDepth", std::to_string(header.bitsPerSample));

  // A frame count whose seek table alone would not fit in the file is damage: no duration.
  if (header.totalFrames == 0 ||
      std::uint64_t{header.totalFrames} * kSeekEntrySize > tags.StreamSize())
    return;
  const std::uint64_t samples =
      std::uint64_t{header.totalFrames - 1} * header.blocksPerFrame + header.finalFrameBlocks;
  SetSampleTiming(audio, general, samples, header.sampleRate, tags.StreamSize(), source.Size());
}

}  // namespace

extern const FormatParser kMonkeysAudioFormat{.name = "Monkey's Audio",
                                              .recognise = Recognise,
                                              .analyse = Analyse,
                                              .signatureSize = 6,
                                              .followsLeadingTags = true};

}  // namespace vxa
