// MPEG program streams (MPEG-1 system streams, MPEG-2 program streams, DVD VOB files): packs of
// PES packets. The start of the file gives the streams (system header, program stream map, the
// first packets of each stream with their first payload bytes); the earliest and latest time
// stamps, the latest found by stepping backwards from the end of the file, give the duration.
#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "codecs/CodecFields.h"
#include "codecs/ElementaryStream.h"
#include "codecs/MpegAudioFrame.h"
#include "codecs/StartCodes.h"
#include "codecs/VideoSniffer.h"
#include "formats/FormatParser.h"
#include "formats/mpeg/MpegPes.h"
#include "formats/mpeg/StreamTypes.h"

namespace vxa {

namespace {

constexpr std::uint8_t kPackStart = 0xBA;
constexpr std::uint8_t kSystemHeader = 0xBB;
constexpr std::uint8_t kEndCode = 0xB9;
// Start of the file scanned for streams, in steps, until every announced stream has been seen
// and a second of the multiplex has gone by: decoder buffers hold less than that, so each stream
// that plays from the start has had a packet by then.
constexpr std::size_t kStartWindow = 512u << 10;
constexpr std::size_t kStartStep = 64u << 10;
constexpr std::uint64_t kSettledSpan = kPesClockHz;
// End of the file searched backwards, in steps, for each stream's last time stamp.
constexpr std::size_t kEndWindow = 256u << 10;
constexpr std::size_t kEndStep = 16u << 10;
// The largest packet: a start code, a 16-bit length and that many bytes.
constexpr std::size_t kMaxPacketSize = 6 + 0xFFFF;
// Start of the file scanned on for a video stream whose first bytes hold no parameters (a
// capture that starts between key frames): its next key frame comes within a GOP, a second at
// most, which is under 4 MiB at the rates of DVD and broadcast MPEG-2 (up to 30 Mbit/s).
constexpr std::size_t kSearchWindow = 4u << 20;
// Bytes kept between payloads while searching: a start code split across two packets.
constexpr std::size_t kStartCodeCarry = 3;
// Bytes before the first pack: capture cards and some recorders begin a file with zeros or a
// header of their own, a few sectors at most.
constexpr std::size_t kMaxLeadingBytes = 16u << 10;
// An MPEG-2 pack header without its stuffing bytes (at most 7), and the bytes recognition looks
// at: a pack within kMaxLeadingBytes and the start code after it.
constexpr std::size_t kPackHeaderBytes = 14;
constexpr std::size_t kMaxPackStuffing = 7;
constexpr std::size_t kSignatureBytes = kMaxLeadingBytes + kPackHeaderBytes + kMaxPackStuffing + 4;
// Distinct streams followed; stream ids and DVD sub-streams that real files use stay far below.
constexpr std::size_t kMaxStreams = 128;

using codec::kMaxFirstFrameBytes;
using codec::NextStartCode;
using codec::StartCodeAt;

struct Pack {
  std::size_t size = 0;
  bool mpeg2 = false;
  std::uint64_t scr = 0;  // the 90 kHz base of the system clock reference
};

// The pack header at `at` (its start code included), with every marker bit checked, so that the
// four bytes of a pack start code found in other data are rarely taken for one.
std::optional<Pack> ParsePack(Bytes data, std::size_t at) {
  const Bytes p = data.subspan(at);
  if (p.size() < 12) return std::nullopt;
  Pack pack;
  if ((p[4] & 0xC0) == 0x40) {  // MPEG-2: '01', SCR base and extension, mux rate, stuffing
    if (p.size() < 14 || (p[4] & 0x04) == 0 || (p[6] & 0x04) == 0 || (p[8] & 0x04) == 0 ||
        (p[9] & 0x01) == 0 || (p[12] & 0x03) != 0x03)
      return std::nullopt;
    pack.mpeg2 = true;
    pack.scr = (std::uint64_t{p[4]} >> 3 & 0x7) << 30 | std::uint64_t{p[4] & 0x3u} << 28 |
               std::uint64_t{p[5]} << 20 | std::uint64_t{p[6]} >> 3 << 15 |
               std::uint64_t{p[6] & 0x3u} << 13 | std::uint64_t{p[7]} << 5 | p[8] >> 3;
    pack.size = 14 + (p[13] & 0x07u);
    return pack;
  }
  if ((p[4] & 0xF0) != 0x20 || (p[9] & 0x80) == 0 || (p[11] & 0x01) == 0) return std::nullopt;
  const auto scr = ReadTimeStamp(p.subspan(4, 5));  // MPEG-1: '0010' and the SCR as a PTS
  if (!scr) return std::nullopt;
  pack.scr = *scr;
  pack.size = 12;
  return pack;
}

// The next pack header from `from` on, or the end of the data.
std::size_t NextPack(Bytes data, std::size_t from) {
  for (std::size_t at = NextStartCode(data, from); at < data.size();
       at = NextStartCode(data, at + 1))
    if (data[at + 3] == kPackStart && ParsePack(data, at)) return at;
  return data.size();
}

bool IsVideoId(std::uint8_t id) { return (id & 0xF0) == 0xE0; }
bool IsAudioId(std::uint8_t id) { return (id & 0xE0) == 0xC0; }

// A stream of the multiplex: a PES stream id, and for private stream 1 the DVD sub-stream id
// that begins each payload.
struct PsStream {
  std::uint8_t id = 0;
  std::optional<std::uint8_t> subId;
  std::vector<std::uint8_t>
      payload;                     // the first kMaxFirstFrameBytes bytes, sub-stream header removed
  std::vector<std::uint8_t> lpcm;  // DVD LPCM: the first packet's sub-stream header
  // Time stamps as signed offsets from the file's first one, which unwraps the 33-bit clock.
  std::optional<std::int64_t> first, last;
  // Bytes from the first frame of the packet that holds `last` on, that packet's and those of the
  // packets without a time stamp read right after it: the time stamp is that frame's.
  std::size_t lastPayloadSize = 0;
  std::optional<codec::MpegFrameHeader> mpegFrame;  // MPEG audio: the first frame's header
  bool afterLast = false;  // the stream's packets read since `last` follow it in the file
  bool seenAtEnd = false;
  // A video stream whose first kMaxFirstFrameBytes bytes hold no parameters: its codec, and the
  // bytes from the next start of its parameters on (up to kMaxFirstFrameBytes), read when they are
  // all there.
  std::optional<codec::StreamCodec> searched;
  std::vector<std::uint8_t> later;
  bool collecting = false;  // `later` begins where the parameters begin
  bool found = false;       // `later` holds the parameters
  bool Searching() const { return searched && !found; }
};

// The header bytes a DVD sub-stream carries after its id in every packet.
std::size_t SubStreamHeaderSize(std::uint8_t subId) {
  // AC-3, DTS, and HD DVD's AC-3 and E-AC-3: frame count, first frame pointer.
  if ((subId >= 0x80 && subId <= 0x8F) || (subId >= 0xC0 && subId <= 0xCF)) return 3;
  if (subId >= 0xA0 && subId <= 0xA7) return 6;  // LPCM: as above, then the sample format
  return 0;                                      // subpictures and others
}

using mpeg::StreamFormat;

StreamFormat SubStreamType(std::uint8_t subId) {
  if (subId >= 0x20 && subId <= 0x3F) return {Kind::Text, "VobSub"};
  if (subId >= 0x80 && subId <= 0x87) return {Kind::Audio, codec::Id::Ac3};
  if (subId >= 0x88 && subId <= 0x8F) return {Kind::Audio, codec::Id::Dts};
  if (subId >= 0xA0 && subId <= 0xA7) return {Kind::Audio, codec::Id::Pcm};
  // HD DVD: AC-3 or E-AC-3, which the AC-3 unit tells from the frames' bitstream ID.
  if (subId >= 0xC0 && subId <= 0xCF) return {Kind::Audio, codec::Id::Ac3};
  return {};
}

// The stream's type: its DVD sub-stream id, its stream map entry (`mapped`, 0 without one), or what
// its first payload bytes show.
StreamFormat TypeOf(const PsStream& stream, std::uint8_t mapped) {
  if (stream.subId) return SubStreamType(*stream.subId);
  // The map's descriptors are not kept: every type a program stream uses names its format.
  if (mapped != 0) return mpeg::StreamTypeFormat(mapped, {}, false);
  if (IsVideoId(stream.id)) return {Kind::Video, codec::SniffVideo(stream.payload)};
  if (IsAudioId(stream.id)) {
    // ADTS has the sync word of MPEG audio with layer bits 00.
    const Bytes p = stream.payload;
    const bool adts = p.size() >= 2 && p[0] == 0xFF && (p[1] & 0xF6) == 0xF0;
    if (adts) return {Kind::Audio, codec::Id::Aac, "", "ADTS"};
    return {Kind::Audio, codec::Id::MpegAudio};
  }
  return {};
}

class PsScanner {
 public:
  // Reads the whole units of `data` that start from `from` up to `stop`; returns where an
  // incomplete one begins, which is read whole on a later call, or the end. When `final` (no more
  // data follows), a unit cut by the end of the data is read as far as it goes.
  std::size_t Scan(Bytes data, std::size_t from, bool final, std::size_t stop = SIZE_MAX) {
    std::size_t at = from;
    while (at < data.size() && at < stop) {
      if (!StartCodeAt(data, at)) {
        if (data.size() - at < 4 && !final) return at;
        at = NextPack(data, at + 1);
        continue;
      }
      const std::uint8_t id = data[at + 3];
      std::size_t size = 0;
      if (id == kPackStart) {
        if (data.size() - at < 14 && !final) return at;
        const auto pack = ParsePack(data, at);
        if (!pack) {
          at = NextPack(data, at + 1);
          continue;
        }
        OnPack(*pack);
        size = pack->size;
      } else if (id == kEndCode) {
        size = 4;
      } else if (id >= kSystemHeader) {
        if (data.size() - at < 6) {
          if (!final) return at;
          break;
        }
        size = 6 + (std::size_t{data[at + 4]} << 8 | data[at + 5]);
        if (data.size() - at < size && !final) return at;
        OnPacket(data.subspan(at, std::min(size, data.size() - at)));
      } else {
        at = NextPack(data, at + 1);  // lost: video data or garbage where a packet should start
        continue;
      }
      at += size;
    }
    return std::min(at, data.size());
  }

