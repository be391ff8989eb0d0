// The speakers that each codec's own channel order gives a channel count, built from the orders
// the codecs publish (FLAC's, Vorbis I's, Opus's mapping families, ALAC's, AIFF's); the codec
// private data Matroska carries them in; the bit rate mode that MPEG audio's Xing, Info and LAME
// headers tell; and what a coding's nature completes in a stream (PCM's constant rate).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "BuiltBytes.h"
#include "codecs/AudioNature.h"
#include "codecs/ChannelLayouts.h"
#include "codecs/LosslessAndXiph.h"
#include "codecs/MpegAudioFrame.h"
#include "formats/flac/FlacMetadata.h"

namespace vxa::test {
namespace {

using codec::AudioParameters;

struct CountCase {
  unsigned channels;
  const char* layout;
};

// Each order's speakers for 0 to 9 channels, in WAVE's names and bit order.
TEST(ChannelLayouts, OrdersByChannelCount) {
  struct Order {
    const char* name;
    std::string (*layout)(unsigned);
    std::vector<CountCase> cases;
  };
  const Order orders[] = {
      {"mono or stereo", codec::MonoOrStereoLayout, {{0, ""}, {1, "FC"}, {2, "FL FR"}, {3, ""}}},
      // FLAC: its 5 and 6 channel surround pair are the sides, 7 adds the back centre, 8 the
      // back pair.
      {"FLAC",
       codec::FlacChannelLayout,
       {{0, ""},
        {1, "FC"},
        {2, "FL FR"},
        {3, "FL FR FC"},
        {4, "FL FR BL BR"},
        {5, "FL FR FC SL SR"},
        {6, "FL FR FC LFE SL SR"},
        {7, "FL FR FC LFE BC SL SR"},
        {8, "FL FR FC LFE BL BR SL SR"},
        {9, ""}}},
      // Vorbis I: L C R BL BR LFE for six channels, L C R SL SR BC LFE for seven.
      {"Vorbis",
       codec::VorbisChannelLayout,
       {{1, "FC"},
        {2, "FL FR"},
        {3, "FL FR FC"},
        {4, "FL FR BL BR"},
        {5, "FL FR FC BL BR"},
        {6, "FL FR FC LFE BL BR"},
        {7, "FL FR FC LFE BC SL SR"},
        {8, "FL FR FC LFE BL BR SL SR"},
        {9, ""}}},
      // ALAC: C L R Cs for four channels, C Lc Rc L R Ls Rs LFE for eight.
      {"ALAC",
       codec::AlacChannelLayout,
       {{1, "FC"},
        {2, "FL FR"},
        {3, "FL FR FC"},
        {4, "FL FR FC BC"},
        {5, "FL FR FC BL BR"},
        {6, "FL FR FC LFE BL BR"},
        {7, "FL FR FC LFE BL BR BC"},
        {8, "FL FR FC LFE BL BR FLC FRC"},
        {9, ""}}},
      // AIFF: four channels are quadraphonic or left, centre, right, surround: not told apart.
      {"AIFF",
       codec::AiffChannelLayout,
       {{1, "FC"},
        {2, "FL FR"},
        {3, "FL FR FC"},
        {4, ""},
        {5, ""},
        {6, "FL FR FC FLC FRC BC"},
        {7, ""}}},
  };
  for (const Order& order : orders)
    for (const CountCase& c : order.cases)
      EXPECT_EQ(order.layout(c.channels), c.layout) << order.name << " " << c.channels;
}

// Opus: family 0 is mono or stereo, family 1 the Vorbis order up to eight channels, family 255
// (and any other) leaves the speakers unnamed.
TEST(ChannelLayouts, OpusMappingFamilies) {
  struct Case {
    unsigned family;
    unsigned channels;
    const char* layout;
  };
  const Case cases[] = {
      {0, 1, "FC"},
      {0, 2, "FL FR"},
      {0, 3, ""},
      {1, 2, "FL FR"},
      {1, 6, "FL FR FC LFE BL BR"},
      {1, 8, "FL FR FC LFE BL BR SL SR"},
      {1, 9, ""},
      {2, 4, ""},
      {255, 6, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(codec::OpusChannelLayout(c.family, c.channels), c.layout)
        << c.family << " " << c.channels;
}

// OpusHead: magic, version, channels, pre-skip, input rate, output gain, mapping family.
std::vector<std::uint8_t> OpusHead(unsigned channels, unsigned family) {
  Bytes8 head;
  head.Text("OpusHead").Le(1, 1).Le(channels, 1).Le(312, 2).Le(48000, 4).Le(0, 2).Le(family, 1);
  if (family != 0) head.Le(channels > 2 ? 4 : 1, 1).Le(2, 1).Zeros(channels);
  return head.data;
}

// Vorbis's three headers in Xiph lacing: the identification header's size in a run of laces.
std::vector<std::uint8_t> VorbisHeaders(unsigned channels) {
  Bytes8 identification;
  identification.Text("\x01vorbis").Le(0, 4).Le(channels, 1).Le(44100, 4).Zeros(13);
  Bytes8 laced;
  laced.Le(2, 1).Le(identification.data.size(), 1).Le(5, 1);
  laced.data.insert(laced.data.end(), identification.data.begin(), identification.data.end());
  laced.Text("\x03vorbis").Text("\x05vorbis");
  return laced.data;
}

// "fLaC", STREAMINFO's block header and body: 44.1 kHz, `channels`, 16 bits.
std::vector<std::uint8_t> FlacHeaders(unsigned channels) {
  Bytes8 headers;
  headers.Text("fLaC").Be(0x80000022, 4).Be(4096, 2).Be(4096, 2).Zeros(6);
  const std::uint64_t packed = (std::uint64_t{44100} << 44) | (std::uint64_t{channels - 1} << 41) |
                               (std::uint64_t{15} << 36);
  headers.Be(packed, 8).Zeros(16);
  return headers.data;
}

// ALACSpecificConfig: frame length, version, depth, pb, mb, kb, channels, max run, max frame
// bytes, average rate, sampling rate.
std::vector<std::uint8_t> AlacCookie(unsigned channels) {
  Bytes8 cookie;
  cookie.Be(4096, 4).Be(0, 1).Be(16, 1).Be(40, 1).Be(10, 1).Be(14, 1).Be(channels, 1);
  cookie.Be(255, 2).Be(0, 4).Be(0, 4).Be(44100, 4);
  return cookie.data;
}

// The codec private data of Matroska's Opus, Vorbis, FLAC and ALAC tracks: the speakers of the
// count and family each holds; another codec's bytes are not read as one.
TEST(ChannelLayouts, CodecPrivateData) {
  struct Case {
    const char* name;
    bool (*read)(Bytes, AudioParameters&);
    std::vector<std::uint8_t> bytes;
    bool read_ok;
    const char* layout;
  };
  std::vector<std::uint8_t> alacAtom = Bytes8().Be(36, 4).Text("alac").Be(0, 4).data;
  const std::vector<std::uint8_t> cookie = AlacCookie(6);
  alacAtom.insert(alacAtom.end(), cookie.begin(), cookie.end());
  const Case cases[] = {
      {"Opus family 0", codec::ReadOpusHead, OpusHead(2, 0), true, "FL FR"},
      {"Opus family 1", codec::ReadOpusHead, OpusHead(6, 1), true, "FL FR FC LFE BL BR"},
      {"Opus family 255", codec::ReadOpusHead, OpusHead(6, 255), true, ""},
      {"Opus, not OpusHead", codec::ReadOpusHead, VorbisHeaders(2), false, ""},
      {"Vorbis 3", codec::ReadVorbisHeaders, VorbisHeaders(3), true, "FL FR FC"},
      {"Vorbis 7", codec::ReadVorbisHeaders, VorbisHeaders(7), true, "FL FR FC LFE BC SL SR"},
      {"Vorbis, cut in its laces", codec::ReadVorbisHeaders, {2, 255}, false, ""},
      {"FLAC 6", codec::ReadFlacHeaders, FlacHeaders(6), true, "FL FR FC LFE SL SR"},
      {"FLAC 4", codec::ReadFlacHeaders, FlacHeaders(4), true, "FL FR BL BR"},
      {"FLAC, cut", codec::ReadFlacHeaders, Bytes8().Text("fLaC").Be(0x80000022, 4).data, false,
       ""},
      {"ALAC 8", codec::ReadAlacCookie, AlacCookie(8), true, "FL FR FC LFE BL BR FLC FRC"},
      {"ALAC 6 in its atom", codec::ReadAlacCookie, alacAtom, true, "FL FR FC LFE BL BR"},
      {"ALAC, cut", codec::ReadAlacCookie, Bytes8().Be(4096, 4).data, false, ""},
  };
  for (const Case& c : cases) {
    AudioParameters audio;
    EXPECT_EQ(c.read(c.bytes, audio), c.read_ok) << c.name;
    EXPECT_EQ(audio.channelLayout, c.layout) << c.name;
  }
}

// A WAVEFORMATEXTENSIBLE_CHANNEL_MASK comment names the speakers in place of FLAC's order, when
// it names one speaker for each channel.
TEST(ChannelLayouts, FlacChannelMaskComment) {
  struct Case {
    const char* mask;
    const char* channels;
    const char* layout;
  };
  const Case cases[] = {
      {"0x3f", "6", "FL FR FC LFE BL BR"},
      {"0x003F", "6", "FL FR FC LFE BL BR"},
      {"63", "6", "FL FR FC LFE BL BR"},
      {"0x3", "6", "FL FR FC LFE SL SR"},    // two speakers for six channels
      {"0x3fx", "6", "FL FR FC LFE SL SR"},  // not a number
      {"", "6", "FL FR FC LFE SL SR"},
      {"0x40000", "1", "FC"},  // a bit without a speaker's name
  };
  for (const Case& c : cases) {
    AudioFields audio;
    audio.Set("Channels", c.channels);
    audio.Set("ChannelLayout", c.channels == std::string("1") ? "FC" : "FL FR FC LFE SL SR");
    ReportFlacChannelMask(c.mask, audio);
    EXPECT_EQ(*audio.Find("ChannelLayout"), c.layout) << c.mask;
  }
}

// An MPEG-1 layer III frame, 128 kbit/s at 44.1 kHz, stereo (417 bytes), with a Xing or Info
// header after its side information and, when `lameMethod` is given, a LAME tag's rate method.
std::vector<std::uint8_t> MpegFrameWithVbrHeader(const char* tag, int lameMethod,
                                                 const char* encoder = "LAME3.100") {
  Bytes8 frame;
  frame.Be(0xFFFB9000, 4).Zeros(32).Text(tag).Be(3, 4).Be(100, 4).Be(41700, 4);
  if (lameMethod >= 0) frame.Text(encoder).Be(0x10 | lameMethod, 1);
  frame.data.resize(417);
  return frame.data;
}

// Xing is a variable rate, Info a constant one, unless a LAME tag says otherwise; a frame with
// no such header says nothing of its stream's rate (its file's frames are compared). Every MPEG
// audio frame names its speakers.
TEST(ChannelLayouts, MpegAudioBitRateModeAndLayout) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> frame;
    const char* mode;
  };
  const Case cases[] = {
      {"Xing", MpegFrameWithVbrHeader("Xing", -1), "Variable"},
      {"Info", MpegFrameWithVbrHeader("Info", -1), "Constant"},
      {"Xing, LAME VBR", MpegFrameWithVbrHeader("Xing", 4), "Variable"},
      {"Xing, LAME ABR", MpegFrameWithVbrHeader("Xing", 2), "Variable"},
      {"Xing, LAME CBR", MpegFrameWithVbrHeader("Xing", 1), "Constant"},
      {"Info, LAME two-pass ABR", MpegFrameWithVbrHeader("Info", 9), "Variable"},
      {"Xing, LAME method unknown", MpegFrameWithVbrHeader("Xing", 0), "Variable"},
      {"Info, another encoder's byte", MpegFrameWithVbrHeader("Info", 3, "Lavc60.31"), "Constant"},
      {"no header", MpegFrameWithVbrHeader("none", -1), ""},
  };
  for (const Case& c : cases) {
    AudioParameters audio;
    ASSERT_TRUE(codec::ReadMpegAudioFrame(c.frame, audio)) << c.name;
    EXPECT_EQ(audio.channelLayout, "FL FR") << c.name;
    const auto header = codec::ParseMpegFrameHeader(c.frame);
    ASSERT_TRUE(header) << c.name;
    const auto vbr = codec::ParseMpegVbrHeader(c.frame, *header);
    const std::string mode = !vbr ? "" : vbr->Constant() ? "Constant" : "Variable";
    EXPECT_EQ(mode, c.mode) << c.name;
  }
  // Mono (mode 3): the centre.
  AudioParameters mono;
  ASSERT_TRUE(codec::ReadMpegAudioFrame(Bytes8().Be(0xFFFB90C0, 4).Zeros(413).data, mono));
  EXPECT_EQ(mono.channelLayout, "FC");
}

// What a coding's nature completes: PCM's constant rate and its rate from the sampling rate,
// channels and depth; AAC, Opus and Vorbis as variable; a mode or rate already told stands.
TEST(ChannelLayouts, CompletedByTheCodingsNature) {
  const std::vector<std::pair<std::vector<std::pair<const char*, const char*>>,
                              std::pair<const char*, const char*>>>
      cases = {
          {{{"Format", "PCM"}, {"SamplingRate", "48000"}, {"Channels", "2"}, {"BitDepth", "24"}},
           {"Constant", "2304000"}},
          {{{"Format", "PCM"}, {"SamplingRate", "48000"}, {"Channels", "2"}, {"BitRate", "1"}},
           {"Constant", "1"}},
          {{{"Format", "PCM"}, {"SamplingRate", "48000"}, {"Channels", "2"}}, {"Constant", ""}},
          {{{"Format", "PCM"}, {"SamplingRate", "0"}, {"Channels", "2"}, {"BitDepth", "16"}},
           {"Constant", ""}},
          {{{"Format", "AAC"}}, {"Variable", ""}},
          {{{"Format", "AAC"}, {"BitRateMode", "Constant"}}, {"Constant", ""}},
          {{{"Format", "Opus"}}, {"Variable", ""}},
          {{{"Format", "Vorbis"}}, {"Variable", ""}},
          {{{"Format", "MPEG Audio"}}, {"", ""}},
          {{{"Format", "FLAC"}, {"SamplingRate", "48000"}, {"Channels", "2"}, {"BitDepth", "16"}},
           {"", ""}},
      };
  for (const auto& [given, want] : cases) {
    AudioFields audio;
    for (const auto& [name, value] : given) audio.Set(AudioField::Unchecked(name), value);
    codec::CompleteAudioFields(audio);
    const auto field = [&](const char* name) {
      const std::string* value = audio.Find(AudioField::Unchecked(name));
      return value == nullptr ? std::string() : *value;
    };
    EXPECT_EQ(field("BitRateMode"), want.first) << given.front().second;
    EXPECT_EQ(field("BitRate"), want.second) << given.front().second;
  }
}

}  // namespace
}  // namespace vxa::test
