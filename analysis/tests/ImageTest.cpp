// Image formats: the fields of every image fixture, checked against a golden table that names every
// field the image stream holds (a field not listed must be absent). Expected values were
// cross-checked with ImageMagick's identify and ffprobe; those of the metadata fixtures come from
// exiftool -n (converted to the catalogue's units: decimal degrees signed by their reference,
// resolution in dots per inch, EXIF dates with '-' between the date's parts), and exiftool's
// printed names for Orientation and Flash; those of JPEG XL from jxlinfo, of Netpbm from pamfile.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "FixtureSupport.h"
#include "core/Catalogue.h"
#include "core/DateTime.h"
#include "formats/FormatParser.h"

namespace vxa::test {
namespace {

struct ImageCase {
  const char* fixture;
  const char* format;                         // General and Image Format
  std::map<std::string, std::string> fields;  // every other Image field; the rest must be absent
};

// A plain 8-bit RGB PNG of 67x41, as most PNG cases start.
std::map<std::string, std::string> Png(std::map<std::string, std::string> changes) {
  std::map<std::string, std::string> fields = {
      {"Width", "67"},      {"Height", "41"},           {"BitDepth", "8"},
      {"ColorType", "RGB"}, {"Compression", "Deflate"}, {"Interlacement", "Progressive"},
      {"Alpha", "No"},      {"Animated", "No"},         {"FrameCount", "1"},
  };
  for (auto& [name, value] : changes) fields[name] = value;
  return fields;
}

// A baseline 8-bit YUV 4:2:0 JPEG of 67x41.
std::map<std::string, std::string> Jpeg(std::map<std::string, std::string> changes) {
  std::map<std::string, std::string> fields = {
      {"Width", "67"},
      {"Height", "41"},
      {"BitDepth", "8"},
      {"Components", "3"},
      {"ColorType", "YUV"},
      {"ChromaSubsampling", "4:2:0"},
      {"FormatProfile", "Baseline"},
      {"CompressionMode", "Lossy"},
  };
  for (auto& [name, value] : changes) {
    if (value.empty())
      fields.erase(name);
    else
      fields[name] = value;
  }
  return fields;
}

// `base` with `changes` applied; an empty value removes the field.
std::map<std::string, std::string> With(std::map<std::string, std::string> base,
                                        const std::map<std::string, std::string>& changes) {
  for (const auto& [name, value] : changes) {
    if (value.empty())
      base.erase(name);
    else
      base[name] = value;
  }
  return base;
}

// The EXIF that make-image-metadata.sh writes into jpeg-meta-le.jpg (little-endian), and copies
// into webp-meta.webp and jxl-container-exif.jxl: exiftool -n gives GPSLatitude -33.856784,
// GPSLongitude 151.21529699985, XResolution 300 with ResolutionUnit 2 (inches).
const std::map<std::string, std::string> kLittleEndianExif = {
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
// Its v2 ICC profile ('desc' tag), which names the colour space over EXIF's sRGB.
const std::map<std::string, std::string> kV2Profile = {{"ICCProfile", "Fixture RGB v2"},
                                                       {"ColorSpace", "Fixture RGB v2"}};
// The image fields of the 45x29 JPEGs of make-image-metadata.sh.
const std::map<std::string, std::string> kSmallJpeg = {{"Width", "45"}, {"Height", "29"}};

// A 45x29 JPEG XL, as jxlinfo describes most of them: 16-bit RGB, still.
std::map<std::string, std::string> JpegXl(const std::map<std::string, std::string>& changes) {
  return With({{"Width", "45"},
               {"Height", "29"},
               {"BitDepth", "16"},
               {"ColorType", "RGB"},
               {"Alpha", "No"},
               {"Animated", "No"}},
              changes);
}

// A 45x29 Netpbm image as pamfile describes it.
std::map<std::string, std::string> Netpbm(const std::map<std::string, std::string>& changes) {
  return With({{"Width", "45"}, {"Height", "29"}, {"Alpha", "No"}}, changes);
}

const std::vector<ImageCase>& Cases() {
  static const std::vector<ImageCase> cases = {
      // PNG
      {"images/png-rgb8.png", "PNG", Png({})},
      {"images/png-rgba8.png", "PNG", Png({{"ColorType", "RGBA"}, {"Alpha", "Yes"}})},
      {"images/png-grey16.png", "PNG", Png({{"ColorType", "Greyscale"}, {"BitDepth", "16"}})},
      {"images/png-palette.png", "PNG", Png({{"ColorType", "Palette"}})},
      {"images/png-greyalpha8.png", "PNG",
       Png({{"ColorType", "Greyscale with alpha"}, {"Alpha", "Yes"}})},
      {"images/png-interlaced.png", "PNG", Png({{"Interlacement", "Interlaced"}})},
      {"images/png-animated.apng", "PNG",
       Png({{"Width", "48"}, {"Height", "32"}, {"Animated", "Yes"}, {"FrameCount", "3"}})},
      // Cut inside the image data: the header and the chunks before it are whole.
      {"images/png-truncated-idat.png", "PNG", Png({{"ColorType", "RGBA"}, {"Alpha", "Yes"}})},
      // Cut inside IHDR, or IHDR with a wrong length: nothing but the format.
      {"images/png-truncated-ihdr.png", "PNG", {}},
      {"images/png-bad-ihdr-length.png", "PNG", {}},
      // eXIf, iCCP (v2 profile), pHYs of 11811 per metre (exiftool: PixelsPerUnitX 11811) over
      // EXIF's 72 dpi, tEXt, zTXt (ISO 8859-1), iTXt compressed (exiftool: Description-en) and
      // not; EXIF's date over the Creation Time text.
      {"images/png-meta.png", "PNG",
       Png({{"Width", "45"},
            {"Height", "29"},
            {"BitDepth", "16"},
            {"CameraMake", "Google"},
            {"CameraModel", "Pixel 7"},
            {"Software", "Fixture PNG"},
            {"DateTaken", "2024-02-29 12:00:00"},
            {"Orientation", "Horizontal (normal)"},
            {"GPSLatitude", "51.5007"},
            {"GPSLongitude", "-0.1246"},
            {"Location", "+51.500700-000.124600/"},
            {"ICCProfile", "Fixture RGB v2"},
            {"ColorSpace", "Fixture RGB v2"},
            {"ResolutionX", "300"},
            {"ResolutionY", "300"},
            {"Title", "Clock tower"},
            {"Author", "Zo\u00eb Fixture"},
            {"Description", "Tour de l\u2019horloge, Londres"},
            {"Copyright", "\u00a9 2024 Zo\u00eb"}})},
      // EXIF as GIMP stores it: hexadecimal in a "Raw profile type exif" zTXt chunk.
      {"images/png-raw-profile.png", "PNG",
       Png(With({{"Width", "45"}, {"Height", "29"}, {"BitDepth", "16"}}, kLittleEndianExif))},
      // png-meta.png before its added text chunks, with a zTXt Description inflating to 16 MB
      // first: it stops at its cap; the other fields come.
      {"images/png-ztxt-bomb.png", "PNG",
       Png({{"Width", "45"},
            {"Height", "29"},
            {"BitDepth", "16"},
            {"CameraMake", "Google"},
            {"CameraModel", "Pixel 7"},
            {"Software", "Fixture PNG"},
            {"DateTaken", "2024-02-29 12:00:00"},
            {"Orientation", "Horizontal (normal)"},
            {"GPSLatitude", "51.5007"},
            {"GPSLongitude", "-0.1246"},
            {"Location", "+51.500700-000.124600/"},
            {"ICCProfile", "Fixture RGB v2"},
            {"ColorSpace", "Fixture RGB v2"},
            {"ResolutionX", "300"},
            {"ResolutionY", "300"},
            {"Title", "Clock tower"},
            {"Description", std::string(64u << 10, 'A')}})},

      // JPEG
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
       Jpeg(With(With(kSmallJpeg, kLittleEndianExif), kV2Profile))},
      // EXIF, big-endian: west and below sea level; resolution in cm (exiftool: 118.11 and 59.055,
      // unit 3), over JFIF's whole 118 and 59 per cm; a v4 profile ('mluc', its US English name)
      // in three APP2 chunks out of order.
      {"images/jpeg-meta-be.jpg", "JPEG",
       Jpeg(With(kSmallJpeg, {{"CameraMake", "Canon"},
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
                              {"ICCProfile", "Fixture Display P3 v4"},
                              {"ColorSpace", "Fixture Display P3 v4"},
                              {"ResolutionX", "300"},
                              {"ResolutionY", "150"}}))},
      // The same without the middle ICC chunk: no profile; EXIF's Adobe RGB names the colour space.
      {"images/jpeg-icc-gap.jpg", "JPEG",
       Jpeg(With(kSmallJpeg, {{"CameraMake", "Canon"},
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
                              {"ColorSpace", "Adobe RGB"},
                              {"ResolutionX", "300"},
                              {"ResolutionY", "150"}}))},
      // EXIF cut inside the GPS directory: IFD0 and Exif whole, GPS lost; the JFIF density stays.
      {"images/jpeg-exif-truncated.jpg", "JPEG",
       Jpeg(With(With(kSmallJpeg, kLittleEndianExif), {{"GPSLatitude", ""},
                                                       {"GPSLongitude", ""},
                                                       {"GPSAltitude", ""},
                                                       {"Location", ""},
                                                       {"ICCProfile", "Fixture RGB v2"},
                                                       {"ColorSpace", "Fixture RGB v2"}}))},
      // GPS points at the Exif directory, Interoperability back at IFD0: each is read once.
      {"images/jpeg-exif-cyclic.jpg", "JPEG",
       Jpeg(With(With(kSmallJpeg, kLittleEndianExif), {{"GPSLatitude", ""},
                                                       {"GPSLongitude", ""},
                                                       {"GPSAltitude", ""},
                                                       {"Location", ""},
                                                       {"ICCProfile", "Fixture RGB v2"},
                                                       {"ColorSpace", "Fixture RGB v2"}}))},
      // A corrupt byte-order mark: no EXIF; JFIF's density and the ICC profile remain.
      {"images/jpeg-exif-corrupt.jpg", "JPEG",
       Jpeg(With(With(kSmallJpeg, kV2Profile), {{"ResolutionX", "300"}, {"ResolutionY", "300"}}))},

      // GIF
      {"images/gif-still.gif",
       "GIF",
       {{"Width", "67"},
        {"Height", "41"},
        {"Compression", "LZW"},
        {"ColorType", "Palette"},
        {"Animated", "No"},
        {"FrameCount", "1"}}},
      {"images/gif-animated.gif",
       "GIF",
       {{"Width", "40"},
        {"Height", "30"},
        {"Compression", "LZW"},
        {"ColorType", "Palette"},
        {"Animated", "Yes"},
        {"FrameCount", "7"}}},
      // Ends after its second frame, without a trailer: the frames it holds.
      {"images/gif-truncated.gif",
       "GIF",
       {{"Width", "40"},
        {"Height", "30"},
        {"Compression", "LZW"},
        {"ColorType", "Palette"},
        {"Animated", "Yes"},
        {"FrameCount", "2"}}},

      // BMP
      {"images/bmp-rgb24.bmp",
       "BMP",
       {{"Width", "67"},
        {"Height", "41"},
        {"BitDepth", "24"},
        {"Compression", "RGB"},
        {"ColorType", "RGB"},
        {"Alpha", "No"}}},
      {"images/bmp-palette8.bmp",
       "BMP",
       {{"Width", "67"},
        {"Height", "41"},
        {"BitDepth", "8"},
        {"Compression", "RGB"},
        {"ColorType", "Palette"},
        {"Alpha", "No"}}},
      {"images/bmp-rle8.bmp",
       "BMP",
       {{"Width", "67"},
        {"Height", "41"},
        {"BitDepth", "8"},
        {"Compression", "RLE8"},
        {"ColorType", "Palette"},
        {"Alpha", "No"}}},
      {"images/bmp-rgba32.bmp",
       "BMP",
       {{"Width", "67"},
        {"Height", "41"},
        {"BitDepth", "32"},
        {"Compression", "Bitfields"},
        {"ColorType", "RGBA"},
        {"Alpha", "Yes"}}},
      {"images/bmp-os2.bmp",
       "BMP",
       {{"Width", "67"},
        {"Height", "41"},
        {"BitDepth", "4"},
        {"Compression", "RGB"},
        {"ColorType", "Palette"},
        {"Alpha", "No"}}},
      // A negative height: rows stored top-down.
      {"images/bmp-topdown.bmp",
       "BMP",
       {{"Width", "5"},
        {"Height", "3"},
        {"BitDepth", "24"},
        {"Compression", "RGB"},
        {"ColorType", "RGB"},
        {"Alpha", "No"}}},
      {"images/bmp-truncated.bmp", "BMP", {}},

      // WebP
      {"images/webp-lossy.webp",
       "WebP",
       {{"Width", "67"},
        {"Height", "41"},
        {"BitDepth", "8"},
        {"Compression", "VP8"},
        {"CompressionMode", "Lossy"},
        {"Alpha", "No"},
        {"Animated", "No"},
        {"FrameCount", "1"}}},
      {"images/webp-lossless.webp",
       "WebP",
       {{"Width", "67"},
        {"Height", "41"},
        {"BitDepth", "8"},
        {"Compression", "VP8L"},
        {"CompressionMode", "Lossless"},
        {"Alpha", "Yes"},
        {"Animated", "No"},
        {"FrameCount", "1"}}},
      {"images/webp-alpha.webp",
       "WebP",
       {{"Width", "67"},
        {"Height", "41"},
        {"BitDepth", "8"},
        {"Compression", "VP8"},
        {"CompressionMode", "Lossy"},
        {"Alpha", "Yes"},
        {"Animated", "No"},
        {"FrameCount", "1"}}},
      {"images/webp-animated.webp",
       "WebP",
       {{"Width", "36"},
        {"Height", "28"},
        {"BitDepth", "8"},
        {"Compression", "VP8"},
        {"CompressionMode", "Lossy"},
        {"Alpha", "No"},
        {"Animated", "Yes"},
        {"FrameCount", "4"}}},
      {"images/webp-truncated.webp", "WebP", {}},
      // VP8X with ICCP and EXIF chunks.
      {"images/webp-meta.webp", "WebP",
       With(With(kLittleEndianExif, kV2Profile), {{"Width", "45"},
                                                  {"Height", "29"},
                                                  {"BitDepth", "8"},
                                                  {"Compression", "VP8"},
                                                  {"CompressionMode", "Lossy"},
                                                  {"Alpha", "No"},
                                                  {"Animated", "No"},
                                                  {"FrameCount", "1"}})},

      // TIFF; ImageMagick writes the orientation tag.
      {"images/tiff-lzw-le.tif",
       "TIFF",
       {{"Width", "67"},
        {"Height", "41"},
        {"BitDepth", "8"},
        {"Compression", "LZW"},
        {"Components", "3"},
        {"ColorType", "RGB"},
        {"Alpha", "No"},
        {"Orientation", "Horizontal (normal)"}}},
      {"images/tiff-none-be.tif",
       "TIFF",
       {{"Width", "67"},
        {"Height", "41"},
        {"BitDepth", "16"},
        {"Compression", "None"},
        {"Components", "3"},
        {"ColorType", "RGB"},
        {"Alpha", "No"},
        {"Orientation", "Horizontal (normal)"}}},
      {"images/tiff-grey16-deflate.tif",
       "TIFF",
       {{"Width", "67"},
        {"Height", "41"},
        {"BitDepth", "16"},
        {"Compression", "Deflate"},
        {"Components", "1"},
        {"ColorType", "Greyscale"},
        {"Alpha", "No"},
        {"Orientation", "Horizontal (normal)"}}},
      {"images/tiff-rgba-packbits.tif",
       "TIFF",
       {{"Width", "67"},
        {"Height", "41"},
        {"BitDepth", "16"},
        {"Compression", "PackBits"},
        {"Components", "4"},
        {"ColorType", "RGBA"},
        {"Alpha", "Yes"},
        {"Orientation", "Horizontal (normal)"}}},
      {"images/tiff-cmyk-jpeg.tif",
       "TIFF",
       {{"Width", "67"},
        {"Height", "41"},
        {"BitDepth", "8"},
        {"Compression", "JPEG"},
        {"Components", "4"},
        {"ColorType", "CMYK"},
        {"Alpha", "No"},
        {"Orientation", "Horizontal (normal)"}}},
      {"images/tiff-palette.tif",
       "TIFF",
       {{"Width", "67"},
        {"Height", "41"},
        {"BitDepth", "4"},
        {"Compression", "None"},
        {"Components", "1"},
        {"ColorType", "Palette"},
        {"Alpha", "No"},
        {"Orientation", "Horizontal (normal)"}}},
      // The first directory lies past the end of the file: nothing but the format.
      {"images/tiff-bad-offset.tif", "TIFF", {}},
      // Cut after three entries (width, length, bits per sample whose values lie past the cut):
      // what they say, and no defaults for the tags that may have been lost.
      {"images/tiff-truncated-ifd.tif", "TIFF", {{"Width", "67"}, {"Height", "41"}}},
      // IFD0's own camera and resolution tags, the ICC profile as tag 34675 (v4, over EXIF's
      // "uncalibrated"), Exif and GPS sub-directories; big-endian.
      {"images/tiff-meta.tif",
       "TIFF",
       {{"Width", "45"},
        {"Height", "29"},
        {"BitDepth", "16"},
        {"Compression", "None"},
        {"Components", "3"},
        {"ColorType", "RGB"},
        {"Alpha", "No"},
        {"CameraMake", "NIKON"},
        {"CameraModel", "COOLPIX P1000"},
        {"Software", "Fixture TIFF"},
        {"DateTaken", "2021-11-30 23:59:58"},
        {"Orientation", "Rotate 180"},
        {"Flash", "No Flash"},
        {"ExposureTime", "0.0003125"},
        {"FNumber", "5.6"},
        {"ISO", "100"},
        {"FocalLength", "539"},
        {"FocalLength35mm", "3000"},
        {"GPSLatitude", "0.5"},
        {"GPSLongitude", "-0.25"},
        {"Location", "+00.500000-000.250000/"},
        {"ICCProfile", "Fixture Display P3 v4"},
        {"ColorSpace", "Fixture Display P3 v4"},
        {"ResolutionX", "72"},
        {"ResolutionY", "72"},
        {"Author", "B. Fixture"},
        {"Copyright", "Public domain"}}},

      // JPEG XL: sizes in 9 bits, as multiples of 8 with a 4:3 ratio, in 13 bits; alpha; 16-bit
      // grey (both in the container); animation.
      {"images/jxl-rgb.jxl", "JPEG XL", JpegXl({})},
      {"images/jxl-ratio-div8.jxl", "JPEG XL", JpegXl({{"Width", "64"}, {"Height", "48"}})},
      {"images/jxl-wide.jxl", "JPEG XL",
       JpegXl({{"Width", "1000"}, {"Height", "6"}, {"BitDepth", "4"}, {"ColorType", "Greyscale"}})},
      {"images/jxl-alpha.jxl", "JPEG XL", JpegXl({{"Alpha", "Yes"}, {"ColorType", "RGBA"}})},
      {"images/jxl-grey16.jxl", "JPEG XL", JpegXl({{"ColorType", "Greyscale"}})},
      {"images/jxl-animated.jxl", "JPEG XL",
       JpegXl({{"Width", "40"}, {"Height", "24"}, {"BitDepth", "8"}, {"Animated", "Yes"}})},
      // The container: an uncompressed Exif box and jxlc; cjxl's JPEG transcode, whose codestream
      // is in two jxlp parts and gives the orientation (its Exif box is Brotli-compressed: not
      // read); the container cut inside its codestream box, whose Exif box is whole.
      {"images/jxl-container-exif.jxl", "JPEG XL", JpegXl(kLittleEndianExif)},
      {"images/jxl-container-parts.jxl", "JPEG XL",
       JpegXl({{"BitDepth", "8"}, {"Orientation", "Rotate 90 CW"}})},
      {"images/jxl-container-truncated.jxl", "JPEG XL", kLittleEndianExif},
      {"images/jxl-truncated.jxl", "JPEG XL", {}},

      // Netpbm: plain and raw, comments, 8, 10 and 16 bits; PAM with standard and custom tuple
      // types (several TUPLTYPE lines are joined).
      {"images/pbm-plain.pbm", "PBM",
       Netpbm({{"FormatProfile", "Plain"},
               {"MaxValue", "1"},
               {"BitDepth", "1"},
               {"Components", "1"},
               {"ColorType", "Black and white"}})},
      {"images/pbm-raw.pbm", "PBM",
       Netpbm({{"FormatProfile", "Raw"},
               {"MaxValue", "1"},
               {"BitDepth", "1"},
               {"Components", "1"},
               {"ColorType", "Black and white"}})},
      {"images/pgm-plain.pgm", "PGM",
       Netpbm({{"FormatProfile", "Plain"},
               {"MaxValue", "255"},
               {"BitDepth", "8"},
               {"Components", "1"},
               {"ColorType", "Greyscale"}})},
      {"images/pgm-raw16.pgm", "PGM",
       Netpbm({{"FormatProfile", "Raw"},
               {"MaxValue", "65535"},
               {"BitDepth", "16"},
               {"Components", "1"},
               {"ColorType", "Greyscale"}})},
      {"images/ppm-plain.ppm", "PPM",
       Netpbm({{"FormatProfile", "Plain"},
               {"MaxValue", "65535"},
               {"BitDepth", "16"},
               {"Components", "3"},
               {"ColorType", "RGB"}})},
      {"images/ppm-raw10.ppm", "PPM",
       Netpbm({{"FormatProfile", "Raw"},
               {"MaxValue", "1023"},
               {"BitDepth", "10"},
               {"Components", "3"},
               {"ColorType", "RGB"}})},
      {"images/pam-rgba.pam", "PAM",
       Netpbm({{"MaxValue", "65535"},
               {"BitDepth", "16"},
               {"Components", "4"},
               {"TupleType", "RGB_ALPHA"},
               {"ColorType", "RGBA"},
               {"Alpha", "Yes"}})},
      {"images/pam-grey.pam", "PAM",
       Netpbm({{"MaxValue", "65535"},
               {"BitDepth", "16"},
               {"Components", "1"},
               {"TupleType", "GRAYSCALE"},
               {"ColorType", "Greyscale"}})},
      {"images/pam-custom.pam",
       "PAM",
       {{"Width", "7"},
        {"Height", "5"},
        {"MaxValue", "4095"},
        {"BitDepth", "12"},
        {"Components", "2"},
        {"TupleType", "DEPTH MAP"}}},
      // Cut inside the maxval; a PAM header without its end.
      {"images/pgm-truncated.pgm", "PGM", {{"FormatProfile", "Raw"}}},
      {"images/pam-no-endhdr.pam", "PAM", {}},
  };
  return cases;
}

// One test over the whole table: each case is a few microseconds, and one process per case would
// cost far more (under Wine above all).
TEST(ImageFixtures, ReportTheGoldenFields) {
  for (const ImageCase& expected : Cases()) {
    SCOPED_TRACE(expected.fixture);
    const MediaReport report = AnalyseFixture(expected.fixture);
    EXPECT_EQ(FieldOf(report, Kind::General, 0, "Format"), expected.format);
    EXPECT_EQ(FieldOf(report, Kind::General, 0, "ImageCount"), "1");
    ASSERT_EQ(report.Count(Kind::Image), 1u);
    EXPECT_EQ(report.Count(Kind::Video) + report.Count(Kind::Audio), 0u);
    for (const FieldInfo& field : CatalogueSection(Kind::Image).fields) {
      if (field.name == "Count") continue;
      std::string want;
      if (field.name == "Format")
        want = expected.format;
      else if (const auto found = expected.fields.find(field.name); found != expected.fields.end())
        want = found->second;
      EXPECT_EQ(FieldOf(report, Kind::Image, 0, field.name), want) << field.name;
    }
    // Every expected field is a catalogue field, so the loop above checked it.
    for (const auto& [name, value] : expected.fields) {
      bool listed = false;
      for (const FieldInfo& field : CatalogueSection(Kind::Image).fields)
        listed |= field.name == name;
      EXPECT_TRUE(listed) << name;
    }
  }
}

// The camera, times and place of a still image in General, as a recording gives them (exiftool -n:
// Make and Model, DateTimeOriginal with OffsetTimeOriginal, ModifyDate with OffsetTime, Software,
// the GPS position). A time with its offset from UTC is given as UTC, one without as it stands.
TEST(ImageFixtures, CameraTimesAndPlaceInGeneral) {
  struct Case {
    const char* fixture;
    const char* device;
    const char* encoded;
    const char* tagged;
    const char* application;
    const char* location;
  };
  constexpr const char* kHarbour = "-33.856784+151.215297+35.500/";
  constexpr const char* kClockTower = "+51.500700-000.124600/";
  const Case cases[] = {
      {"images/jpeg-meta-le.jpg", "Xiaomi Mi A3", "2023-07-14 16:22:05 UTC", "", "Fixture 1.0",
       kHarbour},
      // The model names the maker already.
      {"images/jpeg-meta-be.jpg", "Canon EOS 5D", "2019-01-02 03:04:05", "", "",
       "+36.462200-116.866900-86.000/"},
      // Modified at 08:00 five hours behind UTC.
      {"images/tiff-meta.tif", "NIKON COOLPIX P1000", "2021-11-30 23:59:58",
       "2021-12-01 13:00:00 UTC", "Fixture TIFF", "+00.500000-000.250000/"},
      // The Software text chunk names the application; EXIF has none.
      {"images/png-meta.png", "Google Pixel 7", "2024-02-29 12:00:00", "", "Fixture PNG",
       kClockTower},
      {"images/png-raw-profile.png", "Xiaomi Mi A3", "2023-07-14 16:22:05 UTC", "", "Fixture 1.0",
       kHarbour},
      {"images/webp-meta.webp", "Xiaomi Mi A3", "2023-07-14 16:22:05 UTC", "", "Fixture 1.0",
       kHarbour},
      {"images/jxl-container-exif.jxl", "Xiaomi Mi A3", "2023-07-14 16:22:05 UTC", "",
       "Fixture 1.0", kHarbour},
      {"heif/exif.heic", "FixtureMake Fixture Model", "2024-05-06 07:08:09", "", "", ""},
      {"heif/icc.heic", "Google Pixel 7", "2024-02-29 12:00:00", "", "", kClockTower},
      // GPS lost with the cut; IFD0 and Exif whole.
      {"images/jpeg-exif-truncated.jpg", "Xiaomi Mi A3", "2023-07-14 16:22:05 UTC", "",
       "Fixture 1.0", ""},
      // No EXIF.
      {"images/jpeg-exif-corrupt.jpg", "", "", "", "", ""},
      {"images/png-rgb8.png", "", "", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    const MediaReport report = AnalyseFixture(c.fixture);
    EXPECT_EQ(FieldOf(report, Kind::General, 0, "RecordingDevice"), c.device);
    EXPECT_EQ(FieldOf(report, Kind::General, 0, "EncodedDate"), c.encoded);
    EXPECT_EQ(FieldOf(report, Kind::General, 0, "TaggedDate"), c.tagged);
    EXPECT_EQ(FieldOf(report, Kind::General, 0, "WritingApplication"), c.application);
    EXPECT_EQ(FieldOf(report, Kind::General, 0, "Location"), c.location);
    EXPECT_EQ(FieldOf(report, Kind::General, 0, "Location"),
              FieldOf(report, Kind::Image, 0, "Location"));
  }
}

// Local times at an offset from UTC, as EXIF writes them: across days, months and years, and the
// texts that are not times.
TEST(LocalTimeAsUtc, OffsetsAndMalformedTimes) {
  const struct {
    const char* local;
    const char* offset;
    const char* utc;
  } cases[] = {
      {"2023:07:14 18:22:05", "+02:00", "2023-07-14 16:22:05 UTC"},
      {"2023-07-14 18:22:05", "Z", "2023-07-14 18:22:05 UTC"},
      {"2021:12:31 22:30:00", "-05:30", "2022-01-01 04:00:00 UTC"},
      {"2024:03:01 01:00:00", "+02:00", "2024-02-29 23:00:00 UTC"},
      {"0001:01:01 00:00:00", "+00:01", ""},  // before year 1
      {"2023:02:29 12:00:00", "+00:00", ""},  // not a leap year
      {"2023:13:01 12:00:00", "+00:00", ""},
      {"2023:07:14 24:00:00", "+00:00", ""},
      {"2023:07:14 18:22", "+00:00", ""},
      {"2023:07:14 18:22:05", "+2:00", ""},
      {"2023:07:14 18:22:05", "", ""},
      {"    :  :     :  :  ", "+00:00", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LocalTimeAsUtc(c.local, c.offset), c.utc) << c.local << " " << c.offset;
}

// Hand-made headers for the cases no tool writes: edges of the integer fields.
std::vector<std::uint8_t> BmpWithHeight(std::int32_t height) {
  std::vector<std::uint8_t> bytes = {'B', 'M'};
  bytes.resize(14 + 40);
  const auto put32 = [&](std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  };
  put32(14, 40);
  put32(18, 7);
  put32(22, static_cast<std::uint32_t>(height));
  bytes[26] = 1;
  bytes[28] = 24;
  return bytes;
}

TEST(ImageEdges, BmpHeightAtTheEdgesOfItsRange) {
  const struct {
    std::int32_t height;
    const char* expected;
  } cases[] = {
      {1, "1"},
      {-1, "1"},
      {0, ""},  // no rows: not a bitmap, nothing reported
      {INT32_MAX, "2147483647"},
      {INT32_MIN, "2147483648"},
  };
  for (const auto& c : cases) {
    const std::vector<std::uint8_t> bytes = BmpWithHeight(c.height);
    MemorySource source(bytes);
    const MediaReport report = AnalyseSource(source);
    EXPECT_EQ(FieldOf(report, Kind::Image, 0, "Height"), c.expected) << c.height;
    EXPECT_EQ(FieldOf(report, Kind::Image, 0, "Width"), *c.expected ? "7" : "") << c.height;
  }
}

std::string PngWithSize(std::uint32_t width, std::uint32_t height) {
  std::string bytes = "\x89PNG\r\n\x1a\n";
  bytes += std::string("\0\0\0\x0dIHDR", 8);
  for (std::uint32_t value : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>(value >> shift);
  bytes += std::string("\x08\x02\0\0\0", 5);
  return bytes + std::string(4, '\0');  // CRC (not checked)
}

TEST(ImageEdges, PngDimensionsAtTheEdgesOfTheirRange) {
  const struct {
    std::uint32_t size;
    const char* expected;
  } cases[] = {
      {1, "1"},         {0, ""}, {0x7FFFFFFF, "2147483647"},
      {0x80000000, ""},  // beyond PNG's limit of 2^31 - 1
      {0xFFFFFFFF, ""},
  };
  for (const auto& c : cases) {
    const std::string bytes = PngWithSize(c.size, c.size);
    MemorySource source(Bytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    const MediaReport report = AnalyseSource(source);
    EXPECT_EQ(FieldOf(report, Kind::Image, 0, "Width"), c.expected) << c.size;
    EXPECT_EQ(FieldOf(report, Kind::Image, 0, "Height"), c.expected) << c.size;
  }
}

// A Netpbm header is read from the first page of the file; one whose comments run past that page
// is read on into the rest of what a header may take. Either way the pixels are not read.
TEST(ImageEdges, NetpbmHeaderReadsOnlyTheBytesItNeeds) {
  const struct {
    std::size_t commentBytes;
    std::size_t mostBytesRead;
  } cases[] = {
      {0, kHeadPageSize},
      {kHeadPageSize + 100, 16u << 10},  // past the first page, within a header's longest
  };
  for (const auto& c : cases) {
    std::string bytes = "P5\n# " + std::string(c.commentBytes, 'c') + "\n640 480\n255\n";
    bytes.resize(bytes.size() + 640 * 480, '\x7f');
    MemorySource source(Bytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    const MediaReport report = AnalyseSource(source);
    EXPECT_EQ(FieldOf(report, Kind::Image, 0, "Width"), "640") << c.commentBytes;
    EXPECT_EQ(FieldOf(report, Kind::Image, 0, "Height"), "480") << c.commentBytes;
    EXPECT_LE(source.BytesRead(), c.mostBytesRead) << c.commentBytes;
  }
}

// A GIF whose frames run past the frame walk's read cap (64 MiB): its size is known, its frame
// count is not guessed from the frames counted before the cap.
TEST(ImageEdges, GifFrameCountIsNotGuessedPastTheWalksReadCap) {
  constexpr std::size_t kWalkCap = 64u << 20;
  std::string bytes = "GIF89a";
  bytes += std::string("\x02\0\x02\0\0\0\0", 7);  // 2x2, no colour table
  // One frame: descriptor, code size, then sub-blocks of 255 bytes, as many as needed.
  const std::string frameStart = std::string("\x2c\0\0\0\0\x02\0\x02\0\0\x02", 11);
  const std::string subBlock = "\xff" + std::string(255, 'x');
  while (bytes.size() < kWalkCap + (kWalkCap / 4)) {
    bytes += frameStart;
    for (int i = 0; i < 64; ++i) bytes += subBlock;
    bytes += '\0';
  }
  bytes += '\x3b';
  MemorySource source(Bytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  const MediaReport report = AnalyseSource(source);
  EXPECT_EQ(FieldOf(report, Kind::Image, 0, "Width"), "2");
  EXPECT_EQ(FieldOf(report, Kind::Image, 0, "FrameCount"), "");
  EXPECT_EQ(FieldOf(report, Kind::Image, 0, "Animated"), "Yes");
  EXPECT_LE(source.BytesRead(), kWalkCap + (64u << 10));
}

}  // namespace
}  // namespace vxa::test
