/*
 * Parses the payloads of the level-1 Matroska elements a report uses (Info, Tracks, Tags, Chapters
 * and SeekHead), walking their children with ForEachChild and ignoring unknown IDs. Nested masters
 * such as Video, Colour, mastering metadata, content encodings, tag targets and chapter atoms go
 * to helpers, which write into the TrackEntry, tag vector or ChapterWalk passed down to them.
 * Lists and kept bytes are capped by the kMax constants, so a large or hostile file cannot grow
 * them without bound. For most value children, a repeated element overwrites the earlier one.
 */
#include "formats/matroska/MatroskaSegment.h"

#include <algorithm>
#include <cmath>

#include "formats/matroska/MatroskaEbml.h"

namespace vxa::matroska {

namespace {

using namespace vxa::ebml;

// Tags at this target level, with no UID, describe the file itself (album, movie).
constexpr std::uint64_t kGlobalTargetLevel = 50;

// A chromaticity (0 to 1) in the 0.00002 steps of the mastering display SEI; 0 when absurd.
std::uint16_t Chromaticity(ByteReader value) {
  // Float gives 0 for sizes other than 4 or 8, and a NaN fails both comparisons, so it also gives
  // 0. For example, 0.708 becomes lround(35400) = 35400; 1.0 becomes 50000, which still fits 16
  // bits.
  const double v = Float(value);
  return v >= 0 && v <= 1 ? static_cast<std::uint16_t>(std::lround(v * 50000)) : 0;
}

// A luminance in cd/m2 in the 0.0001 steps of the SEI; 0 when absurd.
std::uint32_t Luminance(ByteReader value) {
  // For example, 1000 cd/m2 becomes 10,000,000 and 0.005 becomes 50; the upper bound 100000 gives
  // 1e9, which fits 32 bits.
  const double v = Float(value);
  return v >= 0 && v <= 100000 ? static_cast<std::uint32_t>(std::lround(v * 10000)) : 0;
}

// Children that are absent leave the caller's fields as they were.
void ParseMasteringMetadata(ByteReader payload, codec::MasteringDisplay& mastering) {
  // Matroska lists red, green, blue; the SEI order kept here is green, blue, red.
  ForEachChild(payload, [&](std::uint32_t id, ByteReader value) {
    switch (id) {
      case kPrimaryRChromaticityX:
        mastering.primaryX[2] = Chromaticity(value);
        break;
      case kPrimaryRChromaticityY:
        mastering.primaryY[2] = Chromaticity(value);
        break;
      case kPrimaryGChromaticityX:
        mastering.primaryX[0] = Chromaticity(value);
        break;
      case kPrimaryGChromaticityY:
        mastering.primaryY[0] = Chromaticity(value);
        break;
      case kPrimaryBChromaticityX:
        mastering.primaryX[1] = Chromaticity(value);
        break;
      case kPrimaryBChromaticityY:
        mastering.primaryY[1] = Chromaticity(value);
        break;
      case kWhitePointChromaticityX:
        mastering.whiteX = Chromaticity(value);
        break;
      case kWhitePointChromaticityY:
        mastering.whiteY = Chromaticity(value);
        break;
      case kLuminanceMax:
        mastering.maxLuminance = Luminance(value);
        break;
      case kLuminanceMin:
        mastering.minLuminance = Luminance(value);
        break;
      default:
        break;
    }
  });
  // Metadata is marked present only by a non-zero maximum luminance, so primaries alone do not
  // mark it present.
  mastering.present = mastering.maxLuminance != 0;
}

// A code point of 8 bits; larger values are not code points.
std::uint8_t CodePoint(ByteReader value) {
  // For example, 9 stays 9, while 300 is stored as 2.
  const std::uint64_t code = Unsigned(value);
  return code <= 0xFF ? static_cast<std::uint8_t>(code) : 2;
}

// Colour fields go into track.colour, but bitsPerChannel is stored on the track itself.
void ParseColour(ByteReader payload, TrackEntry& track) {
  codec::VideoParameters& colour = track.colour;
  ForEachChild(payload, [&](std::uint32_t id, ByteReader value) {
    switch (id) {
      case kBitsPerChannel:
        track.bitsPerChannel = Unsigned(value);
        break;
      case kMatrixCoefficients:
        colour.colour.matrix = CodePoint(value);
        break;
      case kTransferCharacteristics:
        colour.colour.transfer = CodePoint(value);
        break;
      case kPrimaries:
        colour.colour.primaries = CodePoint(value);
        break;
      case kRange: {
        const std::uint64_t range = Unsigned(value);  // 1 broadcast, 2 full
        // Any other value, such as 0 or 3, leaves fullRange unchanged.
        if (range == 1 || range == 2) colour.colour.fullRange = range == 2;
        break;
      }
      case kMaxCll:
        // Clamped rather than wrapped, so 70000 is stored as 65535. Either element marks the light
        // level present, even with a value of 0.
        colour.light.maxCll =
            static_cast<std::uint16_t>(std::min<std::uint64_t>(Unsigned(value), 0xFFFF));
        colour.light.present = true;
        break;
      case kMaxFall:
        colour.light.maxFall =
            static_cast<std::uint16_t>(std::min<std::uint64_t>(Unsigned(value), 0xFFFF));
        colour.light.present = true;
        break;
      case kMasteringMetadata:
        ParseMasteringMetadata(value, colour.mastering);
        break;
      default:
        break;
    }
  });
}

// Sizes and the display unit are stored as read; zero or huge values are not checked here.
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
        ParseColour(value, track);
        break;
      default:
        break;
    }
  });
}

