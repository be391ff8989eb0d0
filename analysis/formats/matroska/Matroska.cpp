// Matroska and WebM: the EBML header names the document type; the segment's level-1 elements
// (Info, Tracks, Tags, Chapters) are found by walking the segment up to the first cluster and by
// following the SeekHead to those written after the clusters. Of the clusters, only the first
// one's block headers are read, for the first frame of the tracks whose codec private data does
// not hold their parameters (AC-3, E-AC-3, DTS and MPEG audio have none; VP9 and MPEG video often
// have none; AV1's seldom holds the HDR metadata its first frame carries).
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "codecs/Av1.h"
#include "codecs/CodecFields.h"
#include "codecs/ElementaryStream.h"
#include "codecs/MpegAudioFrame.h"
#include "core/Catalogue.h"
#include "core/DateTime.h"
#include "core/Signature.h"
#include "formats/FormatParser.h"
#include "formats/matroska/MatroskaCodecs.h"
#include "formats/matroska/MatroskaEbml.h"
#include "formats/matroska/MatroskaSegment.h"
#include "metadata/MotionJpeg.h"

namespace vxa {

namespace {

using namespace vxa::ebml;
using namespace vxa::matroska;

// Largest level-1 element read: metadata, not media; a bigger one is read in part.
constexpr std::size_t kMaxElementRead = 256u << 10;
// Level-1 elements stepped over before the first cluster (Void, CRC-32, attachments...).
constexpr int kMaxTopLevelElements = 256;
// SeekHeads followed, the first one included: writers use one, sometimes a second at the end.
constexpr int kMaxSeekHeads = 4;
// SeekHead entries followed in all: a writer indexes a handful of elements (some add every
// cluster, which are not followed anyway).
constexpr std::size_t kMaxSeekEntries = 256;
// An element header is at most a 4-byte ID and an 8-byte size.
constexpr std::size_t kMaxHeaderLength = 12;
// Elements of the first cluster looked at for the tracks' first frames: a cluster of a few
// seconds holds some hundreds of blocks, and muxers begin every track in its first ones.
constexpr int kMaxClusterElements = 4096;
// A block's header before its frames: a track number of up to 8 bytes, the time and the flags.
constexpr std::size_t kMaxBlockHeader = 8 + 2 + 1;

struct SegmentContent {
  std::optional<SegmentInfo> info;
  std::vector<TrackEntry> tracks;
  bool tracksRead = false;
  std::vector<TagEntry> tags;
  std::optional<ChapterList> chapters;
  std::map<std::uint64_t, std::vector<std::uint8_t>> firstFrames;  // by track number
};

// Whether an AV1 track's codec private data (its configuration OBUs) and Colour element lack a
// mastering display or content light level, which encoders write as metadata OBUs in the first
// temporal unit, the first frame.
bool LacksHdrMetadata(const TrackEntry& track) {
  codec::VideoParameters video;
  ReadVideoCodecPrivate(codec::Id::Av1, track.codecPrivate, video);
  return !(video.mastering.present || track.colour.mastering.present) ||
         !(video.light.present || track.colour.light.present);
}

// The codec unit that reads a track's parameters from its first frame: for the codecs whose
// codec private data holds none (AC-3, E-AC-3, DTS), for those whose writers may leave it out
// (VP9, MPEG-1 and MPEG-2 video), and for AV1 whose HDR metadata it may lack.
std::optional<codec::StreamCodec> FrameCodec(const TrackEntry& track) {
  using codec::StreamCodec;
  if (track.framesEncoded) return std::nullopt;
  const auto unit = codec::StreamCodecOf(MatroskaCodecFormat(track.codecId, track.codecPrivate).id);
  if (!unit) return std::nullopt;
  switch (*unit) {
    case StreamCodec::Ac3:
    case StreamCodec::Dts:
      return unit;
    case StreamCodec::Av1:
      return LacksHdrMetadata(track) ? unit : std::nullopt;
    case StreamCodec::Vp9:
    case StreamCodec::MpegVideo:
      return track.codecPrivate.empty() ? unit : std::nullopt;
    default:
      return std::nullopt;
  }
}

// True for the tracks whose first frame is read: those FrameCodec names, MPEG audio, whose
// frame header tells its version, channel mode and bit rate, and Motion JPEG, whose JPEG frame
// header tells its chroma and bit depth.
bool WantsFirstFrame(const TrackEntry& track) {
  if (FrameCodec(track)) return true;
  const codec::Id id = MatroskaCodecFormat(track.codecId, track.codecPrivate).id;
  return !track.framesEncoded && (id == codec::Id::MpegAudio || id == codec::Id::Mjpeg);
}

// An EBML variable-length integer, its length marker removed (a block's track number, a size
// in EBML lacing).
std::uint64_t ReadVint(ByteReader& reader) {
  const std::uint8_t first = reader.U8();
  const int length = std::countl_zero(first) + 1;
  if (length > 8) {
    reader.Skip(reader.Remaining() + 1);  // no marker in the first byte: not an integer
    return 0;
  }
  std::uint64_t value = first & (0xFFu >> length);
  for (int i = 1; i < length; ++i) value = value << 8 | reader.U8();
  return value;
}

// The first frame of a block's data (`size` bytes in the file, `data` the first of them). Lacing
// puts several frames in one block, behind their count and sizes: Xiph lacing writes each size
// but the last as bytes of 255 and one below it, EBML lacing the first size and then the
// differences, fixed lacing none (the frames are alike).
Bytes FirstFrame(ByteReader& data, std::uint64_t size, unsigned lacing) {
  if (lacing == 0) return data.Rest();
  const std::size_t frames = std::size_t{data.U8()} + 1;
  std::uint64_t first = 0;
  if (lacing == 1) {
    for (std::size_t i = 0; i + 1 < frames && !data.Failed(); ++i) {
      std::uint64_t laced = 0;
      std::uint8_t byte = 0;
      do {
        byte = data.U8();
        laced += byte;
      } while (byte == 255 && !data.Failed());
      if (i == 0) first = laced;
    }
  } else if (lacing == 3) {
    first = ReadVint(data);
    for (std::size_t i = 1; i + 1 < frames && !data.Failed(); ++i) ReadVint(data);
  } else {
    if (size < data.Position()) return {};
    first = (size - data.Position()) / frames;
  }
  if (data.Failed()) return {};
  return data.Take(static_cast<std::size_t>(std::min<std::uint64_t>(first, data.Remaining())));
}

struct EbmlHeader {
  std::string docType = "matroska";  // the default when the header does not say
  std::uint64_t docTypeVersion = 0;
  std::uint64_t end = 0;  // file offset just past the header
};

bool ReadEbmlHeader(Bytes head, EbmlHeader& header) {
  ByteReader reader(head);
  ElementHeader element;
  if (!ReadElementHeader(reader, element) || element.id != kEbml || element.unknownSize)
    return false;
  const std::size_t remaining = reader.Remaining();
  ByteReader payload = reader.Sub(std::min<std::uint64_t>(element.size, remaining));
  ForEachChild(payload, [&](std::uint32_t id, ByteReader value) {
    if (id == kDocType) {
      const std::string docType = Text(value);
      if (!docType.empty()) header.docType = docType;
    } else if (id == kDocTypeVersion) {
      header.docTypeVersion = Unsigned(value);
    }
  });
  header.end = element.headerLength + element.size;
  return true;
}

// Reads the header of the element at `offset`; false when there is none to read.
bool ElementAt(Source& source, std::uint64_t offset, ElementHeader& header) {
  const std::vector<std::uint8_t> bytes = source.Read(offset, kMaxHeaderLength);
  ByteReader reader(bytes);
  return ReadElementHeader(reader, header);
}

class SegmentReader {
 public:
  SegmentReader(Source& source, std::uint64_t dataStart, std::uint64_t end)
      : source_(source), dataStart_(dataStart), end_(end) {}

