// Flash Video (FLV): a 9-byte header, then tags (audio, video, script data), each followed by its
// own size. The onMetaData script tag (AMF0) gives the duration, picture size, rates and encoder;
// the first audio and video tags give the codecs, with the AAC and AVC configuration in their
// sequence header tags, the picture size of the older codecs in their first frame. The last tag,
// found from the size stored at the end of the file, gives the duration when the metadata has none.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "codecs/Aac.h"
#include "codecs/Avc.h"
#include "codecs/CodecFields.h"
#include "codecs/CodecId.h"
#include "codecs/Hevc.h"
#include "codecs/MpegAudioFrame.h"
#include "codecs/SorensonSpark.h"
#include "codecs/Vp6.h"
#include "core/Signature.h"
#include "formats/FormatParser.h"

namespace vxa {

namespace {

constexpr std::size_t kFileHeaderSize = 9;
constexpr std::size_t kTagHeaderSize = 11;
constexpr std::uint8_t kAudioTag = 8;
constexpr std::uint8_t kVideoTag = 9;
constexpr std::uint8_t kScriptTag = 18;
// Start of the file searched for the first audio and video tags: encoders interleave the two
// within a second, so both come long before this.
constexpr std::size_t kTagWindow = 512u << 10;
constexpr std::size_t kTagStep = 64u << 10;
// Nesting of AMF0 objects and arrays followed; metadata is one or two levels deep.
constexpr int kMaxAmfDepth = 8;
// Entries read from one AMF0 object or array: real metadata has a few dozen (keyframe tables
// are arrays of numbers, which are skipped by their size).
constexpr std::uint32_t kMaxAmfEntries = 1u << 16;

// --- AMF0 ----------------------------------------------------------------------------------------

struct Metadata {
  std::optional<double> duration, width, height, frameRate, videoDataRate, audioDataRate,
      audioSampleRate, audioSampleSize;
  std::optional<bool> stereo;
  std::string encoder;
};

double ReadDouble(ByteReader& reader) {
  const std::uint64_t bits = reader.U64BE();
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

std::string_view ReadAmfString(ByteReader& reader, bool longString = false) {
  const std::size_t length = longString ? reader.U32BE() : reader.U16BE();
  return reader.Text(length);
}

struct AmfValue {
  std::uint8_t type = 0xFF;
  double number = 0;
  bool boolean = false;
  std::string_view text;
};

bool SkipAmfValue(ByteReader& reader, std::uint8_t type, int depth, AmfValue* value);

// The key/value pairs of an object (to its end marker) or an ECMA array.
template <typename Visit>
bool ReadAmfProperties(ByteReader& reader, int depth, Visit&& visit) {
  for (std::uint32_t n = 0; n < kMaxAmfEntries && !reader.Failed(); ++n) {
    const std::string_view key = ReadAmfString(reader);
    const std::uint8_t type = reader.U8();
    if (key.empty() && type == 0x09) return true;  // object end
    AmfValue value;
    if (!SkipAmfValue(reader, type, depth + 1, &value)) return false;
    visit(key, value);
  }
  return false;
}

// Reads past one value of `type`; scalars are returned in `value`.
bool SkipAmfValue(ByteReader& reader, std::uint8_t type, int depth, AmfValue* value) {
  if (depth > kMaxAmfDepth) return false;
  if (value != nullptr) value->type = type;
  switch (type) {
    case 0x00: {  // number
      const double number = ReadDouble(reader);
      if (value != nullptr) value->number = number;
      break;
    }
    case 0x01: {  // boolean
      const bool boolean = reader.U8() != 0;
      if (value != nullptr) value->boolean = boolean;
      break;
    }
    case 0x02:    // string
    case 0x0C: {  // long string
      const std::string_view text = ReadAmfString(reader, type == 0x0C);
      if (value != nullptr) value->text = text;
      break;
    }
    case 0x03:  // object
      return ReadAmfProperties(reader, depth, [](std::string_view, const AmfValue&) {});
    case 0x08:  // ECMA array: a count, then properties to an end marker (writers differ on both)
      reader.Skip(4);
      return ReadAmfProperties(reader, depth, [](std::string_view, const AmfValue&) {});
    case 0x0A: {  // strict array
      const std::uint32_t count = reader.U32BE();
      if (count > kMaxAmfEntries || reader.Remaining() < count) return false;
      for (std::uint32_t i = 0; i < count && !reader.Failed(); ++i)
        if (!SkipAmfValue(reader, reader.U8(), depth + 1, nullptr)) return false;
      break;
    }
    case 0x0B:  // date: milliseconds and a time zone
      reader.Skip(10);
      break;
    case 0x05:  // null
    case 0x06:  // undefined
      break;
    case 0x07:  // reference
      reader.Skip(2);
      break;
    default:
      return false;
  }
  return !reader.Failed();
}

std::optional<double> FiniteNumber(const AmfValue& value) {
  if (value.type != 0x00 || !std::isfinite(value.number) || value.number < 0) return std::nullopt;
  return value.number;
}

// The onMetaData script tag: its name, then an ECMA array or object of properties.
bool ReadMetadata(Bytes body, Metadata& metadata) {
  ByteReader reader(body);
  if (reader.U8() != 0x02 || ReadAmfString(reader) != "onMetaData") return false;
  const std::uint8_t type = reader.U8();
  if (type == 0x08) {
    reader.Skip(4);
  } else if (type != 0x03) {
    return false;
  }
  ReadAmfProperties(reader, 0, [&](std::string_view key, const AmfValue& value) {
    if (key == "duration") metadata.duration = FiniteNumber(value);
    if (key == "width") metadata.width = FiniteNumber(value);
    if (key == "height") metadata.height = FiniteNumber(value);
    if (key == "framerate") metadata.frameRate = FiniteNumber(value);
    if (key == "videodatarate") metadata.videoDataRate = FiniteNumber(value);
    if (key == "audiodatarate") metadata.audioDataRate = FiniteNumber(value);
    if (key == "audiosamplerate") metadata.audioSampleRate = FiniteNumber(value);
    if (key == "audiosamplesize") metadata.audioSampleSize = FiniteNumber(value);
    if (key == "stereo" && value.type == 0x01) metadata.stereo = value.boolean;
    if (key == "encoder" && (value.type == 0x02 || value.type == 0x0C))
      metadata.encoder = std::string(value.text);
  });
  return true;
}

// --- Tags ----------------------------------------------------------------------------------------

struct FirstTag {
  bool seen = false;
  std::uint8_t header = 0;           // the codec byte(s) that open every audio or video tag
  std::vector<std::uint8_t> body;    // the tag's data after that byte
  std::vector<std::uint8_t> config;  // AAC or AVC sequence header, when the codec has one
};

struct FlvContent {
  bool announcedAudio = false, announcedVideo = false;
  bool metadataRead = false;
  Metadata metadata;
  FirstTag audio, video;
};

constexpr std::uint8_t kAudioAac = 10;
constexpr std::uint8_t kVideoSorensonSpark = 2;
constexpr std::uint8_t kVideoVp6 = 4;
constexpr std::uint8_t kVideoVp6Alpha = 5;
constexpr std::uint8_t kVideoAvc = 7;
constexpr std::uint8_t kVideoHevc = 12;
// Data kept of a first tag: enough for a frame header or a configuration record.
constexpr std::size_t kKeptTagData = 4096;

bool HasConfiguration(const FirstTag& tag, bool audio) {
  const unsigned codec = audio ? tag.header >> 4 : tag.header & 0x0F;
  return audio ? codec == kAudioAac : codec == kVideoAvc || codec == kVideoHevc;
}

void OnMediaTag(FirstTag& tag, bool audio, Bytes data) {
  if (data.empty()) return;
  const std::uint8_t header = data[0];
  Bytes rest = data.subspan(1);
  if (!tag.seen) {
    tag.seen = true;
    tag.header = header;
  }
  if (HasConfiguration(tag, audio)) {
    // AAC: a packet type (0 for the configuration); AVC and HEVC: a packet type and a 24-bit
    // composition time.
    const std::size_t prefix = audio ? 1 : 4;
    if (rest.size() < prefix) return;
    if (rest[0] == 0 && tag.config.empty()) {
      const Bytes config = rest.subspan(prefix);
      tag.config.assign(config.begin(), config.begin() + std::min(config.size(), kKeptTagData));
    }
    return;
  }
  if (tag.body.empty())
    tag.body.assign(rest.begin(), rest.begin() + std::min(rest.size(), kKeptTagData));
}

bool Done(const FlvContent& content) {
  const auto done = [](const FirstTag& tag, bool announced, bool audio) {
    if (!announced) return true;
    return tag.seen && (!HasConfiguration(tag, audio) || !tag.config.empty());
  };
  return content.metadataRead && done(content.audio, content.announcedAudio, true) &&
         done(content.video, content.announcedVideo, false);
}

// Reads the tags that begin in `data` from `at`; returns where the first one that `data` does not
// hold whole begins.
std::uint64_t ReadTags(Bytes data, std::uint64_t at, FlvContent& content) {
  while (at <= data.size() && data.size() - at >= kTagHeaderSize && !Done(content)) {
    ByteReader header(data.subspan(static_cast<std::size_t>(at), kTagHeaderSize));
    const std::uint8_t type = header.U8() & 0x1F;  // the top bits flag filtering (encryption)
    const std::size_t size = header.U24BE();
    if (data.size() - at - kTagHeaderSize < size) break;
    const Bytes body = data.subspan(static_cast<std::size_t>(at) + kTagHeaderSize, size);
    if (type == kAudioTag) OnMediaTag(content.audio, true, body);
    if (type == kVideoTag) OnMediaTag(content.video, false, body);
    if (type == kScriptTag && !content.metadataRead)
      content.metadataRead = ReadMetadata(body, content.metadata);
    at += kTagHeaderSize + size + 4;  // the tag's own size follows it
  }
  return at;
}

// The timestamp of the last tag, found from the size the file stores after it.
std::optional<std::uint32_t> LastTimestamp(Source& source, std::uint64_t dataStart) {
  const std::uint64_t size = source.Size();
  if (size < dataStart + 4 + kTagHeaderSize) return std::nullopt;
  const std::vector<std::uint8_t> trailer = source.Read(size - 4, 4);
  if (trailer.size() < 4) return std::nullopt;
  const std::uint64_t tagSize = ByteReader(trailer).U32BE();
  if (tagSize < kTagHeaderSize || tagSize > size - 4 - dataStart) return std::nullopt;
  const std::vector<std::uint8_t> tag = source.Read(size - 4 - tagSize, kTagHeaderSize);
  ByteReader reader(tag);
  const std::uint8_t type = reader.U8() & 0x1F;
  const std::uint32_t dataSize = reader.U24BE();
  const std::uint32_t low = reader.U24BE();
  const std::uint32_t high = reader.U8();
  if (reader.Failed() || dataSize + kTagHeaderSize != tagSize ||
      (type != kAudioTag && type != kVideoTag && type != kScriptTag))
    return std::nullopt;
  return high << 24 | low;
}

// --- Report --------------------------------------------------------------------------------------

std::string_view VideoCodecName(unsigned id) {
  switch (id) {
    case 2:
      return "Sorenson Spark";
    case 3:
      return "Screen Video";
    case 4:
    case 5:
      return "VP6";
    case 6:
      return "Screen Video 2";
    case kVideoAvc:
      return codec::Name(codec::Id::Avc);
    case kVideoHevc:
      return codec::Name(codec::Id::Hevc);
    default:
      return {};
  }
}

std::string_view AudioCodecName(unsigned id) {
  switch (id) {
    case 0:
    case 3:
      return codec::Name(codec::Id::Pcm);
    case 1:
      return "ADPCM";
    case 2:
    case 14:
      return codec::Name(codec::Id::MpegAudio);
    case 4:
    case 5:
    case 6:
      return "Nellymoser";
    case 7:
      return "A-law";
    case 8:
      return "U-law";
    case kAudioAac:
      return codec::Name(codec::Id::Aac);
    case 11:
      return "Speex";
    default:
      return {};
  }
}

// Metadata data rates count kilobits of 1024 bits.
constexpr double kDataRateUnit = 1024;

template <Kind K>
void SetNumber(Fields<K>& fields, SectionField<K> name, std::optional<double> value,
               double scale = 1, int decimals = 0) {
  if (value && *value > 0) fields.Set(name, Decimal(*value * scale, decimals));
}

// The picture size and format that the first frame of a Sorenson Spark or VP6 stream codes. FLV
// puts a byte before a VP6 frame: the pixels to crop off its right and bottom edges (a nibble
// each), and, before a VP6 frame with alpha, the 24-bit offset of the alpha frame after it.
std::optional<codec::VideoParameters> FirstFrameParameters(const FirstTag& tag) {
  const unsigned codec = tag.header & 0x0F;
  codec::VideoParameters parameters;
  if (codec == kVideoSorensonSpark) {
    if (!codec::ReadSorensonSparkPictureHeader(tag.body, parameters)) return std::nullopt;
    return parameters;
  }
  if (codec != kVideoVp6 && codec != kVideoVp6Alpha) return std::nullopt;
  ByteReader reader(tag.body);
  const std::uint8_t crop = reader.U8();
  if (codec == kVideoVp6Alpha) reader.Skip(3);
  if (reader.Failed() || !codec::ReadVp6FrameHeader(reader.Rest(), parameters)) return std::nullopt;
  // A frame is at least a 16-pixel macroblock each way, more than a nibble crops.
  parameters.width -= crop >> 4;
  parameters.height -= crop & 0x0Fu;
  return parameters;
}

void ReportVideo(const FlvContent& content, VideoFields& video) {
  const unsigned codec = content.video.header & 0x0F;
  video.Set("Format", std::string(VideoCodecName(codec)));
  video.Set("CodecID", std::to_string(codec));
  const Metadata& meta = content.metadata;
  // The size the stream codes stands over what the writer put in the metadata.
  if (const auto frame = FirstFrameParameters(content.video)) {
    video.Set("Width", std::to_string(frame->width));
    video.Set("Height", std::to_string(frame->height));
    video.Set("ChromaSubsampling", frame->chroma);
    video.Set("BitDepth", std::to_string(frame->bitDepth));
  } else {
    SetNumber(video, "Width", meta.width);
    SetNumber(video, "Height", meta.height);
  }
  SetNumber(video, "FrameRate", meta.frameRate, 1, 3);
  SetNumber(video, "BitRate", meta.videoDataRate, kDataRateUnit);
  // The configuration record of the sequence header tag, as MP4 carries it: what the stream
  // codes replaces the metadata's picture size.
  codec::VideoParameters parameters;
  const bool read =
      (codec == kVideoAvc && codec::ReadAvcConfiguration(content.video.config, parameters)) ||
      (codec == kVideoHevc && codec::ReadHevcConfiguration(content.video.config, parameters));
  if (read) codec::ReportVideoParameters(parameters, video);
}

void ReportAudio(const FlvContent& content, AudioFields& audio) {
  const std::uint8_t header = content.audio.header;
  const unsigned codec = header >> 4;
  audio.Set("Format", std::string(AudioCodecName(codec)));
  audio.Set("CodecID", std::to_string(codec));
  const Metadata& meta = content.metadata;
  SetNumber(audio, "BitRate", meta.audioDataRate, kDataRateUnit);
  // AAC's flags are fixed (44 kHz, stereo) whatever the stream: its AudioSpecificConfig tells.
  if (codec == kAudioAac) {
    codec::AudioParameters parameters;
    if (codec::ReadAudioSpecificConfig(content.audio.config, parameters))
      codec::ReportAudioParameters(parameters, audio);
    return;
  }
  // The tag's own flags: rate (5.5, 11, 22 or 44 kHz; Nellymoser and MP3 8 kHz have their
  // own codec ids), sample size and mono or stereo. MP3 states its own in the stream.
  static constexpr unsigned kRates[] = {5512, 11025, 22050, 44100};
  const unsigned rate = codec == 5 || codec == 14 ? 8000
                        : codec == 4              ? 16000
                                                  : kRates[header >> 2 & 3];
  audio.Set("SamplingRate", std::to_string(rate));
  audio.Set("Channels", (header & 1) != 0 ? "2" : "1");
  if (codec == 0 || codec == 3) {
    audio.Set("BitDepth", (header & 2) != 0 ? "16" : "8");
    audio.Set("FormatSettings", codec == 3 ? "Little / Signed" : "");
  }
  if (codec == 2 || codec == 14) {
    codec::AudioParameters parameters;
    if (codec::ReadMpegAudioFrame(content.audio.body, parameters)) {
      parameters.bitRate = 0;  // the metadata's rate is the stream's, a frame's only its own
      codec::ReportAudioParameters(parameters, audio);
    }
  }
}

void Report(const FlvContent& content, std::optional<std::uint32_t> lastTimestamp,
            MediaReport& report) {
  GeneralFields& general = report.General();
  general.Set("Format", "FLV");
  const Metadata& meta = content.metadata;
  if (meta.duration && *meta.duration > 0)
    general.Set("Duration", Decimal(*meta.duration * 1000.0, 0));
  else if (lastTimestamp && *lastTimestamp > 0)
    general.Set("Duration", std::to_string(*lastTimestamp));
  general.Set("Encoder", meta.encoder);
  // A stream is listed when a tag of it was read: the header's flags are often wrong.
  if (content.video.seen) ReportVideo(content, report.Add<Kind::Video>());
  if (content.audio.seen) ReportAudio(content, report.Add<Kind::Audio>());
}

bool IsHeader(Bytes head) {
  if (!HasAt(head, 0, "FLV") || head.size() < kFileHeaderSize) return false;
  const std::uint32_t headerSize = ByteReader(head.subspan(5, 4)).U32BE();
  return head[3] >= 1 && headerSize >= kFileHeaderSize && (head[4] & 0xFA) == 0;
}

Match Recognise(Bytes head) { return IsHeader(head) ? Match::Certain : Match::None; }

void Analyse(Source& source, MediaReport& report) {
  // The metadata and the first tags usually fit in the first page; the window grows by steps
  // only while they are not all found.
  const Bytes head = source.Prefix(kHeadPageSize);
  if (!IsHeader(head)) return;
  FlvContent content;
  content.announcedAudio = (head[4] & 0x04) != 0;
  content.announcedVideo = (head[4] & 0x01) != 0;
  const std::uint64_t dataStart = ByteReader(head.subspan(5, 4)).U32BE();
  std::vector<std::uint8_t> window(head.begin(), head.end());
  std::uint64_t position = dataStart + 4;  // the first tag follows a zero "previous size"
  while (position < window.size() || window.size() < source.Size()) {
    if (position < window.size()) position = ReadTags(window, position, content);
    if (Done(content) || window.size() >= kTagWindow || window.size() >= source.Size()) break;
    if (source.ReadAppend(window.size(), std::min(kTagStep, kTagWindow - window.size()), window) ==
        0)
      break;
  }
  Report(content, LastTimestamp(source, dataStart), report);
}

}  // namespace

extern const FormatParser kFlvFormat{
    .name = "FLV", .recognise = Recognise, .analyse = Analyse, .signatureSize = kFileHeaderSize};

}  // namespace vxa