// The frequencies are floats, so a child of the wrong size reads as 0.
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

// The ContentEncodings that apply to the frames (scope bit 1). Header stripping (compression
// algorithm 3) removes the same bytes from the start of every frame; any other compression, zlib
// being the default, and encryption leave the frames unreadable without undoing them.
void ParseContentEncodings(ByteReader payload, TrackEntry& track) {
  // Each ContentEncoding is judged on its own, and header-stripping settings from several
  // encodings are concatenated in element order.
  constexpr std::uint64_t kHeaderStripping = 3;
  ForEachChild(payload, [&](std::uint32_t id, ByteReader encoding) {
    if (id != kContentEncoding) return;
    // An absent scope counts as 1, which means the encoding applies to frames.
    std::uint64_t scope = 1;
    bool compressed = false;
    bool encrypted = false;
    // An absent ContentCompAlgo stays 0, so it is treated like any other algorithm besides header
    // stripping and marks the frames encoded.
    std::uint64_t algorithm = 0;
    Bytes settings;
    ForEachChild(encoding, [&](std::uint32_t child, ByteReader value) {
      if (child == kContentEncodingScope) {
        scope = Unsigned(value);
      } else if (child == kContentEncryption) {
        encrypted = true;
      } else if (child == kContentCompression) {
        compressed = true;
        ForEachChild(value, [&](std::uint32_t field, ByteReader setting) {
          if (field == kContentCompAlgo) algorithm = Unsigned(setting);
          if (field == kContentCompSettings) settings = setting.Rest();
        });
      }
    });
    // For example, a scope of 2 has bit 1 clear, so that encoding is ignored.
    if ((scope & 1) == 0) return;
    // Settings that would push the stripped header past kMaxStrippedHeader mark the frames encoded
    // instead of being truncated. Header stripping with no settings appends nothing.
    if (encrypted || (compressed && algorithm != kHeaderStripping) ||
        settings.size() + track.strippedHeader.size() > kMaxStrippedHeader) {
      track.framesEncoded = true;
    } else if (compressed) {
      track.strippedHeader.insert(track.strippedHeader.end(), settings.begin(), settings.end());
    }
  });
}

// Starts from TrackEntry's defaults; a child that is missing keeps its default value.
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
        // Only the first kMaxKeptPrivate bytes are kept, and the rest of the element is dropped.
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
      case kContentEncodings:
        ParseContentEncodings(value, track);
        break;
      default:
        break;
    }
  });
  return track;
}

