/*
 * Parses the TIFF container shared by TIFF and the camera raw formats. ReadHeader finds the byte
 * order, the magic, whether the file is BigTIFF, and the first directory's offset. A Reader built
 * from that header reads a directory at an offset counted from its base. For each entry it records
 * the tag, type, count and the position of its values. Integer, Integers and Text then decode
 * values from those positions, so ReadHeader, Reader construction and ReadDirectory must come
 * before any value read.
 */
#include "formats/images/TiffStructure.h"

#include <algorithm>

#include "core/Signature.h"
#include "metadata/PhotoTags.h"

namespace vxa::tiff {

namespace {

// A classic entry is the tag (2 bytes), the type (2), the count (4) and a 4-byte value field.
constexpr std::size_t kEntrySize = 12;
constexpr std::size_t kBigEntrySize = 20;  // tag, type, 64-bit count, 8-byte value field
// Real directories hold a few dozen entries (a DNG's IFD0 under a hundred); the count field allows
// 65535. Entries past this are not read.
constexpr std::size_t kMaxEntries = 1024;

// Gives the bytes one value of each field type takes. Unknown types give 0, so their DataSize is 0
// and ReadDirectory treats their values as inline.
std::size_t TypeSize(std::uint16_t type) {
  switch (type) {
    case 1:  // BYTE
    case 2:  // ASCII
    case 6:  // SBYTE
    case 7:  // UNDEFINED
      return 1;
    case 3:  // SHORT
    case 8:  // SSHORT
      return 2;
    case 4:   // LONG
    case 9:   // SLONG
    case 11:  // FLOAT
    case 13:  // IFD
      return 4;
    case 5:   // RATIONAL
    case 10:  // SRATIONAL
    case 12:  // DOUBLE
    case 16:  // LONG8
    case 17:  // SLONG8
    case 18:  // IFD8
      return 8;
    default:
      return 0;
  }
}

}  // namespace

// The classic magic is accepted whatever its value, so camera makers' variants also pass.
std::optional<Header> ReadHeader(Bytes head) {
  Header header;
  if (HasAt(head, 0, "II"))
    header.bigEndian = false;
  else if (HasAt(head, 0, "MM"))
    header.bigEndian = true;
  else
    return std::nullopt;
  ByteReader reader(head);
  reader.Skip(2);
  header.magic = header.bigEndian ? reader.U16BE() : reader.U16LE();
  if (header.magic == kBigTiffMagic) {
    const std::uint16_t offsetSize = header.bigEndian ? reader.U16BE() : reader.U16LE();
    reader.Skip(2);  // reserved
    header.bigTiff = true;
    header.firstDirectory = header.bigEndian ? reader.U64BE() : reader.U64LE();
    // Fails when the head is shorter than 16 bytes or when the declared offset size is not 8.
    if (reader.Failed() || offsetSize != 8) return std::nullopt;
    return header;
  }
  // A classic header needs only 8 bytes: the byte order, the magic and this 32-bit offset.
  header.firstDirectory = header.bigEndian ? reader.U32BE() : reader.U32LE();
  if (reader.Failed()) return std::nullopt;
  return header;
}

// Returns the first entry with the tag, or null when none has it.
const Entry* Directory::Find(std::uint16_t tag) const {
  for (const Entry& entry : entries)
    if (entry.tag == tag) return &entry;
  return nullptr;
}

std::optional<Directory> Reader::ReadDirectory(std::uint64_t offset) const {
  // BigTIFF widens the entry count, each entry's count and value field, and the next offset.
  const std::size_t countSize = bigTiff_ ? 8 : 2;
  const std::size_t entrySize = bigTiff_ ? kBigEntrySize : kEntrySize;
  const std::size_t fieldSize = bigTiff_ ? 8 : 4;
  // Rejects offsets whose count position would overflow 64 bits once the base is added.
  if (offset > UINT64_MAX - base_ - countSize) return std::nullopt;
  const std::vector<std::uint8_t> countBytes = source_.Read(base_ + offset, countSize);
  ByteReader countReader(countBytes);
  const std::uint64_t declared = countReader.U(countSize, bigEndian_);
  if (countReader.Failed()) return std::nullopt;
  const std::size_t count =
      static_cast<std::size_t>(std::min<std::uint64_t>(declared, kMaxEntries));
  const std::uint64_t first = base_ + offset + countSize;
  // Reads the entries and the next-directory field in one read. The loop stops when less than one
  // entry remains, so a directory cut by the file's end keeps the entries before the cut.
  const std::vector<std::uint8_t> bytes = source_.Read(first, count * entrySize + fieldSize);
  ByteReader reader(bytes);
  Directory directory;
  directory.offset = offset;
  for (std::size_t i = 0; i < count && reader.Remaining() >= entrySize; ++i) {
    Entry entry;
    entry.tag = static_cast<std::uint16_t>(reader.U(2, bigEndian_));
    entry.type = static_cast<std::uint16_t>(reader.U(2, bigEndian_));
    // Counts past 32 bits are past any file this reads: kept at the largest a count holds.
    entry.count = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(reader.U(fieldSize, bigEndian_), UINT32_MAX));
    // A 64-bit product cannot overflow: at most UINT32_MAX times 8.
    const std::uint64_t size = std::uint64_t{entry.count} * TypeSize(entry.type);
    const std::uint64_t field = reader.U(fieldSize, bigEndian_);
    // Values that fit in the value field lie inline in the entry's last bytes. For example, a
    // classic SHORT with count 2 takes 4 bytes, so its values lie at first + i*12 + 8. Larger
    // values lie at the field's offset plus the base.
    entry.valueOffset =
        size <= fieldSize ? first + i * entrySize + (entrySize - fieldSize) : base_ + field;
    directory.entries.push_back(entry);
  }
  // Comparing against the declared count also makes a directory capped at kMaxEntries incomplete.
  directory.complete = directory.entries.size() == declared;
  // An incomplete directory keeps next at 0, which ends the chain.
  if (directory.complete && reader.Remaining() >= fieldSize)
    directory.next = reader.U(fieldSize, bigEndian_);
  return directory;
}

