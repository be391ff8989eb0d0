// JPEG 2000 codestreams (ISO/IEC 15444-1, and High Throughput, 15444-15): the main header's SIZ
// segment (size, components, bit depth, profile) and COD segment (progression order, wavelet
// levels and transform), with no container knowledge.
#pragma once

#include <cstdint>
#include <optional>

#include "core/ByteReader.h"
#include "core/MediaReport.h"

namespace vxa::codec {

struct Jpeg2000Codestream {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint16_t components = 0;
  std::uint8_t bitDepth = 0;  // the first component's
  bool signedSamples = false;
  std::uint16_t capabilities = 0;  // Rsiz
  bool highThroughput = false;     // Rsiz bit 14, with a CAP segment
  // From COD, when the main header has one before the first tile.
  bool coded = false;
  std::uint8_t progression = 0;
  std::uint16_t layers = 0;
  std::uint8_t levels = 0;
  bool reversible = false;  // the 5/3 wavelet; else the 9/7
};

// The main header of the codestream that `bytes` starts with (SOC, then SIZ); nothing when SIZ
// does not read. A header cut short gives SIZ without COD.
std::optional<Jpeg2000Codestream> ReadJpeg2000Codestream(Bytes bytes);

// Width, Height, Components, BitDepth, FormatProfile, Compression, CompressionMode,
// ProgressionOrder and DecompositionLevels of an Image stream.
void SetJpeg2000Fields(const Jpeg2000Codestream& codestream, ImageFields& image);

// The name of an enumerated colour space of a colr box (method 1: 15444-1 and the JPX
// additions), as JP2 files and HEIF's JPEG 2000 items give it; null for another code.
const char* Jpeg2000ColourSpaceName(std::uint32_t code);

}  // namespace vxa::codec
