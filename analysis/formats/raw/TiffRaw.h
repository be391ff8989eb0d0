// Camera raw files built on TIFF (CR2, NEF, NRW, ARW, SR2, SRF, DNG, ORF, PEF, RW2, RWL, ERF, KDC,
// DCR, 3FR, IIQ, MOS, SRW, MEF): told from a plain TIFF by their signature, their make and the
// layout of their directories. They are one refinement of TIFF in the registry (kTiffRawFormat).
#pragma once

#include "core/ByteReader.h"

namespace vxa {

// True for the header variants only raw files use: Panasonic's "IIU\0", Olympus' "IIRO", "IIRS"
// and "MMOR".
bool IsCameraRawTiffSignature(Bytes head);

}  // namespace vxa
