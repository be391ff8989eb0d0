// MPEG audio elementary streams (MP3, MP2, MP1): ID3v2 tags at the start, the first frame and
// its VBR header, ID3v1 and APEv2 tags at the end.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "codecs/CodecFields.h"
#include "codecs/CodecId.h"
#include "codecs/MpegAudioFrame.h"
#include "core/Signature.h"
#include "formats/FormatParser.h"
#include "metadata/ApeTag.h"
#include "metadata/AudioTiming.h"
#include "metadata/Id3.h"

namespace vxa {

namespace {

using codec::kMpegHeaderSize;
using codec::kMpegMaxFrameLength;
using codec::MpegFrameHeader;
using codec::MpegVbrHeader;
using codec::ParseMpegFrameHeader;

// How far past the tags the first frame is looked for: encoders and taggers leave padding and
// junk there, but a real stream starts long before this.
constexpr std::size_t kSyncSearch = 64u << 10;
// Without a VBR header, this many frames are compared to tell constant from variable bit rate.
constexpr std::size_t kMaxSampledFrames = 64;

std::optional<MpegFrameHeader> HeaderAt(Bytes bytes, std::size_t position) {
  if (position >= bytes.size()) return std::nullopt;
  return ParseMpegFrameHeader(bytes.subspan(position));
}

// A frame header at `position` whose successor is a matching header, or which reaches the end
// of the audio: a lone sync word in other data rarely passes both.
std::optional<MpegFrameHeader> ConfirmedHeaderAt(Bytes bytes, std::size_t position,
                                                 std::uint64_t bytesToAudioEnd) {
  const auto header = HeaderAt(bytes, position);
  if (!header) return std::nullopt;
  if (header->frameLength >= bytesToAudioEnd) return header;
  const auto next = HeaderAt(bytes, position + header->frameLength);
  if (next && SameMpegStream(*header, *next)) return header;
  return std::nullopt;
}

// Frames in a row that make a stream start found after other bytes: a sync word and its
// successor pass by chance now and then in other data, three in a row hardly ever.
constexpr std::size_t kChainedFrames = 3;

// True when kChainedFrames frames start at `position`, each where the one before ends, or the
// frames that do reach the end of the bytes.
bool FramesChainAt(Bytes bytes, std::size_t position) {
  const auto first = HeaderAt(bytes, position);
  if (!first) return false;
  std::size_t at = position;
  for (std::size_t frame = 1; frame < kChainedFrames; ++frame) {
    at += HeaderAt(bytes, at)->frameLength;
    if (at >= bytes.size()) return true;
    const auto next = HeaderAt(bytes, at);
    if (!next || !SameMpegStream(*first, *next)) return false;
  }
  return true;
}

// Shown the bytes after any leading tags: a frame confirmed by the next one where they start, or
// a chain of frames after padding or junk. A frame sync is a weak signature however it chains.
Match Recognise(Bytes head) {
  if (ConfirmedHeaderAt(head, 0, head.size())) return Match::Weak;
  // The file ends within its first frame header: a stream cut short after its sync word.
  if (head.size() >= 2 && head.size() < kMpegHeaderSize && head[0] == 0xFF &&
      (head[1] & 0xE0) == 0xE0)
    return Match::Weak;
  const std::size_t searchEnd = std::min(head.size(), kSyncSearch);
  for (std::size_t i = 1; i < searchEnd; ++i)
    if (head[i] == 0xFF && FramesChainAt(head, i)) return Match::Weak;
  return Match::None;
}

// What the audio frames after the first one show of the bit rate, within the bytes read.
struct FrameSample {
  std::uint32_t firstBitRate = 0;
  bool varies = false;
  double averageBitRate = 0;
  std::size_t end = 0;  // where the sampling stopped in the bytes
};

FrameSample SampleFrames(Bytes bytes, std::size_t position, const MpegFrameHeader& stream) {
  FrameSample sample;
  std::uint64_t totalBytes = 0;
  std::uint64_t totalSamples = 0;
  for (std::size_t n = 0; n < kMaxSampledFrames; ++n) {
    const auto header = HeaderAt(bytes, position);
    if (!header || !SameMpegStream(*header, stream)) break;
    if (bytes.size() - position < header->frameLength) break;
    if (n == 0) sample.firstBitRate = header->bitRate;
    if (header->bitRate != sample.firstBitRate) sample.varies = true;
    totalBytes += header->frameLength;
    totalSamples += header->samplesPerFrame;
    position += header->frameLength;
  }
  sample.end = position;
  if (totalSamples > 0)
    sample.averageBitRate = static_cast<double>(totalBytes) * 8.0 * stream.samplingRate /
                            static_cast<double>(totalSamples);
  return sample;
}

struct FirstFrame {
  MpegFrameHeader header;
  std::optional<MpegVbrHeader> vbr;
  std::uint64_t frameOffset = 0;  // where the first frame starts
  // Where the audio starts: at the first frame, or after it when it holds a VBR header.
  std::uint64_t audioOffset = 0;
  FrameSample sample;
};

// The first confirmed frame of `bytes`, the file from `start` on (to `audioEnd`) as far as read.
std::optional<FirstFrame> FirstFrameIn(Bytes bytes, std::uint64_t start, std::uint64_t audioEnd) {
  const std::size_t searchEnd = static_cast<std::size_t>(
      std::min<std::uint64_t>(std::min(bytes.size(), kSyncSearch), audioEnd - start));
  for (std::size_t i = 0; i < searchEnd; ++i) {
    if (bytes[i] != 0xFF) continue;
    const auto header = ConfirmedHeaderAt(bytes, i, audioEnd - start - i);
    if (!header) continue;
    FirstFrame first;
    first.header = *header;
    const Bytes frame =
        bytes.subspan(i, std::min<std::size_t>(header->frameLength, bytes.size() - i));
    first.vbr = ParseMpegVbrHeader(frame, *header);
    // A VBR header's frame holds no audio.
    const std::size_t audio = first.vbr ? i + header->frameLength : i;
    first.frameOffset = start + i;
    first.audioOffset = std::min<std::uint64_t>(start + audio, audioEnd);
    first.sample = SampleFrames(bytes, audio, *header);
    return first;
  }
  return std::nullopt;
}

std::optional<FirstFrame> FindFirstFrame(Source& source, std::uint64_t start,
                                         std::uint64_t audioEnd) {
  if (start >= audioEnd) return std::nullopt;
  constexpr std::size_t kWindow = kSyncSearch + kMpegMaxFrameLength + kMpegHeaderSize;
  // The frames are looked at in place in the head, without a copy, where it holds the whole
  // window, or where the frame found and the ones sampled after it end a frame and a header
  // before the head does: no byte past it could have changed what was found.
  const Bytes head = source.Head();
  if (start < head.size()) {
    const Bytes view = head.subspan(static_cast<std::size_t>(start))
                           .first(std::min<std::size_t>(kWindow, head.size() - start));
    const auto first = FirstFrameIn(view, start, audioEnd);
    if (view.size() == kWindow || start + view.size() >= source.Size()) return first;
    if (first && first->sample.end <= view.size() &&
        view.size() - first->sample.end >= kMpegMaxFrameLength + kMpegHeaderSize)
      return first;
  }
  const std::vector<std::uint8_t> window = source.Read(start, kWindow);
  return FirstFrameIn(window, start, audioEnd);
}

// Whether the file holds fewer bytes than the frames its VBR header counts: a file cut short.
// `present` is what the file holds from the header's own frame on. A header that counts the
// stream's bytes (from its own frame on) is cut where fewer are present. One that counts only
// frames is cut where even the shortest frames it could have would not fit: the header's frame
// and its count of frames no shorter than the stream's unpadded frames at its one rate (a
// constant stream) or at the lowest rate of its version and layer (a variable one, whose later
// frames may be shorter than any sampled). Both are lower bounds, so no whole file is taken for
// a cut one; a variable stream cut by a little without a byte count passes for whole.
bool CutShortOfVbrHeader(const FirstFrame& first, bool variable, std::uint64_t present) {
  const MpegVbrHeader& vbr = *first.vbr;
  if (vbr.bytes > 0) return present < vbr.bytes;
  if (vbr.frames == 0) return false;
  const std::uint32_t rate = variable || first.sample.firstBitRate == 0
                                 ? codec::MpegLowestBitRate(first.header)
                                 : first.sample.firstBitRate;
  const std::uint64_t shortest = codec::MpegFrameLength(first.header, rate, false);
  return present < first.header.frameLength + std::uint64_t{vbr.frames} * shortest;
}

// `afterJunk`: the first frame is not where the audio starts after the leading tags.
void ReportStream(const FirstFrame& first, bool afterJunk, std::uint64_t audioEnd,
                  std::uint64_t fileSize, MediaReport& report) {
  const MpegFrameHeader& header = first.header;
  const FrameSample& sample = first.sample;
  const double audioBytes = static_cast<double>(audioEnd - first.audioOffset);
  const bool vbrHeader = first.vbr.has_value();
  // An Info header is the Xing header of a constant-rate stream; a LAME tag says which it is.
  const bool variable = vbrHeader ? !first.vbr->Constant() : sample.varies;
  double bitRate = header.bitRate;
  if (!variable && sample.firstBitRate > 0) bitRate = sample.firstBitRate;
  if (variable && sample.averageBitRate > 0) bitRate = sample.averageBitRate;
  double seconds = audioBytes * 8.0 / bitRate;
  bool cut = false;
  if (vbrHeader && first.vbr->frames > 0) {
    // The header's count stands even where the file is cut short of it, as other readers take
    // it where the frames start after the tags: the duration of the stream the file was cut from.
    seconds = static_cast<double>(first.vbr->frames) * header.samplesPerFrame / header.samplingRate;
    const std::uint64_t present = audioEnd - first.frameOffset;
    cut = afterJunk ? false : CutShortOfVbrHeader(first, variable, present);
    // A variable rate is the header's bytes over its duration; without a byte count, the bytes
    // present, unless the file is cut, where the sampled frames' rate stands.
    if (variable && (first.vbr->bytes > 0 || !cut))
      bitRate = (first.vbr->bytes > 0 ? first.vbr->bytes : audioBytes) * 8.0 / seconds;
    // A header after junk may have come with a stream pasted from elsewhere, and other readers
    // take no count from it: where it counts more bytes than are present, the file plays what it
    // holds, a constant stream its bytes over the rate, a variable one the header's frames in
    // the share of its bytes present, at the header's average rate.
    if (afterJunk && first.vbr->bytes > present)
      seconds = variable ? seconds * static_cast<double>(present) / first.vbr->bytes
                         : audioBytes * 8.0 / bitRate;
  }

  AudioFields& audio = report.Add<Kind::Audio>();
  audio.Set("Format", std::string(codec::Name(codec::Id::MpegAudio)));
  codec::AudioParameters parameters = codec::MpegAudioParameters(header);
  parameters.bitRate = 0;  // the first frame's alone: the rate of the frames walked stands
  codec::ReportAudioParameters(parameters, audio);
  audio.Set("BitRate", Decimal(bitRate, 0));
  audio.Set("BitRateMode", variable ? "Variable" : "Constant");
  SetStreamDuration(audio, seconds);
  SetFileDuration(report.General(), seconds, fileSize);
  if (cut) report.General().Set("IsTruncated", "Yes");
}

void Analyse(Source& source, MediaReport& report) {
  GeneralFields& general = report.General();
  general.Set("Format", "MPEG Audio");

  std::uint64_t start = 0;
  std::vector<AudioTags> leadingTags;
  for (std::size_t n = 0; n < kMaxLeadingId3v2Tags && start < source.Size(); ++n) {
    AudioTags tags;
    const std::uint64_t size = ReadId3v2(source, start, source.Size() - start, tags);
    if (size == 0) break;
    leadingTags.push_back(std::move(tags));
    start += size;
  }
  const TrailingTags trailingTags = ReadTrailingTags(source);
  const std::uint64_t audioEnd = trailingTags.start;

  for (const AudioTags& tags : leadingTags) tags.FillMissing(general);
  trailingTags.FillMissing(general);

  const auto first = FindFirstFrame(source, start, audioEnd);
  if (!first) return;
  ReportStream(*first, first->frameOffset != start, audioEnd, source.Size(), report);
  if (first->vbr && !first->vbr->encoder.empty() && !general.Has("Encoder"))
    general.Set("Encoder", first->vbr->encoder);
}

}  // namespace

extern const FormatParser kMpegAudioFormat{.name = "MPEG Audio",
                                           .recognise = Recognise,
                                           .analyse = Analyse,
                                           .signatureSize = 0,
                                           .followsLeadingTags = true,
                                           .takesTagsAlone = true,
                                           .strongest = Match::Weak};

}  // namespace vxa
