// GIF: the logical screen descriptor, then a walk over the blocks that counts the frames. The
// blocks form a chain of sub-blocks, so counting frames reads the whole image data, up to a cap.
#include <string>

#include "core/Signature.h"
#include "formats/FormatParser.h"

namespace vxa {

namespace {

constexpr std::size_t kHeaderSize = 6;  // "GIF87a" or "GIF89a"
constexpr std::size_t kScreenDescriptorSize = 7;
constexpr std::size_t kImageDescriptorSize = 9;
constexpr std::uint8_t kImageSeparator = 0x2C;
constexpr std::uint8_t kExtensionIntroducer = 0x21;
constexpr std::uint8_t kTrailer = 0x3B;
constexpr std::uint8_t kApplicationLabel = 0xFF;
// Bytes fetched at a time by the block walk: frames are walked sub-block by sub-block.
constexpr std::size_t kWindowSize = 64u << 10;
// Every block costs at least one byte, so the file size bounds the walk; this bounds it too.
constexpr std::uint64_t kMaxBlocks = 1u << 22;
// Bytes the frame count may read: an animation of some hundred frames of full HD is well within.
constexpr std::uint64_t kMaxWalkRead = 64u << 20;

Match Recognise(Bytes head) {
  return HasAt(head, 0, "GIF87a") || HasAt(head, 0, "GIF89a") ? Match::Certain : Match::None;
}

// Sequential bytes from the source, fetched a window at a time.
class Cursor {
 public:
  Cursor(Source& source, std::uint64_t offset) : source_(source), offset_(offset) {}

  // The next byte; false at the end of the file or once the walk's cap is reached.
  bool Next(std::uint8_t& byte) {
    if (index_ == window_.size() && !Fill()) return false;
    byte = window_[index_++];
    return true;
  }
  // Skips `count` bytes; false when the data ends first.
  bool Skip(std::size_t count) {
    const std::size_t buffered = window_.size() - index_;
    if (count <= buffered) {
      index_ += count;
      return true;
    }
    offset_ += window_.size() + (count - buffered);
    window_.clear();
    index_ = 0;
    return offset_ <= source_.Size();
  }
  // A whole sub-block sequence (size byte, data, ..., 0); `first` receives the first sub-block's
  // leading bytes (up to its size).
  bool SkipSubBlocks(std::string* first = nullptr) {
    for (std::uint64_t block = 0; block < kMaxBlocks; ++block) {
      std::uint8_t size = 0;
      if (!Next(size)) return false;
      if (size == 0) return true;
      if (first != nullptr && block == 0) {
        for (std::uint8_t i = 0; i < size; ++i) {
          std::uint8_t byte = 0;
          if (!Next(byte)) return false;
          first->push_back(static_cast<char>(byte));
        }
      } else if (!Skip(size)) {
        return false;
      }
    }
    return false;
  }

  // True when the walk stopped at its read cap, not at the end of the data.
  bool Capped() const { return capped_ || source_.CapReached(); }

 private:
  bool Fill() {
    offset_ += window_.size();
    if (offset_ >= kMaxWalkRead) {
      capped_ = true;
      window_.clear();
      return false;
    }
    window_ = source_.Read(offset_, kWindowSize);
    index_ = 0;
    return !window_.empty();
  }

  Source& source_;
  std::uint64_t offset_;  // file offset of window_[0]
  std::vector<std::uint8_t> window_;
  std::size_t index_ = 0;
  bool capped_ = false;
};

// Size in bytes of the colour table that a packed field announces, 0 when there is none.
std::size_t ColorTableSize(std::uint8_t packed) {
  return (packed & 0x80) != 0 ? 3u * (2u << (packed & 0x07)) : 0u;
}

struct Walk {
  std::uint64_t frames = 0;
  bool looping = false;   // a NETSCAPE2.0 (or ANIMEXTS1.0) application extension
  bool complete = false;  // the trailer or the clean end of the file was reached
};

Walk WalkBlocks(Source& source, std::uint64_t offset) {
  Walk walk;
  Cursor cursor(source, offset);
  for (std::uint64_t block = 0; block < kMaxBlocks; ++block) {
    std::uint8_t introducer = 0;
    if (!cursor.Next(introducer)) {
      // A file that ends without a trailer is taken as it is, unless a cap cut it.
      walk.complete = !cursor.Capped();
      return walk;
    }
    if (introducer == kTrailer) {
      walk.complete = true;
      return walk;
    }
    if (introducer == kImageSeparator) {
      std::uint8_t descriptor[kImageDescriptorSize];
      for (std::uint8_t& byte : descriptor)
        if (!cursor.Next(byte)) return walk;
      std::uint8_t minimumCodeSize = 0;
      if (!cursor.Skip(ColorTableSize(descriptor[8])) || !cursor.Next(minimumCodeSize)) return walk;
      ++walk.frames;
      if (!cursor.SkipSubBlocks()) return walk;
    } else if (introducer == kExtensionIntroducer) {
      std::uint8_t label = 0;
      if (!cursor.Next(label)) return walk;
      std::string identifier;
      if (!cursor.SkipSubBlocks(label == kApplicationLabel ? &identifier : nullptr)) return walk;
      if (identifier.rfind("NETSCAPE2.0", 0) == 0 || identifier.rfind("ANIMEXTS1.0", 0) == 0)
        walk.looping = true;
    } else {
      return walk;  // not a block: the rest is not GIF data
    }
  }
  return walk;
}

void Analyse(Source& source, MediaReport& report) {
  report.General().Set("Format", "GIF");
  ImageFields& image = report.Add<Kind::Image>();
  image.Set("Format", "GIF");

  ByteReader reader(source.Prefix(kHeaderSize + kScreenDescriptorSize));
  reader.Skip(kHeaderSize);
  const std::uint16_t width = reader.U16LE();
  const std::uint16_t height = reader.U16LE();
  const std::uint8_t packed = reader.U8();
  if (reader.Failed()) return;
  image.Set("Width", std::to_string(width));
  image.Set("Height", std::to_string(height));
  image.Set("Compression", "LZW");
  image.Set("ColorType", "Palette");

  const Walk walk =
      WalkBlocks(source, kHeaderSize + kScreenDescriptorSize + ColorTableSize(packed));
  if (walk.frames > 1 || walk.looping) {
    image.Set("Animated", "Yes");
  } else if (walk.complete) {
    image.Set("Animated", "No");
  }
  // A count cut short by the read cap would be wrong, so it is only given for a whole walk.
  if (walk.complete) image.Set("FrameCount", std::to_string(walk.frames));
}

}  // namespace

extern const FormatParser kGifFormat{
    .name = "GIF", .recognise = Recognise, .analyse = Analyse, .signatureSize = 6};

}  // namespace vxa
