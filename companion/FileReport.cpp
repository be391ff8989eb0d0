#include "FileReport.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <system_error>

#include "Catalogue.h"
#include "FieldReport.h"
#include "VantrelixDll.h"
#include "Walk.h"

namespace {

// Stream number that asks Count_Get for the number of streams of a kind.
constexpr std::size_t kAllStreams = static_cast<std::size_t>(-1);
// Values of a field in several streams of its kind share one CSV cell.
constexpr std::string_view kStreamSeparator = " / ";

constexpr const char* kNoFormat = "no format recognised";

// The system's words for an error number; unlike strerror, safe on any thread.
std::string ErrorText(int error) { return std::generic_category().message(error); }

std::string Text(const char* value) { return value == nullptr ? std::string() : value; }

// Whether the library recognised a format in the file its analysis object opened.
bool HasFormat(AnalysisHandle handle) {
  return !Text(VantrelixA_Get(handle, Stream_General, 0, "Format", kVxInfoText, kVxInfoName))
              .empty();
}

// The window's report lines, kept for the output.
class CollectingSink final : public ReportSink {
 public:
  void AddLine(const std::string& line) override { text_.append(line).push_back('\n'); }
  int MeasureWidth(const std::string& text) override { return static_cast<int>(text.size()); }
  void SetHorizontalExtent(int) override {}

  std::string& Text() { return text_; }

 private:
  std::string text_;
};

// An analysis object for one report, deleted when the report is done.
class Analysis {
 public:
  Analysis() : handle_(VantrelixA_New != nullptr ? VantrelixA_New() : 0) {}
  ~Analysis() {
    if (handle_ != 0 && VantrelixA_Delete != nullptr) VantrelixA_Delete(handle_);
  }
  Analysis(const Analysis&) = delete;
  Analysis& operator=(const Analysis&) = delete;
  AnalysisHandle Handle() const { return handle_; }

 private:
  AnalysisHandle handle_;
};

}  // namespace

bool ResolveFields(const std::vector<std::string>& items, std::vector<ChosenField>& fields,
                   std::string& error) {
  const std::vector<CatalogueSection> sections =
      ParseCatalogue(Text(VantrelixA_Option(0, "Info_Parameters", "")));
  for (const std::string& item : items) {
    const std::size_t colon = item.find(':');
    if (colon == std::string::npos) {
      error = "'" + item + "' is not Section:Field (for example Video:Width)";
      return false;
    }
    const std::string section = item.substr(0, colon);
    const std::string name = item.substr(colon + 1);
    const auto found = std::find_if(sections.begin(), sections.end(),
                                    [&](const auto& s) { return s.name == section; });
    if (found == sections.end()) {
      error = "'" + item + "': the library has no section " + section;
      return false;
    }
    if (std::find(found->fields.begin(), found->fields.end(), name) == found->fields.end()) {
      error = "'" + item + "': the library's " + section + " section has no field " + name;
      return false;
    }
    fields.push_back({item, found->kind, name});
  }
  return true;
}

std::vector<std::string> DefaultCsvFields() {
  return {"General:Format",     "General:FileSize",   "General:Duration",  "General:OverallBitRate",
          "General:VideoCount", "General:AudioCount", "General:TextCount", "Video:Format",
          "Video:Width",        "Video:Height",       "Video:FrameRate",   "Audio:Format",
          "Audio:Channels",     "Audio:SamplingRate", "Audio:Language",    "Text:Language",
          "Image:Format",       "Image:Width",        "Image:Height"};
}

FileReporter::FileReporter(OutputForm form, std::vector<ChosenField> fields)
    : form_(form), fields_(std::move(fields)) {
  for (const ChosenField& field : fields_) {
    if (!fieldList_.empty()) fieldList_ += ',';
    fieldList_ += field.text;
  }
}

FileOutcome FileReporter::Report(const std::string& path) const {
  try {
    FileOutcome outcome = form_ == OutputForm::Text ? WindowReport(path) : LibraryReport(path);
    if (!outcome.error.empty()) {
      const std::string why = WhyUnreadable(path);
      if (!why.empty()) return {{}, "cannot read " + path + ": " + why};
    }
    return outcome;
  } catch (const std::exception& error) {
    return {{}, path + ": " + error.what()};
  } catch (...) {
    return {{}, path + ": the report failed"};
  }
}

