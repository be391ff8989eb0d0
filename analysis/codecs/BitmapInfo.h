// The bitmap information header (BITMAPINFOHEADER) that describes video in RIFF files and in the
// formats that carry it: the stream format of AVI video, ASF's video stream properties and
// Matroska's compatibility tracks (V_MS/VFW/FOURCC).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "codecs/CodecId.h"
#include "core/ByteReader.h"
#include "core/MediaReport.h"

namespace vxa {

// The size of BITMAPINFOHEADER before its extra bytes.
inline constexpr std::size_t kBitmapInfoSize = 40;

struct BitmapInfo {
  std::uint32_t size = 0;  // as declared: 40, or more with the codec's bytes after the header
  std::int32_t width = 0;
  std::int32_t height = 0;  // negative for a top-down bitmap
  std::uint16_t bitCount = 0;
  std::uint32_t compression = 0;  // BI_RGB, BI_BITFIELDS or a FourCC
  std::string fourCc;             // the compression as text; "" when not printable

  // The picture's size: the width where positive, the height's magnitude; 0 when not given.
  std::uint32_t PictureWidth() const;
  std::uint32_t PictureHeight() const;
  // True for BI_RGB and BI_BITFIELDS: uncompressed pixels, with no FourCC.
  bool Uncompressed() const;
};

// The header at the start of `bytes`; nullopt when it is cut before its compression.
std::optional<BitmapInfo> ParseBitmapInfo(Bytes bytes);

// The codec's bytes after the header (parameter sets, a configuration record) as far as `bytes`
// hold them; empty when there are none.
Bytes BitmapInfoExtra(Bytes bytes);

// The codec the header stands for: RGB for uncompressed pixels, else its FourCC's ("XVID" ->
// MPEG-4 Visual); unknown and unnamed when the FourCC is not listed.
codec::Named BitmapInfoCodec(const BitmapInfo& info);

// Sets Format, CodecID (the FourCC; none for uncompressed pixels), Width and Height of a video
// stream.
void ReportBitmapInfo(const BitmapInfo& info, VideoFields& video);

}  // namespace vxa
