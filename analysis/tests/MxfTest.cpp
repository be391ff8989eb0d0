// MXF: golden tables of every stream of every fixture (tests/fixtures/mxf/make-mxf.sh),
// cross-checked with ffprobe -show_format -show_streams (sizes, rates, channels, durations, time
// codes, field order) and exiftool (descriptor fields: stored and display sizes, quantisation,
// identification). Width and Height are the display rectangle (VC-3 stores 1088 lines of which
// 1080 are shown, as ffprobe's decoder reports) or, for MPEG video and AVC, the coded picture of
// the first frame (D-10 codes 608 lines, 576 shown).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ContainerGolden.h"
#include "core/Source.h"
#include "formats/Analyser.h"
#include "formats/mxf/MxfLabels.h"

namespace vxa::test {
namespace {

FieldMap General(const std::string& profile, const std::string& duration,
                 const std::string& overallBitRate, const std::string& encoder,
                 const std::string& timecode) {
  FieldMap fields = {{"Format", "MXF"},
                     {"FormatVersion", "1.3"},
                     {"FormatProfile", profile},
                     {"Duration", duration},
                     {"OverallBitRate", overallBitRate},
                     {"Encoder", encoder},
                     {"WritingApplication", encoder},
                     {"TimeCodeFirstFrame", timecode}};
  return With(fields, {});
}

const std::string kOp1a = "FFmpeg OP1a Muxer 0.0.0";
const std::string kOpAtom = "FFmpeg OPAtom Muxer 0.0.0";

// ffmpeg's MPEG-2 at 720x576, 16:9, three frames (ffprobe: Main, progressive).
const FieldMap kMpeg2Pal = {{"ID", "2"},
                            {"Format", "MPEG Video"},
                            {"CodecID", "060e2b34.04010103.04010202.01011100"},
                            {"FormatProfile", "Main@Main"},
                            {"Width", "720"},
                            {"Height", "576"},
                            {"DisplayAspectRatio", "1.778"},
                            {"FrameRate", "25.000"},
                            {"Duration", "120"},
                            {"BitDepth", "8"},
                            {"ScanType", "Progressive"},
                            {"ChromaSubsampling", "4:2:0"}};
// Stereo 16-bit PCM, AES3 frame-wrapped (ffprobe: pcm_s16le, 48 kHz).
const FieldMap kPcmStereo = {
    {"BitRateMode", "Constant"}, {"ID", "3"},        {"Format", "PCM"},      {"Channels", "2"},
    {"SamplingRate", "48000"},   {"BitDepth", "16"}, {"BitRate", "1536000"}, {"MuxingMode", "AES3"},
    {"Duration", "120"}};
// 352x288 MPEG-2 written to a pipe and its seekable twin (ffprobe: 11:9, two frames).
const FieldMap kMpeg2Cif = With(
    kMpeg2Pal,
    {{"Width", "352"}, {"Height", "288"}, {"DisplayAspectRatio", "1.222"}, {"Duration", "80"}});

const std::vector<GoldenFile>& Files() {
  static const std::vector<GoldenFile> files = {
      {"mxf/op1a-mpeg2-pcm.mxf",
       {{Kind::General, General("OP-1a", "120", "2768600", kOp1a, "10:00:00:00")},
        {Kind::Video, kMpeg2Pal},
        {Kind::Audio, kPcmStereo}}},
      // Drop-frame time code at 29.97; 3 frames are 100.1 ms.
      {"mxf/opatom-mpeg2-ntsc.mxf",
       {{Kind::General, General("OP-Atom", "100", "1028560", kOpAtom, "01:00:00;02")},
        {Kind::Video, With(kMpeg2Pal, {{"Height", "480"},
                                       {"DisplayAspectRatio", "1.333"},
                                       {"FrameRate", "29.970"},
                                       {"Duration", "100"}})}}},
      // A wave descriptor, not AES3 (exiftool: 24 bits a sample).
      {"mxf/opatom-pcm24.mxf",
       {{Kind::General, General("OP-Atom", "80", "1848900", kOpAtom, "00:00:00:00")},
        {Kind::Audio,
         {{"BitRateMode", "Constant"},
          {"ID", "2"},
          {"Format", "PCM"},
          {"Channels", "1"},
          {"SamplingRate", "48000"},
          {"BitDepth", "24"},
          {"BitRate", "1152000"},
          {"Duration", "80"}}}}},
      // The profile from the first frame's sequence parameter set.
      {"mxf/avc.mxf",
       {{Kind::General, General("OP-1a", "120", "686467", kOp1a, "00:00:00:00")},
        {Kind::Video,
         {{"ID", "2"},
          {"Format", "AVC"},
          {"CodecID", "060e2b34.0401010a.04010202.01311101"},
          {"FormatProfile", "Constrained Baseline@L1.3"},
          {"Width", "320"},
          {"Height", "240"},
          {"DisplayAspectRatio", "1.333"},
          {"FrameRate", "25.000"},
          {"Duration", "120"},
          {"BitDepth", "8"},
          {"ScanType", "Progressive"},
          {"ChromaSubsampling", "4:2:0"}}}}},
      // The profile from the coding label (ffprobe: HQ, 10 bits, 4:2:2).
      {"mxf/prores.mxf",
       {{Kind::General, General("OP-1a", "125", "724544", kOp1a, "00:00:00:00")},
        {Kind::Video,
         {{"ID", "2"},
          {"Format", "ProRes"},
          {"CodecID", "060e2b34.0401010d.04010202.03060400"},
          {"FormatProfile", "422 HQ"},
          {"Width", "320"},
          {"Height", "240"},
          {"DisplayAspectRatio", "1.333"},
          {"FrameRate", "24.000"},
          {"Duration", "125"},
          {"BitDepth", "10"},
          {"ScanType", "Progressive"},
          {"ChromaSubsampling", "4:2:2"}}}}},
      {"mxf/jpeg2000.mxf",
       {{Kind::General, General("OP-1a", "80", "876100", kOp1a, "00:00:00:00")},
        {Kind::Video,
         {{"ID", "2"},
          {"Format", "JPEG 2000"},
          {"CodecID", "060e2b34.04010107.04010202.03010100"},
          {"Width", "256"},
          {"Height", "144"},
          {"DisplayAspectRatio", "1.778"},
          {"FrameRate", "25.000"},
          {"Duration", "80"},
          {"BitDepth", "8"},
          {"ScanType", "Progressive"},
          {"ChromaSubsampling", "4:4:4"}}}}},
      // D-10: two fields of 304 lines, MPEG-2 4:2:2 I-frames of 608 coded lines at 30 Mbit/s,
      // top field first (ffprobe: tt); the sound in the AES3 element.
      {"mxf/d10-cut.mxf",
       {{Kind::General, General("OP-1a", "40", "4714400", kOp1a, "00:00:00:00")},
        {Kind::Video,
         {{"ID", "2"},
          {"Format", "MPEG Video"},
          {"CodecID", "060e2b34.04010101.04010202.01020105"},
          {"FormatProfile", "4:2:2@Main"},
          {"Width", "720"},
          {"Height", "608"},
          {"DisplayAspectRatio", "1.184"},
          {"FrameRate", "25.000"},
          {"Duration", "40"},
          {"BitRate", "30000000"},
          {"BitDepth", "8"},
          {"ScanType", "Interlaced"},
          {"ScanOrder", "TFF"},
          {"ChromaSubsampling", "4:2:2"}}},
        {Kind::Audio, With(kPcmStereo, {{"BitRateMode", "Constant"}, {"Duration", "40"}})}}},
      // DV: bottom field first (ffprobe: bb).
      {"mxf/dv-cut.mxf",
       {{Kind::General, General("OP-1a", "40", "4509600", kOp1a, "00:00:00:00")},
        {Kind::Video,
         {{"ID", "2"},
          {"Format", "DV"},
          {"CodecID", "060e2b34.04010101.04010202.02010200"},
          {"Width", "720"},
          {"Height", "576"},
          {"DisplayAspectRatio", "1.333"},
          {"FrameRate", "25.000"},
          {"Duration", "40"},
          {"BitDepth", "8"},
          {"ScanType", "Interlaced"},
          {"ScanOrder", "BFF"},
          {"ChromaSubsampling", "4:2:0"}}}}},
      {"mxf/vc3-cut.mxf",
       {{Kind::General, General("OP-1a", "40", "4509600", kOp1a, "00:00:00:00")},
        {Kind::Video,
         {{"ID", "2"},
          {"Format", "VC-3"},
          {"CodecID", "060e2b34.0401010a.04010202.71130000"},
          {"Width", "1920"},
          {"Height", "1080"},
          {"DisplayAspectRatio", "1.778"},
          {"FrameRate", "25.000"},
          {"Duration", "40"},
          {"BitDepth", "8"},
          {"ScanType", "Progressive"},
          {"ChromaSubsampling", "4:2:2"}}}}},
      // Open and incomplete header, no metadata in the footer: no durations (ffprobe: N/A).
      {"mxf/streamed.mxf",
       {{Kind::General, General("OP-1a", "", "", kOp1a, "00:00:00:00")},
        {Kind::Video, With(kMpeg2Cif, {{"Duration", ""}})}}},
      // The same with the final metadata in the footer, which the random index pack points to.
      {"mxf/open-footer.mxf",
       {{Kind::General, General("OP-1a", "80", "1399600", kOp1a, "00:00:00:00")},
        {Kind::Video, kMpeg2Cif}}},

      // Bad input: each gives what can be read, without a crash or a hang.
      // Cut inside the video descriptor: the tracks without their descriptors.
      {"mxf/bad-truncated-klv.mxf",
       {{Kind::General, General("OP-1a", "120", "346400", kOp1a, "10:00:00:00")},
        {Kind::Video, {{"ID", "2"}, {"FrameRate", "25.000"}, {"Duration", "120"}}},
        {Kind::Audio, {{"ID", "3"}, {"Duration", "120"}}}}},
      // The sound descriptor's length runs past the file: the sets before it stand, and the
      // essence is still found where the header byte count ends.
      {"mxf/bad-length-past-end.mxf",
       {{Kind::General, General("OP-1a", "120", "547467", kOp1a, "10:00:00:00")},
        {Kind::Video, kMpeg2Pal},
        {Kind::Audio, {{"ID", "3"}, {"Duration", "120"}}}}},
      // The identification made into zero-length KLVs: walked over, the rest read.
      {"mxf/bad-zero-length-keys.mxf",
       {{Kind::General, With(General("OP-1a", "120", "547467", kOp1a, "10:00:00:00"),
                             {{"Encoder", ""}, {"WritingApplication", ""}})},
        {Kind::Video, kMpeg2Pal},
        {Kind::Audio, kPcmStereo}}},
      // Every sequence lists itself, the multiple descriptor itself: no clip, no descriptor.
      {"mxf/bad-reference-loop.mxf",
       {{Kind::General, General("OP-1a", "120", "547467", kOp1a, "")},
        {Kind::Video, {{"ID", "2"}, {"FrameRate", "25.000"}, {"Duration", "120"}}},
        {Kind::Audio, {{"ID", "3"}, {"Duration", "120"}}}}},
      // A primer pack claiming 2^32-1 entries holds what its bytes hold.
      {"mxf/bad-primer-count.mxf",
       {{Kind::General, General("OP-1a", "120", "547467", kOp1a, "10:00:00:00")},
        {Kind::Video, kMpeg2Pal},
        {Kind::Audio, kPcmStereo}}},
      // An open header whose footer offsets lie outside the file: its own metadata stands.
      {"mxf/bad-rip-outside.mxf",
       {{Kind::General, General("OP-1a", "120", "550467", kOp1a, "10:00:00:00")},
        {Kind::Video, kMpeg2Pal},
        {Kind::Audio, kPcmStereo}}},
  };
  return files;
}

class MxfFixture : public testing::TestWithParam<GoldenFile> {};

TEST_P(MxfFixture, ReportsTheGoldenFields) { ExpectGolden(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Mxf, MxfFixture, testing::ValuesIn(Files()), GoldenName);

// Cuts of a fixture at every length up to the end of its header metadata: each is still taken
// as MXF once the partition key is whole, and gives a subset of the whole file's fields.
TEST(MxfBadInput, EveryCutOfTheHeaderReadsSafely) {
  const std::string whole = ReadFixture("mxf/op1a-mpeg2-pcm.mxf");
  ASSERT_GT(whole.size(), 8192u);
  for (std::size_t size = 0; size <= 8192; size += 11) {
    const Bytes bytes(reinterpret_cast<const std::uint8_t*>(whole.data()), size);
    MemorySource source(bytes);
    const MediaReport report = AnalyseSource(source);
    const std::string format = FieldOf(report, Kind::General, 0, "Format");
    EXPECT_EQ(format, size >= 14 ? "MXF" : "") << size;
    EXPECT_LE(report.Count(Kind::Video), 1u) << size;
    EXPECT_LE(report.Count(Kind::Audio), 1u) << size;
    for (const auto& [field, value] : {std::pair{"Width", "720"}, {"Height", "576"}}) {
      const std::string found = FieldOf(report, Kind::Video, 0, field);
      EXPECT_TRUE(found.empty() || found == value) << size << " " << field << " " << found;
    }
  }
}

// The operational pattern is named from its label's item and package complexity (bytes 12 and
// 13), OP-Atom from its specialised pattern byte; a label of neither gives no name.
TEST(MxfLabels, OperationalPatternsAreNamedByTheirComplexities) {
  const struct {
    std::uint8_t items, packages;
    const char* name;
  } cases[] = {
      {1, 1, "OP-1a"}, {1, 2, "OP-1b"},      {1, 3, "OP-1c"},      {2, 1, "OP-2a"}, {2, 2, "OP-2b"},
      {3, 3, "OP-3c"}, {0x10, 0, "OP-Atom"}, {0x10, 3, "OP-Atom"}, {4, 1, ""},      {1, 4, ""},
      {0, 1, ""}};
  for (const auto& c : cases) {
    mxf::Label label = {0x06, 0x0E, 0x2B, 0x34, 0x04,    0x01,       0x01, 0x01,
                        0x0D, 0x01, 0x02, 0x01, c.items, c.packages, 0x09, 0x00};
    EXPECT_EQ(mxf::OperationalPatternName(label), c.name) << int{c.items} << " " << int{c.packages};
    label[9] = 0x02;  // another registry's item, not an operational pattern
    EXPECT_EQ(mxf::OperationalPatternName(label), "");
  }
}

// The profile comes from the header partition pack's label: an OP-1a file relabelled OP-2b is
// reported as OP-2b, its streams unchanged.
TEST(MxfLabels, TheProfileIsThePartitionPacksPattern) {
  std::string bytes = ReadFixture("mxf/op1a-mpeg2-pcm.mxf");
  // The pattern label is at value offset 64 of the pack (key 16 bytes, BER length 4).
  ASSERT_EQ(bytes.substr(84, 4), std::string("\x06\x0E\x2B\x34", 4));
  bytes[96] = 2;
  bytes[97] = 2;
  MemorySource source(Bytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  const MediaReport report = AnalyseSource(source);
  EXPECT_EQ(FieldOf(report, Kind::General, 0, "FormatProfile"), "OP-2b");
  EXPECT_EQ(FieldOf(report, Kind::Video, 0, "Format"), "MPEG Video");
  EXPECT_EQ(FieldOf(report, Kind::Audio, 0, "Channels"), "2");
}

}  // namespace
}  // namespace vxa::test
