/*
 * Takes files beginning with fLaC and reports FLAC as the General format and as one audio stream's
 * format.
 */
#include "FormatParser.h"
#include "Signature.h"

namespace vxa {

namespace {

bool Recognise(Bytes head) {
  return HasAt(head, 0, "fLaC");
}

void Analyse(Source&, MediaReport& report) {
  report.General().Set("Format", "FLAC");
  report.Add(Kind::Audio).Set("Format", "FLAC");
}

}  // namespace

extern const FormatParser kFlacFormat{"FLAC", Recognise, Analyse};

}  // namespace vxa
