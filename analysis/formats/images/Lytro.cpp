// Lytro light-field packages (LFP): a 16-byte file header ("\x89LFP\r\n\x1a\n", version, length),
// then sections of the same form ("\x89LFM" metadata, "\x89LFC" content): the magic, a 32-bit
// big-endian data length, an 80-byte SHA-1 name, the data, padding to 16 bytes. The metadata is
// JSON; its "image" object holds the width and height, its "camera" object the make and model.
#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>

#include "core/Signature.h"
#include "formats/FormatParser.h"

namespace vxa {

namespace {

constexpr std::string_view kSignature("\x89LFP\r\n\x1a\n", 8);
constexpr std::size_t kFileHeaderSize = 16;
constexpr std::size_t kSectionHeaderSize = 16 + 80;  // magic, zero, length, SHA-1 name
// A package holds a metadata section, a few of content and private metadata; the light field's
// raw data is one of them. This bounds a walk through endless empty sections.
constexpr int kMaxSections = 64;
// The JSON metadata of a picture is a few KiB; longer sections are image data, not read.
constexpr std::size_t kMaxJsonSize = 256u << 10;
// Objects nest a handful deep; deeper text is not walked.
constexpr int kMaxDepth = 32;
// A picture's metadata names an "image" or "camera" object a few times; later ones are not tried.
constexpr int kMaxCandidates = 64;

bool IsJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The end of the JSON string that opens at `at` (the index past its closing quote), or npos.
std::size_t StringEnd(std::string_view json, std::size_t at) {
  for (std::size_t i = at + 1; i < json.size(); ++i) {
    if (json[i] == '\\')
      ++i;
    else if (json[i] == '"')
      return i + 1;
  }
  return std::string_view::npos;
}

std::size_t SkipSpace(std::string_view json, std::size_t at) {
  while (at < json.size() && IsJsonSpace(json[at])) ++at;
  return at;
}

// The value of member `key` directly inside the object that starts at `open` ('{'): a string's
// text (escapes left as they stand) or a number's; nothing when the object lacks it.
std::optional<std::string_view> MemberValue(std::string_view json, std::size_t open,
                                            std::string_view key) {
  int depth = 0;
  for (std::size_t i = open; i < json.size();) {
    const char c = json[i];
    if (c == '"') {
      const std::size_t end = StringEnd(json, i);
      if (end == std::string_view::npos) return std::nullopt;
      const std::size_t colon = SkipSpace(json, end);
      if (depth == 1 && colon < json.size() && json[colon] == ':' &&
          json.substr(i + 1, end - i - 2) == key) {
        const std::size_t value = SkipSpace(json, colon + 1);
        if (value >= json.size()) return std::nullopt;
        if (json[value] == '"') {
          const std::size_t valueEnd = StringEnd(json, value);
          if (valueEnd == std::string_view::npos) return std::nullopt;
          return json.substr(value + 1, valueEnd - value - 2);
        }
        std::size_t valueEnd = value;
        while (valueEnd < json.size() &&
               (std::isdigit(static_cast<unsigned char>(json[valueEnd])) || json[valueEnd] == '.' ||
                json[valueEnd] == '-'))
          ++valueEnd;
        if (valueEnd == value) return std::nullopt;
        return json.substr(value, valueEnd - value);
      }
      i = end;
      continue;
    }
    if (c == '{' || c == '[') {
      if (++depth > kMaxDepth) return std::nullopt;
    } else if (c == '}' || c == ']') {
      if (--depth == 0) return std::nullopt;
    }
    ++i;
  }
  return std::nullopt;
}

// Member `key` of the first object named `object` (at any depth) that has it.
std::optional<std::string_view> Find(std::string_view json, std::string_view object,
                                     std::string_view key) {
  const std::string quoted = "\"" + std::string(object) + "\"";
  int candidates = 0;
  for (std::size_t at = json.find(quoted);
       at != std::string_view::npos && candidates < kMaxCandidates;
       at = json.find(quoted, at + 1)) {
    const std::size_t colon = SkipSpace(json, at + quoted.size());
    if (colon >= json.size() || json[colon] != ':') continue;
    const std::size_t open = SkipSpace(json, colon + 1);
    if (open >= json.size() || json[open] != '{') continue;
    ++candidates;
    if (const std::optional<std::string_view> value = MemberValue(json, open, key)) return value;
  }
  return std::nullopt;
}

std::optional<std::uint32_t> Dimension(std::string_view json, std::string_view key) {
  const std::optional<std::string_view> text = Find(json, "image", key);
  if (!text || text->empty() || text->size() > 9) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : *text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
  }
  return value == 0 ? std::nullopt : std::optional<std::uint32_t>(value);
}

void Analyse(Source& source, MediaReport& report) {
  report.General().Set("Format", "LFP");
  ImageFields& image = report.Add<Kind::Image>();
  image.Set("Format", "LFP");
  std::uint64_t at = kFileHeaderSize;
  bool sized = false, named = false;
  for (int i = 0; i < kMaxSections && !(sized && named) && at < source.Size(); ++i) {
    const std::vector<std::uint8_t> header = source.Read(at, kSectionHeaderSize);
    if (header.size() < kSectionHeaderSize || !HasAt(header, 0, "\x89LF")) return;
    ByteReader reader(header);
    reader.Skip(12);
    const std::uint32_t length = reader.U32BE();
    const std::uint64_t data = at + kSectionHeaderSize;
    if (length <= kMaxJsonSize) {
      const std::vector<std::uint8_t> bytes = source.Read(data, length);
      const std::string_view json(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      const std::size_t start = SkipSpace(json, 0);
      if (start < json.size() && json[start] == '{') {
        const std::optional<std::uint32_t> width = Dimension(json, "width");
        const std::optional<std::uint32_t> height = Dimension(json, "height");
        if (!sized && width && height) {
          image.Set("Width", std::to_string(*width));
          image.Set("Height", std::to_string(*height));
          sized = true;
        }
        const std::optional<std::string_view> make = Find(json, "camera", "make");
        const std::optional<std::string_view> model = Find(json, "camera", "model");
        if (!named && (make || model)) {
          if (make && !make->empty()) image.Set("CameraMake", std::string(*make));
          if (model && !model->empty()) image.Set("CameraModel", std::string(*model));
          named = true;
        }
      }
    }
    // Sections are padded to a multiple of 16 bytes.
    at = data + ((std::uint64_t{length} + 15) & ~std::uint64_t{15});
  }
}

Match Recognise(Bytes head) { return HasAt(head, 0, kSignature) ? Match::Certain : Match::None; }

}  // namespace

extern const FormatParser kLytroFormat{.name = "Lytro",
                                       .recognise = Recognise,
                                       .analyse = Analyse,
                                       .signatureSize = kSignature.size()};

}  // namespace vxa
