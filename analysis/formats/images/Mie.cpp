// MIE (Meta Information Encapsulation) files: a tree of elements, each a sync byte '~', a format
// code, the tag's length, the data's length (253 to 255: an 8-, 4- or 2-byte length follows the
// tag, in the enclosing group's byte order), the tag and the data. Group elements (format 0x10
// big-endian, 0x18 little-endian) hold the elements after them up to a terminator ("~\0\0" and a
// data length of 0, 6 or 10). The file is the "0MIE" group: "0Type" names the data's type,
// "Meta/Image" holds the image's ImageSize and ColorSpace, "Meta/Camera" the make and model,
// "Meta/EXIF" an EXIF block, and "data" the image itself. A compressed group (format 0x14, 0x1C)
// holds its elements zlib-compressed.
#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Inflate.h"
#include "core/Signature.h"
#include "formats/FormatParser.h"
#include "metadata/EmbeddedJpeg.h"
#include "metadata/ExifReader.h"

namespace vxa {

namespace {

constexpr std::size_t kSignatureSize = 8;  // '~', 0x10 or 0x18, 4, any length, "0MIE"
// A file's metadata is some hundreds of elements; this bounds a walk through endless empty ones.
constexpr int kMaxElements = 65536;
// MIE nests groups a few deep (0MIE/Meta/Camera/Flash); deeper ones are stepped over.
constexpr std::size_t kMaxDepth = 16;
// A compressed group of metadata is some KiB; larger ones (compressed image data) are not read.
constexpr std::uint64_t kMaxCompressedGroup = 1u << 20;
constexpr std::size_t kMaxInflatedGroup = 1u << 20;
// A file compresses its few top groups (Meta, a preview); more than this are stepped over, so a
// file of many small compressed groups costs no more than a few inflations.
constexpr int kMaxInflatedGroups = 8;
// EXIF blocks are some KiB (a thumbnail in them some tens); what lies past this is not read.
constexpr std::uint64_t kMaxExif = 256u << 10;
// Texts read: a colour space's, a camera's name.
constexpr std::size_t kMaxText = 256;

enum Format : std::uint8_t {
  kGroupBig = 0x10,
  kGroupLittle = 0x18,
  kCompressedBig = 0x14,  // a group whose elements are zlib-compressed
  kCompressedLittle = 0x1C,
  kString = 0x20,
  kUtf8 = 0x28,
  kInt8u = 0x40,
  kInt16u = 0x41,
  kInt32u = 0x42,
  kInt64u = 0x43,
};

bool IsSignature(Bytes head) {
  return head.size() >= kSignatureSize && head[0] == '~' &&
         (head[1] == kGroupBig || head[1] == kGroupLittle) && head[2] == 4 &&
         HasAt(head, 4, "0MIE");
}

std::size_t IntegerSize(std::uint8_t format) {
  switch (format) {
    case kInt8u:
      return 1;
    case kInt16u:
      return 2;
    case kInt32u:
      return 4;
    case kInt64u:
      return 8;
    default:
      return 0;
  }
}

struct Group {
  std::string name;
  bool bigEndian;
};

struct Found {
  std::string type;  // 0Type
  std::vector<std::uint64_t> size;
  std::string colourSpace, make, model;
  std::uint64_t dataStart = 0, dataLength = 0;
  std::vector<std::uint8_t> exif;  // Meta/EXIF: a TIFF structure
  int inflatedGroups = 0;
  bool data = false;
};

class Walker {
 public:
  // A walk of `source` from its start inside `groups` (none for the file itself), which ends when
  // the last of them ends. A compressed group's elements are walked in a source of their own.
  Walker(Source& source, Found& found, std::vector<Group> groups = {}, bool inflated = false)
      : source_(source),
        found_(found),
        groups_(std::move(groups)),
        floor_(groups_.empty() ? 0 : groups_.size() - 1),
        inflated_(inflated) {}

  void Walk() {
    std::uint64_t at = 0;
    for (int i = 0; i < kMaxElements && at < source_.Size() && !found_.data; ++i) {
      const std::optional<std::uint64_t> next = Element(at);
      if (!next) break;
      at = *next;
    }
  }

