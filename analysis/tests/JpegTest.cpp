// JPEG: the fields of every fixture against a golden table naming every field of General and the
// Image stream (ImageGolden.h). Expected values were cross-checked with ImageMagick's identify,
// ffprobe and exiftool -n (converted to the catalogue's units: decimal degrees signed by their
// reference, resolution in dots per inch), and exiftool's printed names for Orientation and Flash.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ImageGolden.h"

namespace vxa::test {
namespace {

// A baseline 8-bit YUV 4:2:0 JPEG of 67x41.
FieldMap Jpeg(const FieldMap& changes) {
  return With({{"Width", "67"},
               {"Height", "41"},
               {"BitDepth", "8"},
               {"Components", "3"},
               {"ColorType", "YUV"},
               {"ChromaSubsampling", "4:2:0"},
               {"FormatProfile", "Baseline"},
               {"CompressionMode", "Lossy"}},
              changes);
}

// The big-endian EXIF of jpeg-meta-be.jpg and jpeg-icc-gap.jpg (45x29): west and below sea
// level, resolution in cm (exiftool: 118.11 and 59.055, unit 3).
const FieldMap kBigEndianExif = With(kSmallJpeg, {{"CameraMake", "Canon"},
                                                  {"CameraModel", "Canon EOS 5D"},
                                                  {"DateTaken", "2019-01-02 03:04:05"},
                                                  {"Orientation", "Rotate 270 CW"},
                                                  {"Flash", "Off, Did not fire"},
                                                  {"ExposureTime", "0.5"},
                                                  {"FNumber", "11"},
                                                  {"ISO", "3200"},
                                                  {"FocalLength", "105"},
                                                  {"GPSLatitude", "36.4622"},
                                                  {"GPSLongitude", "-116.8669"},
                                                  {"GPSAltitude", "-86"},
                                                  {"Location", "+36.462200-116.866900-86.000/"},
                                                  {"ResolutionX", "300"},
                                                  {"ResolutionY", "150"}});
// Its General fields: the time taken (no offset given), the place and the camera.
const FieldMap kBigEndianExifGeneral = {{"EncodedDate", "2019-01-02 03:04:05"},
                                        {"Location", "+36.462200-116.866900-86.000/"},
                                        {"RecordingDevice", "Canon EOS 5D"}};

// The little-endian EXIF cut or looped before its GPS directory, beside the v2 profile.
const FieldMap kExifWithoutGps =
    With(With(With(kSmallJpeg, kLittleEndianExif), kV2Profile),
         {{"GPSLatitude", ""}, {"GPSLongitude", ""}, {"GPSAltitude", ""}, {"Location", ""}});

// The shooting settings make-exif-shooting.sh adds to copies of jpeg-meta-le.jpg and
// jpeg-meta-be.jpg, in EXIF's words where exiftool prints its own (exiftool: Aperture-priority
// AE, Multi-segment, High; -n: ExposureCompensation -0.666666666666667, LensInfo 4.73 4.73 1.8
// 1.8, SubjectDistance 1.25; the big-endian one inf (1/0), DigitalZoomRatio 0, LensInfo 50 50 1.8
// undef).
const FieldMap kLittleEndianShot = {{"ExposureProgram", "Aperture priority"},
                                    {"ExposureBias", "-0.7"},
                                    {"MeteringMode", "Pattern"},
                                    {"LightSource", "D65"},
                                    {"WhiteBalance", "Auto"},
                                    {"SceneCaptureType", "Standard"},
                                    {"DigitalZoomRatio", "1.5"},
                                    {"SubjectDistance", "1.25"},
                                    {"Contrast", "Normal"},
                                    {"Saturation", "High saturation"},
                                    {"Sharpness", "Soft"},
                                    {"LensMake", "Xiaomi"},
                                    {"LensInfo", "4.73mm f/1.8"},
                                    {"SerialNumber", "MIA3-0042"},
                                    {"LensSerialNumber", "L-7781"},
                                    {"ImageUniqueID", "0123456789abcdef0123456789abcdef"}};
const FieldMap kBigEndianShot = {{"ExposureProgram", "Manual"},
                                 {"ExposureBias", "+1"},
                                 {"MeteringMode", "Spot"},
                                 {"LightSource", "Cloudy weather"},
                                 {"WhiteBalance", "Manual"},
                                 {"SceneCaptureType", "Night scene"},
                                 {"SubjectDistance", "Infinity"},
                                 {"Contrast", "Hard"},
                                 {"Saturation", "Low saturation"},
                                 {"Sharpness", "Hard"},
                                 {"LensMake", "Canon"},
                                 {"LensModel", "EF50mm f/1.8"},
                                 {"LensInfo", "50mm f/1.8"},
                                 {"SerialNumber", "0123456789"}};

std::vector<GoldenFile> Files() {
  return ImageGoldens({
      {"images/jpeg-420.jpg", "JPEG", Jpeg({})},
      {"images/jpeg-422.jpg", "JPEG", Jpeg({{"ChromaSubsampling", "4:2:2"}})},
      {"images/jpeg-444.jpg", "JPEG", Jpeg({{"ChromaSubsampling", "4:4:4"}})},
      {"images/jpeg-411.jpg", "JPEG", Jpeg({{"ChromaSubsampling", "4:1:1"}})},
      {"images/jpeg-progressive.jpg", "JPEG", Jpeg({{"FormatProfile", "Progressive"}})},
      {"images/jpeg-lossless.jpg", "JPEG",
       Jpeg({{"FormatProfile", "Lossless"}, {"CompressionMode", "Lossless"}})},
      {"images/jpeg-grey.jpg", "JPEG",
       Jpeg({{"Components", "1"}, {"ColorType", "Y"}, {"ChromaSubsampling", ""}})},
      // ImageMagick stores CMYK with Adobe's YCCK transform (APP14 transform 2).
      {"images/jpeg-cmyk.jpg", "JPEG",
       Jpeg({{"Components", "4"}, {"ColorType", "YCCK"}, {"ChromaSubsampling", ""}})},
      // Exif and ICC segments of several KB before the frame header are skipped by length.
      {"images/jpeg-exif.jpg", "JPEG", Jpeg({})},
      // Cut inside the frame header; a segment length running past the end of the file.
      {"images/jpeg-truncated-sof.jpg", "JPEG", {}},
      {"images/jpeg-bad-length.jpg", "JPEG", {}},
      // EXIF, little-endian, with a v2 ICC profile.
      {"images/jpeg-meta-le.jpg", "JPEG",
       Jpeg(With(With(kSmallJpeg, kLittleEndianExif), kV2Profile)), kLittleEndianExifGeneral},
      // EXIF, big-endian: west and below sea level; resolution in cm (exiftool: 118.11 and 59.055,
      // unit 3), over JFIF's whole 118 and 59 per cm; a v4 profile ('mluc', its US English name)
      // in three APP2 chunks out of order.
      {"images/jpeg-meta-be.jpg", "JPEG",
       Jpeg(With(kBigEndianExif, {{"ICCProfile", "Fixture Display P3 v4"},
                                  {"ColorSpace", "Fixture Display P3 v4"}})),
       kBigEndianExifGeneral},
      // The same without the middle ICC chunk: no profile; EXIF's Adobe RGB names the colour space.
      {"images/jpeg-icc-gap.jpg", "JPEG", Jpeg(With(kBigEndianExif, {{"ColorSpace", "Adobe RGB"}})),
       kBigEndianExifGeneral},
      // EXIF cut inside the GPS directory: IFD0 and Exif whole, GPS lost; the JFIF density stays.
      {"images/jpeg-exif-truncated.jpg", "JPEG", Jpeg(kExifWithoutGps),
       With(kLittleEndianExifGeneral, {{"Location", ""}})},
      // GPS points at the Exif directory, Interoperability back at IFD0: each is read once.
      {"images/jpeg-exif-cyclic.jpg", "JPEG", Jpeg(kExifWithoutGps),
       With(kLittleEndianExifGeneral, {{"Location", ""}})},
      // Shooting settings, lens and serial numbers in both byte orders.
      {"images/exif-shot-le.jpg", "JPEG",
       Jpeg(With(With(With(kSmallJpeg, kLittleEndianExif), kV2Profile), kLittleEndianShot)),
       kLittleEndianExifGeneral},
      {"images/exif-shot-be.jpg", "JPEG",
       Jpeg(With(With(kBigEndianExif, {{"ICCProfile", "Fixture Display P3 v4"},
                                       {"ColorSpace", "Fixture Display P3 v4"}}),
                 kBigEndianShot)),
       kBigEndianExifGeneral},
      // Maker notes (make-maker-notes.sh): Canon's (little-endian, offsets from EXIF's header;
      // its CameraSettings' focal range where it names no lens) and Nikon's type 3 (big-endian,
      // a TIFF header of its own). Values as exiftool prints them.
      {"images/makernote-canon.jpg",
       "JPEG",
       Jpeg({{"Components", "1"},
             {"ColorType", "Y"},
             {"ChromaSubsampling", ""},
             {"CameraMake", "Canon"},
             {"CameraModel", "Canon EOS 40D"},
             {"SerialNumber", "0620304567"},
             {"Firmware", "2.0.3"},
             {"LensInfo", "18-55mm"}}),
       {{"RecordingDevice", "Canon EOS 40D"}}},
      {"images/makernote-nikon.jpg",
       "JPEG",
       Jpeg({{"Components", "1"},
             {"ColorType", "Y"},
             {"ChromaSubsampling", ""},
             {"CameraMake", "NIKON CORPORATION"},
             {"CameraModel", "NIKON D200"},
             {"SerialNumber", "2104567"},
             {"ShutterCount", "12345"},
             {"LensInfo", "18-70mm f/3.5-4.5"}}),
       {{"RecordingDevice", "NIKON CORPORATION NIKON D200"}}},
      // A corrupt byte-order mark: no EXIF; JFIF's density and the ICC profile remain.
      {"images/jpeg-exif-corrupt.jpg", "JPEG",
       Jpeg(With(With(kSmallJpeg, kV2Profile), {{"ResolutionX", "300"}, {"ResolutionY", "300"}}))},
  });
}

class JpegFixture : public testing::TestWithParam<GoldenFile> {};

TEST_P(JpegFixture, ReportsTheGoldenFields) { ExpectGolden(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Jpeg, JpegFixture, testing::ValuesIn(Files()), GoldenName);

}  // namespace
}  // namespace vxa::test
