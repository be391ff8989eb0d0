#include "metadata/Id3.h"

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/Signature.h"
#include "core/TextCodec.h"

namespace vxa {

namespace {

// More frames than any real tag holds; ends a walk through a tag of tiny bogus frames.
constexpr std::size_t kMaxFrames = 2048;
// Text frames longer than this are not tags worth showing; their start is still read.
constexpr std::size_t kMaxTextFrame = 64u << 10;
// A tag unsynchronised as a whole must be decoded in memory before its frames can be walked.
constexpr std::size_t kMaxUnsynchronisedTag = 256u << 10;

constexpr std::uint8_t kFlagUnsynchronisation = 0x80;
constexpr std::uint8_t kFlagExtendedHeader = 0x40;
constexpr std::uint8_t kFlagFooter = 0x10;
// In version 2.2 the same bit marks a compressed tag, for which no method was ever defined.
constexpr std::uint8_t kFlagCompressedV22 = 0x40;

constexpr std::array<std::string_view, 192> kGenres = {
    "Blues",
    "Classic Rock",
    "Country",
    "Dance",
    "Disco",
    "Funk",
    "Grunge",
    "Hip-Hop",
    "Jazz",
    "Metal",
    "New Age",
    "Oldies",
    "Other",
    "Pop",
    "R&B",
    "Rap",
    "Reggae",
    "Rock",
    "Techno",
    "Industrial",
    "Alternative",
    "Ska",
    "Death Metal",
    "Pranks",
    "Soundtrack",
    "Euro-Techno",
    "Ambient",
    "Trip-Hop",
    "Vocal",
    "Jazz+Funk",
    "Fusion",
    "Trance",
    "Classical",
    "Instrumental",
    "Acid",
    "House",
    "Game",
    "Sound Clip",
    "Gospel",
    "Noise",
    "AlternRock",
    "Bass",
    "Soul",
    "Punk",
    "Space",
    "Meditative",
    "Instrumental Pop",
    "Instrumental Rock",
    "Ethnic",
    "Gothic",
    "Darkwave",
    "Techno-Industrial",
    "Electronic",
    "Pop-Folk",
    "Eurodance",
    "Dream",
    "Southern Rock",
    "Comedy",
    "Cult",
    "Gangsta",
    "Top 40",
    "Christian Rap",
    "Pop/Funk",
    "Jungle",
    "Native American",
    "Cabaret",
    "New Wave",
    "Psychedelic",
    "Rave",
    "Showtunes",
    "Trailer",
    "Lo-Fi",
    "Tribal",
    "Acid Punk",
    "Acid Jazz",
    "Polka",
    "Retro",
    "Musical",
    "Rock & Roll",
    "Hard Rock",
    "Folk",
    "Folk-Rock",
    "National Folk",
    "Swing",
    "Fast Fusion",
    "Bebop",
    "Latin",
    "Revival",
    "Celtic",
    "Bluegrass",
    "Avantgarde",
    "Gothic Rock",
    "Progressive Rock",
    "Psychedelic Rock",
    "Symphonic Rock",
    "Slow Rock",
    "Big Band",
    "Chorus",
    "Easy Listening",
    "Acoustic",
    "Humour",
    "Speech",
    "Chanson",
    "Opera",
    "Chamber Music",
    "Sonata",
    "Symphony",
    "Booty Bass",
    "Primus",
    "Porn Groove",
    "Satire",
    "Slow Jam",
    "Club",
    "Tango",
    "Samba",
    "Folklore",
    "Ballad",
    "Power Ballad",
    "Rhythmic Soul",
    "Freestyle",
    "Duet",
    "Punk Rock",
    "Drum Solo",
    "A Cappella",
    "Euro-House",
    "Dance Hall",
    "Goa",
    "Drum & Bass",
    "Club-House",
    "Hardcore Techno",
    "Terror",
    "Indie",
    "BritPop",
    "Afro-Punk",
    "Polsk Punk",
    "Beat",
    "Christian Gangsta Rap",
    "Heavy Metal",
    "Black Metal",
    "Crossover",
    "Contemporary Christian",
    "Christian Rock",
    "Merengue",
    "Salsa",
    "Thrash Metal",
    "Anime",
    "JPop",
    "Synthpop",
    "Abstract",
    "Art Rock",
    "Baroque",
    "Bhangra",
    "Big Beat",
    "Breakbeat",
    "Chillout",
    "Downtempo",
    "Dub",
    "EBM",
    "Eclectic",
    "Electro",
    "Electroclash",
    "Emo",
    "Experimental",
    "Garage",
    "Global",
    "IDM",
    "Illbient",
    "Industro-Goth",
    "Jam Band",
    "Krautrock",
    "Leftfield",
    "Lounge",
    "Math Rock",
    "New Romantic",
    "Nu-Breakz",
    "Post-Punk",
    "Post-Rock",
    "Psytrance",
    "Shoegaze",
    "Space Rock",
    "Trop Rock",
    "World Music",
    "Neoclassical",
    "Audiobook",
    "Audio Theatre",
    "Neue Deutsche Welle",
    "Podcast",
    "Indie Rock",
    "G-Funk",
    "Dubstep",
    "Garage Rock",
    "Psybient",
};

// Reads `count` bytes at `position` of the tag's frame area; fewer at its end.
using ReadAt = std::function<std::vector<std::uint8_t>(std::uint64_t position, std::size_t count)>;

struct Id3v2Header {
  unsigned major = 0;
  std::uint8_t flags = 0;
  std::uint32_t bodySize = 0;  // bytes after the header, footer excluded
};

std::optional<std::uint32_t> SyncSafe(std::uint32_t stored) {
  if ((stored & 0x80808080u) != 0) return std::nullopt;
  return ((stored >> 24) & 0x7F) << 21 | ((stored >> 16) & 0x7F) << 14 |
         ((stored >> 8) & 0x7F) << 7 | (stored & 0x7F);
}

std::optional<Id3v2Header> ParseHeader(Bytes bytes) {
  ByteReader reader(bytes);
  if (reader.Text(3) != "ID3") return std::nullopt;
  Id3v2Header header;
  header.major = reader.U8();
  const std::uint8_t revision = reader.U8();
  header.flags = reader.U8();
  const auto size = SyncSafe(reader.U32BE());
  if (reader.Failed() || header.major < 2 || header.major > 4 || revision == 0xFF || !size)
    return std::nullopt;
  header.bodySize = *size;
  return header;
}

std::vector<std::uint8_t> RemoveUnsynchronisation(Bytes bytes) {
  std::vector<std::uint8_t> out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    out.push_back(bytes[i]);
    if (bytes[i] == 0xFF && i + 1 < bytes.size() && bytes[i + 1] == 0x00) ++i;
  }
  return out;
}

// Text encodings of ID3v2 text: 0 ISO 8859-1, 1 UTF-16 with byte order mark, 2 UTF-16BE, 3 UTF-8.
bool IsWide(std::uint8_t encoding) { return encoding == 1 || encoding == 2; }

// Splits off the first string of `text` at its terminator (one zero byte, or a zero unit).
std::pair<Bytes, Bytes> SplitString(std::uint8_t encoding, Bytes text) {
  if (IsWide(encoding)) {
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
      if (text[i] == 0 && text[i + 1] == 0) return {text.first(i), text.subspan(i + 2)};
  } else {
    for (std::size_t i = 0; i < text.size(); ++i)
      if (text[i] == 0) return {text.first(i), text.subspan(i + 1)};
  }
  return {text, Bytes()};
}

std::string DecodeString(std::uint8_t encoding, Bytes text, bool& bigEndian) {
  switch (encoding) {
    case 0:
      return Latin1ToUtf8(text);
    case 1:
      // Each string has its own byte order mark; one without follows the previous one's order.
      if (text.size() >= 2 && text[0] == 0xFF && text[1] == 0xFE) {
        bigEndian = false;
        text = text.subspan(2);
      } else if (text.size() >= 2 && text[0] == 0xFE && text[1] == 0xFF) {
        bigEndian = true;
        text = text.subspan(2);
      }
      return Utf16BytesToUtf8(text, bigEndian);
    case 2:
      return Utf16BytesToUtf8(text, true);
    default:
      return CleanUtf8(text);
  }
}

// All strings of a text frame (version 2.4 separates multiple values by terminators), joined.
std::string DecodeTextList(std::uint8_t encoding, Bytes text) {
  std::string joined;
  bool bigEndian = false;
  for (std::size_t n = 0; n < kMaxFrames && !text.empty(); ++n) {
    const auto [first, rest] = SplitString(encoding, text);
    AppendTagValue(joined, TrimTrailingSpaces(DecodeString(encoding, first, bigEndian)));
    text = rest;
  }
  return joined;
}

// TCON holds "(13)", "(13)Refinement", "13" (version 2.4) or plain text.
std::string GenreText(const std::string& value) {
  const auto numberName = [](std::string_view digits) -> std::string_view {
    if (digits.empty() || digits.size() > 3) return {};
    unsigned number = 0;
    for (const char c : digits) {
      if (c < '0' || c > '9') return {};
      number = number * 10 + static_cast<unsigned>(c - '0');
    }
    return Id3GenreName(number);
  };
  if (value.size() >= 2 && value[0] == '(' && value[1] == '(') return value.substr(1);
  if (!value.empty() && value[0] == '(') {
    const std::size_t close = value.find(')');
    if (close == std::string::npos) return value;
    const std::string inner = value.substr(1, close - 1);
    const std::string refinement = value.substr(close + 1);
    if (!refinement.empty()) return refinement;
    if (inner == "RX") return "Remix";
    if (inner == "CR") return "Cover";
    const std::string_view name = numberName(inner);
    return name.empty() ? value : std::string(name);
  }
  const std::string_view name = numberName(value);
  return name.empty() ? value : std::string(name);
}

enum class Slot {
  Title,
  Performer,
  Album,
  Track,
  Date,
  Year,
  Software,
  EncodedBy,
  Genre,
  Copyright,
  Comment,
  None
};
constexpr std::size_t kSlotCount = static_cast<std::size_t>(Slot::None);

struct FrameName {
  std::string_view v22;
  std::string_view v23;  // and 2.4
  Slot slot;
};

constexpr FrameName kFrameNames[] = {
    {"TT2", "TIT2", Slot::Title},    {"TP1", "TPE1", Slot::Performer},
    {"TAL", "TALB", Slot::Album},    {"TRK", "TRCK", Slot::Track},
    {"", "TDRC", Slot::Date},        {"TYE", "TYER", Slot::Year},
    {"TSS", "TSSE", Slot::Software}, {"TEN", "TENC", Slot::EncodedBy},
    {"TCO", "TCON", Slot::Genre},    {"TCR", "TCOP", Slot::Copyright},
    {"COM", "COMM", Slot::Comment},
};

Slot SlotOf(unsigned major, std::string_view id) {
  for (const FrameName& name : kFrameNames)
    if (id == (major == 2 ? name.v22 : name.v23)) return name.slot;
  return Slot::None;
}

// What one tag holds, before it is told to the caller: the first frame of each kind wins.
struct FrameValues {
  std::array<std::string, kSlotCount> values;
  std::string describedComment;  // a comment with a description, used when there is no plain one

