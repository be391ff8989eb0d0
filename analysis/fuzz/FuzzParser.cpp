// A libFuzzer target over one format's parser (VX_FUZZ_FORMAT names it, as AllFormats() does) or,
// without it, over the whole analysis with its format dispatch. The same entry is replayed over the
// seed and regression files by FuzzReplay.cpp in every build.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Analyser.h"
#include "FormatParser.h"

namespace {

#if defined(VX_FUZZ_FORMAT)
const vxa::FormatParser& FuzzedFormat() {
  static const vxa::FormatParser* const format = [] {
    for (const vxa::FormatParser* candidate : vxa::AllFormats())
      if (candidate->name == std::string_view(VX_FUZZ_FORMAT)) return candidate;
    __builtin_trap();  // the build named a format that does not exist
  }();
  return *format;
}
#endif

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vxa::MemorySource source(vxa::Bytes(data, size));
#if defined(VX_FUZZ_FORMAT)
  // The parser's contract: it is called for the files its recogniser accepts.
  const vxa::FormatParser& format = FuzzedFormat();
  if (!format.recognise(source.Head())) return 0;
  vxa::MediaReport report;
  format.analyse(source, report);
#else
  vxa::AnalyseSource(source);
#endif
  return 0;
}
