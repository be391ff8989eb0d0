#include "codecs/MpegVideo.h"

#include <cstdint>
#include <string>

#include "codecs/StartCodes.h"
#include "core/BitReader.h"

namespace vxa::codec {

namespace {

constexpr std::uint8_t kSequenceHeader = 0xB3;
constexpr std::uint8_t kExtension = 0xB5;
constexpr unsigned kSequenceExtension = 1;
constexpr unsigned kDisplayExtension = 2;
// Start codes looked at after the sequence header for its extensions: they come right after it,
// before the first group of pictures.
constexpr int kMaxStartCodesAfterHeader = 8;

// The sequence header's bit rate counts 400 bit/s; all 18 bits set mark a variable rate.
constexpr std::uint64_t kBitRateUnit = 400;
constexpr std::uint32_t kVariableBitRate = 0x3FFFF;

// MPEG-1 pixel aspect ratio codes: the pixel's height over its width; 0 where reserved.
constexpr double kPixelShapes[16] = {0,      1.0,    0.6735, 0.7031, 0.7615, 0.8055, 0.8437, 0.8935,
                                     0.9157, 0.9815, 1.0255, 1.0695, 1.0950, 1.1575, 1.2015, 0};

constexpr double kFrameRates[] = {0,  24000.0 / 1001, 24, 25, 30000.0 / 1001, 30,
                                  50, 60000.0 / 1001, 60};

const char* ProfileName(unsigned profile) {
  switch (profile) {
    case 1:
      return "High";
    case 2:
      return "Spatially Scalable";
    case 3:
      return "SNR Scalable";
    case 4:
      return "Main";
    case 5:
      return "Simple";
    default:
      return nullptr;
  }
}

const char* LevelName(unsigned level) {
  switch (level) {
    case 4:
      return "High";
    case 6:
      return "High 1440";
    case 8:
      return "Main";
    case 10:
      return "Low";
    default:
      return nullptr;
  }
}

std::string ProfileText(unsigned indication) {
  if (indication & 0x80) {  // escape: the 4:2:2 and multi-view profiles
    switch (indication) {
      case 0x82:
        return "4:2:2@High";
      case 0x85:
        return "4:2:2@Main";
      case 0x8A:
        return "Multi-view@High";
      case 0x8B:
        return "Multi-view@High 1440";
      case 0x8D:
        return "Multi-view@Main";
      case 0x8E:
        return "Multi-view@Low";
      default:
        return {};
    }
  }
  const char* profile = ProfileName((indication >> 4) & 7);
  const char* level = LevelName(indication & 0x0F);
  if (profile == nullptr || level == nullptr) return {};
  return std::string(profile) + "@" + level;
}

}  // namespace

bool ReadMpegVideoSequence(Bytes stream, VideoParameters& video) {
  std::size_t at = NextStartCode(stream, 0);
  while (at < stream.size() && stream[at + 3] != kSequenceHeader)
    at = NextStartCode(stream, at + 3);
  if (at >= stream.size()) return false;
  BitReader header(stream.subspan(at + 4));
  std::uint32_t width = header.Bits(12);
  std::uint32_t height = header.Bits(12);
  const unsigned aspect = header.Bits(4);
  const unsigned rateCode = header.Bits(4);
  std::uint32_t bitRate = header.Bits(18);
  const bool marker = header.Flag();
  // A forbidden code or a missing marker bit: bytes that only look like a sequence header.
  if (header.Failed() || width == 0 || height == 0 || aspect == 0 || rateCode == 0 || !marker)
    return false;

  VideoParameters found = video;
  double rate = rateCode < std::size(kFrameRates) ? kFrameRates[rateCode] : 0;
  // MPEG-1 (no sequence extension): 4:2:0, progressive, pixel aspect codes.
  bool mpeg2 = false;
  found.chroma = "4:2:0";
  found.scan = ScanType::Progressive;
  found.bitDepth = 8;
  std::size_t next = NextStartCode(stream, at + 4);
  for (int i = 0; i < kMaxStartCodesAfterHeader && next < stream.size(); ++i) {
    const std::uint8_t code = stream[next + 3];
    if (code != kExtension) break;
    BitReader extension(stream.subspan(next + 4));
    const unsigned id = extension.Bits(4);
    if (id == kSequenceExtension) {
      const unsigned indication = extension.Bits(8);
      const bool progressive = extension.Flag();
      const unsigned chroma = extension.Bits(2);
      width |= extension.Bits(2) << 12;
      height |= extension.Bits(2) << 12;
      const std::uint32_t bitRateHigh = extension.Bits(12);
      extension.Skip(1 + 8 + 1);  // marker, buffer size, low delay
      const unsigned rateN = extension.Bits(2);
      const unsigned rateD = extension.Bits(5);
      if (extension.Failed()) break;
      mpeg2 = true;
      found.profile = ProfileText(indication);
      found.scan = progressive ? ScanType::Progressive : ScanType::Interlaced;
      constexpr const char* kChroma[] = {"", "4:2:0", "4:2:2", "4:4:4"};
      found.chroma = kChroma[chroma];
      rate = rate * (rateN + 1) / (rateD + 1);
      bitRate |= bitRateHigh << 18;
    } else if (id == kDisplayExtension) {
      extension.Skip(3);       // video_format
      if (extension.Flag()) {  // colour_description
        const unsigned primaries = extension.Bits(8);
        const unsigned transfer = extension.Bits(8);
        const unsigned matrix = extension.Bits(8);
        if (!extension.Failed()) {
          found.colour.primaries = static_cast<std::uint8_t>(primaries);
          found.colour.transfer = static_cast<std::uint8_t>(transfer);
          found.colour.matrix = static_cast<std::uint8_t>(matrix);
        }
      }
    }
    next = NextStartCode(stream, next + 4);
  }
  found.width = width;
  found.height = height;
  found.frameRate = rate;
  found.mpegVersion = mpeg2 ? 2 : 1;
  // The all-ones rate (with no high bits) is MPEG-1's mark of a variable rate, and what MPEG-2
  // encoders write when they state none.
  const std::uint64_t bitsPerSecond = std::uint64_t{bitRate} * kBitRateUnit;
  if (bitRate != kVariableBitRate && bitsPerSecond <= UINT32_MAX)
    found.bitRate = static_cast<std::uint32_t>(bitsPerSecond);
  // MPEG-2 codes the display's aspect ratio; MPEG-1 the pixels' height over their width.
  static constexpr double kRatios[] = {0, 0, 4.0 / 3, 16.0 / 9, 2.21};
  if (aspect == 1)
    found.displayAspect = static_cast<double>(width) / height;
  else if (mpeg2 && aspect < std::size(kRatios))
    found.displayAspect = kRatios[aspect];
  else if (!mpeg2 && kPixelShapes[aspect] > 0)
    found.displayAspect = static_cast<double>(width) / height / kPixelShapes[aspect];
  video = found;
  return true;
}

}  // namespace vxa::codec
