// The items of a HEIF file's top-level meta box (HEIC, AVIF): what each item is (iinf), where
// its data lies (iloc, idat), how items refer to each other (iref) and which properties each has
// (iprp: ipco and ipma). Read from the meta box's bytes; interpreting them is in Heif.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/ByteReader.h"

namespace vxa::heif {

// Items kept: a phone photo has a few dozen (tiles, thumbnails, Exif); a hostile file may list
// millions.
inline constexpr std::size_t kMaxItems = 4096;
// Properties kept from ipco; ipma's indices have 15 bits at most.
inline constexpr std::size_t kMaxProperties = 4096;
// Extents kept per item: real items have one, split data rarely more than a few.
inline constexpr std::size_t kMaxExtents = 64;
// References kept per item (a grid lists its tiles; 256 tiles of 512 pixels is 8192 wide).
inline constexpr std::size_t kMaxReferences = 1024;

// Where an item's bytes are: construction method 0 = offsets in the file, 1 = in idat.
struct Extent {
  std::uint64_t offset = 0;  // base offset included
  std::uint64_t length = 0;  // 0 = up to the end of the file (or idat)
};

struct Item {
  std::uint32_t id = 0;
  std::uint32_t type = 0;   // hvc1, av01, grid, Exif, mime, ...; 0 when infe gives none
  std::string contentType;  // of a mime item ("application/rdf+xml" for XMP)
  bool hidden = false;      // infe flag 1: not meant to be shown on its own
  bool located = false;
  std::uint8_t constructionMethod = 0;
  std::vector<Extent> extents;
  std::vector<std::uint16_t> properties;  // ipco indices, from 1, in ipma order
  // References from this item, by type (iref): dimg lists a derived image's inputs, auxl and
  // thmb and cdsc name the image this item serves.
  std::vector<std::uint32_t> derivedFrom;
  std::uint32_t auxiliaryFor = 0;
  std::uint32_t thumbnailFor = 0;
  std::uint32_t describes = 0;
};

struct Property {
  std::uint32_t type = 0;
  Bytes payload;  // inside the meta box's bytes
};

struct ItemBoxes {
  bool hasPrimary = false;
  std::uint32_t primary = 0;  // pitm
  std::vector<Item> items;
  std::vector<Property> properties;  // ipco, in order: index 1 is properties[0]
  Bytes itemData;                    // idat
};

// Reads the children of a meta box's payload (after its version and flags).
ItemBoxes ReadItemBoxes(Bytes meta);

const Item* FindItem(const ItemBoxes& boxes, std::uint32_t id);
// The item's first property of the type, or null.
const Property* FindProperty(const ItemBoxes& boxes, const Item& item, std::uint32_t type);
// The item's properties in association order, which is the order transformations apply in;
// indices past the end of ipco are left out.
std::vector<const Property*> Properties(const ItemBoxes& boxes, const Item& item);

}  // namespace vxa::heif
