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
  // Byte order is fixed when the builder is made and applies to every later Put. The default is
  // little-endian.
  explicit Bytes2(bool bigEndian = false) : bigEndian_(bigEndian) {}
  // Writes the low `bytes` bytes of value. Big-endian writes the most significant byte first. For
  // example, Put(0x1234, 2) gives 12 34 big-endian and 34 12 little-endian.
  Bytes2& Put(std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
      const int shift = 8 * (bigEndian_ ? bytes - 1 - i : i);
      // Widths past eight bytes would need shifts of 64 or more, which is undefined for a 64-bit
      // value. Those bytes are written as zero instead. For example, Put(0, 16) in the CRAW entry
      // gives 16 zero bytes. Big-endian Put(1, 12) writes four leading zeros before the eight
      // value bytes.
      out_.push_back(shift < 64 ? static_cast<std::uint8_t>(value >> shift) : 0);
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
  // Pads with zeros up to an absolute size counted from the builder's start, so later fields land
  // at fixed offsets. It never shrinks: a buffer already past `size` is left as it is.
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
  // JPEG markers and segment lengths are big-endian, so this builder is too.
  Bytes2 jpeg(true);
  jpeg.Put(0xFFD8, 2);
  // The APP1 length counts its own 2 bytes, the 6 bytes of "Exif\0\0" and the TIFF block. A
  // 100-byte EXIF block therefore gives 108.
  if (!exif.empty())
    jpeg.Put(0xFFE1, 2).Put(exif.size() + 8, 2).Text(std::string_view("Exif\0\0", 6)).Append(exif);
  // Baseline SOF0 segment. Its length of 11 is 2 (length) + 1 (precision 8) + 2 (height) + 2
  // (width) + 1 (one component) + 3 (id, sampling 0x11, table 0). Height comes before width, as
  // the frame header orders them.
  jpeg.Put(0xFFC0, 2)
      .Put(11, 2)
      .Put(8, 1)
      .Put(height, 2)
      .Put(width, 2)
      .Put(1, 1)
      .Put(0x01, 1)
      .Put(0x11, 1)
      .Put(0, 1);
  // No scan data: the end-of-image marker follows the frame header directly, so the size is all a
  // reader can take from this JPEG.
  jpeg.Put(0xFFD9, 2);
  return jpeg.Out();
}

// TIFF structures: directories of entries, values placed after them, pointers between
// directories resolved when the file is built.
class TiffBuilder {
 public:
  // The field type codes as the TIFF specification numbers them. Only these seven are written
  // here.
  enum Type : std::uint16_t {
    kByte = 1,
    kAscii = 2,
    kShort = 3,
    kLong = 4,
    kRational = 5,
    kUndefined = 7,
    kSLong = 9
  };

  // The byte order picks "II" or "MM" for the default header and encodes every entry, value and
  // offset the builder writes.
  explicit TiffBuilder(bool bigEndian = false) : bigEndian_(bigEndian) {}

