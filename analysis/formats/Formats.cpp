#include <algorithm>
#include <array>

#include "formats/FormatParser.h"
#include "metadata/LeadingTags.h"

namespace vxa {

// Each parser's file defines its format; this is the one list of them. A new format is one line
// here: recognition ranks it by its own score, and the fuzz programs follow from this list.
extern const FormatParser kPngFormat, kJpegFormat, kGifFormat, kBmpFormat, kWebPFormat, kTiffFormat,
    kWaveFormat, kAiffFormat, kAviFormat, kHeifFormat, kIsoMediaFormat, kMatroskaFormat,
    kFlacFormat, kOggFormat, kMpegTsFormat, kMpegPsFormat, kFlvFormat, kAsfFormat, kMpegAudioFormat,
    kJpegXlFormat, kPnmFormat, kRawStreamFormat;
extern const FormatParser kPsdFormat, kJpeg2000Format, kJpeg2000CodestreamFormat, kExrFormat,
    kRadianceFormat, kDpxFormat, kCineonFormat, kFitsFormat, kXcfFormat, kQoiFormat, kDdsFormat,
    kPcxFormat, kSgiFormat, kIcoFormat, kTgaFormat, kJpegXrFormat, kPgfFormat, kBpgFormat,
    kFlifFormat, kDjVuFormat, kPhotoCdFormat, kSvgFormat, kPictFormat;
extern const FormatParser kCr3Format, kCrwFormat, kRafFormat, kMrwFormat, kX3fFormat,
    kKyoceraRawFormat;
extern const FormatParser kDsfFormat, kDsdiffFormat, kSunAuFormat, kCafFormat, kAmrFormat,
    kMidiFormat, kModFormat, kS3mFormat, kXmFormat, kItFormat;
extern const FormatParser kMonkeysAudioFormat, kWavPackFormat, kMusepackFormat, kTtaFormat,
    kTakFormat, kOptimFrogFormat, kShortenFormat;
extern const FormatParser kWave64Format;
extern const FormatParser kMxfFormat;
extern const FormatParser kRealMediaFormat, kRealAudioFormat, kDvFormat;
extern const FormatParser kPspFormat, kFpfFormat, kLytroFormat, kCziFormat, kMieFormat, kMrcFormat,
    kSonyPmpFormat;

namespace {

// Formats whose signature is short and cheap come first: a certain match ends the search, so a
// PNG is recognised from its first bytes without any other format reading the head.
// One format a line, so that adding one is one line.
// clang-format off
constexpr std::array kRegistry = {
    // Formats that can match for certain, the cheapest signatures first.
    &kPngFormat,
    &kJpegFormat,
    &kGifFormat,
    &kWebPFormat,
    &kWaveFormat,
    &kWave64Format,
    &kAviFormat,
    &kAiffFormat,
    &kTiffFormat,
    &kCr3Format,
    &kCrwFormat,
    &kRafFormat,
    &kMrwFormat,
    &kX3fFormat,
    &kKyoceraRawFormat,
    &kHeifFormat,
    &kMatroskaFormat,
    &kOggFormat,
    &kFlvFormat,
    &kAsfFormat,
    &kMxfFormat,
    &kJpegXlFormat,
    &kFlacFormat,
    &kMonkeysAudioFormat,
    &kWavPackFormat,
    &kMusepackFormat,
    &kTtaFormat,
    &kTakFormat,
    &kOptimFrogFormat,
    &kShortenFormat,
    &kPsdFormat,
    &kJpeg2000Format,
    &kJpeg2000CodestreamFormat,
    &kExrFormat,
    &kRadianceFormat,
    &kDpxFormat,
    &kCineonFormat,
    &kFitsFormat,
    &kXcfFormat,
    &kQoiFormat,
    &kDdsFormat,
    &kJpegXrFormat,
    &kPgfFormat,
    &kBpgFormat,
    &kFlifFormat,
    &kDjVuFormat,
    &kPhotoCdFormat,
    &kPspFormat,
    &kFpfFormat,
    &kLytroFormat,
    &kCziFormat,
    &kMieFormat,
    &kDsfFormat,
    &kDsdiffFormat,
    &kSunAuFormat,
    &kCafFormat,
    &kAmrFormat,
    &kMidiFormat,
    &kS3mFormat,
    &kXmFormat,
    &kItFormat,
    &kModFormat,
    &kRealMediaFormat,
    &kRealAudioFormat,
    // Formats whose surest match is structural or weak.
    &kBmpFormat,
    &kPnmFormat,
    &kPcxFormat,
    &kSgiFormat,
    &kIcoFormat,
    &kSvgFormat,
    &kMrcFormat,
    &kSonyPmpFormat,
    &kIsoMediaFormat,
    &kMpegTsFormat,
    &kMpegPsFormat,
    &kDvFormat,
    &kTgaFormat,
    &kPictFormat,
    &kRawStreamFormat,
    &kMpegAudioFormat,
};
// clang-format on

// For each place in the registry, the surest match that the formats from there on can give.
const std::array<Match, kRegistry.size()>& StrongestFrom() {
  static const auto strongest = [] {
    std::array<Match, kRegistry.size()> from{};
    Match surest = Match::None;
    for (std::size_t i = kRegistry.size(); i-- > 0;)
      from[i] = surest = std::max(surest, kRegistry[i]->strongest);
    return from;
  }();
  return strongest;
}

// The best of the formats by `match`, the first among equals. The search ends once no format
// left could do better, so a file with a certain signature is shown to no format after its own.
template <typename MatchOf>
const FormatParser* Best(MatchOf match) {
  const FormatParser* best = nullptr;
  Match bestMatch = Match::None;
  for (std::size_t i = 0; i < kRegistry.size(); ++i) {
    if (best != nullptr && bestMatch >= StrongestFrom()[i]) break;
    const Match found = match(*kRegistry[i]);
    if (found <= bestMatch) continue;
    best = kRegistry[i];
    bestMatch = found;
  }
  return best;
}

}  // namespace

std::span<const FormatParser* const> AllFormats() { return kRegistry; }

const FormatParser* FindFormat(std::string_view name) {
  const auto found = std::find_if(kRegistry.begin(), kRegistry.end(),
                                  [&](const FormatParser* format) { return format->name == name; });
  return found == kRegistry.end() ? nullptr : *found;
}

namespace {

// The bytes a format is shown of a file; the leading tags' size is found once per file.
class FileHead {
 public:
  explicit FileHead(Source& source) : source_(source) {}

