// What H.264 and HEVC share: NAL unit payloads without their emulation prevention bytes, Annex B
// start code splitting, the common head of the VUI, and the SEI messages that carry HDR metadata.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "codecs/CodecParameters.h"
#include "codecs/StartCodes.h"
#include "core/BitReader.h"
#include "core/ByteReader.h"

namespace vxa::codec {

// A NAL unit's bytes with every emulation prevention byte (the 03 of 00 00 03) removed.
std::vector<std::uint8_t> UnescapeNal(Bytes nal);

// Calls visit(nal) for each NAL unit of an Annex B byte stream (00 00 01 or 00 00 00 01 before
// each); a unit cut off by the end of `stream` is passed as far as it goes.
template <typename Visit>
void ForEachAnnexBNal(Bytes stream, Visit&& visit);
// The same up to the first unit for which stop(head) is true, `head` being its first two bytes (or
// one, at the end of the stream): that unit and those after it are neither visited nor searched
// for, so a reader that has what it needs leaves the rest of a long stream untouched.
template <typename Stop, typename Visit>
void ForEachAnnexBNalUntil(Bytes stream, Stop&& stop, Visit&& visit);

// Aspect ratio, overscan, video signal type and chroma location: the VUI fields that H.264 and
// HEVC write alike, up to where their syntaxes part.
void ReadVuiHead(BitReader& bits, VideoParameters& video);

// Mastering display and content light level messages of an SEI payload (H.264 NAL type 6, HEVC
// types 39 and 40), read from its unescaped bytes after the NAL header.
void ReadHdrSei(Bytes rbsp, VideoParameters& video);

// The H.264/HEVC level as written in a profile: "3", "3.1" from tenths.
std::string LevelText(unsigned tenths);

// The end of [begin, end) of `stream` without its trailing zeros, 64 bytes at a time through a
// long run of them (the zeros that fill the rest of a stream's last block, say).
inline std::size_t EndOfNonZero(Bytes stream, std::size_t begin, std::size_t end) {
  constexpr std::size_t kWords = 8;
  std::uint64_t words[kWords];
  while (end - begin >= sizeof words) {
    std::memcpy(words, stream.data() + end - sizeof words, sizeof words);
    std::uint64_t any = 0;
    for (const std::uint64_t word : words) any |= word;
    if (any != 0) break;
    end -= sizeof words;
  }
  while (end > begin && stream[end - 1] == 0) --end;
  return end;
}

template <typename Stop, typename Visit>
void ForEachAnnexBNalUntil(Bytes stream, Stop&& stop, Visit&& visit) {
  std::size_t at = NextStartCodePrefix(stream, 0);
  while (at < stream.size()) {
    const std::size_t begin = at + 3;
    if (begin < stream.size() &&
        stop(stream.subspan(begin, std::min<std::size_t>(2, stream.size() - begin))))
      return;
    const std::size_t end = NextStartCodePrefix(stream, begin);
    // Zeros at a unit's end are no part of it: the first byte of a four-byte start code, or
    // trailing_zero_8bits before the next start code or the end of the stream (a unit's own data
    // ends in its stop bit, a one).
    const std::size_t last = EndOfNonZero(stream, begin, end);
    if (last > begin) visit(stream.subspan(begin, last - begin));
    at = end;
  }
}

template <typename Visit>
void ForEachAnnexBNal(Bytes stream, Visit&& visit) {
  ForEachAnnexBNalUntil(
      stream, [](Bytes) { return false; }, visit);
}

}  // namespace vxa::codec
