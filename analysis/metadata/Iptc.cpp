/*
 * Turns an IPTC-IIM block into photo tags. ReadDatasets scans the block once, keeping record 2's
 * datasets and noting whether record 1 declares UTF-8. ReadIptc then decodes every kept value with
 * that one flag, so a 1:90 placed after the text datasets still applies to them. Single-valued
 * tags keep their first value, keywords and by-lines are appended, and SetDate joins date and time
 * at the end. FindPhotoshopResource separately fetches one resource's bytes from a Photoshop
 * resource list.
 */
#include "metadata/Iptc.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/Signature.h"
#include "core/Source.h"
#include "core/TextCodec.h"
#include "metadata/AudioTags.h"
#include "metadata/PhotoshopResources.h"

namespace vxa {

namespace {

constexpr std::uint8_t kTagMarker = 0x1C;
// An extended dataset's length is given in this many bytes at most (IIM allows more, for
// lengths no block holds).
constexpr std::size_t kMaxLengthBytes = 4;
// A value is a line or a paragraph; longer text is cut.
constexpr std::size_t kMaxValueBytes = 4096;
// Repeated datasets (keywords, by-lines) joined.
constexpr std::size_t kMaxRepeats = 256;

constexpr std::uint8_t kEnvelopeRecord = 1;
constexpr std::uint8_t kApplicationRecord = 2;
constexpr std::uint8_t kCodedCharacterSet = 90;
enum Dataset : std::uint8_t {
  kObjectName = 5,
  kKeywords = 25,
  kDateCreated = 55,
  kTimeCreated = 60,
  kByLine = 80,
  kCity = 90,
  kCountry = 101,
  kCopyright = 116,
  kCaption = 120,
};

struct Raw {
  std::uint8_t dataset = 0;
  Bytes value;
};

// The datasets of record 2 that give tags, and whether record 1 declares UTF-8.
struct Record {
  std::vector<Raw> datasets;
  bool utf8 = false;
};

Record ReadDatasets(Bytes block) {
  Record record;
  ByteReader reader(block.first(std::min(block.size(), kMaxIptcSize)));
  // Five bytes are the least a dataset header takes: marker, record, dataset and a two-byte
  // length. The first byte that is not 0x1C ends the scan.
  while (reader.Remaining() >= 5 && reader.U8() == kTagMarker) {
    const std::uint8_t number = reader.U8();
    const std::uint8_t dataset = reader.U8();
    std::uint64_t length = reader.U16BE();
    // With the top bit set, the low 15 bits count the big-endian length bytes that follow; 0x8004
    // means four. At most four bytes are allowed, so the shifts cannot overflow the 64-bit length.
    if (length & 0x8000) {  // extended: the length of the length follows
      const std::size_t bytes = length & 0x7FFF;
      if (bytes == 0 || bytes > kMaxLengthBytes) break;
      length = 0;
      for (std::size_t i = 0; i < bytes; ++i) length = length << 8 | reader.U8();
    }
    // Failed() catches an extended length cut off by the block's end; the tags read so far are
    // kept.
    if (reader.Failed() || length > reader.Remaining()) break;  // runs past the block
    const Bytes value = reader.Take(static_cast<std::size_t>(length));
    if (number == kEnvelopeRecord && dataset == kCodedCharacterSet)
      record.utf8 = HasAt(value, 0, "\x1B%G");
    else if (number == kApplicationRecord && record.datasets.size() < kMaxRepeats * 2)
      record.datasets.push_back({dataset, value});
  }
  return record;
}

std::string Decode(Bytes value, bool utf8) {
  // The value is cut before decoding, so the limit counts source bytes, not decoded UTF-8 bytes.
  value = value.first(std::min(value.size(), kMaxValueBytes));
  return TrimTrailingSpaces(utf8 ? CleanUtf8(value) : Latin1ToUtf8(value));
}

bool AllDigits(const std::string& text, std::size_t from, std::size_t count) {
  // A string too short for the range fails rather than being read past its end, so SetDate can
  // take empty strings.
  if (text.size() < from + count) return false;
  return std::all_of(text.begin() + from, text.begin() + from + count,
                     [](char c) { return c >= '0' && c <= '9'; });
}

// 2:55 "CCYYMMDD" and 2:60 "HHMMSS+HHMM".
void SetDate(const std::string& date, const std::string& time, PhotoTags& tags) {
  // "CCYYMMDD" becomes "CCYY-MM-DD"; a date that is not eight digits leaves dateTaken unset, and
  // the time is then ignored.
  if (!AllDigits(date, 0, 8)) return;
  tags.dateTaken = date.substr(0, 4) + "-" + date.substr(4, 2) + "-" + date.substr(6, 2);
  // A date without a valid time is kept alone.
  if (!AllDigits(time, 0, 6)) return;
  tags.dateTaken += " " + time.substr(0, 2) + ":" + time.substr(2, 2) + ":" + time.substr(4, 2);
  // "HHMMSS+HHMM" gives " HH:MM:SS" appended and an offset of "+HH:MM"; a missing or malformed
  // zone leaves dateOffset unset.
  if (time.size() >= 11 && (time[6] == '+' || time[6] == '-') && AllDigits(time, 7, 4))
    tags.dateOffset = time.substr(6, 3) + ":" + time.substr(9, 2);
}

}  // namespace

PhotoTags ReadIptc(Bytes datasets) {
  const Record record = ReadDatasets(datasets);
  PhotoTags tags;
  std::string date, time;
  std::size_t keywords = 0, byLines = 0;
  // Only an empty tag is filled, so an empty first value lets a later dataset supply the tag.
  const auto first = [](std::string& tag, std::string value) {
    if (tag.empty()) tag = std::move(value);
  };
  for (const Raw& raw : record.datasets) {
    std::string value = Decode(raw.value, record.utf8);
    switch (raw.dataset) {
      case kObjectName:
        first(tags.title, std::move(value));
        break;
      case kKeywords:
        // The counter rises even past the cap, so at most 256 keywords are appended.
        if (keywords++ < kMaxRepeats) AppendTagValue(tags.keywords, value);
        break;
      case kDateCreated:
        first(date, std::move(value));
        break;
      case kTimeCreated:
        first(time, std::move(value));
        break;
      case kByLine:
        if (byLines++ < kMaxRepeats) AppendTagValue(tags.author, value);
        break;
      case kCity:
        first(tags.city, std::move(value));
        break;
      case kCountry:
        first(tags.country, std::move(value));
        break;
      case kCopyright:
        first(tags.copyright, std::move(value));
        break;
      case kCaption:
        first(tags.description, std::move(value));
        break;
      default:
        break;
    }
  }
  // Runs after the loop because 2:55 and 2:60 may come in either order.
  SetDate(date, time, tags);
  return tags;
}

Bytes FindPhotoshopResource(Bytes resources, std::uint16_t id) {
  MemorySource source(resources);
  Bytes data;
  WalkPhotoshopResources(source, 0, resources.size(), [&](const PhotoshopResource& found) {
    // A block with the wrong id is passed over; data stays empty when no block matches.
    if (found.id != id) return false;
    // A block that runs past the list is not read: its data is cut.
    if (found.whole)
      data = resources.subspan(static_cast<std::size_t>(found.offset),
                               static_cast<std::size_t>(found.length));
    return true;
  });
  return data;
}

}  // namespace vxa
