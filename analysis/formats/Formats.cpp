#include "formats/FormatParser.h"

#include "metadata/Id3.h"

namespace vxa {

const std::vector<const FormatParser*>& AllFormats() {
  // HEIF before the other ISO base media files, by its brands. FLV and ASF have signatures of
  // their own; JPEG XL's FF 0A and PNM's "P1".."P7" are short ones, tried after the long ones.
  // All come before the formats found by a search or by their structure (FLAC behind its tags,
  // MPEG-TS, MPEG-PS, raw streams), which look at more of the head. Raw elementary streams have
  // no signature but their syntax, so they come after every container, and before MPEG audio,
  // which takes any file that starts with an ID3v2 tag (ADTS behind one is theirs). MPEG audio
  // comes last: a frame sync is a weak signature that other formats may start with.
  static const std::vector<const FormatParser*> formats = {
      &kPngFormat,       &kJpegFormat,      &kGifFormat,  &kBmpFormat,    &kWebPFormat,
      &kTiffFormat,      &kWaveFormat,      &kAiffFormat, &kAviFormat,    &kHeifFormat,
      &kIsoMediaFormat,  &kMatroskaFormat,  &kOggFormat,  &kFlvFormat,    &kAsfFormat,
      &kJpegXlFormat,    &kPnmFormat,       &kFlacFormat, &kMpegTsFormat, &kMpegPsFormat,
      &kRawStreamFormat, &kMpegAudioFormat,
  };
  return formats;
}

const FormatParser* RecogniseFormat(Bytes head) {
  const std::uint64_t tags = LeadingId3v2Size(head);
  const Bytes afterTags =
      tags < head.size() ? head.subspan(static_cast<std::size_t>(tags)) : Bytes();
  for (const FormatParser* format : AllFormats())
    if (format->recognise(format->afterId3v2Tags ? afterTags : head)) return format;
  return nullptr;
}

bool RecognisesFile(const FormatParser& format, Source& source) {
  const std::size_t needed = format.signatureSize != 0 ? format.signatureSize : kHeadSize;
  if (format.afterId3v2Tags) {
    // A tag with cover art may take far more than the head: what follows is read from the file.
    const std::uint64_t tags = LeadingId3v2Size(source);
    if (tags != 0) return format.recognise(source.Read(tags, needed));
  }
  return format.recognise(source.Prefix(needed));
}

const FormatParser* RecogniseFormat(Source& source) {
  for (const FormatParser* format : AllFormats())
    if (RecognisesFile(*format, source)) return format;
  return nullptr;
}

}  // namespace vxa
