// What the ISO base media parser gathers from a file's boxes before it reports fields: the movie,
// its tracks, their sample descriptions and sample tables, tags and chapters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "codecs/CodecId.h"
#include "codecs/CodecParameters.h"
#include "core/ByteReader.h"
#include "core/MediaReport.h"
#include "core/Source.h"

namespace vxa::iso {

// Tracks kept from one movie box; real files have a handful, a hostile one may list thousands.
inline constexpr std::size_t kMaxTracks = 64;
// Chapter track references kept per track (tref/chap).
inline constexpr std::size_t kMaxChapterReferences = 8;
// Chapters kept (titles are read for the listed ones only); Nero lists hold at most 255.
inline constexpr std::size_t kMaxChapters = 255;

// What the sample description (stsd) says of the coding.
struct CodecInfo {
  std::uint32_t sampleEntry = 0;  // the entry's type: avc1, mp4a, ...
  codec::Id id = codec::Id::Unknown;
  std::string format;  // "AVC", "AAC", ...; empty when unknown
  std::string profile;
  std::string version;
  std::string settings;  // sample layout of PCM ("Little / Signed"), ADPCM variant
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t pixelAspectH = 0;  // pasp: relative width and height of a pixel
  std::uint32_t pixelAspectV = 0;
  std::uint32_t channels = 0;
  std::uint32_t samplingRate = 0;
  std::uint32_t bitDepth = 0;
  std::uint32_t averageBitRate = 0;  // as declared (esds, btrt, dac3), bit/s
  // MPEG audio in mp4a: the object type tells MPEG-1 from MPEG-2 but not the layer, which the
  // first frame header gives.
  bool layerFromFrame = false;
  // What the codec configuration boxes (avcC, hvcC, esds, dac3, colr, mdcv, ...) say.
  codec::VideoParameters video;
  codec::AudioParameters audio;

  // The coding, enumerated where parsers tell it apart, and its name.
  void SetFormat(codec::Named named) {
    id = named.id;
    format = std::string(named.name);
  }
};

// The payload of a sample table box as held in memory: all of it, or only its first bytes (the
// counts and first entries) when the table is large; the rest is read from the file when a field
// needs it.
struct TableBox {
  TableBox() = default;
  // A payload held whole.
  TableBox(Bytes whole) : held(whole), size(whole.size()) {}  // NOLINT: implicit on purpose

  Bytes held;
  std::uint64_t fileOffset = 0;  // where the payload starts in the file, when not all is held
  std::uint64_t size = 0;        // of the whole payload
  bool Empty() const { return size == 0; }
  bool Whole() const { return held.size() == size; }
};

// Sample table boxes (stbl children).
struct SampleTables {
  TableBox stts, stsz, stz2, stsc, stco, co64;
};

// Samples counted over movie fragments (moof/traf/trun).
struct FragmentTotals {
  std::uint64_t samples = 0;
  std::uint64_t duration = 0;  // media timescale
  std::uint64_t bytes = 0;
  // Decode time at the end of the last fragment seen, from its tfdt; 0 when none had one.
  std::uint64_t endTime = 0;
};

// The 2x2 part of a track header's display matrix (16.16 fixed point), as stored: a point
// (x, y) of the decoded picture is shown at (a x + c y, b x + d y), y growing downwards.
struct DisplayMatrix {
  std::int32_t a = 0x10000, b = 0, c = 0, d = 0x10000;
};

// Creation and modification times of a movie, track or media header: seconds since
// 1904-01-01 UTC, 0 when unset.
struct HeaderTimes {
  std::uint64_t created = 0;
  std::uint64_t modified = 0;
};

struct Track {
  std::uint32_t id = 0;
  std::uint32_t headerFlags = 0;           // tkhd flags: 1 = enabled
  HeaderTimes headerTimes;                 // tkhd
  HeaderTimes mediaTimes;                  // mdhd
  DisplayMatrix matrix;                    // tkhd
  std::uint64_t presentationDuration = 0;  // tkhd, movie timescale, after edits
  std::uint64_t displayWidthFixed = 0;     // tkhd, pixels in 16.16 fixed point
  std::uint64_t displayHeightFixed = 0;
  std::uint32_t handler = 0;  // hdlr: vide, soun, text, ...
  std::uint32_t timescale = 0;
  std::uint64_t mediaDuration = 0;  // mdhd, media timescale
  std::uint16_t language = 0;       // mdhd, packed
  bool hasMediaHeader = false;
  std::string title;  // udta/name
  std::vector<std::uint32_t> chapterTracks;
  CodecInfo codec;
  SampleTables tables;
  std::uint32_t defaultSampleDuration = 0;  // trex, for fragments
  std::uint32_t defaultSampleSize = 0;
  FragmentTotals fragments;
};

struct Chapter {
  std::uint64_t startMs = 0;
  std::string title;
};

// Tag values by field name; the first value offered for a field is kept.
class Tags {
 public:
  void Offer(GeneralField field, std::string value);
  const std::vector<std::pair<GeneralField, std::string>>& All() const { return values_; }
  // Maker and model of the recording device, kept apart: the report joins them. First one wins.
  void OfferMake(std::string value) { First(make_, std::move(value)); }
  void OfferModel(std::string value) { First(model_, std::move(value)); }
  const std::string& Make() const { return make_; }
  const std::string& Model() const { return model_; }

