// Ogg files: the header packets of each logical stream (Vorbis, Opus, FLAC, Speex, Theora; other
// codecs by the name their first packet gives) from the first pages, and each stream's last granule
// position from the pages at the end of the file. Streams of codecs not known are named in
// General by their serial number and the start of their first packet.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "codecs/ChannelLayouts.h"
#include "codecs/CodecId.h"
#include "core/Signature.h"
#include "core/TextCodec.h"
#include "formats/FormatParser.h"
#include "formats/flac/FlacMetadata.h"
#include "formats/ogg/OggPage.h"
#include "metadata/AudioTags.h"
#include "metadata/AudioTiming.h"
#include "metadata/VorbisComment.h"

namespace vxa {

namespace {

// The header packets of all streams sit in the first few pages; this bounds a bogus file.
constexpr std::size_t kMaxHeaderPages = 256;
// Logical streams reported from one file; more are not plausible media.
constexpr std::size_t kMaxStreams = 16;
// Header packets beyond this size (art embedded in comments) are read only this far.
constexpr std::size_t kMaxHeaderPacket = 256u << 10;
// The last page of each stream is looked for in this many bytes at the end of the file.
constexpr std::size_t kTailSize = 64u << 10;
// The real pages there are checksummed once each; forged candidates stop here.
constexpr std::size_t kMaxTailChecksumBytes = 4 * kTailSize;
// Identification and comment packet of every mapping we read.
constexpr std::size_t kHeaderPacketsWanted = 2;
// Opus granule positions count 48 kHz samples, whatever the input rate was.
constexpr double kOpusGranuleRate = 48000;
// Printable bytes of an unknown codec's first packet shown as its identifier: magic signatures
// are a type byte and up to eight characters ("\x80kate\0\0\0", "fishead\0").
constexpr std::size_t kMaxIdentifierSize = 8;

enum class Codec { Unknown, Vorbis, Opus, Flac, Speex, Theora, Named };

struct LogicalStream {
  std::uint32_t serial = 0;
  Codec codec = Codec::Unknown;
  std::vector<std::vector<std::uint8_t>> packets;  // complete header packets
  std::vector<std::uint8_t> partial;               // the packet being gathered
  bool done = false;                               // all wanted header packets are in
  std::uint64_t headersEnd = 0;                    // file offset after the page that completed them
  std::optional<std::uint64_t> lastGranule;
};

Match Recognise(Bytes head) { return HasAt(head, 0, "OggS") ? Match::Certain : Match::None; }

// Codecs of the Ogg mappings that are listed by their name and kind alone.
struct NamedCodec {
  std::string_view signature;  // what the first packet starts with
  std::string_view format;
  Kind kind;
};
constexpr NamedCodec kNamedCodecs[] = {
    {"CELT    ", "CELT", Kind::Audio},
    {"PCM     ", "PCM", Kind::Audio},
    {"\x80"
     "daala",
     "Daala", Kind::Video},
    {"BBCD\0", "Dirac", Kind::Video},
    {"OVP80", "VP8", Kind::Video},
    {"\x80kate\0\0\0", "Kate", Kind::Text},
    {"\x01video\0\0\0", "OGM video", Kind::Video},
    {"\x01audio\0\0\0", "OGM audio", Kind::Audio},
    {"\x01text\0\0\0\0", "OGM text", Kind::Text},
};

const NamedCodec* NamedCodecOf(Bytes packet) {
  for (const NamedCodec& codec : kNamedCodecs)
    if (HasAt(packet, 0, codec.signature)) return &codec;
  return nullptr;
}

Codec IdentifyCodec(Bytes packet) {
  if (HasAt(packet, 0, "\x01vorbis")) return Codec::Vorbis;
  if (HasAt(packet, 0, "OpusHead")) return Codec::Opus;
  if (HasAt(packet, 0,
            "\x7F"
            "FLAC"))
    return Codec::Flac;
  if (HasAt(packet, 0, "Speex   ")) return Codec::Speex;
  if (HasAt(packet, 0, "\x80theora")) return Codec::Theora;
  if (NamedCodecOf(packet) != nullptr) return Codec::Named;
  return Codec::Unknown;
}

// Adds a page's body to its stream's header packets.
void GatherPackets(const OggPageHeader& page, Bytes body, std::uint64_t pageEnd,
                   LogicalStream& stream) {
  // A page that does not continue a packet drops a dangling one (a lost page before it).
  if ((page.flags & kOggContinued) == 0) stream.partial.clear();
  ByteReader reader(body);
  for (const std::uint8_t size : page.segments) {
    if (stream.done) return;
    const Bytes segment = reader.Take(std::min<std::size_t>(size, reader.Remaining()));
    const std::size_t room = kMaxHeaderPacket - std::min(kMaxHeaderPacket, stream.partial.size());
    const Bytes kept = segment.first(std::min(room, segment.size()));
    stream.partial.insert(stream.partial.end(), kept.begin(), kept.end());
    if (size == 255) continue;
    stream.packets.push_back(std::move(stream.partial));
    stream.partial.clear();
    if (stream.packets.size() == 1) stream.codec = IdentifyCodec(stream.packets.front());
    const std::size_t wanted = stream.codec == Codec::Unknown ? 1 : kHeaderPacketsWanted;
    if (stream.packets.size() >= wanted) {
      stream.done = true;
      stream.headersEnd = pageEnd;
    }
  }
}

LogicalStream* FindStream(std::vector<LogicalStream>& streams, std::uint32_t serial) {
  for (LogicalStream& stream : streams)
    if (stream.serial == serial) return &stream;
  return nullptr;
}

std::vector<LogicalStream> ReadHeaders(Source& source) {
  std::vector<LogicalStream> streams;
  std::uint64_t position = 0;
  for (std::size_t n = 0; n < kMaxHeaderPages && position < source.Size(); ++n) {
    const auto page = ParseOggPageHeader(source.Read(position, kOggFixedHeaderSize + 255));
    if (!page) break;
    const std::uint64_t pageEnd = position + page->PageSize();
    LogicalStream* stream = FindStream(streams, page->serial);
    if (stream == nullptr && (page->flags & kOggFirstPage) != 0 && streams.size() < kMaxStreams) {
      streams.push_back({});
      stream = &streams.back();
      stream->serial = page->serial;
    }
    if (stream != nullptr && !stream->done) {
      const std::vector<std::uint8_t> body =
          source.Read(position + page->headerSize, page->bodySize);
      GatherPackets(*page, body, pageEnd, *stream);
      if (body.size() < page->bodySize) break;  // cut, or out of budget
    }
    const bool allDone =
        std::all_of(streams.begin(), streams.end(), [](const LogicalStream& s) { return s.done; });
    // Every stream starts on the first pages, so a page that starts none ends the search.
    if (allDone && (page->flags & kOggFirstPage) == 0) break;
    position = pageEnd;
  }
  return streams;
}

// Each stream's last granule position, from the last intact page of it near the end.
void ReadLastGranules(Source& source, std::vector<LogicalStream>& streams) {
  const std::uint64_t size = source.Size();
  const std::uint64_t start = size > kTailSize ? size - kTailSize : 0;
  const std::vector<std::uint8_t> tail = source.Read(start, static_cast<std::size_t>(size - start));
  const Bytes bytes(tail);
  std::size_t found = 0;
  std::size_t checksummed = 0;
  for (std::size_t i = bytes.size(); i-- > 0 && found < streams.size();) {
    if (bytes[i] != 'O') continue;
    const auto page = ParseOggPageHeader(bytes.subspan(i));
    if (!page || bytes.size() - i < page->PageSize()) continue;
    // A real page ends where the next one starts, or at the end of the file: a cheap test that
    // spares the checksum of most false candidates.
    const std::size_t end = i + page->PageSize();
    if (end != bytes.size() && !HasAt(bytes, end, "OggS")) continue;
    if (checksummed > kMaxTailChecksumBytes - std::min(kMaxTailChecksumBytes, page->PageSize()))
      break;
    checksummed += page->PageSize();
    if (!OggChecksumMatches(bytes.subspan(i, page->PageSize()))) continue;
    LogicalStream* stream = FindStream(streams, page->serial);
    if (stream == nullptr || stream->lastGranule || page->granule == kOggNoGranule) continue;
    stream->lastGranule = page->granule;
    ++found;
  }
}

struct StreamOutcome {
  double seconds = 0;
  bool empty = false;  // the stream's pages end before its first sample plays
  AudioTags tags;
};

template <Kind K>
void SetDuration(Fields<K>& fields, double seconds, StreamOutcome& outcome) {
  if (seconds <= 0) return;
  SetStreamDuration(fields, seconds);
  outcome.seconds = seconds;
}

// The stream's comment packet, after the codec's prefix.
void ReadComments(const LogicalStream& stream, std::string_view prefix, AudioTags& tags) {
  if (stream.packets.size() < 2 || !HasAt(stream.packets[1], 0, prefix)) return;
  ReadVorbisComment(Bytes(stream.packets[1]).subspan(prefix.size()), tags);
}

void ReportVorbis(const LogicalStream& stream, AudioFields& audio, StreamOutcome& outcome) {
  ByteReader reader(stream.packets.front());
  reader.Skip(7);
  const std::uint32_t version = reader.U32LE();
  const std::uint8_t channels = reader.U8();
  const std::uint32_t rate = reader.U32LE();
  reader.Skip(4);  // maximum bit rate
  const std::int32_t nominal = static_cast<std::int32_t>(reader.U32LE());
  audio.Set("Format", std::string(codec::Name(codec::Id::Vorbis)));
  if (reader.Failed() || version != 0) return;
  if (channels > 0) audio.Set("Channels", std::to_string(channels));
  audio.Set("ChannelLayout", codec::VorbisChannelLayout(channels));
  if (nominal > 0) audio.Set("BitRate", std::to_string(nominal));
  ReadComments(stream, "\x03vorbis", outcome.tags);
  if (rate == 0) return;
  audio.Set("SamplingRate", std::to_string(rate));
  if (stream.lastGranule)
    SetDuration(audio, static_cast<double>(*stream.lastGranule) / rate, outcome);
}

void ReportOpus(const LogicalStream& stream, AudioFields& audio, StreamOutcome& outcome) {
  ByteReader reader(stream.packets.front());
  reader.Skip(8);
  const std::uint8_t version = reader.U8();
  const std::uint8_t channels = reader.U8();
  const std::uint16_t preSkip = reader.U16LE();
  audio.Set("Format", std::string(codec::Name(codec::Id::Opus)));
  // Versions 0 to 15 share one layout.
  if (reader.Failed() || version > 15) return;
  if (channels > 0) audio.Set("Channels", std::to_string(channels));
  reader.Skip(4 + 2);  // input sampling rate, output gain
  const std::uint8_t mappingFamily = reader.U8();
  if (!reader.Failed())
    audio.Set("ChannelLayout", codec::OpusChannelLayout(mappingFamily, channels));
  // Opus always decodes at 48 kHz; the header's input rate only tells what was encoded.
  audio.Set("SamplingRate", Decimal(kOpusGranuleRate, 0));
  ReadComments(stream, "OpusTags", outcome.tags);
  if (!stream.lastGranule) return;
  // The decoder drops the pre-skip's samples: a stream whose last granule position is no more
  // than that (an encoder given next to no input) plays for no time at all.
  if (*stream.lastGranule <= preSkip) {
    audio.Set("Duration", "0");
    outcome.empty = true;
    return;
  }
  SetDuration(audio, static_cast<double>(*stream.lastGranule - preSkip) / kOpusGranuleRate,
              outcome);
}

void ReportFlac(const LogicalStream& stream, AudioFields& audio, StreamOutcome& outcome) {
  audio.Set("Format", std::string(codec::Name(codec::Id::Flac)));
  // 0x7F "FLAC", version (2), header count (2), "fLaC", then the STREAMINFO block.
  ByteReader reader(stream.packets.front());
  reader.Skip(13);
  const FlacBlockHeader block = ParseFlacBlockHeader(reader);
  if (reader.Failed() || block.type != kFlacStreamInfo) return;
  const auto info = ParseFlacStreamInfo(reader.Rest());
  if (!info) return;
  // The sample count of the stream info is often left 0 in Ogg: the granule tells the length.
  FlacStreamInfo lengthless = *info;
  lengthless.totalSamples = 0;
  ReportFlacStreamInfo(lengthless, audio);
  if (stream.packets.size() >= 2) {
    ByteReader comment(stream.packets[1]);
    const FlacBlockHeader commentBlock = ParseFlacBlockHeader(comment);
    if (!comment.Failed() && commentBlock.type == kFlacVorbisComment) {
      ReadVorbisComment(comment.Rest(), outcome.tags);
      ReportFlacChannelMask(VorbisCommentValue(comment.Rest(), kFlacChannelMaskKey), audio);
    }
  }
  if (info->samplingRate > 0 && stream.lastGranule)
    SetDuration(audio, static_cast<double>(*stream.lastGranule) / info->samplingRate, outcome);
}

// The Speex header: "Speex   ", the encoder's version text, then little-endian words (version,
// header size, rate, mode, mode version, channels, bit rate, frame size, VBR, frames per packet).
void ReportSpeex(const LogicalStream& stream, AudioFields& audio, StreamOutcome& outcome) {
  static constexpr std::string_view kModes[] = {"Narrowband", "Wideband", "Ultra-wideband"};
  ByteReader reader(stream.packets.front());
  reader.Skip(8);
  Bytes version = reader.Take(20);
  version = version.first(
      static_cast<std::size_t>(std::find(version.begin(), version.end(), 0) - version.begin()));
  reader.Skip(8);  // version id, header size
  const std::uint32_t rate = reader.U32LE();
  const std::uint32_t mode = reader.U32LE();
  reader.Skip(4);  // mode bitstream version
  const std::uint32_t channels = reader.U32LE();
  const std::int32_t bitRate = static_cast<std::int32_t>(reader.U32LE());
  reader.Skip(4);  // frame size
  const std::uint32_t vbr = reader.U32LE();
  audio.Set("Format", "Speex");
  if (reader.Failed()) return;
  if (!version.empty()) audio.Set("FormatVersion", CleanUtf8(version));
  if (mode < std::size(kModes)) audio.Set("FormatProfile", std::string(kModes[mode]));
  if (channels >= 1 && channels <= 2) audio.Set("Channels", std::to_string(channels));
  if (bitRate > 0) audio.Set("BitRate", std::to_string(bitRate));
  audio.Set("BitRateMode", vbr != 0 ? "Variable" : "Constant");
  // The comment packet is a Vorbis comment without a prefix.
  if (stream.packets.size() >= 2) ReadVorbisComment(stream.packets[1], outcome.tags);
  if (rate == 0) return;
  audio.Set("SamplingRate", std::to_string(rate));
  if (stream.lastGranule)
    SetDuration(audio, static_cast<double>(*stream.lastGranule) / rate, outcome);
}

// The chroma of a Theora pixel format code (the 2 bits after the granule shift); 1 is reserved.
const char* TheoraChroma(unsigned pixelFormat) {
  constexpr const char* kChroma[] = {"4:2:0", "", "4:2:2", "4:4:4"};
  return kChroma[pixelFormat & 3];
}

void ReportTheora(const LogicalStream& stream, VideoFields& video, StreamOutcome& outcome) {
  ByteReader reader(stream.packets.front());
  reader.Skip(7);
  const std::uint8_t major = reader.U8();
  const std::uint8_t minor = reader.U8();
  const std::uint8_t revision = reader.U8();
  reader.Skip(4);  // frame size in macroblocks
  const std::uint32_t width = reader.U24BE();
  const std::uint32_t height = reader.U24BE();
  reader.Skip(2);  // picture offset
  const std::uint32_t rateNumerator = reader.U32BE();
  const std::uint32_t rateDenominator = reader.U32BE();
  const std::uint32_t aspectNumerator = reader.U24BE();
  const std::uint32_t aspectDenominator = reader.U24BE();
  reader.Skip(1);  // colour space
  const std::uint32_t nominal = reader.U24BE();
  // Quality 6 bits, granule shift 5 bits, pixel format 2 bits, 3 reserved.
  const std::uint16_t packed = reader.U16BE();
  video.Set("Format", "Theora");
  if (reader.Failed() || major != 3) return;
  video.Set("Width", std::to_string(width));
  video.Set("Height", std::to_string(height));
  if (width > 0 && height > 0) {
    const double pixelAspect = aspectNumerator > 0 && aspectDenominator > 0
                                   ? static_cast<double>(aspectNumerator) / aspectDenominator
                                   : 1.0;
    video.Set("DisplayAspectRatio", Decimal(pixelAspect * width / height, 3));
  }
  if (nominal > 0) video.Set("BitRate", std::to_string(nominal));
  if (const std::string chroma = TheoraChroma(packed >> 3); !chroma.empty()) {
    video.Set("ChromaSubsampling", chroma);
    video.Set("BitDepth", "8");  // Theora codes 8-bit pictures only
  }
  ReadComments(stream, "\x81theora", outcome.tags);
  if (rateNumerator == 0 || rateDenominator == 0) return;
  const double frameRate = static_cast<double>(rateNumerator) / rateDenominator;
  video.Set("FrameRate", Decimal(frameRate, 3));
  if (!stream.lastGranule) return;
  const unsigned shift = (packed >> 5) & 31;
  const std::uint64_t granule = *stream.lastGranule;
  const std::uint64_t mask = (std::uint64_t{1} << shift) - 1;
  std::uint64_t frames = (granule >> shift) + (granule & mask);
  // Before version 3.2.1, granule positions counted frames from 0.
  if (minor < 2 || (minor == 2 && revision < 1)) ++frames;
  video.Set("FrameCount", std::to_string(frames));
  SetDuration(video, static_cast<double>(frames) / frameRate, outcome);
}

// Skeleton is Ogg's own index of the other streams, not a stream of media.
bool IsSkeleton(const LogicalStream& stream) {
  return !stream.packets.empty() &&
         HasAt(stream.packets.front(), 0, std::string_view("fishead\0", 8));
}

// A codec's identifier as text: the printable characters its first packet starts with, after a
// leading type byte that is not one ("\x80kate" as "kate").
std::string CodecIdentifier(Bytes packet) {
  const auto printable = [](std::uint8_t c) { return c >= 0x20 && c <= 0x7E; };
  std::size_t at = !packet.empty() && !printable(packet[0]) ? 1 : 0;
  std::string text;
  for (; at < packet.size() && text.size() < kMaxIdentifierSize && printable(packet[at]); ++at)
    text.push_back(static_cast<char>(packet[at]));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// "1234 (codec)" for each stream of a codec not known, " / " between them.
std::string OtherStreams(const std::vector<LogicalStream>& streams) {
  std::string list;
  for (const LogicalStream& stream : streams) {
    if (stream.codec != Codec::Unknown || IsSkeleton(stream)) continue;
    if (!list.empty()) list += " / ";
    list += std::to_string(stream.serial);
    const std::string identifier =
        stream.packets.empty() ? std::string() : CodecIdentifier(stream.packets.front());
    if (!identifier.empty()) list += " (" + identifier + ")";
  }
  return list;
}

void Analyse(Source& source, MediaReport& report) {
  GeneralFields& general = report.General();
  general.Set("Format", "Ogg");
  std::vector<LogicalStream> streams = ReadHeaders(source);
  ReadLastGranules(source, streams);

  double longest = 0;
  bool empty = false;
  for (const LogicalStream& stream : streams) {
    if (stream.packets.empty() || stream.codec == Codec::Unknown) continue;
    const NamedCodec* named = NamedCodecOf(stream.packets.front());
    const Kind kind = stream.codec == Codec::Theora  ? Kind::Video
                      : stream.codec == Codec::Named ? named->kind
                                                     : Kind::Audio;
    const auto fields = report.Add<Kind::Video, Kind::Audio, Kind::Text>(kind);
    fields.Set("ID", std::to_string(stream.serial));
    AudioFields* audio = fields.As<Kind::Audio>();
    VideoFields* video = fields.As<Kind::Video>();
    StreamOutcome outcome;
    switch (stream.codec) {
      case Codec::Vorbis:
        if (audio != nullptr) ReportVorbis(stream, *audio, outcome);
        break;
      case Codec::Opus:
        if (audio != nullptr) ReportOpus(stream, *audio, outcome);
        break;
      case Codec::Flac:
        if (audio != nullptr) ReportFlac(stream, *audio, outcome);
        break;
      case Codec::Speex:
        if (audio != nullptr) ReportSpeex(stream, *audio, outcome);
        break;
      case Codec::Theora:
        if (video != nullptr) ReportTheora(stream, *video, outcome);
        break;
      case Codec::Named:
        fields.Set("Format", std::string(named->format));
        break;
      case Codec::Unknown:
        break;
    }
    // The stream's own TITLE names it, as well as filling the file's title.
    if (!outcome.tags.title.empty()) fields.Set("Title", outcome.tags.title);
    outcome.tags.FillMissing(general);
    longest = std::max(longest, outcome.seconds);
    empty |= outcome.empty;
    // Codecs without a nominal rate: the average over the pages after the headers, when the
    // file holds nothing else.
    const auto media = fields.Among<Kind::Video, Kind::Audio>();
    if (streams.size() == 1 && media && !media.Has("BitRate") && outcome.seconds > 0 &&
        stream.headersEnd > 0 && stream.headersEnd < source.Size())
      media.Set("BitRate", BitRateText(static_cast<double>(source.Size() - stream.headersEnd),
                                       outcome.seconds));
  }
  SetFileDuration(general, longest, source.Size());
  if (longest <= 0 && empty) general.Set("Duration", "0");
  general.Set("OtherStreams", OtherStreams(streams));
}

}  // namespace

extern const FormatParser kOggFormat{
    .name = "Ogg", .recognise = Recognise, .analyse = Analyse, .signatureSize = 4};

}  // namespace vxa
