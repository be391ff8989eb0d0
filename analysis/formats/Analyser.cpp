#include "formats/Analyser.h"

#include <cstdlib>
#include <string_view>

#include "codecs/AudioNature.h"
#include "formats/FormatParser.h"
#include "metadata/AudioTiming.h"

namespace vxa {

namespace {

// General's count of each other kind's streams.
constexpr FieldName kCountFields[kKindCount] = {
    {}, "VideoCount", "AudioCount", "TextCount", "ChaptersCount", "ImageCount", "MenuCount"};

void SetFileSystemFields(const std::string& path, std::uint64_t size, StreamFields& general) {
  const std::size_t slash = path.find_last_of("/\\");
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  general.Set("CompleteName", path);
  general.Set("FolderName", folder);
  general.Set("FileName", dot == std::string::npos || dot == 0 ? name : name.substr(0, dot));
  general.Set("FileExtension",
              dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot + 1));
  general.Set("FileSize", std::to_string(size));
}

// Stream counts, in General and in every stream's own section.
void SetCounts(MediaReport& report) {
  StreamFields& general = report.General();
  std::size_t others = 0;
  for (std::size_t k = 0; k < kKindCount; ++k) {
    const Kind kind = static_cast<Kind>(k);
    const std::size_t count = report.Count(kind);
    for (std::size_t number = 0; number < count; ++number)
      report.Find(kind, number)->Set("Count", std::to_string(count));
    if (kind == Kind::General || count == 0) continue;
    others += count;
    general.Set(kCountFields[k], std::to_string(count));
  }
  if (others > 0) general.Set("StreamCount", std::to_string(others));
}

void SetOverallBitRate(std::uint64_t size, StreamFields& general) {
  const std::string* duration = general.Find("Duration");
  if (duration == nullptr || general.Has("OverallBitRate")) return;
  const double milliseconds = std::strtod(duration->c_str(), nullptr);
  if (milliseconds >= 1)
    general.Set("OverallBitRate", BitRateText(static_cast<double>(size), milliseconds / 1000.0));
}

}  // namespace

MediaReport AnalyseSource(Source& source) {
  MediaReport report;
  if (const FormatParser* parser = RecogniseFormat(source)) parser->analyse(source, report);
  for (std::size_t number = 0; number < report.Count(Kind::Audio); ++number)
    codec::CompleteAudioFields(*report.Find(Kind::Audio, number));
  SetOverallBitRate(source.Size(), report.General());
  SetCounts(report);
  return report;
}

std::optional<MediaReport> AnalyseFile(const std::string& path) {
  const auto source = OpenFileSource(path);
  if (source == nullptr) return std::nullopt;
  MediaReport report = AnalyseSource(*source);
  SetFileSystemFields(path, source->Size(), report.General());
  return report;
}

}  // namespace vxa
