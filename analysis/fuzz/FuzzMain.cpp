// The libFuzzer entry of one fuzz program: VX_FUZZ_TARGET names its target (FuzzTargets.h).
#include <cstddef>
#include <cstdint>

#include "FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const vxa::fuzz::Target* const target = [] {
    const vxa::fuzz::Target* found = vxa::fuzz::FindTarget(VX_FUZZ_TARGET);
    if (found == nullptr) __builtin_trap();  // the build named a target that does not exist
    return found;
  }();
  target->run(target->subject, vxa::Bytes(data, size));
  return 0;
}
