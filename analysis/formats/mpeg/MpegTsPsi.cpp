#include "formats/mpeg/MpegTsPsi.h"

#include <algorithm>

#include "core/TextCodec.h"

namespace vxa::mpegts {

namespace {

// The long-form section header: table ID, length, table extension, version, section numbers.
constexpr std::size_t kLongHeaderLength = 8;
constexpr std::size_t kCrcLength = 4;

// The section's body between its long header and its CRC, or empty when it is too short.
ByteReader Body(Bytes section, std::uint8_t tableId) {
  if (section.size() < kLongHeaderLength + kCrcLength || section[0] != tableId) return {};
  return ByteReader(
      section.subspan(kLongHeaderLength, section.size() - kLongHeaderLength - kCrcLength));
}

std::uint16_t Pid(std::uint16_t value) { return value & 0x1FFF; }
std::uint16_t Length12(std::uint16_t value) { return value & 0x0FFF; }

}  // namespace

void SectionAssembler::Append(Bytes bytes) {
  const std::size_t room =
      kMaxSectionLength + 188 - std::min(data_.size(), kMaxSectionLength + 188);
  data_.insert(data_.end(), bytes.begin(),
               bytes.begin() + static_cast<std::ptrdiff_t>(std::min(room, bytes.size())));
}

std::uint32_t SectionCrc(Bytes section) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (const std::uint8_t byte : section) {
    crc ^= static_cast<std::uint32_t>(byte) << 24;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000) ? (crc << 1) ^ 0x04C11DB7 : crc << 1;
  }
  return crc;
}

std::vector<ProgramEntry> ParsePat(Bytes section) {
  std::vector<ProgramEntry> programs;
  ByteReader body = Body(section, kPatTableId);
  while (body.Has(4) && programs.size() < kMaxPrograms) {
    const std::uint16_t number = body.U16BE();
    const std::uint16_t pid = Pid(body.U16BE());
    // Program 0 points to the network information table, not to a program.
    if (number != 0) programs.push_back({number, pid});
  }
  return programs;
}

ProgramMap ParsePmt(Bytes section) {
  ProgramMap map;
  if (section.size() < 5) return map;
  map.number = static_cast<std::uint16_t>(section[3] << 8 | section[4]);
  ByteReader body = Body(section, kPmtTableId);
  map.pcrPid = Pid(body.U16BE());
  const std::uint16_t infoLength = Length12(body.U16BE());
  if (body.Failed() || body.Remaining() < infoLength) return map;
  const Bytes info = body.Take(infoLength);
  map.descriptors.assign(info.begin(), info.end());
  while (body.Has(5) && map.streams.size() < kMaxStreamsPerProgram) {
    ElementaryStream stream;
    stream.type = body.U8();
    stream.pid = Pid(body.U16BE());
    const std::uint16_t esInfoLength = Length12(body.U16BE());
    // A loop that claims more than the section holds ends the list: what follows is not a stream.
    if (body.Remaining() < esInfoLength) break;
    const Bytes descriptors = body.Take(esInfoLength);
    stream.descriptors.assign(descriptors.begin(), descriptors.end());
    map.streams.push_back(std::move(stream));
  }
  return map;
}

std::vector<Service> ParseSdt(Bytes section) {
  std::vector<Service> services;
  ByteReader body = Body(section, kSdtActualTableId);
  body.Skip(3);  // original network ID, reserved
  while (body.Has(5) && services.size() < kMaxPrograms) {
    Service service;
    service.number = body.U16BE();
    body.Skip(1);  // EIT flags
    const std::uint16_t loopLength = Length12(body.U16BE());
    if (body.Remaining() < loopLength) break;
    ForEachDescriptor(body.Take(loopLength), [&](std::uint8_t tag, Bytes payload) {
      constexpr std::uint8_t kServiceDescriptor = 0x48;
      if (tag != kServiceDescriptor) return;
      ByteReader reader(payload);
      reader.Skip(1);  // service type
      service.provider = DvbText(reader.Take(reader.U8()));
      service.name = DvbText(reader.Take(reader.U8()));
    });
    services.push_back(std::move(service));
  }
  return services;
}

std::string DvbText(Bytes text) {
  if (text.empty()) return {};
  const std::uint8_t first = text[0];
  // 0x15 announces UTF-8, 0x11 UCS-2; 0x10 a three-byte ISO 8859 table choice; other bytes
  // below 0x20 a one-byte table choice. The default table is close enough to Latin-1 for names.
  if (first == 0x15) return CleanUtf8(text.subspan(1));
  if (first == 0x11) return Utf16BytesToUtf8(text.subspan(1), true);
  if (first == 0x10) return text.size() > 3 ? Latin1ToUtf8(text.subspan(3)) : std::string();
  if (first < 0x20) return Latin1ToUtf8(text.subspan(1));
  return CleanUtf8(text);
}

}  // namespace vxa::mpegts
