// Movie fragments (moof): the samples each track fragment adds, and the fragment index (mfra)
// that points at the last fragment of a file too long to walk.
#include <initializer_list>

#include "formats/isobmff/IsoMediaBoxes.h"
#include "formats/isobmff/IsoMediaModel.h"

namespace vxa::iso {

namespace {

// tfhd flags.
constexpr std::uint32_t kBaseDataOffset = 0x01;
constexpr std::uint32_t kSampleDescriptionIndex = 0x02;
constexpr std::uint32_t kDefaultDuration = 0x08;
constexpr std::uint32_t kDefaultSize = 0x10;
constexpr std::uint32_t kDefaultFlags = 0x20;
// trun flags.
constexpr std::uint32_t kDataOffset = 0x01;
constexpr std::uint32_t kFirstSampleFlags = 0x04;
constexpr std::uint32_t kSampleDuration = 0x100;
constexpr std::uint32_t kSampleSize = 0x200;
constexpr std::uint32_t kSampleFlags = 0x400;
constexpr std::uint32_t kSampleTimeOffset = 0x800;

// The track a tfhd names, and the duration and size that trun samples fall back to; track stays
// null when the header is unreadable or names no known track, and ReadTrackFragment then ignores
// the fragment's runs.
struct FragmentDefaults {
  Track* track = nullptr;
  std::uint32_t duration = 0;
  std::uint32_t size = 0;
};

// The track ID follows the version and flags, then optional fields in flag order. Unused fields
// are still skipped because the later fields sit after them, e.g. flags 0x09 skip the 8-byte base
// offset and then read the duration. Fields the header omits take the trex defaults held on the
// track.
FragmentDefaults ReadFragmentHeader(ByteReader box, std::vector<Track>& tracks) {
  const FullBox full = ReadFullBox(box);
  FragmentDefaults defaults;
  Track* track = FindTrack(tracks, box.U32BE());
  if (box.Failed() || track == nullptr) return defaults;
  if (full.flags & kBaseDataOffset) box.Skip(8);
  if (full.flags & kSampleDescriptionIndex) box.Skip(4);
  const std::uint32_t duration =
      (full.flags & kDefaultDuration) ? box.U32BE() : track->defaultSampleDuration;
  const std::uint32_t size = (full.flags & kDefaultSize) ? box.U32BE() : track->defaultSampleSize;
  if (full.flags & kDefaultFlags) box.Skip(4);
  // A truncated header leaves the track null, so nothing of the fragment is counted.
  if (box.Failed()) return defaults;
  defaults.track = track;
  defaults.duration = duration;
  defaults.size = size;
  return defaults;
}

// Adds one track run's samples, durations and sizes; false when it is malformed.
bool ReadTrackRun(ByteReader box, const FragmentDefaults& defaults, FragmentTotals& totals) {
  const FullBox full = ReadFullBox(box);
  const std::uint32_t count = box.U32BE();
  if (full.flags & kDataOffset) box.Skip(4);
  if (full.flags & kFirstSampleFlags) box.Skip(4);
  std::size_t record = 0;
  // Each sample record holds one 4-byte field per flag set among these four; record is its width,
  // 0 when every sample uses the defaults.
  for (std::uint32_t flag : {kSampleDuration, kSampleSize, kSampleFlags, kSampleTimeOffset})
    if (full.flags & flag) record += 4;
  // Dividing rather than multiplying avoids overflow: 1,000,000 samples of 8-byte records need
  // 8,000,000 bytes left, or the run is rejected before any sample is read.
  if (box.Failed() || (record != 0 && box.Remaining() / record < count)) return false;
  std::uint64_t duration = 0;
  std::uint64_t bytes = 0;
  // With no per-sample fields the totals are the count times the defaults, e.g. 30 samples of
  // default duration 1001 give 30030.
  if (record == 0) {
    duration = std::uint64_t{count} * defaults.duration;
    bytes = std::uint64_t{count} * defaults.size;
  } else {
    for (std::uint32_t i = 0; i < count; ++i) {
      duration += (full.flags & kSampleDuration) ? box.U32BE() : defaults.duration;
      bytes += (full.flags & kSampleSize) ? box.U32BE() : defaults.size;
      if (full.flags & kSampleFlags) box.Skip(4);
      if (full.flags & kSampleTimeOffset) box.Skip(4);
    }
  }
  // Totals grow only after the whole run reads, so a rejected run adds nothing.
  totals.samples += count;
  totals.duration += duration;
  totals.bytes += bytes;
  return true;
}

// A trun counts only when a usable tfhd came before it in the traf, since runs seen while
// defaults.track is null are skipped.
void ReadTrackFragment(ByteReader box, std::vector<Track>& tracks) {
  FragmentDefaults defaults;
  bool hasDecodeTime = false;
  std::uint64_t decodeTime = 0;
  FragmentTotals added;
  std::uint32_t type = 0;
  ByteReader child;
  for (BoxWalk walk(box.Rest()); walk.Next(type, child);) {
    if (type == Type("tfhd")) {
      defaults = ReadFragmentHeader(child, tracks);
    } else if (type == Type("tfdt")) {
      const FullBox full = ReadFullBox(child);
      // The base decode time is 64-bit in version 1, 32-bit otherwise.
      decodeTime = child.UBE(full.version == 1 ? 8 : 4);
      hasDecodeTime = !child.Failed();
    } else if (type == Type("trun") && defaults.track != nullptr) {
      // A malformed run ends the walk; runs read before it stay in added.
      if (!ReadTrackRun(child, defaults, added)) break;
    }
  }
  // Without a usable tfhd nothing is recorded, not even the decode time.
  if (defaults.track == nullptr) return;
  FragmentTotals& totals = defaults.track->fragments;
  totals.samples += added.samples;
  totals.duration += added.duration;
  totals.bytes += added.bytes;
  // The end is this fragment's start plus what its runs added, e.g. tfdt 90000 and runs of 45000
  // give 135000; a later fragment with a tfdt overwrites it.
  if (hasDecodeTime) totals.endTime = decodeTime + added.duration;
}

}  // namespace

void ReadMovieFragment(Bytes moof, std::vector<Track>& tracks) {
  std::uint32_t type = 0;
  ByteReader child;
  for (BoxWalk walk(moof); walk.Next(type, child);)
    if (type == Type("traf")) ReadTrackFragment(child, tracks);
}

// Scans every tfra in the mfra and returns the largest moof offset found in any of them; 0 when
// none reads.
std::uint64_t LastIndexedFragment(Bytes mfra) {
  std::uint64_t last = 0;
  std::uint32_t type = 0;
  ByteReader box;
  for (BoxWalk walk(mfra); walk.Next(type, box);) {
    if (type != Type("tfra")) continue;
    const FullBox full = ReadFullBox(box);
    box.Skip(4);  // track ID
    const std::uint32_t sizes = box.U32BE();
    const std::uint32_t count = box.U32BE();
    const std::size_t width = full.version == 1 ? 8 : 4;
    // Traf, trun and sample numbers take 1 to 4 bytes each.
    const std::size_t record =
        2 * width + ((sizes >> 4) & 3) + ((sizes >> 2) & 3) + (sizes & 3) + 3;
    // A table whose count would overrun the box is skipped whole; the division again avoids
    // overflowing count times record.
    if (box.Failed() || box.Remaining() / record < count) continue;
    for (std::uint32_t i = 0; i < count; ++i) {
      box.Skip(width);  // presentation time
      const std::uint64_t offset = box.UBE(width);
      // Steps past the traf, trun and sample numbers to the next entry.
      box.Skip(record - 2 * width);
      if (offset > last) last = offset;
    }
  }
  return last;
}

}  // namespace vxa::iso
