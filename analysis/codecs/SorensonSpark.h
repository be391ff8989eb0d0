// Sorenson Spark (Sorenson H.263, Flash video's first codec): the picture size its picture
// header codes.
#pragma once

#include "codecs/CodecParameters.h"
#include "core/ByteReader.h"

namespace vxa::codec {

// The picture header at the start of `picture`: its start code, version and temporal reference,
// then a size code (one of five fixed sizes, or a custom size in 8 or 16 bits a dimension).
// False when it is not one, is cut or codes an empty size.
bool ReadSorensonSparkPictureHeader(Bytes picture, VideoParameters& video);

}  // namespace vxa::codec
