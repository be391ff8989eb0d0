#include "formats/riff/RiffInfo.h"

#include <algorithm>
#include <string_view>

#include "core/Signature.h"
#include "core/TextCodec.h"
#include "formats/riff/RiffChunks.h"

namespace vxa {

namespace {

struct InfoField {
  std::string_view id;
  GeneralField field;
};

// The INFO chunks this library shows. IPRT (the part) is what some writers put the track in;
// ISTR (the starring) names the performer where IART is missing.
constexpr InfoField kInfoFields[] = {
    {"INAM", "Title"},   {"IART", "Performer"}, {"ISTR", "Performer"},    {"IPRD", "Album"},
    {"ITRK", "Track"},   {"IPRT", "Track"},     {"ICRD", "RecordedDate"}, {"ISFT", "Encoder"},
    {"ICMT", "Comment"}, {"IGNR", "Genre"},     {"ICOP", "Copyright"},
};

// Writers pad the texts with NULs (CleanUtf8 stops at the first) or spaces.
std::string InfoText(Bytes bytes) {
  std::string text = CleanUtf8(bytes);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

const std::string* RiffInfo::Find(GeneralField field) const {
  for (const auto& [name, text] : tags)
    if (name == field) return &text;
  return nullptr;
}

void RiffInfo::FillMissing(GeneralFields& general) const {
  for (const auto& [field, text] : tags)
    if (!general.Has(field)) general.Set(field, text);
}

void ReadRiffInfo(Bytes list, RiffInfo& info) {
  ForEachSubChunk(ByteReader(list), [&](const RiffSubChunk& chunk) {
    if (!chunk.whole) return;
    for (const InfoField& name : kInfoFields) {
      if (chunk.id != name.id || info.Find(name.field) != nullptr) continue;
      std::string text = InfoText(chunk.data.Rest());
      if (!text.empty()) info.tags.emplace_back(name.field, std::move(text));
    }
  });
}

void ReadRiffInfoList(Source& source, std::uint64_t body, std::uint64_t size, RiffInfo& info) {
  if (size < kRiffListTypeSize) return;
  const std::vector<std::uint8_t> list =
      source.Read(body, static_cast<std::size_t>(std::min<std::uint64_t>(size, kMaxRiffInfoRead)));
  if (HasAt(list, 0, "INFO")) ReadRiffInfo(Bytes(list).subspan(kRiffListTypeSize), info);
}

}  // namespace vxa