 private:
  static void First(std::string& kept, std::string value) {
    if (kept.empty()) kept = std::move(value);
  }
  std::vector<std::pair<GeneralField, std::string>> values_;
  std::string make_, model_;
};

struct Movie {
  bool hasFileType = false;
  std::uint32_t majorBrand = 0;
  std::vector<std::uint32_t> compatibleBrands;
  bool hasMovieHeader = false;
  std::uint32_t timescale = 0;
  HeaderTimes times;                   // mvhd
  std::uint64_t duration = 0;          // mvhd, movie timescale
  bool fragmented = false;             // mvex present: samples follow in movie fragments
  std::uint64_t fragmentDuration = 0;  // mehd, movie timescale; 0 when absent
  std::vector<Track> tracks;
  Tags tags;
  std::vector<Chapter> neroChapters;  // udta/chpl
};

// "Unknown" durations are written as all ones (e.g. in live fragmented files).
inline std::uint64_t KnownDuration(std::uint64_t duration, bool wide) {
  return duration == (wide ? ~std::uint64_t{0} : 0xFFFFFFFFu) ? 0 : duration;
}

// What the sample tables of a track say in sum.
struct SampleSummary {
  bool countKnown = false;  // stsz or stz2
  std::uint64_t count = 0;
  bool bytesKnown = false;
  std::uint64_t bytes = 0;
  bool timingKnown = false;  // stts
  std::uint64_t timedSamples = 0;
  std::uint64_t duration = 0;  // media timescale
};
SampleSummary SummariseSamples(const SampleTables& tables);
// Whether every sample of the time-to-sample table (stts) lasts as long: true for constant,
// false for variable timing, nothing when the table does not read or is not held far enough.
std::optional<bool> ConstantSampleDuration(const TableBox& stts);
// Tables are summed up to this many entries; a larger one gives its count but not its sum. A
// two-hour film at 60 frames per second has 432,000 samples, its 48 kHz AAC track 338,000.
inline constexpr std::uint32_t kMaxSummedEntries = 1u << 20;
// What is not held of a table is read from `source` (none: only what is held is summed).
SampleSummary SummariseSamples(const SampleTables& tables, Source* source);

// Where a sample lies in the file, its size and its decode time (media timescale).
struct SamplePosition {
  std::uint64_t offset = 0;
  std::uint32_t size = 0;
  std::uint64_t time = 0;
};
// The first samples of a track, at most `count`, as far as the tables are consistent and held.
std::vector<SamplePosition> FirstSamples(const SampleTables& tables, std::size_t count);

// Box readers, each over the payload of its box.
void ReadMovieBox(Bytes moov, Movie& movie);
void ReadSampleDescription(ByteReader stsd, std::uint32_t handler, CodecInfo& codec);
void ReadUserData(Bytes udta, Tags& tags, std::vector<Chapter>& chapters);
void ReadMetaBox(Bytes meta, Tags& tags);
// Adds the samples of a movie fragment to the totals of its tracks.
void ReadMovieFragment(Bytes moof, std::vector<Track>& tracks);
// File offset of the last movie fragment listed in a fragment random access box (mfra), or 0.
std::uint64_t LastIndexedFragment(Bytes mfra);

// The track with the ID, or null.
Track* FindTrack(std::vector<Track>& tracks, std::uint32_t id);

}  // namespace vxa::iso
