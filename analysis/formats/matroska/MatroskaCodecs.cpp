#include "formats/matroska/MatroskaCodecs.h"

#include <array>

#include "codecs/Aac.h"
#include "codecs/Av1.h"
#include "codecs/Avc.h"
#include "codecs/AviCodecs.h"
#include "codecs/Hevc.h"
#include "codecs/LosslessAndXiph.h"
#include "codecs/Mpeg4Visual.h"
#include "codecs/MpegVideo.h"
#include "codecs/Vp9.h"
#include "formats/riff/WaveFormat.h"

namespace vxa {

namespace {

struct CodecName {
  std::string_view codecId;  // a whole ID, or a prefix when it ends with '/'
  MatroskaCodec codec;
};

// Profiles only where the codec ID states them reliably: writers label every MPEG-4 Visual
// track "ASP", whatever its profile.
constexpr std::array kCodecs = {
    CodecName{"V_MPEG4/ISO/AVC", {"AVC"}},
    CodecName{"V_MPEGH/ISO/HEVC", {"HEVC"}},
    CodecName{"V_MPEGI/ISO/VVC", {"VVC"}},
    CodecName{"V_VP8", {"VP8"}},
    CodecName{"V_VP9", {"VP9"}},
    CodecName{"V_AV1", {"AV1"}},
    CodecName{"V_MPEG4/ISO/SP", {"MPEG-4 Visual"}},
    CodecName{"V_MPEG4/ISO/ASP", {"MPEG-4 Visual"}},
    CodecName{"V_MPEG4/ISO/AP", {"MPEG-4 Visual"}},
    CodecName{"V_MPEG4/MS/V3", {"MS-MPEG4 v3"}},
    CodecName{"V_MPEG1", {"MPEG Video"}},
    CodecName{"V_MPEG2", {"MPEG Video"}},
    CodecName{"V_THEORA", {"Theora"}},
    CodecName{"V_MJPEG", {"MJPEG"}},
    CodecName{"V_PRORES", {"ProRes"}},
    CodecName{"V_FFV1", {"FFV1", "", true}},
    CodecName{"V_DIRAC", {"Dirac"}},
    CodecName{"V_UNCOMPRESSED", {"Uncompressed", "", true}},
    CodecName{"V_REAL/", {"RealVideo"}},
    CodecName{"A_AAC", {"AAC"}},
    CodecName{"A_AAC/MPEG2/MAIN", {"AAC", "Main"}},
    CodecName{"A_AAC/MPEG2/LC", {"AAC", "LC"}},
    CodecName{"A_AAC/MPEG2/LC/SBR", {"AAC", "HE-AAC"}},
    CodecName{"A_AAC/MPEG2/SSR", {"AAC", "SSR"}},
    CodecName{"A_AAC/MPEG4/MAIN", {"AAC", "Main"}},
    CodecName{"A_AAC/MPEG4/LC", {"AAC", "LC"}},
    CodecName{"A_AAC/MPEG4/LC/SBR", {"AAC", "HE-AAC"}},
    CodecName{"A_AAC/MPEG4/SSR", {"AAC", "SSR"}},
    CodecName{"A_AAC/MPEG4/LTP", {"AAC", "LTP"}},
    CodecName{"A_OPUS", {"Opus"}},
    CodecName{"A_VORBIS", {"Vorbis"}},
    CodecName{"A_FLAC", {"FLAC", "", true}},
    CodecName{"A_ALAC", {"ALAC", "", true}},
    CodecName{"A_AC3", {"AC-3"}},
    CodecName{"A_AC3/BSID9", {"AC-3"}},
    CodecName{"A_AC3/BSID10", {"AC-3"}},
    CodecName{"A_EAC3", {"E-AC-3"}},
    CodecName{"A_DTS", {"DTS"}},
    CodecName{"A_DTS/EXPRESS", {"DTS", "Express"}},
    CodecName{"A_DTS/LOSSLESS", {"DTS", "Lossless"}},
    CodecName{"A_TRUEHD", {"TrueHD", "", true}},
    CodecName{"A_MLP", {"MLP", "", true}},
    CodecName{"A_MPEG/L1", {"MPEG Audio", "Layer 1"}},
    CodecName{"A_MPEG/L2", {"MPEG Audio", "Layer 2"}},
    CodecName{"A_MPEG/L3", {"MPEG Audio", "Layer 3"}},
    CodecName{"A_PCM/INT/LIT", {"PCM", "", true}},
    CodecName{"A_PCM/INT/BIG", {"PCM", "", true}},
    CodecName{"A_PCM/FLOAT/IEEE", {"PCM", "Float", true}},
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

MatroskaCodec FromBitmapInfo(Bytes header) {
  // BITMAPINFOHEADER: biCompression is the FourCC at offset 16.
  if (header.size() < 20) return {};
  const std::string fourCc = FourCcText(header.subspan(16, 4));
  return {VideoFourCcFormat(fourCc)};
}

MatroskaCodec FromWaveFormat(Bytes header) {
  const std::optional<WaveFormat> wave = ParseWaveFormat(header);
  if (!wave) return {};
  const WaveFormatName name = WaveFormatTagName(wave->tag);
  return {name.format, name.variant, IsPcmTag(wave->tag)};
}

}  // namespace

MatroskaCodec MatroskaCodecFormat(std::string_view codecId, Bytes codecPrivate) {
  if (codecId == "V_MS/VFW/FOURCC") return FromBitmapInfo(codecPrivate);
  if (codecId == "A_MS/ACM") return FromWaveFormat(codecPrivate);
  for (const CodecName& entry : kCodecs) {
    const bool prefix = entry.codecId.back() == '/';
    if (prefix ? codecId.starts_with(entry.codecId) : codecId == entry.codecId) {
      return entry.codec;
    }
  }
  return {};
}

bool ReadVideoCodecPrivate(std::string_view format, Bytes codecPrivate,
                           codec::VideoParameters& video) {
  if (codecPrivate.empty()) return false;
  if (format == "AVC") return codec::ReadAvcConfiguration(codecPrivate, video);
  if (format == "HEVC") return codec::ReadHevcConfiguration(codecPrivate, video);
  if (format == "AV1") return codec::ReadAv1Configuration(codecPrivate, video);
  if (format == "VP9") return codec::ReadVp9CodecPrivate(codecPrivate, video);
  if (format == "MPEG-4 Visual") return codec::ReadMpeg4VisualConfiguration(codecPrivate, video);
  if (format == "MPEG Video") return codec::ReadMpegVideoSequence(codecPrivate, video);
  return false;
}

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