  // Returns the new directory's index. Directories are laid out in creation order, so the first
  // one made is IFD0, the one the header points to. Pointers, Chain and every adder refer to
  // directories by this index.
  int Directory() {
    directories_.emplace_back();
    return static_cast<int>(directories_.size()) - 1;
  }
  // Values are encoded now, in the builder's byte order: 2 bytes each for SHORT, 1 for BYTE and 4
  // for any other type. The count is the number of values. Whether the bytes go inline or after
  // the directories is decided only in Build.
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
    // Chooses SHORT unless the value exceeds 65535, then LONG. For example, 34713 (NEF
    // compression) stays SHORT, while 70000 would become LONG.
    return Numbers(dir, tag, value > 0xFFFF ? kLong : kShort, {value});
  }
  TiffBuilder& Rational(int dir, std::uint16_t tag, std::uint32_t numerator,
                        std::uint32_t denominator) {
    // One rational is 8 bytes, numerator then denominator, so Build always places it after the
    // directories.
    Entry entry{
        tag, kRational, 1, Bytes2(bigEndian_).Put(numerator, 4).Put(denominator, 4).Out(), {}};
    directories_[dir].push_back(entry);
    return *this;
  }
  TiffBuilder& Rationals(int dir, std::uint16_t tag,
                         std::vector<std::pair<std::uint32_t, std::uint32_t>> values) {
    // The count is the number of pairs. Three GPS degree, minute and second rationals make 24
    // bytes, placed out of line.
    Bytes2 data(bigEndian_);
    for (const auto& [numerator, denominator] : values) data.Put(numerator, 4).Put(denominator, 4);
    directories_[dir].push_back(
        {tag, kRational, static_cast<std::uint32_t>(values.size()), data.Out(), {}});
    return *this;
  }
  TiffBuilder& Ascii(int dir, std::uint16_t tag, const std::string& text) {
    ByteVector data(text.begin(), text.end());
    // The terminating NUL is written and counted. "N" has count 2 and fits inline. "NIKON
    // CORPORATION" has count 18 and goes after the directories.
    data.push_back(0);
    directories_[dir].push_back({tag, kAscii, static_cast<std::uint32_t>(data.size()), data, {}});
    return *this;
  }
  TiffBuilder& Blob(int dir, std::uint16_t tag, const ByteVector& data) {
    directories_[dir].push_back(
        {tag, kUndefined, static_cast<std::uint32_t>(data.size()), data, {}});
    return *this;
  }
  // An entry pointing to other directories (SubIFDs, Exif, GPS), of `type`.
  TiffBuilder& Pointers(int dir, std::uint16_t tag, std::vector<int> targets, Type type = kLong) {
    // Only the target directories' indices are stored, with no data. Build turns each into that
    // directory's file offset, 2 bytes each for SHORT and 4 for any other type.
    directories_[dir].push_back(
        {tag, type, static_cast<std::uint32_t>(targets.size()), {}, targets});
    return *this;
  }
  // Data placed in the file; the entry at `offsetTag` gives where, `lengthTag` how long.
  TiffBuilder& Embedded(int dir, std::uint16_t offsetTag, std::uint16_t lengthTag,
                        const ByteVector& data) {
    // The data is queued for placement after all values. The offset entry is a LONG holding a zero
    // placeholder, which Build replaces by matching (dir, offsetTag). The length entry goes
    // through Number, so it is SHORT or LONG by the data's size.
    placed_.push_back({dir, offsetTag, data});
    directories_[dir].push_back({offsetTag, kLong, 1, Bytes2(bigEndian_).Put(0, 4).Out(), {}});
    return Number(dir, lengthTag, data.size());
  }
  // Sets the directory's next-IFD pointer. An unchained directory ends with 0. Chaining a
  // directory to itself is allowed, and the loop test relies on this.
  void Chain(int dir, int next) { next_[dir] = next; }

  // The file: `header` (byte order, magic), the first directory's offset, `extra` header bytes
  // (CR2's "CR\2\0"), then the directories in their order and the values.
  ByteVector Build(std::string_view header = {}, const ByteVector& extra = {}) const {
    // The header is 2 bytes of byte order, 2 of magic and 4 of first offset, then `extra`. A
    // custom `header` must be exactly 4 bytes, or every offset computed below is wrong.
    const std::size_t headerSize = 8 + extra.size();
    std::vector<std::size_t> offsets;
    std::size_t position = headerSize;
    // Each directory takes a 2-byte count, 12 bytes per entry and a 4-byte next pointer. With no
    // extra, a 3-entry IFD0 at 8 takes 2 + 36 + 4 = 42 bytes, so the next directory starts at 50.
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
        // The value's size is its encoded bytes, or for a pointer entry the target count times 2
        // (SHORT) or 4. Anything of 4 bytes or fewer stays inline in the entry.
        const std::size_t size =
            entry.targets.empty() ? entry.data.size() : entry.targets.size() * PointerSize(entry);
        if (size <= 4) continue;
        // Keyed by (directory, entry index), not tag, so two entries with the same tag in one
        // directory each get their own offset.
        valueOffsets[{static_cast<int>(d), e}] = position + values.Size();
        if (entry.targets.empty())
          values.Append(entry.data);
        else
          for (const int target : entry.targets) values.Put(offsets[target], PointerSize(entry));
        // Odd-length values get one pad byte so the next value starts on an even offset, as TIFF
        // requires word-aligned offsets.
        if (values.Size() % 2) values.Put(0, 1);
      }
    // Embedded blobs follow all out-of-line values without padding. They are keyed by (directory,
    // offset tag), the key Build uses to patch the offset entry.
    std::map<std::pair<int, std::uint16_t>, std::size_t> blobOffsets;
    for (const Placed& blob : placed_) {
      blobOffsets[{blob.dir, blob.tag}] = position + values.Size();
      values.Append(blob.data);
    }

    Bytes2 file(bigEndian_);
    // The default header is the byte-order mark plus magic 42. A given header replaces both, as
    // "IIU\0", "IIRO" and "MMOR" do.
    if (header.empty())
      file.Text(bigEndian_ ? "MM" : "II").Put(42, 2);
    else
      file.Text(header);
    // An empty builder writes 0 as the first offset. `extra` sits between this offset and IFD0,
    // which is why headerSize counted it.
    file.Put(directories_.empty() ? 0 : offsets[0], 4).Append(extra);
    for (std::size_t d = 0; d < directories_.size(); ++d) {
      const auto& entries = directories_[d];
      file.Put(entries.size(), 2);
      for (std::size_t e = 0; e < entries.size(); ++e) {
        const Entry& entry = entries[e];
        file.Put(entry.tag, 2).Put(entry.type, 2).Put(entry.count, 4);
        const auto outside = valueOffsets.find({static_cast<int>(d), e});
        const auto blob = blobOffsets.find({static_cast<int>(d), entry.tag});
        // The blob check comes first. An Embedded offset entry holds 4 placeholder bytes and so
        // never reaches the out-of-line map; without this branch it would be written as the
        // placeholder 0.
        if (blob != blobOffsets.end()) {
          file.Put(blob->second, 4);
        } else if (outside != valueOffsets.end()) {
          file.Put(outside->second, 4);
        } else if (!entry.targets.empty()) {
          for (const int target : entry.targets) file.Put(offsets[target], PointerSize(entry));
          if (entry.targets.size() * PointerSize(entry) == 2) file.Put(0, 2);
        } else {
          // Inline values are left-justified and zero-padded to 4 bytes. For example, SHORT 3040
          // little-endian becomes E0 0B 00 00.
          ByteVector inline4 = entry.data;
          inline4.resize(4, 0);
          file.Append(inline4);
        }
      }
      const auto next = next_.find(static_cast<int>(d));
      file.Put(next == next_.end() ? 0 : offsets[next->second], 4);
    }
    // When the last directory is written, the file's length equals `position` from the first pass,
    // so the out-of-line and blob offsets computed there are exact.
    file.Append(values.Out());
    return file.Out();
  }

 private:
  // One directory entry. `data` holds already-encoded values and is empty for pointer entries.
  // `targets` is non-empty only for pointer entries.
  struct Entry {
    std::uint16_t tag;
    std::uint16_t type;
    std::uint32_t count;
    ByteVector data;
    std::vector<int> targets;
  };
  // SHORT pointers take 2 bytes. Every other pointer type, LONG and SLONG alike, takes 4.
  static int PointerSize(const Entry& entry) { return entry.type == kShort ? 2 : 4; }
  struct Placed {
    int dir;
    std::uint16_t tag;
    ByteVector data;
  };
  bool bigEndian_;
  // Indexed by the ids that Directory returns. The order here is also the order in the file.
  std::vector<std::vector<Entry>> directories_;
  // Maps a directory to the one its next pointer names. A directory absent from the map gets 0.
  std::map<int, int> next_;
  std::vector<Placed> placed_;
};

// Tag numbers of TIFF, Exif and DNG as their specifications assign them. Each is named where it is
// used so the builders read as the layouts do.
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
  // 1/20 s is reported as 0.05, 35/10 as 3.5 and the date with dashes, as ShotFields expects.
  // Exposure, aperture and focal length are rationals, so they go out of line.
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

// The expected fields for AddGps. Location packs signed latitude, signed longitude with three
// integer digits, and altitude.
const FieldMap kGpsFields = {{"GPSLatitude", "48.8583333"},
                             {"GPSLongitude", "-2.29"},
                             {"GPSAltitude", "35"},
                             {"Location", "+48.858333-002.290000+35.000/"}};

// The fields AddShot produces, as expected on the raw image stream, combined with `more`.
FieldMap ShotFields(const FieldMap& more = {}) {
  return With({{"ExposureTime", "0.05"},
               {"FNumber", "3.5"},
               {"ISO", "200"},
               {"DateTaken", "2004-06-09 16:02:35"},
               {"FocalLength", "18"},
               {"LensModel", "18-70mm f/3.5-4.5"}},
              more);
}

