// The one libFuzzer program of every target (FuzzTargets.h). It runs the target its name says
// ("fuzz_PNG" runs PNG) or, failing that, VX_FUZZ_TARGET; `--list-targets` prints every target's
// id, so scripts make their per-target runs from the library's own lists.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "FuzzTargets.h"

namespace {

const vxa::fuzz::Target* chosen = nullptr;

const vxa::fuzz::Target* TargetOfProgram(std::string_view program) {
  const std::size_t slash = program.find_last_of("/\\");
  if (slash != std::string_view::npos) program.remove_prefix(slash + 1);
  constexpr std::string_view kPrefix = "fuzz_";
  if (program.substr(0, kPrefix.size()) == kPrefix)
    if (const auto* target = vxa::fuzz::FindTarget(program.substr(kPrefix.size()))) return target;
  const char* named = std::getenv("VX_FUZZ_TARGET");
  return named != nullptr ? vxa::fuzz::FindTarget(named) : nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  for (int i = 1; i < *argc; ++i) {
    if (std::strcmp((*argv)[i], "--list-targets") != 0) continue;
    for (const vxa::fuzz::Target& target : vxa::fuzz::AllTargets())
      std::printf("%s\n", target.id.c_str());
    std::exit(0);
  }
  chosen = TargetOfProgram(*argc > 0 ? (*argv)[0] : "");
  if (chosen == nullptr) {
    std::fprintf(stderr,
                 "No fuzz target: name the program fuzz_<id> or set VX_FUZZ_TARGET "
                 "(--list-targets lists them)\n");
    std::exit(2);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  chosen->run(chosen->subject, vxa::Bytes(data, size));
  return 0;
}
