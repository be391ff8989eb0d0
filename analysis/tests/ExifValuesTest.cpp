// EXIF's shooting settings, lens and serial numbers in the words and units EXIF gives them: EXIF
// blocks built here, one tag each, in both byte orders, with values outside the tables and
// malformed entries (another type, a zero denominator, a count of 0); DNG's IFD0 tags beside
// EXIF's; and XMP's exif:, exifEX: and aux: properties. Wordings checked against exiftool (its
// printed words where they are EXIF's own, -n for the numbers) on the exif-shot fixtures.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "FixtureSupport.h"
#include "metadata/ExifReader.h"
#include "metadata/Xmp.h"

namespace vxa::test {
namespace {

// The field type codes the block builder writes. UnitSize gives each code's unit width, and a
// rational type takes two 4-byte units per value.
enum Type : std::uint16_t {
  kByte = 1,
  kAscii = 2,
  kShort = 3,
  kLong = 4,
  kRational = 5,
  kSRational = 10
};

// One directory entry: its tag, type and count, and its value's units (bytes of text, shorts,
// longs, or numerators and denominators), written in the block's byte order.
struct TestEntry {
  std::uint16_t tag;
  std::uint16_t type;
  // Written as given, not derived from `units`, so malformed entries can be built on purpose: a
  // count of 0 with no units, or a count of 2 over a four-rational range.
  std::uint32_t count;
  // Each unit is written at UnitSize(type) bytes, so a rational's numerator and denominator are
  // separate units.
  std::vector<std::uint32_t> units;
};

// Collects integers of a fixed byte width in one byte order; ExifBlock uses one writer for the
// directories and another for the out-of-line values.
class BlockWriter {
 public:
  explicit BlockWriter(bool bigEndian) : bigEndian_(bigEndian) {}
  // Takes the low `bytes` bytes of `value` and drops the rest. For example, Put(42, 2) writes 2A
  // 00 little-endian and 00 2A big-endian.
  void Put(std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
      out_.push_back(static_cast<std::uint8_t>(value >> (8 * (bigEndian_ ? bytes - 1 - i : i))));
  }
  // Returns a reference so ExifBlock can append whole byte runs, such as padded inline values and
  // the values area, directly to the output.
  std::vector<std::uint8_t>& Out() { return out_; }

