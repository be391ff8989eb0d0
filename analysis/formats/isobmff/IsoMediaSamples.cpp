// Sample tables (stts, stsz, stz2, stsc, stco, co64): sample counts, total bytes, durations, and
// where the first samples lie. Every count is checked against the size of its table's payload;
// sums read the entries that are not held in memory from the file, a window at a time.
#include <algorithm>

#include "formats/isobmff/IsoMediaBoxes.h"
#include "formats/isobmff/IsoMediaModel.h"

namespace vxa::iso {

namespace {

// Bytes of table entries read from the file at a time while summing.
constexpr std::size_t kEntryWindow = 256u << 10;

// Reads a table's version, flags and the given count fields from what is held of it.
ByteReader HeldEntries(const TableBox& table) {
  ByteReader reader(table.held);
  ReadFullBox(reader);
  return reader;
}

// True when `count` entries of `entryBits` bits fit in the table's payload after `start` bytes.
bool EntriesFit(const TableBox& table, std::size_t start, std::uint32_t count, unsigned entryBits) {
  return start <= table.size && table.size - start >= (std::uint64_t{count} * entryBits + 7) / 8;
}

// Calls `use` with the bytes of a table's entries from payload offset `start`, `length` bytes in
// all: the held bytes first, then the rest from the file in windows whose sizes are multiples of
// `unit`. False when not all of them could be read.
template <typename Use>
bool ForEachEntryWindow(const TableBox& table, std::size_t start, std::uint64_t length,
                        std::size_t unit, Source* source, Use use) {
  std::uint64_t done = 0;
  if (start < table.held.size()) {
    std::uint64_t held = std::min<std::uint64_t>(table.held.size() - start, length);
    if (held < length) held -= held % unit;
    use(table.held.subspan(start, static_cast<std::size_t>(held)));
    done = held;
  }
  if (done == length) return true;
  if (source == nullptr) return false;
  const std::size_t window = kEntryWindow - kEntryWindow % unit;
  while (done < length) {
    const std::size_t count =
        static_cast<std::size_t>(std::min<std::uint64_t>(window, length - done));
    const std::vector<std::uint8_t> bytes = source->Read(table.fileOffset + start + done, count);
    if (bytes.size() < count) return false;
    use(Bytes(bytes));
    done += count;
  }
  return true;
}

struct SizeTable {
  const TableBox* table = nullptr;
  std::size_t entriesStart = 0;  // payload offset of the first entry
  std::uint32_t fixedSize = 0;   // all samples have this size when not 0
  unsigned fieldBits = 32;
  std::uint32_t count = 0;
  bool valid = false;

