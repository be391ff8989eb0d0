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
#include "formats/isobmff/IsoMediaBoxes.h"
#include "metadata/ExifReader.h"
#include "metadata/TiffStructure.h"

namespace vxa {

namespace {

// A CR3 holds a dozen top-level boxes and its tracks a few each; more is not a camera's file.
constexpr std::size_t kMaxBoxesPerLevel = 64;
// The visual sample entry up to its width and height, and its child boxes' start.
constexpr std::size_t kSampleEntryWidthOffset = 32;
constexpr std::size_t kSampleEntryChildrenOffset = 90;
constexpr std::size_t kStsdHeaderSize = 8;  // version, flags, entry count

constexpr std::array<std::uint8_t, iso::kUserTypeSize> kCanonUuid = {
    0x85, 0xC0, 0xB6, 0x87, 0x82, 0x0F, 0x11, 0xE0, 0x81, 0x11, 0xF4, 0xCE, 0x46, 0x2B, 0x6A, 0x48};
constexpr std::array<std::uint8_t, iso::kUserTypeSize> kPreviewUuid = {
    0xEA, 0xF4, 0x2B, 0x5E, 0x1C, 0x98, 0x4B, 0x88, 0xB9, 0xFB, 0xB7, 0xDC, 0x40, 0x6E, 0x4D, 0x16};

using iso::FileBox;
using iso::Type;

// The boxes from `start` to `end`, each cut at `end`; the walk stops at a box that cannot be.
std::vector<FileBox> Children(Source& source, std::uint64_t start, std::uint64_t end) {
  std::vector<FileBox> boxes;
  iso::FileBoxWalk walk(source, start, end);
  for (FileBox box; boxes.size() < kMaxBoxesPerLevel && walk.Next(box);) boxes.push_back(box);
  return boxes;
}

const FileBox* Find(const std::vector<FileBox>& boxes, std::uint32_t type) {
  for (const FileBox& box : boxes)
    if (box.Type() == type) return &box;
  return nullptr;
}

struct Picture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool jpeg = false;  // a JPEG, not the raw codec's data
};

// The picture a track's CRAW sample entry describes.
std::optional<Picture> TrackPicture(Source& source, const FileBox& trak) {
  FileBox stsd = trak;
  for (const std::uint32_t type : {Type("mdia"), Type("minf"), Type("stbl"), Type("stsd")}) {
    const std::vector<FileBox> children = Children(source, stsd.payload, stsd.end);
    const FileBox* next = Find(children, type);
    if (next == nullptr) return std::nullopt;
    stsd = *next;
  }
  if (stsd.PayloadSize() < kStsdHeaderSize) return std::nullopt;
  const std::vector<FileBox> entries = Children(source, stsd.payload + kStsdHeaderSize, stsd.end);
  const FileBox* craw = Find(entries, Type("CRAW"));
  if (craw == nullptr || craw->end - craw->start < kSampleEntryChildrenOffset) return std::nullopt;
  const std::vector<std::uint8_t> size = source.Read(craw->start + kSampleEntryWidthOffset, 4);
  ByteReader reader(size);
  Picture picture;
  picture.width = reader.U16BE();
  picture.height = reader.U16BE();
  if (reader.Failed()) return std::nullopt;
  picture.jpeg = Find(Children(source, craw->start + kSampleEntryChildrenOffset, craw->end),
                      Type("JPEG")) != nullptr;
  return picture;
}

// A thumbnail's or preview's width and height, `offset` bytes into its box.
std::optional<Picture> SizeAt(Source& source, const FileBox& box, std::uint64_t offset) {
  if (box.PayloadSize() < offset + 4) return std::nullopt;
  const std::vector<std::uint8_t> bytes = source.Read(box.payload + offset, 4);
  ByteReader reader(bytes);
  Picture picture;
  picture.width = reader.U16BE();
  picture.height = reader.U16BE();
  picture.jpeg = true;
  if (reader.Failed()) return std::nullopt;
  return picture;
}

// IFD0's image size in the CMT1 block, as the camera states the raw image's.
std::optional<Picture> Ifd0Size(Source& source, const FileBox& cmt1) {
  const std::optional<tiff::Structure> block =
      tiff::OpenStructure(source, cmt1.payload, cmt1.PayloadSize());
  if (!block) return std::nullopt;
  const tiff::Reader& reader = block->reader;
  const std::optional<tiff::Directory> ifd0 = reader.ReadDirectory(block->header.firstDirectory);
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

  const std::vector<FileBox> top = Children(source, 0, source.Size());
  const FileBox* moov = Find(top, Type("moov"));
  std::vector<ExifBlock> blocks;
  std::optional<Picture> stated, thumbnail, preview;
  std::vector<Picture> tracks;
  if (moov != nullptr) {
    for (const FileBox& box : Children(source, moov->payload, moov->end)) {
      if (box.Type() == Type("trak")) {
        if (const std::optional<Picture> picture = TrackPicture(source, box))
          tracks.push_back(*picture);
        continue;
      }
      if (!box.header.IsUuid(kCanonUuid)) continue;
      for (const FileBox& canon : Children(source, box.payload, box.end)) {
        const std::uint32_t type = canon.Type();
        const ExifBlock block{canon.payload, canon.PayloadSize(),
                              type == Type("CMT2")   ? ExifDirectory::Exif
                              : type == Type("CMT4") ? ExifDirectory::Gps
                                                     : ExifDirectory::Ifd0};
        if (type == Type("CMT1") || type == Type("CMT2") || type == Type("CMT4"))
          blocks.push_back(block);
        if (type == Type("CMT1")) stated = Ifd0Size(source, canon);
        if (type == Type("THMB")) thumbnail = SizeAt(source, canon, 4);
      }
    }
  }
  // The preview box sits in a box of its own after the movie: 8 bytes, then "PRVW".
  for (const FileBox& box : top) {
    if (!box.header.IsUuid(kPreviewUuid)) continue;
    const std::vector<FileBox> inside = Children(source, box.payload + 8, box.end);
    if (const FileBox* prvw = Find(inside, Type("PRVW"))) preview = SizeAt(source, *prvw, 6);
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

extern const FormatParser kIsoMediaFormat;

extern const FormatParser kCr3Format{.name = "CR3",
                                     .recognise = Recognise,
                                     .analyse = Analyse,
                                     .signatureSize = 12,
                                     .refines = &kIsoMediaFormat};

}  // namespace vxa
