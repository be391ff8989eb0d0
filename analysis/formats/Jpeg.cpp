/*
 * Recognises JPEG by its three leading marker bytes and reports only the format, for the file and
 * one image stream.
 */
#include "FormatParser.h"
#include "Signature.h"

namespace vxa {

namespace {

bool Recognise(Bytes head) {
  return HasAt(head, 0, "\xFF\xD8\xFF");
}

void Analyse(Source&, MediaReport& report) {
  report.General().Set("Format", "JPEG");
  report.Add(Kind::Image).Set("Format", "JPEG");
}

}  // namespace

extern const FormatParser kJpegFormat{"JPEG", Recognise, Analyse};

}  // namespace vxa
