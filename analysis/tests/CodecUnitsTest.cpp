// The codec units on hand-built bytes: configurations the fixture encoders cannot make (HE-AAC,
// HE-AACv2, both ways of signalling them), parameter sets that break the standard's ranges, and
// truncations, which must leave the parameters untouched.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "codecs/Aac.h"
#include "codecs/Ac3.h"
#include "codecs/Av1.h"
#include "codecs/Avc.h"
#include "codecs/CodecFields.h"
#include "codecs/Dts.h"
#include "codecs/ElementaryStream.h"
#include "codecs/NalUnits.h"
#include "codecs/StartCodes.h"

namespace vxa::codec {
namespace {

using ByteList = std::vector<std::uint8_t>;

// Writes bit fields and Exp-Golomb codes most significant bit first, for parameter sets.
class BitWriter {
 public:
  void Bits(unsigned count, std::uint32_t value) {
    for (unsigned i = count; i-- > 0;) Push((value >> i) & 1u);
  }
  void Ue(std::uint32_t value) {
    const std::uint64_t code = std::uint64_t{value} + 1;
    unsigned length = 0;
    while ((code >> length) > 1) ++length;
    Bits(length, 0);
    for (unsigned i = length + 1; i-- > 0;) Push(static_cast<unsigned>((code >> i) & 1u));
  }
  ByteList Done() {
    Push(1);  // rbsp_stop_one_bit
    while (bit_ != 0) Push(0);
    return bytes_;
  }

