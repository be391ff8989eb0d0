// DSDIFF files (.dff): a big-endian "FRM8" form of type "DSD " holding a format version
// ("FVER"), the properties ("PROP" of type "SND ": rate, channels, compression, speaker layout),
// then the sound: plain 1-bit samples in "DSD ", or DST-compressed frames in "DST " whose
// "FRTE" chunk counts them. Editors add an "ID3 " chunk at the end.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Signature.h"
#include "formats/FormatParser.h"
#include "metadata/AudioTags.h"
#include "metadata/AudioTiming.h"
#include "metadata/Id3.h"

namespace vxa {

namespace {

constexpr std::size_t kChunkHeaderSize = 12;
// A file holds a handful of chunks (version, properties, sound, comments, tags).
constexpr std::size_t kMaxChunks = 256;
// The properties hold a few chunks of a few bytes each (rate, channels, compression, layout).
constexpr std::size_t kMaxPropertyBytes = 4096;
// Speaker IDs in the channel chunk; more than a multichannel file's six is damage.
constexpr std::size_t kMaxChannelIds = 64;

struct Chunk {
  std::string id;
  std::uint64_t size = 0;
};

Chunk ReadChunkHeader(ByteReader& reader) {
  Chunk chunk;
  chunk.id = std::string(reader.Text(4));
  chunk.size = reader.U64BE();
  return chunk;
}

// The speaker of one channel ID of the "CHNL" chunk.
std::string SpeakerOf(std::string_view id) {
  if (id == "SLFT" || id == "MLFT") return "FL";
  if (id == "SRGT" || id == "MRGT") return "FR";
  if (id == "C   ") return "FC";
  if (id == "LFE ") return "LFE";
  if (id == "LS  ") return "SL";
  if (id == "RS  ") return "SR";
  return "";
}

struct Properties {
  std::uint32_t rate = 0;
  std::uint32_t channels = 0;
  std::string layout;
  std::string compression;  // "DSD " or "DST "
  std::string compressionName;
};

void ReadChannels(ByteReader body, Properties& properties) {
  properties.channels = body.U16BE();
  std::string layout;
  for (std::size_t i = 0; i < std::min<std::size_t>(properties.channels, kMaxChannelIds); ++i) {
    const std::string speaker = SpeakerOf(body.Text(4));
    if (body.Failed() || speaker.empty()) return;  // an unknown speaker: no layout
    layout += (layout.empty() ? "" : " ") + speaker;
  }
  if (properties.channels <= kMaxChannelIds) properties.layout = layout;
}

Properties ReadProperties(Bytes bytes) {
  Properties properties;
  ByteReader reader(bytes);
  if (reader.Text(4) != "SND ") return properties;
  while (reader.Has(kChunkHeaderSize)) {
    const Chunk chunk = ReadChunkHeader(reader);
    const std::size_t size =
        static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size, reader.Remaining()));
    ByteReader body = reader.Sub(size);
    if (chunk.id == "FS  ") properties.rate = body.U32BE();
    if (chunk.id == "CHNL") ReadChannels(body, properties);
    if (chunk.id == "CMPR") {
      properties.compression = std::string(body.Text(4));
      const std::uint8_t length = body.U8();
      const std::string_view name = body.Text(length);
      if (!body.Failed()) properties.compressionName = std::string(name);
    }
    if (chunk.size & 1) reader.Skip(1);
  }
  return properties;
}

std::string VersionText(std::uint32_t version) {
  return std::to_string(version >> 24) + "." + std::to_string((version >> 16) & 0xFF) + "." +
         std::to_string((version >> 8) & 0xFF) + "." + std::to_string(version & 0xFF);
}

Match Recognise(Bytes head) {
  return HasAt(head, 0, "FRM8") && HasAt(head, 12, "DSD ") ? Match::Certain : Match::None;
}

