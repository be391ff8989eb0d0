/*
 * Maps a Matroska codec ID to a MatroskaCodec record (codec id, format name, profile, lossless
 * flag), and passes a track's codec private bytes to the matching codec reader.
 * MatroskaCodecFormat first handles the two compatibility IDs, whose private data is parsed as a
 * bitmap or wave format header. It then scans kCodecs front to back for a whole-ID or prefix
 * match. The two Read*CodecPrivate functions fill the caller's parameters through the codec
 * readers, and return false for empty private data or a codec they do not handle.
 */
#include "formats/matroska/MatroskaCodecs.h"

#include <array>

#include "codecs/Aac.h"
#include "codecs/Av1.h"
#include "codecs/Avc.h"
#include "codecs/BitmapInfo.h"
#include "codecs/Hevc.h"
#include "codecs/LosslessAndXiph.h"
#include "codecs/Mpeg4Visual.h"
#include "codecs/MpegVideo.h"
#include "codecs/Vp9.h"
#include "codecs/WaveFormat.h"

namespace vxa {

namespace {

using codec::Id;

// One row of kCodecs, built as {named, profile, lossless} through MatroskaCodec's constructor. A
// row ending in '/' matches every ID that starts with it, so "V_REAL/" matches "V_REAL/RV40".
struct CodecName {
  std::string_view codecId;  // a whole ID, or a prefix when it ends with '/'
  MatroskaCodec codec;
};

// Profiles only where the codec ID states them reliably: writers label every MPEG-4 Visual
// track "ASP", whatever its profile.
constexpr std::array kCodecs = {
    CodecName{"V_MPEG4/ISO/AVC", {Id::Avc}},
    CodecName{"V_MPEGH/ISO/HEVC", {Id::Hevc}},
    CodecName{"V_MPEGI/ISO/VVC", {Id::Vvc}},
    CodecName{"V_VP8", {Id::Vp8}},
    CodecName{"V_VP9", {Id::Vp9}},
    CodecName{"V_AV1", {Id::Av1}},
    CodecName{"V_MPEG4/ISO/SP", {Id::Mpeg4Visual}},
    CodecName{"V_MPEG4/ISO/ASP", {Id::Mpeg4Visual}},
    CodecName{"V_MPEG4/ISO/AP", {Id::Mpeg4Visual}},
    CodecName{"V_MPEG4/MS/V3", {"MS-MPEG4 v3"}},
    CodecName{"V_MPEG1", {Id::MpegVideo}},
    CodecName{"V_MPEG2", {Id::MpegVideo}},
    CodecName{"V_THEORA", {"Theora"}},
    CodecName{"V_MJPEG", {Id::Mjpeg}},
    CodecName{"V_PRORES", {"ProRes"}},
    CodecName{"V_FFV1", {"FFV1", "", true}},
    CodecName{"V_DIRAC", {"Dirac"}},
    CodecName{"V_UNCOMPRESSED", {"Uncompressed", "", true}},
    CodecName{"V_REAL/", {"RealVideo"}},
    CodecName{"A_AAC", {Id::Aac}},
    CodecName{"A_AAC/MPEG2/MAIN", {Id::Aac, "Main"}},
    CodecName{"A_AAC/MPEG2/LC", {Id::Aac, "LC"}},
    CodecName{"A_AAC/MPEG2/LC/SBR", {Id::Aac, "HE-AAC"}},
    CodecName{"A_AAC/MPEG2/SSR", {Id::Aac, "SSR"}},
    CodecName{"A_AAC/MPEG4/MAIN", {Id::Aac, "Main"}},
    CodecName{"A_AAC/MPEG4/LC", {Id::Aac, "LC"}},
    CodecName{"A_AAC/MPEG4/LC/SBR", {Id::Aac, "HE-AAC"}},
    CodecName{"A_AAC/MPEG4/SSR", {Id::Aac, "SSR"}},
    CodecName{"A_AAC/MPEG4/LTP", {Id::Aac, "LTP"}},
    CodecName{"A_OPUS", {Id::Opus}},
    CodecName{"A_VORBIS", {Id::Vorbis}},
    CodecName{"A_FLAC", {Id::Flac, "", true}},
    CodecName{"A_ALAC", {"ALAC", "", true}},
    CodecName{"A_AC3", {Id::Ac3}},
    CodecName{"A_AC3/BSID9", {Id::Ac3}},
    CodecName{"A_AC3/BSID10", {Id::Ac3}},
    CodecName{"A_EAC3", {Id::Eac3}},
    CodecName{"A_DTS", {Id::Dts}},
    CodecName{"A_DTS/EXPRESS", {Id::Dts, "Express"}},
    CodecName{"A_DTS/LOSSLESS", {Id::Dts, "Lossless"}},
    CodecName{"A_TRUEHD", {"TrueHD", "", true}},
    CodecName{"A_MLP", {"MLP", "", true}},
    CodecName{"A_MPEG/L1", {Id::MpegAudio, "Layer 1"}},
    CodecName{"A_MPEG/L2", {Id::MpegAudio, "Layer 2"}},
    CodecName{"A_MPEG/L3", {Id::MpegAudio, "Layer 3"}},
    CodecName{"A_PCM/INT/LIT", {Id::Pcm, "", true}},
    CodecName{"A_PCM/INT/BIG", {Id::Pcm, "", true}},
    CodecName{"A_PCM/FLOAT/IEEE", {Id::Pcm, "Float", true}},
    CodecName{"A_WAVPACK4", {"WavPack", "", true}},
    CodecName{"A_TTA1", {"TTA", "", true}},
    CodecName{"A_REAL/", {"RealAudio"}},
    CodecName{"S_TEXT/UTF8", {"UTF-8"}},
    CodecName{"S_TEXT/ASCII", {"UTF-8"}},
    CodecName{"S_TEXT/SSA", {"SSA"}},
    CodecName{"S_TEXT/ASS", {"ASS"}},
    CodecName{"S_SSA", {"SSA"}},
    CodecName{"S_ASS", {"ASS"}},
    CodecName{"S_TEXT/WEBVTT", {"WebVTT"}},
    CodecName{"D_WEBVTT/SUBTITLES", {"WebVTT"}},
    CodecName{"D_WEBVTT/CAPTIONS", {"WebVTT"}},
    CodecName{"D_WEBVTT/DESCRIPTIONS", {"WebVTT"}},
    CodecName{"S_TEXT/USF", {"USF"}},
    CodecName{"S_VOBSUB", {"VobSub"}},
    CodecName{"S_HDMV/PGS", {"PGS"}},
    CodecName{"S_HDMV/TEXTST", {"TextST"}},
    CodecName{"S_DVBSUB", {"DVB Subtitle"}},
    CodecName{"S_KATE", {"Kate"}},
    CodecName{"S_ARIBSUB", {"ARIB STD-B24"}},
};

// Gives a default MatroskaCodec, with an empty format, when the header does not parse; otherwise
// the codec BitmapInfoCodec names, with no profile and lossless false.
MatroskaCodec FromBitmapInfo(Bytes header) {
  const std::optional<BitmapInfo> bitmap = ParseBitmapInfo(header);
  if (!bitmap) return {};
  return {BitmapInfoCodec(*bitmap)};
}

// The tag's name supplies codec and format, its variant becomes the profile, and lossless is set
// only when IsPcmTag accepts the tag.
MatroskaCodec FromWaveFormat(Bytes header) {
  const std::optional<WaveFormat> wave = ParseWaveFormat(header);
  if (!wave) return {};
  const WaveFormatName name = WaveFormatTagName(wave->tag);
  return {codec::Named(name.codec, name.format), name.variant, IsPcmTag(wave->tag)};
}

}  // namespace

// The compatibility IDs are tested before the table because neither appears in it. Table matches
// are exact except for prefix rows, so "A_AAC/MPEG4/LC/SBR" matches only its own row, not
// "A_AAC/MPEG4/LC". An unknown or empty ID falls through to the default record.
MatroskaCodec MatroskaCodecFormat(std::string_view codecId, Bytes codecPrivate) {
  if (codecId == "V_MS/VFW/FOURCC") return FromBitmapInfo(codecPrivate);
  if (codecId == "A_MS/ACM") return FromWaveFormat(codecPrivate);
  for (const CodecName& entry : kCodecs) {
    // Every row's ID is non-empty, so back() always has a character to read.
    const bool prefix = entry.codecId.back() == '/';
    if (prefix ? codecId.starts_with(entry.codecId) : codecId == entry.codecId) {
      return entry.codec;
    }
  }
  return {};
}

// Dispatches on the Id that MatroskaCodecFormat returned. Other ids, such as VP8, VVC or the
// compatibility codecs, return false without reading, as does empty private data. Otherwise the
// reader's own result is returned.
bool ReadVideoCodecPrivate(codec::Id format, Bytes codecPrivate, codec::VideoParameters& video) {
  if (codecPrivate.empty()) return false;
  switch (format) {
    case Id::Avc:
      return codec::ReadAvcConfiguration(codecPrivate, video);
    case Id::Hevc:
      return codec::ReadHevcConfiguration(codecPrivate, video);
    case Id::Av1:
      return codec::ReadAv1Configuration(codecPrivate, video);
    case Id::Vp9:
      return codec::ReadVp9CodecPrivate(codecPrivate, video);
    case Id::Mpeg4Visual:
      return codec::ReadMpeg4VisualConfiguration(codecPrivate, video);
    case Id::MpegVideo:
      return codec::ReadMpegVideoSequence(codecPrivate, video);
    default:
      return false;
  }
}

// Dispatches on the codec ID string, not on an Id. Opus, Vorbis, FLAC and ALAC need an exact ID.
// Every ID beginning "A_AAC", the profile-specific rows included, goes to the AudioSpecificConfig
// reader. Any other ID returns false.
bool ReadAudioCodecPrivate(std::string_view codecId, Bytes codecPrivate,
                           codec::AudioParameters& audio) {
  if (codecPrivate.empty()) return false;
  if (codecId == "A_OPUS") return codec::ReadOpusHead(codecPrivate, audio);
  if (codecId == "A_VORBIS") return codec::ReadVorbisHeaders(codecPrivate, audio);
  if (codecId == "A_FLAC") return codec::ReadFlacHeaders(codecPrivate, audio);
  if (codecId == "A_ALAC") return codec::ReadAlacCookie(codecPrivate, audio);
  if (!codecId.starts_with("A_AAC")) return false;
  return codec::ReadAudioSpecificConfig(codecPrivate, audio);
}

}  // namespace vxa
