#include "FormatParser.h"

namespace vxa {

const std::vector<const FormatParser*>& AllFormats() {
  // MPEG audio comes last: a frame sync is a weak signature that other formats may start with.
  static const std::vector<const FormatParser*> formats = {
      &kPngFormat,      &kJpegFormat, &kGifFormat,       &kBmpFormat,    &kWebPFormat,
      &kTiffFormat,     &kWaveFormat, &kAiffFormat,      &kAviFormat,    &kIsoMediaFormat,
      &kMatroskaFormat, &kFlacFormat, &kOggFormat,       &kMpegTsFormat, &kMpegPsFormat,
      &kFlvFormat,      &kAsfFormat,  &kMpegAudioFormat,
  };
  return formats;
}

const FormatParser* RecogniseFormat(Bytes head) {
  for (const FormatParser* format : AllFormats())
    if (format->recognise(head)) return format;
  return nullptr;
}

}  // namespace vxa