// First collects the Targets and the simple tags, then appends one TagEntry per simple tag. Every
// entry from one Tag shares the same global flag and track UID list. A Tag without Targets keeps
// level 50 and no UIDs, so it is global.
void ParseTag(ByteReader payload, std::vector<TagEntry>& tags) {
  std::uint64_t level = kGlobalTargetLevel;
  bool otherTarget = false;  // an edition, chapter or attachment: nothing the report shows
  std::vector<std::uint64_t> trackUids;
  std::vector<std::pair<std::string, std::string>> simple;
  ForEachChild(payload, [&](std::uint32_t id, ByteReader value) {
    if (id == kTargets) {
      ForEachChild(value, [&](std::uint32_t targetId, ByteReader target) {
        // The TargetTypeValue child is the level, not a UID, so it is not read as a UID.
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
      // Only TagName and TagString are read; SimpleTags nested inside a SimpleTag are ignored.
      std::string name, text;
      ForEachChild(value, [&](std::uint32_t tagId, ByteReader field) {
        if (tagId == kTagName)
          name = Text(field);
        else if (tagId == kTagString)
          text = Text(field);
      });
      // A simple tag missing its name or its text is dropped.
      if (!name.empty() && !text.empty()) simple.emplace_back(std::move(name), std::move(text));
    }
  });
  // A Tag that names any edition, chapter or attachment is dropped entirely, even when it also
  // names tracks.
  if (otherTarget) return;
  // For example, level 30 with no UIDs is not global, and level 50 with track UID 5 is not global
  // either.
  const bool global = trackUids.empty() && level == kGlobalTargetLevel;
  for (auto& [name, text] : simple) {
    // kMaxTags caps the total across all Tag elements, not only the entries from this one.
    if (tags.size() >= kMaxTags) return;
    tags.push_back({global, trackUids, std::move(name), std::move(text)});
  }
}

// listedLimit is how many chapters are stored in full. list.count counts every atom visited, up to
// kMaxChapters.
struct ChapterWalk {
  std::size_t listedLimit;
  ChapterList list;
};

// Numbers chapters depth-first in pre-order, so atom A with sub-atoms B and C, followed by atom D,
// gets indices 0, 1, 2 and 3. Atoms at or past listedLimit are only counted. Sub-atoms at
// kMaxChapterDepth or deeper are skipped, which bounds the recursion.
void ParseChapterAtom(ByteReader payload, int depth, ChapterWalk& walk) {
  if (walk.list.count >= kMaxChapters) return;
  // The index is claimed before any sub-atom is parsed, so a parent always gets a lower index than
  // its sub-chapters.
  const std::size_t index = walk.list.count++;
  Chapter chapter;
  std::vector<ByteReader> children;
  ForEachChild(payload, [&](std::uint32_t id, ByteReader value) {
    if (id == kChapterTimeStart) {
      chapter.startNs = Unsigned(value);
    } else if (id == kChapterDisplay && chapter.title.empty()) {
      // The first display is the title; further ones are translations.
      ForEachChild(value, [&](std::uint32_t displayId, ByteReader display) {
        // A display without a ChapString, or with an empty one, leaves the title empty, so a later
        // display can still supply it.
        if (displayId == kChapString) chapter.title = Text(display);
      });
    } else if (id == kChapterAtom && depth + 1 < kMaxChapterDepth) {
      children.push_back(value);
    }
  });
  if (index < walk.listedLimit) {
    // Chapters are stored in index order, so this grows listed by exactly one each time.
    walk.list.listed.resize(std::max(walk.list.listed.size(), index + 1));
    walk.list.listed[index] = std::move(chapter);
  }
  // Sub-chapters follow their parent, in order.
  for (const ByteReader& child : children) ParseChapterAtom(child, depth + 1, walk);
}

}  // namespace

SegmentInfo ParseInfo(Bytes payload) {
  SegmentInfo info;
  ForEachChild(ByteReader(payload), [&](std::uint32_t id, ByteReader value) {
    switch (id) {
      case kTimestampScale: {
        const std::uint64_t scale = Unsigned(value);
        // A scale of 0 is ignored, which keeps SegmentInfo's default.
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

// TrackEntries are kept in file order; those beyond kMaxTracks are ignored.
void ParseTracks(Bytes payload, std::vector<TrackEntry>& tracks) {
  ForEachChild(ByteReader(payload), [&](std::uint32_t id, ByteReader value) {
    if (id == kTrackEntry && tracks.size() < kMaxTracks) tracks.push_back(ParseTrackEntry(value));
  });
}

// Entries are appended to the caller's vector, so several Tags elements accumulate into one list.
void ParseTags(Bytes payload, std::vector<TagEntry>& tags) {
  ForEachChild(ByteReader(payload), [&](std::uint32_t id, ByteReader value) {
    if (id == kTag) ParseTag(value, tags);
  });
}

// Picks the first edition flagged default, or else the first edition. With editions E1 (not
// default), E2 (default) and E3 (default), E2 is chosen. Each edition is walked with a fresh
// ChapterWalk, so counts do not carry over between editions. With no edition at all, an empty
// ChapterList is returned.
ChapterList ParseChapters(Bytes payload, std::size_t listedLimit) {
  std::optional<ChapterList> chosen;
  bool chosenIsDefault = false;
  ForEachChild(ByteReader(payload), [&](std::uint32_t id, ByteReader edition) {
    // Once a default edition is chosen, later editions are not walked at all.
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

// Only a Seek with both an ID and a position is kept. A SeekID longer than 4 bytes is ignored
// because it cannot fit 32 bits.
std::vector<SeekEntry> ParseSeekHead(Bytes payload) {
  std::vector<SeekEntry> entries;
  ForEachChild(ByteReader(payload), [&](std::uint32_t id, ByteReader seek) {
    if (id != kSeek) return;
    SeekEntry entry;
    bool hasId = false, hasPosition = false;
    ForEachChild(seek, [&](std::uint32_t child, ByteReader value) {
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
