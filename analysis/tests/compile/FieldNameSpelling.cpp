// Compiled by the tests once as it is, where every name is one of its stream's section, and once
// with each of the faults below defined, where it must not compile: every name given to a report
// is checked against its stream's section of the catalogue at compile time.
#include "core/MediaReport.h"

namespace vxa {

void SetFields(MediaReport& report, Kind trackKind) {
  AudioFields& audio = report.Add<Kind::Audio>();
  audio.Set("Format", "AAC");
  audio.Set("Channels", "2");
  report.Add<Kind::Video>().Set("Width", "640");
  report.Add<Kind::Chapters>().Set("Entry01Start", "00:00:00.000");
  const auto track = report.Add<Kind::Video, Kind::Audio>(trackKind);
  track.Set("Language", "eng");
  if (VideoFields* video = track.As<Kind::Video>()) video->Set("Height", "480");
#if defined(VX_MISSPELLED)
  audio.Set("Fromat", "AAC");
#elif defined(VX_OTHER_SECTION)
  audio.Set("Width", "640");
#elif defined(VX_ENTRY_OUTSIDE_CHAPTERS)
  report.General().Set("Entry01Start", "00:00:00.000");
#elif defined(VX_NOT_SHARED)
  track.Set("Width", "640");
#endif
}

}  // namespace vxa
