// What the makers' note readers share: the note's bytes and where it lies, a reader of a TIFF
// directory inside them with a byte order and base of the maker's layout, and the wordings of
// values several makers write alike.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "metadata/MakerNotes.h"

namespace vxa::makernote {

// Serial numbers, lens names and firmware versions are a few dozen characters; longer texts in
// a note are not one of these and are cut here.
constexpr std::size_t kMaxNoteText = 128;
// A note's own directory and the ones it points to (Olympus' Equipment directory); a note that
// points to more, or back to one already read, is hostile.
constexpr std::size_t kMaxNoteDirectories = 4;
// The header signatures and byte orders lie in a note's first bytes.
constexpr std::size_t kHeadBytes = 24;

struct Note {
  Source& source;
  NotePlace place;
  std::vector<std::uint8_t> head;  // the note's first kHeadBytes bytes (fewer in a short note)

  bool StartsWith(std::string_view signature) const;
  // The layout of a directory in the note: the byte order, the source position its offsets count
  // from, and the note's bytes (inside the EXIF block) as its span.
  tiff::Layout Inside(bool bigEndian, std::uint64_t base) const;
  // The byte order named by "II" or "MM" at `at` of the note; nothing for other bytes.
  std::optional<bool> ByteOrderAt(std::size_t at) const;
};

// The readers, one per maker layout; each reads only inside the note.
Facts ReadCanon(const Note& note, std::string_view model);
Facts ReadNikon(const Note& note);
Facts ReadSony(const Note& note);
Facts ReadFujifilm(const Note& note);
Facts ReadOlympus(const Note& note);
Facts ReadPanasonic(const Note& note);
Facts ReadPentax(const Note& note);

// The text of `tag` in `directory`, up to kMaxNoteText bytes; empty when there is none.
std::string TextOf(const tiff::Reader& reader, const tiff::Directory& directory, std::uint16_t tag);
// The integer value of `tag`, first of its values; nothing when there is none.
std::optional<std::int64_t> IntegerOf(const tiff::Reader& reader, const tiff::Directory& directory,
                                      std::uint16_t tag);
// The number value of `tag` (a rational divided); nothing for a zero or unreadable one.
std::optional<double> PositiveNumberOf(const tiff::Reader& reader, const tiff::Directory& directory,
                                       std::uint16_t tag, std::uint32_t index = 0);

}  // namespace vxa::makernote
