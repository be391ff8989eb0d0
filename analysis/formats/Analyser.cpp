/*
 * Builds a media report for a file or a byte source. The recognised format's parser fills the
 * report first. Audio fields are then completed and the overall bit rate is derived from the size
 * and duration. Stream counts come next, and AnalyseFile adds path and size fields last.
 */
#include "formats/Analyser.h"

#include <cstdlib>
#include <string_view>

#include "codecs/AudioNature.h"
#include "formats/FormatParser.h"
#include "metadata/AudioTiming.h"

namespace vxa {

namespace {

void SetFileSystemFields(const std::string& path, std::uint64_t size, GeneralFields& general) {
  const std::size_t slash = path.find_last_of("/\\");
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  general.Set("CompleteName", path);
  general.Set("FolderName", folder);
  // A leading dot, as in .profile, makes the whole name the FileName with no extension; a.tar.gz
  // gives a.tar and gz.
  general.Set("FileName", dot == std::string::npos || dot == 0 ? name : name.substr(0, dot));
  general.Set("FileExtension",
              dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot + 1));
  general.Set("FileSize", std::to_string(size));
}

// Stream counts, in General and in every stream's own section.
void SetCounts(MediaReport& report) {
  GeneralFields& general = report.General();
  std::size_t others = 0;
  ForEachKind([&](auto kind) {
    auto& streams = report.Streams<kind>();
    for (auto& stream : streams) stream.Set("Count", std::to_string(streams.size()));
    // General gets its own Count but is left out of StreamCount and the per-kind count fields.
    if constexpr (kind != Kind::General) {
      if (streams.empty()) return;
      others += streams.size();
      general.Set(kCountField<kind>, std::to_string(streams.size()));
    }
  });
  if (others > 0) general.Set("StreamCount", std::to_string(others));
}

void SetOverallBitRate(std::uint64_t size, GeneralFields& general) {
  const std::string* duration = general.Find("Duration");
  if (duration == nullptr || general.Has("OverallBitRate")) return;
  // Duration is milliseconds text; strtod takes its leading number, 0 when there is none, and
  // under 1 ms no rate is set.
  const double milliseconds = std::strtod(duration->c_str(), nullptr);
  if (milliseconds >= 1)
    general.Set("OverallBitRate", BitRateText(static_cast<double>(size), milliseconds / 1000.0));
}

}  // namespace

MediaReport AnalyseSource(Source& source) {
  MediaReport report;
  if (const FormatParser* parser = RecogniseFormat(source)) parser->analyse(source, report);
  for (AudioFields& audio : report.Streams<Kind::Audio>()) codec::CompleteAudioFields(audio);
  SetOverallBitRate(source.Size(), report.General());
  // Counts run after the parser, so every stream it added is counted.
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
