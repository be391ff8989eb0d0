// The codec private data that Matroska gives Opus, Vorbis, FLAC and ALAC tracks: the speakers
// their channel count stands for in each codec's own order.
#pragma once

#include "codecs/CodecParameters.h"
#include "core/ByteReader.h"

namespace vxa::codec {

// Opus's identification header ("OpusHead"): its channel mapping family and count.
bool ReadOpusHead(Bytes head, AudioParameters& audio);

// Vorbis's three header packets in Xiph lacing: the identification header's channel count.
bool ReadVorbisHeaders(Bytes laced, AudioParameters& audio);

// "fLaC" and its metadata blocks, STREAMINFO first: the channel count.
bool ReadFlacHeaders(Bytes headers, AudioParameters& audio);

// ALAC's magic cookie (ALACSpecificConfig, 24 bytes): the channel count.
bool ReadAlacCookie(Bytes cookie, AudioParameters& audio);

}  // namespace vxa::codec
