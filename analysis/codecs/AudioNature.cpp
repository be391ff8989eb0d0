#include "codecs/AudioNature.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include "codecs/CodecId.h"

namespace vxa::codec {

namespace {

// Above this a PCM stream's rate, channel count or depth is damage; it keeps their product in 64
// bits.
constexpr std::uint64_t kMaxPcmFactor = 1u << 20;

}  // namespace

void CompleteAudioFields(AudioFields& audio) {
  const std::string* found = audio.Find("Format");
  if (found == nullptr || audio.Has("BitRateMode")) return;
  // The stream's format as its parser named it from the codec table.
  const Id codec = IdOfName(*found);
  if (codec == Id::Aac || codec == Id::Opus || codec == Id::Vorbis)
    audio.Set("BitRateMode", "Variable");
  if (codec != Id::Pcm) return;
  audio.Set("BitRateMode", "Constant");
  if (audio.Has("BitRate")) return;
  static constexpr AudioField kFactors[] = {"SamplingRate", "Channels", "BitDepth"};
  std::uint64_t product = 1;
  for (const AudioField factor : kFactors) {
    const std::string* value = audio.Find(factor);
    const std::uint64_t number = value == nullptr ? 0 : std::strtoull(value->c_str(), nullptr, 10);
    if (number == 0 || number > kMaxPcmFactor) return;
    product *= number;
  }
  audio.Set("BitRate", std::to_string(product));
}

}  // namespace vxa::codec
