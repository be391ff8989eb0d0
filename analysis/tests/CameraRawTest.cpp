// Camera raw files, built here from their published layouts since no Debian tool writes them: TIFF
// structures with previews and a raw SubIFD (NEF, DNG, CR2, RW2, ORF), a CR3 box tree with its CMT
// blocks, and CRW, RAF, MRW and X3F headers. Each file's every field is checked, and the bad
// structures (loops, blocks pointing outside their box) give their other fields.
// Expected values were checked with exiftool -n (ImageSize, Make, Model, DateTimeOriginal,
// ExposureTime, FNumber, ISO, FocalLength, GPS) on the files these builders write: set
// VX_RAW_FIXTURE_DIR to a folder to have them written there.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "ContainerGolden.h"
#include "formats/Analyser.h"

namespace vxa::test {
namespace {

using ByteVector = std::vector<std::uint8_t>;

// Integers in either byte order, text and blocks.
class Bytes2 {
 public:
  explicit Bytes2(bool bigEndian = false) : bigEndian_(bigEndian) {}
  Bytes2& Put(std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
      const int shift = 8 * (bigEndian_ ? bytes - 1 - i : i);
      out_.push_back(static_cast<std::uint8_t>(value >> shift));
    }
    return *this;
  }
  Bytes2& Text(std::string_view text) {
    out_.insert(out_.end(), text.begin(), text.end());
    return *this;
  }
  Bytes2& Append(const ByteVector& bytes) {
    out_.insert(out_.end(), bytes.begin(), bytes.end());
    return *this;
  }
  Bytes2& PadTo(std::size_t size) {
    if (out_.size() < size) out_.resize(size, 0);
    return *this;
  }
  const ByteVector& Out() const { return out_; }
  std::size_t Size() const { return out_.size(); }

 private:
  bool bigEndian_;
  ByteVector out_;
};

// A JPEG of a frame header and, when given, an APP1 Exif segment before it.
ByteVector TinyJpeg(std::uint16_t width, std::uint16_t height, const ByteVector& exif = {}) {
  Bytes2 jpeg(true);
  jpeg.Put(0xFFD8, 2);
  if (!exif.empty()) jpeg.Put(0xFFE1, 2).Put(exif.size() + 8, 2).Text(std::string_view("Exif\0\0", 6)).Append(exif);
  jpeg.Put(0xFFC0, 2).Put(11, 2).Put(8, 1).Put(height, 2).Put(width, 2).Put(1, 1).Put(0x01, 1).Put(0x11, 1).Put(0, 1);
  jpeg.Put(0xFFD9, 2);
  return jpeg.Out();
}

// TIFF structures: directories of entries, values placed after them, pointers between
// directories resolved when the file is built.
class TiffBuilder {
 public:
  enum Type : std::uint16_t { kByte = 1, kAscii = 2, kShort = 3, kLong = 4, kRational = 5, kUndefined = 7, kSLong = 9 };

  explicit TiffBuilder(bool bigEndian = false) : bigEndian_(bigEndian) {}

