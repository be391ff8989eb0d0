// The presentation span of a transport stream: the PCRs give the time the file runs (in
// segments, across splices), and the PTS of the first and last frames of its streams say how far
// before the first PCR the presentation starts and how far past the last one it ends.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/ByteReader.h"

namespace vxa::mpegts {

// Presentation time stamps count 90 kHz ticks in 33 bits; a PCR is 300 times finer.
inline constexpr std::uint64_t kPtsWrap = std::uint64_t{1} << 33;
inline constexpr std::uint64_t kPcrTicksPerPts = 300;

// `to` less `from` across the 33-bit wrap, the shorter way round.
std::int64_t PtsDistance(std::uint64_t from, std::uint64_t to);

// The 90 kHz ticks one frame of an audio stream lasts, from the frame header that begins `frame`
// (ADTS AAC, MPEG audio, AC-3, E-AC-3 or DTS core, told by their sync words; for AAC in LOAS
// frames, the first of them that carries its configuration).
std::optional<std::uint64_t> AudioFrameTicks(Bytes frame);

// The presentation times of one audio, video or text stream's PES packets, in file order, in the
// part of the file read (its start, or its end).
struct StreamTimes {
  bool video = false;
  // Subtitles or teletext: no frame time, and shown over the presentation rather than timing it.
  bool text = false;
  std::uint64_t frameTicks = 0;  // 0 while unknown
  std::uint16_t clockPid = 0;    // the PCR PID of the stream's program
  std::vector<std::uint64_t> pts;
  // For the start of the file: the clock segment each PTS came in (0 before the first PCR).
  std::vector<std::uint32_t> segments;

  // The times that came in clock segment `segment`.
  StreamTimes InSegment(std::uint32_t segment) const;
};

// The earliest presentation time of the first frames of the streams, of those within reach of
// the first PCR (`firstPcr`, 27 MHz): a time far from it belongs to another time base.
std::optional<std::uint64_t> PresentationStart(const std::vector<StreamTimes>& streams,
                                               std::uint64_t firstPcr);

// The latest end of a frame (its PTS and one frame's time) of the streams, of those within reach
// of the last PCR (`lastPcr`, 27 MHz).
std::optional<std::uint64_t> PresentationEnd(const std::vector<StreamTimes>& streams,
                                             std::uint64_t lastPcr);

}  // namespace vxa::mpegts
