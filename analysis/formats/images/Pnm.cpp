// Netpbm images: PBM, PGM and PPM in plain (P1, P2, P3) and raw (P4, P5, P6) form, PAM (P7), and
// the Portable Float Map (PF colour, Pf greyscale) that follows their layout. The text header gives
// the dimensions and the largest sample value; PAM's also the number of samples per pixel and
// their tuple type; PFM's a scale whose sign gives the byte order of its 32-bit float samples.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "core/Signature.h"
#include "formats/FormatParser.h"

namespace vxa {

namespace {

// Netpbm headers are a few lines; comments may lengthen them. The header is read from the head.
constexpr std::size_t kMaxHeaderSize = 16u << 10;
// Netpbm allows sample values up to 65535.
constexpr std::uint32_t kMaxSampleValue = 65535;
// PAM header lines are a handful; this bounds a header of endless comments or tuple types.
constexpr int kMaxPamLines = 256;

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// "P", the kind's digit, and whitespace.
constexpr std::size_t kSignatureSize = 3;

bool IsFloatKind(char kind) { return kind == 'F' || kind == 'f'; }

bool IsSignature(Bytes head) {
  return head.size() >= kSignatureSize && head[0] == 'P' &&
         ((head[1] >= '1' && head[1] <= '7') || IsFloatKind(static_cast<char>(head[1]))) &&
         IsSpace(static_cast<char>(head[2]));
}

// Reads the tokens of a PBM, PGM or PPM header: whitespace separates them, '#' starts a comment
// that runs to the end of its line.
class Tokens {
 public:
  explicit Tokens(std::string_view text) : text_(text) {}

  // The next unsigned decimal number; nothing when the next token is not one, is too large, or
  // runs to the end of the text (a header cut short may have cut it).
  std::optional<std::uint32_t> Number() {
    SkipSpaceAndComments();
    std::uint64_t value = 0;
    std::size_t digits = 0;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') {
      value = value * 10 + static_cast<std::uint64_t>(text_[at_++] - '0');
      if (value > UINT32_MAX) return std::nullopt;
      ++digits;
    }
    if (digits == 0 || at_ == text_.size()) return std::nullopt;
    return static_cast<std::uint32_t>(value);
  }

  // Reads the next token as a decimal number (PFM's scale); false when it is not one, is zero, or
  // runs to the end of the text.
  bool NonZeroDecimal() {
    SkipSpaceAndComments();
    const std::size_t start = at_;
    if (at_ < text_.size() && (text_[at_] == '-' || text_[at_] == '+')) ++at_;
    bool nonZero = false, digits = false;
    while (at_ < text_.size() && (IsDigit(text_[at_]) || text_[at_] == '.')) {
      digits |= IsDigit(text_[at_]);
      nonZero |= IsDigit(text_[at_]) && text_[at_] != '0';
      ++at_;
    }
    // An exponent may follow.
    if (digits && at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
      ++at_;
      if (at_ < text_.size() && (text_[at_] == '-' || text_[at_] == '+')) ++at_;
      while (at_ < text_.size() && IsDigit(text_[at_])) ++at_;
    }
    return digits && nonZero && at_ != start && at_ < text_.size() && IsSpace(text_[at_]);
  }

 private:
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

