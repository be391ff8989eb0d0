#include "formats/mxf/MxfMetadata.h"

#include <algorithm>
#include <array>

#include "core/TextCodec.h"

namespace vxa::mxf {

namespace {

// A partition pack's fixed part is 88 bytes; its essence container batch rarely names more than
// a few labels: the pack is read this far (a longer batch is cut, its first labels kept).
constexpr std::size_t kMaxPartitionPackRead = 1024;
// Fill that a writer puts between the partition pack and the primer pack (KAG alignment) is one
// KLV; a few more are tolerated, a chain of them is not walked.
constexpr std::size_t kMaxLeadingFills = 8;
// Real header metadata takes a few KiB to a few hundred (long edit lists, descriptive metadata);
// a byte count beyond this is read this far.
constexpr std::uint64_t kMaxHeaderMetadataBytes = 8u << 20;
// Where the partition pack gives no header byte count, the metadata is read this much at a time
// until the first essence element.
constexpr std::size_t kUncountedReadStep = 64u << 10;
// Sets and fill items walked: real headers hold tens to a few thousand sets.
constexpr std::size_t kMaxMetadataKlvs = 1u << 16;

constexpr std::array<std::uint8_t, 4> kRegistryPrefix = {0x06, 0x0E, 0x2B, 0x34};

bool BytesAre(const Label& key, std::size_t at, std::initializer_list<std::uint8_t> bytes) {
  std::size_t i = at;
  for (const std::uint8_t byte : bytes)
    if (i >= key.size() || key[i++] != byte) return false;
  return true;
}

// The structural keys of ST 377-1 (partition, primer and index packs): 06.0E.2B.34.02.xx.01.01
// 0D.01.02.01.01, then the kind.
bool IsStructural(const Label& key, std::uint8_t coding) {
  return key[4] == 0x02 && key[5] == coding && BytesAre(key, 8, {0x0D, 0x01, 0x02, 0x01, 0x01});
}

}  // namespace

std::optional<KlvHeader> ReadKlvHeader(ByteReader& reader) {
  KlvHeader header;
  const Bytes key = reader.Take(16);
  if (reader.Failed() || !std::equal(kRegistryPrefix.begin(), kRegistryPrefix.end(), key.begin()))
    return std::nullopt;
  std::copy(key.begin(), key.end(), header.key.begin());
  const std::uint8_t first = reader.U8();
  std::size_t lengthBytes = 0;
  if (first < 0x80) {
    header.length = first;
  } else {
    lengthBytes = first & 0x7F;
    // 0x80 is BER's indefinite length, which KLV does not allow; more than 8 bytes cannot be held.
    if (lengthBytes == 0 || lengthBytes > 8) return std::nullopt;
    header.length = reader.UBE(lengthBytes);
  }
  if (reader.Failed()) return std::nullopt;
  header.size = 17 + lengthBytes;
  return header;
}

bool IsPartitionPack(const Label& key) {
  return IsStructural(key, 0x05) && key[13] >= kHeaderPartition && key[13] <= kFooterPartition;
}
bool IsPrimerPack(const Label& key) {
  return IsStructural(key, 0x05) && key[13] == 0x05 && key[14] == 0x01;
}
bool IsRandomIndexPack(const Label& key) {
  return IsStructural(key, 0x05) && key[13] == 0x11 && key[14] == 0x01;
}
bool IsIndexSegment(const Label& key) {
  return IsStructural(key, 0x53) && key[13] == 0x10 && key[14] == 0x01;
}
bool IsFill(const Label& key) {
  return key[4] == 0x01 && key[5] == 0x01 &&
         BytesAre(key, 8, {0x03, 0x01, 0x02, 0x10, 0x01, 0x00, 0x00, 0x00});
}
bool IsEssence(const Label& key) {
  return (key[4] == 0x01 && key[5] == 0x02) || BytesAre(key, 8, {0x0D, 0x01, 0x03, 0x01});
}
bool IsMetadataSet(const Label& key) {
  return key[4] == 0x02 && key[5] == 0x53 && BytesAre(key, 8, {0x0D, 0x01, 0x01, 0x01, 0x01, 0x01});
}

std::optional<Partition> ReadPartition(Source& source, std::uint64_t offset) {
  const std::vector<std::uint8_t> bytes =
      source.Read(offset, kMaxKlvHeaderSize + kMaxPartitionPackRead);
  ByteReader reader(bytes);
  const auto header = ReadKlvHeader(reader);
  if (!header || !IsPartitionPack(header->key) || header->length < 88) return std::nullopt;
  Partition partition;
  partition.kind = header->key[13];
  partition.status = header->key[14];
  partition.offset = offset;
  partition.end = offset + header->size + header->length;
  if (partition.end > source.Size() || partition.end < offset) return std::nullopt;
  ByteReader pack(
      reader.Rest().subspan(0, std::min<std::size_t>(reader.Remaining(), header->length)));
  partition.majorVersion = pack.U16BE();
  partition.minorVersion = pack.U16BE();
  pack.Skip(4 + 8 + 8);  // KAG size, this and the previous partition's offsets
  partition.footerOffset = pack.U64BE();
  partition.headerByteCount = pack.U64BE();
  pack.Skip(8 + 4 + 8 + 4);  // index byte count and SID, body offset and SID
  if (const auto pattern = LabelOf(pack.Take(16))) partition.operationalPattern = *pattern;
  if (pack.Failed()) return std::nullopt;
  partition.essenceContainers = LabelsOf(pack.Rest());
  return partition;
}

Bytes MetadataSet::Find(std::uint16_t tag) const {
  for (const auto& [key, value] : properties)
    if (key == tag) return value;
  return {};
}

bool HeaderMetadata::Read(Source& source, const Partition& partition) {
  bytes_.clear();
  dynamicTags_.clear();
  sets_.clear();
  byInstance_.clear();
  end_ = partition.end;
  // The byte count starts at the primer pack, after any fill that follows the partition pack.
  std::uint64_t start = partition.end;
  for (std::size_t n = 0; n < kMaxLeadingFills; ++n) {
    const std::vector<std::uint8_t> bytes = source.Read(start, kMaxKlvHeaderSize);
    ByteReader reader(bytes);
    const auto header = ReadKlvHeader(reader);
    if (!header || !IsFill(header->key)) break;
    if (start + header->size > source.Size() ||
        header->length > source.Size() - start - header->size)
      return false;
    start += header->size + header->length;
  }
  end_ = start;
  if (start >= source.Size()) return false;
  const bool counted = partition.headerByteCount > 0;
  const std::uint64_t limit =
      std::min({counted ? partition.headerByteCount : kMaxHeaderMetadataBytes,
                kMaxHeaderMetadataBytes, source.Size() - start});
  // A counted header is read in one go; an uncounted one a step at a time, as the walk needs.
  const std::size_t step = counted ? static_cast<std::size_t>(limit) : kUncountedReadStep;
  const auto ensure = [&](std::uint64_t needed) {
    needed = std::min(needed, limit);
    while (bytes_.size() < needed) {
      const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(
          limit - bytes_.size(), std::max<std::uint64_t>(step, needed - bytes_.size())));
      if (source.ReadAppend(start + bytes_.size(), want, bytes_) == 0) return false;
    }
    return true;
  };

