#include "codecs/Vp6.h"

namespace vxa::codec {

namespace {

constexpr std::uint8_t kInterFrame = 0x80;
constexpr std::uint8_t kSeparatedCoefficients = 0x01;
constexpr std::uint8_t kFilterHeaderBits = 0x06;
constexpr std::uint8_t kInterlaced = 0x01;
// Versions 0 to 8 are the ones VP6 decoders know.
constexpr unsigned kMaxSubVersion = 8;
constexpr std::uint32_t kMacroblockSize = 16;

}  // namespace

// A key frame: a byte of frame type, quantiser and the separated-coefficients flag, a byte of
// version, filter header and interlacing, the 16-bit offset of the second partition when the
// coefficients are separated or there is no filter header, then the stored macroblock rows and
// columns (and the displayed ones, which decoders do not use).
bool ReadVp6FrameHeader(Bytes frame, VideoParameters& video) {
  ByteReader reader(frame);
  const std::uint8_t first = reader.U8();
  const std::uint8_t second = reader.U8();
  if (reader.Failed() || (first & kInterFrame) != 0 || (second >> 3) > kMaxSubVersion ||
      (second & kInterlaced) != 0)
    return false;
  if ((first & kSeparatedCoefficients) != 0 || (second & kFilterHeaderBits) == 0) reader.Skip(2);
  const std::uint8_t rows = reader.U8();
  const std::uint8_t columns = reader.U8();
  if (reader.Failed() || rows == 0 || columns == 0) return false;
  video.width = columns * kMacroblockSize;
  video.height = rows * kMacroblockSize;
  // VP6 codes only 8-bit 4:2:0 pictures.
  video.chroma = "4:2:0";
  video.bitDepth = 8;
  return true;
}

}  // namespace vxa::codec
