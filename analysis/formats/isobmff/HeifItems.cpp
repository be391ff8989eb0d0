/*
 * Turns a meta box's payload into ItemBoxes in two walks over its children. The first walk reads
 * the items from iinf, then sorts them by ID and drops repeated IDs. The second walk reads pitm,
 * iloc, iref, iprp and idat, in any order, and attaches what they say to those items, finding each
 * one by binary search. Properties are kept in ipco order, and each item holds 1-based indices
 * into that list, which FindProperty and Properties resolve.
 */
#include "formats/isobmff/HeifItems.h"

#include <algorithm>

#include "formats/isobmff/IsoMediaBoxes.h"

namespace vxa::heif {

namespace {

using iso::BoxWalk;
using iso::FullBox;
using iso::ReadFullBox;
using iso::Type;

// The item with the ID among items sorted by ID, or null.
template <typename Items>
auto Lookup(Items& items, std::uint32_t id) -> decltype(&items.front()) {
  // lower_bound is valid only on items sorted by ID; ReadItemItemBoxes sorts them before its
  // second walk, so every lookup runs after the sort.
  const auto found =
      std::lower_bound(items.begin(), items.end(), id,
                       [](const Item& item, std::uint32_t key) { return item.id < key; });
  return found != items.end() && found->id == id ? &*found : nullptr;
}

// Item IDs are 16 bits wide in version 0 boxes and 32 bits in later ones.
std::uint32_t ItemId(ByteReader& box, bool wide) { return wide ? box.U32BE() : box.U16BE(); }

void ReadItemInfoEntry(ByteReader box, std::vector<Item>& items) {
  const FullBox full = ReadFullBox(box);
  Item item;
  // A version 3 entry has a 32-bit ID; versions 0 to 2 have a 16-bit one.
  item.id = ItemId(box, full.version >= 3);
  box.Skip(2);  // protection index
  // Versions 0 and 1 carry names and content types only, no item type.
  if (full.version >= 2) item.type = box.U32BE();
  item.hidden = (full.flags & 1) != 0;
  if (full.version >= 2 && item.type == Type("mime")) {
    // The item's name, then its content type, each ended by a zero.
    const Bytes rest = box.Rest();
    // If the name has no zero after it, the content type stays empty; if the content type has no
    // zero, it runs to the end of the box.
    const auto nameEnd = std::find(rest.begin(), rest.end(), 0);
    if (nameEnd != rest.end()) {
      const auto typeEnd = std::find(nameEnd + 1, rest.end(), 0);
      item.contentType.assign(nameEnd + 1, typeEnd);
    }
  }
  // An entry cut short by the end of its box, or one past kMaxItems, is dropped.
  if (!box.Failed() && items.size() < kMaxItems) items.push_back(item);
}

void ReadItemInfo(ByteReader box, std::vector<Item>& items) {
  const FullBox full = ReadFullBox(box);
  box.Skip(full.version == 0 ? 2 : 4);  // entry count: the boxes that follow are what counts
  std::uint32_t type = 0;
  ByteReader child;
  for (BoxWalk walk(box.Rest()); walk.Next(type, child);)
    if (type == Type("infe")) ReadItemInfoEntry(child, items);
}

bool ValidFieldSize(unsigned size) { return size == 0 || size == 4 || size == 8; }

void ReadItemLocations(ByteReader box, std::vector<Item>& items) {
  const FullBox full = ReadFullBox(box);
  if (full.version > 2) return;
  const unsigned sizes = box.U16BE();
  // Each nibble is a size in bytes. For example, 0x4400 gives offset 4, length 4, base 0 and index
  // 0; version 0 ignores the lowest nibble.
  const unsigned offsetSize = sizes >> 12, lengthSize = (sizes >> 8) & 15,
                 baseSize = (sizes >> 4) & 15;
  const unsigned indexSize = full.version >= 1 ? sizes & 15 : 0;
  if (!ValidFieldSize(offsetSize) || !ValidFieldSize(lengthSize) || !ValidFieldSize(baseSize) ||
      !ValidFieldSize(indexSize))
    return;
  const std::size_t extentSize = indexSize + offsetSize + lengthSize;
  // Version 2 widens both the entry count and each item ID to 32 bits; version 1 keeps them at 16
  // bits but adds the construction method, the low 4 bits of a 16-bit field.
  const std::uint32_t count = full.version < 2 ? box.U16BE() : box.U32BE();
  for (std::uint32_t i = 0; i < count && !box.Failed(); ++i) {
    const std::uint32_t id = ItemId(box, full.version == 2);
    const std::uint8_t method = full.version >= 1 ? box.U16BE() & 15 : 0;
    box.Skip(2);  // data reference index: 0 = this file
    const std::uint64_t base = box.UBE(baseSize);
    const std::uint16_t extentCount = box.U16BE();
    const std::size_t kept = std::min<std::size_t>(extentCount, kMaxExtents);
    std::vector<Extent> extents;
    for (std::size_t e = 0; e < kept && !box.Failed(); ++e) {
      box.Skip(indexSize);
      Extent extent;
      const std::uint64_t offset = box.UBE(offsetSize);
      extent.length = box.UBE(lengthSize);
      // An offset that wraps past 64 bits points nowhere.
      extent.offset = base > ~offset ? ~std::uint64_t{0} : base + offset;
      extents.push_back(extent);
    }
    // The extents past those kept are stepped over at once: with fields of no bytes, 65535 of
    // them take no room, and a few thousand such items would otherwise cost 10^8 steps.
    box.Skip((extentCount - kept) * extentSize);
    Item* item = Lookup(items, id);
    // The extents are read even for an unknown or already located ID, so the box's position stays
    // right. Only the first entry for an ID is kept.
    if (box.Failed() || item == nullptr || item->located) continue;
    item->located = true;
    item->constructionMethod = method;
    item->extents = std::move(extents);
  }
}

void ReadItemReferences(ByteReader box, std::vector<Item>& items) {
  const FullBox full = ReadFullBox(box);
  const bool wide = full.version != 0;
  std::uint32_t type = 0;
  ByteReader child;
  for (BoxWalk walk(box.Rest()); walk.Next(type, child);) {
    // References use 16-bit IDs in version 0. If the source ID is unknown, the loop stops at the
    // first target, and the next reference box starts fresh from its own reader.
    Item* from = Lookup(items, ItemId(child, wide));
    const std::uint16_t count = child.U16BE();
    for (std::uint16_t i = 0; i < count && !child.Failed(); ++i) {
      const std::uint32_t to = ItemId(child, wide);
      if (child.Failed() || from == nullptr) break;
      // dimg keeps its inputs in order, up to kMaxReferences. Each other type keeps only its first
      // target. An ID of 0 reads as "none", so a reference to item 0 is never recorded.
      if (type == Type("dimg") && from->derivedFrom.size() < kMaxReferences)
        from->derivedFrom.push_back(to);
      else if (type == Type("auxl") && from->auxiliaryFor == 0)
        from->auxiliaryFor = to;
      else if (type == Type("thmb") && from->thumbnailFor == 0)
        from->thumbnailFor = to;
      else if (type == Type("cdsc") && from->describes == 0)
        from->describes = to;
    }
  }
}

void ReadPropertyAssociations(ByteReader box, std::vector<Item>& items) {
  const FullBox full = ReadFullBox(box);
  const std::uint32_t count = box.U32BE();
  for (std::uint32_t i = 0; i < count && !box.Failed(); ++i) {
    Item* item = Lookup(items, ItemId(box, full.version >= 1));
    const std::uint8_t associations = box.U8();
    for (std::uint8_t a = 0; a < associations && !box.Failed(); ++a) {
      // The top bit marks an essential property; the rest is the index, 0 for none.
      const std::uint16_t index = (full.flags & 1) ? box.U16BE() & 0x7FFF : box.U8() & 0x7F;
      if (!box.Failed() && item != nullptr && index != 0 &&
          item->properties.size() < kMaxProperties)
        item->properties.push_back(index);
    }
  }
}

void ReadItemProperties(ByteReader box, ItemBoxes& boxes) {
  std::uint32_t type = 0;
  ByteReader child;
  // The container first: associations refer to its properties by position.
  for (BoxWalk walk(box.Rest()); walk.Next(type, child);) {
    // Only the first ipco that yields a property is read. Later ones are skipped, since ipma
    // indices would otherwise point into a mixed list.
    if (type != Type("ipco") || !boxes.properties.empty()) continue;
    std::uint32_t propertyType = 0;
    ByteReader property;
    for (BoxWalk inner(child.Rest());
         inner.Next(propertyType, property) && boxes.properties.size() < kMaxProperties;)
      boxes.properties.push_back({propertyType, property.Rest()});
  }
  // Every ipma box is read, and its indices are added to those already held by each item.
  for (BoxWalk walk(box.Rest()); walk.Next(type, child);)
    if (type == Type("ipma")) ReadPropertyAssociations(child, boxes.items);
}

}  // namespace

ItemBoxes ReadItemBoxes(Bytes meta) {
  ItemBoxes boxes;
  ByteReader reader(meta);
  ReadFullBox(reader);
  if (reader.Failed()) return boxes;
  const Bytes children = reader.Rest();
  std::uint32_t type = 0;
  ByteReader child;
  // Item information first, the boxes that refer to items by ID after it, wherever they stand.
  for (BoxWalk walk(children); walk.Next(type, child);)
    if (type == Type("iinf") && boxes.items.empty()) ReadItemInfo(child, boxes.items);
  // The sort is stable, so when an ID is listed twice, unique keeps the entry that came first in
  // iinf.
  std::stable_sort(boxes.items.begin(), boxes.items.end(),
                   [](const Item& a, const Item& b) { return a.id < b.id; });
  // An ID listed twice keeps its first entry.
  boxes.items.erase(std::unique(boxes.items.begin(), boxes.items.end(),
                                [](const Item& a, const Item& b) { return a.id == b.id; }),
                    boxes.items.end());
  // Item IDs are already sorted by this point, so Lookup works for every box, whatever order they
  // stand in.
  for (BoxWalk walk(children); walk.Next(type, child);) {
    switch (type) {
      case Type("pitm"): {
        const FullBox full = ReadFullBox(child);
        const std::uint32_t id = ItemId(child, full.version != 0);
        // Only the first readable pitm counts. hasPrimary separates "no pitm" from a primary ID of
        // 0.
        if (!child.Failed() && !boxes.hasPrimary) {
          boxes.hasPrimary = true;
          boxes.primary = id;
        }
        break;
      }
      case Type("iloc"):
        ReadItemLocations(child, boxes.items);
        break;
      case Type("iref"):
        ReadItemReferences(child, boxes.items);
        break;
      case Type("iprp"):
        ReadItemProperties(child, boxes);
        break;
      case Type("idat"):
        // Only the first idat is kept. ReadItemData uses it for items with construction method 1.
        if (boxes.itemData.empty()) boxes.itemData = child.Rest();
        break;
      default:
        break;
    }
  }
  return boxes;
}

const Item* FindItem(const ItemBoxes& boxes, std::uint32_t id) { return Lookup(boxes.items, id); }

const Property* FindProperty(const ItemBoxes& boxes, const Item& item, std::uint32_t type) {
  // Index 0 is never stored, so index - 1 cannot underflow; indices past the list are skipped. The
  // first match in association order wins.
  for (std::uint16_t index : item.properties)
    if (index <= boxes.properties.size() && boxes.properties[index - 1].type == type)
      return &boxes.properties[index - 1];
  return nullptr;
}

std::vector<const Property*> Properties(const ItemBoxes& boxes, const Item& item) {
  std::vector<const Property*> properties;
  // Association order is kept, which TransformOrientation needs to apply irot and imir in
  // sequence.
  for (std::uint16_t index : item.properties)
    if (index <= boxes.properties.size()) properties.push_back(&boxes.properties[index - 1]);
  return properties;
}

}  // namespace vxa::heif
