// MXF (SMPTE ST 377-1): the header partition pack, the header metadata after it (or the
// footer's, when the header partition is open or incomplete), and from it one stream per essence
// track: the material package's tracks, through the top-level source package they play, to the
// descriptor that describes each track's essence.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "codecs/CodecParameters.h"
#include "codecs/ElementaryStream.h"
#include "core/Signature.h"
#include "formats/FormatParser.h"
#include "formats/mxf/MxfLabels.h"
#include "formats/mxf/MxfMetadata.h"
#include "metadata/AudioTiming.h"

namespace vxa {

namespace {

using namespace mxf;

// Sequences may nest and a multiple descriptor may hold others: real files nest one or two deep;
// a deeper chain is cut here, and a set already visited on the way is never walked again.
constexpr std::size_t kMaxReferenceDepth = 8;
// Components a sequence lists that are walked: an edit list of a long programme holds thousands.
constexpr std::size_t kMaxComponents = 1u << 14;
// KLVs stepped over after the header metadata to find each track's first essence element: index
// segments, a body partition pack, fill and a content package's other elements lie before it.
constexpr std::size_t kMaxEssenceSearchKlvs = 256;

// The partition pack key of a header partition, whatever its status.
constexpr char kHeaderPartitionKey[] = "\x06\x0E\x2B\x34\x02\x05\x01\x01\x0D\x01\x02\x01\x01\x02";

Match Recognise(Bytes head) {
  return HasAt(head, 0, kHeaderPartitionKey) ? Match::Certain : Match::None;
}

// Dynamic properties, found through the primer pack by their labels.
constexpr Label kSubDescriptorsLabel = {0x06, 0x0E, 0x2B, 0x34, 0x01, 0x01, 0x01, 0x09,
                                        0x06, 0x01, 0x01, 0x04, 0x06, 0x10, 0x00, 0x00};
constexpr Label Jpeg2000Property(std::uint8_t item) {
  return {0x06, 0x0E, 0x2B, 0x34, 0x01, 0x01, 0x01, 0x0A,
          0x04, 0x01, 0x06, 0x03, item, 0x00, 0x00, 0x00};
}

// What one track of a package says: its number, rate, kind and the components of its sequence.
struct TrackInfo {
  const MetadataSet* set = nullptr;
  std::uint32_t id = 0;
  std::uint32_t number = 0;  // the essence element key's last four bytes
  Rational editRate;
  DataKind kind = DataKind::Unknown;
  std::int64_t duration = -1;  // edit units; -1 unknown
  const MetadataSet* clip = nullptr;
  const MetadataSet* timecode = nullptr;
};

class Walker {
 public:
  explicit Walker(const HeaderMetadata& metadata) : metadata_(metadata) {}

  const MetadataSet* Resolve(Bytes reference) const {
    const auto label = LabelOf(reference);
    return label ? metadata_.Resolve(*label) : nullptr;
  }

  std::vector<const MetadataSet*> ResolveAll(Bytes references) const {
    std::vector<const MetadataSet*> sets;
    for (const Label& label : LabelsOf(references))
      if (const MetadataSet* set = metadata_.Resolve(label)) sets.push_back(set);
    return sets;
  }

  TrackInfo ReadTrack(const MetadataSet& track) const {
    TrackInfo info;
    info.set = &track;
    info.id = static_cast<std::uint32_t>(Unsigned(track.Find(0x4801)));
    info.number = static_cast<std::uint32_t>(Unsigned(track.Find(0x4804)));
    info.editRate = RationalOf(track.Find(0x4B01));
    if (const MetadataSet* segment = Resolve(track.Find(0x4803))) {
      std::set<const MetadataSet*> visited;
      info.duration = WalkSegment(*segment, 0, visited, info);
      if (info.kind == DataKind::Unknown)
        if (const auto definition = LabelOf(segment->Find(0x0201)))
          info.kind = DataKindOf(*definition);
    }
    return info;
  }

