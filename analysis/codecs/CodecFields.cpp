/*
 * Turns VideoParameters and AudioParameters into named report fields, with lookup tables for
 * colour code points, a tolerance match for mastering primaries and a decoder for WAVE channel
 * masks. Most writes go through SetNumber or SetText, which skip zero and empty values, so a fact
 * a codec did not read leaves the container's field as it was. Bit rate, frame rate and display
 * aspect ratio are written only when the fields lack them, so a container must set its own before
 * calling.
 */
#include "codecs/CodecFields.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>

namespace vxa::codec {

namespace {

struct CodeName {
  unsigned code;
  const char* name;
};

// Code points missing from a table, such as 2, have no row, so Find returns "" and SetText leaves
// the field unset.
constexpr CodeName kPrimaries[] = {
    {1, "BT.709"},     {4, "BT.470 System M"}, {5, "BT.601 PAL"},     {6, "BT.601 NTSC"},
    {7, "SMPTE 240M"}, {8, "Generic film"},    {9, "BT.2020"},        {10, "XYZ"},
    {11, "DCI P3"},    {12, "Display P3"},     {22, "EBU Tech 3213"},
};
constexpr CodeName kTransfers[] = {
    {1, "BT.709"},
    {4, "BT.470 System M"},
    {5, "BT.470 System B/G"},
    {6, "BT.601"},
    {7, "SMPTE 240M"},
    {8, "Linear"},
    {9, "Logarithmic (100:1)"},
    {10, "Logarithmic (316.22777:1)"},
    {11, "xvYCC"},
    {12, "BT.1361"},
    {13, "sRGB/sYCC"},
    {14, "BT.2020 (10-bit)"},
    {15, "BT.2020 (12-bit)"},
    {16, "PQ"},
    {17, "SMPTE 428M"},
    {18, "HLG"},
};
constexpr CodeName kMatrices[] = {
    {0, "Identity"},
    {1, "BT.709"},
    {4, "FCC 73.682"},
    {5, "BT.470 System B/G"},
    {6, "BT.601"},
    {7, "SMPTE 240M"},
    {8, "YCgCo"},
    {9, "BT.2020 non-constant"},
    {10, "BT.2020 constant"},
    {11, "Y'D'zD'x"},
    {12, "Chromaticity-derived non-constant"},
    {13, "Chromaticity-derived constant"},
    {14, "ICtCp"},
};

// Linear scan: the first row holding the code gives its name.
template <std::size_t N>
std::string Find(const CodeName (&table)[N], unsigned code) {
  for (const CodeName& entry : table)
    if (entry.code == code) return entry.name;
  return {};
}

// Mastering display primaries of the common gamuts, green, blue, red, in 0.00002 units.
struct Gamut {
  const char* name;
  std::uint16_t x[3];
  std::uint16_t y[3];
};
constexpr Gamut kGamuts[] = {
    {"BT.709", {15000, 7500, 32000}, {30000, 3000, 16500}},
    {"BT.2020", {8500, 6550, 35400}, {39850, 2300, 14600}},
    {"Display P3", {13250, 7500, 34000}, {34500, 3000, 16000}},
};
// Writers round the chromaticities: within 0.0005 of a gamut's is that gamut.
constexpr int kGamutTolerance = 25;

// A gamut matches only when all six coordinates lie within 25 units of it; a green x of 15020
// still matches BT.709's 15000. The first match in list order wins, and none gives "custom
// primaries".
std::string GamutName(const MasteringDisplay& mastering) {
  for (const Gamut& gamut : kGamuts) {
    bool match = true;
    for (int c = 0; c < 3; ++c)
      match &= std::abs(mastering.primaryX[c] - gamut.x[c]) <= kGamutTolerance &&
               std::abs(mastering.primaryY[c] - gamut.y[c]) <= kGamutTolerance;
    if (match) return gamut.name;
  }
  return "custom primaries";
}

// "SMPTE ST 2086, Display P3, 0.0050 to 1000 cd/m2".
std::string MasteringText(const MasteringDisplay& mastering) {
  char luminance[64];
  // Luminances are in 0.0001 cd/m2: a maximum of 10000000 is 1000, whole, so it prints with no
  // decimals, while a minimum of 50 prints 0.0050.
  const double maximum = mastering.maxLuminance / 10000.0;
  std::snprintf(luminance, sizeof luminance, "%.4f to %s cd/m2", mastering.minLuminance / 10000.0,
                Decimal(maximum, std::floor(maximum) == maximum ? 0 : 4).c_str());
  return "SMPTE ST 2086, " + GamutName(mastering) + ", " + luminance;
}

// An unknown scan gives "", which SetText then skips.
const char* ScanText(ScanType scan) {
  switch (scan) {
    case ScanType::Progressive:
      return "Progressive";
    case ScanType::Interlaced:
      return "Interlaced";
    case ScanType::Mbaff:
      return "MBAFF";
    default:
      return "";
  }
}

// Zero stands for a value not read, so it is never written.
template <Kind K>
void SetNumber(Fields<K>& fields, SectionField<K> name, std::uint64_t value) {
  if (value != 0) fields.Set(name, std::to_string(value));
}

template <Kind K>
void SetText(Fields<K>& fields, SectionField<K> name, const std::string& value) {
  if (!value.empty()) fields.Set(name, value);
}

}  // namespace

std::string ColourPrimariesName(unsigned code) { return Find(kPrimaries, code); }
std::string TransferName(unsigned code) { return Find(kTransfers, code); }
std::string MatrixName(unsigned code) { return Find(kMatrices, code); }

// Bit i names kSpeakers[i], and bits above the 18 listed are ignored; for example, 0x3F gives "FL
// FR FC LFE BL BR".
std::string SpeakerNames(std::uint32_t mask) {
  constexpr std::string_view kSpeakers[] = {"FL",  "FR",  "FC",  "LFE", "BL",  "BR",
                                            "FLC", "FRC", "BC",  "SL",  "SR",  "TC",
                                            "TFL", "TFC", "TFR", "TBL", "TBC", "TBR"};
  std::string names;
  for (std::size_t bit = 0; bit < std::size(kSpeakers); ++bit) {
    if ((mask & (1u << bit)) == 0) continue;
    if (!names.empty()) names += ' ';
    names += kSpeakers[bit];
  }
  return names;
}

void ReportVideoParameters(const VideoParameters& video, VideoFields& fields) {
  SetText(fields, "FormatProfile", video.profile);
  SetNumber(fields, "Width", video.width);
  SetNumber(fields, "Height", video.height);
  SetText(fields, "ChromaSubsampling", video.chroma);
  SetNumber(fields, "BitDepth", video.bitDepth);
  if (!fields.Has("BitRate")) SetNumber(fields, "BitRate", video.bitRate);
  SetText(fields, "ScanType", ScanText(video.scan));
  if (video.frameRate > 0 && std::isfinite(video.frameRate) && !fields.Has("FrameRate"))
    fields.Set("FrameRate", Decimal(video.frameRate, 3));
  if (!fields.Has("DisplayAspectRatio")) {
    // A declared display aspect wins; otherwise it comes from the sample aspect: 720x576 with
    // 16:15 gives 720*16/576/15 = 1.333.
    double ratio = video.displayAspect;
    if (ratio <= 0 && video.width != 0 && video.height != 0 && video.sampleAspectWidth != 0 &&
        video.sampleAspectHeight != 0)
      ratio = static_cast<double>(video.width) * video.sampleAspectWidth / video.height /
              video.sampleAspectHeight;
    if (ratio > 0 && std::isfinite(ratio)) fields.Set("DisplayAspectRatio", Decimal(ratio, 3));
  }
  SetText(fields, "ColorPrimaries", ColourPrimariesName(video.colour.primaries));
  SetText(fields, "TransferCharacteristics", TransferName(video.colour.transfer));
  SetText(fields, "MatrixCoefficients", MatrixName(video.colour.matrix));
  // fullRange is optional: when unset, no ColorRange is written, while false writes Limited.
  if (video.colour.fullRange)
    fields.Set("ColorRange", *video.colour.fullRange ? "Full" : "Limited");
  if (video.mastering.present) fields.Set("HDRFormat", MasteringText(video.mastering));
  // A MaxCLL or MaxFALL of zero is left out even when the light level is present.
  if (video.light.present) {
    SetNumber(fields, "MaxCLL", video.light.maxCll);
    SetNumber(fields, "MaxFALL", video.light.maxFall);
  }
}

// Empty or zero values leave the container's field in place; BitRate is the only one checked with
// Has.
void ReportAudioParameters(const AudioParameters& audio, AudioFields& fields) {
  SetText(fields, "Format", audio.format);
  SetText(fields, "FormatProfile", audio.profile);
  SetText(fields, "FormatVersion", audio.version);
  SetNumber(fields, "Channels", audio.channels);
  SetText(fields, "ChannelMode", audio.channelMode);
  SetText(fields, "ChannelLayout", audio.channelLayout);
  SetNumber(fields, "SamplingRate", audio.samplingRate);
  if (!fields.Has("BitRate")) SetNumber(fields, "BitRate", audio.bitRate);
}

}  // namespace vxa::codec
