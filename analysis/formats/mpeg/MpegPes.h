// Packetised elementary stream (PES) packets, shared by MPEG program and transport streams: the
// packet header in its MPEG-1 and MPEG-2 syntax, the time stamps it carries and where the payload
// begins.
#pragma once

#include <cstdint>
#include <optional>

#include "core/ByteReader.h"

namespace vxa {

inline constexpr std::uint8_t kPesProgramStreamMap = 0xBC;
inline constexpr std::uint8_t kPesPrivateStream1 = 0xBD;
inline constexpr std::uint8_t kPesPadding = 0xBE;
inline constexpr std::uint8_t kPesPrivateStream2 = 0xBF;
inline constexpr std::uint8_t kPesProgramStreamDirectory = 0xFF;
// Presentation and system clocks count at 90 kHz in 33 bits.
inline constexpr std::uint64_t kPesClockHz = 90000;
inline constexpr std::uint64_t kPesClockWrap = std::uint64_t{1} << 33;

struct PesHeader {
  std::uint8_t streamId = 0;
  bool mpeg2 = false;                // the MPEG-2 header syntax ('10' after the length)
  std::optional<std::uint64_t> pts;  // 90 kHz
  Bytes payload;                     // the packet's data after its header, within `packet`
};

// The PES packet at the start of `packet` (from its 00 00 01 start code; the bytes given are the
// whole packet or a prefix of it). Streams without the optional header (padding, private stream
// 2, the stream map) give their data as the payload. Nullopt when the header is malformed or cut.
std::optional<PesHeader> ParsePesHeader(Bytes packet);

// A 33-bit time stamp in the 5-byte layout of PTS, DTS and MPEG-1 SCR: 4 bits of prefix, then the
// value in runs of 3, 15 and 15 bits, each followed by a marker bit. Nullopt when a marker is 0.
std::optional<std::uint64_t> ReadTimeStamp(Bytes five);

}  // namespace vxa
