// RIFF WAVE files, their 64-bit variants RF64 and BW64, and Sony's Wave64 (the same chunks with
// GUID IDs and 64-bit sizes): the fmt, fact, data, LIST INFO, id3 and broadcast extension (bext)
// chunks, in any order. The broadcast description is the Comment,
// its originator the WritingApplication, its origination date and time the RecordedDate (local
// time, as the recorder wrote it), each after INFO's own.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "codecs/CodecId.h"
#include "codecs/ElementaryStream.h"
#include "codecs/WaveFormat.h"
#include "core/Signature.h"
#include "core/TextCodec.h"
#include "formats/FormatParser.h"
#include "formats/riff/RiffChunks.h"
#include "formats/riff/RiffInfo.h"
#include "metadata/AudioTags.h"
#include "metadata/AudioTiming.h"
#include "metadata/Id3.h"

namespace vxa {

namespace {

// The format structure is 16 to 40 bytes; anything beyond is codec data we do not read.
constexpr std::size_t kMaxFormatRead = 1024;
// A stated byte rate this close to the measured one is kept: encoder delay and padding move the
// measure a little.
constexpr double kByteRateTolerance = 0.1;
// The broadcast extension's fields up to its time reference (the rest: UMID, loudness, history).
constexpr std::size_t kBroadcastFixedSize = 256 + 32 + 32 + 10 + 8 + 8;
// In RF64 files a 32-bit size of all ones means: see the ds64 chunk.
constexpr std::uint64_t kSizeInDs64 = 0xFFFFFFFFu;
// DTS audio CDs carry DTS frames as their 16-bit stereo samples; rips keep them in PCM WAVE files.
// The data's start is looked at for such frames: a ripper's read offset may put some silence
// before the first, and a few frames of 2 KiB follow it.
constexpr std::size_t kDtsLeadingSilence = 16u << 10;
constexpr std::size_t kDtsProbeBytes = kDtsLeadingSilence + (16u << 10);
// Frames, each where the one before ends, that make the samples DTS: noise passes one such
// check now and then, four in a row practically never.
constexpr std::size_t kDtsConfirmingFrames = 4;

// Wave64 names its chunks by GUIDs: the RIFF chunk's four characters followed by one of two
// fixed tails (one for riff and list, one for wave and the chunks it holds). Sizes are 64-bit
// and count the 24-byte chunk header; bodies are padded to a multiple of 8 bytes.
constexpr std::size_t kWave64GuidSize = 16;
constexpr std::size_t kWave64ChunkHeaderSize = kWave64GuidSize + 8;
constexpr std::size_t kWave64FormHeaderSize = kWave64ChunkHeaderSize + kWave64GuidSize;
constexpr std::uint64_t kWave64Alignment = 8;
constexpr std::string_view kWave64RiffTail("\x2E\x91\xCF\x11\xA5\xD6\x28\xDB\x04\xC1\x00\x00", 12);
constexpr std::string_view kWave64ListTail("\x2F\x91\xCF\x11\xA5\xD6\x28\xDB\x04\xC1\x00\x00", 12);
constexpr std::string_view kWave64WaveTail("\xF3\xAC\xD3\x11\x8C\xD1\x00\xC0\x4F\x8E\xDB\x8A", 12);

Match Recognise(Bytes head) {
  const bool riff = HasAt(head, 0, "RIFF") || HasAt(head, 0, "RF64") || HasAt(head, 0, "BW64");
  return riff && HasAt(head, 8, "WAVE") ? Match::Certain : Match::None;
}

Match RecogniseWave64(Bytes head) {
  const bool riff = HasAt(head, 0, "riff") && HasAt(head, 4, kWave64RiffTail);
  const bool wave = HasAt(head, 24, "wave") && HasAt(head, 28, kWave64WaveTail);
  return riff && wave ? Match::Certain : Match::None;
}

struct WaveContents {
  std::optional<WaveFormat> format;
  std::optional<std::uint64_t> dataSize;  // what the file holds of it, if less than declared
  std::uint64_t dataOffset = 0;
  std::optional<std::uint32_t> factSamples;
  std::optional<std::uint64_t> ds64DataSize;
  AudioTags id3;
  RiffInfo info;
  AudioTags broadcast;
  std::string originator;
  std::optional<std::uint64_t> timeReference;  // samples since midnight
};

// Fixed-size ASCII fields of the broadcast extension, padded with zeros (or spaces).
std::string FixedText(ByteReader& reader, std::size_t size) {
  std::string text = CleanUtf8(reader.Take(size));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The broadcast extension (bext): description 256, originator 32, its reference 32, date 10,
// time 8, then the time reference as two 32-bit halves, low first.
void ReadBroadcastExtension(Bytes body, WaveContents& contents) {
  ByteReader reader(body);
  std::string description = FixedText(reader, 256);
  std::string originator = FixedText(reader, 32);
  reader.Skip(32);
  const std::string date = FixedText(reader, 10);
  const std::string time = FixedText(reader, 8);
  const std::uint64_t low = reader.U32LE();
  const std::uint64_t high = reader.U32LE();
  if (reader.Failed()) return;
  contents.broadcast.comment = std::move(description);
  contents.originator = std::move(originator);
  // Writers separate the parts with '-', '_', ':', ' ' or '.': shown as ISO dates and times.
  if (date.size() == 10 && time.size() == 8) {
    std::string text = date + " " + time;
    for (std::size_t i : {4, 7}) text[i] = '-';
    for (std::size_t i : {13, 16}) text[i] = ':';
    contents.broadcast.recordedDate = text;
  } else {
    contents.broadcast.recordedDate = date;
  }
  contents.timeReference = high << 32 | low;
}

void ReadDs64(Bytes body, WaveContents& contents) {
  ByteReader reader(body);
  reader.Skip(8);  // RIFF size
  const std::uint64_t dataSize = reader.U64LE();
  if (!reader.Failed()) contents.ds64DataSize = dataSize;
}

// The chunks that RIFF and Wave64 files share, by their four-character names, each whole in the
// file: the format, the fact count, INFO, the broadcast extension and ID3 tags.
void ReadSharedChunk(Source& source, std::string_view id, std::uint64_t body, std::uint64_t size,
                     WaveContents& contents) {
  if (id == "fmt ") {
    const std::size_t count =
        static_cast<std::size_t>(std::min<std::uint64_t>(size, kMaxFormatRead));
    if (!contents.format) contents.format = ParseWaveFormat(source.Read(body, count));
  } else if (id == "fact" && size >= 4) {
    const std::vector<std::uint8_t> factBytes = source.Read(body, 4);
    ByteReader fact(factBytes);
    const std::uint32_t samples = fact.U32LE();
    if (!fact.Failed()) contents.factSamples = samples;
  } else if (id == "LIST") {
    ReadRiffInfoList(source, body, size, contents.info);
  } else if (id == "bext") {
    ReadBroadcastExtension(source.Read(body, kBroadcastFixedSize), contents);
  } else if (id == "id3 " || id == "ID3 ") {
    ReadId3v2(source, body, size, contents.id3);
  }
}

WaveContents WalkChunks(Source& source) {
  WaveContents contents;
  WalkRiffChunks(source, ChunkSizes::LittleEndian, [&](RiffChunk& chunk) {
    const std::uint64_t body = chunk.body;
    const std::uint64_t size = chunk.size;
    if (chunk.id == "data") {
      // A size of 0 or all ones is a placeholder (a recorder that never went back to fill it, or
      // RF64's pointer to ds64): the data runs to the ds64 size, or to the end of the file.
      const bool placeholder = size == 0 || size == kSizeInDs64;
      if (placeholder) chunk.size = contents.ds64DataSize.value_or(source.Size() - body);
      // A cut or still-being-written file holds less than the chunk declares.
      contents.dataSize = std::min(chunk.size, source.Size() - body);
      contents.dataOffset = body;
      // Without a size to step over, what follows the data's start is samples, not chunks.
      if (placeholder && !contents.ds64DataSize) return false;
    } else if (chunk.available < size) {
      return false;  // a chunk that runs past the end: the file is cut
    } else if (chunk.id == "ds64") {
      ReadDs64(source.Read(body, static_cast<std::size_t>(std::min<std::uint64_t>(size, 28))),
               contents);
    } else {
      ReadSharedChunk(source, chunk.id, body, size, contents);
    }
    return true;
  });
  return contents;
}

// The four-character name a Wave64 chunk GUID stands for ("LIST" for its list GUID), or "".
std::string_view Wave64ChunkName(Bytes guid) {
  const std::string_view text(reinterpret_cast<const char*>(guid.data()), guid.size());
  if (text.size() != kWave64GuidSize) return {};
  const std::string_view name = text.substr(0, 4), tail = text.substr(4);
  if (name == "list" && tail == kWave64ListTail) return "LIST";
  return tail == kWave64WaveTail && IsChunkId(name) ? name : std::string_view();
}

// Wave64's chunks after its 40-byte form header, up to the form's end (the file's end when the
// form claims more, as a cut file does). A data chunk that runs past it holds what is there.
WaveContents WalkWave64Chunks(Source& source) {
  WaveContents contents;
  const std::vector<std::uint8_t> formBytes = source.Read(kWave64GuidSize, 8);
  const std::uint64_t declared = ByteReader(formBytes).U64LE();
  const std::uint64_t end =
      declared >= kWave64FormHeaderSize && declared <= source.Size() ? declared : source.Size();
  std::uint64_t position = kWave64FormHeaderSize;
  for (std::size_t n = 0; n < kMaxRiffChunks && end > position &&
                          end - position >= kWave64ChunkHeaderSize && !source.CapReached();
       ++n) {
    const std::vector<std::uint8_t> headerBytes = source.Read(position, kWave64ChunkHeaderSize);
    ByteReader header(headerBytes);
    const std::string_view name = Wave64ChunkName(header.Take(kWave64GuidSize));
    const std::uint64_t size = header.U64LE();
    if (header.Failed() || size < kWave64ChunkHeaderSize) break;
    const std::uint64_t body = position + kWave64ChunkHeaderSize;
    const std::uint64_t bodySize = size - kWave64ChunkHeaderSize;
    const std::uint64_t available = end - body;
    if (name == "data") {
      contents.dataSize = std::min(bodySize, available);
      contents.dataOffset = body;
    } else if (bodySize <= available) {
      ReadSharedChunk(source, name, body, bodySize, contents);
    }
    if (bodySize > available) break;  // cut: nothing follows within the file
    const std::uint64_t padding =
        (kWave64Alignment - bodySize % kWave64Alignment) % kWave64Alignment;
    if (available - bodySize < padding) break;
    position = body + bodySize + padding;
  }
  return contents;
}

// Samples since midnight as "HH:MM:SS.mmm" (hours past 23 for a reference beyond a day).
std::string TimeOfDay(std::uint64_t samples, std::uint32_t rate) {
  return ClockText(samples / rate * 1000 + samples % rate * 1000 / rate);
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

// The start of the data of 16-bit stereo PCM when it is, after any silence, DTS frames at the PCM
// stream's rate, each where the one before ends; empty otherwise.
std::vector<std::uint8_t> DtsOverPcm(Source& source, const WaveContents& contents) {
  const WaveFormat& format = *contents.format;
  if (format.tag != kWaveFormatPcm || format.channels != 2 || format.bitsPerSample != 16 ||
      !contents.dataSize)
    return {};
  std::vector<std::uint8_t> data = source.Read(
      contents.dataOffset,
      static_cast<std::size_t>(std::min<std::uint64_t>(*contents.dataSize, kDtsProbeBytes)));
  std::size_t at = 0;
  while (at < data.size() && at < kDtsLeadingSilence && data[at] == 0) ++at;
  for (std::size_t frames = 0; frames < kDtsConfirmingFrames; ++frames) {
    codec::AudioFrame frame;
    if (at >= data.size() ||
        !codec::ReadAudioFrame(codec::StreamCodec::Dts, Bytes(data).subspan(at), frame) ||
        frame.size == 0 || frame.samplingRate != format.samplingRate)
      return {};
    at += frame.size;
  }
  return data;
}

// The fields of DTS carried as PCM: what its frames say in place of the PCM format's.
void ReportDts(Bytes data, AudioFields& audio) {
  static constexpr AudioField kPcmFields[] = {"FormatSettings", "Channels", "ChannelLayout",
                                              "BitDepth", "BitRate"};
  for (const AudioField field : kPcmFields) audio.Set(field, "");
  audio.Set("Format", std::string(codec::Name(codec::Id::Dts)));
  codec::ReportElementaryStream(codec::StreamCodec::Dts, data, audio);
}

void Report(Source& source, const WaveContents& contents, MediaReport& report) {
  GeneralFields& general = report.General();
  contents.id3.FillMissing(general);
  contents.info.FillMissing(general);
  contents.broadcast.FillMissing(general);
  general.Set("WritingApplication", contents.originator);
  if (!contents.format) return;

  AudioFields& audio = report.Add<Kind::Audio>();
  ReportWaveFormat(*contents.format, WaveFormatHolder::WaveFile, audio);
  if (const std::vector<std::uint8_t> dts = DtsOverPcm(source, contents); !dts.empty())
    ReportDts(dts, audio);
  if (contents.timeReference && contents.format->samplingRate != 0)
    audio.Set("TimeReference", TimeOfDay(*contents.timeReference, contents.format->samplingRate));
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

void Analyse(Source& source, MediaReport& report) {
  report.General().Set("Format", "Wave");
  const std::string_view riff = ByteReader(source.Head()).Text(4);
  if (riff != "RIFF") report.General().Set("FormatProfile", std::string(riff));  // RF64, BW64
  Report(source, WalkChunks(source), report);
}

void AnalyseWave64(Source& source, MediaReport& report) {
  report.General().Set("Format", "Wave64");
  Report(source, WalkWave64Chunks(source), report);
}

}  // namespace

extern const FormatParser kWaveFormat{
    .name = "Wave", .recognise = Recognise, .analyse = Analyse, .signatureSize = 12};
extern const FormatParser kWave64Format{.name = "Wave64",
                                        .recognise = RecogniseWave64,
                                        .analyse = AnalyseWave64,
                                        .signatureSize = kWave64FormHeaderSize};

}  // namespace vxa
