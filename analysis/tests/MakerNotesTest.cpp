// Maker notes: EXIF blocks built here from the makers' published layouts (each one's header
// signature, byte order and offset base), read end to end through the EXIF reader, and malformed
// notes (cut, pointing outside themselves, looping, wrong counts) that give partial values.
// Expected values are worded as exiftool prints the cameras' own texts and numbers.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/MediaReport.h"
#include "metadata/ExifReader.h"

namespace vxa::test {
namespace {

using ByteVector = std::vector<std::uint8_t>;

enum Type : std::uint16_t { kAscii = 2, kShort = 3, kLong = 4, kRational = 5, kUndefined = 7 };

struct Value {
  std::uint16_t tag, type;
  std::uint32_t count;
  ByteVector data;  // the values as stored, in the directory's byte order
};

struct Order {
  bool big;
  void Put(ByteVector& out, std::uint64_t value, int width) const {
    for (int i = 0; i < width; ++i) {
      const int shift = 8 * (big ? width - 1 - i : i);
      out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
  }
  ByteVector Shorts(std::initializer_list<std::uint16_t> values) const {
    ByteVector out;
    for (std::uint16_t v : values) Put(out, v, 2);
    return out;
  }
  ByteVector Long(std::uint32_t value) const {
    ByteVector out;
    Put(out, value, 4);
    return out;
  }
  ByteVector Rationals(
      std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> values) const {
    ByteVector out;
    for (auto [n, d] : values) {
      Put(out, n, 4);
      Put(out, d, 4);
    }
    return out;
  }
};

ByteVector Chars(std::string_view text) { return ByteVector(text.begin(), text.end()); }
Value Ascii(std::uint16_t tag, std::string_view text) {
  ByteVector data = Chars(text);
  data.push_back(0);
  return {tag, kAscii, static_cast<std::uint32_t>(data.size()), data};
}

// A directory written at `out`'s end, its values of more than 4 bytes after it; `out`'s first
// byte lies at block position `origin`, and offsets count from block position `base`.
void PutDirectory(ByteVector& out, std::uint64_t origin, std::uint64_t base, Order order,
                  const std::vector<Value>& values, std::uint32_t next = 0) {
  const std::uint64_t start = origin + out.size();
  std::uint64_t data = start + 2 + 12 * values.size() + 4;
  ByteVector after;
  order.Put(out, values.size(), 2);
  for (const Value& v : values) {
    order.Put(out, v.tag, 2);
    order.Put(out, v.type, 2);
    order.Put(out, v.count, 4);
    if (v.data.size() <= 4) {
      ByteVector inline_ = v.data;
      inline_.resize(4);
      out.insert(out.end(), inline_.begin(), inline_.end());
    } else {
      order.Put(out, data + after.size() - base, 4);
      after.insert(after.end(), v.data.begin(), v.data.end());
      if (after.size() % 2) after.push_back(0);
    }
  }
  order.Put(out, next, 4);
  out.insert(out.end(), after.begin(), after.end());
}

// Where the built EXIF block puts its Exif directory and the note.
constexpr std::uint64_t kExifAt = 200, kNoteAt = 320;

// An EXIF block ("II*\0" or "MM\0*"): IFD0 with Make and Model, the Exif directory with the
// `exif` values and the MakerNote tag, the note at kNoteAt.
ByteVector ExifBlock(Order order, std::string_view make, std::string_view model,
                     const ByteVector& note, std::vector<Value> exif = {}) {
  ByteVector block = Chars(order.big ? "MM" : "II");
  order.Put(block, 42, 2);
  order.Put(block, 8, 4);
  PutDirectory(
      block, 0, 0, order,
      {Ascii(0x010F, make), Ascii(0x0110, model), {0x8769, kLong, 1, order.Long(kExifAt)}});
  block.resize(kExifAt);
  exif.push_back({0x927C, kUndefined, static_cast<std::uint32_t>(note.size()), {}});
  ByteVector directory;
  PutDirectory(directory, kExifAt, 0, order, exif);
  // The MakerNote entry, last, points at kNoteAt.
  const std::size_t entry = 2 + 12 * (exif.size() - 1);
  ByteVector pointer = order.Long(static_cast<std::uint32_t>(kNoteAt));
  std::copy(pointer.begin(), pointer.end(), directory.begin() + entry + 8);
  block.insert(block.end(), directory.begin(), directory.end());
  EXPECT_LE(block.size(), kNoteAt);
  block.resize(kNoteAt);
  block.insert(block.end(), note.begin(), note.end());
  return block;
}

// A note: `header`, then its directory; offsets from block position `base`.
ByteVector Note(std::string_view header, Order order, std::uint64_t base,
                const std::vector<Value>& values) {
  ByteVector note = Chars(header);
  PutDirectory(note, kNoteAt, base, order, values);
  return note;
}

struct Expected {
  std::string lensModel, lensInfo, serialNumber, lensSerialNumber, shutterCount, firmware;
};

ImageFields Read(const ByteVector& block) {
  ImageFields image;
  GeneralFields general;
  ReadExif(Bytes(block), image, general);
  return image;
}

std::string Field(const ImageFields& image, ImageField name) {
  const std::string* value = image.Find(name);
  return value ? *value : std::string();
}

void ExpectFacts(const ImageFields& image, const Expected& expected) {
  EXPECT_EQ(Field(image, "LensModel"), expected.lensModel);
  EXPECT_EQ(Field(image, "LensInfo"), expected.lensInfo);
  EXPECT_EQ(Field(image, "SerialNumber"), expected.serialNumber);
  EXPECT_EQ(Field(image, "LensSerialNumber"), expected.lensSerialNumber);
  EXPECT_EQ(Field(image, "ShutterCount"), expected.shutterCount);
  EXPECT_EQ(Field(image, "Firmware"), expected.firmware);
}

// When VX_WRITE_NOTE_SEEDS names a folder, the built blocks are written there to seed the
// MakerNotes fuzz target.
void WriteSeed(const std::string& name, const ByteVector& block) {
  const char* folder = std::getenv("VX_WRITE_NOTE_SEEDS");
  if (!folder) return;
  std::ofstream(std::string(folder) + "/" + name + ".bin", std::ios::binary)
      .write(reinterpret_cast<const char*>(block.data()),
             static_cast<std::streamsize>(block.size()));
}

struct Case {
  std::string name;
  ByteVector block;
  Expected expected;
};

std::vector<Case> WellFormedCases() {
  std::vector<Case> cases;
  for (bool big : {false, true}) {
    const Order o{big};
    const std::string order = big ? "-be" : "-le";
    // Canon: a directory at the note's start, offsets from the EXIF header.
    ByteVector settings(26 * 2);
    settings = o.Shorts(
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 550, 180, 10});
    cases.push_back({"canon" + order,
                     ExifBlock(o, "Canon", "Canon EOS 350D DIGITAL",
                               Note("", o, 0,
                                    {{0x0001, kShort, 26, settings},
                                     Ascii(0x0007, "Firmware Version 1.0.2"),
                                     {0x000C, kLong, 1, o.Long(123456789)}})),
                     {"", "18-55mm", "0123456789", "", "", "1.0.2"}});
    cases.push_back({"canon-1d" + order,
                     ExifBlock(o, "Canon", "Canon EOS-1D Mark III",
                               Note("", o, 0,
                                    {{0x0001, kShort, 26, settings},
                                     {0x000C, kLong, 1, o.Long(500292)},
                                     Ascii(0x0095, "EF16-35mm f/2.8L II USM")})),
                     {"EF16-35mm f/2.8L II USM", "", "500292", "", "", ""}});
    // Nikon type 3: its own TIFF header at 10, offsets from it.
    ByteVector nikon3 = Chars(std::string_view("Nikon\0\x02\x10\0\0", 10));
    {
      ByteVector tiff = Chars(big ? "MM" : "II");
      o.Put(tiff, 42, 2);
      o.Put(tiff, 8, 4);
      PutDirectory(tiff, kNoteAt + 10, kNoteAt + 10, o,
                   {Ascii(0x001D, "3001006"),
                    {0x0084, kRational, 4, o.Rationals({{18, 1}, {70, 1}, {35, 10}, {45, 10}})},
                    {0x00A7, kLong, 1, o.Long(526)}});
      nikon3.insert(nikon3.end(), tiff.begin(), tiff.end());
    }
    cases.push_back({"nikon3" + order,
                     ExifBlock(o, "NIKON CORPORATION", "NIKON D70", nikon3),
                     {"", "18-70mm f/3.5-4.5", "3001006", "", "526", ""}});
    cases.push_back(
        {"nikon1" + order,
         ExifBlock(o, "NIKON", "E775",
                   Note(std::string_view("Nikon\0\x01\0", 8), o, 0, {Ascii(0x00A0, "No= 1234")})),
         {"", "", "No= 1234", "", "", ""}});
    cases.push_back({"nikon2" + order,
                     ExifBlock(o, "NIKON", "E990",
                               Note("", o, 0,
                                    {{0x0084, kRational, 4,
                                      o.Rationals({{50, 1}, {50, 1}, {18, 10}, {18, 10}})}})),
                     {"", "50mm f/1.8", "", "", "", ""}});
    // Sony: LensSpec in binary-coded decimal.
    cases.push_back(
        {"sony" + order,
         ExifBlock(
             o, "SONY", "ILCE-6000",
             Note(std::string_view("SONY DSC \0\0\0", 12), o, 0,
                  {{0xB02A, kUndefined, 8, {0x00, 0x00, 0x18, 0x00, 0x55, 0x35, 0x56, 0x00}}})),
         {"", "18-55mm f/3.5-5.6", "", "", "", ""}});
    // Olympus type 2: byte order of its own, offsets from the note's start; Equipment as an IFD.
    {
      ByteVector note = Chars(std::string_view("OLYMPUS\0", 8));
      note.insert(note.end(), {static_cast<std::uint8_t>(big ? 'M' : 'I'),
                               static_cast<std::uint8_t>(big ? 'M' : 'I'), 3, 0});
      PutDirectory(note, kNoteAt, kNoteAt, o, {{0x2010, 13, 1, o.Long(12 + 18)}});
      PutDirectory(note, kNoteAt, kNoteAt, o,
                   {Ascii(0x0101, "BHP123456"),
                    {0x0104, kLong, 1, o.Long(0x1300)},
                    Ascii(0x0202, "ABC987654"),
                    Ascii(0x0203, "M.12-40mm F2.8")});
      cases.push_back({"olympus2" + order,
                       ExifBlock(o, "OLYMPUS IMAGING CORP.", "E-M1", note),
                       {"M.12-40mm F2.8", "", "BHP123456", "ABC987654", "", "1.300"}});
    }
    // Panasonic: offsets from the EXIF header.
    cases.push_back(
        {"panasonic" + order,
         ExifBlock(o, "Panasonic", "DMC-FZ3",
                   Note(std::string_view("Panasonic\0\0\0", 12), o, 0,
                        {{0x0002, kUndefined, 4, {0, 1, 0, 8}},
                         Ascii(0x0025, "S000407190102"),
                         Ascii(0x0051, "LUMIX G VARIO 14-42/F3.5-5.6"),
                         Ascii(0x0052, "XA1234567")})),
         {"LUMIX G VARIO 14-42/F3.5-5.6", "", "S000407190102", "XA1234567", "", "0.1.0.8"}});
  }
  // Fujifilm: always little-endian, offsets from the note's start, in a big-endian block too.
  for (bool big : {false, true}) {
    const Order le{false};
    ByteVector note = Chars("FUJIFILM");
    le.Put(note, 12, 4);
    PutDirectory(note, kNoteAt, kNoteAt, le,
                 {Ascii(0x0010, "FPX20582698"),
                  {0x1404, kRational, 1, le.Rationals({{28, 1}})},
                  {0x1405, kRational, 1, le.Rationals({{70, 1}})},
                  {0x1406, kRational, 1, le.Rationals({{28, 10}})},
                  {0x1407, kRational, 1, le.Rationals({{28, 10}})}});
    cases.push_back({big ? "fujifilm-be" : "fujifilm-le",
                     ExifBlock(Order{big}, "FUJIFILM", "FinePix S5Pro", note),
                     {"", "28-70mm f/2.8", "FPX20582698", "", "", ""}});
  }
  // Pentax "AOC\0MM": offsets from the EXIF header; the shutter count enciphered with the date
  // and time (1648 taken on 2008-03-02 12:01:23, as the K10D's note stores it).
  {
    const Order be{true};
    cases.push_back({"pentax-aoc",
                     ExifBlock(be, "PENTAX Corporation", "PENTAX K10D",
                               Note(std::string_view("AOC\0MM", 6), be, 0,
                                    {{0x0006, kUndefined, 4, {0x07, 0xD8, 0x03, 0x02}},
                                     {0x0007, kUndefined, 3, {0x0C, 0x01, 0x17}},
                                     {0x005D, kUndefined, 4, {0xF4, 0x26, 0xED, 0x8D}},
                                     Ascii(0x0229, "4001234")})),
                     {"", "", "4001234", "", "1648", ""}});
    // "PENTAX \0II": offsets from the note's start, little-endian inside a big-endian block.
    const Order le{false};
    cases.push_back({"pentax-own-header",
                     ExifBlock(be, "RICOH IMAGING COMPANY, LTD.", "PENTAX K-3",
                               Note(std::string_view("PENTAX \0II", 10), le, kNoteAt,
                                    {Ascii(0x0229, "1234567")})),
                     {"", "", "1234567", "", "", ""}});
  }
  return cases;
}

TEST(MakerNotes, EachMakersLayoutGivesItsFacts) {
  for (const Case& c : WellFormedCases()) {
    SCOPED_TRACE(c.name);
    WriteSeed(c.name, c.block);
    ExpectFacts(Read(c.block), c.expected);
  }
}

TEST(MakerNotes, ExifsOwnTagsWinAndTheNoteFillsTheRest) {
  const Order o{false};
  const ByteVector block =
      ExifBlock(o, "Canon", "Canon EOS 5D",
                Note("", o, 0,
                     {Ascii(0x0007, "Firmware Version 1.1.1"),
                      {0x000C, kLong, 1, o.Long(560018150)},
                      Ascii(0x0095, "EF50mm f/1.8 II")}),
                {Ascii(0xA431, "BODY-FROM-EXIF"), Ascii(0xA434, "EF50mm f/1.8 STM")});
  ExpectFacts(Read(block), {"EF50mm f/1.8 STM", "", "BODY-FROM-EXIF", "", "", "1.1.1"});
}

TEST(MakerNotes, OtherMakersAndUnknownHeadersGiveNothing) {
  const Order o{true};
  const ByteVector canonLayout = Note("", o, 0, {Ascii(0x0095, "EF50mm f/1.8 II")});
  // A Canon-shaped note under another make, Apple's note, a Sony header of another kind.
  for (const ByteVector& block :
       {ExifBlock(o, "Casio", "EX-Z3", canonLayout),
        ExifBlock(o, "Apple", "iPhone 7",
                  Note(std::string_view("Apple iOS\0\0\x01MM", 14), o, kNoteAt,
                       {{0x0001, kLong, 1, o.Long(4)}})),
        ExifBlock(o, "SONY", "DSC-F828",
                  Note(std::string_view("SONY PI\0", 8), o, 0,
                       {{0xB02A, kUndefined, 8, {0, 0, 0x18, 0, 0x55, 0x35, 0x56, 0}}}))})
    ExpectFacts(Read(block), {});
}

TEST(MakerNotes, MalformedNotesGivePartialValues) {
  const Order o{false};
  // Values outside the note (inside the EXIF block, before the note) are not read: the serial
  // number points at IFD0's Make.
  {
    ByteVector note = Note("", o, 0, {Ascii(0x0095, "EF-S18-55mm"), Ascii(0x0096, "H123456")});
    ByteVector block = ExifBlock(o, "Canon", "Canon EOS 450D", note);
    // The second entry's offset (after the count and one entry, at +2+12+8) now points to IFD0's
    // Make, at 50.
    const std::size_t offsetAt = kNoteAt + 2 + 12 + 8;
    block[offsetAt] = 50;
    block[offsetAt + 1] = block[offsetAt + 2] = block[offsetAt + 3] = 0;
    ExpectFacts(Read(block), {"EF-S18-55mm", "", "", "", "", ""});
  }
  // A note cut by the block's end: the EXIF block ends inside the second value.
  {
    ByteVector block = ExifBlock(o, "Panasonic", "DMC-FZ3",
                                 Note(std::string_view("Panasonic\0\0\0", 12), o, 0,
                                      {{0x0002, kUndefined, 4, {0, 1, 0, 8}},
                                       Ascii(0x0051, "LUMIX G VARIO 14-42/F3.5-5.6")}));
    block.resize(block.size() - 10);
    ExpectFacts(Read(block), {"", "", "", "", "", "0.1.0.8"});
  }
  // A directory count larger than the entries the note holds: those inside it are read.
  {
    ByteVector note =
        Note(std::string_view("PENTAX \0II", 10), o, kNoteAt, {Ascii(0x0229, "1234567")});
    note[10] = 0xFF;
    note[11] = 0x7F;
    ExpectFacts(Read(ExifBlock(o, "PENTAX", "K-1", note)), {"", "", "1234567", "", "", ""});
  }
  // Wrong counts: Nikon's lens with two rationals, Sony's LensSpec of 6 bytes, Panasonic's
  // firmware of 3, Canon's settings too short for the focal lengths: nothing of each.
  {
    ExpectFacts(
        Read(ExifBlock(o, "NIKON", "E990",
                       Note("", o, 0, {{0x0084, kRational, 2, o.Rationals({{18, 1}, {70, 1}})}}))),
        {});
    ExpectFacts(Read(ExifBlock(o, "SONY", "ILCE-6000",
                               Note(std::string_view("SONY DSC \0\0\0", 12), o, 0,
                                    {{0xB02A, kUndefined, 6, {0, 0, 0x18, 0, 0x55, 0x35}}}))),
                {});
    ExpectFacts(Read(ExifBlock(o, "Panasonic", "DMC-FZ3",
                               Note(std::string_view("Panasonic\0\0\0", 12), o, 0,
                                    {{0x0002, kUndefined, 3, {0, 1, 0}}}))),
                {});
    ExpectFacts(Read(ExifBlock(o, "Canon", "Canon EOS 350D",
                               Note("", o, 0, {{0x0001, kShort, 20, ByteVector(40)}}))),
                {});
  }
  // Olympus' Equipment pointing back to the note's own directory: read once, nothing more.
  {
    ByteVector note = Chars(std::string_view("OLYMPUS\0II\x03\0", 12));
    PutDirectory(note, kNoteAt, kNoteAt, o, {{0x2010, 13, 1, o.Long(12)}, Ascii(0x0101, "X")});
    ExpectFacts(Read(ExifBlock(o, "OLYMPUS", "E-M5", note)), {});
  }
  // A Fujifilm directory offset past the note, and a Nikon type 3 header cut short.
  {
    ByteVector fuji = Chars("FUJIFILM");
    o.Put(fuji, 0x7FFFFFF0, 4);
    ExpectFacts(Read(ExifBlock(o, "FUJIFILM", "X-T1", fuji)), {});
    ExpectFacts(Read(ExifBlock(o, "NIKON CORPORATION", "NIKON D7000",
                               Chars(std::string_view("Nikon\0\x02\x10\0\0II*", 13)))),
                {});
  }
}

}  // namespace
}  // namespace vxa::test
