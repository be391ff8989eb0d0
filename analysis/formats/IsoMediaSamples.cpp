// Sample tables (stts, stsz, stz2, stsc, stco, co64): sample counts, total bytes, durations, and
// where the first samples lie. Every count is checked against the bytes its table holds.
#include "IsoMediaBoxes.h"
#include "IsoMediaModel.h"

namespace vxa::iso {

namespace {

// A table's entry count, or nothing when the entries would not fit in what the box holds.
bool ReadEntryCount(ByteReader& table, std::size_t entrySize, std::uint32_t& count) {
  // The count is read even when the check below fails, so callers must test the result before
  // using it.
  count = table.U32BE();
  // Dividing what remains by the entry size avoids overflowing count × entrySize: with 20 bytes
  // left and 8-byte entries, 2 entries fit, so a count of 3 is rejected.
  return !table.Failed() && table.Remaining() / entrySize >= count;
}

// A random-access view of sample sizes from stsz or stz2; `entries` stays at the first entry and
// is never advanced, so Size can be called in any order.
struct SizeTable {
  ByteReader entries;
  std::uint32_t fixedSize = 0;  // all samples have this size when not 0
  unsigned fieldBits = 32;
  std::uint32_t count = 0;
  bool valid = false;

  // Precondition: `valid` and index < count. Each call reads from its own copy of the remaining
  // bytes, leaving `entries` where it is.
  std::uint32_t Size(std::uint32_t index) const {
    if (fixedSize != 0) return fixedSize;
    ByteReader at(entries.Rest());
    if (fieldBits == 4) {
      // Two 4-bit sizes share a byte, the even index in the high nibble: index 5 skips 2 bytes and
      // takes the low nibble.
      at.Skip(index / 2);
      const std::uint8_t pair = at.U8();
      return index % 2 ? pair & 0x0F : pair >> 4;
    }
    // Widening to std::size_t before multiplying keeps large indices from wrapping in 32 bits.
    at.Skip(std::size_t{index} * (fieldBits / 8));
    return static_cast<std::uint32_t>(at.UBE(fieldBits / 8));
  }
};

// stsz is preferred when both tables exist; with neither, the result has `valid` false.
SizeTable ReadSizes(const SampleTables& tables) {
  SizeTable sizes;
  if (!tables.stsz.empty()) {
    ByteReader table(tables.stsz);
    ReadFullBox(table);
    sizes.fixedSize = table.U32BE();
    sizes.count = table.U32BE();
    // A nonzero fixed size needs no per-sample entries, so only then is the entry bound skipped.
    sizes.valid = !table.Failed() && (sizes.fixedSize != 0 || table.Remaining() / 4 >= sizes.count);
    sizes.entries = table;
  } else if (!tables.stz2.empty()) {
    ByteReader table(tables.stz2);
    ReadFullBox(table);
    // Three reserved bytes come before the field-size byte.
    table.Skip(3);
    sizes.fieldBits = table.U8();
    sizes.count = table.U32BE();
    // stz2 accepts only 4, 8 and 16 bits; the default of 32 applies only to stsz.
    const bool knownWidth = sizes.fieldBits == 4 || sizes.fieldBits == 8 || sizes.fieldBits == 16;
    sizes.valid = !table.Failed() && knownWidth &&
                  table.Remaining() >= (std::uint64_t{sizes.count} * sizes.fieldBits + 7) / 8;
    sizes.entries = table;
  }
  return sizes;
}

}  // namespace

// Count and bytes come from the size table, timing from stts on its own; each "known" flag is set
// only when its table passed its bound check.
SampleSummary SummariseSamples(const SampleTables& tables) {
  SampleSummary summary;
  const SizeTable sizes = ReadSizes(tables);
  if (sizes.valid) {
    summary.countKnown = summary.bytesKnown = true;
    summary.count = sizes.count;
    if (sizes.fixedSize != 0) {
      // The 64-bit product keeps, for example, 2^20 samples of 2^13 bytes from wrapping.
      summary.bytes = std::uint64_t{sizes.fixedSize} * sizes.count;
    } else {
      for (std::uint32_t i = 0; i < sizes.count; ++i) summary.bytes += sizes.Size(i);
    }
  }
  if (!tables.stts.empty()) {
    ByteReader table(tables.stts);
    ReadFullBox(table);
    std::uint32_t entries = 0;
    if (ReadEntryCount(table, 8, entries)) {
      for (std::uint32_t i = 0; i < entries; ++i) {
        const std::uint32_t count = table.U32BE();
        const std::uint32_t delta = table.U32BE();
        // The stts sample total may differ from the size table's count and is reported separately.
        // Entries (10, 1024) and (1, 512) give 11 samples and a duration of 10752.
        summary.timedSamples += count;
        summary.duration += std::uint64_t{count} * delta;
      }
      summary.timingKnown = true;
    }
  }
  return summary;
}

// Chunks are numbered from 1 and walked in order. stsc runs give samples per chunk, each chunk's
// samples lie back to back from its offset, and stts gives each sample's time. The walk stops at
// `count` samples, at the last chunk or at the last sized sample. Any table failing its check
// yields an empty result.
std::vector<SamplePosition> FirstSamples(const SampleTables& tables, std::size_t count) {
  std::vector<SamplePosition> samples;
  const SizeTable sizes = ReadSizes(tables);
  ByteReader chunks(tables.co64.empty() ? tables.stco : tables.co64);
  const std::size_t offsetWidth = tables.co64.empty() ? 4 : 8;
  ByteReader sampleToChunk(tables.stsc);
  ByteReader times(tables.stts);
  ReadFullBox(chunks);
  ReadFullBox(sampleToChunk);
  ReadFullBox(times);
  std::uint32_t chunkCount = 0;
  std::uint32_t runs = 0;
  std::uint32_t timeEntries = 0;
  if (!sizes.valid || !ReadEntryCount(chunks, offsetWidth, chunkCount) ||
      !ReadEntryCount(sampleToChunk, 12, runs) || !ReadEntryCount(times, 8, timeEntries))
    return samples;

  std::uint32_t run = 0;       // stsc entries consumed
  std::uint32_t perChunk = 0;  // samples per chunk in the current run
  // Peeks at the first run's starting chunk without consuming the entry.
  std::uint32_t nextFirstChunk = runs > 0 ? ByteReader(sampleToChunk.Rest()).U32BE() : 0;
  std::uint32_t timeLeft = 0;  // samples left in the current stts entry
  std::uint32_t delta = 0;
  std::uint64_t time = 0;
  std::uint32_t sample = 0;
  for (std::uint32_t chunk = 1; chunk <= chunkCount && samples.size() < count; ++chunk) {
    // Runs (1, 3) and (4, 1) give chunks 1 to 3 three samples each and chunk 4 onward one. Chunks
    // before the first run get perChunk 0. When runs share a start chunk, the last one wins.
    while (run < runs && nextFirstChunk <= chunk) {
      // Skips first_chunk, reads samples_per_chunk, then skips the sample description index.
      sampleToChunk.Skip(4);
      perChunk = sampleToChunk.U32BE();
      sampleToChunk.Skip(4);
      ++run;
      nextFirstChunk = run < runs ? ByteReader(sampleToChunk.Rest()).U32BE() : 0;
    }
    // The offset is read even for a chunk with no samples, so the chunk reader stays in step with
    // `chunk`.
    std::uint64_t offset = chunks.UBE(offsetWidth);
    for (std::uint32_t i = 0; i < perChunk && samples.size() < count; ++i, ++sample) {
      if (sample >= sizes.count) return samples;
      // Skips stts entries with a zero count. Once every entry is used, the time stops advancing.
      while (timeLeft == 0 && timeEntries > 0) {
        timeLeft = times.U32BE();
        delta = times.U32BE();
        --timeEntries;
      }
      const std::uint32_t size = sizes.Size(sample);
      samples.push_back({offset, size, time});
      offset += size;
      if (timeLeft > 0) --timeLeft, time += delta;
    }
  }
  return samples;
}

// nullopt for a malformed or empty table, true for a single entry. Only deltas are compared, never
// counts.
std::optional<bool> ConstantSampleDuration(Bytes stts) {
  ByteReader table(stts);
  ReadFullBox(table);
  std::uint32_t count = 0;
  if (!ReadEntryCount(table, 8, count) || count == 0) return std::nullopt;
  // Skips the first entry's sample count to reach its delta.
  table.Skip(4);
  const std::uint32_t first = table.U32BE();
  // The entries are in memory with the movie box: comparing them all costs a pass over them.
  for (std::uint32_t i = 1; i < count; ++i) {
    table.Skip(4);
    if (table.U32BE() != first) return false;
  }
  return true;
}

}  // namespace vxa::iso
