#include "metadata/ApeTag.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "core/Signature.h"
#include "core/TextCodec.h"
#include "metadata/Id3.h"

namespace vxa {

namespace {

// A tag lists a few dozen items; a count beyond this is damage, not a tagger's.
constexpr std::uint32_t kMaxItems = 1024;
// Keys are 2 to 255 ASCII characters (and their terminator).
constexpr std::size_t kMaxKeySize = 256;
// Text values are short; longer ones (lyrics, cue sheets) are not among the fields read.
constexpr std::uint32_t kMaxTextValue = 64u << 10;
constexpr std::size_t kItemHeaderSize = 8;

constexpr std::uint32_t kVersion1 = 1000;
constexpr std::uint32_t kVersion2 = 2000;
constexpr std::uint32_t kHasHeader = 1u << 31;
constexpr std::uint32_t kIsHeader = 1u << 29;
constexpr std::uint32_t kItemKindMask = 3u << 1;  // 0: UTF-8 text, 1: binary, 2: locator

struct TagHeader {  // the header or the footer: the same 32 bytes
  std::uint32_t version = 0;
  std::uint32_t size = 0;  // items and footer
  std::uint32_t items = 0;
  std::uint32_t flags = 0;
};

bool ParseTagHeader(Bytes bytes, TagHeader& header) {
  if (bytes.size() < kApeTagFooterSize || !HasAt(bytes, 0, "APETAGEX")) return false;
  ByteReader reader(bytes.subspan(8, 16));
  header.version = reader.U32LE();
  header.size = reader.U32LE();
  header.items = reader.U32LE();
  header.flags = reader.U32LE();
  return (header.version == kVersion1 || header.version == kVersion2) &&
         header.size >= kApeTagFooterSize;
}

std::string* FieldFor(std::string_view key, AudioTags& tags) {
  std::string lower(key);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "title") return &tags.title;
  if (lower == "artist") return &tags.performer;
  if (lower == "album") return &tags.album;
  if (lower == "track") return &tags.track;
  if (lower == "year" || lower == "date") return &tags.recordedDate;  // some writers use "date"
  if (lower == "genre") return &tags.genre;
  if (lower == "comment") return &tags.comment;
  if (lower == "copyright") return &tags.copyright;
  return nullptr;
}

// Adds each of a value's parts (a list is separated by NUL) to the field.
void AddValue(Bytes value, std::string& field) {
  while (!value.empty()) {
    const auto nul = std::find(value.begin(), value.end(), std::uint8_t{0});
    const Bytes part = value.first(static_cast<std::size_t>(nul - value.begin()));
    // APEv1 named no character set: text that is not UTF-8 is read as Windows-1252.
    AppendTagValue(field, CleanUtf8(part));
    value = value.subspan(std::min(value.size(), part.size() + 1));
  }
}

// The items of a tag, from `position` up to the footer at `itemsEnd`.
void ReadItems(Source& source, std::uint64_t position, std::uint64_t itemsEnd,
               const TagHeader& header, AudioTags& tags) {
  const std::uint32_t count = std::min(header.items, kMaxItems);
  for (std::uint32_t n = 0; n < count && position < itemsEnd; ++n) {
    const std::size_t prefixSize = static_cast<std::size_t>(
        std::min<std::uint64_t>(itemsEnd - position, kItemHeaderSize + kMaxKeySize));
    const std::vector<std::uint8_t> prefix = source.Read(position, prefixSize);
    ByteReader reader(prefix);
    const std::uint32_t valueSize = reader.U32LE();
    const std::uint32_t flags = reader.U32LE();
    if (reader.Failed()) return;
    const Bytes rest = reader.Rest();
    const auto nul = std::find(rest.begin(), rest.end(), std::uint8_t{0});
    if (nul == rest.end()) return;  // no key within its longest size
    const std::string_view key(reinterpret_cast<const char*>(rest.data()),
                               static_cast<std::size_t>(nul - rest.begin()));
    const std::uint64_t value = position + kItemHeaderSize + key.size() + 1;
    if (value > itemsEnd || itemsEnd - value < valueSize) return;  // runs past the tag
    std::string* field = FieldFor(key, tags);
    if (field != nullptr && (flags & kItemKindMask) == 0 && valueSize <= kMaxTextValue)
      AddValue(source.Read(value, valueSize), *field);
    position = value + valueSize;
  }
}

}  // namespace