  // The size of a sample whose entry is held; 0 otherwise.
  std::uint32_t Size(std::uint32_t index) const {
    if (fixedSize != 0) return fixedSize;
    ByteReader at(table->held);
    at.Skip(entriesStart);
    if (fieldBits == 4) {
      at.Skip(index / 2);
      const std::uint8_t pair = at.U8();
      return index % 2 ? pair & 0x0F : pair >> 4;
    }
    at.Skip(std::size_t{index} * (fieldBits / 8));
    return static_cast<std::uint32_t>(at.UBE(fieldBits / 8));
  }
  bool Held(std::uint32_t index) const {
    if (fixedSize != 0) return true;
    return entriesStart <= table->held.size() &&
           (std::uint64_t{index} + 1) * fieldBits <= (table->held.size() - entriesStart) * 8;
  }
};

SizeTable ReadSizes(const SampleTables& tables) {
  SizeTable sizes;
  if (!tables.stsz.Empty()) {
    ByteReader table = HeldEntries(tables.stsz);
    sizes.fixedSize = table.U32BE();
    sizes.count = table.U32BE();
    sizes.table = &tables.stsz;
    sizes.entriesStart = table.Position();
    sizes.valid = !table.Failed() && (sizes.fixedSize != 0 ||
                                      EntriesFit(tables.stsz, sizes.entriesStart, sizes.count, 32));
  } else if (!tables.stz2.Empty()) {
    ByteReader table = HeldEntries(tables.stz2);
    table.Skip(3);
    sizes.fieldBits = table.U8();
    sizes.count = table.U32BE();
    sizes.table = &tables.stz2;
    sizes.entriesStart = table.Position();
    const bool knownWidth = sizes.fieldBits == 4 || sizes.fieldBits == 8 || sizes.fieldBits == 16;
    sizes.valid = !table.Failed() && knownWidth &&
                  EntriesFit(tables.stz2, sizes.entriesStart, sizes.count, sizes.fieldBits);
  }
  return sizes;
}

// The sum of all sample sizes, reading what is not held from the file; false when it cannot.
bool SumSizes(const SizeTable& sizes, Source* source, std::uint64_t& bytes) {
  if (sizes.fixedSize != 0) {
    bytes = std::uint64_t{sizes.fixedSize} * sizes.count;
    return true;
  }
  if (sizes.count > kMaxSummedEntries) return false;
  const std::size_t unit = sizes.fieldBits == 4 ? 1 : sizes.fieldBits / 8;
  const std::uint64_t length = (std::uint64_t{sizes.count} * sizes.fieldBits + 7) / 8;
  std::uint64_t left = sizes.count;  // entries still to add: the last nibble byte may hold one
  std::uint64_t sum = 0;
  const bool read =
      ForEachEntryWindow(*sizes.table, sizes.entriesStart, length, unit, source, [&](Bytes window) {
        ByteReader entries(window);
        while (entries.Has(unit) && left > 0) {
          if (sizes.fieldBits == 4) {
            const std::uint8_t pair = entries.U8();
            sum += pair >> 4;
            if (--left > 0) sum += pair & 0x0F, --left;
          } else {
            sum += entries.UBE(unit);
            --left;
          }
        }
      });
  if (!read) return false;
  bytes = sum;
  return true;
}

// The sample count and total duration of a time-to-sample table; false when it cannot be summed.
bool SumTimes(const TableBox& stts, Source* source, std::uint64_t& samples,
              std::uint64_t& duration) {
  ByteReader table = HeldEntries(stts);
  const std::uint32_t entries = table.U32BE();
  const std::size_t start = table.Position();
  if (table.Failed() || !EntriesFit(stts, start, entries, 64) || entries > kMaxSummedEntries)
    return false;
  std::uint64_t count = 0;
  std::uint64_t units = 0;
  const bool read =
      ForEachEntryWindow(stts, start, std::uint64_t{entries} * 8, 8, source, [&](Bytes window) {
        ByteReader reader(window);
        while (reader.Has(8)) {
          const std::uint32_t run = reader.U32BE();
          const std::uint32_t delta = reader.U32BE();
          count += run;
          units += std::uint64_t{run} * delta;
        }
      });
  if (!read) return false;
  samples = count;
  duration = units;
  return true;
}

// A table's entry count, when its entries fit in its payload; the reader is left at the entries.
bool ReadEntryCount(const TableBox& box, ByteReader& table, unsigned entryBytes,
                    std::uint32_t& count) {
  table = HeldEntries(box);
  count = table.U32BE();
  return !table.Failed() && EntriesFit(box, table.Position(), count, entryBytes * 8);
}

}  // namespace

SampleSummary SummariseSamples(const SampleTables& tables, Source* source) {
  SampleSummary summary;
  const SizeTable sizes = ReadSizes(tables);
  if (sizes.valid) {
    summary.countKnown = true;
    summary.count = sizes.count;
    summary.bytesKnown = SumSizes(sizes, source, summary.bytes);
  }
  if (!tables.stts.Empty())
    summary.timingKnown = SumTimes(tables.stts, source, summary.timedSamples, summary.duration);
  return summary;
}

std::vector<SamplePosition> FirstSamples(const SampleTables& tables, std::size_t count) {
  std::vector<SamplePosition> samples;
  const SizeTable sizes = ReadSizes(tables);
  const TableBox& chunkTable = tables.co64.Empty() ? tables.stco : tables.co64;
  const unsigned offsetWidth = tables.co64.Empty() ? 4 : 8;
  ByteReader chunks;
  ByteReader sampleToChunk;
  ByteReader times;
  std::uint32_t chunkCount = 0;
  std::uint32_t runs = 0;
  std::uint32_t timeEntries = 0;
  if (!sizes.valid || !ReadEntryCount(chunkTable, chunks, offsetWidth, chunkCount) ||
      !ReadEntryCount(tables.stsc, sampleToChunk, 12, runs) ||
      !ReadEntryCount(tables.stts, times, 8, timeEntries))
    return samples;

  // Only held entries are read: a reader over the held bytes fails where they end.
  std::uint32_t run = 0;       // stsc entries consumed
  std::uint32_t perChunk = 0;  // samples per chunk in the current run
  std::uint32_t nextFirstChunk = runs > 0 ? ByteReader(sampleToChunk.Rest()).U32BE() : 0;
  std::uint32_t timeLeft = 0;  // samples left in the current stts entry
  std::uint32_t delta = 0;
  std::uint64_t time = 0;
  std::uint32_t sample = 0;
  for (std::uint32_t chunk = 1; chunk <= chunkCount && samples.size() < count; ++chunk) {
    while (run < runs && nextFirstChunk <= chunk) {
      sampleToChunk.Skip(4);
      perChunk = sampleToChunk.U32BE();
      sampleToChunk.Skip(4);
      ++run;
      nextFirstChunk = run < runs ? ByteReader(sampleToChunk.Rest()).U32BE() : 0;
    }
    std::uint64_t offset = chunks.UBE(offsetWidth);
    for (std::uint32_t i = 0; i < perChunk && samples.size() < count; ++i, ++sample) {
      if (sample >= sizes.count || !sizes.Held(sample)) return samples;
      while (timeLeft == 0 && timeEntries > 0) {
        timeLeft = times.U32BE();
        delta = times.U32BE();
        --timeEntries;
      }
      if (chunks.Failed() || sampleToChunk.Failed() || times.Failed()) return samples;
      const std::uint32_t size = sizes.Size(sample);
      samples.push_back({offset, size, time});
      offset += size;
      if (timeLeft > 0) --timeLeft, time += delta;
    }
  }
  return samples;
}

std::optional<bool> ConstantSampleDuration(const TableBox& stts) {
  ByteReader table(stts.held);
  std::uint32_t count = 0;
  if (!ReadEntryCount(stts, table, 8, count) || count == 0) return std::nullopt;
  table.Skip(4);
  const std::uint32_t first = table.U32BE();
  // The held entries are compared; a table held only in part is constant only if the rest were.
  for (std::uint32_t i = 1; i < count; ++i) {
    table.Skip(4);
    const std::uint32_t delta = table.U32BE();
    if (table.Failed()) return std::nullopt;
    if (delta != first) return false;
  }
  return true;
}

}  // namespace vxa::iso