  // True once the streams are all known: every stream the system header announces has had a
  // packet, and a second of the multiplex has been read.
  bool Settled() const {
    if (!firstScr_ || scr_ < *firstScr_ || scr_ - *firstScr_ < kSettledSpan) return false;
    for (const std::uint8_t id : announced_)
      if (seenIds_.count(id) == 0) return false;
    return true;
  }

  void BeginEndScan() {
    atEnd_ = true;
    for (PsStream& stream : streams_) stream.seenAtEnd = false;
  }
  // The end is read in steps backwards: a step's packets do not follow those read before.
  void BeginEndStep() {
    for (PsStream& stream : streams_) stream.afterLast = false;
  }
  bool EveryTimedStreamSeenAtEnd() const {
    return std::all_of(streams_.begin(), streams_.end(),
                       [](const PsStream& s) { return !s.first || s.seenAtEnd; });
  }

  // True while a video stream's parameters are searched for past its first payload bytes.
  bool Searching() const {
    return std::any_of(streams_.begin(), streams_.end(),
                       [](const PsStream& stream) { return stream.Searching(); });
  }

  bool Mpeg2() const { return mpeg2_; }
  bool PackAtEnd() const { return packAtEnd_; }
  std::size_t Packs() const { return packs_; }
  const std::vector<PsStream>& Streams() const { return streams_; }
  std::uint8_t MappedType(std::uint8_t id) const {
    const auto found = streamTypes_.find(id);
    return found == streamTypes_.end() ? 0 : found->second;
  }
  // The span of the system clock references read, for a file whose packets carry no PTS.
  std::uint64_t ScrSpan() const { return latestScr_; }

