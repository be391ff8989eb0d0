/*
 * Reads TIFF and BigTIFF structures from a Source, always within a Layout that gives the byte
 * order, the base that offsets count from, and the span that reads may touch. ReadHeader and
 * HasHeaderSignature recognise a header, and OpenStructure builds a Reader whose base and span are
 * the block given. Reader::ReadDirectory parses one IFD into entries holding each value's absolute
 * position. The value accessors read those positions only inside the span and give empty or
 * nothing otherwise. DirectoryWalk remembers the offsets it has visited, so loops and excess
 * directories stop. WalkImageDirectories follows the chain of next offsets and descends into
 * SubIFDs depth first. The file also reports the XMP and IPTC of a directory and names compression
 * codes.
 */
#include "metadata/TiffStructure.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "core/Signature.h"
#include "core/TextCodec.h"
#include "metadata/PhotoTags.h"

namespace vxa::tiff {

namespace {

// A classic entry holds a 2-byte tag, a 2-byte type, a 4-byte count and a 4-byte value field.
constexpr std::size_t kEntrySize = 12;
constexpr std::size_t kBigEntrySize = 20;  // tag, type, 64-bit count, 8-byte value field

// Gives the bytes per value. An unknown type gives 0, which makes DataSize 0 and makes Number
// refuse the entry.
std::size_t TypeSize(std::uint16_t type) {
  switch (type) {
    case kByte:
    case kAscii:
    case kSByte:
    case kUndefined:
      return 1;
    case kShort:
    case kSShort:
      return 2;
    case kLong:
    case kSLong:
    case kFloat:
    case kIfd:
      return 4;
    case kRational:
    case kSRational:
    case kDouble:
    case kLong8:
    case kSLong8:
    case kIfd8:
      return 8;
    default:
      return 0;
  }
}

// The offset types kIfd and kIfd8 count as integers, so SubIFD offsets are read through Integer.
bool IsInteger(std::uint16_t type) {
  switch (type) {
    case kByte:
    case kShort:
    case kLong:
    case kSByte:
    case kSShort:
    case kSLong:
    case kIfd:
    case kLong8:
    case kSLong8:
    case kIfd8:
      return true;
    default:
      return false;
  }
}

// The header signatures, each once: the byte order and the magic number as they stand in the
// file's first four bytes.
// TIFF's, BigTIFF's, then the camera makers' (Panasonic's "IIU\0", Olympus' "IIRO", "IIRS" and
// "MMOR").
constexpr std::string_view kSignatures[] = {
    {"II*\0", 4}, {"MM\0*", 4}, {"II+\0", 4}, {"MM\0+", 4}, {"IIU\0", 4}, "IIRO", "IIRS", "MMOR",
};

const std::string_view* FindSignature(Bytes head) {
  for (const std::string_view& signature : kSignatures)
    if (HasAt(head, 0, signature)) return &signature;
  return nullptr;
}

}  // namespace

bool HasHeaderSignature(Bytes head) {
  if (FindSignature(head) == nullptr) return false;
  // Only the BigTIFF signatures have '+' at index 2 ("II+\0") or index 3 ("MM\0+"); every other
  // signature is accepted on its bytes alone.
  if (head[2] != '+' && head[3] != '+') return true;
  // BigTIFF's offsets are 8 bytes; another size is no BigTIFF this reads.
  ByteReader reader(head);
  reader.Skip(4);
  // Bytes 4 and 5 hold BigTIFF's offset size, in the byte order that the first byte names.
  const std::uint64_t offsetSize = reader.U(2, head[0] == 'M');
  return !reader.Failed() && offsetSize == 8;
}

std::optional<Header> ReadHeader(Bytes head) {
  if (FindSignature(head) == nullptr) return std::nullopt;
  Header header;
  // A first byte of 'M' means big-endian for every signature, the makers' "MMOR" included.
  header.bigEndian = head[0] == 'M';
  ByteReader reader(head);
  reader.Skip(2);
  header.magic = static_cast<std::uint16_t>(reader.U(2, header.bigEndian));
  // Any other magic, the makers' included, is read as classic TIFF with a 4-byte first offset.
  if (header.magic == kBigTiffMagic) {
    const std::uint64_t offsetSize = reader.U(2, header.bigEndian);
    reader.Skip(2);  // reserved
    header.bigTiff = true;
    header.firstDirectory = reader.U(8, header.bigEndian);
    // The failure is checked once, after every read, so a head too short for BigTIFF's 16 bytes
    // gives nothing.
    if (reader.Failed() || offsetSize != 8) return std::nullopt;
    return header;
  }
  header.firstDirectory = reader.U(4, header.bigEndian);
  if (reader.Failed()) return std::nullopt;
  return header;
}

// Returns the first entry with the tag, so a later duplicate of that tag is never found.
const Entry* Directory::Find(std::uint16_t tag) const {
  for (const Entry& entry : entries)
    if (entry.tag == tag) return &entry;
  return nullptr;
}

std::vector<std::uint8_t> Reader::ReadInSpan(std::uint64_t position, std::uint64_t size) const {
  // A position outside the span reads nothing, and the size is cut at the span's end, so the
  // result may be shorter than asked for.
  if (position < layout_.spanStart || position >= layout_.spanEnd) return {};
  size = std::min(size, layout_.spanEnd - position);
  return source_.Read(position, static_cast<std::size_t>(size));
}

std::optional<std::vector<std::uint8_t>> Reader::ReadWhole(std::uint64_t position,
                                                           std::uint64_t size) const {
  // Unlike ReadInSpan, all `size` bytes must lie inside the span. A position equal to spanEnd
  // passes only for a size of 0, and a source that returns fewer bytes also gives nothing.
  if (position < layout_.spanStart || position > layout_.spanEnd ||
      layout_.spanEnd - position < size)
    return std::nullopt;
  std::vector<std::uint8_t> bytes = source_.Read(position, static_cast<std::size_t>(size));
  if (bytes.size() != size) return std::nullopt;
  return bytes;
}

std::optional<Directory> Reader::ReadDirectory(std::uint64_t offset) const {
  // BigTIFF widens the entry count, each entry's count and value field, and the next offset.
  const bool big = layout_.bigTiff;
  const bool bigEndian = layout_.bigEndian;
  const std::size_t countSize = big ? 8 : 2;
  const std::size_t entrySize = big ? kBigEntrySize : kEntrySize;
  const std::size_t fieldSize = big ? 8 : 4;
  // Guards base + offset + countSize against wrapping before the start position is formed.
  if (layout_.base > UINT64_MAX - countSize || offset > UINT64_MAX - layout_.base - countSize)
    return std::nullopt;
  const std::uint64_t start = layout_.base + offset;
  const std::vector<std::uint8_t> countBytes = ReadInSpan(start, countSize);
  ByteReader countReader(countBytes);
  const std::uint64_t declared = countReader.U(countSize, bigEndian);
  if (countReader.Failed()) return std::nullopt;
  // The count is capped at kMaxEntriesPerDirectory, while `declared` is kept to tell whether the
  // directory is complete.
  const std::size_t count =
      static_cast<std::size_t>(std::min<std::uint64_t>(declared, kMaxEntriesPerDirectory));
  const std::uint64_t first = start + countSize;
  // The entries and the next-offset field are read at once; for 3 classic entries that is 3×12+4 =
  // 40 bytes. A read cut at the span's end stops the loop through its Remaining test.
  const std::vector<std::uint8_t> bytes = ReadInSpan(first, count * entrySize + fieldSize);
  ByteReader reader(bytes);
  Directory directory;
  directory.offset = offset;
  for (std::size_t i = 0; i < count && reader.Remaining() >= entrySize; ++i) {
    Entry entry;
    entry.tag = static_cast<std::uint16_t>(reader.U(2, bigEndian));
    entry.type = static_cast<std::uint16_t>(reader.U(2, bigEndian));
    // Counts past 32 bits are past any file this reads: kept at the largest a count holds.
    entry.count = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(reader.U(fieldSize, bigEndian), UINT32_MAX));
    const std::uint64_t field = reader.U(fieldSize, bigEndian);
    // An offset past the largest position points nowhere: it is kept outside every span.
    entry.valueOffset = DataSize(entry) <= fieldSize
                            ? first + i * entrySize + (entrySize - fieldSize)
                        : field > UINT64_MAX - layout_.base ? UINT64_MAX
                                                            : layout_.base + field;
    directory.entries.push_back(entry);
  }
  // The directory is complete only when every declared entry was read, not capped and not cut, and
  // only then is the next offset read.
  directory.complete = directory.entries.size() == declared;
  if (directory.complete && reader.Remaining() >= fieldSize)
    directory.next = reader.U(fieldSize, bigEndian);
  return directory;
}

