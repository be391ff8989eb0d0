/*
 * Takes files beginning with GIF87a or GIF89a, reporting GIF as the General format and as one
 * image stream's format.
 */
#include "FormatParser.h"
#include "Signature.h"

namespace vxa {

namespace {

bool Recognise(Bytes head) {
  return HasAt(head, 0, "GIF87a") || HasAt(head, 0, "GIF89a");
}

void Analyse(Source&, MediaReport& report) {
  report.General().Set("Format", "GIF");
  report.Add(Kind::Image).Set("Format", "GIF");
}

}  // namespace

extern const FormatParser kGifFormat{"GIF", Recognise, Analyse};

}  // namespace vxa
