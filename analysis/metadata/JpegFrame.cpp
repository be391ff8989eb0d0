/*
 * Reads single JPEG segment bodies: the frame header into a Frame, the transform byte of Adobe's
 * APP14, and a name for the chroma subsampling from the first three components' sampling factors.
 */
#include "metadata/JpegFrame.h"

#include <string_view>

namespace vxa::jpeg {

// Fills a local Frame and copies it out only on success, so the caller's frame is left untouched
// on failure.
bool ReadFrame(std::uint8_t marker, Bytes body, Frame& frame) {
  ByteReader reader(body);
  Frame read;
  read.marker = marker;
  read.precision = reader.U8();
  read.height = reader.U16BE();
  read.width = reader.U16BE();
  read.componentCount = reader.U8();
  // A width of zero is refused; a height of zero is accepted.
  if (reader.Failed() || read.componentCount == 0 || read.width == 0) return false;
  // All declared components must be present, even though only the first four are stored.
  if (reader.Remaining() < std::size_t{read.componentCount} * 3) return false;
  for (std::size_t i = 0; i < read.componentCount && i < kMaxComponents; ++i) {
    Component& component = read.components[i];
    component.id = reader.U8();
    const std::uint8_t sampling = reader.U8();
    // The high nibble is the horizontal factor and the low one the vertical; 0x21 gives 2 and 1.
    component.horizontal = sampling >> 4;
    component.vertical = sampling & 0x0F;
    reader.U8();  // quantisation table
  }
  frame = read;
  return true;
}

int ReadAdobeTransform(Bytes body) {
  ByteReader reader(body);
  // The transform is the byte after "Adobe" and six more bytes; a shorter body yields -1.
  if (reader.Text(5) != "Adobe") return -1;
  reader.Skip(6);  // version, flags0, flags1
  const std::uint8_t transform = reader.U8();
  return reader.Failed() ? -1 : transform;
}

const char* ChromaSubsamplingName(const Frame& frame) {
  const Component& luma = frame.components[0];
  const Component& cb = frame.components[1];
  const Component& cr = frame.components[2];
  if (cb.horizontal != cr.horizontal || cb.vertical != cr.vertical) return nullptr;
  // A frame with fewer than three components has zeroed entries here, so it yields null.
  if (cb.horizontal == 0 || cb.vertical == 0) return nullptr;
  // Luma 2×2 against chroma 1×1 gives across 2, down 2, hence "4:2:0"; ratios that are not whole
  // numbers give null.
  if (luma.horizontal % cb.horizontal != 0 || luma.vertical % cb.vertical != 0) return nullptr;
  const int across = luma.horizontal / cb.horizontal;
  const int down = luma.vertical / cb.vertical;
  if (across == 1 && down == 1) return "4:4:4";
  if (across == 2 && down == 1) return "4:2:2";
  if (across == 2 && down == 2) return "4:2:0";
  if (across == 4 && down == 1) return "4:1:1";
  if (across == 1 && down == 2) return "4:4:0";
  if (across == 4 && down == 2) return "4:1:0";
  return nullptr;
}

}  // namespace vxa::jpeg
