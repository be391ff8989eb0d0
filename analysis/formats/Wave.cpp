#include "FormatParser.h"
#include "Signature.h"

namespace vxa {

namespace {

bool Recognise(Bytes head) {
  return (HasAt(head, 0, "RIFF") || HasAt(head, 0, "RF64")) && HasAt(head, 8, "WAVE");
}

void Analyse(Source&, MediaReport& report) {
  report.General().Set("Format", "Wave");
  report.Add(Kind::Audio);
}

}  // namespace

extern const FormatParser kWaveFormat{"Wave", Recognise, Analyse};

}  // namespace vxa