  // The walk records where the primer pack and the sets lie; they are read once the bytes stop
  // growing, so that their views stay in place.
  struct Item {
    bool primer;
    std::uint8_t type;
    std::size_t offset;
    std::size_t length;
  };
  std::vector<Item> items;
  std::uint64_t at = 0;
  for (std::size_t n = 0; n < kMaxMetadataKlvs && at < limit; ++n) {
    ensure(at + kMaxKlvHeaderSize);
    if (at >= bytes_.size()) break;
    ByteReader reader(Bytes(bytes_).subspan(static_cast<std::size_t>(at)));
    const auto header = ReadKlvHeader(reader);
    if (!header || IsEssence(header->key) || IsPartitionPack(header->key) ||
        IsIndexSegment(header->key) || IsRandomIndexPack(header->key))
      break;
    const std::uint64_t value = at + header->size;
    if (value > limit || header->length > limit - value) break;  // past the metadata or the file
    const bool primer = IsPrimerPack(header->key);
    if (primer || IsMetadataSet(header->key)) {
      if (!ensure(value + header->length)) break;
      items.push_back({primer, header->key[14], static_cast<std::size_t>(value),
                       static_cast<std::size_t>(header->length)});
    }
    at = value + header->length;
  }
  // Essence follows the counted bytes, wherever a broken set stopped the walk.
  end_ = start + (counted ? limit : at);
  const Bytes all(bytes_);
  for (const Item& item : items) {
    if (item.primer)
      ReadPrimer(all.subspan(item.offset, item.length));
    else
      ReadSet(item.type, all.subspan(item.offset, item.length));
  }
  return !sets_.empty();
}

