/*
 * Turns a parsed tracker module's ModuleSummary into report fields: General takes the format,
 * version, title and tracker, and one audio stream takes the format, tag, channels, counts and
 * play time.
 */
#include "formats/modules/ModuleFields.h"

#include "metadata/AudioTiming.h"

namespace vxa::modules {

std::string NameText(std::string_view field) {
  field = field.substr(0, field.find('\0'));
  // Example: "Song  \0junk" is cut to "Song  " at the NUL, then to "Song"; a field of only spaces
  // or NULs gives an empty string.
  const std::size_t end = field.find_last_not_of(' ');
  return std::string(end == std::string_view::npos ? std::string_view() : field.substr(0, end + 1));
}

void ReportModule(const ModuleSummary& summary, std::uint64_t fileSize, MediaReport& report) {
  GeneralFields& general = report.General();
  general.Set("Format", summary.format);
  general.Set("FormatVersion", summary.version);
  general.Set("Title", summary.title);
  general.Set("Encoder", summary.tracker);
  AudioFields& audio = report.Add<Kind::Audio>();
  audio.Set("Format", summary.format);
  audio.Set("CodecID", summary.codecId);
  // A zero channel count and counts of -1 (not known) are left out.
  if (summary.channels != 0) audio.Set("Channels", std::to_string(summary.channels));
  if (summary.patterns >= 0) audio.Set("PatternCount", std::to_string(summary.patterns));
  if (summary.instruments >= 0) audio.Set("InstrumentCount", std::to_string(summary.instruments));
  if (summary.samples >= 0) audio.Set("SampleCount", std::to_string(summary.samples));
  SetStreamDuration(audio, summary.seconds);
  SetFileDuration(general, summary.seconds, fileSize);
}

}  // namespace vxa::modules
