// Standalone RealAudio files (.ra), older than RealMedia's container: the RealAudio header, then
// the coded audio. The header of versions 3 and 4 holds the texts, the bytes per minute and the
// audio's size, which give the bit rate and the play time.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "formats/FormatParser.h"
#include "formats/real/RealAudioHeader.h"
#include "metadata/AudioTiming.h"

namespace vxa {

namespace {

// The fixed fields and four texts of at most 255 bytes each fit in this.
constexpr std::size_t kMaxHeaderSize = 2048;
constexpr std::size_t kSignatureSize = 6;  // the magic and the version

Match Recognise(Bytes head) {
  if (!IsRealAudioHeader(head) || head.size() < kSignatureSize) return Match::None;
  const unsigned version = (unsigned{head[4]} << 8) | head[5];
  return version >= 3 && version <= 5 ? Match::Certain : Match::None;
}

void Analyse(Source& source, MediaReport& report) {
  GeneralFields& general = report.General();
  general.Set("Format", "RealAudio");
  AudioFields& audio = report.Add<Kind::Audio>();
  const std::vector<std::uint8_t> bytes = source.Read(
      0, static_cast<std::size_t>(std::min<std::uint64_t>(source.Size(), kMaxHeaderSize)));
  RealAudioHeader header;
  if (!ReadRealAudioHeader(bytes, header)) return;
  SetRealAudioFields(header, audio);
  header.tags.FillMissing(general);
  if (header.bytesPerMinute == 0) return;
  const double bytesPerSecond = header.bytesPerMinute / 60.0;
  audio.Set("BitRate", std::to_string(std::uint64_t{header.bytesPerMinute} * 8 / 60));
  if (header.audioBytes == 0) return;
  const double seconds = header.audioBytes / bytesPerSecond;
  SetStreamDuration(audio, seconds);
  general.Set("Duration", MillisecondsText(seconds));
  // The file is the header and the audio it counts. One that ends after its header but before
  // that audio (a copy cut short, the header alone) is timed by the header: its rate is that of
  // the bytes the header describes, not of the few the copy kept.
  const std::uint64_t statedBytes = std::uint64_t{header.headerEnd} + header.audioBytes;
  if (header.headerEnd <= source.Size() && source.Size() < statedBytes)
    general.Set("OverallBitRate", BitRateText(static_cast<double>(statedBytes), seconds));
}

}  // namespace

extern const FormatParser kRealAudioFormat{.name = "RealAudio",
                                           .recognise = Recognise,
                                           .analyse = Analyse,
                                           .signatureSize = kSignatureSize};

}  // namespace vxa
