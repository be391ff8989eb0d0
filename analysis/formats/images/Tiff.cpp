// TIFF: the first image file directory (IFD), in either byte order: size, samples, compression and
// photometric interpretation; then its metadata (camera, dates, GPS, ICC profile, resolution), read
// as EXIF is everywhere, and the XMP and IPTC blocks for what EXIF does not give.
#include <algorithm>
#include <string>

#include "core/Signature.h"
#include "formats/FormatParser.h"
#include "formats/images/TiffStructure.h"
#include "formats/raw/TiffRaw.h"
#include "metadata/ExifReader.h"

namespace vxa {

namespace {

constexpr std::size_t kHeaderSize = 8;  // byte order, 42, offset of the first directory
constexpr std::size_t kEntrySize = 12;
// Real directories hold a few dozen entries; the count field allows 65535. Entries past what the
// file holds are not read.
constexpr std::size_t kMaxEntries = 4096;

enum Tag : std::uint16_t {
  kImageWidth = 256,
  kImageLength = 257,
  kBitsPerSample = 258,
  kCompression = 259,
  kPhotometric = 262,
  kSamplesPerPixel = 277,
  kExtraSamples = 338,
};

enum FieldType : std::uint16_t { kByte = 1, kShort = 3, kLong = 4, kSShort = 8, kSLong = 9 };

Match Recognise(Bytes head) {
  const bool signature = HasAt(head, 0, "II*") ||
                         (HasAt(head, 0, "MM") && head.size() > 3 && head[2] == 0 && head[3] == 42);
  return signature || IsCameraRawTiffSignature(head) ? Match::Certain : Match::None;
}

// Integers in the file's byte order.
class OrderedReader {
 public:
  OrderedReader(Bytes data, bool bigEndian) : reader_(data), bigEndian_(bigEndian) {}
  std::uint16_t U16() { return bigEndian_ ? reader_.U16BE() : reader_.U16LE(); }
  std::uint32_t U32() { return bigEndian_ ? reader_.U32BE() : reader_.U32LE(); }
  ByteReader& Raw() { return reader_; }

 private:
  ByteReader reader_;
  bool bigEndian_;
};

struct Entry {
  std::uint16_t tag = 0;
  std::uint16_t type = 0;
  std::uint32_t count = 0;
  Bytes value;  // the 4-byte value field: the value itself or the offset of the values
};

// What the directory says; 0 (photometric: -1) for what it does not say or what cannot be read.
struct Directory {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t bitsPerSample = 0;
  std::uint32_t compression = 0;
  int photometric = -1;
  std::uint32_t samplesPerPixel = 0;
  bool alpha = false;
  bool complete = false;  // every entry of the directory was read
  bool seenBitsPerSample = false;
  bool seenCompression = false;
  bool seenSamplesPerPixel = false;
};

class DirectoryReader {
 public:
  DirectoryReader(Source& source, bool bigEndian) : source_(source), bigEndian_(bigEndian) {}

  // The first value of an entry, inline or at its offset; 0 when it cannot be read.
  std::uint32_t FirstValue(const Entry& entry) {
    const std::size_t width = entry.type == kShort || entry.type == kSShort ? 2
                              : entry.type == kLong || entry.type == kSLong ? 4
                              : entry.type == kByte                         ? 1
                                                                            : 0;
    if (width == 0 || entry.count == 0) return 0;
    std::vector<std::uint8_t> outside;
    Bytes bytes = entry.value;
    if (std::uint64_t{entry.count} * width > 4) {  // the values lie at the offset the field gives
      OrderedReader at(entry.value, bigEndian_);
      outside = source_.Read(at.U32(), width);
      bytes = outside;
    }
    OrderedReader reader(bytes, bigEndian_);
    const std::uint32_t value = width == 2   ? reader.U16()
                                : width == 4 ? reader.U32()
                                             : reader.Raw().U8();
    // A signed value below zero means nothing a size or a code could be.
    const bool negative = (entry.type == kSShort && value >= 0x8000) ||
                          (entry.type == kSLong && value >= 0x80000000u);
    return reader.Raw().Failed() || negative ? 0 : value;
  }