  void SkipSpaceAndComments() {
    while (at_ < text_.size()) {
      if (IsSpace(text_[at_])) {
        ++at_;
      } else if (text_[at_] == '#') {
        while (at_ < text_.size() && text_[at_] != '\n' && text_[at_] != '\r') ++at_;
      } else {
        break;
      }
    }
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

struct Header {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t depth = 0;     // samples per pixel
  std::uint32_t maxValue = 0;  // 1 for PBM
  std::string tupleType;       // PAM only
};

// Bits needed for sample values up to `maxValue`.
unsigned BitsFor(std::uint32_t maxValue) {
  unsigned bits = 0;
  while (bits < 32 && (std::uint64_t{1} << bits) <= maxValue) ++bits;
  return bits;
}

std::optional<Header> ReadClassicHeader(char kind, std::string_view text) {
  Tokens tokens(text.substr(2));
  Header header;
  const std::optional<std::uint32_t> width = tokens.Number();
  const std::optional<std::uint32_t> height = tokens.Number();
  if (!width || !height || *width == 0 || *height == 0) return std::nullopt;
  header.width = *width;
  header.height = *height;
  const bool bitmap = kind == '1' || kind == '4';
  header.depth = kind == '3' || kind == '6' ? 3 : 1;
  if (bitmap) {
    header.maxValue = 1;
  } else {
    const std::optional<std::uint32_t> maxValue = tokens.Number();
    if (!maxValue || *maxValue == 0 || *maxValue > kMaxSampleValue) return std::nullopt;
    header.maxValue = *maxValue;
  }
  return header;
}

// PAM: lines of a keyword and its value, comments, up to ENDHDR.
std::optional<Header> ReadPamHeader(std::string_view text) {
  Header header;
  std::size_t at = 3;
  bool ended = false;
  for (int line = 0; line < kMaxPamLines && at < text.size(); ++line) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    std::string_view content = text.substr(at, end - at);
    at = end + 1;
    while (!content.empty() && IsSpace(content.front())) content.remove_prefix(1);
    while (!content.empty() && IsSpace(content.back())) content.remove_suffix(1);
    if (content.empty() || content.front() == '#') continue;
    const std::size_t space = content.find_first_of(" \t");
    const std::string_view keyword = content.substr(0, space);
    std::string_view value =
        space == std::string_view::npos ? std::string_view() : content.substr(space);
    while (!value.empty() && IsSpace(value.front())) value.remove_prefix(1);
    if (keyword == "ENDHDR") {
      ended = true;
      break;
    }
    if (keyword == "TUPLTYPE") {  // repeated lines add words to the tuple type
      if (!header.tupleType.empty()) header.tupleType += ' ';
      header.tupleType += value;
      continue;
    }
    // A line cut by the end of the data may hold a cut number: not taken.
    const bool lineEnded = end < text.size();
    const std::optional<std::uint32_t> number =
        lineEnded ? Tokens(std::string(value) + '\n').Number() : std::nullopt;
    if (!number) continue;
    if (keyword == "WIDTH")
      header.width = *number;
    else if (keyword == "HEIGHT")
      header.height = *number;
    else if (keyword == "DEPTH")
      header.depth = *number;
    else if (keyword == "MAXVAL")
      header.maxValue = *number;
  }
  if (!ended || header.width == 0 || header.height == 0 || header.depth == 0 ||
      header.maxValue == 0 || header.maxValue > kMaxSampleValue)
    return std::nullopt;
  return header;
}

const char* FormatName(char kind) {
  switch (kind) {
    case '1':
    case '4':
      return "PBM";
    case '2':
    case '5':
      return "PGM";
    case '3':
    case '6':
      return "PPM";
    case 'F':
    case 'f':
      return "PFM";
    default:
      return "PAM";
  }
}

struct ColourModel {
  const char* name;
  bool alpha;
};

// The colour model of the classic formats, or of PAM's standard tuple types.
std::optional<ColourModel> ColourModelOf(char kind, const std::string& tupleType) {
  if (kind == 'F') return ColourModel{"RGB", false};
  if (kind == 'f') return ColourModel{"Greyscale", false};
  if (kind == '1' || kind == '4' || tupleType == "BLACKANDWHITE")
    return ColourModel{"Black and white", false};
  if (kind == '2' || kind == '5' || tupleType == "GRAYSCALE")
    return ColourModel{"Greyscale", false};
  if (kind == '3' || kind == '6' || tupleType == "RGB") return ColourModel{"RGB", false};
  if (tupleType == "BLACKANDWHITE_ALPHA") return ColourModel{"Black and white with alpha", true};
  if (tupleType == "GRAYSCALE_ALPHA") return ColourModel{"Greyscale with alpha", true};
  if (tupleType == "RGB_ALPHA") return ColourModel{"RGBA", true};
  return std::nullopt;
}

// PFM: width, height and the scale, whose sign gives the samples' byte order. PFM has no comments,
// but a reader that skips them reads every PFM alike.
std::optional<Header> ReadFloatHeader(char kind, std::string_view text) {
  Tokens tokens(text.substr(2));
  const std::optional<std::uint32_t> width = tokens.Number();
  const std::optional<std::uint32_t> height = tokens.Number();
  // The scale's sign gives the byte order, a matter of the samples, not of the fields reported.
  const bool scale = tokens.NonZeroDecimal();
  if (!width || !height || *width == 0 || *height == 0 || !scale) return std::nullopt;
  Header header;
  header.width = *width;
  header.height = *height;
  header.depth = kind == 'F' ? 3 : 1;
  return header;
}

std::optional<Header> ReadHeader(char kind, Bytes bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (IsFloatKind(kind)) return ReadFloatHeader(kind, text);
  return kind == '7' ? ReadPamHeader(text) : ReadClassicHeader(kind, text);
}

void Analyse(Source& source, MediaReport& report) {
  const Bytes signature = source.Prefix(kSignatureSize);
  if (!IsSignature(signature)) return;
  const char kind = static_cast<char>(signature[1]);
  const char* format = FormatName(kind);
  report.General().Set("Format", format);
  ImageFields& image = report.Add<Kind::Image>();
  image.Set("Format", format);
  if (kind != '7' && !IsFloatKind(kind)) image.Set("FormatProfile", kind <= '3' ? "Plain" : "Raw");

  // A header takes a few dozen bytes, so the first page nearly always holds it; only one that
  // long comments stretch past it needs the rest of what a header may take.
  std::optional<Header> header = ReadHeader(kind, source.Prefix(kHeadPageSize));
  if (!header && source.Size() > kHeadPageSize)
    header = ReadHeader(kind, source.Prefix(kMaxHeaderSize));
  if (!header) return;
  image.Set("Width", std::to_string(header->width));
  image.Set("Height", std::to_string(header->height));
  if (IsFloatKind(kind)) {
    image.Set("BitDepth", "32");  // IEEE single-precision samples
  } else {
    image.Set("MaxValue", std::to_string(header->maxValue));
    image.Set("BitDepth", std::to_string(BitsFor(header->maxValue)));
  }
  image.Set("Components", std::to_string(header->depth));
  if (!header->tupleType.empty()) image.Set("TupleType", header->tupleType);
  if (const std::optional<ColourModel> model = ColourModelOf(kind, header->tupleType)) {
    image.Set("ColorType", model->name);
    image.Set("Alpha", model->alpha ? "Yes" : "No");
  }
}

}  // namespace

// "P1" to "P7", "PF" or "Pf", and a space: short, and confirmed only by the header that follows.
Match Recognise(Bytes head) { return IsSignature(head) ? Match::Structural : Match::None; }

extern const FormatParser kPnmFormat{.name = "PNM",
                                     .recognise = Recognise,
                                     .analyse = Analyse,
                                     .signatureSize = kSignatureSize,
                                     .strongest = Match::Structural};

}  // namespace vxa