std::optional<std::int64_t> Reader::Integer(const Entry& entry, std::uint32_t index) const {
  const std::size_t size = TypeSize(entry.type);
  const bool integer = entry.type == 1 || entry.type == 3 || entry.type == 4 || entry.type == 6 ||
                       entry.type == 8 || entry.type == 9 || entry.type == 13 || entry.type == 16 ||
                       entry.type == 17 || entry.type == 18;
  // ASCII, UNDEFINED, rationals and floats are refused, as is any index past the count.
  if (!integer || index >= entry.count) return std::nullopt;
  const std::vector<std::uint8_t> bytes =
      source_.Read(entry.valueOffset + std::uint64_t{index} * size, size);
  ByteReader reader(bytes);
  // Big-endian values use UBE; little-endian ones are assembled byte by byte, lowest byte first.
  const std::uint64_t value = bigEndian_ ? reader.UBE(size) : [&] {
    std::uint64_t little = 0;
    for (std::size_t i = 0; i < size; ++i) little |= std::uint64_t{reader.U8()} << (8 * i);
    return little;
  }();
  // A value past the end of the file reads short and gives nothing.
  if (reader.Failed()) return std::nullopt;
  switch (entry.type) {
    case 6:
      // The casts sign-extend the signed types; for example, an SSHORT stored as 0xFFFE gives -2.
      return static_cast<std::int8_t>(value);
    case 8:
      return static_cast<std::int16_t>(value);
    case 9:
      return static_cast<std::int32_t>(value);
    case 16:  // LONG8 past the signed range: larger than any offset or size a file holds
    case 18:
      return value > INT64_MAX ? std::nullopt : std::optional<std::int64_t>(value);
    default:
      return static_cast<std::int64_t>(value);
  }
}

// Stops at the first unreadable value, so the result may hold fewer than `most` values.
std::vector<std::int64_t> Reader::Integers(const Entry& entry, std::uint32_t most) const {
  std::vector<std::int64_t> values;
  for (std::uint32_t i = 0; i < entry.count && i < most; ++i) {
    const std::optional<std::int64_t> value = Integer(entry, i);
    if (!value) break;
    values.push_back(*value);
  }
  return values;
}

std::string Reader::Text(const Entry& entry, std::size_t cap) const {
  if (entry.type != 2 && entry.type != 7 && entry.type != 1) return {};
  // Reads at most min(count, cap) bytes; for example, a count of 300 with the default cap reads
  // 256.
  const std::vector<std::uint8_t> bytes =
      source_.Read(entry.valueOffset, std::min<std::size_t>(entry.count, cap));
  // With no zero byte, every byte read is kept.
  std::string text(bytes.begin(), std::find(bytes.begin(), bytes.end(), 0));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::uint64_t DataSize(const Entry& entry) {
  return std::uint64_t{entry.count} * TypeSize(entry.type);
}

// Absent tags are skipped, but Report runs in every case.
void ReportXmpAndIptc(Source& source, const Directory& directory, ImageFields& image,
                      GeneralFields& general) {
  PhotoMetadata photo;
  if (const Entry* xmp = directory.Find(kXmp))
    photo.AddXmp(source, xmp->valueOffset, DataSize(*xmp));
  if (const Entry* iptc = directory.Find(kIptc))
    photo.AddIptc(source, iptc->valueOffset, DataSize(*iptc));
  photo.Report(image, general);
}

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
    // Both codes give the same name.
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
      // Codes not listed come back as their decimal number, for example 12345 gives "12345".
      return std::to_string(compression);
  }
}

}  // namespace vxa::tiff
