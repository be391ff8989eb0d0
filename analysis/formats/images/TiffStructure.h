// The directory structure of TIFF files (header, image file directories, their values), for the
// formats that keep their images and metadata in it: TIFF itself and the camera raw files built on
// it. BigTIFF is the same structure with 64-bit counts and offsets (magic number 43, 20-byte
// entries). Every read is bounded by the source; a directory cut by the end of the file gives the
// entries it holds.
#pragma once

#include <cstdint>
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
constexpr std::uint16_t kBigTiffMagic = 43;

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

// The byte order and magic number ("II*\0" gives 42; camera makers use others: 0x55 for
// Panasonic's "IIU\0", 0x4F52 for Olympus' "IIRO" and "MMOR", 0x5352 for "IIRS"; 43 for BigTIFF).
struct Header {
  bool bigEndian = false;
  bool bigTiff = false;  // 64-bit offsets and counts
  std::uint16_t magic = 0;
  std::uint64_t firstDirectory = 0;
};
// From the first kBigHeaderSize bytes (kHeaderSize do for a classic TIFF); nothing for a BigTIFF
// header whose offset size is not 8.
std::optional<Header> ReadHeader(Bytes head);

struct Entry {
  std::uint16_t tag = 0;
  std::uint16_t type = 0;
  std::uint32_t count = 0;
  std::uint64_t valueOffset = 0;  // where the values lie in the source: inline, or pointed to
};

struct Directory {
  std::uint64_t offset = 0;
  std::vector<Entry> entries;
  std::uint64_t next = 0;  // the offset of the next directory of the chain, 0 at its end
  bool complete = false;   // every entry the count declares was read
  const Entry* Find(std::uint16_t tag) const;
};

class Reader {
 public:
  // `base` is where the TIFF structure starts in `source`: offsets count from there.
  Reader(Source& source, bool bigEndian, std::uint64_t base = 0, bool bigTiff = false)
      : source_(source), bigEndian_(bigEndian), bigTiff_(bigTiff), base_(base) {}
  // A reader of the structure `header` describes, offsets counting from `base`.
  Reader(Source& source, const Header& header, std::uint64_t base = 0)
      : Reader(source, header.bigEndian, base, header.bigTiff) {}

  // The directory at `offset`, nothing when not even its entry count can be read.
  std::optional<Directory> ReadDirectory(std::uint64_t offset) const;
  // The value at `index` of an integer entry (BYTE, SHORT, LONG, their signed forms, IFD, and
  // BigTIFF's LONG8, SLONG8 and IFD8), as
  // cameras write them in any of these types; nothing for other types or values past the file.
  std::optional<std::int64_t> Integer(const Entry& entry, std::uint32_t index = 0) const;
  // The first `most` integers of an entry.
  std::vector<std::int64_t> Integers(const Entry& entry, std::uint32_t most) const;
  // ASCII text up to its first zero (at most `cap` bytes), trailing spaces removed.
  std::string Text(const Entry& entry, std::size_t cap = 256) const;
  std::uint64_t Base() const { return base_; }
  bool BigEndian() const { return bigEndian_; }

 private:
  Source& source_;
  bool bigEndian_;
  bool bigTiff_;
  std::uint64_t base_;
};

// The bytes an entry's values take.
std::uint64_t DataSize(const Entry& entry);

// The XMP packet (tag 700) and IPTC record (tag 33723) of a directory, as Image and General
// fields where EXIF, read before, left them empty.
void ReportXmpAndIptc(Source& source, const Directory& directory, ImageFields& image,
                      GeneralFields& general);

// The name of a TIFF Compression value, the raw formats' own ones included.
std::string CompressionName(std::uint32_t compression);

}  // namespace vxa::tiff
