// The one video sniffer: the format of video that no container names, from its first start code,
// as program streams without a stream map and raw stream files rely on it. H.264 and HEVC are told
// apart by the rules of their NAL headers, whichever unit a stream starts with.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ContainerGolden.h"
#include "codecs/CodecId.h"
#include "codecs/VideoSniffer.h"

namespace vxa::test {
namespace {

using codec::Id;
using ByteList = std::vector<std::uint8_t>;

// An access unit delimiter of each codec, as encoders that write one start their streams.
const std::string kHevcDelimiter("\x00\x00\x01\x46\x01\x50", 6);
const std::string kAvcDelimiter("\x00\x00\x00\x01\x09\xF0", 6);

struct SniffCase {
  const char* what;
  ByteList bytes;
  Id expected;
};

TEST(VideoSniffer, NamesTheFormatOfTheFirstStartCode) {
  const SniffCase cases[] = {
      {"HEVC delimiter, then a VPS",
       {0, 0, 1, 0x46, 0x01, 0x50, 0, 0, 1, 0x40, 0x01, 0x0C, 0x01},
       Id::Hevc},
      {"HEVC VPS", {0, 0, 1, 0x40, 0x01, 0x0C, 0x01, 0xFF}, Id::Hevc},
      {"HEVC VPS of temporal sub-layer 1", {0, 0, 1, 0x40, 0x02, 0x0C, 0x01, 0xFF}, Id::Hevc},
      {"HEVC VPS of layer 1", {0, 0, 1, 0x40, 0x09, 0x0C, 0x01, 0xFF}, Id::Unknown},
      {"HEVC header with temporal id plus 1 of 0", {0, 0, 1, 0x40, 0x00, 0x0C, 0x01}, Id::Unknown},
      {"AVC delimiter, then an SPS",
       {0, 0, 0, 1, 0x09, 0xF0, 0, 0, 0, 1, 0x67, 0x42, 0xC0},
       Id::Avc},
      {"AVC SPS", {0, 0, 0, 1, 0x67, 0x42, 0xC0, 0x0A}, Id::Avc},
      {"AVC SPS of nal_ref_idc 1, then a PPS",
       {0, 0, 1, 0x27, 0x42, 0xC0, 0x0A, 0, 0, 1, 0x28, 0xCE},
       Id::Avc},
      {"AVC SPS of nal_ref_idc 0", {0, 0, 1, 0x07, 0x42, 0xC0, 0x0A, 0xFF}, Id::Mpeg4Visual},
      {"AVC SEI of nal_ref_idc 2", {0, 0, 1, 0x46, 0x09, 0x10, 0xFF, 0xFF}, Id::Unknown},
      {"forbidden bit set", {0, 0, 1, 0xE7, 0x01, 0x10, 0xFF, 0xFF}, Id::Unknown},
      {"MPEG-2 sequence header", {0, 0, 1, 0xB3, 0x16, 0x01, 0x20, 0x13}, Id::MpegVideo},
      {"MPEG video picture, then its first slice",
       {0, 0, 1, 0x00, 0x00, 0x0F, 0, 0, 1, 0x01, 0x10, 0xFF},
       Id::MpegVideo},
      {"MPEG-4 visual object sequence", {0, 0, 1, 0xB0, 0x01, 0, 0, 1, 0xB5}, Id::Mpeg4Visual},
      {"MPEG-4 video object, then its layer",
       {0, 0, 1, 0x01, 0, 0, 1, 0x20, 0x08, 0xC8, 0x0D},
       Id::Mpeg4Visual},
      {"MPEG-4 video object layer, then a picture",
       {0, 0, 1, 0x20, 0x08, 0xC8, 0x0D, 0, 0, 1, 0xB6, 0x10},
       Id::Mpeg4Visual},
      {"no start code", {0x47, 0x40, 0x00, 0x10, 0x00, 0x00}, Id::Unknown},
      {"a start code without the bytes after it", {0, 0, 1, 0x67, 0x42}, Id::Unknown},
  };
  for (const SniffCase& c : cases) EXPECT_EQ(codec::SniffVideo(c.bytes), c.expected) << c.what;
}

// The rules leave no header to the order in which the two codecs are tried: no pair of bytes
// begins an access unit of both.
TEST(VideoSniffer, NoNalHeaderBeginsAnAccessUnitOfBothCodecs) {
  int avc = 0, hevc = 0;
  for (unsigned first = 0; first < 256; ++first) {
    avc += codec::IsAvcAccessUnitStart(static_cast<std::uint8_t>(first));
    for (unsigned second = 0; second < 256; ++second) {
      const bool isHevc = codec::IsHevcAccessUnitStart(static_cast<std::uint8_t>(first),
                                                       static_cast<std::uint8_t>(second));
      hevc += isHevc;
      EXPECT_FALSE(isHevc && codec::IsAvcAccessUnitStart(static_cast<std::uint8_t>(first)))
          << std::hex << first << " " << second;
    }
  }
  // Slices of either reference kind (4), IDR slices, SPS and PPS of a reference (3 each), SEI and
  // delimiters of none.
  EXPECT_EQ(avc, 4 + 3 * 3 + 2);
  // Six types of layer 0, each with seven temporal ids.
  EXPECT_EQ(hevc, 6 * 7);
}

// One pack of a program stream without a stream map: a video PES packet of `stream`'s first bytes.
std::string ProgramStreamOf(const std::string& stream) {
  constexpr std::size_t kPayloadBytes = 2000;
  const std::string payload = stream.substr(0, kPayloadBytes);
  std::string ps("\x00\x00\x01\xBA\x44\x00\x04\x00\x04\x01\x01\x89\xC3\xF8", 14);
  const std::size_t length = payload.size() + 3;
  ps += std::string("\x00\x00\x01\xE0", 4);
  ps += static_cast<char>(length >> 8);
  ps += static_cast<char>(length & 0xFF);
  ps += std::string("\x81\x00\x00", 3);  // no time stamps, no header data
  ps += payload;
  ps += std::string("\x00\x00\x01\xB9", 4);
  return ps;
}

struct StreamCase {
  const char* fixture;
  std::string delimiter;
  const char* format;
};

// A stream that starts with its access unit delimiter is named by it, in a program stream and as a
// raw stream file alike: HEVC's delimiter has the bytes of an H.264 SEI header, which an SEI's
// nal_ref_idc of 0 rules out; H.264's has those of an MPEG-4 video object, which one followed by
// another NAL header rules out.
TEST(VideoSniffer, StreamsThatStartWithTheirDelimiter) {
  const StreamCase cases[] = {
      {"elementary/hevc.hevc", kHevcDelimiter, "HEVC"},
      {"elementary/avc.h264", kAvcDelimiter, "AVC"},
  };
  for (const StreamCase& c : cases) {
    SCOPED_TRACE(c.fixture);
    const std::string stream = c.delimiter + ReadFixture(c.fixture);
    ASSERT_GT(stream.size(), c.delimiter.size());

    const MediaReport raw = AnalyseBytes(stream);
    EXPECT_EQ(FieldOf(raw, Kind::General, 0, "Format"), c.format);
    ASSERT_EQ(raw.Count(Kind::Video), 1u);
    EXPECT_EQ(FieldOf(raw, Kind::Video, 0, "Format"), c.format);
    EXPECT_EQ(FieldOf(raw, Kind::Video, 0, "Width"),
              FieldOf(AnalyseFixture(c.fixture), Kind::Video, 0, "Width"));

    const MediaReport ps = AnalyseBytes(ProgramStreamOf(stream));
    EXPECT_EQ(FieldOf(ps, Kind::General, 0, "Format"), "MPEG-PS");
    ASSERT_EQ(ps.Count(Kind::Video), 1u);
    EXPECT_EQ(FieldOf(ps, Kind::Video, 0, "Format"), c.format);
  }
}

}  // namespace
}  // namespace vxa::test
