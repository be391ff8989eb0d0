// What a JPEG image's segments say of its pixels: the frame header (SOFn) and Adobe's colour
// transform (APP14), for JPEG files and for the frames of Motion JPEG video alike.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/ByteReader.h"

namespace vxa::jpeg {

// The frame header holds at most 255 components; real files have 1, 3 or 4.
constexpr std::size_t kMaxComponents = 4;

struct Component {
  std::uint8_t id = 0;
  std::uint8_t horizontal = 0;
  std::uint8_t vertical = 0;
};

struct Frame {
  std::uint8_t marker = 0;
  std::uint8_t precision = 0;
  std::uint16_t height = 0;
  std::uint16_t width = 0;
  std::uint8_t componentCount = 0;
  std::array<Component, kMaxComponents> components{};
};

// The frame header's body; false when it is cut short or malformed.
bool ReadFrame(std::uint8_t marker, Bytes body, Frame& frame);

// Adobe's APP14 colour transform: 0 none (RGB or CMYK), 1 YCbCr, 2 YCCK; -1 when absent.
int ReadAdobeTransform(Bytes body);

// The luma sampling factors against the (equal) chroma ones of a three-component frame: "4:2:0",
// or null when they are no such ratio.
const char* ChromaSubsamplingName(const Frame& frame);

}  // namespace vxa::jpeg
