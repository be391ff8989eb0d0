// The analysis library's exported interface: calling convention, handle, stream kinds and the
// twenty entry points with their signatures. Shared by the program's binding, which keeps one
// slot per entry, and by our stand-in library, which checks its exports against it.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
#define VX_CALL __stdcall
#else
#define VX_CALL
#endif

// Texts of the wide family are UTF-16 on every platform.
using VxWideChar = char16_t;

// Opaque handle of one analysis object; 0 stands for none. One machine word, as the library's
// handles are (32 bits in the 32-bit build).
using AnalysisHandle = std::uintptr_t;

// Stream kinds, stored in one byte. The enumerator names are part of the program: section names
// of the catalogue are matched against them at run time (StreamKindFromName).
enum TVXStreamKind : std::uint8_t {
  Stream_General,
  Stream_Video,
  Stream_Audio,
  Stream_Text,
  Stream_Chapters,
  Stream_Image,
  Stream_Menu,
  Stream_Max,
};
static_assert(sizeof(TVXStreamKind) == 1);

// The twenty entries in the order the binding fills its slots: the wide family, then the 8-bit
// family with the same verbs. X(name, result, parameters).
#define VANTRELIX_ENTRIES(X)                                                                       \
  X(Vantrelix_New, AnalysisHandle, ())                                                             \
  X(Vantrelix_Delete, void, (AnalysisHandle handle))                                               \
  X(Vantrelix_Open, std::size_t, (AnalysisHandle handle, const VxWideChar* path))                  \
  X(Vantrelix_Close, void, (AnalysisHandle handle))                                                \
  X(Vantrelix_Inform, const VxWideChar*, (AnalysisHandle handle, std::size_t reserved))            \
  X(Vantrelix_GetI, const VxWideChar*,                                                             \
    (AnalysisHandle handle, int kind, std::size_t streamNumber, std::size_t fieldIndex, int info)) \
  X(Vantrelix_Get, const VxWideChar*,                                                              \
    (AnalysisHandle handle, int kind, std::size_t streamNumber, const VxWideChar* field, int info, \
     int search))                                                                                  \
  X(Vantrelix_Option, const VxWideChar*,                                                           \
    (AnalysisHandle handle, const VxWideChar* option, const VxWideChar* value))                    \
  X(Vantrelix_State_Get, std::size_t, (AnalysisHandle handle))                                     \
  X(Vantrelix_Count_Get, std::size_t, (AnalysisHandle handle, int kind, std::size_t streamNumber)) \
  X(VantrelixA_New, AnalysisHandle, ())                                                            \
  X(VantrelixA_Delete, void, (AnalysisHandle handle))                                              \
  X(VantrelixA_Open, std::size_t, (AnalysisHandle handle, const char* path))                       \
  X(VantrelixA_Close, void, (AnalysisHandle handle))                                               \
  X(VantrelixA_Inform, const char*, (AnalysisHandle handle, std::size_t reserved))                 \
  X(VantrelixA_GetI, const char*,                                                                  \
    (AnalysisHandle handle, int kind, std::size_t streamNumber, std::size_t fieldIndex, int info)) \
  X(VantrelixA_Get, const char*,                                                                   \
    (AnalysisHandle handle, int kind, std::size_t streamNumber, const char* field, int info,       \
     int search))                                                                                  \
  X(VantrelixA_Option, const char*,                                                                \
    (AnalysisHandle handle, const char* option, const char* value))                                \
  X(VantrelixA_State_Get, std::size_t, (AnalysisHandle handle))                                    \
  X(VantrelixA_Count_Get, std::size_t, (AnalysisHandle handle, int kind, std::size_t streamNumber))

// One function-pointer type per entry, named after it: Vantrelix_NewFn, VantrelixA_GetFn, ...
#define VX_DECLARE_ENTRY_TYPE(name, result, params) using name##Fn = result(VX_CALL*) params;
VANTRELIX_ENTRIES(VX_DECLARE_ENTRY_TYPE)
#undef VX_DECLARE_ENTRY_TYPE

// Info kind for Get/GetI that asks for a field's value as text; search kind for "by name".
inline constexpr int kVxInfoText = 1;
inline constexpr int kVxInfoName = 0;
