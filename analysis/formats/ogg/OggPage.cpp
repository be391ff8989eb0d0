/*
 * Reads an Ogg page's fixed header and segment table, and checks a whole page against the CRC in
 * its header. A caller can parse the header first, then use PageSize() to know how many bytes to
 * pass to the checksum check.
 */
#include "formats/ogg/OggPage.h"

#include <array>

#include "core/Signature.h"

namespace vxa {

namespace {

// The checksum follows the capture pattern, version, flags, granule, serial and sequence:
// 4+1+1+8+4+4 = 22.
constexpr std::size_t kChecksumOffset = 22;

// CRC-32 with polynomial 0x04C11DB7, no reflection, zero start and no final inversion.
constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    // Each entry is the CRC of one byte placed in the top 8 bits and shifted out most significant
    // bit first.
    std::uint32_t value = i << 24;
    for (int bit = 0; bit < 8; ++bit)
      value = (value & 0x80000000u) != 0 ? (value << 1) ^ 0x04C11DB7u : value << 1;
    table[i] = value;
  }
  return table;
}

constexpr std::array<std::uint32_t, 256> kCrcTable = MakeCrcTable();

}  // namespace

std::optional<OggPageHeader> ParseOggPageHeader(Bytes bytes) {
  if (!HasAt(bytes, 0, "OggS")) return std::nullopt;
  ByteReader reader(bytes);
  reader.Skip(4);
  const std::uint8_t version = reader.U8();
  OggPageHeader page;
  page.flags = reader.U8();
  page.granule = reader.U64LE();
  page.serial = reader.U32LE();
  page.sequence = reader.U32LE();
  reader.Skip(4);  // checksum
  const std::uint8_t count = reader.U8();
  const Bytes segments = reader.Take(count);
  // One check after all reads: a cut header or segment table, or any version other than 0, yields
  // nullopt.
  if (reader.Failed() || version != 0) return std::nullopt;
  page.segments.assign(segments.begin(), segments.end());
  page.headerSize = kOggFixedHeaderSize + count;
  // For example, sizes 255, 255 and 10 give a 520-byte body and a 30-byte header.
  for (const std::uint8_t size : segments) page.bodySize += size;
  return page;
}

bool OggChecksumMatches(Bytes page) {
  if (page.size() < kOggFixedHeaderSize) return false;
  std::uint32_t crc = 0;
  for (std::size_t i = 0; i < page.size(); ++i) {
    // The stored checksum bytes count as zero, as they were when the checksum was computed.
    const bool checksumByte = i >= kChecksumOffset && i < kChecksumOffset + 4;
    const std::uint8_t byte = checksumByte ? 0 : page[i];
    crc = (crc << 8) ^ kCrcTable[((crc >> 24) ^ byte) & 0xFF];
  }
  return crc == ByteReader(page.subspan(kChecksumOffset, 4)).U32LE();
}

}  // namespace vxa
