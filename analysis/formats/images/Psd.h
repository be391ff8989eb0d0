// Photoshop documents (PSD, and PSB, the large-document variant): where their image resources lie,
// for readers of the metadata that Photoshop keeps there (IPTC-IIM in 0x0404, XMP in 0x0424;
// the identifiers in metadata/PhotoshopResources.h).
#pragma once

#include <cstdint>
#include <optional>

#include "core/Source.h"
#include "metadata/PhotoshopResources.h"

namespace vxa {

// Where one resource's data lies in the file; `length` is cut at the end of the resource
// section and of the file.
struct PsdResource {
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
};

// The data of the first resource `id` of a PSD or PSB file, or nothing when the file is not one
// or has none.
std::optional<PsdResource> FindPsdResource(Source& source, std::uint16_t id);

}  // namespace vxa
