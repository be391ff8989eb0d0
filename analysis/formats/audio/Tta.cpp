// TTA (True Audio), format 1: "TTA1", a 22-byte header, a seek table of one entry a frame, the
// frames; tags around them.
#include <string>
#include <vector>

#include "core/Signature.h"
#include "formats/FormatParser.h"
#include "formats/audio/AudioFile.h"

namespace vxa {

namespace {

constexpr std::size_t kHeaderSize = 22;
constexpr std::size_t kSeekEntrySize = 4;
constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatEncrypted = 2;
// A frame holds 256/245 of a second of samples.
constexpr double kFrameSeconds = 256.0 / 245.0;

Match Recognise(Bytes bytes) { return HasAt(bytes, 0, "TTA1") ? Match::Certain : Match::None; }

void Analyse(Source& source, MediaReport& report) {
  AudioFields& audio = AddAudioStream(report, "TTA");
  GeneralFields& general = report.General();
  const AudioFileTags tags = ReadAudioFileTags(source);
  tags.FillMissing(general);

  const std::vector<std::uint8_t> header = source.Read(tags.streamStart, kHeaderSize);
  ByteReader reader(header);
  reader.Skip(4);
  const std::uint16_t format = reader.U16LE();
  const std::uint16_t channels = reader.U16LE();
  const std::uint16_t bits = reader.U16LE();
  const std::uint32_t rate = reader.U32LE();
  const std::uint32_t samples = reader.U32LE();
  if (reader.Failed()) return;
  audio.Set("FormatVersion", "1");
  if (format == kFormatEncrypted) audio.Set("FormatSettings", "Encrypted");
  if (format != kFormatPcm && format != kFormatEncrypted) return;
  if (channels > 0) audio.Set("Channels", std::to_string(channels));
  if (bits > 0) audio.Set("BitDepth", std::to_string(bits));
  if (rate == 0) return;
  audio.Set("SamplingRate", std::to_string(rate));
  // A count whose seek table would not fit in the file is damage: no duration.
  const double frames = static_cast<double>(samples) / rate / kFrameSeconds;
  if (frames * kSeekEntrySize > static_cast<double>(tags.StreamSize())) return;
  SetSampleTiming(audio, general, samples, rate, tags.StreamSize(), source.Size());
}

}  // namespace

extern const FormatParser kTtaFormat{.name = "TTA",
                                     .recognise = Recognise,
                                     .analyse = Analyse,
                                     .signatureSize = 4,
                                     .followsLeadingTags = true};

}  // namespace vxa