 private:
  void OnPack(const Pack& pack) {
    ++packs_;
    if (!firstScr_) {
      firstScr_ = pack.scr;
      mpeg2_ = pack.mpeg2;
    }
    if (!atEnd_) scr_ = pack.scr;
    packAtEnd_ |= atEnd_;
    // The end of the file is read backwards, so the latest clock is the one furthest on.
    latestScr_ = std::max(latestScr_, (pack.scr - *firstScr_) & (kPesClockWrap - 1));
  }

  void OnPacket(Bytes packet) {
    const std::uint8_t id = packet[3];
    if (id == kSystemHeader) return OnSystemHeader(packet);
    if (id == kPesProgramStreamMap) return OnStreamMap(packet);
    if (!IsVideoId(id) && !IsAudioId(id) && id != kPesPrivateStream1) {
      seenIds_.insert(id);
      return;
    }
    const auto pes = ParsePesHeader(packet);
    if (!pes) return;
    seenIds_.insert(id);
    Bytes payload = pes->payload;
    std::optional<std::uint8_t> subId;
    if (id == kPesPrivateStream1) {
      if (payload.empty()) return;
      subId = payload[0];
      const std::size_t header = 1 + SubStreamHeaderSize(*subId);
      if (payload.size() < header) return;
      payload = payload.subspan(header);
    }
    PsStream* stream = Find(id, subId);
    if (stream == nullptr) return;
    if (!atEnd_) {
      if (subId && SubStreamHeaderSize(*subId) == 6 && stream->lpcm.empty())
        stream->lpcm.assign(pes->payload.begin() + 1, pes->payload.begin() + 7);
      Keep(*stream, payload);
    }
    if (pes->pts)
      OnTimeStamp(*stream, *pes->pts, payload.size() - LeadingBytes(*stream, pes->payload));
    else if (stream->afterLast)
      stream->lastPayloadSize += payload.size();
  }

