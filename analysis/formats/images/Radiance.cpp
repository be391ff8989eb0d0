// Radiance HDR (RGBE): a text header of "#?RADIANCE" (or "#?RGBE"), variable lines such as FORMAT
// and EXPOSURE, an empty line, then the resolution line ("-Y 6 +X 8": rows, then columns, each
// with the direction it runs in).
#include <optional>
#include <string>
#include <string_view>

#include "core/Signature.h"
#include "formats/FormatParser.h"

namespace vxa {

namespace {

// The header's lines are a few hundred bytes (the commands that made the picture); read from
// the head.
constexpr std::size_t kMaxHeaderSize = kHeadSize;
// Lines of a header: a few to some dozens.
constexpr int kMaxLines = 1024;
// Sides allowed: Radiance's own tools stop at 32767 pixels.
constexpr std::uint64_t kMaxSide = 1u << 20;

std::optional<std::uint64_t> Number(std::string_view text) {
  std::uint64_t value = 0;
  if (text.empty()) return std::nullopt;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > kMaxSide) return std::nullopt;
  }
  return value;
}

// "-Y 6 +X 8", or with X first for a picture stored by columns: the height and the width.
bool ReadResolution(std::string_view line, std::uint64_t& width, std::uint64_t& height) {
  std::string_view parts[4];
  for (std::string_view& part : parts) {
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    const std::size_t end = std::min(line.find(' '), line.size());
    part = line.substr(0, end);
    line.remove_prefix(end);
  }
  const auto axis = [](std::string_view part) {
    return part.size() == 2 && (part[0] == '-' || part[0] == '+') ? part[1] : '\0';
  };
  const std::optional<std::uint64_t> first = Number(parts[1]), second = Number(parts[3]);
  if (!first || !second) return false;
  if (axis(parts[0]) == 'Y' && axis(parts[2]) == 'X') {
    height = *first;
    width = *second;
  } else if (axis(parts[0]) == 'X' && axis(parts[2]) == 'Y') {
    width = *first;
    height = *second;
  } else {
    return false;
  }
  return true;
}

void Analyse(Source& source, MediaReport& report) {
  report.General().Set("Format", "Radiance HDR");
  ImageFields& image = report.Add<Kind::Image>();
  image.Set("Format", "Radiance HDR");
  const Bytes head = source.Prefix(kMaxHeaderSize);
  const std::string_view text(reinterpret_cast<const char*>(head.data()), head.size());
  std::size_t at = 0;
  bool headerEnded = false;
  for (int line = 0; line < kMaxLines; ++line) {
    const std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) return;
    const std::string_view content = text.substr(at, end - at);
    at = end + 1;
    if (!headerEnded) {
      if (content.empty()) headerEnded = true;
      if (content.substr(0, 7) == "FORMAT=") {
        const std::string_view format = content.substr(7);
        image.Set("ColorType", format == "32-bit_rle_xyze" ? "XYZ" : "RGB");
        image.Set("Compression", "RLE");
        image.Set("BitDepth", "32");
      }
      continue;
    }
    std::uint64_t width = 0, height = 0;
    if (ReadResolution(content, width, height)) {
      image.Set("Width", std::to_string(width));
      image.Set("Height", std::to_string(height));
    }
    return;
  }
}

Match Recognise(Bytes head) {
  return HasAt(head, 0, "#?RADIANCE\n") || HasAt(head, 0, "#?RGBE\n") ? Match::Certain
                                                                      : Match::None;
}

}  // namespace

extern const FormatParser kRadianceFormat{
    .name = "Radiance HDR", .recognise = Recognise, .analyse = Analyse, .signatureSize = 11};

}  // namespace vxa