 private:
  // The segment's duration in edit units (-1 when unknown); notes its first source clip and
  // timecode component on the way.
  std::int64_t WalkSegment(const MetadataSet& segment, std::size_t depth,
                           std::set<const MetadataSet*>& visited, TrackInfo& info) const {
    if (depth > kMaxReferenceDepth || !visited.insert(&segment).second) return -1;
    const Bytes stated = segment.Find(0x0202);
    const std::int64_t duration = stated.size() == 8 ? Signed64(stated) : -1;
    if (segment.type == kSourceClip) {
      if (info.clip == nullptr) info.clip = &segment;
      return duration;
    }
    if (segment.type == kTimecodeComponent) {
      if (info.timecode == nullptr) info.timecode = &segment;
      return duration;
    }
    if (segment.type != kSequence) return duration;
    // A sequence's stated duration stands; else its components' durations add up.
    std::int64_t sum = 0;
    std::size_t walked = 0;
    for (const MetadataSet* component : ResolveAll(segment.Find(0x1001))) {
      if (++walked > kMaxComponents) break;
      const std::int64_t part = WalkSegment(*component, depth + 1, visited, info);
      // A sum past what 64 bits hold is as unknown as a missing part.
      const bool known =
          part >= 0 && sum >= 0 && part <= std::numeric_limits<std::int64_t>::max() - sum;
      sum = known ? sum + part : -1;
    }
    return duration >= 0 ? duration : walked > 0 ? sum : -1;
  }