bool Reader::Contains(const Entry& entry) const {
  const std::uint64_t size = DataSize(entry);
  // The whole value must lie inside the span. Comparing the remaining room with the size, instead
  // of adding the size to the offset, avoids wrapping.
  return entry.valueOffset >= layout_.spanStart && entry.valueOffset <= layout_.spanEnd &&
         layout_.spanEnd - entry.valueOffset >= size;
}

std::vector<std::uint8_t> Reader::Values(const Entry& entry, std::uint64_t cap) const {
  if (!Contains(entry)) return {};
  // `cap` bounds the read even when the entry declares more; ReadSony asks for 8 bytes.
  return ReadInSpan(entry.valueOffset, std::min(DataSize(entry), cap));
}

std::optional<std::int64_t> Reader::Integer(const Entry& entry, std::uint32_t index) const {
  const std::size_t size = TypeSize(entry.type);
  // Every integer type has a nonzero size, so the product index × size tested here is the real
  // offset of that value.
  if (!IsInteger(entry.type) || index >= entry.count ||
      entry.valueOffset > UINT64_MAX - std::uint64_t{index} * size)
    return std::nullopt;
  const std::optional<std::vector<std::uint8_t>> bytes =
      ReadWhole(entry.valueOffset + std::uint64_t{index} * size, size);
  if (!bytes) return std::nullopt;
  const std::uint64_t value = ByteReader(*bytes).U(size, layout_.bigEndian);
  switch (entry.type) {
    case kSByte:
      // The low bits are reinterpreted as signed: an SShort of 0xFFFF gives -1.
      return static_cast<std::int8_t>(value);
    case kSShort:
      return static_cast<std::int16_t>(value);
    case kSLong:
      return static_cast<std::int32_t>(value);
    case kSLong8:
      return static_cast<std::int64_t>(value);
    case kLong8:  // past the signed range: larger than any offset or size a file holds
    case kIfd8:
      return value > INT64_MAX ? std::nullopt : std::optional<std::int64_t>(value);
    default:
      return static_cast<std::int64_t>(value);
  }
}

