/*
 * Reads VP9 stream properties from three sources: a vpcC configuration record, the id-length-value
 * features of a CodecPrivate, and the uncompressed header of a key frame. Each reader fills the
 * caller's VideoParameters only after its bytes have read in full, and returns false otherwise.
 * ChromaText and ProfileText turn the coded numbers into the text the parameters hold.
 */
#include "codecs/Vp9.h"

#include <string>

#include "core/BitReader.h"

namespace vxa::codec {

namespace {

constexpr unsigned kFrameMarker = 2;
constexpr std::uint32_t kSyncCode = 0x498342;
constexpr unsigned kRgbColourSpace = 7;
constexpr unsigned kMaxProfile = 3;

// Chroma subsampling codes of vpcC and of the CodecPrivate feature.
const char* ChromaText(unsigned code) {
  switch (code) {
    case 0:
    case 1:
      return "4:2:0";
    case 2:
      return "4:2:2";
    case 3:
      return "4:4:4";
    default:
      return "";
  }
}

// The matrix of the header's colour space, as a colour description code point.
std::uint8_t ColourSpaceMatrix(unsigned space) {
  // Indexed by the header's 3-bit colour space, so each of its eight values has an entry.
  constexpr std::uint8_t kMatrices[] = {2, 6, 1, 6, 7, 9, 2, 0};
  return space < std::size(kMatrices) ? kMatrices[space] : 2;
}

std::string ProfileText(unsigned profile) { return std::to_string(profile); }

}  // namespace

bool ReadVp9Configuration(Bytes record, VideoParameters& video) {
  ByteReader reader(record);
  const unsigned profile = reader.U8();
  reader.Skip(1);  // level
  // Bit depth in the high four bits, chroma code in the next three, full range in the lowest: 0x81
  // reads as 8-bit, code 0 (4:2:0), full range.
  const std::uint8_t packed = reader.U8();
  const std::uint8_t primaries = reader.U8();
  const std::uint8_t transfer = reader.U8();
  const std::uint8_t matrix = reader.U8();
  if (reader.Failed() || profile > kMaxProfile) return false;
  video.profile = ProfileText(profile);
  video.bitDepth = packed >> 4;
  video.chroma = ChromaText((packed >> 1) & 7);
  video.colour.fullRange = (packed & 1) != 0;
  video.colour.primaries = primaries;
  video.colour.transfer = transfer;
  video.colour.matrix = matrix;
  video.scan = ScanType::Progressive;
  return true;
}

bool ReadVp9CodecPrivate(Bytes features, VideoParameters& video) {
  ByteReader reader(features);
  VideoParameters found = video;
  bool read = false;
  while (reader.Has(2)) {
    const std::uint8_t id = reader.U8();
    const std::uint8_t length = reader.U8();
    // A length past the end stops the walk, keeping the features already read.
    if (reader.Remaining() < length) break;
    ByteReader value = reader.Sub(length);
    const std::uint8_t number = value.U8();
    // An empty value is skipped, and unknown ids are ignored.
    if (value.Failed()) continue;
    if (id == 1 && number <= kMaxProfile) found.profile = ProfileText(number), read = true;
    if (id == 3) found.bitDepth = number, read = true;
    if (id == 4) found.chroma = ChromaText(number), read = true;
  }
  // Works on a copy so that nothing changes unless at least one known feature was read.
  if (read) video = found;
  return read;
}

bool ReadVp9FrameHeader(Bytes frame, VideoParameters& video) {
  BitReader bits(frame);
  if (bits.Bits(2) != kFrameMarker) return false;
  // The low profile bit comes first: bits 1 then 0 give profile 1.
  const unsigned low = bits.Bits(1);
  const unsigned profile = (bits.Bits(1) << 1) | low;
  if (profile == 3) bits.Skip(1);
  if (bits.Flag()) return false;  // show_existing_frame
  if (bits.Flag()) return false;  // frame_type: not a key frame
  bits.Skip(2);                   // show_frame, error_resilient_mode
  if (bits.Bits(24) != kSyncCode) return false;
  unsigned depth = 8;
  if (profile >= 2) depth = bits.Flag() ? 12 : 10;
  const unsigned space = bits.Bits(3);
  bool full = true;
  bool subX = true, subY = true;
  if (space != kRgbColourSpace) {
    full = bits.Flag();
    if (profile == 1 || profile == 3) {
      subX = bits.Flag();
      subY = bits.Flag();
      bits.Skip(1);
    }
  } else {
    subX = subY = false;
    if (profile == 1 || profile == 3) bits.Skip(1);
  }
  // Dimensions are coded minus one, so 1919 means 1920.
  const std::uint32_t width = bits.Bits(16) + 1;
  const std::uint32_t height = bits.Bits(16) + 1;
  if (bits.Failed()) return false;
  video.profile = ProfileText(profile);
  video.bitDepth = depth;
  // An RGB colour space clears both flags, giving 4:4:4, with full range left true.
  video.chroma = subX && subY ? "4:2:0" : subX ? "4:2:2" : !subY ? "4:4:4" : "4:4:0";
  video.colour.matrix = ColourSpaceMatrix(space);
  video.colour.fullRange = full;
  video.width = width;
  video.height = height;
  video.scan = ScanType::Progressive;
  return true;
}

}  // namespace vxa::codec
