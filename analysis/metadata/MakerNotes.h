// Camera makers' notes: the block EXIF's MakerNote tag (0x927C) holds, in a layout of each
// maker's own (a header signature, a byte order and a base the offsets count from), read for the
// lens, the serial numbers, the shutter count and the firmware. Each note is read as a TIFF
// directory inside its own bytes, so a note that points outside itself, loops or is cut gives
// what lies inside it, and nothing outside the EXIF block is read. Lens numbers that only a
// table of names resolves are not read: only the text a camera writes and its lens's range.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/Source.h"
#include "metadata/ExifValues.h"
#include "metadata/TiffStructure.h"

namespace vxa::makernote {

// What a note tells, each in its field's wording; empty where it says nothing.
struct Facts {
  std::string lensModel;
  LensRange lensRange;  // where the note names no lens: its focal lengths and f-numbers
  std::string serialNumber, lensSerialNumber, shutterCount, firmware;
};

// Where a note lies: the EXIF block it was found in (its byte order, its TIFF header as the
// base, its span) and the note's own bytes inside it.
struct NotePlace {
  tiff::Layout exif;
  std::uint64_t start = 0;
  std::uint64_t length = 0;
};

// The facts of the note at `place`, told by its header signature and by the camera's `make`
// (IFD0's Make) and `model`; nothing for a maker this does not read.
Facts ReadMakerNote(Source& source, const NotePlace& place, std::string_view make,
                    std::string_view model);

// The facts as the shooting fields EXIF's own tags fill (lens, lens range, serial numbers).
ShootingFields AsShootingFields(const Facts& facts);

}  // namespace vxa::makernote
