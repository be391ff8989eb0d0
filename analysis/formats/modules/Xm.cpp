// FastTracker 2 extended modules (.xm): "Extended Module: ", the title, the tracker's name,
// the version, then a header (song length, channels, counts, initial speed and tempo, the
// order list) followed by the patterns (each with its own header and packed rows) and the
// instruments, each a header with its sample headers, then the samples' data.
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

constexpr std::string_view kMagic = "Extended Module: ";
constexpr std::size_t kFixedHeaderSize = 60;  // up to the header size field
constexpr std::size_t kOrderTableSize = 256;
// The format's own limits on patterns and instruments.
constexpr std::size_t kMaxPatterns = 256;
constexpr std::size_t kMaxInstruments = 128;
// An instrument has at most 16 samples.
constexpr std::size_t kMaxSamplesPerInstrument = 16;
constexpr std::size_t kMaxChannels = 64;
// A pattern holds at most 256 rows; a larger count is damage, read only that far.
constexpr std::size_t kMaxRows = 256;
constexpr std::uint8_t kEffectJump = 0xB, kEffectBreak = 0xD, kEffectExtended = 0xE,
                       kEffectSpeed = 0xF;

modules::PatternTiming ReadPattern(Bytes bytes, std::size_t rowCount, unsigned channels) {
  modules::PatternTiming rows(rowCount);
  ByteReader reader(bytes);
  for (std::size_t row = 0; row < rowCount; ++row) {
    modules::RowTiming& timing = rows[row];
    for (unsigned channel = 0; channel < channels; ++channel) {
      std::uint8_t flags = reader.U8();
      if (reader.Failed()) return rows;
      // A packed cell starts with a byte whose high bit is set and whose bits say what follows;
      // any other byte is a note, and all four other fields follow.
      if ((flags & 0x80) == 0) {
        flags = 0x1E;
      }
      if (flags & 0x01) reader.Skip(1);  // note
      if (flags & 0x02) reader.Skip(1);  // instrument
      if (flags & 0x04) reader.Skip(1);  // volume
      const std::uint8_t effect = (flags & 0x08) ? reader.U8() : 0;
      const std::uint8_t value = (flags & 0x10) ? reader.U8() : 0;
      if (reader.Failed()) return rows;
      if (effect == kEffectSpeed && value != 0) {
        if (value < 32)
          timing.speed = value;
        else
          timing.tempo = value;
      } else if (effect == kEffectJump && (flags & 0x08)) {
        timing.jumpOrder = value;
      } else if (effect == kEffectBreak) {
        timing.breakRow = (value >> 4) * 10 + (value & 0x0F);
      } else if (effect == kEffectExtended && (value >> 4) == 0xE) {
        timing.delayRows = value & 0x0F;
      }
    }
  }
  return rows;
}

Match Recognise(Bytes head) { return HasAt(head, 0, kMagic) ? Match::Certain : Match::None; }

void Analyse(Source& source, MediaReport& report) {
  modules::ModuleSummary summary;
  summary.format = "XM";
  const std::vector<std::uint8_t> fixed = source.Read(0, kFixedHeaderSize + 4);
  ByteReader reader(fixed);
  reader.Skip(kMagic.size());
  summary.title = modules::NameText(reader.Text(20));
  reader.Skip(1);  // 0x1A
  summary.tracker = modules::NameText(reader.Text(20));
  const std::uint16_t version = reader.U16LE();
  const std::uint32_t headerSize = reader.U32LE();
  if (reader.Failed()) {
    modules::ReportModule(summary, source.Size(), report);
    return;
  }
  char versionText[16];
  std::snprintf(versionText, sizeof versionText, "%u.%02X", version >> 8, version & 0xFF);
  summary.version = versionText;

  const std::vector<std::uint8_t> headerBytes =
      source.Read(kFixedHeaderSize + 4, 16 + kOrderTableSize);
  ByteReader header(headerBytes);
  const std::uint16_t songLength = header.U16LE();
  header.Skip(2);  // restart position
  const std::uint16_t channels = header.U16LE();
  const std::uint16_t patternCount = header.U16LE();
  const std::uint16_t instrumentCount = header.U16LE();
  header.Skip(2);  // flags
  const std::uint16_t speed = header.U16LE();
  const std::uint16_t tempo = header.U16LE();
  const Bytes orderBytes = header.Take(kOrderTableSize);
  if (header.Failed()) {
    modules::ReportModule(summary, source.Size(), report);
    return;
  }
  summary.channels = channels;
  summary.patterns = patternCount;
  summary.instruments = instrumentCount;
  summary.samples = 0;

  // The patterns, one after the other from the end of the header: where each one's rows lie.
  struct PatternPlace {
    std::uint64_t offset = 0;
    std::size_t rows = 0;
    std::size_t size = 0;
  };
  std::vector<PatternPlace> places;
  std::uint64_t position = kFixedHeaderSize + std::uint64_t{headerSize};
  for (std::size_t i = 0; i < std::min<std::size_t>(patternCount, kMaxPatterns); ++i) {
    const std::vector<std::uint8_t> bytes = source.Read(position, 9);
    ByteReader pattern(bytes);
    const std::uint32_t length = pattern.U32LE();
    pattern.Skip(1);  // packing type
    const std::uint16_t rows = pattern.U16LE();
    const std::uint16_t packed = pattern.U16LE();
    if (pattern.Failed()) break;
    places.push_back({position + length, std::min<std::size_t>(rows, kMaxRows), packed});
    position += std::uint64_t{length} + packed;
  }

  // The instruments: each header gives its size and sample count; then come the sample
  // headers, whose lengths step over the samples' data to the next instrument.
  for (std::size_t i = 0; i < std::min<std::size_t>(instrumentCount, kMaxInstruments); ++i) {
    const std::vector<std::uint8_t> bytes = source.Read(position, 33);
    ByteReader instrument(bytes);
    const std::uint32_t size = instrument.U32LE();
    instrument.Skip(22 + 1);  // name, type
    const std::uint16_t samples = instrument.U16LE();
    const std::uint32_t sampleHeaderSize = instrument.U32LE();
    if (instrument.Failed() || size == 0) break;
    position += size;
    if (samples == 0) continue;
    if (samples > kMaxSamplesPerInstrument) break;
    summary.samples += samples;
    std::uint64_t data = 0;
    for (std::size_t s = 0; s < samples; ++s) {
      const std::vector<std::uint8_t> sampleBytes =
          source.Read(position + s * std::uint64_t{sampleHeaderSize}, 4);
      ByteReader sample(sampleBytes);
      data += sample.U32LE();
    }
    position += samples * std::uint64_t{sampleHeaderSize} + data;
  }

  std::vector<int> orders(orderBytes.begin(),
                          orderBytes.begin() + std::min<std::size_t>(songLength, kOrderTableSize));
  const unsigned cellChannels = std::min<unsigned>(channels, kMaxChannels);
  const auto pattern = [&](int number) -> std::optional<modules::PatternTiming> {
    if (number >= static_cast<int>(places.size())) return std::nullopt;
    const PatternPlace& place = places[number];
    // A pattern of no packed bytes is its rows, empty.
    return ReadPattern(source.Read(place.offset, place.size), place.rows, cellChannels);
  };
  summary.seconds =
      modules::PlaySeconds(orders, pattern, speed != 0 ? speed : 6, tempo != 0 ? tempo : 125);
  modules::ReportModule(summary, source.Size(), report);
}

}  // namespace

extern const FormatParser kXmFormat{
    .name = "XM", .recognise = Recognise, .analyse = Analyse, .signatureSize = kMagic.size()};

}  // namespace vxa
