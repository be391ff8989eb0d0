// MXF's KLV layer and header metadata (SMPTE ST 336 and ST 377-1): partition packs, the primer
// pack that maps a file's dynamic local tags to ULs, and the local sets of the header metadata,
// each kept as its properties' bytes and found by its instance UID.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/ByteReader.h"
#include "core/Source.h"

namespace vxa::mxf {

// A universal label or a UUID (an instance UID, a strong reference): both are 16 bytes.
using Label = std::array<std::uint8_t, 16>;
// A package's UMID, as source clips name the package they take their essence from.
using PackageId = std::array<std::uint8_t, 32>;

struct Rational {
  std::int32_t numerator = 0;
  std::int32_t denominator = 0;
  bool Valid() const { return numerator > 0 && denominator > 0; }
  double Value() const { return static_cast<double>(numerator) / denominator; }
};

// A KLV's key and BER length, and the size of both together.
struct KlvHeader {
  Label key{};
  std::uint64_t length = 0;
  std::size_t size = 0;
};
// The key and length at the reader's position; nothing when they are cut short or the length is
// not a definite BER length of at most 8 bytes.
std::optional<KlvHeader> ReadKlvHeader(ByteReader& reader);
// The most bytes a key and its length take.
inline constexpr std::size_t kMaxKlvHeaderSize = 16 + 9;

// What kind of KLV a key is.
bool IsPartitionPack(const Label& key);
bool IsFill(const Label& key);
bool IsPrimerPack(const Label& key);
bool IsIndexSegment(const Label& key);
bool IsRandomIndexPack(const Label& key);
// An essence element or a content package's system item: the header metadata has ended.
bool IsEssence(const Label& key);
// A header metadata local set with 2-byte tags and lengths; its type is the key's byte 14.
bool IsMetadataSet(const Label& key);

enum PartitionKind : std::uint8_t {
  kHeaderPartition = 2,
  kBodyPartition = 3,
  kFooterPartition = 4
};

struct Partition {
  std::uint8_t kind = 0;
  std::uint8_t status = 0;  // 1 open incomplete, 2 closed incomplete, 3 open complete, 4 closed
  std::uint16_t majorVersion = 0;
  std::uint16_t minorVersion = 0;
  std::uint64_t footerOffset = 0;
  std::uint64_t headerByteCount = 0;
  Label operationalPattern{};
  std::vector<Label> essenceContainers;
  std::uint64_t offset = 0;  // where the pack's key starts
  std::uint64_t end = 0;     // where the pack's value ends
  // Closed and complete: its header metadata is the file's final one.
  bool Final() const { return status == 4; }
};

// The partition pack whose key starts at `offset`; nothing when none reads there.
std::optional<Partition> ReadPartition(Source& source, std::uint64_t offset);

// One local set: its type (byte 14 of its key), instance UID and properties in stored order.
struct MetadataSet {
  std::uint8_t type = 0;
  Label instance{};
  std::vector<std::pair<std::uint16_t, Bytes>> properties;
  // The value of the property with this local tag; empty when the set has none.
  Bytes Find(std::uint16_t tag) const;
};

class HeaderMetadata {
 public:
  // Reads the header metadata that follows the partition pack: the primer pack and the sets, up
  // to the end its byte count gives or, when it gives none, the first essence element. False when
  // no set was read.
  bool Read(Source& source, const Partition& partition);

  const std::vector<MetadataSet>& Sets() const { return sets_; }
  // Where the header metadata ends: as its byte count gives, else where the walk stopped (the
  // first essence element).
  std::uint64_t End() const { return end_; }
  // The set with that instance UID, or null.
  const MetadataSet* Resolve(const Label& instance) const;
  // The value of a property whose local tag the primer pack maps to `label` (the dynamic tags of
  // the sets added after ST 377-1 fixed its own); empty when the set has none.
  Bytes FindDynamic(const MetadataSet& set, const Label& label) const;

 private:
  void ReadPrimer(Bytes value);
  void ReadSet(std::uint8_t type, Bytes value);

  std::vector<std::uint8_t> bytes_;
  // Local tags by the label they stand for, its registry version (byte 7) set to 0.
  std::map<Label, std::uint16_t> dynamicTags_;
  std::vector<MetadataSet> sets_;
  std::map<Label, std::size_t> byInstance_;
  std::uint64_t end_ = 0;
};

// Property values, big-endian as MXF stores them; zero or empty when the value is short.
std::uint64_t Unsigned(Bytes value);
std::int64_t Signed64(Bytes value);
Rational RationalOf(Bytes value);
std::optional<Label> LabelOf(Bytes value);
std::optional<PackageId> PackageIdOf(Bytes value);
// A batch or array of 16-byte items (strong references, ULs): count, item size, items. Items that
// the value does not hold are dropped.
std::vector<Label> LabelsOf(Bytes value);
// A batch of 32-bit integers (a video line map).
std::vector<std::int32_t> Int32sOf(Bytes value);
// A UTF-16BE string, up to its terminating zero.
std::string TextOf(Bytes value);

}  // namespace vxa::mxf
