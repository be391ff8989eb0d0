// MPEG transport stream (188-byte packets; 192-byte with a time code in front in BDAV/M2TS
// files; 204-byte with parity): the program tables at the start give the programs and their
// streams; the PCRs near the start and near the end give the time the file runs, and the PTS of
// the streams' first and last frames widen it to the presentation (MpegTsTiming.h). Only a window
// at each end of the file is read, the start one further while a stream's parameters are not
// found in it. A clock that steps back (a splice, a restarted encoder) or is flagged as
// discontinuous starts a new segment, and the duration is the sum of the segments.
#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "codecs/CodecFields.h"
#include "codecs/ElementaryStream.h"
#include "core/Signature.h"
#include "core/TextCodec.h"
#include "formats/FormatParser.h"
#include "formats/mpeg/MpegPes.h"
#include "formats/mpeg/MpegTsPsi.h"
#include "formats/mpeg/MpegTsTiming.h"
#include "formats/mpeg/StreamTypes.h"

namespace vxa {

namespace {

using namespace vxa::mpegts;
using mpeg::StreamFormat;

// Start of the file searched for the tables, first PCRs and first PES packets, read in steps
// until they are found.
constexpr std::size_t kStartWindow = 512u << 10;
constexpr std::size_t kStartStep = 64u << 10;
// Start of the file searched on for a stream whose parameters the start window does not hold (a
// recording that starts between key frames): its next key frame comes within a GOP, a second at
// most, which is under 4 MiB at broadcast and camcorder rates (up to 25 Mbit/s).
constexpr std::size_t kSearchWindow = 4u << 20;
// End of the file searched for the last PCRs and PES packets, backwards in steps: a PCR comes at
// least every 100 ms, so the last step nearly always holds one.
constexpr std::size_t kEndWindow = 256u << 10;
constexpr std::size_t kEndStep = 16u << 10;
// A PCR counts 27 MHz ticks in a 33-bit base times 300, then wraps (after about 26.5 hours).
constexpr std::uint64_t kPcrWrap = (1ull << 33) * 300;
constexpr std::uint64_t kPcrTicksPerMs = 27000;
// A backward step this close to the wrap is the clock wrapping, not a new segment: PCRs come at
// most 100 ms apart, a gap of lost packets is allowed for.
constexpr std::uint64_t kWrapTolerance = 60 * 1000 * kPcrTicksPerMs;
constexpr std::size_t kTsPacketSize = 188;
constexpr std::uint8_t kSync = 0x47;
constexpr std::uint16_t kPatPid = 0x0000;
constexpr std::uint16_t kSdtPid = 0x0011;
constexpr std::uint16_t kNullPid = 0x1FFF;
// Sync bytes checked a packet apart before a packet layout is believed.
constexpr int kSyncsToRecognise = 3;
// PES packets of a stream tried before its parameters are given up: a video stream that starts
// between key frames has its parameter sets at the next one.
constexpr int kMaxProbedUnits = 64;
// PES packets of each stream looked for at the end: the frame shown last is among the last few
// sent, as a B-frame is sent after the later frame it refers to.
constexpr std::size_t kLastFramesWanted = 8;
// Splices in the parts read whose frames widen the time: a real recording has a few; past that
// (a damaged or hostile clock) the clock alone times them, so the work stays small.
constexpr std::uint32_t kMaxSplicesTimed = 64;

struct Layout {
  std::size_t packetSize;  // 188, 192 or 204
  std::size_t syncOffset;  // 4 in 192-byte packets, whose time code comes first
};

constexpr Layout kLayouts[] = {{188, 0}, {192, 4}, {204, 0}};
constexpr std::size_t kLargestPacketSize = 204;

bool SyncsAt(Bytes data, std::size_t start, const Layout& layout, int count) {
  for (int i = 0; i < count; ++i) {
    const std::size_t at =
        start + layout.syncOffset + static_cast<std::size_t>(i) * layout.packetSize;
    if (at >= data.size() || data[at] != kSync) return false;
  }
  return true;
}

std::optional<Layout> DetectLayout(Bytes head) {
  for (const Layout& layout : kLayouts)
    if (SyncsAt(head, 0, layout, kSyncsToRecognise)) return layout;
  return std::nullopt;
}

// The first position from `from` where two packets in a row start with a sync byte (one, for the
// last packet); otherwise where an incomplete packet at the end would begin.
std::size_t Resync(Bytes data, std::size_t from, const Layout& layout) {
  const std::size_t notFound =
      std::max(from, data.size() - std::min(data.size(), layout.packetSize - 1));
  if (data.size() < layout.packetSize) return notFound;
  const std::size_t lastStart = data.size() - layout.packetSize;
  const std::uint8_t* syncs = data.data() + layout.syncOffset;
  for (std::size_t at = from; at <= lastStart; ++at) {
    // Long runs without a sync byte (padding, a hole in the file) are skipped at memchr's speed.
    const void* sync = std::memchr(syncs + at, kSync, lastStart - at + 1);
    if (sync == nullptr) break;
    at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(sync) - syncs);
    const bool more = data.size() - at >= 2 * layout.packetSize;
    if (SyncsAt(data, at, layout, more ? 2 : 1)) return at;
  }
  return notFound;
}

bool HasWholePacket(Bytes data, std::size_t at, const Layout& layout) {
  return at <= data.size() && data.size() - at >= layout.packetSize;
}

struct Pcr {
  std::uint16_t pid;
  std::uint64_t ticks;  // 27 MHz
};

// The program clock reference in a packet's adaptation field, if it has one.
std::optional<Pcr> PacketPcr(Bytes packet) {
  if ((packet[1] & 0x80) != 0) return std::nullopt;  // flagged as damaged
  // An adaptation field too short for a PCR, or longer than the packet, has none.
  if ((packet[3] & 0x20) == 0 || packet[4] < 7 || packet[4] > kTsPacketSize - 5 ||
      (packet[5] & 0x10) == 0)
    return std::nullopt;
  const Bytes field = packet.subspan(6, 6);
  const std::uint64_t base = static_cast<std::uint64_t>(field[0]) << 25 | field[1] << 17 |
                             field[2] << 9 | field[3] << 1 | field[4] >> 7;
  const std::uint64_t extension = (field[4] & 0x1u) << 8 | field[5];
  return Pcr{static_cast<std::uint16_t>((packet[1] & 0x1F) << 8 | packet[2]),
             base * 300 + extension};
}

// The adaptation field's discontinuity_indicator: the clock of this PID starts a new time base.
bool FlagsDiscontinuity(Bytes packet) {
  return (packet[3] & 0x20) != 0 && packet[4] >= 1 && (packet[5] & 0x80) != 0;
}

// Ticks from `from` forward to `to`, across the wrap when `to` is below `from`.
std::uint64_t Forward(std::uint64_t from, std::uint64_t to) {
  return to >= from ? to - from : to + kPcrWrap - from;
}

// The PCRs of one PID seen in file order: the ticks of the segments finished so far and the
// current segment, with the file offsets of the first and last PCR.
struct Clock {
  bool seen = false;
  bool pendingDiscontinuity = false;  // flagged in a packet without a PCR: the next one starts anew
  std::uint64_t finished = 0;
  std::uint64_t first = 0;  // the first PCR seen
  std::uint64_t start = 0, last = 0;
  std::uint64_t firstAt = 0, lastAt = 0;
  // The first and last PCR of each segment finished.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ended;

