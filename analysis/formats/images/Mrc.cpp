// MRC images of electron microscopy (the MRC2014 format): a 1024-byte header of 32-bit words:
// columns, rows and sections (nx, ny, nz), the mode (how a sample is stored), ..., "MAP " at byte
// 208 and the machine stamp after it, whose first byte gives the byte order (0x44 little-endian,
// 0x11 big-endian). An extended header and the sections follow.
#include <optional>
#include <string>

#include "core/Signature.h"
#include "formats/FormatParser.h"

namespace vxa {

namespace {

constexpr std::size_t kMapOffset = 208;
constexpr std::size_t kStampOffset = 212;
constexpr std::size_t kSignatureSize = kStampOffset + 4;
constexpr std::size_t kAxesOffset =
    64;  // words 17 to 19: which axis columns, rows, sections run along
constexpr std::size_t kSpaceGroupOffset = 88;  // word 23: 0 for a stack of images
constexpr std::size_t kVersionOffset = 108;    // word 28: year and version, e.g. 20140

struct Mode {
  int bits;            // per sample
  const char* colour;  // none for complex samples (a transform's, not a colour)
};

// MRC2014's modes: 0 int8, 1 int16, 2 float32, 3 complex int16, 4 complex float32, 6 uint16,
// 12 float16, 16 RGB of 8-bit bytes, 101 packed 4-bit.
std::optional<Mode> ModeOf(std::uint32_t mode) {
  switch (mode) {
    case 0:
      return Mode{8, "Greyscale"};
    case 1:
      return Mode{16, "Greyscale"};
    case 2:
      return Mode{32, "Greyscale"};
    case 3:
      return Mode{16, nullptr};
    case 4:
      return Mode{32, nullptr};
    case 6:
      return Mode{16, "Greyscale"};
    case 12:
      return Mode{16, "Greyscale"};
    case 16:
      return Mode{8, "RGB"};
    case 101:
      return Mode{4, "Greyscale"};
    default:
      return std::nullopt;
  }
}

// The byte order the machine stamp gives; nothing for another stamp.
std::optional<bool> BigEndianByStamp(Bytes head) {
  if (head.size() < kSignatureSize) return std::nullopt;
  if (head[kStampOffset] == 0x44) return false;
  if (head[kStampOffset] == 0x11) return true;
  return std::nullopt;
}

std::uint32_t Word(Bytes head, std::size_t offset, bool bigEndian) {
  ByteReader reader(head.subspan(offset, 4));
  return static_cast<std::uint32_t>(reader.U(4, bigEndian));
}

Match Recognise(Bytes head) {
  if (!HasAt(head, kMapOffset, "MAP ")) return Match::None;
  const std::optional<bool> bigEndian = BigEndianByStamp(head);
  if (!bigEndian) return Match::None;
  const bool sized = Word(head, 0, *bigEndian) != 0 && Word(head, 4, *bigEndian) != 0;
  bool axes = true;  // each 1, 2 or 3 (X, Y, Z)
  for (std::size_t i = 0; i < 3; ++i) {
    const std::uint32_t axis = Word(head, kAxesOffset + 4 * i, *bigEndian);
    axes &= axis >= 1 && axis <= 3;
  }
  return sized && axes && ModeOf(Word(head, 12, *bigEndian)) ? Match::Structural : Match::None;
}

void Analyse(Source& source, MediaReport& report) {
  report.General().Set("Format", "MRC");
  ImageFields& image = report.Add<Kind::Image>();
  image.Set("Format", "MRC");
  const Bytes head = source.Prefix(kSignatureSize);
  const std::optional<bool> bigEndian = BigEndianByStamp(head);
  if (!bigEndian) return;
  const std::uint32_t columns = Word(head, 0, *bigEndian);
  const std::uint32_t rows = Word(head, 4, *bigEndian);
  const std::uint32_t sections = Word(head, 8, *bigEndian);
  image.Set("Width", std::to_string(columns));
  image.Set("Height", std::to_string(rows));
  if (const std::optional<Mode> mode = ModeOf(Word(head, 12, *bigEndian))) {
    image.Set("BitDepth", std::to_string(mode->bits));
    if (mode->colour != nullptr) image.Set("ColorType", mode->colour);
  }
  // A stack's sections are its images; a volume's (space group 1 and up) its depth.
  if (Word(head, kSpaceGroupOffset, *bigEndian) == 0 && sections > 1)
    image.Set("FrameCount", std::to_string(sections));
  const std::uint32_t version = Word(head, kVersionOffset, *bigEndian);
  if (version >= 20000 && version < 100000)
    report.General().Set("FormatVersion", version % 10 == 0 ? std::to_string(version / 10)
                                                            : std::to_string(version / 10) + "." +
                                                                  std::to_string(version % 10));
}

}  // namespace

// "MAP " inside the header and a known machine stamp, confirmed by the size, the axes and the mode.
extern const FormatParser kMrcFormat{.name = "MRC",
                                     .recognise = Recognise,
                                     .analyse = Analyse,
                                     .signatureSize = kSignatureSize,
                                     .strongest = Match::Structural};

}  // namespace vxa
