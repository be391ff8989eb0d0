// Raw elementary stream files: AAC in ADTS, AC-3, E-AC-3 and DTS sync frames (after any ID3v2
// tags, as streaming recorders and HLS packed audio write them), MPEG-1 and MPEG-2 video (as DVD
// authoring tools demux it), and H.264 and HEVC Annex B byte streams. Recognised by their syntax,
// never by the file name: audio by a run of well-formed sync frames, each where the one before
// says it ends; video by a start code at the beginning and a sequence header or parameter set
// that its codec unit reads. The codec units read the parameters; audio frames are walked from
// the start for the duration, video has none that its structure gives cheaply.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "codecs/CodecFields.h"
#include "codecs/ElementaryStream.h"
#include "codecs/VideoSniffer.h"
#include "core/Signature.h"
#include "formats/FormatParser.h"
#include "metadata/AudioTags.h"
#include "metadata/AudioTiming.h"
#include "metadata/Id3.h"
#include "metadata/LeadingTags.h"

namespace vxa {

namespace {

using codec::AudioFrame;
using codec::StreamCodec;

// Frames in a row, each well formed and where the one before ends, that make an audio stream: a
// sync word in other data passes one such check now and then, four in a row practically never.
constexpr std::size_t kConfirmingFrames = 4;
// A file that ends (within its head) after fewer frames than that still needs this many.
constexpr std::size_t kMinFramesToEnd = 2;
// The smallest frame walked: an ADTS header alone. A shorter "frame" is no frame.
constexpr std::size_t kMinFrameSize = 7;
// The longest sync frame header read (a DTS core header).
constexpr std::size_t kMaxHeaderBytes = 16;
// Audio walked frame by frame from its start: all of a file up to this size (about four minutes
// of AAC at 128 kbit/s), for its exact duration; the first this many bytes of a longer one, for
// the rate that a constant-rate stream keeps to its end.
constexpr std::uint64_t kMaxWalkedBytes = 4u << 20;
// Bytes read at a time by the walk, and the part of them a frame may reach into: the largest
// sync frame (a DTS core of 16 KiB with an extension substream after it) and the next header.
constexpr std::size_t kWalkBlock = 128u << 10;
constexpr std::size_t kWalkLookahead = 48u << 10;

constexpr StreamCodec kAudioCodecs[] = {StreamCodec::AacAdts, StreamCodec::Ac3, StreamCodec::Dts};

// The start code of an MPEG-1 or MPEG-2 video sequence header (00 00 01 B3), which a raw stream
// starts with; a program stream starts with a pack (00 00 01 BA) instead.
constexpr std::uint8_t kMpegSequenceHeader = 0xB3;

struct Detected {
  StreamCodec codec;
  std::size_t offset = 0;  // where the stream starts in the bytes looked at: its first start code
  codec::VideoParameters video;  // a video stream's, as its recognition read them
};

// The frame at `at` of `data`, when one starts there and is not cut short before its next header
// could be read.
std::optional<AudioFrame> FrameAt(StreamCodec codec, Bytes data, std::size_t at) {
  if (at >= data.size()) return std::nullopt;
  AudioFrame frame;
  if (!codec::ReadAudioFrame(codec, data.subspan(at), frame) || frame.size < kMinFrameSize ||
      frame.samplingRate == 0)
    return std::nullopt;
  return frame;
}

// True when the frames from `offset` on chain, with one sampling rate, for kConfirmingFrames, or
// for at least kMinFramesToEnd to the end of `head` (the end of a short file, or of a head that
// a few large frames fill).
bool FramesChain(StreamCodec codec, Bytes head, std::size_t offset, bool wholeFile) {
  std::size_t frames = 0;
  std::uint32_t rate = 0;
  std::size_t at = offset;
  while (frames < kConfirmingFrames) {
    // The end of the file, or a header the head holds only part of.
    if (wholeFile ? at == head.size() : head.size() - at < kMaxHeaderBytes)
      return frames >= kMinFramesToEnd;
    const auto frame = FrameAt(codec, head, at);
    if (!frame || (rate != 0 && frame->samplingRate != rate)) return false;
    rate = frame->samplingRate;
    // A frame cut by the end of the head: the frames before it decide.
    if (head.size() - at < frame->size) return frames >= kMinFramesToEnd;
    ++frames;
    at += frame->size;
  }
  return true;
}

// The video stream that starts the file (after any zero bytes, a start code): MPEG-1 or MPEG-2
// video by its sequence header, H.264 or HEVC by the header of its first NAL unit; each confirmed
// by its codec unit reading the sequence header or parameter set that follows.
std::optional<Detected> DetectVideo(Bytes head) {
  std::size_t zeros = 0;
  while (zeros < head.size() && head[zeros] == 0) ++zeros;
  if (zeros < 2 || head.size() - zeros < 3 || head[zeros] != 0x01) return std::nullopt;
  const std::size_t start = zeros - 2;  // at the three-byte start code
  const Bytes stream = head.subspan(start);
  StreamCodec codec;
  switch (codec::SniffVideo(stream)) {
    case codec::Id::MpegVideo:
      // A raw stream starts with its sequence header; other MPEG video codes first are a cut
      // stream or a program stream's video.
      if (head[zeros + 1] != kMpegSequenceHeader) return std::nullopt;
      codec = StreamCodec::MpegVideo;
      break;
    case codec::Id::Avc:
      codec = StreamCodec::Avc;
      break;
    case codec::Id::Hevc:
      codec = StreamCodec::Hevc;
      break;
    default:
      return std::nullopt;
  }
  // The parameters read here are the ones reported: the stream is parsed once.
  Detected detected{codec, start, {}};
  if (!codec::ReadVideoStream(codec, stream, detected.video)) return std::nullopt;
  return detected;
}

// The stream that `bytes` start with: the head, or as many bytes after the file's ID3v2 tags.
std::optional<Detected> Detect(Bytes bytes) {
  // The bytes run to the end of the file when they are fewer than a head.
  const bool wholeFile = bytes.size() < kHeadSize;
  for (const StreamCodec codec : kAudioCodecs)
    if (FramesChain(codec, bytes, 0, wholeFile)) return Detected{codec, 0, {}};
  return DetectVideo(bytes);
}

// Shown the bytes after any ID3v2 tags (the parser is declared to follow them).
Match Recognise(Bytes bytes) { return Detect(bytes) ? Match::Structural : Match::None; }

// What walking the audio frames from the start found.
struct Walk {
  std::uint64_t bytes = 0;    // of the whole frames walked
  std::uint64_t samples = 0;  // per channel
  std::uint32_t samplingRate = 0;
  bool constantRate = true;
  bool reachedEnd = false;  // the frames run to the end of the audio (the last one maybe cut)
};

// The frame headers are read in place from the head while the walk is within it (a short stream
// in a long file, a zero-filled rest of the head, cost no copy), then from blocks read after it.
Walk WalkFrames(Source& source, StreamCodec codec, std::uint64_t start, std::uint64_t end) {
  Walk walk;
  const Bytes head = source.Head();
  const std::uint64_t headEnd = std::min<std::uint64_t>(head.size(), end);
  std::vector<std::uint8_t> block;
  std::uint64_t blockStart = start;
  std::uint64_t at = start;
  while (at < end && at - start < kMaxWalkedBytes) {
    // In the head while it holds the frame and the header after it, or runs to the end.
    const bool inHead = at < headEnd && (headEnd == end || headEnd - at >= kWalkLookahead);
    if (!inHead) {
      // The block holds the frame and the header after it, or runs to the end of the audio; the
      // bytes before the frame are dropped and those after it kept, so each byte is read once.
      const std::uint64_t blockEnd = blockStart + block.size();
      if (blockEnd < end && (at < blockStart || at >= blockEnd || blockEnd - at < kWalkLookahead)) {
        if (at < blockStart || at >= blockEnd) {
          block.clear();
        } else {
          block.erase(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(at - blockStart));
        }
        blockStart = at;
        // The rest of the head is taken first, so a stream that ends within it reads no more.
        const std::uint64_t from = blockStart + block.size();
        const std::uint64_t want =
            from + kWalkLookahead < head.size() ? head.size() - from : kWalkBlock;
        const std::vector<std::uint8_t> more =
            source.Read(from, static_cast<std::size_t>(std::min<std::uint64_t>(want, end - from)));
        if (more.empty()) break;
        block.insert(block.end(), more.begin(), more.end());
      }
    }
    const Bytes data = inHead ? head.first(static_cast<std::size_t>(headEnd)) : Bytes(block);
    const std::uint64_t dataStart = inHead ? 0 : blockStart;
    const auto frame = FrameAt(codec, data, static_cast<std::size_t>(at - dataStart));
    if (!frame || (walk.samplingRate != 0 && frame->samplingRate != walk.samplingRate)) break;
    walk.samplingRate = frame->samplingRate;
    walk.constantRate &= frame->constantRate;
    if (end - at < frame->size) {  // cut by the end of the file: not counted, but the end
      walk.reachedEnd = true;
      break;
    }
    walk.bytes += frame->size;
    walk.samples += frame->samples;
    at += frame->size;
  }
  walk.reachedEnd |= at >= end;
  return walk;
}

// Where the audio ends: before an ID3v1 tag at the end of the file.
std::uint64_t ReadTrailingTag(Source& source, std::uint64_t start, AudioTags& tags) {
  const std::uint64_t size = source.Size();
  if (size - start < kId3v1Size) return size;
  const std::vector<std::uint8_t> tail = source.Read(size - kId3v1Size, kId3v1Size);
  return ReadId3v1(tail, tags) ? size - kId3v1Size : size;
}

std::string CarriedFormat(StreamCodec unit) {
  switch (unit) {
    case StreamCodec::AacAdts:
      return std::string(codec::Name(codec::Id::Aac));
    case StreamCodec::Ac3:
      return std::string(codec::Name(codec::Id::Ac3));  // the codec unit names E-AC-3 frames
    case StreamCodec::Dts:
      return std::string(codec::Name(codec::Id::Dts));
    case StreamCodec::Avc:
      return std::string(codec::Name(codec::Id::Avc));
    case StreamCodec::Hevc:
      return std::string(codec::Name(codec::Id::Hevc));
    case StreamCodec::MpegVideo:
      return std::string(codec::Name(codec::Id::MpegVideo));
    default:
      return {};
  }
}

// The general stream's format: ADTS names its framing, AC-3 and DTS streams the format their
// codec unit found (E-AC-3 frames), a video stream its coding.
std::string GeneralFormat(StreamCodec codec, const StreamFields& stream) {
  if (codec == StreamCodec::AacAdts) return "ADTS";
  if (codec::IsVideo(codec)) return CarriedFormat(codec);
  const std::string* format = stream.Find("Format");
  return format != nullptr ? *format : std::string();
}

// The duration the walk allows: every frame counted, or a constant rate carried to the end of the
// audio (a frame cut by the end counted by its bytes).
double AudioSeconds(const Walk& walk, std::uint64_t audioBytes) {
  if (walk.samplingRate == 0 || walk.samples == 0) return 0;
  const double rate = walk.samplingRate;
  if (walk.constantRate)
    return static_cast<double>(audioBytes) * static_cast<double>(walk.samples) /
           static_cast<double>(walk.bytes) / rate;
  return walk.reachedEnd ? static_cast<double>(walk.samples) / rate : 0;
}

// The audio stream that starts at `start` of the file with the bytes `first`.
void ReportAudio(Source& source, StreamCodec codec, std::uint64_t start, Bytes first,
                 MediaReport& report) {
  GeneralFields& general = report.General();
  std::vector<AudioTags> leadingTags;
  for (std::uint64_t at = 0; at < start;) {
    AudioTags tags;
    const std::uint64_t size = ReadId3v2(source, at, start - at, tags);
    if (size == 0) break;
    leadingTags.push_back(std::move(tags));
    at += size;
  }
  AudioTags trailingTag;
  const std::uint64_t end = ReadTrailingTag(source, start, trailingTag);
  for (const AudioTags& tags : leadingTags) tags.FillMissing(general);
  trailingTag.FillMissing(general);

  AudioFields& audio = report.Add<Kind::Audio>();
  audio.Set("Format", CarriedFormat(codec));
  if (codec == StreamCodec::AacAdts) audio.Set("MuxingMode", "ADTS");
  codec::ReportElementaryStream(
      codec,
      first.first(static_cast<std::size_t>(std::min<std::uint64_t>(first.size(), end - start))),
      audio);
  general.Set("Format", GeneralFormat(codec, audio));

  const Walk walk = WalkFrames(source, codec, start, end);
  const double seconds = AudioSeconds(walk, end - start);
  audio.Set("BitRateMode", walk.constantRate ? "Constant" : "Variable");
  if (!audio.Has("BitRate") && seconds > 0 && walk.bytes > 0)
    audio.Set("BitRate", BitRateText(static_cast<double>(end - start), seconds));
  SetStreamDuration(audio, seconds);
  SetFileDuration(general, seconds, source.Size());
}

// The video stream that recognition found, with the parameters it read.
void ReportVideo(const Detected& detected, MediaReport& report) {
  GeneralFields& general = report.General();
  VideoFields& fields = report.Add<Kind::Video>();
  fields.Set("Format", CarriedFormat(detected.codec));
  general.Set("Format", GeneralFormat(detected.codec, fields));
  codec::ReportVideoParameters(detected.video, fields);
  if (detected.video.mpegVersion != 0)
    general.Set("FormatVersion", "Version " + std::to_string(detected.video.mpegVersion));
}

void Analyse(Source& source, MediaReport& report) {
  // The stream follows any ID3v2 tags, which cover art may make far larger than the head.
  const std::uint64_t tags = LeadingTagsSize(source);
  std::vector<std::uint8_t> afterTags;
  if (tags != 0) afterTags = source.Read(tags, kHeadSize);
  const Bytes bytes = tags != 0 ? Bytes(afterTags) : source.Head();
  const auto detected = Detect(bytes);
  if (!detected) return;
  if (codec::IsVideo(detected->codec))
    ReportVideo(*detected, report);
  else
    ReportAudio(source, detected->codec, tags + detected->offset, bytes.subspan(detected->offset),
                report);
}

}  // namespace

extern const FormatParser kRawStreamFormat{.name = "Elementary Stream",
                                           .recognise = Recognise,
                                           .analyse = Analyse,
                                           .signatureSize = 0,
                                           .followsLeadingTags = true,
                                           .strongest = Match::Structural};

}  // namespace vxa
