// Minolta MRW: blocks of a name and a length; PRD gives the sensor's and the image's size and the
// sample depth, TTW is a TIFF block with the camera's EXIF.
#include <string>
#include <vector>

#include "core/Signature.h"
#include "formats/FormatParser.h"
#include "metadata/ExifReader.h"

namespace vxa {

namespace {

constexpr std::size_t kBlockHeaderSize = 8;  // name, length
// The header holds PRD, TTW, WBG, RIF and padding; more blocks are not a camera's.
constexpr int kMaxBlocks = 32;
constexpr std::size_t kPrdSize = 16;  // version, sensor height and width, image height and width,
                                      // data size, pixel size

Match Recognise(Bytes head) {
  return HasAt(head, 0, std::string_view("\0MRM", 4)) ? Match::Certain : Match::None;
}

void Analyse(Source& source, MediaReport& report) {
  report.General().Set("Format", "MRW");
  ImageFields& raw = report.Add<Kind::Image>();
  raw.Set("Format", "MRW");
  const std::vector<std::uint8_t> header = source.Read(0, kBlockHeaderSize);
  ByteReader headerReader(header);
  headerReader.Skip(4);
  const std::uint64_t end = std::min<std::uint64_t>(
      source.Size(), kBlockHeaderSize + std::uint64_t{headerReader.U32BE()});
  if (headerReader.Failed()) return;
  std::uint64_t position = kBlockHeaderSize;
  for (int i = 0; i < kMaxBlocks && position + kBlockHeaderSize <= end; ++i) {
    const std::vector<std::uint8_t> bytes = source.Read(position, kBlockHeaderSize);
    ByteReader reader(bytes);
    const std::string name(reader.Text(4));
    const std::uint64_t length = reader.U32BE();
    if (reader.Failed()) break;
    const std::uint64_t body = position + kBlockHeaderSize;
    const std::uint64_t available = std::min(length, end - body);
    if (name == std::string_view("\0PRD", 4) && available >= kPrdSize) {
      const std::vector<std::uint8_t> prd = source.Read(body, kPrdSize);
      ByteReader values(prd);
      values.Skip(12);  // version, sensor height and width
      const std::uint16_t height = values.U16BE();
      const std::uint16_t width = values.U16BE();
      if (!values.Failed()) {
        raw.Set("Width", std::to_string(width));
        raw.Set("Height", std::to_string(height));
      }
      const std::vector<std::uint8_t> depth = source.Read(body + kPrdSize + 1, 1);
      if (depth.size() == 1 && depth[0] != 0) raw.Set("BitDepth", std::to_string(depth[0]));
    } else if (name == std::string_view("\0TTW", 4)) {
      ReadExif(source, body, available, raw, report.General());
    }
    position = body + length;
  }
}

}  // namespace

extern const FormatParser kMrwFormat{
    .name = "MRW", .recognise = Recognise, .analyse = Analyse, .signatureSize = 4};

}  // namespace vxa
