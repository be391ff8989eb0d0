// Sun/NeXT audio files (.au, .snd): ".snd", then big-endian header words (where the data
// starts, its size or all ones when unknown, the encoding, the rate, the channels) and an
// annotation up to the data.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Signature.h"
#include "formats/FormatParser.h"
#include "metadata/AudioTags.h"
#include "metadata/AudioTiming.h"

namespace vxa {

namespace {

constexpr std::size_t kHeaderSize = 24;
constexpr std::uint32_t kUnknownSize = 0xFFFFFFFF;
// The annotation is a short note; more than this is not read.
constexpr std::size_t kMaxAnnotation = 4096;

struct Encoding {
  std::uint32_t code;
  const char* format;
  const char* settings;
  unsigned bitsPerSample;  // coded bits per sample, for the duration
};

constexpr Encoding kEncodings[] = {
    {1, "Mu-law", "", 8},           {2, "PCM", "Big / Signed", 8},  {3, "PCM", "Big / Signed", 16},
    {4, "PCM", "Big / Signed", 24}, {5, "PCM", "Big / Signed", 32}, {6, "PCM", "Big / Float", 32},
    {7, "PCM", "Big / Float", 64},  {23, "G.721", "", 4},           {24, "G.722", "", 8},
    {25, "G.723", "", 3},           {26, "G.723", "", 5},           {27, "A-law", "", 8},
};

const Encoding* FindEncoding(std::uint32_t code) {
  for (const Encoding& encoding : kEncodings)
    if (encoding.code == code) return &encoding;
  return nullptr;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

// The annotation: NUL-padded text, which some writers fill with "key=value" lines.
void ReadAnnotation(Bytes bytes, AudioTags& tags) {
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  text = text.substr(0, text.find('\0'));
  bool pairs = false;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    pairs = true;
    const std::string key = Lower(line.substr(0, equals));
    const std::string value(line.substr(equals + 1));
    if (key == "title") tags.title = value;
    if (key == "artist" || key == "author") tags.performer = value;
    if (key == "album") tags.album = value;
    if (key == "track") tags.track = value;
    if (key == "genre") tags.genre = value;
    if (key == "comment") tags.comment = value;
  }
  if (!pairs && !bytes.empty()) {
    std::string_view note(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    tags.comment = std::string(note.substr(0, note.find('\0')));
  }
}

Match Recognise(Bytes head) {
  if (!HasAt(head, 0, ".snd")) return Match::None;
  ByteReader reader(head.subspan(4));
  // The data starts after the 24-byte header (Sun's own files) or its 28 with an empty note.
  return reader.U32BE() >= kHeaderSize ? Match::Certain : Match::None;
}

void Analyse(Source& source, MediaReport& report) {
  GeneralFields& general = report.General();
  general.Set("Format", "AU");
  AudioFields& audio = report.Add<Kind::Audio>();

  const std::vector<std::uint8_t> header = source.Read(0, kHeaderSize);
  ByteReader reader(header);
  reader.Skip(4);
  const std::uint32_t dataOffset = reader.U32BE();
  const std::uint32_t declaredSize = reader.U32BE();
  const std::uint32_t code = reader.U32BE();
  const std::uint32_t rate = reader.U32BE();
  const std::uint32_t channels = reader.U32BE();
  if (reader.Failed()) return;

  if (dataOffset > kHeaderSize) {
    AudioTags tags;
    ReadAnnotation(
        source.Read(kHeaderSize, std::min<std::size_t>(dataOffset - kHeaderSize, kMaxAnnotation)),
        tags);
    tags.FillMissing(general);
  }

  const Encoding* encoding = FindEncoding(code);
  audio.Set("CodecID", std::to_string(code));
  if (encoding != nullptr) {
    audio.Set("Format", encoding->format);
    audio.Set("FormatSettings", encoding->settings);
    audio.Set("BitDepth", std::to_string(encoding->bitsPerSample));
  }
  if (channels != 0) audio.Set("Channels", std::to_string(channels));
  if (rate != 0) audio.Set("SamplingRate", std::to_string(rate));
  if (encoding == nullptr || rate == 0 || channels == 0) return;

  // An unknown or overlong size: the data runs to the end of the file.
  const std::uint64_t available = source.Size() > dataOffset ? source.Size() - dataOffset : 0;
  const std::uint64_t dataSize =
      declaredSize == kUnknownSize ? available : std::min<std::uint64_t>(declaredSize, available);
  const double bitRate = static_cast<double>(rate) * channels * encoding->bitsPerSample;
  audio.Set("BitRate", Decimal(bitRate, 0));
  const std::uint64_t samples = dataSize * 8 / (std::uint64_t{channels} * encoding->bitsPerSample);
  if (samples == 0) return;
  audio.Set("SamplingCount", std::to_string(samples));
  const double seconds = static_cast<double>(samples) / rate;
  SetStreamDuration(audio, seconds);
  SetFileDuration(general, seconds, source.Size());
}

}  // namespace

extern const FormatParser kSunAuFormat{
    .name = "AU", .recognise = Recognise, .analyse = Analyse, .signatureSize = 8};

}  // namespace vxa