std::vector<std::int64_t> Reader::Integers(const Entry& entry, std::uint32_t most) const {
  std::vector<std::int64_t> values;
  // Stops at the first value that cannot be read, so the result is the readable prefix of the
  // values.
  for (std::uint32_t i = 0; i < entry.count && i < most; ++i) {
    const std::optional<std::int64_t> value = Integer(entry, i);
    if (!value) break;
    values.push_back(*value);
  }
  return values;
}

std::optional<double> Reader::Number(const Entry& entry, std::uint32_t index) const {
  if (IsInteger(entry.type)) {
    const std::optional<std::int64_t> value = Integer(entry, index);
    return value ? std::optional<double>(static_cast<double>(*value)) : std::nullopt;
  }
  const std::size_t size = TypeSize(entry.type);
  // Unknown types, ASCII and UNDEFINED have no numeric reading.
  if (size == 0 || entry.type == kAscii || entry.type == kUndefined || index >= entry.count ||
      entry.valueOffset > UINT64_MAX - std::uint64_t{index} * size)
    return std::nullopt;
  const std::optional<std::vector<std::uint8_t>> bytes =
      ReadWhole(entry.valueOffset + std::uint64_t{index} * size, size);
  if (!bytes) return std::nullopt;
  ByteReader reader(*bytes);
  const bool bigEndian = layout_.bigEndian;
  switch (entry.type) {
    case kRational:
    case kSRational: {
      const auto numerator = static_cast<std::uint32_t>(reader.U(4, bigEndian));
      const auto denominator = static_cast<std::uint32_t>(reader.U(4, bigEndian));
      if (denominator == 0) return std::nullopt;
      // A Rational is unsigned. For an SRational both halves are taken as signed, so 0xFFFFFFFF/2
      // gives -0.5.
      if (entry.type == kRational) return double(numerator) / double(denominator);
      return double(static_cast<std::int32_t>(numerator)) /
             double(static_cast<std::int32_t>(denominator));
    }
    case kFloat: {
      const auto bits = static_cast<std::uint32_t>(reader.U(4, bigEndian));
      float value;
      // The 32 bits, already put in host order, are copied into a float as they stand.
      std::memcpy(&value, &bits, sizeof value);
      return value;
    }
    case kDouble: {
      const std::uint64_t bits = reader.U(8, bigEndian);
      double value;
      std::memcpy(&value, &bits, sizeof value);
      return value;
    }
    default:
      return std::nullopt;
  }
}

std::vector<double> Reader::Numbers(const Entry& entry, std::uint32_t most) const {
  std::vector<double> values;
  for (std::uint32_t i = 0; i < entry.count && i < most; ++i) {
    const std::optional<double> value = Number(entry, i);
    if (!value) break;
    values.push_back(*value);
  }
  return values;
}

