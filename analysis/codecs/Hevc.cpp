/*
 * Reads the HEVC profile, picture size, chroma format, bit depth, scan type and frame rate from a
 * sequence parameter set, and HDR metadata from SEI. The input is either an Annex B byte stream or
 * a decoder configuration record. ReadHevcSps range-checks each field it walks before the VUI and
 * rejects units that break those ranges. ReadHevcConfiguration takes its first values from the
 * record header, then passes the record's units to ReadHevcSps and ReadSei. ReadHevcByteStream
 * walks NAL units until the first slice after the SPS. In both paths only the first SPS that
 * parses is used, while every SEI unit met is read.
 */
#include "codecs/Hevc.h"

#include <string>
#include <vector>

#include "codecs/NalUnits.h"
#include "core/BitReader.h"

namespace vxa::codec {

namespace {

constexpr unsigned kSpsNal = 33;
constexpr unsigned kPrefixSeiNal = 39;
constexpr unsigned kSuffixSeiNal = 40;
// Types 0 to 31 are coded slices (VCL units): the picture data.
constexpr unsigned kLastVclNal = 31;
// Ranges the standard sets for the fields walked before the VUI.
constexpr std::uint32_t kMaxSubLayers = 7;
constexpr std::uint32_t kMaxSpsId = 15;
constexpr std::uint32_t kMaxBitDepthExtra = 8;  // up to 16 bits
constexpr std::uint32_t kMaxLog2PocExtra = 12;
// This bound also sizes the per-set picture counts in SkipShortTermSets, so a larger count would
// overrun that array.
constexpr std::uint32_t kMaxShortTermSets = 64;
constexpr std::uint32_t kMaxDeltaPocs = 16;
constexpr std::uint32_t kMaxLongTermPics = 32;
// Larger pictures than this exceed every level (8192x4320 at level 6.2 and a margin).
constexpr std::uint32_t kMaxDimension = 16888;

struct ProfileTierLevel {
  unsigned profile = 0;
  bool highTier = false;
  unsigned level = 0;  // 30 times the level number
  bool progressive = false;
  bool interlaced = false;
};

const char* ProfileName(unsigned profile) {
  switch (profile) {
    case 1:
      return "Main";
    case 2:
      return "Main 10";
    case 3:
      return "Main Still";
    case 4:
      return "Format Range";
    case 5:
      return "High Throughput";
    case 9:
      return "Screen Content";
    default:
      return nullptr;
  }
}

std::string ProfileText(const ProfileTierLevel& ptl) {
  const char* name = ProfileName(ptl.profile);
  if (name == nullptr) return {};
  // Dividing by 3 turns level_idc into ten times the level number: 93 becomes 31 for level 3.1. An
  // unlisted profile gives an empty profile text instead.
  return std::string(name) + "@L" + LevelText(ptl.level / 3) + "@" +
         (ptl.highTier ? "High" : "Main");
}

// If both source flags are set, or neither, the scan type is unknown.
ScanType SourceScan(const ProfileTierLevel& ptl) {
  if (ptl.progressive && !ptl.interlaced) return ScanType::Progressive;
  if (ptl.interlaced && !ptl.progressive) return ScanType::Interlaced;
  return ScanType::Unknown;
}

ProfileTierLevel ReadProfileTierLevel(BitReader& bits, std::uint32_t subLayers) {
  ProfileTierLevel ptl;
  bits.Skip(2);  // general_profile_space
  ptl.highTier = bits.Flag();
  ptl.profile = bits.Bits(5);
  bits.Skip(32);  // compatibility flags
  ptl.progressive = bits.Flag();
  ptl.interlaced = bits.Flag();
  bits.Skip(2 + 44);  // non-packed, frame-only and the other constraint flags
  ptl.level = bits.Bits(8);
  // Entries beyond subLayers - 1 stay false. The caller has already rejected more than 7
  // sub-layers, so writes stay in bounds.
  bool profilePresent[kMaxSubLayers] = {};
  bool levelPresent[kMaxSubLayers] = {};
  for (std::uint32_t i = 0; i + 1 < subLayers; ++i) {
    profilePresent[i] = bits.Flag();
    levelPresent[i] = bits.Flag();
  }
  // The flag pairs are padded to eight entries: with 3 sub-layers, 2 pairs are read and 6 reserved
  // pairs (12 bits) are skipped.
  if (subLayers > 1) bits.Skip(2 * (9 - subLayers));  // reserved up to eight entries
  for (std::uint32_t i = 0; i + 1 < subLayers; ++i) {
    // Sub-layer profile (88 bits) and level (8 bits) are only skipped; the report uses the general
    // ones.
    if (profilePresent[i]) bits.Skip(88);
    if (levelPresent[i]) bits.Skip(8);
  }
  return ptl;
}

void SkipScalingListData(BitReader& bits) {
  for (int size = 0; size < 4; ++size) {
    // The 32x32 size (size 3) has two matrices, 0 and 3, so its step is 3.
    for (int matrix = 0; matrix < 6; matrix += size == 3 ? 3 : 1) {
      if (!bits.Flag()) {  // scaling_list_pred_mode_flag
        bits.ExpGolomb();
        continue;
      }
      const int coefficients = size == 0 ? 16 : 64;
      // Sizes 2 and 3 carry a DC coefficient before their 64 coefficients; the loop stops early
      // once the reader fails.
      if (size > 1) bits.SignedExpGolomb();
      for (int i = 0; i < coefficients && !bits.Failed(); ++i) bits.SignedExpGolomb();
    }
  }
}

// Walks the short-term reference picture sets; false when one leaves its ranges.
bool SkipShortTermSets(BitReader& bits, std::uint32_t count) {
  // Each set's picture count is kept because the next set, if predicted, loops over the previous
  // set's pictures.
  std::uint32_t deltaPocs[kMaxShortTermSets] = {};
  for (std::uint32_t index = 0; index < count; ++index) {
    // The first set cannot be predicted, so its inter_ref_pic_set_prediction_flag is not read.
    const bool predicted = index != 0 && bits.Flag();
    if (predicted) {
      bits.Skip(1);  // delta_rps_sign
      bits.ExpGolomb();
      // In the SPS the reference is always the set before.
      const std::uint32_t reference = deltaPocs[index - 1];
      std::uint32_t used = 0;
      // This runs once per picture of the reference set plus one. use_delta_flag is read only when
      // used_by_curr_pic_flag is 0; otherwise it counts as set.
      for (std::uint32_t j = 0; j <= reference && !bits.Failed(); ++j) {
        const bool usedByCurrent = bits.Flag();
        const bool useDelta = usedByCurrent || bits.Flag();
        if (useDelta) ++used;
      }
      if (used > kMaxDeltaPocs) return false;
      deltaPocs[index] = used;
    } else {
      const std::uint32_t negative = bits.ExpGolomb();
      const std::uint32_t positive = bits.ExpGolomb();
      // Each count is checked alone before the sum, so a huge coded value cannot wrap the
      // addition.
      if (negative > kMaxDeltaPocs || positive > kMaxDeltaPocs ||
          negative + positive > kMaxDeltaPocs)
        return false;
      for (std::uint32_t i = 0; i < negative + positive && !bits.Failed(); ++i) {
        bits.ExpGolomb();
        bits.Skip(1);
      }
      deltaPocs[index] = negative + positive;
    }
    if (bits.Failed()) return false;
  }
  return true;
}

const char* ChromaText(std::uint32_t format) {
  constexpr const char* kNames[] = {"4:0:0", "4:2:0", "4:2:2", "4:4:4"};
  // Callers reject formats above 3 first, so the empty text is not reached from them.
  return format < std::size(kNames) ? kNames[format] : "";
}

void ReadSei(Bytes nal, VideoParameters& video) {
  // The two-byte NAL header is dropped and emulation prevention bytes are removed before the SEI
  // messages are parsed.
  if (nal.size() < 2) return;
  const std::vector<std::uint8_t> rbsp = UnescapeNal(nal.subspan(2));
  ReadHdrSei(rbsp, video);
}

unsigned NalType(Bytes nal) { return nal.empty() ? 0 : (nal[0] >> 1) & 0x3F; }

}  // namespace

bool ReadHevcSps(Bytes nal, VideoParameters& video) {
  if (nal.size() < 2 || NalType(nal) != kSpsNal) return false;
  const std::vector<std::uint8_t> rbsp = UnescapeNal(nal.subspan(2));
  BitReader bits(rbsp);
  bits.Skip(4);  // sps_video_parameter_set_id
  const std::uint32_t subLayers = bits.Bits(3) + 1;
  bits.Skip(1);  // sps_temporal_id_nesting_flag
  // This check must come before ReadProfileTierLevel, whose flag arrays hold 7 entries.
  if (subLayers > kMaxSubLayers) return false;
  const ProfileTierLevel ptl = ReadProfileTierLevel(bits, subLayers);
  if (bits.ExpGolomb() > kMaxSpsId) return false;
  const std::uint32_t chromaFormat = bits.ExpGolomb();
  if (chromaFormat > 3) return false;
  // separate_colour_plane_flag is present only for 4:4:4.
  const bool separatePlanes = chromaFormat == 3 && bits.Flag();
  std::uint32_t width = bits.ExpGolomb();
  std::uint32_t height = bits.ExpGolomb();
  if (bits.Failed() || width == 0 || height == 0 || width > kMaxDimension || height > kMaxDimension)
    return false;
  if (bits.Flag()) {  // conformance_window_flag: offsets in chroma samples
    const std::uint32_t arrayType = separatePlanes ? 0 : chromaFormat;
    // Crop offsets count chroma samples. For 4:2:0 both units are 2, so a 1920x1088 picture with a
    // bottom offset of 4 shows 1080 lines.
    const std::uint32_t unitX = arrayType == 1 || arrayType == 2 ? 2 : 1;
    const std::uint32_t unitY = arrayType == 1 ? 2 : 1;
    const std::uint64_t cropX = (std::uint64_t{bits.ExpGolomb()} + bits.ExpGolomb()) * unitX;
    const std::uint64_t cropY = (std::uint64_t{bits.ExpGolomb()} + bits.ExpGolomb()) * unitY;
    // The 64-bit sums cannot wrap, and refusing crops that reach the full size keeps the shown
    // width and height above zero.
    if (bits.Failed() || cropX >= width || cropY >= height) return false;
    width -= static_cast<std::uint32_t>(cropX);
    height -= static_cast<std::uint32_t>(cropY);
  }
  const std::uint32_t depthExtra = bits.ExpGolomb();
  // The chroma bit depth is read only to check its range; the luma depth alone is reported.
  if (depthExtra > kMaxBitDepthExtra || bits.ExpGolomb() > kMaxBitDepthExtra) return false;
  const std::uint32_t log2PocExtra = bits.ExpGolomb();
  if (log2PocExtra > kMaxLog2PocExtra || bits.Failed()) return false;

  // Results go into a copy so that `video` is untouched if any check above fails.
  VideoParameters found = video;
  found.profile = ProfileText(ptl);
  found.width = width;
  found.height = height;
  found.chroma = ChromaText(chromaFormat);
  found.bitDepth = 8 + depthExtra;
  found.scan = SourceScan(ptl);
  // From here on the function returns true even if the rest is malformed; later failures only mean
  // the VUI values are not added.
  video = found;  // what follows only adds the VUI

  const bool orderingForAll = bits.Flag();
  // Three values are coded for every sub-layer, or only for the last one.
  for (std::uint32_t i = orderingForAll ? 0 : subLayers - 1; i < subLayers; ++i) {
    bits.ExpGolomb();
    bits.ExpGolomb();
    bits.ExpGolomb();
  }
  for (int i = 0; i < 6; ++i) bits.ExpGolomb();  // block sizes and transform depths
  // Scaling lists are present only when both scaling_list_enabled_flag and
  // sps_scaling_list_data_present_flag are set.
  if (bits.Flag() && bits.Flag()) SkipScalingListData(bits);
  bits.Skip(2);       // amp, sample adaptive offset
  if (bits.Flag()) {  // pcm_enabled_flag
    bits.Skip(8);
    bits.ExpGolomb();
    bits.ExpGolomb();
    bits.Skip(1);
  }
  const std::uint32_t shortTermSets = bits.ExpGolomb();
  // A true result here keeps the values already stored and just leaves out the VUI.
  if (shortTermSets > kMaxShortTermSets || !SkipShortTermSets(bits, shortTermSets)) return true;
  if (bits.Flag()) {  // long_term_ref_pics_present_flag
    const std::uint32_t longTerm = bits.ExpGolomb();
    if (longTerm > kMaxLongTermPics) return true;
    // Each entry is an lt_ref_pic_poc_lsb_sps of log2PocExtra + 4 bits plus its used flag.
    for (std::uint32_t i = 0; i < longTerm && !bits.Failed(); ++i) bits.Skip(log2PocExtra + 4 + 1);
  }
  bits.Skip(2);                                    // temporal MVP, strong intra smoothing
  if (!bits.Flag() || bits.Failed()) return true;  // vui_parameters_present_flag

  ReadVuiHead(bits, found);
  bits.Skip(1);                                        // neutral_chroma_indication_flag
  if (bits.Flag()) found.scan = ScanType::Interlaced;  // field_seq_flag: each picture a field
  bits.Skip(1);                                        // frame_field_info_present_flag
  if (bits.Flag())                                     // default_display_window_flag
    for (int i = 0; i < 4; ++i) bits.ExpGolomb();
  if (bits.Flag()) {  // vui_timing_info_present_flag
    const std::uint32_t unitsInTick = bits.Bits(32);
    const std::uint32_t timeScale = bits.Bits(32);
    // The frame rate is timeScale / unitsInTick, for example 60000 / 1001 ≈ 59.94; a zero in
    // either leaves it unset.
    if (!bits.Failed() && unitsInTick != 0 && timeScale != 0)
      found.frameRate = static_cast<double>(timeScale) / unitsInTick;
  }
  // If reading the VUI failed, `video` keeps what was stored before the VUI.
  if (!bits.Failed()) video = found;
  return true;
}

bool ReadHevcConfiguration(Bytes record, VideoParameters& video) {
  ByteReader reader(record);
  const std::uint8_t version = reader.U8();
  BitReader head(reader.Take(12));
  ProfileTierLevel ptl;
  head.Skip(2);
  ptl.highTier = head.Flag();
  ptl.profile = head.Bits(5);
  head.Skip(32);
  ptl.progressive = head.Flag();
  ptl.interlaced = head.Flag();
  // 46 bits are the 48 constraint flags less the two source flags just read.
  head.Skip(46);
  ptl.level = head.Bits(8);
  reader.Skip(2 + 1);  // min_spatial_segmentation_idc, parallelismType
  // Only the low two bits hold chromaFormat; the low three bits of the next byte hold the bit
  // depth minus 8.
  const std::uint32_t chromaFormat = reader.U8() & 3;
  const std::uint32_t depth = (reader.U8() & 7) + 8;
  reader.Skip(1 + 2 + 1);  // chroma depth, avgFrameRate, temporal layers
  const std::size_t arrays = reader.U8();
  // The header is judged as a whole after reading: a short record or a version other than 1 writes
  // nothing.
  if (reader.Failed() || head.Failed() || version != 1) return false;
  VideoParameters found = video;
  found.profile = ProfileText(ptl);
  found.chroma = ChromaText(chromaFormat);
  found.bitDepth = depth;
  found.scan = SourceScan(ptl);
  bool spsRead = false;
  // Every unit read takes its bytes, so the walk ends with the record whatever the counts say.
  for (std::size_t i = 0; i < arrays && !reader.Failed(); ++i) {
    const unsigned type = reader.U8() & 0x3F;
    const std::size_t units = reader.U16BE();
    for (std::size_t j = 0; j < units && !reader.Failed(); ++j) {
      const std::uint16_t length = reader.U16BE();
      const Bytes nal = reader.Take(length);
      if (reader.Failed()) break;
      // The SPS overrides the header's values when it parses; if it fails early, `found` keeps the
      // header's values and the next SPS is tried.
      if (type == kSpsNal && !spsRead) spsRead = ReadHevcSps(nal, found);
      if (type == kPrefixSeiNal || type == kSuffixSeiNal) ReadSei(nal, found);
    }
  }
  // The record header alone is enough for true, even when no SPS in it parses.
  video = found;
  return true;
}

bool ReadHevcByteStream(Bytes stream, VideoParameters& video) {
  bool spsRead = false;
  // Once the SPS is read, the first coded slice ends the search: the mastering display and light
  // level messages are prefix SEI, before it in its access unit, and the rest is picture data.
  const auto sliceAfterSps = [&](Bytes head) { return spsRead && NalType(head) <= kLastVclNal; };
  ForEachAnnexBNalUntil(stream, sliceAfterSps, [&](Bytes nal) {
    const unsigned type = NalType(nal);
    if (type == kSpsNal && !spsRead) spsRead = ReadHevcSps(nal, video);
    if (type == kPrefixSeiNal || type == kSuffixSeiNal) ReadSei(nal, video);
  });
  // False when no SPS parsed, though SEI units met along the way may already have written HDR
  // metadata into `video`.
  return spsRead;
}

}  // namespace vxa::codec