  int Directory() {
    directories_.emplace_back();
    return static_cast<int>(directories_.size()) - 1;
  }
  TiffBuilder& Numbers(int dir, std::uint16_t tag, Type type, std::vector<std::uint64_t> values) {
    Entry entry{tag, type, static_cast<std::uint32_t>(values.size()), {}, {}};
    const int size = type == kShort ? 2 : type == kByte ? 1 : 4;
    Bytes2 data(bigEndian_);
    for (const std::uint64_t value : values) data.Put(value, size);
    entry.data = data.Out();
    directories_[dir].push_back(entry);
    return *this;
  }
  TiffBuilder& Number(int dir, std::uint16_t tag, std::uint64_t value) {
    return Numbers(dir, tag, value > 0xFFFF ? kLong : kShort, {value});
  }
  TiffBuilder& Rational(int dir, std::uint16_t tag, std::uint32_t numerator, std::uint32_t denominator) {
    Entry entry{tag, kRational, 1, Bytes2(bigEndian_).Put(numerator, 4).Put(denominator, 4).Out(), {}};
    directories_[dir].push_back(entry);
    return *this;
  }
  TiffBuilder& Rationals(int dir, std::uint16_t tag, std::vector<std::pair<std::uint32_t, std::uint32_t>> values) {
    Bytes2 data(bigEndian_);
    for (const auto& [numerator, denominator] : values) data.Put(numerator, 4).Put(denominator, 4);
    directories_[dir].push_back({tag, kRational, static_cast<std::uint32_t>(values.size()), data.Out(), {}});
    return *this;
  }
  TiffBuilder& Ascii(int dir, std::uint16_t tag, const std::string& text) {
    ByteVector data(text.begin(), text.end());
    data.push_back(0);
    directories_[dir].push_back({tag, kAscii, static_cast<std::uint32_t>(data.size()), data, {}});
    return *this;
  }
  TiffBuilder& Blob(int dir, std::uint16_t tag, const ByteVector& data) {
    directories_[dir].push_back({tag, kUndefined, static_cast<std::uint32_t>(data.size()), data, {}});
    return *this;
  }
  // An entry pointing to other directories (SubIFDs, Exif, GPS), of `type`.
  TiffBuilder& Pointers(int dir, std::uint16_t tag, std::vector<int> targets, Type type = kLong) {
    directories_[dir].push_back({tag, type, static_cast<std::uint32_t>(targets.size()), {}, targets});
    return *this;
  }
  // Data placed in the file; the entry at `offsetTag` gives where, `lengthTag` how long.
  TiffBuilder& Embedded(int dir, std::uint16_t offsetTag, std::uint16_t lengthTag, const ByteVector& data) {
    placed_.push_back({dir, offsetTag, data});
    directories_[dir].push_back({offsetTag, kLong, 1, Bytes2(bigEndian_).Put(0, 4).Out(), {}});
    return Number(dir, lengthTag, data.size());
  }
  void Chain(int dir, int next) { next_[dir] = next; }

  // The file: `header` (byte order, magic), the first directory's offset, `extra` header bytes
  // (CR2's "CR\2\0"), then the directories in their order and the values.
  ByteVector Build(std::string_view header = {}, const ByteVector& extra = {}) const {
    const std::size_t headerSize = 8 + extra.size();
    std::vector<std::size_t> offsets;
    std::size_t position = headerSize;
    for (const auto& entries : directories_) {
      offsets.push_back(position);
      position += 2 + entries.size() * 12 + 4;
    }
    // Out-of-line values and embedded data follow the directories.
    std::map<std::pair<int, std::size_t>, std::size_t> valueOffsets;
    Bytes2 values(bigEndian_);
    for (std::size_t d = 0; d < directories_.size(); ++d)
      for (std::size_t e = 0; e < directories_[d].size(); ++e) {
        const Entry& entry = directories_[d][e];
        const std::size_t size = entry.targets.empty() ? entry.data.size() : entry.targets.size() * PointerSize(entry);
        if (size <= 4) continue;
        valueOffsets[{static_cast<int>(d), e}] = position + values.Size();
        if (entry.targets.empty())
          values.Append(entry.data);
        else
          for (const int target : entry.targets) values.Put(offsets[target], PointerSize(entry));
        if (values.Size() % 2) values.Put(0, 1);
      }
    std::map<std::pair<int, std::uint16_t>, std::size_t> blobOffsets;
    for (const Placed& blob : placed_) {
      blobOffsets[{blob.dir, blob.tag}] = position + values.Size();
      values.Append(blob.data);
    }

    Bytes2 file(bigEndian_);
    if (header.empty())
      file.Text(bigEndian_ ? "MM" : "II").Put(42, 2);
    else
      file.Text(header);
    file.Put(directories_.empty() ? 0 : offsets[0], 4).Append(extra);
    for (std::size_t d = 0; d < directories_.size(); ++d) {
      const auto& entries = directories_[d];
      file.Put(entries.size(), 2);
      for (std::size_t e = 0; e < entries.size(); ++e) {
        const Entry& entry = entries[e];
        file.Put(entry.tag, 2).Put(entry.type, 2).Put(entry.count, 4);
        const auto outside = valueOffsets.find({static_cast<int>(d), e});
        const auto blob = blobOffsets.find({static_cast<int>(d), entry.tag});
        if (blob != blobOffsets.end()) {
          file.Put(blob->second, 4);
        } else if (outside != valueOffsets.end()) {
          file.Put(outside->second, 4);
        } else if (!entry.targets.empty()) {
          for (const int target : entry.targets) file.Put(offsets[target], PointerSize(entry));
          if (entry.targets.size() * PointerSize(entry) == 2) file.Put(0, 2);
        } else {
          ByteVector inline4 = entry.data;
          inline4.resize(4, 0);
          file.Append(inline4);
        }
      }
      const auto next = next_.find(static_cast<int>(d));
      file.Put(next == next_.end() ? 0 : offsets[next->second], 4);
    }
    file.Append(values.Out());
    return file.Out();
  }