// Writes only when the environment variable names a folder. The stream's state isn't checked, so
// the test's outcome never depends on the write.
void WriteForCrossCheck(const std::string& name, const ByteVector& bytes) {
  if (const char* dir = std::getenv("VX_RAW_FIXTURE_DIR")) {
    std::ofstream out(std::string(dir) + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
}

// The name only chooses the cross-check file. The analysis sees the bytes alone, so the extension
// plays no part in detection.
MediaReport Analyse(const std::string& name, const ByteVector& bytes) {
  WriteForCrossCheck(name, bytes);
  return AnalyseBytes(bytes);
}

// Every stream with every field it holds, the case named in the failures.
void ExpectStreams(const MediaReport& report, const std::vector<GoldenStream>& streams,
                   const std::string& name) {
  // Adds the case's name to every failure ExpectReport raises inside this scope.
  SCOPED_TRACE(name);
  ExpectReport(report, streams);
}

// RecordingDevice is expected as make, a space, then model.
FieldMap NikonGeneral(const char* format) {
  return {{"Format", format},
          {"EncodedDate", "2004-06-09 16:02:35"},
          {"RecordingDevice", "NIKON CORPORATION NIKON D70"}};
}

// A NEF as Nikon's cameras lay it out: IFD0 a small RGB thumbnail, its SubIFDs a JPEG preview
// and the full-resolution raw image (NewSubfileType 0, colour filter array).
ByteVector Nef(TiffBuilder::Type subIfdType = TiffBuilder::kLong) {
  // The order of creation is the order in the file: IFD0, the JPEG preview, the raw image, Exif,
  // GPS.
  TiffBuilder tiff;
  const int ifd0 = tiff.Directory(), preview = tiff.Directory(), raw = tiff.Directory(),
            exif = tiff.Directory(), gps = tiff.Directory();
  // The GPS pointer uses the same integer type as the SubIFD pointers, so the SHORT and SLONG
  // cases cover it too.
  tiff.Pointers(ifd0, kGpsPointer, {gps}, subIfdType);
  AddGps(tiff, gps);
  // NewSubfileType 1 marks a reduced-resolution image. IFD0 is the 160x106 RGB thumbnail, listed
  // after the raw image in the report.
  tiff.Number(ifd0, kNewSubfileType, 1)
      .Number(ifd0, kImageWidth, 160)
      .Number(ifd0, kImageLength, 106)
      .Numbers(ifd0, kBitsPerSample, TiffBuilder::kShort, {8, 8, 8})
      .Number(ifd0, kCompression, 1)
      .Number(ifd0, kPhotometric, 2)
      .Ascii(ifd0, kMake, "NIKON CORPORATION")
      .Ascii(ifd0, kModel, "NIKON D70")
      .Number(ifd0, kOrientation, 1)
      .Number(ifd0, kSamplesPerPixel, 3)
      .Pointers(ifd0, kSubIfds, {preview, raw}, subIfdType)
      .Pointers(ifd0, kExifPointer, {exif}, subIfdType);
  // The preview has no width or length tags. Its 640x424 comes from the embedded JPEG's frame
  // header, found through the JPEG offset and length entries.
  tiff.Number(preview, kNewSubfileType, 1)
      .Number(preview, kCompression, 6)
      .Embedded(preview, kJpegOffset, kJpegLength, TinyJpeg(640, 424));
  // NewSubfileType 0 with photometric 32803 (colour filter array) marks the full-resolution raw
  // image. Its compression 34713 is expected as "Nikon NEF Compressed".
  tiff.Number(raw, kNewSubfileType, 0)
      .Number(raw, kImageWidth, 3040)
      .Number(raw, kImageLength, 2014)
      .Number(raw, kBitsPerSample, 12)
      .Number(raw, kCompression, 34713)
      .Number(raw, kPhotometric, 32803)
      .Number(raw, kSamplesPerPixel, 1);
  AddShot(tiff, exif);
  return tiff.Build();
}

// The two previews in directory order: IFD0's thumbnail, then the SubIFD JPEG. Compression 6 is
// named "JPEG (old-style)".
const FieldMap kNefPreviews[] = {
    {{"Format", "TIFF"},
     {"Width", "160"},
     {"Height", "106"},
     {"BitDepth", "8"},
     {"Compression", "None"}},
    {{"Format", "JPEG"}, {"Width", "640"}, {"Height", "424"}, {"Compression", "JPEG (old-style)"}},
};

// The raw stream carries the shot, the GPS and IFD0's camera fields. Orientation 1 is expected as
// "Horizontal (normal)".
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

// The raw stream comes first, then the previews in the order their directories sit in the file.
TEST(CameraRawTiff, NefTakesTheRawSubIfdsSizeAndListsItsPreviews) {
  const MediaReport report = Analyse("nef.nef", Nef());
  ExpectStreams(
      report,
      {{Kind::General, With(NikonGeneral("NEF"), {{"Location", kGpsFields.at("Location")}})},
       {Kind::Image, NefRaw()},
       {Kind::Image, kNefPreviews[0]},
       {Kind::Image, kNefPreviews[1]}},
      "nef");
}

// Sub-directory pointers written as SHORT or as signed LONG are followed as LONG ones.
TEST(CameraRawTiff, SubDirectoryPointersOfAnyIntegerType) {
  // With kShort, the two SubIFD targets fill the 4-byte field exactly and the single pointers are
  // padded. kSLong is laid out like LONG. Both must give the same report as the LONG file.
  for (const TiffBuilder::Type type : {TiffBuilder::kShort, TiffBuilder::kSLong}) {
    const MediaReport report = Analyse("nef-pointers.nef", Nef(type));
    ExpectStreams(
        report,
        {{Kind::General, With(NikonGeneral("NEF"), {{"Location", kGpsFields.at("Location")}})},
         {Kind::Image, NefRaw()},
         {Kind::Image, kNefPreviews[0]},
         {Kind::Image, kNefPreviews[1]}},
        "pointer type " + std::to_string(type));
  }
}

// A DNG, big-endian: IFD0 an 8x8 thumbnail with DNGVersion, the raw image a SubIFD.
TEST(CameraRawTiff, DngIsToldByItsVersionTag) {
  // Big-endian, so the header is "MM" and every value is written most significant byte first.
  TiffBuilder tiff(true);
  const int ifd0 = tiff.Directory(), raw = tiff.Directory(), preview = tiff.Directory(),
            exif = tiff.Directory();
  tiff.Number(ifd0, kNewSubfileType, 1)
      .Number(ifd0, kImageWidth, 8)
      .Number(ifd0, kImageLength, 8)
      .Number(ifd0, kBitsPerSample, 8)
      .Number(ifd0, kCompression, 1)
      .Number(ifd0, kPhotometric, 2)
      .Ascii(ifd0, kMake, "Canon")
      .Ascii(ifd0, kModel, "Canon EOS 350D DIGITAL")
      .Numbers(ifd0, kDngVersion, TiffBuilder::kByte, {1, 4, 0, 0})
      .Pointers(ifd0, kSubIfds, {raw, preview})
      .Pointers(ifd0, kExifPointer, {exif});
  // Compression 7 on colour filter array data is expected as plain "JPEG".
  tiff.Number(raw, kNewSubfileType, 0)
      .Number(raw, kImageWidth, 3516)
      .Number(raw, kImageLength, 2328)
      .Number(raw, kBitsPerSample, 16)
      .Number(raw, kCompression, 7)
      .Number(raw, kPhotometric, 32803);
  // Photometric 6 is YCbCr. With compression 7 this preview is reported as a JPEG whose 1024x683
  // and bit depth come from its tags, since no JPEG data is embedded.
  tiff.Number(preview, kNewSubfileType, 1)
      .Number(preview, kImageWidth, 1024)
      .Number(preview, kImageLength, 683)
      .Number(preview, kBitsPerSample, 8)
      .Number(preview, kCompression, 7)
      .Number(preview, kPhotometric, 6);
  AddShot(tiff, exif);
  // Expected order: the raw SubIFD first, then IFD0's thumbnail, then the second SubIFD's preview.
  const MediaReport report = Analyse("dng.dng", tiff.Build());
  ExpectStreams(report,
                {{Kind::General,
                  {{"Format", "DNG"},
                   {"EncodedDate", "2004-06-09 16:02:35"},
                   {"RecordingDevice", "Canon EOS 350D DIGITAL"}}},
                 {Kind::Image, ShotFields({{"Format", "DNG"},
                                           {"Width", "3516"},
                                           {"Height", "2328"},
                                           {"BitDepth", "16"},
                                           {"Compression", "JPEG"},
                                           {"CameraMake", "Canon"},
                                           {"CameraModel", "Canon EOS 350D DIGITAL"}})},
                 {Kind::Image,
                  {{"Format", "TIFF"},
                   {"Width", "8"},
                   {"Height", "8"},
                   {"BitDepth", "8"},
                   {"Compression", "None"}}},
                 {Kind::Image,
                  {{"Format", "JPEG"},
                   {"Width", "1024"},
                   {"Height", "683"},
                   {"BitDepth", "8"},
                   {"Compression", "JPEG"}}}},
                "dng");
}

// A CR2: "CR" after the header; IFD0 a JPEG preview, IFD1 a thumbnail, IFD2 an RGB image, IFD3 the
// raw image, which states no size: the Exif directory's pixel dimensions give it.
TEST(CameraRawTiff, Cr2TakesItsSizeFromExif) {
  TiffBuilder tiff;
  const int ifd0 = tiff.Directory(), ifd1 = tiff.Directory(), ifd2 = tiff.Directory(),
            ifd3 = tiff.Directory(), exif = tiff.Directory();
  // IFD0 has its own size tags and compression 6, so it is reported as a 1536x1024 JPEG from the
  // tags.
  tiff.Number(ifd0, kImageWidth, 1536)
      .Number(ifd0, kImageLength, 1024)
      .Numbers(ifd0, kBitsPerSample, TiffBuilder::kShort, {8, 8, 8})
      .Number(ifd0, kCompression, 6)
      .Ascii(ifd0, kMake, "Canon")
      .Ascii(ifd0, kModel, "Canon EOS 350D DIGITAL")
      .Pointers(ifd0, kExifPointer, {exif});
  // IFD1 has no size tags. Its 160x120 comes from the embedded JPEG.
  tiff.Number(ifd1, kCompression, 6).Embedded(ifd1, kJpegOffset, kJpegLength, TinyJpeg(160, 120));
  tiff.Number(ifd2, kImageWidth, 384)
      .Number(ifd2, kImageLength, 256)
      .Numbers(ifd2, kBitsPerSample, TiffBuilder::kShort, {8, 8, 8})
      .Number(ifd2, kCompression, 1)
      .Number(ifd2, kPhotometric, 2);
  // IFD3 holds only a compression, so its size must come from the Exif directory's 3456x2304 added
  // below.
  tiff.Number(ifd3, kCompression, 6);
  // The chain IFD0 → IFD1 → IFD2 → IFD3 is how the reader reaches each directory after IFD0. IFD3,
  // unchained, ends with 0.
  tiff.Chain(ifd0, ifd1);
  tiff.Chain(ifd1, ifd2);
  tiff.Chain(ifd2, ifd3);
  AddShot(tiff, exif);
  tiff.Number(exif, kExifImageWidth, 3456).Number(exif, kExifImageHeight, 2304);
  // The 8 extra bytes are "CR", 2, 0 and a zero LONG. They push IFD0 from offset 8 to 16, and the
  // "CR" right after the header is what names the file CR2.
  const MediaReport report =
      Analyse("cr2.cr2", tiff.Build({}, Bytes2().Text("CR").Put(2, 1).Put(0, 1).Put(0, 4).Out()));
  ExpectStreams(report,
                {{Kind::General,
                  {{"Format", "CR2"},
                   {"EncodedDate", "2004-06-09 16:02:35"},
                   {"RecordingDevice", "Canon EOS 350D DIGITAL"}}},
                 {Kind::Image, ShotFields({{"Format", "CR2"},
                                           {"Width", "3456"},
                                           {"Height", "2304"},
                                           {"Compression", "JPEG (old-style)"},
                                           {"CameraMake", "Canon"},
                                           {"CameraModel", "Canon EOS 350D DIGITAL"}})},
                 {Kind::Image,
                  {{"Format", "JPEG"},
                   {"Width", "1536"},
                   {"Height", "1024"},
                   {"BitDepth", "8"},
                   {"Compression", "JPEG (old-style)"}}},
                 {Kind::Image,
                  {{"Format", "JPEG"},
                   {"Width", "160"},
                   {"Height", "120"},
                   {"Compression", "JPEG (old-style)"}}},
                 {Kind::Image,
                  {{"Format", "TIFF"},
                   {"Width", "384"},
                   {"Height", "256"},
                   {"BitDepth", "8"},
                   {"Compression", "None"}}}},
                "cr2");
}

// Panasonic's "IIU" header: the raw image is IFD0, its size the sensor's less the borders; the
// Exif tags an editor left in IFD0 are read there.
TEST(CameraRawTiff, Rw2TakesItsSizeFromTheSensorBorders) {
  // The same file under two makes: LEICA is expected as RWL, Panasonic as RW2.
  for (const char* make : {"Panasonic", "LEICA"}) {
    TiffBuilder tiff;
    const int ifd0 = tiff.Directory();
    // Panasonic's own tags: sensor size, borders, bits per sample (10), compression (11).
    tiff.Number(ifd0, 2, 3724)
        .Number(ifd0, 3, 2754)
        .Number(ifd0, 4, 6)
        .Number(ifd0, 5, 8)
        .Number(ifd0, 6, 2742)
        .Number(ifd0, 7, 3656)
        .Number(ifd0, 10, 12)
        .Number(ifd0, 11, 34316)
        .Ascii(ifd0, kMake, make)
        .Ascii(ifd0, kModel, "DMC-LX3");
    // The shot tags go straight into IFD0, with no Exif directory or pointer.
    AddShot(tiff, ifd0);
    const std::string format = std::string(make) == "LEICA" ? "RWL" : "RW2";
    // "IIU\0" is the little-endian mark with 0x55 in place of 42. At 4 bytes it keeps every offset
    // Build computes.
    const MediaReport report = Analyse("rw2." + format, tiff.Build(std::string_view("IIU\0", 4)));
    ExpectStreams(report,
                  {{Kind::General,
                    {{"Format", format},
                     {"EncodedDate", "2004-06-09 16:02:35"},
                     {"RecordingDevice", std::string(make) + " DMC-LX3"}}},
                   {Kind::Image, ShotFields({{"Format", format},
                                             {"Width", "3648"},
                                             {"Height", "2736"},
                                             {"BitDepth", "12"},
                                             {"Compression", "Panasonic RAW 1"},
                                             {"CameraMake", make},
                                             {"CameraModel", "DMC-LX3"}})}},
                  format);
  }
}

// Files whose type only the make tells, given sensor data; a camera's plain TIFF stays a TIFF.
TEST(CameraRawTiff, TypeByMakeForSensorData) {
  // Each case has colour filter array data except the last. Some makes need the model too: SONY
  // gives ARW or SR2, and Kodak gives DCR or KDC.
  const struct {
    const char* make;
    const char* model;
    std::uint16_t photometric;
    const char* format;
  } cases[] = {
      {"SONY", "DSLR-A100", 32803, "ARW"},
      {"SONY", "DSC-R1", 32803, "SR2"},
      {"PENTAX Corporation", "PENTAX K10D", 32803, "PEF"},
      {"SEIKO EPSON CORP.", "R-D1", 32803, "ERF"},
      {"Hasselblad", "H3D", 32803, "3FR"},
      {"Leaf", "Aptus 75", 32803, "MOS"},
      {"SAMSUNG", "GX10", 32803, "SRW"},
      {"Mamiya", "ZD", 32803, "MEF"},
      {"OLYMPUS IMAGING CORP.", "E-M5", 32803, "ORF"},
      {"EASTMAN KODAK COMPANY", "DCS Pro 14N", 32803, "DCR"},
      {"EASTMAN KODAK COMPANY", "EasyShare Z980", 32803, "KDC"},
      {"NIKON CORPORATION", "NIKON D70", 2, "TIFF"},  // RGB: a plain TIFF
  };
  for (const auto& c : cases) {
    TiffBuilder tiff;
    const int ifd0 = tiff.Directory();
    // 12 bits for sensor data and 8 for the RGB case, so only photometric differs in meaning
    // between the cases.
    tiff.Number(ifd0, kImageWidth, 4000)
        .Number(ifd0, kImageLength, 3000)
        .Number(ifd0, kBitsPerSample, c.photometric == 2 ? 8 : 12)
        .Number(ifd0, kCompression, 1)
        .Number(ifd0, kPhotometric, c.photometric)
        .Ascii(ifd0, kMake, c.make)
        .Ascii(ifd0, kModel, c.model);
    const MediaReport report = Analyse(std::string("bymake.") + c.format, tiff.Build());
    EXPECT_EQ(FieldOf(report, Kind::General, 0, "Format"), c.format) << c.make << " " << c.model;
    EXPECT_EQ(FieldOf(report, Kind::Image, 0, "Width"), "4000") << c.format;
    EXPECT_EQ(FieldOf(report, Kind::Image, 0, "CameraModel"), c.model) << c.format;
  }
}

// Olympus' "IIRO" and "MMOR" headers are raw files whatever the make.
TEST(CameraRawTiff, OrfHeaders) {
  // Both headers replace the TIFF magic. Each must also carry its matching byte order, since the
  // builder's values follow `bigEndian`.
  for (const bool bigEndian : {false, true}) {
    TiffBuilder tiff(bigEndian);
    const int ifd0 = tiff.Directory();
    tiff.Number(ifd0, kImageWidth, 3720)
        .Number(ifd0, kImageLength, 2800)
        .Number(ifd0, kBitsPerSample, 16)
        .Number(ifd0, kCompression, 1)
        .Ascii(ifd0, kMake, "OLYMPUS CORPORATION")
        .Ascii(ifd0, kModel, "E-1");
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
  // IFD0 is a thumbnail (NewSubfileType 1), so the raw SubIFD supplies the width.
  tiff.Number(ifd0, kNewSubfileType, 1)
      .Number(ifd0, kImageWidth, 160)
      .Number(ifd0, kImageLength, 106)
      .Ascii(ifd0, kMake, "NIKON CORPORATION")
      .Ascii(ifd0, kModel, "NIKON D70")
      .Pointers(ifd0, kSubIfds, {raw})
      .Pointers(ifd0, kExifPointer, {exif});
  // The raw directory lists IFD0 and itself as SubIFDs, two loops through sub-directory pointers.
  tiff.Number(raw, kImageWidth, 3040)
      .Number(raw, kImageLength, 2014)
      .Number(raw, kPhotometric, 32803)
      .Pointers(raw, kSubIfds, {ifd0, raw});
  AddShot(tiff, exif);
  // IFD0 chains to itself and raw chains back to IFD0, loops through next pointers as well.
  // Exactly two image streams show that each directory is read once; the Exif directory isn't an
  // image.
  tiff.Chain(ifd0, ifd0);
  tiff.Chain(raw, ifd0);
  const MediaReport report = Analyse("loop.nef", tiff.Build());
  EXPECT_EQ(FieldOf(report, Kind::General, 0, "Format"), "NEF");
  EXPECT_EQ(FieldOf(report, Kind::Image, 0, "Width"), "3040");
  EXPECT_EQ(FieldOf(report, Kind::Image, 0, "ISO"), "200");
  EXPECT_EQ(report.Count(Kind::Image), 2u);
}

// ISO base media boxes.
ByteVector Box(std::string_view type, const ByteVector& body) {
  // The 32-bit big-endian size counts the 8-byte header. For example, an empty body gives 8 and a
  // 4-byte body gives 12.
  return Bytes2(true).Put(8 + body.size(), 4).Text(type).Append(body).Out();
}
ByteVector Concat(std::initializer_list<ByteVector> parts) {
  ByteVector out;
  for (const ByteVector& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// The 16-byte extended type that opens the uuid box's body. The CMT and THMB boxes follow it
// inside that body.
constexpr std::uint8_t kCanonUuid[] = {0x85, 0xC0, 0xB6, 0x87, 0x82, 0x0F, 0x11, 0xE0,
                                       0x81, 0x11, 0xF4, 0xCE, 0x46, 0x2B, 0x6A, 0x48};

// A track whose sample entry is CRAW of that size, holding a JPEG box when it is the JPEG's.
ByteVector CrawTrack(std::uint16_t width, std::uint16_t height, bool jpeg) {
  Bytes2 entry(true);
  // A visual sample entry: 6 reserved bytes, data reference index 1, 16 pre-defined bytes, width
  // at 24 and height at 26, 72 dpi resolutions in 16.16 fixed point, 4 reserved, frame count 1, a
  // zeroed 32-byte compressor name up to 74, depth 24 and pre-defined −1. The last two shorts are
  // 3 for the JPEG track and 1 for the raw one.
  entry.Put(0, 6)
      .Put(1, 2)
      .Put(0, 16)
      .Put(width, 2)
      .Put(height, 2)
      .Put(0x00480000, 4)
      .Put(0x00480000, 4)
      .Put(0, 4)
      .Put(1, 2)
      .PadTo(74)
      .Put(24, 2)
      .Put(0xFFFF, 2)
      .Put(jpeg ? 3 : 1, 2)
      .Put(0, 2);
  // The JPEG track holds a JPEG box of 4 zero bytes; the raw track holds a CMP1 box of 52 zeros.
  const ByteVector children =
      jpeg ? Box("JPEG", Bytes2(true).Put(0, 4).Out()) : Box("CMP1", ByteVector(52, 0));
  const ByteVector craw = Box("CRAW", Concat({entry.Out(), children}));
  // stsd is a full box: version and flags 0, then an entry count of 1 before its one CRAW entry.
  const ByteVector stsd = Box("stsd", Concat({Bytes2(true).Put(0, 4).Put(1, 4).Out(), craw}));
  // The track nests only the boxes down to its sample description, without tkhd or hdlr.
  return Box("trak", Box("mdia", Box("minf", Box("stbl", stsd))));
}

// A CR3: ftyp "crx ", the movie's Canon box with CMT1 (IFD0), CMT2 (Exif), CMT4 (GPS) and a
// thumbnail, then a full-size JPEG track and the raw track.
ByteVector Cr3(const ByteVector& cmt1) {
  // The Exif and GPS blocks are separate TIFF files, each with its one directory as IFD0. They are
  // what CMT2 and CMT4 hold.
  TiffBuilder exif;
  AddShot(exif, exif.Directory());
  TiffBuilder gps;
  AddGps(gps, gps.Directory());
  // THMB's body is 4 zero bytes, width 160, height 120 and 8 zeros. The 160x120 is expected as the
  // second preview.
  const ByteVector canon =
      Concat({ByteVector(std::begin(kCanonUuid), std::end(kCanonUuid)), Box("CMT1", cmt1),
              Box("CMT2", exif.Build()), Box("CMT4", gps.Build()),
              Box("THMB", Bytes2(true).Put(0, 4).Put(160, 2).Put(120, 2).Put(0, 8).Out())});
  // The JPEG track (6000x4000) comes before the raw track (6288x4056). The raw stream's size is
  // 6000x4000 while CMT1 can be read, and the track's 6288x4056 otherwise.
  const ByteVector moov =
      Box("moov",
          Concat({Box("uuid", canon), CrawTrack(6000, 4000, true), CrawTrack(6288, 4056, false)}));
  // Major brand "crx ", minor version 1, compatible brands "crx " and "isom". The mdat holds no
  // real data.
  return Concat({Box("ftyp", Bytes2(true).Text("crx ").Put(1, 4).Text("crx isom").Out()), moov,
                 Box("mdat", ByteVector(16, 0))});
}

ByteVector Cr3Ifd0() {
  TiffBuilder ifd0;
  const int dir = ifd0.Directory();
  // Orientation 8 is expected as "Rotate 270 CW".
  ifd0.Number(dir, kImageWidth, 6000)
      .Number(dir, kImageLength, 4000)
      .Ascii(dir, kMake, "Canon")
      .Ascii(dir, kModel, "Canon EOS M50")
      .Number(dir, kOrientation, 8);
  return ifd0.Build();
}

const FieldMap kCr3General = {{"Format", "CR3"},
                              {"EncodedDate", "2004-06-09 16:02:35"},
                              {"RecordingDevice", "Canon EOS M50"},
                              {"Location", "+48.858333-002.290000+35.000/"}};
const FieldMap kCr3Previews[] = {
    {{"Format", "JPEG"}, {"Width", "6000"}, {"Height", "4000"}},
    {{"Format", "JPEG"}, {"Width", "160"}, {"Height", "120"}},
};

TEST(CameraRawCr3, ExifFromTheCmtBlocksAndTheSizeFromIfd0) {
  // The size comes from CMT1's IFD0 (6000x4000), not the raw track's sample entry. The make, model
  // and orientation come from CMT1, the shot from CMT2 and the GPS from CMT4.
  const MediaReport report = Analyse("cr3.cr3", Cr3(Cr3Ifd0()));
  ExpectStreams(report,
                {{Kind::General, kCr3General},
                 {Kind::Image, ShotFields(With(kGpsFields, {{"Format", "CR3"},
                                                            {"Width", "6000"},
                                                            {"Height", "4000"},
                                                            {"Compression", "Canon CRX"},
                                                            {"CameraMake", "Canon"},
                                                            {"CameraModel", "Canon EOS M50"},
                                                            {"Orientation", "Rotate 270 CW"}}))},
                 {Kind::Image, kCr3Previews[0]},
                 {Kind::Image, kCr3Previews[1]}},
                "cr3");
}

// CMT1's directory points past its box: the other blocks' fields and the raw track's size stand.
TEST(CameraRawCr3, CmtBlockPointingOutsideItsBox) {
  ByteVector cmt1 = Cr3Ifd0();
  // The block is 8 bytes of header, 66 of directory and 20 of text, so 94 bytes. The offset 8
  // becomes 0xF0 (240), well past the block.
  cmt1[4] = 0xF0;  // IFD0's offset, little-endian: far past the block
  const MediaReport report = Analyse("cr3-bad-cmt1.cr3", Cr3(cmt1));
  // Without CMT1, the raw track's 6288x4056 stands and the camera fields and RecordingDevice are
  // gone. CMT2 and CMT4 are still read.
  ExpectStreams(report,
                {{Kind::General, With(kCr3General, {{"RecordingDevice", ""}})},
                 {Kind::Image, ShotFields(With(kGpsFields, {{"Format", "CR3"},
                                                            {"Width", "6288"},
                                                            {"Height", "4056"},
                                                            {"Compression", "Canon CRX"}}))},
                 {Kind::Image, kCr3Previews[0]},
                 {Kind::Image, kCr3Previews[1]}},
                "cr3 bad");
}

// CRW: a CIFF heap is its records' data, then their table, then the table's offset.
struct CiffRecord {
  std::uint16_t tag;
  ByteVector data;  // for a record of the in-record kind (0x4000), its 8 bytes
};
// The heap holds each record's data in order, then a table of a 2-byte count and 10 bytes per
// record, then the 4-byte offset of that table from the heap's start, all little-endian. A record
// whose data is itself a CiffHeap nests a complete heap with offsets of its own.
ByteVector CiffHeap(const std::vector<CiffRecord>& records) {
  Bytes2 heap, table;
  table.Put(records.size(), 2);
  for (const CiffRecord& record : records) {
    // The top two tag bits choose the storage. For example, 0x5029 & 0xC000 = 0x4000 keeps its
    // value in the table entry, while 0x300A & 0xC000 = 0 puts it in the heap with size and
    // offset.
    if ((record.tag & 0xC000) == 0x4000) {
      ByteVector value = record.data;
      // In-table values take exactly 8 bytes: shorter data is zero-padded and longer data cut.
      value.resize(8, 0);
      table.Put(record.tag, 2).Append(value);
      continue;
    }
    // The offset is where the data starts, relative to this heap. It is taken before the append,
    // so the first record is at 0.
    table.Put(record.tag, 2).Put(record.data.size(), 4).Put(heap.Size(), 4);
    heap.Append(record.data);
  }
  const std::size_t tableOffset = heap.Size();
  // The table follows the data directly, and the heap's last 4 bytes point to it.
  return heap.Append(table.Out()).Put(tableOffset, 4).Out();
}

ByteVector Crw() {
  Bytes2 makeModel;
  // Make and model are NUL-separated: 5 + 1 + 23 + 1 = 30 bytes.
  makeModel.Text(std::string_view("Canon\0Canon EOS DIGITAL REBEL\0", 30));
  // Width, height, pixel aspect ratio (1.0), rotation 90, component and colour depth, colour.
  const ByteVector imageInfo = Bytes2()
                                   .Put(3072, 4)
                                   .Put(2048, 4)
                                   .Put(0x3F800000, 4)
                                   .Put(90, 4)
                                   .Put(8, 4)
                                   .Put(24, 4)
                                   .Put(0x101, 4)
                                   .Out();
  const ByteVector time =
      Bytes2().Put(1068485966, 4).Put(0, 4).Put(0, 4).Out();  // 2003-11-10 17:39:26
  // Shot info: [1] auto ISO 0 (x1), [2] base ISO 160 (ISO 100), [21] f-number 116 (f/3.56),
  // [22] exposure 192 (1/64 s).
  Bytes2 shot;
  // The 33 shorts start with 66, the array's own size in bytes (33 × 2). Only the entries named
  // above are non-zero.
  for (int i = 0; i < 33; ++i)
    shot.Put(i == 0 ? 66 : i == 2 ? 160 : i == 21 ? 116 : i == 22 ? 192 : 0, 2);
  const ByteVector camera = CiffHeap({{0x080A, makeModel.Out()}});
  // Record 0x5029 is in-table; its second short, 24, is expected as the focal length. The camera
  // heap nests inside this one as record 0x2807.
  const ByteVector exifInfo = CiffHeap(
      {{0x102A, shot.Out()}, {0x5029, Bytes2().Put(1, 2).Put(24, 2).Out()}, {0x2807, camera}});
  // The nesting is root → image properties → Exif information → camera, with each heap placed
  // whole as a record's data.
  const ByteVector imageProps = CiffHeap({{0x1810, imageInfo}, {0x180E, time}, {0x300B, exifInfo}});
  const ByteVector root = CiffHeap({{0x2007, TinyJpeg(1536, 1024)}, {0x300A, imageProps}});
  // The header takes 2 + 4 + 8 + 4 + 8 = 26 bytes, the same 26 its length field gives, so the root
  // heap starts at offset 26.
  return Concat(
      {Bytes2().Text("II").Put(26, 4).Text("HEAPCCDR").Put(0x00010002, 4).Put(0, 8).Out(), root});
}

TEST(CameraRawCiff, CrwRecordsGiveTheCameraAndTheShot) {
  const MediaReport report = Analyse("crw.crw", Crw());
  ExpectStreams(report,
                {{Kind::General,
                  {{"Format", "CRW"},
                   {"EncodedDate", "2003-11-10 17:39:26"},
                   {"RecordingDevice", "Canon EOS DIGITAL REBEL"}}},
                 {Kind::Image,
                  {{"Format", "CRW"},
                   {"Width", "3072"},
                   {"Height", "2048"},
                   {"CameraMake", "Canon"},
                   {"CameraModel", "Canon EOS DIGITAL REBEL"},
                   {"DateTaken", "2003-11-10 17:39:26"},
                   {"ExposureTime", "0.015625"},
                   {"FNumber", "3.5636"},
                   {"ISO", "100"},
                   {"FocalLength", "24"},
                   {"Orientation", "Rotate 90 CW"}}},
                 {Kind::Image, {{"Format", "JPEG"}, {"Width", "1536"}, {"Height", "1024"}}}},
                "crw");
}

// A heap whose record points past its end, and one nesting itself over and over.
TEST(CameraRawCiff, RecordsOutsideTheirHeap) {
  ByteVector file = Crw();
  // The root table's first record (the JPEG): its size, far past the heap.
  const std::size_t tableOffset = 26 + (file[file.size() - 4] | file[file.size() - 3] << 8);
  // Past the 2-byte count and the first record's 2-byte tag, byte 3 of its little-endian size is
  // the most significant. Setting it makes the size at least 0x7F000000.
  file[tableOffset + 2 + 2 + 3] = 0x7F;
  const MediaReport report = Analyse("crw-bad.crw", file);
  // Only the broken record is dropped. The image properties still give the size and camera, and
  // the single image stream left shows the JPEG preview is gone.
  EXPECT_EQ(FieldOf(report, Kind::Image, 0, "Width"), "3072");
  EXPECT_EQ(FieldOf(report, Kind::Image, 0, "CameraModel"), "Canon EOS DIGITAL REBEL");
  EXPECT_EQ(report.Count(Kind::Image), 1u);
}

// An EXIF TIFF of IFD0 (make, model) and its Exif directory.
ByteVector CameraExif(const std::string& make, const std::string& model) {
  TiffBuilder tiff;
  const int ifd0 = tiff.Directory(), exif = tiff.Directory();
  tiff.Ascii(ifd0, kMake, make).Ascii(ifd0, kModel, model).Pointers(ifd0, kExifPointer, {exif});
  AddShot(tiff, exif);
  return tiff.Build();
}

// RAF: the header points to a JPEG with the camera's EXIF and to the raw directory.
TEST(CameraRawRaf, SizeFromTheRawDirectoryAndExifFromTheJpeg) {
  // The camera's EXIF travels inside the preview JPEG's APP1 segment.
  const ByteVector jpeg = TinyJpeg(1440, 960, CameraExif("FUJIFILM", "FinePix S5Pro"));
  // A record count of 2, then records of tag, 2-byte length and two shorts. The expected 4256x1424
  // comes from 0x111, height first.
  const ByteVector directory = Bytes2(true)
                                   .Put(2, 4)
                                   .Put(0x100, 2)
                                   .Put(4, 2)
                                   .Put(1444, 2)
                                   .Put(4352, 2)
                                   .Put(0x111, 2)
                                   .Put(4, 2)
                                   .Put(1424, 2)
                                   .Put(4256, 2)
                                   .Out();
  Bytes2 file(true);
  // The fixed header runs to 84: the magic and version text, the model, "0100" at 60, then
  // padding.
  file.Text("FUJIFILMCCD-RAW 0201FF392201").Text("FinePix S5Pro").PadTo(60).Text("0100").PadTo(84);
  // The JPEG offset and length, the directory's offset and length, then 8 zero bytes end the
  // header at 84 + 16 + 8 = 108. This is where the JPEG's offset places it.
  file.Put(108, 4)
      .Put(jpeg.size(), 4)
      .Put(108 + jpeg.size(), 4)
      .Put(directory.size(), 4)
      .Put(0, 8)
      .Append(jpeg)
      .Append(directory);
  const MediaReport report = Analyse("raf.raf", file.Out());
  ExpectStreams(report,
                {{Kind::General,
                  {{"Format", "RAF"},
                   {"EncodedDate", "2004-06-09 16:02:35"},
                   {"RecordingDevice", "FUJIFILM FinePix S5Pro"}}},
                 {Kind::Image, ShotFields({{"Format", "RAF"},
                                           {"Width", "4256"},
                                           {"Height", "1424"},
                                           {"CameraMake", "FUJIFILM"},
                                           {"CameraModel", "FinePix S5Pro"}})},
                 {Kind::Image, {{"Format", "JPEG"}, {"Width", "1440"}, {"Height", "960"}}}},
                "raf");
}

// MRW: PRD gives the size and depth, TTW the EXIF; a block whose length runs past the header
// ends the walk with what was read.
TEST(CameraRawMrw, PrdAndTtwBlocks) {
  const ByteVector ttw = CameraExif("Konica Minolta Camera, Inc.", "DiMAGE A2");
  // In the cut case the TTW length claims 0xFFFFFF bytes, far past the MRM length. Both cases
  // expect the same fields.
  for (const bool cut : {false, true}) {
    Bytes2 blocks(true);
    // The PRD block holds 24 bytes: a version text, sensor height and width (2456, 3272), image
    // height and width (2448, 3264), two depth bytes of 12 and a storage byte. The image size,
    // height first, is what is expected.
    blocks.Text(std::string_view("\0PRD", 4))
        .Put(24, 4)
        .Text("27200001")
        .Put(2456, 2)
        .Put(3272, 2)
        .Put(2448, 2)
        .Put(3264, 2)
        .Put(12, 1)
        .Put(12, 1)
        .Put(0x59, 1)
        .PadTo(8 + 24);
    blocks.Text(std::string_view("\0TTW", 4)).Put(cut ? 0xFFFFFF : ttw.size(), 4).Append(ttw);
    // The MRM block's length covers every block after it, so it bounds the walk.
    const ByteVector file =
        Concat({Bytes2(true).Text(std::string_view("\0MRM", 4)).Put(blocks.Size(), 4).Out(),
                blocks.Out()});
    const MediaReport report = Analyse("mrw.mrw", file);
    ExpectStreams(report,
                  {{Kind::General,
                    {{"Format", "MRW"},
                     {"EncodedDate", "2004-06-09 16:02:35"},
                     {"RecordingDevice", "Konica Minolta Camera, Inc. DiMAGE A2"}}},
                   {Kind::Image, ShotFields({{"Format", "MRW"},
                                             {"Width", "3264"},
                                             {"Height", "2448"},
                                             {"BitDepth", "12"},
                                             {"CameraMake", "Konica Minolta Camera, Inc."},
                                             {"CameraModel", "DiMAGE A2"}})}},
                  cut ? "mrw cut" : "mrw");
  }
}

// X3F: the header's size, the properties' camera and shot, a preview section; the directory at
// the end of the file.
TEST(CameraRawX3f, HeaderPropertiesAndPreview) {
  // TIME is in seconds since 1970: 978309395 − 978307200 (2001-01-01 00:00:00) = 2195 s, so
  // 00:36:35 as expected. The expected exposure and f-number are SHUTTER's and APERTURE's texts.
  const std::vector<std::pair<std::string, std::string>> properties = {
      {"CAMMANUF", "SIGMA"}, {"CAMMODEL", "SIGMA SD10"}, {"TIME", "978309395"},
      {"EXPTIME", "24140"},  {"SHUTTER", "0.00929"},     {"APERTURE", "8.354"},
      {"ISO", "100"},        {"FLENGTH", "30.0"}};
  // Names and values are 2-byte little-endian characters in `chars`. Each one's start is recorded
  // in `table`.
  Bytes2 chars, table;
  const auto put = [&](const std::string& text) {
    // Offsets count characters, not bytes. "CAMMANUF" starts at 0, and its value at 9 after 8
    // characters and a terminator.
    table.Put(chars.Size() / 2, 4);
    for (const char c : text) chars.Put(static_cast<unsigned char>(c), 2);
    chars.Put(0, 2);
  };
  for (const auto& [name, value] : properties) {
    put(name);
    put(value);
  }
  // The section header is the type, version, the number of name and value pairs (8), two zero
  // words and the total character count. The offset table and the characters follow.
  const ByteVector prop = Bytes2()
                              .Text("SECp")
                              .Put(0x00020000, 4)
                              .Put(properties.size(), 4)
                              .Put(0, 4)
                              .Put(0, 4)
                              .Put(chars.Size() / 2, 4)
                              .Append(table.Out())
                              .Append(chars.Out())
                              .Out();
  // The preview section gives 189x126, expected as the second image stream.
  const ByteVector preview = Bytes2()
                                 .Text("SECi")
                                 .Put(0x00020000, 4)
                                 .Put(2, 4)
                                 .Put(3, 4)
                                 .Put(189, 4)
                                 .Put(126, 4)
                                 .Put(568, 4)
                                 .PadTo(48)
                                 .Out();
  Bytes2 file;
  // The file header is the magic and version, padding to 24, then a zero word, width 2268, height
  // 1512 and rotation 90 (expected as "Rotate 90 CW"), padded to 72.
  file.Text("FOVb")
      .Put(0x00020002, 4)
      .PadTo(24)
      .Put(0, 4)
      .Put(2268, 4)
      .Put(1512, 4)
      .Put(90, 4)
      .PadTo(72);
  // Both sections follow the 72-byte header: the preview first, then the properties.
  const std::size_t previewOffset = file.Size(), propOffset = previewOffset + preview.size();
  file.Append(preview).Append(prop);
  const std::size_t directory = file.Size();
  // The directory lists each section's offset, size and type. Its own offset is the file's last 4
  // bytes, which is how a reader finds it from the end.
  file.Text("SECd")
      .Put(0x00020000, 4)
      .Put(2, 4)
      .Put(previewOffset, 4)
      .Put(preview.size(), 4)
      .Text("IMA2")
      .Put(propOffset, 4)
      .Put(prop.size(), 4)
      .Text("PROP")
      .Put(directory, 4);
  const MediaReport report = Analyse("x3f.x3f", file.Out());
  ExpectStreams(report,
                {{Kind::General,
                  {{"Format", "X3F"},
                   {"EncodedDate", "2001-01-01 00:36:35"},
                   {"RecordingDevice", "SIGMA SD10"}}},
                 {Kind::Image,
                  {{"Format", "X3F"},
                   {"Width", "2268"},
                   {"Height", "1512"},
                   {"CameraMake", "SIGMA"},
                   {"CameraModel", "SIGMA SD10"},
                   {"Orientation", "Rotate 90 CW"},
                   {"DateTaken", "2001-01-01 00:36:35"},
                   {"ExposureTime", "0.00929"},
                   {"FNumber", "8.354"},
                   {"ISO", "100"},
                   {"FocalLength", "30"}}},
                 {Kind::Image, {{"Format", "X3F"}, {"Width", "189"}, {"Height", "126"}}}},
                "x3f");
}

// Kyocera's header: texts back to front, the shot as codes.
TEST(CameraRawKyocera, ReversedTextsAndCodes) {
  // Reverses the text, then pads it with NULs to the field's size. For example, "KYOCERA" is
  // stored as "ARECOYK".
  const auto reversed = [](const std::string& text, std::size_t size) {
    std::string back(text.rbegin(), text.rend());
    back.resize(size, '\0');
    return back;
  };
  Bytes2 file(true);
  // Fields sit at fixed offsets: the version, the model at 0x0C, the make at 0x19, the date at
  // 0x20, number codes at 0x34, 0x38, 0x58 and 0x70, and the lens text at 0x7C. The whole header
  // is 166 bytes. The 55 at 0x70 is expected unchanged as the focal length.
  file.Put(0, 1)
      .Text(reversed("Ver. 1.07", 10))
      .PadTo(0x0C)
      .Text(reversed("N DIGITAL", 12))
      .PadTo(0x19)
      .Text(reversed("KYOCERA", 7))
      .PadTo(0x20)
      .Text(reversed("2005:07:16 18:14:30 ", 20))
      .PadTo(0x34)
      .Put(13, 4)
      .Put(56, 4)
      .PadTo(0x58)
      .Put(56, 4)
      .PadTo(0x70)
      .Put(55, 4)
      .PadTo(0x7C)
      .Text("VS28-80/3.5")
      .PadTo(166);
  // No size is written, so neither stream is expected to report one.
  const MediaReport report = Analyse("kyocera.raw", file.Out());
  ExpectStreams(
      report,
      {{Kind::General, {{"Format", "Kyocera RAW"}, {"RecordingDevice", "KYOCERA N DIGITAL"}}},
       {Kind::Image,
        {{"Format", "Kyocera RAW"},
         {"CameraMake", "KYOCERA"},
         {"CameraModel", "N DIGITAL"},
         {"LensModel", "VS28-80/3.5"},
         {"DateTaken", "2005-07-16 18:14:30"},
         {"ExposureTime", "0.008"},
         {"FNumber", "11.3137"},
         {"ISO", "100"},
         {"FocalLength", "55"}}}},
      "kyocera");
}

}  // namespace
}  // namespace vxa::test
