// Standard MIDI Files (.mid): an "MThd" chunk (format 0, 1 or 2, the track count, the time
// division) and "MTrk" chunks of timed events. The play time follows the tempo map: the
// events are walked for their delta times and the tempo meta events, each track up to its
// end-of-track event.
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/Signature.h"
#include "formats/FormatParser.h"
#include "metadata/AudioTags.h"
#include "metadata/AudioTiming.h"

namespace vxa {

namespace {

constexpr std::size_t kChunkHeaderSize = 8;
// The track count is a 16-bit field; chunks beyond the tracks (proprietary ones) are skipped
// up to this many in all.
constexpr std::size_t kMaxChunks = 65536 + 64;
// A track is read whole up to this size (the largest real songs hold a few MiB); a larger
// one is walked this far.
constexpr std::size_t kMaxTrackBytes = 16u << 20;
// Tempo changes kept for the map (a real file holds a few thousand at most).
constexpr std::size_t kMaxTempoChanges = 1u << 16;
constexpr std::uint32_t kDefaultTempo = 500000;  // microseconds a quarter note: 120 beats a minute

struct TrackWalk {
  std::uint64_t endTick = 0;
  std::map<std::uint64_t, std::uint32_t> tempos;  // tick -> microseconds a quarter note
  std::string name;
  std::string copyright;
};

// A variable-length quantity: 7 bits a byte, the high bit set on all but the last; at most 4.
std::uint32_t ReadVarLength(ByteReader& reader) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) {
    const std::uint8_t byte = reader.U8();
    value = (value << 7) | (byte & 0x7F);
    if ((byte & 0x80) == 0) return value;
  }
  return value;
}

