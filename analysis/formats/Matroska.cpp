/*
 * Recognises Matroska by its four-byte EBML header ID and reports only the file's format.
 */
#include "FormatParser.h"
#include "Signature.h"

namespace vxa {

namespace {

bool Recognise(Bytes head) {
  return HasAt(head, 0, "\x1A\x45\xDF\xA3");
}

void Analyse(Source&, MediaReport& report) {
  report.General().Set("Format", "Matroska");

}

}  // namespace

extern const FormatParser kMatroskaFormat{"Matroska", Recognise, Analyse};

}  // namespace vxa
