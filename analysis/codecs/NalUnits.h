// What H.264 and HEVC share: NAL unit payloads without their emulation prevention bytes, Annex B
// start code splitting, the common head of the VUI, and the SEI messages that carry HDR metadata.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "BitReader.h"
#include "ByteReader.h"
#include "CodecParameters.h"

namespace vxa::codec {

// A NAL unit's bytes with every emulation prevention byte (the 03 of 00 00 03) removed.
std::vector<std::uint8_t> UnescapeNal(Bytes nal);

// Calls visit(nal) for each NAL unit of an Annex B byte stream (00 00 01 or 00 00 00 01 before
// each); a unit cut off by the end of `stream` is passed as far as it goes.
template <typename Visit>
void ForEachAnnexBNal(Bytes stream, Visit&& visit);

// Aspect ratio, overscan, video signal type and chroma location: the VUI fields that H.264 and
// HEVC write alike, up to where their syntaxes part.
void ReadVuiHead(BitReader& bits, VideoParameters& video);

// Mastering display and content light level messages of an SEI payload (H.264 NAL type 6, HEVC
// types 39 and 40), read from its unescaped bytes after the NAL header.
void ReadHdrSei(Bytes rbsp, VideoParameters& video);

// The H.264/HEVC level as written in a profile: "3", "3.1" from tenths.
std::string LevelText(unsigned tenths);

template <typename Visit>
void ForEachAnnexBNal(Bytes stream, Visit&& visit) {
  std::size_t at = 0;
  const auto startCode = [&](std::size_t i) {
    return i + 3 <= stream.size() && stream[i] == 0 && stream[i + 1] == 0 && stream[i + 2] == 1;
  };
  while (at < stream.size() && !startCode(at)) ++at;
  while (at < stream.size()) {
    const std::size_t begin = at + 3;
    std::size_t end = begin;
    while (end < stream.size() && !startCode(end)) ++end;
    // A zero before the next start code belongs to it (a four-byte start code, or trailing zeros).
    std::size_t last = end;
    while (last > begin && end < stream.size() && stream[last - 1] == 0) --last;
    if (last > begin) visit(stream.subspan(begin, last - begin));
    at = end;
  }
}

}  // namespace vxa::codec
