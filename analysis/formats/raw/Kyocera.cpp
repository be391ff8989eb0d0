// Kyocera's (Contax N Digital) raw files: a fixed header whose texts are stored back to front and
// whose shot settings are codes of their own.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/Signature.h"
#include "formats/FormatParser.h"
#include "formats/raw/CameraFacts.h"

namespace vxa {

namespace {

constexpr std::size_t kHeaderSize = 156;  // up to the lens name
constexpr std::size_t kMakeOffset = 0x19;

// A text of the header, read back to front, without its zeros and spaces at either end.
std::string Reversed(Bytes header, std::size_t offset, std::size_t size) {
  if (offset + size > header.size()) return {};
  std::string text(header.begin() + offset, header.begin() + offset + size);
  std::reverse(text.begin(), text.end());
  const std::size_t first = text.find_first_not_of(std::string_view("\0 ", 2));
  const std::size_t last = text.find_last_not_of(std::string_view("\0 ", 2));
  return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

std::uint32_t Value(Bytes header, std::size_t offset) {
  ByteReader reader(header);
  reader.Skip(offset);
  const std::uint32_t value = reader.U32BE();
  return reader.Failed() ? 0 : value;
}

Match Recognise(Bytes head) {
  return HasAt(head, kMakeOffset, "ARECOYK") ? Match::Certain : Match::None;
}

void Analyse(Source& source, MediaReport& report) {
  report.General().Set("Format", "Kyocera RAW");
  ImageFields& raw = report.Add<Kind::Image>();
  raw.Set("Format", "Kyocera RAW");
  const Bytes header = source.Prefix(kHeaderSize);
  CameraFacts facts;
  facts.make = Reversed(header, kMakeOffset, 7);
  facts.model = Reversed(header, 0x0C, 12);
  const std::string date = Reversed(header, 0x20, 20);  // "YYYY:MM:DD HH:MM:SS"
  if (date.size() == 19)
    raw.Set("DateTaken", date.substr(0, 4) + "-" + date.substr(5, 2) + "-" + date.substr(8));
  // ISO codes 7 to 19 step by thirds from 25.
  static constexpr int kIso[] = {25, 32, 40, 50, 64, 80, 100, 125, 160, 200, 250, 320, 400};
  const std::uint32_t iso = Value(header, 0x34);
  if (iso >= 7 && iso <= 19) facts.iso = kIso[iso - 7];
  if (const std::uint32_t exposure = Value(header, 0x38); exposure != 0 && exposure < 512)
    facts.exposure = std::exp2(exposure / 8.0) / 16000;
  if (const std::uint32_t aperture = Value(header, 0x58); aperture != 0 && aperture < 512)
    facts.fNumber = std::exp2(aperture / 16.0);
  if (const std::uint32_t focal = Value(header, 0x70); focal != 0) facts.focalLength = focal;
  if (header.size() >= 0x7C + 32) {
    const std::string lens(header.begin() + 0x7C, header.begin() + 0x7C + 32);
    facts.lens = lens.substr(0, lens.find('\0'));
  }
  SetCameraFacts(facts, raw, report.General());
}

}  // namespace

extern const FormatParser kKyoceraRawFormat{
    .name = "Kyocera RAW", .recognise = Recognise, .analyse = Analyse, .signatureSize = 32};

}  // namespace vxa