  const HeaderMetadata& metadata_;
};

// Milliseconds of `units` edit units at `rate`; negative when either is unknown.
double Milliseconds(std::int64_t units, Rational rate) {
  if (units < 0 || !rate.Valid()) return -1;
  return static_cast<double>(units) * 1000.0 / rate.Value();
}

// "Company Product Version", each part once (a product name often starts with its maker's).
std::string IdentificationText(const MetadataSet& identification) {
  const std::string company = TextOf(identification.Find(0x3C01));
  const std::string product = TextOf(identification.Find(0x3C02));
  std::string version = TextOf(identification.Find(0x3C04));
  if (version.empty()) {
    const Bytes numbers = identification.Find(0x3C03);
    if (numbers.size() >= 6) {
      ByteReader reader(numbers);
      const unsigned major = reader.U16BE(), minor = reader.U16BE(), patch = reader.U16BE();
      if (major != 0 || minor != 0 || patch != 0)
        version = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
    }
  }
  std::string text;
  const auto add = [&](const std::string& part) {
    if (part.empty()) return;
    if (!text.empty()) text += ' ';
    text += part;
  };
  if (product.compare(0, company.size(), company) != 0 || company.empty()) add(company);
  add(product);
  add(version);
  return text;
}

// A timecode component's start as HH:MM:SS:FF (HH:MM:SS;FF for drop frame).
std::string TimecodeText(const MetadataSet& timecode) {
  const std::uint64_t base = Unsigned(timecode.Find(0x1502));
  const std::int64_t start = Signed64(timecode.Find(0x1501));
  const bool drop = Unsigned(timecode.Find(0x1503)) != 0;
  if (base == 0 || base > 1000 || start < 0) return {};
  std::uint64_t frame = static_cast<std::uint64_t>(start);
  // Drop frame leaves out the first numbers of each minute but every tenth: 2 per minute at 30
  // frames a second, 4 at 60.
  const std::uint64_t dropped = drop && base % 30 == 0 ? base / 15 : 0;
  if (dropped != 0) {
    const std::uint64_t perTenMinutes = base * 600 - dropped * 9;
    const std::uint64_t perMinute = base * 60 - dropped;
    const std::uint64_t tens = frame / perTenMinutes;
    const std::uint64_t rest = frame % perTenMinutes;
    frame += dropped * 9 * tens + (rest > dropped ? dropped * ((rest - dropped) / perMinute) : 0);
  }
  char text[32];
  std::snprintf(text, sizeof text, "%02llu:%02llu:%02llu%c%02llu",
                static_cast<unsigned long long>(frame / (base * 3600)),
                static_cast<unsigned long long>(frame / (base * 60) % 60),
                static_cast<unsigned long long>(frame / base % 60), dropped != 0 ? ';' : ':',
                static_cast<unsigned long long>(frame % base));
  return text;
}

// One essence track as the report shows it.
struct EssenceTrack {
  DataKind kind = DataKind::Unknown;
  TrackInfo material;  // the material package's track (its set null without one)
  TrackInfo file;      // the top-level source package's track
  const MetadataSet* descriptor = nullptr;
};

template <Kind K>
void SetRate(Fields<K>& fields, SectionField<K> name, Rational rate) {
  if (rate.Valid()) fields.Set(name, Decimal(rate.Value(), 3));
}

template <Kind K>
void SetDuration(Fields<K>& fields, const EssenceTrack& track) {
  const TrackInfo& timed = track.material.set != nullptr ? track.material : track.file;
  const double ms = Milliseconds(timed.duration, timed.editRate);
  if (ms > 0) fields.Set("Duration", Decimal(ms, 0));
}

// "4:2:2" from a CDCI descriptor's subsampling factors.
std::string ChromaText(std::uint64_t horizontal, std::uint64_t vertical) {
  if (horizontal == 1 && vertical == 1) return "4:4:4";
  if (horizontal == 2 && vertical == 1) return "4:2:2";
  if (horizontal == 2 && vertical == 2) return "4:2:0";
  if (horizontal == 4 && vertical == 1) return "4:1:1";
  return {};
}

// The format of a track's essence, as its descriptor's coding label names it, else its container
// label, else its descriptor's type; a track that is no picture is sound.
codec::Named EssenceFormat(const EssenceTrack& track) {
  const MetadataSet* descriptor = track.descriptor;
  if (descriptor == nullptr) return {};
  const bool picture = track.kind == DataKind::Picture;
  const auto coding = LabelOf(descriptor->Find(picture ? 0x3201 : 0x3D06));
  const auto container = LabelOf(descriptor->Find(0x3004));
  codec::Named format;
  if (coding)
    format = picture ? PictureCodingName(*coding, descriptor->type) : SoundCodingName(*coding);
  if (format.name.empty() && container) format = ContainerFormatName(*container, picture);
  if (format.name.empty() && picture && descriptor->type == kMpeg2VideoDescriptor)
    format = codec::Id::MpegVideo;
  if (format.name.empty() && !picture && !coding && IsSoundDescriptor(descriptor->type))
    format = codec::Id::Pcm;
  return format;
}

void ReportVideo(const HeaderMetadata& metadata, const Walker& walker, const EssenceTrack& track,
                 VideoFields& video) {
  const MetadataSet* descriptor = track.descriptor;
  const std::uint32_t id = track.file.set != nullptr ? track.file.id : track.material.id;
  if (id != 0) video.Set("ID", std::to_string(id));
  if (track.material.set != nullptr) video.Set("Title", TextOf(track.material.set->Find(0x4802)));
  SetDuration(video, track);
  Rational rate = track.file.editRate;
  if (descriptor == nullptr) {
    SetRate(video, "FrameRate", rate.Valid() ? rate : track.material.editRate);
    return;
  }
  const auto coding = LabelOf(descriptor->Find(0x3201));
  video.Set("Format", std::string(EssenceFormat(track).name));
  if (coding) {
    video.Set("CodecID", LabelText(*coding));
    video.Set("FormatProfile", ProResProfile(*coding));
  }

  // The picture shown is the display rectangle, within the stored one (which may hold padding
  // or blanking lines); heights count a field's lines where a frame is stored as two fields.
  const Bytes layoutValue = descriptor->Find(0x320C);
  const std::uint64_t layout = Unsigned(layoutValue);
  const bool twoFields = layoutValue.size() == 1 && (layout == 1 || layout == 3 || layout == 4);
  std::uint64_t width = Unsigned(descriptor->Find(0x3209));
  std::uint64_t height = Unsigned(descriptor->Find(0x3208));
  if (width == 0 || height == 0) {
    width = Unsigned(descriptor->Find(0x3203));
    height = Unsigned(descriptor->Find(0x3202));
  }
  if (width != 0) video.Set("Width", std::to_string(width));
  if (height != 0) video.Set("Height", std::to_string(height * (twoFields ? 2 : 1)));
  SetRate(video, "DisplayAspectRatio", RationalOf(descriptor->Find(0x320E)));
  const Rational sampleRate = RationalOf(descriptor->Find(0x3001));
  if (!rate.Valid()) rate = sampleRate.Valid() ? sampleRate : track.material.editRate;
  SetRate(video, "FrameRate", rate);

  if (layoutValue.size() == 1) {
    if (layout == 0 || layout == 4) video.Set("ScanType", "Progressive");
    if (layout == 1 || layout == 3) {
      video.Set("ScanType", "Interlaced");
      // The line map's parity tells which field is coded first, the dominance which is shown
      // first.
      const std::vector<std::int32_t> lines = Int32sOf(descriptor->Find(0x320D));
      if (lines.size() >= 2 && lines[0] > 0 && lines[1] > 0) {
        const bool topCoded = (lines[0] + lines[1]) % 2 == 1;
        const bool lastFirst = Unsigned(descriptor->Find(0x3212)) == 2;
        video.Set("ScanOrder", topCoded != lastFirst ? "TFF" : "BFF");
      }
    }
  }
  if (descriptor->type == kCdciDescriptor || descriptor->type == kMpeg2VideoDescriptor) {
    const std::uint64_t depth = Unsigned(descriptor->Find(0x3301));
    if (depth != 0) video.Set("BitDepth", std::to_string(depth));
    video.Set("ChromaSubsampling",
              ChromaText(Unsigned(descriptor->Find(0x3302)), Unsigned(descriptor->Find(0x3308))));
  }
  if (descriptor->type == kRgbaDescriptor) {
    // The pixel layout pairs a component code with its depth, up to a zero code.
    const Bytes layoutBytes = descriptor->Find(0x3401);
    std::uint8_t depth = 0;
    for (std::size_t i = 0; i + 1 < layoutBytes.size() && layoutBytes[i] != 0; i += 2)
      depth = std::max(depth, layoutBytes[i + 1]);
    if (depth != 0) video.Set("BitDepth", std::to_string(depth));
  }
  // A JPEG 2000 sub-descriptor gives the codestream's component depth.
  for (const MetadataSet* sub :
       walker.ResolveAll(metadata.FindDynamic(*descriptor, kSubDescriptorsLabel))) {
    if (sub->type != kJpeg2000SubDescriptor) continue;
    ByteReader sizing(metadata.FindDynamic(*sub, Jpeg2000Property(0x0B)));
    sizing.Skip(4);
    if (sizing.U32BE() == 3 && !video.Has("BitDepth")) {
      const std::uint8_t ssiz = sizing.U8();
      if (!sizing.Failed()) video.Set("BitDepth", std::to_string((ssiz & 0x7F) + 1));
    }
  }
}

void ReportAudio(const EssenceTrack& track, AudioFields& audio) {
  const MetadataSet* descriptor = track.descriptor;
  const std::uint32_t id = track.file.set != nullptr ? track.file.id : track.material.id;
  if (id != 0) audio.Set("ID", std::to_string(id));
  if (track.material.set != nullptr) audio.Set("Title", TextOf(track.material.set->Find(0x4802)));
  SetDuration(audio, track);
  if (descriptor == nullptr) return;
  const auto coding = LabelOf(descriptor->Find(0x3D06));
  const auto container = LabelOf(descriptor->Find(0x3004));
  const codec::Named format = EssenceFormat(track);
  audio.Set("Format", std::string(format.name));
  if (coding) audio.Set("CodecID", LabelText(*coding));
  if (descriptor->type == kAes3Descriptor || (container && IsAes3Container(*container)))
    audio.Set("MuxingMode", "AES3");
  const std::uint64_t channels = Unsigned(descriptor->Find(0x3D07));
  const Rational rate = RationalOf(descriptor->Find(0x3D03));
  const std::uint64_t bits = Unsigned(descriptor->Find(0x3D01));
  if (channels != 0) audio.Set("Channels", std::to_string(channels));
  if (rate.Valid()) audio.Set("SamplingRate", Decimal(rate.Value(), 0));
  if (bits != 0) audio.Set("BitDepth", std::to_string(bits));
  if (format.id == codec::Id::Pcm && channels != 0 && bits != 0 && rate.Valid())
    audio.Set("BitRate", Decimal(rate.Value() * static_cast<double>(channels * bits), 0));
}

DataKind KindOfDescriptor(const MetadataSet* descriptor) {
  if (descriptor == nullptr) return DataKind::Unknown;
  if (IsPictureDescriptor(descriptor->type)) return DataKind::Picture;
  if (IsSoundDescriptor(descriptor->type)) return DataKind::Sound;
  return DataKind::Unknown;
}

// A source package read once: its tracks (by track ID) and its descriptor, a multiple
// descriptor's parts by the track they are linked to.
struct SourcePackage {
  const MetadataSet* set = nullptr;
  const MetadataSet* descriptor = nullptr;
  std::vector<TrackInfo> tracks;
  std::map<std::uint32_t, std::size_t> byTrackId;
  std::vector<const MetadataSet*> parts;  // a multiple descriptor's
  std::map<std::uint32_t, const MetadataSet*> partByTrackId;
  std::vector<std::size_t> essencePlace;  // each track's place among the essence tracks

