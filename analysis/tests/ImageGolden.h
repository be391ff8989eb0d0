// Golden tables of single-image files, a thin layer over the harness every format uses
// (ContainerGolden.h): a case names the format, which General and the Image stream share, the
// Image fields and the General fields beyond the format (EXIF's camera, times and place); every
// field of both streams is checked. Also the EXIF tables that several image formats' fixtures
// share.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ContainerGolden.h"

namespace vxa::test {

struct ImageCase {
  ImageCase(const char* fixtureName, const char* formatName, FieldMap imageFields,
            FieldMap generalFields = {})
      : fixture(fixtureName),
        format(formatName),
        fields(std::move(imageFields)),
        general(std::move(generalFields)) {}
  const char* fixture;
  const char* format;  // General and Image Format
  FieldMap fields;     // every other Image field; the rest must be absent
  FieldMap general;    // every other General field
};

// A General stream naming `format` (with the other fields of `general`), and an Image stream of
// `fields` (its Format included).
inline std::vector<GoldenStream> OneImage(const char* format, FieldMap fields,
                                          FieldMap general = {}) {
  general["Format"] = format;
  return {{Kind::General, std::move(general)}, {Kind::Image, std::move(fields)}};
}

// The golden tables of image fixture cases.
inline std::vector<GoldenFile> ImageGoldens(const std::vector<ImageCase>& cases) {
  std::vector<GoldenFile> files;
  for (const ImageCase& c : cases)
    files.push_back(
        {c.fixture, OneImage(c.format, With(c.fields, {{"Format", c.format}}), c.general)});
  return files;
}

// The EXIF that make-image-metadata.sh writes into jpeg-meta-le.jpg (little-endian), and copies
// into webp-meta.webp and jxl-container-exif.jxl: exiftool -n gives GPSLatitude -33.856784,
// GPSLongitude 151.21529699985, XResolution 300 with ResolutionUnit 2 (inches).
inline const FieldMap kLittleEndianExif = {
    {"CameraMake", "Xiaomi"},
    {"CameraModel", "Mi A3"},
    {"LensModel", "Wide 4.7mm f/1.8"},
    {"Software", "Fixture 1.0"},
    {"DateTaken", "2023-07-14 18:22:05+02:00"},
    {"Orientation", "Rotate 90 CW"},
    {"Flash", "Auto, Did not fire"},
    {"ExposureTime", "0.004"},
    {"FNumber", "1.8"},
    {"ISO", "125"},
    {"FocalLength", "4.73"},
    {"FocalLength35mm", "26"},
    {"GPSLatitude", "-33.856784"},
    {"GPSLongitude", "151.215297"},
    {"GPSAltitude", "35.5"},
    {"Location", "-33.856784+151.215297+35.500/"},
    {"ColorSpace", "sRGB"},
    {"ResolutionX", "300"},
    {"ResolutionY", "300"},
    {"Title", "Harbour"},
    {"Author", "Ana Fixture"},
    {"Description", "Harbour at dusk"},
    {"Copyright", "(c) 2023 Ana Fixture"},
};
// The General fields that EXIF gives: the time taken in UTC, the place, the camera and the
// software.
inline const FieldMap kLittleEndianExifGeneral = {
    {"EncodedDate", "2023-07-14 16:22:05 UTC"},
    {"Location", "-33.856784+151.215297+35.500/"},
    {"RecordingDevice", "Xiaomi Mi A3"},
    {"WritingApplication", "Fixture 1.0"},
};
// Its v2 ICC profile ('desc' tag), which names the colour space over EXIF's sRGB.
inline const FieldMap kV2Profile = {{"ICCProfile", "Fixture RGB v2"},
                                    {"ColorSpace", "Fixture RGB v2"}};
// The image fields of the 45x29 JPEGs of make-image-metadata.sh.
inline const FieldMap kSmallJpeg = {{"Width", "45"}, {"Height", "29"}};

}  // namespace vxa::test