std::string Reader::Text(const Entry& entry, std::size_t cap) const {
  // Only byte-wide types hold text; the bytes, capped at `cap`, are cleaned into UTF-8.
  if (entry.type != kAscii && entry.type != kUndefined && entry.type != kByte) return {};
  std::string text = CleanUtf8(Values(entry, cap));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::optional<Structure> OpenStructure(Source& source, std::uint64_t start, std::uint64_t length) {
  // A block shorter than a classic header is refused before anything is read.
  if (length < kHeaderSize) return std::nullopt;
  const std::optional<Header> header = ReadHeader(source.Read(
      start, static_cast<std::size_t>(std::min<std::uint64_t>(length, kBigHeaderSize))));
  if (!header) return std::nullopt;
  const std::uint64_t end = length > UINT64_MAX - start ? UINT64_MAX : start + length;
  // The base and the span both start at the block, so every offset counts from its header.
  return Structure{*header, Reader(source, Layout{.bigEndian = header->bigEndian,
                                                  .bigTiff = header->bigTiff,
                                                  .base = start,
                                                  .spanStart = start,
                                                  .spanEnd = end})};
}

std::optional<Directory> DirectoryWalk::Visit(std::uint64_t offset) {
  // Once maxDirectories_ offsets have been visited, or an offset comes back a second time, nothing
  // more is read; this ends loops and endless chains.
  if (visited_.size() >= maxDirectories_) return std::nullopt;
  if (std::find(visited_.begin(), visited_.end(), offset) != visited_.end()) return std::nullopt;
  visited_.push_back(offset);
  return reader_.ReadDirectory(offset);
}

namespace {

// The directory at `offset` and, depth first, the SubIFDs it points to.
std::optional<Directory> VisitImageDirectory(
    const Reader& reader, DirectoryWalk& walk, std::uint64_t offset, int chainIndex, int depth,
    const std::function<void(const Directory&, int chainIndex)>& found) {
  std::optional<Directory> directory = walk.Visit(offset);
  if (!directory) return std::nullopt;
  found(*directory, chainIndex);
  // The depth is bounded by kMaxSubIfdDepth. SubIFDs are reported with chain index -1, and offsets
  // that are not positive are skipped.
  if (depth < kMaxSubIfdDepth)
    if (const Entry* subIfds = directory->Find(kSubIfds))
      for (const std::int64_t sub : reader.Integers(*subIfds, kMaxSubIfdsPerDirectory))
        if (sub > 0)
          VisitImageDirectory(reader, walk, static_cast<std::uint64_t>(sub), -1, depth + 1, found);
  return directory;
}

}  // namespace

void WalkImageDirectories(const Reader& reader, std::uint64_t first,
                          const std::function<void(const Directory&, int chainIndex)>& found) {
  DirectoryWalk walk(reader, kMaxImageDirectories);
  std::uint64_t offset = first;
  // The chain ends at a next offset of 0, after kMaxChain directories, or at a directory that
  // Visit refuses or cannot read.
  for (int index = 0; index < kMaxChain && offset != 0; ++index) {
    const std::optional<Directory> directory =
        VisitImageDirectory(reader, walk, offset, index, 0, found);
    if (!directory) break;
    offset = directory->next;
  }
}

std::uint64_t DataSize(const Entry& entry) {
  // Even UINT32_MAX values of 8 bytes each fit in 64 bits, so the product cannot wrap.
  return std::uint64_t{entry.count} * TypeSize(entry.type);
}

void ReportXmpAndIptc(Source& source, const Directory& directory, ImageFields& image,
                      GeneralFields& general) {
  PhotoMetadata photo;
  // Only the position and the declared size are passed; PhotoMetadata caps the read, and XMP is
  // given precedence over IPTC.
  if (const Entry* xmp = directory.Find(kXmp))
    photo.AddXmp(source, xmp->valueOffset, DataSize(*xmp));
  if (const Entry* iptc = directory.Find(kIptc))
    photo.AddIptc(source, iptc->valueOffset, DataSize(*iptc));
  photo.Report(image, general);
}

// Unknown codes are reported as their decimal number.
std::string CompressionName(std::uint32_t compression) {
  switch (compression) {
    case 1:
      return "None";
    case 2:
      return "CCITT RLE";
    case 3:
      return "CCITT T.4";
    case 4:
      return "CCITT T.6";
    case 5:
      return "LZW";
    case 6:
      return "JPEG (old-style)";
    case 7:
      return "JPEG";
    case 8:
    case 32946:
      return "Deflate";
    case 99:
      return "JPEG";
    case 262:
      return "Kodak 262";
    case 32767:
      return "Sony ARW Compressed";
    case 32769:
      return "Packed RAW";
    case 32770:
      return "Samsung SRW Compressed";
    case 32771:
      return "CCIRLEW";
    case 32772:
      return "Samsung SRW Compressed 2";
    case 32773:
      return "PackBits";
    case 32867:
      return "Kodak KDC Compressed";
    case 34316:
      return "Panasonic RAW 1";
    case 34712:
      return "JPEG 2000";
    case 34713:
      return "Nikon NEF Compressed";
    case 34892:
      return "Lossy JPEG";
    case 34925:
      return "LZMA";
    case 50000:
      return "Zstandard";
    case 50001:
      return "WebP";
    case 52546:
      return "JPEG XL";
    case 65000:
      return "Kodak DCR Compressed";
    case 65535:
      return "Pentax PEF Compressed";
    default:
      return std::to_string(compression);
  }
}

}  // namespace vxa::tiff