  void Apply(const Entry& entry, Directory& directory) {
    const std::uint32_t value = FirstValue(entry);
    switch (entry.tag) {
      case kImageWidth:
        directory.width = value;
        break;
      case kImageLength:
        directory.height = value;
        break;
      case kBitsPerSample:
        directory.bitsPerSample = value;
        directory.seenBitsPerSample = true;
        break;
      case kCompression:
        directory.compression = value;
        directory.seenCompression = true;
        break;
      case kPhotometric:
        if (entry.count != 0) directory.photometric = static_cast<int>(value);
        break;
      case kSamplesPerPixel:
        directory.samplesPerPixel = value;
        directory.seenSamplesPerPixel = true;
        break;
      // 1: associated (premultiplied) alpha, 2: unassociated alpha.
      case kExtraSamples:
        directory.alpha = value == 1 || value == 2;
        break;
      default:
        break;
    }
  }

  // Reads the entries that the file holds of the directory at `offset`; false when none.
  bool Read(std::uint32_t offset, Directory& directory) {
    const std::vector<std::uint8_t> countBytes = source_.Read(offset, 2);
    OrderedReader countReader(countBytes, bigEndian_);
    const std::size_t count = std::min<std::size_t>(countReader.U16(), kMaxEntries);
    if (countReader.Raw().Failed() || count == 0) return false;
    const std::vector<std::uint8_t> bytes =
        source_.Read(std::uint64_t{offset} + 2, count * kEntrySize);
    OrderedReader reader(bytes, bigEndian_);
    const std::size_t available = std::min(count, bytes.size() / kEntrySize);
    if (available == 0) return false;
    for (std::size_t i = 0; i < available; ++i) {
      Entry entry;
      entry.tag = reader.U16();
      entry.type = reader.U16();
      entry.count = reader.U32();
      entry.value = reader.Raw().Take(4);
      Apply(entry, directory);
    }
    directory.complete = available == count;
    return true;
  }

 private:
  Source& source_;
  bool bigEndian_;
};

const char* ColorTypeName(const Directory& directory) {
  switch (directory.photometric) {
    case 0:
    case 1:
      return directory.alpha ? "Greyscale with alpha" : "Greyscale";
    case 2:
      return directory.alpha ? "RGBA" : "RGB";
    case 3:
      return "Palette";
    case 4:
      return "Transparency mask";
    case 5:
      return "CMYK";
    case 6:
      return "YUV";
    case 8:
      return "CIE L*a*b*";
    default:
      return nullptr;
  }
}

void Analyse(Source& source, MediaReport& report) {
  // Camera raw files keep their images in a TIFF structure of their own layout.
  if (AnalyseCameraRawTiff(source, report)) return;
  report.General().Set("Format", "TIFF");
  StreamFields& image = report.Add(Kind::Image);
  image.Set("Format", "TIFF");

  const Bytes head = source.Prefix(kHeaderSize);
  const bool bigEndian = HasAt(head, 0, "MM");
  OrderedReader header(head, bigEndian);
  header.Raw().Skip(4);
  const std::uint32_t firstDirectory = header.U32();
  if (header.Raw().Failed()) return;

  Directory directory;
  DirectoryReader reader(source, bigEndian);
  if (!reader.Read(firstDirectory, directory)) return;
  // The defaults of absent tags hold only for a directory read whole: a truncated one may have
  // lost the tag.
  if (directory.complete) {
    if (!directory.seenBitsPerSample) directory.bitsPerSample = 1;
    if (!directory.seenCompression) directory.compression = 1;
    if (!directory.seenSamplesPerPixel) directory.samplesPerPixel = 1;
  }
  if (directory.width != 0) image.Set("Width", std::to_string(directory.width));
  if (directory.height != 0) image.Set("Height", std::to_string(directory.height));
  if (directory.bitsPerSample != 0) image.Set("BitDepth", std::to_string(directory.bitsPerSample));
  if (directory.compression != 0)
    image.Set("Compression", tiff::CompressionName(directory.compression));
  if (directory.samplesPerPixel != 0)
    image.Set("Components", std::to_string(directory.samplesPerPixel));
  if (const char* colorType = ColorTypeName(directory)) image.Set("ColorType", colorType);
  if (directory.complete) image.Set("Alpha", directory.alpha ? "Yes" : "No");
  ReadExif(source, 0, source.Size(), image, report.General());
  const tiff::Reader ifdReader(source, bigEndian);
  if (const std::optional<tiff::Directory> ifd0 = ifdReader.ReadDirectory(firstDirectory))
    tiff::ReportXmpAndIptc(source, *ifd0, image, report.General());
}

}  // namespace

extern const FormatParser kTiffFormat{
    .name = "TIFF", .recognise = Recognise, .analyse = Analyse, .signatureSize = 4};

}  // namespace vxa
