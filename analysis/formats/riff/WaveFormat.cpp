/*
 * Decodes the wave format structure from raw bytes and turns it into an audio stream's report
 * fields. ParseWaveFormat reads the basic fields and, for the extensible structure, replaces the
 * tag with the plain tag its sub-format GUID carries. ReportWaveFormat and WaveFormatName then
 * look that tag up in the shared name table.
 */
#include "formats/riff/WaveFormat.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "codecs/CodecFields.h"

namespace vxa {

namespace {

struct TagName {
  std::uint16_t tag;
  std::string_view name;
  std::string_view settings;  // the codec's variant, when the name is shared
};

// Several tags share a name (0x0001 and 0x0003 both give "PCM"), and settings tells the ADPCM and
// WMA variants apart; FindTag scans linearly and returns the first match.
constexpr TagName kTagNames[] = {
    {0x0001, "PCM", ""},        {0x0002, "ADPCM", "Microsoft"},
    {0x0003, "PCM", ""},        {0x0006, "A-law", ""},
    {0x0007, "Mu-law", ""},     {0x0011, "ADPCM", "IMA"},
    {0x0022, "TrueSpeech", ""}, {0x0031, "GSM 6.10", ""},
    {0x0040, "G.721", ""},      {0x0045, "G.726", ""},
    {0x0050, "MPEG Audio", ""}, {0x0055, "MPEG Audio", ""},
    {0x0092, "AC-3", ""},       {0x00FF, "AAC", ""},
    {0x0160, "WMA", ""},        {0x0161, "WMA", ""},
    {0x0162, "WMA", "Pro"},     {0x0163, "WMA", "Lossless"},
    {0x1610, "AAC", ""},        {0x2000, "AC-3", ""},
    {0x2001, "DTS", ""},        {0xF1AC, "FLAC", ""},
};

const TagName* FindTag(std::uint16_t tag) {
  for (const TagName& entry : kTagNames)
    if (entry.tag == tag) return &entry;
  return nullptr;
}

// The extensible sub-formats that stand for a plain tag end in this fixed GUID tail.
constexpr std::uint8_t kBaseGuidTail[12] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00,
                                            0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Renders the first three GUID fields as little-endian numbers and the last eight bytes in stored
// order, giving 36 characters that fit in the 40-byte buffer; it reads bytes 0 to 15, so the
// caller passes exactly 16 bytes.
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

std::string TagText(std::uint16_t tag) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", tag);
  return text;
}

std::string SampleLayout(const WaveFormat& format) {
  if (format.tag == kWaveFormatFloat) return "Little / Float";
  if (format.tag != kWaveFormatPcm) return {};
  // 8-bit PCM is reported as unsigned and wider PCM as signed; other tags get no layout.
  return format.bitsPerSample <= 8 ? "Unsigned" : "Little / Signed";
}

}  // namespace

bool WaveFormat::HasFixedBlocks() const {
  // A block alignment of 0 would leave no frame size to divide the data by.
  return blockAlign > 0 && (tag == kWaveFormatPcm || tag == kWaveFormatFloat ||
                            tag == kWaveFormatALaw || tag == kWaveFormatMuLaw);
}

std::optional<WaveFormat> ParseWaveFormat(Bytes bytes) {
  ByteReader reader(bytes);
  WaveFormat format;
  format.tag = reader.U16LE();
  format.channels = reader.U16LE();
  format.samplingRate = reader.U32LE();
  format.byteRate = reader.U32LE();
  format.blockAlign = reader.U16LE();
  // Only the first 14 bytes are required, so a failed read after this point does not reject the
  // structure.
  if (reader.Failed()) return std::nullopt;
  // The oldest structure (WAVEFORMAT) ends here, without the sample size.
  format.bitsPerSample = reader.U16LE();
  const std::uint16_t extraSize = reader.U16LE();
  // The extension is 22 bytes: valid bits (2), channel mask (4) and the sub-format GUID (16).
  if (format.tag == kWaveFormatExtensible && !reader.Failed() && extraSize >= 22) {
    ByteReader extra = reader.Sub(22);
    format.validBits = extra.U16LE();
    format.channelMask = extra.U32LE();
    const Bytes guid = extra.Take(16);
    if (!extra.Failed()) {
      format.extensible = true;
      format.subFormat = GuidText(guid);
      // The first four GUID bytes hold the tag, so a GUID starting 01 00 00 00 with the base tail
      // gives tag 0x0001. Any other GUID gives tag 0, which finds no name, and CodecID then shows
      // the GUID text.
      const bool baseGuid = std::equal(guid.begin() + 4, guid.end(), std::begin(kBaseGuidTail));
      format.tag = baseGuid ? ByteReader(guid).U16LE() : 0;
    }
  }
  return format;
}

std::string_view WaveFormatName(std::uint16_t tag) {
  const TagName* entry = FindTag(tag);
  return entry == nullptr ? std::string_view() : entry->name;
}

void ReportWaveFormat(const WaveFormat& format, StreamFields& audio) {
  const TagName* entry = FindTag(format.tag);
  if (entry != nullptr) audio.Set("Format", std::string(entry->name));
  audio.Set("CodecID", format.extensible ? format.subFormat : TagText(format.tag));
  const std::string layout = SampleLayout(format);
  // The table's settings are used only when there is no sample layout.
  audio.Set("FormatSettings",
            layout.empty() && entry != nullptr ? std::string(entry->settings) : layout);
  if (format.tag == 0x0055) audio.Set("FormatProfile", "Layer 3");
  if (format.channels > 0) audio.Set("Channels", std::to_string(format.channels));
  audio.Set("ChannelLayout", codec::SpeakerNames(format.channelMask));
  if (format.samplingRate > 0) audio.Set("SamplingRate", std::to_string(format.samplingRate));
  const unsigned depth = format.validBits > 0 ? format.validBits : format.bitsPerSample;
  if (depth > 0) audio.Set("BitDepth", std::to_string(depth));
  // Widened to 64 bits because a byte rate above 0x1FFFFFFF, times 8, overflows 32 bits.
  if (format.byteRate > 0) audio.Set("BitRate", std::to_string(std::uint64_t{format.byteRate} * 8));
}

}  // namespace vxa
