// Cost of one report per catalogue line, with trivial library entries and a sink that keeps
// nothing: the report's own work (split, trim, section look-up, padding) must stay linear.
#include <benchmark/benchmark.h>

#include <string>

#include "FieldReport.h"
#include "VantrelixDll.h"

namespace {

std::u16string catalogue;

const char16_t* VX_CALL CatalogueOption(AnalysisHandle, const char16_t*, const char16_t*) {
  return catalogue.c_str();
}
AnalysisHandle VX_CALL NewObject() { return 1; }
std::size_t VX_CALL OpenFile(AnalysisHandle, const char*) { return 1; }
const char* VX_CALL FieldValue(AnalysisHandle, int, std::size_t, const char*, int, int) {
  return "1920";
}
void VX_CALL CloseObject(AnalysisHandle) {}

class NullSink : public ReportSink {
 public:
  void AddLine(const std::string& line) override { benchmark::DoNotOptimize(line.data()); }
  int MeasureWidth(const std::string& text) override { return static_cast<int>(text.size()); }
  void SetHorizontalExtent(int) override {}
};

// A catalogue of `lines` lines: sections of 50 fields, each section a header and a blank line.
std::u16string MakeCatalogue(int lines) {
  static const char16_t* const kSections[] = {u"General",  u"Video", u"Audio", u"Text",
                                              u"Chapters", u"Image", u"Menu"};
  std::u16string text;
  for (int line = 0, section = 0; line < lines; ++section) {
    text += kSections[section % 7];
    text += u"\r\n";
    for (int field = 0; field < 50 && ++line < lines; ++field) {
      const std::string name = "Field" + std::to_string(line);
      text += std::u16string(name.begin(), name.end()) + u" : a short description\r\n";
    }
    text += u"\r\n";
  }
  return text;
}

void BM_BuildFieldReport(benchmark::State& state) {
  catalogue = MakeCatalogue(static_cast<int>(state.range(0)));
  Vantrelix_Option = CatalogueOption;
  Vantrelix_New = NewObject;
  VantrelixA_Open = OpenFile;
  VantrelixA_Get = FieldValue;
  Vantrelix_Close = CloseObject;
  NullSink sink;
  for (auto _ : state) BuildFieldReport("file.bin", sink);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  // CPU seconds per catalogue line, the figure to compare across sizes.
  state.counters["per_line"] = benchmark::Counter(
      static_cast<double>(state.range(0)),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_BuildFieldReport)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
