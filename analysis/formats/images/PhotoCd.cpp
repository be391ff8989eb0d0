// Kodak Photo CD image pacs (PCD): "PCD_IPI" at byte 2048 opens the image pack information; its
// attributes byte (1538 bytes further) gives the orientation and the highest resolution stored
// (Base 768x512, 4Base 1536x1024, 16Base 3072x2048), as the pack's widths and heights go.
#include <string>

#include "core/Signature.h"
#include "formats/FormatParser.h"

namespace vxa {

namespace {

constexpr std::size_t kSignatureOffset = 2048;
constexpr std::string_view kSignature{"PCD_IPI"};
constexpr std::size_t kAttributesOffset = kSignatureOffset + 1538;

void Analyse(Source& source, MediaReport& report) {
  report.General().Set("Format", "Photo CD");
  ImageFields& image = report.Add<Kind::Image>();
  image.Set("Format", "Photo CD");
  const Bytes head = source.Prefix(kAttributesOffset + 1);
  if (head.size() <= kAttributesOffset) return;
  const std::uint8_t attributes = head[kAttributesOffset];
  const bool turned = (attributes & 0x01) != 0;  // a quarter turn either way: portrait
  const unsigned resolution = (attributes >> 2) & 0x03;
  const unsigned scale = resolution == 0 ? 1 : resolution * 2;
  image.Set("Width", std::to_string((turned ? 512 : 768) * scale));
  image.Set("Height", std::to_string((turned ? 768 : 512) * scale));
  image.Set("ColorType", "PhotoYCC");
  image.Set("BitDepth", "8");
  constexpr const char* kOrientations[] = {"Horizontal (normal)", "Rotate 270 CW", "Rotate 180",
                                           "Rotate 90 CW"};
  image.Set("Orientation", kOrientations[attributes & 0x03]);
}

Match Recognise(Bytes head) {
  return HasAt(head, kSignatureOffset, kSignature) ? Match::Certain : Match::None;
}

}  // namespace

extern const FormatParser kPhotoCdFormat{.name = "Photo CD",
                                         .recognise = Recognise,
                                         .analyse = Analyse,
                                         .signatureSize = kSignatureOffset + kSignature.size()};

}  // namespace vxa
