/*
 * Recognises MPEG audio by a leading ID3 tag, or by a frame sync of eleven set bits with nonzero
 * layer bits, and reports only the format.
 */
#include "FormatParser.h"
#include "Signature.h"

namespace vxa {

namespace {

bool Recognise(Bytes head) {
  if (HasAt(head, 0, "ID3")) return true;
  return head.size() >= 2 && head[0] == 0xFF && (head[1] & 0xE0) == 0xE0 && (head[1] & 0x06) != 0;
}

void Analyse(Source&, MediaReport& report) {
  report.General().Set("Format", "MPEG Audio");
  report.Add(Kind::Audio).Set("Format", "MPEG Audio");
}

}  // namespace

extern const FormatParser kMpegAudioFormat{"MPEG Audio", Recognise, Analyse};

}  // namespace vxa
