// Photoshop's image resources: the list of blocks (a signature, an identifier, a Pascal name
// padded to even, a length, data padded to even) that PSD files keep after their header and JPEG
// files in APP13 ("Photoshop 3.0\0"). Each block's identifier and where its data lies.
#pragma once

#include <cstdint>
#include <functional>

#include "core/Source.h"

namespace vxa {

// The identifiers of the resources that are read.
inline constexpr std::uint16_t kPhotoshopResolutionResource = 0x03ED;
inline constexpr std::uint16_t kPhotoshopIptcResource = 0x0404;
inline constexpr std::uint16_t kPhotoshopIccResource = 0x040F;
inline constexpr std::uint16_t kPhotoshopExifResource = 0x0422;
inline constexpr std::uint16_t kPhotoshopXmpResource = 0x0424;

struct PhotoshopResource {
  std::uint16_t id = 0;
  std::uint64_t offset = 0;  // of its data in the source
  std::uint64_t length = 0;  // of its data, cut at the end of the list
  bool whole = false;        // the length it declares lies inside the list
};

// Photoshop writes a few dozen resources; this bounds a list of endless tiny blocks.
constexpr int kMaxPhotoshopResources = 1024;

// Calls `found` for each resource block of the list from `start` to `end` of `source`, in order,
// until it returns true. The walk ends at a block whose signature is none of those Photoshop and
// other applications write ("8BIM", "MeSa", "PHUT", "AgHg", "DCSR") and at one that runs to or
// past the end of the list.
void WalkPhotoshopResources(Source& source, std::uint64_t start, std::uint64_t end,
                            const std::function<bool(const PhotoshopResource&)>& found);

}  // namespace vxa
