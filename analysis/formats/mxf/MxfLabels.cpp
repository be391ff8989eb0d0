/*
 * Maps MXF universal labels and header set-type bytes to format names, operational patterns and
 * data kinds. Each label test goes through ItemIs, which checks the registry prefix in bytes 0 to
 * 3 and then compares a run of bytes from byte 8 on, so bytes 4 to 7 never decide a match. Callers
 * then read single bytes just past the matched run (bytes 12 to 14) to choose a pattern, family,
 * mapping or profile. A label that matches nothing yields an empty name, Unknown or false.
 */
#include "formats/mxf/MxfLabels.h"

#include <initializer_list>
#include <iterator>

namespace vxa::mxf {

namespace {

// The label's bytes from byte 8 on (the registry prefix and version before them vary).
bool ItemIs(const Label& label, std::initializer_list<std::uint8_t> bytes) {
  // A label from another registry fails here even when its item bytes would match.
  if (label[0] != 0x06 || label[1] != 0x0E || label[2] != 0x2B || label[3] != 0x34) return false;
  std::size_t i = 8;
  // A run longer than the bytes left after byte 8 fails rather than reading past the label's 16
  // bytes.
  for (const std::uint8_t byte : bytes)
    if (i >= label.size() || label[i++] != byte) return false;
  return true;
}

}  // namespace

bool IsPictureDescriptor(std::uint8_t type) {
  return type == kGenericPictureDescriptor || type == kCdciDescriptor || type == kRgbaDescriptor ||
         type == kMpeg2VideoDescriptor;
}

bool IsSoundDescriptor(std::uint8_t type) {
  return type == kGenericSoundDescriptor || type == kAes3Descriptor || type == kWaveDescriptor;
}

bool IsTrack(std::uint8_t type) {
  return type == kTimelineTrack || type == kEventTrack || type == kStaticTrack;
}

std::string OperationalPatternName(const Label& label) {
  if (!ItemIs(label, {0x0D, 0x01, 0x02, 0x01})) return {};
  const std::uint8_t items = label[12];
  const std::uint8_t packages = label[13];
  // Byte 12 of 0x10 means OP-Atom whatever byte 13 holds.
  if (items == 0x10) return "OP-Atom";
  if (items < 1 || items > 3 || packages < 1 || packages > 3) return {};
  // Byte 12 gives the digit and byte 13 the letter: items 2 and packages 3 give '0'+2 and 'a'+3-1,
  // so "OP-2c".
  return std::string("OP-") + static_cast<char>('0' + items) +
         static_cast<char>('a' + packages - 1);
}

DataKind DataKindOf(const Label& definition) {
  if (ItemIs(definition, {0x01, 0x03, 0x02, 0x01})) return DataKind::Timecode;
  // Picture, sound and data need a fifth byte (byte 12), while timecode is told apart by byte 11
  // alone (01 against 02).
  if (ItemIs(definition, {0x01, 0x03, 0x02, 0x02, 0x01})) return DataKind::Picture;
  if (ItemIs(definition, {0x01, 0x03, 0x02, 0x02, 0x02})) return DataKind::Sound;
  if (ItemIs(definition, {0x01, 0x03, 0x02, 0x02, 0x03})) return DataKind::Data;
  return DataKind::Unknown;
}

codec::Named PictureCodingName(const Label& coding, std::uint8_t descriptorType) {
  // Compressed picture codings: 04.01.02.02, then the family.
  if (ItemIs(coding, {0x04, 0x01, 0x02, 0x02, 0x01})) {
    // Byte 13 follows the five-byte run that ends at byte 12.
    const std::uint8_t family = coding[13];
    if (family == 0x20) return codec::Id::Mpeg4Visual;
    // Any family other than 0x20 or 0x30 to 0x3F falls through to MPEG video.
    if (family >= 0x30 && family <= 0x3F)
      return codec::Id::Avc;      // long GOP, intra and their profiles
    return codec::Id::MpegVideo;  // MPEG-1 and MPEG-2, D-10 included
  }
  if (ItemIs(coding, {0x04, 0x01, 0x02, 0x02, 0x02})) return "DV";
  if (ItemIs(coding, {0x04, 0x01, 0x02, 0x02, 0x03, 0x01})) return "JPEG 2000";
  if (ItemIs(coding, {0x04, 0x01, 0x02, 0x02, 0x03, 0x06})) return "ProRes";
  if (ItemIs(coding, {0x04, 0x01, 0x02, 0x02, 0x71})) return "VC-3";
  // Uncompressed picture coding: 04.01.02.01.
  if (ItemIs(coding, {0x04, 0x01, 0x02, 0x01}))
    return descriptorType == kRgbaDescriptor ? codec::Named(codec::Id::Rgb) : codec::Named("YUV");
  return {};
}

codec::Named SoundCodingName(const Label& coding) {
  if (ItemIs(coding, {0x04, 0x02, 0x02, 0x01})) return codec::Id::Pcm;  // uncompressed sound coding
  if (ItemIs(coding, {0x04, 0x02, 0x02, 0x02, 0x03, 0x01, 0x01})) return "A-law";
  if (ItemIs(coding, {0x04, 0x02, 0x02, 0x02, 0x03, 0x02, 0x01})) return codec::Id::Ac3;
  // MPEG-1 audio layers I to III and MPEG-2's.
  if (ItemIs(coding, {0x04, 0x02, 0x02, 0x02, 0x03, 0x02}) && coding[14] >= 0x04 &&
      coding[14] <= 0x08)
    return codec::Id::MpegAudio;
  return {};
}

codec::Named ContainerFormatName(const Label& container, bool picture) {
  // Generic container mappings: 0D.01.03.01.02, then the mapping.
  if (!ItemIs(container, {0x0D, 0x01, 0x03, 0x01, 0x02})) return {};
  const std::uint8_t mapping = container[13];
  if (mapping == 0x01)
    return picture ? codec::Id::MpegVideo : codec::Id::Pcm;  // D-10: I-frames and AES3 sound
  if (mapping == 0x04) {  // MPEG elementary streams, by their stream ID
    // For mapping 0x04, byte 14 is the stream ID, and the range must match the kind asked for. A
    // picture request with a sound ID returns empty.
    if (picture && container[14] >= 0x60 && container[14] <= 0x6F) return codec::Id::MpegVideo;
    if (!picture && container[14] >= 0x40 && container[14] <= 0x4F) return codec::Id::MpegAudio;
    return {};
  }
  // Mappings 0x01 and 0x04 are handled above. Of the rest, sound is named only for 0x06.
  if (!picture)
    return mapping == 0x06 ? codec::Named(codec::Id::Pcm) : codec::Named();  // BWF and AES3 sound
  switch (mapping) {
    case 0x02:
      return "DV";
    case 0x0C:
      return "JPEG 2000";
    case 0x10:
      return codec::Id::Avc;
    case 0x11:
      return "VC-3";
    case 0x1C:
      return "ProRes";
    default:
      return {};
  }
}

std::string ProResProfile(const Label& coding) {
  if (!ItemIs(coding, {0x04, 0x01, 0x02, 0x02, 0x03, 0x06})) return {};
  static constexpr const char* kProfiles[] = {"",       "422 Proxy", "422 LT", "422",
                                              "422 HQ", "4444",      "4444 XQ"};
  // Byte 14 indexes the table: 4 gives "422 HQ", while 0 and any value from 7 up give empty text.
  return coding[14] < std::size(kProfiles) ? kProfiles[coding[14]] : "";
}

bool IsAes3Container(const Label& container) {
  if (!ItemIs(container, {0x0D, 0x01, 0x03, 0x01, 0x02})) return false;
  return container[13] == 0x01 ||
         (container[13] == 0x06 && (container[14] == 0x03 || container[14] == 0x04));
}

std::string LabelText(const Label& label) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (std::size_t i = 0; i < label.size(); ++i) {
    // A dot goes before every fourth byte after the first, so 16 bytes give 32 hex digits and 3
    // dots, 35 characters in all.
    if (i != 0 && i % 4 == 0) text += '.';
    text += kDigits[label[i] >> 4];
    text += kDigits[label[i] & 0x0F];
  }
  return text;
}

}  // namespace vxa::mxf
