#include "codecs/AviCodecs.h"

#include <array>
#include <cctype>
#include <utility>

namespace vxa {

namespace {

struct FourCcName {
  std::string_view fourCc;
  std::string_view format;
};

// Common video FourCCs; the list is compared without regard to case.
constexpr std::array kVideoFourCcs = {
    FourCcName{"XVID", "MPEG-4 Visual"},
    FourCcName{"DIVX", "MPEG-4 Visual"},
    FourCcName{"DX50", "MPEG-4 Visual"},
    FourCcName{"FMP4", "MPEG-4 Visual"},
    FourCcName{"MP4V", "MPEG-4 Visual"},
    FourCcName{"3IV2", "MPEG-4 Visual"},
    FourCcName{"M4S2", "MPEG-4 Visual"},
    FourCcName{"XVIX", "MPEG-4 Visual"},
    FourCcName{"DIV3", "MS-MPEG4 v3"},
    FourCcName{"MP43", "MS-MPEG4 v3"},
    FourCcName{"DIV4", "MS-MPEG4 v3"},
    FourCcName{"MP42", "MS-MPEG4 v2"},
    FourCcName{"MPG4", "MS-MPEG4 v1"},
    FourCcName{"H264", "AVC"},
    FourCcName{"X264", "AVC"},
    FourCcName{"AVC1", "AVC"},
    FourCcName{"DAVC", "AVC"},
    FourCcName{"VSSH", "AVC"},
    FourCcName{"HEVC", "HEVC"},
    FourCcName{"H265", "HEVC"},
    FourCcName{"HVC1", "HEVC"},
    FourCcName{"HEV1", "HEVC"},
    FourCcName{"MJPG", "MJPEG"},
    FourCcName{"AVRN", "MJPEG"},
    FourCcName{"DMB1", "MJPEG"},
    FourCcName{"MPG1", "MPEG Video"},
    FourCcName{"MPG2", "MPEG Video"},
    FourCcName{"MPEG", "MPEG Video"},
    FourCcName{"DVSD", "DV"},
    FourCcName{"DV25", "DV"},
    FourCcName{"DV50", "DV"},
    FourCcName{"HFYU", "HuffYUV"},
    FourCcName{"FFV1", "FFV1"},
    FourCcName{"VP80", "VP8"},
    FourCcName{"VP90", "VP9"},
    FourCcName{"AV01", "AV1"},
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

std::string_view VideoFourCcFormat(std::string_view fourCc) {
  for (const FourCcName& entry : kVideoFourCcs)
    if (SameLetters(entry.fourCc, fourCc)) return entry.format;
  return {};
}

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