std::uint64_t ApeTagSizeFromHeader(Bytes bytes) {
  TagHeader header;
  if (!ParseTagHeader(bytes, header) || (header.flags & kIsHeader) == 0) return 0;
  return kApeTagFooterSize + std::uint64_t{header.size};
}

std::uint64_t ReadApeTagEndingAt(Source& source, std::uint64_t end, AudioTags& tags) {
  if (end < kApeTagFooterSize || end > source.Size()) return 0;
  TagHeader footer;
  if (!ParseTagHeader(source.Read(end - kApeTagFooterSize, kApeTagFooterSize), footer)) return 0;
  // APEv1 tags have no header; the flags of a v2 tag say whether it has one.
  const bool hasHeader = footer.version == kVersion2 && (footer.flags & kHasHeader) != 0;
  const std::uint64_t total = std::uint64_t{footer.size} + (hasHeader ? kApeTagFooterSize : 0);
  if (total > end) return 0;
  const std::uint64_t items = end - footer.size;
  ReadItems(source, items, end - kApeTagFooterSize, footer, tags);
  return total;
}

std::uint64_t ReadApeTagAt(Source& source, std::uint64_t offset, AudioTags& tags) {
  TagHeader header;
  if (!ParseTagHeader(source.Read(offset, kApeTagFooterSize), header) ||
      (header.flags & kIsHeader) == 0)
    return 0;
  const std::uint64_t items = offset + kApeTagFooterSize;
  const std::uint64_t end = std::min(source.Size(), items + header.size);
  ReadItems(source, items, end, header, tags);
  return kApeTagFooterSize + std::uint64_t{header.size};
}

namespace {

// The bytes of the ID3v2 tag whose footer ("3DI" and the header's other fields) ends at `end`,
// header to footer; 0 when there is none, or the header it points back to does not match it.
std::uint64_t AppendedId3v2Size(Source& source, std::uint64_t end) {
  if (end < 2 * kId3v2HeaderSize) return 0;
  std::vector<std::uint8_t> footer = source.Read(end - kId3v2HeaderSize, kId3v2HeaderSize);
  if (!HasAt(footer, 0, "3DI")) return 0;
  footer[0] = 'I', footer[1] = 'D', footer[2] = '3';  // read as the header it copies
  const std::uint64_t size = Id3v2TagSize(footer);
  if (size == 0 || size > end) return 0;
  std::vector<std::uint8_t> header = source.Read(end - size, kId3v2HeaderSize);
  return header == footer ? size : 0;
}

}  // namespace

TrailingTags ReadTrailingTags(Source& source) {
  TrailingTags trailing;
  trailing.start = source.Size();
  if (source.Size() >= kId3v1Size &&
      ReadId3v1(source.Read(source.Size() - kId3v1Size, kId3v1Size), trailing.id3v1))
    trailing.start -= kId3v1Size;
  // Each kind of tag once: taggers put the APE tag before or after an appended ID3v2 tag.
  bool apeRead = false, id3v2Read = false;
  for (int n = 0; n < 2; ++n) {
    if (!id3v2Read) {
      if (const std::uint64_t size = AppendedId3v2Size(source, trailing.start)) {
        trailing.start -= size;
        ReadId3v2(source, trailing.start, size, trailing.id3v2);
        id3v2Read = true;
        continue;
      }
    }
    if (!apeRead) {
      if (const std::uint64_t size = ReadApeTagEndingAt(source, trailing.start, trailing.ape)) {
        trailing.start -= size;
        apeRead = true;
        continue;
      }
    }
    break;
  }
  return trailing;
}

}  // namespace vxa