  // Keeps the first kMaxFirstFrameBytes bytes of a stream's payloads; when they are all there and
  // its codec unit finds no parameters in them, searches the later ones.
  void Keep(PsStream& stream, Bytes payload) {
    if (stream.payload.size() < kMaxFirstFrameBytes) {
      const std::size_t take =
          std::min(payload.size(), kMaxFirstFrameBytes - stream.payload.size());
      stream.payload.insert(stream.payload.end(), payload.begin(),
                            payload.begin() + static_cast<std::ptrdiff_t>(take));
      if (stream.payload.size() < kMaxFirstFrameBytes) return;
      payload = payload.subspan(take);
      const StreamFormat type = TypeOf(stream, MappedType(stream.id));
      const auto codec = codec::StreamCodecOf(type.id, type.muxing);
      codec::VideoParameters video;
      if (!codec || !codec::IsVideo(*codec) ||
          codec::ReadVideoStream(*codec, stream.payload, video))
        return;
      stream.searched = codec;
    }
    if (stream.Searching()) Search(stream, payload);
  }

  // Gathers kMaxFirstFrameBytes bytes from the next start of the stream's parameters and reads
  // them; when they hold none (a false start), searches on from the byte after that start.
  static void Search(PsStream& stream, Bytes payload) {
    std::vector<std::uint8_t>& bytes = stream.later;
    const std::size_t room = kMaxFirstFrameBytes - std::min(kMaxFirstFrameBytes, bytes.size());
    bytes.insert(bytes.end(), payload.begin(),
                 payload.begin() + static_cast<std::ptrdiff_t>(stream.collecting
                                                                   ? std::min(room, payload.size())
                                                                   : payload.size()));
    if (!stream.collecting) FindParametersStart(stream);
    if (bytes.size() < kMaxFirstFrameBytes) return;
    codec::VideoParameters video;
    stream.found = codec::ReadVideoStream(*stream.searched, bytes, video);
    if (stream.found) return;
    bytes.erase(bytes.begin());
    stream.collecting = false;
    FindParametersStart(stream);
  }

  // Drops the bytes of `later` before the start of the parameters, up to kMaxFirstFrameBytes of
  // them kept from there; without one, only the last bytes, which may begin a start code.
  static void FindParametersStart(PsStream& stream) {
    std::vector<std::uint8_t>& bytes = stream.later;
    const std::size_t start = codec::ParametersStart(*stream.searched, bytes);
    stream.collecting = start < bytes.size();
    const std::size_t dropped =
        stream.collecting ? start : bytes.size() - std::min(bytes.size(), kStartCodeCarry);
    bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(dropped));
    if (bytes.size() > kMaxFirstFrameBytes) bytes.resize(kMaxFirstFrameBytes);
  }

