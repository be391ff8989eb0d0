/*
 * Takes FORM files of type AIFF or AIFC, reporting the AIFF format and one audio stream.
 */
#include "FormatParser.h"
#include "Signature.h"

namespace vxa {

namespace {

bool Recognise(Bytes head) {
  return HasAt(head, 0, "FORM") && (HasAt(head, 8, "AIFF") || HasAt(head, 8, "AIFC"));
}

void Analyse(Source&, MediaReport& report) {
  report.General().Set("Format", "AIFF");
  // The audio stream is added without a Format field of its own.
  report.Add(Kind::Audio);
}

}  // namespace

extern const FormatParser kAiffFormat{"AIFF", Recognise, Analyse};

}  // namespace vxa
