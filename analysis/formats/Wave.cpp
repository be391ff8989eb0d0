// RIFF WAVE files, and their 64-bit variants RF64 and BW64: the fmt, fact, data, LIST INFO and
// id3 chunks, in any order.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "AudioTags.h"
#include "AudioTiming.h"
#include "FormatParser.h"
#include "Id3.h"
#include "RiffChunks.h"
#include "Signature.h"
#include "TextCodec.h"
#include "WaveFormat.h"

namespace vxa {

namespace {

// The format structure is 16 to 40 bytes; anything beyond is codec data we do not read.
constexpr std::size_t kMaxFormatRead = 1024;
// An INFO list is a few short texts.
constexpr std::size_t kMaxInfoRead = 64u << 10;
// A stated byte rate this close to the measured one is kept: encoder delay and padding move the
// measure a little.
constexpr double kByteRateTolerance = 0.1;
// In RF64 files a 32-bit size of all ones means: see the ds64 chunk.
constexpr std::uint32_t kSizeInDs64 = 0xFFFFFFFFu;

bool Recognise(Bytes head) {
  return (HasAt(head, 0, "RIFF") || HasAt(head, 0, "RF64") || HasAt(head, 0, "BW64")) &&
         HasAt(head, 8, "WAVE");
}

struct WaveContents {
  std::optional<WaveFormat> format;
  std::optional<std::uint64_t> dataSize;  // what the file holds of it, if less than declared
  std::optional<std::uint32_t> factSamples;
  std::optional<std::uint64_t> ds64DataSize;
  AudioTags id3;
  AudioTags info;
};

struct InfoName {
  std::string_view id;
  std::string AudioTags::*tag;
};

constexpr InfoName kInfoNames[] = {
    {"INAM", &AudioTags::title},   {"IART", &AudioTags::performer},
    {"IPRD", &AudioTags::album},   {"ITRK", &AudioTags::track},
    {"IPRT", &AudioTags::track},   {"ICRD", &AudioTags::recordedDate},
    {"ISFT", &AudioTags::encoder}, {"ICMT", &AudioTags::comment},
    {"IGNR", &AudioTags::genre},   {"ICOP", &AudioTags::copyright},
};

std::string InfoText(Bytes bytes) {
  std::string text = CleanUtf8(bytes);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The texts of a LIST INFO chunk (after its "INFO" type).
void ReadInfo(Bytes list, AudioTags& tags) {
  ByteReader reader(list);
  for (std::size_t n = 0; n < kMaxRiffChunks && reader.Remaining() >= kRiffChunkHeaderSize; ++n) {
    const std::string_view id = reader.Text(4);
    const std::uint32_t size = reader.U32LE();
    if (reader.Remaining() < size) break;
    const Bytes text = reader.Take(size);
    if (size % 2 != 0 && reader.Remaining() > 0) reader.Skip(1);
    for (const InfoName& name : kInfoNames)
      if (id == name.id && (tags.*name.tag).empty()) tags.*name.tag = InfoText(text);
  }
}

void ReadDs64(Bytes body, WaveContents& contents) {
  ByteReader reader(body);
  reader.Skip(8);  // RIFF size
  const std::uint64_t dataSize = reader.U64LE();
  if (!reader.Failed()) contents.ds64DataSize = dataSize;
}

WaveContents WalkChunks(Source& source) {
  WaveContents contents;
  WalkRiffChunks(source, ChunkSizes::LittleEndian, [&](RiffChunk& chunk) {
    const std::uint64_t body = chunk.body;
    const std::uint64_t size = chunk.size;
    if (chunk.id == "data") {
      if (size == kSizeInDs64 && contents.ds64DataSize) chunk.size = *contents.ds64DataSize;
      // A cut or still-being-written file holds less than the chunk declares; a stale RIFF size
      // (a writer that never went back to fix it) does not cut the data short, the file's end does.
      contents.dataSize = std::min(chunk.size, source.Size() - body);
    } else if (chunk.available < size) {
      return false;  // a chunk that runs past the end: the file is cut
    } else if (chunk.id == "fmt ") {
      const std::size_t count =
          static_cast<std::size_t>(std::min<std::uint64_t>(size, kMaxFormatRead));
      if (!contents.format) contents.format = ParseWaveFormat(source.Read(body, count));
    } else if (chunk.id == "fact" && size >= 4) {
      const std::vector<std::uint8_t> factBytes = source.Read(body, 4);
      ByteReader fact(factBytes);
      const std::uint32_t samples = fact.U32LE();
      if (!fact.Failed()) contents.factSamples = samples;
    } else if (chunk.id == "ds64") {
      ReadDs64(source.Read(body, static_cast<std::size_t>(std::min<std::uint64_t>(size, 28))),
               contents);
    } else if (chunk.id == "LIST" && size >= 4) {
      const std::size_t count =
          static_cast<std::size_t>(std::min<std::uint64_t>(size, kMaxInfoRead));
      const std::vector<std::uint8_t> list = source.Read(body, count);
      if (HasAt(list, 0, "INFO")) ReadInfo(Bytes(list).subspan(4), contents.info);
    } else if (chunk.id == "id3 " || chunk.id == "ID3 ") {
      ReadId3v2(source, body, size, contents.id3);
    }
    return true;
  });
  return contents;
}

std::optional<double> DurationSeconds(const WaveContents& contents) {
  const WaveFormat& format = *contents.format;
  if (format.samplingRate == 0) return std::nullopt;
  if (contents.dataSize && format.HasFixedBlocks())
    return static_cast<double>(*contents.dataSize / format.blockAlign) / format.samplingRate;
  if (contents.factSamples) return static_cast<double>(*contents.factSamples) / format.samplingRate;
  if (contents.dataSize && format.byteRate > 0)
    return static_cast<double>(*contents.dataSize) / format.byteRate;
  return std::nullopt;
}

void Analyse(Source& source, MediaReport& report) {
  StreamFields& general = report.General();
  general.Set("Format", "Wave");
  const std::string_view riff = ByteReader(source.Head()).Text(4);
  if (riff != "RIFF") general.Set("FormatProfile", std::string(riff));  // RF64, BW64

  const WaveContents contents = WalkChunks(source);
  contents.id3.FillMissing(general);
  contents.info.FillMissing(general);
  if (!contents.format) return;

  StreamFields& audio = report.Add(Kind::Audio);
  ReportWaveFormat(*contents.format, audio);
  const auto seconds = DurationSeconds(contents);
  if (!seconds) return;
  SetStreamDuration(audio, *seconds);
  SetFileDuration(general, *seconds, source.Size());
  // Writers fill the byte rate of compressed formats carelessly (ffmpeg's IMA ADPCM claims four
  // times its rate): when it is far from the data played over the fact chunk's sample count,
  // that average is the true rate.
  const WaveFormat& format = *contents.format;
  if (format.HasFixedBlocks() || !contents.factSamples || !contents.dataSize) return;
  const double average = static_cast<double>(*contents.dataSize) / *seconds;
  const double stated = format.byteRate;
  if (stated < average * (1 - kByteRateTolerance) || stated > average * (1 + kByteRateTolerance))
    audio.Set("BitRate", BitRateText(static_cast<double>(*contents.dataSize), *seconds));
}

}  // namespace

extern const FormatParser kWaveFormat{"Wave", Recognise, Analyse};

}  // namespace vxa
