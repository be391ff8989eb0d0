/*
 * Parses the payloads of Matroska segment elements (info, tracks, tags, chapters and the seek
 * head) into plain structs. Each function walks child elements with ForEachChild and switches on
 * their IDs, skipping unknown ones. Counts of tracks, tags and chapters, and chapter nesting
 * depth, are capped by the kMax constants. The public functions share no state; ParseTracks and
 * ParseTags append to vectors the caller owns, so caps apply to what the vectors already hold.
 */
#include "MatroskaSegment.h"

#include <algorithm>

#include "MatroskaEbml.h"

namespace vxa::matroska {

namespace {

using namespace vxa::ebml;

// Tags at this target level, with no UID, describe the file itself (album, movie).
constexpr std::uint64_t kGlobalTargetLevel = 50;

// Only elements present are set; the others keep the TrackEntry defaults. Of Colour, only
// BitsPerChannel is read.
void ParseVideo(ByteReader payload, TrackEntry& track) {
  ForEachChild(payload, [&](std::uint32_t id, ByteReader value) {
    switch (id) {
      case kPixelWidth:
        track.pixelWidth = Unsigned(value);
        break;
      case kPixelHeight:
        track.pixelHeight = Unsigned(value);
        break;
      case kDisplayWidth:
        track.displayWidth = Unsigned(value);
        break;
      case kDisplayHeight:
        track.displayHeight = Unsigned(value);
        break;
      case kDisplayUnit:
        track.displayUnit = Unsigned(value);
        break;
      case kColour:
        ForEachChild(value, [&](std::uint32_t colourId, ByteReader colour) {
          if (colourId == kBitsPerChannel) track.bitsPerChannel = Unsigned(colour);
        });
        break;
      default:
        break;
    }
  });
}

void ParseAudio(ByteReader payload, TrackEntry& track) {
  ForEachChild(payload, [&](std::uint32_t id, ByteReader value) {
    switch (id) {
      case kSamplingFrequency:
        track.samplingFrequency = Float(value);
        break;
      case kOutputSamplingFrequency:
        track.outputSamplingFrequency = Float(value);
        break;
      case kChannels:
        track.channels = Unsigned(value);
        break;
      case kBitDepth:
        track.bitDepth = Unsigned(value);
        break;
      default:
        break;
    }
  });
}

// Video and Audio children are handed to their own walkers, which fill the same entry. A repeated
// child overwrites the earlier value.
TrackEntry ParseTrackEntry(ByteReader payload) {
  TrackEntry track;
  ForEachChild(payload, [&](std::uint32_t id, ByteReader value) {
    switch (id) {
      case kTrackNumber:
        track.number = Unsigned(value);
        break;
      case kTrackUid:
        track.uid = Unsigned(value);
        break;
      case kTrackType:
        track.type = Unsigned(value);
        break;
      case kFlagDefault:
        track.flagDefault = Unsigned(value) != 0;
        break;
      case kFlagForced:
        track.flagForced = Unsigned(value) != 0;
        break;
      case kDefaultDuration:
        track.defaultDuration = Unsigned(value);
        break;
      case kName:
        track.name = Text(value);
        break;
      case kLanguage:
        track.language = Text(value);
        break;
      case kLanguageBcp47:
        track.languageBcp47 = Text(value);
        break;
      case kCodecId:
        track.codecId = Text(value);
        break;
      case kCodecPrivate: {
        // Private data beyond kMaxKeptPrivate bytes is dropped, not rejected.
        const Bytes bytes = value.Take(std::min(value.Remaining(), kMaxKeptPrivate));
        track.codecPrivate.assign(bytes.begin(), bytes.end());
        break;
      }
      case kVideo:
        ParseVideo(value, track);
        break;
      case kAudio:
        ParseAudio(value, track);
        break;
      default:
        break;
    }
  });
  return track;
}

// Targets and simple tags are gathered over the whole Tag before any entry is added, since Targets
// may follow the simple tags. A Tag with a nonzero edition, chapter or attachment UID is dropped
// entirely. Without a TargetTypeValue the level stays 50.
void ParseTag(ByteReader payload, std::vector<TagEntry>& tags) {
  std::uint64_t level = kGlobalTargetLevel;
  bool otherTarget = false;  // an edition, chapter or attachment: nothing the report shows
  std::vector<std::uint64_t> trackUids;
  std::vector<std::pair<std::string, std::string>> simple;
  ForEachChild(payload, [&](std::uint32_t id, ByteReader value) {
    if (id == kTargets) {
      ForEachChild(value, [&](std::uint32_t targetId, ByteReader target) {
        // A UID is read only from children other than the level.
        const std::uint64_t uid = targetId == kTargetTypeValue ? 0 : Unsigned(target);
        if (targetId == kTargetTypeValue) level = Unsigned(target);
        // A zero UID means "all": it narrows nothing.
        else if (targetId == kTagTrackUid && uid != 0 && trackUids.size() < kMaxTracks)
          trackUids.push_back(uid);
        else if ((targetId == kTagEditionUid || targetId == kTagChapterUid ||
                  targetId == kTagAttachmentUid) &&
                 uid != 0)
          otherTarget = true;
      });
    } else if (id == kSimpleTag && simple.size() < kMaxTags) {
      std::string name, text;
      ForEachChild(value, [&](std::uint32_t tagId, ByteReader field) {
        if (tagId == kTagName)
          name = Text(field);
        else if (tagId == kTagString)
          text = Text(field);
      });
      // A simple tag lacking a name or a text is dropped.
      if (!name.empty() && !text.empty()) simple.emplace_back(std::move(name), std::move(text));
    }
  });
  if (otherTarget) return;
  // A level-50 tag that names any track is not global. Every entry of this Tag gets its own copy
  // of the track UIDs.
  const bool global = trackUids.empty() && level == kGlobalTargetLevel;
  for (auto& [name, text] : simple) {
    // The cap counts entries from all Tags, since the vector is shared across calls.
    if (tags.size() >= kMaxTags) return;
    tags.push_back({global, trackUids, std::move(name), std::move(text)});
  }
}

// listedLimit bounds how many chapters are stored in full; list.count counts every chapter walked,
// up to kMaxChapters.
struct ChapterWalk {
  std::size_t listedLimit;
  ChapterList list;
};

// Indices are taken in pre-order before recursing. A parent A with children B and C, followed by
// D, gives A 0, B 1, C 2 and D 3. Chapters past listedLimit are counted but not stored. Children
// beyond kMaxChapterDepth are neither walked nor counted.
void ParseChapterAtom(ByteReader payload, int depth, ChapterWalk& walk) {
  if (walk.list.count >= kMaxChapters) return;
  const std::size_t index = walk.list.count++;
  Chapter chapter;
  std::vector<ByteReader> children;
  ForEachChild(payload, [&](std::uint32_t id, ByteReader value) {
    if (id == kChapterTimeStart) {
      chapter.startNs = Unsigned(value);
    } else if (id == kChapterDisplay && chapter.title.empty()) {
      // The first display is the title; further ones are translations.
      ForEachChild(value, [&](std::uint32_t displayId, ByteReader display) {
        if (displayId == kChapString) chapter.title = Text(display);
      });
    } else if (id == kChapterAtom && depth + 1 < kMaxChapterDepth) {
      children.push_back(value);
    }
  });
  if (index < walk.listedLimit) {
    walk.list.listed.resize(std::max(walk.list.listed.size(), index + 1));
    walk.list.listed[index] = std::move(chapter);
  }
  // Sub-chapters follow their parent, in order.
  for (const ByteReader& child : children) ParseChapterAtom(child, depth + 1, walk);
}

}  // namespace

// A zero timestamp scale is ignored, keeping the struct's default.
SegmentInfo ParseInfo(Bytes payload) {
  SegmentInfo info;
  ForEachChild(ByteReader(payload), [&](std::uint32_t id, ByteReader value) {
    switch (id) {
      case kTimestampScale: {
        const std::uint64_t scale = Unsigned(value);
        if (scale != 0) info.timestampScale = scale;
        break;
      }
      case kDuration:
        info.duration = Float(value);
        break;
      case kTitle:
        info.title = Text(value);
        break;
      case kMuxingApp:
        info.muxingApp = Text(value);
        break;
      case kWritingApp:
        info.writingApp = Text(value);
        break;
      case kDateUtc:
        // A signed 8-byte integer; no other size is valid.
        if (value.Remaining() == 8) info.dateUtc = static_cast<std::int64_t>(value.U64BE());
        break;
      default:
        break;
    }
  });
  return info;
}

void ParseTracks(Bytes payload, std::vector<TrackEntry>& tracks) {
  ForEachChild(ByteReader(payload), [&](std::uint32_t id, ByteReader value) {
    if (id == kTrackEntry && tracks.size() < kMaxTracks) tracks.push_back(ParseTrackEntry(value));
  });
}

void ParseTags(Bytes payload, std::vector<TagEntry>& tags) {
  ForEachChild(ByteReader(payload), [&](std::uint32_t id, ByteReader value) {
    if (id == kTag) ParseTag(value, tags);
  });
}

// The first edition flagged default wins; otherwise the first edition. Once a default is chosen,
// later editions are skipped unparsed. Each edition gets a fresh walk, so counts are per edition.
// With no edition the list is empty.
ChapterList ParseChapters(Bytes payload, std::size_t listedLimit) {
  std::optional<ChapterList> chosen;
  bool chosenIsDefault = false;
  ForEachChild(ByteReader(payload), [&](std::uint32_t id, ByteReader edition) {
    if (id != kEditionEntry || chosenIsDefault) return;
    bool isDefault = false;
    ChapterWalk walk{listedLimit, {}};
    ForEachChild(edition, [&](std::uint32_t child, ByteReader value) {
      if (child == kEditionFlagDefault)
        isDefault = Unsigned(value) != 0;
      else if (child == kChapterAtom)
        ParseChapterAtom(value, 0, walk);
    });
    if (!chosen || isDefault) {
      chosen = std::move(walk.list);
      chosenIsDefault = isDefault;
    }
  });
  return chosen ? std::move(*chosen) : ChapterList{};
}

std::vector<SeekEntry> ParseSeekHead(Bytes payload) {
  std::vector<SeekEntry> entries;
  ForEachChild(ByteReader(payload), [&](std::uint32_t id, ByteReader seek) {
    if (id != kSeek) return;
    SeekEntry entry;
    bool hasId = false, hasPosition = false;
    ForEachChild(seek, [&](std::uint32_t child, ByteReader value) {
      // An element ID is at most four bytes, so a longer SeekID is ignored. An entry is kept only
      // with both an ID and a position.
      if (child == kSeekId && value.Remaining() <= 4) {
        entry.id = static_cast<std::uint32_t>(Unsigned(value));
        hasId = true;
      } else if (child == kSeekPosition) {
        entry.position = Unsigned(value);
        hasPosition = true;
      }
    });
    if (hasId && hasPosition) entries.push_back(entry);
  });
  return entries;
}

}  // namespace vxa::matroska
