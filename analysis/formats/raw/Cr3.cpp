// Canon CR3: an ISO base media file of brand "crx " whose movie box holds Canon's own box (the
// CMT1 to CMT4 TIFF blocks of IFD0, Exif, maker notes and GPS, and a thumbnail) and a track per
// picture: a full-size JPEG, a small raw and the raw image, each described by a CRAW sample entry.
// It is a still image: the raw image first, the other pictures after it.
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/Signature.h"
#include "formats/FormatParser.h"
#include "formats/images/TiffStructure.h"
#include "metadata/ExifReader.h"

namespace vxa {

namespace {

// A CR3 holds a dozen top-level boxes and its tracks a few each; more is not a camera's file.
constexpr int kMaxBoxesPerLevel = 64;
constexpr std::size_t kBoxHeaderSize = 8;
constexpr std::size_t kUuidSize = 16;
// The visual sample entry up to its width and height, and its child boxes' start.
constexpr std::size_t kSampleEntryWidthOffset = 32;
constexpr std::size_t kSampleEntryChildrenOffset = 90;
constexpr std::size_t kStsdHeaderSize = 8;  // version, flags, entry count

constexpr std::array<std::uint8_t, kUuidSize> kCanonUuid = {
    0x85, 0xC0, 0xB6, 0x87, 0x82, 0x0F, 0x11, 0xE0, 0x81, 0x11, 0xF4, 0xCE, 0x46, 0x2B, 0x6A, 0x48};
constexpr std::array<std::uint8_t, kUuidSize> kPreviewUuid = {
    0xEA, 0xF4, 0x2B, 0x5E, 0x1C, 0x98, 0x4B, 0x88, 0xB9, 0xFB, 0xB7, 0xDC, 0x40, 0x6E, 0x4D, 0x16};

struct Box {
  std::string type;
  std::uint64_t start = 0;    // its header
  std::uint64_t content = 0;  // after its header
  std::uint64_t end = 0;      // clipped to its parent
};

// The boxes from `start` to `end`, each clipped to it; the walk stops at a box that cannot be.
std::vector<Box> Children(Source& source, std::uint64_t start, std::uint64_t end) {
  std::vector<Box> boxes;
  std::uint64_t position = start;
  for (int i = 0; i < kMaxBoxesPerLevel && end - position >= kBoxHeaderSize && position < end;
       ++i) {
    const std::vector<std::uint8_t> header = source.Read(position, 16);
    ByteReader reader(header);
    std::uint64_t size = reader.U32BE();
    Box box;
    box.type = std::string(reader.Text(4));
    if (reader.Failed()) break;
    std::uint64_t headerSize = kBoxHeaderSize;
    if (size == 1) {
      size = reader.U64BE();
      headerSize = 16;
      if (reader.Failed()) break;
    } else if (size == 0) {
      size = end - position;
    }
    if (size < headerSize) break;
    box.start = position;
    box.content = position + headerSize;
    box.end = size > end - position ? end : position + size;
    if (box.content > box.end) break;
    boxes.push_back(box);
    position = box.end;
  }
  return boxes;
}

const Box* Find(const std::vector<Box>& boxes, std::string_view type) {
  for (const Box& box : boxes)
    if (box.type == type) return &box;
  return nullptr;
}

bool IsUuid(Source& source, const Box& box, const std::array<std::uint8_t, kUuidSize>& uuid) {
  if (box.type != "uuid" || box.end - box.content < kUuidSize) return false;
  const std::vector<std::uint8_t> bytes = source.Read(box.content, kUuidSize);
  return std::equal(bytes.begin(), bytes.end(), uuid.begin(), uuid.end());
}

struct Picture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool jpeg = false;  // a JPEG, not the raw codec's data
};

// The picture a track's CRAW sample entry describes.
std::optional<Picture> TrackPicture(Source& source, const Box& trak) {
  Box stsd = trak;
  for (const std::string_view type : {"mdia", "minf", "stbl", "stsd"}) {
    const std::vector<Box> children = Children(source, stsd.content, stsd.end);
    const Box* next = Find(children, type);
    if (next == nullptr) return std::nullopt;
    stsd = *next;
  }
  if (stsd.end - stsd.content < kStsdHeaderSize) return std::nullopt;
  const std::vector<Box> entries = Children(source, stsd.content + kStsdHeaderSize, stsd.end);
  const Box* craw = Find(entries, "CRAW");
  if (craw == nullptr || craw->end - craw->start < kSampleEntryChildrenOffset) return std::nullopt;
  const std::vector<std::uint8_t> size = source.Read(craw->start + kSampleEntryWidthOffset, 4);
  ByteReader reader(size);
  Picture picture;
  picture.width = reader.U16BE();
  picture.height = reader.U16BE();
  if (reader.Failed()) return std::nullopt;
  picture.jpeg = Find(Children(source, craw->start + kSampleEntryChildrenOffset, craw->end),
                      "JPEG") != nullptr;
  return picture;
}

// A thumbnail's or preview's width and height, `offset` bytes into its box.
std::optional<Picture> SizeAt(Source& source, const Box& box, std::uint64_t offset) {
  if (box.end - box.content < offset + 4) return std::nullopt;
  const std::vector<std::uint8_t> bytes = source.Read(box.content + offset, 4);
  ByteReader reader(bytes);
  Picture picture;
  picture.width = reader.U16BE();
  picture.height = reader.U16BE();
  picture.jpeg = true;
  if (reader.Failed()) return std::nullopt;
  return picture;
}

// IFD0's image size in the CMT1 block, as the camera states the raw image's.
std::optional<Picture> Ifd0Size(Source& source, const Box& cmt1) {
  const std::optional<tiff::Header> header =
      tiff::ReadHeader(source.Read(cmt1.content, tiff::kHeaderSize));
  if (!header) return std::nullopt;
  const tiff::Reader reader(source, header->bigEndian, cmt1.content);
  const std::optional<tiff::Directory> ifd0 = reader.ReadDirectory(header->firstDirectory);
  if (!ifd0) return std::nullopt;
  const tiff::Entry* width = ifd0->Find(tiff::kImageWidth);
  const tiff::Entry* height = ifd0->Find(tiff::kImageLength);
  if (width == nullptr || height == nullptr) return std::nullopt;
  Picture picture;
  picture.width =
      static_cast<std::uint32_t>(std::max<std::int64_t>(0, reader.Integer(*width).value_or(0)));
  picture.height =
      static_cast<std::uint32_t>(std::max<std::int64_t>(0, reader.Integer(*height).value_or(0)));
  return picture;
}

void SetSize(ImageFields& stream, const Picture& picture) {
  if (picture.width != 0) stream.Set("Width", std::to_string(picture.width));
  if (picture.height != 0) stream.Set("Height", std::to_string(picture.height));
}

Match Recognise(Bytes head) { return HasAt(head, 4, "ftypcrx ") ? Match::Certain : Match::None; }

void Analyse(Source& source, MediaReport& report) {
  report.General().Set("Format", "CR3");
  ImageFields& raw = report.Add<Kind::Image>();
  raw.Set("Format", "CR3");

  const std::vector<Box> top = Children(source, 0, source.Size());
  const Box* moov = Find(top, "moov");
  std::vector<ExifBlock> blocks;
  std::optional<Picture> stated, thumbnail, preview;
  std::vector<Picture> tracks;
  if (moov != nullptr) {
    for (const Box& box : Children(source, moov->content, moov->end)) {
      if (box.type == "trak") {
        if (const std::optional<Picture> picture = TrackPicture(source, box))
          tracks.push_back(*picture);
        continue;
      }
      if (!IsUuid(source, box, kCanonUuid)) continue;
      for (const Box& canon : Children(source, box.content + kUuidSize, box.end)) {
        const ExifBlock block{canon.content, canon.end - canon.content,
                              canon.type == "CMT2"   ? ExifDirectory::Exif
                              : canon.type == "CMT4" ? ExifDirectory::Gps
                                                     : ExifDirectory::Ifd0};
        if (canon.type == "CMT1" || canon.type == "CMT2" || canon.type == "CMT4")
          blocks.push_back(block);
        if (canon.type == "CMT1") stated = Ifd0Size(source, canon);
        if (canon.type == "THMB") thumbnail = SizeAt(source, canon, 4);
      }
    }
  }
  // The preview box sits in a box of its own after the movie: 8 bytes, then "PRVW".
  for (const Box& box : top) {
    if (!IsUuid(source, box, kPreviewUuid)) continue;
    const std::vector<Box> inside = Children(source, box.content + kUuidSize + 8, box.end);
    if (const Box* prvw = Find(inside, "PRVW")) preview = SizeAt(source, *prvw, 6);
  }

  // The raw image is the largest picture of the raw codec; the camera states its size without
  // the sensor's borders in IFD0.
  const auto rawTrack =
      std::max_element(tracks.begin(), tracks.end(), [](const Picture& a, const Picture& b) {
        return (a.jpeg ? 0 : std::uint64_t{a.width} * a.height) <
               (b.jpeg ? 0 : std::uint64_t{b.width} * b.height);
      });
  const bool hasRawTrack = rawTrack != tracks.end() && !rawTrack->jpeg;
  if (stated && stated->width != 0 && stated->height != 0)
    SetSize(raw, *stated);
  else if (hasRawTrack)
    SetSize(raw, *rawTrack);
  if (hasRawTrack) raw.Set("Compression", "Canon CRX");
  ReadExifBlocks(source, blocks, raw, report.General());

  for (auto track = tracks.begin(); track != tracks.end(); ++track) {
    if (hasRawTrack && track == rawTrack) continue;
    ImageFields& image = report.Add<Kind::Image>();
    image.Set("Format", track->jpeg ? "JPEG" : "CR3");
    if (!track->jpeg) image.Set("Compression", "Canon CRX");
    SetSize(image, *track);
  }
  for (const std::optional<Picture>& jpeg : {preview, thumbnail}) {
    if (!jpeg) continue;
    ImageFields& image = report.Add<Kind::Image>();
    image.Set("Format", "JPEG");
    SetSize(image, *jpeg);
  }
}

}  // namespace

extern const FormatParser kCr3Format{
    .name = "CR3", .recognise = Recognise, .analyse = Analyse, .signatureSize = 12};

}  // namespace vxa