  SegmentContent Read() {
    WalkToFirstCluster();
    FollowSeekHeads();
    ReadFirstFrames();
    return std::move(content_);
  }

 private:
  // The payload of a level-1 element, up to kMaxElementRead and the end of the segment.
  std::vector<std::uint8_t> Payload(std::uint64_t offset, const ElementHeader& header) {
    const std::uint64_t start = offset + header.headerLength;
    if (start >= end_) return {};
    std::uint64_t length = end_ - start;
    if (!header.unknownSize) length = std::min(length, header.size);
    return source_.Read(start,
                        static_cast<std::size_t>(std::min<std::uint64_t>(length, kMaxElementRead)));
  }

  // Reads the element if it is one the report needs and it was not read yet.
  void Visit(std::uint64_t offset, const ElementHeader& header) {
    if (!visited_.insert(offset).second) return;
    switch (header.id) {
      case kInfo:
        if (!content_.info) content_.info = ParseInfo(Payload(offset, header));
        break;
      case kTracks:
        if (!content_.tracksRead) {
          content_.tracksRead = true;
          ParseTracks(Payload(offset, header), content_.tracks);
        }
        break;
      case kTags:
        ParseTags(Payload(offset, header), content_.tags);
        break;
      case kChapters:
        if (!content_.chapters)
          content_.chapters = ParseChapters(Payload(offset, header), kMaxListedEntries);
        break;
      case kSeekHead:
        if (seekHeadsRead_ < kMaxSeekHeads) {
          ++seekHeadsRead_;
          for (const SeekEntry& entry : ParseSeekHead(Payload(offset, header)))
            if (IsFollowed(entry.id) && seekEntries_.size() < kMaxSeekEntries)
              seekEntries_.push_back(entry);
        }
        break;
      default:
        break;
    }
  }

