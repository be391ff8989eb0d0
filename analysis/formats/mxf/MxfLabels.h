// The universal labels of MXF that name things (SMPTE RP 224 and ST 377-1): operational
// patterns, essence containers, picture and sound codings, data definitions, and the set types
// of the header metadata.
#pragma once

#include <cstdint>
#include <string>

#include "codecs/CodecId.h"
#include "formats/mxf/MxfMetadata.h"

namespace vxa::mxf {

// Header metadata set types: byte 14 of a set's key.
enum SetType : std::uint8_t {
  kSequence = 0x0F,
  kSourceClip = 0x11,
  kTimecodeComponent = 0x14,
  kContentStorage = 0x18,
  kFileDescriptor = 0x25,
  kGenericPictureDescriptor = 0x27,
  kCdciDescriptor = 0x28,
  kRgbaDescriptor = 0x29,
  kPreface = 0x2F,
  kIdentification = 0x30,
  kMaterialPackage = 0x36,
  kSourcePackage = 0x37,
  kEventTrack = 0x39,
  kStaticTrack = 0x3A,
  kTimelineTrack = 0x3B,
  kGenericSoundDescriptor = 0x42,
  kMultipleDescriptor = 0x44,
  kAes3Descriptor = 0x47,
  kWaveDescriptor = 0x48,
  kMpeg2VideoDescriptor = 0x51,
  kJpeg2000SubDescriptor = 0x5A,
};

bool IsPictureDescriptor(std::uint8_t type);
bool IsSoundDescriptor(std::uint8_t type);
bool IsTrack(std::uint8_t type);

// "OP-1a" to "OP-3c", "OP-Atom"; empty for a label that is no operational pattern's.
std::string OperationalPatternName(const Label& label);

enum class DataKind { Unknown, Picture, Sound, Timecode, Data };
DataKind DataKindOf(const Label& definition);

// The format a picture or sound essence coding label names ("MPEG Video", "AVC", "JPEG 2000",
// "DV", "ProRes", "VC-3", "PCM", "AC-3", "MPEG Audio"); empty when it names none we know.
// Uncompressed pictures are named by the kind of descriptor that describes them.
codec::Named PictureCodingName(const Label& coding, std::uint8_t descriptorType);
codec::Named SoundCodingName(const Label& coding);
// The format of the picture or the sound an essence container label implies, for descriptors
// that name no coding.
codec::Named ContainerFormatName(const Label& container, bool picture);
// The profile a ProRes picture coding label names ("422 HQ"); empty for other labels.
std::string ProResProfile(const Label& coding);
// True for the containers whose sound is carried as AES3 (ST 382 AES3 wrappings, D-10's AES3
// element).
bool IsAes3Container(const Label& container);

// A label as the dotted hex text MXF tools print ("060e2b34.04010101.0d010201.01010900").
std::string LabelText(const Label& label);

}  // namespace vxa::mxf
