// A small library in place of Vantrelix.dll for the window's tests and benchmark, built in two
// forms: one that lacks the entry VantrelixA_Get (VX_FAKE_WITHOUT_GET), and one whose catalogue
// makes a report of VX_FAKE_REPORT_LINES lines with values of a realistic length.
#include <string>

#include "VantrelixApi.h"

// Gives each entry C linkage and exports it from the DLL, so the program can resolve it by its
// plain name.
#define VX_EXPORT extern "C" __declspec(dllexport)

namespace {

#ifndef VX_FAKE_REPORT_LINES
// With the default of 8 lines, the catalogue has one header followed by seven fields.
#define VX_FAKE_REPORT_LINES 8
#endif

constexpr int kFieldsPerSection = 99;  // with its header, a section makes 100 report lines

std::u16string MakeCatalogue() {
  std::u16string catalogue;
  // Widens each byte to one UTF-16 unit, which is exact for the ASCII texts used here.
  const auto append = [&](const std::string& text) { catalogue.append(text.begin(), text.end()); };
  for (int line = 0; line < VX_FAKE_REPORT_LINES; ++line) {
    const int inSection = line % (kFieldsPerSection + 1);
    if (inSection == 0) {
      if (line > 0) append("\r\n");
      append("Section" + std::to_string(line / (kFieldsPerSection + 1)) + "\r\n");
    } else {
      append("Field_" + std::to_string(line) + " : a field of the fake library\r\n");
    }
  }
  return catalogue;
}

// Built once when the library loads, so each catalogue request returns the same buffer.
const std::u16string kCatalogue = MakeCatalogue();
// One buffer shared by all calls, so each VantrelixA_Get result lasts only until the next call.
std::string value;
const char16_t kEmpty[] = u"";

}  // namespace

VX_EXPORT const VxWideChar* VX_CALL Vantrelix_Option(AnalysisHandle, const VxWideChar* option,
                                                     const VxWideChar*) {
  // Only Info_Parameters gets the catalogue; any other option gets empty text.
  return std::u16string_view(option) == u"Info_Parameters" ? kCatalogue.c_str() : kEmpty;
}
// Every new object is handle 1, and the Close and Open here ignore the handle.
VX_EXPORT AnalysisHandle VX_CALL Vantrelix_New() { return 1; }
VX_EXPORT void VX_CALL Vantrelix_Close(AnalysisHandle) {}
VX_EXPORT std::size_t VX_CALL VantrelixA_Open(AnalysisHandle, const char*) { return 1; }
#ifndef VX_FAKE_WITHOUT_GET
VX_EXPORT const char* VX_CALL VantrelixA_Get(AnalysisHandle, int kind, std::size_t,
                                             const char* field, int, int) {
  // The value names the field and the kind: field "Format" with kind 1 gives "Format of kind 1, an
  // ordinary value".
  value = std::string(field) + " of kind " + std::to_string(kind) + ", an ordinary value";
  return value.c_str();
}
#endif

// The entries that the program resolves but never calls.
VX_EXPORT void VX_CALL Vantrelix_Delete(AnalysisHandle) {}
VX_EXPORT std::size_t VX_CALL Vantrelix_Open(AnalysisHandle, const VxWideChar*) { return 0; }
VX_EXPORT const VxWideChar* VX_CALL Vantrelix_Inform(AnalysisHandle, std::size_t) { return kEmpty; }
VX_EXPORT const VxWideChar* VX_CALL Vantrelix_GetI(AnalysisHandle, int, std::size_t, std::size_t,
                                                   int) {
  return kEmpty;
}
VX_EXPORT const VxWideChar* VX_CALL Vantrelix_Get(AnalysisHandle, int, std::size_t,
                                                  const VxWideChar*, int, int) {
  return kEmpty;
}
VX_EXPORT std::size_t VX_CALL Vantrelix_State_Get(AnalysisHandle) { return 0; }
// Every handle answers with state 0 and count 0.
VX_EXPORT std::size_t VX_CALL Vantrelix_Count_Get(AnalysisHandle, int, std::size_t) { return 0; }
VX_EXPORT AnalysisHandle VX_CALL VantrelixA_New() { return 1; }
VX_EXPORT void VX_CALL VantrelixA_Delete(AnalysisHandle) {}
VX_EXPORT void VX_CALL VantrelixA_Close(AnalysisHandle) {}
VX_EXPORT const char* VX_CALL VantrelixA_Inform(AnalysisHandle, std::size_t) { return ""; }
VX_EXPORT const char* VX_CALL VantrelixA_GetI(AnalysisHandle, int, std::size_t, std::size_t, int) {
  return "";
}
VX_EXPORT const char* VX_CALL VantrelixA_Option(AnalysisHandle, const char*, const char*) {
  return "";
}
VX_EXPORT std::size_t VX_CALL VantrelixA_State_Get(AnalysisHandle) { return 0; }
VX_EXPORT std::size_t VX_CALL VantrelixA_Count_Get(AnalysisHandle, int, std::size_t) { return 0; }
