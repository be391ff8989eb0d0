// TAK (.tak): "tBaK", then metadata blocks (a type byte, a 24-bit size that counts a closing
// CRC-24), STREAMINFO first among them, then frames.
#include <string>
#include <vector>

#include "core/Signature.h"
#include "formats/FormatParser.h"
#include "formats/audio/AudioFile.h"

namespace vxa {

namespace {

// A file has a handful of metadata blocks; this bounds a chain of empty ones.
constexpr std::size_t kMaxBlocks = 64;
// A type byte, whose top bit Analyse masks off, then a 24-bit little-endian size.
constexpr std::size_t kBlockHeaderSize = 4;
// The block size includes the trailing CRC-24, so bodies are read without those three bytes, and a
// size below 3 ends the walk.
constexpr std::size_t kCrcSize = 3;
// STREAMINFO takes 10 to 25 bytes, the encoder block 4.
constexpr std::size_t kMaxBlockRead = 64;

// Type 0 marks the end of the metadata blocks.
constexpr std::uint8_t kBlockEnd = 0;
constexpr std::uint8_t kBlockStreamInfo = 1;
constexpr std::uint8_t kBlockEncoder = 4;

// The stored rate, depth and channel fields are offsets from these minimums: a rate field of
// 38,100 gives 44,100, a depth of 8 gives 16, and a channel field of 1 gives 2.
constexpr std::uint32_t kMinRate = 6000;
constexpr unsigned kMinBits = 8;
constexpr unsigned kMinChannels = 1;

Match Recognise(Bytes bytes) { return HasAt(bytes, 0, "tBaK") ? Match::Certain : Match::None; }

// STREAMINFO's fields are packed least significant bit first.
class LsbBits {
 public:
  // Bit i of a result comes from the reader's next bit, starting at bit 0 of each byte. A read
  // past the data returns 0 and sets a failure that stays set.
  explicit LsbBits(Bytes data) : data_(data) {}
  std::uint64_t Read(unsigned count) {
    std::uint64_t value = 0;
    for (unsigned i = 0; i < count; ++i, ++position_) {
      if (position_ / 8 >= data_.size()) {
        failed_ = true;
        return 0;
      }
      // Reading three bits of 0x06 takes bits 0, 1 and 1 and gives 0b110 = 6.
      value |= std::uint64_t{(data_[position_ / 8] >> (position_ % 8)) & 1u} << i;
    }
    return value;
  }
  bool Failed() const { return failed_; }

 private:
  Bytes data_;
  std::size_t position_ = 0;
  bool failed_ = false;
};

// Other codec numbers give empty text, and FormatSettings is then left unset.
std::string CodecName(unsigned codec) {
  switch (codec) {
    case 0:
      return "Integer 24 bit (TAK 1.0)";
    case 2:
      return "Integer 24 bit (TAK 2.0)";
    case 4:
      return "LossyWav (TAK 2.1)";
    case 5:
      return "Integer 24 bit multichannel (TAK 2.2)";
    default:
      return {};
  }
}

// Returns true when the block held a valid stream.
bool ReadStreamInfo(Bytes data, std::uint64_t streamBytes, std::uint64_t fileSize,
                    MediaReport& report, AudioFields& audio) {
  // The fields take 6+4+4+35+3+18+5+4 = 79 bits, which fits the 10-byte minimum. A truncated block
  // fails and sets nothing.
  LsbBits bits(data);
  const unsigned codec = static_cast<unsigned>(bits.Read(6));
  bits.Read(4);  // profile
  bits.Read(4);  // frame duration
  const std::uint64_t samples = bits.Read(35);
  bits.Read(3);  // data type
  const std::uint32_t rate = static_cast<std::uint32_t>(bits.Read(18)) + kMinRate;
  const unsigned depth = static_cast<unsigned>(bits.Read(5)) + kMinBits;
  const unsigned channels = static_cast<unsigned>(bits.Read(4)) + kMinChannels;
  if (bits.Failed()) return false;
  const std::string codecName = CodecName(codec);
  if (!codecName.empty()) audio.Set("FormatSettings", codecName);
  audio.Set("Channels", std::to_string(channels));
  audio.Set("SamplingRate", std::to_string(rate));
  audio.Set("BitDepth", std::to_string(depth));
  SetSampleTiming(audio, report.General(), samples, rate, streamBytes, fileSize);
  return true;
}

void ReadEncoder(Bytes data, GeneralFields& general, AudioFields& audio) {
  ByteReader reader(data);
  // Major is the top byte: 0x020301 gives "TAK 2.3.1". The encoder is set even if the preset byte
  // is missing.
  const std::uint32_t version = reader.U24LE();
  if (reader.Failed()) return;
  general.Set("Encoder", "TAK " + std::to_string(version >> 16) + "." +
                             std::to_string((version >> 8) & 0xFF) + "." +
                             std::to_string(version & 0xFF));
  const std::uint8_t preset = reader.U8();
  // Only presets 0 to 4 in the low nibble are named.
  if (reader.Failed() || (preset & 0x0F) > 4) return;
  // The preset p0 to p4, then its evaluation: none, extra (e) or max (m).
  static constexpr const char* kEvaluation[] = {"", "e", "m", ""};
  // Bits 4 and 5 pick the evaluation: 0x12 gives "p2e", and the values 0 and 3 add nothing.
  audio.Set("FormatProfile", "p" + std::to_string(preset & 0x0F) + kEvaluation[(preset >> 4) & 3]);
}

void Analyse(Source& source, MediaReport& report) {
  AudioFields& audio = AddAudioStream(report, "TAK");
  GeneralFields& general = report.General();
  const AudioFileTags tags = ReadAudioFileTags(source);
  tags.FillMissing(general);

  // Starts after the "tBaK" signature.
  std::uint64_t position = tags.streamStart + 4;
  for (std::size_t n = 0; n < kMaxBlocks && position < tags.streamEnd; ++n) {
    const std::vector<std::uint8_t> headerBytes = source.Read(position, kBlockHeaderSize);
    ByteReader header(headerBytes);
    const std::uint8_t type = header.U8() & 0x7F;
    const std::uint32_t size = header.U24LE();
    if (header.Failed() || type == kBlockEnd) break;
    const std::uint64_t body = position + kBlockHeaderSize;
    // A block that would reach past the stream's end means the metadata is cut, so the walk stops.
    if (size < kCrcSize || tags.streamEnd - body < size) break;  // cut inside the metadata
    const std::vector<std::uint8_t> data =
        source.Read(body, std::min<std::size_t>(size - kCrcSize, kMaxBlockRead));
    if (type == kBlockStreamInfo)
      ReadStreamInfo(data, tags.StreamSize(), source.Size(), report, audio);
    else if (type == kBlockEncoder)
      ReadEncoder(data, general, audio);
    // Other block types are skipped whole; the next header follows the body and its CRC.
    position = body + size;
  }
}

}  // namespace

extern const FormatParser kTakFormat{.name = "TAK",
                                     .recognise = Recognise,
                                     .analyse = Analyse,
                                     .signatureSize = 4,
                                     .followsLeadingTags = true};

}  // namespace vxa