 private:
  struct Entry {
    std::uint16_t tag;
    std::uint16_t type;
    std::uint32_t count;
    ByteVector data;
    std::vector<int> targets;
  };
  static int PointerSize(const Entry& entry) { return entry.type == kShort ? 2 : 4; }
  struct Placed {
    int dir;
    std::uint16_t tag;
    ByteVector data;
  };
  bool bigEndian_;
  std::vector<std::vector<Entry>> directories_;
  std::map<int, int> next_;
  std::vector<Placed> placed_;
};

enum Tag : std::uint16_t {
  kNewSubfileType = 254,
  kImageWidth = 256,
  kImageLength = 257,
  kBitsPerSample = 258,
  kCompression = 259,
  kPhotometric = 262,
  kMake = 271,
  kModel = 272,
  kOrientation = 274,
  kSamplesPerPixel = 277,
  kSubIfds = 330,
  kJpegOffset = 513,
  kJpegLength = 514,
  kExposureTime = 0x829A,
  kFNumber = 0x829D,
  kExifPointer = 0x8769,
  kGpsPointer = 0x8825,
  kIso = 0x8827,
  kDateTimeOriginal = 0x9003,
  kFocalLength = 0x920A,
  kExifImageWidth = 0xA002,
  kExifImageHeight = 0xA003,
  kLensModel = 0xA434,
  kDngVersion = 50706,
};

// The Exif directory of the shot every builder here describes: 1/20 s, f/3.5, ISO 200, 18 mm.
void AddShot(TiffBuilder& tiff, int exif) {
  tiff.Rational(exif, kExposureTime, 1, 20)
      .Rational(exif, kFNumber, 35, 10)
      .Number(exif, kIso, 200)
      .Ascii(exif, kDateTimeOriginal, "2004:06:09 16:02:35")
      .Rational(exif, kFocalLength, 18, 1)
      .Ascii(exif, kLensModel, "18-70mm f/3.5-4.5");
}

// 48 deg 51 min 30 s N, 2 deg 17 min 24 s W, 35 m.
void AddGps(TiffBuilder& tiff, int gps) {
  tiff.Numbers(gps, 0, TiffBuilder::kByte, {2, 3, 0, 0})
      .Ascii(gps, 1, "N")
      .Rationals(gps, 2, {{48, 1}, {51, 1}, {30, 1}})
      .Ascii(gps, 3, "W")
      .Rationals(gps, 4, {{2, 1}, {17, 1}, {24, 1}})
      .Rationals(gps, 6, {{35, 1}});
}

const FieldMap kGpsFields = {{"GPSLatitude", "48.8583333"},
                             {"GPSLongitude", "-2.29"},
                             {"GPSAltitude", "35"},
                             {"Location", "+48.858333-002.290000+35.000/"}};

FieldMap ShotFields(const FieldMap& more = {}) {
  return With({{"ExposureTime", "0.05"},
               {"FNumber", "3.5"},
               {"ISO", "200"},
               {"DateTaken", "2004-06-09 16:02:35"},
               {"FocalLength", "18"},
               {"LensModel", "18-70mm f/3.5-4.5"}},
              more);
}

void WriteForCrossCheck(const std::string& name, const ByteVector& bytes) {
  if (const char* dir = std::getenv("VX_RAW_FIXTURE_DIR")) {
    std::ofstream out(std::string(dir) + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
}

MediaReport Analyse(const std::string& name, const ByteVector& bytes) {
  WriteForCrossCheck(name, bytes);
  MemorySource source(bytes);
  return AnalyseSource(source);
}

// Every stream with every field it holds: a catalogue field not listed must be absent.
void ExpectStreams(const MediaReport& report, const std::vector<GoldenStream>& streams, const std::string& name) {
  std::map<Kind, std::size_t> counts;
  for (const GoldenStream& stream : streams) {
    const std::size_t number = stream.kind == Kind::General ? 0 : counts[stream.kind]++;
    for (const FieldInfo& field : CatalogueSection(stream.kind).fields) {
      if (IsAnalyserField(stream.kind, field.name)) continue;
      const auto found = stream.fields.find(field.name);
      EXPECT_EQ(FieldOf(report, stream.kind, number, field.name),
                found == stream.fields.end() ? std::string() : found->second)
          << name << ": " << CatalogueSection(stream.kind).name << " " << number << " " << field.name;
    }
  }
  EXPECT_EQ(report.Count(Kind::Image), counts[Kind::Image]) << name << ": image streams";
}

FieldMap NikonGeneral(const char* format) {
  return {{"Format", format},
          {"EncodedDate", "2004-06-09 16:02:35"},
          {"RecordingDevice", "NIKON CORPORATION NIKON D70"}};
}

// A NEF as Nikon's cameras lay it out: IFD0 a small RGB thumbnail, its SubIFDs a JPEG preview
// and the full-resolution raw image (NewSubfileType 0, colour filter array).
ByteVector Nef(TiffBuilder::Type subIfdType = TiffBuilder::kLong) {
  TiffBuilder tiff;
  const int ifd0 = tiff.Directory(), preview = tiff.Directory(), raw = tiff.Directory(), exif = tiff.Directory(),
            gps = tiff.Directory();
  tiff.Pointers(ifd0, kGpsPointer, {gps}, subIfdType);
  AddGps(tiff, gps);
  tiff.Number(ifd0, kNewSubfileType, 1).Number(ifd0, kImageWidth, 160).Number(ifd0, kImageLength, 106)
      .Numbers(ifd0, kBitsPerSample, TiffBuilder::kShort, {8, 8, 8}).Number(ifd0, kCompression, 1)
      .Number(ifd0, kPhotometric, 2).Ascii(ifd0, kMake, "NIKON CORPORATION").Ascii(ifd0, kModel, "NIKON D70")
      .Number(ifd0, kOrientation, 1).Number(ifd0, kSamplesPerPixel, 3)
      .Pointers(ifd0, kSubIfds, {preview, raw}, subIfdType).Pointers(ifd0, kExifPointer, {exif}, subIfdType);
  tiff.Number(preview, kNewSubfileType, 1).Number(preview, kCompression, 6)
      .Embedded(preview, kJpegOffset, kJpegLength, TinyJpeg(640, 424));
  tiff.Number(raw, kNewSubfileType, 0).Number(raw, kImageWidth, 3040).Number(raw, kImageLength, 2014)
      .Number(raw, kBitsPerSample, 12).Number(raw, kCompression, 34713).Number(raw, kPhotometric, 32803)
      .Number(raw, kSamplesPerPixel, 1);
  AddShot(tiff, exif);
  return tiff.Build();
}

const FieldMap kNefPreviews[] = {
    {{"Format", "TIFF"}, {"Width", "160"}, {"Height", "106"}, {"BitDepth", "8"}, {"Compression", "None"}},
    {{"Format", "JPEG"}, {"Width", "640"}, {"Height", "424"}, {"Compression", "JPEG (old-style)"}},
};

FieldMap NefRaw() {
  return ShotFields(With(kGpsFields, {{"Format", "NEF"},
                     {"Width", "3040"},
                     {"Height", "2014"},
                     {"BitDepth", "12"},
                     {"Compression", "Nikon NEF Compressed"},
                     {"CameraMake", "NIKON CORPORATION"},
                     {"CameraModel", "NIKON D70"},
                     {"Orientation", "Horizontal (normal)"}}));
}

TEST(CameraRawTiff, NefTakesTheRawSubIfdsSizeAndListsItsPreviews) {
  const MediaReport report = Analyse("nef.nef", Nef());
  ExpectStreams(report, {{Kind::General, With(NikonGeneral("NEF"), {{"Location", kGpsFields.at("Location")}})}, {Kind::Image, NefRaw()}, {Kind::Image, kNefPreviews[0]}, {Kind::Image, kNefPreviews[1]}}, "nef");
}

// Sub-directory pointers written as SHORT or as signed LONG are followed as LONG ones.
TEST(CameraRawTiff, SubDirectoryPointersOfAnyIntegerType) {
  for (const TiffBuilder::Type type : {TiffBuilder::kShort, TiffBuilder::kSLong}) {
    const MediaReport report = Analyse("nef-pointers.nef", Nef(type));
    ExpectStreams(report, {{Kind::General, With(NikonGeneral("NEF"), {{"Location", kGpsFields.at("Location")}})}, {Kind::Image, NefRaw()}, {Kind::Image, kNefPreviews[0]}, {Kind::Image, kNefPreviews[1]}},
                  "pointer type " + std::to_string(type));
  }
}

// A DNG, big-endian: IFD0 an 8x8 thumbnail with DNGVersion, the raw image a SubIFD.
TEST(CameraRawTiff, DngIsToldByItsVersionTag) {
  TiffBuilder tiff(true);
  const int ifd0 = tiff.Directory(), raw = tiff.Directory(), preview = tiff.Directory(), exif = tiff.Directory();
  tiff.Number(ifd0, kNewSubfileType, 1).Number(ifd0, kImageWidth, 8).Number(ifd0, kImageLength, 8)
      .Number(ifd0, kBitsPerSample, 8).Number(ifd0, kCompression, 1).Number(ifd0, kPhotometric, 2)
      .Ascii(ifd0, kMake, "Canon").Ascii(ifd0, kModel, "Canon EOS 350D DIGITAL")
      .Numbers(ifd0, kDngVersion, TiffBuilder::kByte, {1, 4, 0, 0})
      .Pointers(ifd0, kSubIfds, {raw, preview}).Pointers(ifd0, kExifPointer, {exif});
  tiff.Number(raw, kNewSubfileType, 0).Number(raw, kImageWidth, 3516).Number(raw, kImageLength, 2328)
      .Number(raw, kBitsPerSample, 16).Number(raw, kCompression, 7).Number(raw, kPhotometric, 32803);
  tiff.Number(preview, kNewSubfileType, 1).Number(preview, kImageWidth, 1024).Number(preview, kImageLength, 683)
      .Number(preview, kBitsPerSample, 8).Number(preview, kCompression, 7).Number(preview, kPhotometric, 6);
  AddShot(tiff, exif);
  const MediaReport report = Analyse("dng.dng", tiff.Build());
  ExpectStreams(report,
                {{Kind::General, {{"Format", "DNG"}, {"EncodedDate", "2004-06-09 16:02:35"}, {"RecordingDevice", "Canon EOS 350D DIGITAL"}}},
                 {Kind::Image, ShotFields({{"Format", "DNG"}, {"Width", "3516"}, {"Height", "2328"}, {"BitDepth", "16"}, {"Compression", "JPEG"},
                                           {"CameraMake", "Canon"}, {"CameraModel", "Canon EOS 350D DIGITAL"}})},
                 {Kind::Image, {{"Format", "TIFF"}, {"Width", "8"}, {"Height", "8"}, {"BitDepth", "8"}, {"Compression", "None"}}},
                 {Kind::Image, {{"Format", "JPEG"}, {"Width", "1024"}, {"Height", "683"}, {"BitDepth", "8"}, {"Compression", "JPEG"}}}},
                "dng");
}

// A CR2: "CR" after the header; IFD0 a JPEG preview, IFD1 a thumbnail, IFD2 an RGB image, IFD3 the
// raw image, which states no size: the Exif directory's pixel dimensions give it.
TEST(CameraRawTiff, Cr2TakesItsSizeFromExif) {
  TiffBuilder tiff;
  const int ifd0 = tiff.Directory(), ifd1 = tiff.Directory(), ifd2 = tiff.Directory(), ifd3 = tiff.Directory(), exif = tiff.Directory();
  tiff.Number(ifd0, kImageWidth, 1536).Number(ifd0, kImageLength, 1024).Numbers(ifd0, kBitsPerSample, TiffBuilder::kShort, {8, 8, 8})
      .Number(ifd0, kCompression, 6).Ascii(ifd0, kMake, "Canon").Ascii(ifd0, kModel, "Canon EOS 350D DIGITAL")
      .Pointers(ifd0, kExifPointer, {exif});
  tiff.Number(ifd1, kCompression, 6).Embedded(ifd1, kJpegOffset, kJpegLength, TinyJpeg(160, 120));
  tiff.Number(ifd2, kImageWidth, 384).Number(ifd2, kImageLength, 256).Numbers(ifd2, kBitsPerSample, TiffBuilder::kShort, {8, 8, 8})
      .Number(ifd2, kCompression, 1).Number(ifd2, kPhotometric, 2);
  tiff.Number(ifd3, kCompression, 6);
  tiff.Chain(ifd0, ifd1);
  tiff.Chain(ifd1, ifd2);
  tiff.Chain(ifd2, ifd3);
  AddShot(tiff, exif);
  tiff.Number(exif, kExifImageWidth, 3456).Number(exif, kExifImageHeight, 2304);
  const MediaReport report = Analyse("cr2.cr2", tiff.Build({}, Bytes2().Text("CR").Put(2, 1).Put(0, 1).Put(0, 4).Out()));
  ExpectStreams(report,
                {{Kind::General, {{"Format", "CR2"}, {"EncodedDate", "2004-06-09 16:02:35"}, {"RecordingDevice", "Canon EOS 350D DIGITAL"}}},
                 {Kind::Image, ShotFields({{"Format", "CR2"}, {"Width", "3456"}, {"Height", "2304"}, {"Compression", "JPEG (old-style)"},
                                           {"CameraMake", "Canon"}, {"CameraModel", "Canon EOS 350D DIGITAL"}})},
                 {Kind::Image, {{"Format", "JPEG"}, {"Width", "1536"}, {"Height", "1024"}, {"BitDepth", "8"}, {"Compression", "JPEG (old-style)"}}},
                 {Kind::Image, {{"Format", "JPEG"}, {"Width", "160"}, {"Height", "120"}, {"Compression", "JPEG (old-style)"}}},
                 {Kind::Image, {{"Format", "TIFF"}, {"Width", "384"}, {"Height", "256"}, {"BitDepth", "8"}, {"Compression", "None"}}}},
                "cr2");
}

// Panasonic's "IIU" header: the raw image is IFD0, its size the sensor's less the borders; the
// Exif tags an editor left in IFD0 are read there.
TEST(CameraRawTiff, Rw2TakesItsSizeFromTheSensorBorders) {
  for (const char* make : {"Panasonic", "LEICA"}) {
    TiffBuilder tiff;
    const int ifd0 = tiff.Directory();
    tiff.Number(ifd0, 2, 3724).Number(ifd0, 3, 2754).Number(ifd0, 4, 6).Number(ifd0, 5, 8).Number(ifd0, 6, 2742).Number(ifd0, 7, 3656)
        .Number(ifd0, kBitsPerSample, 12).Number(ifd0, kCompression, 34316).Ascii(ifd0, kMake, make).Ascii(ifd0, kModel, "DMC-LX3");
    AddShot(tiff, ifd0);
    const std::string format = std::string(make) == "LEICA" ? "RWL" : "RW2";
    const MediaReport report = Analyse("rw2." + format, tiff.Build(std::string_view("IIU\0", 4)));
    ExpectStreams(report,
                  {{Kind::General, {{"Format", format}, {"EncodedDate", "2004-06-09 16:02:35"}, {"RecordingDevice", std::string(make) + " DMC-LX3"}}},
                   {Kind::Image, ShotFields({{"Format", format}, {"Width", "3648"}, {"Height", "2736"}, {"BitDepth", "12"}, {"Compression", "Panasonic RAW 1"},
                                             {"CameraMake", make}, {"CameraModel", "DMC-LX3"}})}},
                  format);
  }
}

// Files whose type only the make tells, given sensor data; a camera's plain TIFF stays a TIFF.
TEST(CameraRawTiff, TypeByMakeForSensorData) {
  const struct {
    const char* make;
    const char* model;
    std::uint16_t photometric;
    const char* format;
  } cases[] = {
      {"SONY", "DSLR-A100", 32803, "ARW"}, {"SONY", "DSC-R1", 32803, "SR2"},
      {"PENTAX Corporation", "PENTAX K10D", 32803, "PEF"}, {"SEIKO EPSON CORP.", "R-D1", 32803, "ERF"},
      {"Hasselblad", "H3D", 32803, "3FR"}, {"Leaf", "Aptus 75", 32803, "MOS"},
      {"SAMSUNG", "GX10", 32803, "SRW"}, {"Mamiya", "ZD", 32803, "MEF"},
      {"OLYMPUS IMAGING CORP.", "E-M5", 32803, "ORF"}, {"EASTMAN KODAK COMPANY", "DCS Pro 14N", 32803, "DCR"},
      {"EASTMAN KODAK COMPANY", "EasyShare Z980", 32803, "KDC"},
      {"NIKON CORPORATION", "NIKON D70", 2, "TIFF"},  // RGB: a plain TIFF
  };
  for (const auto& c : cases) {
    TiffBuilder tiff;
    const int ifd0 = tiff.Directory();
    tiff.Number(ifd0, kImageWidth, 4000).Number(ifd0, kImageLength, 3000).Number(ifd0, kBitsPerSample, c.photometric == 2 ? 8 : 12)
        .Number(ifd0, kCompression, 1).Number(ifd0, kPhotometric, c.photometric).Ascii(ifd0, kMake, c.make).Ascii(ifd0, kModel, c.model);
    const MediaReport report = Analyse(std::string("bymake.") + c.format, tiff.Build());
    EXPECT_EQ(FieldOf(report, Kind::General, 0, "Format"), c.format) << c.make << " " << c.model;
    EXPECT_EQ(FieldOf(report, Kind::Image, 0, "Width"), "4000") << c.format;
    EXPECT_EQ(FieldOf(report, Kind::Image, 0, "CameraModel"), c.model) << c.format;
  }
}

// Olympus' "IIRO" and "MMOR" headers are raw files whatever the make.
TEST(CameraRawTiff, OrfHeaders) {
  for (const bool bigEndian : {false, true}) {
    TiffBuilder tiff(bigEndian);
    const int ifd0 = tiff.Directory();
    tiff.Number(ifd0, kImageWidth, 3720).Number(ifd0, kImageLength, 2800).Number(ifd0, kBitsPerSample, 16).Number(ifd0, kCompression, 1)
        .Ascii(ifd0, kMake, "OLYMPUS CORPORATION").Ascii(ifd0, kModel, "E-1");
    const MediaReport report = Analyse("orf.orf", tiff.Build(bigEndian ? "MMOR" : "IIRO"));
    EXPECT_EQ(FieldOf(report, Kind::General, 0, "Format"), "ORF");
    EXPECT_EQ(FieldOf(report, Kind::Image, 0, "Width"), "3720");
    EXPECT_EQ(FieldOf(report, Kind::Image, 0, "CameraModel"), "E-1");
  }
}

// A SubIFD pointing back to IFD0 and the chain looping to itself: each directory is read once.
TEST(CameraRawTiff, LoopingDirectoriesAreReadOnce) {
  TiffBuilder tiff;
  const int ifd0 = tiff.Directory(), raw = tiff.Directory(), exif = tiff.Directory();
  tiff.Number(ifd0, kNewSubfileType, 1).Number(ifd0, kImageWidth, 160).Number(ifd0, kImageLength, 106)
      .Ascii(ifd0, kMake, "NIKON CORPORATION").Ascii(ifd0, kModel, "NIKON D70").Pointers(ifd0, kSubIfds, {raw})
      .Pointers(ifd0, kExifPointer, {exif});
  tiff.Number(raw, kImageWidth, 3040).Number(raw, kImageLength, 2014).Number(raw, kPhotometric, 32803)
      .Pointers(raw, kSubIfds, {ifd0, raw});
  AddShot(tiff, exif);
  tiff.Chain(ifd0, ifd0);
  tiff.Chain(raw, ifd0);
  const MediaReport report = Analyse("loop.nef", tiff.Build());
  EXPECT_EQ(FieldOf(report, Kind::General, 0, "Format"), "NEF");
  EXPECT_EQ(FieldOf(report, Kind::Image, 0, "Width"), "3040");
  EXPECT_EQ(FieldOf(report, Kind::Image, 0, "ISO"), "200");
  EXPECT_EQ(report.Count(Kind::Image), 2u);
}

}  // namespace
}  // namespace vxa::test
