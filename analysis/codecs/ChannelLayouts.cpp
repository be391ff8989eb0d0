#include "codecs/ChannelLayouts.h"

#include <iterator>

#include "codecs/CodecFields.h"

namespace vxa::codec {

namespace {

// WAVE's channel mask bits.
constexpr std::uint32_t kFL = 0x1, kFR = 0x2, kFC = 0x4, kLFE = 0x8, kBL = 0x10, kBR = 0x20,
                        kFLC = 0x40, kFRC = 0x80, kBC = 0x100, kSL = 0x200, kSR = 0x400;
constexpr std::uint32_t kStereo = kFL | kFR;

// The layout of `channels` from a table of masks for 1 channel on; "" past its end.
template <std::size_t N>
std::string FromTable(const std::uint32_t (&masks)[N], unsigned channels) {
  if (channels == 0 || channels > N) return {};
  return SpeakerNames(masks[channels - 1]);
}

constexpr std::uint32_t kFlacMasks[] = {
    kFC,
    kStereo,
    kStereo | kFC,
    kStereo | kBL | kBR,
    kStereo | kFC | kSL | kSR,
    kStereo | kFC | kLFE | kSL | kSR,
    kStereo | kFC | kLFE | kBC | kSL | kSR,
    kStereo | kFC | kLFE | kBL | kBR | kSL | kSR,
};

// Vorbis I: L R; L C R; L R BL BR; L C R BL BR; L C R BL BR LFE; L C R SL SR BC LFE;
// L C R SL SR BL BR LFE.
constexpr std::uint32_t kVorbisMasks[] = {
    kFC,
    kStereo,
    kStereo | kFC,
    kStereo | kBL | kBR,
    kStereo | kFC | kBL | kBR,
    kStereo | kFC | kLFE | kBL | kBR,
    kStereo | kFC | kLFE | kBC | kSL | kSR,
    kStereo | kFC | kLFE | kBL | kBR | kSL | kSR,
};

// ALAC: C; L R; C L R; C L R Cs; C L R Ls Rs; C L R Ls Rs LFE; C L R Ls Rs Cs LFE;
// C Lc Rc L R Ls Rs LFE, its surround pair the back one.
constexpr std::uint32_t kAlacMasks[] = {
    kFC,
    kStereo,
    kStereo | kFC,
    kStereo | kFC | kBC,
    kStereo | kFC | kBL | kBR,
    kStereo | kFC | kLFE | kBL | kBR,
    kStereo | kFC | kLFE | kBL | kBR | kBC,
    kStereo | kFC | kLFE | kBL | kBR | kFLC | kFRC,
};

// AIFF: left right; left right centre; ...; left, left centre, centre, right, right centre,
// surround (behind).
constexpr std::uint32_t kAiffMasks[] = {
    kFC, kStereo, kStereo | kFC, 0, 0, kStereo | kFC | kFLC | kFRC | kBC,
};

constexpr unsigned kOpusMonoStereo = 0;
constexpr unsigned kOpusVorbisOrder = 1;

}  // namespace

std::string MonoOrStereoLayout(unsigned channels) {
  constexpr std::uint32_t kMasks[] = {kFC, kStereo};
  return FromTable(kMasks, channels);
}

std::string FlacChannelLayout(unsigned channels) { return FromTable(kFlacMasks, channels); }

std::string VorbisChannelLayout(unsigned channels) { return FromTable(kVorbisMasks, channels); }

std::string OpusChannelLayout(unsigned family, unsigned channels) {
  if (family == kOpusMonoStereo) return MonoOrStereoLayout(channels);
  if (family == kOpusVorbisOrder) return VorbisChannelLayout(channels);
  return {};
}

std::string AlacChannelLayout(unsigned channels) { return FromTable(kAlacMasks, channels); }

std::string AiffChannelLayout(unsigned channels) {
  if (channels == 0 || channels > std::size(kAiffMasks) || kAiffMasks[channels - 1] == 0) return {};
  return SpeakerNames(kAiffMasks[channels - 1]);
}

}  // namespace vxa::codec
