// RIFF AVI: the header list (hdrl) holds the main header and one stream list (strl) per stream;
// INFO holds the tags. The top-level chunks are walked by their sizes (RiffChunks.h), so an INFO
// list written after the media data is found too; the media data itself (movi) is never read.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "codecs/Aac.h"
#include "codecs/Ac3.h"
#include "codecs/Avc.h"
#include "codecs/AviCodecs.h"
#include "codecs/BitmapInfo.h"
#include "codecs/CodecFields.h"
#include "codecs/Dts.h"
#include "codecs/ElementaryStream.h"
#include "codecs/WaveFormat.h"
#include "core/Signature.h"
#include "core/TextCodec.h"
#include "formats/FormatParser.h"
#include "formats/riff/RiffChunks.h"
#include "formats/riff/RiffInfo.h"
#include "metadata/MotionJpeg.h"

namespace vxa {

namespace {

// Largest header list read: it holds headers and reserved index space, not media.
constexpr std::size_t kMaxHeaderListRead = 256u << 10;
// Top-level chunks stepped over: a file has a handful (hdrl, INFO, JUNK, movi, idx1).
constexpr std::size_t kMaxTopLevelChunks = 64;
// Streams reported: files have a few, the format's own indexing stops at 100.
constexpr std::size_t kMaxStreams = 100;
// Stream format bytes kept: a BITMAPINFOHEADER or a WAVEFORMATEXTENSIBLE and the codec's
// configuration after it (parameter sets, an AudioSpecificConfig).
constexpr std::size_t kMaxKeptFormat = 16u << 10;
// Chunk headers stepped over in movi to meet each stream's first chunk: writers interleave the
// streams within a few chunks of the start.
constexpr std::size_t kMaxMoviChunksWalked = 256;

struct MainHeader {
  bool present = false;
  std::uint32_t microSecondsPerFrame = 0;
  std::uint32_t totalFrames = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct StreamInfo {
  bool hasHeader = false;
  std::string type;     // "vids", "auds", "txts", ...
  std::string handler;  // the stream header's FourCC
  std::uint32_t scale = 0;
  std::uint32_t rate = 0;
  std::uint32_t length = 0;
  std::vector<std::uint8_t> format;  // the stream format chunk, up to kMaxKeptFormat bytes
  std::string name;
  std::uint32_t aspectX = 0, aspectY = 0;  // from the video properties chunk
  bool superIndex = false;                 // an OpenDML index chunk
  std::vector<std::uint8_t> firstChunk;    // the start of the stream's first chunk in movi
};

struct AviContent {
  MainHeader main;
  std::vector<StreamInfo> streams;
  bool openDml = false;
  std::uint32_t openDmlTotalFrames = 0;
  RiffInfo info;
  std::string digitisingDate;  // IDIT, in the header list
};

void ParseStreamHeader(ByteReader data, StreamInfo& stream) {
  stream.type = std::string(data.Text(4));
  stream.handler = FourCcText(data.Take(4));
  data.Skip(4 + 2 + 2 + 4);  // flags, priority, language, initial frames
  stream.scale = data.U32LE();
  stream.rate = data.U32LE();
  data.Skip(4);  // start
  stream.length = data.U32LE();
  stream.hasHeader = !data.Failed();
}

void ParseVideoProperties(ByteReader data, StreamInfo& stream) {
  data.Skip(5 * 4);  // format token, standard, refresh rate, totals in T and lines
  const std::uint32_t aspect = data.U32LE();
  if (data.Failed()) return;
  stream.aspectX = aspect >> 16;
  stream.aspectY = aspect & 0xFFFF;
}

StreamInfo ParseStreamList(ByteReader data) {
  StreamInfo stream;
  ForEachSubChunk(data, [&](RiffSubChunk& chunk) {
    if (chunk.id == "strh") {
      ParseStreamHeader(chunk.data, stream);
    } else if (chunk.id == "strf") {
      const Bytes bytes = chunk.data.Take(std::min(chunk.data.Remaining(), kMaxKeptFormat));
      stream.format.assign(bytes.begin(), bytes.end());
    } else if (chunk.id == "strn") {
      stream.name = CleanUtf8(chunk.data.Rest());
    } else if (chunk.id == "vprp") {
      ParseVideoProperties(chunk.data, stream);
    } else if (chunk.id == "indx") {
      stream.superIndex = true;
    }
  });
  return stream;
}

void ParseMainHeader(ByteReader data, MainHeader& main) {
  main.microSecondsPerFrame = data.U32LE();
  data.Skip(4 + 4 + 4);  // max bytes per second, padding granularity, flags
  main.totalFrames = data.U32LE();
  data.Skip(4 + 4 + 4);  // initial frames, streams, suggested buffer size
  main.width = data.U32LE();
  main.height = data.U32LE();
  main.present = !data.Failed();
}

// IDIT as cameras write it, ctime-style ("WED JAN 02 02:03:55 1990", the newline dropped), as
// "1990-01-02 02:03:55"; any other text as it stands.
std::string DigitisingDate(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
    text.pop_back();
  static constexpr const char* kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                            "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  char weekday[4] = {}, month[4] = {};
  unsigned day = 0, hour = 0, minute = 0, second = 0, year = 0;
  int used = 0;
  if (std::sscanf(text.c_str(), "%3s %3s %u %u:%u:%u %u%n", weekday, month, &day, &hour, &minute,
                  &second, &year, &used) != 7 ||
      static_cast<std::size_t>(used) != text.size())
    return text;
  for (char& c : month) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (unsigned m = 0; m < 12; ++m) {
    if (std::string_view(month) != kMonths[m]) continue;
    if (day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60 || year > 9999) break;
    char formatted[32];
    std::snprintf(formatted, sizeof formatted, "%04u-%02u-%02u %02u:%02u:%02u", year, m + 1, day,
                  hour, minute, second);
    return formatted;
  }
  return text;
}

void ParseHeaderList(ByteReader data, AviContent& content) {
  ForEachSubChunk(data, [&](RiffSubChunk& chunk) {
    if (chunk.id == "avih") {
      ParseMainHeader(chunk.data, content.main);
    } else if (chunk.listType == "strl") {
      if (content.streams.size() < kMaxStreams)
        content.streams.push_back(ParseStreamList(chunk.data));
    } else if (chunk.id == "IDIT") {
      // The camera's digitising time, in the header list rather than INFO.
      std::string text = CleanUtf8(chunk.data.Rest());
      if (!text.empty() && content.digitisingDate.empty())
        content.digitisingDate = DigitisingDate(text);
    } else if (chunk.listType == "odml") {
      content.openDml = true;
      ForEachSubChunk(chunk.data, [&](RiffSubChunk& inner) {
        if (inner.id == "dmlh") content.openDmlTotalFrames = inner.data.U32LE();
      });
    }
  });
}

// Seconds of `length` units of `scale`/`rate` seconds each; 0 when the rate is unknown.
double StreamSeconds(double length, const StreamInfo& stream) {
  if (stream.rate == 0 || stream.scale == 0) return 0;
  return length * stream.scale / stream.rate;
}

std::string MillisecondsTextOfSeconds(double seconds) {
  if (!std::isfinite(seconds) || seconds <= 0) return {};
  return Decimal(std::round(seconds * 1000.0), 0);
}

// The frame count of the first video stream: OpenDML's total covers every RIFF part of a large
// file, the stream header only the first one in some writers' files.
std::uint32_t VideoFrames(const AviContent& content, const StreamInfo& stream, bool firstVideo) {
  return firstVideo ? std::max(stream.length, content.openDmlTotalFrames) : stream.length;
}

// Picture parameters from the codec's configuration in strf, else from the first chunk: for the
// start-code streams, whose parameter sets writers put after the header or in the first frame.
void ReportVideoCodec(const StreamInfo& stream, codec::Id format, VideoFields& video) {
  if (format == codec::Id::Mjpeg) {
    codec::VideoParameters parameters;
    if (codec::ReadMotionJpegFrame(stream.firstChunk, parameters))
      codec::ReportVideoParameters(parameters, video);
    return;
  }
  const std::optional<codec::StreamCodec> kind = codec::StreamCodecOf(format);
  if (!kind || !codec::UsesStartCodes(*kind)) return;
  codec::VideoParameters parameters;
  const Bytes extra = BitmapInfoExtra(stream.format);
  // Some writers store an avcC record rather than start-code-prefixed parameter sets.
  const bool read = kind == codec::StreamCodec::Avc && !extra.empty() && extra[0] == 1
                        ? codec::ReadAvcConfiguration(extra, parameters)
                        : codec::ReadVideoStream(*kind, extra, parameters);
  if (read || codec::ReadVideoStream(*kind, stream.firstChunk, parameters))
    codec::ReportVideoParameters(parameters, video);
}

// Audio parameters from the AudioSpecificConfig after the WAVEFORMATEX, or the first frame.
void ReportAudioCodec(const StreamInfo& stream, codec::Id format, AudioFields& audio) {
  codec::AudioParameters parameters;
  bool read = false;
  if (format == codec::Id::Aac) {
    const Bytes config = WaveFormatExtra(stream.format);
    read = !config.empty() && codec::ReadAudioSpecificConfig(config, parameters);
    if (!read) read = codec::ReadAdtsHeader(stream.firstChunk, parameters);
  } else if (format == codec::Id::Ac3) {
    read = codec::ReadAc3Frame(stream.firstChunk, parameters);
  } else if (format == codec::Id::Dts) {
    read = codec::ReadDtsFrame(stream.firstChunk, parameters);
  }
  // The bit rate stays the header's, which counts the bytes the file holds.
  parameters.bitRate = 0;
  if (read) codec::ReportAudioParameters(parameters, audio);
}

void ReportVideo(const AviContent& content, const StreamInfo& stream, bool firstVideo,
                 VideoFields& video) {
  const std::optional<BitmapInfo> bitmap = ParseBitmapInfo(stream.format);
  if (bitmap) {
    ReportBitmapInfo(*bitmap, video);
  } else {
    video.Set("Format", std::string(VideoFourCcFormat(stream.handler)));
    video.Set("CodecID", stream.handler);
  }
  // The main header's picture size where the stream format gives none.
  const std::uint64_t w =
      bitmap && bitmap->PictureWidth() != 0 ? bitmap->PictureWidth() : content.main.width;
  const std::uint64_t h =
      bitmap && bitmap->PictureHeight() != 0 ? bitmap->PictureHeight() : content.main.height;
  if (w != 0) video.Set("Width", std::to_string(w));
  if (h != 0) video.Set("Height", std::to_string(h));
  if (stream.aspectX != 0 && stream.aspectY != 0)
    video.Set("DisplayAspectRatio",
              Decimal(static_cast<double>(stream.aspectX) / stream.aspectY, 3));
  else if (w != 0 && h != 0)
    video.Set("DisplayAspectRatio", Decimal(static_cast<double>(w) / static_cast<double>(h), 3));

  if (stream.rate != 0 && stream.scale != 0)
    video.Set("FrameRate", Decimal(static_cast<double>(stream.rate) / stream.scale, 3));
  else if (content.main.microSecondsPerFrame != 0)
    video.Set("FrameRate", Decimal(1e6 / content.main.microSecondsPerFrame, 3));
  const std::uint32_t frames = VideoFrames(content, stream, firstVideo);
  if (frames != 0) video.Set("FrameCount", std::to_string(frames));
  video.Set("Duration", MillisecondsTextOfSeconds(StreamSeconds(frames, stream)));
  video.Set("Title", stream.name);
  const codec::Named format = bitmap ? BitmapInfoCodec(*bitmap) : VideoFourCcCodec(stream.handler);
  ReportVideoCodec(stream, format.id, video);
}

void ReportAudio(const StreamInfo& stream, AudioFields& audio) {
  if (const std::optional<WaveFormat> wave = ParseWaveFormat(stream.format)) {
    ReportWaveFormat(*wave, WaveFormatHolder::StreamHeader, audio);
    ReportAudioCodec(stream, WaveFormatTagName(wave->tag).codec, audio);
  }
  audio.Set("Duration", MillisecondsTextOfSeconds(StreamSeconds(stream.length, stream)));
  audio.Set("Title", stream.name);
}

// The camera's digitising time before INFO's creation date; the INFO software is the writing
// application too.
void ReportTags(const AviContent& content, GeneralFields& general) {
  general.Set("RecordedDate", content.digitisingDate);
  content.info.FillMissing(general);
  if (const std::string* software = content.info.Find("Encoder"))
    general.Set("WritingApplication", *software);
}

void Report(const AviContent& content, MediaReport& report) {
  GeneralFields& general = report.General();
  general.Set("Format", "AVI");
  if (content.openDml) general.Set("FormatProfile", "OpenDML");
  double seconds = 0;
  bool videoSeen = false;
  for (std::size_t index = 0; index < content.streams.size(); ++index) {
    const StreamInfo& stream = content.streams[index];
    if (stream.type == "vids") {
      VideoFields& video = report.Add<Kind::Video>();
      video.Set("ID", std::to_string(index));
      ReportVideo(content, stream, !videoSeen, video);
      // The file plays as long as its first video stream.
      if (!videoSeen) seconds = StreamSeconds(VideoFrames(content, stream, true), stream);
      videoSeen = true;
    } else if (stream.type == "auds") {
      AudioFields& audio = report.Add<Kind::Audio>();
      audio.Set("ID", std::to_string(index));
      ReportAudio(stream, audio);
      if (!videoSeen) seconds = std::max(seconds, StreamSeconds(stream.length, stream));
    }
  }
  if (seconds <= 0 && content.main.present)
    seconds = content.main.totalFrames * (content.main.microSecondsPerFrame / 1e6);
  general.Set("Duration", MillisecondsTextOfSeconds(seconds));
  ReportTags(content, general);
}

// The stream a movi chunk belongs to, from its two leading digits ("01wb"), or -1.
int ChunkStream(std::string_view id) {
  if (id.size() != 4 || id[0] < '0' || id[0] > '9' || id[1] < '0' || id[1] > '9') return -1;
  return (id[0] - '0') * 10 + (id[1] - '0');
}

// Keeps the start of each stream's first chunk, walking the chunk headers at the start of movi
// (and into the 'rec ' lists that group them) by their sizes.
void ReadFirstChunks(Source& source, std::uint64_t offset, std::uint64_t end, AviContent& content) {
  std::size_t missing = content.streams.size();
  if (missing == 0) return;
  WalkChunkRange(source, ChunkSizes::LittleEndian, offset, end, kMaxMoviChunksWalked,
                 [&](RiffChunk& chunk) {
                   if (chunk.id == "LIST") {  // a 'rec ' list: its chunks follow its type
                     chunk.EnterList();
                     return true;
                   }
                   const int index = ChunkStream(chunk.id);
                   if (index < 0 || static_cast<std::size_t>(index) >= content.streams.size())
                     return true;
                   StreamInfo& stream = content.streams[static_cast<std::size_t>(index)];
                   if (stream.firstChunk.empty() && chunk.size != 0) {
                     stream.firstChunk =
                         source.Read(chunk.body, static_cast<std::size_t>(std::min<std::uint64_t>(
                                                     chunk.size, codec::kMaxFirstFrameBytes)));
                     --missing;
                   }
                   return missing > 0;
                 });
}

Match Recognise(Bytes head) {
  return HasAt(head, 0, "RIFF") && HasAt(head, 8, "AVI ") ? Match::Certain : Match::None;
}

void Analyse(Source& source, MediaReport& report) {
  AviContent content;
  std::uint64_t moviStart = 0, moviEnd = 0;
  WalkRiffChunks(
      source, ChunkSizes::LittleEndian,
      [&](const RiffChunk& chunk) {
        if (chunk.id != "LIST") return true;
        const std::vector<std::uint8_t> typeBytes = source.Read(chunk.body, kRiffListTypeSize);
        ByteReader type(typeBytes);
        const std::string_view listType = type.Text(kRiffListTypeSize);
        if (type.Failed()) return false;
        const std::uint64_t listBody = chunk.body + kRiffListTypeSize;
        if (listType == "hdrl" && chunk.size >= kRiffListTypeSize) {
          const std::vector<std::uint8_t> list =
              source.Read(listBody, static_cast<std::size_t>(std::min<std::uint64_t>(
                                        chunk.size - kRiffListTypeSize, kMaxHeaderListRead)));
          ParseHeaderList(ByteReader(list), content);
        } else if (listType == "INFO") {
          ReadRiffInfoList(source, chunk.body, chunk.size, content.info);
        }
        if (listType == "movi" && moviStart == 0) {
          moviStart = listBody;
          moviEnd = chunk.body + std::min(chunk.size, chunk.available);
        }
        return true;
      },
      kMaxTopLevelChunks);
  if (moviStart != 0) ReadFirstChunks(source, moviStart, moviEnd, content);
  Report(content, report);
}

}  // namespace

extern const FormatParser kAviFormat{
    .name = "AVI", .recognise = Recognise, .analyse = Analyse, .signatureSize = 12};

}  // namespace vxa