  void Observe(std::uint64_t ticks, bool discontinuity, std::uint64_t at) {
    discontinuity = discontinuity || pendingDiscontinuity;
    pendingDiscontinuity = false;
    if (!seen) {
      seen = true;
      first = start = last = ticks;
      firstAt = at;
    } else if (discontinuity || (ticks < last && Forward(last, ticks) > kWrapTolerance)) {
      finished += Forward(start, last);
      ended.emplace_back(start, last);
      start = last = ticks;
    } else {
      last = ticks;
    }
    lastAt = at;
  }
  std::uint64_t Elapsed() const { return finished + Forward(start, last); }
};

// Observes a packet of a clock's PID.
void ObservePacket(Bytes packet, std::uint64_t at, std::map<std::uint16_t, Clock>& clocks) {
  const std::uint16_t pid = static_cast<std::uint16_t>((packet[1] & 0x1F) << 8 | packet[2]);
  const bool discontinuity = FlagsDiscontinuity(packet);
  if (const auto pcr = PacketPcr(packet)) {
    clocks[pid].Observe(pcr->ticks, discontinuity, at);
  } else if (discontinuity) {
    const auto clock = clocks.find(pid);
    if (clock != clocks.end()) clock->second.pendingDiscontinuity = true;
  }
}

// The ticks the part not read between `head` and `tail` lasts at the rate of the parts read, when
// a rate is known.
std::optional<double> EstimatedGap(const Clock& head, const Clock& tail) {
  const std::uint64_t ticks = head.Elapsed() + tail.Elapsed();
  const std::uint64_t bytes = (head.lastAt - head.firstAt) + (tail.lastAt - tail.firstAt);
  if (ticks == 0 || bytes == 0 || tail.firstAt <= head.lastAt) return std::nullopt;
  return static_cast<double>(ticks) / static_cast<double>(bytes) *
         static_cast<double>(tail.firstAt - head.lastAt);
}

// True when the clock behind `head` has wrapped round 2^33 by the time of `tail`, rather than
// been spliced: the wrapped distance agrees with the bytes between them.
bool WrapsBetween(const Clock& head, const Clock& tail) {
  const std::optional<double> estimate = EstimatedGap(head, tail);
  if (!estimate) return false;
  const double ratio = static_cast<double>(Forward(head.last, tail.start)) / *estimate;
  return ratio >= 0.5 && ratio <= 2;
}

// The time between the clock at the start of the file and the one at its end, across the part
// of the file not read. When the end's clock is behind the start's, the clock either wrapped or
// was spliced: the bytes between them, at the rate of the parts read, tell which, and give the
// time of a splice (nothing when no rate is known).
std::uint64_t Bridge(const Clock& head, const Clock& tail) {
  if (tail.start >= head.last) return tail.start - head.last;
  if (WrapsBetween(head, tail)) return Forward(head.last, tail.start);
  const std::optional<double> estimate = EstimatedGap(head, tail);
  if (!estimate) return 0;
  return static_cast<std::uint64_t>(std::min(*estimate, static_cast<double>(kPcrWrap)));
}

// True when the clock at the end of the file runs on from the last segment of the one at its
// start on the same time base: the part between them neither steps back nor is spliced, and no
// segment ends in the end's part.
bool RunsOn(const Clock& head, const Clock& tail) {
  return tail.ended.empty() && (tail.start >= head.last || WrapsBetween(head, tail));
}

// Where a packet's payload begins (after its adaptation field), or nullopt when it has none.
std::optional<std::size_t> PayloadStart(Bytes packet) {
  const int adaptation = (packet[3] >> 4) & 0x3;
  const std::size_t start = (adaptation & 0x2) != 0 ? 5u + packet[4] : 4u;
  if ((adaptation & 0x1) == 0 || start >= kTsPacketSize) return std::nullopt;
  return start;
}

// The PTS of the PES packet that starts in `payload`, added to the stream's times; an audio
// stream's first frame header gives the time of one frame. False when it has no PTS.
bool ObservePes(Bytes payload, StreamTimes& times) {
  const std::optional<PesHeader> pes = ParsePesHeader(payload);
  if (!pes || !pes->pts) return false;
  times.pts.push_back(*pes->pts);
  if (!times.video && !times.text && times.frameTicks == 0)
    times.frameTicks = AudioFrameTicks(pes->payload).value_or(0);
  return true;
}

// The clocks and the PES packets' times of the streams in `timed` (video and audio, whose frames
// give the presentation span, and text) seen in the end of a file.
struct Tail {
  std::map<std::uint16_t, Clock> clocks;
  std::map<std::uint16_t, StreamTimes> times;
};

// Observes the whole packets of `data`, which starts at file offset `offset`.
Tail TailIn(Bytes data, std::size_t at, std::uint64_t offset, const Layout& layout,
            const std::map<std::uint16_t, StreamTimes>& timed) {
  Tail tail;
  while (HasWholePacket(data, at, layout)) {
    if (data[at + layout.syncOffset] != kSync) {
      at = Resync(data, at + 1, layout);
      continue;
    }
    const Bytes packet = data.subspan(at + layout.syncOffset, kTsPacketSize);
    at += layout.packetSize;
    if ((packet[1] & 0x80) != 0) continue;  // flagged as damaged
    ObservePacket(packet, offset + at - layout.packetSize, tail.clocks);
    const std::uint16_t pid = static_cast<std::uint16_t>((packet[1] & 0x1F) << 8 | packet[2]);
    const auto stream = timed.find(pid);
    const std::optional<std::size_t> payload = PayloadStart(packet);
    if ((packet[1] & 0x40) == 0 || stream == timed.end() || !payload) continue;
    StreamTimes& times = tail.times[pid];
    times.video = stream->second.video;
    times.text = stream->second.text;
    times.frameTicks = stream->second.frameTicks;
    ObservePes(packet.subspan(*payload), times);
  }
  return tail;
}

bool HasRegistration(const std::vector<std::uint8_t>& descriptors, std::string_view id) {
  bool found = false;
  ForEachDescriptor(descriptors, [&](std::uint8_t tag, Bytes payload) {
    if (tag == 0x05 && payload.size() >= 4 &&
        std::string_view(reinterpret_cast<const char*>(payload.data()), 4) == id)
      found = true;
  });
  return found;
}

// The start of one elementary stream, gathered from the payloads of its PES packets until its
// codec unit finds the parameters in one: each PES packet is tried from its start (where the
// parameter sets of a key frame, or a sync frame, begin), up to codec::kMaxFirstFrameBytes of it.
struct StreamProbe {
  explicit StreamProbe(codec::StreamCodec carried) : codec(carried) {}
  codec::StreamCodec codec;
  std::vector<std::uint8_t> bytes;
  bool collecting = false;
  bool done = false;
  int tried = 0;
  codec::VideoParameters video;
  codec::AudioParameters audio;
  // LATM: one frame's time, from the configuration read. Its frames carry it only every so often,
  // seldom in the one that begins a PES packet, where the other audio streams' time is read.
  std::uint64_t frameTicks = 0;