 private:
  bool bigEndian_;
  std::vector<std::uint8_t> out_;
};

// Short takes 2 bytes, Byte and Ascii take 1, and everything else takes 4, so Long, Rational and
// SRational units are each four bytes.
int UnitSize(std::uint16_t type) {
  return type == kShort ? 2 : (type == kByte || type == kAscii) ? 1 : 4;
}

// A TIFF block: IFD0 with `ifd0`'s entries and a pointer to an Exif directory with `exif`'s.
std::vector<std::uint8_t> ExifBlock(bool bigEndian, const std::vector<TestEntry>& ifd0,
                                    const std::vector<TestEntry>& exif) {
  // Two bytes of entry count, 12 bytes per entry plus one more for the Exif pointer entry, and 4
  // bytes of next-directory offset. An empty IFD0 takes 2 + 12 + 4 = 18 bytes.
  const std::size_t ifd0Size = 2 + (ifd0.size() + 1) * 12 + 4;
  // The Exif directory starts right after the 8-byte header and IFD0: with an empty IFD0, at 26.
  const std::size_t exifOffset = 8 + ifd0Size;
  const std::size_t exifSize = 2 + exif.size() * 12 + 4;
  // Out-of-line values start after both directories. With an empty IFD0 and one Exif entry, that
  // is 26 + 18 = 44.
  std::size_t valuesAt = exifOffset + exifSize;
  BlockWriter block(bigEndian), values(bigEndian);
  // Both bytes of each order mark are equal, so writing it in either order gives the same two
  // bytes; 42 and the IFD0 offset 8 follow in the block's order.
  block.Put(bigEndian ? 0x4D4D : 0x4949, 2);
  block.Put(42, 2);
  block.Put(8, 4);
  // Writes one directory: its count, with the pointer entry counted when there is one, then each
  // entry, the optional pointer, and a zero next offset.
  const auto directory = [&](const std::vector<TestEntry>& entries, bool withPointer) {
    block.Put(entries.size() + (withPointer ? 1 : 0), 2);
    for (const TestEntry& entry : entries) {
      block.Put(entry.tag, 2);
      block.Put(entry.type, 2);
      block.Put(entry.count, 4);
      BlockWriter data(bigEndian);
      for (const std::uint32_t unit : entry.units) data.Put(unit, UnitSize(entry.type));
      std::vector<std::uint8_t>& bytes = data.Out();
      // Values of four bytes or fewer sit in the entry, zero-padded to four. A Short fits; a
      // rational (8 bytes) or Ascii("Canon") (6 bytes) goes to the values area.
      if (bytes.size() <= 4) {
        bytes.resize(4, 0);
        block.Out().insert(block.Out().end(), bytes.begin(), bytes.end());
      } else {
        // The entry holds the value's offset from the start of the block, which is the header.
        // Adding what the values area already holds keeps each value at the place it will occupy
        // once that area is appended at valuesAt.
        block.Put(valuesAt + values.Out().size(), 4);
        values.Out().insert(values.Out().end(), bytes.begin(), bytes.end());
      }
    }
    // The pointer entry goes after IFD0's own entries, and its value is the Exif directory's
    // offset computed above.
    if (withPointer) {
      block.Put(0x8769, 2);
      block.Put(kLong, 2);
      block.Put(1, 4);
      block.Put(exifOffset, 4);
    }
    // A next-directory offset of 0 ends each directory chain.
    block.Put(0, 4);
  };
  // IFD0 must be written before the Exif directory, since exifOffset assumes the Exif directory
  // begins right where IFD0 ends.
  directory(ifd0, true);
  directory(exif, false);
  // The values area is appended last, at valuesAt, where the offsets written into the entries
  // point.
  block.Out().insert(block.Out().end(), values.Out().begin(), values.Out().end());
  return block.Out();
}

// One unit per character plus a terminating NUL; Put writes only the low byte of each.
std::vector<std::uint32_t> Text(const std::string& text) {
  std::vector<std::uint32_t> units(text.begin(), text.end());
  units.push_back(0);
  return units;
}

// The count includes the NUL: Ascii(tag, "2") has count 2 and fits in the entry, while
// "0123456789" has count 11 and goes out of line.
TestEntry Ascii(std::uint16_t tag, const std::string& text) {
  return {tag, kAscii, static_cast<std::uint32_t>(text.size() + 1), Text(text)};
}

// A single short, always written in the entry itself.
TestEntry Short(std::uint16_t tag, std::uint32_t value) { return {tag, kShort, 1, {value}}; }

// Unsigned unless kSRational is passed; either way the 8 bytes go to the values area.
TestEntry Rational(std::uint16_t tag, std::uint32_t numerator, std::uint32_t denominator,
                   std::uint16_t type = kRational) {
  return {tag, type, 1, {numerator, denominator}};
}

// Passes a negative number's two's-complement bits as a unit. For example, -2 becomes 0xFFFFFFFE,
// which a reader of a signed rational takes back as -2.
std::uint32_t Signed(std::int32_t value) { return static_cast<std::uint32_t>(value); }

// The Image field `name` that a block of these entries gives.
std::string FieldFrom(bool bigEndian, const std::vector<TestEntry>& ifd0,
                      const std::vector<TestEntry>& exif, ImageField name) {
  // A block with only these entries, so each case is read on its own.
  const std::vector<std::uint8_t> block = ExifBlock(bigEndian, ifd0, exif);
  ImageFields image;
  GeneralFields general;
  // Each case expects the block as a whole to be read, even where the entry under test is
  // malformed.
  EXPECT_TRUE(ReadExif(Bytes(block), image, general));
  const std::string* value = image.Find(name);
  // An absent field gives "", so the cases cannot tell an absent field from an empty value; both
  // count as giving nothing.
  return value ? *value : std::string();
}

// The tags the cases use. The last two are DNG's and are placed in IFD0 by
// DngTagsWhereExifLacksThem; the others go in the Exif directory.
constexpr std::uint16_t kExposureProgram = 0x8822, kExposureBias = 0x9204,
                        kSubjectDistance = 0x9206, kMeteringMode = 0x9207, kLightSource = 0x9208,
                        kImageUniqueId = 0xA420, kWhiteBalance = 0xA403, kDigitalZoomRatio = 0xA404,
                        kSceneCaptureType = 0xA406, kContrast = 0xA408, kSaturation = 0xA409,
                        kSharpness = 0xA40A, kBodySerialNumber = 0xA431, kExifLensInfo = 0xA432,
                        kLensMake = 0xA433, kLensSerialNumber = 0xA435,
                        kCameraSerialNumber = 0xC62F, kLensInfo = 0xC630;

// One entry, the Image field it should fill, and the text expected; "" means the field is absent.
struct WordingCase {
  TestEntry entry;
  ImageField field;
  const char* expected;
};

// Each enumerated tag's table, a value past it (its number) and the table's "unknown" (nothing).
const WordingCase kEnumerated[] = {
    {Short(kExposureProgram, 0), "ExposureProgram", ""},
    {Short(kExposureProgram, 1), "ExposureProgram", "Manual"},
    {Short(kExposureProgram, 2), "ExposureProgram", "Normal program"},
    {Short(kExposureProgram, 3), "ExposureProgram", "Aperture priority"},
    {Short(kExposureProgram, 4), "ExposureProgram", "Shutter priority"},
    {Short(kExposureProgram, 5), "ExposureProgram", "Creative program"},
    {Short(kExposureProgram, 6), "ExposureProgram", "Action program"},
    {Short(kExposureProgram, 7), "ExposureProgram", "Portrait mode"},
    {Short(kExposureProgram, 8), "ExposureProgram", "Landscape mode"},
    {Short(kExposureProgram, 9), "ExposureProgram", "9"},
    {{kExposureProgram, kLong, 1, {3}}, "ExposureProgram", "Aperture priority"},
    {Short(kMeteringMode, 0), "MeteringMode", ""},
    {Short(kMeteringMode, 1), "MeteringMode", "Average"},
    {Short(kMeteringMode, 2), "MeteringMode", "Center weighted average"},
    {Short(kMeteringMode, 3), "MeteringMode", "Spot"},
    {Short(kMeteringMode, 4), "MeteringMode", "Multi-spot"},
    {Short(kMeteringMode, 5), "MeteringMode", "Pattern"},
    {Short(kMeteringMode, 6), "MeteringMode", "Partial"},
    {Short(kMeteringMode, 7), "MeteringMode", "7"},
    {Short(kMeteringMode, 255), "MeteringMode", "Other"},
    {Short(kLightSource, 0), "LightSource", ""},
    {Short(kLightSource, 1), "LightSource", "Daylight"},
    {Short(kLightSource, 2), "LightSource", "Fluorescent"},
    {Short(kLightSource, 3), "LightSource", "Tungsten (incandescent light)"},
    {Short(kLightSource, 4), "LightSource", "Flash"},
    {Short(kLightSource, 5), "LightSource", "5"},
    {Short(kLightSource, 9), "LightSource", "Fine weather"},
    {Short(kLightSource, 10), "LightSource", "Cloudy weather"},
    {Short(kLightSource, 11), "LightSource", "Shade"},
    {Short(kLightSource, 12), "LightSource", "Daylight fluorescent (D 5700 - 7100K)"},
    {Short(kLightSource, 13), "LightSource", "Day white fluorescent (N 4600 - 5500K)"},
    {Short(kLightSource, 14), "LightSource", "Cool white fluorescent (W 3800 - 4500K)"},
    {Short(kLightSource, 15), "LightSource", "White fluorescent (WW 3250 - 3800K)"},
    {Short(kLightSource, 16), "LightSource", "Warm white fluorescent (L 2600 - 3250K)"},
    {Short(kLightSource, 17), "LightSource", "Standard light A"},
    {Short(kLightSource, 18), "LightSource", "Standard light B"},
    {Short(kLightSource, 19), "LightSource", "Standard light C"},
    {Short(kLightSource, 20), "LightSource", "D55"},
    {Short(kLightSource, 21), "LightSource", "D65"},
    {Short(kLightSource, 22), "LightSource", "D75"},
    {Short(kLightSource, 23), "LightSource", "D50"},
    {Short(kLightSource, 24), "LightSource", "ISO studio tungsten"},
    {Short(kLightSource, 25), "LightSource", "25"},
    {Short(kLightSource, 255), "LightSource", "Other light source"},
    {Short(kWhiteBalance, 0), "WhiteBalance", "Auto"},
    {Short(kWhiteBalance, 1), "WhiteBalance", "Manual"},
    {Short(kWhiteBalance, 2), "WhiteBalance", "2"},
    {Short(kSceneCaptureType, 0), "SceneCaptureType", "Standard"},
    {Short(kSceneCaptureType, 1), "SceneCaptureType", "Landscape"},
    {Short(kSceneCaptureType, 2), "SceneCaptureType", "Portrait"},
    {Short(kSceneCaptureType, 3), "SceneCaptureType", "Night scene"},
    {Short(kSceneCaptureType, 4), "SceneCaptureType", "4"},
    {Short(kContrast, 0), "Contrast", "Normal"},
    {Short(kContrast, 1), "Contrast", "Soft"},
    {Short(kContrast, 2), "Contrast", "Hard"},
    {Short(kContrast, 3), "Contrast", "3"},
    {Short(kSaturation, 0), "Saturation", "Normal"},
    {Short(kSaturation, 1), "Saturation", "Low saturation"},
    {Short(kSaturation, 2), "Saturation", "High saturation"},
    {Short(kSaturation, 65535), "Saturation", "65535"},
    {Short(kSharpness, 0), "Sharpness", "Normal"},
    {Short(kSharpness, 1), "Sharpness", "Soft"},
    {Short(kSharpness, 2), "Sharpness", "Hard"},
    // A fraction where a code belongs is given as the number it is.
    {Rational(kSharpness, 3, 2), "Sharpness", "1.5"},
    // Malformed: text where a number belongs, no value at all.
    {Ascii(kExposureProgram, "2"), "ExposureProgram", ""},
    {{kMeteringMode, kShort, 0, {}}, "MeteringMode", ""},
};

// The numbers: EV, the zoom, the distance, a lens range, and the texts.
const WordingCase kNumbers[] = {
    {Rational(kExposureBias, Signed(-2), 3, kSRational), "ExposureBias", "-0.7"},
    {Rational(kExposureBias, Signed(-1), 3, kSRational), "ExposureBias", "-0.3"},
    {Rational(kExposureBias, 1, 1, kSRational), "ExposureBias", "+1"},
    {Rational(kExposureBias, 1, 2, kSRational), "ExposureBias", "+0.5"},
    {Rational(kExposureBias, 0, 1, kSRational), "ExposureBias", "0"},
    {Rational(kExposureBias, Signed(-1), 30, kSRational), "ExposureBias", "0"},  // rounds to 0
    {Rational(kExposureBias, 6, Signed(-3), kSRational), "ExposureBias", "-2"},
    {Rational(kExposureBias, 1, 3), "ExposureBias", "+0.3"},  // unsigned, as some write it
    {Rational(kExposureBias, 1, 0, kSRational), "ExposureBias", ""},
    {Rational(kDigitalZoomRatio, 3, 2), "DigitalZoomRatio", "1.5"},
    {Rational(kDigitalZoomRatio, 2, 1), "DigitalZoomRatio", "2"},
    {Rational(kDigitalZoomRatio, 0, 1), "DigitalZoomRatio", ""},  // not used
    {Rational(kDigitalZoomRatio, 0, 0), "DigitalZoomRatio", ""},
    {Rational(kSubjectDistance, 125, 100), "SubjectDistance", "1.25"},
    {Rational(kSubjectDistance, 1, 3), "SubjectDistance", "0.333"},
    {Rational(kSubjectDistance, 0xFFFFFFFF, 1), "SubjectDistance", "Infinity"},
    {Rational(kSubjectDistance, 1, 0), "SubjectDistance", "Infinity"},
    {Rational(kSubjectDistance, 0, 1), "SubjectDistance", ""},  // unknown
    {Rational(kSubjectDistance, 0, 0), "SubjectDistance", ""},
    {Short(kSubjectDistance, 3), "SubjectDistance", ""},  // not a rational
    {{kSubjectDistance, kRational, 0, {}}, "SubjectDistance", ""},
    {{kExifLensInfo, kRational, 4, {18, 1, 55, 1, 35, 10, 56, 10}},
     "LensInfo",
     "18-55mm f/3.5-5.6"},
    {{kExifLensInfo, kRational, 4, {50, 1, 50, 1, 18, 10, 18, 10}}, "LensInfo", "50mm f/1.8"},
    {{kExifLensInfo, kRational, 4, {473, 100, 473, 100, 18, 10, 18, 10}},
     "LensInfo",
     "4.73mm f/1.8"},
    // Unknown parts (0/0, or 0 as some write the long end of a prime) are left out.
    {{kExifLensInfo, kRational, 4, {50, 1, 50, 1, 18, 10, 0, 0}}, "LensInfo", "50mm f/1.8"},
    {{kExifLensInfo, kRational, 4, {45, 1, 0, 1, 18, 10, 0, 1}}, "LensInfo", "45mm f/1.8"},
    {{kExifLensInfo, kRational, 4, {24, 1, 70, 1, 0, 0, 0, 0}}, "LensInfo", "24-70mm"},
    {{kExifLensInfo, kRational, 4, {0, 0, 0, 0, 28, 10, 0, 0}}, "LensInfo", "f/2.8"},
    {{kExifLensInfo, kRational, 4, {0, 0, 0, 0, 0, 0, 0, 0}}, "LensInfo", ""},
    // A count short of four: what it gives.
    {{kExifLensInfo, kRational, 2, {18, 1, 55, 1}}, "LensInfo", "18-55mm"},
    {{kExifLensInfo, kShort, 4, {18, 55, 4, 6}}, "LensInfo", "18-55mm f/4-6"},
    {{kExifLensInfo, kAscii, 4, Text("abc")}, "LensInfo", ""},
    {Ascii(kLensMake, "Canon"), "LensMake", "Canon"},
    {Ascii(kBodySerialNumber, "0123456789"), "SerialNumber", "0123456789"},
    {Ascii(kLensSerialNumber, "L-7781  "), "LensSerialNumber", "L-7781"},
    {Ascii(kImageUniqueId, "0123456789abcdef0123456789abcdef"), "ImageUniqueID",
     "0123456789abcdef0123456789abcdef"},
    {Short(kBodySerialNumber, 42), "SerialNumber", ""},  // a number where text belongs
};

// Each case in a block of its own, in both byte orders.
void ExpectWordings(const WordingCase* begin, const WordingCase* end) {
  // Byte order is the outer loop, so every case runs little-endian first and then big-endian.
  for (const bool bigEndian : {false, true})
    for (const WordingCase* c = begin; c != end; ++c) {
      // Several cases share a tag, so the trace names the tag in hex, its unit count and the byte
      // order (II or MM) to single out the failing case.
      SCOPED_TRACE(testing::Message() << std::hex << c->entry.tag << std::dec << " "
                                      << c->entry.units.size() << (bigEndian ? " MM" : " II"));
      // IFD0 is left empty; the case's entry is the Exif directory's only entry.
      EXPECT_EQ(FieldFrom(bigEndian, {}, {c->entry}, c->field), c->expected) << c->field.View();
    }
}

// Every enumerated tag's words, values past its table, and malformed entries, in both byte orders.
TEST(ExifValues, EnumeratedTagsInTheirTablesWords) {
  ExpectWordings(std::begin(kEnumerated), std::end(kEnumerated));
}

// Signed and unsigned rationals, zero denominators, lens ranges and ASCII texts, in both byte
// orders.
TEST(ExifValues, NumbersLensRangesAndTexts) {
  ExpectWordings(std::begin(kNumbers), std::end(kNumbers));
}

// DNG's CameraSerialNumber and LensInfo (IFD0) fill in where EXIF's own tags are missing.
TEST(ExifValues, DngTagsWhereExifLacksThem) {
  const TestEntry cameraSerial = Ascii(kCameraSerialNumber, "DNG-1");
  const TestEntry lensInfo = {kLensInfo, kRational, 4, {24, 1, 70, 1, 28, 10, 4, 1}};
  // A little-endian block with only the DNG serial gives it as SerialNumber.
  EXPECT_EQ(FieldFrom(false, {cameraSerial}, {}, "SerialNumber"), "DNG-1");
  // A big-endian DNG range: 28/10 gives f/2.8 and 4/1 gives 4.
  EXPECT_EQ(FieldFrom(true, {lensInfo}, {}, "LensInfo"), "24-70mm f/2.8-4");
  // When both are present, EXIF's own BodySerialNumber is taken over DNG's.
  EXPECT_EQ(FieldFrom(false, {cameraSerial}, {Ascii(kBodySerialNumber, "EXIF-1")}, "SerialNumber"),
            "EXIF-1");
  // EXIF's own lens range is taken over DNG's when it has known parts.
  EXPECT_EQ(FieldFrom(false, {lensInfo},
                      {{kExifLensInfo, kRational, 4, {50, 1, 50, 1, 14, 10, 14, 10}}}, "LensInfo"),
            "50mm f/1.4");
  // An EXIF range whose parts are all unknown leaves DNG's.
  EXPECT_EQ(FieldFrom(false, {lensInfo}, {{kExifLensInfo, kRational, 4, {0, 0, 0, 0, 0, 0, 0, 0}}},
                      "LensInfo"),
            "24-70mm f/2.8-4");
}

// A value that points outside the block gives nothing, and the other entries stand.
TEST(ExifValues, ValuesOutsideTheBlock) {
  // MeteringMode's short sits in its entry, while the lens range's four rationals are the last 32
  // bytes of the block.
  std::vector<std::uint8_t> block = ExifBlock(
      false, {},
      {Short(kMeteringMode, 5), {kExifLensInfo, kRational, 4, {18, 1, 55, 1, 35, 10, 56, 10}}});
  // Guards the erase below against a block shorter than the cut.
  ASSERT_GT(block.size(), 20u);
  // Removing 20 of the range's 32 bytes leaves 12: the first rational and the second's numerator.
  block.erase(block.end() - 20, block.end());  // into the lens range's second number
  ImageFields image;
  GeneralFields general;
  // The directories are intact, so the block is still expected to be read.
  ASSERT_TRUE(ReadExif(Bytes(block), image, general));
  // The range's offset plus 32 runs past the end, so LensInfo is absent rather than built from the
  // bytes that remain.
  EXPECT_EQ(image.Find("LensInfo"), nullptr);
  ASSERT_NE(image.Find("MeteringMode"), nullptr);
  EXPECT_EQ(*image.Find("MeteringMode"), "Pattern");
}

// One rdf:Description with the namespace declarations in its tag. Properties go there as
// attributes or in `body` as child elements, so both forms can be tested.
std::string Packet(const std::string& namespaces, const std::string& body) {
  return "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
         "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description rdf:about='' " +
         namespaces + ">" + body + "</rdf:Description></rdf:RDF></x:xmpmeta>";
}

// Reads the packet as XMP and keeps only its shooting fields.
ShootingFields XmpShooting(const std::string& packet) {
  return ReadXmp(Bytes(reinterpret_cast<const std::uint8_t*>(packet.data()), packet.size()))
      .shooting;
}

// Declares the exif, aux and exifEX prefixes the packets use.
const std::string kXmpNamespaces =
    "xmlns:exif='http://ns.adobe.com/exif/1.0/' xmlns:aux='http://ns.adobe.com/exif/1.0/aux/' "
    "xmlns:exifEX='http://cipa.jp/exif/1.0/'";

// XMP's properties, worded as EXIF's tags are: numbers as text, rationals as "n/d".
TEST(ExifValues, XmpProperties) {
  // ExposureProgram, MeteringMode and aux:SerialNumber are given as attributes; all the rest are
  // given as elements.
  const ShootingFields s = XmpShooting(Packet(
      kXmpNamespaces + " exif:ExposureProgram='2' exif:MeteringMode='5' aux:SerialNumber='AUX'",
      "<exif:ExposureBiasValue>-2/3</exif:ExposureBiasValue>"
      "<exif:LightSource>255</exif:LightSource><exif:WhiteBalance>1</exif:WhiteBalance>"
      "<exif:SceneCaptureType>3</exif:SceneCaptureType>"
      "<exif:DigitalZoomRatio>0/1</exif:DigitalZoomRatio>"
      "<exif:SubjectDistance>4294967295/1</exif:SubjectDistance>"
      "<exif:Contrast>1</exif:Contrast><exif:Saturation>7</exif:Saturation>"
      "<exif:Sharpness>2</exif:Sharpness><exif:ImageUniqueID>ab12</exif:ImageUniqueID>"
      "<exifEX:LensMake>Lensmaker</exifEX:LensMake><aux:Lens>Aux lens</aux:Lens>"
      "<exifEX:Lens\x53pecification><rdf:Seq><rdf:li>50/1</rdf:li><rdf:li>50/1</rdf:li>"
      "<rdf:li>14/10</rdf:li><rdf:li>14/10</rdf:li></rdf:Seq></exifEX:Lens\x53pecification>"
      "<aux:LensInfo>24/1 70/1 28/10 28/10</aux:LensInfo>"
      "<exifEX:BodySerialNumber>BODY</exifEX:BodySerialNumber>"
      "<aux:LensSerialNumber>LS-1</aux:LensSerialNumber>"));
  EXPECT_EQ(s.exposureProgram, "Normal program");
  EXPECT_EQ(s.meteringMode, "Pattern");
  // As in EXIF, -2/3 is rounded to one decimal.
  EXPECT_EQ(s.exposureBias, "-0.7");
  EXPECT_EQ(s.lightSource, "Other light source");
  EXPECT_EQ(s.whiteBalance, "Manual");
  EXPECT_EQ(s.sceneCaptureType, "Night scene");
  // 0/1 gives nothing, as EXIF's zoom ratio of 0 does.
  EXPECT_EQ(s.digitalZoomRatio, "");
  // 4294967295/1 is read as Infinity, as the same value is in an EXIF rational.
  EXPECT_EQ(s.subjectDistance, "Infinity");
  EXPECT_EQ(s.contrast, "Soft");
  // A value past the saturation table is given as its number.
  EXPECT_EQ(s.saturation, "7");
  EXPECT_EQ(s.sharpness, "Hard");
  EXPECT_EQ(s.imageUniqueId, "ab12");
  EXPECT_EQ(s.lensMake, "Lensmaker");
  // With no exifEX:LensModel, aux:Lens fills lensModel.
  EXPECT_EQ(s.lensModel, "Aux lens");
  // A prime's list repeats its items: each keeps its place. exifEX's over aux's.
  EXPECT_EQ(s.lensInfo, "50mm f/1.4");
  // exifEX:BodySerialNumber is taken over the aux:SerialNumber attribute ("AUX").
  EXPECT_EQ(s.serialNumber, "BODY");
  EXPECT_EQ(s.lensSerialNumber, "LS-1");
}

// Text, zero-denominator, negative and empty values, and a short list, each give nothing;
// exifEX:LensModel is preferred to aux:Lens.
TEST(ExifValues, XmpMalformedValues) {
  const ShootingFields s = XmpShooting(
      Packet(kXmpNamespaces,
             "<exif:ExposureProgram>manual</exif:ExposureProgram>"
             "<exif:ExposureBiasValue>1/0</exif:ExposureBiasValue>"
             "<exif:SubjectDistance>-5/1</exif:SubjectDistance>"
             "<exif:MeteringMode></exif:MeteringMode>"
             "<aux:LensInfo>24/1 70/1 28/10</aux:LensInfo>"
             "<exifEX:LensModel>Ex lens</exifEX:LensModel><aux:Lens>Aux lens</aux:Lens>"));
  // A word where the code number belongs gives nothing.
  EXPECT_EQ(s.exposureProgram, "");
  // A zero denominator gives nothing here, where EXIF's 1/0 subject distance gives Infinity.
  EXPECT_EQ(s.exposureBias, "");
  // A negative distance gives nothing.
  EXPECT_EQ(s.subjectDistance, "");
  // An empty element gives nothing.
  EXPECT_EQ(s.meteringMode, "");
  EXPECT_EQ(s.lensInfo, "");  // three numbers of four
  // exifEX:LensModel is taken over aux:Lens when both are present.
  EXPECT_EQ(s.lensModel, "Ex lens");
  // A decimal distance is metres.
  EXPECT_EQ(XmpShooting(Packet(kXmpNamespaces, "<exif:SubjectDistance>2.5</exif:SubjectDistance>"))
                .subjectDistance,
            "2.5");
}

}  // namespace
}  // namespace vxa::test
