#include "FormatParser.h"
#include "Signature.h"

namespace vxa {

namespace {

bool Recognise(Bytes head) {
  return HasAt(head, 0, "\x89PNG\r\n\x1a\n");
}

void Analyse(Source&, MediaReport& report) {
  report.General().Set("Format", "PNG");
  report.Add(Kind::Image).Set("Format", "PNG");
}

}  // namespace

extern const FormatParser kPngFormat{"PNG", Recognise, Analyse};

}  // namespace vxa
