// What the codec units read from a configuration record or the first headers of a stream, with no
// knowledge of the container that carried them. Every value left at its default is unknown; the
// containers hand these to CodecFields.h, which turns them into report fields in one place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace vxa::codec {

enum class ScanType { Unknown, Progressive, Interlaced, Mbaff };

// Colour description code points (ISO/IEC 23091-2, shared by H.264, HEVC, AV1, VP9, MPEG-2 and
// Matroska); 2 means unspecified.
struct ColourDescription {
  std::uint8_t primaries = 2;
  std::uint8_t transfer = 2;
  std::uint8_t matrix = 2;
  std::optional<bool> fullRange;
};

// SMPTE ST 2086 mastering display colour volume, in the units of the HEVC/H.264 SEI and of the
// ISO mdcv box: chromaticities in 0.00002, luminances in 0.0001 cd/m2. Primaries are stored
// green, blue, red, as those carry them.
struct MasteringDisplay {
  bool present = false;
  std::uint16_t primaryX[3] = {};
  std::uint16_t primaryY[3] = {};
  std::uint16_t whiteX = 0;
  std::uint16_t whiteY = 0;
  std::uint32_t maxLuminance = 0;
  std::uint32_t minLuminance = 0;
};

// CTA-861.3 content light level, in cd/m2.
struct ContentLight {
  bool present = false;
  std::uint16_t maxCll = 0;
  std::uint16_t maxFall = 0;
};

// The bytes of a frame's start that a container hands a codec unit, wherever the frame comes
// from (a PES payload, a Matroska block, an MP4 sample, an AVI chunk): the headers a frame
// begins with lie in its first few hundred bytes (an MPEG video sequence header and its
// extensions, an AC-3 or DTS sync frame, VP9's uncompressed header, AV1's sequence header and
// metadata OBUs), parameter sets with an encoder's settings text in an SEI in a few KiB.
inline constexpr std::size_t kMaxFirstFrameBytes = 16u << 10;

struct VideoParameters {
  std::string profile;      // "High@L3.1", "Main 10@L4@Main", "Main@Main"
  std::uint32_t width = 0;  // the picture shown, after cropping
  std::uint32_t height = 0;
  std::string chroma;  // "4:2:0"
  std::uint32_t bitDepth = 0;
  double frameRate = 0;  // from the stream's own timing, when it codes one
  ScanType scan = ScanType::Unknown;
  // The shape of the picture when the stream codes it: a display ratio (MPEG-2) or the pixels'.
  double displayAspect = 0;
  std::uint32_t sampleAspectWidth = 0;
  std::uint32_t sampleAspectHeight = 0;
  // The rate the stream's own header states, bit/s (MPEG video's: the most a variable rate
  // reaches).
  std::uint32_t bitRate = 0;
  // MPEG video: 1 or 2, as a sequence extension follows the sequence header or not.
  unsigned mpegVersion = 0;
  ColourDescription colour;
  MasteringDisplay mastering;
  ContentLight light;
};

struct AudioParameters {
  std::string format;   // set only when the configuration names another coding than the carrier
  std::string profile;  // "LC", "HE-AAC", "HE-AACv2", "Layer 3"
  std::string version;  // MPEG audio: "Version 1", "Version 2", "Version 2.5"
  std::uint32_t channels = 0;
  std::string channelMode;    // MPEG audio: "Stereo", "Joint stereo", "Dual channel", "Mono"
  std::string channelLayout;  // speaker names as in WAVE: "FL FR FC LFE SL SR"
  std::uint32_t samplingRate = 0;
  std::uint32_t bitRate = 0;  // the coded rate a frame header states, bit/s
};

// One sync frame of an audio elementary stream as its header describes it: what a stream is
// walked by, frame after frame.
struct AudioFrame {
  std::size_t size = 0;  // bytes from its sync word to where the next frame starts
  // Samples per channel it adds to the stream; 0 for a frame that carries more channels for the
  // same time as the one before (an E-AC-3 dependent or additional substream).
  std::uint32_t samples = 0;
  std::uint32_t samplingRate = 0;
  // The header promises a constant bit rate (every AC-3 frame; DTS unless it codes "variable" or
  // "lossless"; ADTS unless its buffer fullness is 0x7FF, the mark of a variable rate).
  bool constantRate = false;
};

}  // namespace vxa::codec
