#include "FormatParser.h"
#include "Signature.h"

namespace vxa {

namespace {

bool Recognise(Bytes head) {
  // Three sync bytes a packet apart.
  return head.size() > 376 && head[0] == 0x47 && head[188] == 0x47 && head[376] == 0x47;
}

void Analyse(Source&, MediaReport& report) {
  report.General().Set("Format", "MPEG-TS");

}

}  // namespace

extern const FormatParser kMpegTsFormat{"MPEG-TS", Recognise, Analyse};

}  // namespace vxa