FileOutcome FileReporter::WindowReport(const std::string& path) const {
  CollectingSink sink;
  bool hasFormat = false;
  try {
    BuildFieldReport(path, sink, [&](AnalysisHandle handle) { hasFormat = HasFormat(handle); });
  } catch (const std::exception& error) {
    // The lines made stay, as the window keeps them.
    return {std::move(sink.Text()), path + ": " + error.what()};
  }
  if (!hasFormat) return {{}, path + ": " + kNoFormat};
  return {std::move(sink.Text()), {}};
}

FileOutcome FileReporter::LibraryReport(const std::string& path) const {
  const Analysis analysis;
  const AnalysisHandle handle = analysis.Handle();
  if (handle == 0) return {{}, path + ": the library gave no analysis object"};
  if (form_ == OutputForm::Json) VantrelixA_Option(handle, "Output", "JSON");
  if (form_ != OutputForm::Csv && !fieldList_.empty())
    VantrelixA_Option(handle, "Output_Fields", fieldList_.c_str());
  if (VantrelixA_Open(handle, path.c_str()) == 0)
    return {{}, path + ": the library cannot open it"};
  if (!HasFormat(handle)) return {{}, path + ": " + kNoFormat};

  FileOutcome outcome;
  if (form_ == OutputForm::Csv) {
    outcome.output = CsvField(path);
    for (const ChosenField& field : fields_) {
      std::string cell;
      const std::size_t streams = VantrelixA_Count_Get(handle, field.kind, kAllStreams);
      for (std::size_t number = 0; number < streams; ++number) {
        const std::string value = Text(VantrelixA_Get(
            handle, field.kind, number, field.name.c_str(), kVxInfoText, kVxInfoName));
        if (value.empty()) continue;
        if (!cell.empty()) cell += kStreamSeparator;
        cell += value;
      }
      outcome.output.append(",").append(CsvField(cell));
    }
    outcome.output += "\r\n";
    return outcome;
  }
  outcome.output = Text(VantrelixA_Inform(handle, 0));
  if (form_ == OutputForm::All) {
    // The library's lines end in CRLF; the output's in LF, as the window's report's.
    std::string lines;
    lines.reserve(outcome.output.size());
    for (char c : outcome.output)
      if (c != '\r') lines.push_back(c);
    outcome.output = std::move(lines);
  }
  return outcome;
}

std::string FileReporter::CsvHeader() const {
  std::string header = "File";
  for (const ChosenField& field : fields_) header.append(",").append(CsvField(field.text));
  return header + "\r\n";
}

std::string CsvField(std::string_view text) {
  const bool quoted = text.find_first_of(",\"\r\n") != std::string_view::npos ||
                      (!text.empty() && (text.front() == ' ' || text.back() == ' '));
  if (!quoted) return std::string(text);
  std::string field = "\"";
  for (char c : text) {
    if (c == '"') field += '"';
    field += c;
  }
  return field + '"';
}

// Asked when a report failed, so that a file that cannot be read gets the system's reason and no
// report (the report would only say that the library could not open it). Not asked first: a file
// that reads well is then opened once, by the library alone.
std::string WhyUnreadable(const std::string& path) {
#if defined(_WIN32)
  const std::filesystem::path wide = PathOf(path);
  errno = 0;
  std::FILE* file = _wfopen(wide.c_str(), L"rb");
#else
  errno = 0;
  std::FILE* file = std::fopen(path.c_str(), "rb");
#endif
  if (file == nullptr) return errno != 0 ? ErrorText(errno) : "it cannot be opened";
  // Unbuffered: one byte tells, and a buffered read would take a block of the file for nothing.
  std::setvbuf(file, nullptr, _IONBF, 0);
  errno = 0;
  const bool failed = std::fgetc(file) == EOF && std::ferror(file);
  const int error = errno;
  std::fclose(file);
  if (failed) return error != 0 ? ErrorText(error) : "it cannot be read";
  return {};
}
