// ISO base media files (MP4, M4A, MOV, 3GP): the top-level boxes are walked by their sizes, the
// movie box is read wherever it stands, movie fragments are summed, and the fields reported.
// Choices made here: a track's Duration is the presented one (after edits, such as an encoder's
// delay), its BitRate the sample bytes over the time of all samples; chapters come from a Nero
// list (udta/chpl) when there is one, else from the QuickTime chapter track that a 'chap' track
// reference names, which is then not reported as a Text stream; "und" is no Language.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "codecs/Av1.h"
#include "codecs/CodecFields.h"
#include "codecs/ElementaryStream.h"
#include "codecs/MpegAudioFrame.h"
#include "core/Catalogue.h"
#include "core/DateTime.h"
#include "core/Signature.h"
#include "core/TextCodec.h"
#include "formats/FormatParser.h"
#include "formats/isobmff/IsoMedia.h"
#include "formats/isobmff/IsoMediaBoxes.h"
#include "formats/isobmff/IsoMediaModel.h"
#include "metadata/CaptureFields.h"
#include "metadata/MotionJpeg.h"

namespace vxa {

namespace {

using namespace iso;

// Top-level boxes walked: real files have a few, or two per movie fragment.
constexpr std::size_t kMaxTopLevelBoxes = 4096;
// Movie fragments summed, and their bytes read; a longer file's end comes from its fragment
// index (mfra).
constexpr std::size_t kMaxFragments = 512;
constexpr std::uint64_t kMaxFragmentBytes = 16u << 20;
// A movie box up to this size is read whole, in one read; a larger one box by box, with only the
// first bytes of each large sample table (two-hour films have movie boxes of several MiB).
constexpr std::size_t kMaxWholeMovieBox = 1u << 20;
// What is held of a large sample table: its counts and first entries, as the first samples need.
constexpr std::size_t kTableHeadSize = 16u << 10;
// Largest other box of a movie box read: descriptions, tags, cover art; a larger one is skipped.
constexpr std::uint64_t kMaxMovieLeafBox = 16u << 20;
// Boxes of a movie box walked, at all depths: a real one has a few dozen per track.
constexpr std::size_t kMaxMovieBoxes = 1u << 16;
// Containers descended into below the movie box: trak/mdia/minf/stbl, and a little more.
constexpr int kMaxMovieDepth = 6;
// Largest file type box read (its brands), fragment box and fragment index read.
constexpr std::size_t kMaxFileTypeSize = 4096;
constexpr std::size_t kMaxFragmentSize = 256u << 10;
constexpr std::size_t kMaxIndexSize = 64u << 10;
// Bytes read of a chapter text sample: a length and a title.
constexpr std::size_t kMaxChapterSample = 1024;

// A file of boxes whose first is the file type box, or whose file type box follows a signature
// box of 12 bytes (as JPEG 2000 and JPEG XL place theirs), is certainly an ISO media file: the
// formats that profile it (HEIF, CR3, JPEG 2000, JPEG XL) are its refinements. A movie, media
// data or free box first is a box type at offset 4, as other data may hold by chance.
Match Recognise(Bytes head) {
  if (HasAt(head, 4, "ftyp")) return Match::Certain;
  if (HasAt(head, 0, std::string_view("\0\0\0\x0C", 4)) && HasAt(head, 16, "ftyp"))
    return Match::Certain;
  const bool box = HasAt(head, 4, "moov") || HasAt(head, 4, "mdat") || HasAt(head, 4, "free") ||
                   HasAt(head, 4, "wide") || HasAt(head, 4, "skip");
  return box ? Match::Structural : Match::None;
}

void ReadFileType(Bytes box, Movie& movie) {
  ByteReader reader(box);
  const std::uint32_t major = reader.U32BE();
  reader.Skip(4);  // minor version
  if (reader.Failed()) return;
  movie.hasFileType = true;
  movie.majorBrand = major;
  while (reader.Has(4)) {
    const std::uint32_t brand = reader.U32BE();
    if (brand != 0) movie.compatibleBrands.push_back(brand);
  }
}

// The movie box's payload as held in memory, with the large sample tables cut to their first
// bytes, and where each cut table lies in the file.
struct MovieImage {
  struct CutTable {
    std::size_t heldAt = 0;  // offset of the held payload in `bytes`
    std::uint64_t fileOffset = 0;
    std::uint64_t size = 0;
  };
  std::vector<std::uint8_t> bytes;
  std::vector<CutTable> cuts;
};

// What the top-level walk found beyond the movie box.
struct Walk {
  MovieImage movieBox;            // of the first moov
  bool fragmentsComplete = true;  // every movie fragment of the file was summed
  std::uint64_t indexOffset = 0;  // mfra box, when met
  std::uint64_t indexSize = 0;
  std::uint64_t mediaDataBytes = 0;  // payloads of all mdat boxes
};

bool IsMovieContainer(std::uint32_t type) {
  return type == Type("trak") || type == Type("mdia") || type == Type("minf") ||
         type == Type("stbl");
}

// Tables with an entry per sample or per chunk, which grow with the length of the media.
bool IsSampleTable(std::uint32_t type) {
  switch (type) {
    case Type("stts"):
    case Type("ctts"):
    case Type("stss"):
    case Type("stps"):
    case Type("sdtp"):
    case Type("stsz"):
    case Type("stz2"):
    case Type("stsc"):
    case Type("stco"):
    case Type("co64"):
    case Type("sbgp"):
    case Type("subs"):
    case Type("saiz"):
    case Type("saio"):
      return true;
    default:
      return false;
  }
}

void PutU32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// Copies the boxes between `start` and `end` of the file into the image, each with a 32-bit
// header: containers down to the sample tables box by box, large sample tables cut to their
// first bytes, other boxes whole (up to kMaxMovieLeafBox).
void CopyMovieBoxes(Source& source, std::uint64_t start, std::uint64_t end, int depth,
                    MovieImage& image, std::size_t& boxes) {
  for (std::uint64_t offset = start; offset < end && boxes < kMaxMovieBoxes; ++boxes) {
    BoxHeader header;
    if (!ReadBoxHeaderAt(source, offset, end - offset, header)) return;
    std::uint64_t size = header.size == 0 ? end - offset : header.size;
    size = std::min(size, end - offset);  // a cut file: what is there of the box
    if (size < header.headerSize) return;
    const std::uint64_t payloadAt = offset + header.headerSize;
    const std::uint64_t payloadSize = size - header.headerSize;
    offset += size;
    const bool cut = IsSampleTable(header.type) && payloadSize > kTableHeadSize;
    const bool padding =
        header.type == Type("free") || header.type == Type("skip") || header.type == Type("wide");
    if (padding || (!IsMovieContainer(header.type) && !cut && payloadSize > kMaxMovieLeafBox))
      continue;

    const std::size_t boxAt = image.bytes.size();
    image.bytes.resize(boxAt + 8);
    PutU32(image.bytes, boxAt + 4, header.type);
    if (header.type == Type("uuid"))
      image.bytes.insert(image.bytes.end(), header.userType.begin(), header.userType.end());
    if (IsMovieContainer(header.type)) {
      if (depth < kMaxMovieDepth)
        CopyMovieBoxes(source, payloadAt, payloadAt + payloadSize, depth + 1, image, boxes);
    } else {
      const std::size_t held = static_cast<std::size_t>(cut ? kTableHeadSize : payloadSize);
      const std::vector<std::uint8_t> payload = source.Read(payloadAt, held);
      image.bytes.insert(image.bytes.end(), payload.begin(), payload.end());
      if (cut) image.cuts.push_back({boxAt + 8, payloadAt, payloadSize});
    }
    PutU32(image.bytes, boxAt, static_cast<std::uint32_t>(image.bytes.size() - boxAt));
  }
}

MovieImage ReadMovieImage(Source& source, std::uint64_t payloadAt, std::uint64_t payloadSize) {
  MovieImage image;
  if (payloadSize <= kMaxWholeMovieBox) {
    image.bytes = source.Read(payloadAt, static_cast<std::size_t>(payloadSize));
  } else {
    std::size_t boxes = 0;
    CopyMovieBoxes(source, payloadAt, payloadAt + payloadSize, 0, image, boxes);
  }
  return image;
}

// Tells each cut sample table where the rest of it lies in the file.
void LocateCutTables(const MovieImage& image, std::vector<Track>& tracks) {
  if (image.cuts.empty()) return;
  for (Track& track : tracks) {
    SampleTables& t = track.tables;
    for (TableBox* table : {&t.stts, &t.stsz, &t.stz2, &t.stsc, &t.stco, &t.co64}) {
      if (table->held.empty()) continue;
      const std::size_t at = static_cast<std::size_t>(table->held.data() - image.bytes.data());
      for (const MovieImage::CutTable& cut : image.cuts) {
        if (cut.heldAt != at) continue;
        table->fileOffset = cut.fileOffset;
        table->size = cut.size;
      }
    }
  }
}

// The payload of the box at `offset` of `boxSize` bytes, at most `limit` of them: fewer when the
// file ends first.
std::vector<std::uint8_t> ReadPayload(Source& source, std::uint64_t offset, const BoxHeader& header,
                                      std::uint64_t boxSize, std::size_t limit) {
  const std::uint64_t payload = boxSize - header.headerSize;
  return source.Read(offset + header.headerSize,
                     static_cast<std::size_t>(std::min<std::uint64_t>(payload, limit)));
}

Walk WalkTopLevel(Source& source, Movie& movie) {
  Walk walk;
  const std::uint64_t fileSize = source.Size();
  std::uint64_t offset = 0;
  std::size_t fragments = 0;
  std::uint64_t fragmentBytes = 0;
  bool movieRead = false;
  std::size_t boxes = 0;
  for (; offset < fileSize; ++boxes) {
    if (boxes == kMaxTopLevelBoxes) {
      walk.fragmentsComplete = false;
      break;
    }
    BoxHeader header;
    if (!ReadBoxHeaderAt(source, offset, fileSize - offset, header)) {
      walk.fragmentsComplete = false;
      break;
    }
    const std::uint64_t left = fileSize - offset;
    const std::uint64_t size = header.size == 0 ? left : header.size;
    const bool truncated = left < size;
    if (header.type == Type("ftyp") && !movie.hasFileType) {
      ReadFileType(ReadPayload(source, offset, header, std::min(size, left), kMaxFileTypeSize),
                   movie);
    } else if (header.type == Type("moov") && !movieRead) {
      movieRead = true;
      walk.movieBox = ReadMovieImage(source, offset + header.headerSize,
                                     std::min(size, left) - header.headerSize);
      ReadMovieBox(walk.movieBox.bytes, movie);
      LocateCutTables(walk.movieBox, movie.tracks);
    } else if (header.type == Type("mdat")) {
      walk.mediaDataBytes += std::min(size, left) - header.headerSize;
    } else if (header.type == Type("moof") && movie.fragmented) {
      const std::uint64_t payload = std::min(size, left) - header.headerSize;
      if (fragments == kMaxFragments || payload > kMaxFragmentSize ||
          fragmentBytes + payload > kMaxFragmentBytes) {
        walk.fragmentsComplete = false;
        break;
      }
      fragmentBytes += payload;
      const std::vector<std::uint8_t> fragment =
          ReadPayload(source, offset, header, std::min(size, left), kMaxFragmentSize);
      if (fragment.size() < payload) walk.fragmentsComplete = false;
      ReadMovieFragment(fragment, movie.tracks);
      ++fragments;
    } else if (header.type == Type("mfra")) {
      walk.indexOffset = offset;
      walk.indexSize = std::min(size, left);
    }
    if (truncated) {
      walk.fragmentsComplete = false;
      break;
    }
    offset += size;
  }
  return walk;
}

// The fragment index, from a met mfra box or from the mfro box that closes the file.
std::vector<std::uint8_t> ReadFragmentIndex(Source& source, const Walk& walk) {
  std::uint64_t offset = walk.indexOffset;
  std::uint64_t size = walk.indexSize;
  if (size == 0 && source.Size() >= 16) {
    const std::vector<std::uint8_t> tail = source.Read(source.Size() - 16, 16);
    ByteReader reader(tail);
    reader.Skip(4);
    const bool closing = reader.U32BE() == Type("mfro");
    reader.Skip(4);
    size = reader.U32BE();
    if (reader.Failed() || !closing || size < 16 || size > source.Size()) return {};
    offset = source.Size() - size;
  }
  if (size < 8 || size > kMaxIndexSize) return {};
  const std::vector<std::uint8_t> box = source.Read(offset, static_cast<std::size_t>(size));
  ByteReader reader(box);
  BoxHeader header;
  if (!ReadBoxHeader(reader, header) || header.type != Type("mfra")) return {};
  return std::vector<std::uint8_t>(reader.Rest().begin(), reader.Rest().end());
}

// When not every fragment could be summed: each track's end time from the last indexed fragment.
void ReadLastFragment(Source& source, const Walk& walk, std::vector<Track>& ends) {
  const std::uint64_t offset = LastIndexedFragment(ReadFragmentIndex(source, walk));
  if (offset == 0 || offset >= source.Size()) return;
  BoxHeader header;
  if (!ReadBoxHeaderAt(source, offset, source.Size() - offset, header) ||
      header.type != Type("moof"))
    return;
  const std::uint64_t size = header.size == 0 ? source.Size() - offset : header.size;
  for (Track& track : ends) track.fragments = FragmentTotals();
  ReadMovieFragment(ReadPayload(source, offset, header, size, kMaxFragmentSize), ends);
}

// Milliseconds of `units` at `timescale` units per second, rounded; 0 when unknown or absurd.
std::uint64_t MillisecondsOf(std::uint64_t units, std::uint32_t timescale) {
  if (timescale == 0) return 0;
  const std::uint64_t seconds = units / timescale;
  if (seconds > std::numeric_limits<std::uint64_t>::max() / 1000 - 1) return 0;
  return seconds * 1000 + ((units % timescale) * 1000 + timescale / 2) / timescale;
}

double Seconds(std::uint64_t units, std::uint32_t timescale) {
  return timescale == 0 ? 0 : static_cast<double>(units) / timescale;
}

std::string Number(std::uint64_t value) {
  return value == 0 ? std::string() : std::to_string(value);
}

bool IsQuickTime(const Movie& movie) {
  return !movie.hasFileType || movie.majorBrand == Type("qt  ");
}

bool IsTextHandler(std::uint32_t handler) {
  return handler == Type("text") || handler == Type("sbtl") || handler == Type("subt") ||
         handler == Type("clcp");
}

// Macintosh language codes, which QuickTime writes below 0x400, as ISO 639-2 codes.
constexpr const char* kMacLanguages[] = {
    "eng", "fra", "deu", "ita", "nld", "swe", "spa", "dan", "por", "nor",
    "heb", "jpn", "ara", "fin", "ell", "isl", "mlt", "tur", "hrv", "zho",
    "urd", "hin", "tha", "kor", "lit", "pol", "hun", "est", "lav",
};

// The packed ISO 639-2 code of a media header: three letters of five bits each. Below 0x400 it
// is a Macintosh language code, in MP4 files as in QuickTime ones (0, English, is common).
std::string LanguageText(std::uint16_t packed) {
  if (packed < 0x400) return packed < std::size(kMacLanguages) ? kMacLanguages[packed] : "";
  std::string code;
  for (int shift = 10; shift >= 0; shift -= 5) {
    const int letter = ((packed >> shift) & 0x1F) + 0x60;
    if (letter < 'a' || letter > 'z') return {};
    code.push_back(static_cast<char>(letter));
  }
  return code == "und" ? std::string() : code;
}

const char* BrandProfile(std::uint32_t brand) {
  switch (brand) {
    case Type("isom"):
      return "Base Media";
    case Type("iso2"):
      return "Base Media / Version 2";
    case Type("iso4"):
      return "Base Media / Version 4";
    case Type("iso5"):
      return "Base Media / Version 5";
    case Type("iso6"):
      return "Base Media / Version 6";
    case Type("mp41"):
      return "Version 1";
    case Type("mp42"):
      return "Version 2";
    case Type("M4A "):
      return "Apple audio with iTunes info";
    case Type("M4B "):
      return "Apple audiobook";
    case Type("M4V "):
      return "Apple video";
    case Type("3gp4"):
      return "3GPP Media Release 4";
    case Type("3gp5"):
      return "3GPP Media Release 5";
    case Type("3gp6"):
      return "3GPP Media Release 6";
    case Type("3g2a"):
      return "3GPP2 Media";
    case Type("dash"):
      return "DASH";
    default:
      return nullptr;
  }
}

// The layer and version of MPEG audio from its first sample's frame header.
void ReadMpegAudioSample(Source& source, const SampleTables& tables, CodecInfo& codec) {
  const std::vector<SamplePosition> first = FirstSamples(tables, 1);
  if (first.empty()) return;
  codec::AudioParameters frame;
  if (!codec::ReadMpegAudioFrame(source.Read(first.front().offset, codec::kMpegHeaderSize), frame))
    return;
  codec.version = frame.version;
  codec.profile = frame.profile;
  // Encoders write two channels in the sample entry whatever the stream holds.
  codec.channels = frame.channels;
}

// The start of a track's first sample, up to codec::kMaxFirstFrameBytes; none when the tables
// locate no sample.
std::vector<std::uint8_t> FirstSampleStart(Source& source, const SampleTables& tables) {
  const std::vector<SamplePosition> first = FirstSamples(tables, 1);
  if (first.empty()) return {};
  const std::size_t length = std::min<std::size_t>(first.front().size, codec::kMaxFirstFrameBytes);
  return source.Read(first.front().offset, length);
}

// MPEG video whose sample description holds no sequence header (QuickTime's camera entries, an
// mp4v box without decoder specific information): the one its first sample begins with.
void ReadMpegVideoSample(Source& source, const SampleTables& tables, CodecInfo& codec) {
  codec::ReadVideoStream(codec::StreamCodec::MpegVideo, FirstSampleStart(source, tables),
                         codec.video);
}

// AV1 whose sample entry (av1C's configuration OBUs, mdcv, clli) lacks a mastering display or
// content light level: encoders write them as metadata OBUs in the first temporal unit, the first
// sample, behind its sequence header.
void ReadAv1Sample(Source& source, const SampleTables& tables, CodecInfo& codec) {
  codec::ReadAv1HdrMetadata(FirstSampleStart(source, tables), codec.video);
}

// Motion JPEG: the sample description says nothing of the pixels; the first frame's JPEG frame
// header and JFIF marker do.
void ReadMotionJpegSample(Source& source, const SampleTables& tables, CodecInfo& codec) {
  codec::ReadMotionJpegFrame(FirstSampleStart(source, tables), codec.video);
}

std::string ChapterTitle(const std::vector<std::uint8_t>& sample) {
  ByteReader reader(sample);
  const std::uint16_t length = reader.U16BE();
  const Bytes text = reader.Take(std::min<std::size_t>(length, reader.Remaining()));
  if (text.size() >= 2 && text[0] == 0xFE && text[1] == 0xFF)
    return Utf16BytesToUtf8(text.subspan(2), true);
  return CleanUtf8(text);
}

// Chapters from a QuickTime chapter track: one text sample per chapter.
std::vector<Chapter> ReadChapterTrack(Source& source, const Track& track, std::uint64_t& total) {
  std::vector<Chapter> chapters;
  const SampleSummary summary = SummariseSamples(track.tables, &source);
  if (!summary.countKnown || track.timescale == 0) return chapters;
  total = summary.count;
  for (const SamplePosition& sample : FirstSamples(track.tables, kMaxListedEntries)) {
    const std::size_t length = std::min<std::size_t>(sample.size, kMaxChapterSample);
    chapters.push_back({MillisecondsOf(sample.time, track.timescale),
                        ChapterTitle(source.Read(sample.offset, length))});
  }
  return chapters;
}

void ReportChapters(Source& source, const Movie& movie, MediaReport& report) {
  std::vector<Chapter> chapters = movie.neroChapters;
  std::uint64_t total = chapters.size();
  if (chapters.empty()) {
    for (const Track& track : movie.tracks)
      for (std::uint32_t id : track.chapterTracks)
        for (const Track& chapter : movie.tracks)
          if (chapter.id == id && IsTextHandler(chapter.handler) && chapters.empty())
            chapters = ReadChapterTrack(source, chapter, total);
  }
  if (chapters.empty()) return;
  ChaptersFields& fields = report.Add<Kind::Chapters>();
  fields.Set("EntryCount", std::to_string(total));
  for (std::size_t i = 0; i < chapters.size() && i < static_cast<std::size_t>(kMaxListedEntries);
       ++i) {
    const int number = static_cast<int>(i) + 1;
    SetEntry(fields, number, ClockText(chapters[i].startMs), chapters[i].title);
  }
}

// Durations and counts of a track, from its sample tables and its fragments.
struct TrackTiming {
  std::uint64_t durationMs = 0;
  // Play time of all samples, before edits: what the sample bytes are spread over.
  double mediaSeconds = 0;
  std::uint64_t frames = 0;  // 0 when unknown
  std::uint64_t bytes = 0;   // 0 when unknown
  double frameRate = 0;
};

TrackTiming TimeTrack(Source& source, const Movie& movie, const Track& track,
                      const Track* lastFragment, bool fragmentsComplete) {
  TrackTiming timing;
  const SampleSummary summary = SummariseSamples(track.tables, &source);
  const std::uint64_t samples = summary.countKnown ? summary.count : summary.timedSamples;
  const bool samplesKnown = summary.countKnown || summary.timingKnown;
  const std::uint64_t mediaUnits = summary.timingKnown ? summary.duration : track.mediaDuration;
  if (movie.fragmented) {
    const FragmentTotals& added = track.fragments;
    const std::uint64_t units = mediaUnits + added.duration;
    if (fragmentsComplete) {
      timing.durationMs = MillisecondsOf(units, track.timescale);
      timing.mediaSeconds = Seconds(units, track.timescale);
      if (samplesKnown) timing.frames = samples + added.samples;
      if (summary.bytesKnown || samples == 0) timing.bytes = summary.bytes + added.bytes;
    } else if (lastFragment != nullptr && lastFragment->fragments.endTime > units) {
      timing.durationMs = MillisecondsOf(lastFragment->fragments.endTime, track.timescale);
    }
    if (units > 0 && track.timescale > 0)
      timing.frameRate = static_cast<double>(samples + added.samples) * track.timescale / units;
    return timing;
  }
  // The track header's duration is the presented one, after edits (such as encoder delay).
  timing.durationMs = track.presentationDuration != 0
                          ? MillisecondsOf(track.presentationDuration, movie.timescale)
                          : MillisecondsOf(track.mediaDuration, track.timescale);
  timing.mediaSeconds = Seconds(mediaUnits, track.timescale);
  if (samplesKnown) timing.frames = samples;
  if (summary.bytesKnown) timing.bytes = summary.bytes;
  if (mediaUnits > 0 && track.timescale > 0 && samplesKnown)
    timing.frameRate = static_cast<double>(samples) * track.timescale / mediaUnits;
  return timing;
}

// A header time (seconds since 1904) as UTC text; empty when unset.
std::string HeaderTime(std::uint64_t seconds1904) {
  if (seconds1904 == 0 || seconds1904 > static_cast<std::uint64_t>(INT64_MAX)) return {};
  return UtcText(static_cast<std::int64_t>(seconds1904) - kSeconds1904To1970);
}

// The display matrix as degrees clockwise (0 to 359) that the decoded picture is turned by for
// display, after mirroring it left to right when the matrix mirrors: "90", "180 (mirrored)".
// Empty for the identity and for a singular matrix. ffprobe's "rotation" is
// the same angle counter-clockwise (-90 for our "90").
std::string RotationText(const DisplayMatrix& m) {
  // A turn by t after a mirror m (1 or -1): a = m cos t, b = m sin t, c = -sin t, d = cos t.
  // A singular matrix (all zeros, as some writers leave it) shows nothing: no turn to tell.
  const std::int64_t determinant =
      static_cast<std::int64_t>(m.a) * m.d - static_cast<std::int64_t>(m.b) * m.c;
  if (determinant == 0) return {};
  const bool mirrored = determinant < 0;
  const double angle = std::atan2(-static_cast<double>(m.c), static_cast<double>(m.d));
  long degrees = std::lround(angle * 180 / 3.14159265358979323846);
  degrees = (degrees % 360 + 360) % 360;
  if (degrees == 0 && !mirrored) return {};
  return std::to_string(degrees) + (mirrored ? " (mirrored)" : "");
}

// A track whose sample sizes are too many to sum, when it is the only one: its bytes are the
// media data less what the other tracks' samples take.
void BytesFromMediaData(std::uint64_t mediaDataBytes, const std::vector<Track>& tracks,
                        std::vector<TrackTiming>& timings) {
  TrackTiming* unknown = nullptr;
  std::uint64_t others = 0;
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    if (timings[i].bytes != 0) {
      others += timings[i].bytes;
    } else if (unknown != nullptr || timings[i].frames == 0) {
      return;  // the media data cannot be split between two unknown tracks
    } else {
      unknown = &timings[i];
    }
  }
  if (unknown != nullptr && mediaDataBytes > others) unknown->bytes = mediaDataBytes - others;
}

void ReportTrack(const Movie& movie, const Track& track, const TrackTiming& timing, Kind kind,
                 MediaReport& report) {
  const auto fields = report.Add<Kind::Video, Kind::Audio, Kind::Text>(kind);
  const CodecInfo& codec = track.codec;
  fields.Set("ID", Number(track.id));
  fields.Set("Format", codec.format);
  fields.Set("CodecID", codec.sampleEntry == 0 ? std::string() : TypeText(codec.sampleEntry));
  fields.Among<Kind::Video, Kind::Audio>().Set("FormatProfile", codec.profile);
  fields.Set("Duration", Number(timing.durationMs));
  fields.Set("Language", LanguageText(track.language));
  fields.Set("Title", track.title);
  fields.Set("Default", (track.headerFlags & 1) ? "Yes" : "No");
  const auto media = fields.Among<Kind::Video, Kind::Audio>();
  if (!media) return;
  if (timing.bytes != 0 && timing.mediaSeconds > 0)
    media.Set("BitRate", Decimal(static_cast<double>(timing.bytes) * 8 / timing.mediaSeconds, 0));
  else
    media.Set("BitRate", Number(codec.averageBitRate));
  media.Set("BitDepth", Number(codec.bitDepth));
  if (AudioFields* audio = fields.As<Kind::Audio>()) {
    audio->Set("FormatVersion", codec.version);
    audio->Set("FormatSettings", codec.settings);
    audio->Set("Channels", Number(codec.channels));
    audio->Set("SamplingRate", Number(codec.samplingRate));
    codec::ReportAudioParameters(codec.audio, *audio);
    return;
  }
  VideoFields* video = fields.As<Kind::Video>();
  if (video == nullptr) return;
  video->Set("Width", Number(codec.width));
  video->Set("Height", Number(codec.height));
  video->Set("Rotation", RotationText(track.matrix));
  video->Set("DisplayWidth", Number((track.displayWidthFixed + 0x8000) >> 16));
  video->Set("DisplayHeight", Number((track.displayHeightFixed + 0x8000) >> 16));
  // The pixel aspect is exact; the track header's display size is rounded to 1/65536 pixel.
  double aspect = 0;
  if (codec.width != 0 && codec.height != 0 && codec.pixelAspectH != 0) {
    aspect =
        static_cast<double>(codec.width) * codec.pixelAspectH / codec.height / codec.pixelAspectV;
  } else if (track.displayWidthFixed != 0 && track.displayHeightFixed != 0) {
    aspect = static_cast<double>(track.displayWidthFixed) / track.displayHeightFixed;
  } else if (codec.width != 0 && codec.height != 0) {
    aspect = static_cast<double>(codec.width) / codec.height;
  }
  if (aspect > 0) video->Set("DisplayAspectRatio", Decimal(aspect, 3));
  if (timing.frameRate > 0) video->Set("FrameRate", Decimal(timing.frameRate, 3));
  video->Set("FrameCount", Number(timing.frames));
  // Fragmented files time their samples in the fragments, which are not compared.
  if (const auto constant = ConstantSampleDuration(track.tables.stts);
      constant && !movie.fragmented)
    video->Set("FrameRateMode", *constant ? "Constant" : "Variable");
  codec::ReportVideoParameters(codec.video, *video);
}

void ReportGeneral(const Movie& movie, std::uint64_t longestTrackMs, MediaReport& report) {
  GeneralFields& general = report.General();
  general.Set("Format", IsQuickTime(movie) ? "QuickTime" : "MPEG-4");
  if (movie.hasFileType) {
    general.Set("CodecID", BrandText(movie.majorBrand));
    std::string brands;
    for (std::uint32_t brand : movie.compatibleBrands) {
      const std::string text = BrandText(brand);
      if (text.empty()) continue;
      brands += (brands.empty() ? "" : "/") + text;
    }
    general.Set("CompatibleBrands", brands);
    if (const char* profile = BrandProfile(movie.majorBrand)) general.Set("FormatProfile", profile);
  }
  std::uint64_t durationMs = MillisecondsOf(movie.duration, movie.timescale);
  if (movie.fragmented) {
    durationMs = std::max(durationMs, longestTrackMs);
    if (movie.fragmentDuration != 0)
      durationMs = MillisecondsOf(movie.fragmentDuration, movie.timescale);
  } else if (durationMs == 0) {
    durationMs = longestTrackMs;
  }
  general.Set("Duration", Number(durationMs));
  // The movie header's times; a writer that leaves them unset may still set the tracks'.
  HeaderTimes times = movie.times;
  for (const Track& track : movie.tracks)
    for (const HeaderTimes& candidate : {track.headerTimes, track.mediaTimes}) {
      if (times.created == 0) times.created = candidate.created;
      if (times.modified == 0) times.modified = candidate.modified;
    }
  general.Set("EncodedDate", HeaderTime(times.created));
  general.Set("TaggedDate", HeaderTime(times.modified));
  general.Set("RecordingDevice", DeviceName(movie.tags.Make(), movie.tags.Model()));
  for (const auto& [field, value] : movie.tags.All()) general.Set(field, value);
}

}  // namespace

