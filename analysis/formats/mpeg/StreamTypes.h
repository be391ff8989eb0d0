// The stream_type values of MPEG-2 systems (ISO/IEC 13818-1 table 2-34 and the types registered
// since), as transport stream program maps and program stream maps list their elementary
// streams: the format each one names.
#pragma once

#include <cstdint>
#include <string_view>

#include "codecs/CodecId.h"
#include "core/ByteReader.h"
#include "core/MediaReport.h"

namespace vxa::mpeg {

struct StreamFormat {
  constexpr StreamFormat(Kind streamKind = Kind::General, codec::Named named = {},
                         std::string_view formatVersion = {}, std::string_view muxingMode = {})
      : kind(streamKind),
        id(named.id),
        format(named.name),
        version(formatVersion),
        muxing(muxingMode) {}
  Kind kind;  // General: not a stream the report lists
  codec::Id id;
  std::string_view format;
  std::string_view version;  // MPEG video and audio: "Version 1", "Version 2"
  std::string_view muxing;   // AAC: "ADTS", "LATM"
};

// The format of an elementary stream of `type`. `descriptors`, its descriptor loop, names the
// format of PES private data (type 0x06). The user-private types (0x80 on) are Blu-ray's where
// `bluRay` (BDAV files, programs that register "HDMV"), ATSC's otherwise.
StreamFormat StreamTypeFormat(std::uint8_t type, Bytes descriptors, bool bluRay);

}  // namespace vxa::mpeg
