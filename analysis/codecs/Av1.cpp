#include "codecs/Av1.h"

#include <string>

#include "codecs/HdrMetadata.h"
#include "core/BitReader.h"

namespace vxa::codec {

namespace {

constexpr unsigned kSequenceHeaderObu = 1;
constexpr unsigned kTemporalDelimiterObu = 2;
constexpr unsigned kMetadataObu = 5;
// Metadata types of the HDR static metadata.
constexpr std::uint64_t kContentLightMetadata = 1;
constexpr std::uint64_t kMasteringDisplayMetadata = 2;
// A leb128 value has at most eight bytes of seven bits.
constexpr int kMaxLeb128Bytes = 8;
// uvlc() codes with more leading zeros than this are not valid.
constexpr unsigned kMaxUvlcZeros = 32;
constexpr unsigned kMaxOperatingPoints = 32;

std::uint64_t Leb128(ByteReader& reader) {
  std::uint64_t value = 0;
  for (int i = 0; i < kMaxLeb128Bytes; ++i) {
    const std::uint8_t byte = reader.U8();
    value |= std::uint64_t{byte & 0x7Fu} << (7 * i);
    if (!(byte & 0x80)) break;
  }
  return value;
}

void SkipUvlc(BitReader& bits) {
  unsigned zeros = 0;
  while (!bits.Failed() && !bits.Flag())
    if (++zeros >= kMaxUvlcZeros) return bits.Skip(bits.BitsRemaining() + 1);
  bits.Skip(zeros);
}

const char* ProfileName(unsigned profile) {
  switch (profile) {
    case 0:
      return "Main";
    case 1:
      return "High";
    case 2:
      return "Professional";
    default:
      return nullptr;
  }
}

// "Main@L2.0": the level number is 2 + idx / 4, its minor idx % 4; 31 means no level limit.
std::string ProfileText(unsigned profile, unsigned levelIndex) {
  const char* name = ProfileName(profile);
  if (name == nullptr) return {};
  if (levelIndex == 31) return name;
  return std::string(name) + "@L" + std::to_string(2 + levelIndex / 4) + "." +
         std::to_string(levelIndex % 4);
}

std::string ChromaText(bool mono, bool subX, bool subY) {
  if (mono) return "4:0:0";
  if (subX && subY) return "4:2:0";
  if (subX) return "4:2:2";
  if (!subY) return "4:4:4";
  return {};
}

bool ReadSequenceHeader(Bytes payload, VideoParameters& video) {
  BitReader bits(payload);
  VideoParameters found = video;
  const unsigned profile = bits.Bits(3);
  bits.Skip(1);  // still_picture
  const bool reduced = bits.Flag();
  unsigned level = 0;
  if (reduced) {
    level = bits.Bits(5);
  } else {
    bool decoderModel = false;
    unsigned delayLength = 0;
    if (bits.Flag()) {  // timing_info_present_flag
      const std::uint32_t unitsInTick = bits.Bits(32);
      const std::uint32_t timeScale = bits.Bits(32);
      if (bits.Flag()) SkipUvlc(bits);  // equal_picture_interval
      if (!bits.Failed() && unitsInTick != 0 && timeScale != 0)
        found.frameRate = static_cast<double>(timeScale) / unitsInTick;
      decoderModel = bits.Flag();
      if (decoderModel) {
        delayLength = bits.Bits(5) + 1;
        bits.Skip(32 + 5 + 5);
      }
    }
    const bool displayDelay = bits.Flag();
    const unsigned points = bits.Bits(5) + 1;
    for (unsigned i = 0; i < points && i < kMaxOperatingPoints; ++i) {
      bits.Skip(12);  // operating_point_idc
      const unsigned pointLevel = bits.Bits(5);
      if (pointLevel > 7) bits.Skip(1);  // seq_tier
      if (i == 0) level = pointLevel;
      if (decoderModel && bits.Flag()) bits.Skip(2 * delayLength + 1);
      if (displayDelay && bits.Flag()) bits.Skip(4);
    }
  }
  const unsigned widthBits = bits.Bits(4) + 1;
  const unsigned heightBits = bits.Bits(4) + 1;
  const std::uint32_t width = bits.Bits(widthBits) + 1;
  const std::uint32_t height = bits.Bits(heightBits) + 1;
  if (bits.Failed() || profile > 2) return false;
  found.profile = ProfileText(profile, level);
  found.width = width;
  found.height = height;
  found.scan = ScanType::Progressive;
  if (!reduced && bits.Flag()) bits.Skip(4 + 3);  // frame IDs
  bits.Skip(3);  // 128x128 superblocks, filter intra, intra edge filter
  if (!reduced) {
    bits.Skip(4);  // interintra and masked compound, warped motion, dual filter
    const bool orderHint = bits.Flag();
    if (orderHint) bits.Skip(2);  // jnt_comp, ref_frame_mvs
    unsigned screenContent = 2;
    if (!bits.Flag()) screenContent = bits.Bits(1);       // seq_choose_screen_content_tools
    if (screenContent > 0 && !bits.Flag()) bits.Skip(1);  // seq_choose_integer_mv
    if (orderHint) bits.Skip(3);
  }
  bits.Skip(3);  // superres, cdef, restoration
  // color_config
  const bool high = bits.Flag();
  unsigned depth = 8;
  if (profile == 2 && high)
    depth = bits.Flag() ? 12 : 10;
  else if (high)
    depth = 10;
  const bool mono = profile != 1 && bits.Flag();
  ColourDescription colour;
  if (bits.Flag()) {
    colour.primaries = static_cast<std::uint8_t>(bits.Bits(8));
    colour.transfer = static_cast<std::uint8_t>(bits.Bits(8));
    colour.matrix = static_cast<std::uint8_t>(bits.Bits(8));
  }
  bool subX = true, subY = true;
  constexpr unsigned kSrgbPrimaries = 1, kSrgbTransfer = 13, kIdentityMatrix = 0;
  if (mono) {
    colour.fullRange = bits.Flag();
  } else if (colour.primaries == kSrgbPrimaries && colour.transfer == kSrgbTransfer &&
             colour.matrix == kIdentityMatrix) {
    colour.fullRange = true;
    subX = subY = false;
  } else {
    colour.fullRange = bits.Flag();
    if (profile == 1) {
      subX = subY = false;
    } else if (profile == 2) {
      if (depth == 12) {
        subX = bits.Flag();
        subY = subX && bits.Flag();
      } else {
        subY = false;
      }
    }
  }
  if (bits.Failed()) {
    video = found;  // the size and profile came before the cut
    return true;
  }
  found.bitDepth = depth;
  found.chroma = ChromaText(mono, subX, subY);
  found.colour = colour;
  video = found;
  return true;
}

// A metadata OBU's payload: its type, then the HDR static metadata in the layouts of
// ReadContentLight (max_cll, max_fall) and ReadSmpteMasteringDisplay (red, green, blue, white
// point in 0.16, luminances in 24.8 and 18.14). A value `video` already holds stands; other
// types (ITU-T T.35, scalability, timecode) are not read.
void ReadMetadata(Bytes payload, VideoParameters& video) {
  ByteReader reader(payload);
  const std::uint64_t type = Leb128(reader);
  if (reader.Failed()) return;
  if (type == kContentLightMetadata && !video.light.present)
    ReadContentLight(reader.Rest(), video);
  else if (type == kMasteringDisplayMetadata && !video.mastering.present)
    ReadSmpteMasteringDisplay(reader.Rest(), video);
}

// Walks the OBUs of the first temporal unit of `obus`, each stepped over by its size, up to a
// temporal delimiter after the first OBU (where the next unit begins); an OBU whose size runs
// past the bytes ends the walk. Reads the first sequence header that reads when
// `sequenceHeader` is set, and the metadata OBUs wherever they lie. True when a sequence header
// was read.
bool WalkTemporalUnit(Bytes obus, bool sequenceHeader, VideoParameters& video) {
  ByteReader reader(obus);
  bool sequenceRead = false;
  for (bool first = true; reader.Has(1); first = false) {
    const std::uint8_t header = reader.U8();
    if (header & 0x80) break;  // obu_forbidden_bit: not an OBU
    const unsigned type = (header >> 3) & 0x0F;
    if (header & 0x04) reader.Skip(1);  // extension header
    // Without a size field, the OBU runs to the end of the data.
    const std::uint64_t size = (header & 0x02) ? Leb128(reader) : reader.Remaining();
    if (reader.Failed() || reader.Remaining() < size) break;
    const Bytes payload = reader.Take(static_cast<std::size_t>(size));
    if (type == kTemporalDelimiterObu && !first) break;
    if (type == kSequenceHeaderObu && sequenceHeader && !sequenceRead)
      sequenceRead = ReadSequenceHeader(payload, video);
    if (type == kMetadataObu) ReadMetadata(payload, video);
  }
  return sequenceRead;
}

}  // namespace

bool ReadAv1Obus(Bytes obus, VideoParameters& video) { return WalkTemporalUnit(obus, true, video); }

bool ReadAv1HdrMetadata(Bytes obus, VideoParameters& video) {
  const bool mastering = video.mastering.present;
  const bool light = video.light.present;
  WalkTemporalUnit(obus, false, video);
  return video.mastering.present != mastering || video.light.present != light;
}

bool ReadAv1Configuration(Bytes record, VideoParameters& video) {
  ByteReader reader(record);
  const std::uint8_t marker = reader.U8();
  BitReader bits(reader.Take(3));
  if (reader.Failed() || marker != 0x81) return false;  // marker bit and version 1
  const unsigned profile = bits.Bits(3);
  const unsigned level = bits.Bits(5);
  bits.Skip(1);  // seq_tier_0
  const bool high = bits.Flag();
  const bool twelve = bits.Flag();
  const bool mono = bits.Flag();
  const bool subX = bits.Flag();
  const bool subY = bits.Flag();
  VideoParameters found = video;
  found.profile = ProfileText(profile, level);
  found.bitDepth = twelve ? 12 : high ? 10 : 8;
  found.chroma = ChromaText(mono, subX, subY);
  found.scan = ScanType::Progressive;
  ReadAv1Obus(reader.Rest(), found);
  video = found;
  return true;
}

}  // namespace vxa::codec
