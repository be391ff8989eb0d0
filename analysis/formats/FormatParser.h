// One file format: recognise it by its first bytes, then read its headers into the report.
#pragma once

#include <string_view>
#include <vector>

#include "ByteReader.h"
#include "MediaReport.h"
#include "Source.h"

namespace vxa {

struct FormatParser {
  std::string_view name;
  // True when the file's first bytes carry this format's signature.
  bool (*recognise)(Bytes head);
  // Reads the headers through `source` and fills the report. Malformed data gives partial
  // values; it is never an error.
  void (*analyse)(Source& source, MediaReport& report);
};

extern const FormatParser kPngFormat, kJpegFormat, kGifFormat, kBmpFormat, kWebPFormat, kTiffFormat,
    kWaveFormat, kAiffFormat, kAviFormat, kHeifFormat, kIsoMediaFormat, kMatroskaFormat,
    kFlacFormat, kOggFormat, kMpegTsFormat, kMpegPsFormat, kFlvFormat, kAsfFormat, kMpegAudioFormat,
    kJpegXlFormat, kPnmFormat, kRawStreamFormat;

// Every format, in the order they are tried: strong signatures first, weak ones last.
const std::vector<const FormatParser*>& AllFormats();

// The first format that recognises the head, or null.
const FormatParser* RecogniseFormat(Bytes head);

}  // namespace vxa
