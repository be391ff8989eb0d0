/*
 * Finds MPEG-4 Visual start codes in a configuration blob and reads the visual object sequence's
 * profile byte and the first video object layer header that parses. ReadLayer decodes the layer's
 * bit fields in stream order and fills picture size, scan, chroma, frame rate and pixel aspect.
 * Results gather in a copy of the caller's VideoParameters that is written back only when
 * something was read. A sequence header alone still counts as read.
 */
#include "codecs/Mpeg4Visual.h"

#include <string>

#include "codecs/StartCodes.h"
#include "core/BitReader.h"

namespace vxa::codec {

namespace {

constexpr std::uint8_t kVisualObjectSequence = 0xB0;
// Video object layer start codes are 0x20 to 0x2F.
constexpr std::uint8_t kFirstLayer = 0x20;
constexpr std::uint8_t kLastLayer = 0x2F;
constexpr unsigned kRectangular = 0;
constexpr unsigned kGreyscaleShape = 3;
constexpr unsigned kExtendedPar = 15;

struct ProfileLevel {
  std::uint8_t indication;
  const char* text;
};

// profile_and_level_indication values of the profiles writers use.
constexpr ProfileLevel kProfiles[] = {
    {0x01, "Simple@L1"},
    {0x02, "Simple@L2"},
    {0x03, "Simple@L3"},
    {0x04, "Simple@L4a"},
    {0x05, "Simple@L5"},
    {0x06, "Simple@L6"},
    {0x08, "Simple@L0"},
    {0x09, "Simple@L0b"},
    {0x10, "Simple Scalable@L0"},
    {0x11, "Simple Scalable@L1"},
    {0x12, "Simple Scalable@L2"},
    {0x21, "Core@L1"},
    {0x22, "Core@L2"},
    {0x32, "Main@L2"},
    {0x33, "Main@L3"},
    {0x34, "Main@L4"},
    {0x91, "Advanced Real Time Simple@L1"},
    {0x92, "Advanced Real Time Simple@L2"},
    {0x93, "Advanced Real Time Simple@L3"},
    {0x94, "Advanced Real Time Simple@L4"},
    {0xB1, "Advanced Coding Efficiency@L1"},
    {0xB2, "Advanced Coding Efficiency@L2"},
    {0xB3, "Advanced Coding Efficiency@L3"},
    {0xB4, "Advanced Coding Efficiency@L4"},
    {0xF0, "Advanced Simple@L0"},
    {0xF1, "Advanced Simple@L1"},
    {0xF2, "Advanced Simple@L2"},
    {0xF3, "Advanced Simple@L3"},
    {0xF4, "Advanced Simple@L4"},
    {0xF5, "Advanced Simple@L5"},
    {0xF7, "Advanced Simple@L3b"},
};

// Bits that hold a number below `resolution`: at least one.
unsigned BitsFor(std::uint32_t resolution) {
  // Finds the smallest width whose range reaches `resolution`, from 1 up to 16: 30000 needs 15
  // bits, since 2^14 is 16384 and 2^15 is 32768; 0 or 1 give 1.
  unsigned bits = 1;
  while (bits < 16 && (1u << bits) < resolution) ++bits;
  return bits;
}

// The video object layer header after its start code; false when it does not read.
bool ReadLayer(Bytes header, VideoParameters& video) {
  BitReader bits(header);
  bits.Skip(1 + 8);  // random_accessible_vol, video_object_type_indication
  unsigned verid = 1;
  // verid stays 1 unless the layer gives its own, and it decides below whether a greyscale shape
  // carries four more bits.
  if (bits.Flag()) {  // is_object_layer_identifier
    verid = bits.Bits(4);
    bits.Skip(3);
  }
  const unsigned aspect = bits.Bits(4);
  std::uint32_t parWidth = 0, parHeight = 0;
  if (aspect == kExtendedPar) {
    parWidth = bits.Bits(8);
    parHeight = bits.Bits(8);
  }
  // With no control parameters the chroma format counts as 1, which is reported as 4:2:0.
  unsigned chroma = 1;
  if (bits.Flag()) {  // vol_control_parameters
    chroma = bits.Bits(2);
    bits.Skip(1);                    // low_delay
    if (bits.Flag()) bits.Skip(79);  // vbv_parameters, their markers included
  }
  const unsigned shape = bits.Bits(2);
  if (shape == kGreyscaleShape && verid != 1) bits.Skip(4);
  bits.Skip(1);  // marker
  const std::uint32_t resolution = bits.Bits(16);
  bits.Skip(1);  // marker
  std::uint32_t increment = 0;
  // The increment's width follows from the resolution: with 30000 it is 15 bits, and an increment
  // of 1001 gives 30000 / 1001, about 29.97 frames per second.
  if (bits.Flag()) increment = bits.Bits(BitsFor(resolution));  // fixed_vop_rate
  // Only a rectangular layer has the width and height fields read next, so any other shape is
  // refused before reading them.
  if (shape != kRectangular || bits.Failed()) return false;
  bits.Skip(1);
  const std::uint32_t width = bits.Bits(13);
  bits.Skip(1);
  const std::uint32_t height = bits.Bits(13);
  bits.Skip(1);
  const bool interlaced = bits.Flag();
  if (bits.Failed() || width == 0 || height == 0) return false;
  video.width = width;
  video.height = height;
  video.scan = interlaced ? ScanType::Interlaced : ScanType::Progressive;
  // Any chroma format other than 1 clears the field rather than keeping the caller's value.
  video.chroma = chroma == 1 ? "4:2:0" : "";
  video.bitDepth = 8;
  if (increment != 0 && resolution != 0)
    video.frameRate = static_cast<double>(resolution) / increment;
  // Indexed by aspect_ratio_info; entry 0 is never used, and codes 6 to 14, or 15 with a zero
  // width or height, leave the sample aspect as it was.
  constexpr std::uint16_t kPixelAspects[][2] = {{0, 0},   {1, 1},   {12, 11},
                                                {10, 11}, {16, 11}, {40, 33}};
  if (aspect == kExtendedPar && parWidth != 0 && parHeight != 0) {
    video.sampleAspectWidth = parWidth;
    video.sampleAspectHeight = parHeight;
  } else if (aspect >= 1 && aspect < std::size(kPixelAspects)) {
    video.sampleAspectWidth = kPixelAspects[aspect][0];
    video.sampleAspectHeight = kPixelAspects[aspect][1];
  }
  return true;
}

}  // namespace

bool ReadMpeg4VisualConfiguration(Bytes stream, VideoParameters& video) {
  // Parsing fills this copy, so a blob that reads nothing leaves `video` unchanged.
  VideoParameters found = video;
  bool read = false;
  bool layerRead = false;
  for (std::size_t i = NextStartCode(stream, 0); i < stream.size() && !layerRead;
       i = NextStartCode(stream, i + 1)) {
    // Five bytes from the start code: the three-byte prefix, the code at i + 3 and the byte after
    // it, which is the profile byte for a sequence header.
    if (stream.size() - i < 5) break;  // a code and the byte after it
    const std::uint8_t code = stream[i + 3];
    if (code == kVisualObjectSequence) {
      for (const ProfileLevel& entry : kProfiles)
        if (entry.indication == stream[i + 4]) found.profile = entry.text;
      read = true;
    } else if (code >= kFirstLayer && code <= kLastLayer) {
      // A layer that does not read does not end the scan; a later layer start code may still read.
      layerRead = ReadLayer(stream.subspan(i + 4), found);
      read |= layerRead;
    }
  }
  if (read) video = found;
  return read;
}

}  // namespace vxa::codec
