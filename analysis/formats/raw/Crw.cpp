// Canon CRW: a CIFF heap. Its records hold values or point into their heap; some are heaps of their
// own. The make and model, image size, time and shot settings are Canon's records, not EXIF.
#include <cmath>
#include <string>
#include <vector>

#include "core/Signature.h"
#include "formats/FormatParser.h"
#include "formats/raw/CameraFacts.h"
#include "metadata/EmbeddedJpeg.h"

namespace vxa {

namespace {

// Each record is a 16-bit tag, a 32-bit size and a 32-bit offset, all little-endian.
constexpr std::size_t kRecordSize = 10;  // tag, size, offset
// Canon's heaps nest three deep; a deeper one is hostile.
constexpr int kMaxDepth = 4;
// A heap holds a few dozen records; every heap read together holds a few hundred.
constexpr std::size_t kMaxRecordsPerHeap = 256;
// This limit applies to the records of every heap read together, because the one Heap object
// counts across its recursion.
constexpr std::size_t kMaxRecords = 2048;

// Records, by their id (the tag without its storage and type bits).
constexpr std::uint16_t kMakeModel = 0x080A;
constexpr std::uint16_t kShotInfo = 0x102A;
constexpr std::uint16_t kImageInfo = 0x1810;
constexpr std::uint16_t kTimeStamp = 0x180E;
constexpr std::uint16_t kFocalLength = 0x1029;
constexpr std::uint16_t kJpgFromRaw = 0x2007;
constexpr std::uint16_t kThumbnail = 0x2008;

// The top two bits of a tag choose where its value is stored, and bits 11 to 13 give its type; the
// two heap types mark a record whose data is a nested heap.
constexpr std::uint16_t kIdMask = 0x3FFF;
constexpr std::uint16_t kStorageMask = 0xC000;
constexpr std::uint16_t kInRecord = 0x4000;
constexpr std::uint16_t kTypeMask = 0x3800;
constexpr std::uint16_t kHeap1 = 0x2800;
constexpr std::uint16_t kHeap2 = 0x3000;

// A single Found is filled by every level of the recursive heap walk, so a later record of the
// same id overwrites an earlier one.
struct Found {
  CameraFacts facts;
  std::int64_t width = 0, height = 0;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> jpegs;  // previews: offset, length
};

// Canon's APEX-like values: 1/32 steps, with thirds written as 0x0C and 0x14 of a step.
double CanonEv(std::int16_t value) {
  // The sign is split off first so that the 1/32 fraction is taken from the magnitude, and a
  // negative value mirrors a positive one.
  const int sign = value < 0 ? -1 : 1;
  int magnitude = value < 0 ? -value : value;
  const int fraction = magnitude & 0x1F;
  magnitude -= fraction;
  double steps = fraction;
  // For example, 0x6C gives fraction 0x0C and magnitude 96, so the result is (96 + 32/3) / 32,
  // about 3.33 steps instead of 3.375.
  if (fraction == 0x0C)
    steps = 32.0 / 3;
  else if (fraction == 0x14)
    steps = 64.0 / 3;
  return sign * (magnitude + steps) / 32;
}

class Heap {
 public:
  Heap(Source& source, Found& found) : source_(source), found_(found) {}

  // A heap's last four bytes hold the offset of its record table, counted from the heap's start;
  // the table is a 16-bit count followed by the records.
  void Read(std::uint64_t start, std::uint64_t end, int depth) {
    // A span under four bytes cannot hold the table pointer.
    if (depth > kMaxDepth || end < start || end - start < 4) return;
    const std::vector<std::uint8_t> tail = source_.Read(end - 4, 4);
    ByteReader tailReader(tail);
    const std::uint64_t table = start + tailReader.U32LE();
    // A table at or past the pointer itself would overlap it, so the heap is ignored.
    if (tailReader.Failed() || table >= end - 4) return;
    const std::vector<std::uint8_t> countBytes = source_.Read(table, 2);
    ByteReader countReader(countBytes);
    const std::size_t count = std::min<std::size_t>(countReader.U16LE(), kMaxRecordsPerHeap);
    if (countReader.Failed()) return;
    const std::vector<std::uint8_t> records = source_.Read(table + 2, count * kRecordSize);
    ByteReader reader(records);
    // A short read ends the loop early rather than parsing a partial record.
    for (std::size_t i = 0; i < count && reader.Remaining() >= kRecordSize; ++i) {
      if (++recordsRead_ > kMaxRecords) return;
      const std::uint16_t tag = reader.U16LE();
      const std::uint32_t size = reader.U32LE();
      const std::uint32_t offset = reader.U32LE();
      std::uint64_t dataStart = start + offset;
      std::uint64_t dataSize = size;
      if ((tag & kStorageMask) == kInRecord) {  // the value is the record's last eight bytes
        // Skipping the record's 2-byte tag leaves its size and offset fields as the value, so
        // record 3 holds its value at table + 34.
        dataStart = table + 2 + i * kRecordSize + 2;
        dataSize = 8;
      } else if (offset > end - start || size > end - start - offset) {
        continue;  // points outside its heap
      }
      const std::uint16_t type = tag & kTypeMask;
      // Only a nested heap stored in the parent's data is recursed into; a heap-typed tag stored
      // in the record goes to Apply.
      if ((type == kHeap1 || type == kHeap2) && (tag & kStorageMask) != kInRecord) {
        Read(dataStart, dataStart + dataSize, depth + 1);
        continue;
      }
      Apply(tag & kIdMask, dataStart, dataSize);
    }
  }

