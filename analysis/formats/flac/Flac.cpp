// Native FLAC files: "fLaC", then metadata blocks (STREAMINFO, VORBIS_COMMENT, PICTURE, ...),
// then audio frames. Some taggers put an ID3v2 tag in front.
#include <algorithm>
#include <string>
#include <vector>

#include "codecs/CodecId.h"
#include "core/Signature.h"
#include "formats/FormatParser.h"
#include "formats/flac/FlacMetadata.h"
#include "metadata/AudioTags.h"
#include "metadata/AudioTiming.h"
#include "metadata/Id3.h"
#include "metadata/LeadingTags.h"
#include "metadata/VorbisComment.h"

namespace vxa {

namespace {

// Real files have a few blocks (seek table, padding, pictures); this bounds a bogus chain.
constexpr std::size_t kMaxBlocks = 1024;
// Tags are short; a comment block carrying more (embedded art) is read only this far.
constexpr std::size_t kMaxCommentRead = 256u << 10;

// Shown the bytes after any ID3v2 tags a tagger put in front (the parser is declared to follow
// them), however large their cover art makes them.
Match Recognise(Bytes bytes) { return HasAt(bytes, 0, "fLaC") ? Match::Certain : Match::None; }

void Analyse(Source& source, MediaReport& report) {
  GeneralFields& general = report.General();
  general.Set("Format", "FLAC");
  AudioFields& audio = report.Add<Kind::Audio>();
  audio.Set("Format", std::string(codec::Name(codec::Id::Flac)));

  // "fLaC" follows the tags, where recognition found it.
  const std::uint64_t marker = LeadingTagsSize(source);
  AudioTags id3;
  if (marker > 0) ReadId3v2(source, 0, marker, id3);

  AudioTags comments;
  std::string channelMask;
  double seconds = 0;
  std::uint64_t position = marker + 4;
  bool complete = false;
  for (std::size_t n = 0; n < kMaxBlocks && !complete && !source.CapReached(); ++n) {
    const std::vector<std::uint8_t> headerBytes = source.Read(position, kFlacBlockHeaderSize);
    ByteReader reader(headerBytes);
    const FlacBlockHeader block = ParseFlacBlockHeader(reader);
    if (reader.Failed() || block.type == kFlacInvalidBlock) break;
    const std::uint64_t body = position + kFlacBlockHeaderSize;
    if (source.Size() - body < block.length) break;  // cut inside the metadata
    if (block.type == kFlacStreamInfo) {
      if (const auto info = ParseFlacStreamInfo(source.Read(body, kFlacStreamInfoSize)))
        seconds = ReportFlacStreamInfo(*info, audio);
    } else if (block.type == kFlacVorbisComment) {
      const std::vector<std::uint8_t> comment =
          source.Read(body, std::min<std::size_t>(block.length, kMaxCommentRead));
      ReadVorbisComment(comment, comments);
      channelMask = VorbisCommentValue(comment, kFlacChannelMaskKey);
    }
    position = body + block.length;
    complete = block.last;
  }

  ReportFlacChannelMask(channelMask, audio);
  comments.FillMissing(general);
  id3.FillMissing(general);
  if (seconds <= 0) return;
  SetFileDuration(general, seconds, source.Size());
  // The frames follow the last metadata block.
  if (complete && position < source.Size())
    audio.Set("BitRate", BitRateText(static_cast<double>(source.Size() - position), seconds));
}

}  // namespace

extern const FormatParser kFlacFormat{.name = "FLAC",
                                      .recognise = Recognise,
                                      .analyse = Analyse,
                                      .signatureSize = 4,
                                      .followsLeadingTags = true};

}  // namespace vxa
