// The directory structure of TIFF (header, image file directories, their values): the one reader
// of it, for TIFF itself, the camera raw files built on it, and EXIF wherever it is stored.
// BigTIFF is the same structure with 64-bit counts and offsets (magic number 43, 20-byte entries).
// A structure is read inside a span of its source, with offsets counted from a base of its own,
// so that a block inside another (an EXIF block in a JPEG, a maker note in an EXIF block) reads
// only its own bytes: a directory or a value outside the span, or cut by its end, gives what lies
// inside it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/ByteReader.h"
#include "core/MediaReport.h"
#include "core/Source.h"

namespace vxa::tiff {

constexpr std::size_t kHeaderSize = 8;  // byte order, magic number, offset of the first directory
// BigTIFF's: byte order, 43, the offsets' size (8), a reserved 0, the 64-bit first offset.
constexpr std::size_t kBigHeaderSize = 16;

// The magic numbers after the byte order: TIFF's, BigTIFF's, and the camera makers' own.
constexpr std::uint16_t kTiffMagic = 42;
constexpr std::uint16_t kBigTiffMagic = 43;
constexpr std::uint16_t kPanasonicMagic = 0x55;   // "IIU\0"
constexpr std::uint16_t kOlympusMagic = 0x4F52;   // "IIRO", "MMOR"
constexpr std::uint16_t kOlympusSMagic = 0x5352;  // "IIRS"

// Real directories hold a few dozen entries (a DNG's IFD0 under a hundred, a maker note a few
// hundred); the count field allows 65535. Entries past this are not read.
constexpr std::size_t kMaxEntriesPerDirectory = 1024;
// Names, dates and descriptions are a line or a paragraph; longer texts are cut here.
constexpr std::size_t kMaxTextBytes = 4096;

enum Tag : std::uint16_t {
  kNewSubfileType = 254,
  kSubfileType = 255,
  kImageWidth = 256,
  kImageLength = 257,
  kBitsPerSample = 258,
  kCompression = 259,
  kPhotometric = 262,
  kMake = 271,
  kModel = 272,
  kStripOffsets = 273,
  kSamplesPerPixel = 277,
  kSubIfds = 330,
  kExtraSamples = 338,
  kJpegOffset = 513,
  kJpegLength = 514,
  kXmp = 700,
  kIptc = 33723,
  kExifIfd = 34665,
  kDngVersion = 50706,
};

// The value types; LONG8, SLONG8 and IFD8 are BigTIFF's.
enum Type : std::uint16_t {
  kByte = 1,
  kAscii = 2,
  kShort = 3,
  kLong = 4,
  kRational = 5,
  kSByte = 6,
  kUndefined = 7,
  kSShort = 8,
  kSLong = 9,
  kSRational = 10,
  kFloat = 11,
  kDouble = 12,
  kIfd = 13,
  kLong8 = 16,
  kSLong8 = 17,
  kIfd8 = 18,
};

// The byte order and magic number of a header (see the magic numbers above).
struct Header {
  bool bigEndian = false;
  bool bigTiff = false;  // 64-bit offsets and counts
  std::uint16_t magic = 0;
  std::uint64_t firstDirectory = 0;
};
// True when `head` starts with one of the header signatures: "II*\0" and "MM\0*", BigTIFF's with
// an offset size of 8 (6 bytes), and the camera makers' variants.
bool HasHeaderSignature(Bytes head);
// From the first kBigHeaderSize bytes (kHeaderSize do for a classic header); nothing for bytes
// without one of the signatures.
std::optional<Header> ReadHeader(Bytes head);

struct Entry {
  std::uint16_t tag = 0;
  std::uint16_t type = 0;
  std::uint32_t count = 0;
  std::uint64_t valueOffset = 0;  // where the values lie in the source: inline, or pointed to
};

struct Directory {
  std::uint64_t offset = 0;  // as the structure counts it, from its base
  std::vector<Entry> entries;
  std::uint64_t next = 0;  // the offset of the next directory of the chain, 0 at its end
  bool complete = false;   // every entry the count declares was read
  const Entry* Find(std::uint16_t tag) const;
};

// Where a structure lies in its source and how it is read: the byte order, BigTIFF's wider
// fields, the source position its offsets count from, and the span its directories and values
// must lie in (a maker note: its own order, a base of its own, the note's bytes).
struct Layout {
  bool bigEndian = false;
  bool bigTiff = false;
  std::uint64_t base = 0;
  std::uint64_t spanStart = 0;
  std::uint64_t spanEnd = UINT64_MAX;
};

class Reader {
 public:
  Reader(Source& source, const Layout& layout) : source_(source), layout_(layout) {}
  // A reader of the whole source in the structure `header` describes, offsets counting from
  // `base`.
  Reader(Source& source, const Header& header, std::uint64_t base = 0)
      : Reader(source,
               Layout{.bigEndian = header.bigEndian, .bigTiff = header.bigTiff, .base = base}) {}

