// Shorten (.shn): "ajkg", a version byte, then a bit stream of Rice-coded numbers: the sample
// type, channels and block size, and first a verbatim copy of the source file's WAVE or AIFF
// header, which alone gives the rate, the sample size and the length (read by the RIFF family's
// readers of those headers).
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "codecs/WaveFormat.h"
#include "core/BitReader.h"
#include "core/Signature.h"
#include "formats/FormatParser.h"
#include "formats/audio/AudioFile.h"
#include "formats/riff/AiffCommon.h"
#include "formats/riff/RiffChunks.h"

namespace vxa {

namespace {

// The header and the verbatim source header fit in this (Shorten copies at most a few KB).
constexpr std::size_t kHeadRead = 8192;
constexpr std::size_t kMaxVerbatimBytes = 4096;
// A unary prefix this long encodes no header value: damage.
constexpr unsigned kMaxUnary = 40;
constexpr unsigned kMaxChannels = 64;

constexpr unsigned kTypeSize = 4;
constexpr unsigned kChannelsSize = 0;
constexpr unsigned kBlockSizeSize = 8;
constexpr unsigned kLpcSize = 2;
constexpr unsigned kSkipSize = 1;
constexpr unsigned kLongSize = 2;
constexpr unsigned kCommandSize = 2;
constexpr unsigned kVerbatimSizeSize = 5;
constexpr unsigned kVerbatimByteSize = 8;
constexpr std::uint32_t kCommandVerbatim = 9;

Match Recognise(Bytes bytes) {
  if (!HasAt(bytes, 0, "ajkg")) return Match::None;
  return bytes.size() < 5 || (bytes[4] >= 1 && bytes[4] <= 3) ? Match::Certain : Match::None;
}

class RiceReader {
 public:
  RiceReader(Bytes data, unsigned version) : bits_(data), version_(version) {}

  // A number: a unary high part and `k` low bits.
  std::optional<std::uint32_t> Unsigned(unsigned k) {
    unsigned high = 0;
    while (bits_.Bits(1) == 0) {
      if (bits_.Failed() || ++high > kMaxUnary) return std::nullopt;
    }
    const std::uint32_t low = k > 0 ? bits_.Bits(k) : 0;
    if (bits_.Failed() || k >= 32 || (k > 0 && high >= (1u << (32 - k)))) return std::nullopt;
    return high << k | low;
  }
  // A header number: from version 1 on its low bits' count comes first.
  std::optional<std::uint32_t> Long(unsigned k) {
    if (version_ > 0) {
      const auto width = Unsigned(kLongSize);
      if (!width || *width > 31) return std::nullopt;
      k = *width;
    }
    return Unsigned(k);
  }