  static bool IsFollowed(std::uint32_t id) {
    return id == kInfo || id == kTracks || id == kTags || id == kChapters || id == kSeekHead;
  }

  void WalkToFirstCluster() {
    std::uint64_t offset = dataStart_;
    for (int step = 0; step < kMaxTopLevelElements && offset < end_; ++step) {
      ElementHeader header;
      if (!ElementAt(source_, offset, header)) return;
      if (header.id == kCluster) {
        firstCluster_ = offset;
        return;
      }
      Visit(offset, header);
      // After an element of unknown size the next one cannot be located without scanning.
      if (header.unknownSize) return;
      const std::uint64_t start = offset + header.headerLength;
      if (end_ - offset < header.headerLength || end_ - start < header.size) return;
      offset = start + header.size;
    }
  }

  void FollowSeekHeads() {
    // The list grows while SeekHeads that point to further SeekHeads are read; those are capped.
    for (std::size_t i = 0; i < seekEntries_.size(); ++i) {
      const SeekEntry entry = seekEntries_[i];
      if (end_ - dataStart_ <= entry.position) continue;
      const std::uint64_t offset = dataStart_ + entry.position;
      if (visited_.count(offset) != 0) continue;
      ElementHeader header;
      // The element found there must be the one announced.
      if (ElementAt(source_, offset, header) && header.id == entry.id) Visit(offset, header);
    }
  }

  // The first frame of each track that WantsFirstFrame names, from the blocks of the first cluster,
  // until each of them has one. A cluster of unknown size ends where a level-1 element begins.
  void ReadFirstFrames() {
    std::set<std::uint64_t> wanted;
    for (const TrackEntry& track : content_.tracks)
      if (track.number != 0 && WantsFirstFrame(track)) wanted.insert(track.number);
    ElementHeader cluster;
    if (wanted.empty() || !firstCluster_ || !ElementAt(source_, *firstCluster_, cluster)) return;
    std::uint64_t offset = *firstCluster_ + cluster.headerLength;
    std::uint64_t end = end_;
    if (!cluster.unknownSize && offset <= end_ && cluster.size < end_ - offset)
      end = offset + cluster.size;
    for (int step = 0; step < kMaxClusterElements && !wanted.empty() && offset < end; ++step) {
      ElementHeader child;
      if (!ElementAt(source_, offset, child) || child.unknownSize || IsLevelOne(child.id)) return;
      const std::uint64_t start = offset + child.headerLength;
      if (start > end) return;
      const std::uint64_t size = std::min(child.size, end - start);
      if (child.id == kSimpleBlock) TakeFrame(start, size, wanted);
      if (child.id == kBlockGroup) TakeGroupFrame(start, size, wanted);
      offset = start + size;
    }
  }

