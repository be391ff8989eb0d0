/*
 * Registers an MPEG-4 parser that recognises a file by a known box type at offset 4 and reports
 * only its general format.
 */
#include "FormatParser.h"
#include "Signature.h"

namespace vxa {

namespace {

bool Recognise(Bytes head) {
  return HasAt(head, 4, "ftyp") || HasAt(head, 4, "moov") || HasAt(head, 4, "mdat") ||
         HasAt(head, 4, "free") || HasAt(head, 4, "wide") || HasAt(head, 4, "skip");
}

void Analyse(Source&, MediaReport& report) {
  report.General().Set("Format", "MPEG-4");

}

}  // namespace

extern const FormatParser kIsoMediaFormat{"MPEG-4", Recognise, Analyse};

}  // namespace vxa
