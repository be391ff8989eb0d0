/*
 * Maps an MPEG-2 stream_type byte to the StreamFormat it names: the stream kind, a codec id or
 * format name, and for some types a version or muxing mode. StreamTypeFormat first checks the
 * types that mean the same in every system. Type 0x06 is resolved by scanning the stream's
 * descriptor loop. The other user-private values go to the Blu-ray table when the caller sets
 * bluRay, and otherwise to a small ATSC/SMPTE table. An unmatched type yields a default
 * StreamFormat, whose General kind marks it as not listed.
 */
#include "formats/mpeg/StreamTypes.h"

#include <algorithm>

#include "formats/mpeg/MpegTsPsi.h"

namespace vxa::mpeg {

using codec::Id;

namespace {

using mpegts::ForEachDescriptor;

// PES private data (type 0x06): the format its descriptors name.
StreamFormat FromDescriptors(Bytes descriptors) {
  // Starts as General, so a loop with no recognised descriptor returns a format that is not
  // listed.
  StreamFormat found;
  ForEachDescriptor(descriptors, [&](std::uint8_t tag, Bytes payload) {
    // The first descriptor that sets a format wins and later ones are skipped: a 0x6A followed by
    // a 0x7A gives AC-3. A registration descriptor with an unknown id leaves the format General,
    // so a later descriptor can still match.
    if (found.kind != Kind::General) return;
    switch (tag) {
      case 0x6A:
        found = {Kind::Audio, Id::Ac3};
        break;
      case 0x7A:
        found = {Kind::Audio, Id::Eac3};
        break;
      case 0x7B:
        found = {Kind::Audio, Id::Dts};
        break;
      case 0x59:
        found = {Kind::Text, "DVB Subtitle"};
        break;
      case 0x56:
        found = {Kind::Text, "Teletext"};
        break;
      case 0x05: {  // registration: a FourCC-like format identifier
        // Only the first four payload bytes are compared. A shorter payload gives a shorter id
        // that matches none of the four-character names.
        const std::string_view id(reinterpret_cast<const char*>(payload.data()),
                                  std::min<std::size_t>(payload.size(), 4));
        if (id == "AC-3")
          found = {Kind::Audio, Id::Ac3};
        else if (id == "EAC3")
          found = {Kind::Audio, Id::Eac3};
        else if (id == "DTS1" || id == "DTS2" || id == "DTS3")
          found = {Kind::Audio, Id::Dts};
        else if (id == "Opus")
          found = {Kind::Audio, Id::Opus};
        else if (id == "BSSD")
          found = {Kind::Audio, Id::Pcm};
        else if (id == "HEVC")
          found = {Kind::Video, Id::Hevc};
        else if (id == "VC-1")
          found = {Kind::Video, "VC-1"};
        break;
      }
      default:
        break;
    }
  });
  return found;
}

// The stream types that BDAV (Blu-ray) files use in the user-private range.
StreamFormat BluRayType(std::uint8_t type) {
  // 0xEA is VC-1 in both this table and the non-Blu-ray one.
  switch (type) {
    case 0x80:
      return {Kind::Audio, Id::Pcm};
    case 0x81:
      return {Kind::Audio, Id::Ac3};
    case 0x82:
    case 0x85:
    case 0x86:
    case 0xA2:
      return {Kind::Audio, Id::Dts};
    case 0x83:
      return {Kind::Audio, "TrueHD"};
    case 0x84:
    case 0xA1:
      return {Kind::Audio, Id::Eac3};
    case 0x90:
      return {Kind::Text, "PGS"};
    case 0x92:
      return {Kind::Text, "TextST"};
    case 0xEA:
      return {Kind::Video, "VC-1"};
    default:
      return {};
  }
}

}  // namespace

StreamFormat StreamTypeFormat(std::uint8_t type, Bytes descriptors, bool bluRay) {
  switch (type) {
    case 0x01:
      return {Kind::Video, Id::MpegVideo, "Version 1"};
    case 0x02:
      return {Kind::Video, Id::MpegVideo, "Version 2"};
    case 0x03:
      return {Kind::Audio, Id::MpegAudio, "Version 1"};
    case 0x04:
      return {Kind::Audio, Id::MpegAudio, "Version 2"};
    case 0x0F:
      return {Kind::Audio, Id::Aac, "", "ADTS"};
    case 0x10:
      return {Kind::Video, Id::Mpeg4Visual};
    case 0x11:
      return {Kind::Audio, Id::Aac, "", "LATM"};
    case 0x1B:
      return {Kind::Video, Id::Avc};
    case 0x24:
      return {Kind::Video, Id::Hevc};
    case 0x33:
      return {Kind::Video, Id::Vvc};
    case 0x42:
      return {Kind::Video, "AVS"};
    case 0xD1:
      return {Kind::Video, "Dirac"};
    case 0x06:
      // Only this type reads the descriptors; for every other type the loop is ignored.
      return FromDescriptors(descriptors);
    default:
      break;
  }
  // With bluRay set, this table alone decides the user-private range, so 0x87 gives General here
  // instead of E-AC-3.
  if (bluRay) return BluRayType(type);
  switch (type) {  // ATSC (A/52 and A/53) and SMPTE (RP 227)
    case 0x81:
      return {Kind::Audio, Id::Ac3};
    case 0x87:
      return {Kind::Audio, Id::Eac3};
    case 0xEA:
      return {Kind::Video, "VC-1"};
    default:
      return {};
  }
}

}  // namespace vxa::mpeg
