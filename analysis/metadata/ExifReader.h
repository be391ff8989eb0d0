// EXIF: the TIFF-structured metadata of cameras and phones (IFD0 with its Exif, GPS and
// Interoperability sub-directories), read into Image fields wherever it is stored: a JPEG APP1
// segment, a TIFF file's own directories, a PNG eXIf chunk, a WebP EXIF chunk, a HEIF or JPEG XL
// Exif item. Read through the one TIFF structure reader (metadata/TiffStructure.h): both byte
// orders, BigTIFF too; each directory once, inside the block's bytes.
#pragma once

#include <cstdint>
#include <span>

#include "core/ByteReader.h"
#include "core/MediaReport.h"
#include "core/Source.h"

namespace vxa {

// Reads the TIFF structure (byte-order mark, magic number, offset of IFD0) that starts at `start`
// of `source` and spans `length` bytes; the offsets inside it count from `start`, and values
// outside the span are not read. Sets the Image fields it finds (CameraMake, DateTaken,
// GPSLatitude, ...) in `image`, and the camera, times and place in `general` (RecordingDevice,
// EncodedDate from the time taken, TaggedDate from the time last changed, WritingApplication,
// Location) as recordings give them; a malformed block gives the fields read before the fault.
// False when there is no TIFF header at `start`.
bool ReadExif(Source& source, std::uint64_t start, std::uint64_t length, ImageFields& image,
              GeneralFields& general);

// A TIFF block whose first directory is IFD0, or (Canon's CR3 keeps each in a block of its own)
// the Exif or the GPS directory.
enum class ExifDirectory { Ifd0, Exif, Gps };
struct ExifBlock {
  std::uint64_t start = 0;
  std::uint64_t length = 0;
  ExifDirectory first = ExifDirectory::Ifd0;
};
// Reads several blocks as one: the fields of all of them, later blocks over earlier ones. False
// when none has a TIFF header.
bool ReadExifBlocks(Source& source, std::span<const ExifBlock> blocks, ImageFields& image,
                    GeneralFields& general);

// The directories of a structure laid out as TIFF's under a header of its own (JPEG XR's "II"
// and 0xBC01): IFD0 at `ifd0Offset`, with its Exif and GPS pointers, offsets counted from the
// start of `source`.
void ReadExifDirectories(Source& source, bool bigEndian, std::uint64_t ifd0Offset,
                         ImageFields& image, GeneralFields& general);

// The same for a block in memory, which may start with the "Exif\0\0" prefix of JPEG's APP1.
bool ReadExif(Bytes block, ImageFields& image, GeneralFields& general);

}  // namespace vxa
