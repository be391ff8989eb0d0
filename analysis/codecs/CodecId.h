// The codecs that parsers tell apart, and the one table of the names reports show for them.
// Parsers compare these enumerators, never the names, and write a codec's name from the table.
#pragma once

#include <cstdint>
#include <string_view>

namespace vxa::codec {

enum class Id : std::uint8_t {
  Unknown,
  // Video
  Avc,
  Hevc,
  Vvc,
  MpegVideo,    // MPEG-1 and MPEG-2 video
  Mpeg4Visual,  // MPEG-4 Visual, ISO/IEC 14496-2
  Av1,
  Vp8,
  Vp9,
  Rgb,  // uncompressed pixels
  Mjpeg,
  // Audio
  Aac,
  Ac3,
  Eac3,
  Dts,
  MpegAudio,  // MPEG-1, MPEG-2 and MPEG-2.5 audio, layers I to III
  Pcm,
  Flac,
  Opus,
  Vorbis,
};

namespace detail {

struct IdName {
  Id id;
  std::string_view name;
};

// The names as reports show them, byte for byte.
inline constexpr IdName kIdNames[] = {
    {Id::Avc, "AVC"},
    {Id::Hevc, "HEVC"},
    {Id::Vvc, "VVC"},
    {Id::MpegVideo, "MPEG Video"},
    {Id::Mpeg4Visual, "MPEG-4 Visual"},
    {Id::Av1, "AV1"},
    {Id::Vp8, "VP8"},
    {Id::Vp9, "VP9"},
    {Id::Rgb, "RGB"},
    {Id::Mjpeg, "MJPEG"},
    {Id::Aac, "AAC"},
    {Id::Ac3, "AC-3"},
    {Id::Eac3, "E-AC-3"},
    {Id::Dts, "DTS"},
    {Id::MpegAudio, "MPEG Audio"},
    {Id::Pcm, "PCM"},
    {Id::Flac, "FLAC"},
    {Id::Opus, "Opus"},
    {Id::Vorbis, "Vorbis"},
};

}  // namespace detail

// The codec's name in reports ("AVC", "MPEG Video"); "" for Unknown.
constexpr std::string_view Name(Id id) {
  for (const detail::IdName& entry : detail::kIdNames)
    if (entry.id == id) return entry.name;
  return {};
}

// The codec a report name stands for, for the containers whose tables hold names of codecs this
// enumeration does not list beside those it does; Unknown for those others.
constexpr Id IdOfName(std::string_view name) {
  for (const detail::IdName& entry : detail::kIdNames)
    if (entry.name == name) return entry.id;
  return Id::Unknown;
}

// A codec as a container's table names it: an enumerated codec, with its name from the table, or
// one that no parser tells apart, by its name alone. A name the table holds does not compile
// here: its enumerator is written instead.
struct Named {
  constexpr Named(Id codec = Id::Unknown) : id(codec), name(Name(codec)) {}
  consteval Named(const char* otherName) : id(Id::Unknown), name(otherName) {
    if (IdOfName(name) != Id::Unknown) throw "an enumerated codec is named by its Id";
  }
  // As another container's table gave them.
  constexpr Named(Id codec, std::string_view codecName) : id(codec), name(codecName) {}
  Id id;
  std::string_view name;  // "" when unknown
};

}  // namespace vxa::codec
