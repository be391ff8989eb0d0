/*
 * Maps a video FourCC to a codec by a linear, case-blind scan of a fixed table, and turns four
 * header bytes into FourCC text. VideoFourCcCodec walks kVideoFourCcs with SameLetters and returns
 * the first entry that matches; VideoFourCcFormat keeps only that result's name. FourCcText stands
 * apart from the table: it yields text only for four printable ASCII bytes, and the "" it gives
 * otherwise matches no entry, because every entry has four letters.
 */
#include "codecs/AviCodecs.h"

#include <array>
#include <cctype>
#include <utility>

namespace vxa {

namespace {

using codec::Id;

// One table row: the FourCC in upper case, and either a codec Id or, for codecs with no Id, a name
// given as text.
struct FourCcName {
  std::string_view fourCc;
  codec::Named codec;
};

// Common video FourCCs; the list is compared without regard to case.
constexpr std::array kVideoFourCcs = {
    FourCcName{"XVID", Id::Mpeg4Visual},
    FourCcName{"DIVX", Id::Mpeg4Visual},
    FourCcName{"DX50", Id::Mpeg4Visual},
    FourCcName{"FMP4", Id::Mpeg4Visual},
    FourCcName{"MP4V", Id::Mpeg4Visual},
    FourCcName{"3IV2", Id::Mpeg4Visual},
    FourCcName{"M4S2", Id::Mpeg4Visual},
    FourCcName{"XVIX", Id::Mpeg4Visual},
    FourCcName{"DIV3", "MS-MPEG4 v3"},
    FourCcName{"MP43", "MS-MPEG4 v3"},
    FourCcName{"DIV4", "MS-MPEG4 v3"},
    FourCcName{"MP42", "MS-MPEG4 v2"},
    FourCcName{"MPG4", "MS-MPEG4 v1"},
    FourCcName{"H264", Id::Avc},
    FourCcName{"X264", Id::Avc},
    FourCcName{"AVC1", Id::Avc},
    FourCcName{"DAVC", Id::Avc},
    FourCcName{"VSSH", Id::Avc},
    FourCcName{"HEVC", Id::Hevc},
    FourCcName{"H265", Id::Hevc},
    FourCcName{"HVC1", Id::Hevc},
    FourCcName{"HEV1", Id::Hevc},
    FourCcName{"MJPG", Id::Mjpeg},
    FourCcName{"AVRN", Id::Mjpeg},
    FourCcName{"DMB1", Id::Mjpeg},
    FourCcName{"MPG1", Id::MpegVideo},
    FourCcName{"MPG2", Id::MpegVideo},
    FourCcName{"MPEG", Id::MpegVideo},
    FourCcName{"DVSD", "DV"},
    FourCcName{"DV25", "DV"},
    FourCcName{"DV50", "DV"},
    FourCcName{"HFYU", "HuffYUV"},
    FourCcName{"FFV1", "FFV1"},
    FourCcName{"VP80", Id::Vp8},
    FourCcName{"VP90", Id::Vp9},
    FourCcName{"AV01", Id::Av1},
    FourCcName{"WMV1", "WMV1"},
    FourCcName{"WMV2", "WMV2"},
    FourCcName{"WMV3", "VC-1"},
    FourCcName{"WVC1", "VC-1"},
    FourCcName{"THEO", "Theora"},
    FourCcName{"CVID", "Cinepak"},
    FourCcName{"IV50", "Indeo 5"},
    FourCcName{"IV41", "Indeo 4"},
    FourCcName{"IV32", "Indeo 3"},
    FourCcName{"MSVC", "Microsoft Video 1"},
    FourCcName{"CRAM", "Microsoft Video 1"},
    FourCcName{"YUY2", "YUV"},
    FourCcName{"UYVY", "YUV"},
    FourCcName{"YV12", "YUV"},
    FourCcName{"I420", "YUV"},
};

// Lengths must agree, then each byte is compared after toupper, so "xvid" matches "XVID"; the cast
// to unsigned char keeps a byte above 0x7F out of toupper's undefined range.
bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (std::toupper(x) != std::toupper(y)) return false;
  }
  return true;
}

}  // namespace

// The first matching row wins, so a FourCC listed twice takes its first codec; with no match the
// default Named comes back.
codec::Named VideoFourCcCodec(std::string_view fourCc) {
  for (const FourCcName& entry : kVideoFourCcs)
    if (SameLetters(entry.fourCc, fourCc)) return entry.codec;
  return {};
}

std::string_view VideoFourCcFormat(std::string_view fourCc) {
  return VideoFourCcCodec(fourCc).name;
}

// Any size but four, or any byte outside 0x20 to 0x7E, gives "", so a binary compression code
// never shows as text.
std::string FourCcText(Bytes fourCc) {
  if (fourCc.size() != 4) return {};
  std::string text;
  for (const std::uint8_t byte : fourCc) {
    if (byte < 0x20 || byte > 0x7E) return {};
    text.push_back(static_cast<char>(byte));
  }
  // Padding spaces are part of some FourCCs ("MP3 "), but a blank one says nothing.
  return text == "    " ? std::string() : text;
}

}  // namespace vxa
