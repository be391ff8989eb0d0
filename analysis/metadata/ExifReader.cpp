#include "metadata/ExifReader.h"

#include <cmath>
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
#include "metadata/MakerNotes.h"
#include "metadata/TiffStructure.h"

namespace vxa {

namespace {

// IFD0 and its Exif, GPS and Interoperability directories are all the walk visits; a block that
// points to more, or back to one already read, is hostile.
constexpr std::size_t kMaxDirectories = 4;

enum class Directory { Ifd0, Exif, Gps, Interoperability };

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
  // DNG's (and TIFF/EP's) own tags for what EXIF gives as BodySerialNumber and its lens range.
  kCameraSerialNumber = 0xC62F,
  kDngLensInfo = 0xC630,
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
  kMakerNote = 0x927C,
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
  kExifLensInfo = 0xA432,  // the lens's focal and f-number range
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
  LensRange exifLensInfo, dngLensInfo;
  // The camera maker's note, read once the walk has found the camera's make.
  std::optional<makernote::NotePlace> makerNote;
};

// Windows' XP tags: UTF-16LE in a BYTE array, whatever the block's byte order.
std::string WindowsText(const tiff::Reader& block, const tiff::Entry& entry) {
  if (entry.type != tiff::kByte && entry.type != tiff::kUndefined) return {};
  return Utf16BytesToUtf8(block.Values(entry, tiff::kMaxTextBytes), false);
}

// A RATIONAL's numerator and denominator as stored; nothing for another type.
std::optional<std::pair<std::uint32_t, std::uint32_t>> RationalParts(const tiff::Reader& block,
                                                                     const tiff::Entry& entry) {
  if (entry.type != tiff::kRational || entry.count == 0) return std::nullopt;
  tiff::Entry asLongs = entry;
  asLongs.type = tiff::kLong;
  asLongs.count = 2;
  const std::optional<double> numerator = block.Number(asLongs, 0);
  const std::optional<double> denominator = block.Number(asLongs, 1);
  if (!numerator || !denominator) return std::nullopt;
  return std::pair(static_cast<std::uint32_t>(*numerator),
                   static_cast<std::uint32_t>(*denominator));
}

// The four numbers of a lens range, each read on its own so that an unknown one (0/0) leaves
// the others; nothing of a range cut by the block's end.
LensRange LensRangeOf(const tiff::Reader& block, const tiff::Entry& entry) {
  if (!block.Contains(entry)) return {};
  return {block.Number(entry, 0), block.Number(entry, 1), block.Number(entry, 2),
          block.Number(entry, 3)};
}

// Gathers the values of a directory's entries, and then of the sub-directories it points to.
class Walker {
 public:
  Walker(const tiff::Reader& block, Gathered& values)
      : block_(block), walk_(block, kMaxDirectories), values_(values) {}