  std::string& At(Slot slot) { return values[static_cast<std::size_t>(slot)]; }

  void Take(Slot slot, std::string value) {
    if (At(slot).empty()) At(slot) = std::move(value);
  }

  void CopyTo(AudioTags& tags) {
    const auto use = [](std::string& target, const std::string& value) {
      if (!value.empty()) target = value;
    };
    use(tags.title, At(Slot::Title));
    use(tags.performer, At(Slot::Performer));
    use(tags.album, At(Slot::Album));
    use(tags.track, At(Slot::Track));
    use(tags.recordedDate, At(Slot::Date).empty() ? At(Slot::Year) : At(Slot::Date));
    use(tags.encoder, At(Slot::Software).empty() ? At(Slot::EncodedBy) : At(Slot::Software));
    use(tags.genre, At(Slot::Genre));
    use(tags.copyright, At(Slot::Copyright));
    use(tags.comment, At(Slot::Comment).empty() ? describedComment : At(Slot::Comment));
  }
};

void ReadComment(Bytes body, FrameValues& values) {
  ByteReader reader(body);
  const std::uint8_t encoding = reader.U8();
  reader.Skip(3);  // language
  if (reader.Failed() || encoding > 3) return;
  const auto [description, text] = SplitString(encoding, reader.Rest());
  bool bigEndian = false;
  const std::string about = DecodeString(encoding, description, bigEndian);
  std::string value = TrimTrailingSpaces(DecodeString(encoding, text, bigEndian));
  if (about.empty()) {
    values.Take(Slot::Comment, std::move(value));
  } else if (about.rfind("iTun", 0) != 0 && values.describedComment.empty()) {
    // Players store their own data in described comments ("iTunNORM" and the like).
    values.describedComment = std::move(value);
  }
}

// Strips the extra bytes that frame flags announce; false for a frame that cannot be read
// (compressed or encrypted).
bool StripFrameFlags(unsigned major, std::uint16_t flags, Bytes& body, bool& unsynchronised) {
  ByteReader reader(body);
  if (major == 3) {
    if ((flags & 0x0080) != 0 || (flags & 0x0040) != 0) return false;
    if ((flags & 0x0020) != 0) reader.Skip(1);  // group
  } else if (major == 4) {
    if ((flags & 0x0008) != 0 || (flags & 0x0004) != 0) return false;
    if ((flags & 0x0040) != 0) reader.Skip(1);  // group
    if ((flags & 0x0001) != 0) reader.Skip(4);  // data length
    if ((flags & 0x0002) != 0) unsynchronised = true;
  }
  if (reader.Failed()) return false;
  body = reader.Rest();
  return true;
}

void ReadFrame(unsigned major, Slot slot, std::uint16_t flags, bool unsynchronised, Bytes stored,
               FrameValues& values) {
  if (!StripFrameFlags(major, flags, stored, unsynchronised)) return;
  std::vector<std::uint8_t> decoded;
  if (unsynchronised) {
    decoded = RemoveUnsynchronisation(stored);
    stored = decoded;
  }
  if (slot == Slot::Comment) {
    ReadComment(stored, values);
    return;
  }
  if (stored.empty() || stored[0] > 3) return;
  std::string text = DecodeTextList(stored[0], stored.subspan(1));
  if (slot == Slot::Genre) text = GenreText(text);
  values.Take(slot, std::move(text));
}

bool IsFrameIdChar(std::uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

bool IsFrameId(Bytes id) { return !id.empty() && std::all_of(id.begin(), id.end(), IsFrameIdChar); }

// What may follow a frame: another frame, padding, or the end of the tag.
bool IsFrameBoundary(const ReadAt& read, std::uint64_t position, std::uint64_t end) {
  if (position >= end) return position == end;
  const std::vector<std::uint8_t> next = read(position, 4);
  if (next.empty()) return true;
  return next[0] == 0 || (next.size() == 4 && IsFrameId(next));
}

void WalkFrames(const ReadAt& read, std::uint64_t start, std::uint64_t end, unsigned major,
                bool unsynchronisedFrames, FrameValues& values) {
  const std::size_t idSize = major == 2 ? 3 : 4;
  const std::size_t headerSize = major == 2 ? 6 : 10;
  std::uint64_t position = start;
  for (std::size_t n = 0; n < kMaxFrames && position <= end && end - position >= headerSize; ++n) {
    const std::vector<std::uint8_t> header = read(position, headerSize);
    if (header.size() < headerSize || header[0] == 0) break;  // cut short, or padding
    ByteReader reader(header);
    const Bytes id = reader.Take(idSize);
    if (!IsFrameId(id)) break;
    std::uint64_t size = major == 2 ? reader.U24BE() : reader.U32BE();
    const std::uint16_t flags = major == 2 ? 0 : reader.U16BE();
    const std::uint64_t bodyStart = position + headerSize;
    if (major == 4) {
      // Some writers store plain sizes in version 2.4 frames: take the reading that lands on
      // a frame boundary.
      const auto syncSafe = SyncSafe(static_cast<std::uint32_t>(size));
      if (syncSafe && (*syncSafe == size || IsFrameBoundary(read, bodyStart + *syncSafe, end) ||
                       !IsFrameBoundary(read, bodyStart + size, end)))
        size = *syncSafe;
    }
    if (end - bodyStart < size) break;  // the frame runs past the tag
    const std::string_view name(reinterpret_cast<const char*>(id.data()), id.size());
    const Slot slot = SlotOf(major, name);
    if (slot != Slot::None) {
      const std::vector<std::uint8_t> body =
          read(bodyStart, static_cast<std::size_t>(std::min<std::uint64_t>(size, kMaxTextFrame)));
      ReadFrame(major, slot, flags, unsynchronisedFrames, body, values);
    }
    position = bodyStart + size;
  }
}

// Where the frames start, past an extended header; nullopt when that header is malformed.
std::optional<std::uint64_t> FramesStart(const ReadAt& read, const Id3v2Header& header,
                                         std::uint64_t end) {
  if ((header.flags & kFlagExtendedHeader) == 0 || header.major == 2) return 0;
  const std::vector<std::uint8_t> sizeBytes = read(0, 4);
  if (sizeBytes.size() < 4) return std::nullopt;
  const std::uint32_t stored = ByteReader(sizeBytes).U32BE();
  std::uint64_t size = 0;
  if (header.major == 3) {
    size = std::uint64_t{stored} + 4;  // the stored size leaves out its own four bytes
  } else {
    const auto syncSafe = SyncSafe(stored);
    if (!syncSafe || *syncSafe < 6) return std::nullopt;
    size = *syncSafe;
  }
  if (end < size) return std::nullopt;
  return size;
}

std::uint64_t TotalSize(const Id3v2Header& header) {
  const bool footer = header.major == 4 && (header.flags & kFlagFooter) != 0;
  return kId3v2HeaderSize + std::uint64_t{header.bodySize} + (footer ? kId3v2HeaderSize : 0);
}

}  // namespace

std::uint64_t Id3v2TagSize(Bytes bytes) {
  const auto header = ParseHeader(bytes);
  return header ? TotalSize(*header) : 0;
}

std::uint64_t ReadId3v2(Source& source, std::uint64_t offset, std::uint64_t limit,
                        AudioTags& tags) {
  if (limit < kId3v2HeaderSize) return 0;
  const auto header = ParseHeader(source.Read(offset, kId3v2HeaderSize));
  if (!header) return 0;
  const std::uint64_t tagSize = TotalSize(*header);
  if (header->major == 2 && (header->flags & kFlagCompressedV22) != 0) return tagSize;

  const std::uint64_t bodyOffset = offset + kId3v2HeaderSize;
  std::uint64_t end = std::min<std::uint64_t>(header->bodySize, limit - kId3v2HeaderSize);
  end = std::min<std::uint64_t>(end, source.Size() > bodyOffset ? source.Size() - bodyOffset : 0);
  const bool unsynchronised = (header->flags & kFlagUnsynchronisation) != 0;

  // Before version 2.4, unsynchronisation applies to the whole tag and frame sizes count the
  // decoded bytes, so the tag is decoded first; otherwise frames are read where they lie.
  std::vector<std::uint8_t> decoded;
  ReadAt read;
  if (unsynchronised && header->major < 4) {
    const std::size_t tagBytes =
        static_cast<std::size_t>(std::min<std::uint64_t>(end, kMaxUnsynchronisedTag));
    decoded = RemoveUnsynchronisation(source.Read(bodyOffset, tagBytes));
    end = decoded.size();
    read = [&decoded](std::uint64_t position, std::size_t count) {
      if (position >= decoded.size()) return std::vector<std::uint8_t>();
      const std::size_t available =
          std::min<std::size_t>(count, decoded.size() - static_cast<std::size_t>(position));
      const auto first = decoded.begin() + static_cast<std::ptrdiff_t>(position);
      return std::vector<std::uint8_t>(first, first + static_cast<std::ptrdiff_t>(available));
    };
  } else {
    read = [&source, bodyOffset, end](std::uint64_t position, std::size_t count) {
      if (position >= end) return std::vector<std::uint8_t>();
      count = static_cast<std::size_t>(std::min<std::uint64_t>(count, end - position));
      return source.Read(bodyOffset + position, count);
    };
  }

  const auto start = FramesStart(read, *header, end);
  if (!start) return tagSize;
  FrameValues values;
  WalkFrames(read, *start, end, header->major, unsynchronised && header->major == 4, values);
  values.CopyTo(tags);
  return tagSize;
}

bool ReadId3v1(Bytes bytes, AudioTags& tags) {
  if (bytes.size() != kId3v1Size || !HasAt(bytes, 0, "TAG")) return false;
  // The format says ISO 8859-1, but writers (ffmpeg among them) store UTF-8: valid UTF-8 is
  // taken as such, which text in ISO 8859-1 almost never is by accident.
  const auto field = [&](std::size_t offset, std::size_t size) {
    return TrimTrailingSpaces(CleanUtf8(bytes.subspan(offset, size)));
  };
  const auto use = [](std::string& target, std::string value) {
    if (!value.empty()) target = std::move(value);
  };
  use(tags.title, field(3, 30));
  use(tags.performer, field(33, 30));
  use(tags.album, field(63, 30));
  use(tags.recordedDate, field(93, 4));
  // Version 1.1 keeps the track number in the comment's last byte, after a zero.
  const bool hasTrack = bytes[125] == 0 && bytes[126] != 0;
  use(tags.comment, field(97, hasTrack ? 28 : 30));
  if (hasTrack) tags.track = std::to_string(bytes[126]);
  use(tags.genre, std::string(Id3GenreName(bytes[127])));
  return true;
}

std::string_view Id3GenreName(unsigned number) {
  return number < kGenres.size() ? kGenres[number] : std::string_view();
}

}  // namespace vxa