 private:
  // Reads the element at `at`; the position of the next one, or nothing at the structure's end.
  std::optional<std::uint64_t> Element(std::uint64_t at) {
    const std::vector<std::uint8_t> start = source_.Read(at, 4);
    if (start.size() < 4 || start[0] != '~') return std::nullopt;
    const std::uint8_t format = start[1], tagLength = start[2], code = start[3];
    const bool bigEndian = groups_.empty() || groups_.back().bigEndian;
    const std::size_t extended = code == 255 ? 2 : code == 254 ? 4 : code == 253 ? 8 : 0;
    const std::vector<std::uint8_t> rest = source_.Read(at + 4, tagLength + extended);
    if (rest.size() < tagLength + extended) return std::nullopt;
    ByteReader reader(rest);
    const std::string tag(reader.Text(tagLength));
    const std::uint64_t length = extended == 0 ? code : reader.U(extended, bigEndian);
    const std::uint64_t data = at + 4 + tagLength + extended;
    if (tagLength == 0) {  // a group's terminator
      if (groups_.size() <= floor_) return std::nullopt;
      groups_.pop_back();
      if (groups_.size() <= floor_) return std::nullopt;  // the end of the walk's outer group
      return data + length;
    }
    if ((format == kGroupBig || format == kGroupLittle) && groups_.size() < kMaxDepth) {
      groups_.push_back({tag, format == kGroupBig});
      return data;  // the group's elements follow its header
    }
    if (length > source_.Size() - std::min(data, source_.Size())) return std::nullopt;
    if ((format == kCompressedBig || format == kCompressedLittle) && !inflated_ &&
        groups_.size() < kMaxDepth && length <= kMaxCompressedGroup &&
        found_.inflatedGroups < kMaxInflatedGroups) {
      ++found_.inflatedGroups;
      // Its elements and terminator, zlib-compressed.
      const std::vector<std::uint8_t> packed = source_.Read(data, static_cast<std::size_t>(length));
      const Inflated elements = InflateCapped(packed, kMaxInflatedGroup);
      MemorySource inner(elements.bytes);
      std::vector<Group> groups = groups_;
      groups.push_back({tag, format == kCompressedBig});
      Walker(inner, found_, std::move(groups), true).Walk();
      return data + length;
    }
    Value(tag, format, data, length);
    return data + length;
  }

  bool In(std::initializer_list<std::string_view> path) const {
    if (groups_.size() != path.size()) return false;
    std::size_t i = 0;
    for (const std::string_view name : path)
      if (groups_[i++].name != name) return false;
    return true;
  }

  std::string Text(std::uint8_t format, std::uint64_t data, std::uint64_t length) {
    if (format != kString && format != kUtf8) return {};
    const std::vector<std::uint8_t> bytes =
        source_.Read(data, static_cast<std::size_t>(std::min<std::uint64_t>(length, kMaxText)));
    std::string text(bytes.begin(), std::find(bytes.begin(), bytes.end(), 0));
    return text;
  }

  void Value(const std::string& tag, std::uint8_t format, std::uint64_t data,
             std::uint64_t length) {
    if (In({"0MIE"})) {
      if (tag == "0Type") found_.type = Text(format, data, length);
      if (tag == "data") {
        found_.data = true;
        found_.dataStart = data;
        found_.dataLength = length;
      }
    } else if (In({"0MIE", "Meta"})) {
      if (tag == "EXIF") {
        found_.exif =
            source_.Read(data, static_cast<std::size_t>(std::min<std::uint64_t>(length, kMaxExif)));
      }
    } else if (In({"0MIE", "Meta", "Image"})) {
      if (tag == "ImageSize") found_.size = Integers(format, data, length);
      if (tag == "ColorSpace") found_.colourSpace = Text(format, data, length);
    } else if (In({"0MIE", "Meta", "Camera"})) {
      if (tag == "Make") found_.make = Text(format, data, length);
      if (tag == "Model") found_.model = Text(format, data, length);
    }
  }

  // Two or three unsigned integers (X, Y and Z pixels).
  std::vector<std::uint64_t> Integers(std::uint8_t format, std::uint64_t data,
                                      std::uint64_t length) {
    const std::size_t size = IntegerSize(format);
    if (size == 0 || length < 2 * size) return {};
    const std::vector<std::uint8_t> bytes = source_.Read(data, 2 * size);
    ByteReader reader(bytes);
    const bool bigEndian = groups_.back().bigEndian;
    std::vector<std::uint64_t> values{reader.U(size, bigEndian), reader.U(size, bigEndian)};
    if (reader.Failed()) return {};
    return values;
  }

  Source& source_;
  Found& found_;
  std::vector<Group> groups_;
  std::size_t floor_;  // the groups outside the walk
  bool inflated_;      // walking a compressed group's elements: none of theirs is inflated
};

void Analyse(Source& source, MediaReport& report) {
  report.General().Set("Format", "MIE");
  Found found;
  Walker(source, found).Walk();
  ImageFields& image = report.Add<Kind::Image>();
  image.Set("Format", found.type.empty() ? "MIE" : found.type);
  std::uint64_t width = 0, height = 0;
  if (found.size.size() == 2) {
    width = found.size[0];
    height = found.size[1];
  } else if (found.data && (found.type.empty() || found.type == "JPEG")) {
    // The size from the image itself when the metadata does not give it (JPEG if not specified).
    const EmbeddedJpeg jpeg = ReadEmbeddedJpeg(source, found.dataStart, found.dataLength);
    width = jpeg.width;
    height = jpeg.height;
  }
  if (width != 0 && height != 0) {
    image.Set("Width", std::to_string(width));
    image.Set("Height", std::to_string(height));
  }
  if (!found.exif.empty()) ReadExif(found.exif, image, report.General());
  // MIE's own fields over EXIF's, as they are the file's first-hand ones.
  if (!found.colourSpace.empty()) image.Set("ColorSpace", found.colourSpace);
  if (!found.make.empty()) image.Set("CameraMake", found.make);
  if (!found.model.empty()) image.Set("CameraModel", found.model);
}

// The first element is the 0MIE group, in either byte order.
Match Recognise(Bytes head) { return IsSignature(head) ? Match::Certain : Match::None; }

}  // namespace

extern const FormatParser kMieFormat{
    .name = "MIE", .recognise = Recognise, .analyse = Analyse, .signatureSize = kSignatureSize};

}  // namespace vxa
