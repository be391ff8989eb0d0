#include "FieldReport.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "Catalogue.h"
#include "EightBitText.h"
#include "TextFunctions.h"
#include "VantrelixDll.h"

namespace {

// The entries the report calls; a library without one of them cannot give a report.
void RequireCalledEntries() {
  const auto require = [](const void* slot, const char* name) {
    if (slot == nullptr)
      throw std::runtime_error(std::string("Vantrelix.dll has no entry point ") + name);
  };
  require(reinterpret_cast<const void*>(Vantrelix_New), "Vantrelix_New");
  require(reinterpret_cast<const void*>(Vantrelix_Close), "Vantrelix_Close");
  require(reinterpret_cast<const void*>(Vantrelix_Option), "Vantrelix_Option");
  require(reinterpret_cast<const void*>(VantrelixA_Open), "VantrelixA_Open");
  require(reinterpret_cast<const void*>(VantrelixA_Get), "VantrelixA_Get");
}

// The zero-terminated text, or an empty one for null.
std::u16string_view WideText(const char16_t* text) {
  return text != nullptr ? std::u16string_view(text) : std::u16string_view();
}

// One run: its analysis object and widest line.
class ReportRun {
 public:
  explicit ReportRun(ReportSink& sink) : sink_(sink) {}

  void Run(const std::string& path, const std::function<void(AnalysisHandle)>& whileOpen) {
    static constexpr char16_t kCatalogueOption[] = u"Info_Parameters";
    const std::vector<CatalogueSection> sections = ParseCatalogue(EightBitFromWide(
        WideText(Vantrelix_Option(0, kCatalogueOption, u"")), EightBitEncoding::ThreadAnsi));
    handle_ = Vantrelix_New();
    opened_ = VantrelixA_Open(handle_, path.c_str()) != 0;
    for (const CatalogueSection& section : sections) ReportSection(section);
    if (opened_ && whileOpen) whileOpen(handle_);
  }

  // Sets the extent, then closes the analysis object (handle 0 when it was never made). The close
  // happens even when the sink fails to take the extent.
  void Finish() {
    try {
      sink_.SetHorizontalExtent(widest_);
    } catch (...) {
      Vantrelix_Close(handle_);
      throw;
    }
    Vantrelix_Close(handle_);
  }

  bool Opened() const { return opened_; }

 private:
  void ReportSection(const CatalogueSection& section) {
    Add("-----" + section.name + "-----");
    for (const std::string& name : section.fields) ReportField(section.kind, name);
  }

  void ReportField(std::int32_t kind, const std::string& name) {
    const char* value = VantrelixA_Get(handle_, kind, 0, name.c_str(), kVxInfoText, kVxInfoName);
    const std::string_view text = value != nullptr ? value : "";
    // The line is built in one allocation: reports run to thousands of lines.
    std::string line;
    line.reserve(std::max(name.size(), kNameColumnWidth) + 2 + text.size());
    AppendPadName(line, name);
    line += ": ";
    line += text;
    Add(line);
  }

  void Add(const std::string& line) {
    const int width = sink_.MeasureWidth(line);
    if (width > widest_) widest_ = width;
    sink_.AddLine(line);
  }

  ReportSink& sink_;
  AnalysisHandle handle_ = 0;
  bool opened_ = false;
  int widest_ = 0;
};

}  // namespace

void BuildFieldReport(const std::string& path, ReportSink& sink,
                      const std::function<void(AnalysisHandle)>& whileOpen) {
  RequireCalledEntries();
  ReportRun run(sink);
  try {
    run.Run(path, whileOpen);
  } catch (...) {
    run.Finish();
    throw;
  }
  run.Finish();
  // The lines stay: a library may fill some fields even for a file it could not open. The error
  // says why the rest are empty.
  if (!run.Opened()) throw std::runtime_error("Vantrelix.dll could not open \"" + path + "\"");
}
