// IPTC-IIM: the records of datasets (0x1C, record, dataset, length) that newspapers' and photo
// editors' tools write, in JPEG's APP13 and PSD's image resource 0x0404 (and TIFF tag 33723).
// Record 2's caption, keywords, by-line, city, country, copyright, object name and date; the
// text in UTF-8 when record 1 declares it (1:90 ESC % G), else ISO 8859-1.
#pragma once

#include <cstddef>

#include "core/ByteReader.h"
#include "metadata/PhotoTags.h"

namespace vxa {

// A record is a few KB; larger blocks are read up to this size.
inline constexpr std::size_t kMaxIptcSize = 256u << 10;

// The tags of the datasets in `datasets`; a dataset that runs past the block ends the reading,
// with the tags of those before it.
PhotoTags ReadIptc(Bytes datasets);

// The data of resource `id` in a list of Photoshop image resources ("8BIM", id, padded Pascal
// name, length, data padded to even), or empty.
Bytes FindPhotoshopResource(Bytes resources, std::uint16_t id);

}  // namespace vxa
