#include <algorithm>
#include <array>

#include "formats/FormatParser.h"
#include "metadata/LeadingTags.h"

namespace vxa {

// Every format, one line each: VX_FORMAT(Png) stands for kPngFormat, which the parser's file
// defines. The declarations and the registry are both made from this list, and the fuzz
// programs follow from the registry, so a new format is one line here. Refinements are listed
// with the others; they are asked once their parent (`.refines`) has taken a file.
// Formats whose signature is short and cheap come first: a certain match ends the search, so a
// PNG is recognised from its first bytes without any other format reading the head.
// clang-format off
#define VX_FORMATS(VX_FORMAT) \
  /* Formats that can match for certain, the cheapest signatures first. */ \
  VX_FORMAT(Png) \
  VX_FORMAT(Jpeg) \
  VX_FORMAT(Gif) \
  VX_FORMAT(WebP) \
  VX_FORMAT(Wave) \
  VX_FORMAT(Wave64) \
  VX_FORMAT(Avi) \
  VX_FORMAT(Aiff) \
  VX_FORMAT(Tiff) \
  VX_FORMAT(TiffRaw) \
  VX_FORMAT(IsoMedia) \
  VX_FORMAT(Heif) \
  VX_FORMAT(Cr3) \
  VX_FORMAT(Jpeg2000) \
  VX_FORMAT(JpegXl) \
  VX_FORMAT(Crw) \
  VX_FORMAT(Raf) \
  VX_FORMAT(Mrw) \
  VX_FORMAT(X3f) \
  VX_FORMAT(KyoceraRaw) \
  VX_FORMAT(Matroska) \
  VX_FORMAT(Ogg) \
  VX_FORMAT(Flv) \
  VX_FORMAT(Asf) \
  VX_FORMAT(Mxf) \
  VX_FORMAT(Flac) \
  VX_FORMAT(MonkeysAudio) \
  VX_FORMAT(WavPack) \
  VX_FORMAT(Musepack) \
  VX_FORMAT(Tta) \
  VX_FORMAT(Tak) \
  VX_FORMAT(OptimFrog) \
  VX_FORMAT(Shorten) \
  VX_FORMAT(Psd) \
  VX_FORMAT(Jpeg2000Codestream) \
  VX_FORMAT(Exr) \
  VX_FORMAT(Radiance) \
  VX_FORMAT(Dpx) \
  VX_FORMAT(Cineon) \
  VX_FORMAT(Fits) \
  VX_FORMAT(Xcf) \
  VX_FORMAT(Qoi) \
  VX_FORMAT(Dds) \
  VX_FORMAT(JpegXr) \
  VX_FORMAT(Pgf) \
  VX_FORMAT(Bpg) \
  VX_FORMAT(Flif) \
  VX_FORMAT(DjVu) \
  VX_FORMAT(PhotoCd) \
  VX_FORMAT(Psp) \
  VX_FORMAT(Fpf) \
  VX_FORMAT(Lytro) \
  VX_FORMAT(Czi) \
  VX_FORMAT(Mie) \
  VX_FORMAT(Dsf) \
  VX_FORMAT(Dsdiff) \
  VX_FORMAT(SunAu) \
  VX_FORMAT(Caf) \
  VX_FORMAT(Amr) \
  VX_FORMAT(Midi) \
  VX_FORMAT(S3m) \
  VX_FORMAT(Xm) \
  VX_FORMAT(It) \
  VX_FORMAT(Mod) \
  VX_FORMAT(RealMedia) \
  VX_FORMAT(RealAudio) \
  /* Formats whose surest match is structural or weak. */ \
  VX_FORMAT(JpegXlCodestream) \
  VX_FORMAT(Bmp) \
  VX_FORMAT(Pnm) \
  VX_FORMAT(Pcx) \
  VX_FORMAT(Sgi) \
  VX_FORMAT(Ico) \
  VX_FORMAT(Svg) \
  VX_FORMAT(Mrc) \
  VX_FORMAT(SonyPmp) \
  VX_FORMAT(MpegTs) \
  VX_FORMAT(MpegPs) \
  VX_FORMAT(Dv) \
  VX_FORMAT(Tga) \
  VX_FORMAT(Pict) \
  VX_FORMAT(RawStream) \
  VX_FORMAT(MpegAudio)
// clang-format on

#define VX_DECLARE_FORMAT(name) extern const FormatParser k##name##Format;
VX_FORMATS(VX_DECLARE_FORMAT)
#undef VX_DECLARE_FORMAT

namespace {

#define VX_REGISTER_FORMAT(name) &k##name##Format,
constexpr std::array kRegistry = {VX_FORMATS(VX_REGISTER_FORMAT)};
#undef VX_REGISTER_FORMAT

// For each place in the registry, the surest match that the formats from there on with the
// same parent (null: the formats of their own) can give.
std::array<Match, kRegistry.size()> StrongestAmong(const FormatParser* parent) {
  std::array<Match, kRegistry.size()> from{};
  Match surest = Match::None;
  for (std::size_t i = kRegistry.size(); i-- > 0;) {
    if (kRegistry[i]->refines == parent) surest = std::max(surest, kRegistry[i]->strongest);
    from[i] = surest;
  }
  return from;
}

const std::array<Match, kRegistry.size()>& StrongestFrom() {
  static const std::array<Match, kRegistry.size()> strongest = StrongestAmong(nullptr);
  return strongest;
}

// The best of the formats with that parent by `match`, the first among equals; null when none
// matches. The search ends once no format left could do better, so a file with a certain
// signature is shown to no format after its own. A refinement's search runs to the end: each
// format has few.
template <typename MatchOf>
const FormatParser* Best(const FormatParser* parent, MatchOf match) {
  const FormatParser* best = nullptr;
  Match bestMatch = Match::None;
  for (std::size_t i = 0; i < kRegistry.size(); ++i) {
    if (parent == nullptr && best != nullptr && bestMatch >= StrongestFrom()[i]) break;
    if (kRegistry[i]->refines != parent) continue;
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
    if (format.recogniseFile != nullptr) return format.recogniseFile(source_);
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
  FileHead head(source);
  for (const FormatParser* parent = format.refines; parent != nullptr; parent = parent->refines)
    if (head.MatchOf(*parent) == Match::None) return Match::None;
  return head.MatchOf(format);
}

const FormatParser* RecogniseFormat(Source& source) {
  FileHead head(source);
  const auto match = [&](const FormatParser& format) { return head.MatchOf(format); };
  const FormatParser* found = Best(nullptr, match);
  // A format refines one parent, so this descends the tree of refinements and ends.
  while (found != nullptr) {
    const FormatParser* refined = Best(found, match);
    if (refined == nullptr) break;
    found = refined;
  }
  return found;
}

const FormatParser* RecogniseFormat(Bytes bytes) {
  MemorySource source(bytes);
  return RecogniseFormat(source);
}

}  // namespace vxa
