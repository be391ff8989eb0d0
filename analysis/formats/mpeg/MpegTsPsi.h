// The program tables of an MPEG transport stream (PAT, PMT, SDT): reassembly of their sections
// from packet payloads, and what each table says.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/ByteReader.h"

namespace vxa::mpegts {

// A section is at most 1024 bytes (a 10-bit length for PSI tables) and 4096 for private ones.
inline constexpr std::size_t kMaxSectionLength = 4096;
// Programs and streams per program kept: broadcast multiplexes carry a few dozen at most.
inline constexpr std::size_t kMaxPrograms = 64;
inline constexpr std::size_t kMaxStreamsPerProgram = 64;

inline constexpr std::uint8_t kPatTableId = 0x00;
inline constexpr std::uint8_t kPmtTableId = 0x02;
inline constexpr std::uint8_t kSdtActualTableId = 0x42;

// Collects the sections carried on one PID, across packets.
class SectionAssembler {
 public:
  // Feeds one packet's payload; calls onSection(bytes) for each whole section whose CRC is right.
  template <typename OnSection>
  void Feed(Bytes payload, bool unitStart, OnSection&& onSection);

 private:
  template <typename OnSection>
  void Drain(OnSection&& onSection);
  void Append(Bytes bytes);

  std::vector<std::uint8_t> data_;
  bool active_ = false;
};

struct ProgramEntry {
  std::uint16_t number = 0;
  std::uint16_t pmtPid = 0;
};

struct ElementaryStream {
  std::uint8_t type = 0;
  std::uint16_t pid = 0;
  std::vector<std::uint8_t> descriptors;  // the ES_info loop as stored
};

struct ProgramMap {
  std::uint16_t number = 0;
  std::uint16_t pcrPid = 0x1FFF;
  std::vector<std::uint8_t> descriptors;  // the program_info loop as stored
  std::vector<ElementaryStream> streams;
};

struct Service {
  std::uint16_t number = 0;
  std::string provider;
  std::string name;
};

// CRC-32/MPEG-2 of a whole section, its CRC included: zero when it is intact.
std::uint32_t SectionCrc(Bytes section);

std::vector<ProgramEntry> ParsePat(Bytes section);
ProgramMap ParsePmt(Bytes section);
std::vector<Service> ParseSdt(Bytes section);

// Calls visit(tag, payload) for each descriptor of a loop; stops at one that is cut off.
template <typename Visit>
void ForEachDescriptor(Bytes loop, Visit&& visit) {
  ByteReader reader(loop);
  while (reader.Has(2)) {
    const std::uint8_t tag = reader.U8();
    const std::uint8_t length = reader.U8();
    if (reader.Remaining() < length) return;
    visit(tag, reader.Take(length));
  }
}

// A DVB text: an optional leading character-table byte, then the characters.
std::string DvbText(Bytes text);

template <typename OnSection>
void SectionAssembler::Feed(Bytes payload, bool unitStart, OnSection&& onSection) {
  ByteReader reader(payload);
  if (unitStart) {
    const std::uint8_t pointer = reader.U8();
    if (reader.Remaining() < pointer) {
      active_ = false;
      return;
    }
    const Bytes tail = reader.Take(pointer);  // the end of the section under way
    if (active_) {
      Append(tail);
      Drain(onSection);
    }
    data_.clear();
    active_ = true;
  } else if (!active_) {
    return;
  }
  Append(reader.Rest());
  Drain(onSection);
}

template <typename OnSection>
void SectionAssembler::Drain(OnSection&& onSection) {
  while (active_ && data_.size() >= 3) {
    // Stuffing bytes end the sections of a packet.
    if (data_[0] == 0xFF) {
      active_ = false;
      data_.clear();
      return;
    }
    const std::size_t total = 3 + ((data_[1] & 0x0F) << 8 | data_[2]);
    if (total > kMaxSectionLength) {
      active_ = false;
      data_.clear();
      return;
    }
    if (data_.size() < total) return;
    const Bytes section(data_.data(), total);
    // Only sections with the long syntax carry a CRC; the tables read here all do.
    if (total >= 12 && (data_[1] & 0x80) != 0 && SectionCrc(section) == 0) onSection(section);
    data_.erase(data_.begin(), data_.begin() + static_cast<std::ptrdiff_t>(total));
  }
}

}  // namespace vxa::mpegts
