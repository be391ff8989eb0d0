#include "FuzzTargets.h"

#include <algorithm>
#include <cctype>

#include "codecs/Aac.h"
#include "codecs/Ac3.h"
#include "codecs/Av1.h"
#include "codecs/Avc.h"
#include "codecs/CodecFields.h"
#include "codecs/Dts.h"
#include "codecs/HdrMetadata.h"
#include "codecs/Hevc.h"
#include "codecs/Mpeg4Visual.h"
#include "codecs/MpegAudioFrame.h"
#include "codecs/MpegVideo.h"
#include "codecs/NalUnits.h"
#include "codecs/Vp9.h"
#include "core/Source.h"
#include "formats/Analyser.h"
#include "formats/FormatParser.h"
#include "metadata/ExifReader.h"
#include "metadata/IccProfile.h"
#include "metadata/Iptc.h"
#include "metadata/MakerNotes.h"
#include "metadata/PhotoTags.h"
#include "metadata/Xmp.h"

namespace vxa::fuzz {
namespace {

using namespace vxa::codec;

void FuzzAnalysis(std::string_view, Bytes input) {
  MemorySource source(input);
  AnalyseSource(source);
}

// The parser's contract: it is called for the files its recogniser accepts.
void FuzzFormat(std::string_view name, Bytes input) {
  for (const FormatParser* format : AllFormats()) {
    if (format->name != name) continue;
    MemorySource source(input);
    if (MatchFile(*format, source) == Match::None) return;
    MediaReport report;
    format->analyse(source, report);
    return;
  }
  __builtin_trap();  // a target names a format that does not exist
}

// The EXIF reader from the input's start and from the first "Exif\0\0" it holds (so the JPEG
// fixtures seed it), and the ICC profile reader.
void FuzzExifAndIcc(std::string_view, Bytes input) {
  ImageFields image;
  GeneralFields general;
  ReadExif(input, image, general);
  constexpr std::string_view prefix("Exif\0\0", 6);
  const auto found = std::search(input.begin(), input.end(), prefix.begin(), prefix.end());
  if (found != input.end()) ReadExif(input.subspan(found - input.begin()), image, general);
  ReadIccDescription(input);
}

// The input as an EXIF block holding a maker note (as the built notes that seed it are), and as a
// note on its own under the makes whose notes have no header, in both byte orders; the note's
// span is the input, so that every read is checked against it.
void FuzzMakerNotes(std::string_view, Bytes input) {
  ImageFields image;
  GeneralFields general;
  ReadExif(input, image, general);
  MemorySource source(input);
  for (bool bigEndian : {false, true}) {
    const makernote::NotePlace place{
        .exif = {.bigEndian = bigEndian, .base = 0, .spanStart = 0, .spanEnd = input.size()},
        .start = 0,
        .length = input.size()};
    for (std::string_view make : {"Canon", "NIKON", ""})
      makernote::ReadMakerNote(source, place, make, "EOS-1D");
  }
}

// The input from the first `marker` it holds, or nothing.
Bytes From(Bytes input, std::string_view marker) {
  const auto found = std::search(input.begin(), input.end(), marker.begin(), marker.end());
  return found == input.end() ? Bytes() : input.subspan(found - input.begin());
}

// What a packet's tags make of an image's fields, as a parser reports them after EXIF.
void ReportBoth(const PhotoTags& first, const PhotoTags& second) {
  ImageFields image;
  GeneralFields general;
  ReportPhotoTags(first, second, image, general);
}

// The XMP reader on the input and from its first packet header or x:xmpmeta element (so the
// image fixtures that hold XMP seed it).
void FuzzXmp(std::string_view, Bytes input) {
  const PhotoTags whole = ReadXmp(input);
  ReportBoth(whole, ReadXmp(From(input, "<?xpacket")));
  ReportBoth(ReadXmp(From(input, "<x:xmpmeta")), whole);
}

// The IPTC-IIM reader on the input, from its first record-2 dataset, and in the first list of
// Photoshop resources it holds (APP13, PSD).
void FuzzIptc(std::string_view, Bytes input) {
  const PhotoTags whole = ReadIptc(input);
  ReportBoth(whole, ReadIptc(From(input, "\x1C\x02")));
  ReportBoth(ReadIptc(FindPhotoshopResource(From(input, "8BIM"), 0x0404)), whole);
}

void Video(bool (*read)(Bytes, VideoParameters&), Bytes data) {
  VideoParameters video;
  read(data, video);
  VideoFields fields;
  ReportVideoParameters(video, fields);
}

void Audio(bool (*read)(Bytes, AudioParameters&), Bytes data) {
  AudioParameters audio;
  read(data, audio);
  AudioFields fields;
  ReportAudioParameters(audio, fields);
}

void Frame(bool (*read)(Bytes, AudioFrame&), Bytes data) {
  AudioFrame frame;
  read(data, frame);
}

// Every reader of one codec unit, as a configuration record and as the start of an elementary
// stream, and what it read through the report mapping.
void FuzzCodecUnit(std::string_view unit, Bytes data) {
  if (unit == "AVC") {
    Video(ReadAvcSps, data);
    Video(ReadAvcConfiguration, data);
    Video(ReadAvcByteStream, data);
  } else if (unit == "HEVC") {
    Video(ReadHevcSps, data);
    Video(ReadHevcConfiguration, data);
    Video(ReadHevcByteStream, data);
  } else if (unit == "HDR") {
    Video(ReadMasteringDisplay, data);
    Video(ReadContentLight, data);
    Video(ReadSmpteMasteringDisplay, data);
    VideoParameters video;
    ReadHdrSei(data, video);
  } else if (unit == "MPEGVideo") {
    Video(ReadMpegVideoSequence, data);
  } else if (unit == "MPEG4Visual") {
    Video(ReadMpeg4VisualConfiguration, data);
  } else if (unit == "AV1") {
    Video(ReadAv1Obus, data);
    Video(ReadAv1HdrMetadata, data);
    Video(ReadAv1Configuration, data);
  } else if (unit == "VP9") {
    Video(ReadVp9Configuration, data);
    Video(ReadVp9CodecPrivate, data);
    Video(ReadVp9FrameHeader, data);
  } else if (unit == "AAC") {
    Audio(ReadAudioSpecificConfig, data);
    Audio(ReadAdtsHeader, data);
    Frame(ReadAdtsFrame, data);
    Audio(ReadLoasConfig, data);
    Frame(ReadLoasFrame, data);
  } else if (unit == "AC3") {
    Audio(ReadAc3Frame, data);
    Audio(ReadAc3Configuration, data);
    Audio(ReadEac3Configuration, data);
    Frame(ReadAc3SyncFrame, data);
  } else if (unit == "DTS") {
    Audio(ReadDtsFrame, data);
    Frame(ReadDtsSyncFrame, data);
  } else if (unit == "MPEGAudio") {
    Audio(ReadMpegAudioFrame, data);
    Audio(ReadMpegAudioStream, data);
  } else {
    __builtin_trap();  // a target names a unit that does not exist
  }
}

std::string Identifier(std::string_view name) {
  std::string id(name);
  for (char& c : id)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return id;
}

}  // namespace

const std::vector<std::string_view>& CodecUnits() {
  static const std::vector<std::string_view> units = {
      "AVC", "HEVC", "HDR", "MPEGVideo", "MPEG4Visual", "AV1",
      "VP9", "AAC",  "AC3", "DTS",       "MPEGAudio"};
  return units;
}

const std::vector<Target>& AllTargets() {
  static const std::vector<Target> targets = [] {
    std::vector<Target> all = {{"Analysis", FuzzAnalysis, ""},
                               {"Exif", FuzzExifAndIcc, ""},
                               {"MakerNotes", FuzzMakerNotes, ""},
                               {"Xmp", FuzzXmp, ""},
                               {"Iptc", FuzzIptc, ""}};
    for (const FormatParser* format : AllFormats())
      all.push_back({Identifier(format->name), FuzzFormat, std::string(format->name)});
    for (std::string_view unit : CodecUnits())
      all.push_back({"Codec_" + std::string(unit), FuzzCodecUnit, std::string(unit)});
    return all;
  }();
  return targets;
}

const Target* FindTarget(std::string_view id) {
  for (const Target& target : AllTargets())
    if (target.id == id) return &target;
  return nullptr;
}

}  // namespace vxa::fuzz
