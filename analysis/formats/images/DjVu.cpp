// DjVu: "AT&T" and an IFF FORM of type DJVU (one page), DJVM (a document of pages) or DJVI
// (shared data). A page's INFO chunk gives its width, height, version and resolution; a
// document's first page (the first FORM:DJVU inside it) stands for it.
#include <optional>
#include <string>

#include "core/Signature.h"
#include "formats/FormatParser.h"
#include "metadata/ImageMetadata.h"

namespace vxa {

namespace {

// Chunks walked at one level: a page has a dozen; a bundled document's directory, navigation
// and shared chunks come before its first page.
constexpr int kMaxChunks = 256;
constexpr std::size_t kInfoSize = 10;

struct Chunk {
  std::string type;  // four characters; for a FORM its type after them ("FORMDJVU")
  std::uint64_t payload = 0;
  std::uint64_t length = 0;
};

// The chunks from `offset` to `end`, each padded to an even length, until `found` returns true.
template <typename Found>
void WalkChunks(Source& source, std::uint64_t offset, std::uint64_t end, Found found) {
  for (int count = 0; count < kMaxChunks && offset + 8 <= end; ++count) {
    const std::vector<std::uint8_t> bytes = source.Read(offset, 12);
    ByteReader reader(bytes);
    Chunk chunk;
    chunk.type = std::string(reader.Text(4));
    const std::uint64_t length = std::min<std::uint64_t>(reader.U32BE(), end - offset - 8);
    if (reader.Failed()) return;
    chunk.payload = offset + 8;
    chunk.length = length;
    if (chunk.type == "FORM") chunk.type += reader.Text(4);
    if (found(chunk)) return;
    offset = chunk.payload + length + (length & 1);
  }
}

struct Page {
  std::uint16_t width = 0, height = 0;
  std::uint8_t minor = 0, major = 0;
  std::uint16_t dpi = 0;
};

std::optional<Page> ReadPage(Source& source, const Chunk& form) {
  std::optional<Page> page;
  WalkChunks(source, form.payload + 4, form.payload + form.length, [&](const Chunk& chunk) {
    if (chunk.type != "INFO") return false;
    const std::vector<std::uint8_t> bytes = source.Read(chunk.payload, kInfoSize);
    ByteReader reader(bytes);
    Page read;
    read.width = reader.U16BE();
    read.height = reader.U16BE();
    read.minor = reader.U8();
    read.major = reader.U8();
    read.dpi = reader.U16LE();
    if (!reader.Failed() && bytes.size() <= chunk.length) page = read;
    return true;
  });
  return page;
}

void Analyse(Source& source, MediaReport& report) {
  report.General().Set("Format", "DjVu");
  const std::vector<std::uint8_t> bytes = source.Read(4, 12);
  ByteReader reader(bytes);
  reader.Skip(4);  // "FORM"
  const std::uint64_t length = reader.U32BE();
  const std::string_view type = reader.Text(4);
  if (reader.Failed()) return;
  const std::uint64_t end = std::min<std::uint64_t>(source.Size(), 12 + length);
  const Chunk document{"FORM" + std::string(type), 12, end - 12};
  std::optional<Page> page;
  if (type == "DJVU") {
    page = ReadPage(source, document);
  } else if (type == "DJVM") {
    report.General().Set("FormatProfile", "Multi-page");
    WalkChunks(source, 16, end, [&](const Chunk& chunk) {
      if (chunk.type != "FORMDJVU") return false;
      page = ReadPage(source, chunk);
      return true;
    });
  }
  ImageFields& image = report.Add<Kind::Image>();
  image.Set("Format", "DjVu");
  if (!page) return;
  if (page->width != 0 && page->height != 0) {
    image.Set("Width", std::to_string(page->width));
    image.Set("Height", std::to_string(page->height));
  }
  report.General().Set("FormatVersion",
                       std::to_string(page->major) + "." + std::to_string(page->minor));
  SetResolution(image, page->dpi, page->dpi);
}

Match Recognise(Bytes head) {
  return HasAt(head, 0, "AT&TFORM") && head.size() >= 16 &&
                 (HasAt(head, 12, "DJVU") || HasAt(head, 12, "DJVM") || HasAt(head, 12, "DJVI"))
             ? Match::Certain
             : Match::None;
}

}  // namespace

extern const FormatParser kDjVuFormat{
    .name = "DjVu", .recognise = Recognise, .analyse = Analyse, .signatureSize = 16};

}  // namespace vxa