  // Bytes at the start of a payload that end a frame begun in the packet before: DVD sub-streams
  // point at their first frame; an MPEG audio frame is found by its header.
  static std::size_t LeadingBytes(PsStream& stream, Bytes payload) {
    if (stream.subId) {
      const std::size_t header = SubStreamHeaderSize(*stream.subId);
      if (header == 0) return 0;
      // The pointer counts from its own last byte, 1 for the byte after it.
      const std::size_t pointer = std::size_t{payload[2]} << 8 | payload[3];
      const std::size_t skipped = header - 3;
      const std::size_t data = payload.size() - 1 - header;
      return pointer <= skipped + 1 ? 0 : std::min(data, pointer - 1 - skipped);
    }
    if (!IsAudioId(stream.id)) return 0;
    // The frame is found by the stream's own header, from the first payload bytes kept.
    if (!stream.mpegFrame) stream.mpegFrame = codec::FirstConfirmedMpegFrame(stream.payload);
    const auto like = stream.mpegFrame ? stream.mpegFrame : codec::FirstConfirmedMpegFrame(payload);
    if (!like) return 0;
    return codec::FirstMpegFrameOf(payload, *like).value_or(0);
  }

  void OnTimeStamp(PsStream& stream, std::uint64_t pts, std::size_t payloadSize) {
    if (!reference_) reference_ = pts;
    std::int64_t offset = static_cast<std::int64_t>((pts - *reference_) & (kPesClockWrap - 1));
    if (offset >= static_cast<std::int64_t>(kPesClockWrap / 2))
      offset -= static_cast<std::int64_t>(kPesClockWrap);
    if (!stream.first || offset < *stream.first) stream.first = offset;
    stream.afterLast = !stream.last || offset >= *stream.last;
    if (stream.afterLast) {
      stream.last = offset;
      stream.lastPayloadSize = payloadSize;
    }
    if (atEnd_) stream.seenAtEnd = true;
  }

  PsStream* Find(std::uint8_t id, std::optional<std::uint8_t> subId) {
    for (PsStream& stream : streams_)
      if (stream.id == id && stream.subId == subId) return &stream;
    if (streams_.size() >= kMaxStreams) return nullptr;
    PsStream& added = streams_.emplace_back();
    added.id = id;
    added.subId = subId;
    return &added;
  }

  // The system header lists the streams of the multiplex after six fixed bytes, three bytes each.
  void OnSystemHeader(Bytes packet) {
    if (!announced_.empty()) return;
    ByteReader reader(packet.subspan(std::min<std::size_t>(packet.size(), 12)));
    while (reader.Has(3) && (reader.Rest()[0] & 0x80) != 0) {
      const std::uint8_t id = reader.U8();
      reader.Skip(2);  // buffer bound
      // 0xB8 and 0xB9 stand for all audio and all video streams; padding and navigation data
      // are not streams that are listed.
      if (id >= 0xBC && id != kPesPadding && id != kPesPrivateStream2) announced_.insert(id);
    }
  }

  // The program stream map: the stream type of each elementary stream id.
  void OnStreamMap(Bytes packet) {
    if (mapRead_) return;
    ByteReader reader(packet.subspan(6));
    reader.Skip(2);  // current/next, version, marker
    reader.Skip(reader.U16BE());
    ByteReader map = reader.Sub(reader.U16BE());
    if (reader.Failed()) return;
    mapRead_ = true;
    while (map.Has(4)) {
      const std::uint8_t type = map.U8();
      const std::uint8_t id = map.U8();
      map.Skip(map.U16BE());
      if (map.Failed()) break;
      streamTypes_.emplace(id, type);
    }
  }