 private:
  void Push(unsigned value) {
    if (bit_ == 0) bytes_.push_back(0);
    bytes_.back() |= static_cast<std::uint8_t>(value << (7 - bit_));
    bit_ = (bit_ + 1) % 8;
  }
  ByteList bytes_;
  unsigned bit_ = 0;
};

// A Baseline SPS of `widthMbs` x `heightMbs` macroblocks, with the POC type and crop given.
ByteList BaselineSps(std::uint32_t pocType, std::uint32_t widthMbs, std::uint32_t heightMbs,
                     std::uint32_t cropRight) {
  BitWriter bits;
  bits.Bits(8, 0x67);  // NAL header: sequence parameter set
  bits.Bits(8, 66);
  bits.Bits(8, 0);
  bits.Bits(8, 30);
  bits.Ue(0);  // seq_parameter_set_id
  bits.Ue(0);  // log2_max_frame_num_minus4
  bits.Ue(pocType);
  if (pocType == 0) bits.Ue(0);
  bits.Ue(1);  // max_num_ref_frames
  bits.Bits(1, 0);
  bits.Ue(widthMbs - 1);
  bits.Ue(heightMbs - 1);
  bits.Bits(1, 1);  // frame_mbs_only_flag
  bits.Bits(1, 1);  // direct_8x8_inference_flag
  bits.Bits(1, cropRight != 0);
  if (cropRight != 0) {
    bits.Ue(0);
    bits.Ue(cropRight);
    bits.Ue(0);
    bits.Ue(0);
  }
  bits.Bits(1, 0);  // no VUI
  return bits.Done();
}

// A High profile SPS of 320x240 whose first scaling list has one delta_scale, `delta` (-8 ends
// the list there, as the standard's default value 8 plus -8 is 0).
ByteList HighSpsWithScalingDelta(std::int64_t delta) {
  BitWriter bits;
  bits.Bits(8, 0x67);
  bits.Bits(8, 100);
  bits.Bits(8, 0);
  bits.Bits(8, 30);
  bits.Ue(0);       // seq_parameter_set_id
  bits.Ue(1);       // chroma_format_idc 4:2:0
  bits.Ue(0);       // bit_depth_luma_minus8
  bits.Ue(0);       // bit_depth_chroma_minus8
  bits.Bits(1, 0);  // qpprime_y_zero_transform_bypass_flag
  bits.Bits(1, 1);  // seq_scaling_matrix_present_flag
  bits.Bits(1, 1);  // the first list is present
  bits.Ue(static_cast<std::uint32_t>(delta > 0 ? 2 * delta - 1 : -2 * delta));  // se(v)
  bits.Bits(7, 0);  // the other seven are not
  bits.Ue(0);       // log2_max_frame_num_minus4
  bits.Ue(2);       // pic_order_cnt_type
  bits.Ue(1);       // max_num_ref_frames
  bits.Bits(1, 0);
  bits.Ue(19);
  bits.Ue(14);
  bits.Bits(1, 1);  // frame_mbs_only_flag
  bits.Bits(1, 1);
  bits.Bits(1, 0);  // no cropping
  bits.Bits(1, 0);  // no VUI
  return bits.Done();
}

TEST(CodecUnits, AvcSpsWithEmulationPreventionCroppingTimingAndColour) {
  // x264's SPS of a 1920x1080 picture at 25 fps, BT.709 (coded 1088 lines, 8 cropped); its
  // 00 00 03 must be removed before the VUI reads.
  const ByteList sps = {0x67, 0x42, 0xC0, 0x28, 0xDA, 0x01, 0xE0, 0x08, 0x9F, 0x97,
                        0x01, 0x6A, 0x02, 0x02, 0x02, 0x80, 0x00, 0x00, 0x03, 0x00,
                        0x80, 0x00, 0x00, 0x19, 0x07, 0x8C, 0x19, 0x50};
  VideoParameters video;
  ASSERT_TRUE(ReadAvcSps(sps, video));
  EXPECT_EQ(video.profile, "Constrained Baseline@L4");
  EXPECT_EQ(video.width, 1920u);
  EXPECT_EQ(video.height, 1080u);
  EXPECT_EQ(video.chroma, "4:2:0");
  EXPECT_EQ(video.bitDepth, 8u);
  EXPECT_EQ(video.scan, ScanType::Progressive);
  EXPECT_DOUBLE_EQ(video.frameRate, 25.0);
  EXPECT_EQ(video.colour.primaries, 1);
  EXPECT_EQ(video.colour.matrix, 1);
  EXPECT_EQ(video.colour.fullRange, false);

  // The same bytes in an Annex B stream, after an access unit delimiter.
  ByteList stream = {0x00, 0x00, 0x00, 0x01, 0x09, 0xF0, 0x00, 0x00, 0x01};
  stream.insert(stream.end(), sps.begin(), sps.end());
  VideoFields fields;
  ASSERT_TRUE(ReportElementaryStream(StreamCodec::Avc, stream, fields));
  EXPECT_EQ(*fields.Find("Height"), "1080");
  EXPECT_EQ(*fields.Find("FrameRate"), "25.000");
  EXPECT_EQ(*fields.Find("ColorPrimaries"), "BT.709");
  EXPECT_EQ(*fields.Find("ColorRange"), "Limited");

  // Cut inside the VUI: the part before it stands, the timing is not guessed.
  VideoParameters cut;
  ASSERT_TRUE(ReadAvcSps(Bytes(sps).first(20), cut));
  EXPECT_EQ(cut.height, 1080u);
  EXPECT_EQ(cut.frameRate, 0.0);
}

ByteList First(ByteList bytes, std::size_t count) {
  bytes.resize(count);
  return bytes;
}

TEST(CodecUnits, AvcSpsOutOfRangeIsRejectedAndLeavesParametersAlone) {
  VideoParameters video;
  ASSERT_TRUE(ReadAvcSps(BaselineSps(0, 20, 15, 0), video));
  EXPECT_EQ(video.width, 320u);
  EXPECT_EQ(video.height, 240u);
  ASSERT_TRUE(ReadAvcSps(HighSpsWithScalingDelta(-8), video));
  EXPECT_EQ(video.profile, "High@L3");
  EXPECT_EQ(video.height, 240u);
  ASSERT_TRUE(ReadAvcSps(BaselineSps(2, 20, 15, 4), video));
  EXPECT_EQ(video.width, 312u);  // 4 crop units of 2 luma samples

  const VideoParameters before = video;
  struct Case {
    const char* what;
    ByteList nal;
  };
  const Case cases[] = {
      {"pic_order_cnt_type 3", BaselineSps(3, 20, 15, 0)},
      {"crop wider than the picture", BaselineSps(0, 2, 2, 16)},
      {"cut before the picture size", First(BaselineSps(0, 20, 15, 0), 6)},
      {"delta_scale 128", HighSpsWithScalingDelta(128)},
      {"delta_scale -129", HighSpsWithScalingDelta(-129)},
      {"delta_scale 2^31 - 1", HighSpsWithScalingDelta(2147483647)},
      {"not a sequence parameter set", {0x68, 0xCE, 0x38, 0x80}},
      {"empty", {}},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(ReadAvcSps(c.nal, video)) << c.what;
    EXPECT_EQ(video.width, before.width) << c.what;
    EXPECT_EQ(video.profile, before.profile) << c.what;
  }
}

struct AacCase {
  const char* what;
  ByteList config;
  const char* profile;
  std::uint32_t channels;
  const char* layout;
  std::uint32_t samplingRate;
};

using AacReader = bool (*)(Bytes, AudioParameters&);

// Each case read by `read`: its profile, channels, speakers and output rate.
template <std::size_t N>
void ExpectAacCases(AacReader read, const AacCase (&cases)[N]) {
  for (const AacCase& c : cases) {
    AudioParameters audio;
    ASSERT_TRUE(read(c.config, audio)) << c.what;
    EXPECT_EQ(audio.profile, c.profile) << c.what;
    EXPECT_EQ(audio.channels, c.channels) << c.what;
    EXPECT_EQ(audio.channelLayout, c.layout) << c.what;
    EXPECT_EQ(audio.samplingRate, c.samplingRate) << c.what;
  }
}

// Each input refused by `read`, which leaves the parameters as they were.
void ExpectRefused(AacReader read, const std::vector<ByteList>& inputs) {
  for (const ByteList& bytes : inputs) {
    AudioParameters untouched;
    untouched.channels = 7;
    EXPECT_FALSE(read(bytes, untouched));
    EXPECT_EQ(untouched.channels, 7u);
  }
}

TEST(CodecUnits, AudioSpecificConfigNamesTheObjectTypeAndTheOutputRate) {
  const AacCase cases[] = {
      {"LC, 44.1 kHz stereo", {0x12, 0x10}, "LC", 2, "FL FR", 44100},
      // Channel configurations 1, 6 and 12 at 48 kHz: mono, 5.1 and 7.1 (back and side pairs).
      {"LC, 48 kHz mono", {0x11, 0x88}, "LC", 1, "FC", 48000},
      {"LC, 48 kHz 5.1", {0x11, 0xB0}, "LC", 6, "FL FR FC LFE SL SR", 48000},
      {"LC, 48 kHz 7.1", {0x11, 0xE0}, "LC", 8, "FL FR FC LFE BL BR SL SR", 48000},
      // Object type 5 first, then the extension rate (48 kHz) and the core type (LC).
      {"explicit SBR", {0x2B, 0x11, 0x88, 0x00}, "HE-AAC", 2, "FL FR", 48000},
      // Object type 29 on a mono core: parametric stereo makes a stereo output.
      {"explicit PS", {0xEB, 0x09, 0x88, 0x00}, "HE-AACv2", 2, "FL FR", 48000},
      // An LC core at 24 kHz, then the 0x2B7 sync extension with SBR at 48 kHz and 0x548 PS.
      {"backward-compatible SBR and PS",
       {0x13, 0x10, 0x56, 0xE5, 0x9D, 0x48, 0x80},
       "HE-AACv2",
       2,
       "FL FR",
       48000},
      // The same with the extension cut off: an LC stream at its core rate.
      {"extension cut off", {0x13, 0x10}, "LC", 2, "FL FR", 24000},
  };
  ExpectAacCases(ReadAudioSpecificConfig, cases);
  ExpectRefused(ReadAudioSpecificConfig, {ByteList{0x12}});
}

// AAC in LOAS frames: the AudioSpecificConfig in the first frame's StreamMuxConfig that carries
// one, read to its end in audioMuxVersion 0 and to the length it states in version 1.
TEST(CodecUnits, LoasFramesCarryTheirConfigurationNowAndThen) {
  const AacCase cases[] = {
      {"LC, 44.1 kHz mono",
       {0x56, 0xE0, 0x06, 0x20, 0x00, 0x12, 0x08, 0x1F, 0xE0},
       "LC",
       1,
       "FC",
       44100},
      {"after a frame without it",
       {0x56, 0xE0, 0x02, 0x80, 0x00, 0x56, 0xE0, 0x06, 0x20, 0x00, 0x12, 0x08, 0x1F, 0xE0},
       "LC",
       1,
       "FC",
       44100},
      {"explicit SBR",
       {0x56, 0xE0, 0x07, 0x20, 0x00, 0x2B, 0x11, 0x88, 0x0F, 0xF0},
       "HE-AAC",
       2,
       "FL FR",
       48000},
      // Version 1: an LC core at 24 kHz and its 0x2B7 extension with SBR at 48 kHz, 37 bits.
      {"backward-compatible SBR in version 1",
       {0x56, 0xE0, 0x0B, 0x47, 0xFC, 0x00, 0x01, 0x28, 0x98, 0x82, 0xB7, 0x2C, 0xC7, 0xF8},
       "HE-AAC",
       2,
       "FL FR",
       48000},
  };
  ExpectAacCases(ReadLoasConfig, cases);
  ExpectRefused(ReadLoasConfig,
                {
                    {0x56, 0xE0, 0x02, 0x80, 0x00},        // no frame carries it
                    {0x56, 0xE0, 0x40, 0x80, 0x00},        // one without it, longer than the bytes
                    {0x56, 0xE0, 0x06, 0x20, 0x00, 0x12},  // cut in the configuration
                    {0x56, 0xE0, 0x06, 0x60, 0x00, 0x12, 0x08},  // audioMuxVersionA 1
                    {0xFF, 0xF1, 0x4C, 0x80, 0x01, 0x9F, 0xFC},  // ADTS, not LOAS
                    // A version 1 length past the end of the frame.
                    {0x56, 0xE0, 0x08, 0x47, 0xFC, 0x00, 0x00, 0xFF, 0x90, 0x40, 0xFF},
                });
}

// Two ADTS frames of 12 bytes, MPEG-4 LC at 48 kHz (index 3), of the channel configuration given.
ByteList AdtsFrames(std::uint8_t configuration) {
  const std::uint8_t third = static_cast<std::uint8_t>(0x4C | (configuration >> 2));
  const std::uint8_t fourth = static_cast<std::uint8_t>((configuration & 3) << 6);
  return {0xFF, 0xF1, third, fourth, 0x01,  0x9F,   0xFC, 0,    0,   0,
          0,    0,    0xFF,  0xF1,   third, fourth, 0x01, 0x9F, 0xFC};
}

TEST(CodecUnits, AudioFrameHeaders) {
  // ADTS: MPEG-4 LC, 48 kHz (index 3), two channels, a 12-byte frame, then the next header.
  const ByteList adts = {0xFF, 0xF1, 0x4C, 0x80, 0x01, 0x9F, 0xFC, 0,    0,   0,
                         0,    0,    0xFF, 0xF1, 0x4C, 0x80, 0x01, 0x9F, 0xFC};
  ASSERT_EQ(AdtsFrames(2), adts);
  // AC-3: 48 kHz, 192 kbit/s, 3/2 with LFE.
  const ByteList ac3 = {0x0B, 0x77, 0x00, 0x00, 0x14, 0x40, 0xE1, 0x00};
  struct Case {
    StreamCodec codec;
    ByteList bytes;
    const char* channels;
    const char* layout;
    const char* rate;
    const char* bitRate;
  };
  const Case cases[] = {
      {StreamCodec::AacAdts, adts, "2", "FL FR", "48000", ""},
      {StreamCodec::AacAdts, AdtsFrames(1), "1", "FC", "48000", ""},
      {StreamCodec::AacAdts, AdtsFrames(6), "6", "FL FR FC LFE SL SR", "48000", ""},
      {StreamCodec::Ac3, ac3, "6", "FL FR FC LFE SL SR", "48000", "192000"},
  };
  for (const Case& c : cases) {
    AudioFields fields;
    ASSERT_TRUE(ReportElementaryStream(c.codec, c.bytes, fields));
    const auto field = [&](const char* name) {
      const std::string* value = fields.Find(AudioField::Unchecked(name));
      return value == nullptr ? std::string() : *value;
    };
    EXPECT_EQ(field("Channels"), c.channels);
    EXPECT_EQ(field("ChannelLayout"), c.layout);
    EXPECT_EQ(field("SamplingRate"), c.rate);
    EXPECT_EQ(field("BitRate"), c.bitRate);
  }
  // A sync word inside the data is believed only with a second frame where the first ends.
  ByteList shifted = {0x00, 0x12};
  shifted.insert(shifted.end(), ac3.begin(), ac3.end());
  AudioParameters audio;
  EXPECT_FALSE(ReadAc3Frame(shifted, audio));
  EXPECT_FALSE(ReadDtsFrame(ByteList{0x7F, 0xFE, 0x80, 0x01}, audio));
}

// E-AC-3 sync frame header: stream type, substream, 16-bit words less one, 48 kHz, 2/0.
ByteList Eac3Header(std::uint32_t streamType, std::uint32_t substream, std::uint32_t blocksCode) {
  BitWriter bits;
  bits.Bits(16, 0x0B77);
  bits.Bits(2, streamType);
  bits.Bits(3, substream);
  bits.Bits(11, 191);  // 384 bytes
  bits.Bits(2, 0);
  bits.Bits(2, blocksCode);
  bits.Bits(3, 2);
  bits.Bits(1, 0);
  bits.Bits(5, 16);  // bsid
  return bits.Done();
}

// A DTS core frame of 1024 bytes and 16 blocks of 32 samples at 48 kHz, 768 kbit/s, of channel
// arrangement `arrangement` (2: stereo) and LFE code `lfe`; with `extension`, a DTS-HD extension
// substream header of that many bytes after it.
ByteList DtsFrame(std::uint32_t extension, std::uint32_t arrangement = 2, std::uint32_t lfe = 0) {
  BitWriter bits;
  bits.Bits(32, 0x7FFE8001);
  bits.Bits(1, 1);
  bits.Bits(5, 31);
  bits.Bits(1, 0);
  bits.Bits(7, 15);
  bits.Bits(14, 1023);
  bits.Bits(6, arrangement);
  bits.Bits(4, 13);
  bits.Bits(5, 15);
  bits.Bits(10, 0);  // down-mix to extension flags
  bits.Bits(2, lfe);
  ByteList frame = bits.Done();
  frame.resize(1024);
  if (extension == 0) return frame;
  BitWriter ext;
  ext.Bits(32, 0x64582025);
  ext.Bits(8, 0);
  ext.Bits(2, 0);
  ext.Bits(1, 0);  // short header and size fields
  ext.Bits(8, 15);
  ext.Bits(16, extension - 1);
  const ByteList header = ext.Done();
  frame.insert(frame.end(), header.begin(), header.end());
  return frame;
}

// DTS channel arrangements and the LFE flag: the channels and their speakers, in WAVE's order
// with the LFE after the fronts; arrangements of speakers that WAVE does not name get no layout.
TEST(CodecUnits, DtsChannelLayouts) {
  struct Case {
    std::uint32_t arrangement;
    std::uint32_t lfe;  // 1 and 2: an LFE channel (128 and 64 interpolation), 0: none
    std::uint32_t channels;
    const char* layout;
  };
  const Case cases[] = {
      {0, 0, 1, "FC"},
      {2, 0, 2, "FL FR"},
      {4, 0, 2, "FL FR"},
      {5, 0, 3, "FL FR FC"},
      {6, 2, 4, "FL FR LFE BC"},
      {8, 0, 4, "FL FR SL SR"},
      {9, 1, 6, "FL FR FC LFE SL SR"},
      {10, 0, 6, "FL FR FLC FRC SL SR"},
      {11, 0, 6, ""},
      {13, 1, 8, "FL FR FC LFE FLC FRC SL SR"},
      {15, 0, 8, "FL FR FC FLC FRC BC SL SR"},
  };
  for (const Case& c : cases) {
    AudioParameters audio;
    ASSERT_TRUE(ReadDtsFrame(DtsFrame(0, c.arrangement, c.lfe), audio)) << c.arrangement;
    EXPECT_EQ(audio.channels, c.channels) << c.arrangement;
    EXPECT_EQ(audio.channelLayout, c.layout) << c.arrangement;
    EXPECT_EQ(audio.bitRate, 768000u) << c.arrangement;
  }
}

// The frame headers a raw stream is walked by: each frame's size (an E-AC-3 dependent substream
// and a DTS-HD extension included), the samples it adds and whether the rate is constant.
TEST(CodecUnits, AudioSyncFrameSizes) {
  const ByteList adts = {0xFF, 0xF1, 0x4C, 0x80, 0x01, 0x9F, 0xFC};  // fullness 0x7FF: variable
  const ByteList ac3 = {0x0B, 0x77, 0x00, 0x00, 0x14, 0x40, 0xE1, 0x00};
  struct Case {
    const char* what;
    StreamCodec codec;
    ByteList bytes;
    std::size_t size;
    std::uint32_t samples;
    bool constant;
  };
  const Case cases[] = {
      {"ADTS", StreamCodec::AacAdts, adts, 12, 1024, false},
      {"AC-3 192 kbit/s", StreamCodec::Ac3, ac3, 768, 1536, true},
      {"E-AC-3 independent", StreamCodec::Ac3, Eac3Header(0, 0, 3), 384, 1536, true},
      {"E-AC-3 two blocks", StreamCodec::Ac3, Eac3Header(0, 0, 1), 384, 512, true},
      {"E-AC-3 dependent", StreamCodec::Ac3, Eac3Header(1, 0, 3), 384, 0, true},
      {"E-AC-3 second programme", StreamCodec::Ac3, Eac3Header(0, 1, 3), 384, 0, true},
      {"DTS core", StreamCodec::Dts, DtsFrame(0), 1024, 512, true},
      {"DTS core and extension", StreamCodec::Dts, DtsFrame(2000), 3024, 512, true},
  };
  for (const Case& c : cases) {
    AudioFrame frame;
    ASSERT_TRUE(ReadAudioFrame(c.codec, c.bytes, frame)) << c.what;
    EXPECT_EQ(frame.size, c.size) << c.what;
    EXPECT_EQ(frame.samples, c.samples) << c.what;
    EXPECT_EQ(frame.samplingRate, 48000u) << c.what;
    EXPECT_EQ(frame.constantRate, c.constant) << c.what;
  }
  AudioFrame frame;
  EXPECT_FALSE(ReadAudioFrame(StreamCodec::Avc, adts, frame));
  EXPECT_FALSE(ReadAudioFrame(StreamCodec::Dts, ByteList(ac3.begin(), ac3.end()), frame));
  EXPECT_FALSE(ReadAudioFrame(StreamCodec::AacAdts, ByteList(adts.begin(), adts.end() - 1), frame));
}

// AV1 OBUs as an encoder writes a first temporal unit: a sequence header of 128x72 Main 10-bit,
// then a content light level (1000, 400) and a mastering display (Display P3, 0.0001 to 1000
// cd/m2), each a metadata OBU with its size field and trailing bits.
const ByteList kAv1SequenceHeader = {0x0A, 0x0D, 0x00, 0x00, 0x00, 0x03, 0x37, 0xF8,
                                     0xE0, 0x17, 0xC2, 0x84, 0x88, 0x04, 0x82};
const ByteList kAv1ContentLight = {0x2A, 0x06, 0x01, 0x03, 0xE8, 0x01, 0x90, 0x80};
const ByteList kAv1MasteringDisplay = {0x2A, 0x1A, 0x02, 0xAE, 0x14, 0x51, 0xEC, 0x43, 0xD7, 0xB0,
                                       0xA4, 0x26, 0x66, 0x0F, 0x5C, 0x50, 0x0D, 0x54, 0x39, 0x00,
                                       0x03, 0xE8, 0x00, 0x00, 0x00, 0x00, 0x02, 0x80};
const ByteList kAv1TemporalDelimiter = {0x12, 0x00};

ByteList Joined(std::initializer_list<ByteList> parts) {
  ByteList bytes;
  for (const ByteList& part : parts) bytes.insert(bytes.end(), part.begin(), part.end());
  return bytes;
}

// The OBU walk of a temporal unit: metadata on either side of the sequence header, read up to
// the next unit's temporal delimiter; an OBU cut by the end of the data, a size past it (the
// largest leb128 value too) or an unreadable header ends the walk with what came before it.
TEST(CodecUnits, Av1ObuWalkReadsTheHdrMetadataOfTheFirstTemporalUnit) {
  const ByteList& seq = kAv1SequenceHeader;
  const ByteList& cll = kAv1ContentLight;
  const ByteList& mdcv = kAv1MasteringDisplay;
  const ByteList& td = kAv1TemporalDelimiter;
  const ByteList cutMdcv(mdcv.begin(), mdcv.begin() + 10);
  // ITU-T T.35 metadata (type 4) whose bytes would read as a light level.
  const ByteList t35 = {0x2A, 0x06, 0x04, 0x03, 0xE8, 0x01, 0x90, 0x80};
  const ByteList shortCll = {0x2A, 0x03, 0x01, 0x03, 0xE8};
  const ByteList extendedCll = {0x2E, 0x08, 0x06, 0x01, 0x03, 0xE8, 0x01, 0x90, 0x80};
  const ByteList unsizedCll = {0x28, 0x01, 0x03, 0xE8, 0x01, 0x90, 0x80};
  const ByteList forbiddenCll = {0xAA, 0x06, 0x01, 0x03, 0xE8, 0x01, 0x90, 0x80};
  const ByteList paddingPastEnd = {0x7A, 0x7F};                       // 127 bytes
  const ByteList largestSize = {0x7A, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F};  // 2^32 - 1 bytes
  const ByteList longLeb128 = {0x7A, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01};
  const ByteList cutLeb128 = {0x2A, 0x80};
  struct Case {
    const char* what;
    ByteList obus;
    bool sequence;
    bool light;
    bool mastering;
  };
  const Case cases[] = {
      {"after the sequence header", Joined({td, seq, cll, mdcv}), true, true, true},
      {"before the sequence header", Joined({mdcv, cll, seq}), true, true, true},
      {"no sequence header", Joined({cll, mdcv}), false, true, true},
      {"in the next temporal unit", Joined({td, seq, td, cll, mdcv}), true, false, false},
      {"a cut OBU", Joined({seq, cll, cutMdcv}), true, true, false},
      {"a size past the end", Joined({seq, paddingPastEnd, cll}), true, false, false},
      {"the largest size", Joined({cll, largestSize, mdcv}), false, true, false},
      {"a leb128 of more than 8 bytes", Joined({seq, longLeb128, cll}), true, false, false},
      {"a leb128 cut", Joined({seq, cll, cutLeb128}), true, true, false},
      {"an unknown metadata type", Joined({seq, t35, mdcv}), true, false, true},
      {"a payload too short", Joined({seq, shortCll, mdcv}), true, false, true},
      {"an extension header", Joined({seq, extendedCll}), true, true, false},
      {"no size field", Joined({seq, unsizedCll}), true, true, false},
      {"the forbidden bit", Joined({seq, forbiddenCll, mdcv}), true, false, false},
  };
  for (const Case& c : cases) {
    VideoParameters video;
    EXPECT_EQ(ReadAv1Obus(c.obus, video), c.sequence) << c.what;
    EXPECT_EQ(video.width, c.sequence ? 128u : 0u) << c.what;
    EXPECT_EQ(video.light.present, c.light) << c.what;
    EXPECT_EQ(video.mastering.present, c.mastering) << c.what;
    VideoParameters metadata;
    EXPECT_EQ(ReadAv1HdrMetadata(c.obus, metadata), c.light || c.mastering) << c.what;
    EXPECT_EQ(metadata.width, 0u) << c.what;
    EXPECT_EQ(metadata.light.present, c.light) << c.what;
    EXPECT_EQ(metadata.mastering.present, c.mastering) << c.what;
  }
}

// AV1's mastering display, red first in 0.16 and luminances in 24.8 and 18.14, held as the SEI's
// green, blue, red in 0.00002 and 0.0001 cd/m2; in av1C's configuration OBUs as in a sample. A
// value found before stands.
TEST(CodecUnits, Av1HdrMetadataValues) {
  const ByteList record = Joined(
      {{0x81, 0x00, 0x4C, 0x00}, kAv1SequenceHeader, kAv1MasteringDisplay, kAv1ContentLight});
  VideoParameters video;
  ASSERT_TRUE(ReadAv1Configuration(record, video));
  EXPECT_EQ(video.bitDepth, 10u);
  ASSERT_TRUE(video.mastering.present);
  const MasteringDisplay& mastering = video.mastering;
  EXPECT_EQ(mastering.primaryX[0], 13250);
  EXPECT_EQ(mastering.primaryY[0], 34500);
  EXPECT_EQ(mastering.primaryX[1], 7500);
  EXPECT_EQ(mastering.primaryY[1], 3000);
  EXPECT_EQ(mastering.primaryX[2], 34000);
  EXPECT_EQ(mastering.primaryY[2], 16000);
  EXPECT_EQ(mastering.whiteX, 15635);
  EXPECT_EQ(mastering.whiteY, 16450);
  EXPECT_EQ(mastering.maxLuminance, 10000000u);
  EXPECT_EQ(mastering.minLuminance, 1u);  // 2 / 16384 cd/m2
  ASSERT_TRUE(video.light.present);
  EXPECT_EQ(video.light.maxCll, 1000);
  EXPECT_EQ(video.light.maxFall, 400);

  VideoParameters held;
  held.light = {true, 4000, 1000};
  EXPECT_TRUE(ReadAv1HdrMetadata(Joined({kAv1ContentLight, kAv1MasteringDisplay}), held));
  EXPECT_EQ(held.light.maxCll, 4000);
  EXPECT_EQ(held.light.maxFall, 1000);
  EXPECT_TRUE(held.mastering.present);
  EXPECT_FALSE(ReadAv1HdrMetadata(kAv1ContentLight, held));
}

// Annex B splitting: three- and four-byte start codes, bytes before the first one, and the zeros
// that end a unit (a start code's first byte, trailing_zero_8bits, a zero-filled end of stream)
// left out of it; a 01 after a single zero is no start code.
TEST(CodecUnits, AnnexBStreamSplitsIntoItsUnits) {
  const struct {
    const char* what;
    ByteList stream;
    std::vector<ByteList> units;
  } cases[] = {
      {"three- and four-byte start codes",
       {0, 0, 1, 0x67, 0x42, 0, 0, 0, 1, 0x68, 0xCE, 0, 0, 1, 0x65, 0x88},
       {{0x67, 0x42}, {0x68, 0xCE}, {0x65, 0x88}}},
      {"junk before the first start code, a lone 00 01 inside a unit",
       {0xAB, 0, 0, 1, 0x06, 0, 1, 0x80},
       {{0x06, 0, 1, 0x80}}},
      {"trailing zeros before the next start code and at the end",
       {0, 0, 1, 0x67, 0x80, 0, 0, 0, 0, 0, 1, 0x68, 0x80, 0, 0, 0},
       {{0x67, 0x80}, {0x68, 0x80}}},
      {"a stream that ends in a long run of zeros",
       [] {
         ByteList bytes = {0, 0, 1, 0x67, 0x80, 0x01};
         bytes.resize(bytes.size() + 1000, 0);
         return bytes;
       }(),
       {{0x67, 0x80, 0x01}}},
      {"no start code", {0, 1, 0x67, 0, 0}, {}},
      {"a start code and nothing after it", {0x67, 0, 0, 1}, {}},
  };
  for (const auto& c : cases) {
    std::vector<ByteList> units;
    ForEachAnnexBNal(Bytes(c.stream),
                     [&](Bytes nal) { units.emplace_back(nal.begin(), nal.end()); });
    EXPECT_EQ(units, c.units) << c.what;
  }
}

// Splitting up to a unit: the units before it visited whole, it and the ones after it never, and
// the test shown each unit's first two bytes, one for a unit cut to a byte by the end.
TEST(CodecUnits, AnnexBSplittingStopsBeforeTheUnitAsked) {
  const ByteList stream = {0, 0, 1, 0x67, 0x42, 0, 0, 1, 0x06, 0x05, 0x80,
                           0, 0, 1, 0x65, 0x88, 0, 0, 1, 0x06, 0x04};
  std::vector<ByteList> heads;
  std::vector<ByteList> units;
  ForEachAnnexBNalUntil(
      Bytes(stream),
      [&](Bytes head) {
        heads.emplace_back(head.begin(), head.end());
        return (head[0] & 0x1F) == 5;
      },
      [&](Bytes nal) { units.emplace_back(nal.begin(), nal.end()); });
  EXPECT_EQ(units, (std::vector<ByteList>{{0x67, 0x42}, {0x06, 0x05, 0x80}}));
  EXPECT_EQ(heads, (std::vector<ByteList>{{0x67, 0x42}, {0x06, 0x05}, {0x65, 0x88}}));

  const ByteList cut = {0, 0, 1, 0x67, 0x42, 0, 0, 1, 0x65};
  heads.clear();
  ForEachAnnexBNalUntil(
      Bytes(cut),
      [&](Bytes head) {
        heads.emplace_back(head.begin(), head.end());
        return false;
      },
      [](Bytes) {});
  EXPECT_EQ(heads, (std::vector<ByteList>{{0x67, 0x42}, {0x65}}));
}

TEST(CodecUnits, ColourNames) {
  EXPECT_EQ(ColourPrimariesName(9), "BT.2020");
  EXPECT_EQ(TransferName(16), "PQ");
  EXPECT_EQ(TransferName(18), "HLG");
  EXPECT_EQ(MatrixName(9), "BT.2020 non-constant");
  EXPECT_EQ(ColourPrimariesName(2), "");  // unspecified
  EXPECT_EQ(MatrixName(200), "");         // reserved
}

// The one start code search: a prefix anywhere, a whole start code only with its code byte.
TEST(CodecUnits, StartCodeSearch) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    std::size_t from, prefix, whole;
  };
  const std::vector<Case> cases = {
      {{0x00, 0x00, 0x01, 0xB3}, 0, 0, 0},
      {{0x47, 0x00, 0x00, 0x01}, 0, 1, 4},  // no code byte after the last prefix
      {{0x00, 0x00, 0x00, 0x01, 0xB3}, 0, 1, 1},
      {{0x00, 0x00, 0x01, 0xB3, 0x00, 0x00, 0x01, 0xB5}, 1, 4, 4},
      {{0x00, 0x00, 0x01, 0xB3}, 4, 4, 4},
      {{0x00, 0x01, 0x00, 0x01}, 0, 4, 4},
      {{}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bytes.size() << " bytes from " << c.from);
    EXPECT_EQ(NextStartCodePrefix(c.bytes, c.from), c.prefix);
    EXPECT_EQ(NextStartCode(c.bytes, c.from), c.whole);
  }
}

}  // namespace
}  // namespace vxa::codec
