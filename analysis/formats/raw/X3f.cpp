// Sigma X3F: a header with the image's size, and a directory at the end of the file of sections:
// the images (the raw data, its previews, JPEG ones holding the camera's EXIF) and the properties,
// UTF-16 names and values (CAMMANUF, CAMMODEL, TIME, SHUTTER, APERTURE, ISO, FLENGTH).
#include <cstdlib>
#include <string>
#include <vector>

#include "core/Signature.h"
#include "core/TextCodec.h"
#include "formats/FormatParser.h"
#include "formats/raw/CameraFacts.h"
#include "metadata/EmbeddedJpeg.h"
#include "metadata/ExifReader.h"

namespace vxa {

namespace {

// Analyse reads the columns, rows and rotation as the last three little-endian words of this
// header, at bytes 28, 32 and 36.
constexpr std::size_t kHeaderSize =
    40;  // signature, version, id, mark bits, columns, rows, rotation
// The directory's entries follow this header directly, so the first entry starts 12 bytes after
// the offset stored in the file's last four bytes.
constexpr std::size_t kDirectoryHeaderSize = 12;  // "SECd", version, count
constexpr std::size_t kDirectoryEntrySize = 12;   // offset, length, type
// An image's data starts right after this header, so an embedded JPEG is read from offset + 28
// with the section's length less 28.
constexpr std::size_t kImageHeaderSize =
    28;  // "SECi", version, type, format, columns, rows, row size
// The property table (count pairs of 8 bytes) follows this header, and the UTF-16 characters
// follow the table.
constexpr std::size_t kPropertyHeaderSize = 24;  // "SECp", version, count, format, reserved, length
// A file holds half a dozen sections and a few dozen properties.
constexpr std::uint32_t kMaxSections = 64;
// Caps the table read at 256 × 8 = 2048 bytes, whatever count the file claims.
constexpr std::uint32_t kMaxProperties = 256;
// The property texts: a few KiB.
constexpr std::size_t kMaxPropertyBytes = 64u << 10;
// Image sections with format 18 are read as JPEG; any other format is reported as X3F.
constexpr std::uint32_t kJpegFormat = 18;
// Only sections of this type become preview streams; the others are skipped.
constexpr std::uint32_t kPreviewType = 2;

Match Recognise(Bytes head) { return HasAt(head, 0, "FOVb") ? Match::Certain : Match::None; }

// The UTF-16 text from `index` (in characters) to its zero.
std::string PropertyText(const std::vector<std::uint8_t>& chars, std::uint64_t index) {
  // An index at or past the end of the characters gives an empty text, which makes the caller skip
  // the entry; 10 bytes hold 5 characters, so index 5 gives "".
  if (index >= chars.size() / 2) return {};
  // The scan also stops at the buffer's end, so a text cut off by kMaxPropertyBytes ends there
  // instead of reading further.
  std::size_t end = static_cast<std::size_t>(index);
  while (end < chars.size() / 2 && (chars[2 * end] != 0 || chars[2 * end + 1] != 0)) ++end;
  // Index 2 with its zero at character 5 takes bytes 4 to 9, three characters.
  const Bytes text(chars.data() + 2 * index, 2 * (end - index));
  return Utf16BytesToUtf8(text, false);
}

void ReadProperties(Source& source, std::uint64_t offset, std::uint64_t length,
                    CameraFacts& facts) {
  const std::vector<std::uint8_t> header = source.Read(offset, kPropertyHeaderSize);
  ByteReader reader(header);
  if (reader.Text(4) != "SECp") return;
  reader.Skip(4);
  // The count is capped before the table is sized from it.
  const std::uint32_t count = std::min(reader.U32LE(), kMaxProperties);
  const std::uint32_t format = reader.U32LE();
  if (reader.Failed() || format != 0 || length < kPropertyHeaderSize) return;  // 0: UTF-16
  const std::vector<std::uint8_t> table =
      source.Read(offset + kPropertyHeaderSize, std::size_t{count} * 8);
  const std::uint64_t charsStart = offset + kPropertyHeaderSize + std::uint64_t{count} * 8;
  // Ensures the subtraction below cannot wrap. With offset 1000, length 100 and count 10, the
  // characters would start at 1104, past 1100, so nothing is read.
  if (charsStart > offset + length) return;
  const std::vector<std::uint8_t> chars =
      source.Read(charsStart, static_cast<std::size_t>(std::min<std::uint64_t>(
                                  offset + length - charsStart, kMaxPropertyBytes)));
  ByteReader entries(table);
  // Stops early when the table read came back shorter than count entries.
  for (std::uint32_t i = 0; i < count && entries.Remaining() >= 8; ++i) {
    // Each entry is two character indexes into the text block: the name's, then the value's.
    const std::string name = PropertyText(chars, entries.U32LE());
    const std::string value = PropertyText(chars, entries.U32LE());
    if (value.empty()) continue;
    // strtod gives 0 for text that is not a number; TIME and SHUTTER need a positive value, while
    // APERTURE, ISO and FLENGTH take whatever was parsed.
    const double number = std::strtod(value.c_str(), nullptr);
    if (name == "CAMMANUF")
      facts.make = value;
    else if (name == "CAMMODEL")
      facts.model = value;
    else if (name == "TIME" && number > 0)
      facts.takenSeconds = static_cast<std::int64_t>(number);
    else if (name == "SHUTTER" && number > 0)
      facts.exposure = number;  // seconds; EXPTIME is the sensor's integration time
    else if (name == "APERTURE")
      facts.fNumber = number;
    else if (name == "ISO")
      facts.iso = number;
    else if (name == "FLENGTH")
      facts.focalLength = number;
  }
}

void Analyse(Source& source, MediaReport& report) {
  report.General().Set("Format", "X3F");
  // The first image stream is the raw image; previews are added after it. EXIF and the camera
  // facts go to this one.
  ImageFields& raw = report.Add<Kind::Image>();
  raw.Set("Format", "X3F");
  const Bytes header = source.Prefix(kHeaderSize);
  ByteReader reader(header);
  reader.Skip(28);
  const std::uint32_t columns = reader.U32LE();
  const std::uint32_t rows = reader.U32LE();
  const std::uint32_t rotation = reader.U32LE();
  // A header shorter than 40 bytes leaves only the format reported.
  if (reader.Failed()) return;
  raw.Set("Width", std::to_string(columns));
  raw.Set("Height", std::to_string(rows));

  if (source.Size() < 4) return;
  // The file's last four bytes hold the directory's offset.
  const std::vector<std::uint8_t> tail = source.Read(source.Size() - 4, 4);
  ByteReader tailReader(tail);
  const std::uint64_t directory = tailReader.U32LE();
  const std::vector<std::uint8_t> directoryHeader = source.Read(directory, kDirectoryHeaderSize);
  ByteReader directoryReader(directoryHeader);
  if (tailReader.Failed() || directoryReader.Text(4) != "SECd") return;
  directoryReader.Skip(4);
  const std::uint32_t count = std::min(directoryReader.U32LE(), kMaxSections);
  const std::vector<std::uint8_t> entries =
      source.Read(directory + kDirectoryHeaderSize, std::size_t{count} * kDirectoryEntrySize);
  ByteReader entryReader(entries);
  CameraFacts facts;
  // Rotation comes from the header, because the properties read below do not set orientation.
  facts.orientation = RotationToOrientation(rotation);
  // Set only when ReadExif succeeds, so a later JPEG preview is tried if an earlier one held no
  // readable EXIF.
  bool exifRead = false;
  for (std::uint32_t i = 0; i < count && entryReader.Remaining() >= kDirectoryEntrySize; ++i) {
    const std::uint64_t offset = entryReader.U32LE();
    const std::uint64_t length = entryReader.U32LE();
    const std::string type(entryReader.Text(4));
    if (type == "PROP") {
      ReadProperties(source, offset, length, facts);
      continue;
    }
    if ((type != "IMAG" && type != "IMA2") || length < kImageHeaderSize) continue;
    const std::vector<std::uint8_t> image = source.Read(offset, kImageHeaderSize);
    ByteReader imageReader(image);
    imageReader.Skip(8);
    const std::uint32_t imageType = imageReader.U32LE();
    const std::uint32_t format = imageReader.U32LE();
    const std::uint32_t width = imageReader.U32LE();
    const std::uint32_t height = imageReader.U32LE();
    // The raw data section gets no stream of its own; its size already came from the header.
    if (imageReader.Failed() || imageType != kPreviewType) continue;  // the raw data itself
    ImageFields& preview = report.Add<Kind::Image>();
    preview.Set("Format", format == kJpegFormat ? "JPEG" : "X3F");
    preview.Set("Width", std::to_string(width));
    preview.Set("Height", std::to_string(height));
    if (format == kJpegFormat && !exifRead) {
      const EmbeddedJpeg jpeg =
          ReadEmbeddedJpeg(source, offset + kImageHeaderSize, length - kImageHeaderSize);
      if (jpeg.exifStart != 0)
        exifRead = ReadExif(source, jpeg.exifStart, jpeg.exifLength, raw, report.General());
    }
  }
  // Applied once after the whole directory, so a PROP section anywhere in it counts.
  SetCameraFacts(facts, raw, report.General());
}

}  // namespace

// signatureSize 4 covers "FOVb", the only bytes Recognise checks.
extern const FormatParser kX3fFormat{
    .name = "X3F", .recognise = Recognise, .analyse = Analyse, .signatureSize = 4};

}  // namespace vxa