  // No PES packet of the stream seen yet.
  bool Unstarted() const { return !done && !collecting && tried == 0; }
  // Still worth reading on for: a PES packet under way, or tried and not yet given up.
  bool Pending() const { return !done && (collecting || tried > 0) && tried < kMaxProbedUnits; }

  void TryRead() {
    if (done || bytes.empty()) return;
    ++tried;
    done = codec::IsVideo(codec) ? codec::ReadVideoStream(codec, bytes, video)
                                 : codec::ReadAudioStream(codec, bytes, audio);
    if (done && codec == codec::StreamCodec::AacLatm)
      frameTicks = AudioFrameTicks(bytes).value_or(0);
    bytes.clear();
    collecting = false;
  }
};

class TsScanner {
 public:
  explicit TsScanner(Layout layout) : layout_(layout) {
    assemblers_[kPatPid];
    assemblers_[kSdtPid];
  }

  // Scans the whole packets of `data` from `offset`; returns where an incomplete one begins.
  std::size_t Scan(Bytes data, std::size_t offset) {
    std::size_t position = offset;
    while (HasWholePacket(data, position, layout_)) {
      if (data[position + layout_.syncOffset] != kSync) {
        position = Resync(data, position + 1, layout_);
        continue;
      }
      Packet(data.subspan(position + layout_.syncOffset, kTsPacketSize), position);
      position += layout_.packetSize;
    }
    return position;
  }

