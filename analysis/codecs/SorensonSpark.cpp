#include "codecs/SorensonSpark.h"

#include "core/BitReader.h"

namespace vxa::codec {

namespace {

constexpr unsigned kStartCodeBits = 17;
constexpr std::uint32_t kStartCode = 1;  // sixteen zeros and a one
// Versions 0 (H.263 escapes) and 1 (Spark's own) are the ones written.
constexpr std::uint32_t kMaxVersion = 1;

struct FixedSize {
  std::uint32_t width, height;
};
// Size codes 2 to 6; 0 and 1 are custom sizes, 7 is reserved.
constexpr FixedSize kFixedSizes[] = {{352, 288}, {176, 144}, {128, 96}, {320, 240}, {160, 120}};

}  // namespace

bool ReadSorensonSparkPictureHeader(Bytes picture, VideoParameters& video) {
  BitReader bits(picture);
  if (bits.Bits(kStartCodeBits) != kStartCode || bits.Bits(5) > kMaxVersion) return false;
  bits.Skip(8);  // temporal reference
  const std::uint32_t code = bits.Bits(3);
  std::uint32_t width = 0, height = 0;
  if (code <= 1) {
    const unsigned size = code == 0 ? 8 : 16;
    width = bits.Bits(size);
    height = bits.Bits(size);
  } else if (code <= 6) {
    width = kFixedSizes[code - 2].width;
    height = kFixedSizes[code - 2].height;
  }
  if (bits.Failed() || width == 0 || height == 0) return false;
  video.width = width;
  video.height = height;
  // As in H.263, every picture is 8-bit 4:2:0.
  video.chroma = "4:2:0";
  video.bitDepth = 8;
  return true;
}

}  // namespace vxa::codec
