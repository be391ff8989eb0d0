// Tags and chapter lists in user data (udta) and metadata (meta): iTunes-style item lists,
// Apple key-value metadata, QuickTime text atoms, 3GPP asset boxes and Nero chapter lists.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "core/TextCodec.h"
#include "formats/isobmff/IsoMediaBoxes.h"
#include "formats/isobmff/IsoMediaModel.h"
#include "metadata/Id3.h"

namespace vxa::iso {

namespace {

// Keys of Apple key-value metadata kept; their item lists refer to them by number.
constexpr std::size_t kMaxKeys = 256;

struct TagName {
  std::uint32_t type;
  GeneralField field;
};

// iTunes item list and QuickTime user data atoms ((c) = 0xA9).
constexpr TagName kItemTags[] = {
    {Type("\xA9nam"), "Title"},
    {Type("\xA9"
          "ART"),
     "Performer"},
    {Type("\xA9"
          "alb"),
     "Album"},
    {Type("\xA9"
          "day"),
     "RecordedDate"},
    {Type("\xA9too"), "Encoder"},
    {Type("\xA9swr"), "Encoder"},
    {Type("\xA9xyz"), "Location"},
    {Type("\xA9"
          "cmt"),
     "Comment"},
    {Type("\xA9gen"), "Genre"},
    {Type("\xA9"
          "cpy"),
     "Copyright"},
};

// 3GPP asset boxes: a language code, then a UTF-8 or UTF-16 string.
constexpr TagName kAssetTags[] = {
    {Type("titl"), "Title"},     {Type("perf"), "Performer"}, {Type("auth"), "Performer"},
    {Type("albm"), "Album"},     {Type("dscp"), "Comment"},   {Type("gnre"), "Genre"},
    {Type("cprt"), "Copyright"},
};

GeneralField ItemField(std::uint32_t type) {
  for (const TagName& tag : kItemTags)
    if (tag.type == type) return tag.field;
  return {};
}

// Mac OS Roman, bytes 0x80 to 0xFF, the encoding of QuickTime text with a Macintosh language.
constexpr char16_t kMacRoman[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3,
    0x00E5, 0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3,
    0x00A7, 0x2022, 0x00B6, 0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA,
    0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D,
    0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, 0x00CB, 0x00C8, 0x00CD, 0x00CE,
    0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

std::string MacRomanToUtf8(Bytes bytes) {
  std::u16string text;
  for (std::uint8_t byte : bytes) {
    if (byte == 0) break;
    text.push_back(byte < 0x80 ? char16_t{byte} : kMacRoman[byte - 0x80]);
  }
  return Utf16ToUtf8(text);
}

bool IsUtf8(Bytes bytes) {
  const std::string clean = CleanUtf8(bytes);
  return clean.size() <= bytes.size() &&
         std::string_view(reinterpret_cast<const char*>(bytes.data()), clean.size()) == clean;
}

// A string that may start with a UTF-16 byte order mark; UTF-8 otherwise.
std::string UnicodeText(Bytes bytes) {
  if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF)
    return Utf16BytesToUtf8(bytes.subspan(2), true);
  if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE)
    return Utf16BytesToUtf8(bytes.subspan(2), false);
  return CleanUtf8(bytes);
}

std::string TrackText(ByteReader value) {
  value.Skip(2);
  const std::uint16_t number = value.U16BE();
  const std::uint16_t total = value.U16BE();
  if (value.Failed() || number == 0) return {};
  // Appended piece by piece: the one-expression form trips g++ 12's -Wrestrict at -O3.
  std::string text = std::to_string(number);
  if (total != 0) {
    text += '/';
    text += std::to_string(total);
  }
  return text;
}

// iTunes' binary genre item: an ID3v1 genre, numbered from 1.
std::string GenreText(ByteReader value) {
  const std::uint16_t number = value.U16BE();
  if (value.Failed() || number == 0) return {};
  return std::string(Id3GenreName(number - 1u));
}

// The value of an item's first 'data' box, as text; binary items by the field they fill.
std::string ItemValue(ByteReader item, GeneralField field) {
  std::uint32_t type = 0;
  ByteReader data;
  for (BoxWalk walk(item.Rest()); walk.Next(type, data);) {
    if (type != Type("data")) continue;
    const std::uint32_t kind = data.U32BE() & 0xFFFFFF;
    data.Skip(4);  // locale
    if (data.Failed()) return {};
    switch (kind) {
      case 1:
      case 4:
        return CleanUtf8(data.Rest());
      case 2:
      case 5:
        return Utf16BytesToUtf8(data.Rest(), true);
      case 0:
        if (field == "Track") return TrackText(data);
        if (field == "Genre") return GenreText(data);
        return {};
      case 21:
      case 22: {
        const std::size_t width = data.Remaining();
        if (width == 0 || width > 8) return {};
        const std::uint64_t raw = data.UBE(width);
        if (kind == 22 || !(raw >> (width * 8 - 1))) return std::to_string(raw);
        std::string negative(1, '-');
        negative += std::to_string((~raw + 1) & (~std::uint64_t{0} >> (64 - width * 8)));
        return negative;
      }
      default:
        return {};
    }
  }
  return {};
}

// Fields of Apple key-value metadata keys ("com.apple.quicktime.title", or a bare "title"), and of
// the keys Android's recorder writes.
struct KeyField {
  std::string_view key;
  GeneralField field;
};
constexpr KeyField kKeyFields[] = {
    {"title", "Title"},
    {"artist", "Performer"},
    {"author", "Performer"},
    {"album", "Album"},
    {"comment", "Comment"},
    {"description", "Comment"},
    {"creationdate", "RecordedDate"},
    {"date", "RecordedDate"},
    {"software", "WritingApplication"},
    {"encoder", "Encoder"},
    {"genre", "Genre"},
    {"track", "Track"},
    {"copyright", "Copyright"},
    {"location.ISO6709", "Location"},
};

// Offers the value of a keyed item to the field its key names.
void OfferKeyedItem(std::string_view key, ByteReader item, Tags& tags) {
  constexpr std::string_view kApple = "com.apple.quicktime.";
  constexpr std::string_view kAndroid = "com.android.";
  if (key.substr(0, kAndroid.size()) == kAndroid) {
    key.remove_prefix(kAndroid.size());
    // The recorder's system version ("13"), which names no application by itself.
    if (const std::string version = ItemValue(item, {}); key == "version" && !version.empty())
      tags.Offer("WritingApplication", "Android " + version);
    if (key == "manufacturer") tags.OfferMake(ItemValue(item, {}));
    if (key == "model") tags.OfferModel(ItemValue(item, {}));
    return;
  }
  if (key.substr(0, kApple.size()) == kApple) key.remove_prefix(kApple.size());
  if (key == "make") return tags.OfferMake(ItemValue(item, {}));
  if (key == "model") return tags.OfferModel(ItemValue(item, {}));
  for (const auto& [name, field] : kKeyFields)
    if (name == key) return tags.Offer(field, ItemValue(item, field));
}

std::vector<std::string> ReadKeys(ByteReader box) {
  std::vector<std::string> keys;
  ReadFullBox(box);
  const std::uint32_t count = box.U32BE();
  for (std::uint32_t i = 0; i < count && keys.size() < kMaxKeys; ++i) {
    const std::uint32_t size = box.U32BE();
    box.Skip(4);  // namespace
    if (box.Failed() || size < 8 || box.Remaining() < size - 8) break;
    const std::string_view key = box.Text(size - 8);
    keys.emplace_back(key);
  }
  return keys;
}

void ReadItemList(ByteReader box, const std::vector<std::string>& keys, bool keyed, Tags& tags) {
  std::uint32_t type = 0;
  ByteReader item;
  for (BoxWalk walk(box.Rest()); walk.Next(type, item);) {
    GeneralField field;
    if (keyed) {
      // Items of key-value metadata are numbered from 1 after the keys.
      if (type >= 1 && type <= keys.size()) OfferKeyedItem(keys[type - 1], item, tags);
      continue;
    }
    if (type == Type("trkn")) {
      field = "Track";
    } else if (type == Type("gnre")) {
      field = "Genre";
    } else if (type == Type("cprt")) {
      field = "Copyright";
    } else {
      field = ItemField(type);
    }
    if (!field.empty()) tags.Offer(field, ItemValue(item, field));
  }
}

// QuickTime text atom: one or more strings, each a length, a language and the text; the first.
std::string QuickTimeText(ByteReader box, GeneralField field) {
  // Some writers put an item-list style 'data' box here instead.
  if (box.Has(8) && TypeText(ByteReader(box.Rest().subspan(4)).U32BE()) == "data")
    return ItemValue(box, field);
  const std::uint16_t length = box.U16BE();
  const std::uint16_t language = box.U16BE();
  if (box.Failed() || box.Remaining() < length) return {};
  const Bytes text = box.Take(length);
  // Below 0x400 the language is a Macintosh code and the text Mac OS Roman, unless it is UTF-8.
  return language < 0x400 && !IsUtf8(text) ? MacRomanToUtf8(text) : UnicodeText(text);
}

// 16.16 fixed point, signed.
double Fixed(std::uint32_t raw) { return static_cast<std::int32_t>(raw) / 65536.0; }

// 3GPP location (loci): a name and a role, then longitude, latitude and altitude in 16.16
// fixed point; as ISO 6709 text, written as ffmpeg writes it (no altitude when zero).
void ReadLocation(ByteReader box, Tags& tags) {
  ReadFullBox(box);
  box.Skip(2);  // language
  const Bytes rest = box.Rest();
  std::size_t nameEnd = 0;
  while (nameEnd < rest.size() && rest[nameEnd] != 0) ++nameEnd;
  box.Skip(nameEnd + 1 + 1);  // name, its terminator, role
  const double longitude = Fixed(box.U32BE());
  const double latitude = Fixed(box.U32BE());
  const double altitude = Fixed(box.U32BE());
  if (box.Failed()) return;
  char text[64];
  if (altitude != 0)
    std::snprintf(text, sizeof text, "%+08.4f%+09.4f%+f/", latitude, longitude, altitude);
  else
    std::snprintf(text, sizeof text, "%+08.4f%+09.4f/", latitude, longitude);
  tags.Offer("Location", text);
}

void ReadAssetTag(ByteReader box, std::uint32_t type, GeneralField field, Tags& tags) {
  ReadFullBox(box);
  box.Skip(2);  // language
  if (box.Failed()) return;
  const Bytes rest = box.Rest();
  tags.Offer(field, UnicodeText(rest));
  if (type != Type("albm")) return;
  // An optional track number byte follows the album's terminating zero.
  std::size_t end = 0;
  const bool wide = rest.size() >= 2 && (rest[0] == 0xFE || rest[0] == 0xFF);
  if (wide) {
    while (end + 1 < rest.size() && (rest[end] != 0 || rest[end + 1] != 0)) end += 2;
    end += 2;
  } else {
    while (end < rest.size() && rest[end] != 0) ++end;
    end += 1;
  }
  if (end < rest.size() && rest[end] != 0) tags.Offer("Track", std::to_string(rest[end]));
}

void ReadRecordingYear(ByteReader box, Tags& tags) {
  ReadFullBox(box);
  const std::uint16_t year = box.U16BE();
  if (!box.Failed() && year != 0) tags.Offer("RecordedDate", std::to_string(year));
}

void ReadNeroChapters(ByteReader box, std::vector<Chapter>& chapters) {
  const FullBox full = ReadFullBox(box);
  if (full.version == 1) box.Skip(4);
  const std::uint8_t count = box.U8();
  std::vector<Chapter> found;
  for (unsigned i = 0; i < count && !box.Failed() && found.size() < kMaxChapters; ++i) {
    const std::uint64_t start = box.U64BE();  // 100 ns units
    const std::uint8_t length = box.U8();
    const Bytes title = box.Take(length);
    if (box.Failed()) break;
    found.push_back({start / 10000, CleanUtf8(title)});
  }
  if (!found.empty()) chapters = std::move(found);
}

}  // namespace

