/*
 * Takes RIFF files whose form type at offset 8 is AVI, setting only the General format.
 */
#include "FormatParser.h"
#include "Signature.h"

namespace vxa {

namespace {

bool Recognise(Bytes head) {
  return HasAt(head, 0, "RIFF") && HasAt(head, 8, "AVI ");
}

void Analyse(Source&, MediaReport& report) {
  report.General().Set("Format", "AVI");

}

}  // namespace

extern const FormatParser kAviFormat{"AVI", Recognise, Analyse};

}  // namespace vxa
