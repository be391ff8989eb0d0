#include "formats/mpeg/MpegPes.h"

namespace vxa {

namespace {

// Streams whose packets have no optional header after the length (ISO/IEC 13818-1, 2.4.3.7).
bool HasNoOptionalHeader(std::uint8_t id) {
  return id == kPesProgramStreamMap || id == kPesPadding || id == kPesPrivateStream2 ||
         id == 0xF0 || id == 0xF1 || id == 0xF2 || id == 0xF8 || id == kPesProgramStreamDirectory;
}

// MPEG-1 (ISO/IEC 11172-1, 2.4.3.3): up to 16 stuffing bytes, an optional buffer size, then
// '0010' PTS, '0011' PTS and DTS, or 0x0F for no time stamp.
constexpr int kMaxMpeg1Stuffing = 16;

std::optional<PesHeader> Mpeg1Header(PesHeader header, ByteReader body) {
  for (int stuffing = 0; body.Has(1) && body.Rest()[0] == 0xFF; ++stuffing) {
    if (stuffing == kMaxMpeg1Stuffing) return std::nullopt;
    body.Skip(1);
  }
  if (body.Has(1) && (body.Rest()[0] & 0xC0) == 0x40) body.Skip(2);  // STD buffer scale and size
  if (!body.Has(1)) return std::nullopt;
  const std::uint8_t marker = body.Rest()[0] >> 4;
  if (marker == 0x2 || marker == 0x3) {
    header.pts = ReadTimeStamp(body.Take(5));
    if (!header.pts) return std::nullopt;
    if (marker == 0x3) body.Skip(5);
  } else if (body.U8() != 0x0F) {
    return std::nullopt;
  }
  if (body.Failed()) return std::nullopt;
  header.payload = body.Rest();
  return header;
}

// MPEG-2: two flag bytes, the header data length, then the fields the flags announce.
std::optional<PesHeader> Mpeg2Header(PesHeader header, ByteReader body) {
  header.mpeg2 = true;
  body.Skip(1);
  const std::uint8_t flags = body.U8();
  const std::size_t dataLength = body.U8();
  if (body.Failed() || body.Remaining() < dataLength) return std::nullopt;
  ByteReader data = body.Sub(dataLength);
  if ((flags & 0x80) != 0) {  // PTS (with or without DTS); the '01' pattern alone is forbidden
    header.pts = ReadTimeStamp(data.Take(5));
    if (!header.pts) return std::nullopt;
  }
  header.payload = body.Rest();
  return header;
}

}  // namespace

std::optional<std::uint64_t> ReadTimeStamp(Bytes five) {
  if (five.size() < 5 || (five[0] & 1) == 0 || (five[2] & 1) == 0 || (five[4] & 1) == 0)
    return std::nullopt;
  return (std::uint64_t{five[0]} >> 1 & 0x7) << 30 | std::uint64_t{five[1]} << 22 |
         (std::uint64_t{five[2]} >> 1) << 15 | std::uint64_t{five[3]} << 7 | five[4] >> 1;
}

std::optional<PesHeader> ParsePesHeader(Bytes packet) {
  ByteReader reader(packet);
  if (reader.U24BE() != 0x000001) return std::nullopt;
  PesHeader header;
  header.streamId = reader.U8();
  const std::size_t length = reader.U16BE();
  if (reader.Failed() || header.streamId < 0xBC) return std::nullopt;
  // A length of 0 (video in transport streams) runs to the end of what was given; so does a
  // packet cut by the bytes given.
  ByteReader body =
      length == 0 || reader.Remaining() < length ? ByteReader(reader.Rest()) : reader.Sub(length);
  if (HasNoOptionalHeader(header.streamId)) {
    header.payload = body.Rest();
    return header;
  }
  if (body.Has(1) && (body.Rest()[0] & 0xC0) == 0x80) return Mpeg2Header(header, body);
  return Mpeg1Header(header, body);
}

}  // namespace vxa
