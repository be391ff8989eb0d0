/*
 * Parses the fixed BITMAPINFOHEADER fields with little-endian reads and reports the video they
 * describe. ParseBitmapInfo fills a BitmapInfo; BitmapInfoCodec and ReportBitmapInfo pick RGB or
 * the FourCC table through Uncompressed. BitmapInfoExtra works on the raw bytes alone, finding the
 * codec bytes by the declared size.
 */
#include "codecs/BitmapInfo.h"

#include <cstdlib>

#include "codecs/AviCodecs.h"

namespace vxa {

namespace {

constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiBitFields = 3;

}  // namespace

std::uint32_t BitmapInfo::PictureWidth() const {
  return width > 0 ? static_cast<std::uint32_t>(width) : 0;
}

std::uint32_t BitmapInfo::PictureHeight() const {
  // Widened to 64 bits before abs so a height of INT32_MIN does not overflow; a top-down -480
  // gives 480.
  return static_cast<std::uint32_t>(std::abs(static_cast<std::int64_t>(height)));
}

bool BitmapInfo::Uncompressed() const {
  return compression == kBiRgb || compression == kBiBitFields;
}

std::optional<BitmapInfo> ParseBitmapInfo(Bytes bytes) {
  ByteReader reader(bytes);
  BitmapInfo info;
  info.size = reader.U32LE();
  info.width = static_cast<std::int32_t>(reader.U32LE());
  info.height = static_cast<std::int32_t>(reader.U32LE());
  reader.Skip(2);  // planes
  info.bitCount = reader.U16LE();
  // The four compression bytes are taken once so they serve both as a number and as FourCC text.
  const Bytes compression = reader.Take(4);
  if (reader.Failed()) return std::nullopt;
  info.compression = ByteReader(compression).U32LE();
  info.fourCc = FourCcText(compression);
  return info;
}

Bytes BitmapInfoExtra(Bytes bytes) {
  ByteReader header(bytes);
  const std::uint32_t size = header.U32LE();
  // A declared size below 40, or reaching the end of the bytes, leaves no extra: size 40 in 52
  // bytes gives 12 bytes, size 40 in 40 bytes none.
  if (header.Failed() || size < kBitmapInfoSize || size >= bytes.size()) return {};
  return bytes.subspan(size);
}

codec::Named BitmapInfoCodec(const BitmapInfo& info) {
  return info.Uncompressed() ? codec::Named(codec::Id::Rgb) : VideoFourCcCodec(info.fourCc);
}

void ReportBitmapInfo(const BitmapInfo& info, VideoFields& video) {
  video.Set("Format", std::string(BitmapInfoCodec(info).name));
  if (!info.Uncompressed()) video.Set("CodecID", info.fourCc);
  if (info.PictureWidth() != 0) video.Set("Width", std::to_string(info.PictureWidth()));
  if (info.PictureHeight() != 0) video.Set("Height", std::to_string(info.PictureHeight()));
}

}  // namespace vxa