  bool DescribesEssence() const {
    return KindOfDescriptor(descriptor) != DataKind::Unknown ||
           (descriptor != nullptr && descriptor->type == kMultipleDescriptor);
  }

  // The descriptor of the track at `index`: the package's own, or the part of a multiple
  // descriptor linked to the track (by its track ID, else by its place among the package's
  // essence tracks, for parts that give no link).
  const MetadataSet* DescriptorOf(std::size_t index) const {
    if (descriptor == nullptr || descriptor->type != kMultipleDescriptor) return descriptor;
    const auto linked = partByTrackId.find(tracks[index].id);
    if (linked != partByTrackId.end()) return linked->second;
    const std::size_t place = essencePlace[index];
    return place < parts.size() && parts[place]->Find(0x3006).empty() ? parts[place] : nullptr;
  }
};

SourcePackage ReadSourcePackage(const Walker& walker, const MetadataSet& set) {
  SourcePackage package;
  package.set = &set;
  std::size_t essenceTracks = 0;
  for (const MetadataSet* track : walker.ResolveAll(set.Find(0x4403))) {
    if (!IsTrack(track->type)) continue;
    package.byTrackId.emplace(static_cast<std::uint32_t>(Unsigned(track->Find(0x4801))),
                              package.tracks.size());
    package.essencePlace.push_back(essenceTracks);
    package.tracks.push_back(walker.ReadTrack(*track));
    const DataKind kind = package.tracks.back().kind;
    essenceTracks += kind == DataKind::Picture || kind == DataKind::Sound;
  }
  package.descriptor = walker.Resolve(set.Find(0x4701));
  if (package.descriptor != nullptr && package.descriptor->type == kMultipleDescriptor) {
    // A part that is the multiple descriptor itself (a loop) is no part.
    for (const MetadataSet* part : walker.ResolveAll(package.descriptor->Find(0x3F01))) {
      if (part == package.descriptor) continue;
      package.parts.push_back(part);
      if (part->Find(0x3006).size() == 4)
        package.partByTrackId.emplace(static_cast<std::uint32_t>(Unsigned(part->Find(0x3006))),
                                      part);
    }
  }
  return package;
}

struct Packages {
  const MetadataSet* material = nullptr;
  std::vector<SourcePackage> sources;
  std::map<PackageId, std::size_t> byId;
};

Packages FindPackages(const HeaderMetadata& metadata, const Walker& walker,
                      const MetadataSet* preface) {
  std::vector<const MetadataSet*> listed;
  if (preface != nullptr)
    if (const MetadataSet* storage = walker.Resolve(preface->Find(0x3B03)))
      listed = walker.ResolveAll(storage->Find(0x1901));
  if (listed.empty())
    for (const MetadataSet& set : metadata.Sets()) listed.push_back(&set);
  Packages packages;
  for (const MetadataSet* set : listed) {
    if (set->type == kMaterialPackage && packages.material == nullptr) packages.material = set;
    if (set->type != kSourcePackage) continue;
    if (const auto id = PackageIdOf(set->Find(0x4401)))
      packages.byId.emplace(*id, packages.sources.size());
    packages.sources.push_back(ReadSourcePackage(walker, *set));
  }
  return packages;
}

// The essence tracks the material package plays, each through its first source clip to the
// file package's track and descriptor; without a material package, the tracks of the source
// packages that describe essence. Notes the first timecode component met.
std::vector<EssenceTrack> FindEssenceTracks(const Walker& walker, const Packages& packages,
                                            const MetadataSet*& timecode) {
  std::vector<EssenceTrack> tracks;
  if (packages.material != nullptr) {
    for (const MetadataSet* set : walker.ResolveAll(packages.material->Find(0x4403))) {
      if (!IsTrack(set->type)) continue;
      EssenceTrack track;
      track.material = walker.ReadTrack(*set);
      if (track.material.timecode != nullptr && timecode == nullptr)
        timecode = track.material.timecode;
      if (track.material.kind == DataKind::Timecode || track.material.kind == DataKind::Data)
        continue;
      const auto id =
          track.material.clip ? PackageIdOf(track.material.clip->Find(0x1101)) : std::nullopt;
      const auto package = id ? packages.byId.find(*id) : packages.byId.end();
      if (package != packages.byId.end()) {
        const SourcePackage& source = packages.sources[package->second];
        const auto file = source.byTrackId.find(
            static_cast<std::uint32_t>(Unsigned(track.material.clip->Find(0x1102))));
        if (file != source.byTrackId.end()) {
          track.file = source.tracks[file->second];
          track.descriptor = source.DescriptorOf(file->second);
        }
      }
      track.kind = track.material.kind != DataKind::Unknown ? track.material.kind
                                                            : KindOfDescriptor(track.descriptor);
      if (track.kind == DataKind::Picture || track.kind == DataKind::Sound) tracks.push_back(track);
    }
  }
  // The file packages' own timecode, where the material package has none; their tracks, where
  // there is no material package.
  for (const SourcePackage& package : packages.sources) {
    if (!package.DescribesEssence()) continue;
    for (std::size_t i = 0; i < package.tracks.size(); ++i) {
      const TrackInfo& info = package.tracks[i];
      if (info.timecode != nullptr && timecode == nullptr) timecode = info.timecode;
      if (packages.material != nullptr ||
          (info.kind != DataKind::Picture && info.kind != DataKind::Sound))
        continue;
      EssenceTrack track;
      track.kind = info.kind;
      track.file = info;
      track.descriptor = package.DescriptorOf(i);
      tracks.push_back(track);
    }
  }
  return tracks;
}

// The footer partition that the random index pack at the end of the file lists last, else the
// one the header partition names.
std::optional<Partition> FindFooter(Source& source, const Partition& header) {
  const std::uint64_t size = source.Size();
  if (size >= 4 + 12) {
    const std::vector<std::uint8_t> tail = source.Read(size - 16, 16);
    ByteReader reader(tail);
    reader.Skip(4);
    const std::uint64_t offset = reader.U64BE();
    const std::uint32_t length = reader.U32BE();
    if (!reader.Failed() && length >= 16 + 1 + 16 && length <= size) {
      const std::vector<std::uint8_t> key = source.Read(size - length, 16);
      ByteReader keyReader(key);
      const auto ripKey = LabelOf(keyReader.Take(16));
      if (ripKey && IsRandomIndexPack(*ripKey) && offset < size && offset != header.offset)
        if (auto footer = ReadPartition(source, offset); footer && footer->kind == kFooterPartition)
          return footer;
    }
  }
  if (header.footerOffset != 0 && header.footerOffset < size)
    if (auto footer = ReadPartition(source, header.footerOffset);
        footer && footer->kind == kFooterPartition)
      return footer;
  return std::nullopt;
}

// Reads the first essence element of each stream whose format a codec unit reads further
// (MPEG video's profile and picture, AVC's, an audio frame's parameters), found by the track
// number that its key ends with, into the stream.
void ReadFirstFrames(Source& source, std::uint64_t essenceStart,
                     const std::vector<EssenceTrack>& tracks,
                     const std::vector<StreamOf<Kind::Video, Kind::Audio>>& streams) {
  struct Wanted {
    std::uint32_t number;
    codec::StreamCodec codec;
    StreamOf<Kind::Video, Kind::Audio> fields;
  };
  std::vector<Wanted> wanted;
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    const auto codec = codec::StreamCodecOf(EssenceFormat(tracks[i]).id);
    // A single essence track's elements are its own whatever number it gives.
    const std::uint32_t number = tracks.size() == 1 ? 0 : tracks[i].file.number;
    if (codec && (number != 0 || tracks.size() == 1))
      wanted.push_back({number, *codec, streams[i]});
  }
  std::uint64_t position = essenceStart;
  for (std::size_t n = 0; n < kMaxEssenceSearchKlvs && !wanted.empty(); ++n) {
    const std::vector<std::uint8_t> bytes = source.Read(position, kMaxKlvHeaderSize);
    ByteReader reader(bytes);
    const auto header = ReadKlvHeader(reader);
    if (!header) return;
    const std::uint64_t value = position + header->size;
    if (IsEssence(header->key) && header->key[4] == 0x01) {
      const std::uint32_t number = (std::uint32_t{header->key[12]} << 24) |
                                   (std::uint32_t{header->key[13]} << 16) |
                                   (std::uint32_t{header->key[14]} << 8) | header->key[15];
      const auto match = std::find_if(wanted.begin(), wanted.end(), [&](const Wanted& w) {
        return w.number == number || w.number == 0;
      });
      if (match != wanted.end()) {
        const std::vector<std::uint8_t> frame =
            source.Read(value, static_cast<std::size_t>(std::min<std::uint64_t>(
                                   header->length, codec::kMaxFirstFrameBytes)));
        codec::ReportElementaryStream(match->codec, frame, match->fields);
        // The stream's own word on the scan stands; a field order fits an interlaced one only.
        if (VideoFields* video = match->fields.As<Kind::Video>()) {
          const std::string* scan = video->Find("ScanType");
          if (scan == nullptr || *scan != "Interlaced") video->Set("ScanOrder", "");
        }
        wanted.erase(match);
      }
    }
    if (header->length > source.Size() - std::min(value, source.Size())) return;
    position = value + header->length;
  }
}

void Analyse(Source& source, MediaReport& report) {
  GeneralFields& general = report.General();
  general.Set("Format", "MXF");
  const auto header = ReadPartition(source, 0);
  if (!header) return;
  general.Set("FormatVersion",
              std::to_string(header->majorVersion) + "." + std::to_string(header->minorVersion));

  HeaderMetadata headerMetadata;
  const bool read = headerMetadata.Read(source, *header);
  const std::uint64_t essenceStart = headerMetadata.End();
  // An open or incomplete header partition may lack what the footer's metadata has.
  HeaderMetadata footerMetadata;
  const HeaderMetadata* metadata = &headerMetadata;
  if (!header->Final() || !read)
    if (const auto footer = FindFooter(source, *header))
      if (footer->headerByteCount > 0 && footerMetadata.Read(source, *footer))
        metadata = &footerMetadata;

  const Walker walker(*metadata);
  const MetadataSet* preface = nullptr;
  std::vector<const MetadataSet*> identifications;
  for (const MetadataSet& set : metadata->Sets()) {
    if (set.type == kPreface && preface == nullptr) preface = &set;
    if (set.type == kIdentification) identifications.push_back(&set);
  }
  if (preface != nullptr && !preface->Find(0x3B06).empty())
    identifications = walker.ResolveAll(preface->Find(0x3B06));

  std::string pattern = OperationalPatternName(header->operationalPattern);
  if (pattern.empty() && preface != nullptr)
    if (const auto label = LabelOf(preface->Find(0x3B09))) pattern = OperationalPatternName(*label);
  general.Set("FormatProfile", pattern);
  // The first identification made the file, the last one wrote it as it is.
  if (!identifications.empty()) {
    general.Set("Encoder", IdentificationText(*identifications.front()));
    general.Set("WritingApplication", IdentificationText(*identifications.back()));
  }

  const Packages packages = FindPackages(*metadata, walker, preface);
  const MetadataSet* timecode = nullptr;
  const std::vector<EssenceTrack> tracks = FindEssenceTracks(walker, packages, timecode);
  if (timecode != nullptr) general.Set("TimeCodeFirstFrame", TimecodeText(*timecode));

  std::vector<StreamOf<Kind::Video, Kind::Audio>> streams;
  double longest = -1;
  for (const EssenceTrack& track : tracks) {
    const auto fields = report.Add<Kind::Video, Kind::Audio>(
        track.kind == DataKind::Picture ? Kind::Video : Kind::Audio);
    if (VideoFields* video = fields.As<Kind::Video>())
      ReportVideo(*metadata, walker, track, *video);
    if (AudioFields* audio = fields.As<Kind::Audio>()) ReportAudio(track, *audio);
    streams.push_back(fields);
    const TrackInfo& timed = track.material.set != nullptr ? track.material : track.file;
    longest = std::max(longest, Milliseconds(timed.duration, timed.editRate));
  }
  if (longest > 0) general.Set("Duration", Decimal(longest, 0));
  ReadFirstFrames(source, essenceStart, tracks, streams);
}

}  // namespace

extern const FormatParser kMxfFormat{
    .name = "MXF", .recognise = Recognise, .analyse = Analyse, .signatureSize = 14};

}  // namespace vxa