  // The PIDs whose clock gives the duration: the programs' PCR PIDs, or without a program map
  // any PID that carried a PCR at the start.
  std::vector<std::uint16_t> ClockPids() const {
    std::vector<std::uint16_t> pids;
    for (const auto& [number, map] : maps_)
      if (headClocks_.count(map.pcrPid) != 0) pids.push_back(map.pcrPid);
    if (pids.empty())
      for (const auto& [pid, clock] : headClocks_) pids.push_back(pid);
    return pids;
  }

  // The clock of a PID as seen in the packets near the end of the file.
  void SetTailClock(std::uint16_t pid, const Clock& clock) { tailClocks_[pid] = clock; }

  // The audio, video and text streams, with what the start of the file told of their times.
  const std::map<std::uint16_t, StreamTimes>& Timed() const { return times_; }
  // Presentation times of a stream's PES packets near the end of the file.
  void AddTailTimes(std::uint16_t pid, const StreamTimes& times) {
    StreamTimes& tail = tailTimes_[pid];
    tail.pts.insert(tail.pts.end(), times.pts.begin(), times.pts.end());
    if (tail.frameTicks == 0) tail.frameTicks = times.frameTicks;
  }
  std::size_t TailFrames(std::uint16_t pid) const {
    const auto tail = tailTimes_.find(pid);
    return tail == tailTimes_.end() ? 0 : tail->second.pts.size();
  }

  bool TablesComplete() const {
    if (!patSeen_ || !sdtSeen_) return false;
    for (const ProgramEntry& program : programs_) {
      const auto map = maps_.find(program.number);
      if (map == maps_.end()) return false;
      if (map->second.pcrPid != kNullPid && headClocks_.count(map->second.pcrPid) == 0)
        return false;
    }
    return true;
  }

  std::optional<std::uint64_t> DurationMs() const {
    for (const ProgramEntry& program : programs_) {
      const auto map = maps_.find(program.number);
      if (map == maps_.end()) continue;
      if (const auto ms = PcrSpanMs(map->second.pcrPid)) return ms;
    }
    // Without a program map, any PID that carries PCRs tells the time.
    for (const auto& [pid, clock] : headClocks_)
      if (const auto ms = PcrSpanMs(pid)) return ms;
    return std::nullopt;
  }

  // How much of the file past the start scan was searched for the last PCRs and PES packets.
  enum class EndRead {
    None,    // nothing: the start scan read the whole file
    Part,    // its end, from the end backwards
    Joined,  // all of it, up to where the start scan stopped
  };
  void SetEndRead(EndRead read) { endRead_ = read; }