  // Reads the directory at `offset` and, through the pointers it holds, its sub-directories.
  void Visit(std::uint64_t offset, Directory directory) {
    const std::optional<tiff::Directory> read = walk_.Visit(offset);
    if (!read) return;
    std::vector<std::pair<std::uint64_t, Directory>> subDirectories;
    for (const tiff::Entry& entry : read->entries) {
      if (const std::optional<Directory> sub = SubDirectory(directory, entry.tag)) {
        // Writers store the offset in any integer type, signed ones too; a negative one points
        // nowhere.
        const std::optional<std::int64_t> pointer = block_.Integer(entry);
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

  void Gather(Directory directory, const tiff::Entry& entry) {
    Gathered& v = values_;
    switch (directory) {
      case Directory::Ifd0:
        return GatherIfd0(entry, v);
      case Directory::Exif:
        return GatherExif(entry, v);
      case Directory::Gps:
        return GatherGps(entry, v);
      case Directory::Interoperability:
        if (entry.tag == kInteroperabilityIndex) v.interoperabilityIndex = block_.Text(entry);
        return;
    }
  }

  void GatherIfd0(const tiff::Entry& entry, Gathered& v) {
    switch (entry.tag) {
      case kImageDescription:
        v.description = block_.Text(entry);
        break;
      case kMake:
        v.make = block_.Text(entry);
        break;
      case kModel:
        v.model = block_.Text(entry);
        break;
      case kOrientation:
        v.orientation = block_.Number(entry);
        break;
      case kXResolution:
        v.xResolution = block_.Number(entry);
        break;
      case kYResolution:
        v.yResolution = block_.Number(entry);
        break;
      case kResolutionUnit:
        v.resolutionUnit = block_.Number(entry);
        break;
      case kSoftware:
        v.software = block_.Text(entry);
        break;
      case kDateTime:
        v.dateTime = block_.Text(entry);
        break;
      case kArtist:
        v.artist = block_.Text(entry);
        break;
      case kCopyright:
        v.copyright = block_.Text(entry);
        break;
      case kXpTitle:
        v.xpTitle = WindowsText(block_, entry);
        break;
      case kXpAuthor:
        v.xpAuthor = WindowsText(block_, entry);
        break;
      case kCameraSerialNumber:
        v.cameraSerial = block_.Text(entry);
        break;
      case kDngLensInfo:
        v.dngLensInfo = LensRangeOf(block_, entry);
        break;
      case kIccProfile:
        if (block_.Contains(entry))
          v.iccDescription =
              ReadIccDescription(block_.Underlying(), entry.valueOffset, tiff::DataSize(entry));
        break;
      default:
        // Some cameras and editors write Exif tags into IFD0 (their numbers are not IFD0's);
        // the Exif directory, read after it, has the last word.
        GatherExif(entry, v);
        break;
    }
  }

  void GatherExif(const tiff::Entry& entry, Gathered& v) {
    switch (entry.tag) {
      case kExposureTime:
        v.exposure = block_.Number(entry);
        break;
      case kFNumber:
        v.fNumber = block_.Number(entry);
        break;
      case kIso:
        v.iso = block_.Number(entry);
        break;
      case kDateTimeOriginal:
        v.dateOriginal = block_.Text(entry);
        break;
      case kDateTimeDigitized:
        v.dateDigitized = block_.Text(entry);
        break;
      case kOffsetTime:
        v.offsetTime = block_.Text(entry);
        break;
      case kOffsetTimeOriginal:
        v.offsetOriginal = block_.Text(entry);
        break;
      case kOffsetTimeDigitized:
        v.offsetDigitized = block_.Text(entry);
        break;
      case kFlash:
        v.flash = block_.Number(entry);
        break;
      case kFocalLength:
        v.focal = block_.Number(entry);
        break;
      case kColorSpace:
        v.colorSpace = block_.Number(entry);
        break;
      case kFocalLength35mm:
        v.focal35 = block_.Number(entry);
        break;
      case kLensModel:
        v.lens = block_.Text(entry);
        break;
      case kMakerNote:
        // A note cut by the block's end is read as far as the block holds it.
        v.makerNote = {block_.GetLayout(), entry.valueOffset, tiff::DataSize(entry)};
        break;
      default:
        GatherShooting(entry, v);
        break;
    }
  }

  void GatherShooting(const tiff::Entry& entry, Gathered& v) {
    switch (entry.tag) {
      case kExposureProgram:
        v.exposureProgram = block_.Number(entry);
        break;
      case kExposureBias:
        v.exposureBias = block_.Number(entry);
        break;
      case kSubjectDistance:
        v.subjectDistance = RationalParts(block_, entry);
        break;
      case kMeteringMode:
        v.meteringMode = block_.Number(entry);
        break;
      case kLightSource:
        v.lightSource = block_.Number(entry);
        break;
      case kWhiteBalance:
        v.whiteBalance = block_.Number(entry);
        break;
      case kDigitalZoomRatio:
        v.digitalZoomRatio = block_.Number(entry);
        break;
      case kSceneCaptureType:
        v.sceneCaptureType = block_.Number(entry);
        break;
      case kContrast:
        v.contrast = block_.Number(entry);
        break;
      case kSaturation:
        v.saturation = block_.Number(entry);
        break;
      case kSharpness:
        v.sharpness = block_.Number(entry);
        break;
      case kImageUniqueId:
        v.imageUniqueId = block_.Text(entry);
        break;
      case kBodySerialNumber:
        v.bodySerial = block_.Text(entry);
        break;
      case kExifLensInfo:
        v.exifLensInfo = LensRangeOf(block_, entry);
        break;
      case kLensMake:
        v.lensMake = block_.Text(entry);
        break;
      case kLensSerialNumber:
        v.lensSerial = block_.Text(entry);
        break;
      default:
        break;
    }
  }

  void GatherGps(const tiff::Entry& entry, Gathered& v) {
    switch (entry.tag) {
      case kLatitudeRef:
        v.latitudeRef = block_.Text(entry);
        break;
      case kLatitude:
        v.latitude = block_.Numbers(entry, 3);
        break;
      case kLongitudeRef:
        v.longitudeRef = block_.Text(entry);
        break;
      case kLongitude:
        v.longitude = block_.Numbers(entry, 3);
        break;
      case kAltitudeRef:
        v.altitudeRef = block_.Number(entry);
        break;
      case kAltitude:
        v.altitude = block_.Number(entry);
        break;
      default:
        break;
    }
  }

  const tiff::Reader& block_;
  tiff::DirectoryWalk walk_;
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

template <Kind K>
void SetText(Fields<K>& fields, SectionField<K> name, const std::string& value) {
  if (!value.empty()) fields.Set(name, value);
}

void SetNumber(ImageFields& image, ImageField name, const std::optional<double>& value,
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
void ReportGeneral(const Gathered& v, const std::string& location, GeneralFields& general) {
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
  s.lensInfo = LensRangeText(v.exifLensInfo);
  if (s.lensInfo.empty()) s.lensInfo = LensRangeText(v.dngLensInfo);
  s.serialNumber = v.bodySerial.empty() ? v.cameraSerial : v.bodySerial;
  s.lensSerialNumber = v.lensSerial;
  s.imageUniqueId = v.imageUniqueId;
  return s;
}

void Report(const Gathered& v, const makernote::Facts& note, ImageFields& image,
            GeneralFields& general) {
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
  // EXIF's own tags first; the maker's note fills what they leave empty.
  SetShootingFields(Shooting(v), makernote::AsShootingFields(note), image);
  SetText(image, "ShutterCount", note.shutterCount);
  SetText(image, "Firmware", note.firmware);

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

// The fields of what the walk gathered, with those of the maker note it found.
void ReportGathered(Source& source, const Gathered& values, ImageFields& image,
                    GeneralFields& general) {
  const makernote::Facts note =
      values.makerNote
          ? makernote::ReadMakerNote(source, *values.makerNote, values.make, values.model)
          : makernote::Facts{};
  Report(values, note, image, general);
}

}  // namespace

bool ReadExif(Source& source, std::uint64_t start, std::uint64_t length, ImageFields& image,
              GeneralFields& general) {
  const ExifBlock block{start, length, ExifDirectory::Ifd0};
  return ReadExifBlocks(source, std::span(&block, 1), image, general);
}

bool ReadExifBlocks(Source& source, std::span<const ExifBlock> blocks, ImageFields& image,
                    GeneralFields& general) {
  Gathered values;
  bool any = false;
  for (const ExifBlock& each : blocks) {
    const std::optional<tiff::Structure> block =
        tiff::OpenStructure(source, each.start, each.length);
    if (!block) continue;
    any = true;
    const Directory first = each.first == ExifDirectory::Exif  ? Directory::Exif
                            : each.first == ExifDirectory::Gps ? Directory::Gps
                                                               : Directory::Ifd0;
    Walker(block->reader, values).Visit(block->header.firstDirectory, first);
  }
  if (!any) return false;
  ReportGathered(source, values, image, general);
  return true;
}

void ReadExifDirectories(Source& source, bool bigEndian, std::uint64_t ifd0Offset,
                         ImageFields& image, GeneralFields& general) {
  Gathered values;
  const tiff::Reader reader(source, tiff::Layout{.bigEndian = bigEndian});
  Walker(reader, values).Visit(ifd0Offset, Directory::Ifd0);
  ReportGathered(source, values, image, general);
}

bool ReadExif(Bytes block, ImageFields& image, GeneralFields& general) {
  if (HasAt(block, 0, std::string_view("Exif\0\0", 6))) block = block.subspan(6);
  MemorySource source(block);
  return ReadExif(source, 0, block.size(), image, general);
}

}  // namespace vxa