 private:
  BitReader bits_;
  unsigned version_;
};

struct SourceFormat {
  unsigned channels = 0;
  std::uint32_t rate = 0;
  unsigned bits = 0;
  std::uint64_t samples = 0;
};

// The chunks of the copied header after its form header: the header ends within the data chunk.
ByteReader HeaderChunks(Bytes header) {
  return ByteReader(header.subspan(std::min<std::size_t>(kRiffFormHeaderSize, header.size())));
}

// A WAVE header: its fmt chunk, and the data chunk's size for the length.
std::optional<SourceFormat> ParseWave(Bytes header) {
  SourceFormat format;
  std::optional<std::uint32_t> dataSize;
  ForEachSubChunk(HeaderChunks(header), [&](RiffSubChunk& chunk) {
    if (dataSize) return;  // the samples follow: what is after them is no header
    if (chunk.id == "data") {
      dataSize = chunk.size;
    } else if (chunk.id == "fmt ") {
      if (const std::optional<WaveFormat> wave = ParseWaveFormat(chunk.data.Rest())) {
        format.channels = wave->channels;
        format.rate = wave->samplingRate;
        format.bits = wave->bitsPerSample;
      }
    }
  });
  const std::uint64_t frameBytes = std::uint64_t{format.channels} * ((format.bits + 7) / 8);
  if (dataSize && frameBytes > 0) format.samples = *dataSize / frameBytes;
  return format;
}

// An AIFF or AIFF-C header: its common chunk.
std::optional<SourceFormat> ParseAiff(Bytes header, bool aifc) {
  SourceFormat format;
  std::optional<AiffCommon> common;
  ForEachSubChunk(
      HeaderChunks(header),
      [&](RiffSubChunk& chunk) {
        if (chunk.id == "COMM" && !common) common = ParseAiffCommon(chunk.data.Rest(), aifc);
      },
      ChunkSizes::BigEndian);
  if (!common) return format;
  format.channels = common->channels;
  format.samples = common->sampleFrames;
  format.bits = common->sampleSize;
  if (common->samplingRate)
    format.rate = static_cast<std::uint32_t>(std::lround(*common->samplingRate));
  return format;
}

std::optional<SourceFormat> ParseSourceHeader(Bytes header) {
  if (HasAt(header, 0, "RIFF") && HasAt(header, 8, "WAVE")) return ParseWave(header);
  if (HasAt(header, 0, "FORM") && (HasAt(header, 8, "AIFF") || HasAt(header, 8, "AIFC")))
    return ParseAiff(header, HasAt(header, 8, "AIFC"));
  return std::nullopt;
}

void Analyse(Source& source, MediaReport& report) {
  AudioFields& audio = AddAudioStream(report, "Shorten");
  GeneralFields& general = report.General();
  const AudioFileTags tags = ReadAudioFileTags(source);
  tags.FillMissing(general);

  const std::vector<std::uint8_t> head = source.Read(tags.streamStart, kHeadRead);
  if (head.size() < 5) return;
  const unsigned version = head[4];
  audio.Set("FormatVersion", std::to_string(version));
  RiceReader reader(Bytes(head).subspan(5), version);
  const auto type = reader.Long(kTypeSize);
  const auto channels = reader.Long(kChannelsSize);
  if (!type || !channels || *channels == 0 || *channels > kMaxChannels) return;
  audio.Set("Channels", std::to_string(*channels));
  if (version > 0) {
    const auto blockSize = reader.Long(kBlockSizeSize);
    const auto lpc = reader.Long(kLpcSize);
    const auto mean = reader.Long(0);
    const auto skip = reader.Long(kSkipSize);
    if (!blockSize || !lpc || !mean || !skip || *skip > kMaxVerbatimBytes) return;
    for (std::uint32_t n = 0; n < *skip; ++n)
      if (!reader.Unsigned(kVerbatimByteSize)) return;
  }
  // The source file's header comes first, copied verbatim.
  if (reader.Unsigned(kCommandSize) != kCommandVerbatim) return;
  const auto length = reader.Unsigned(kVerbatimSizeSize);
  if (!length || *length > kMaxVerbatimBytes) return;
  std::vector<std::uint8_t> verbatim;
  for (std::uint32_t n = 0; n < *length; ++n) {
    const auto byte = reader.Unsigned(kVerbatimByteSize);
    if (!byte || *byte > 0xFF) return;
    verbatim.push_back(static_cast<std::uint8_t>(*byte));
  }
  const auto format = ParseSourceHeader(verbatim);
  if (!format) return;
  if (format->rate > 0) audio.Set("SamplingRate", std::to_string(format->rate));
  if (format->bits > 0) audio.Set("BitDepth", std::to_string(format->bits));
  SetSampleTiming(audio, general, format->samples, format->rate, tags.StreamSize(), source.Size());
}

}  // namespace

extern const FormatParser kShortenFormat{.name = "Shorten",
                                         .recognise = Recognise,
                                         .analyse = Analyse,
                                         .signatureSize = 5,
                                         .followsLeadingTags = true};

}  // namespace vxa
