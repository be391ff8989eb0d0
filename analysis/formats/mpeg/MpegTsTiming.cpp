#include "formats/mpeg/MpegTsTiming.h"

#include <algorithm>

#include "codecs/Aac.h"
#include "codecs/MpegAudioFrame.h"
#include "core/BitReader.h"

namespace vxa::mpegts {

namespace {

constexpr std::uint64_t kPtsHz = 90000;
// A PTS runs ahead of the clock by the decoder's buffering delay, under a second in practice
// (a still picture may wait longer): a PTS farther than this from a PCR is of another time base.
constexpr std::int64_t kMaxClockDistance = 10 * kPtsHz;
// PES packets at the start of a stream that may hold its earliest frame: video frames come in
// decoding order, and a frame sent later can be shown earlier.
constexpr std::size_t kReorderedFrames = 16;

std::uint64_t Ticks(std::uint64_t samples, std::uint32_t rate) {
  return rate == 0 ? 0 : samples * kPtsHz / rate;
}

std::optional<std::uint64_t> Ac3FrameTicks(Bytes frame) {
  if (frame.size() < 6) return std::nullopt;
  constexpr std::uint32_t kRates[] = {48000, 44100, 32000};
  const unsigned bitstreamId = frame[5] >> 3;
  const unsigned sampleRateCode = frame[4] >> 6;
  if (bitstreamId <= 10) {  // AC-3: six blocks of 256 samples
    if (sampleRateCode == 3) return std::nullopt;
    return Ticks(1536, kRates[sampleRateCode]);
  }
  if (bitstreamId > 16) return std::nullopt;
  // E-AC-3: one, two, three or six blocks; a reduced rate has six.
  constexpr unsigned kBlocks[] = {1, 2, 3, 6};
  if (sampleRateCode == 3) {
    constexpr std::uint32_t kHalfRates[] = {24000, 22050, 16000};
    const unsigned reducedCode = (frame[4] >> 4) & 0x3;
    if (reducedCode == 3) return std::nullopt;
    return Ticks(1536, kHalfRates[reducedCode]);
  }
  return Ticks(256u * kBlocks[(frame[4] >> 4) & 0x3], kRates[sampleRateCode]);
}

std::optional<std::uint64_t> DtsFrameTicks(Bytes frame) {
  constexpr std::uint32_t kRates[16] = {0,     8000, 16000, 32000, 0,     0,     11025, 22050,
                                        44100, 0,    0,     12000, 24000, 48000, 0,     0};
  BitReader bits(frame.subspan(std::min<std::size_t>(frame.size(), 4)));
  bits.Skip(1 + 5 + 1);  // frame type, deficit sample count, CRC flag
  const std::uint32_t blocks = bits.Bits(7) + 1;
  bits.Skip(14 + 6);  // frame size, channel arrangement
  const std::uint32_t rate = kRates[bits.Bits(4)];
  if (bits.Failed() || rate == 0 || blocks < 6) return std::nullopt;
  return Ticks(32u * blocks, rate);
}

std::optional<std::uint64_t> AdtsFrameTicks(Bytes frame) {
  constexpr std::uint32_t kRates[16] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050,
                                        16000, 12000, 11025, 8000,  7350,  0,     0,     0};
  if (frame.size() < 7) return std::nullopt;
  const std::uint32_t rate = kRates[(frame[2] >> 2) & 0xF];
  const unsigned rawBlocks = (frame[6] & 0x3) + 1;
  if (rate == 0) return std::nullopt;
  return Ticks(1024u * rawBlocks, rate);
}

std::optional<std::uint64_t> ExtremeNearClock(const std::vector<std::uint64_t>& times,
                                              std::uint64_t clock90, bool earliest,
                                              std::size_t count) {
  std::optional<std::uint64_t> found;
  for (std::size_t i = 0; i < std::min(count, times.size()); ++i) {
    const std::int64_t distance = PtsDistance(clock90, times[i]);
    if (distance > kMaxClockDistance || distance < -kMaxClockDistance) continue;
    if (!found || (PtsDistance(*found, times[i]) < 0) == earliest) found = times[i];
  }
  return found;
}

// One frame's time of a video stream whose frame rate is not coded: the shortest step between
// its presentation times.
std::uint64_t ShortestStep(std::vector<std::uint64_t> times) {
  std::sort(times.begin(), times.end());
  std::uint64_t step = 0;
  for (std::size_t i = 1; i < times.size(); ++i) {
    const std::uint64_t gap = times[i] - times[i - 1];
    if (gap != 0 && (step == 0 || gap < step)) step = gap;
  }
  return step;
}

}  // namespace

std::int64_t PtsDistance(std::uint64_t from, std::uint64_t to) {
  const std::uint64_t forward = (to - from) & (kPtsWrap - 1);
  return forward < kPtsWrap / 2
             ? static_cast<std::int64_t>(forward)
             : static_cast<std::int64_t>(forward) - static_cast<std::int64_t>(kPtsWrap);
}

StreamTimes StreamTimes::InSegment(std::uint32_t segment) const {
  StreamTimes part = *this;
  part.pts.clear();
  part.segments.clear();
  for (std::size_t i = 0; i < pts.size() && i < segments.size(); ++i)
    if (segments[i] == segment) part.pts.push_back(pts[i]);
  return part;
}

std::optional<std::uint64_t> AudioFrameTicks(Bytes frame) {
  if (frame.size() < 4) return std::nullopt;
  if (frame[0] == 0x0B && frame[1] == 0x77) return Ac3FrameTicks(frame);
  if (frame[0] == 0x7F && frame[1] == 0xFE && frame[2] == 0x80 && frame[3] == 0x01)
    return DtsFrameTicks(frame);
  if (frame[0] == 0xFF && (frame[1] & 0xF6) == 0xF0) return AdtsFrameTicks(frame);
  if (frame[0] == 0x56 && (frame[1] & 0xE0) == 0xE0) {  // LOAS
    codec::AudioFrame loas;
    if (!codec::ReadLoasFrame(frame, loas)) return std::nullopt;
    return Ticks(loas.samples, loas.samplingRate);
  }
  if (const auto header = codec::ParseMpegFrameHeader(frame))
    return Ticks(header->samplesPerFrame, header->samplingRate);
  return std::nullopt;
}

std::optional<std::uint64_t> PresentationStart(const std::vector<StreamTimes>& streams,
                                               std::uint64_t firstPcr) {
  const std::uint64_t clock90 = firstPcr / kPcrTicksPerPts;
  std::optional<std::uint64_t> start;
  for (const StreamTimes& stream : streams) {
    const auto first = ExtremeNearClock(stream.pts, clock90, true, kReorderedFrames);
    if (first && (!start || PtsDistance(*start, *first) < 0)) start = first;
  }
  return start;
}

std::optional<std::uint64_t> PresentationEnd(const std::vector<StreamTimes>& streams,
                                             std::uint64_t lastPcr) {
  const std::uint64_t clock90 = lastPcr / kPcrTicksPerPts;
  std::optional<std::uint64_t> end;
  for (const StreamTimes& stream : streams) {
    const auto last = ExtremeNearClock(stream.pts, clock90, false, stream.pts.size());
    if (!last) continue;
    const std::uint64_t frame = stream.frameTicks != 0 ? stream.frameTicks
                                : stream.video         ? ShortestStep(stream.pts)
                                                       : 0;
    const std::uint64_t streamEnd = (*last + frame) & (kPtsWrap - 1);
    if (!end || PtsDistance(*end, streamEnd) > 0) end = streamEnd;
  }
  return end;
}

}  // namespace vxa::mpegts
