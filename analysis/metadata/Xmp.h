// XMP: the RDF/XML packets that photo editors embed (JPEG APP1, PNG iTXt, TIFF tag 700, WebP,
// PSD, HEIF, JPEG 2000). A bounded reader of the part of XML that packets use: elements and
// attributes in namespaces (properties are matched by namespace URI and local name, whatever the
// prefix), rdf:Description, rdf:Alt, rdf:Seq and rdf:Bag, character references, the five named
// entities and CDATA; comments and processing instructions are skipped, and a DOCTYPE (or any
// other markup declaration) ends the reading: nothing is defined, expanded or fetched.
#pragma once

#include <cstddef>

#include "core/ByteReader.h"
#include "metadata/PhotoTags.h"

namespace vxa {

// Packets are a few KB from cameras, some hundred KB from editors that keep their history; past
// this the rest of a packet is not read.
inline constexpr std::size_t kMaxXmpPacketSize = 1u << 20;

// The tags of a packet's top-level properties (dc:title, dc:creator, dc:rights, dc:description,
// dc:subject, xmp:Rating, the dates, exif:GPS*, tiff:Make and Model, photoshop:City and
// Country, exif:'s shooting settings, exifEX:'s and aux:'s lens and serial numbers). A packet cut
// or malformed anywhere gives what was read before.
PhotoTags ReadXmp(Bytes packet);

}  // namespace vxa
