// Core Audio Format files (.caf): "caff", version 1, then big-endian chunks with 64-bit sizes:
// "desc" (rate, codec, packet layout), "chan" (speaker layout), "pakt" (packet and frame
// counts of compressed audio), "info" (text pairs), "data" (the audio, whose size may be -1:
// to the end of the file).
#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "codecs/ChannelLayouts.h"
#include "codecs/CodecFields.h"
#include "core/Signature.h"
#include "formats/FormatParser.h"
#include "metadata/AudioTags.h"
#include "metadata/AudioTiming.h"

namespace vxa {

namespace {

constexpr std::size_t kChunkHeaderSize = 12;
// Real files hold a handful of chunks (desc, chan, pakt, info, kuki, free, data).
constexpr std::size_t kMaxChunks = 256;
// Text pairs are short; a larger info chunk is read only this far.
constexpr std::size_t kMaxInfoBytes = 64u << 10;
constexpr std::uint32_t kFormatIsFloat = 1;
constexpr std::uint32_t kFormatIsLittleEndian = 2;
// Layout tags: the channel bitmap, mono and stereo (the tag's low half counts the channels).
constexpr std::uint32_t kLayoutUseBitmap = 1u << 16;
constexpr std::uint32_t kLayoutMono = (100u << 16) | 1;
constexpr std::uint32_t kLayoutStereo = (101u << 16) | 2;

struct Codec {
  const char* id;
  const char* format;
  const char* profile;
};

constexpr Codec kCodecs[] = {
    {"lpcm", "PCM", ""},
    {"ulaw", "Mu-law", ""},
    {"alaw", "A-law", ""},
    {"ima4", "ADPCM", ""},
    {"aac ", "AAC", ""},
    {"alac", "ALAC", ""},
    {".mp3", "MPEG Audio", "Layer 3"},
    {".mp2", "MPEG Audio", "Layer 2"},
    {".mp1", "MPEG Audio", "Layer 1"},
    {"opus", "Opus", ""},
    {"flac", "FLAC", ""},
    {"ac-3", "AC-3", ""},
    {"samr", "AMR", ""},
    {"MAC3", "MACE 3:1", ""},
    {"MAC6", "MACE 6:1", ""},
    {"QDM2", "QDesign 2", ""},
};

struct Description {
  double rate = 0;
  std::string codec;
  std::uint32_t flags = 0;
  std::uint32_t bytesPerPacket = 0;
  std::uint32_t framesPerPacket = 0;
  std::uint32_t channels = 0;
  std::uint32_t bitsPerChannel = 0;
};

Description ReadDescription(ByteReader reader) {
  Description description;
  description.rate = std::bit_cast<double>(reader.U64BE());
  description.codec = std::string(reader.Text(4));
  description.flags = reader.U32BE();
  description.bytesPerPacket = reader.U32BE();
  description.framesPerPacket = reader.U32BE();
  description.channels = reader.U32BE();
  description.bitsPerChannel = reader.U32BE();
  if (reader.Failed()) return {};
  // A rate that is not a plain positive number is damage.
  if (!(description.rate > 0 && description.rate < 1e9)) description.rate = 0;
  return description;
}

std::string LayoutText(ByteReader reader) {
  const std::uint32_t tag = reader.U32BE();
  const std::uint32_t bitmap = reader.U32BE();
  if (reader.Failed()) return "";
  if (tag == kLayoutUseBitmap) return codec::SpeakerNames(bitmap);
  if (tag == kLayoutMono) return "FC";
  if (tag == kLayoutStereo) return "FL FR";
  return "";
}

// "info": a count, then that many pairs of NUL-terminated key and value.
void ReadInfo(ByteReader reader, AudioTags& tags) {
  const std::uint32_t count = reader.U32BE();
  const auto nextText = [&reader] {
    const Bytes rest = reader.Rest();
    const auto end = std::find(rest.begin(), rest.end(), std::uint8_t{0});
    const std::size_t length = static_cast<std::size_t>(end - rest.begin());
    std::string text(reader.Text(length));
    reader.Skip(1);
    return text;
  };
  for (std::uint32_t i = 0; i < count && !reader.Failed() && !reader.AtEnd(); ++i) {
    const std::string key = nextText();
    const std::string value = nextText();
    if (key == "title") tags.title = value;
    if (key == "artist") tags.performer = value;
    if (key == "album") tags.album = value;
    if (key == "track number") tags.track = value;
    if (key == "year" || key == "recorded date") tags.recordedDate = value;
    if (key == "genre") tags.genre = value;
    if (key == "comments") tags.comment = value;
    if (key == "copyright") tags.copyright = value;
    if (key == "encoding application") tags.encoder = value;
  }
}

Match Recognise(Bytes head) {
  return HasAt(head, 0, "caff") && HasAt(head, 4, std::string_view("\0\1", 2)) ? Match::Certain
                                                                               : Match::None;
}

void Analyse(Source& source, MediaReport& report) {
  GeneralFields& general = report.General();
  general.Set("Format", "CAF");
  general.Set("FormatVersion", "1");
  AudioFields& audio = report.Add<Kind::Audio>();

  Description description;
  std::optional<std::string> layout;  // the chan chunk's, when there is one
  std::int64_t validFrames = -1;
  std::uint64_t dataBytes = 0;
  bool hasData = false;
  AudioTags tags;
  std::uint64_t position = 8;
  for (std::size_t n = 0; n < kMaxChunks && position + kChunkHeaderSize <= source.Size(); ++n) {
    const std::vector<std::uint8_t> headerBytes = source.Read(position, kChunkHeaderSize);
    ByteReader header(headerBytes);
    const std::string type(header.Text(4));
    const std::int64_t size = static_cast<std::int64_t>(header.U64BE());
    const std::uint64_t body = position + kChunkHeaderSize;
    const std::uint64_t rest = source.Size() - body;
    // A data chunk of size -1 runs to the end of the file; no other chunk may.
    const bool toEnd = size == -1 && type == "data";
    if (size < 0 && !toEnd) break;
    const std::uint64_t length = toEnd ? rest : static_cast<std::uint64_t>(size);
    const std::uint64_t available = std::min(length, rest);
    if (type == "desc") {
      description = ReadDescription(ByteReader(source.Read(body, 32)));
    } else if (type == "chan") {
      layout = LayoutText(ByteReader(source.Read(body, 8)));
    } else if (type == "pakt") {
      const std::vector<std::uint8_t> table = source.Read(body, 16);
      ByteReader reader(table);
      reader.Skip(8);  // packets
      const std::int64_t frames = static_cast<std::int64_t>(reader.U64BE());
      if (!reader.Failed() && frames >= 0) validFrames = frames;
    } else if (type == "info") {
      const std::vector<std::uint8_t> info = source.Read(
          body, static_cast<std::size_t>(std::min<std::uint64_t>(available, kMaxInfoBytes)));
      ReadInfo(ByteReader(info), tags);
    } else if (type == "data") {
      hasData = true;
      dataBytes = available >= 4 ? available - 4 : 0;  // after the edit count
    }
    if (length > rest) break;
    position = body + length;
  }
  tags.FillMissing(general);

  const Codec* codec = nullptr;
  for (const Codec& known : kCodecs)
    if (description.codec == known.id) codec = &known;
  if (codec != nullptr) {
    audio.Set("Format", codec->format);
    audio.Set("FormatProfile", codec->profile);
  }
  audio.Set("CodecID", description.codec.substr(0, description.codec.find_last_not_of(' ') + 1));
  if (description.codec == "lpcm") {
    const bool little = (description.flags & kFormatIsLittleEndian) != 0;
    const bool isFloat = (description.flags & kFormatIsFloat) != 0;
    audio.Set("FormatSettings",
              std::string(little ? "Little" : "Big") + (isFloat ? " / Float" : " / Signed"));
  }
  if (description.channels != 0) audio.Set("Channels", std::to_string(description.channels));
  // Without a chan chunk, one or two channels are mono and stereo.
  audio.Set("ChannelLayout", layout ? *layout : codec::MonoOrStereoLayout(description.channels));
  if (description.rate > 0) audio.Set("SamplingRate", Decimal(description.rate, 0));
  if (description.bitsPerChannel != 0)
    audio.Set("BitDepth", std::to_string(description.bitsPerChannel));
  if (description.rate <= 0) return;

  // Frames: the packet table's count, or whole packets of a constant size.
  std::uint64_t frames = 0;
  if (validFrames >= 0)
    frames = static_cast<std::uint64_t>(validFrames);
  else if (hasData && description.bytesPerPacket != 0)
    frames = dataBytes / description.bytesPerPacket * description.framesPerPacket;
  if (frames == 0) return;
  audio.Set("SamplingCount", std::to_string(frames));
  const double seconds = static_cast<double>(frames) / description.rate;
  SetStreamDuration(audio, seconds);
  SetFileDuration(general, seconds, source.Size());
  if (hasData) audio.Set("BitRate", BitRateText(static_cast<double>(dataBytes), seconds));
}

}  // namespace

extern const FormatParser kCafFormat{
    .name = "CAF", .recognise = Recognise, .analyse = Analyse, .signatureSize = 6};

}  // namespace vxa
