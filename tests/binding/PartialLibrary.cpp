// A library that exports only three of the twenty entries.
#include "VantrelixApi.h"

#if defined(_WIN32)
#define PARTIAL_EXPORT extern "C" __declspec(dllexport)
#else
#define PARTIAL_EXPORT extern "C" __attribute__((visibility("default")))
#endif

PARTIAL_EXPORT AnalysisHandle VX_CALL Vantrelix_New() { return 7; }
PARTIAL_EXPORT void VX_CALL Vantrelix_Close(AnalysisHandle) {}
PARTIAL_EXPORT const char* VX_CALL VantrelixA_Get(AnalysisHandle, int, std::size_t, const char*,
                                                  int, int) {
  return "partial";
}
