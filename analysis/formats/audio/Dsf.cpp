// DSD Stream Files (.dsf): a "DSD " chunk (file size, where the ID3v2 tag lies), a "fmt " chunk
// (channels, the 1-bit sampling rate, samples per channel) and the "data" chunk, all
// little-endian; the ID3v2 tag, when there is one, at the offset the first chunk gives.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Signature.h"
#include "formats/FormatParser.h"
#include "metadata/AudioTags.h"
#include "metadata/AudioTiming.h"
#include "metadata/Id3.h"

namespace vxa {

namespace {

constexpr std::size_t kDsdChunkSize = 28;
constexpr std::size_t kFmtChunkSize = 52;
constexpr std::size_t kChunkHeaderSize = 12;

// The speaker layouts of the fmt chunk's channel type (1 to 7).
std::string LayoutOf(std::uint32_t channelType) {
  static const char* const kLayouts[] = {"",
                                         "FC",
                                         "FL FR",
                                         "FL FR FC",
                                         "FL FR BL BR",
                                         "FL FR FC LFE",
                                         "FL FR FC BL BR",
                                         "FL FR FC LFE BL BR"};
  return channelType < std::size(kLayouts) ? kLayouts[channelType] : "";
}

Match Recognise(Bytes head) {
  if (!HasAt(head, 0, "DSD ") || !HasAt(head, kDsdChunkSize, "fmt ")) return Match::None;
  ByteReader reader(head.subspan(4));
  return reader.U64LE() == kDsdChunkSize ? Match::Certain : Match::None;
}

void Analyse(Source& source, MediaReport& report) {
  GeneralFields& general = report.General();
  general.Set("Format", "DSF");
  AudioFields& audio = report.Add<Kind::Audio>();
  audio.Set("Format", "DSD");

  const std::vector<std::uint8_t> header =
      source.Read(0, kDsdChunkSize + kFmtChunkSize + kChunkHeaderSize);
  ByteReader reader(header);
  reader.Skip(20);
  const std::uint64_t metadataOffset = reader.U64LE();
  reader.Skip(12);  // fmt chunk's id and size
  const std::uint32_t version = reader.U32LE();
  const std::uint32_t formatId = reader.U32LE();
  const std::uint32_t channelType = reader.U32LE();
  const std::uint32_t channels = reader.U32LE();
  const std::uint32_t rate = reader.U32LE();
  const std::uint32_t bitsPerSample = reader.U32LE();
  const std::uint64_t samples = reader.U64LE();
  // A cut header reads as zeros from the cut on: what precedes it is still shown.
  if (version != 0) {
    general.Set("FormatVersion", std::to_string(version));
    audio.Set("FormatVersion", std::to_string(version));
  }
  if (formatId != 0) audio.Set("CodecID", std::to_string(formatId));  // 0: plain DSD
  // 1: least significant bit first, 8: most significant bit first.
  if (bitsPerSample == 1) audio.Set("FormatSettings", "LSB first");
  if (bitsPerSample == 8) audio.Set("FormatSettings", "MSB first");
  if (channels != 0) audio.Set("Channels", std::to_string(channels));
  audio.Set("ChannelLayout", LayoutOf(channelType));
  if (rate != 0) audio.Set("SamplingRate", std::to_string(rate));
  audio.Set("BitDepth", "1");
  if (samples != 0) audio.Set("SamplingCount", std::to_string(samples));
  if (rate != 0 && samples != 0) {
    const double seconds = static_cast<double>(samples) / rate;
    SetStreamDuration(audio, seconds);
    SetFileDuration(general, seconds, source.Size());
    audio.Set("BitRate", Decimal(static_cast<double>(rate) * channels, 0));
  }

  // A pointer of 0 means no tag; one past the file is damage.
  if (metadataOffset >= kDsdChunkSize && metadataOffset < source.Size()) {
    AudioTags tags;
    ReadId3v2(source, metadataOffset, source.Size() - metadataOffset, tags);
    tags.FillMissing(general);
  }
}

}  // namespace

extern const FormatParser kDsfFormat{.name = "DSF",
                                     .recognise = Recognise,
                                     .analyse = Analyse,
                                     .signatureSize = kDsdChunkSize + 4,
                                     .followsLeadingTags = false};

}  // namespace vxa
