// What the level-1 elements of a Matroska segment say, read from their bytes: Info, Tracks,
// Tags, Chapters and SeekHead. The walk that finds them is in Matroska.cpp.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "codecs/CodecParameters.h"
#include "core/ByteReader.h"

namespace vxa::matroska {

// Tracks beyond this many are not reported: real files have a few dozen at most.
inline constexpr std::size_t kMaxTracks = 64;
// Codec private bytes kept per track: enough for a configuration record with its parameter sets
// and the SEI that some encoders add to it (an encoder's settings text runs to a few KiB).
inline constexpr std::size_t kMaxKeptPrivate = 16u << 10;
// Chapter atoms nest (sub-chapters); deeper levels than this are not walked.
inline constexpr int kMaxChapterDepth = 4;
// Chapters counted in all; what is past this is not counted any more.
inline constexpr std::size_t kMaxChapters = 4096;
// Tag entries kept: more is not metadata any more but filler.
inline constexpr std::size_t kMaxTags = 1024;
// Bytes that header stripping may take from each frame: a sync word and a few header bytes.
inline constexpr std::size_t kMaxStrippedHeader = 256;

struct SegmentInfo {
  std::uint64_t timestampScale = 1000000;  // nanoseconds per tick, the format's default
  std::optional<double> duration;          // in ticks
  std::string title;
  std::string muxingApp;
  std::string writingApp;
  // Nanoseconds from 2001-01-01 00:00:00 UTC: when the file was made.
  std::optional<std::int64_t> dateUtc;
};

struct TrackEntry {
  std::uint64_t number = 0;
  std::uint64_t uid = 0;
  std::uint64_t type = 0;  // 1 video, 2 audio, 17 subtitle
  bool flagDefault = true;
  bool flagForced = false;
  std::uint64_t defaultDuration = 0;  // ns per frame
  std::string name;
  std::string language;
  std::string languageBcp47;
  std::string codecId;
  std::vector<std::uint8_t> codecPrivate;  // at most kMaxKeptPrivate bytes
  std::optional<std::uint64_t> pixelWidth, pixelHeight;
  std::optional<std::uint64_t> displayWidth, displayHeight;
  std::uint64_t displayUnit = 0;  // 0 pixels, 1 cm, 2 inches, 3 aspect ratio
  std::optional<std::uint64_t> bitsPerChannel;
  // Colour: code points, range, and the HDR metadata, as the codec units hold them.
  codec::VideoParameters colour;
  std::optional<double> samplingFrequency, outputSamplingFrequency;
  std::optional<std::uint64_t> channels;
  std::optional<std::uint64_t> bitDepth;
  // The frames as stored: the bytes that header stripping took from the start of each one, and
  // whether another encoding (compression by other means, encryption) leaves them unreadable.
  std::vector<std::uint8_t> strippedHeader;
  bool framesEncoded = false;
};

// One SimpleTag of a Tag, with the tag's target.
struct TagEntry {
  bool global = false;  // no target, at album/movie level (50): the file's own tags
  std::vector<std::uint64_t> trackUids;
  std::string name;  // as stored, e.g. "TITLE", "DURATION"
  std::string value;
};

struct Chapter {
  std::uint64_t startNs = 0;
  std::string title;
};

struct ChapterList {
  std::size_t count = 0;        // all chapters of the chosen edition, sub-chapters included
  std::vector<Chapter> listed;  // the first ones, up to the catalogue's entry count
};

struct SeekEntry {
  std::uint32_t id = 0;
  std::uint64_t position = 0;  // from the start of the segment's payload
};

SegmentInfo ParseInfo(Bytes payload);
// Appends the track entries (up to kMaxTracks in all).
void ParseTracks(Bytes payload, std::vector<TrackEntry>& tracks);
// Appends the simple tags (up to kMaxTags in all).
void ParseTags(Bytes payload, std::vector<TagEntry>& tags);
// The default edition's chapters (the first edition when none is flagged default).
ChapterList ParseChapters(Bytes payload, std::size_t listedLimit);
std::vector<SeekEntry> ParseSeekHead(Bytes payload);

}  // namespace vxa::matroska
