// One file format: recognise it by its first bytes, then read its headers into the report.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "core/ByteReader.h"
#include "core/MediaReport.h"
#include "core/Source.h"

namespace vxa {

struct FormatParser {
  std::string_view name;
  // True when the file's first bytes carry this format's signature.
  bool (*recognise)(Bytes head);
  // Reads the headers through `source` and fills the report. Malformed data gives partial
  // values; it is never an error.
  void (*analyse)(Source& source, MediaReport& report);
  // The most bytes of the head `recognise` looks at, whatever they hold; 0 when it may look at
  // the whole head (a search, a tag of any size before the signature).
  std::size_t signatureSize = 0;
  // True for a format whose files may start with ID3v2 tags that are not its own (raw audio
  // streams): `recognise` is shown the bytes after them, wherever in the file the tags end.
  bool afterId3v2Tags = false;
};

extern const FormatParser kPngFormat, kJpegFormat, kGifFormat, kBmpFormat, kWebPFormat, kTiffFormat,
    kWaveFormat, kAiffFormat, kAviFormat, kHeifFormat, kIsoMediaFormat, kMatroskaFormat,
    kFlacFormat, kOggFormat, kMpegTsFormat, kMpegPsFormat, kFlvFormat, kAsfFormat, kMpegAudioFormat,
    kJpegXlFormat, kPnmFormat, kRawStreamFormat;

// Every format, in the order they are tried: strong signatures first, weak ones last.
const std::vector<const FormatParser*>& AllFormats();

// The first format that recognises the head, or null. A format that follows ID3v2 tags is shown
// the head after them, nothing when they reach past it.
const FormatParser* RecogniseFormat(Bytes head);
// The same for the file's head, of which each format is shown its signature's bytes: the head
// is read only as far as the formats tried need. A format that follows ID3v2 tags is shown the
// bytes after them, read from wherever in the file the tags end.
const FormatParser* RecogniseFormat(Source& source);

// Whether `format` takes the file, shown the bytes RecogniseFormat(Source&) shows it.
bool RecognisesFile(const FormatParser& format, Source& source);

}  // namespace vxa
