// EBML, the binary element tree of Matroska and WebM: variable-length IDs and sizes, and the
// values of the element types the parser reads.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/ByteReader.h"
#include "core/TextCodec.h"

namespace vxa::ebml {

// Element IDs, their marker bits included, as the format writes them.
enum Id : std::uint32_t {
  kEbml = 0x1A45DFA3,
  kDocType = 0x4282,
  kDocTypeVersion = 0x4287,
  kSegment = 0x18538067,
  kSeekHead = 0x114D9B74,
  kSeek = 0x4DBB,
  kSeekId = 0x53AB,
  kSeekPosition = 0x53AC,
  kInfo = 0x1549A966,
  kTimestampScale = 0x2AD7B1,
  kDuration = 0x4489,
  kTitle = 0x7BA9,
  kMuxingApp = 0x4D80,
  kWritingApp = 0x5741,
  kDateUtc = 0x4461,
  kTracks = 0x1654AE6B,
  kTrackEntry = 0xAE,
  kTrackNumber = 0xD7,
  kTrackUid = 0x73C5,
  kTrackType = 0x83,
  kFlagDefault = 0x88,
  kFlagForced = 0x55AA,
  kDefaultDuration = 0x23E383,
  kName = 0x536E,
  kLanguage = 0x22B59C,
  kLanguageBcp47 = 0x22B59D,
  kCodecId = 0x86,
  kCodecPrivate = 0x63A2,
  kVideo = 0xE0,
  kPixelWidth = 0xB0,
  kPixelHeight = 0xBA,
  kDisplayWidth = 0x54B0,
  kDisplayHeight = 0x54BA,
  kDisplayUnit = 0x54B2,
  kColour = 0x55B0,
  kMatrixCoefficients = 0x55B1,
  kBitsPerChannel = 0x55B2,
  kRange = 0x55B9,
  kTransferCharacteristics = 0x55BA,
  kPrimaries = 0x55BB,
  kMaxCll = 0x55BC,
  kMaxFall = 0x55BD,
  kMasteringMetadata = 0x55D0,
  kPrimaryRChromaticityX = 0x55D1,
  kPrimaryRChromaticityY = 0x55D2,
  kPrimaryGChromaticityX = 0x55D3,
  kPrimaryGChromaticityY = 0x55D4,
  kPrimaryBChromaticityX = 0x55D5,
  kPrimaryBChromaticityY = 0x55D6,
  kWhitePointChromaticityX = 0x55D7,
  kWhitePointChromaticityY = 0x55D8,
  kLuminanceMax = 0x55D9,
  kLuminanceMin = 0x55DA,
  kAudio = 0xE1,
  kSamplingFrequency = 0xB5,
  kOutputSamplingFrequency = 0x78B5,
  kChannels = 0x9F,
  kBitDepth = 0x6264,
  kTags = 0x1254C367,
  kTag = 0x7373,
  kTargets = 0x63C0,
  kTargetTypeValue = 0x68CA,
  kTagTrackUid = 0x63C5,
  kTagEditionUid = 0x63C9,
  kTagChapterUid = 0x63C4,
  kTagAttachmentUid = 0x63C6,
  kSimpleTag = 0x67C8,
  kTagName = 0x45A3,
  kTagString = 0x4487,
  kChapters = 0x1043A770,
  kEditionEntry = 0x45B9,
  kEditionFlagDefault = 0x45DB,
  kChapterAtom = 0xB6,
  kChapterTimeStart = 0x91,
  kChapterDisplay = 0x80,
  kChapString = 0x85,
  kContentEncodings = 0x6D80,
  kContentEncoding = 0x6240,
  kContentEncodingScope = 0x5032,
  kContentCompression = 0x5034,
  kContentCompAlgo = 0x4254,
  kContentCompSettings = 0x4255,
  kContentEncryption = 0x5035,
  kCluster = 0x1F43B675,
  kSimpleBlock = 0xA3,
  kBlockGroup = 0xA0,
  kBlock = 0xA1,
  kCues = 0x1C53BB6B,
  kAttachments = 0x1941A469,
};

struct ElementHeader {
  std::uint32_t id = 0;
  std::uint64_t size = 0;  // payload bytes; meaningless when unknownSize
  bool unknownSize = false;
  std::size_t headerLength = 0;
};

// Reads an ID (1 to 4 bytes) and a size (1 to 8 bytes). False for an invalid first byte or when
// the header is cut off; the reader's position is then unspecified.
inline bool ReadElementHeader(ByteReader& reader, ElementHeader& header) {
  const std::size_t start = reader.Position();
  const std::uint8_t idFirst = reader.U8();
  const int idLength = std::countl_zero(idFirst) + 1;
  if (reader.Failed() || idLength > 4) return false;
  std::uint32_t id = idFirst;
  for (int i = 1; i < idLength; ++i) id = (id << 8) | reader.U8();

  const std::uint8_t sizeFirst = reader.U8();
  const int sizeLength = std::countl_zero(sizeFirst) + 1;
  if (reader.Failed() || sizeLength > 8) return false;
  std::uint64_t size = sizeFirst & (0xFFu >> sizeLength);
  bool allOnes = size == (0xFFu >> sizeLength);
  for (int i = 1; i < sizeLength; ++i) {
    const std::uint8_t byte = reader.U8();
    allOnes = allOnes && byte == 0xFF;
    size = (size << 8) | byte;
  }
  if (reader.Failed()) return false;
  header.id = id;
  header.size = size;
  header.unknownSize = allOnes;
  header.headerLength = reader.Position() - start;
  return true;
}

// The master elements read below the level-1 ones: their children are elements again.
inline bool IsMaster(std::uint32_t id) {
  switch (id) {
    case kSeek:
    case kTrackEntry:
    case kVideo:
    case kAudio:
    case kColour:
    case kTag:
    case kTargets:
    case kSimpleTag:
    case kEditionEntry:
    case kChapterAtom:
    case kChapterDisplay:
    case kContentEncodings:
    case kContentEncoding:
    case kContentCompression:
      return true;
    default:
      return false;
  }
}

// Calls visit(id, payload) for each child element in `reader`, in order. A master child that
// claims more than remains (a cut file) or whose size is unknown gets what remains, so its whole
// children are still read; a cut value is skipped, as a part of it would be a wrong value. Stops
// at the first header that cannot be read: without a valid size there is no way to the next one.
template <typename Visit>
void ForEachChild(ByteReader reader, Visit&& visit) {
  ElementHeader header;
  while (!reader.AtEnd() && ReadElementHeader(reader, header)) {
    const std::size_t remaining = reader.Remaining();
    const bool cut = header.unknownSize || remaining < header.size;
    ByteReader payload = reader.Sub(cut ? remaining : static_cast<std::size_t>(header.size));
    if (!cut || IsMaster(header.id)) visit(header.id, payload);
  }
}

// An unsigned integer element (0 to 8 bytes, big-endian).
inline std::uint64_t Unsigned(ByteReader payload) {
  return payload.Remaining() <= 8 ? payload.UBE(payload.Remaining()) : 0;
}

// A float element, 4 or 8 bytes; 0 for any other size.
inline double Float(ByteReader payload) {
  if (payload.Remaining() == 4) {
    const std::uint32_t bits = payload.U32BE();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  if (payload.Remaining() == 8) {
    const std::uint64_t bits = payload.U64BE();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  return 0;
}

// A string or UTF-8 element: zero padding at the end is allowed; invalid UTF-8 is read as Latin-1.
inline std::string Text(ByteReader payload) { return CleanUtf8(payload.Rest()); }

}  // namespace vxa::ebml