  // The span of a stream's presentation, from its first frame shown to the end of its last one
  // (its last PES packet's time and one frame's time; a subtitle's own time is not coded, so
  // text ends at its last PES packet's), when its clock runs on one time base from its first
  // frame to its last in the parts read and the part between them runs on too. Nullopt
  // otherwise, or when the end of the stream was not read or its frame time is unknown.
  std::optional<std::uint64_t> StreamDurationMs(std::uint16_t pid) const {
    const auto found = times_.find(pid);
    if (found == times_.end() || found->second.pts.empty()) return std::nullopt;
    StreamTimes head = found->second;
    const auto clock = headClocks_.find(head.clockPid);
    if (clock == headClocks_.end()) return std::nullopt;
    // Spliced after the stream's first frame: its times belong to more than one time base.
    const auto segment = static_cast<std::uint32_t>(clock->second.ended.size());
    if (head.segments.empty() || head.segments.front() != segment) return std::nullopt;
    head.frameTicks = FrameTicks(pid, head);
    const Clock& first = clock->second;
    StreamTimes last = head;
    std::uint64_t lastPcr = first.last;
    std::uint64_t clockSpan = Forward(first.start, first.last);  // 27 MHz
    if (endRead_ != EndRead::None) {
      // The end's part: its clock must run on from the start's, and the stream's last frames
      // be in it, unless it joins the start's part and the clock or the frames ended there.
      const bool joined = endRead_ == EndRead::Joined;
      const auto tailClock = tailClocks_.find(head.clockPid);
      if (tailClock != tailClocks_.end()) {
        if (!RunsOn(first, tailClock->second)) return std::nullopt;
        lastPcr = tailClock->second.last;
        clockSpan += Bridge(first, tailClock->second) + tailClock->second.Elapsed();
      } else if (!joined) {
        return std::nullopt;
      }
      if (const auto tail = tailTimes_.find(pid); tail != tailTimes_.end()) {
        if (!joined) last.pts.clear();
        last.pts.insert(last.pts.end(), tail->second.pts.begin(), tail->second.pts.end());
        if (last.frameTicks == 0) last.frameTicks = tail->second.frameTicks;
      } else if (!joined) {
        return std::nullopt;
      }
    }
    if (!head.video && !head.text && last.frameTicks == 0) return std::nullopt;
    const auto start = PresentationStart({head}, first.start);
    const auto end = PresentationEnd({last}, lastPcr);
    if (!start || !end) return std::nullopt;
    // The clock's span, less the time from its first PCR to the first frame and plus the time
    // from its last PCR to the end of the last frame: exact however long the stream runs. The
    // span counts from the first PCR's 90 kHz base, as the time stamps do.
    const std::uint64_t clockSpan90 = (first.start % kPcrTicksPerPts + clockSpan) / kPcrTicksPerPts;
    const std::int64_t span = static_cast<std::int64_t>(clockSpan90) -
                              PtsDistance(first.start / kPcrTicksPerPts, *start) +
                              PtsDistance(lastPcr / kPcrTicksPerPts, *end);
    if (span <= 0) return std::nullopt;
    return static_cast<std::uint64_t>(span) * kPcrTicksPerPts / kPcrTicksPerMs;
  }

  const std::vector<ProgramEntry>& Programs() const { return programs_; }
  const ProgramMap* Map(std::uint16_t number) const {
    const auto found = maps_.find(number);
    return found == maps_.end() ? nullptr : &found->second;
  }
  // The stream's parameters once read, or null.
  const StreamProbe* Probe(std::uint16_t pid) const {
    const auto found = probes_.find(pid);
    return found == probes_.end() || !found->second.done ? nullptr : &found->second;
  }
  // True when no stream with a codec unit is worth reading on for: each had its parameters
  // read, was given up, or has carried no PES packet so far.
  bool ProbesDone() const {
    for (const auto& [pid, probe] : probes_)
      if (probe.Pending()) return false;
    return true;
  }
  // True while a stream with a codec unit that the maps list has carried no PES packet: a muxer
  // may start one a little after the others (audio after the first video frames, at a high rate).
  bool ProbesUnstarted() const {
    for (const auto& [pid, probe] : probes_)
      if (probe.Unstarted()) return true;
    return false;
  }
  // Reads what the last PES packets gathered, at the end of the scan.
  void FinishProbes() {
    for (auto& [pid, probe] : probes_) probe.TryRead();
  }
  const Service* FindService(std::uint16_t number) const {
    for (const Service& service : services_)
      if (service.number == number) return &service;
    return nullptr;
  }

 private:
  // The time the clock of `pid` runs, segment by segment, widened to the presentation: from the
  // first frame shown to the end of the last one, and at each splice read, from the clock's last
  // PCR to the end of the last frame before it and from the first frame after it to the next PCR.
  std::optional<std::uint64_t> PcrSpanMs(std::uint16_t pid) const {
    const auto head = headClocks_.find(pid);
    if (head == headClocks_.end()) return std::nullopt;
    const Clock& clock = head->second;
    std::uint64_t span = clock.Elapsed();
    std::uint64_t lastPcr = clock.last;
    const auto tail = tailClocks_.find(pid);
    if (tail != tailClocks_.end()) {
      span += Bridge(clock, tail->second) + tail->second.Elapsed();
      lastPcr = tail->second.last;
    }
    const auto segments = static_cast<std::uint32_t>(clock.ended.size());
    std::int64_t margin = Margin(pid, 0, clock.first, segments, lastPcr, true);
    for (std::uint32_t k = 0; k < std::min(segments, kMaxSplicesTimed); ++k) {
      const std::uint64_t nextPcr = k + 1 < segments ? clock.ended[k + 1].first : clock.start;
      margin += Margin(pid, k + 1, nextPcr, k, clock.ended[k].second, false);
    }
    const std::int64_t widened = static_cast<std::int64_t>(span) + margin;
    if (widened > 0) span = static_cast<std::uint64_t>(widened);
    if (span < kPcrTicksPerMs) return std::nullopt;
    return span / kPcrTicksPerMs;
  }

