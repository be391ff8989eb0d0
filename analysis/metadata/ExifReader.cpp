#include "metadata/ExifReader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/DateTime.h"
#include "core/Signature.h"
#include "core/TextCodec.h"
#include "metadata/CaptureFields.h"
#include "metadata/ExifValues.h"
#include "metadata/IccProfile.h"
#include "metadata/ImageMetadata.h"

namespace vxa {

namespace {

constexpr std::size_t kTiffHeaderSize = 8;
constexpr std::size_t kEntrySize = 12;
// IFD0 and its Exif, GPS and Interoperability directories are all the walk visits; a block that
// points to more, or back to one already read, is hostile.
constexpr std::size_t kMaxDirectories = 4;
// Real directories hold well under 200 entries; the count field allows 65535.
constexpr std::size_t kMaxEntriesPerDirectory = 1024;
// Names, dates and descriptions are a line or a paragraph; longer values are cut here.
constexpr std::size_t kMaxTextBytes = 4096;

enum class Directory { Ifd0, Exif, Gps, Interoperability };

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
};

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
      return 8;
    default:
      return 0;
  }
}

// Tags, by the directory they belong to.
enum Ifd0Tag : std::uint16_t {
  kImageDescription = 0x010E,
  kMake = 0x010F,
  kModel = 0x0110,
  kOrientation = 0x0112,
  kXResolution = 0x011A,
  kYResolution = 0x011B,
  kResolutionUnit = 0x0128,
  kSoftware = 0x0131,
  kDateTime = 0x0132,
  kArtist = 0x013B,
  kCopyright = 0x8298,
  kExifPointer = 0x8769,
  kIccProfile = 0x8773,
  kGpsPointer = 0x8825,
  kXpTitle = 0x9C9B,
  kXpAuthor = 0x9C9D,
  // DNG's (and TIFF/EP's) own names for what EXIF gives as BodySerialNumber and
  // LensSpecification.
  kCameraSerialNumber = 0xC62F,
  kLensInfo = 0xC630,
};
enum ExifTag : std::uint16_t {
  kExposureTime = 0x829A,
  kFNumber = 0x829D,
  kIso = 0x8827,
  kExposureProgram = 0x8822,
  kDateTimeOriginal = 0x9003,
  kDateTimeDigitized = 0x9004,
  kOffsetTime = 0x9010,
  kOffsetTimeOriginal = 0x9011,
  kOffsetTimeDigitized = 0x9012,
  kExposureBias = 0x9204,
  kSubjectDistance = 0x9206,
  kMeteringMode = 0x9207,
  kLightSource = 0x9208,
  kFlash = 0x9209,
  kFocalLength = 0x920A,
  kColorSpace = 0xA001,
  kInteroperabilityPointer = 0xA005,
  kImageUniqueId = 0xA420,
  kWhiteBalance = 0xA403,
  kDigitalZoomRatio = 0xA404,
  kFocalLength35mm = 0xA405,
  kSceneCaptureType = 0xA406,
  kContrast = 0xA408,
  kSaturation = 0xA409,
  kSharpness = 0xA40A,
  kBodySerialNumber = 0xA431,
  kLensSpecification = 0xA432,
  kLensMake = 0xA433,
  kLensModel = 0xA434,
  kLensSerialNumber = 0xA435,
};
enum GpsTag : std::uint16_t {
  kLatitudeRef = 1,
  kLatitude = 2,
  kLongitudeRef = 3,
  kLongitude = 4,
  kAltitudeRef = 5,
  kAltitude = 6,
};
constexpr std::uint16_t kInteroperabilityIndex = 1;

struct Entry {
  std::uint16_t tag = 0;
  std::uint16_t type = 0;
  std::uint32_t count = 0;
  std::uint64_t dataOffset = 0;  // from the start of the block: inline, or where the entry points
  std::uint64_t dataSize = 0;
};

