// Musepack (.mpc): stream version 7 ("MP+", one fixed header) and version 8 ("MPCK", then packets
// of a two-letter key and a variable-length size: SH stream header, RG ReplayGain, EI encoder).
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/BitReader.h"
#include "core/Signature.h"
#include "formats/FormatParser.h"
#include "formats/audio/AudioFile.h"

namespace vxa {

namespace {

// Reads a Musepack stream's properties into the report, starting from the tags found around the
// stream and the first 28 bytes at the stream's start. Analyse chooses the version by signature.
// For SV7, ReadSv7 decodes that one fixed header. For SV8, ReadSv8 walks packets after "MPCK" and
// passes the SH, RG and EI bodies to their readers. It stops at the first audio or stream-end
// packet, or after 32 packets. Both paths end in SetSampleTiming with a sample count, a rate, the
// tagged stream size and the file size. SV8's stream header fields gather in an Sv8Stream across
// the packet loop, and timing is set only if a valid SH packet filled it.
constexpr std::size_t kSv7HeaderSize = 28;
// A frame count times this gives the samples, before any gapless trim: 1000 frames are 1,152,000
// samples.
constexpr std::uint32_t kSv7FrameSamples = 1152;
// SV8's header packets come first and are small; the audio packets follow them.
constexpr std::size_t kMaxHeaderPackets = 32;
// Only this much of a packet's body is read; the walk still advances by the full declared size.
constexpr std::size_t kMaxHeaderPacketSize = 4096;
constexpr std::size_t kPacketHeadRead = 16;  // a key and a size of at most 9 bytes
// Nine bytes of seven bits give 63 bits, which still fit the 64-bit result.
constexpr std::size_t kMaxSizeBytes = 9;
// SV8 ReplayGain: gain stored as 1/256 dB below this reference loudness.
constexpr double kGainReference = 64.82;

// Indexed by a two-bit field in both versions, so the index is always 0 to 3.
constexpr std::array<std::uint32_t, 4> kRates = {44100, 48000, 37800, 32000};

// The quality presets, by profile number (SV7's header field; SV8's quality plus five).
std::string ProfileName(unsigned profile) {
  // Empty entries are numbers with no name; callers set no FormatProfile for them.
  static constexpr std::array<const char*, 16> kNames = {"",
                                                         "Experimental",
                                                         "",
                                                         "",
                                                         "",
                                                         "below Telephone",
                                                         "below Telephone",
                                                         "Telephone",
                                                         "Thumb",
                                                         "Radio",
                                                         "Standard",
                                                         "Extreme",
                                                         "Insane",
                                                         "BrainDead",
                                                         "above BrainDead",
                                                         "above BrainDead"};
  // The SV7 field is masked to four bits and EI gives at most 127 / 8 = 15, so both shown callers
  // stay in range.
  return profile < kNames.size() ? kNames[profile] : "";
}

// SV7 also needs byte 3's low nibble to be 7, so 0x17 (7.1) matches; a buffer shorter than four
// bytes does not.
Match Recognise(Bytes bytes) {
  if (HasAt(bytes, 0, "MPCK")) return Match::Certain;
  // SV7 and its minor 7.1; older stream versions had no signature.
  if (HasAt(bytes, 0, "MP+") && bytes.size() >= 4 && (bytes[3] & 0x0F) == 7) return Match::Certain;
  return Match::None;
}

std::string GainText(double decibels) { return Decimal(decibels, 2); }

// The byte holds major times 100 plus minor, and the minor is padded to two digits: 115 gives
// "Musepack 1.15", 105 gives "1.05". Zero gives empty text, and the caller then sets no encoder.
std::string Sv7EncoderText(std::uint8_t version) {
  if (version == 0) return {};
  const std::string minor = std::to_string(version % 100);
  return "Musepack " + std::to_string(version / 100) + "." + (minor.size() < 2 ? "0" : "") + minor;
}

// The 28-byte header is the signature and version (4 bytes), frames, flags, four 16-bit peak and
// gain words, the gapless word, 3 skipped bytes and the encoder byte. A short read fails and sets
// nothing.
void ReadSv7(Bytes header, const AudioFileTags& tags, std::uint64_t fileSize, MediaReport& report,
             AudioFields& audio) {
  ByteReader reader(header);
  reader.Skip(4);
  const std::uint32_t frames = reader.U32LE();
  const std::uint32_t flags = reader.U32LE();
  reader.Skip(2);  // title peak
  const auto titleGain = static_cast<std::int16_t>(reader.U16LE());
  reader.Skip(2);  // album peak
  const auto albumGain = static_cast<std::int16_t>(reader.U16LE());
  const std::uint32_t gapless = reader.U32LE();
  reader.Skip(3);
  const std::uint8_t encoder = reader.U8();
  if (reader.Failed()) return;
  // The profile is in flag bits 20 to 23, and the rate index is in bits 16 and 17.
  const std::string profile = ProfileName((flags >> 20) & 0x0F);
  if (!profile.empty()) audio.Set("FormatProfile", profile);
  const std::uint32_t rate = kRates[(flags >> 16) & 3];
  // SV7 is always given as two channels.
  audio.Set("Channels", "2");
  audio.Set("SamplingRate", std::to_string(rate));
  // Gains in 1/100 dB; 0 means not measured.
  if (titleGain != 0) audio.Set("ReplayGain", GainText(titleGain / 100.0));
  if (albumGain != 0) audio.Set("AlbumReplayGain", GainText(albumGain / 100.0));
  const std::string encoderText = Sv7EncoderText(encoder);
  if (!encoderText.empty()) report.General().Set("Encoder", encoderText);
  // True gapless streams say how many samples of the last frame count.
  const bool trueGapless = (gapless >> 31) != 0;
  // This 11-bit field holds the valid samples in the last frame.
  const std::uint32_t lastFrame = (gapless >> 20) & 0x7FF;
  std::uint64_t samples = std::uint64_t{frames} * kSv7FrameSamples;
  // With 100 frames and a last frame of 500, this gives 99 × 1152 + 500 = 114,548 instead of
  // 115,200. The frames > 0 test keeps frames - 1 from wrapping.
  if (trueGapless && frames > 0 && lastFrame > 0)
    samples = std::uint64_t{frames - 1} * kSv7FrameSamples + lastFrame;
  SetSampleTiming(audio, report.General(), samples, rate, tags.StreamSize(), fileSize);
}

// SV8's sizes and counts: seven bits a byte, most significant first, the top bit for "more".
std::optional<std::uint64_t> ReadVarint(ByteReader& reader) {
  // Shifts seven bits in per byte: 0x81 0x00 gives 1 << 7 | 0 = 128. The read fails after nine
  // bytes that all have the top bit set.
  std::uint64_t value = 0;
  for (std::size_t n = 0; n < kMaxSizeBytes; ++n) {
    const std::uint8_t byte = reader.U8();
    if (reader.Failed()) return std::nullopt;
    value = value << 7 | (byte & 0x7Fu);
    if ((byte & 0x80) == 0) return value;
  }
  return std::nullopt;
}

// Filled only by a stream header of version 8; header tells ReadSv8 whether samples, silence and
// rate are usable.
struct Sv8Stream {
  bool header = false;
  std::uint64_t samples = 0;
  std::uint64_t silence = 0;
  std::uint32_t rate = 0;
  unsigned channels = 0;
};

// The body is a 4-byte CRC, the version, two varints (samples and leading silence), a byte whose
// bits 5 and 6 pick the rate, and a byte whose high nibble is channels minus one, giving 1 to 16.
// Any other version leaves the stream untouched.
void ReadStreamHeader(ByteReader reader, Sv8Stream& stream, AudioFields& audio) {
  reader.Skip(4);  // CRC
  const std::uint8_t version = reader.U8();
  const auto samples = ReadVarint(reader);
  const auto silence = ReadVarint(reader);
  const std::uint8_t rateAndBands = reader.U8();
  const std::uint8_t channelsAndMore = reader.U8();
  if (reader.Failed() || !samples || !silence) return;
  if (version != 8) return;
  stream.header = true;
  stream.samples = *samples;
  stream.silence = *silence;
  stream.rate = kRates[(rateAndBands >> 5) & 3];
  stream.channels = (channelsAndMore >> 4) + 1u;
  audio.Set("Channels", std::to_string(stream.channels));
  audio.Set("SamplingRate", std::to_string(stream.rate));
}

// The body is version 1, then big-endian title gain, title peak and album gain. Zero means absent.
// A title value of 4096 is 16 dB below the reference, so 64.82 - 16 = 48.82.
void ReadReplayGain(ByteReader reader, AudioFields& audio) {
  const std::uint8_t version = reader.U8();
  const std::uint16_t title = reader.U16BE();
  reader.Skip(2);
  const std::uint16_t album = reader.U16BE();
  if (reader.Failed() || version != 1) return;
  if (title != 0) audio.Set("ReplayGain", GainText(kGainReference - title / 256.0));
  if (album != 0) audio.Set("AlbumReplayGain", GainText(kGainReference - album / 256.0));
}

// Bit 0 of the first byte is the PNS flag, and bits 1 to 7 are quality in eighths. (0x50 >> 1) / 8
// = 5 gives "below Telephone". The version bytes become major.minor.build.
void ReadEncoderInfo(ByteReader reader, AudioFields& audio, GeneralFields& general) {
  const std::uint8_t qualityAndPns = reader.U8();  // quality in 1/8, then the PNS flag
  const std::uint8_t major = reader.U8();
  const std::uint8_t minor = reader.U8();
  const std::uint8_t build = reader.U8();
  if (reader.Failed()) return;
  const std::string profile = ProfileName((qualityAndPns >> 1) / 8);
  if (!profile.empty()) audio.Set("FormatProfile", profile);
  general.Set("Encoder", "Musepack " + std::to_string(major) + "." + std::to_string(minor) + "." +
                             std::to_string(build));
}

void ReadSv8(Source& source, const AudioFileTags& tags, MediaReport& report, AudioFields& audio) {
  GeneralFields& general = report.General();
  Sv8Stream stream;
  std::uint64_t position = tags.streamStart + 4;
  for (std::size_t n = 0; n < kMaxHeaderPackets && position < tags.streamEnd; ++n) {
    // Sixteen bytes always cover the key and the longest size; a shorter read near the file's end
    // is fine if the varint completes.
    const std::vector<std::uint8_t> head = source.Read(position, kPacketHeadRead);
    ByteReader reader(head);
    const std::string_view key = reader.Text(2);
    const auto size = ReadVarint(reader);
    // The size counts the key and its own bytes. A size below that would wrap the payload
    // subtraction, and a size of 0 would never advance, so both end the walk.
    if (reader.Failed() || !size || *size < reader.Position()) break;
    // AP is an audio packet and SE is the stream end; header packets come before them.
    if (key == "AP" || key == "SE") break;  // the audio (or its end) starts
    const std::size_t headSize = reader.Position();
    const std::size_t payload =
        static_cast<std::size_t>(std::min<std::uint64_t>(*size - headSize, kMaxHeaderPacketSize));
    const std::vector<std::uint8_t> body = source.Read(position + headSize, payload);
    // Each body gets a fresh reader; a later SH or RG overwrites what an earlier one set.
    if (key == "SH") ReadStreamHeader(ByteReader(body), stream, audio);
    if (key == "RG") ReadReplayGain(ByteReader(body), audio);
    if (key == "EI") ReadEncoderInfo(ByteReader(body), audio, general);
    position += *size;
  }
  // Leading silence is not counted as stream length, so 441,000 samples with 1152 silence time
  // 439,848. The test keeps the subtraction from wrapping.
  if (stream.header && stream.samples >= stream.silence)
    SetSampleTiming(audio, general, stream.samples - stream.silence, stream.rate, tags.StreamSize(),
                    source.Size());
}

void Analyse(Source& source, MediaReport& report) {
  AudioFields& audio = AddAudioStream(report, "Musepack");
  const AudioFileTags tags = ReadAudioFileTags(source);
  tags.FillMissing(report.General());
  // Twenty-eight bytes hold the whole SV7 header and the SV8 signature.
  const std::vector<std::uint8_t> head = source.Read(tags.streamStart, kSv7HeaderSize);
  // With neither signature, only the Musepack audio stream and the tag fields are reported.
  if (HasAt(head, 0, "MPCK")) {
    audio.Set("FormatVersion", "8");
    ReadSv8(source, tags, report, audio);
  } else if (HasAt(head, 0, "MP+")) {
    audio.Set("FormatVersion", "7");
    ReadSv7(head, tags, source.Size(), report, audio);
  }
}

}  // namespace

extern const FormatParser kMusepackFormat{.name = "Musepack",
                                          .recognise = Recognise,
                                          .analyse = Analyse,
                                          .signatureSize = 4,
                                          .followsLeadingTags = true};

}  // namespace vxa