void AnalyseIsoMedia(Source& source, MediaReport& report) {
  Movie movie;
  const Walk walk = WalkTopLevel(source, movie);
  std::vector<Track> lastFragment;
  if (movie.fragmented && !walk.fragmentsComplete) {
    lastFragment = movie.tracks;
    ReadLastFragment(source, walk, lastFragment);
  }
  std::vector<std::uint32_t> chapterTracks;
  for (const Track& track : movie.tracks)
    chapterTracks.insert(chapterTracks.end(), track.chapterTracks.begin(),
                         track.chapterTracks.end());

  std::uint64_t longestTrackMs = 0;
  std::vector<TrackTiming> timings;
  for (std::size_t i = 0; i < movie.tracks.size(); ++i) {
    Track& track = movie.tracks[i];
    const Track* last = i < lastFragment.size() ? &lastFragment[i] : nullptr;
    timings.push_back(TimeTrack(source, movie, track, last, walk.fragmentsComplete));
    longestTrackMs = std::max(longestTrackMs, timings.back().durationMs);
    if (track.codec.layerFromFrame) ReadMpegAudioSample(source, track.tables, track.codec);
    if (track.codec.id == codec::Id::MpegVideo && track.codec.video.mpegVersion == 0)
      ReadMpegVideoSample(source, track.tables, track.codec);
    if (track.codec.id == codec::Id::Av1 &&
        (!track.codec.video.mastering.present || !track.codec.video.light.present))
      ReadAv1Sample(source, track.tables, track.codec);
    if (track.codec.id == codec::Id::Mjpeg) ReadMotionJpegSample(source, track.tables, track.codec);
  }
  if (!movie.fragmented) BytesFromMediaData(walk.mediaDataBytes, movie.tracks, timings);
  ReportGeneral(movie, longestTrackMs, report);
  for (std::size_t i = 0; i < movie.tracks.size(); ++i) {
    const Track& track = movie.tracks[i];
    const bool chapters =
        std::find(chapterTracks.begin(), chapterTracks.end(), track.id) != chapterTracks.end();
    if (track.handler == Type("vide")) {
      ReportTrack(movie, track, timings[i], Kind::Video, report);
    } else if (track.handler == Type("soun")) {
      ReportTrack(movie, track, timings[i], Kind::Audio, report);
    } else if (IsTextHandler(track.handler) && !chapters) {
      // A chapter track holds the chapter titles, reported as chapters, not as subtitles.
      ReportTrack(movie, track, timings[i], Kind::Text, report);
    }
  }
  ReportChapters(source, movie, report);
}

extern const FormatParser kIsoMediaFormat{
    .name = "MPEG-4", .recognise = Recognise, .analyse = AnalyseIsoMedia, .signatureSize = 20};

}  // namespace vxa
