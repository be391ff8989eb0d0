// FLIR Public image Format (FLIR's "FPF" layout): a little-endian header of a 32-byte signature,
// the format's version, where the image data starts, the image's type and pixel format, its width
// and height (16-bit), then the camera's fields: model, part and serial number, lens, filter, the
// measurement's parameters and the time taken; the thermal samples follow.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "core/Signature.h"
#include "formats/FormatParser.h"

namespace vxa {

namespace {

constexpr std::string_view kSignature("FPF Public Image Format\0", 24);
constexpr std::size_t kSignatureArea = 32;  // the signature, zero-padded
// The header up to the time taken (seven 32-bit numbers at 0x248).
constexpr std::size_t kHeaderSize = 0x248 + 7 * 4;
constexpr std::size_t kCameraModelOffset = 0x78;
constexpr std::size_t kLensModelOffset = 0xE0;
constexpr std::size_t kTextSize = 32;
constexpr std::size_t kDateOffset = 0x248;

// Bits per sample of the pixel formats: 0: 16-bit integer, 1: 32-bit integer, 2: 32-bit float,
// 3: 64-bit float.
std::optional<int> BitsOf(std::uint16_t code) {
  switch (code) {
    case 0:
      return 16;
    case 1:
      return 32;
    case 2:
      return 32;
    case 3:
      return 64;
    default:
      return std::nullopt;
  }
}

// A zero-padded text of the header, trailing spaces removed.
std::string FixedText(Bytes header, std::size_t offset) {
  if (header.size() < offset + kTextSize) return {};
  std::string text;
  for (std::size_t i = offset; i < offset + kTextSize && header[i] != 0; ++i)
    text += static_cast<char>(header[i]);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// "YYYY-MM-DD HH:MM:SS" from the year, month, day, hour, minute and second; empty when out of
// range.
std::string DateText(Bytes header) {
  if (header.size() < kDateOffset + 6 * 4) return {};
  ByteReader reader(header.subspan(kDateOffset));
  std::uint32_t parts[6];
  for (std::uint32_t& part : parts) part = reader.U32LE();
  if (parts[0] < 1 || parts[0] > 9999 || parts[1] < 1 || parts[1] > 12 || parts[2] < 1 ||
      parts[2] > 31 || parts[3] > 23 || parts[4] > 59 || parts[5] > 60)
    return {};
  char text[24];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", parts[0], parts[1], parts[2],
                parts[3], parts[4], parts[5]);
  return text;
}

void Analyse(Source& source, MediaReport& report) {
  report.General().Set("Format", "FPF");
  ImageFields& image = report.Add<Kind::Image>();
  image.Set("Format", "FPF");
  const Bytes header = source.Prefix(kHeaderSize);
  ByteReader reader(header);
  reader.Skip(kSignatureArea);
  const std::uint32_t version = reader.U32LE();
  reader.Skip(4);  // the image data's offset
  const std::uint16_t imageType = reader.U16LE();
  const std::uint16_t pixelFormat = reader.U16LE();
  const std::uint16_t width = reader.U16LE();
  const std::uint16_t height = reader.U16LE();
  if (reader.Failed()) return;
  report.General().Set("FormatVersion", std::to_string(version));
  image.Set("Width", std::to_string(width));
  image.Set("Height", std::to_string(height));
  if (const std::optional<int> bits = BitsOf(pixelFormat))
    image.Set("BitDepth", std::to_string(*bits));
  // The samples are temperatures or the object's signal, one value a pixel.
  if (imageType <= 3) image.Set("ColorType", "Greyscale");
  if (const std::string model = FixedText(header, kCameraModelOffset); !model.empty()) {
    image.Set("CameraModel", model);
    report.General().Set("RecordingDevice", model);
  }
  if (const std::string lens = FixedText(header, kLensModelOffset); !lens.empty())
    image.Set("LensModel", lens);
  if (const std::string taken = DateText(header); !taken.empty()) image.Set("DateTaken", taken);
}

Match Recognise(Bytes head) { return HasAt(head, 0, kSignature) ? Match::Certain : Match::None; }

}  // namespace

extern const FormatParser kFpfFormat{
    .name = "FPF", .recognise = Recognise, .analyse = Analyse, .signatureSize = kSignature.size()};

}  // namespace vxa