// The raw values the fields are made of, gathered over the walk and mapped once at its end: a
// reference and its value (GPS, resolution and its unit) may come in any order.
struct Gathered {
  std::string make, model, lens, software, artist, copyright, description, xpTitle, xpAuthor;
  std::string dateTime, dateOriginal, dateDigitized;
  std::string offsetTime, offsetOriginal, offsetDigitized;
  std::optional<double> orientation, exposure, fNumber, iso, focal, focal35, flash, colorSpace;
  std::optional<double> xResolution, yResolution, resolutionUnit;
  std::string latitudeRef, longitudeRef, interoperabilityIndex;
  std::vector<double> latitude, longitude;
  std::optional<double> altitude, altitudeRef;
  std::string iccDescription;
  // The shooting settings, lens and serial numbers.
  std::optional<double> exposureProgram, exposureBias, meteringMode, lightSource, whiteBalance;
  std::optional<double> sceneCaptureType, digitalZoomRatio, contrast, saturation, sharpness;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> subjectDistance;
  std::string lensMake, bodySerial, cameraSerial, lensSerial, imageUniqueId;
  LensRange lensSpecification, lensInfo;
};

// The TIFF block: its span of the source and its byte order.
class Block {
 public:
  Block(Source& source, std::uint64_t start, std::uint64_t length)
      : source_(source), start_(start), length_(length) {}

  bool ReadHeader(std::uint32_t& firstDirectory) {
    if (length_ < kTiffHeaderSize) return false;
    const std::vector<std::uint8_t> header = source_.Read(start_, kTiffHeaderSize);
    // Besides TIFF's own header, the variants of camera raw files: Panasonic's "IIU\0",
    // Olympus' "IIRO", "IIRS" and "MMOR".
    if (HasAt(header, 0, std::string_view("II*\0", 4)) ||
        HasAt(header, 0, std::string_view("IIU\0", 4)) || HasAt(header, 0, "IIRO") ||
        HasAt(header, 0, "IIRS"))
      bigEndian_ = false;
    else if (HasAt(header, 0, std::string_view("MM\0*", 4)) || HasAt(header, 0, "MMOR"))
      bigEndian_ = true;
    else
      return false;
    ByteReader reader(header);
    reader.Skip(4);
    firstDirectory = U32(reader);
    return !reader.Failed();
  }

  // The `size` bytes at `offset` of the block; fewer when they do not all lie inside it.
  std::vector<std::uint8_t> Read(std::uint64_t offset, std::uint64_t size) const {
    if (offset >= length_) return {};
    size = std::min(size, length_ - offset);
    return source_.Read(start_ + offset, static_cast<std::size_t>(size));
  }
  bool Contains(const Entry& entry) const {
    return entry.dataOffset <= length_ && length_ - entry.dataOffset >= entry.dataSize;
  }
  // The whole of an entry's data (up to `cap` bytes), or empty when it does not lie inside the
  // block.
  std::vector<std::uint8_t> Data(const Entry& entry, std::uint64_t cap) const {
    if (!Contains(entry)) return {};
    return Read(entry.dataOffset, std::min(entry.dataSize, cap));
  }

  std::uint16_t U16(ByteReader& reader) const {
    return bigEndian_ ? reader.U16BE() : reader.U16LE();
  }
  std::uint32_t U32(ByteReader& reader) const {
    return bigEndian_ ? reader.U32BE() : reader.U32LE();
  }
  bool BigEndian() const { return bigEndian_; }
  Source& Underlying() const { return source_; }
  std::uint64_t Start() const { return start_; }

 private:
  Source& source_;
  std::uint64_t start_;
  std::uint64_t length_;
  bool bigEndian_ = false;
};

