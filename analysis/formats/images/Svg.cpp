// SVG: the root element's width, height and viewBox, found by a bounded scan of the text (the XML
// declaration, comments, processing instructions and a document type may come before the root);
// no XML library, no entities, nothing external. Lengths in absolute units are given in CSS
// pixels (96 to the inch); relative ones (%, em) give no size.
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "formats/FormatParser.h"
#include "metadata/ImageMetadata.h"

namespace vxa {

namespace {

// What comes before the root element (declaration, comments, a document type with an internal
// subset) and the root's start tag must lie within the head: an SVG is recognised from it.
constexpr std::size_t kMaxPrologueSize = 16u << 10;
// Attributes of the root element looked at: namespaces, styles, sizes; a few dozen at most.
constexpr int kMaxAttributes = 256;
// Items before the root (comments, instructions, a document type).
constexpr int kMaxPrologueItems = 64;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Text(Bytes bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Where the root element's start tag begins (its '<'), or nothing when it is not within `text`.
std::optional<std::size_t> FindRoot(std::string_view text) {
  std::size_t at = 0;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") at = 3;  // UTF-8 byte order mark
  for (int items = 0; items < kMaxPrologueItems; ++items) {
    while (at < text.size() && IsSpace(text[at])) ++at;
    if (at >= text.size() || text[at] != '<') return std::nullopt;
    const std::string_view rest = text.substr(at);
    std::size_t end = std::string_view::npos;
    if (rest.substr(0, 4) == "<!--") {
      end = rest.find("-->");
      if (end != std::string_view::npos) end += 3;
    } else if (rest.substr(0, 2) == "<?") {
      end = rest.find("?>");
      if (end != std::string_view::npos) end += 2;
    } else if (rest.substr(0, 9) == "<!DOCTYPE") {
      // An internal subset in brackets may hold '>' of its own.
      const std::size_t bracket = rest.find('[');
      const std::size_t close = rest.find('>');
      if (bracket != std::string_view::npos && bracket < close) {
        const std::size_t subsetEnd = rest.find(']', bracket);
        end = subsetEnd == std::string_view::npos ? subsetEnd : rest.find('>', subsetEnd);
      } else {
        end = close;
      }
      if (end != std::string_view::npos) end += 1;
    } else {
      return at;
    }
    if (end == std::string_view::npos) return std::nullopt;
    at += end;
  }
  return std::nullopt;
}

// The root's name ("svg", or "svg:svg" with a prefix) and where its attributes start.
bool IsSvgRoot(std::string_view tag, std::size_t& attributes) {
  std::size_t end = 1;
  while (end < tag.size() && !IsSpace(tag[end]) && tag[end] != '>' && tag[end] != '/') ++end;
  const std::string_view name = tag.substr(1, end - 1);
  attributes = end;
  return name == "svg" || (name.size() > 4 && name.substr(name.size() - 4) == ":svg");
}

struct Attributes {
  std::string width, height, viewBox;
};

// The attributes of the start tag from `at`, up to its '>'; false when the tag is cut.
bool ReadAttributes(std::string_view tag, std::size_t at, Attributes& found) {
  for (int count = 0; count < kMaxAttributes; ++count) {
    while (at < tag.size() && IsSpace(tag[at])) ++at;
    if (at >= tag.size()) return false;
    if (tag[at] == '>' || tag[at] == '/') return true;
    const std::size_t nameStart = at;
    while (at < tag.size() && tag[at] != '=' && !IsSpace(tag[at]) && tag[at] != '>') ++at;
    const std::string_view name = tag.substr(nameStart, at - nameStart);
    while (at < tag.size() && IsSpace(tag[at])) ++at;
    if (at >= tag.size() || tag[at] != '=') return false;
    ++at;
    while (at < tag.size() && IsSpace(tag[at])) ++at;
    if (at >= tag.size() || (tag[at] != '"' && tag[at] != '\'')) return false;
    const char quote = tag[at++];
    const std::size_t close = tag.find(quote, at);
    if (close == std::string_view::npos) return false;
    const std::string value(tag.substr(at, close - at));
    at = close + 1;
    if (name == "width")
      found.width = value;
    else if (name == "height")
      found.height = value;
    else if (name == "viewBox")
      found.viewBox = value;
  }
  return true;
}

// A length in CSS pixels: a number and an absolute unit, or none.
std::optional<double> Pixels(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  std::size_t digits = 0;
  while (digits < text.size() &&
         ((text[digits] >= '0' && text[digits] <= '9') || text[digits] == '.'))
    ++digits;
  if (digits == 0 || digits > 32) return std::nullopt;
  const std::string number(text.substr(0, digits));
  char* end = nullptr;
  const double value = std::strtod(number.c_str(), &end);
  if (end != number.c_str() + number.size() || !std::isfinite(value)) return std::nullopt;
  const std::string_view unit = text.substr(digits);
  if (unit.empty() || unit == "px") return value;
  if (unit == "in") return value * 96;
  if (unit == "cm") return value * 96 / kCentimetresPerInch;
  if (unit == "mm") return value * 96 / (kCentimetresPerInch * 10);
  if (unit == "pt") return value * 96 / 72;
  if (unit == "pc") return value * 16;
  return std::nullopt;
}

std::string Collapsed(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const bool separator = IsSpace(c) || c == ',';
    if (separator) {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

void Analyse(Source& source, MediaReport& report) {
  report.General().Set("Format", "SVG");
  ImageFields& image = report.Add<Kind::Image>();
  image.Set("Format", "SVG");
  const std::string_view text = Text(source.Prefix(kMaxPrologueSize));
  const std::optional<std::size_t> root = FindRoot(text);
  std::size_t attributesAt = 0;
  if (!root || !IsSvgRoot(text.substr(*root), attributesAt)) return;
  Attributes attributes;
  ReadAttributes(text.substr(*root), attributesAt, attributes);
  const std::optional<double> width = Pixels(attributes.width);
  const std::optional<double> height = Pixels(attributes.height);
  if (width && height) {
    image.Set("Width", TrimmedDecimal(*width, 3));
    image.Set("Height", TrimmedDecimal(*height, 3));
  }
  image.Set("ViewBox", Collapsed(attributes.viewBox));
}

// Text whose first element is an svg root (after the declaration, comments and a document type).
Match Recognise(Bytes head) {
  const std::string_view text = Text(head);
  const std::optional<std::size_t> root = FindRoot(text);
  std::size_t attributes = 0;
  return root && IsSvgRoot(text.substr(*root), attributes) ? Match::Structural : Match::None;
}

}  // namespace

extern const FormatParser kSvgFormat{.name = "SVG",
                                     .recognise = Recognise,
                                     .analyse = Analyse,
                                     .signatureSize = kMaxPrologueSize,
                                     .strongest = Match::Structural};

}  // namespace vxa