 private:
  void Apply(std::uint16_t id, std::uint64_t start, std::uint64_t size) {
    CameraFacts& facts = found_.facts;
    switch (id) {
      case kMakeModel: {
        // The record holds two NUL-terminated strings, make then model, read to at most 64 bytes.
        const std::vector<std::uint8_t> bytes =
            source_.Read(start, std::min<std::uint64_t>(size, 64));
        const std::string text(bytes.begin(), bytes.end());
        facts.make = text.substr(0, text.find('\0'));
        // The make is shorter than the text only when a NUL was found; without one, the whole text
        // is the make and the model is left unchanged.
        if (facts.make.size() < text.size()) {
          const std::string rest = text.substr(facts.make.size() + 1);
          facts.model = rest.substr(0, rest.find('\0'));
        }
        break;
      }
      case kImageInfo: {
        const std::vector<std::uint8_t> bytes =
            source_.Read(start, std::min<std::uint64_t>(size, 16));
        ByteReader reader(bytes);
        const std::uint32_t width = reader.U32LE();
        const std::uint32_t height = reader.U32LE();
        reader.Skip(4);  // pixel aspect ratio
        const std::int32_t rotation = static_cast<std::int32_t>(reader.U32LE());
        // Nothing is set unless all 16 bytes were read.
        if (reader.Failed()) break;
        found_.width = width;
        found_.height = height;
        facts.orientation = RotationToOrientation(rotation);
        break;
      }
      case kTimeStamp: {
        const std::vector<std::uint8_t> bytes =
            source_.Read(start, std::min<std::uint64_t>(size, 4));
        ByteReader reader(bytes);
        const std::uint32_t seconds = reader.U32LE();
        if (!reader.Failed() && seconds != 0) facts.takenSeconds = seconds;
        break;
      }
      case kFocalLength: {
        const std::vector<std::uint8_t> bytes =
            source_.Read(start, std::min<std::uint64_t>(size, 4));
        ByteReader reader(bytes);
        reader.Skip(2);  // focal type
        const std::uint16_t focal = reader.U16LE();
        if (!reader.Failed() && focal != 0) facts.focalLength = focal;
        break;
      }
      case kShotInfo: {
        // 16-bit values: [2] base ISO, [1] auto ISO, [21] f-number, [22] exposure time.
        const std::vector<std::uint8_t> bytes =
            source_.Read(start, std::min<std::uint64_t>(size, 46));
        // All 23 values up to index 22 must be present, or no setting is taken.
        if (bytes.size() < 46) break;
        const auto value = [&](std::size_t index) {
          return static_cast<std::int16_t>(bytes[2 * index] | bytes[2 * index + 1] << 8);
        };
        // A base value of 160 gives 2^5 * 100 / 32 = 100; an auto value of 32 gives 200, so the
        // ISO becomes 100 * 200 / 100 = 200.
        const double baseIso = std::exp2(value(2) / 32.0) * 100 / 32;
        const double autoIso = std::exp2(value(1) / 32.0) * 100;
        if (value(2) != 0) facts.iso = std::round(baseIso * autoIso / 100);
        // An aperture value of 128 is 4 steps, giving f/2^2 = f/4.
        if (value(21) != 0) facts.fNumber = std::exp2(CanonEv(value(21)) / 2);
        // A shutter value of 192 is 6 steps, giving an exposure of 1/64 second.
        if (value(22) != 0) facts.exposure = std::exp2(-CanonEv(value(22)));
        break;
      }
      case kJpgFromRaw:
      case kThumbnail:
        // Previews are only recorded here and decoded after the walk, in the order they were
        // found.
        found_.jpegs.emplace_back(start, size);
        break;
      default:
        break;
    }
  }

  Source& source_;
  Found& found_;
  std::size_t recordsRead_ = 0;
};

// The 14 bytes are the little-endian byte order mark, the header length 0x1A and the heap's type
// and subtype.
Match Recognise(Bytes head) {
  return HasAt(head, 0, std::string_view("II\x1a\0\0\0HEAPCCDR", 14)) ? Match::Certain
                                                                      : Match::None;
}

void Analyse(Source& source, MediaReport& report) {
  report.General().Set("Format", "CRW");
  ImageFields& raw = report.Add<Kind::Image>();
  raw.Set("Format", "CRW");
  const Bytes head = source.Prefix(6);
  ByteReader reader(head);
  reader.Skip(2);
  const std::uint32_t headerLength = reader.U32LE();
  if (reader.Failed()) return;
  Found found;
  // The root heap starts where the header ends and runs to the end of the file.
  Heap(source, found).Read(headerLength, source.Size(), 0);
  if (found.width > 0) raw.Set("Width", std::to_string(found.width));
  if (found.height > 0) raw.Set("Height", std::to_string(found.height));
  SetCameraFacts(found.facts, raw, report.General());
  // Each preview becomes its own Image stream after the raw one.
  for (const auto& [offset, length] : found.jpegs) {
    ImageFields& preview = report.Add<Kind::Image>();
    preview.Set("Format", "JPEG");
    const EmbeddedJpeg jpeg = ReadEmbeddedJpeg(source, offset, length);
    if (jpeg.width != 0) preview.Set("Width", std::to_string(jpeg.width));
    if (jpeg.height != 0) preview.Set("Height", std::to_string(jpeg.height));
  }
}

}  // namespace

extern const FormatParser kCrwFormat{
    .name = "CRW", .recognise = Recognise, .analyse = Analyse, .signatureSize = 14};

}  // namespace vxa