// Data bytes of a channel message by its status (1 for program change and channel pressure).
std::size_t ChannelDataBytes(std::uint8_t status) {
  const std::uint8_t kind = status & 0xF0;
  return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

TrackWalk WalkTrack(Bytes bytes) {
  TrackWalk walk;
  ByteReader reader(bytes);
  std::uint64_t tick = 0;
  std::uint8_t running = 0;
  // Each event takes at least one byte, so the walk ends with the bytes.
  while (!reader.AtEnd() && !reader.Failed()) {
    tick += ReadVarLength(reader);
    std::uint8_t status = reader.U8();
    if (reader.Failed()) break;
    if (status < 0x80) {  // running status: this byte is the first data byte
      if (running == 0) break;
      reader.Skip(ChannelDataBytes(running) - 1);
      walk.endTick = tick;
      continue;
    }
    if (status == 0xFF) {
      const std::uint8_t type = reader.U8();
      const std::uint32_t length = ReadVarLength(reader);
      const std::string_view data = reader.Text(std::min<std::size_t>(length, reader.Remaining()));
      if (data.size() < length) break;
      walk.endTick = tick;
      if (type == 0x2F) break;  // end of track
      if (type == 0x51 && length == 3) {
        const std::uint32_t tempo = (std::uint32_t{static_cast<std::uint8_t>(data[0])} << 16) |
                                    (std::uint32_t{static_cast<std::uint8_t>(data[1])} << 8) |
                                    static_cast<std::uint8_t>(data[2]);
        // A tempo of 0 would make time stand still: it is ignored.
        if (tempo != 0 && walk.tempos.size() < kMaxTempoChanges) walk.tempos[tick] = tempo;
      }
      if (type == 0x03 && walk.name.empty()) walk.name = std::string(data);
      if (type == 0x02 && walk.copyright.empty()) walk.copyright = std::string(data);
      continue;
    }
    if (status == 0xF0 || status == 0xF7) {  // system exclusive: a length and the bytes
      reader.Skip(std::min<std::size_t>(ReadVarLength(reader), reader.Remaining()));
      walk.endTick = tick;
      continue;
    }
    if (status >= 0xF0) break;  // system common and real-time messages do not occur in files
    running = status;
    reader.Skip(ChannelDataBytes(status));
    if (!reader.Failed()) walk.endTick = tick;
  }
  return walk;
}

// Seconds from tick 0 to `endTick` through the tempo map, at `ticksPerQuarter`.
double SecondsAt(std::uint64_t endTick, const std::map<std::uint64_t, std::uint32_t>& tempos,
                 double ticksPerQuarter) {
  double seconds = 0;
  std::uint64_t tick = 0;
  std::uint32_t tempo = kDefaultTempo;
  for (const auto& [at, next] : tempos) {
    if (at >= endTick) break;
    seconds += static_cast<double>(at - tick) * tempo / 1e6 / ticksPerQuarter;
    tick = at;
    tempo = next;
  }
  return seconds + static_cast<double>(endTick - tick) * tempo / 1e6 / ticksPerQuarter;
}

Match Recognise(Bytes head) {
  if (!HasAt(head, 0, "MThd")) return Match::None;
  ByteReader reader(head.subspan(4));
  return reader.U32BE() >= 6 ? Match::Certain : Match::None;
}

void Analyse(Source& source, MediaReport& report) {
  GeneralFields& general = report.General();
  general.Set("Format", "MIDI");
  AudioFields& audio = report.Add<Kind::Audio>();
  audio.Set("Format", "MIDI");

  const std::vector<std::uint8_t> header = source.Read(0, 14);
  ByteReader reader(header);
  reader.Skip(4);
  const std::uint32_t headerSize = reader.U32BE();
  const std::uint16_t format = reader.U16BE();
  const std::uint16_t trackCount = reader.U16BE();
  const std::uint16_t division = reader.U16BE();
  if (reader.Failed()) return;
  general.Set("FormatProfile", "Format " + std::to_string(format));

  // Ticks a quarter note, or SMPTE frames a second (29 standing for 29.97) times ticks a frame.
  double ticksPerQuarter = 0;
  double ticksPerSecond = 0;
  if (division & 0x8000) {
    const int fps = 256 - (division >> 8);
    ticksPerSecond = (fps == 29 ? 29.97 : fps) * (division & 0xFF);
  } else {
    ticksPerQuarter = division;
  }

  std::vector<TrackWalk> tracks;
  std::uint64_t position = kChunkHeaderSize + std::uint64_t{headerSize};
  for (std::size_t n = 0; n < kMaxChunks && tracks.size() < trackCount; ++n) {
    const std::vector<std::uint8_t> chunkHeader = source.Read(position, kChunkHeaderSize);
    ByteReader chunk(chunkHeader);
    const std::string_view id = chunk.Text(4);
    const std::uint32_t size = chunk.U32BE();
    if (chunk.Failed()) break;
    const std::uint64_t body = position + kChunkHeaderSize;
    if (id == "MTrk") {
      // A size past the file: the events that are there.
      const std::uint64_t available = std::min<std::uint64_t>(size, source.Size() - body);
      tracks.push_back(WalkTrack(source.Read(
          body, static_cast<std::size_t>(std::min<std::uint64_t>(available, kMaxTrackBytes)))));
    }
    position = body + size;
  }
  audio.Set("TrackCount", std::to_string(trackCount));
  if (tracks.empty()) return;

  if (!tracks[0].name.empty()) general.Set("Title", tracks[0].name);
  if (!tracks[0].copyright.empty()) general.Set("Copyright", tracks[0].copyright);

  double seconds = 0;
  if (ticksPerSecond > 0) {
    std::uint64_t endTick = 0;
    for (const TrackWalk& track : tracks) endTick = std::max(endTick, track.endTick);
    seconds = static_cast<double>(endTick) / ticksPerSecond;
    // Format 2: independent sequences, one after the other.
    if (format == 2) {
      seconds = 0;
      for (const TrackWalk& track : tracks) seconds += track.endTick / ticksPerSecond;
    }
  } else if (ticksPerQuarter > 0) {
    if (format == 2) {
      for (const TrackWalk& track : tracks)
        seconds += SecondsAt(track.endTick, track.tempos, ticksPerQuarter);
    } else {
      // Formats 0 and 1: one tempo map (kept in the first track, by custom) for all tracks.
      std::map<std::uint64_t, std::uint32_t> tempos;
      std::uint64_t endTick = 0;
      for (const TrackWalk& track : tracks) {
        endTick = std::max(endTick, track.endTick);
        for (const auto& [tick, tempo] : track.tempos)
          if (tempos.size() < kMaxTempoChanges) tempos.emplace(tick, tempo);
      }
      seconds = SecondsAt(endTick, tempos, ticksPerQuarter);
    }
  }
  SetStreamDuration(audio, seconds);
  SetFileDuration(general, seconds, source.Size());
}

}  // namespace

extern const FormatParser kMidiFormat{
    .name = "MIDI", .recognise = Recognise, .analyse = Analyse, .signatureSize = 8};

}  // namespace vxa
