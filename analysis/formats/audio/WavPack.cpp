// WavPack (.wv), version 4 and later: a file of blocks, each a 32-byte "wvpk" header and metadata
// sub-blocks; a multichannel frame is several blocks, the first one flagged initial. The first
// block gives the format; a file written without a length ("no length") gets it from the last.
#include <algorithm>
#include <array>
#include <bit>
#include <optional>
#include <string>
#include <vector>

#include "codecs/ChannelLayouts.h"
#include "codecs/CodecFields.h"
#include "core/Signature.h"
#include "formats/FormatParser.h"
#include "formats/audio/AudioFile.h"

namespace vxa {

namespace {

constexpr std::size_t kBlockHeaderSize = 32;
constexpr std::uint16_t kMinVersion = 0x402;
constexpr std::uint16_t kMaxVersion = 0x410;
// The block sizes WavPack writes stay well below this; a larger one is damage.
constexpr std::uint32_t kMaxBlockSize = 1u << 20;
// The metadata of the first block is read this far: the audio bit streams follow it.
constexpr std::size_t kMaxMetadataRead = 4096;
// Sub-blocks of one block are a dozen; this bounds a chain of empty ones.
constexpr std::size_t kMaxSubBlocks = 256;
// The blocks of one multichannel frame (one per channel pair at most).
constexpr std::size_t kMaxFrameBlocks = 64;
// How far back from the end the last block is looked for: at most one block and its tags.
constexpr std::size_t kLastBlockSearch = kMaxBlockSize + kBlockHeaderSize;
constexpr std::size_t kSearchStep = 64u << 10;

constexpr std::uint32_t kFlagBytesPerSample = 3;
constexpr std::uint32_t kFlagMono = 1u << 2;
constexpr std::uint32_t kFlagHybrid = 1u << 3;
constexpr std::uint32_t kFlagFloat = 1u << 7;
constexpr std::uint32_t kFlagFinal = 1u << 12;
constexpr unsigned kShiftLsb = 13;
constexpr std::uint32_t kShiftMask = 0x1Fu << kShiftLsb;
constexpr unsigned kRateLsb = 23;
constexpr std::uint32_t kRateMask = 0xFu << kRateLsb;
constexpr std::uint32_t kFlagDsd = 1u << 31;

constexpr std::uint8_t kIdUnique = 0x3F;
constexpr std::uint8_t kIdOddSize = 0x40;
constexpr std::uint8_t kIdLarge = 0x80;
constexpr std::uint8_t kIdChannelInfo = 0x0D;
constexpr std::uint8_t kIdDsdBlock = 0x0E;
constexpr std::uint8_t kIdConfigBlock = 0x25;
constexpr std::uint8_t kIdSampleRate = 0x27;

constexpr std::uint32_t kConfigFast = 0x200;
constexpr std::uint32_t kConfigHigh = 0x800;
constexpr std::uint32_t kConfigVeryHigh = 0x1000;
constexpr std::uint32_t kConfigExtra = 0x2000000;

constexpr std::array<std::uint32_t, 15> kRates = {6000,  8000,  9600,  11025, 12000,
                                                  16000, 22050, 24000, 32000, 44100,
                                                  48000, 64000, 88200, 96000, 192000};

struct BlockHeader {
  std::uint32_t size = 0;  // of the whole block
  std::uint16_t version = 0;
  std::optional<std::uint64_t> totalSamples;  // unknown in a file written without a length
  std::uint64_t blockIndex = 0;
  std::uint32_t blockSamples = 0;
  std::uint32_t flags = 0;
};

// A 40-bit count: 32 bits and an upper byte; all ones below means unknown.
std::optional<BlockHeader> ParseBlockHeader(Bytes bytes) {
  if (!HasAt(bytes, 0, "wvpk")) return std::nullopt;
  ByteReader reader(bytes.subspan(4));
  BlockHeader header;
  const std::uint32_t chunkSize = reader.U32LE();
  header.version = reader.U16LE();
  const std::uint8_t indexHigh = reader.U8();
  const std::uint8_t totalHigh = reader.U8();
  const std::uint32_t total = reader.U32LE();
  const std::uint32_t index = reader.U32LE();
  header.blockSamples = reader.U32LE();
  header.flags = reader.U32LE();
  if (reader.Failed() || header.version < kMinVersion || header.version > kMaxVersion ||
      chunkSize < kBlockHeaderSize - 8 || chunkSize > kMaxBlockSize)
    return std::nullopt;
  header.size = chunkSize + 8;
  if (total != 0xFFFFFFFFu) header.totalSamples = (std::uint64_t{totalHigh} << 32) + total;
  header.blockIndex = (std::uint64_t{indexHigh} << 32) + index;
  return header;
}

// A file cut inside its first block header is still WavPack's.
Match Recognise(Bytes bytes) {
  if (bytes.size() < kBlockHeaderSize && HasAt(bytes, 0, "wvpk")) return Match::Structural;
  return ParseBlockHeader(bytes) ? Match::Certain : Match::None;
}

// What the first block's metadata sub-blocks add to its header.
struct BlockMetadata {
  std::optional<unsigned> channels;
  std::uint32_t channelMask = 0;
  std::uint32_t sampleRate = 0;
  unsigned dsdRateShift = 0;
  std::uint32_t config = 0;
  std::uint8_t extraLevel = 0;
};

void ReadSubBlock(std::uint8_t id, Bytes data, BlockMetadata& metadata) {
  switch (id & kIdUnique) {
    case kIdChannelInfo:
      if (data.size() >= 6) {  // 12-bit channel count and a 24- or 32-bit mask
        metadata.channels = (data[0] | ((data[2] & 0x0Fu) << 8)) + 1;
        metadata.channelMask = data[3] | data[4] << 8 | data[5] << 16 |
                               (data.size() > 6 ? std::uint32_t{data[6]} << 24 : 0);
      } else if (!data.empty()) {
        metadata.channels = data[0];
        for (std::size_t i = 1; i < data.size(); ++i)
          metadata.channelMask |= std::uint32_t{data[i]} << (8 * (i - 1));
      }
      break;
    case kIdSampleRate:
      if (data.size() >= 3) {
        metadata.sampleRate = data[0] | data[1] << 8 | data[2] << 16;
        if (data.size() >= 4) metadata.sampleRate |= std::uint32_t{data[3] & 0x7Fu} << 24;
      }
      break;
    case kIdDsdBlock:
      // The first byte: the power of two that the stored rate is multiplied by.
      if (!data.empty() && data[0] < 8) metadata.dsdRateShift = data[0];
      break;
    case kIdConfigBlock:
      for (std::size_t i = 0; i < 3 && i < data.size(); ++i)
        metadata.config |= std::uint32_t{data[i]} << (8 * (i + 1));
      if (data.size() >= 4 && (metadata.config & kConfigExtra)) metadata.extraLevel = data[3];
      break;
    default:
      break;
  }
}

BlockMetadata ReadMetadata(Bytes block) {
  BlockMetadata metadata;
  ByteReader reader(block.subspan(std::min(block.size(), kBlockHeaderSize)));
  for (std::size_t n = 0; n < kMaxSubBlocks && reader.Remaining() >= 2; ++n) {
    const std::uint8_t id = reader.U8();
    std::size_t size = (id & kIdLarge) ? reader.U24LE() : reader.U8();
    size *= 2;
    if (reader.Failed()) break;
    const bool odd = (id & kIdOddSize) != 0;
    if (!reader.Has(size)) {
      // Runs past what was read: an audio bit stream, of which DSD's names its rate shift first.
      if ((id & kIdUnique) == kIdDsdBlock) ReadSubBlock(id, reader.Rest(), metadata);
      break;
    }
    const Bytes data = reader.Take(size);
    ReadSubBlock(id, odd && size > 0 ? data.first(size - 1) : data, metadata);
  }
  return metadata;
}

// The channels of a frame without channel information: its blocks, one or two channels each.
unsigned CountFrameChannels(Source& source, std::uint64_t position, std::uint64_t end) {
  unsigned channels = 0;
  for (std::size_t n = 0; n < kMaxFrameBlocks && position < end; ++n) {
    const auto header = ParseBlockHeader(source.Read(position, kBlockHeaderSize));
    if (!header) break;
    channels += (header->flags & kFlagMono) ? 1 : 2;  // false stereo is still two
    if (header->flags & kFlagFinal) break;
    position += header->size;
  }
  return channels;
}

// The samples from the first block's index to the end of the last block that the stream holds
// whole, found backwards from `end`. A block that runs past the end (a cut file) or that starts
// before the first one is no count of this stream's samples.
std::optional<std::uint64_t> SamplesFromLastBlock(Source& source, std::uint64_t start,
                                                  std::uint64_t end, std::uint64_t firstIndex) {
  const std::uint64_t searchStart = end - std::min<std::uint64_t>(end - start, kLastBlockSearch);
  std::uint64_t windowEnd = end;
  while (windowEnd > searchStart) {
    const std::uint64_t windowStart =
        windowEnd - std::min<std::uint64_t>(windowEnd - searchStart, kSearchStep);
    // A block header starting in this window may reach into the next one.
    const std::vector<std::uint8_t> window = source.Read(
        windowStart, static_cast<std::size_t>(std::min<std::uint64_t>(
                         end - windowStart, windowEnd - windowStart + kBlockHeaderSize)));
    for (std::size_t i = std::min<std::size_t>(window.size(), windowEnd - windowStart); i-- > 0;) {
      if (window[i] != 'w') continue;
      const auto header = ParseBlockHeader(Bytes(window).subspan(i));
      if (!header || header->blockSamples == 0 || header->blockIndex < firstIndex) continue;
      if (header->size > end - (windowStart + i)) continue;
      return header->blockIndex + header->blockSamples - firstIndex;
    }
    windowEnd = windowStart;
  }
  return std::nullopt;
}

std::string CompressionName(const BlockMetadata& metadata) {
  std::string name = (metadata.config & kConfigFast)       ? "Fast"
                     : (metadata.config & kConfigVeryHigh) ? "Very High"
                     : (metadata.config & kConfigHigh)     ? "High"
                                                           : "Normal";
  if (metadata.config & kConfigExtra)
    name += ", extra " + std::to_string(metadata.extraLevel ? metadata.extraLevel : 1);
  return name;
}

void Analyse(Source& source, MediaReport& report) {
  AudioFields& audio = AddAudioStream(report, "WavPack");
  GeneralFields& general = report.General();
  const AudioFileTags tags = ReadAudioFileTags(source);
  tags.FillMissing(general);

  const std::vector<std::uint8_t> first = source.Read(tags.streamStart, kMaxMetadataRead);
  const auto header = ParseBlockHeader(first);
  if (!header) return;
  const Bytes block = Bytes(first).first(std::min<std::size_t>(first.size(), header->size));
  const BlockMetadata metadata = ReadMetadata(block);
  const bool dsd = (header->flags & kFlagDsd) != 0;

  audio.Set("FormatVersion",
            std::to_string(header->version >> 8) + "." + std::to_string(header->version & 0xFF));
  audio.Set("FormatProfile", (header->flags & kFlagHybrid) ? "Hybrid" : "Lossless");
  if (dsd)
    audio.Set("FormatSettings", "DSD");
  else if (metadata.config != 0)
    audio.Set("FormatSettings", CompressionName(metadata));

  const unsigned channels = metadata.channels
                                ? *metadata.channels
                                : CountFrameChannels(source, tags.streamStart, tags.streamEnd);
  if (channels > 0) audio.Set("Channels", std::to_string(channels));
  const std::string layout = codec::SpeakerNames(metadata.channelMask);
  // A mask that names fewer or more speakers than there are channels places none of them.
  if (std::popcount(metadata.channelMask) == static_cast<int>(channels))
    audio.Set("ChannelLayout", layout);
  // Without channel information a stream is mono or stereo, in their one order.
  if (!metadata.channels) audio.Set("ChannelLayout", codec::MonoOrStereoLayout(channels));

  const unsigned rateIndex = (header->flags & kRateMask) >> kRateLsb;
  std::uint32_t rate = rateIndex < kRates.size() ? kRates[rateIndex] : metadata.sampleRate;
  // DSD blocks count bytes of eight 1-bit samples, and store the rate of those bytes shifted
  // down by the DSD sub-block's shift.
  const std::uint64_t byteRate = dsd ? std::uint64_t{rate} << metadata.dsdRateShift : rate;
  const std::uint64_t bitsPerUnit = dsd ? 8 : 1;
  if (rate > 0) audio.Set("SamplingRate", std::to_string(byteRate * bitsPerUnit));
  if (dsd) {
    audio.Set("BitDepth", "1");
  } else {
    const unsigned bytesPerSample = (header->flags & kFlagBytesPerSample) + 1;
    const unsigned shift = (header->flags & kShiftMask) >> kShiftLsb;
    const unsigned bits = (header->flags & kFlagFloat) ? 32 : bytesPerSample * 8 - shift;
    if (bits > 0 && bits <= 32) audio.Set("BitDepth", std::to_string(bits));
  }

  // A first block with samples that claims a total of none was written where the total could
  // not be filled in afterwards (a pipe), as much as one that says "unknown".
  std::optional<std::uint64_t> samples = header->totalSamples;
  if (samples == 0u && header->blockSamples > 0) samples.reset();
  if (!samples)
    samples = SamplesFromLastBlock(source, tags.streamStart, tags.streamEnd, header->blockIndex);
  if (samples)
    SetSampleTiming(audio, general, *samples * bitsPerUnit,
                    static_cast<double>(byteRate * bitsPerUnit), tags.StreamSize(), source.Size());
}

}  // namespace

extern const FormatParser kWavPackFormat{.name = "WavPack",
                                         .recognise = Recognise,
                                         .analyse = Analyse,
                                         .signatureSize = kBlockHeaderSize,
                                         .followsLeadingTags = true};

}  // namespace vxa