  static bool IsLevelOne(std::uint32_t id) {
    return id == kCluster || id == kCues || id == kTags || id == kChapters || id == kInfo ||
           id == kTracks || id == kSeekHead || id == kAttachments;
  }

  // A BlockGroup's Block, among its first children (references and durations follow it).
  void TakeGroupFrame(std::uint64_t start, std::uint64_t size, std::set<std::uint64_t>& wanted) {
    constexpr int kMaxGroupChildren = 8;
    std::uint64_t offset = start;
    const std::uint64_t end = start + size;
    for (int step = 0; step < kMaxGroupChildren && offset < end; ++step) {
      ElementHeader child;
      if (!ElementAt(source_, offset, child) || child.unknownSize) return;
      const std::uint64_t childStart = offset + child.headerLength;
      if (childStart > end) return;
      const std::uint64_t childSize = std::min(child.size, end - childStart);
      if (child.id == kBlock) return TakeFrame(childStart, childSize, wanted);
      offset = childStart + childSize;
    }
  }

  // The block's first frame, kept when its track is one still wanted.
  void TakeFrame(std::uint64_t start, std::uint64_t size, std::set<std::uint64_t>& wanted) {
    const std::vector<std::uint8_t> bytes =
        source_.Read(start, static_cast<std::size_t>(std::min<std::uint64_t>(
                                size, kMaxBlockHeader + codec::kMaxFirstFrameBytes)));
    ByteReader block(bytes);
    const std::uint64_t number = ReadVint(block);
    block.Skip(2);  // time, relative to the cluster's
    const unsigned lacing = block.U8() >> 1 & 0x3;
    if (block.Failed() || wanted.count(number) == 0) return;
    const auto track =
        std::find_if(content_.tracks.begin(), content_.tracks.end(),
                     [&](const TrackEntry& entry) { return entry.number == number; });
    const Bytes frame = FirstFrame(block, size, lacing);
    if (track == content_.tracks.end() || frame.empty()) return;
    std::vector<std::uint8_t> whole = track->strippedHeader;
    whole.insert(whole.end(), frame.begin(), frame.end());
    content_.firstFrames[number] = std::move(whole);
    wanted.erase(number);
  }

