#include "codecs/VideoSniffer.h"

#include "codecs/StartCodes.h"

namespace vxa::codec {

namespace {

// Slice start codes of MPEG video in a row with this many steps to the next picture row.
constexpr int kSliceRowSteps = 2;

// Start codes of MPEG video's sequence layer, and the picture start code.
constexpr std::uint8_t kPictureStart = 0x00;
constexpr std::uint8_t kUserDataStart = 0xB2;
constexpr std::uint8_t kSequenceHeader = 0xB3;
constexpr std::uint8_t kExtensionStart = 0xB5;
constexpr std::uint8_t kGroupStart = 0xB8;
constexpr std::uint8_t kLastSliceStart = 0xAF;
// MPEG-4 Visual: the visual object sequence, and the highest video object layer start code (video
// objects are 00 to 1F, their layers 20 to 2F).
constexpr std::uint8_t kVisualObjectSequence = 0xB0;
constexpr std::uint8_t kLastObjectLayer = 0x2F;

// MPEG-1 or MPEG-2 pictures: a picture start code followed by the picture's coding extension,
// user data or first slice, or slices of consecutive picture rows (a slice's start code is its
// row, and a large picture's first 16 KiB may hold no picture start code). No MPEG-4 Visual, H.264
// or HEVC stream has these orders of start codes. They tell MPEG video that begins between its
// headers (a capture cut in the middle of a GOP) from the streams whose start codes or NAL
// headers its slices' codes resemble.
bool HasMpegPicture(Bytes stream) {
  int rowSteps = 0;
  for (std::size_t at = NextStartCode(stream, 0); at < stream.size();) {
    const std::size_t next = NextStartCode(stream, at + 3);
    if (next == stream.size()) break;
    const std::uint8_t code = stream[at + 3], following = stream[next + 3];
    if (code == kPictureStart &&
        (following == kExtensionStart || following == kUserDataStart || following == 0x01))
      return true;
    const bool slices = code >= 0x01 && code <= kLastSliceStart && following >= 0x01 &&
                        following <= kLastSliceStart;
    if (!slices || (following != code && following != code + 1))
      rowSteps = 0;
    else if (following == code + 1 && ++rowSteps >= kSliceRowSteps)
      return true;
    at = next;
  }
  return false;
}

// An MPEG-4 Visual start code below 0x30 (a video object or its layer) has the bytes of an H.264
// NAL header too. H.264 follows it with another NAL header that can begin or continue an access
// unit; MPEG-4 Visual with its layer (a code that is no such header) or its pictures, groups and
// user data (B2 to B6, which have the forbidden bit set).
bool NextUnitIsAvc(Bytes stream, std::size_t at) {
  const std::size_t next = NextStartCode(stream, at + 3);
  return next < stream.size() && IsAvcAccessUnitStart(stream[next + 3]);
}

}  // namespace

bool IsAvcAccessUnitStart(std::uint8_t header) {
  if ((header & 0x80) != 0) return false;  // forbidden_zero_bit
  const unsigned referenceIdc = (header >> 5) & 0x03;
  switch (header & 0x1F) {
    case 1:  // a slice of a picture that may or may not be a reference
      return true;
    case 5:  // IDR slice
    case 7:  // sequence parameter set
    case 8:  // picture parameter set
      return referenceIdc != 0;
    case 6:  // SEI
    case 9:  // access unit delimiter
      return referenceIdc == 0;
    default:
      return false;
  }
}

bool IsHevcAccessUnitStart(std::uint8_t first, std::uint8_t second) {
  if ((first & 0x80) != 0) return false;  // forbidden_zero_bit
  const unsigned layerId = (first & 0x01) << 5 | second >> 3;
  const unsigned temporalIdPlus1 = second & 0x07;
  if (layerId != 0 || temporalIdPlus1 == 0) return false;
  const unsigned type = first >> 1;
  // VPS, SPS, PPS, access unit delimiter (32 to 35), prefix and suffix SEI (39, 40).
  return (type >= 32 && type <= 35) || type == 39 || type == 40;
}

Id SniffVideo(Bytes stream) {
  const std::size_t at = NextStartCode(stream, 0);
  if (at == stream.size() || stream.size() - at < 6) return Id::Unknown;
  const std::uint8_t code = stream[at + 3], next = stream[at + 4];
  if (code == kSequenceHeader || code == kExtensionStart || code == kGroupStart ||
      code == kPictureStart)
    return Id::MpegVideo;
  if (code <= kLastSliceStart && HasMpegPicture(stream.subspan(at))) return Id::MpegVideo;
  if (code == kVisualObjectSequence) return Id::Mpeg4Visual;
  if (code <= kLastObjectLayer)
    return IsAvcAccessUnitStart(code) && NextUnitIsAvc(stream, at) ? Id::Avc : Id::Mpeg4Visual;
  if (IsHevcAccessUnitStart(code, next)) return Id::Hevc;
  if (IsAvcAccessUnitStart(code)) return Id::Avc;
  return Id::Unknown;
}

}  // namespace vxa::codec
