// AIFF and AIFF-C files: the COMM, SSND, text (NAME, AUTH, ANNO, "(c) ") and ID3 chunks, in any
// order.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "codecs/ChannelLayouts.h"
#include "core/Signature.h"
#include "core/TextCodec.h"
#include "formats/FormatParser.h"
#include "formats/riff/AiffCommon.h"
#include "formats/riff/RiffChunks.h"
#include "metadata/AudioTags.h"
#include "metadata/AudioTiming.h"
#include "metadata/Id3.h"

namespace vxa {

namespace {

// COMM is 18 bytes, 23 to 278 in AIFF-C with its compression name.
constexpr std::size_t kMaxCommonRead = 512;
// Text chunks are short; longer ones are read only this far.
constexpr std::size_t kMaxTextRead = 16u << 10;

// Only "FORM" at 0 and the form type at 8 are checked; the FORM size between them is not.
Match Recognise(Bytes head) {
  const bool form = HasAt(head, 0, "FORM") && (HasAt(head, 8, "AIFF") || HasAt(head, 8, "AIFC"));
  return form ? Match::Certain : Match::None;
}

struct Compression {
  std::string_view type;
  std::string_view format;
  std::string_view settings;
  bool pcm;  // samples of the declared size, stored uncompressed
};

// AIFF-C compression types, as stored (case matters: both spellings are seen).
constexpr Compression kCompressions[] = {
    {"NONE", "PCM", "Big / Signed", true},
    {"twos", "PCM", "Big / Signed", true},
    {"in24", "PCM", "Big / Signed", true},
    {"in32", "PCM", "Big / Signed", true},
    {"sowt", "PCM", "Little / Signed", true},
    {"23ni", "PCM", "Little / Signed", true},
    {"raw ", "PCM", "Unsigned", true},
    {"fl32", "PCM", "Big / Float", true},
    {"FL32", "PCM", "Big / Float", true},
    {"fl64", "PCM", "Big / Float", true},
    {"FL64", "PCM", "Big / Float", true},
    {"alaw", "A-law", "", false},
    {"ALAW", "A-law", "", false},
    {"ulaw", "Mu-law", "", false},
    {"ULAW", "Mu-law", "", false},
    {"ima4", "ADPCM", "IMA", false},
    {"MAC3", "MACE", "3:1", false},
    {"MAC6", "MACE", "6:1", false},
    {"GSM ", "GSM 6.10", "", false},
    {"Qclp", "QCELP", "", false},
    {"sdx2", "SDX2", "", false},
};

// Exact, case-sensitive match. An unknown type gives null, which leaves Format, FormatSettings and
// BitDepth unset.
const Compression* FindCompression(std::string_view type) {
  for (const Compression& entry : kCompressions)
    if (entry.type == type) return &entry;
  return nullptr;
}

// IMA ADPCM in AIFF-C counts packets of 64 sample frames, not sample frames.
constexpr std::uint32_t kIma4FramesPerPacket = 64;

// What WalkChunks gathers. common stays empty without a COMM chunk, and soundBytes stays empty
// without a usable SSND.
struct AiffContents {
  std::optional<AiffCommon> common;
  std::optional<std::uint64_t> soundBytes;
  bool channelChunk = false;  // a "chan" chunk gives the speakers in place of AIFF's order
  // ID3 and text-chunk tags are kept apart so that Analyse can apply the ID3 ones first.
  AudioTags id3;
  AudioTags text;
};

// Trailing spaces are removed, so space-padded texts compare and display without them.
std::string ChunkText(Bytes bytes) {
  std::string text = CleanUtf8(bytes);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

void ReadTextChunk(std::string_view id, Bytes bytes, AudioTags& tags) {
  std::string* target = id == "NAME"   ? &tags.title
                        : id == "AUTH" ? &tags.performer
                        : id == "ANNO" ? &tags.comment
                        : id == "(c) " ? &tags.copyright
                                       : nullptr;
  // Only the first chunk of each kind sets its tag; ids other than these four are ignored.
  if (target != nullptr && target->empty()) *target = ChunkText(bytes);
}

// Every chunk other than SSND that runs past the file's end makes the callback return false, as
// the cut-file comment below notes.
AiffContents WalkChunks(Source& source, bool aifc) {
  AiffContents contents;
  WalkRiffChunks(source, ChunkSizes::BigEndian, [&](const RiffChunk& chunk) {
    const auto readBody = [&](std::size_t limit) {
      return source.Read(chunk.body,
                         static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size, limit)));
    };
    if (chunk.id == "SSND") {
      const std::vector<std::uint8_t> soundBytes = source.Read(chunk.body, 4);
      ByteReader sound(soundBytes);
      // SSND starts with an offset to the first sample and a block size (8 bytes in all), so the
      // sound is the chunk's held bytes less 8 and the offset.
      const std::uint64_t offset = sound.U32BE();
      // Uses only the bytes the file holds, so a cut file's sound counts what is there. With size
      // 10008, offset 0 and all bytes present, 10000 bytes; an offset past the held bytes leaves
      // soundBytes empty.
      const std::uint64_t held = std::min(chunk.size, chunk.available);
      if (!sound.Failed() && held >= 8 + offset) contents.soundBytes = held - 8 - offset;
    } else if (chunk.available < chunk.size) {
      return false;  // a chunk that runs past the end: the file is cut
    } else if (chunk.id == "COMM") {
      // Only the first COMM is parsed.
      if (!contents.common) contents.common = ParseAiffCommon(readBody(kMaxCommonRead), aifc);
    } else if (chunk.id == "chan") {
      contents.channelChunk = true;
    } else if (chunk.id == "ID3 " || chunk.id == "id3 ") {
      ReadId3v2(source, chunk.body, chunk.size, contents.id3);
    } else {
      // Every other chunk goes to ReadTextChunk, which ignores ids it does not know.
      ReadTextChunk(chunk.id, readBody(kMaxTextRead), contents.text);
    }
    return true;
  });
  return contents;
}

// Needs contents.common to be set; Analyse calls it only then.
void ReportAudio(const AiffContents& contents, std::uint64_t fileSize, MediaReport& report) {
  const AiffCommon& common = *contents.common;
  AudioFields& audio = report.Add<Kind::Audio>();
  const Compression* compression = FindCompression(common.compressionType);
  if (compression != nullptr) {
    audio.Set("Format", std::string(compression->format));
    std::string settings(compression->settings);
    // 8-bit samples have no byte order.
    if (compression->pcm && common.sampleSize <= 8 && settings != "Unsigned") settings = "Signed";
    audio.Set("FormatSettings", settings);
  }
  if (common.aifc) audio.Set("CodecID", common.compressionType);
  if (common.channels > 0) audio.Set("Channels", std::to_string(common.channels));
  // The layout is inferred from the channel count only when no "chan" chunk was seen.
  if (!contents.channelChunk) audio.Set("ChannelLayout", codec::AiffChannelLayout(common.channels));
  // Compressed types store either the coded or the decoded sample size: only PCM's is reliable.
  const bool pcm = compression != nullptr && compression->pcm;
  if (pcm && common.sampleSize > 0) audio.Set("BitDepth", std::to_string(common.sampleSize));
  // Without a sampling rate, neither the duration nor the bit rate can be derived.
  if (!common.samplingRate) return;
  const double rate = *common.samplingRate;
  audio.Set("SamplingRate", Decimal(rate, 0));

  double frames = common.sampleFrames;
  // 1000 ima4 packets are 64000 sample frames, 1.451 s at 44100 Hz.
  if (common.compressionType == "ima4") frames *= kIma4FramesPerPacket;
  const double seconds = frames / rate;
  SetStreamDuration(audio, seconds);
  SetFileDuration(report.General(), seconds, fileSize);
  if (pcm && common.channels > 0 && common.sampleSize > 0) {
    // Samples are rounded up to whole bytes: 12-bit stereo at 44100 Hz counts as 16 × 2 × 44100 =
    // 1411200 bit/s.
    const double bits = std::ceil(common.sampleSize / 8.0) * 8.0;
    audio.Set("BitRate", Decimal(bits * common.channels * rate, 0));
  } else if (contents.soundBytes && seconds > 0) {
    audio.Set("BitRate", BitRateText(static_cast<double>(*contents.soundBytes), seconds));
  }
}

void Analyse(Source& source, MediaReport& report) {
  GeneralFields& general = report.General();
  general.Set("Format", "AIFF");
  const bool aifc = HasAt(source.Head(), 8, "AIFC");
  if (aifc) general.Set("FormatProfile", "AIFC");

  const AiffContents contents = WalkChunks(source, aifc);
  contents.id3.FillMissing(general);
  contents.text.FillMissing(general);
  // A file without COMM reports no audio stream, only the general fields.
  if (contents.common) ReportAudio(contents, source.Size(), report);
}

}  // namespace

// signatureSize 12 covers "FORM", its size and the form type that Recognise checks.
extern const FormatParser kAiffFormat{
    .name = "AIFF", .recognise = Recognise, .analyse = Analyse, .signatureSize = 12};

}  // namespace vxa
