// Sample descriptions (stsd): which coding a track uses, and what its configuration boxes say of
// picture size, channels, sampling rate, bit depth and profile.
#include <array>
#include <cstring>
#include <string>

#include "codecs/Aac.h"
#include "codecs/Ac3.h"
#include "codecs/Av1.h"
#include "codecs/Avc.h"
#include "codecs/ChannelLayouts.h"
#include "codecs/HdrMetadata.h"
#include "codecs/Hevc.h"
#include "codecs/Mpeg4Visual.h"
#include "codecs/MpegVideo.h"
#include "codecs/Vp9.h"
#include "core/BitReader.h"
#include "core/MediaReport.h"
#include "formats/isobmff/IsoMediaBoxes.h"
#include "formats/isobmff/IsoMediaModel.h"

namespace vxa::iso {

namespace {

// Descriptors nested in an esds box: ES, decoder configuration, decoder specific information.
constexpr int kMaxDescriptorDepth = 3;

using codec::Id;

struct CodecName {
  std::uint32_t entry;
  codec::Named format;
  const char* settings = "";
  const char* profile = "";
};

// Sample entry types, the names of their codings and, for uncompressed sound, the sample layout;
// ProRes names its profile in its entry type.
constexpr CodecName kCodecNames[] = {
    {Type("avc1"), Id::Avc},
    {Type("avc2"), Id::Avc},
    {Type("avc3"), Id::Avc},
    {Type("avc4"), Id::Avc},
    {Type("hvc1"), Id::Hevc},
    {Type("hev1"), Id::Hevc},
    {Type("dvh1"), Id::Hevc},
    {Type("dvhe"), Id::Hevc},
    {Type("mp4v"), Id::Mpeg4Visual},
    {Type("s263"), "H.263"},
    {Type("h263"), "H.263"},
    {Type("H263"), "H.263"},
    {Type("av01"), Id::Av1},
    {Type("vp08"), Id::Vp8},
    {Type("vp09"), Id::Vp9},
    {Type("jpeg"), {Id::Mjpeg, "JPEG"}},
    {Type("mjpa"), {Id::Mjpeg, "JPEG"}},
    {Type("mjpb"), "JPEG"},
    {Type("png "), "PNG"},
    {Type("apch"), "ProRes", "", "422 HQ"},
    {Type("apcn"), "ProRes", "", "422"},
    {Type("apcs"), "ProRes", "", "422 LT"},
    {Type("apco"), "ProRes", "", "422 Proxy"},
    {Type("ap4h"), "ProRes", "", "4444"},
    {Type("ap4x"), "ProRes", "", "4444 XQ"},
    {Type("mp1v"), Id::MpegVideo},
    {Type("mp2v"), Id::MpegVideo},
    {Type("m1v1"), Id::MpegVideo},
    {Type("m2v1"), Id::MpegVideo},
    // MPEG-2 video under QuickTime's entries for camera formats: HDV, IMX (D-10), XDCAM HD and
    // EX (4:2:0), XDCAM HD422.
    {Type("hdv1"), Id::MpegVideo},
    {Type("hdv2"), Id::MpegVideo},
    {Type("hdv3"), Id::MpegVideo},
    {Type("hdv4"), Id::MpegVideo},
    {Type("hdv5"), Id::MpegVideo},
    {Type("hdv6"), Id::MpegVideo},
    {Type("hdv7"), Id::MpegVideo},
    {Type("hdv8"), Id::MpegVideo},
    {Type("hdv9"), Id::MpegVideo},
    {Type("hdva"), Id::MpegVideo},
    {Type("mx3n"), Id::MpegVideo},
    {Type("mx3p"), Id::MpegVideo},
    {Type("mx4n"), Id::MpegVideo},
    {Type("mx4p"), Id::MpegVideo},
    {Type("mx5n"), Id::MpegVideo},
    {Type("mx5p"), Id::MpegVideo},
    {Type("xdv1"), Id::MpegVideo},
    {Type("xdv2"), Id::MpegVideo},
    {Type("xdv3"), Id::MpegVideo},
    {Type("xdv4"), Id::MpegVideo},
    {Type("xdv5"), Id::MpegVideo},
    {Type("xdv6"), Id::MpegVideo},
    {Type("xdv7"), Id::MpegVideo},
    {Type("xdv8"), Id::MpegVideo},
    {Type("xdv9"), Id::MpegVideo},
    {Type("xdva"), Id::MpegVideo},
    {Type("xdvb"), Id::MpegVideo},
    {Type("xdvc"), Id::MpegVideo},
    {Type("xdvd"), Id::MpegVideo},
    {Type("xdve"), Id::MpegVideo},
    {Type("xdvf"), Id::MpegVideo},
    {Type("xdhd"), Id::MpegVideo},
    {Type("xdh2"), Id::MpegVideo},
    {Type("xd54"), Id::MpegVideo},
    {Type("xd55"), Id::MpegVideo},
    {Type("xd59"), Id::MpegVideo},
    {Type("xd5a"), Id::MpegVideo},
    {Type("xd5b"), Id::MpegVideo},
    {Type("xd5c"), Id::MpegVideo},
    {Type("xd5d"), Id::MpegVideo},
    {Type("xd5e"), Id::MpegVideo},
    {Type("xd5f"), Id::MpegVideo},
    {Type("dvc "), "DV"},
    {Type("dvcp"), "DV"},
    {Type("dv5n"), "DV"},
    {Type("dv5p"), "DV"},
    {Type("SVQ3"), "Sorenson 3"},
    {Type("cvid"), "Cinepak"},
    {Type("mp4a"), Id::Aac},
    {Type(".mp3"), Id::MpegAudio},
    {Type("ac-3"), Id::Ac3},
    {Type("sac3"), Id::Ac3},
    {Type("ec-3"), Id::Eac3},
    {Type("ac-4"), "AC-4"},
    {Type("alac"), "ALAC"},
    {Type("Opus"), Id::Opus},
    {Type("fLaC"), Id::Flac},
    {Type("samr"), "AMR"},
    {Type("sawb"), "AMR-WB"},
    {Type("dtsc"), Id::Dts},
    {Type("dtsh"), Id::Dts},
    {Type("dtsl"), Id::Dts},
    {Type("dtse"), Id::Dts},
    {Type("mha1"), "MPEG-H 3D Audio"},
    {Type("sowt"), Id::Pcm, "Little / Signed"},
    {Type("twos"), Id::Pcm, "Big / Signed"},
    {Type("NONE"), Id::Pcm, "Big / Signed"},
    {Type("in24"), Id::Pcm, "Big / Signed"},
    {Type("in32"), Id::Pcm, "Big / Signed"},
    {Type("fl32"), Id::Pcm, "Big / Float"},
    {Type("fl64"), Id::Pcm, "Big / Float"},
    {Type("raw "), Id::Pcm, "Unsigned"},
    {Type("lpcm"), Id::Pcm},
    {Type("ipcm"), Id::Pcm},
    {Type("fpcm"), Id::Pcm},
    {Type("ulaw"), "Mu-law"},
    {Type("alaw"), "A-law"},
    {Type("ima4"), "ADPCM", "IMA"},
    {Type("tx3g"), "Timed Text"},
    {Type("text"), "QuickTime Text"},
    {Type("wvtt"), "WebVTT"},
    {Type("stpp"), "TTML"},
    {Type("c608"), "EIA-608"},
    {Type("c708"), "EIA-708"},
};

const CodecName* FindCodec(std::uint32_t entry) {
  for (const CodecName& name : kCodecNames)
    if (name.entry == entry) return &name;
  return nullptr;
}

codec::Named CodecFormat(std::uint32_t entry) {
  const CodecName* name = FindCodec(entry);
  return name == nullptr ? codec::Named() : name->format;
}

// An MPEG-4 descriptor's length: up to four bytes of seven bits.
std::uint32_t DescriptorLength(ByteReader& reader) {
  std::uint32_t length = 0;
  for (int i = 0; i < 4; ++i) {
    const std::uint8_t byte = reader.U8();
    length = (length << 7) | (byte & 0x7F);
    if (!(byte & 0x80)) break;
  }
  return length;
}

void ApplyObjectType(std::uint8_t objectType, CodecInfo& codec) {
  switch (objectType) {
    case 0x20:
      codec.SetFormat(Id::Mpeg4Visual);
      break;
    case 0x21:
      codec.SetFormat(Id::Avc);
      break;
    case 0x60:
    case 0x61:
    case 0x62:
    case 0x63:
    case 0x64:
    case 0x65:
      codec.SetFormat(Id::MpegVideo);
      codec.version = "Version 2";
      break;
    case 0x6A:
      codec.SetFormat(Id::MpegVideo);
      codec.version = "Version 1";
      break;
    case 0x6C:
      codec.SetFormat("JPEG");
      break;
    case 0x6D:
      codec.SetFormat("PNG");
      break;
    case 0x40:
      codec.SetFormat(Id::Aac);
      break;
    case 0x66:
      codec.SetFormat(Id::Aac);
      codec.profile = "Main";
      break;
    case 0x67:
      codec.SetFormat(Id::Aac);
      codec.profile = "LC";
      break;
    case 0x68:
      codec.SetFormat(Id::Aac);
      codec.profile = "SSR";
      break;
    case 0x69:
    case 0x6B:
      codec.SetFormat(Id::MpegAudio);
      codec.version = objectType == 0x6B ? "Version 1" : "Version 2";
      codec.layerFromFrame = true;
      break;
    case 0xA5:
      codec.SetFormat(Id::Ac3);
      break;
    case 0xA6:
      codec.SetFormat(Id::Eac3);
      break;
    case 0xA9:
      codec.SetFormat(Id::Dts);
      break;
    case 0xAD:
      codec.SetFormat(Id::Opus);
      break;
    case 0xDD:
      codec.SetFormat(Id::Vorbis);
      break;
    default:
      break;
  }
}

void ReadDescriptors(ByteReader reader, CodecInfo& codec, int depth) {
  while (reader.Has(2) && depth < kMaxDescriptorDepth) {
    const std::uint8_t tag = reader.U8();
    const std::uint32_t length = DescriptorLength(reader);
    if (reader.Failed() || reader.Remaining() < length) return;
    ByteReader body = reader.Sub(length);
    if (tag == 3) {  // ES descriptor
      body.Skip(2);
      const std::uint8_t flags = body.U8();
      if (flags & 0x80) body.Skip(2);          // depends on another stream
      if (flags & 0x40) body.Skip(body.U8());  // URL
      if (flags & 0x20) body.Skip(2);          // OCR stream
      if (!body.Failed()) ReadDescriptors(body, codec, depth + 1);
    } else if (tag == 4) {  // decoder configuration
      const std::uint8_t objectType = body.U8();
      body.Skip(1 + 3 + 4);  // stream type, buffer size, maximum bit rate
      const std::uint32_t average = body.U32BE();
      if (body.Failed()) return;
      ApplyObjectType(objectType, codec);
      codec.averageBitRate = average;
      ReadDescriptors(body, codec, depth + 1);
    } else if (tag == 5) {  // decoder specific information
      if (codec.id == Id::Aac) {
        codec::ReadAudioSpecificConfig(body.Rest(), codec.audio);
        // The configuration may name another coding that MPEG-4 audio carries (MPEG audio, ALS).
        if (!codec.audio.format.empty())
          codec.SetFormat(codec::Named(codec::IdOfName(codec.audio.format), codec.audio.format));
      } else if (codec.id == Id::Mpeg4Visual) {
        codec::ReadMpeg4VisualConfiguration(body.Rest(), codec.video);
      } else if (codec.id == Id::MpegVideo) {
        codec::ReadMpegVideoSequence(body.Rest(), codec.video);
      }
    }
  }
}

void ReadEsds(ByteReader box, CodecInfo& codec) {
  ReadFullBox(box);
  if (!box.Failed()) ReadDescriptors(box, codec, 0);
}

// Colour description (colr): ISO's nclx with its range flag, QuickTime's nclc without; ICC
// profiles describe no code points. What the coded stream says (its VUI, its sequence header)
// stands: the box only fills what the stream leaves unspecified, as a decoder would.
void ReadColourBox(ByteReader box, CodecInfo& codec) {
  const std::uint32_t type = box.U32BE();
  const std::uint16_t primaries = box.U16BE();
  const std::uint16_t transfer = box.U16BE();
  const std::uint16_t matrix = box.U16BE();
  if (box.Failed() || (type != Type("nclx") && type != Type("nclc"))) return;
  if (primaries > 0xFF || transfer > 0xFF || matrix > 0xFF) return;
  constexpr std::uint8_t kUnspecified = 2;
  codec::ColourDescription& colour = codec.video.colour;
  if (colour.primaries == kUnspecified) colour.primaries = static_cast<std::uint8_t>(primaries);
  if (colour.transfer == kUnspecified) colour.transfer = static_cast<std::uint8_t>(transfer);
  if (colour.matrix == kUnspecified) colour.matrix = static_cast<std::uint8_t>(matrix);
  if (type == Type("nclx")) {
    const std::uint8_t range = box.U8();
    if (!box.Failed() && !colour.fullRange) colour.fullRange = (range & 0x80) != 0;
  }
}

void ReadOpusConfiguration(ByteReader box, CodecInfo& codec) {
  box.Skip(1);
  const std::uint8_t channels = box.U8();
  if (box.Failed() || channels == 0) return;
  codec.channels = channels;
  codec.samplingRate = 48000;  // Opus always decodes at 48 kHz; the box keeps the input rate
  box.Skip(2 + 4 + 2);         // pre-skip, input sampling rate, output gain
  const std::uint8_t family = box.U8();
  if (!box.Failed()) codec.audio.channelLayout = codec::OpusChannelLayout(family, channels);
}

void ReadFlacConfiguration(ByteReader box, CodecInfo& codec) {
  ReadFullBox(box);
  const std::uint8_t blockType = box.U8() & 0x7F;
  const std::uint32_t length = box.U24BE();
  if (box.Failed() || blockType != 0 || length < 18 || box.Remaining() < 18) return;
  BitReader bits(box.Take(18));
  bits.Skip(16 + 16 + 24 + 24);  // block and frame sizes
  const std::uint32_t rate = bits.Bits(20);
  const std::uint32_t channels = bits.Bits(3) + 1;
  const std::uint32_t depth = bits.Bits(5) + 1;
  if (bits.Failed() || rate == 0) return;
  codec.samplingRate = rate;
  codec.channels = channels;
  codec.bitDepth = depth;
  codec.audio.channelLayout = codec::FlacChannelLayout(channels);
}

void ReadAlacConfiguration(ByteReader box, CodecInfo& codec) {
  // The magic cookie is 24 bytes, after a version and flags word in all but the oldest files.
  if (box.Remaining() >= 28) box.Skip(4);
  box.Skip(4 + 1);
  const std::uint8_t depth = box.U8();
  box.Skip(3);
  const std::uint8_t channels = box.U8();
  box.Skip(2 + 4);
  const std::uint32_t average = box.U32BE();
  const std::uint32_t rate = box.U32BE();
  if (box.Failed()) return;
  codec.bitDepth = depth;
  codec.channels = channels;
  codec.audio.channelLayout = codec::AlacChannelLayout(channels);
  codec.samplingRate = rate;
  codec.averageBitRate = average;
}

// ISO's PCM configuration: byte order and sample size (ipcm integers, fpcm floats).
void ReadPcmConfiguration(ByteReader box, CodecInfo& codec) {
  ReadFullBox(box);
  const bool little = box.U8() & 1;
  const std::uint8_t depth = box.U8();
  if (box.Failed()) return;
  codec.bitDepth = depth;
  const bool floating = codec.sampleEntry == Type("fpcm");
  codec.settings = std::string(little ? "Little" : "Big") + (floating ? " / Float" : " / Signed");
}

// QuickTime's byte order atom for in24, in32, fl32 and fl64 sound: 1 = little-endian.
void ReadEndianness(ByteReader box, CodecInfo& codec) {
  const std::uint16_t little = box.U16BE();
  if (box.Failed() || codec.settings.rfind("Big", 0) != 0) return;
  if (little == 1) codec.settings.replace(0, 3, "Little");
}

void ReadBitRateBox(ByteReader box, CodecInfo& codec) {
  box.Skip(8);  // buffer size, maximum bit rate
  const std::uint32_t average = box.U32BE();
  if (!box.Failed() && codec.averageBitRate == 0) codec.averageBitRate = average;
}

// Protected entries (encv, enca) name their original coding in sinf/frma.
void ReadProtectionScheme(ByteReader box, CodecInfo& codec) {
  std::uint32_t type = 0;
  ByteReader child;
  for (BoxWalk walk(box.Rest()); walk.Next(type, child);) {
    if (type != Type("frma")) continue;
    const std::uint32_t original = child.U32BE();
    if (!child.Failed() && codec.format.empty()) codec.SetFormat(CodecFormat(original));
  }
}

void ReadCodecBox(std::uint32_t type, ByteReader box, CodecInfo& codec);

// QuickTime wraps the configuration of compressed sound in a 'wave' box.
void ReadSoundWave(ByteReader box, CodecInfo& codec) {
  std::uint32_t type = 0;
  ByteReader child;
  for (BoxWalk walk(box.Rest()); walk.Next(type, child);)
    if (type != Type("wave")) ReadCodecBox(type, child, codec);
}

void ReadCodecBox(std::uint32_t type, ByteReader box, CodecInfo& codec) {
  switch (type) {
    case Type("avcC"):
      codec::ReadAvcConfiguration(box.Rest(), codec.video);
      break;
    case Type("hvcC"):
      codec::ReadHevcConfiguration(box.Rest(), codec.video);
      break;
    case Type("av1C"):
      codec::ReadAv1Configuration(box.Rest(), codec.video);
      break;
    case Type("vpcC"):
      ReadFullBox(box);
      if (!box.Failed()) codec::ReadVp9Configuration(box.Rest(), codec.video);
      break;
    case Type("colr"):
      ReadColourBox(box, codec);
      break;
    case Type("mdcv"):
      codec::ReadMasteringDisplay(box.Rest(), codec.video);
      break;
    case Type("clli"):
      codec::ReadContentLight(box.Rest(), codec.video);
      break;
    case Type("SmDm"):  // the VP9 binding's mastering display, in its own fixed point
      if (ReadFullBox(box).version == 0 && !box.Failed())
        codec::ReadSmpteMasteringDisplay(box.Rest(), codec.video);
      break;
    case Type("CoLL"):
      if (ReadFullBox(box).version == 0 && !box.Failed())
        codec::ReadContentLight(box.Rest(), codec.video);
      break;
    case Type("esds"):
      ReadEsds(box, codec);
      break;
    case Type("dac3"):
      codec::ReadAc3Configuration(box.Rest(), codec.audio);
      break;
    case Type("dec3"):
      codec::ReadEac3Configuration(box.Rest(), codec.audio);
      break;
    case Type("dOps"):
      ReadOpusConfiguration(box, codec);
      break;
    case Type("dfLa"):
      ReadFlacConfiguration(box, codec);
      break;
    case Type("alac"):
      ReadAlacConfiguration(box, codec);
      break;
    case Type("pcmC"):
      ReadPcmConfiguration(box, codec);
      break;
    case Type("enda"):
      ReadEndianness(box, codec);
      break;
    case Type("btrt"):
      ReadBitRateBox(box, codec);
      break;
    case Type("sinf"):
      ReadProtectionScheme(box, codec);
      break;
    case Type("wave"):
      ReadSoundWave(box, codec);
      break;
    case Type("pasp"): {
      const std::uint32_t h = box.U32BE();
      const std::uint32_t v = box.U32BE();
      if (!box.Failed() && h != 0 && v != 0) codec.pixelAspectH = h, codec.pixelAspectV = v;
      break;
    }
    default:
      break;
  }
}

void ReadCodecBoxes(ByteReader entry, CodecInfo& codec) {
  std::uint32_t type = 0;
  ByteReader child;
  for (BoxWalk walk(entry.Rest()); walk.Next(type, child);) ReadCodecBox(type, child, codec);
}

void ReadVisualEntry(ByteReader entry, CodecInfo& codec) {
  entry.Skip(16);  // pre-defined and reserved
  const std::uint16_t width = entry.U16BE();
  const std::uint16_t height = entry.U16BE();
  entry.Skip(4 + 4 + 4 + 2 + 32 + 2 + 2);  // resolution, frame count, compressor name, depth
  if (entry.Failed()) return;
  codec.width = width;
  codec.height = height;
  ReadCodecBoxes(entry, codec);
}

// True when the bytes ahead start with a plausible box header: how a version 1 entry of the ISO
// layout (no extra fields) is told from QuickTime's sound description version 1 (16 more bytes).
bool BoxFollows(const ByteReader& entry) {
  ByteReader probe(entry.Rest());
  const std::uint32_t size = probe.U32BE();
  const std::string type = TypeText(probe.U32BE());
  return !probe.Failed() && size >= 8 && size <= entry.Remaining() &&
         type.find('?') == std::string::npos;
}

void ReadSoundEntry(ByteReader entry, CodecInfo& codec) {
  const std::uint16_t version = entry.U16BE();
  entry.Skip(2 + 4);  // revision, vendor
  std::uint32_t channels = entry.U16BE();
  std::uint32_t depth = entry.U16BE();
  entry.Skip(2 + 2);  // compression ID, packet size
  std::uint32_t rate = entry.U32BE() >> 16;
  if (version == 1 && !BoxFollows(entry)) {
    entry.Skip(16);  // samples per packet, bytes per packet, frame and sample
  } else if (version == 2) {
    entry.Skip(4);
    std::uint64_t rateBits = entry.U64BE();
    double exactRate = 0;
    std::memcpy(&exactRate, &rateBits, sizeof exactRate);
    channels = entry.U32BE();
    entry.Skip(4);
    depth = entry.U32BE();
    const std::uint32_t flags = entry.U32BE();
    entry.Skip(4 + 4);
    rate = exactRate >= 1 && exactRate < 1e7 ? static_cast<std::uint32_t>(exactRate + 0.5) : 0;
    if (codec.sampleEntry == Type("lpcm")) {
      // Core Audio format flags: 1 float, 2 big-endian, 4 signed integer.
      codec.settings =
          std::string((flags & 2) ? "Big" : "Little") + ((flags & 1)   ? " / Float"
                                                         : (flags & 4) ? " / Signed"
                                                                       : " / Unsigned");
    }
  }
  if (entry.Failed()) return;
  codec.channels = channels;
  codec.samplingRate = rate;
  const std::string name = TypeText(codec.sampleEntry);
  // The sample size field is only meaningful for uncompressed sound.
  if (codec.id == Id::Pcm) {
    if (name == "in24") depth = 24;
    if (name == "in32" || name == "fl32") depth = 32;
    if (name == "fl64") depth = 64;
    if (name == "raw ") depth = 8;
    codec.bitDepth = depth;
    // Single bytes have no byte order.
    if (depth == 8 && name == "twos") codec.settings = "Signed";
  }
  if (name == ".mp3") codec.profile = "Layer 3";
  ReadCodecBoxes(entry, codec);
}

}  // namespace

void ReadSampleDescription(ByteReader stsd, std::uint32_t handler, CodecInfo& codec) {
  ReadFullBox(stsd);
  const std::uint32_t entries = stsd.U32BE();
  if (stsd.Failed() || entries == 0) return;
  // The first entry describes the track; others (rare) describe later samples.
  std::uint32_t type = 0;
  ByteReader entry;
  BoxWalk walk(stsd.Rest());
  if (!walk.Next(type, entry)) return;
  CodecInfo found;
  found.sampleEntry = type;
  if (const CodecName* name = FindCodec(type)) {
    found.SetFormat(name->format);
    found.settings = name->settings;
    found.profile = name->profile;
  }
  entry.Skip(8);  // reserved, data reference index
  if (entry.Failed()) return;
  if (handler == Type("vide")) ReadVisualEntry(entry, found);
  if (handler == Type("soun")) ReadSoundEntry(entry, found);
  codec = std::move(found);
}

}  // namespace vxa::iso