  Match MatchOf(const FormatParser& format) {
    const std::size_t needed = format.signatureSize != 0 ? format.signatureSize : kHeadSize;
    if (format.followsLeadingTags) {
      // A tag with cover art may take far more than the head: what follows is read from the file.
      if (!tagsKnown_) {
        tags_ = LeadingTagsSize(source_);
        tagsKnown_ = true;
      }
      if (tags_ != 0) {
        if (tags_ >= source_.Size()) return format.takesTagsAlone ? Match::Weak : Match::None;
        return format.recognise(source_.Read(tags_, needed));
      }
    }
    return format.recognise(source_.Prefix(needed));
  }

 private:
  Source& source_;
  // A flag and a value, not std::optional: GCC 12 at -O2 sees the optional's value as maybe
  // uninitialised once this is inlined (a false -Wmaybe-uninitialized).
  bool tagsKnown_ = false;
  std::uint64_t tags_ = 0;
};

}  // namespace

Match MatchFile(const FormatParser& format, Source& source) {
  return FileHead(source).MatchOf(format);
}

const FormatParser* RecogniseFormat(Source& source) {
  FileHead head(source);
  return Best([&](const FormatParser& format) { return head.MatchOf(format); });
}

const FormatParser* RecogniseFormat(Bytes bytes) {
  MemorySource source(bytes);
  return RecogniseFormat(source);
}

}  // namespace vxa
