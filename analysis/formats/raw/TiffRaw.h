// Camera raw files built on TIFF (CR2, NEF, NRW, ARW, SR2, SRF, DNG, ORF, PEF, RW2, RWL, ERF, KDC,
// DCR, 3FR, IIQ, MOS, SRW, MEF): told from a plain TIFF by their signature, their make and the
// layout of their directories.
#pragma once

#include "core/ByteReader.h"
#include "core/MediaReport.h"
#include "core/Source.h"

namespace vxa {

// Reads a TIFF-structured file as a camera raw file when it is one: the raw image first, then its
// previews and thumbnails, each an Image stream, and the camera's metadata. False (and nothing
// reported) for a TIFF that is not a raw file.
bool AnalyseCameraRawTiff(Source& source, MediaReport& report);

}  // namespace vxa
