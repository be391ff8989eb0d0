/*
 * Takes heads of at least 18 bytes that start with BM, and reports BMP in General and in one image
 * stream.
 */
#include "FormatParser.h"
#include "Signature.h"

namespace vxa {

namespace {

bool Recognise(Bytes head) {
  return HasAt(head, 0, "BM") && head.size() >= 18;
}

void Analyse(Source&, MediaReport& report) {
  report.General().Set("Format", "BMP");
  report.Add(Kind::Image).Set("Format", "BMP");
}

}  // namespace

extern const FormatParser kBmpFormat{"BMP", Recognise, Analyse};

}  // namespace vxa
