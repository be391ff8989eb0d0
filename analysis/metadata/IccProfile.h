// ICC colour profiles: the description a profile gives of itself (its 'desc' tag, in the v2
// textDescription form or the v4 multi-localised form), read through the header and tag table
// only, so a large profile costs a few small reads.
#pragma once

#include <cstdint>
#include <string>

#include "core/ByteReader.h"
#include "core/Source.h"

namespace vxa {

// The description of the profile spanning `length` bytes from `offset` of `source`; empty when
// the profile is malformed or has none. For several languages the US English one is taken.
std::string ReadIccDescription(Source& source, std::uint64_t offset, std::uint64_t length);

// The same for a profile in memory. A profile cut short still gives its description when the
// tag lies in the bytes there are.
std::string ReadIccDescription(Bytes profile);

}  // namespace vxa