  std::vector<PsStream> streams_;
  std::set<std::uint8_t> announced_, seenIds_;
  std::map<std::uint8_t, std::uint8_t> streamTypes_;
  bool mapRead_ = false;
  bool mpeg2_ = false;
  bool atEnd_ = false;
  bool packAtEnd_ = false;
  std::size_t packs_ = 0;
  std::optional<std::uint64_t> firstScr_;
  std::uint64_t scr_ = 0;
  std::uint64_t latestScr_ = 0;  // after the first, in 90 kHz ticks
  std::optional<std::uint64_t> reference_;
};

// What a stream's own bytes tell of it, for timing: the bytes per second of an audio stream and
// the length of a video frame, when known.
struct StreamRates {
  double bytesPerSecond = 0;
  double frameSeconds = 0;
};

// DVD LPCM: the sample format byte after the frame count, pointer and frame number.
StreamRates ReportDvdLpcm(const PsStream& stream, AudioFields& audio) {
  if (stream.lpcm.size() < 6) return {};
  const std::uint8_t format = stream.lpcm[4];
  static constexpr unsigned kBits[] = {16, 20, 24, 0};
  static constexpr unsigned kRates[] = {48000, 96000, 44100, 32000};
  const unsigned bits = kBits[format >> 6];
  const unsigned rate = kRates[format >> 4 & 0x3];
  const unsigned channels = (format & 0x7u) + 1;
  audio.Set("FormatSettings", "Big / Signed");
  audio.Set("Channels", std::to_string(channels));
  audio.Set("SamplingRate", std::to_string(rate));
  if (bits == 0) return {};
  audio.Set("BitDepth", std::to_string(bits));
  const std::uint64_t bitRate = std::uint64_t{rate} * channels * bits;
  audio.Set("BitRate", std::to_string(bitRate));
  return {bitRate / 8.0, 0};
}

std::string StreamId(const PsStream& stream) {
  std::string id = std::to_string(stream.id);
  if (stream.subId) id += "-" + std::to_string(*stream.subId);
  return id;
}

// The codec unit's reading of the stream's first payload bytes, as every container reports it.
StreamRates ReportCodec(codec::StreamCodec kind, const PsStream& stream,
                        StreamOf<Kind::Video, Kind::Audio, Kind::Text> fields) {
  StreamRates rates;
  if (codec::IsVideo(kind)) {
    VideoFields* videoFields = fields.As<Kind::Video>();
    // The parameters found past the first bytes, or in what was gathered from their last start
    // when the scan ended first.
    codec::VideoParameters video;
    if (videoFields == nullptr ||
        (!codec::ReadVideoStream(kind, stream.payload, video) &&
         !(stream.collecting && codec::ReadVideoStream(kind, stream.later, video))))
      return rates;
    codec::ReportVideoParameters(video, *videoFields);
    if (video.frameRate > 0) rates.frameSeconds = 1.0 / video.frameRate;
  } else {
    codec::AudioParameters audio;
    AudioFields* audioFields = fields.As<Kind::Audio>();
    if (audioFields == nullptr || !codec::ReadAudioStream(kind, stream.payload, audio))
      return rates;
    codec::ReportAudioParameters(audio, *audioFields);
    rates.bytesPerSecond = audio.bitRate / 8.0;
  }
  return rates;
}

double TicksToSeconds(std::int64_t ticks) {
  return static_cast<double>(ticks) / static_cast<double>(kPesClockHz);
}

// The end of a stream's last packet: its time stamp plus what its payload plays.
double EndSeconds(const PsStream& stream, const StreamRates& rates) {
  double end = TicksToSeconds(*stream.last);
  if (rates.bytesPerSecond > 0)
    end += static_cast<double>(stream.lastPayloadSize) / rates.bytesPerSecond;
  return end + rates.frameSeconds;
}

// `whole`: the scans read the whole file, so every stream's last time stamp is known; otherwise
// only those of the streams found in the end scan are.
void Report(const PsScanner& scanner, bool whole, MediaReport& report) {
  GeneralFields& general = report.General();
  general.Set("Format", "MPEG-PS");
  general.Set("FormatVersion", scanner.Mpeg2() ? "Version 2" : "Version 1");
  std::optional<double> start, end;
  for (const PsStream& stream : scanner.Streams()) {
    const StreamFormat type = TypeOf(stream, scanner.MappedType(stream.id));
    if (type.kind == Kind::General) continue;
    const auto fields = report.Add<Kind::Video, Kind::Audio, Kind::Text>(type.kind);
    fields.Set("ID", StreamId(stream));
    fields.Set("Format", std::string(type.format));
    if (const std::uint8_t mapped = scanner.MappedType(stream.id))
      fields.Set("CodecID", std::to_string(mapped));
    StreamRates rates;
    if (AudioFields* audio = fields.As<Kind::Audio>();
        stream.subId && type.id == codec::Id::Pcm && audio)
      rates = ReportDvdLpcm(stream, *audio);
    if (const auto codec = codec::StreamCodecOf(type.id))
      rates = ReportCodec(*codec, stream, fields);
    if (!stream.first || type.kind == Kind::Text || !(whole || stream.seenAtEnd)) continue;
    const double streamStart = TicksToSeconds(*stream.first);
    const double streamEnd = EndSeconds(stream, rates);
    if (streamEnd > streamStart)
      fields.Set("Duration", Decimal((streamEnd - streamStart) * 1000.0, 0));
    start = std::min(start.value_or(streamStart), streamStart);
    end = std::max(end.value_or(streamEnd), streamEnd);
  }
  if (start && end && *end > *start) {
    general.Set("Duration", Decimal((*end - *start) * 1000.0, 0));
  } else if ((whole || scanner.PackAtEnd()) && scanner.ScrSpan() >= kPesClockHz / 1000) {
    general.Set("Duration", std::to_string(scanner.ScrSpan() * 1000 / kPesClockHz));
  }
}

// A pack header within kMaxLeadingBytes of the start, and after it another system-layer start
// code or the end of the bytes: the four bytes of the pack start code alone are a weak signature.
bool StartsWithPack(Bytes head) {
  const std::size_t at =
      NextPack(head.first(std::min(head.size(), kMaxLeadingBytes + kPackHeaderBytes)), 0);
  const auto pack = ParsePack(head, at);
  if (at > kMaxLeadingBytes || !pack) return false;
  const std::size_t next = at + pack->size;
  return head.size() - std::min(head.size(), next) < 4 ||
         (StartCodeAt(head, next) && head[next + 3] >= kEndCode);
}

Match Recognise(Bytes head) { return StartsWithPack(head) ? Match::Structural : Match::None; }

// The last time stamps of a file longer than the start scan, stepping backwards from its end
// until each timed stream has one. A step without a pack ends the search, as in a transport
// stream: the multiplex stops before the end of the file there.
void ScanEnd(Source& source, std::uint64_t scanned, PsScanner& scanner) {
  const std::uint64_t size = source.Size();
  const std::uint64_t floor = std::max(scanned, size - std::min<std::uint64_t>(size, kEndWindow));
  scanner.BeginEndScan();
  std::vector<std::uint8_t> later;  // the start of the step read before, for a packet across
  std::uint64_t end = size;
  while (end > floor && !scanner.EveryTimedStreamSeenAtEnd()) {
    const std::uint64_t start = end - std::min<std::uint64_t>(end - floor, kEndStep);
    std::vector<std::uint8_t> step = source.Read(start, static_cast<std::size_t>(end - start));
    const std::size_t own = step.size();
    const std::size_t first = NextPack(step, 0);
    if (first == own) break;
    // Units that start in this step are read, into the step read before if they run on.
    step.insert(step.end(), later.begin(), later.end());
    scanner.BeginEndStep();
    scanner.Scan(step, first, true, own);
    step.resize(std::min(step.size(), kMaxPacketSize));
    later = std::move(step);
    end = start;
  }
}

void Analyse(Source& source, MediaReport& report) {
  const Bytes head = source.Head();
  if (!StartsWithPack(head)) return;
  PsScanner scanner;
  // The head is scanned in place. Past it, each step is scanned with what the step before left
  // unscanned (a packet it cut) in front, so a packet and a step at most are held at once.
  std::uint64_t read = head.size();
  bool whole = read >= source.Size();
  const std::size_t unscanned = scanner.Scan(head, 0, whole);
  std::vector<std::uint8_t> window(head.begin() + static_cast<std::ptrdiff_t>(unscanned),
                                   head.end());
  const auto reading = [&] {
    return (!scanner.Settled() && read < kStartWindow) ||
           (scanner.Searching() && read < kSearchWindow);
  };
  while (!whole && reading()) {
    const std::uint64_t limit = scanner.Searching() ? kSearchWindow : kStartWindow;
    const std::size_t got = source.ReadAppend(
        read, static_cast<std::size_t>(std::min<std::uint64_t>(kStartStep, limit - read)), window);
    if (got == 0) break;
    read += got;
    whole = read >= source.Size();
    const std::size_t packs = scanner.Packs();
    const std::size_t position = scanner.Scan(window, 0, whole);
    // A step without a pack: the multiplex stops there (padding, a hole, a file being written).
    if (scanner.Packs() == packs) break;
    window.erase(window.begin(), window.begin() + static_cast<std::ptrdiff_t>(position));
  }
  if (!whole) ScanEnd(source, read, scanner);
  Report(scanner, whole, report);
}

}  // namespace

extern const FormatParser kMpegPsFormat{.name = "MPEG-PS",
                                        .recognise = Recognise,
                                        .analyse = Analyse,
                                        .signatureSize = kSignatureBytes,
                                        .strongest = Match::Structural};

}  // namespace vxa
