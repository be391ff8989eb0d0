/*
 * Reads the wave format structure and turns it into an audio stream's fields. ParseWaveFormat
 * fills a WaveFormat from the basic fields, then from the extensible part when the tag asks for
 * it. A sub-format GUID ending in the base tail gives back the plain tag held in its first two
 * bytes; any other GUID leaves tag 0. ReportWaveFormat looks that tag up in kTagNames and lets the
 * holder decide how CodecID and the variant are shown. WaveFormatExtra separately returns the
 * codec bytes that follow the 18-byte header.
 */
#include "codecs/WaveFormat.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "codecs/ChannelLayouts.h"
#include "codecs/CodecFields.h"

namespace vxa {

namespace {

using codec::Id;

// One row of the tag table. Several tags share a codec (three for AAC, four for Vorbis), but no
// tag appears twice, so a lookup never has to choose between rows.
struct TagName {
  std::uint16_t tag;
  WaveFormatName name;
};

constexpr TagName kTagNames[] = {
    {0x0001, {Id::Pcm, ""}},        {0x0002, {"ADPCM", "Microsoft"}},
    {0x0003, {Id::Pcm, "Float"}},   {0x0006, {"A-law", ""}},
    {0x0007, {"Mu-law", ""}},       {0x0011, {"ADPCM", "IMA"}},
    {0x0022, {"TrueSpeech", ""}},   {0x0031, {"GSM 6.10", ""}},
    {0x0040, {"G.721", ""}},        {0x0045, {"G.726", ""}},
    {0x0050, {Id::MpegAudio, ""}},  {0x0055, {Id::MpegAudio, "Layer 3"}},
    {0x0092, {Id::Ac3, ""}},        {0x00FF, {Id::Aac, ""}},
    {0x0160, {"WMA", "Version 1"}}, {0x0161, {"WMA", "Version 2"}},
    {0x0162, {"WMA", "Pro"}},       {0x0163, {"WMA", "Lossless"}},
    {0x1610, {Id::Aac, ""}},        {0x2000, {Id::Ac3, ""}},
    {0x2001, {Id::Dts, ""}},        {0x566F, {Id::Vorbis, ""}},
    {0x674F, {Id::Vorbis, ""}},     {0x6750, {Id::Vorbis, ""}},
    {0x6751, {Id::Vorbis, ""}},     {0x704F, {Id::Opus, ""}},
    {0x706D, {Id::Aac, ""}},        {0xF1AC, {Id::Flac, ""}},
};

// The size of WAVEFORMATEX before its extra bytes.
constexpr std::size_t kWaveFormatExSize = 18;

// The extensible sub-formats that stand for a plain tag end in this fixed GUID tail.
constexpr std::uint8_t kBaseGuidTail[12] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00,
                                            0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Callers pass the 16 GUID bytes; ParseWaveFormat calls this only after Take(16) succeeded. The
// first three groups are read little-endian and the last eight bytes are printed in stored order,
// so the text is 36 characters and fits in the 40-byte buffer with its terminator.
std::string GuidText(Bytes guid) {
  ByteReader reader(guid);
  const std::uint32_t data1 = reader.U32LE();
  const std::uint16_t data2 = reader.U16LE();
  const std::uint16_t data3 = reader.U16LE();
  char text[40];
  std::snprintf(text, sizeof text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", data1, data2,
                data3, guid[8], guid[9], guid[10], guid[11], guid[12], guid[13], guid[14],
                guid[15]);
  return text;
}

// The WAVE form pads to four digits after "0x" ("0x0001"); the stream form is bare hex ("1",
// "FFFE"). At most six characters are written, so the buffer of 8 is enough.
std::string TagText(std::uint16_t tag, WaveFormatHolder holder) {
  char text[8];
  std::snprintf(text, sizeof text, holder == WaveFormatHolder::WaveFile ? "0x%04X" : "%X", tag);
  return text;
}

// An empty result means "no layout", which makes ReportWaveFormat show the codec's variant
// instead. A PCM sample size of 0 also counts as 8 or less, so it gives "Unsigned".
std::string SampleLayout(const WaveFormat& format) {
  if (format.tag == kWaveFormatFloat) return "Little / Float";
  if (format.tag != kWaveFormatPcm) return {};
  return format.bitsPerSample <= 8 ? "Unsigned" : "Little / Signed";
}

}  // namespace

// A zero blockAlign gives false even for the four fixed-block tags.
bool WaveFormat::HasFixedBlocks() const {
  return blockAlign > 0 && (tag == kWaveFormatPcm || tag == kWaveFormatFloat ||
                            tag == kWaveFormatALaw || tag == kWaveFormatMuLaw);
}

// The first 14 bytes decide success. If the buffer ends before bitsPerSample or the extra size,
// those read as 0, the format is still returned, and the failed reader skips the extensible
// branch.
std::optional<WaveFormat> ParseWaveFormat(Bytes bytes) {
  ByteReader reader(bytes);
  WaveFormat format;
  format.tag = reader.U16LE();
  format.channels = reader.U16LE();
  format.samplingRate = reader.U32LE();
  format.byteRate = reader.U32LE();
  format.blockAlign = reader.U16LE();
  if (reader.Failed()) return std::nullopt;
  // The oldest structure (WAVEFORMAT) ends here, without the sample size.
  format.bitsPerSample = reader.U16LE();
  const std::uint16_t extraSize = reader.U16LE();
  // The extra size must claim the 22 bytes of the extensible part. If the buffer holds fewer, Sub
  // returns an empty reader: validBits and channelMask read as 0, extensible stays false and tag
  // stays 0xFFFE.
  if (format.tag == kWaveFormatExtensible && !reader.Failed() && extraSize >= 22) {
    ByteReader extra = reader.Sub(22);
    format.validBits = extra.U16LE();
    format.channelMask = extra.U32LE();
    const Bytes guid = extra.Take(16);
    if (!extra.Failed()) {
      format.extensible = true;
      format.subFormat = GuidText(guid);
      // Bytes 4 to 15 are compared with the 12-byte tail. If they match, the first two bytes are
      // read little-endian, so a GUID starting 01 00 gives tag 0x0001. Otherwise tag 0 matches no
      // table row and the format name stays empty.
      const bool baseGuid = std::equal(guid.begin() + 4, guid.end(), std::begin(kBaseGuidTail));
      format.tag = baseGuid ? ByteReader(guid).U16LE() : 0;
    }
  }
  return format;
}

// Skips to the extra-size field at offset 16 and takes at most what remains. With 20 bytes and a
// stated size of 5, two bytes come back. Anything shorter than 18 bytes fails and returns empty.
Bytes WaveFormatExtra(Bytes bytes) {
  ByteReader reader(bytes);
  reader.Skip(kWaveFormatExSize - 2);
  const std::uint16_t size = reader.U16LE();
  const Bytes extra = reader.Take(std::min<std::size_t>(size, reader.Remaining()));
  return reader.Failed() ? Bytes() : extra;
}

// A linear search that returns the first row whose tag matches. An unknown tag gets a
// default-constructed name with empty format and variant.
WaveFormatName WaveFormatTagName(std::uint16_t tag) {
  for (const TagName& entry : kTagNames)
    if (entry.tag == tag) return entry.name;
  return {};
}

bool IsPcmTag(std::uint16_t tag) { return tag == kWaveFormatPcm || tag == kWaveFormatFloat; }

// Format is set even when the tag is unknown and its name is empty.
void ReportWaveFormat(const WaveFormat& format, WaveFormatHolder holder, AudioFields& audio) {
  const WaveFormatName name = WaveFormatTagName(format.tag);
  const bool waveFile = holder == WaveFormatHolder::WaveFile;
  audio.Set("Format", std::string(name.format));
  if (waveFile) {
    audio.Set("CodecID", format.extensible ? format.subFormat : TagText(format.tag, holder));
    // A layer is MPEG audio's profile; the other variants are the codec's settings, where the
    // samples have no layout of their own to show.
    const bool layer = name.codec == Id::MpegAudio;
    const std::string layout = SampleLayout(format);
    // The sample layout wins over the variant: float gives "Little / Float" rather than "Float".
    // Tag 0x0011 has no layout, so FormatSettings becomes "IMA". Tag 0x0055 leaves FormatSettings
    // empty and sends "Layer 3" to FormatProfile instead.
    audio.Set("FormatSettings", !layout.empty() ? layout : std::string(layer ? "" : name.variant));
    if (layer) audio.Set("FormatProfile", std::string(name.variant));
  } else {
    audio.Set("FormatProfile", std::string(name.variant));
    // For the extensible structure the stream form reports the structure's own tag, "FFFE", not
    // the tag its sub-format stands for.
    audio.Set("CodecID", TagText(format.extensible ? kWaveFormatExtensible : format.tag, holder));
  }
  if (format.channels > 0) audio.Set("Channels", std::to_string(format.channels));
  // Without a channel mask, WAVE's one order for one or two channels.
  if (waveFile)
    audio.Set("ChannelLayout", format.channelMask != 0
                                   ? codec::SpeakerNames(format.channelMask)
                                   : codec::MonoOrStereoLayout(format.channels));
  if (format.samplingRate > 0) audio.Set("SamplingRate", std::to_string(format.samplingRate));
  // Valid bits win when given, so 24 valid bits in a 32-bit container report 24.
  const unsigned depth = format.validBits > 0 ? format.validBits : format.bitsPerSample;
  // Stream headers show a depth only for PCM and float tags. WAVE files show any nonzero depth.
  if (depth > 0 && (waveFile || IsPcmTag(format.tag))) audio.Set("BitDepth", std::to_string(depth));
  // The byte rate is widened to 64 bits before multiplying, so even 0xFFFFFFFF times 8 cannot
  // wrap. For example, 176400 bytes per second gives 1411200.
  if (format.byteRate > 0) audio.Set("BitRate", std::to_string(std::uint64_t{format.byteRate} * 8));
}

}  // namespace vxa