// ASCII text up to its first zero, trailing spaces removed; UTF-8 is kept, other bytes are read
// as ISO 8859-1.
std::string Text(const Block& block, const Entry& entry) {
  if (entry.type != kAscii && entry.type != kUndefined && entry.type != kByte) return {};
  const std::vector<std::uint8_t> bytes = block.Data(entry, kMaxTextBytes);
  std::string text = CleanUtf8(bytes);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Windows' XP tags: UTF-16LE in a BYTE array, whatever the block's byte order.
std::string WindowsText(const Block& block, const Entry& entry) {
  if (entry.type != kByte && entry.type != kUndefined) return {};
  return Utf16BytesToUtf8(block.Data(entry, kMaxTextBytes), false);
}

// The number at `index` of a numeric entry; nothing for other types, a zero denominator or a
// value outside the block.
std::optional<double> Number(const Block& block, const Entry& entry, std::uint32_t index = 0) {
  const std::size_t size = TypeSize(entry.type);
  if (size == 0 || entry.type == kAscii || entry.type == kUndefined || index >= entry.count)
    return std::nullopt;
  if (entry.dataOffset > UINT64_MAX - std::uint64_t{index} * size) return std::nullopt;
  Entry one = entry;
  one.dataOffset = entry.dataOffset + std::uint64_t{index} * size;
  one.dataSize = size;
  const std::vector<std::uint8_t> bytes = block.Data(one, size);
  if (bytes.size() != size) return std::nullopt;
  ByteReader reader(bytes);
  switch (entry.type) {
    case kByte:
      return reader.U8();
    case kSByte:
      return static_cast<std::int8_t>(reader.U8());
    case kShort:
      return block.U16(reader);
    case kSShort:
      return static_cast<std::int16_t>(block.U16(reader));
    case kLong:
    case kIfd:
      return block.U32(reader);
    case kSLong:
      return static_cast<std::int32_t>(block.U32(reader));
    case kRational:
    case kSRational: {
      const std::uint32_t numerator = block.U32(reader);
      const std::uint32_t denominator = block.U32(reader);
      if (denominator == 0) return std::nullopt;
      if (entry.type == kRational) return double(numerator) / double(denominator);
      return double(static_cast<std::int32_t>(numerator)) /
             double(static_cast<std::int32_t>(denominator));
    }
    case kFloat: {
      const std::uint32_t bits = block.U32(reader);
      float value;
      std::memcpy(&value, &bits, sizeof value);
      return value;
    }
    case kDouble: {
      const std::uint64_t high = block.U32(reader);
      const std::uint64_t low = block.U32(reader);
      const std::uint64_t bits = block.BigEndian() ? (high << 32 | low) : (low << 32 | high);
      double value;
      std::memcpy(&value, &bits, sizeof value);
      return value;
    }
    default:
      return std::nullopt;
  }
}

bool IsInteger(std::uint16_t type) {
  return type == kByte || type == kShort || type == kLong || type == kSByte || type == kSShort ||
         type == kSLong || type == kIfd;
}

std::vector<double> Numbers(const Block& block, const Entry& entry, std::uint32_t most) {
  std::vector<double> values;
  for (std::uint32_t i = 0; i < entry.count && i < most; ++i) {
    const std::optional<double> value = Number(block, entry, i);
    if (!value) break;
    values.push_back(*value);
  }
  return values;
}

// A RATIONAL's numerator and denominator as stored; nothing for another type.
std::optional<std::pair<std::uint32_t, std::uint32_t>> RationalParts(const Block& block,
                                                                     const Entry& entry) {
  if (entry.type != kRational || entry.count == 0) return std::nullopt;
  Entry asLongs = entry;
  asLongs.type = kLong;
  asLongs.count = 2;
  const std::optional<double> numerator = Number(block, asLongs, 0);
  const std::optional<double> denominator = Number(block, asLongs, 1);
  if (!numerator || !denominator) return std::nullopt;
  return std::pair(static_cast<std::uint32_t>(*numerator),
                   static_cast<std::uint32_t>(*denominator));
}

// The four numbers of a lens range, each read on its own so that an unknown one (0/0) leaves
// the others; nothing of a range cut by the block's end.
LensRange LensRangeOf(const Block& block, const Entry& entry) {
  if (!block.Contains(entry)) return {};
  return {Number(block, entry, 0), Number(block, entry, 1), Number(block, entry, 2),
          Number(block, entry, 3)};
}

class Walker {
 public:
  Walker(Block& block, Gathered& values) : block_(block), values_(values) {}

  // Reads the directory at `offset` and, through the pointers it holds, its sub-directories.
  void Visit(std::uint64_t offset, Directory directory) {
    if (visited_.size() >= kMaxDirectories) return;
    for (const std::uint64_t seen : visited_)
      if (seen == offset) return;  // a pointer back to a directory already read
    visited_.push_back(offset);

    const std::vector<std::uint8_t> countBytes = block_.Read(offset, 2);
    ByteReader countReader(countBytes);
    const std::size_t declared = block_.U16(countReader);
    if (countReader.Failed()) return;
    const std::size_t count = std::min(declared, kMaxEntriesPerDirectory);
    const std::vector<std::uint8_t> bytes = block_.Read(offset + 2, count * kEntrySize);
    ByteReader reader(bytes);
    std::vector<std::pair<std::uint64_t, Directory>> subDirectories;
    for (std::size_t i = 0; i < count && reader.Remaining() >= kEntrySize; ++i) {
      Entry entry;
      entry.tag = block_.U16(reader);
      entry.type = block_.U16(reader);
      entry.count = block_.U32(reader);
      entry.dataSize = std::uint64_t{entry.count} * TypeSize(entry.type);
      const std::uint64_t field = offset + 2 + i * kEntrySize + 8;
      if (entry.dataSize <= 4) {
        entry.dataOffset = field;
        reader.Skip(4);
      } else {
        entry.dataOffset = block_.U32(reader);
      }
      if (const std::optional<Directory> sub = SubDirectory(directory, entry.tag)) {
        // Writers store the offset in any integer type, signed ones too; a negative or
        // fractional one points nowhere.
        const std::optional<double> pointer =
            IsInteger(entry.type) ? Number(block_, entry) : std::nullopt;
        if (pointer && *pointer > 0)
          subDirectories.emplace_back(static_cast<std::uint64_t>(*pointer), *sub);
        continue;
      }
      Gather(directory, entry);
    }
    for (const auto& [subOffset, sub] : subDirectories) Visit(subOffset, sub);
  }

 private:
  static std::optional<Directory> SubDirectory(Directory directory, std::uint16_t tag) {
    if (directory == Directory::Ifd0 && tag == kExifPointer) return Directory::Exif;
    if (directory == Directory::Ifd0 && tag == kGpsPointer) return Directory::Gps;
    if (directory == Directory::Exif && tag == kInteroperabilityPointer)
      return Directory::Interoperability;
    return std::nullopt;
  }

  void Gather(Directory directory, const Entry& entry) {
    Gathered& v = values_;
    switch (directory) {
      case Directory::Ifd0:
        return GatherIfd0(entry, v);
      case Directory::Exif:
        return GatherExif(entry, v);
      case Directory::Gps:
        return GatherGps(entry, v);
      case Directory::Interoperability:
        if (entry.tag == kInteroperabilityIndex) v.interoperabilityIndex = Text(block_, entry);
        return;
    }
  }

  void GatherIfd0(const Entry& entry, Gathered& v) {
    switch (entry.tag) {
      case kImageDescription:
        v.description = Text(block_, entry);
        break;
      case kMake:
        v.make = Text(block_, entry);
        break;
      case kModel:
        v.model = Text(block_, entry);
        break;
      case kOrientation:
        v.orientation = Number(block_, entry);
        break;
      case kXResolution:
        v.xResolution = Number(block_, entry);
        break;
      case kYResolution:
        v.yResolution = Number(block_, entry);
        break;
      case kResolutionUnit:
        v.resolutionUnit = Number(block_, entry);
        break;
      case kSoftware:
        v.software = Text(block_, entry);
        break;
      case kDateTime:
        v.dateTime = Text(block_, entry);
        break;
      case kArtist:
        v.artist = Text(block_, entry);
        break;
      case kCopyright:
        v.copyright = Text(block_, entry);
        break;
      case kXpTitle:
        v.xpTitle = WindowsText(block_, entry);
        break;
      case kXpAuthor:
        v.xpAuthor = WindowsText(block_, entry);
        break;
      case kCameraSerialNumber:
        v.cameraSerial = Text(block_, entry);
        break;
      case kLensInfo:
        v.lensInfo = LensRangeOf(block_, entry);
        break;
      case kIccProfile:
        if (block_.Contains(entry))
          v.iccDescription = ReadIccDescription(block_.Underlying(),
                                                block_.Start() + entry.dataOffset, entry.dataSize);
        break;
      default:
        // Some cameras and editors write Exif tags into IFD0 (their numbers are not IFD0's);
        // the Exif directory, read after it, has the last word.
        GatherExif(entry, v);
        break;
    }
  }

  void GatherExif(const Entry& entry, Gathered& v) {
    switch (entry.tag) {
      case kExposureTime:
        v.exposure = Number(block_, entry);
        break;
      case kFNumber:
        v.fNumber = Number(block_, entry);
        break;
      case kIso:
        v.iso = Number(block_, entry);
        break;
      case kDateTimeOriginal:
        v.dateOriginal = Text(block_, entry);
        break;
      case kDateTimeDigitized:
        v.dateDigitized = Text(block_, entry);
        break;
      case kOffsetTime:
        v.offsetTime = Text(block_, entry);
        break;
      case kOffsetTimeOriginal:
        v.offsetOriginal = Text(block_, entry);
        break;
      case kOffsetTimeDigitized:
        v.offsetDigitized = Text(block_, entry);
        break;
      case kFlash:
        v.flash = Number(block_, entry);
        break;
      case kFocalLength:
        v.focal = Number(block_, entry);
        break;
      case kColorSpace:
        v.colorSpace = Number(block_, entry);
        break;
      case kFocalLength35mm:
        v.focal35 = Number(block_, entry);
        break;
      case kLensModel:
        v.lens = Text(block_, entry);
        break;
      default:
        GatherShooting(entry, v);
        break;
    }
  }

  void GatherShooting(const Entry& entry, Gathered& v) {
    switch (entry.tag) {
      case kExposureProgram:
        v.exposureProgram = Number(block_, entry);
        break;
      case kExposureBias:
        v.exposureBias = Number(block_, entry);
        break;
      case kSubjectDistance:
        v.subjectDistance = RationalParts(block_, entry);
        break;
      case kMeteringMode:
        v.meteringMode = Number(block_, entry);
        break;
      case kLightSource:
        v.lightSource = Number(block_, entry);
        break;
      case kWhiteBalance:
        v.whiteBalance = Number(block_, entry);
        break;
      case kDigitalZoomRatio:
        v.digitalZoomRatio = Number(block_, entry);
        break;
      case kSceneCaptureType:
        v.sceneCaptureType = Number(block_, entry);
        break;
      case kContrast:
        v.contrast = Number(block_, entry);
        break;
      case kSaturation:
        v.saturation = Number(block_, entry);
        break;
      case kSharpness:
        v.sharpness = Number(block_, entry);
        break;
      case kImageUniqueId:
        v.imageUniqueId = Text(block_, entry);
        break;
      case kBodySerialNumber:
        v.bodySerial = Text(block_, entry);
        break;
      case kLensSpecification:
        v.lensSpecification = LensRangeOf(block_, entry);
        break;
      case kLensMake:
        v.lensMake = Text(block_, entry);
        break;
      case kLensSerialNumber:
        v.lensSerial = Text(block_, entry);
        break;
      default:
        break;
    }
  }

  void GatherGps(const Entry& entry, Gathered& v) {
    switch (entry.tag) {
      case kLatitudeRef:
        v.latitudeRef = Text(block_, entry);
        break;
      case kLatitude:
        v.latitude = Numbers(block_, entry, 3);
        break;
      case kLongitudeRef:
        v.longitudeRef = Text(block_, entry);
        break;
      case kLongitude:
        v.longitude = Numbers(block_, entry, 3);
        break;
      case kAltitudeRef:
        v.altitudeRef = Number(block_, entry);
        break;
      case kAltitude:
        v.altitude = Number(block_, entry);
        break;
      default:
        break;
    }
  }

  Block& block_;
  std::vector<std::uint64_t> visited_;
  Gathered& values_;
};

// EXIF's flash values: bit 0 fired, bits 1-2 strobe return, bits 3-4 mode, bit 5 no flash
// function, bit 6 red-eye reduction; the combinations cameras write, named as photo tools do.
std::string FlashName(double value) {
  struct Name {
    int value;
    const char* name;
  };
  static const Name names[] = {
      {0x00, "No Flash"},
      {0x01, "Fired"},
      {0x05, "Fired, Return not detected"},
      {0x07, "Fired, Return detected"},
      {0x08, "On, Did not fire"},
      {0x09, "On, Fired"},
      {0x0D, "On, Return not detected"},
      {0x0F, "On, Return detected"},
      {0x10, "Off, Did not fire"},
      {0x14, "Off, Did not fire, Return not detected"},
      {0x18, "Auto, Did not fire"},
      {0x19, "Auto, Fired"},
      {0x1D, "Auto, Fired, Return not detected"},
      {0x1F, "Auto, Fired, Return detected"},
      {0x20, "No flash function"},
      {0x30, "Off, No flash function"},
      {0x41, "Fired, Red-eye reduction"},
      {0x45, "Fired, Red-eye reduction, Return not detected"},
      {0x47, "Fired, Red-eye reduction, Return detected"},
      {0x49, "On, Red-eye reduction"},
      {0x4D, "On, Red-eye reduction, Return not detected"},
      {0x4F, "On, Red-eye reduction, Return detected"},
      {0x50, "Off, Red-eye reduction"},
      {0x58, "Auto, Did not fire, Red-eye reduction"},
      {0x59, "Auto, Fired, Red-eye reduction"},
      {0x5D, "Auto, Fired, Red-eye reduction, Return not detected"},
      {0x5F, "Auto, Fired, Red-eye reduction, Return detected"},
  };
  for (const Name& name : names)
    if (name.value == value) return name.name;
  return TrimmedDecimal(value, 0);
}

// "YYYY:MM:DD HH:MM:SS" as "YYYY-MM-DD HH:MM:SS", with the time zone offset when one is given;
// an empty or all-zero date (cameras without a clock) gives nothing.
std::string DateText(const std::string& exifDate, const std::string& offset) {
  if (exifDate.empty() || exifDate.find_first_not_of("0: ") == std::string::npos) return {};
  std::string date = exifDate;
  if (date.size() >= 10 && date[4] == ':' && date[7] == ':') date[4] = date[7] = '-';
  if (!offset.empty()) date += offset;
  return date;
}

// Degrees, minutes and seconds as signed decimal degrees; south and west are negative.
std::optional<double> Coordinate(const std::vector<double>& parts, const std::string& ref) {
  if (parts.empty()) return std::nullopt;
  double degrees = parts[0];
  if (parts.size() > 1) degrees += parts[1] / 60;
  if (parts.size() > 2) degrees += parts[2] / 3600;
  if (ref == "S" || ref == "W") degrees = -degrees;
  return degrees;
}

void SetText(StreamFields& image, FieldName name, const std::string& value) {
  if (!value.empty()) image.Set(name, value);
}

void SetNumber(StreamFields& image, FieldName name, const std::optional<double>& value,
               int decimals) {
  if (value) image.Set(name, TrimmedDecimal(*value, decimals));
}

// A date for General: as UTC when its offset from UTC is known, else the camera's local time as
// it stands (without " UTC"); nothing for a date that does not read as one.
std::string GeneralDate(const std::string& exifDate, const std::string& offset) {
  const std::string local = DateText(exifDate, {});
  if (local.empty() || LocalTimeAsUtc(local, "Z").empty()) return {};
  const std::string utc = LocalTimeAsUtc(local, offset);
  return utc.empty() ? local : utc;
}

// The camera, the times and the place in General too, as a recording gives them there.
void ReportGeneral(const Gathered& v, const std::string& location, StreamFields& general) {
  SetText(general, "RecordingDevice", DeviceName(v.make, v.model));
  const bool original = !DateText(v.dateOriginal, {}).empty();
  SetText(general, "EncodedDate",
          original ? GeneralDate(v.dateOriginal, v.offsetOriginal)
                   : GeneralDate(v.dateDigitized, v.offsetDigitized));
  SetText(general, "TaggedDate", GeneralDate(v.dateTime, v.offsetTime));
  SetText(general, "WritingApplication", v.software);
  SetText(general, "Location", location);
}

// The worded value of an optional number; empty when there is none.
std::string Worded(const std::optional<double>& value, std::string (*word)(double)) {
  return value ? word(*value) : std::string();
}

// The shooting settings, the lens and the serial numbers: EXIF's own tags over DNG's.
ShootingFields Shooting(const Gathered& v) {
  ShootingFields s;
  s.exposureProgram = Worded(v.exposureProgram, ExposureProgramName);
  s.exposureBias = Worded(v.exposureBias, ExposureBiasText);
  s.meteringMode = Worded(v.meteringMode, MeteringModeName);
  s.lightSource = Worded(v.lightSource, LightSourceName);
  s.whiteBalance = Worded(v.whiteBalance, WhiteBalanceName);
  s.sceneCaptureType = Worded(v.sceneCaptureType, SceneCaptureTypeName);
  s.digitalZoomRatio = Worded(v.digitalZoomRatio, DigitalZoomRatioText);
  if (v.subjectDistance)
    s.subjectDistance = SubjectDistanceText(v.subjectDistance->first, v.subjectDistance->second);
  s.contrast = Worded(v.contrast, ContrastName);
  s.saturation = Worded(v.saturation, SaturationName);
  s.sharpness = Worded(v.sharpness, SharpnessName);
  s.lensMake = v.lensMake;
  s.lensSpecification = LensRangeText(v.lensSpecification);
  if (s.lensSpecification.empty()) s.lensSpecification = LensRangeText(v.lensInfo);
  s.serialNumber = v.bodySerial.empty() ? v.cameraSerial : v.bodySerial;
  s.lensSerialNumber = v.lensSerial;
  s.imageUniqueId = v.imageUniqueId;
  return s;
}

void Report(const Gathered& v, StreamFields& image, StreamFields& general) {
  SetText(image, "CameraMake", v.make);
  SetText(image, "CameraModel", v.model);
  SetText(image, "LensModel", v.lens);
  SetText(image, "Software", v.software);
  const std::string taken = DateText(v.dateOriginal, v.offsetOriginal);
  SetText(image, "DateTaken", taken.empty() ? DateText(v.dateDigitized, v.offsetDigitized) : taken);
  if (v.orientation && *v.orientation >= 1 && *v.orientation <= 8 &&
      *v.orientation == std::floor(*v.orientation))
    image.Set("Orientation", OrientationName(static_cast<int>(*v.orientation)));
  SetNumber(image, "ExposureTime", v.exposure, 10);
  SetNumber(image, "FNumber", v.fNumber, 4);
  SetNumber(image, "ISO", v.iso, 0);
  SetNumber(image, "FocalLength", v.focal, 4);
  if (v.focal35 && *v.focal35 > 0) SetNumber(image, "FocalLength35mm", v.focal35, 0);
  if (v.flash) image.Set("Flash", FlashName(*v.flash));
  SetShootingFields(Shooting(v), {}, image);

  const std::optional<double> latitude = Coordinate(v.latitude, v.latitudeRef);
  const std::optional<double> longitude = Coordinate(v.longitude, v.longitudeRef);
  std::optional<double> altitude = v.altitude;
  if (altitude && v.altitudeRef == 1.0) altitude = -*altitude;  // below sea level
  SetNumber(image, "GPSLatitude", latitude, 7);
  SetNumber(image, "GPSLongitude", longitude, 7);
  SetNumber(image, "GPSAltitude", altitude, 3);
  std::string location;
  if (latitude && longitude && std::fabs(*latitude) <= 90 && std::fabs(*longitude) <= 180)
    location = Iso6709(*latitude, *longitude, altitude);
  SetText(image, "Location", location);

  SetIccProfile(image, v.iccDescription);
  if (v.colorSpace == 1.0) {
    SetColorSpaceUnlessProfiled(image, "sRGB");
  } else if (v.colorSpace == 2.0 || (v.colorSpace && v.interoperabilityIndex == "R03")) {
    // Cameras set to Adobe RGB write "uncalibrated" and say Adobe RGB in the DCF index.
    SetColorSpaceUnlessProfiled(image, "Adobe RGB");
  } else if (v.colorSpace == 65535.0) {
    SetColorSpaceUnlessProfiled(image, "Uncalibrated");
  }

  // Inches unless the unit says centimetres (3); 1 means no absolute unit.
  const double unit = v.resolutionUnit.value_or(2);
  if (unit == 2 || unit == 3) {
    const double scale = unit == 3 ? kCentimetresPerInch : 1;
    SetResolution(image, v.xResolution.value_or(0) * scale, v.yResolution.value_or(0) * scale);
  }

  SetText(image, "Title", v.xpTitle);
  SetText(image, "Author", v.artist.empty() ? v.xpAuthor : v.artist);
  SetText(image, "Description", v.description);
  SetText(image, "Copyright", v.copyright);
  ReportGeneral(v, location, general);
}

}  // namespace

bool ReadExif(Source& source, std::uint64_t start, std::uint64_t length, StreamFields& image,
              StreamFields& general) {
  const ExifBlock block{start, length, ExifDirectory::Ifd0};
  return ReadExifBlocks(source, std::span(&block, 1), image, general);
}

bool ReadExifBlocks(Source& source, std::span<const ExifBlock> blocks, StreamFields& image,
                    StreamFields& general) {
  Gathered values;
  bool any = false;
  for (const ExifBlock& each : blocks) {
    Block block(source, each.start, each.length);
    std::uint32_t firstDirectory = 0;
    if (!block.ReadHeader(firstDirectory)) continue;
    any = true;
    const Directory first = each.first == ExifDirectory::Exif  ? Directory::Exif
                            : each.first == ExifDirectory::Gps ? Directory::Gps
                                                               : Directory::Ifd0;
    Walker(block, values).Visit(firstDirectory, first);
  }
  if (any) Report(values, image, general);
  return any;
}

bool ReadExif(Bytes block, StreamFields& image, StreamFields& general) {
  if (HasAt(block, 0, std::string_view("Exif\0\0", 6))) block = block.subspan(6);
  MemorySource source(block);
  return ReadExif(source, 0, block.size(), image, general);
}

}  // namespace vxa