  // 27 MHz ticks the presentation adds to the clock at the start of segment `startSegment`
  // (from its first frame's PTS to `firstPcr`, negative when that frame is shown after it) and at
  // the end of segment `endSegment` (from `lastPcr` to the end of its last frame), for the
  // streams timed by the clock of `pid`; with the end of the file's times when `fileEnd`.
  // 0 when the frames' times are not known at both.
  std::int64_t Margin(std::uint16_t pid, std::uint32_t startSegment, std::uint64_t firstPcr,
                      std::uint32_t endSegment, std::uint64_t lastPcr, bool fileEnd) const {
    std::vector<StreamTimes> starts, ends;
    for (const auto& [stream, head] : times_) {
      if (head.clockPid != pid || head.text) continue;
      StreamTimes times = head;
      times.frameTicks = FrameTicks(stream, times);
      starts.push_back(times.InSegment(startSegment));
      StreamTimes last = times.InSegment(endSegment);
      if (const auto tail = tailTimes_.find(stream); fileEnd && tail != tailTimes_.end()) {
        last.pts.insert(last.pts.end(), tail->second.pts.begin(), tail->second.pts.end());
        if (last.frameTicks == 0) last.frameTicks = tail->second.frameTicks;
      }
      ends.push_back(std::move(last));
    }
    const auto start = PresentationStart(starts, firstPcr);
    const auto end = PresentationEnd(ends, lastPcr);
    if (!start || !end) return 0;
    const std::int64_t margin = PtsDistance(*start, firstPcr / kPcrTicksPerPts) +
                                PtsDistance(lastPcr / kPcrTicksPerPts, *end);
    return margin * static_cast<std::int64_t>(kPcrTicksPerPts);
  }

  // One frame's time: a video stream's from the frame rate it codes, an audio stream's from the
  // frame header at the start of its PES packets or else from the parameters read (0 when
  // neither tells).
  std::uint64_t FrameTicks(std::uint16_t pid, const StreamTimes& times) const {
    const StreamProbe* probe = Probe(pid);
    if (!times.video)
      return times.frameTicks != 0 || probe == nullptr ? times.frameTicks : probe->frameTicks;
    if (probe == nullptr || !(probe->video.frameRate > 0)) return 0;
    return static_cast<std::uint64_t>(90000.0 / probe->video.frameRate + 0.5);
  }

  void Packet(Bytes packet, std::uint64_t at) {
    // A packet the demodulator flagged as damaged is not read.
    if ((packet[1] & 0x80) != 0) return;
    const bool unitStart = (packet[1] & 0x40) != 0;
    const std::uint16_t pid = static_cast<std::uint16_t>((packet[1] & 0x1F) << 8 | packet[2]);
    const int adaptation = (packet[3] >> 4) & 0x3;
    std::size_t payloadStart = 4;
    if ((adaptation & 0x2) != 0) {
      const std::size_t length = packet[4];
      payloadStart = 5 + length;
      if (payloadStart > kTsPacketSize) return;
      ObservePacket(packet, at, headClocks_);
    }
    if ((adaptation & 0x1) == 0 || payloadStart >= kTsPacketSize) return;
    if (const auto times = times_.find(pid); unitStart && times != times_.end()) {
      StreamTimes& stream = times->second;
      if (ObservePes(packet.subspan(payloadStart), stream)) {
        const auto clock = headClocks_.find(stream.clockPid);
        stream.segments.push_back(clock == headClocks_.end()
                                      ? 0
                                      : static_cast<std::uint32_t>(clock->second.ended.size()));
      }
    }
    if (const auto probe = probes_.find(pid); probe != probes_.end() && !probe->second.done)
      Gather(probe->second, packet.subspan(payloadStart), unitStart);
    const auto assembler = assemblers_.find(pid);
    if (assembler == assemblers_.end()) return;
    assembler->second.Feed(packet.subspan(payloadStart), unitStart,
                           [&](Bytes section) { Section(pid, section); });
  }

  // A packet of a probed stream: a PES packet's start begins a new attempt after its header.
  static void Gather(StreamProbe& probe, Bytes payload, bool unitStart) {
    if (unitStart) {
      probe.TryRead();
      if (probe.done) return;
      ByteReader pes(payload);
      const std::uint32_t prefix = pes.U24BE();
      const std::uint8_t streamId = pes.U8();
      pes.Skip(2);  // PES_packet_length
      // Padding, private stream 2 and the like have no optional header; the others do.
      const bool optionalHeader = streamId != 0xBC && streamId != 0xBE && streamId != 0xBF &&
                                  streamId != 0xF0 && streamId != 0xF1 && streamId != 0xF2 &&
                                  streamId != 0xF8 && streamId != 0xFF;
      if (optionalHeader) {
        pes.Skip(2);
        pes.Skip(pes.U8());
      }
      if (pes.Failed() || prefix != 1) return;
      payload = pes.Rest();
      probe.collecting = true;
    }
    if (!probe.collecting) return;
    const std::size_t room = codec::kMaxFirstFrameBytes - probe.bytes.size();
    const Bytes taken = payload.first(std::min(room, payload.size()));
    probe.bytes.insert(probe.bytes.end(), taken.begin(), taken.end());
    if (probe.bytes.size() >= codec::kMaxFirstFrameBytes) probe.TryRead();
  }

