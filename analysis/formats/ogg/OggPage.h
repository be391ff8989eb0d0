// Ogg pages: the 27-byte header, the segment table that cuts the body into packets, and the
// page checksum.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/ByteReader.h"

namespace vxa {

inline constexpr std::size_t kOggFixedHeaderSize = 27;
// The largest page: its fixed header, 255 segment sizes and 255 segments of 255 bytes.
inline constexpr std::size_t kOggMaxPageSize = kOggFixedHeaderSize + 255 + 255 * 255;
inline constexpr std::uint8_t kOggContinued = 0x01;
inline constexpr std::uint8_t kOggFirstPage = 0x02;
// Granule position of a page on which no packet ends.
inline constexpr std::uint64_t kOggNoGranule = ~std::uint64_t{0};

struct OggPageHeader {
  std::uint8_t flags = 0;
  std::uint64_t granule = 0;
  std::uint32_t serial = 0;
  std::uint32_t sequence = 0;
  std::vector<std::uint8_t> segments;  // segment sizes; a size below 255 ends a packet
  std::size_t headerSize = 0;          // fixed header and segment table
  std::size_t bodySize = 0;

  std::size_t PageSize() const { return headerSize + bodySize; }
};

// The page header at the start of `bytes`; nullopt when there is none or it is cut.
std::optional<OggPageHeader> ParseOggPageHeader(Bytes bytes);

// True when `page` (one whole page) carries the checksum of its contents.
bool OggChecksumMatches(Bytes page);

}  // namespace vxa