  // The directory at `offset` (from the base), up to kMaxEntriesPerDirectory entries; nothing
  // when not even its entry count lies inside the span.
  std::optional<Directory> ReadDirectory(std::uint64_t offset) const;
  // True when all of an entry's values lie inside the span.
  bool Contains(const Entry& entry) const;
  // An entry's values, up to `cap` bytes; empty when they do not all lie inside the span.
  std::vector<std::uint8_t> Values(const Entry& entry, std::uint64_t cap) const;
  // The value at `index` of an integer entry (BYTE, SHORT, LONG, their signed forms, IFD, and
  // BigTIFF's LONG8, SLONG8 and IFD8), as cameras write them in any of these types; nothing for
  // other types or values outside the span.
  std::optional<std::int64_t> Integer(const Entry& entry, std::uint32_t index = 0) const;
  // The first `most` integers of an entry, up to the first that cannot be read.
  std::vector<std::int64_t> Integers(const Entry& entry, std::uint32_t most) const;
  // The value at `index` of any numeric entry (rationals divided, floats as they are); nothing
  // for texts, a zero denominator or a value outside the span.
  std::optional<double> Number(const Entry& entry, std::uint32_t index = 0) const;
  std::vector<double> Numbers(const Entry& entry, std::uint32_t most) const;
  // An ASCII, BYTE or UNDEFINED entry as text up to its first zero (at most `cap` bytes), trailing
  // spaces removed: UTF-8 as it is, other bytes read as Windows-1252; empty when it does not lie
  // inside the span.
  std::string Text(const Entry& entry, std::size_t cap = kMaxTextBytes) const;

  const Layout& GetLayout() const { return layout_; }
  bool BigEndian() const { return layout_.bigEndian; }
  Source& Underlying() const { return source_; }

 private:
  // The `size` bytes at source position `position`, cut at the end of the span; empty when the
  // position lies outside it.
  std::vector<std::uint8_t> ReadInSpan(std::uint64_t position, std::uint64_t size) const;
  // The `size` bytes at `position`, or nothing unless they lie whole inside the span.
  std::optional<std::vector<std::uint8_t>> ReadWhole(std::uint64_t position,
                                                     std::uint64_t size) const;

  Source& source_;
  Layout layout_;
};

// A structure with its header at `start` of `source`, `length` bytes long: its header, and a
// reader whose offsets count from `start` and which reads only those bytes. Nothing without a
// header there.
struct Structure {
  Header header;
  Reader reader;
};
std::optional<Structure> OpenStructure(Source& source, std::uint64_t start, std::uint64_t length);

// Directories read once each: a pointer back to one already read, or past `maxDirectories` of
// them, gives nothing, so that a structure that loops or points everywhere ends.
class DirectoryWalk {
 public:
  DirectoryWalk(const Reader& reader, std::size_t maxDirectories)
      : reader_(reader), maxDirectories_(maxDirectories) {}
  std::optional<Directory> Visit(std::uint64_t offset);

 private:
  const Reader& reader_;
  std::size_t maxDirectories_;
  std::vector<std::uint64_t> visited_;
};

// The image directories of a TIFF file. IFD0's chain holds up to four (CR2: preview, thumbnail,
// RGB, raw), a few more in some files; longer chains are hostile.
constexpr int kMaxChain = 16;
// SubIFDs hold the raw image and a preview or two (DNG up to a handful); their own SubIFDs are
// rarer still.
constexpr std::uint32_t kMaxSubIfdsPerDirectory = 16;
constexpr int kMaxSubIfdDepth = 2;
// Every directory read, whatever points to it.
constexpr std::size_t kMaxImageDirectories = 64;
// Calls `found(directory, chainIndex)` for each directory of IFD0's chain from `first` (its place
// in the chain) and, after each, depth first, for the SubIFDs it points to (-1); each directory
// once.
void WalkImageDirectories(const Reader& reader, std::uint64_t first,
                          const std::function<void(const Directory&, int chainIndex)>& found);

// The bytes an entry's values take.
std::uint64_t DataSize(const Entry& entry);

// The XMP packet (tag 700) and IPTC record (tag 33723) of a directory, as Image and General
// fields where EXIF, read before, left them empty.
void ReportXmpAndIptc(Source& source, const Directory& directory, ImageFields& image,
                      GeneralFields& general);

// The name of a TIFF Compression value, the raw formats' own ones included.
std::string CompressionName(std::uint32_t compression);

}  // namespace vxa::tiff
