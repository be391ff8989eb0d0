// Impulse Tracker modules (.it): "IMPM", a 192-byte header (title, counts, the writing and the
// compatible tracker versions, initial speed and tempo, 64 channel pannings), the order list,
// then 32-bit offsets of the instruments, the samples and the packed patterns.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "core/Signature.h"
#include "formats/FormatParser.h"
#include "formats/modules/ModuleFields.h"
#include "formats/modules/ModulePlayback.h"

namespace vxa {

namespace {

constexpr std::size_t kHeaderSize = 192;
constexpr std::size_t kChannels = 64;
// Patterns hold at most 200 rows.
constexpr std::size_t kMaxRows = 200;
// Effect letters as numbers (A = 1).
constexpr unsigned kSetSpeed = 1, kJump = 2, kBreak = 3, kSpecial = 19, kSetTempo = 20;

std::string VersionText(std::uint16_t version) {
  char text[16];
  std::snprintf(text, sizeof text, "%X.%02X", (version >> 8) & 0x0F, version & 0xFF);
  return text;
}

// The tracker from the "created with" word: Impulse Tracker's own versions are below 0x1000;
// later trackers mark themselves in the top 4 bits.
std::string TrackerOf(std::uint16_t version) {
  switch (version >> 12) {
    case 0:
      return "Impulse Tracker " + VersionText(version);
    case 1:
      return "Schism Tracker";
    case 5:
      return "OpenMPT";
    default:
      return "";
  }
}

modules::PatternTiming ReadPattern(Bytes bytes) {
  ByteReader reader(bytes);
  const std::uint16_t length = reader.U16LE();
  const std::uint16_t rowCount = reader.U16LE();
  reader.Skip(4);
  modules::PatternTiming rows(std::min<std::size_t>(rowCount, kMaxRows));
  ByteReader data = reader.Sub(std::min<std::size_t>(length, reader.Remaining()));
  // What each channel's cells left to repeat: the mask and the last command.
  std::array<std::uint8_t, kChannels> lastMask{};
  std::array<std::uint8_t, kChannels> lastCommand{};
  std::array<std::uint8_t, kChannels> lastValue{};
  for (std::size_t row = 0; row < rows.size();) {
    const std::uint8_t channelByte = data.U8();
    if (data.Failed()) break;
    if (channelByte == 0) {
      ++row;
      continue;
    }
    const std::size_t channel = (channelByte - 1) & 63;
    if (channelByte & 0x80) lastMask[channel] = data.U8();
    const std::uint8_t mask = lastMask[channel];
    if (mask & 0x01) data.Skip(1);  // note
    if (mask & 0x02) data.Skip(1);  // instrument
    if (mask & 0x04) data.Skip(1);  // volume or panning
    if (mask & 0x08) {
      lastCommand[channel] = data.U8();
      lastValue[channel] = data.U8();
    }
    if (data.Failed()) break;
    if ((mask & 0x88) == 0) continue;  // no command in this cell
    const unsigned command = lastCommand[channel];
    const unsigned value = lastValue[channel];
    modules::RowTiming& timing = rows[row];
    if (command == kSetSpeed && value != 0) timing.speed = static_cast<int>(value);
    if (command == kJump) timing.jumpOrder = static_cast<int>(value);
    if (command == kBreak) timing.breakRow = static_cast<int>(value);
    if (command == kSetTempo && value >= 0x20) timing.tempo = static_cast<int>(value);
    if (command == kSpecial && (value >> 4) == 0xE)
      timing.delayRows = static_cast<int>(value & 0x0F);
  }
  return rows;
}

Match Recognise(Bytes head) { return HasAt(head, 0, "IMPM") ? Match::Certain : Match::None; }

void Analyse(Source& source, MediaReport& report) {
  modules::ModuleSummary summary;
  summary.format = "IT";
  const std::vector<std::uint8_t> header = source.Read(0, kHeaderSize);
  ByteReader reader(header);
  reader.Skip(4);
  summary.title = modules::NameText(reader.Text(26));
  reader.Skip(2);  // pattern row highlight
  const std::uint16_t orderCount = reader.U16LE();
  const std::uint16_t instrumentCount = reader.U16LE();
  const std::uint16_t sampleCount = reader.U16LE();
  const std::uint16_t patternCount = reader.U16LE();
  const std::uint16_t created = reader.U16LE();
  const std::uint16_t compatible = reader.U16LE();
  reader.Skip(2 + 2 + 1 + 1);  // flags, special, global and mix volumes
  const int speed = reader.U8();
  const int tempo = reader.U8();
  reader.Skip(1 + 1 + 2 + 4 + 4);  // separation, pitch wheel depth, message, reserved
  const Bytes pannings = reader.Take(kChannels);
  if (reader.Failed()) {
    modules::ReportModule(summary, source.Size(), report);
    return;
  }
  summary.version = VersionText(compatible);
  summary.tracker = TrackerOf(created);
  // A panning with its top bit set marks a channel that is off.
  summary.channels = static_cast<unsigned>(
      std::count_if(pannings.begin(), pannings.end(), [](std::uint8_t pan) { return pan < 128; }));
  summary.patterns = patternCount;
  summary.instruments = instrumentCount;
  summary.samples = sampleCount;

  const std::size_t tableBytes =
      orderCount + 4u * instrumentCount + 4u * sampleCount + 4u * patternCount;
  const std::vector<std::uint8_t> tables = source.Read(kHeaderSize, tableBytes);
  ByteReader tableReader(tables);
  const Bytes orderBytes = tableReader.Take(orderCount);
  tableReader.Skip(4u * instrumentCount + 4u * sampleCount);
  std::vector<std::uint32_t> patternOffsets;
  for (std::size_t i = 0; i < patternCount; ++i) {
    const std::uint32_t offset = tableReader.U32LE();
    if (tableReader.Failed()) break;
    patternOffsets.push_back(offset);
  }
  const std::vector<int> orders = modules::MarkedOrders(orderBytes);

  const auto pattern = [&](int number) -> std::optional<modules::PatternTiming> {
    // An offset of 0 is an empty pattern of 64 rows.
    if (number >= static_cast<int>(patternOffsets.size()) || patternOffsets[number] == 0)
      return std::nullopt;
    // The pattern's header gives its packed length: only that much is read.
    const std::vector<std::uint8_t> head = source.Read(patternOffsets[number], 2);
    const std::size_t length = head.size() == 2 ? head[0] | (head[1] << 8) : 0;
    return ReadPattern(source.Read(patternOffsets[number], 8 + length));
  };
  summary.seconds =
      modules::PlaySeconds(orders, pattern, speed != 0 ? speed : 6, tempo >= 32 ? tempo : 125);
  modules::ReportModule(summary, source.Size(), report);
}

}  // namespace

extern const FormatParser kItFormat{
    .name = "IT", .recognise = Recognise, .analyse = Analyse, .signatureSize = 4};

}  // namespace vxa
