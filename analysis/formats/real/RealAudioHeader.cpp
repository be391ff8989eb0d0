// The RealAudio header as RealNetworks' players read it. After ".ra\xFD" and the version:
// - version 3 (RealAudio 1.0, 14.4 kbit/s, always 8 kHz mono): the header's size, bytes of no
//   known use ending with the bytes per minute, the data size, the title, author, copyright
//   and comment (each after a one-byte length), then a byte and the codec's FourCC ("lpcJ");
// - versions 4 and 5: ".ra4"/".ra5", sizes, the codec flavour, frame and packet sizes, the
//   bytes per minute, the rate, sample size and channels (version 5 puts three more words
//   before them), then the interleaver and the codec's FourCC (version 4 as one-byte-length
//   strings, version 5 as four bytes each); version 4 ends with the four texts of version 3.
#include "formats/real/RealAudioHeader.h"

#include <string_view>

#include "core/Signature.h"
#include "core/TextCodec.h"

namespace vxa {

namespace {

constexpr std::string_view kMagic = ".ra\xFD";

struct Codec {
  const char* fourCc;
  const char* format;
  const char* profile;
};

constexpr Codec kCodecs[] = {
    {"lpcJ", "RealAudio 14.4", ""}, {"14_4", "RealAudio 14.4", ""},
    {"28_8", "RealAudio 28.8", ""}, {"dnet", "AC-3", ""},
    {"cook", "Cook", ""},           {"sipr", "SIPR", ""},
    {"atrc", "ATRAC3", ""},         {"raac", "AAC", ""},
    {"racp", "AAC", "HE-AAC"},      {"ralf", "RealAudio Lossless", ""},
};

const Codec* FindCodec(std::string_view fourCc) {
  for (const Codec& codec : kCodecs)
    if (fourCc == codec.fourCc) return &codec;
  return nullptr;
}

// A string after its one-byte length.
std::string Text8(ByteReader& reader) {
  const std::uint8_t length = reader.U8();
  return CleanUtf8(reader.Take(length));
}

// Title, author, copyright and comment, each after a one-byte length; a cut list keeps the
// texts before the cut.
void ReadTexts(ByteReader& reader, AudioTags& tags) {
  for (std::string* text : {&tags.title, &tags.performer, &tags.copyright, &tags.comment}) {
    std::string value = Text8(reader);
    if (reader.Failed()) return;
    *text = std::move(value);
  }
}

// Where the header's size counts from: after the magic, the version and the size (version 3), or
// after the magic, the version, ".ra4" and the data size (versions 4 and 5).
constexpr std::uint32_t kVersion3SizeBase = 8;
constexpr std::uint32_t kVersion4SizeBase = 16;

bool ReadVersion3(ByteReader& reader, RealAudioHeader& header) {
  const std::uint16_t headerSize = reader.U16BE();
  const std::size_t end = reader.Position() + headerSize;
  header.headerEnd = kVersion3SizeBase + headerSize;
  reader.Skip(8);
  header.bytesPerMinute = reader.U16BE();
  header.audioBytes = reader.U32BE();
  if (reader.Failed()) return false;
  header.samplingRate = 8000;
  header.channels = 1;
  ReadTexts(reader, header.tags);
  // The FourCC follows the texts when the header's size leaves room for it; else it is the
  // only codec version 3 knows.
  header.fourCc = "lpcJ";
  if (!reader.Failed() && reader.Position() + 2 <= end) {
    reader.Skip(1);
    const std::string fourCc = Text8(reader);
    if (!reader.Failed() && fourCc.size() == 4) header.fourCc = fourCc;
  }
  return true;
}

bool ReadVersion4Or5(ByteReader& reader, RealAudioHeader& header) {
  reader.Skip(2 + 4 + 4 + 2);  // unused, ".ra4", the data size, the version
  header.headerEnd = kVersion4SizeBase + reader.U32BE();
  reader.Skip(2 + 4);  // flavour, frame size
  header.audioBytes = reader.U32BE();
  header.bytesPerMinute = reader.U32BE();
  reader.Skip(4 + 2 + 2 + 2 + 2);  // packet sizes
  if (header.version == 5) reader.Skip(6);
  header.samplingRate = reader.U16BE();
  reader.Skip(2);
  header.bitDepth = reader.U16BE();
  header.channels = reader.U16BE();
  if (header.version == 5) {
    reader.Skip(4);  // the interleaver
    header.fourCc = std::string(reader.Text(4));
  } else {
    Text8(reader);  // the interleaver
    header.fourCc = Text8(reader);
  }
  if (reader.Failed()) return false;
  if (header.version == 4) {
    reader.Skip(3);
    ReadTexts(reader, header.tags);
  }
  return true;
}

}  // namespace

bool IsRealAudioHeader(Bytes bytes) { return HasAt(bytes, 0, kMagic); }

bool ReadRealAudioHeader(Bytes bytes, RealAudioHeader& header) {
  if (!IsRealAudioHeader(bytes)) return false;
  ByteReader reader(bytes.subspan(kMagic.size()));
  header.version = reader.U16BE();
  if (header.version == 3) return ReadVersion3(reader, header);
  if (header.version == 4 || header.version == 5) return ReadVersion4Or5(reader, header);
  return false;
}

void SetRealAudioFields(const RealAudioHeader& header, AudioFields& audio) {
  if (const Codec* codec = FindCodec(header.fourCc)) {
    audio.Set("Format", codec->format);
    audio.Set("FormatProfile", codec->profile);
  }
  audio.Set("CodecID", CleanUtf8(Bytes(reinterpret_cast<const std::uint8_t*>(header.fourCc.data()),
                                       header.fourCc.size())));
  if (header.channels != 0) audio.Set("Channels", std::to_string(header.channels));
  if (header.samplingRate != 0) audio.Set("SamplingRate", std::to_string(header.samplingRate));
  if (header.bitDepth != 0) audio.Set("BitDepth", std::to_string(header.bitDepth));
}

}  // namespace vxa
