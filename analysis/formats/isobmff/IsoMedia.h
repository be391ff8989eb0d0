// ISO base media files (MP4, QuickTime, 3GP and their fragments): the movie's tracks, brands and
// tags. HEIF, a profile of the same box structure, reads its image sequence tracks through it.
#pragma once

#include "core/MediaReport.h"
#include "core/Source.h"

namespace vxa {

void AnalyseIsoMedia(Source& source, MediaReport& report);

}  // namespace vxa
