#include "codecs/LosslessAndXiph.h"

#include "codecs/ChannelLayouts.h"
#include "core/BitReader.h"
#include "core/Signature.h"

namespace vxa::codec {

namespace {

constexpr std::size_t kOpusChannelsOffset = 9;     // after "OpusHead" and the version
constexpr std::size_t kOpusFamilyOffset = 18;      // after pre-skip, input rate and output gain
constexpr std::size_t kVorbisChannelsOffset = 11;  // after "\x01vorbis" and the version
constexpr std::size_t kAlacChannelsOffset = 9;     // frame length, version, depth, pb, mb, kb

}  // namespace

bool ReadOpusHead(Bytes head, AudioParameters& audio) {
  if (!HasAt(head, 0, "OpusHead") || head.size() <= kOpusFamilyOffset) return false;
  audio.channelLayout = OpusChannelLayout(head[kOpusFamilyOffset], head[kOpusChannelsOffset]);
  return true;
}

bool ReadVorbisHeaders(Bytes laced, AudioParameters& audio) {
  // The packet count less one, then each packet's size but the last's, in runs of 255.
  ByteReader reader(laced);
  if (reader.U8() != 2) return false;
  for (int packet = 0; packet < 2; ++packet) {
    std::uint8_t lace = 255;
    while (lace == 255 && !reader.Failed()) lace = reader.U8();
  }
  if (reader.Failed()) return false;
  const Bytes identification = reader.Rest();
  if (!HasAt(identification, 0, "\x01vorbis") || identification.size() <= kVorbisChannelsOffset)
    return false;
  audio.channelLayout = VorbisChannelLayout(identification[kVorbisChannelsOffset]);
  return true;
}

bool ReadFlacHeaders(Bytes headers, AudioParameters& audio) {
  // "fLaC", the block header, then STREAMINFO's sizes (80 bits), rate (20) and channels (3).
  if (!HasAt(headers, 0, "fLaC") || headers.size() < 8) return false;
  if ((headers[4] & 0x7F) != 0) return false;
  BitReader bits(headers.subspan(8));
  bits.Skip(16 + 16 + 24 + 24 + 20);
  const unsigned channels = bits.Bits(3) + 1;
  if (bits.Failed()) return false;
  audio.channelLayout = FlacChannelLayout(channels);
  return true;
}

bool ReadAlacCookie(Bytes cookie, AudioParameters& audio) {
  // The cookie may come inside its "alac" atom, after the atom's size, type and version word.
  if (HasAt(cookie, 4, "alac")) cookie = cookie.subspan(std::min<std::size_t>(cookie.size(), 12));
  if (cookie.size() < 24) return false;
  audio.channelLayout = AlacChannelLayout(cookie[kAlacChannelsOffset]);
  return true;
}

}  // namespace vxa::codec