  void Section(std::uint16_t pid, Bytes section) {
    const std::uint8_t table = section[0];
    if (pid == kPatPid && table == kPatTableId) {
      patSeen_ = true;
      for (const ProgramEntry& entry : ParsePat(section)) AddProgram(entry);
    } else if (pid == kSdtPid && table == kSdtActualTableId) {
      sdtSeen_ = true;
      for (Service& service : ParseSdt(section))
        if (FindService(service.number) == nullptr && services_.size() < kMaxPrograms)
          services_.push_back(std::move(service));
    } else if (table == kPmtTableId) {
      ProgramMap map = ParsePmt(section);
      for (const ProgramEntry& program : programs_)
        if (program.number == map.number && program.pmtPid == pid && maps_.count(map.number) == 0) {
          const bool bluRay = layout_.packetSize == 192 || HasRegistration(map.descriptors, "HDMV");
          for (const ElementaryStream& stream : map.streams) {
            const StreamFormat format =
                mpeg::StreamTypeFormat(stream.type, stream.descriptors, bluRay);
            if (const auto codec = codec::StreamCodecOf(format.id, format.muxing))
              probes_.try_emplace(stream.pid, *codec);
            if (format.kind != Kind::General) {
              times_[stream.pid].video = format.kind == Kind::Video;
              times_[stream.pid].text = format.kind == Kind::Text;
              times_[stream.pid].clockPid = map.pcrPid;
            }
          }
          maps_.emplace(map.number, std::move(map));  // the first version read is kept
        }
    }
  }

  void AddProgram(const ProgramEntry& entry) {
    if (programs_.size() >= kMaxPrograms) return;
    for (const ProgramEntry& known : programs_)
      if (known.number == entry.number) return;
    programs_.push_back(entry);
    assemblers_[entry.pmtPid];
  }

