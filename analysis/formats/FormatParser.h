// One file format: how surely it takes a file's first bytes, and how it reads the file's headers
// into the report. The registry (Formats.cpp) lists every format; recognition picks the one
// that takes the file most surely.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/ByteReader.h"
#include "core/MediaReport.h"
#include "core/Source.h"

namespace vxa {

// How surely a format takes the bytes it is shown. The best wins; among equals the registry's
// order decides. A refinement (below) is not ranked with the others: it is asked once its parent
// has won.
enum class Match : std::uint8_t {
  None,        // not this format
  Weak,        // a frame sync or text that other data holds now and then by chance
  Structural,  // a signature confirmed by the structure around it (packets a packet apart,
               // frames each where the one before ends, a header whose fields are all valid)
  Certain,     // a signature of several bytes that no other format starts with
};

struct FormatParser {
  std::string_view name;
  // How surely the bytes shown are this format's; null for a refinement that reads its parent's
  // structure in the file (`recogniseFile`).
  Match (*recognise)(Bytes head);
  // Reads the headers through `source` and fills the report. Malformed data gives partial
  // values; it is never an error.
  void (*analyse)(Source& source, MediaReport& report);
  // The most bytes of the head `recognise` looks at, whatever they hold; 0 when it may look at
  // the whole head (a search, a structure of any size).
  std::size_t signatureSize = 0;
  // True for a format whose files may start with ID3v2 or APE tags that are not its own (audio
  // streams): `recognise` is shown the bytes after them, wherever in the file the tags end.
  bool followsLeadingTags = false;
  // True for the format that a file of leading tags alone, which reach its end, is taken for
  // (weakly): MPEG audio, whose cut or emptied files keep their ID3v2 tag.
  bool takesTagsAlone = false;
  // The surest match `recognise` ever gives: once a file is matched as surely as no format left
  // to try could match it, the others are not shown it.
  Match strongest = Match::Certain;
  // The format whose files this one is a kind of, told apart by what it adds to the parent's
  // signature or structure (HEIF, CR3, JPEG 2000 and JPEG XL's container among ISO media files;
  // the camera raw files built on TIFF); null for a format of its own. A refinement is asked only
  // once its parent has taken the file, and takes it from the parent with any match.
  const FormatParser* refines = nullptr;
  // In place of `recognise`, for a refinement that reads its parent's structure from the file
  // (a TIFF's directories, say): how surely the file is this format.
  Match (*recogniseFile)(Source& source) = nullptr;
};

// Every format, in the registry's order.
std::span<const FormatParser* const> AllFormats();
// The format of that name, or null.
const FormatParser* FindFormat(std::string_view name);

// The format that takes the file most surely, or null when none does. Each format is shown its
// signature's bytes of the head: the head is read only as far as the formats tried need, and a
// match that no format left could beat ends the search. A format that follows leading tags is
// shown the bytes after them, read from wherever the tags end. The refinements of the format
// found are then asked, in the same way: the surest of them takes the file from its parent (and
// its own refinements are asked in turn).
const FormatParser* RecogniseFormat(Source& source);
// The same for bytes that are a whole file.
const FormatParser* RecogniseFormat(Bytes bytes);

// How surely `format` takes the file, shown the bytes RecogniseFormat(Source&) shows it; None for
// a refinement whose parent does not take it.
Match MatchFile(const FormatParser& format, Source& source);

}  // namespace vxa