void HeaderMetadata::ReadPrimer(Bytes value) {
  ByteReader reader(value);
  const std::uint32_t count = reader.U32BE();
  const std::uint32_t itemSize = reader.U32BE();
  if (reader.Failed() || itemSize != 18) return;
  // The count is believed only as far as the pack's bytes go.
  for (std::uint32_t i = 0; i < count && reader.Has(18); ++i) {
    const std::uint16_t tag = reader.U16BE();
    if (auto label = LabelOf(reader.Take(16))) {
      (*label)[7] = 0;
      dynamicTags_.emplace(*label, tag);
    }
  }
}

void HeaderMetadata::ReadSet(std::uint8_t type, Bytes value) {
  MetadataSet set;
  set.type = type;
  ByteReader reader(value);
  while (reader.Has(4)) {
    const std::uint16_t tag = reader.U16BE();
    const std::uint16_t length = reader.U16BE();
    const Bytes property = reader.Take(length);
    if (reader.Failed()) break;
    set.properties.emplace_back(tag, property);
  }
  if (const auto instance = LabelOf(set.Find(0x3C0A))) set.instance = *instance;
  // A second set under one instance UID does not replace the first; a set without one cannot be
  // referred to.
  if (set.instance != Label{}) byInstance_.emplace(set.instance, sets_.size());
  sets_.push_back(std::move(set));
}

const MetadataSet* HeaderMetadata::Resolve(const Label& instance) const {
  const auto found = byInstance_.find(instance);
  return found == byInstance_.end() ? nullptr : &sets_[found->second];
}

Bytes HeaderMetadata::FindDynamic(const MetadataSet& set, const Label& label) const {
  // Labels match whatever their registry version says.
  Label key = label;
  key[7] = 0;
  const auto found = dynamicTags_.find(key);
  return found == dynamicTags_.end() ? Bytes() : set.Find(found->second);
}

std::uint64_t Unsigned(Bytes value) {
  if (value.empty() || value.size() > 8) return 0;
  ByteReader reader(value);
  return reader.UBE(value.size());
}

std::int64_t Signed64(Bytes value) {
  if (value.size() != 8) return 0;
  ByteReader reader(value);
  return static_cast<std::int64_t>(reader.U64BE());
}

Rational RationalOf(Bytes value) {
  ByteReader reader(value);
  Rational rational;
  rational.numerator = static_cast<std::int32_t>(reader.U32BE());
  rational.denominator = static_cast<std::int32_t>(reader.U32BE());
  return reader.Failed() ? Rational{} : rational;
}

std::optional<Label> LabelOf(Bytes value) {
  if (value.size() < 16) return std::nullopt;
  Label label;
  std::copy(value.begin(), value.begin() + 16, label.begin());
  return label;
}

std::optional<PackageId> PackageIdOf(Bytes value) {
  if (value.size() < 32) return std::nullopt;
  PackageId id;
  std::copy(value.begin(), value.begin() + 32, id.begin());
  return id;
}

std::vector<Label> LabelsOf(Bytes value) {
  ByteReader reader(value);
  const std::uint32_t count = reader.U32BE();
  const std::uint32_t itemSize = reader.U32BE();
  std::vector<Label> labels;
  if (reader.Failed() || itemSize != 16) return labels;
  for (std::uint32_t i = 0; i < count && reader.Has(16); ++i)
    labels.push_back(*LabelOf(reader.Take(16)));
  return labels;
}

std::vector<std::int32_t> Int32sOf(Bytes value) {
  ByteReader reader(value);
  const std::uint32_t count = reader.U32BE();
  const std::uint32_t itemSize = reader.U32BE();
  std::vector<std::int32_t> values;
  if (reader.Failed() || itemSize != 4) return values;
  for (std::uint32_t i = 0; i < count && reader.Has(4); ++i)
    values.push_back(static_cast<std::int32_t>(reader.U32BE()));
  return values;
}

std::string TextOf(Bytes value) {
  std::size_t end = 0;
  while (end + 1 < value.size() && (value[end] != 0 || value[end + 1] != 0)) end += 2;
  return TrimTrailingSpaces(Utf16BytesToUtf8(value.subspan(0, end), true));
}

}  // namespace vxa::mxf
