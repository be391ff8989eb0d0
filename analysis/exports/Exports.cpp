// The library's C boundary: twenty entries over a table of analysis objects. Both families share
// the objects, so a handle from either works in both. No exception leaves an entry: a failure
// inside gives an empty text, 0 or nothing.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "VantrelixApi.h"
#include "core/Catalogue.h"
#include "core/ReportOutput.h"
#include "core/TextCodec.h"
#include "formats/Analyser.h"

#if defined(_WIN32)
#define VX_EXPORT __declspec(dllexport)
#else
#define VX_EXPORT __attribute__((visibility("default")))
#endif

#define VX_DECLARE_EXPORT(name, result, params) extern "C" VX_EXPORT result VX_CALL name params;
VANTRELIX_ENTRIES(VX_DECLARE_EXPORT)
#undef VX_DECLARE_EXPORT

// The exports must match the interface the program calls them through.
#define VX_CHECK_EXPORT(name, result, params) \
  static_assert(std::is_same_v<decltype(&name), name##Fn>, #name " does not match its interface");
VANTRELIX_ENTRIES(VX_CHECK_EXPORT)
#undef VX_CHECK_EXPORT

// The exports take the interface's stream-kind ordinals as the library's kinds.
static_assert(vxa::kKindCount == Stream_Max, "one library kind per stream kind of the interface");
#define VX_CHECK_KIND(kind, fields, countField, entries)                              \
  static_assert(static_cast<int>(vxa::Kind::kind) == static_cast<int>(Stream_##kind), \
                #kind " has another ordinal in the interface");
VX_STREAM_KINDS(VX_CHECK_KIND)
#undef VX_CHECK_KIND

namespace {

using vxa::Kind;
using vxa::MediaReport;
using vxa::StreamFields;

// The form of the object's `Inform`: the readable view of every stream, or JSON.
enum class InformForm { Text, Json };

// One analysis object; the texts it returned last stay valid until its next call. Calls on it
// take its lock, so two threads using one handle take turns. Its options belong to it alone, so
// objects used by different threads share nothing that changes.
struct AnalysisObject {
  std::mutex mutex;
  std::optional<MediaReport> report;
  InformForm informForm = InformForm::Text;
  vxa::FieldSelection informFields;
  std::u16string wideText;
  std::string narrowText;
};

// An object held for the length of one call: the shared ownership keeps it alive should another
// thread delete its handle meanwhile, and the object's lock is held throughout. Empty for 0 and
// for handles this library never gave out (or has deleted).
class HeldObject {
 public:
  HeldObject() = default;
  explicit HeldObject(std::shared_ptr<AnalysisObject> object)
      : object_(std::move(object)), lock_(object_->mutex) {}

  explicit operator bool() const { return object_ != nullptr; }
  AnalysisObject& operator*() const { return *object_; }
  AnalysisObject* operator->() const { return object_.get(); }
  AnalysisObject* get() const { return object_.get(); }

 private:
  std::shared_ptr<AnalysisObject> object_;
  std::unique_lock<std::mutex> lock_;
};

// Stream number that asks Count_Get for the number of streams instead of fields.
constexpr std::size_t kAllStreams = static_cast<std::size_t>(-1);
// State_Get's value once a file has been analysed.
constexpr std::size_t kStateAnalysed = 10000;

class ObjectTable {
 public:
  AnalysisHandle Create() {
    std::lock_guard lock(mutex_);
    const AnalysisHandle handle = next_++;
    objects_.emplace(handle, std::make_shared<AnalysisObject>());
    return handle;
  }
  // Forgets the handle; a call still using the object keeps it until that call returns.
  void Destroy(AnalysisHandle handle) {
    std::shared_ptr<AnalysisObject> last;
    {
      std::lock_guard lock(mutex_);
      const auto found = objects_.find(handle);
      if (found == objects_.end()) return;
      last = std::move(found->second);
      objects_.erase(found);
    }
    // `last` is released here, outside the table's lock: freeing a report takes a while.
  }
  // The object of a file handle, held; the table's lock is not kept while it is used.
  HeldObject Find(AnalysisHandle handle) {
    std::shared_ptr<AnalysisObject> object;
    {
      std::lock_guard lock(mutex_);
      const auto found = objects_.find(handle);
      if (found == objects_.end()) return {};
      object = found->second;
    }
    return HeldObject(std::move(object));
  }

 private:
  std::mutex mutex_;
  std::map<AnalysisHandle, std::shared_ptr<AnalysisObject>> objects_;
  AnalysisHandle next_ = 1;
};

ObjectTable& Objects() {
  static ObjectTable table;
  return table;
}

// Runs an entry's body; any exception becomes the entry's neutral result.
template <typename Result, typename Body>
Result Guarded(Result neutral, Body body) noexcept {
  try {
    return body();
  } catch (...) {
    return neutral;
  }
}

template <typename Body>
void GuardedVoid(Body body) noexcept {
  try {
    body();
  } catch (...) {
  }
}

HeldObject FileObject(AnalysisHandle handle) {
  return handle == 0 ? HeldObject() : Objects().Find(handle);
}

// The library's kind of an interface's stream-kind ordinal; none for one outside the interface.
std::optional<Kind> KindOf(int kind) {
  if (kind < 0 || kind >= static_cast<int>(vxa::kKindCount)) return std::nullopt;
  return vxa::kKinds[static_cast<std::size_t>(kind)].kind;
}

const StreamFields* FindStream(const AnalysisObject& object, int kind, std::size_t number) {
  const std::optional<Kind> found = KindOf(kind);
  if (!object.report || !found) return nullptr;
  return object.report->Find(*found, number);
}

std::string FieldValue(AnalysisObject& object, int kind, std::size_t number,
                       const std::string& field, int info) {
  const StreamFields* stream = FindStream(object, kind, number);
  if (stream == nullptr) return {};
  const std::string* value = stream->Find(vxa::FieldName::Unchecked(field));
  if (value == nullptr) return {};
  return info == kVxInfoText ? *value : info == kVxInfoName ? field : std::string();
}

std::string FieldValueByIndex(AnalysisObject& object, int kind, std::size_t number,
                              std::size_t index, int info) {
  const std::optional<Kind> found = KindOf(kind);
  if (!found) return {};
  const auto& fields = vxa::CatalogueSection(*found).fields;
  if (index >= fields.size()) return {};
  if (info == kVxInfoName) return fields[index].name;
  return FieldValue(object, kind, number, fields[index].name, info);
}

// The options the library answers. The first two are texts, the same for every object; the
// others set how the object's `Inform` reports and answer an empty text.
enum class Option { Unknown, Parameters, Version, Output, OutputFields, Count };

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

Option FindOption(std::string_view name) {
  if (EqualsIgnoringCase(name, "Info_Parameters")) return Option::Parameters;
  if (EqualsIgnoringCase(name, "Info_Version")) return Option::Version;
  if (EqualsIgnoringCase(name, "Output")) return Option::Output;
  if (EqualsIgnoringCase(name, "Output_Fields")) return Option::OutputFields;
  return Option::Unknown;
}

// Applies a setting to the object: "Output" is "JSON" or "Text" (any case; another value changes
// nothing), "Output_Fields" a "Section:Field,..." list, empty for every field.
void SetObjectOption(AnalysisObject& object, Option option, const std::string& value) {
  if (option == Option::Output) {
    if (EqualsIgnoringCase(value, "JSON")) object.informForm = InformForm::Json;
    if (EqualsIgnoringCase(value, "Text")) object.informForm = InformForm::Text;
  } else if (option == Option::OutputFields) {
    object.informFields = vxa::FieldSelection::Parse(value);
  }
}

std::string OptionValue(Option option) {
  switch (option) {
    case Option::Parameters:
      return vxa::CatalogueText();
    case Option::Version:
      return "Vantrelix stand-in 1.0";
    case Option::Output:
    case Option::OutputFields:
    case Option::Unknown:
    case Option::Count:
      break;
  }
  return {};
}

// Where the 8-bit family's encoding is not UTF-8 (a Windows code page), its JSON escapes every
// character past ASCII, so none is lost to the code page.
bool NarrowIsUtf8() {
  static const bool kUtf8 = vxa::Utf8ToNarrow("\u00e9\u65e5") == "\u00e9\u65e5";
  return kUtf8;
}

// The whole report in the object's form; empty before a file has been opened.
std::string Informed(const AnalysisObject& object, bool asciiOnly) {
  if (!object.report) return {};
  if (object.informForm == InformForm::Json)
    return vxa::ReportJson(*object.report, object.informFields, asciiOnly);
  return vxa::ReportText(*object.report, object.informFields);
}

std::size_t CountOf(const AnalysisObject& object, int kind, std::size_t number) {
  const std::optional<Kind> found = KindOf(kind);
  if (!object.report || !found) return 0;
  if (number == kAllStreams) return object.report->Count(*found);
  const StreamFields* stream = FindStream(object, kind, number);
  return stream == nullptr ? 0 : stream->All().size();
}

// The analysis runs before the object is held, so calls on it meanwhile are not kept waiting.
std::size_t OpenFile(AnalysisHandle handle, const std::string& path) {
  if (!FileObject(handle)) return 0;
  std::optional<MediaReport> report = vxa::AnalyseFile(path);
  const HeldObject object = FileObject(handle);
  if (!object) return 0;
  object->report = std::move(report);
  return object->report ? 1 : 0;
}

// Keeps the text in the object and returns it in the family's encoding.
const VxWideChar* KeepWide(AnalysisObject* object, const std::string& utf8) {
  if (object == nullptr) return u"";
  object->wideText = vxa::Utf8ToUtf16(utf8);
  return object->wideText.c_str();
}

const char* KeepNarrow(AnalysisObject* object, const std::string& utf8) {
  if (object == nullptr) return "";
  object->narrowText = vxa::Utf8ToNarrow(utf8);
  return object->narrowText.c_str();
}

// Handle 0's option texts are library-wide constants, converted once per family and shared by
// every thread that asks: none is ever overwritten, so concurrent callers are safe.
struct OptionText {
  std::u16string wide;
  std::string narrow;
};

const OptionText& LibraryOption(Option option) {
  // Built on first use; the language makes that initialisation safe across threads.
  static const std::array<OptionText, static_cast<std::size_t>(Option::Count)> kTexts = [] {
    std::array<OptionText, static_cast<std::size_t>(Option::Count)> texts;
    for (const Option each : {Option::Parameters, Option::Version}) {
      const std::string text = OptionValue(each);
      texts[static_cast<std::size_t>(each)] = {vxa::Utf8ToUtf16(text), vxa::Utf8ToNarrow(text)};
    }
    return texts;
  }();
  return kTexts[static_cast<std::size_t>(option)];
}

std::string FromWide(const VxWideChar* text) {
  return text == nullptr ? std::string() : vxa::Utf16ToUtf8(text);
}

std::string FromNarrow(const char* text) {
  return text == nullptr ? std::string() : vxa::NarrowToUtf8(text);
}

}  // namespace

// ---- Entries shared by both families: handles are the same objects.

extern "C" AnalysisHandle VX_CALL Vantrelix_New() {
  return Guarded<AnalysisHandle>(0, [] { return Objects().Create(); });
}
extern "C" AnalysisHandle VX_CALL VantrelixA_New() { return Vantrelix_New(); }

extern "C" void VX_CALL Vantrelix_Delete(AnalysisHandle handle) {
  GuardedVoid([&] {
    if (handle != 0) Objects().Destroy(handle);
  });
}
extern "C" void VX_CALL VantrelixA_Delete(AnalysisHandle handle) { Vantrelix_Delete(handle); }

extern "C" void VX_CALL Vantrelix_Close(AnalysisHandle handle) {
  GuardedVoid([&] {
    if (const HeldObject object = FileObject(handle)) object->report.reset();
  });
}
extern "C" void VX_CALL VantrelixA_Close(AnalysisHandle handle) { Vantrelix_Close(handle); }

extern "C" std::size_t VX_CALL Vantrelix_State_Get(AnalysisHandle handle) {
  return Guarded<std::size_t>(0, [&]() -> std::size_t {
    const HeldObject object = FileObject(handle);
    return object && object->report ? kStateAnalysed : 0;
  });
}
extern "C" std::size_t VX_CALL VantrelixA_State_Get(AnalysisHandle handle) {
  return Vantrelix_State_Get(handle);
}

extern "C" std::size_t VX_CALL Vantrelix_Count_Get(AnalysisHandle handle, int kind,
                                                   std::size_t streamNumber) {
  return Guarded<std::size_t>(0, [&]() -> std::size_t {
    const HeldObject object = FileObject(handle);
    return object ? CountOf(*object, kind, streamNumber) : 0;
  });
}
extern "C" std::size_t VX_CALL VantrelixA_Count_Get(AnalysisHandle handle, int kind,
                                                    std::size_t streamNumber) {
  return Vantrelix_Count_Get(handle, kind, streamNumber);
}

// ---- The wide family.

extern "C" std::size_t VX_CALL Vantrelix_Open(AnalysisHandle handle, const VxWideChar* path) {
  return Guarded<std::size_t>(0, [&] { return OpenFile(handle, FromWide(path)); });
}

extern "C" const VxWideChar* VX_CALL Vantrelix_Inform(AnalysisHandle handle, std::size_t) {
  return Guarded<const VxWideChar*>(u"", [&] {
    const HeldObject object = FileObject(handle);
    return KeepWide(object.get(), object ? Informed(*object, false) : std::string());
  });
}

extern "C" const VxWideChar* VX_CALL Vantrelix_GetI(AnalysisHandle handle, int kind,
                                                    std::size_t streamNumber,
                                                    std::size_t fieldIndex, int info) {
  return Guarded<const VxWideChar*>(u"", [&] {
    const HeldObject object = FileObject(handle);
    if (!object) return u"";
    return KeepWide(object.get(), FieldValueByIndex(*object, kind, streamNumber, fieldIndex, info));
  });
}

extern "C" const VxWideChar* VX_CALL Vantrelix_Get(AnalysisHandle handle, int kind,
                                                   std::size_t streamNumber,
                                                   const VxWideChar* field, int info, int) {
  return Guarded<const VxWideChar*>(u"", [&] {
    const HeldObject object = FileObject(handle);
    if (!object) return u"";
    return KeepWide(object.get(), FieldValue(*object, kind, streamNumber, FromWide(field), info));
  });
}

extern "C" const VxWideChar* VX_CALL Vantrelix_Option(AnalysisHandle handle,
                                                      const VxWideChar* option,
                                                      const VxWideChar* value) {
  return Guarded<const VxWideChar*>(u"", [&]() -> const VxWideChar* {
    const Option asked = FindOption(FromWide(option));
    if (handle == 0) return LibraryOption(asked).wide.c_str();
    const HeldObject object = FileObject(handle);
    if (object) SetObjectOption(*object, asked, FromWide(value));
    return KeepWide(object.get(), OptionValue(asked));
  });
}

// ---- The 8-bit family.

extern "C" std::size_t VX_CALL VantrelixA_Open(AnalysisHandle handle, const char* path) {
  return Guarded<std::size_t>(0, [&] { return OpenFile(handle, FromNarrow(path)); });
}

extern "C" const char* VX_CALL VantrelixA_Inform(AnalysisHandle handle, std::size_t) {
  return Guarded<const char*>("", [&] {
    const HeldObject object = FileObject(handle);
    return KeepNarrow(object.get(), object ? Informed(*object, !NarrowIsUtf8()) : std::string());
  });
}

extern "C" const char* VX_CALL VantrelixA_GetI(AnalysisHandle handle, int kind,
                                               std::size_t streamNumber, std::size_t fieldIndex,
                                               int info) {
  return Guarded<const char*>("", [&] {
    const HeldObject object = FileObject(handle);
    if (!object) return "";
    return KeepNarrow(object.get(),
                      FieldValueByIndex(*object, kind, streamNumber, fieldIndex, info));
  });
}

extern "C" const char* VX_CALL VantrelixA_Get(AnalysisHandle handle, int kind,
                                              std::size_t streamNumber, const char* field, int info,
                                              int) {
  return Guarded<const char*>("", [&] {
    const HeldObject object = FileObject(handle);
    if (!object) return "";
    return KeepNarrow(object.get(),
                      FieldValue(*object, kind, streamNumber, FromNarrow(field), info));
  });
}

extern "C" const char* VX_CALL VantrelixA_Option(AnalysisHandle handle, const char* option,
                                                 const char* value) {
  return Guarded<const char*>("", [&]() -> const char* {
    const Option asked = FindOption(FromNarrow(option));
    if (handle == 0) return LibraryOption(asked).narrow.c_str();
    const HeldObject object = FileObject(handle);
    if (object) SetObjectOption(*object, asked, FromNarrow(value));
    return KeepNarrow(object.get(), OptionValue(asked));
  });
}