void ReadMetaBox(Bytes meta, Tags& tags) {
  ByteReader reader(meta);
  // ISO's meta is a full box; QuickTime's is not: its children start at once with the handler.
  if (!(reader.Has(8) && TypeText(ByteReader(meta.subspan(4)).U32BE()) == "hdlr")) reader.Skip(4);
  if (reader.Failed()) return;
  std::uint32_t handler = 0;
  std::vector<std::string> keys;
  std::uint32_t type = 0;
  ByteReader child;
  for (BoxWalk walk(reader.Rest()); walk.Next(type, child);) {
    if (type == Type("hdlr")) {
      child.Skip(8);
      handler = child.U32BE();
    }
    if (type == Type("keys")) keys = ReadKeys(child);
  }
  const bool keyed = handler == Type("mdta");
  for (BoxWalk walk(reader.Rest()); walk.Next(type, child);)
    if (type == Type("ilst")) ReadItemList(child, keys, keyed, tags);
}

void ReadUserData(Bytes udta, Tags& tags, std::vector<Chapter>& chapters) {
  std::uint32_t type = 0;
  ByteReader child;
  for (BoxWalk walk(udta); walk.Next(type, child);) {
    if (type == Type("meta")) {
      ReadMetaBox(child.Rest(), tags);
    } else if (type == Type("chpl")) {
      ReadNeroChapters(child, chapters);
    } else if (type == Type("yrrc")) {
      ReadRecordingYear(child, tags);
    } else if (type == Type("\xA9mak")) {
      tags.OfferMake(QuickTimeText(child, {}));
    } else if (type == Type("\xA9mod")) {
      tags.OfferModel(QuickTimeText(child, {}));
    } else if (type == Type("loci")) {
      ReadLocation(child, tags);
    } else if (const GeneralField field = ItemField(type); !field.empty()) {
      tags.Offer(field, QuickTimeText(child, field));
    } else {
      for (const TagName& asset : kAssetTags)
        if (asset.type == type) ReadAssetTag(child, type, asset.field, tags);
    }
  }
}

}  // namespace vxa::iso
