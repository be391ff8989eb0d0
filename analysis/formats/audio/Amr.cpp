// AMR speech files (RFC 4867 storage format): "#!AMR\n" (narrow band, 8 kHz) or "#!AMR-WB\n"
// (wide band, 16 kHz), then frames of 20 ms, each a header byte whose frame type gives its size.
#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/Signature.h"
#include "formats/FormatParser.h"
#include "metadata/AudioTiming.h"

namespace vxa {

namespace {

constexpr std::string_view kNarrowMagic = "#!AMR\n";
constexpr std::string_view kWideMagic = "#!AMR-WB\n";
// Frame headers are walked over this much of the file (some 10 minutes of speech); past it the
// duration is reckoned from the walked frames' average size.
constexpr std::size_t kMaxWalkedBytes = 1u << 20;
// A file whose frames are all of one speech mode this far (some 6 seconds) is taken to keep it:
// its duration follows from its size, as exactly as from a walk to the end. Silence and lost
// frames of other sizes make the walk go on.
constexpr std::size_t kConstantCheckBytes = 24u << 10;
constexpr std::size_t kWindowSize = 8u << 10;
constexpr double kFrameSeconds = 0.020;

// Frame sizes with their header byte, by frame type; 0: a type that no frame has.
constexpr std::uint8_t kNarrowSizes[16] = {13, 14, 16, 18, 20, 21, 27, 32, 6, 0, 0, 0, 0, 0, 0, 1};
constexpr std::uint8_t kWideSizes[16] = {18, 24, 33, 37, 41, 47, 51, 59, 61, 6, 0, 0, 0, 0, 1, 1};
// The highest frame type that carries speech (the others: silence descriptors, no data).
constexpr unsigned kNarrowLastSpeech = 7;
constexpr unsigned kWideLastSpeech = 8;

Match Recognise(Bytes head) {
  return HasAt(head, 0, kNarrowMagic) || HasAt(head, 0, kWideMagic) ? Match::Certain : Match::None;
}

void Analyse(Source& source, MediaReport& report) {
  GeneralFields& general = report.General();
  general.Set("Format", "AMR");
  AudioFields& audio = report.Add<Kind::Audio>();
  audio.Set("Format", "AMR");
  const bool wide = HasAt(source.Prefix(kWideMagic.size()), 0, kWideMagic);
  audio.Set("FormatProfile", wide ? "Wide band" : "Narrow band");
  audio.Set("Channels", "1");
  audio.Set("SamplingRate", wide ? "16000" : "8000");
  const std::uint8_t* sizes = wide ? kWideSizes : kNarrowSizes;
  const unsigned lastSpeech = wide ? kWideLastSpeech : kNarrowLastSpeech;

  const std::uint64_t start = wide ? kWideMagic.size() : kNarrowMagic.size();
  const std::uint64_t walkEnd = std::min<std::uint64_t>(source.Size(), start + kMaxWalkedBytes);
  std::uint64_t frames = 0;
  int speechType = -1;
  bool variable = false;
  bool onlySpeech = true;
  bool sampled = false;  // stopped by a limit, not by the end of the frames
  std::uint64_t position = start;
  std::vector<std::uint8_t> window;
  std::uint64_t windowStart = 0;
  while (position < walkEnd) {
    if (position - start >= kConstantCheckBytes && onlySpeech && !variable) {
      sampled = true;
      break;
    }
    if (position - windowStart >= window.size()) {
      windowStart = position;
      window = source.Read(position, kWindowSize);
      if (window.empty()) break;
    }
    const unsigned type = (window[position - windowStart] >> 3) & 0x0F;
    if (sizes[type] == 0) break;  // not a frame: the walk ends at damage
    if (type <= lastSpeech) {
      variable |= speechType >= 0 && static_cast<unsigned>(speechType) != type;
      speechType = static_cast<int>(type);
    } else {
      onlySpeech = false;
    }
    if (position + sizes[type] > source.Size()) break;  // a cut last frame
    position += sizes[type];
    ++frames;
  }
  if (frames == 0) return;

  const std::uint64_t walked = position - start;
  // A walk stopped by a limit rather than by the end of the frames: scale by the rest.
  double seconds = static_cast<double>(frames) * kFrameSeconds;
  sampled |= position >= walkEnd && walkEnd < source.Size();
  if (sampled)
    seconds *= static_cast<double>(source.Size() - start) / static_cast<double>(walked);
  else
    audio.Set("SamplingCount", std::to_string(frames * (wide ? 320 : 160)));
  audio.Set("BitRateMode", variable ? "Variable" : "Constant");
  audio.Set("BitRate", BitRateText(static_cast<double>(walked), frames * kFrameSeconds));
  SetStreamDuration(audio, seconds);
  SetFileDuration(general, seconds, source.Size());
}

}  // namespace

extern const FormatParser kAmrFormat{
    .name = "AMR", .recognise = Recognise, .analyse = Analyse, .signatureSize = 9};

}  // namespace vxa
