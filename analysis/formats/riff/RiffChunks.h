// The chunk walk shared by the RIFF family (WAVE, RF64, BW64, AVI, WebP: little-endian sizes) and
// by IFF (AIFF, AIFC: big-endian sizes): a 12-byte form header whose size bounds the chunks, then
// chunks of a four-character ID, a 32-bit size and a body padded to an even length, in any order.
// Lists (LIST, and AVI's movi) hold chunks of the same layout after their four-character type.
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
inline constexpr std::uint64_t kRiffFormHeaderSize = 12;  // "RIFF", size, form type
inline constexpr std::size_t kRiffListTypeSize = 4;

enum class ChunkSizes { LittleEndian, BigEndian };

struct RiffChunk {
  std::string_view id;          // valid during the visit only
  std::uint64_t size = 0;       // as declared; a visitor may put the real one (RF64's ds64)
  std::uint64_t body = 0;       // file offset of the body
  std::uint64_t available = 0;  // bytes of the walked range from the body on

  // Makes the walk go on with the chunks inside this list (after its type) rather than past it.
  void EnterList() { size = kRiffListTypeSize; }
};

// The end of a form as declared: its size, unless that claims more than the file holds (streamed
// or cut files, RF64's placeholder) or less than its own header.
inline std::uint64_t RiffFormEnd(Source& source, ChunkSizes sizes) {
  ByteReader form(source.Head());
  form.Skip(4);
  const std::uint64_t formEnd =
      std::uint64_t{sizes == ChunkSizes::BigEndian ? form.U32BE() : form.U32LE()} + 8;
  return !form.Failed() && formEnd >= kRiffFormHeaderSize && formEnd <= source.Size()
             ? formEnd
             : source.Size();
}

// Calls `visit(RiffChunk&)` for each chunk from `start` to `end`, which returns false to stop; at
// most `maxChunks`. A chunk that runs past `end` (a cut file) is the last one visited. True when
// the walk met the end of the range: every chunk in it was visited.
template <typename Visit>
bool WalkChunkRange(Source& source, ChunkSizes sizes, std::uint64_t start, std::uint64_t end,
                    std::size_t maxChunks, Visit visit) {
  const bool big = sizes == ChunkSizes::BigEndian;
  std::uint64_t position = start;
  for (std::size_t n = 0; n < maxChunks; ++n) {
    if (position > end || end - position < kRiffChunkHeaderSize) return true;
    if (source.CapReached()) return false;  // what follows could not be read anyway
    const std::vector<std::uint8_t> headerBytes = source.Read(position, kRiffChunkHeaderSize);
    ByteReader header(headerBytes);
    RiffChunk chunk;
    chunk.id = header.Text(4);
    chunk.size = big ? header.U32BE() : header.U32LE();
    if (header.Failed()) return false;
    chunk.body = position + kRiffChunkHeaderSize;
    chunk.available = end - chunk.body;
    if (!visit(chunk) || chunk.available < chunk.size) return false;
    position = chunk.body + chunk.size + (chunk.size % 2);
  }
  return false;
}

// A chunk ID as the RIFF and IFF families write them: four printable ASCII characters.
inline bool IsChunkId(std::string_view id) {
  if (id.size() != 4) return false;
  for (const char c : id)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

// The chunks of a file's form (after its 12-byte header), as WalkChunkRange visits them, up to
// the end of the file. Writers that never went back to fix the form's size (streamed or
// interrupted recordings, some taggers) leave it smaller than what they wrote, so past it the
// walk goes on for as long as the chunks are well formed: a chunk ID, and a size within the file.
// True when every chunk of the form was visited.
template <typename Visit>
bool WalkRiffChunks(Source& source, ChunkSizes sizes, Visit visit,
                    std::size_t maxChunks = kMaxRiffChunks) {
  const std::uint64_t formEnd = RiffFormEnd(source, sizes);
  bool pastForm = false;
  const bool walked = WalkChunkRange(
      source, sizes, kRiffFormHeaderSize, source.Size(), maxChunks, [&](RiffChunk& chunk) {
        pastForm = chunk.body - kRiffChunkHeaderSize >= formEnd;
        // A size of all ones is the placeholder of streaming writers, not a size.
        const bool sized = chunk.size <= chunk.available || chunk.size == 0xFFFFFFFFu;
        if (pastForm && (!IsChunkId(chunk.id) || !sized)) return false;
        pastForm = false;
        return visit(chunk);
      });
  return walked || pastForm;
}

// A chunk inside a list already read: its ID, its body as far as the list holds it, and its
// declared size (more than the body holds when the list is cut).
struct RiffSubChunk {
  std::string_view id;
  ByteReader data;
  std::uint32_t size = 0;
  bool whole = false;         // the list holds all of its declared size
  std::string_view listType;  // for LIST chunks, whose data then starts after it
};

// Calls `visit(RiffSubChunk&)` for each chunk of `list` (little-endian sizes unless `sizes` says
// otherwise), stepping by size plus padding; a chunk that claims more than remains (a cut list)
// gets what remains and is the last.
template <typename Visit>
void ForEachSubChunk(ByteReader list, Visit&& visit, ChunkSizes sizes = ChunkSizes::LittleEndian) {
  while (list.Has(kRiffChunkHeaderSize)) {
    RiffSubChunk chunk;
    chunk.id = list.Text(4);
    chunk.size = sizes == ChunkSizes::BigEndian ? list.U32BE() : list.U32LE();
    chunk.whole = chunk.size <= list.Remaining();
    chunk.data = list.Sub(std::min<std::size_t>(chunk.size, list.Remaining()));
    if (chunk.size % 2 != 0 && list.Has(1)) list.Skip(1);
    if (chunk.id == "LIST") chunk.listType = chunk.data.Text(kRiffListTypeSize);
    visit(chunk);
  }
}

}  // namespace vxa
