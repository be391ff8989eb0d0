/*
 * Parses a Vorbis comment block: a little-endian vendor length and vendor string, a field count,
 * then length-prefixed "KEY=value" fields. ReadVorbisComment gathers the values of known keys,
 * fills each tag from its first key that has any, falls back to the vendor for the encoder, and
 * overwrites only those caller tags it has a value for. VorbisCommentValue walks the same layout
 * but returns the first field of one key.
 */
#include "metadata/VorbisComment.h"

#include <string>
#include <string_view>

#include "core/TextCodec.h"

namespace vxa {

namespace {

// More fields than any real block holds; each needs at least its 4-byte length anyway.
constexpr std::size_t kMaxFields = 4096;

// Several keys may share one member pointer; their order in kCommentKeys decides which one fills
// it.
struct CommentKey {
  std::string_view key;  // upper case
  std::string AudioTags::*tag;
};

// Earlier keys win over later ones for the same tag (ARTIST over PERFORMER).
constexpr CommentKey kCommentKeys[] = {
    {"TITLE", &AudioTags::title},         {"ARTIST", &AudioTags::performer},
    {"PERFORMER", &AudioTags::performer}, {"ALBUM", &AudioTags::album},
    {"TRACKNUMBER", &AudioTags::track},   {"DATE", &AudioTags::recordedDate},
    {"ENCODER", &AudioTags::encoder},     {"COMMENT", &AudioTags::comment},
    {"DESCRIPTION", &AudioTags::comment}, {"GENRE", &AudioTags::genre},
    {"COPYRIGHT", &AudioTags::copyright},
};

// Folds ASCII letters only, so keys match case-insensitively in ASCII while other bytes stay as
// they are.
std::string UpperAscii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

std::string Utf8Text(std::string_view text) {
  return CleanUtf8(Bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace

bool ReadVorbisComment(Bytes bytes, AudioTags& tags) {
  ByteReader reader(bytes);
  const std::uint32_t vendorLength = reader.U32LE();
  if (reader.Failed() || reader.Remaining() < vendorLength) return false;
  const std::string vendor = Utf8Text(reader.Text(vendorLength));
  const std::uint32_t count = reader.U32LE();

  AudioTags found;
  // Each key's values, joined, with the keys in the order of kCommentKeys.
  std::string values[std::size(kCommentKeys)];
  // Stops at the declared count, at kMaxFields, or at the first field whose length runs past the
  // bytes left; fields read so far are kept.
  for (std::uint32_t n = 0; n < count && n < kMaxFields && !reader.Failed(); ++n) {
    const std::uint32_t length = reader.U32LE();
    if (reader.Failed() || reader.Remaining() < length) break;
    const std::string_view field = reader.Text(length);
    const std::size_t equals = field.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string key = UpperAscii(field.substr(0, equals));
    // Repeated keys accumulate: two ARTIST fields are joined into one value.
    for (std::size_t k = 0; k < std::size(kCommentKeys); ++k)
      if (key == kCommentKeys[k].key) AppendTagValue(values[k], Utf8Text(field.substr(equals + 1)));
  }
  // The empty check lets ARTIST (earlier) fill performer; PERFORMER's value is used only when
  // ARTIST had none.
  for (std::size_t k = 0; k < std::size(kCommentKeys); ++k) {
    std::string& target = found.*kCommentKeys[k].tag;
    if (target.empty()) target = values[k];
  }
  if (found.encoder.empty()) found.encoder = vendor;

  const auto use = [](std::string& target, const std::string& value) {
    if (!value.empty()) target = value;
  };
  // A tag this block leaves empty keeps whatever the caller's tags already held.
  for (const CommentKey& name : kCommentKeys) use(tags.*name.tag, found.*name.tag);
  return true;
}

std::string VorbisCommentValue(Bytes bytes, std::string_view key) {
  ByteReader reader(bytes);
  const std::uint32_t vendorLength = reader.U32LE();
  if (reader.Failed() || reader.Remaining() < vendorLength) return {};
  reader.Skip(vendorLength);
  const std::uint32_t count = reader.U32LE();
  for (std::uint32_t n = 0; n < count && n < kMaxFields && !reader.Failed(); ++n) {
    const std::uint32_t length = reader.U32LE();
    if (reader.Failed() || reader.Remaining() < length) break;
    const std::string_view field = reader.Text(length);
    const std::size_t equals = field.find('=');
    // The field's key is upper-cased but `key` is compared as given, so the caller must pass it
    // upper case.
    if (equals != std::string_view::npos && UpperAscii(field.substr(0, equals)) == key)
      return Utf8Text(field.substr(equals + 1));
  }
  return {};
}

}  // namespace vxa
