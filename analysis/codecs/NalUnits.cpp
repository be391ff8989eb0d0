#include "codecs/NalUnits.h"

#include "codecs/HdrMetadata.h"

namespace vxa::codec {

namespace {

// Sample aspect ratios of aspect_ratio_idc 1 to 16 (255 codes its own).
constexpr std::uint16_t kSampleAspects[][2] = {
    {1, 1},   {12, 11}, {10, 11}, {16, 11}, {40, 33},  {24, 11}, {20, 11}, {32, 11},
    {80, 33}, {18, 11}, {15, 11}, {64, 33}, {160, 99}, {4, 3},   {3, 2},   {2, 1},
};
constexpr unsigned kExtendedSampleAspect = 255;

constexpr unsigned kMasteringDisplaySei = 137;
constexpr unsigned kContentLightSei = 144;

// An SEI payload type or size: bytes of 255 add up until a smaller one ends the value.
std::uint32_t SeiValue(ByteReader& reader) {
  std::uint32_t value = 0;
  std::uint8_t byte = 0xFF;
  while (byte == 0xFF && !reader.Failed()) {
    byte = reader.U8();
    value += byte;
  }
  return value;
}

}  // namespace

std::vector<std::uint8_t> UnescapeNal(Bytes nal) {
  std::vector<std::uint8_t> out;
  out.reserve(nal.size());
  int zeros = 0;
  for (const std::uint8_t byte : nal) {
    if (zeros >= 2 && byte == 3) {
      zeros = 0;
      continue;
    }
    zeros = byte == 0 ? zeros + 1 : 0;
    out.push_back(byte);
  }
  return out;
}

void ReadVuiHead(BitReader& bits, VideoParameters& video) {
  if (bits.Flag()) {  // aspect_ratio_info_present_flag
    const unsigned idc = bits.Bits(8);
    if (idc == kExtendedSampleAspect) {
      video.sampleAspectWidth = bits.Bits(16);
      video.sampleAspectHeight = bits.Bits(16);
    } else if (idc >= 1 && idc <= std::size(kSampleAspects)) {
      video.sampleAspectWidth = kSampleAspects[idc - 1][0];
      video.sampleAspectHeight = kSampleAspects[idc - 1][1];
    }
  }
  if (bits.Flag()) bits.Skip(1);  // overscan_appropriate_flag
  if (bits.Flag()) {              // video_signal_type_present_flag
    bits.Skip(3);                 // video_format
    const bool fullRange = bits.Flag();
    if (bits.Flag()) {  // colour_description_present_flag
      video.colour.primaries = static_cast<std::uint8_t>(bits.Bits(8));
      video.colour.transfer = static_cast<std::uint8_t>(bits.Bits(8));
      video.colour.matrix = static_cast<std::uint8_t>(bits.Bits(8));
    }
    if (!bits.Failed()) video.colour.fullRange = fullRange;
  }
  if (bits.Flag()) {  // chroma_loc_info_present_flag
    bits.ExpGolomb();
    bits.ExpGolomb();
  }
}

void ReadHdrSei(Bytes rbsp, VideoParameters& video) {
  ByteReader reader(rbsp);
  // Messages follow one another until the trailing bits (a lone 0x80).
  while (reader.Remaining() > 1) {
    const std::uint32_t type = SeiValue(reader);
    const std::uint32_t size = SeiValue(reader);
    if (reader.Failed() || reader.Remaining() < size) return;
    const ByteReader payload = reader.Sub(size);
    if (type == kMasteringDisplaySei) ReadMasteringDisplay(payload.Rest(), video);
    if (type == kContentLightSei) ReadContentLight(payload.Rest(), video);
  }
}

std::string LevelText(unsigned tenths) {
  // Appended piece by piece: the one-expression form trips g++ 12's -Wrestrict at -O3.
  std::string text = std::to_string(tenths / 10);
  if (tenths % 10 != 0) {
    text += '.';
    text += std::to_string(tenths % 10);
  }
  return text;
}

}  // namespace vxa::codec