  Layout layout_;
  std::map<std::uint16_t, SectionAssembler> assemblers_;
  std::vector<ProgramEntry> programs_;
  bool patSeen_ = false;
  std::map<std::uint16_t, ProgramMap> maps_;
  std::vector<Service> services_;
  bool sdtSeen_ = false;
  std::map<std::uint16_t, Clock> headClocks_, tailClocks_;
  std::map<std::uint16_t, StreamProbe> probes_;
  std::map<std::uint16_t, StreamTimes> times_, tailTimes_;
  EndRead endRead_ = EndRead::None;
};

// ISO 639 language of a stream: its language descriptor, else a subtitle or teletext entry's.
std::string StreamLanguage(const std::vector<std::uint8_t>& descriptors) {
  std::string language, fallback;
  ForEachDescriptor(descriptors, [&](std::uint8_t tag, Bytes payload) {
    if (payload.size() < 3 ||
        !std::all_of(payload.begin(), payload.begin() + 3, [](std::uint8_t c) {
          return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        }))
      return;
    const std::string code(reinterpret_cast<const char*>(payload.data()), 3);
    if (tag == 0x0A && language.empty())
      language = code;
    else if ((tag == 0x59 || tag == 0x56) && fallback.empty())
      fallback = code;
  });
  return language.empty() ? fallback : language;
}

void Report(const TsScanner& scanner, const Layout& layout, MediaReport& report) {
  GeneralFields& general = report.General();
  general.Set("Format", "MPEG-TS");
  if (layout.packetSize == 192) general.Set("FormatProfile", "M2TS");
  if (const auto ms = scanner.DurationMs()) general.Set("Duration", std::to_string(*ms));

  std::vector<std::uint16_t> reported;
  for (const ProgramEntry& program : scanner.Programs()) {
    MenuFields& menu = report.Add<Kind::Menu>();
    menu.Set("ID", std::to_string(program.pmtPid));
    menu.Set("ProgramNumber", std::to_string(program.number));
    menu.Set("Format", "MPEG-TS program");
    if (const Service* service = scanner.FindService(program.number)) {
      menu.Set("ServiceName", service->name);
      menu.Set("ServiceProvider", service->provider);
    }
    const ProgramMap* map = scanner.Map(program.number);
    if (map == nullptr) continue;
    const bool bluRay = layout.packetSize == 192 || HasRegistration(map->descriptors, "HDMV");
    std::string list;
    for (const ElementaryStream& stream : map->streams) {
      list += (list.empty() ? "" : " / ") + std::to_string(stream.pid);
      // A stream shared by two programs is listed once.
      if (std::find(reported.begin(), reported.end(), stream.pid) != reported.end()) continue;
      const StreamFormat format = mpeg::StreamTypeFormat(stream.type, stream.descriptors, bluRay);
      if (format.kind == Kind::General) continue;
      reported.push_back(stream.pid);
      const auto fields = report.Add<Kind::Video, Kind::Audio, Kind::Text>(format.kind);
      fields.Set("ID", std::to_string(stream.pid));
      fields.Set("Format", std::string(format.format));
      fields.Set("CodecID", std::to_string(stream.type));
      if (AudioFields* audio = fields.As<Kind::Audio>()) {
        audio->Set("FormatVersion", std::string(format.version));
        audio->Set("MuxingMode", std::string(format.muxing));
      }
      fields.Set("Language", StreamLanguage(stream.descriptors));
      if (const auto ms = scanner.StreamDurationMs(stream.pid))
        fields.Set("Duration", std::to_string(*ms));
      if (const StreamProbe* probe = scanner.Probe(stream.pid)) {
        if (VideoFields* video = fields.As<Kind::Video>())
          codec::ReportVideoParameters(probe->video, *video);
        else if (AudioFields* audio = fields.As<Kind::Audio>())
          codec::ReportAudioParameters(probe->audio, *audio);
      }
    }
    menu.Set("StreamList", list);
  }
}

Match Recognise(Bytes head) { return DetectLayout(head) ? Match::Structural : Match::None; }

// The last PCRs and PES packets of a file longer than what the start scan read (up to `scanned`,
// where the first packet it did not read whole begins), stepping backwards from its end until every
// clock PID has a PCR and every stream seen at the start its last few PES packets (subtitles and
// teletext their last one), or the end window is read. A step without a single packet ends the
// search: the stream stops before the end of the file (padding, a hole, a file still being
// written), and a PCR found before that gap would not mark where it ends.
void FindLastPcrs(Source& source, std::uint64_t scanned, const Layout& layout, TsScanner& scanner) {
  std::vector<std::uint16_t> wanted = scanner.ClockPids();
  // The streams and the PES packets each wants. Subtitles are sent in the order they are shown,
  // and their own time is not coded: the last one found is the last one. They come seconds
  // apart, so the window may hold none.
  std::vector<std::pair<std::uint16_t, std::size_t>> wantedStreams;
  for (const auto& [pid, times] : scanner.Timed())
    if (!times.pts.empty()) wantedStreams.emplace_back(pid, times.text ? 1 : kLastFramesWanted);
  const std::uint64_t size = source.Size();
  if (size < scanned || size - scanned < layout.packetSize) return;  // a cut packet at most
  const std::uint64_t floor = std::max(scanned, size - std::min<std::uint64_t>(size, kEndWindow));
  std::uint64_t end = size;
  scanner.SetEndRead(TsScanner::EndRead::Part);
  while (end > floor && !(wanted.empty() && wantedStreams.empty())) {
    const std::uint64_t start = end - std::min<std::uint64_t>(end - floor, kEndStep);
    // A packet that begins in this step and ends in the next one is read whole.
    const std::uint64_t overlap = std::min<std::uint64_t>(size - end, layout.packetSize - 1);
    const std::vector<std::uint8_t> step =
        source.Read(start, static_cast<std::size_t>(end - start + overlap));
    const std::size_t first = Resync(step, 0, layout);
    if (!HasWholePacket(step, first, layout)) break;
    const Tail found = TailIn(step, first, start, layout, scanner.Timed());
    const auto taken = [&](std::uint16_t pid) {
      const auto clock = found.clocks.find(pid);
      if (clock == found.clocks.end()) return false;
      scanner.SetTailClock(pid, clock->second);
      return true;
    };
    wanted.erase(std::remove_if(wanted.begin(), wanted.end(), taken), wanted.end());
    for (const auto& [pid, times] : found.times) scanner.AddTailTimes(pid, times);
    const auto enough = [&](const std::pair<std::uint16_t, std::size_t>& stream) {
      return scanner.TailFrames(stream.first) >= stream.second;
    };
    wantedStreams.erase(std::remove_if(wantedStreams.begin(), wantedStreams.end(), enough),
                        wantedStreams.end());
    end = start;
  }
  if (end == scanned && end < size) scanner.SetEndRead(TsScanner::EndRead::Joined);
}

void Analyse(Source& source, MediaReport& report) {
  const Bytes head = source.Head();
  const std::optional<Layout> layout = DetectLayout(head);
  if (!layout) return;
  TsScanner scanner(*layout);
  std::vector<std::uint8_t> window(head.begin(), head.end());
  std::size_t position = scanner.Scan(window, 0);
  // The tables, first PCRs and every listed stream's first PES packet are looked for in the start
  // window; a stream's parameters further on, while one that has carried PES packets still lacks
  // them.
  const auto limit = [&]() -> std::size_t {
    if (!scanner.ProbesDone()) return kSearchWindow;
    return scanner.TablesComplete() && !scanner.ProbesUnstarted() ? 0 : kStartWindow;
  };
  while (window.size() < limit() && window.size() < source.Size()) {
    const std::vector<std::uint8_t> more =
        source.Read(window.size(), std::min(kStartStep, limit() - window.size()));
    if (more.empty()) break;
    window.insert(window.end(), more.begin(), more.end());
    position = scanner.Scan(window, position);
  }
  scanner.FinishProbes();
  // From the packet that the start window cut off, so that no packet goes unread between them.
  FindLastPcrs(source, position, *layout, scanner);
  Report(scanner, *layout, report);
}

}  // namespace

// Recognition looks at the sync bytes of the first packets only.
extern const FormatParser kMpegTsFormat{.name = "MPEG-TS",
                                        .recognise = Recognise,
                                        .analyse = Analyse,
                                        .signatureSize = kSyncsToRecognise * kLargestPacketSize,
                                        .strongest = Match::Structural};

}  // namespace vxa
