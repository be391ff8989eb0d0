// The chunk walk shared by the RIFF family (WAVE, RF64, BW64: little-endian sizes) and by IFF
// (AIFF, AIFC: big-endian sizes): a 12-byte form header whose size bounds the chunks, then chunks
// of a four-character ID, a 32-bit size and a body padded to an even length, in any order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/ByteReader.h"
#include "core/Source.h"

namespace vxa {

// Real files hold a handful of chunks; this ends a walk through a file of tiny bogus ones.
inline constexpr std::size_t kMaxRiffChunks = 4096;
inline constexpr std::size_t kRiffChunkHeaderSize = 8;

enum class ChunkSizes { LittleEndian, BigEndian };

struct RiffChunk {
  std::string_view id;          // valid during the visit only
  std::uint64_t size = 0;       // as declared; a visitor may put the real one (RF64's ds64)
  std::uint64_t body = 0;       // file offset of the body
  std::uint64_t available = 0;  // bytes of the form from the body on
};

// Calls `visit(RiffChunk&)` for each chunk, which returns false to stop. A chunk that runs past
// the end of the form (a cut file) is the last one visited. The form ends at its declared size,
// unless that claims more than the file holds (streamed or cut files, RF64's placeholder).
template <typename Visit>
void WalkRiffChunks(Source& source, ChunkSizes sizes, Visit visit) {
  const bool big = sizes == ChunkSizes::BigEndian;
  ByteReader form(source.Head());
  form.Skip(4);
  const std::uint64_t formEnd = std::uint64_t{big ? form.U32BE() : form.U32LE()} + 8;
  const std::uint64_t end =
      !form.Failed() && formEnd >= 12 && formEnd <= source.Size() ? formEnd : source.Size();
  std::uint64_t position = 12;
  for (std::size_t n = 0;
       n < kMaxRiffChunks && position <= end && end - position >= kRiffChunkHeaderSize; ++n) {
    if (source.CapReached()) break;  // what follows could not be read anyway
    const std::vector<std::uint8_t> headerBytes = source.Read(position, kRiffChunkHeaderSize);
    ByteReader header(headerBytes);
    RiffChunk chunk;
    chunk.id = header.Text(4);
    chunk.size = big ? header.U32BE() : header.U32LE();
    if (header.Failed()) break;
    chunk.body = position + kRiffChunkHeaderSize;
    chunk.available = end - chunk.body;
    if (!visit(chunk) || chunk.available < chunk.size) break;
    position = chunk.body + chunk.size + (chunk.size % 2);
  }
}

}  // namespace vxa
