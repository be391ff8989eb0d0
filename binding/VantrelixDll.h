// The program's only door to the analysis library: loads it once by file name and keeps the
// addresses of its twenty entries in global slots, through which the rest of the program calls it.
#pragma once

#include <cstdint>
#include <string>

#include "VantrelixApi.h"

// Operating-system handle of the loaded library; null until a load succeeds, never released.
using LibraryModuleHandle = void*;
extern LibraryModuleHandle LibraryModule;

// The slots, one per exported name, null until filled (or when the library lacks the name).
#define VX_DECLARE_SLOT(name, result, params) extern name##Fn name;
VANTRELIX_ENTRIES(VX_DECLARE_SLOT)
#undef VX_DECLARE_SLOT

// Loads the library unless one is already loaded (it never loads a second one, whatever the name),
// then fills all twenty slots anew. The bare name is looked up in the program's own folder and the
// system folders only, never in the current directory. False, with no slot written, when the
// library cannot be loaded; a later call may still succeed.
bool LoadAnalysisLibrary(const std::string& fileName);

// Looks one exported name up in LibraryModule and writes its address, or null, into the slot.
template <typename Slot>
void ResolveEntry(const std::string& exportedName, Slot& slot);

// The TVXStreamKind ordinal whose name equals `name` with ASCII letters in either case, or -1
// (also for an empty name). Bytes of 128 or more never match. Never fails.
std::int32_t StreamKindFromName(const std::string& name);

// Implementation detail of ResolveEntry: the raw address of an export, or null.
void* FindExport(const std::string& exportedName);

template <typename Slot>
void ResolveEntry(const std::string& exportedName, Slot& slot) {
  slot = reinterpret_cast<Slot>(FindExport(exportedName));
}
