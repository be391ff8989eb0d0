// Zeiss CZI images (the ZISRAW file format): segments of a 32-byte header (a 16-byte ID such as
// "ZISRAWFILE", the allocated and the used size) and their data, little-endian. The file header
// segment gives the format's version and where the metadata segment lies; that one holds XML whose
// Information/Image element gives the image's SizeX and SizeY.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "core/Signature.h"
#include "formats/FormatParser.h"

namespace vxa {

namespace {

// The segments' IDs, padded to 16 bytes (with zeros as files have them).
constexpr std::string_view kFileId("ZISRAWFILE");
constexpr std::string_view kMetadataId("ZISRAWMETADATA");
constexpr std::size_t kSegmentHeaderSize = 32;
// The file header's data: major, minor, two reserved words, two GUIDs, the file part, then the
// directory's and the metadata's positions.
constexpr std::size_t kMetadataPositionOffset = kSegmentHeaderSize + 16 + 32 + 4 + 8;
constexpr std::size_t kFileHeaderSize = kMetadataPositionOffset + 8;
// The metadata segment's data starts with the XML's size and a reserved area; the XML follows.
constexpr std::size_t kMetadataHeaderSize = 256;
// The image's size comes early in the XML (Metadata/Information/Image); only its start is read.
constexpr std::size_t kMaxXmlRead = 64u << 10;

// The decimal text of the first <name>...</name> element of `xml`; nothing when absent or not a
// number.
std::optional<std::uint32_t> ElementNumber(std::string_view xml, std::string_view name) {
  const std::string open = "<" + std::string(name) + ">";
  const std::size_t at = xml.find(open);
  if (at == std::string_view::npos) return std::nullopt;
  std::uint64_t value = 0;
  std::size_t i = at + open.size(), digits = 0;
  for (; i < xml.size() && xml[i] >= '0' && xml[i] <= '9' && digits < 10; ++i, ++digits)
    value = value * 10 + static_cast<std::uint64_t>(xml[i] - '0');
  if (digits == 0 || i >= xml.size() || xml[i] != '<' || value == 0 || value > UINT32_MAX)
    return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

void Analyse(Source& source, MediaReport& report) {
  report.General().Set("Format", "CZI");
  ImageFields& image = report.Add<Kind::Image>();
  image.Set("Format", "CZI");
  ByteReader header(source.Prefix(kFileHeaderSize));
  header.Skip(kSegmentHeaderSize);
  const std::uint32_t major = header.U32LE();
  const std::uint32_t minor = header.U32LE();
  if (header.Failed()) return;
  report.General().Set("FormatVersion", std::to_string(major) + "." + std::to_string(minor));
  header.Seek(kMetadataPositionOffset);
  const std::uint64_t metadata = header.U64LE();
  if (header.Failed() || metadata == 0 || metadata > source.Size()) return;
  const std::vector<std::uint8_t> segment =
      source.Read(metadata, kSegmentHeaderSize + kMetadataHeaderSize);
  if (!HasAt(segment, 0, kMetadataId) || segment.size() < kSegmentHeaderSize + 4) return;
  ByteReader sizes(Bytes(segment).subspan(kSegmentHeaderSize));
  const std::uint32_t xmlSize = sizes.U32LE();
  const std::vector<std::uint8_t> bytes =
      source.Read(metadata + kSegmentHeaderSize + kMetadataHeaderSize,
                  std::min<std::size_t>(xmlSize, kMaxXmlRead));
  const std::string_view xml(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const std::optional<std::uint32_t> width = ElementNumber(xml, "SizeX");
  const std::optional<std::uint32_t> height = ElementNumber(xml, "SizeY");
  if (!width || !height) return;
  image.Set("Width", std::to_string(*width));
  image.Set("Height", std::to_string(*height));
}

Match Recognise(Bytes head) { return HasAt(head, 0, kFileId) ? Match::Certain : Match::None; }

}  // namespace

extern const FormatParser kCziFormat{
    .name = "CZI", .recognise = Recognise, .analyse = Analyse, .signatureSize = kFileId.size()};

}  // namespace vxa