  Source& source_;
  std::uint64_t dataStart_;
  std::uint64_t end_;
  std::optional<std::uint64_t> firstCluster_;
  SegmentContent content_;
  std::set<std::uint64_t> visited_;
  std::vector<SeekEntry> seekEntries_;
  int seekHeadsRead_ = 0;
};

std::string AsciiUpper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::string RoundedMillisecondsText(double ms) {
  if (!std::isfinite(ms) || ms < 0 || ms > 1e15) return {};
  return Decimal(std::round(ms), 0);
}

// A statistics tag's "HH:MM:SS.nnnnnnnnn" as milliseconds, or "" when it does not read as one.
std::string TagDurationMs(const std::string& text) {
  unsigned hours = 0, minutes = 0;
  double seconds = 0;
  if (std::sscanf(text.c_str(), "%u:%u:%lf", &hours, &minutes, &seconds) != 3) return {};
  if (minutes >= 60 || seconds < 0 || seconds >= 60) return {};
  return RoundedMillisecondsText((hours * 3600.0 + minutes * 60.0 + seconds) * 1000.0);
}

// Digits only: statistics tags hold plain decimal numbers.
std::string Digits(const std::string& text) {
  if (text.empty() || text.size() > 20) return {};
  for (const char c : text)
    if (c < '0' || c > '9') return {};
  return text;
}

// A stream of one kind, or of one among several (a track's).
template <typename Stream>
void SetIfAbsent(Stream&& fields, typename std::remove_cvref_t<Stream>::Name name,
                 const std::string& value) {
  if (!fields.Has(name)) fields.Set(name, value);
}

void ReportGeneralTags(const std::vector<TagEntry>& tags, GeneralFields& general) {
  for (const TagEntry& tag : tags) {
    if (!tag.global) continue;
    const std::string name = AsciiUpper(tag.name);
    if (name == "TITLE")
      SetIfAbsent(general, "Title", tag.value);
    else if (name == "ARTIST")
      SetIfAbsent(general, "Performer", tag.value);
    else if (name == "ALBUM")
      SetIfAbsent(general, "Album", tag.value);
    else if (name == "DATE_RELEASED" || name == "DATE_RECORDED" || name == "DATE")
      SetIfAbsent(general, "RecordedDate", tag.value);
    else if (name == "COMMENT")
      SetIfAbsent(general, "Comment", tag.value);
    else if (name == "GENRE")
      SetIfAbsent(general, "Genre", tag.value);
    else if (name == "ENCODER")
      SetIfAbsent(general, "Encoder", tag.value);
    else if (name == "PART_NUMBER" || name == "TRACK")
      SetIfAbsent(general, "Track", tag.value);
  }
}

// Statistics tags that muxers write per track: play time, bit rate, frame count.
void ReportTrackTags(const std::vector<TagEntry>& tags, const TrackEntry& track,
                     StreamOf<Kind::Video, Kind::Audio, Kind::Text> fields) {
  if (track.uid == 0) return;
  for (const TagEntry& tag : tags) {
    if (std::find(tag.trackUids.begin(), tag.trackUids.end(), track.uid) == tag.trackUids.end())
      continue;
    const std::string name = AsciiUpper(tag.name);
    if (name == "DURATION")
      SetIfAbsent(fields, "Duration", TagDurationMs(tag.value));
    else if (name == "BPS")
      SetIfAbsent(fields.Among<Kind::Video, Kind::Audio>(), "BitRate", Digits(tag.value));
    else if (VideoFields* video = fields.As<Kind::Video>(); name == "NUMBER_OF_FRAMES" && video)
      SetIfAbsent(*video, "FrameCount", Digits(tag.value));
  }
}

void ReportVideo(const TrackEntry& track, VideoFields& video) {
  if (track.pixelWidth) video.Set("Width", std::to_string(*track.pixelWidth));
  if (track.pixelHeight) video.Set("Height", std::to_string(*track.pixelHeight));
  // Display sizes in pixels are shown; other units (cm, inches, a bare ratio) only give the ratio.
  if (track.displayUnit == 0) {
    if (track.displayWidth) video.Set("DisplayWidth", std::to_string(*track.displayWidth));
    if (track.displayHeight) video.Set("DisplayHeight", std::to_string(*track.displayHeight));
  }
  double ratio = 0;
  if (track.displayUnit <= 3 && track.displayWidth.value_or(0) != 0 &&
      track.displayHeight.value_or(0) != 0)
    ratio = static_cast<double>(*track.displayWidth) / static_cast<double>(*track.displayHeight);
  else if (track.pixelWidth.value_or(0) != 0 && track.pixelHeight.value_or(0) != 0)
    ratio = static_cast<double>(*track.pixelWidth) / static_cast<double>(*track.pixelHeight);
  if (ratio > 0) video.Set("DisplayAspectRatio", Decimal(ratio, 3));
  if (track.defaultDuration != 0)
    video.Set("FrameRate", Decimal(1e9 / static_cast<double>(track.defaultDuration), 3));
  if (track.bitsPerChannel.value_or(0) != 0)
    video.Set("BitDepth", std::to_string(*track.bitsPerChannel));
}

void ReportAudio(const TrackEntry& track, const MatroskaCodec& codec, AudioFields& audio) {
  if (track.channels.value_or(0) != 0) audio.Set("Channels", std::to_string(*track.channels));
  // The output rate is the one heard (it doubles the coded rate of HE-AAC).
  const double rate = track.outputSamplingFrequency.value_or(track.samplingFrequency.value_or(0));
  if (std::isfinite(rate) && rate >= 1 && rate < 1e9)
    audio.Set("SamplingRate", Decimal(std::round(rate), 0));
  // Muxers store the decoder's sample size for lossy codecs too; it describes the coding only
  // for lossless ones.
  if (codec.lossless && track.bitDepth.value_or(0) != 0)
    audio.Set("BitDepth", std::to_string(*track.bitDepth));
  // PCM's rate is that of its samples.
  if (codec.id == codec::Id::Pcm && std::isfinite(rate) && rate >= 1 && rate < 1e9 &&
      track.channels.value_or(0) != 0 && track.bitDepth.value_or(0) != 0) {
    const double bits = std::round(rate) * static_cast<double>(*track.channels) *
                        static_cast<double>(*track.bitDepth);
    if (bits < 1e15) audio.Set("BitRate", Decimal(bits, 0));
  }
}

// The track's Colour element, where it states a value, over what the codec private data said.
void ApplyColour(const codec::VideoParameters& declared, codec::VideoParameters& video) {
  constexpr std::uint8_t kUnspecified = 2;
  const codec::ColourDescription& colour = declared.colour;
  if (colour.primaries != kUnspecified) video.colour.primaries = colour.primaries;
  if (colour.transfer != kUnspecified) video.colour.transfer = colour.transfer;
  if (colour.matrix != kUnspecified) video.colour.matrix = colour.matrix;
  if (colour.fullRange) video.colour.fullRange = colour.fullRange;
  if (declared.mastering.present) video.mastering = declared.mastering;
  if (declared.light.present) video.light = declared.light;
}

// The language as stored; a track that names none is English, as the format defines.
std::string TrackLanguage(const TrackEntry& track) {
  if (!track.languageBcp47.empty()) return track.languageBcp47;
  if (!track.language.empty()) return track.language;
  return "eng";
}

void ReportTrack(const TrackEntry& track, const SegmentContent& content, MediaReport& report) {
  Kind kind;
  switch (track.type) {
    case 1:
      kind = Kind::Video;
      break;
    case 2:
      kind = Kind::Audio;
      break;
    case 17:
      kind = Kind::Text;
      break;
    default:
      return;  // logos, buttons, control and metadata tracks are not streams one plays
  }
  const auto fields = report.Add<Kind::Video, Kind::Audio, Kind::Text>(kind);
  const MatroskaCodec codec = MatroskaCodecFormat(track.codecId, track.codecPrivate);
  if (track.number != 0) fields.Set("ID", std::to_string(track.number));
  fields.Set("Format", std::string(codec.format));
  fields.Set("CodecID", track.codecId);
  fields.Among<Kind::Video, Kind::Audio>().Set("FormatProfile", std::string(codec.profile));
  // The track's first frame, read where its codec private data cannot tell.
  const auto frame = content.firstFrames.find(track.number);
  const std::optional<codec::StreamCodec> frameCodec = FrameCodec(track);
  const bool fromFrame = frameCodec && frame != content.firstFrames.end();
  if (VideoFields* videoStream = fields.As<Kind::Video>()) {
    ReportVideo(track, *videoStream);
    codec::VideoParameters video;
    if (!ReadVideoCodecPrivate(codec.id, track.codecPrivate, video) && fromFrame &&
        codec::IsVideo(*frameCodec))
      codec::ReadVideoStream(*frameCodec, frame->second, video);
    if (codec.id == codec::Id::Mjpeg && frame != content.firstFrames.end())
      codec::ReadMotionJpegFrame(frame->second, video);
    ApplyColour(track.colour, video);
    if (fromFrame && frameCodec == codec::StreamCodec::Av1)
      codec::ReadAv1HdrMetadata(frame->second, video);
    codec::ReportVideoParameters(video, *videoStream);
  }
  if (AudioFields* audioStream = fields.As<Kind::Audio>()) {
    ReportAudio(track, codec, *audioStream);
    codec::AudioParameters audio;
    if (ReadAudioCodecPrivate(track.codecId, track.codecPrivate, audio) ||
        (fromFrame && !codec::IsVideo(*frameCodec) &&
         codec::ReadAudioStream(*frameCodec, frame->second, audio)))
      codec::ReportAudioParameters(audio, *audioStream);
    // MPEG audio's first frame: its header, and the stream's average rate where a VBR header
    // follows it.
    codec::AudioParameters mpeg;
    if (codec.id == codec::Id::MpegAudio && frame != content.firstFrames.end() &&
        codec::ReadMpegAudioFrame(frame->second, mpeg))
      codec::ReportAudioParameters(mpeg, *audioStream);
  }
  const std::vector<TagEntry>& tags = content.tags;
  ReportTrackTags(tags, track, fields);
  fields.Set("Language", TrackLanguage(track));
  fields.Set("Title", track.name);
  fields.Set("Default", track.flagDefault ? "Yes" : "No");
  fields.Set("Forced", track.flagForced ? "Yes" : "No");
}

void ReportChapters(const ChapterList& chapters, MediaReport& report) {
  if (chapters.count == 0) return;
  ChaptersFields& list = report.Add<Kind::Chapters>();
  list.Set("EntryCount", std::to_string(chapters.count));
  for (std::size_t i = 0; i < chapters.listed.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    SetEntry(list, number, ClockText(chapters.listed[i].startNs / 1000000),
             chapters.listed[i].title);
  }
}

void Report(const EbmlHeader& header, const SegmentContent& content, MediaReport& report) {
  GeneralFields& general = report.General();
  general.Set("Format", header.docType == "webm" ? "WebM" : "Matroska");
  general.Set("CodecID", header.docType);
  if (header.docTypeVersion != 0)
    general.Set("FormatVersion", "Version " + std::to_string(header.docTypeVersion));
  if (content.info) {
    const SegmentInfo& info = *content.info;
    if (info.duration)
      general.Set("Duration", RoundedMillisecondsText(
                                  *info.duration * static_cast<double>(info.timestampScale) / 1e6));
    general.Set("Title", info.title);
    general.Set("Encoder", info.writingApp.empty() ? info.muxingApp : info.writingApp);
    general.Set("WritingApplication", info.writingApp);
    general.Set("WritingLibrary", info.muxingApp);
    // Whole seconds, rounded down (towards the past for dates before 2001).
    if (info.dateUtc) {
      const std::int64_t ns = *info.dateUtc;
      const std::int64_t seconds = ns / 1000000000 - (ns % 1000000000 < 0 ? 1 : 0);
      general.Set("EncodedDate", UtcText(seconds + kSeconds1970To2001));
    }
  }
  ReportGeneralTags(content.tags, general);
  for (const TrackEntry& track : content.tracks) ReportTrack(track, content, report);
  if (content.chapters) ReportChapters(*content.chapters, report);
}

Match Recognise(Bytes head) {
  return HasAt(head, 0, "\x1A\x45\xDF\xA3") ? Match::Certain : Match::None;
}

void Analyse(Source& source, MediaReport& report) {
  EbmlHeader header;
  // The EBML header takes a few dozen bytes: the first page holds it; the segment's elements are
  // read where they lie.
  if (!ReadEbmlHeader(source.Prefix(kHeadPageSize), header)) return;
  SegmentContent content;
  ElementHeader segment;
  // The segment follows the EBML header; without it only the header's fields are known.
  if (header.end < source.Size() && ElementAt(source, header.end, segment) &&
      segment.id == kSegment && segment.headerLength < source.Size() - header.end) {
    const std::uint64_t dataStart = header.end + segment.headerLength;
    std::uint64_t end = source.Size();
    // A live stream's segment has an unknown size; a cut file's claims more than is there.
    if (!segment.unknownSize && segment.size < end - dataStart) end = dataStart + segment.size;
    content = SegmentReader(source, dataStart, end).Read();
  }
  Report(header, content, report);
}

}  // namespace

extern const FormatParser kMatroskaFormat{
    .name = "Matroska", .recognise = Recognise, .analyse = Analyse, .signatureSize = 4};

}  // namespace vxa
