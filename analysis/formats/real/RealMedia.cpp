// RealMedia files (.rm, .rmvb): a chain of chunks, each a FourCC, a big-endian size that counts
// the whole chunk and a version: ".RMF" first, then the headers (PROP, the file's rates and
// duration; MDPR, one a stream, with its MIME type and codec data; CONT, the texts) up to DATA,
// the packets, which are not read.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Signature.h"
#include "core/TextCodec.h"
#include "formats/FormatParser.h"
#include "formats/real/RealAudioHeader.h"
#include "metadata/AudioTags.h"

namespace vxa {

namespace {

constexpr std::size_t kChunkHeaderSize = 10;  // FourCC, size, version
// Writers put a handful of headers before DATA; more than this is not a real file.
constexpr std::size_t kMaxHeaderChunks = 256;
// A header's fields lie in its first bytes; only a stream's codec data and the texts are
// longer, and none is near this.
constexpr std::size_t kMaxHeaderRead = 64 * 1024;

struct VideoCodec {
  const char* fourCc;
  const char* format;
};

constexpr VideoCodec kVideoCodecs[] = {
    {"RV10", "RealVideo 1"}, {"RVTR", "RealVideo 2"}, {"RV20", "RealVideo 2"},
    {"RV30", "RealVideo 3"}, {"RV40", "RealVideo 4"}, {"RV60", "RealVideo 6"},
};

std::string FourCcText(std::string_view fourCc) {
  return CleanUtf8(Bytes(reinterpret_cast<const std::uint8_t*>(fourCc.data()), fourCc.size()));
}

// A string after a one- or two-byte length.
std::string LengthText(ByteReader& reader, std::size_t lengthBytes) {
  const std::size_t length = static_cast<std::size_t>(reader.UBE(lengthBytes));
  return CleanUtf8(reader.Take(length));
}

// PROP: maximum and average bit rates, packet sizes and count, then the duration in ms.
void ReadProperties(ByteReader reader, GeneralFields& general) {
  reader.Skip(4);
  const std::uint32_t averageBitRate = reader.U32BE();
  reader.Skip(12);
  const std::uint32_t duration = reader.U32BE();
  if (reader.Failed()) return;
  if (duration != 0) general.Set("Duration", std::to_string(duration));
  if (averageBitRate != 0) general.Set("OverallBitRate", std::to_string(averageBitRate));
}

// CONT: title, author, copyright and comment, each after a two-byte length.
void ReadContent(ByteReader reader, GeneralFields& general) {
  AudioTags tags;
  for (std::string* text : {&tags.title, &tags.performer, &tags.copyright, &tags.comment}) {
    std::string value = LengthText(reader, 2);
    if (reader.Failed()) break;
    *text = std::move(value);
  }
  tags.FillMissing(general);
}

// A multi-rate stream's codec data: "MLTI", a rule table, then the headers of its encodings,
// each after its size; the first stands for the stream.
Bytes FirstOfMultiRate(Bytes data) {
  if (!HasAt(data, 0, "MLTI")) return data;
  ByteReader reader(data.subspan(4));
  reader.Skip(std::size_t{reader.U16BE()} * 2);
  if (reader.U16BE() == 0) return {};
  const std::uint32_t size = reader.U32BE();
  return reader.Take(std::min<std::size_t>(size, reader.Remaining()));
}

// VIDO codec data: its size, "VIDO", the FourCC, width, height, bits per pixel, four bytes, and
// the frame rate as a 16.16 fixed-point number.
void ReadVideoHeader(Bytes data, VideoFields& video) {
  ByteReader reader(data);
  reader.Skip(4);
  if (reader.Text(4) != "VIDO") return;
  const std::string_view fourCc = reader.Text(4);
  if (reader.Failed()) return;
  for (const VideoCodec& codec : kVideoCodecs)
    if (fourCc == codec.fourCc) video.Set("Format", codec.format);
  video.Set("CodecID", FourCcText(fourCc));
  const std::uint16_t width = reader.U16BE();
  const std::uint16_t height = reader.U16BE();
  if (reader.Failed()) return;
  if (width != 0 && height != 0) {
    video.Set("Width", std::to_string(width));
    video.Set("Height", std::to_string(height));
  }
  reader.Skip(6);
  const std::uint32_t frameRate = reader.U32BE();
  if (!reader.Failed() && frameRate != 0) video.Set("FrameRate", Decimal(frameRate / 65536.0, 3));
}

// MDPR: the stream's number, rates, start, preroll and duration, its name, MIME type and codec
// data. Audio and video streams are listed; "logical-fileinfo" and other data streams are not.
void ReadStreamProperties(ByteReader reader, MediaReport& report) {
  const std::uint16_t number = reader.U16BE();
  reader.Skip(4);
  const std::uint32_t averageBitRate = reader.U32BE();
  reader.Skip(16);
  const std::uint32_t duration = reader.U32BE();
  LengthText(reader, 1);  // the stream's name
  const std::string mime = LengthText(reader, 1);
  const std::uint32_t dataSize = reader.U32BE();
  if (reader.Failed()) return;
  const Bytes data =
      FirstOfMultiRate(reader.Take(std::min<std::size_t>(dataSize, reader.Remaining())));

  const bool audio = mime.starts_with("audio/");
  if (!audio && !mime.starts_with("video/")) return;
  const auto stream = report.Add<Kind::Video, Kind::Audio>(audio ? Kind::Audio : Kind::Video);
  stream.Set("ID", std::to_string(number));
  if (AudioFields* audioFields = stream.As<Kind::Audio>()) {
    RealAudioHeader header;
    if (ReadRealAudioHeader(data, header)) SetRealAudioFields(header, *audioFields);
  }
  if (VideoFields* videoFields = stream.As<Kind::Video>()) ReadVideoHeader(data, *videoFields);
  if (averageBitRate != 0) stream.Set("BitRate", std::to_string(averageBitRate));
  if (duration != 0) stream.Set("Duration", std::to_string(duration));
}

Match Recognise(Bytes head) { return HasAt(head, 0, ".RMF") ? Match::Certain : Match::None; }

void Analyse(Source& source, MediaReport& report) {
  GeneralFields& general = report.General();
  general.Set("Format", "RealMedia");

  std::uint64_t offset = 0;
  for (std::size_t chunk = 0; chunk < kMaxHeaderChunks; ++chunk) {
    const std::vector<std::uint8_t> header = source.Read(offset, kChunkHeaderSize);
    ByteReader reader(header);
    const std::string id(reader.Text(4));
    const std::uint32_t size = reader.U32BE();
    const std::uint16_t version = reader.U16BE();
    // A size shorter than its own header would not move on: the chain ends there.
    if (reader.Failed() || size < kChunkHeaderSize || id == "DATA") return;
    if (offset == 0 && id != ".RMF") return;
    const bool known = id == "PROP" || id == "MDPR" || id == "CONT";
    if (known && version == 0) {
      const std::size_t bodySize = std::min<std::size_t>(size - kChunkHeaderSize, kMaxHeaderRead);
      const std::vector<std::uint8_t> body = source.Read(offset + kChunkHeaderSize, bodySize);
      if (id == "PROP") ReadProperties(ByteReader(body), general);
      if (id == "MDPR") ReadStreamProperties(ByteReader(body), report);
      if (id == "CONT") ReadContent(ByteReader(body), general);
    }
    offset += size;
    if (offset >= source.Size()) return;
  }
}

}  // namespace

extern const FormatParser kRealMediaFormat{
    .name = "RealMedia", .recognise = Recognise, .analyse = Analyse, .signatureSize = 4};

}  // namespace vxa
