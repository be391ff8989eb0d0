/*
 * Recognises Ogg by its "OggS" capture pattern and reports only the file's format.
 */
#include "FormatParser.h"
#include "Signature.h"

namespace vxa {

namespace {

bool Recognise(Bytes head) {
  return HasAt(head, 0, "OggS");
}

void Analyse(Source&, MediaReport& report) {
  report.General().Set("Format", "Ogg");

}

}  // namespace

extern const FormatParser kOggFormat{"Ogg", Recognise, Analyse};

}  // namespace vxa
