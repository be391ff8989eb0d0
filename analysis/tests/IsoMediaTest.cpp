// ISO base media (MP4, M4A, MOV, 3GP): the fields of every fixture against a golden table that
// names every field each stream holds (a catalogue field not listed must be absent), corrupted and
// truncated copies with their partial outcome, reading bounded by structure on large synthetic
// files, and hand-made sample descriptions for the codec configurations no fixture tool writes.
// Expected values were cross-checked with ffprobe -show_format -show_streams -count_frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "ContainerGolden.h"
#include "FixtureSupport.h"
#include "SegmentSource.h"
#include "core/Source.h"
#include "formats/isobmff/IsoMediaBoxes.h"
#include "formats/isobmff/IsoMediaModel.h"

namespace vxa::test {
namespace {

using Fields = FieldMap;
using StreamCase = GoldenStream;
using FileCase = GoldenFile;

// The small H.264 + AAC base of the corrupted copies (160x120, 25 fps, 3 s; AAC mono 48 kHz).
const Fields kSmallGeneral = {
    {"Format", "MPEG-4"},
    {"CodecID", "isom"},
    {"CompatibleBrands", "isom/iso2/avc1/mp41"},
    {"FormatProfile", "Base Media"},
    {"Duration", "3000"},
    {"OverallBitRate", "70176"},
    {"Title", "Fixture Title"},
    {"Performer", "Fixture Artist"},
    {"Album", "Fixture Album"},
    {"RecordedDate", "2024"},
    {"Encoder", "Lavf59.27.100"},
    {"Comment", "Fixture comment"},
    {"Genre", "Electronic"},
    {"Track", "3/12"},
};
// The video stream of the small base: 75 frames at 25 fps make its 3000 ms. Later tables pass this
// one through With and list only the fields that differ. An override with an empty value, such as
// {"FrameRateMode", ""}, stands where the field is expected to be absent.
const Fields kSmallVideo = {
    {"ID", "1"},
    {"Format", "AVC"},
    {"CodecID", "avc1"},
    {"FormatProfile", "High@L1.1"},
    {"Duration", "3000"},
    {"Default", "Yes"},
    {"BitRate", "26365"},
    {"BitDepth", "8"},
    {"Width", "160"},
    {"Height", "120"},
    {"DisplayWidth", "160"},
    {"DisplayHeight", "120"},
    {"DisplayAspectRatio", "1.333"},
    {"FrameRate", "25.000"},
    {"FrameCount", "75"},
    {"FrameRateMode", "Constant"},
    {"ScanType", "Progressive"},
    {"ChromaSubsampling", "4:2:0"},
};
// The mono AAC stream of the small base. Its BitRateMode is Variable, unlike the constant-rate PCM
// streams of the QuickTime table.
const Fields kSmallAudio = {
    {"BitRateMode", "Variable"}, {"ID", "2"},
    {"Format", "AAC"},           {"CodecID", "mp4a"},
    {"FormatProfile", "LC"},     {"Duration", "3000"},
    {"Default", "Yes"},          {"BitRate", "32327"},
    {"Channels", "1"},           {"ChannelLayout", "FC"},
    {"SamplingRate", "48000"},
};
// The three chapters of every file made from the chapter list (one title outside ASCII).
const Fields kChapters = {
    {"EntryCount", "3"},
    {"Entry01Start", "00:00:00.000"},
    {"Entry01Title", "Opening"},
    {"Entry02Start", "00:00:01.000"},
    {"Entry02Title", "Middle part"},
    {"Entry03Start", "00:00:02.250"},
    {"Entry03Title", "Ende – Schluss"},
};
// The tags of the M4A fixtures (UTF-8 text outside ASCII).
const Fields kM4aGeneral = {
    {"Format", "MPEG-4"},
    {"CodecID", "M4A"},
    {"CompatibleBrands", "M4A/isom/iso2"},
    {"FormatProfile", "Apple audio with iTunes info"},
    {"Duration", "2500"},
    {"Title", "Grüße aus Köln"},
    {"Performer", "Ärzte"},
    {"Album", "Ünïcode"},
    {"RecordedDate", "2019-05-04"},
    {"Encoder", "Lavf59.27.100"},
    {"Comment", "M4A comment"},
    {"Genre", "Jazz"},
    {"Copyright", "M4A copyright"},
    {"Track", "7"},
};
// The audio stream of the M4A fixtures: 22.05 kHz mono AAC lasting 2500 ms, with ID 1 since these
// files hold no video. The HE-AAC fixtures override its profile, channels and rate.
const Fields kM4aAudio = {
    {"BitRateMode", "Variable"}, {"ID", "1"},
    {"Format", "AAC"},           {"CodecID", "mp4a"},
    {"FormatProfile", "LC"},     {"Duration", "2500"},
    {"Default", "Yes"},          {"BitRate", "39899"},
    {"Channels", "1"},           {"ChannelLayout", "FC"},
    {"SamplingRate", "22050"},
};
// H.264 320x240 + AAC stereo 44.1 kHz with tags and chapters.
const Fields kAvcAacGeneral = With(kSmallGeneral, {{"OverallBitRate", "220069"}});
// The chapter fixture's video: the small base at 320x240 with a higher level and a track title.
// The faststart case clears the title with an empty override.
const Fields kAvcAacVideo = With(kSmallVideo, {{"FormatProfile", "High@L1.3"},
                                               {"BitRate", "142115"},
                                               {"Width", "320"},
                                               {"Height", "240"},
                                               {"DisplayWidth", "320"},
                                               {"DisplayHeight", "240"},
                                               {"Title", "Main picture"}});
// Stereo 44.1 kHz French audio built over the small base. The 5 GiB budget test expects this 44100
// from the same streams' moov.
const Fields kAvcAacAudio = With(kSmallAudio, {{"BitRate", "64252"},
                                               {"Channels", "2"},
                                               {"ChannelLayout", "FL FR"},
                                               {"SamplingRate", "44100"},
                                               {"Language", "fra"}});
// The QuickTime file: H.264, 16-bit PCM, AAC in a 'wave' box, 24-bit PCM.
const Fields kQtGeneral = {
    {"Format", "QuickTime"},       {"CodecID", "qt"},
    {"CompatibleBrands", "qt"},    {"Duration", "2000"},
    {"OverallBitRate", "499892"},  {"Title", "QT title"},
    {"Performer", "QT artist"},    {"Comment", "QT comment"},
    {"Copyright", "QT copyright"}, {"Encoder", "Lavf59.27.100"},
};
// The four streams shared by the two QuickTime fixtures through Joined, in track ID order. Each
// file's general stream differs, but these streams do not. Only the first two are marked Default.
const std::vector<StreamCase> kQtStreams = {
    {Kind::Video,
     {{"ID", "1"},
      {"Format", "AVC"},
      {"CodecID", "avc1"},
      {"FormatProfile", "High@L1.2"},
      {"Duration", "2000"},
      {"Language", "deu"},
      {"Default", "Yes"},
      {"BitRate", "25056"},
      {"BitDepth", "8"},
      {"Width", "200"},
      {"Height", "150"},
      {"DisplayWidth", "200"},
      {"DisplayHeight", "150"},
      {"DisplayAspectRatio", "1.333"},
      {"FrameRate", "24.000"},
      {"FrameCount", "48"},
      {"FrameRateMode", "Constant"},
      {"ScanType", "Progressive"},
      {"ChromaSubsampling", "4:2:0"}}},
    {Kind::Audio,
     {{"ID", "2"},
      {"Format", "PCM"},
      {"CodecID", "sowt"},
      {"FormatSettings", "Little / Signed"},
      {"Duration", "2000"},
      {"Language", "eng"},
      {"Default", "Yes"},
      {"BitRate", "128000"},
      {"BitRateMode", "Constant"},
      {"BitDepth", "16"},
      {"Channels", "1"},
      {"SamplingRate", "8000"}}},
    {Kind::Audio,
     {{"ID", "3"},
      {"Format", "AAC"},
      {"CodecID", "mp4a"},
      {"FormatProfile", "LC"},
      {"Duration", "2000"},
      {"Language", "jpn"},
      {"Default", "No"},
      {"BitRate", "63356"},
      {"BitRateMode", "Variable"},
      {"Channels", "2"},
      {"ChannelLayout", "FL FR"},
      {"SamplingRate", "48000"}}},
    // in24 with a little-endian 'enda' atom in its 'wave' box.
    {Kind::Audio,
     {{"ID", "4"},
      {"Format", "PCM"},
      {"CodecID", "in24"},
      {"FormatSettings", "Little / Signed"},
      {"Duration", "2000"},
      {"Default", "No"},
      {"BitRate", "264600"},
      {"BitRateMode", "Constant"},
      {"BitDepth", "24"},
      {"Channels", "1"},
      {"SamplingRate", "11025"}}},
};

// Turns a braced list into a vector, so each case's streams fit in one expression.
std::vector<StreamCase> Streams(std::initializer_list<StreamCase> streams) { return streams; }

// Takes the first list by value, appends the rest and returns it. It is used to put a file's own
// general stream in front of the shared QuickTime streams.
std::vector<StreamCase> Joined(std::vector<StreamCase> first, const std::vector<StreamCase>& rest) {
  first.insert(first.end(), rest.begin(), rest.end());
  return first;
}

// Built once, on the first call, as a function-local static. Each entry pairs a fixture path with
// every stream the report must hold, in report order.
const std::vector<FileCase>& Cases() {
  static const std::vector<FileCase> cases = {
      // The movie box after an mdat larger than the 64 KiB head, and the same streams with the
      // movie box first (the remux drops the track title).
      {"isomedia/avc-aac-chapters.mp4", Streams({{Kind::General, kAvcAacGeneral},
                                                 {Kind::Video, kAvcAacVideo},
                                                 {Kind::Audio, kAvcAacAudio},
                                                 {Kind::Chapters, kChapters}})},
      {"isomedia/avc-aac-faststart.mp4",
       Streams({{Kind::General, With(kAvcAacGeneral, {{"OverallBitRate", "219995"}})},
                {Kind::Video, With(kAvcAacVideo, {{"Title", ""}})},
                {Kind::Audio, kAvcAacAudio},
                {Kind::Chapters, kChapters}})},

      // Fragmented: an empty moov and a fragment per key frame (the audio runs 80 ms longer, as
      // it has no edit list for the encoder delay).
      {"isomedia/fragmented.mp4",
       Streams({{Kind::General,
                 {{"Format", "MPEG-4"},
                  {"CodecID", "isom"},
                  {"CompatibleBrands", "isom/iso6/iso2/avc1/mp41"},
                  {"FormatProfile", "Base Media"},
                  {"Duration", "3080"},
                  {"OverallBitRate", "80426"},
                  {"Title", "Fragmented"},
                  {"Encoder", "Lavf59.27.100"}}},
                {Kind::Video, With(kSmallVideo, {{"FrameRateMode", ""},
                                                 {"BitRate", "41205"},
                                                 {"Width", "192"},
                                                 {"Height", "108"},
                                                 {"DisplayWidth", "192"},
                                                 {"DisplayHeight", "108"},
                                                 {"DisplayAspectRatio", "1.778"}})},
                {Kind::Audio,
                 With(kSmallAudio,
                      {{"Duration", "3080"}, {"BitRate", "31584"}, {"SamplingRate", "32000"}})}})},
      // The first second's samples inside the moov, the rest in fragments: both are counted.
      {"isomedia/fragmented-initial.mp4",
       Streams({{Kind::General,
                 {{"Format", "MPEG-4"},
                  {"CodecID", "isom"},
                  {"CompatibleBrands", "isom/iso6/iso2/avc1/mp41"},
                  {"FormatProfile", "Base Media"},
                  {"Duration", "2000"},
                  {"OverallBitRate", "38024"},
                  {"Encoder", "Lavf59.27.100"}}},
                {Kind::Video, With(kSmallVideo, {{"FrameRateMode", ""},
                                                 {"Duration", "2000"},
                                                 {"BitRate", "31548"},
                                                 {"Width", "176"},
                                                 {"Height", "96"},
                                                 {"DisplayWidth", "176"},
                                                 {"DisplayHeight", "96"},
                                                 {"DisplayAspectRatio", "1.833"},
                                                 {"FrameRate", "30.000"},
                                                 {"FrameCount", "60"}})}})},
      // 600 fragments, more than are summed: the duration comes from the last fragment the index
      // (mfra) lists; frame count and bit rate stay unknown, the frame rate is that of the
      // fragments summed.
      {"isomedia/fragmented-many.mp4",
       Streams({{Kind::General,
                 {{"Format", "MPEG-4"},
                  {"CodecID", "isom"},
                  {"CompatibleBrands", "isom/iso6/iso2/avc1/mp41"},
                  {"FormatProfile", "Base Media"},
                  {"Duration", "24000"},
                  {"OverallBitRate", "32083"},
                  {"Encoder", "Lavf59.27.100"}}},
                {Kind::Video, With(kSmallVideo, {{"FrameRateMode", ""},
                                                 {"FormatProfile", "High@L1"},
                                                 {"Duration", "24000"},
                                                 {"BitRate", ""},
                                                 {"Width", "64"},
                                                 {"Height", "48"},
                                                 {"DisplayWidth", "64"},
                                                 {"DisplayHeight", "48"},
                                                 {"FrameCount", ""}})}})},
      // The fragment duration in mvex/mehd, the file cut inside the second fragment (no index):
      // the movie's duration from mehd, none per track; bit rates as the sample entries declare.
      {"isomedia/fragmented-mehd-truncated.mp4",
       Streams({{Kind::General,
                 {{"Format", "MPEG-4"},
                  {"CodecID", "isom"},
                  {"CompatibleBrands", "isom/iso6/iso2/avc1/mp41"},
                  {"FormatProfile", "Base Media"},
                  {"Duration", "3000"},
                  {"OverallBitRate", "40773"}}},
                {Kind::Video, With(kSmallVideo, {{"FrameRateMode", ""},
                                                 {"Duration", ""},
                                                 {"BitRate", "60000"},
                                                 {"Width", "192"},
                                                 {"Height", "108"},
                                                 {"DisplayWidth", "192"},
                                                 {"DisplayHeight", "108"},
                                                 {"DisplayAspectRatio", "1.778"},
                                                 {"FrameCount", ""}})},
                {Kind::Audio,
                 With(kSmallAudio,
                      {{"Duration", ""}, {"BitRate", "32000"}, {"SamplingRate", "32000"}})}})},

      // Audio only: iTunes tags; spectral band replication and parametric stereo signalled in
      // the AudioSpecificConfig; tags of other data types (UTF-16, binary genre and track).
      {"isomedia/aac-tags.m4a",
       Streams({{Kind::General, With(kM4aGeneral, {{"OverallBitRate", "44790"}})},
                {Kind::Audio, kM4aAudio}})},
      {"isomedia/he-aac.m4a",
       Streams({{Kind::General, With(kM4aGeneral, {{"OverallBitRate", "44749"}})},
                {Kind::Audio, With(kM4aAudio, {{"FormatProfile", "HE-AAC"},
                                               {"Channels", "2"},
                                               {"ChannelLayout", "FL FR"},
                                               {"SamplingRate", "44100"}})}})},
      {"isomedia/he-aac-v2.m4a",
       Streams({{Kind::General, With(kM4aGeneral, {{"OverallBitRate", "44749"}})},
                {Kind::Audio, With(kM4aAudio, {{"FormatProfile", "HE-AACv2"},
                                               {"Channels", "2"},
                                               {"ChannelLayout", "FL FR"},
                                               {"SamplingRate", "44100"}})}})},
      {"isomedia/m4a-binary-tags.m4a", Streams({{Kind::General,
                                                 {{"Format", "MPEG-4"},
                                                  {"CodecID", "M4A"},
                                                  {"CompatibleBrands", "M4A/isom/iso2"},
                                                  {"FormatProfile", "Apple audio with iTunes info"},
                                                  {"Duration", "2500"},
                                                  {"OverallBitRate", "44381"},
                                                  {"Title", "Grüße in UTF-16"},
                                                  {"Genre", "Rock"},
                                                  {"Track", "5"},
                                                  {"Copyright", "© 2020 Fixture"},
                                                  {"RecordedDate", "1999"}}},
                                                {Kind::Audio, kM4aAudio}})},

      // QuickTime: Macintosh language codes, QuickTime text atoms; the same with the title in
      // Mac OS Roman; Apple key-value metadata.
      {"isomedia/qt.mov", Joined({{Kind::General, kQtGeneral}}, kQtStreams)},
      {"isomedia/qt-macroman.mov",
       Joined({{Kind::General,
                With(kQtGeneral, {{"Title", "Café crème"}, {"OverallBitRate", "499900"}})}},
              kQtStreams)},
      {"isomedia/qt-keys.mov",
       Streams({{Kind::General,
                 {{"Format", "QuickTime"},
                  {"CodecID", "qt"},
                  {"CompatibleBrands", "qt"},
                  {"Duration", "1500"},
                  {"OverallBitRate", "33616"},
                  {"Title", "Keyed title"},
                  {"Performer", "Keyed artist"},
                  {"Album", "Keyed album"},
                  {"RecordedDate", "2020"},
                  {"Encoder", "Lavf59.27.100"}}},
                {Kind::Audio,
                 With(kM4aAudio,
                      {{"Duration", "1500"}, {"BitRate", "25569"}, {"SamplingRate", "12000"}})}})},

      // Motion JPEG: ffprobe shows yuvj422p, bt470bg, pc, from the first frame.
      {"isomedia/mjpeg.mov", Streams({{Kind::General,
                                       {{"Format", "QuickTime"},
                                        {"CodecID", "qt"},
                                        {"CompatibleBrands", "qt"},
                                        {"Duration", "400"},
                                        {"OverallBitRate", "41140"},
                                        {"Encoder", "Lavf59.27.100"}}},
                                      {Kind::Video,
                                       {{"ID", "1"},
                                        {"Format", "JPEG"},
                                        {"CodecID", "jpeg"},
                                        {"Width", "48"},
                                        {"Height", "32"},
                                        {"DisplayWidth", "48"},
                                        {"DisplayHeight", "32"},
                                        {"DisplayAspectRatio", "1.500"},
                                        {"FrameRate", "5.000"},
                                        {"FrameCount", "2"},
                                        {"Duration", "400"},
                                        {"BitRate", "26140"},
                                        {"BitDepth", "8"},
                                        {"Default", "Yes"},
                                        {"FrameRateMode", "Constant"},
                                        {"ChromaSubsampling", "4:2:2"},
                                        {"MatrixCoefficients", "BT.601"},
                                        {"ColorRange", "Full"}}}})},

      // 3GPP: H.263 and AAC, 3GPP asset tags.
      {"isomedia/video.3gp",
       Streams({{Kind::General,
                 {{"Format", "MPEG-4"},
                  {"CodecID", "3gp4"},
                  {"CompatibleBrands", "3gp4/isom/iso2"},
                  {"FormatProfile", "3GPP Media Release 4"},
                  {"Duration", "2000"},
                  {"OverallBitRate", "219548"},
                  {"Title", "3GP title"},
                  {"Performer", "3GP artist"},
                  {"Album", "3GP album"},
                  {"Comment", "3GP comment"},
                  {"Genre", "Speech"},
                  {"RecordedDate", "2011"},
                  {"Copyright", "3GP copyright"}}},
                {Kind::Video,
                 {{"ID", "1"},
                  {"Format", "H.263"},
                  {"CodecID", "s263"},
                  {"Duration", "2000"},
                  {"Default", "Yes"},
                  {"BitRate", "186252"},
                  {"Width", "176"},
                  {"Height", "144"},
                  {"DisplayWidth", "176"},
                  {"DisplayHeight", "144"},
                  {"DisplayAspectRatio", "1.222"},
                  {"FrameRate", "15.000"},
                  {"FrameCount", "30"},
                  {"FrameRateMode", "Constant"}}},
                {Kind::Audio,
                 With(kSmallAudio,
                      {{"Duration", "2000"}, {"BitRate", "24624"}, {"SamplingRate", "16000"}})}})},

      // HEVC Main 10; MPEG-4 Visual with 4:3 pixels and MP3 (MPEG-1 object type: the layer and
      // the single channel come from the first frame header).
      {"isomedia/hevc.mp4",
       Streams({{Kind::General,
                 {{"Format", "MPEG-4"},
                  {"CodecID", "isom"},
                  {"CompatibleBrands", "isom/iso2/mp41"},
                  {"FormatProfile", "Base Media"},
                  {"Duration", "1000"},
                  {"OverallBitRate", "48040"},
                  {"Encoder", "Lavf59.27.100"}}},
                {Kind::Video, With(kSmallVideo, {{"Format", "HEVC"},
                                                 {"CodecID", "hvc1"},
                                                 {"FormatProfile", "Main 10@L1@Main"},
                                                 {"ColorRange", "Limited"},
                                                 {"Duration", "1000"},
                                                 {"BitRate", "19808"},
                                                 {"BitDepth", "10"},
                                                 {"Width", "128"},
                                                 {"Height", "96"},
                                                 {"DisplayWidth", "128"},
                                                 {"DisplayHeight", "96"},
                                                 {"FrameCount", "25"}})}})},
      {"isomedia/mpeg4-mp3.mp4", Streams({{Kind::General,
                                           {{"Format", "MPEG-4"},
                                            {"CodecID", "isom"},
                                            {"CompatibleBrands", "isom/iso2/mp41"},
                                            {"FormatProfile", "Base Media"},
                                            {"Duration", "2000"},
                                            {"OverallBitRate", "174724"},
                                            {"Encoder", "Lavf59.27.100"}}},
                                          {Kind::Video,
                                           {{"ID", "1"},
                                            {"Format", "MPEG-4 Visual"},
                                            {"CodecID", "mp4v"},
                                            {"Duration", "2000"},
                                            {"Default", "Yes"},
                                            {"BitRate", "100372"},
                                            {"Width", "128"},
                                            {"Height", "96"},
                                            {"DisplayWidth", "171"},
                                            {"DisplayHeight", "96"},
                                            {"DisplayAspectRatio", "1.778"},
                                            {"FrameRate", "20.000"},
                                            {"FrameCount", "40"},
                                            {"FormatProfile", "Simple@L1"},
                                            {"BitDepth", "8"},
                                            {"FrameRateMode", "Constant"},
                                            {"ScanType", "Progressive"},
                                            {"ChromaSubsampling", "4:2:0"}}},
                                          {Kind::Audio,
                                           {{"ID", "2"},
                                            {"Format", "MPEG Audio"},
                                            {"CodecID", "mp4a"},
                                            {"FormatVersion", "Version 1"},
                                            {"FormatProfile", "Layer 3"},
                                            {"Duration", "2000"},
                                            {"Default", "Yes"},
                                            {"BitRate", "64393"},
                                            {"Channels", "1"},
                                            {"SamplingRate", "44100"}}}})},

      // A mov_text subtitle track with language and title.
      {"isomedia/mov-text.mp4",
       Streams({{Kind::General,
                 {{"Format", "MPEG-4"},
                  {"CodecID", "isom"},
                  {"CompatibleBrands", "isom/iso2/avc1/mp41"},
                  {"FormatProfile", "Base Media"},
                  {"Duration", "2000"},
                  {"OverallBitRate", "23548"},
                  {"Encoder", "Lavf59.27.100"}}},
                {Kind::Video, With(kSmallVideo, {{"FormatProfile", "High@L1"},
                                                 {"Duration", "2000"},
                                                 {"BitRate", "14964"},
                                                 {"Width", "96"},
                                                 {"Height", "64"},
                                                 {"DisplayWidth", "96"},
                                                 {"DisplayHeight", "64"},
                                                 {"DisplayAspectRatio", "1.500"},
                                                 {"FrameCount", "50"}})},
                {Kind::Text,
                 {{"ID", "2"},
                  {"Format", "Timed Text"},
                  {"CodecID", "tx3g"},
                  {"Duration", "1900"},
                  {"Language", "spa"},
                  {"Title", "Spanish"},
                  {"Default", "Yes"}}}})},

      // AC-3 5.1 (the sample entry says 2 channels, dac3 says 6), E-AC-3, Opus, FLAC, ALAC.
      {"isomedia/audio-codecs.mp4", Streams({{Kind::General,
                                              {{"Format", "MPEG-4"},
                                               {"CodecID", "isom"},
                                               {"CompatibleBrands", "isom/dby1/iso2/mp41"},
                                               {"FormatProfile", "Base Media"},
                                               {"Duration", "1019"},
                                               {"OverallBitRate", "780930"},
                                               {"Encoder", "Lavf59.27.100"}}},
                                             {Kind::Audio,
                                              {{"ID", "1"},
                                               {"Format", "AC-3"},
                                               {"CodecID", "ac-3"},
                                               {"Duration", "1019"},
                                               {"Default", "Yes"},
                                               {"BitRate", "384000"},
                                               {"Channels", "6"},
                                               {"ChannelLayout", "FL FR FC LFE SL SR"},
                                               {"SamplingRate", "48000"}}},
                                             {Kind::Audio,
                                              {{"ID", "2"},
                                               {"Format", "E-AC-3"},
                                               {"CodecID", "ec-3"},
                                               {"Duration", "1005"},
                                               {"Default", "No"},
                                               {"BitRate", "95994"},
                                               {"Channels", "2"},
                                               {"ChannelLayout", "FL FR"},
                                               {"SamplingRate", "44100"}}},
                                             {Kind::Audio,
                                              {{"BitRateMode", "Variable"},
                                               {"ChannelLayout", "FL FR"},
                                               {"ID", "3"},
                                               {"Format", "Opus"},
                                               {"CodecID", "Opus"},
                                               {"Duration", "1000"},
                                               {"Default", "No"},
                                               {"BitRate", "61822"},
                                               {"Channels", "2"},
                                               {"SamplingRate", "48000"}}},
                                             {Kind::Audio,
                                              {{"ChannelLayout", "FC"},
                                               {"ID", "4"},
                                               {"Format", "FLAC"},
                                               {"CodecID", "fLaC"},
                                               {"Duration", "1000"},
                                               {"Default", "No"},
                                               {"BitRate", "77192"},
                                               {"BitDepth", "16"},
                                               {"Channels", "1"},
                                               {"SamplingRate", "32000"}}},
                                             {Kind::Audio,
                                              {{"ChannelLayout", "FL FR"},
                                               {"ID", "5"},
                                               {"Format", "ALAC"},
                                               {"CodecID", "alac"},
                                               {"Duration", "1000"},
                                               {"Default", "No"},
                                               {"BitRate", "136496"},
                                               {"BitDepth", "16"},
                                               {"Channels", "2"},
                                               {"SamplingRate", "44100"}}}})},

      // Valid box sizes of the rarer kinds: a last box (the moov) of size 0, up to the end of
      // the file; a 64-bit mdat size.
      {"isomedia/moov-size-zero.mp4", Streams({{Kind::General, kSmallGeneral},
                                               {Kind::Video, kSmallVideo},
                                               {Kind::Audio, kSmallAudio},
                                               {Kind::Chapters, kChapters}})},
      {"isomedia/mdat-largesize.mp4", Streams({{Kind::General, kSmallGeneral},
                                               {Kind::Video, kSmallVideo},
                                               {Kind::Audio, kSmallAudio},
                                               {Kind::Chapters, kChapters}})},

      // Corrupted and truncated copies. An mdat size past the end of the file, or a file cut
      // inside the mdat: the moov behind it is never found, only the file type is reported.
      {"isomedia/mdat-size-too-large.mp4", Streams({{Kind::General,
                                                     {{"Format", "MPEG-4"},
                                                      {"CodecID", "isom"},
                                                      {"CompatibleBrands", "isom/iso2/avc1/mp41"},
                                                      {"FormatProfile", "Base Media"}}}})},
      {"isomedia/truncated-mdat.mp4", Streams({{Kind::General,
                                                {{"Format", "MPEG-4"},
                                                 {"CodecID", "isom"},
                                                 {"CompatibleBrands", "isom/iso2/avc1/mp41"},
                                                 {"FormatProfile", "Base Media"}}}})},
      // Cut in the middle of the moov (inside the audio's sample sizes): the tracks before the
      // cut are whole, the audio bit rate is the declared one, tags and chapters (after the
      // cut) are lost.
      {"isomedia/truncated-moov.mp4",
       Streams({{Kind::General, With(kSmallGeneral, {{"OverallBitRate", "6091"},
                                                     {"Title", ""},
                                                     {"Performer", ""},
                                                     {"Album", ""},
                                                     {"RecordedDate", ""},
                                                     {"Encoder", ""},
                                                     {"Comment", ""},
                                                     {"Genre", ""},
                                                     {"Track", ""}})},
                {Kind::Video, kSmallVideo},
                {Kind::Audio, kSmallAudio}})},
      // A box of size 7 where the metadata box starts: the tags and the Nero chapter list behind
      // it are lost; the chapters then come from the chapter text track's samples.
      {"isomedia/box-size-seven.mp4",
       Streams({{Kind::General, With(kSmallGeneral, {{"Title", ""},
                                                     {"Performer", ""},
                                                     {"Album", ""},
                                                     {"RecordedDate", ""},
                                                     {"Encoder", ""},
                                                     {"Comment", ""},
                                                     {"Genre", ""},
                                                     {"Track", ""}})},
                {Kind::Video, kSmallVideo},
                {Kind::Audio, kSmallAudio},
                {Kind::Chapters, kChapters}})},
      // Counts beyond their boxes: the video's sample sizes (2^32-1) are ignored, so its frame
      // count comes from the time-to-sample table and its bit rate from the btrt box; the Nero
      // list claims 255 chapters and holds 3; the audio's 2^31 time entries are ignored.
      {"isomedia/huge-counts.mp4", Streams({{Kind::General, kSmallGeneral},
                                            {Kind::Video, kSmallVideo},
                                            {Kind::Audio, kSmallAudio},
                                            {Kind::Chapters, kChapters}})},
  };
  // The returned reference to the static stays valid for the whole test run.
  return cases;
}

// One test instance per golden file, with the file's case as its parameter.
class IsoMediaFixture : public testing::TestWithParam<FileCase> {};

// Each instance checks its fixture against its golden streams through ExpectGolden.
TEST_P(IsoMediaFixture, ReportsTheGoldenFields) { ExpectGolden(GetParam()); }

// GoldenName gives each instance its name from its case.
INSTANTIATE_TEST_SUITE_P(IsoMedia, IsoMediaFixture, testing::ValuesIn(Cases()), GoldenName);

// ---------------------------------------------------------------------------------------------
// Reading within the budget: where the movie box lies, huge files, a movie box over the budget.

vxa::Bytes View(const std::string& text) {
  // Built from the string's data pointer and size, so the string must stay alive and unchanged
  // while the result is in use.
  return vxa::Bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// Two bytes, high byte first. static_cast<char> keeps only the low eight bits of each, so
// U16(0x1234) gives the bytes 12 34.
std::string U16(std::uint32_t v) { return {static_cast<char>(v >> 8), static_cast<char>(v)}; }
// Four bytes big-endian, built from the two 16-bit halves.
std::string U32(std::uint32_t v) { return U16(v >> 16) + U16(v & 0xFFFF); }
// Eight bytes, high 32 bits first, as a 64-bit box size is stored.
std::string U64(std::uint64_t v) {
  return U32(static_cast<std::uint32_t>(v >> 32)) + U32(static_cast<std::uint32_t>(v));
}
// The size counts the 8-byte header, so Box("free", three bytes) gets size 11. The type must be
// exactly four characters for the header to be 8 bytes.
std::string Box(const char* type, const std::string& body) {
  return U32(static_cast<std::uint32_t>(8 + body.size())) + type + body;
}

// The top-level boxes of a file, whole, by type (the first of each).
std::map<std::string, std::string> TopLevelBoxes(const std::string& file) {
  // Keyed by the four-character type. emplace leaves an existing key alone, so the first box of
  // each type wins.
  std::map<std::string, std::string> boxes;
  std::size_t at = 0;
  // at never passes file.size(), because a box is only stepped over when it fits; the subtraction
  // therefore cannot wrap.
  while (file.size() - at >= 8) {
    ByteReader reader(View(file).subspan(at, 8));
    const std::uint32_t size = reader.U32BE();
    // Sizes below 8 stop the scan, and so does a box that runs past the end. Sizes below 8 include
    // the size-0 and size-1 (64-bit) forms, which this helper does not follow. For files using
    // those forms, only the boxes in front of that box are collected.
    if (size < 8 || file.size() - at < size) break;
    // The type sits four bytes into the header. The stored value is the whole box, header
    // included.
    boxes.emplace(file.substr(at + 4, 4), file.substr(at, size));
    at += size;
  }
  return boxes;
}

// The chapter fixture keeps its moov behind an mdat larger than the head, so the analyser must
// step over the mdat using its header alone.
TEST(IsoMediaBudget, FindsTheMovieBoxAfterTheHeadByReadingOnlyBoxHeaders) {
  const std::string file = ReadFixture("isomedia/avc-aac-chapters.mp4");
  const auto boxes = TopLevelBoxes(file);
  ASSERT_TRUE(boxes.count("moov") && boxes.count("mdat"));
  // A precondition of the test: if the mdat were smaller, the moov would fall inside the head and
  // the bound below would prove nothing.
  ASSERT_GT(boxes.at("mdat").size(), kHeadSize);  // the fixture puts the moov past the head
  MemorySource source(View(file));
  const MediaReport report = AnalyseSource(source);
  // The 75 frames (3 s at 25 fps) come from the moov's sample tables, so this check shows the moov
  // was found.
  EXPECT_EQ(FieldOf(report, Kind::Video, 0, "FrameCount"), "75");
  // The head, the moov and a few headers; chapter titles come from the Nero list in the moov.
  EXPECT_LE(source.BytesRead(), kHeadSize + boxes.at("moov").size() + 64);
}

// The 5 GiB mdat is only described, never filled. The source holds the faststart fixture's ftyp
// and moov, with the moov moved past a 64-bit mdat header.
TEST(IsoMediaBudget, FindsTheMovieBoxBehindA64BitMediaDataBoxOf5GiB) {
  const auto boxes = TopLevelBoxes(ReadFixture("isomedia/avc-aac-faststart.mp4"));
  const std::string& ftyp = boxes.at("ftyp");
  const std::string& moov = boxes.at("moov");
  // 5 << 30 is 5,368,709,120 bytes. That is above 2^32 - 1, so only the 64-bit size form can state
  // it.
  const std::uint64_t mdatSize = 5ull << 30;
  // A 32-bit size of 1 announces the 64-bit size that follows. The header is 16 bytes, and
  // mdatSize counts it.
  const std::string mdatHeader = U32(1) + "mdat" + U64(mdatSize);
  // The moov starts where the mdat ends: at the ftyp's length plus the whole mdat box.
  const std::uint64_t moovAt = ftyp.size() + mdatSize;
  // The source reports the full length, but only the two segments given here have content, one at
  // offset 0 and one at moovAt.
  SegmentSource source(moovAt + moov.size(), {{0, ftyp + mdatHeader}, {moovAt, moov}});
  const MediaReport report = AnalyseSource(source);
  EXPECT_EQ(FieldOf(report, Kind::General, 0, "Duration"), "3000");
  EXPECT_EQ(FieldOf(report, Kind::General, 0, "Title"), "Fixture Title");
  EXPECT_EQ(FieldOf(report, Kind::Video, 0, "FrameCount"), "75");
  EXPECT_EQ(FieldOf(report, Kind::Audio, 0, "SamplingRate"), "44100");
  EXPECT_EQ(FieldOf(report, Kind::Chapters, 0, "EntryCount"), "3");
  // Reading any real part of the 5 GiB would exceed this bound. It leaves room only for the head,
  // the moov and 64 bytes of headers.
  EXPECT_LE(source.BytesRead(), kHeadSize + moov.size() + 64);
}

TEST(IsoMediaBudget, PaddingInsideTheMovieBoxIsSteppedOver) {
  // The faststart fixture's moov with 1.5 MiB of padding inserted before its user data: the
  // tags behind it are read, the padding is not.
  const std::string file = ReadFixture("isomedia/avc-aac-faststart.mp4");
  const auto boxes = TopLevelBoxes(file);
  const std::string& moov = boxes.at("moov");
  // A box starts four bytes before its type. If "udta" were missing, npos - 4 would still be huge,
  // and the assertion below catches it.
  const std::size_t udta = moov.find("udta") - 4;
  ASSERT_LT(udta, moov.size());
  // 3 << 19 is 1,572,864 zero bytes (1.5 MiB), held in a free box whose header counts them.
  const std::string padding = Box("free", std::string(3u << 19, '\0'));
  // The old moov's payload without its 8-byte header, split at the first udta. Box below gives the
  // new moov a size that counts the padding.
  const std::string body = moov.substr(8, udta - 8) + padding + moov.substr(udta);
  const std::string big = boxes.at("ftyp") + Box("moov", body);
  MemorySource source(View(big));
  const MediaReport report = AnalyseSource(source);
  // The analysis must finish without hitting the source's read cap.
  EXPECT_FALSE(source.CapReached());
  // The bound is the unpadded moov's size. Had the 1.5 MiB been read, the count would be far above
  // it.
  EXPECT_LE(source.BytesRead(), kHeadSize + moov.size());
  EXPECT_EQ(FieldOf(report, Kind::General, 0, "Duration"), "3000");
  EXPECT_EQ(FieldOf(report, Kind::Video, 0, "FrameCount"), "75");
  EXPECT_EQ(FieldOf(report, Kind::Audio, 0, "Channels"), "2");
  // The title lies in the udta behind the padding, so finding it shows the walk stepped over the
  // free box.
  EXPECT_EQ(FieldOf(report, Kind::General, 0, "Title"), "Fixture Title");
}

// Long films: movie boxes of many MiB whose sample tables hold millions of entries, built at
// test time over the fixture's sample descriptions; the media data are zeros of a synthetic file.

void AppendU32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(v >> shift));
}

// A full box: a zero word (version 0, flags 0) goes before the body.
std::string FullBox(const char* type, const std::string& body) { return Box(type, U32(0) + body); }

// The n-th sample description box (stsd) of a movie box, whole.
std::string NthSampleDescription(const std::string& moov, int n) {
  std::size_t at = 0;
  for (int i = 0; i <= n; ++i) at = moov.find("stsd", at + 1);
  // Reads only the four size bytes in front of the type; that size is the length of the returned
  // box.
  ByteReader reader(View(moov).subspan(at - 4, 4));
  return moov.substr(at - 4, reader.U32BE());
}

// One synthetic track. Its sample description is copied from the fixture, while its sample count,
// durations and sizes are generated here.
struct LongTrack {
  std::uint32_t id;
  const char* handler;
  std::string sampleDescription;
  std::uint32_t timescale;
  std::uint32_t samples;
  std::uint32_t delta;     // every sample's duration
  std::uint32_t perChunk;  // samples per chunk
  std::uint32_t baseSize;  // sample n has baseSize + n % 7 bytes
  // Summed sample by sample with the same n % 7 rule as the size table. Three samples of base 300
  // give 300 + 301 + 302 = 903 bytes.
  std::uint64_t Bytes() const {
    std::uint64_t sum = 0;
    for (std::uint32_t n = 0; n < samples; ++n) sum += baseSize + n % 7;
    return sum;
  }
  // Rounded to the nearest millisecond in 64-bit arithmetic, since samples * delta * 1000
  // overflows 32 bits. For the audio, 900,000 * 1024 * 1000 / 44100 is 20,897,959.18, which rounds
  // to 20897959.
  std::uint64_t Milliseconds() const {
    return (std::uint64_t{samples} * delta * 1000 + timescale / 2) / timescale;
  }
};

// Builds a trak with tkhd, mdhd, hdlr and a sample table. The table has one stts run, one stsc
// run, a size per sample and an offset per chunk; chunk offsets count from firstChunkAt.
std::string LongTrackBox(const LongTrack& t, std::uint64_t firstChunkAt) {
  // A 3x3 matrix with 16.16 entries and a 2.30 last entry. 0x10000 is 1.0 in 16.16 and 0x40000000
  // is 1.0 in 2.30, so this is the identity matrix.
  const std::string matrix = U32(0x10000) + U32(0) + U32(0) + U32(0) + U32(0x10000) + U32(0) +
                             U32(0) + U32(0) + U32(0x40000000);
  // Version 0 with flags 1, zero times, the track ID, a reserved word, then the duration in
  // milliseconds, matching the mvhd timescale of 1000. The 16 zero bytes fill the reserved, layer,
  // group and volume fields; width and height come last as zeros.
  const std::string tkhd = Box("tkhd", U32(1) + U32(0) + U32(0) + U32(t.id) + U32(0) +
                                           U32(static_cast<std::uint32_t>(t.Milliseconds())) +
                                           std::string(16, '\0') + matrix + U32(0) + U32(0));
  // The media duration is samples * delta in the track's own timescale. For the audio that is
  // 900,000 * 1024 = 921,600,000, which still fits in 32 bits.
  const std::string mdhd = FullBox(
      "mdhd", U32(0) + U32(0) + U32(t.timescale) + U32(t.samples * t.delta) + U16(0x55C4) + U16(0));
  // A zero pre-defined word, the four-character handler, 12 reserved bytes and an empty name made
  // of one zero byte.
  const std::string hdlr =
      FullBox("hdlr", U32(0) + t.handler + std::string(12, '\0') + std::string(1, '\0'));
  // stsz with a sample size of 0, so every sample gets its own entry; the count follows.
  std::string sizes = U32(0) + U32(t.samples);
  // Reserves four bytes per sample up front; the video's 1,250,000 entries make 5 MB.
  sizes.reserve(sizes.size() + std::size_t{t.samples} * 4);
  for (std::uint32_t n = 0; n < t.samples; ++n) AppendU32(sizes, t.baseSize + n % 7);
  // Rounded up. The audio's 900,000 samples at 10 per chunk give 90,000 chunks; the video, at one
  // sample per chunk, gets 1,250,000.
  const std::uint32_t chunks = (t.samples + t.perChunk - 1) / t.perChunk;
  std::string offsets = U32(chunks);
  offsets.reserve(offsets.size() + std::size_t{chunks} * 4);
  // Chunks are spaced 4096 bytes apart from firstChunkAt. Each offset is narrowed to the 32 bits
  // an stco entry holds.
  for (std::uint32_t n = 0; n < chunks; ++n)
    AppendU32(offsets, static_cast<std::uint32_t>(firstChunkAt + std::uint64_t{n} * 4096));
  // The single stts entry gives every sample the same delta. The single stsc entry, starting at
  // chunk 1, gives every chunk perChunk samples of description 1.
  const std::string stbl =
      Box("stbl", t.sampleDescription + FullBox("stts", U32(1) + U32(t.samples) + U32(t.delta)) +
                      FullBox("stsc", U32(1) + U32(1) + U32(t.perChunk) + U32(1)) +
                      FullBox("stsz", sizes) + FullBox("stco", offsets));
  return Box("trak", tkhd + Box("mdia", mdhd + hdlr + Box("minf", stbl)));
}

// A generated film: the tracks it was built from, its ftyp and moov as bytes, and the figures the
// checks need.
struct LongFilm {
  std::vector<LongTrack> tracks;
  std::string ftyp, moov;
  // The sum of all tracks' sample sizes, which the mdat header must span.
  std::uint64_t mediaBytes = 0;
  std::uint64_t largestTableBytes = 0;  // the audio track's sizes, which are summed
};

// A film of 5 h 48 min: 60 fps video of 1,250,000 frames (more than are summed) and 44.1 kHz
// AAC of 900,000 frames, with a sample size table each and a chunk per video frame.
LongFilm MakeLongFilm(std::uint64_t mediaDataAt) {
  const auto boxes = TopLevelBoxes(ReadFixture("isomedia/avc-aac-faststart.mp4"));
  const std::string& fixtureMoov = boxes.at("moov");
  LongFilm film;
  film.ftyp = boxes.at("ftyp");
  // Video uses timescale 60 with a delta of 1, giving 60 fps, one frame per chunk and frames of
  // 1000 to 1006 bytes. Audio holds 1024-sample frames at 44,100 Hz, ten per chunk, of 300 to 306
  // bytes.
  film.tracks = {
      {1, "vide", NthSampleDescription(fixtureMoov, 0), 60, 1250000, 1, 1, 1000},
      {2, "soun", NthSampleDescription(fixtureMoov, 1), 44100, 900000, 1024, 10, 300},
  };
  // longest ends up as the audio's 20,897,959 ms, above the video's 20,833,333, and becomes the
  // movie duration.
  std::uint64_t longest = 0;
  std::string traks;
  for (const LongTrack& track : film.tracks) {
    longest = std::max(longest, track.Milliseconds());
    film.mediaBytes += track.Bytes();
    traks += LongTrackBox(track, mediaDataAt);
  }
  // The audio stsz holds 12 bytes of fixed fields (version and flags, sample size, count) plus
  // four bytes per entry: 12 + 3,600,000 = 3,600,012.
  film.largestTableBytes = 12 + std::uint64_t{film.tracks[1].samples} * 4;
  // Version 0, zero times and timescale 1000, so durations are in milliseconds. Then rate 1.0 in
  // 16.16 and volume 1.0 in 8.8, with the remaining fields zero. The next track ID is 3, following
  // the two tracks.
  const std::string mvhd =
      FullBox("mvhd", U32(0) + U32(0) + U32(1000) + U32(static_cast<std::uint32_t>(longest)) +
                          U32(0x10000) + U16(0x100) + std::string(10, '\0') +
                          std::string(36, '\0') + std::string(24, '\0') + U32(3));
  // The moov holds the mvhd and the two traks only, with no tags and no chapters.
  film.moov = Box("moov", mvhd + traks);
  return film;
}

// The fields both long-film layouts must report, whether the moov lies before or after the media
// data.
void ExpectLongFilm(const LongFilm& film, const MediaReport& report) {
  const LongTrack& video = film.tracks[0];
  const LongTrack& audio = film.tracks[1];
  EXPECT_EQ(FieldOf(report, Kind::General, 0, "VideoCount"), "1");
  EXPECT_EQ(FieldOf(report, Kind::General, 0, "AudioCount"), "1");
  // The longer track, the audio, sets the movie's duration.
  EXPECT_EQ(FieldOf(report, Kind::General, 0, "Duration"), std::to_string(audio.Milliseconds()));
  EXPECT_EQ(FieldOf(report, Kind::Video, 0, "Format"), "AVC");
  // The frame count comes from the stts run of 1,250,000 samples, even though the video's sizes
  // are too many to be summed.
  EXPECT_EQ(FieldOf(report, Kind::Video, 0, "FrameCount"), "1250000");
  EXPECT_EQ(FieldOf(report, Kind::Video, 0, "Duration"), "20833333");
  EXPECT_EQ(FieldOf(report, Kind::Video, 0, "FrameRate"), "60.000");
  EXPECT_EQ(FieldOf(report, Kind::Audio, 0, "Format"), "AAC");
  EXPECT_EQ(FieldOf(report, Kind::Audio, 0, "Duration"), "20897959");
  EXPECT_EQ(FieldOf(report, Kind::Audio, 0, "SamplingRate"), "44100");
  // The audio sizes are summed; the video's are too many, so its bytes are the media data less
  // the audio's.
  const auto bitRate = [](std::uint64_t bytes, const LongTrack& t) {
    return Decimal(static_cast<double>(bytes) * 8 * t.timescale / (double{1} * t.samples * t.delta),
                   0);
  };
  EXPECT_EQ(FieldOf(report, Kind::Audio, 0, "BitRate"), bitRate(audio.Bytes(), audio));
  // film.mediaBytes minus the audio's bytes is exactly the video's own Bytes(), since mediaBytes
  // was summed from both tracks.
  EXPECT_EQ(FieldOf(report, Kind::Video, 0, "BitRate"),
            bitRate(film.mediaBytes - audio.Bytes(), video));
}

TEST(IsoMediaLongFilm, MovieBoxOfManyMiBAfterTheMediaData) {
  // Expects the faststart fixture's ftyp to be 32 bytes; the extra 8 are the mdat's 32-bit header.
  const std::uint64_t mediaAt = 32 + 8;  // behind the ftyp and the mdat header
  LongFilm film = MakeLongFilm(mediaAt);
  // A precondition: the moov must exceed 8 MiB. The video's size table and offset table are 5 MB
  // each.
  ASSERT_GE(film.moov.size(), 8u << 20);
  // mediaBytes, 1,526,449,988 here, plus the 8-byte header still fits in the 32-bit size field.
  const std::string head =
      film.ftyp + U32(static_cast<std::uint32_t>(8 + film.mediaBytes)) + "mdat";
  // The moov begins right after the head and the media data.
  const std::uint64_t moovAt = head.size() + film.mediaBytes;
  SegmentSource source(moovAt + film.moov.size(), {{0, head}, {moovAt, film.moov}});
  ExpectLongFilm(film, AnalyseSource(source));
  // The head, the boxes of the movie box, the first bytes of each large table and the summed
  // audio sizes: a fraction of the movie box.
  EXPECT_LE(source.BytesRead(), kHeadSize + film.largestTableBytes + (256u << 10));
  // Prints the sizes for inspection only; no check depends on this output.
  std::printf("[ figures  ] movie box %zu bytes after the media data, %zu bytes read\n",
              film.moov.size(), source.BytesRead());
}

// The same film with the moov in front of the media data, inside the first bytes of the file.
TEST(IsoMediaLongFilm, MovieBoxOfManyMiBBeforeTheMediaData) {
  // In this layout the chunk offsets start at 0.
  LongFilm film = MakeLongFilm(0);
  const std::string head =
      film.ftyp + film.moov + U32(static_cast<std::uint32_t>(8 + film.mediaBytes)) + "mdat";
  // Only the head (ftyp, moov and mdat header) has content. The media bytes behind it exist only
  // in the reported length.
  SegmentSource source(head.size() + film.mediaBytes, {{0, head}});
  ExpectLongFilm(film, AnalyseSource(source));
  // The same bound as the other layout, so the moov's tables must not be read whole here either.
  EXPECT_LE(source.BytesRead(), kHeadSize + film.largestTableBytes + (256u << 10));
  std::printf("[ figures  ] movie box %zu bytes before the media data, %zu bytes read\n",
              film.moov.size(), source.BytesRead());
}

// A moov whose whole content is one chain of 200,000 nested trak headers.
TEST(IsoMediaBudget, ContainersNestedDeepInALargeMovieBoxAreNotFollowedDown) {
  // 200,000 track boxes each inside the one before: a movie box of 1.6 MB read box by box.
  constexpr std::uint32_t kDepth = 200000;
  std::string moov;
  // 8 bytes per level, plus the moov's own header.
  moov.reserve(std::size_t{kDepth} * 8 + 8);
  // 8 + 200,000 * 8 = 1,600,008. kDepth * 8 is computed in 32 bits and fits.
  AppendU32(moov, 8 + kDepth * 8);
  moov += "moov";
  for (std::uint32_t level = 0; level < kDepth; ++level) {
    // Level 0 has size 1,600,000 and each deeper level is 8 bytes smaller, so every trak holds
    // exactly the headers below it. The last one is an empty 8-byte box.
    AppendU32(moov, (kDepth - level) * 8);
    moov += "trak";
  }
  // Uses the faststart fixture's first 32 bytes, the length the long-film test counts for its
  // ftyp, followed by the chain.
  const std::string file = ReadFixture("isomedia/avc-aac-faststart.mp4").substr(0, 32) + moov;
  MemorySource source(View(file));
  const MediaReport report = AnalyseSource(source);
  // The format still comes from the ftyp.
  EXPECT_EQ(FieldOf(report, Kind::General, 0, "Format"), "MPEG-4");
  // 64 * 16 allows one kilobyte past the head, so the analyser must stop descending long before
  // the chain's end.
  EXPECT_LE(source.BytesRead(), kHeadSize + 64 * 16);
}

// Each of the four fixtures, cut at many lengths, must be analysed without a failed read.
TEST(IsoMediaBudget, EveryPrefixOfAFixtureIsAnalysedSafely) {
  // Cuts at every position of the first bytes and spread over the rest; under the sanitizers
  // any read out of bounds fails. A cut file still has its format.
  for (const char* fixture : {"isomedia/avc-aac-faststart.mp4", "isomedia/fragmented.mp4",
                              "isomedia/qt.mov", "isomedia/audio-codecs.mp4"}) {
    const std::string file = ReadFixture(fixture);
    std::vector<std::size_t> cuts;
    // Every cut from 0 to 511 bytes, covering every position in the first headers.
    for (std::size_t cut = 0; cut < 512 && cut < file.size(); ++cut) cuts.push_back(cut);
    // 400 cuts spread evenly at file.size() * step / 400 for steps 0 to 399, so the last falls
    // just short of the full length. Cuts that repeat one of the first 512 are analysed again.
    for (std::size_t step = 0; step < 400; ++step) cuts.push_back(file.size() * step / 400);
    for (std::size_t cut : cuts) {
      // A prefix view, so the source ends at cut.
      MemorySource source(View(file).first(cut));
      const MediaReport report = AnalyseSource(source);
      // From 8 bytes on, the first box header is whole and the format must be reported. Shorter
      // prefixes only need to be analysed without failing.
      if (cut >= 8) {
        EXPECT_FALSE(FieldOf(report, Kind::General, 0, "Format").empty()) << fixture << " " << cut;
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Box headers at the edges of their size fields.

struct HeaderCase {
  // Names the case in failure messages.
  const char* name;
  std::string bytes;    // a container's payload: one box, maybe followed by more bytes
  bool yields;          // the walk yields the box
  std::size_t payload;  // its payload size when it does
  bool broken;          // the walk reports a malformed or truncated box
};

// A BoxWalk over a payload held in memory, tried at each edge of the 32-bit and 64-bit size
// fields.
TEST(IsoMediaBoxes, SizeFieldsAtTheirEdges) {
  // Eight payload bytes follow the header in most cases.
  const std::string eight(8, 'x');
  // When the size passes the end, as 2^32-1 does over eight bytes, the box is still yielded with
  // its payload cut to the bytes present, and the walk reports broken. Fewer than 8 bytes in total
  // count as padding and end the walk cleanly.
  const HeaderCase cases[] = {
      {"size 8, empty payload", U32(8) + "free", true, 0, false},
      {"size 16, payload of 8", U32(16) + "free" + eight, true, 8, false},
      {"size 7, smaller than its header", U32(7) + "free" + eight, false, 0, true},
      {"size 0, up to the end", U32(0) + "free" + eight, true, 8, false},
      {"size 1, 64-bit size 16", U32(1) + "free" + U64(16), true, 0, false},
      {"size 1, 64-bit size 24", U32(1) + "free" + U64(24) + eight, true, 8, false},
      {"size 1, 64-bit size 15", U32(1) + "free" + U64(15), false, 0, true},
      {"size 1, 64-bit size cut off", U32(1) + "free" + U32(0), false, 0, true},
      {"size 2^32-1, past the end", U32(0xFFFFFFFF) + "free" + eight, true, 8, true},
      {"64-bit size 2^64-1, past the end", U32(1) + "free" + U64(~0ull) + eight, true, 8, true},
      {"fewer than 8 bytes: padding", std::string("\0\0\0\0", 4), false, 0, false},
  };
  for (const HeaderCase& test : cases) {
    iso::BoxWalk walk(View(test.bytes));
    std::uint32_t type = 0;
    ByteReader payload;
    // Next gives the type and a reader bounded to the box's payload.
    const bool yields = walk.Next(type, payload);
    EXPECT_EQ(yields, test.yields) << test.name;
    if (yields) {
      EXPECT_EQ(type, iso::Type("free")) << test.name;
      EXPECT_EQ(payload.Size(), test.payload) << test.name;
    }
    // Each case holds at most one box, so a second call must end the walk, including after a cut
    // box.
    EXPECT_FALSE(walk.Next(type, payload)) << test.name;
    // Broken is read after the walk ends; it tells a malformed or cut box apart from clean
    // padding.
    EXPECT_EQ(walk.Broken(), test.broken) << test.name;
  }
}

// ---------------------------------------------------------------------------------------------
// Sample descriptions no fixture tool writes: codec configurations built by hand.

std::string Descriptor(int tag, const std::string& body) {
  return std::string(1, static_cast<char>(tag)) + static_cast<char>(body.size()) + body;
}

// An esds box for an MPEG-4 audio object type, with its decoder specific information.
std::string Esds(int objectType, const std::string& config) {
  // The object type, the byte 0x15, a 3-byte buffer size of 0, a maximum bit rate of 0 and an
  // average of 128000, then the configuration descriptor.
  const std::string decoder = std::string(1, static_cast<char>(objectType)) + "\x15" +
                              std::string(3, '\0') + U32(0) + U32(128000) + Descriptor(5, config);
  // esds is a full box, so version and flags come first.
  return Box("esds",
             U32(0) + Descriptor(3, U16(1) + std::string(1, '\0') + Descriptor(4, decoder)));
}

// A sound sample entry (version 0, or QuickTime's 1 with its 16 more bytes) and its children.
std::string SoundEntry(const char* type, int channels, int rate, const std::string& children,
                       int version = 0, int depth = 16) {
  std::string body = std::string(6, '\0') + U16(1) + U16(version) + U16(0) + U32(0) +
                     U16(channels) + U16(depth) + U16(0) + U16(0) +
                     U32(static_cast<std::uint32_t>(rate) << 16);
  // Only version 1 gets the extra words, and they come before the children.
  if (version == 1) body += U32(1024) + U32(0) + U32(0) + U32(2);
  return Box(type, body + children);
}

// QuickTime's sound description version 2: the rate as a 64-bit float, Core Audio flags.
std::string SoundEntryVersion2(const char* type, double rate, int channels, int depth,
                               std::uint32_t flags) {
  std::uint64_t rateBits = 0;
  std::memcpy(&rateBits, &rate, sizeof rate);
  // The version 0 fields hold fixed values (3 channels, 16 bits, 0xFFFE, rate 1.0). After a struct
  // size of 72 come the real rate, channels, 0x7F000000, bits per channel, the flags, bytes per
  // frame (24-bit in 6 channels gives 3 * 6 = 18) and one frame per packet. The cases expect flags
  // 1 | 2 as Big / Float and 4 as Little / Signed.
  const std::string body = std::string(6, '\0') + U16(1) + U16(2) + U16(0) + U32(0) + U16(3) +
                           U16(16) + U16(0xFFFE) + U16(0) + U32(0x00010000) + U32(72) +
                           U64(rateBits) + U32(channels) + U32(0x7F000000) + U32(depth) +
                           U32(flags) + U32(depth / 8 * channels) + U32(1);
  return Box(type, body);
}

// The given size, 72 dpi both ways (0x00480000 is 72.0 in 16.16), one frame per sample, an empty
// 32-byte compressor name, depth 24 and a pre-defined value of -1, then the children.
std::string VisualEntry(const char* type, int width, int height, const std::string& children) {
  const std::string body = std::string(6, '\0') + U16(1) + std::string(16, '\0') + U16(width) +
                           U16(height) + U32(0x00480000) + U32(0x00480000) + U32(0) + U16(1) +
                           std::string(32, '\0') + U16(24) + U16(0xFFFF);
  return Box(type, body + children);
}

// Packs fields most significant bit first, each `width` bits wide. value keeps the pending bits at
// its bottom, and a byte goes out as soon as eight are pending. {5, 2}, {4, 4}, {4, 2}, {3, 0}
// gives 00010 0100 0010 000, the bytes 0x12 0x10.
std::string Bits(std::initializer_list<std::pair<int, std::uint32_t>> fields) {
  std::string bytes;
  std::uint64_t value = 0;
  int count = 0;
  for (const auto& [width, field] : fields) {
    value = (value << width) | field;
    count += width;
    while (count >= 8) {
      bytes.push_back(static_cast<char>(value >> (count - 8)));
      count -= 8;
    }
  }
  // A partial last byte is left-aligned with zeros behind it, so three pending bits 101 become
  // 0xA0.
  if (count > 0) bytes.push_back(static_cast<char>(value << (8 - count)));
  return bytes;
}

// One hand-made sample entry, the handler it is read under, and the CodecInfo fields it must
// yield.
struct EntryCase {
  const char* name;
  std::uint32_t handler;
  std::string entry;
  iso::CodecInfo expected;
};

// Expected fields for an audio entry. Fields not set keep CodecInfo's defaults, so width and
// height stay default-constructed.
iso::CodecInfo Audio(const char* format, const char* profile, std::uint32_t channels,
                     std::uint32_t rate, std::uint32_t depth = 0, const char* settings = "") {
  iso::CodecInfo codec;
  codec.format = format;
  codec.profile = profile;
  codec.channels = channels;
  codec.samplingRate = rate;
  codec.bitDepth = depth;
  codec.settings = settings;
  return codec;
}

// Width and height are fixed at 320x240, the size given to every VisualEntry in the cases.
iso::CodecInfo Video(const char* format, const char* profile, std::uint32_t depth) {
  iso::CodecInfo codec;
  codec.format = format;
  codec.profile = profile;
  codec.width = 320;
  codec.height = 240;
  codec.bitDepth = depth;
  return codec;
}

// An avcC box with one sequence parameter set of the given profile, constraints and level.
std::string AvcConfiguration(int profile, int constraints, int level, const std::string& rest) {
  // The set begins with its NAL header byte and the same three bytes. `rest` holds the Exp-Golomb
  // coded fields that follow, built with Bits.
  const std::string sps = std::string("\x67") + static_cast<char>(profile) +
                          static_cast<char>(constraints) + static_cast<char>(level) + rest;
  return Box("avcC", std::string("\x01") + static_cast<char>(profile) +
                         static_cast<char>(constraints) + static_cast<char>(level) + "\xFF\xE1" +
                         U16(static_cast<std::uint32_t>(sps.size())) + sps + std::string(1, '\0'));
}

// Each case wraps one entry in a one-entry stsd and reads it under its handler. In the High 10
// case {3, 3} is the Exp-Golomb code 011 for 2, giving a luma depth of 8 + 2 = 10. In each AVC
// case {4, 0}, {5, 20} codes 19 (20 macroblocks, 320 pixels) and {3, 0}, {4, 15} codes 14 (15
// rows, 240). Level 11 with constraint byte 0x10 is expected as L1b.
TEST(IsoMediaSampleEntries, CodecConfigurationsGiveTheirFields) {
  // Each AAC configuration starts with a 5-bit object type and a 4-bit rate index. {5, 2}, {4, 4},
  // {4, 2} is expected as LC at 44,100 Hz in two channels.
  const EntryCase cases[] = {
      {"AAC LC 44.1 kHz stereo", iso::Type("soun"),
       SoundEntry("mp4a", 2, 44100, Esds(0x40, Bits({{5, 2}, {4, 4}, {4, 2}, {3, 0}}))),
       Audio("AAC", "LC", 2, 44100)},
      // The sampling rate written out (index 15) and 7.1 channels (configuration 7).
      {"AAC with an explicit 24-bit rate", iso::Type("soun"),
       SoundEntry("mp4a", 2, 0, Esds(0x40, Bits({{5, 2}, {4, 15}, {24, 37800}, {4, 7}, {3, 0}}))),
       Audio("AAC", "LC", 8, 37800)},
      // SBR signalled after the core configuration (sync 0x2B7): the output rate is doubled.
      {"AAC with backward-compatible SBR", iso::Type("soun"),
       SoundEntry(
           "mp4a", 2, 24000,
           Esds(0x40, Bits({{5, 2}, {4, 6}, {4, 2}, {3, 0}, {11, 0x2B7}, {5, 5}, {1, 1}, {4, 3}}))),
       Audio("AAC", "HE-AAC", 2, 48000)},
      // ... and parametric stereo after it (sync 0x548): a mono core becomes stereo.
      {"AAC with backward-compatible SBR and PS", iso::Type("soun"),
       SoundEntry("mp4a", 1, 24000,
                  Esds(0x40, Bits({{5, 2},
                                   {4, 6},
                                   {4, 1},
                                   {3, 0},
                                   {11, 0x2B7},
                                   {5, 5},
                                   {1, 1},
                                   {4, 3},
                                   {11, 0x548},
                                   {1, 1}}))),
       Audio("AAC", "HE-AACv2", 2, 48000)},
      // The configuration as the object type of 32-bit ID (escape 31).
      {"AAC ELD through the escape code", iso::Type("soun"),
       SoundEntry("mp4a", 1, 48000, Esds(0x40, Bits({{5, 31}, {6, 7}, {4, 3}, {4, 1}}))),
       Audio("AAC", "ELD", 1, 48000)},
      {"MPEG-2 AAC LC object type", iso::Type("soun"), SoundEntry("mp4a", 2, 32000, Esds(0x67, "")),
       Audio("AAC", "LC", 2, 32000)},
      // A QuickTime version 1 sound description with the configuration in a 'wave' box.
      {"QuickTime AAC inside wave", iso::Type("soun"),
       SoundEntry(
           "mp4a", 2, 48000,
           Box("wave", Box("frma", "mp4a") + Esds(0x40, Bits({{5, 2}, {4, 3}, {4, 1}, {3, 0}})) +
                           U32(8) + U32(0)),
           1),
       Audio("AAC", "LC", 1, 48000)},
      {"QuickTime v2 LPCM, 96 kHz big-endian float", iso::Type("soun"),
       SoundEntryVersion2("lpcm", 96000.0, 2, 32, 1 | 2),
       Audio("PCM", "", 2, 96000, 32, "Big / Float")},
      {"QuickTime v2 LPCM, 192 kHz little-endian signed", iso::Type("soun"),
       SoundEntryVersion2("lpcm", 192000.0, 6, 24, 4),
       Audio("PCM", "", 6, 192000, 24, "Little / Signed")},
      {"16-bit twos", iso::Type("soun"), SoundEntry("twos", 1, 8000, ""),
       Audio("PCM", "", 1, 8000, 16, "Big / Signed")},
      {"8-bit twos: no byte order", iso::Type("soun"), SoundEntry("twos", 1, 8000, "", 0, 8),
       Audio("PCM", "", 1, 8000, 8, "Signed")},
      // AC-3 3/2 with LFE (mode 7 + LFE) at 448 kbit/s, 44.1 kHz.
      {"AC-3 5.1", iso::Type("soun"),
       SoundEntry("ac-3", 2, 44100,
                  Box("dac3", Bits({{2, 1}, {5, 8}, {3, 0}, {3, 7}, {1, 1}, {5, 15}, {5, 0}}))),
       Audio("AC-3", "", 6, 44100)},
      // E-AC-3 5.1 plus a dependent substream with Lrs/Rrs: 7.1.
      {"E-AC-3 7.1 through a dependent substream", iso::Type("soun"),
       SoundEntry("ec-3", 2, 48000,
                  Box("dec3", Bits({{13, 768},
                                    {3, 0},
                                    {2, 0},
                                    {5, 16},
                                    {1, 0},
                                    {1, 0},
                                    {3, 0},
                                    {3, 7},
                                    {1, 1},
                                    {3, 0},
                                    {4, 1},
                                    {9, 0x80}}))),
       Audio("E-AC-3", "", 8, 48000)},
      {"Opus 6 channels", iso::Type("soun"),
       SoundEntry(
           "Opus", 2, 48000,
           Box("dOps", std::string("\x00\x06", 2) + U16(312) + U32(44100) + U16(0) + "\x01")),
       Audio("Opus", "", 6, 48000)},
      // FLAC at 96 kHz: the rate does not fit the entry's 16-bit field, STREAMINFO has it.
      {"FLAC 96 kHz 24-bit", iso::Type("soun"),
       SoundEntry(
           "fLaC", 2, 0,
           Box("dfLa", U32(0) + "\x80" + std::string("\x00\x00\x22", 3) + U16(4096) + U16(4096) +
                           std::string(6, '\0') + Bits({{20, 96000}, {3, 1}, {5, 23}, {36, 0}}) +
                           std::string(16, '\0'))),
       Audio("FLAC", "", 2, 96000, 24)},
      {"Protected AAC names its original format", iso::Type("soun"),
       SoundEntry("enca", 2, 44100, Box("sinf", Box("frma", "mp4a"))), Audio("AAC", "", 2, 44100)},
      {"AVC High 10 with its bit depth from the SPS", iso::Type("vide"),
       VisualEntry("avc1", 320, 240,
                   AvcConfiguration(110, 0, 30,
                                    Bits({{1, 1},  {3, 2}, {3, 3}, {1, 1}, {1, 0}, {1, 0},  {1, 1},
                                          {1, 1},  {1, 1}, {1, 1}, {1, 0}, {4, 0}, {5, 20}, {3, 0},
                                          {4, 15}, {1, 1}, {1, 1}, {1, 0}, {1, 0}, {1, 1}}))),
       Video("AVC", "High 10@L3", 10)},
      {"AVC Constrained Baseline", iso::Type("vide"),
       VisualEntry("avc1", 320, 240,
                   AvcConfiguration(66, 0x40, 31,
                                    Bits({{1, 1},
                                          {1, 1},
                                          {1, 1},
                                          {1, 1},
                                          {1, 1},
                                          {1, 0},
                                          {4, 0},
                                          {5, 20},
                                          {3, 0},
                                          {4, 15},
                                          {1, 1},
                                          {1, 1},
                                          {1, 0},
                                          {1, 0},
                                          {1, 1}}))),
       Video("AVC", "Constrained Baseline@L3.1", 8)},
      {"AVC level 1b", iso::Type("vide"),
       VisualEntry("avc3", 320, 240,
                   AvcConfiguration(77, 0x10, 11,
                                    Bits({{1, 1},
                                          {1, 1},
                                          {1, 1},
                                          {1, 1},
                                          {1, 1},
                                          {1, 0},
                                          {4, 0},
                                          {5, 20},
                                          {3, 0},
                                          {4, 15},
                                          {1, 1},
                                          {1, 1},
                                          {1, 0},
                                          {1, 0},
                                          {1, 1}}))),
       Video("AVC", "Main@L1b", 8)},
  };
  for (const EntryCase& test : cases) {
    // An stsd payload: version and flags of 0, an entry count of 1, then the entry.
    const std::string stsd = U32(0) + U32(1) + test.entry;
    ByteReader reader(View(stsd));
    iso::CodecInfo codec;
    // Reads into a default CodecInfo, so fields the entry leaves alone stay at the defaults the
    // expected values also hold.
    iso::ReadSampleDescription(reader, test.handler, codec);
    const iso::CodecInfo& want = test.expected;
    // What the codec units read from the configuration boxes stands over the sample entry.
    const auto either = [](const auto& unit, const auto& entry) {
      return unit != std::decay_t<decltype(unit)>{} ? unit : entry;
    };
    EXPECT_EQ(codec.format, want.format) << test.name;
    // The profile is taken from the video unit first, then the audio unit, then the entry.
    EXPECT_EQ(either(codec.video.profile, either(codec.audio.profile, codec.profile)), want.profile)
        << test.name;
    EXPECT_EQ(codec.settings, want.settings) << test.name;
    EXPECT_EQ(either(codec.audio.channels, codec.channels), want.channels) << test.name;
    EXPECT_EQ(either(codec.audio.samplingRate, codec.samplingRate), want.samplingRate) << test.name;
    EXPECT_EQ(either(codec.video.bitDepth, codec.bitDepth), want.bitDepth) << test.name;
    // Width and height are compared as the entry gives them, with no unit value over them.
    EXPECT_EQ(codec.width, want.width) << test.name;
    EXPECT_EQ(codec.height, want.height) << test.name;
  }
}

// Four descriptions that must not change the codec: an entry of size 7, smaller than its own
// header; a count of 0; a 12-byte mp4a, too short for a sound entry's 28 bytes of fields; and two
// bytes where version and flags belong.
TEST(IsoMediaSampleEntries, AMalformedDescriptionLeavesTheCodecAsItWas) {
  iso::CodecInfo codec;
  codec.format = "AVC";
  codec.width = 640;
  // Every pass reuses the same codec, so a write by an earlier pass would also fail the later
  // checks.
  for (const std::string& stsd :
       {U32(0) + U32(1) + U32(7) + "avc1", U32(0) + U32(0),
        U32(0) + U32(1) + U32(12) + "mp4a" + U32(0), std::string("\0\0")}) {
    ByteReader reader(View(stsd));
    iso::ReadSampleDescription(reader, iso::Type("soun"), codec);
    EXPECT_EQ(codec.format, "AVC");
    EXPECT_EQ(codec.width, 640u);
  }
}

// Overwrites the 32-bit field `after` bytes past the first `type` in `file` with `value`.
void PatchU32(std::string& file, const char* type, std::size_t after, std::uint32_t value) {
  const std::size_t at = file.find(type);
  // An ASSERT here returns only from this void helper, so the calling test goes on after a
  // failure.
  ASSERT_NE(at, std::string::npos) << type;
  file.replace(at + after, 4, U32(value));
}

// AV1 whose av1C holds only the sequence header: the mastering display and light level come
// from the metadata OBUs of the first sample, as far as its size reaches; a value of the sample
// entry's own boxes stands over them.
TEST(IsoMediaSampleEntries, Av1HdrMetadataFromTheFirstSample) {
  // Each case below patches a fresh copy of this fixture.
  const std::string fixture = ReadFixture("codecs/av1-hdr.mp4");
  const std::string mastering = "SMPTE ST 2086, Display P3, 0.0001 to 1000 cd/m2";
  // The first sample begins with a sequence header of 15 bytes, then the light level's OBU of 8.
  const struct {
    const char* what;
    const char* type;  // the box whose field is patched, if any
    std::size_t after;
    std::uint32_t value;
    std::string hdrFormat, maxCll;
  } cases[] = {
      {"as written", nullptr, 0, 0, mastering, "1000"},
      {"a first sample of the sequence header and light level", "stsz", 16, 23, "", "1000"},
      {"a first sample of the sequence header only", "stsz", 16, 15, "", ""},
      {"a first sample past the end of the file", "stco", 12, 0xFFFFFF00u, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string file = fixture;
    // Cases without a type analyse the fixture as written.
    if (c.type != nullptr) PatchU32(file, c.type, c.after, c.value);
    MemorySource source(View(file));
    const MediaReport report = AnalyseSource(source);
    EXPECT_EQ(FieldOf(report, Kind::Video, 0, "Width"), "128");
    EXPECT_EQ(FieldOf(report, Kind::Video, 0, "HDRFormat"), c.hdrFormat);
    EXPECT_EQ(FieldOf(report, Kind::Video, 0, "MaxCLL"), c.maxCll);
    // MaxFALL of 400 is expected exactly when MaxCLL is, since both come from the same light-level
    // OBU.
    EXPECT_EQ(FieldOf(report, Kind::Video, 0, "MaxFALL"), c.maxCll.empty() ? "" : "400");
  }
  // The colr box (19 bytes; the sequence header has the same colour) made a clli box of 4000
  // and 800 cd/m2.
  std::string file = fixture;
  const std::size_t colr = file.find("colr");
  ASSERT_NE(colr, std::string::npos);
  // The replacement keeps the 19-byte length: 8 bytes of header, 2 + 2 of light levels and 7 zero
  // bytes. No enclosing box size has to change.
  file.replace(colr - 4, 19, U32(19) + "clli" + U16(4000) + U16(800) + std::string(7, '\0'));
  MemorySource source(View(file));
  const MediaReport report = AnalyseSource(source);
  // The transfer still comes out as PQ with the colr gone, since the sequence header carries the
  // same colour description.
  EXPECT_EQ(FieldOf(report, Kind::Video, 0, "TransferCharacteristics"), "PQ");
  // The mastering display still comes from the first sample, while the clli's 4000 and 800 stand
  // over the OBU's 1000 and 400.
  EXPECT_EQ(FieldOf(report, Kind::Video, 0, "HDRFormat"), mastering);
  EXPECT_EQ(FieldOf(report, Kind::Video, 0, "MaxCLL"), "4000");
  EXPECT_EQ(FieldOf(report, Kind::Video, 0, "MaxFALL"), "800");
}

}  // namespace
}  // namespace vxa::test
