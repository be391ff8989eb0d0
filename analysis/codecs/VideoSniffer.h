// The video format of a stream that no container names (a program stream without a stream map, a
// raw stream file), told from the first start code of its bytes and the units around it.
#pragma once

#include <cstdint>

#include "codecs/CodecId.h"
#include "core/ByteReader.h"

namespace vxa::codec {

// MPEG video, MPEG-4 Visual, H.264 or HEVC; Unknown when the bytes show none of them. H.264 and
// HEVC are told apart by the rules of their NAL headers, which no header meets for both.
Id SniffVideo(Bytes stream);

// True when the NAL header can begin an H.264 access unit: forbidden bit 0, a slice, SEI,
// parameter set or delimiter, with a nal_ref_idc its type allows (not 0 for an IDR slice, 0 for
// SEI and delimiters).
bool IsAvcAccessUnitStart(std::uint8_t header);

// True when the two-byte NAL header can begin an HEVC access unit of the base layer: forbidden
// bit 0, a parameter set, delimiter or SEI, nuh_layer_id 0, nuh_temporal_id_plus1 not 0.
bool IsHevcAccessUnitStart(std::uint8_t first, std::uint8_t second);

}  // namespace vxa::codec
