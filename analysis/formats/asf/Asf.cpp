// Advanced Systems Format (ASF: WMV, WMA): a header object at the start of the file holds the
// file properties (duration, preroll), one stream properties object per stream (a
// BITMAPINFOHEADER for video, a WAVEFORMATEX for audio), the content descriptions (title, author,
// tags) and a header extension with the extended stream properties (frame duration, bit rate).
// Objects are walked by their sizes; only the bodies of those that are read are taken from the
// file. Of the data object, only packet headers: the first packets' for a video stream's frame
// rate where the header gives none, and the last whole packet's for the duration of a file cut
// short of the size its header declares.
#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codecs/BitmapInfo.h"
#include "codecs/WaveFormat.h"
#include "core/TextCodec.h"
#include "formats/FormatParser.h"

namespace vxa {

namespace {

using Guid = std::array<std::uint8_t, 16>;

constexpr std::uint8_t HexDigit(char c) {
  return static_cast<std::uint8_t>(c <= '9' ? c - '0' : c - 'A' + 10);
}

// A GUID from its text form to the bytes a file stores: the first three groups little-endian.
constexpr Guid MakeGuid(std::string_view text) {
  Guid guid{};
  constexpr int kOrder[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
  int digit = 0;
  std::uint8_t bytes[16]{};
  for (const char c : text) {
    if (c == '-') continue;
    bytes[digit / 2] = static_cast<std::uint8_t>(bytes[digit / 2] << 4 | HexDigit(c));
    ++digit;
  }
  for (int i = 0; i < 16; ++i) guid[static_cast<std::size_t>(i)] = bytes[kOrder[i]];
  return guid;
}

constexpr Guid kHeaderObject = MakeGuid("75B22630-668E-11CF-A6D9-00AA0062CE6C");
constexpr Guid kFileProperties = MakeGuid("8CABDCA1-A947-11CF-8EE4-00C00C205365");
constexpr Guid kStreamProperties = MakeGuid("B7DC0791-A9B7-11CF-8EE6-00C00C205365");
constexpr Guid kContentDescription = MakeGuid("75B22633-668E-11CF-A6D9-00AA0062CE6C");
constexpr Guid kExtendedContentDescription = MakeGuid("D2D0A440-E307-11D2-97F0-00A0C95EA850");
constexpr Guid kHeaderExtension = MakeGuid("5FBF03B5-A92E-11CF-8EE3-00C00C205365");
constexpr Guid kExtendedStreamProperties = MakeGuid("14E6A5CB-C672-4332-8399-A96952065B5A");
constexpr Guid kStreamBitrateProperties = MakeGuid("7BF875CE-468D-11D1-8D82-006097C9A2B2");
constexpr Guid kAudioMedia = MakeGuid("F8699E40-5B4D-11CF-A8FD-00805F5C442B");
constexpr Guid kVideoMedia = MakeGuid("BC19EFC0-5B4D-11CF-A8FD-00805F5C442B");
constexpr Guid kDataObject = MakeGuid("75B22636-668E-11CF-A6D9-00AA0062CE6C");

constexpr std::size_t kObjectHeaderSize = 24;  // GUID and 64-bit size
// The header object's own fields after its object header: a child count and two reserved bytes.
constexpr std::size_t kHeaderFields = 6;
// Bytes read of one header object's body. Descriptions and stream properties are small; the
// extended content description can carry cover art, whose tags before the cap are still read.
constexpr std::size_t kMaxObjectRead = 256u << 10;
// Objects walked in the header, and streams followed: ASF numbers streams 1 to 127.
constexpr std::size_t kMaxObjects = 1024;
constexpr std::size_t kMaxStreamNumber = 127;
// The data object's own fields after its object header: file ID, packet count, reserved.
constexpr std::size_t kDataObjectFields = 16 + 8 + 2;
// Packets read from the start of the data for the times of a video stream's frames: writers
// interleave the streams packet by packet, so these hold a few seconds of each.
constexpr std::size_t kMaxTimedPackets = 256;
// Frames timed for a frame rate: times are whole milliseconds, so the rate is averaged over
// this many frames (100 frames of 29.97 fps come to within 0.01 of it).
constexpr std::size_t kMaxTimedFrames = 101;
// Packets stepped back from the end of a cut file for one that reads as a packet.
constexpr std::size_t kMaxTailPackets = 16;
// Packets are a few KiB (writers keep them within 64 KiB); a larger declared size is not read.
constexpr std::uint32_t kMaxPacketSize = 1u << 20;
// Payloads in one packet: its count field has six bits.
constexpr std::size_t kMaxPayloads = 63;

struct AsfStream {
  enum class Type { Other, Video, Audio } type = Type::Other;
  std::vector<std::uint8_t> specific;  // type-specific data
  std::uint64_t frameTicks = 0;        // average time per frame, 100 ns
  std::uint32_t bitRate = 0;
  std::vector<std::uint32_t> frameTimes;  // presentation times of its first media objects, ms
};

struct AsfContent {
  std::optional<std::uint64_t> playDuration;  // 100 ns
  std::uint64_t preroll = 0;                  // ms
  std::uint64_t fileSize = 0;                 // as the file properties declare it
  std::uint32_t packetSize = 0;               // 0 when packets vary in size
  std::uint32_t maxBitRate = 0;
  std::map<unsigned, AsfStream> streams;      // by stream number
  std::map<GeneralField, std::string> tags;   // field name to value
  std::optional<std::uint64_t> heldDuration;  // ms: what a cut file holds
};

bool IsGuid(Bytes bytes, const Guid& guid) {
  return bytes.size() >= guid.size() && std::equal(guid.begin(), guid.end(), bytes.begin());
}

void ReadFileProperties(ByteReader reader, AsfContent& content) {
  reader.Skip(16);  // file id
  const std::uint64_t fileSize = reader.U64LE();
  reader.Skip(8 + 8);  // creation date, packet count
  const std::uint64_t play = reader.U64LE();
  reader.Skip(8);  // send duration
  const std::uint64_t preroll = reader.U64LE();
  const std::uint32_t flags = reader.U32LE();
  const std::uint32_t minPacketSize = reader.U32LE();
  const std::uint32_t maxPacketSize = reader.U32LE();
  const std::uint32_t maxBitRate = reader.U32LE();
  if (reader.Failed()) return;
  // A broadcast (live) file has no meaningful duration, nor a size.
  const bool broadcast = (flags & 0x01) != 0;
  if (!broadcast) content.playDuration = play;
  if (!broadcast) content.fileSize = fileSize;
  content.preroll = preroll;
  if (minPacketSize == maxPacketSize) content.packetSize = maxPacketSize;
  content.maxBitRate = maxBitRate;
}

AsfStream& StreamAt(AsfContent& content, unsigned number) { return content.streams[number]; }

void ReadStreamProperties(ByteReader reader, AsfContent& content) {
  const Bytes type = reader.Take(16);
  reader.Skip(16 + 8);  // error correction type, time offset
  const std::uint32_t specificSize = reader.U32LE();
  reader.Skip(4);  // error correction data length
  const unsigned number = reader.U16LE() & 0x7Fu;
  reader.Skip(4);
  const Bytes specific = reader.Take(std::min<std::size_t>(specificSize, reader.Remaining()));
  if (reader.Failed() || number == 0 || number > kMaxStreamNumber) return;
  AsfStream& stream = StreamAt(content, number);
  stream.type = IsGuid(type, kVideoMedia)   ? AsfStream::Type::Video
                : IsGuid(type, kAudioMedia) ? AsfStream::Type::Audio
                                            : AsfStream::Type::Other;
  stream.specific.assign(specific.begin(), specific.end());
}

// Five lengths, then the title, author, copyright, description and rating in UTF-16LE.
void ReadContentDescription(ByteReader reader, AsfContent& content) {
  static constexpr GeneralField kFields[] = {"Title", "Performer", "Copyright", "Comment", {}};
  std::uint16_t lengths[5];
  for (std::uint16_t& length : lengths) length = reader.U16LE();
  for (int i = 0; i < 5 && !reader.Failed(); ++i) {
    const Bytes text = reader.Take(lengths[i]);
    if (reader.Failed() || kFields[i].empty()) continue;
    std::string value = Utf16BytesToUtf8(text, false);
    while (!value.empty() && value.back() == '\0') value.pop_back();
    if (!value.empty()) content.tags.emplace(kFields[i], std::move(value));
  }
}

// Attribute names of the extended content description, to the report's fields.
GeneralField TagField(std::string_view name) {
  struct AttributeField {
    std::string_view attribute;
    GeneralField field;
  };
  static constexpr AttributeField kNames[] = {
      {"WM/AlbumTitle", "Album"},
      {"WM/Genre", "Genre"},
      {"WM/Year", "RecordedDate"},
      {"WM/TrackNumber", "Track"},
      {"WM/EncodingSettings", "Encoder"},
      {"WM/ToolName", "Encoder"},
      {"WM/AlbumArtist", "Performer"},
      {"Title", "Title"},
      {"Author", "Performer"},
      {"Copyright", "Copyright"},
      {"Description", "Comment"},
  };
  for (const auto& [attribute, field] : kNames)
    if (attribute == name) return field;
  return {};
}

std::string DescriptorValue(std::uint16_t type, Bytes value) {
  ByteReader reader(value);
  switch (type) {
    case 0: {  // UTF-16LE text
      std::string text = Utf16BytesToUtf8(value, false);
      while (!text.empty() && text.back() == '\0') text.pop_back();
      return text;
    }
    case 3:  // 32-bit
      return value.size() == 4 ? std::to_string(reader.U32LE()) : std::string();
    case 4:  // 64-bit
      return value.size() == 8 ? std::to_string(reader.U64LE()) : std::string();
    case 5:  // 16-bit
      return value.size() == 2 ? std::to_string(reader.U16LE()) : std::string();
    default:  // byte arrays (pictures) and booleans name no field
      return {};
  }
}

void ReadExtendedContentDescription(ByteReader reader, AsfContent& content) {
  const std::uint16_t count = reader.U16LE();
  for (std::uint16_t i = 0; i < count && !reader.Failed(); ++i) {
    const std::string name = Utf16BytesToUtf8(reader.Take(reader.U16LE()), false);
    const std::uint16_t type = reader.U16LE();
    const Bytes value = reader.Take(reader.U16LE());
    if (reader.Failed()) break;
    const GeneralField field = TagField(name.substr(0, name.find('\0')));
    // The first value of a field wins: the content description comes first in files.
    std::string text = DescriptorValue(type, value);
    if (!field.empty() && !text.empty()) content.tags.emplace(field, std::move(text));
  }
}

void ReadStreamBitrates(ByteReader reader, AsfContent& content) {
  const std::uint16_t count = reader.U16LE();
  for (std::uint16_t i = 0; i < count && reader.Has(6); ++i) {
    const unsigned number = reader.U16LE() & 0x7Fu;
    const std::uint32_t bitRate = reader.U32LE();
    if (number != 0) StreamAt(content, number).bitRate = bitRate;
  }
}

void ReadExtendedStreamProperties(ByteReader reader, AsfContent& content) {
  reader.Skip(8 + 8);  // start and end time
  const std::uint32_t dataBitRate = reader.U32LE();
  reader.Skip(4 * 6);  // buffer sizes and fullness, the alternate ones, the largest object
  reader.Skip(4);      // flags
  const unsigned number = reader.U16LE() & 0x7Fu;
  reader.Skip(2);  // language index
  const std::uint64_t frameTicks = reader.U64LE();
  if (reader.Failed() || number == 0) return;
  AsfStream& stream = StreamAt(content, number);
  stream.frameTicks = frameTicks;
  if (stream.bitRate == 0) stream.bitRate = dataBitRate;
  // A stream properties object may follow its names and extension systems; the header's own
  // stream properties object normally comes too, so it is not looked for here.
}

template <typename Visit>
void ForEachObject(ByteReader reader, Visit&& visit) {
  for (std::size_t n = 0; n < kMaxObjects && reader.Has(kObjectHeaderSize); ++n) {
    const Bytes guid = reader.Take(16);
    const std::uint64_t size = reader.U64LE();
    if (size < kObjectHeaderSize) break;
    const std::uint64_t body = size - kObjectHeaderSize;
    visit(guid,
          reader.Sub(static_cast<std::size_t>(std::min<std::uint64_t>(body, reader.Remaining()))));
    if (body > reader.Remaining()) break;
  }
}

void ReadHeaderExtension(ByteReader reader, AsfContent& content) {
  reader.Skip(16 + 2);  // reserved GUID and number
  const std::uint32_t size = reader.U32LE();
  if (reader.Failed()) return;
  ForEachObject(reader.Sub(std::min<std::size_t>(size, reader.Remaining())),
                [&](Bytes guid, ByteReader body) {
                  if (IsGuid(guid, kExtendedStreamProperties))
                    ReadExtendedStreamProperties(body, content);
                });
}

void ReadHeaderObject(Bytes guid, ByteReader body, AsfContent& content) {
  if (IsGuid(guid, kFileProperties)) ReadFileProperties(body, content);
  if (IsGuid(guid, kStreamProperties)) ReadStreamProperties(body, content);
  if (IsGuid(guid, kContentDescription)) ReadContentDescription(body, content);
  if (IsGuid(guid, kExtendedContentDescription)) ReadExtendedContentDescription(body, content);
  if (IsGuid(guid, kStreamBitrateProperties)) ReadStreamBitrates(body, content);
  if (IsGuid(guid, kHeaderExtension)) ReadHeaderExtension(body, content);
}

bool WantedObject(Bytes guid) {
  for (const Guid* wanted :
       {&kFileProperties, &kStreamProperties, &kContentDescription, &kExtendedContentDescription,
        &kStreamBitrateProperties, &kHeaderExtension})
    if (IsGuid(guid, *wanted)) return true;
  return false;
}

// The header object's children, each object header read where it lies and the body of a wanted
// one read up to kMaxObjectRead.
void ReadHeader(Source& source, std::uint64_t headerSize, AsfContent& content) {
  std::uint64_t at = kObjectHeaderSize + kHeaderFields;
  const std::uint64_t end = std::min(headerSize, source.Size());
  for (std::size_t n = 0; n < kMaxObjects && end > at && end - at >= kObjectHeaderSize; ++n) {
    const std::vector<std::uint8_t> header = source.Read(at, kObjectHeaderSize);
    ByteReader reader(header);
    const Bytes guid = reader.Take(16);
    const std::uint64_t size = reader.U64LE();
    if (reader.Failed() || size < kObjectHeaderSize || size > end - at) break;
    if (WantedObject(guid)) {
      const std::size_t bodySize = static_cast<std::size_t>(
          std::min<std::uint64_t>(size - kObjectHeaderSize, kMaxObjectRead));
      const std::vector<std::uint8_t> body = source.Read(at + kObjectHeaderSize, bodySize);
      ReadHeaderObject(guid, ByteReader(body), content);
    }
    at += size;
  }
}

// --- Data packets --------------------------------------------------------------------------------

// A field whose size a two-bit length type gives: none, a byte, a word or a double word.
std::uint32_t ReadSizedField(ByteReader& reader, unsigned type) {
  switch (type & 3) {
    case 1:
      return reader.U8();
    case 2:
      return reader.U16LE();
    case 3:
      return reader.U32LE();
    default:
      return 0;
  }
}

struct PacketTimes {
  std::uint32_t sendTime = 0;  // ms
  std::uint16_t duration = 0;  // ms
};

// The data packet that `packet` holds whole: its times, and a call of `visit(stream, time)` for
// each media object that starts in it, with its presentation time in ms. nullopt when the bytes
// are not a packet: error correction data of another length type, or a stream number field that
// is not a byte (the only size the format allows).
template <typename Visit>
std::optional<PacketTimes> ReadPacket(Bytes packet, Visit&& visit) {
  ByteReader reader(packet);
  std::uint8_t flags = reader.U8();
  if ((flags & 0x80) != 0) {  // error correction data, its length in the low four bits
    if ((flags & 0x60) != 0) return std::nullopt;
    reader.Skip(flags & 0x0Fu);
    flags = reader.U8();
  }
  const std::uint8_t properties = reader.U8();
  const std::uint32_t packetLength = ReadSizedField(reader, flags >> 5);
  ReadSizedField(reader, flags >> 1);  // sequence
  const std::uint32_t padding = ReadSizedField(reader, flags >> 3);
  PacketTimes times;
  times.sendTime = reader.U32LE();
  times.duration = reader.U16LE();
  if (reader.Failed() || (flags & 0x80) != 0 || (properties >> 6) != 1) return std::nullopt;
  const std::size_t length =
      packetLength != 0 ? std::min<std::size_t>(packetLength, packet.size()) : packet.size();
  const bool multiple = (flags & 0x01) != 0;
  std::size_t payloads = 1;
  unsigned payloadLengthType = 0;
  if (multiple) {
    const std::uint8_t payloadFlags = reader.U8();
    payloads = payloadFlags & 0x3Fu;
    payloadLengthType = payloadFlags >> 6;
  }
  for (std::size_t n = 0; n < payloads && n < kMaxPayloads && !reader.Failed(); ++n) {
    const unsigned stream = reader.U8() & 0x7Fu;
    ReadSizedField(reader, properties >> 4);  // media object number
    const std::uint32_t offset = ReadSizedField(reader, properties >> 2);
    const std::uint32_t replicatedSize = ReadSizedField(reader, properties);
    const Bytes replicated = reader.Take(replicatedSize);
    std::size_t payloadSize = 0;
    if (multiple) {
      payloadSize = ReadSizedField(reader, payloadLengthType);
    } else {
      const std::size_t used = packet.size() - reader.Remaining();
      payloadSize = length > used + padding ? length - used - padding : 0;
    }
    ByteReader data(reader.Take(payloadSize));
    if (reader.Failed()) break;
    if (replicatedSize == 1) {
      // Compressed payload: the offset field is the presentation time, the replicated byte the
      // time between the media objects, each a sub-payload after its one-byte size.
      std::uint32_t time = offset;
      while (data.Has(1)) {
        data.Skip(data.U8());
        if (data.Failed()) break;
        visit(stream, time);
        time += replicated[0];
      }
    } else if (replicatedSize >= 8 && offset == 0) {
      // The replicated data: the media object's size, then its presentation time.
      ByteReader object(replicated);
      object.Skip(4);
      visit(stream, object.U32LE());
    }
  }
  return times;
}

struct DataPackets {
  std::uint64_t start = 0;  // of the first packet
  std::uint64_t end = 0;    // of the data object, or of the file when it is cut
};

// Where the packets of the data object after the header lie; nullopt when it is not there.
std::optional<DataPackets> FindDataPackets(Source& source, std::uint64_t headerSize) {
  const std::vector<std::uint8_t> bytes =
      source.Read(headerSize, kObjectHeaderSize + kDataObjectFields);
  ByteReader reader(bytes);
  const Bytes guid = reader.Take(16);
  const std::uint64_t size = reader.U64LE();
  reader.Skip(kDataObjectFields);
  if (reader.Failed() || !IsGuid(guid, kDataObject) || size < kObjectHeaderSize + kDataObjectFields)
    return std::nullopt;
  DataPackets packets;
  packets.start = headerSize + kObjectHeaderSize + kDataObjectFields;
  packets.end = size > source.Size() - headerSize ? source.Size() : headerSize + size;
  return packets;
}

// The presentation times of the first media objects of each video stream whose header gives no
// frame duration, from the packets at the start of the data.
void TimeVideoFrames(Source& source, const DataPackets& packets, AsfContent& content) {
  const auto untimed = [&](const AsfStream& stream) {
    return stream.type == AsfStream::Type::Video && stream.frameTicks == 0 &&
           stream.frameTimes.size() < kMaxTimedFrames;
  };
  const auto anyUntimed = [&] {
    return std::any_of(content.streams.begin(), content.streams.end(),
                       [&](const auto& entry) { return untimed(entry.second); });
  };
  const std::uint64_t size = content.packetSize;
  for (std::size_t n = 0; n < kMaxTimedPackets && anyUntimed(); ++n) {
    const std::uint64_t at = packets.start + n * size;
    if (at > packets.end || packets.end - at < size) break;
    const std::vector<std::uint8_t> packet = source.Read(at, static_cast<std::size_t>(size));
    const auto read = ReadPacket(packet, [&](unsigned number, std::uint32_t time) {
      const auto found = content.streams.find(number);
      if (found != content.streams.end() && untimed(found->second))
        found->second.frameTimes.push_back(time);
    });
    if (!read) break;
  }
}

// The play time a cut file holds: the end of the last whole packet within it (its send time
// and duration), else the data it holds over the streams' bit rate.
std::optional<std::uint64_t> HeldDuration(Source& source, const DataPackets& packets,
                                          const AsfContent& content) {
  const std::uint64_t size = content.packetSize;
  const std::uint64_t whole =
      packets.end > packets.start ? (packets.end - packets.start) / size : 0;
  for (std::uint64_t back = 0; back < whole && back < kMaxTailPackets; ++back) {
    const std::vector<std::uint8_t> packet =
        source.Read(packets.start + (whole - 1 - back) * size, static_cast<std::size_t>(size));
    if (const auto times = ReadPacket(packet, [](unsigned, std::uint32_t) {}))
      return std::uint64_t{times->sendTime} + times->duration;
  }
  std::uint64_t bitRate = 0;
  for (const auto& [number, stream] : content.streams) bitRate += stream.bitRate;
  if (bitRate == 0) bitRate = content.maxBitRate;
  if (bitRate == 0 || packets.end <= packets.start) return std::nullopt;
  return (packets.end - packets.start) * 8000 / bitRate;
}

void ReadDataPackets(Source& source, std::uint64_t headerSize, AsfContent& content) {
  // Packets of varying sizes cannot be stepped over.
  if (content.packetSize == 0 || content.packetSize > kMaxPacketSize) return;
  const auto packets = FindDataPackets(source, headerSize);
  if (!packets) return;
  TimeVideoFrames(source, *packets, content);
  if (content.fileSize > source.Size())
    content.heldDuration = HeldDuration(source, *packets, content);
}

// Frames per second over the times of a stream's first frames: their span holds one frame
// fewer than there are times.
std::optional<double> MeasuredFrameRate(const std::vector<std::uint32_t>& times) {
  if (times.size() < 2) return std::nullopt;
  const auto [first, last] = std::minmax_element(times.begin(), times.end());
  if (*last == *first) return std::nullopt;
  return static_cast<double>(times.size() - 1) * 1000.0 / (*last - *first);
}

void ReportVideo(const AsfStream& stream, VideoFields& video) {
  ByteReader reader(stream.specific);
  const std::uint32_t encodedWidth = reader.U32LE();
  const std::uint32_t encodedHeight = reader.U32LE();
  reader.Skip(1 + 2);  // reserved flags, format data size
  const std::optional<BitmapInfo> bitmap = ParseBitmapInfo(reader.Rest());
  if (!bitmap) {
    if (encodedWidth != 0) video.Set("Width", std::to_string(encodedWidth));
    if (encodedHeight != 0) video.Set("Height", std::to_string(encodedHeight));
    return;
  }
  ReportBitmapInfo(*bitmap, video);
  if (stream.frameTicks != 0)
    video.Set("FrameRate", Decimal(1e7 / static_cast<double>(stream.frameTicks), 3));
  else if (const auto rate = MeasuredFrameRate(stream.frameTimes))
    video.Set("FrameRate", Decimal(*rate, 3));
  if (stream.bitRate != 0) video.Set("BitRate", std::to_string(stream.bitRate));
}

// The WAVEFORMATEX, reported as AVI reports it; the stream's own bit rate, where given, counts
// what the file holds.
void ReportAudio(const AsfStream& stream, AudioFields& audio) {
  const std::optional<WaveFormat> wave = ParseWaveFormat(stream.specific);
  if (!wave) return;
  ReportWaveFormat(*wave, WaveFormatHolder::StreamHeader, audio);
  if (stream.bitRate != 0) audio.Set("BitRate", std::to_string(stream.bitRate));
}

void Report(const AsfContent& content, MediaReport& report) {
  GeneralFields& general = report.General();
  general.Set("Format", "ASF");
  // The play duration counts the preroll, the time buffered before the first sample plays. A
  // file cut short plays only what it holds.
  if (content.heldDuration) {
    if (*content.heldDuration > 0) general.Set("Duration", std::to_string(*content.heldDuration));
  } else if (content.playDuration) {
    const std::uint64_t ms = *content.playDuration / 10000;
    if (ms > content.preroll) general.Set("Duration", std::to_string(ms - content.preroll));
  }
  for (const auto& [field, value] : content.tags) general.Set(field, value);
  for (const auto& [number, stream] : content.streams) {
    if (stream.type == AsfStream::Type::Other) continue;
    const bool video = stream.type == AsfStream::Type::Video;
    const auto fields = report.Add<Kind::Video, Kind::Audio>(video ? Kind::Video : Kind::Audio);
    fields.Set("ID", std::to_string(number));
    if (VideoFields* videoFields = fields.As<Kind::Video>()) ReportVideo(stream, *videoFields);
    if (AudioFields* audioFields = fields.As<Kind::Audio>()) ReportAudio(stream, *audioFields);
  }
}

bool IsHeader(Bytes head) { return IsGuid(head, kHeaderObject); }

Match Recognise(Bytes head) { return IsHeader(head) ? Match::Certain : Match::None; }

void Analyse(Source& source, MediaReport& report) {
  // The header object's own header; ReadHeader reads the objects it holds.
  const Bytes head = source.Prefix(kObjectHeaderSize + kHeaderFields);
  if (!IsHeader(head) || head.size() < kObjectHeaderSize + kHeaderFields) return;
  const std::uint64_t headerSize = ByteReader(head.subspan(16, 8)).U64LE();
  AsfContent content;
  ReadHeader(source, headerSize, content);
  ReadDataPackets(source, headerSize, content);
  Report(content, report);
}

}  // namespace

extern const FormatParser kAsfFormat{
    .name = "ASF", .recognise = Recognise, .analyse = Analyse, .signatureSize = sizeof(Guid)};

}  // namespace vxa
