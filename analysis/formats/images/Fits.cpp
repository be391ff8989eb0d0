// FITS: a header of 80-character cards ("KEYWORD = value / comment") in blocks of 2880 bytes, up
// to the END card. The primary header's BITPIX gives the sample type and NAXIS1, NAXIS2 and
// NAXIS3 the image's sides and planes; a file whose primary array is not a picture (NAXIS
// below 2, data in extensions only) has no Image stream.
#include <optional>
#include <string>
#include <string_view>

#include "core/Signature.h"
#include "formats/FormatParser.h"

namespace vxa {

namespace {

constexpr std::size_t kCardSize = 80;
constexpr std::size_t kBlockSize = 2880;
// Primary headers take one or a few blocks; long histories some more. Read from the head.
constexpr std::size_t kMaxHeaderSize = kBlockSize * 22;
static_assert(kMaxHeaderSize <= kHeadSize);
// Axis lengths: FITS allows any 64-bit length; pictures stay far below this.
constexpr std::uint64_t kMaxSide = 1u << 24;

std::string_view Trim(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

std::optional<std::int64_t> Integer(std::string_view text) {
  text = Trim(text.substr(0, text.find('/')));
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || text.size() > 18) return std::nullopt;
  std::int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

void Analyse(Source& source, MediaReport& report) {
  report.General().Set("Format", "FITS");
  const Bytes head = source.Prefix(kMaxHeaderSize);
  std::optional<std::int64_t> bitpix, axes, sides[3];
  for (std::size_t at = 0; at + kCardSize <= head.size(); at += kCardSize) {
    const std::string_view card(reinterpret_cast<const char*>(head.data()) + at, kCardSize);
    const std::string_view keyword = Trim(card.substr(0, 8));
    if (keyword == "END") break;
    if (card.substr(8, 2) != "= ") continue;
    const std::optional<std::int64_t> value = Integer(card.substr(10));
    if (keyword == "BITPIX")
      bitpix = value;
    else if (keyword == "NAXIS")
      axes = value;
    else if (keyword.size() == 6 && keyword.substr(0, 5) == "NAXIS" && keyword[5] >= '1' &&
             keyword[5] <= '3')
      sides[keyword[5] - '1'] = value;
  }
  if (!axes || *axes < 2) return;
  ImageFields& image = report.Add<Kind::Image>();
  image.Set("Format", "FITS");
  const auto valid = [](const std::optional<std::int64_t>& side) {
    return side && *side > 0 && static_cast<std::uint64_t>(*side) <= kMaxSide;
  };
  if (valid(sides[0]) && valid(sides[1])) {
    image.Set("Width", std::to_string(*sides[0]));
    image.Set("Height", std::to_string(*sides[1]));
  }
  if (*axes >= 3 && valid(sides[2])) image.Set("Components", std::to_string(*sides[2]));
  if (bitpix) {
    switch (*bitpix) {
      case 8:
      case 16:
      case 32:
      case 64:
        image.Set("BitDepth", std::to_string(*bitpix));
        break;
      case -32:
      case -64:
        image.Set("BitDepth", std::to_string(-*bitpix));
        image.Set("FormatProfile", "Floating point");
        break;
      default:
        break;
    }
  }
}

// The first card: SIMPLE, "= " and the logical T in column 30.
Match Recognise(Bytes head) {
  return HasAt(head, 0, "SIMPLE  = ") && head.size() >= 30 && head[29] == 'T' ? Match::Certain
                                                                              : Match::None;
}

}  // namespace

extern const FormatParser kFitsFormat{
    .name = "FITS", .recognise = Recognise, .analyse = Analyse, .signatureSize = 30};

}  // namespace vxa
