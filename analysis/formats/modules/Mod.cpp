// Amiga modules (.mod): a 20-byte title, 31 sample headers (15 in the first Soundtracker
// form), the song length, the 128-entry order list, a 4-byte tag naming the tracker and the
// channels (at 1080; the 15-sample form has none), then patterns of 64 rows of 4-byte cells.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/FormatParser.h"
#include "formats/modules/ModuleFields.h"
#include "formats/modules/ModulePlayback.h"

namespace vxa {

namespace {

constexpr std::size_t kTitleSize = 20;
constexpr std::size_t kSampleHeaderSize = 30;
constexpr std::size_t kOrderCount = 128;
constexpr std::size_t kRows = 64;
constexpr std::size_t kCellSize = 4;
constexpr std::size_t kTagOffset = 20 + 31 * kSampleHeaderSize + 2 + kOrderCount;  // 1080
// Tags name up to 32 channels ("32CH").
constexpr unsigned kMaxChannels = 32;
constexpr int kDefaultSpeed = 6;
constexpr int kDefaultTempo = 125;

struct Layout {
  std::size_t samples = 31;  // 31 or 15
  unsigned channels = 4;
  std::string tag;  // empty for the 15-sample form
  std::string tracker;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The channels and tracker that a 31-sample module's tag names; nothing for another tag.
std::optional<Layout> LayoutOfTag(std::string_view tag) {
  Layout layout;
  layout.tag = std::string(tag);
  if (tag == "M.K." || tag == "M!K!") {
    layout.tracker = "ProTracker";
  } else if (tag == "FLT4" || tag == "FLT8") {
    layout.tracker = "StarTrekker";
    layout.channels = tag[3] - '0';
  } else if (tag == "4CHN" || tag == "6CHN" || tag == "8CHN" ||
             (IsDigit(tag[0]) && tag.substr(1) == "CHN")) {
    layout.tracker = "FastTracker";
    layout.channels = tag[0] - '0';
  } else if (IsDigit(tag[0]) && IsDigit(tag[1]) &&
             (tag.substr(2) == "CH" || tag.substr(2) == "CN")) {
    layout.tracker = "FastTracker 2";
    layout.channels = (tag[0] - '0') * 10 + (tag[1] - '0');
  } else if (tag == "OCTA" || tag == "CD81") {
    layout.tracker = "Octalyser";
    layout.channels = 8;
  } else if (tag.substr(0, 3) == "TDZ" && IsDigit(tag[3])) {
    layout.tracker = "TakeTracker";
    layout.channels = tag[3] - '0';
  } else {
    return std::nullopt;
  }
  if (layout.channels == 0 || layout.channels > kMaxChannels) return std::nullopt;
  return layout;
}

bool IsTextByte(std::uint8_t byte) { return byte == 0 || (byte >= 0x20 && byte < 0x7F); }

// The 15-sample form has no tag: its title and sample names are text, each sample's finetune
// at most 15 and volume at most 64, some sample has sound, the song length is 1 to 128 and
// every order a pattern number below 128. Its patterns make it longer than the 1084 bytes
// recognition is shown.
bool LooksLikeSoundtracker(Bytes head) {
  const std::size_t orderOffset = kTitleSize + 15 * kSampleHeaderSize;  // 470
  if (head.size() < kTagOffset + 4) return false;
  if (!std::all_of(head.begin(), head.begin() + kTitleSize, IsTextByte)) return false;
  bool anySample = false;
  for (std::size_t i = 0; i < 15; ++i) {
    const Bytes header = head.subspan(kTitleSize + i * kSampleHeaderSize, kSampleHeaderSize);
    if (!std::all_of(header.begin(), header.begin() + 22, IsTextByte)) return false;
    if (header[24] > 15 || header[25] > 64) return false;
    anySample |= header[22] != 0 || header[23] != 0;
  }
  const std::uint8_t length = head[orderOffset];
  if (!anySample || length == 0 || length > kOrderCount) return false;
  return std::all_of(head.begin() + orderOffset + 2, head.begin() + orderOffset + 2 + kOrderCount,
                     [](std::uint8_t order) { return order < kOrderCount; });
}

Match Recognise(Bytes head) {
  if (head.size() >= kTagOffset + 4) {
    const std::string_view tag(reinterpret_cast<const char*>(head.data()) + kTagOffset, 4);
    if (LayoutOfTag(tag)) return Match::Certain;
  }
  return LooksLikeSoundtracker(head) ? Match::Weak : Match::None;
}

// The cell's effect: the low 4 bits of byte 2 and byte 3.
modules::PatternTiming ReadPattern(Bytes bytes, unsigned channels) {
  modules::PatternTiming rows(kRows);
  ByteReader reader(bytes);
  for (std::size_t row = 0; row < kRows; ++row) {
    modules::RowTiming& timing = rows[row];
    for (unsigned channel = 0; channel < channels; ++channel) {
      reader.Skip(2);
      const unsigned effect = reader.U8() & 0x0F;
      const unsigned value = reader.U8();
      if (reader.Failed()) return rows;  // a cut pattern: its rows up to the cut have effects
      if (effect == 0xF && value != 0) {
        if (value < 32)
          timing.speed = static_cast<int>(value);
        else
          timing.tempo = static_cast<int>(value);
      } else if (effect == 0xB) {
        timing.jumpOrder = static_cast<int>(value);
      } else if (effect == 0xD) {
        timing.breakRow = static_cast<int>((value >> 4) * 10 + (value & 0x0F));
      } else if (effect == 0xE && (value >> 4) == 0xE) {
        timing.delayRows = static_cast<int>(value & 0x0F);
      }
    }
  }
  return rows;
}

void Analyse(Source& source, MediaReport& report) {
  const std::vector<std::uint8_t> header = source.Read(0, kTagOffset + 4);
  const Bytes head(header);
  Layout layout;
  if (head.size() >= kTagOffset + 4) {
    if (auto tagged = LayoutOfTag(
            std::string_view(reinterpret_cast<const char*>(head.data()) + kTagOffset, 4)))
      layout = *tagged;
    else
      layout.samples = 15;
  } else {
    layout.samples = 15;
  }
  modules::ModuleSummary summary;
  summary.format = "MOD";
  summary.tracker = layout.samples == 15 ? "Soundtracker" : layout.tracker;
  summary.codecId = layout.tag;
  summary.channels = layout.channels;

  ByteReader reader(head);
  summary.title = modules::NameText(reader.Text(kTitleSize));
  summary.samples = 0;
  for (std::size_t i = 0; i < layout.samples; ++i) {
    ByteReader sample = reader.Sub(kSampleHeaderSize);
    sample.Skip(22);
    if (sample.U16BE() > 0) ++summary.samples;  // a slot with sound, not a name alone
  }
  const std::uint8_t length = reader.U8();
  reader.Skip(1);  // restart position (Soundtracker: the tempo)
  const Bytes orderBytes = reader.Take(kOrderCount);
  if (reader.Failed()) {
    modules::ReportModule(summary, source.Size(), report);
    return;
  }
  unsigned highest = 0;
  for (const std::uint8_t order : orderBytes) highest = std::max<unsigned>(highest, order & 0x7F);
  summary.patterns = static_cast<int>(highest) + 1;

  const std::uint64_t patternsStart = reader.Position() + (layout.samples == 31 ? 4 : 0);
  const std::size_t patternSize = kRows * layout.channels * kCellSize;
  std::vector<int> orders;
  for (std::size_t i = 0; i < std::min<std::size_t>(length, kOrderCount); ++i)
    orders.push_back(orderBytes[i] & 0x7F);
  const auto pattern = [&](int number) -> std::optional<modules::PatternTiming> {
    const std::uint64_t offset = patternsStart + static_cast<std::uint64_t>(number) * patternSize;
    return ReadPattern(source.Read(offset, patternSize), layout.channels);
  };
  summary.seconds = modules::PlaySeconds(orders, pattern, kDefaultSpeed, kDefaultTempo);
  modules::ReportModule(summary, source.Size(), report);
}

}  // namespace

extern const FormatParser kModFormat{
    .name = "MOD", .recognise = Recognise, .analyse = Analyse, .signatureSize = kTagOffset + 4};

}  // namespace vxa
