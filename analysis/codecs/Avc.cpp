#include "codecs/Avc.h"

#include <string>

#include "codecs/NalUnits.h"
#include "core/BitReader.h"

namespace vxa::codec {

namespace {

constexpr unsigned kSpsNal = 7;
constexpr unsigned kSeiNal = 6;
// Coded slices, partitions and IDR slices: the picture data.
constexpr unsigned kFirstSliceNal = 1;
constexpr unsigned kLastSliceNal = 5;
// Ranges the standard sets for the fields read before the ones reported.
constexpr std::uint32_t kMaxSpsId = 31;
constexpr std::uint32_t kMaxBitDepthExtra = 6;  // up to 14 bits
constexpr std::uint32_t kMaxLog2Extra = 12;     // frame_num and POC LSB lengths
constexpr std::uint32_t kMaxPocCycle = 255;
constexpr std::uint32_t kMaxPicOrderCntType = 2;
// Pictures of more than 8192 macroblocks a side exceed every level.
constexpr std::uint32_t kMaxMacroblocks = 8192;
// Sequence parameter sets listed in one avcC: five bits of count.
constexpr std::size_t kMaxConfigurationSets = 31;

// Profiles whose SPS codes chroma format, bit depths and scaling matrices.
bool HasChromaInfo(unsigned profile) {
  constexpr unsigned kProfiles[] = {100, 110, 122, 244, 44, 83, 86, 118, 128, 138, 139, 134, 135};
  for (const unsigned high : kProfiles)
    if (profile == high) return true;
  return false;
}

const char* ProfileName(unsigned profile, unsigned constraints) {
  const bool intra = (constraints & 0x10) != 0;  // constraint_set3 in the High profiles
  switch (profile) {
    case 66:
      return (constraints & 0x40) ? "Constrained Baseline" : "Baseline";
    case 77:
      return "Main";
    case 88:
      return "Extended";
    case 100:
      return "High";
    case 110:
      return intra ? "High 10 Intra" : "High 10";
    case 122:
      return intra ? "High 4:2:2 Intra" : "High 4:2:2";
    case 244:
      return intra ? "High 4:4:4 Intra" : "High 4:4:4 Predictive";
    case 44:
      return "CAVLC 4:4:4 Intra";
    case 83:
      return "Scalable Baseline";
    case 86:
      return "Scalable High";
    case 118:
      return "Multiview High";
    case 128:
      return "Stereo High";
    default:
      return nullptr;
  }
}

std::string ProfileText(unsigned profile, unsigned constraints, unsigned level) {
  const char* name = ProfileName(profile, constraints);
  if (name == nullptr) return {};
  // Level 1b: level_idc 11 with constraint_set3 in Baseline and Main, or 9.
  const bool level1b =
      level == 9 || (level == 11 && (constraints & 0x10) && (profile == 66 || profile == 77));
  return std::string(name) + "@L" + (level1b ? "1b" : LevelText(level));
}

// Steps over a scaling list; false when a delta_scale leaves its range, -128 to 127.
bool SkipScalingList(BitReader& bits, int size) {
  int last = 8, next = 8;
  for (int j = 0; j < size && next != 0 && !bits.Failed(); ++j) {
    const std::int32_t delta = bits.SignedExpGolomb();
    if (delta < -128 || delta > 127) return false;
    next = (last + delta + 256) % 256;
    if (next != 0) last = next;
  }
  return true;
}

const char* ChromaText(std::uint32_t format) {
  constexpr const char* kNames[] = {"4:0:0", "4:2:0", "4:2:2", "4:4:4"};
  return format < std::size(kNames) ? kNames[format] : "";
}

}  // namespace

bool ReadAvcSps(Bytes nal, VideoParameters& video) {
  if (nal.empty() || (nal[0] & 0x1F) != kSpsNal) return false;
  const std::vector<std::uint8_t> rbsp = UnescapeNal(nal.subspan(1));
  BitReader bits(rbsp);
  VideoParameters found = video;
  const unsigned profile = bits.Bits(8);
  const unsigned constraints = bits.Bits(8);
  const unsigned level = bits.Bits(8);
  if (bits.ExpGolomb() > kMaxSpsId) return false;
  std::uint32_t chromaFormat = 1;
  bool separatePlanes = false;
  std::uint32_t depthExtra = 0;
  if (HasChromaInfo(profile)) {
    chromaFormat = bits.ExpGolomb();
    if (chromaFormat > 3) return false;
    if (chromaFormat == 3) separatePlanes = bits.Flag();
    depthExtra = bits.ExpGolomb();
    if (depthExtra > kMaxBitDepthExtra || bits.ExpGolomb() > kMaxBitDepthExtra) return false;
    bits.Skip(1);       // qpprime_y_zero_transform_bypass_flag
    if (bits.Flag()) {  // seq_scaling_matrix_present_flag
      const int lists = chromaFormat == 3 ? 12 : 8;
      for (int i = 0; i < lists; ++i)
        if (bits.Flag() && !SkipScalingList(bits, i < 6 ? 16 : 64)) return false;
    }
  }
  if (bits.ExpGolomb() > kMaxLog2Extra) return false;  // log2_max_frame_num_minus4
  const std::uint32_t pocType = bits.ExpGolomb();
  if (pocType > kMaxPicOrderCntType) return false;
  if (pocType == 0) {
    if (bits.ExpGolomb() > kMaxLog2Extra) return false;
  } else if (pocType == 1) {
    bits.Skip(1);  // delta_pic_order_always_zero_flag
    bits.SignedExpGolomb();
    bits.SignedExpGolomb();
    const std::uint32_t cycle = bits.ExpGolomb();
    if (cycle > kMaxPocCycle) return false;
    for (std::uint32_t i = 0; i < cycle && !bits.Failed(); ++i) bits.SignedExpGolomb();
  }
  bits.ExpGolomb();  // max_num_ref_frames
  bits.Skip(1);      // gaps_in_frame_num_value_allowed_flag
  const std::uint32_t widthMbs = bits.ExpGolomb() + 1;
  const std::uint32_t heightMapUnits = bits.ExpGolomb() + 1;
  const bool frameMbsOnly = bits.Flag();
  const bool mbaff = !frameMbsOnly && bits.Flag();
  bits.Skip(1);  // direct_8x8_inference_flag
  if (bits.Failed() || widthMbs > kMaxMacroblocks || heightMapUnits > kMaxMacroblocks) return false;
  std::uint32_t width = widthMbs * 16;
  std::uint32_t height = heightMapUnits * 16 * (frameMbsOnly ? 1 : 2);
  if (bits.Flag()) {  // frame_cropping_flag
    const std::uint32_t arrayType = separatePlanes ? 0 : chromaFormat;
    const std::uint32_t unitX = arrayType == 1 || arrayType == 2 ? 2 : 1;
    const std::uint32_t unitY = (arrayType == 1 ? 2 : 1) * (frameMbsOnly ? 1 : 2);
    const std::uint64_t cropX = (std::uint64_t{bits.ExpGolomb()} + bits.ExpGolomb()) * unitX;
    const std::uint64_t cropY = (std::uint64_t{bits.ExpGolomb()} + bits.ExpGolomb()) * unitY;
    if (bits.Failed() || cropX >= width || cropY >= height) return false;
    width -= static_cast<std::uint32_t>(cropX);
    height -= static_cast<std::uint32_t>(cropY);
  }
  if (bits.Failed()) return false;
  found.profile = ProfileText(profile, constraints, level);
  found.width = width;
  found.height = height;
  found.chroma = ChromaText(chromaFormat);
  found.bitDepth = 8 + depthExtra;
  found.scan = frameMbsOnly ? ScanType::Progressive
               : mbaff      ? ScanType::Mbaff
                            : ScanType::Interlaced;
  if (bits.Flag()) {  // vui_parameters_present_flag
    VideoParameters vui = found;
    ReadVuiHead(bits, vui);
    if (bits.Flag()) {  // timing_info_present_flag
      const std::uint32_t unitsInTick = bits.Bits(32);
      const std::uint32_t timeScale = bits.Bits(32);
      // A tick is a field: a frame lasts two.
      if (!bits.Failed() && unitsInTick != 0 && timeScale != 0)
        vui.frameRate = static_cast<double>(timeScale) / (2.0 * unitsInTick);
    }
    // A VUI cut short keeps what was read before the cut.
    if (!bits.Failed()) found = vui;
  }
  video = found;
  return true;
}

bool ReadAvcConfiguration(Bytes record, VideoParameters& video) {
  ByteReader reader(record);
  const std::uint8_t version = reader.U8();
  const unsigned profile = reader.U8();
  const unsigned constraints = reader.U8();
  const unsigned level = reader.U8();
  reader.Skip(1);  // length size
  const std::size_t sets = reader.U8() & 0x1F;
  if (reader.Failed() || version != 1) return false;
  VideoParameters found = video;
  found.profile = ProfileText(profile, constraints, level);
  bool spsRead = false;
  for (std::size_t i = 0; i < sets && i < kMaxConfigurationSets; ++i) {
    const std::uint16_t length = reader.U16BE();
    const Bytes nal = reader.Take(length);
    if (reader.Failed()) break;
    if (!spsRead) spsRead = ReadAvcSps(nal, found);
  }
  video = found;
  return true;
}

bool ReadAvcByteStream(Bytes stream, VideoParameters& video) {
  bool spsRead = false;
  // Once the SPS is read, the first coded slice ends the search: the SEI messages of its access
  // unit come before it, and the rest is picture data.
  const auto sliceAfterSps = [&](Bytes head) {
    const unsigned type = head[0] & 0x1F;
    return spsRead && type >= kFirstSliceNal && type <= kLastSliceNal;
  };
  ForEachAnnexBNalUntil(stream, sliceAfterSps, [&](Bytes nal) {
    const unsigned type = nal[0] & 0x1F;
    if (type == kSpsNal && !spsRead) {
      spsRead = ReadAvcSps(nal, video);
    } else if (type == kSeiNal) {
      const std::vector<std::uint8_t> rbsp = UnescapeNal(nal.subspan(1));
      ReadHdrSei(rbsp, video);
    }
  });
  return spsRead;
}

}  // namespace vxa::codec
