// Scream Tracker 3 modules (.s3m): a 96-byte header (title, counts, the writing tracker's
// version, "SCRM" at 44, initial speed and tempo, 32 channel settings), the order list, then
// 16-bit paragraph pointers to the instruments and the packed patterns of 64 rows.
#include <algorithm>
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

constexpr std::size_t kHeaderSize = 96;
constexpr std::size_t kRows = 64;
// A pattern's packed data is at most 64 rows of 32 channels of 6 bytes.
constexpr std::size_t kMaxPatternBytes = 2 + kRows * (1 + 32 * 6);
// Effect letters as numbers (A = 1).
constexpr unsigned kSetSpeed = 1, kJump = 2, kBreak = 3, kSpecial = 19, kSetTempo = 20;

// The tracker from the "created with" word: the kind in the top 4 bits, then the version.
std::string TrackerOf(std::uint16_t version) {
  const unsigned major = (version >> 8) & 0x0F;
  const unsigned minor = version & 0xFF;
  char number[16];
  std::snprintf(number, sizeof number, "%u.%02X", major, minor);
  switch (version >> 12) {
    case 1:
      return std::string("Scream Tracker ") + number;
    case 2:
      return std::string("Imago Orpheus ") + number;
    case 3:
      return std::string("Impulse Tracker ") + number;
    case 4:
      return "Schism Tracker";
    case 5:
      return "OpenMPT";
    default:
      return "";
  }
}

modules::PatternTiming ReadPattern(Bytes bytes) {
  modules::PatternTiming rows(kRows);
  ByteReader reader(bytes);
  reader.Skip(2);  // packed length
  for (std::size_t row = 0; row < kRows && !reader.Failed();) {
    const std::uint8_t what = reader.U8();
    if (reader.Failed()) break;
    if (what == 0) {
      ++row;
      continue;
    }
    if (what & 0x20) reader.Skip(2);  // note, instrument
    if (what & 0x40) reader.Skip(1);  // volume
    if ((what & 0x80) == 0) continue;
    const unsigned command = reader.U8();
    const unsigned value = reader.U8();
    if (reader.Failed()) break;
    modules::RowTiming& timing = rows[row];
    if (command == kSetSpeed && value != 0) timing.speed = static_cast<int>(value);
    if (command == kJump) timing.jumpOrder = static_cast<int>(value);
    if (command == kBreak) timing.breakRow = static_cast<int>((value >> 4) * 10 + (value & 0x0F));
    if (command == kSetTempo && value >= 0x20) timing.tempo = static_cast<int>(value);
    if (command == kSpecial && (value >> 4) == 0xE)
      timing.delayRows = static_cast<int>(value & 0x0F);
  }
  return rows;
}

Match Recognise(Bytes head) { return HasAt(head, 44, "SCRM") ? Match::Certain : Match::None; }

void Analyse(Source& source, MediaReport& report) {
  modules::ModuleSummary summary;
  summary.format = "S3M";
  const std::vector<std::uint8_t> header = source.Read(0, kHeaderSize);
  ByteReader reader(header);
  summary.title = modules::NameText(reader.Text(28));
  reader.Skip(4);
  const std::uint16_t orderCount = reader.U16LE();
  const std::uint16_t instrumentCount = reader.U16LE();
  const std::uint16_t patternCount = reader.U16LE();
  reader.Skip(2);  // flags
  const std::uint16_t created = reader.U16LE();
  reader.Skip(2 + 4 + 1);  // sample format, "SCRM", global volume
  const int speed = reader.U8();
  const int tempo = reader.U8();
  reader.Skip(1 + 1 + 1 + 8 + 2);  // master volume, click removal, panning, reserved, special
  const Bytes channels = reader.Take(32);
  if (reader.Failed()) {
    modules::ReportModule(summary, source.Size(), report);
    return;
  }
  summary.tracker = TrackerOf(created);
  // Settings below 128 are channels in use (16 and up: AdLib ones); 255 is an unused slot.
  summary.channels = static_cast<unsigned>(
      std::count_if(channels.begin(), channels.end(), [](std::uint8_t c) { return c < 128; }));
  summary.patterns = patternCount;
  summary.samples = instrumentCount;  // S3M's instruments are its samples

  // The order list, then the instruments' and the patterns' paragraph pointers.
  const std::size_t tableBytes = orderCount + 2u * instrumentCount + 2u * patternCount;
  const std::vector<std::uint8_t> tables = source.Read(kHeaderSize, tableBytes);
  ByteReader tableReader(tables);
  const Bytes orderBytes = tableReader.Take(orderCount);
  tableReader.Skip(2u * instrumentCount);
  std::vector<std::uint64_t> patternOffsets;
  for (std::size_t i = 0; i < patternCount; ++i) {
    const std::uint16_t pointer = tableReader.U16LE();
    if (tableReader.Failed()) break;
    patternOffsets.push_back(std::uint64_t{pointer} * 16);
  }
  const std::vector<int> orders = modules::MarkedOrders(orderBytes);

  const auto pattern = [&](int number) -> std::optional<modules::PatternTiming> {
    // A pattern past the table, or with no pointer, is empty.
    if (number >= static_cast<int>(patternOffsets.size()) || patternOffsets[number] == 0)
      return std::nullopt;
    // The packed length (its own two bytes included) is read first: only that much follows.
    const std::vector<std::uint8_t> head = source.Read(patternOffsets[number], 2);
    const std::size_t length = head.size() == 2 ? head[0] | (head[1] << 8) : 0;
    return ReadPattern(source.Read(patternOffsets[number], std::min(length, kMaxPatternBytes)));
  };
  summary.seconds =
      modules::PlaySeconds(orders, pattern, speed != 0 ? speed : 6, tempo >= 32 ? tempo : 125);
  modules::ReportModule(summary, source.Size(), report);
}

}  // namespace

extern const FormatParser kS3mFormat{
    .name = "S3M", .recognise = Recognise, .analyse = Analyse, .signatureSize = 48};

}  // namespace vxa
