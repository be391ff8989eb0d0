#include "core/Inflate.h"

// zlib's input pointer is const with this.
#define ZLIB_CONST
#include <zlib.h>

#include <algorithm>
#include <climits>

namespace vxa {

Inflated InflateCapped(Bytes zlibData, std::size_t cap) {
  Inflated result;
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return result;
  result.bytes.resize(cap);
  // zlib counts in unsigned int: input longer than that is fed in pieces, output is capped anyway.
  std::size_t consumed = 0;
  std::size_t produced = 0;
  int status = Z_OK;
  while (status == Z_OK && produced < cap) {
    const std::size_t input = std::min<std::size_t>(zlibData.size() - consumed, UINT_MAX);
    const std::size_t output = std::min<std::size_t>(cap - produced, UINT_MAX);
    stream.next_in = zlibData.data() + consumed;
    stream.avail_in = static_cast<uInt>(input);
    stream.next_out = result.bytes.data() + produced;
    stream.avail_out = static_cast<uInt>(output);
    status = inflate(&stream, Z_NO_FLUSH);
    consumed += input - stream.avail_in;
    produced += output - stream.avail_out;
  }
  inflateEnd(&stream);
  result.bytes.resize(produced);
  result.complete = status == Z_STREAM_END;
  return result;
}

}  // namespace vxa
