// The movie box (moov): movie header, tracks with their media headers and sample tables,
// fragment defaults (mvex), and the user data and metadata that hold tags and chapters.
#include "core/TextCodec.h"
#include "formats/isobmff/IsoMediaBoxes.h"
#include "formats/isobmff/IsoMediaModel.h"

namespace vxa::iso {

// Empty values are dropped so they cannot claim a field; a field that already holds a value keeps
// it, so a second title offered after one is stored is ignored.
void Tags::Offer(GeneralField field, std::string value) {
  if (value.empty()) return;
  for (const auto& [name, stored] : values_)
    if (name == field) return;
  values_.emplace_back(field, std::move(value));
}

// Linear search; with duplicate IDs the earlier track is found. The pointer goes into the vector,
// so adding tracks afterwards can leave it dangling.
Track* FindTrack(std::vector<Track>& tracks, std::uint32_t id) {
  for (Track& track : tracks)
    if (track.id == id) return &track;
  return nullptr;
}

namespace {

// Creation and modification times, 32-bit in version 0 headers and 64-bit in version 1.
HeaderTimes ReadHeaderTimes(ByteReader& box, bool wide) {
  HeaderTimes times;
  times.created = box.UBE(wide ? 8 : 4);
  times.modified = box.UBE(wide ? 8 : 4);
  return times;
}

// Everything is read into locals and stored only when no read failed, so a truncated mvhd leaves
// the movie untouched and hasMovieHeader false.
void ReadMovieHeader(ByteReader box, Movie& movie) {
  const FullBox full = ReadFullBox(box);
  const bool wide = full.version == 1;
  const HeaderTimes times = ReadHeaderTimes(box, wide);
  const std::uint32_t timescale = box.U32BE();
  // An all-ones duration, 0xFFFFFFFF in version 0, means unknown and becomes 0.
  const std::uint64_t duration = KnownDuration(box.UBE(wide ? 8 : 4), wide);
  if (box.Failed()) return;
  movie.hasMovieHeader = true;
  movie.times = times;
  movie.timescale = timescale;
  movie.duration = duration;
}

// As with the movie header, nothing is stored unless every read up to the height succeeds; a
// truncated tkhd leaves the ID at 0.
void ReadTrackHeader(ByteReader box, Track& track) {
  const FullBox full = ReadFullBox(box);
  const bool wide = full.version == 1;
  const HeaderTimes times = ReadHeaderTimes(box, wide);
  const std::uint32_t id = box.U32BE();
  // Reserved field between the track ID and the duration.
  box.Skip(4);
  const std::uint64_t duration = KnownDuration(box.UBE(wide ? 8 : 4), wide);
  box.Skip(8 + 2 + 2 + 2 + 2);  // reserved, layer, alternate group, volume, reserved
  // The matrix {a, b, u, c, d, v, x, y, w}: a b c d in 16.16, u v w in 2.30; then the width and
  // height in 16.16.
  DisplayMatrix matrix;
  matrix.a = static_cast<std::int32_t>(box.U32BE());
  matrix.b = static_cast<std::int32_t>(box.U32BE());
  // Skips u, which DisplayMatrix does not keep.
  box.Skip(4);
  matrix.c = static_cast<std::int32_t>(box.U32BE());
  matrix.d = static_cast<std::int32_t>(box.U32BE());
  // Skips v, x, y and w.
  box.Skip(4 * 4);
  const std::uint32_t width = box.U32BE();
  const std::uint32_t height = box.U32BE();
  if (box.Failed()) return;
  track.id = id;
  track.headerFlags = full.flags;
  track.headerTimes = times;
  track.matrix = matrix;
  track.presentationDuration = duration;
  track.displayWidthFixed = width;
  track.displayHeightFixed = height;
}

// Takes IDs from every chap reference, at most kMaxChapterReferences across all of them; other
// reference types are ignored, and a trailing partial ID is left unread.
void ReadTrackReferences(ByteReader box, Track& track) {
  std::uint32_t type = 0;
  ByteReader child;
  BoxWalk walk(box.Rest());
  while (walk.Next(type, child)) {
    if (type != Type("chap")) continue;
    while (child.Has(4) && track.chapterTracks.size() < kMaxChapterReferences)
      track.chapterTracks.push_back(child.U32BE());
  }
}

// Same commit-on-success rule as the movie and track headers; hasMediaHeader stays false when a
// read fails.
void ReadMediaHeader(ByteReader box, Track& track) {
  const FullBox full = ReadFullBox(box);
  const bool wide = full.version == 1;
  const HeaderTimes times = ReadHeaderTimes(box, wide);
  const std::uint32_t timescale = box.U32BE();
  const std::uint64_t duration = KnownDuration(box.UBE(wide ? 8 : 4), wide);
  // Kept packed, as stored in the file.
  const std::uint16_t language = box.U16BE();
  if (box.Failed()) return;
  track.hasMediaHeader = true;
  track.mediaTimes = times;
  track.timescale = timescale;
  track.mediaDuration = duration;
  track.language = language;
}

// Only the handler type is taken; the name after it is not read. A failed read leaves the previous
// handler in place.
void ReadHandler(ByteReader box, std::uint32_t& handler) {
  ReadFullBox(box);
  box.Skip(4);  // pre-defined (QuickTime: the component type, mhlr or dhlr)
  const std::uint32_t type = box.U32BE();
  if (!box.Failed()) handler = type;
}

// The stsd is parsed at once because its reading depends on track.handler, which ReadMedia sets
// beforehand. The other tables become TableBoxes held whole through the implicit constructor; a
// repeated table box replaces the earlier one.
void ReadSampleTable(ByteReader box, Track& track) {
  std::uint32_t type = 0;
  ByteReader child;
  BoxWalk walk(box.Rest());
  while (walk.Next(type, child)) {
    SampleTables& tables = track.tables;
    switch (type) {
      case Type("stsd"):
        ReadSampleDescription(child, track.handler, track.codec);
        break;
      case Type("stts"):
        tables.stts = child.Rest();
        break;
      case Type("stsz"):
        tables.stsz = child.Rest();
        break;
      case Type("stz2"):
        tables.stz2 = child.Rest();
        break;
      case Type("stsc"):
        tables.stsc = child.Rest();
        break;
      case Type("stco"):
        tables.stco = child.Rest();
        break;
      case Type("co64"):
        tables.co64 = child.Rest();
        break;
      default:
        break;
    }
  }
}

void ReadMedia(ByteReader box, Track& track) {
  // The handler decides how the sample description reads, so it is found before the rest.
  std::uint32_t type = 0;
  ByteReader child;
  for (BoxWalk walk(box.Rest()); walk.Next(type, child);)
    if (type == Type("hdlr")) ReadHandler(child, track.handler);
  // Second pass: mdhd, then the sample tables under minf/stbl; other minf children are passed
  // over.
  for (BoxWalk walk(box.Rest()); walk.Next(type, child);) {
    if (type == Type("mdhd")) ReadMediaHeader(child, track);
    if (type != Type("minf")) continue;
    ByteReader grandchild;
    std::uint32_t innerType = 0;
    for (BoxWalk inner(child.Rest()); inner.Next(innerType, grandchild);)
      if (innerType == Type("stbl")) ReadSampleTable(grandchild, track);
  }
}

// The first name box that yields a non-empty title wins; an empty result leaves room for a later
// name box.
void ReadTrackUserData(ByteReader box, Track& track) {
  std::uint32_t type = 0;
  ByteReader child;
  for (BoxWalk walk(box.Rest()); walk.Next(type, child);)
    if (type == Type("name") && track.title.empty()) track.title = CleanUtf8(child.Rest());
}

// A track is appended whether or not its tkhd read; ReadMedia depends only on the handler it reads
// itself, so the order of the trak's children does not matter.
void ReadTrack(ByteReader box, Movie& movie) {
  Track track;
  std::uint32_t type = 0;
  ByteReader child;
  for (BoxWalk walk(box.Rest()); walk.Next(type, child);) {
    switch (type) {
      case Type("tkhd"):
        ReadTrackHeader(child, track);
        break;
      case Type("tref"):
        ReadTrackReferences(child, track);
        break;
      case Type("mdia"):
        ReadMedia(child, track);
        break;
      case Type("udta"):
        ReadTrackUserData(child, track);
        break;
      default:
        break;
    }
  }
  movie.tracks.push_back(std::move(track));
}

// mehd gives the fragmented movie's overall duration; trex gives each track the sample duration
// and size that tfhd falls back to. A trex naming no known track is dropped.
void ReadMovieExtends(ByteReader box, Movie& movie) {
  std::uint32_t type = 0;
  ByteReader child;
  for (BoxWalk walk(box.Rest()); walk.Next(type, child);) {
    if (type == Type("mehd")) {
      const FullBox full = ReadFullBox(child);
      const std::uint64_t duration =
          KnownDuration(child.UBE(full.version == 1 ? 8 : 4), full.version == 1);
      if (!child.Failed()) movie.fragmentDuration = duration;
    } else if (type == Type("trex")) {
      ReadFullBox(child);
      const std::uint32_t id = child.U32BE();
      child.Skip(4);  // default sample description index
      const std::uint32_t duration = child.U32BE();
      const std::uint32_t size = child.U32BE();
      Track* track = FindTrack(movie.tracks, id);
      if (child.Failed() || track == nullptr) continue;
      track->defaultSampleDuration = duration;
      track->defaultSampleSize = size;
    }
  }
}

}  // namespace

// Two passes over moov: mvhd and up to kMaxTracks traks first, then mvex, udta and meta, so trex
// entries find tracks that stand after mvex in the file. Tracks beyond the cap are not read at
// all.
void ReadMovieBox(Bytes moov, Movie& movie) {
  std::uint32_t type = 0;
  ByteReader child;
  // Tracks first: mvex refers to them by ID, wherever it stands.
  for (BoxWalk walk(moov); walk.Next(type, child);) {
    if (type == Type("mvhd")) ReadMovieHeader(child, movie);
    if (type == Type("trak") && movie.tracks.size() < kMaxTracks) ReadTrack(child, movie);
  }
  for (BoxWalk walk(moov); walk.Next(type, child);) {
    switch (type) {
      case Type("mvex"):
        // mvex alone marks the movie fragmented, even when none of its children reads.
        movie.fragmented = true;
        ReadMovieExtends(child, movie);
        break;
      case Type("udta"):
        // Movie-level user data feeds both the tags and the Nero chapter list.
        ReadUserData(child.Rest(), movie.tags, movie.neroChapters);
        break;
      // Apple's key-value metadata sits in a meta box of the movie itself.
      case Type("meta"):
        ReadMetaBox(child.Rest(), movie.tags);
        break;
      default:
        break;
    }
  }
}

}  // namespace vxa::iso
