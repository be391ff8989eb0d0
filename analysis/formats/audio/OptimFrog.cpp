// OptimFROG (.ofr, and .ofs DualStream): "OFR ", the size of the header that follows, the sample
// count (of all channels), sample type, channels, rate, and the encoder and its mode.
#include <array>
#include <string>
#include <vector>

#include "core/Signature.h"
#include "formats/FormatParser.h"
#include "formats/audio/AudioFile.h"

namespace vxa {

namespace {

// Reads an OptimFROG stream's properties from one 23-byte read at the stream's start, after the
// tags around the stream are filled into the general fields. The header's size field decides
// whether the encoder word and the mode byte that follow it are read. The 48-bit sample count is
// split into a low word and a high word. It counts samples across all channels, so it is divided
// by the channel count before SetSampleTiming.
constexpr std::size_t kHeaderRead = 23;  // the signature, the size and the 15 bytes it counts
// A header size smaller than this is rejected before anything but the format is set.
constexpr std::uint32_t kMinHeaderSize = 12;
constexpr std::uint32_t kEncoderHeaderSize = 15;  // with the encoder and mode
// Types 0 to 7 map to (type / 2 + 1) × 8 bits: 0 and 1 give 8, and 5 gives 24. Other types set no
// bit depth.
constexpr unsigned kIntegerTypes = 8;             // unsigned and signed, 8 to 32 bits
// The encoder word's top 12 bits are added to this: a word of 112 gives 7 + 4500 = 4507, shown as
// "OptimFROG 4.507".
constexpr std::uint32_t kVersionBase = 4500;

Match Recognise(Bytes bytes) { return HasAt(bytes, 0, "OFR ") ? Match::Certain : Match::None; }

// The index is the mode byte's top five bits (0 to 31), and values past the table set no
// FormatSettings.
std::string ModeName(unsigned mode) {
  static constexpr std::array<const char*, 11> kModes = {
      "fast",         "normal",   "high",    "extra",    "best", "ultra",
      "experimental", "extranew", "bestnew", "ultranew", "extra"};
  return mode < kModes.size() ? kModes[mode] : "";
}

void Analyse(Source& source, MediaReport& report) {
  AudioFields& audio = AddAudioStream(report, "OptimFROG");
  GeneralFields& general = report.General();
  const AudioFileTags tags = ReadAudioFileTags(source);
  tags.FillMissing(general);

  const std::vector<std::uint8_t> header = source.Read(tags.streamStart, kHeaderRead);
  ByteReader reader(header);
  reader.Skip(4);
  const std::uint32_t size = reader.U32LE();
  const std::uint32_t samplesLow = reader.U32LE();
  const std::uint16_t samplesHigh = reader.U16LE();
  const std::uint8_t sampleType = reader.U8();
  const std::uint8_t channelConfig = reader.U8();
  const std::uint32_t rate = reader.U32LE();
  if (reader.Failed() || size < kMinHeaderSize) return;
  // The stored value is channels minus one, so 0 is mono and the count is never zero.
  const unsigned channels = channelConfig + 1u;
  audio.Set("Channels", std::to_string(channels));
  if (sampleType < kIntegerTypes) audio.Set("BitDepth", std::to_string((sampleType / 2 + 1) * 8));
  if (rate > 0) audio.Set("SamplingRate", std::to_string(rate));
  if (size >= kEncoderHeaderSize) {
    const std::uint16_t encoder = reader.U16LE();
    const std::uint8_t compression = reader.U8();
    if (!reader.Failed()) {
      const std::uint32_t version = (encoder >> 4) + kVersionBase;
      general.Set("Encoder", "OptimFROG " + std::to_string(version / 1000) + "." +
                                 std::to_string(version % 1000));
      const std::string mode = ModeName(compression >> 3);
      if (!mode.empty()) audio.Set("FormatSettings", mode);
    }
  }
  // The high word goes above the low 32 bits: a total of 882,000 in stereo is 441,000 samples a
  // channel. Division by zero cannot happen because channels is at least 1.
  const std::uint64_t samples = (std::uint64_t{samplesHigh} << 32 | samplesLow) / channels;
  SetSampleTiming(audio, general, samples, rate, tags.StreamSize(), source.Size());
}

}  // namespace

extern const FormatParser kOptimFrogFormat{.name = "OptimFROG",
                                           .recognise = Recognise,
                                           .analyse = Analyse,
                                           .signatureSize = 4,
                                           .followsLeadingTags = true};

}  // namespace vxa