void Analyse(Source& source, MediaReport& report) {
  GeneralFields& general = report.General();
  general.Set("Format", "DSDIFF");
  AudioFields& audio = report.Add<Kind::Audio>();

  const std::vector<std::uint8_t> form = source.Read(0, 16);
  ByteReader formReader(form);
  formReader.Skip(4);
  // The form may claim more than the file holds (a cut copy): walk what is there.
  const std::uint64_t end = std::min(source.Size(), kChunkHeaderSize + formReader.U64BE());

  Properties properties;
  std::uint64_t soundBytes = 0;
  bool plainSound = false;
  std::uint32_t dstFrames = 0;
  std::uint16_t dstFrameRate = 0;
  AudioTags tags;
  std::uint64_t position = 16;
  for (std::size_t n = 0; n < kMaxChunks && position + kChunkHeaderSize <= end; ++n) {
    const std::vector<std::uint8_t> headerBytes = source.Read(position, 2 * kChunkHeaderSize + 6);
    ByteReader reader(headerBytes);
    const Chunk chunk = ReadChunkHeader(reader);
    if (reader.Failed()) break;
    const std::uint64_t body = position + kChunkHeaderSize;
    const std::uint64_t available = std::min(chunk.size, end - body);
    if (chunk.id == "FVER") {
      const std::uint32_t version = reader.U32BE();
      if (!reader.Failed()) general.Set("FormatVersion", VersionText(version));
    } else if (chunk.id == "PROP") {
      properties = ReadProperties(source.Read(
          body, static_cast<std::size_t>(std::min<std::uint64_t>(available, kMaxPropertyBytes))));
    } else if (chunk.id == "DSD ") {
      plainSound = true;
      soundBytes = available;
    } else if (chunk.id == "DST ") {
      soundBytes = available;
      // The frame count chunk comes first in the DST chunk.
      const Chunk first = ReadChunkHeader(reader);
      if (first.id == "FRTE") {
        dstFrames = reader.U32BE();
        dstFrameRate = reader.U16BE();
        if (reader.Failed()) dstFrames = dstFrameRate = 0;
      }
    } else if (chunk.id == "ID3 ") {
      ReadId3v2(source, body, available, tags);
    }
    if (chunk.size > end - body) break;  // the last chunk, cut short
    position = body + chunk.size + (chunk.size & 1);
  }

  const bool dst = properties.compression == "DST ";
  audio.Set("Format", dst ? "DST" : "DSD");
  if (!properties.compression.empty() && properties.compression != "DSD ")
    audio.Set("CodecID",
              properties.compression.substr(0, properties.compression.find_last_not_of(' ') + 1));
  if (properties.channels != 0) audio.Set("Channels", std::to_string(properties.channels));
  audio.Set("ChannelLayout", properties.layout);
  if (properties.rate != 0) audio.Set("SamplingRate", std::to_string(properties.rate));
  audio.Set("BitDepth", "1");

  double seconds = 0;
  if (dst && dstFrameRate != 0) {
    seconds = static_cast<double>(dstFrames) / dstFrameRate;
    if (properties.rate != 0)
      audio.Set("SamplingCount", std::to_string(static_cast<std::uint64_t>(dstFrames) *
                                                properties.rate / dstFrameRate));
    audio.Set("BitRate", BitRateText(static_cast<double>(soundBytes), seconds));
  } else if (!dst && plainSound && properties.channels != 0 && properties.rate != 0) {
    const std::uint64_t samples = soundBytes * 8 / properties.channels;
    seconds = static_cast<double>(samples) / properties.rate;
    if (samples != 0) audio.Set("SamplingCount", std::to_string(samples));
    audio.Set("BitRate", Decimal(static_cast<double>(properties.rate) * properties.channels, 0));
  }
  SetStreamDuration(audio, seconds);
  SetFileDuration(general, seconds, source.Size());
  tags.FillMissing(general);
}

}  // namespace

extern const FormatParser kDsdiffFormat{
    .name = "DSDIFF", .recognise = Recognise, .analyse = Analyse, .signatureSize = 16};

}  // namespace vxa
