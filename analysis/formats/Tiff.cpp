/*
 * Recognises TIFF by a little-endian "II*" start, or by "MM" followed by bytes 0 and 42, and
 * reports only the format.
 */
#include "FormatParser.h"
#include "Signature.h"

namespace vxa {

namespace {

bool Recognise(Bytes head) {
  return HasAt(head, 0, "II*") || (HasAt(head, 0, "MM") && head.size() > 3 && head[2] == 0 && head[3] == 42);
}

void Analyse(Source&, MediaReport& report) {
  report.General().Set("Format", "TIFF");
  report.Add(Kind::Image).Set("Format", "TIFF");
}

}  // namespace

extern const FormatParser kTiffFormat{"TIFF", Recognise, Analyse};

}  // namespace vxa
