// The descriptive tags that photo editors write outside EXIF, in XMP packets and IPTC-IIM
// records: what each reader gives, the order of precedence between them, and a collector that
// image parsers feed the blocks they find and report once, after EXIF.
#pragma once

#include <optional>
#include <string>

#include "core/ByteReader.h"
#include "core/MediaReport.h"
#include "core/Source.h"
#include "metadata/ExifValues.h"

namespace vxa {

// What one source says; an empty text or an empty optional when it says nothing. Several values
// (creators, keywords) are joined with " / ".
struct PhotoTags {
  std::string title, author, description, copyright, keywords, city, country, rating;
  std::string dateTaken;   // "YYYY-MM-DD HH:MM:SS", or "YYYY-MM-DD" when only the day is given
  std::string dateOffset;  // from UTC, "+HH:MM"; empty when not given
  std::string make, model;
  std::optional<double> latitude, longitude, altitude;  // signed degrees; metres
  ShootingFields shooting;                              // XMP's exif:, exifEX: and aux: properties
};

// Fills the Image fields (Title, Author, Description, Copyright, Keywords, City, Country,
// Rating, DateTaken, CameraMake, CameraModel, GPSLatitude, GPSLongitude, GPSAltitude,
// Location, and the shooting settings, lens and serial numbers of ShootingFields) and General's
// (EncodedDate, RecordingDevice, Location) that are still missing, field by field from the first
// source that gives each: EXIF, read before, keeps what it set.
void ReportPhotoTags(const PhotoTags& first, const PhotoTags& second, ImageFields& image,
                     GeneralFields& general);

// The XMP packet and IPTC record of one image, gathered as a parser meets them (the first of
// each that gives a tag is kept) and reported by `Report` after EXIF: EXIF first, then XMP,
// then IPTC.
class PhotoMetadata {
 public:
  void AddXmp(Bytes packet);
  void AddXmp(Source& source, std::uint64_t offset, std::uint64_t length);
  // IPTC-IIM datasets (0x1C records).
  void AddIptc(Bytes datasets);
  void AddIptc(Source& source, std::uint64_t offset, std::uint64_t length);
  // Photoshop's image resources ("8BIM" blocks, as JPEG's APP13 holds them after
  // "Photoshop 3.0\0"): the IPTC record of resource 0x0404.
  void AddPhotoshopResources(Bytes resources);
  void Report(ImageFields& image, GeneralFields& general) const;

 private:
  std::optional<PhotoTags> xmp_, iptc_;
};

}  // namespace vxa
