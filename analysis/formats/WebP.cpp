/*
 * Recognises WebP as a RIFF file whose form type at offset 8 is WEBP, reporting only the format.
 */
#include "FormatParser.h"
#include "Signature.h"

namespace vxa {

namespace {

bool Recognise(Bytes head) {
  return HasAt(head, 0, "RIFF") && HasAt(head, 8, "WEBP");
}

void Analyse(Source&, MediaReport& report) {
  report.General().Set("Format", "WebP");
  report.Add(Kind::Image).Set("Format", "WebP");
}

}  // namespace

extern const FormatParser kWebPFormat{"WebP", Recognise, Analyse};

}  // namespace vxa
