// Tags that audio files carry (ID3, RIFF INFO, AIFF text chunks, Vorbis comments), gathered by a
// tag reader first and only then copied to the report, so a failed read changes nothing.
#pragma once

#include <string>

#include "core/MediaReport.h"

namespace vxa {

struct AudioTags {
  std::string title;
  std::string performer;
  std::string album;
  std::string track;
  std::string recordedDate;
  std::string encoder;
  std::string comment;
  std::string genre;
  std::string copyright;

  // Sets each tag that `general` does not hold yet: the reader applied first wins.
  void FillMissing(GeneralFields& general) const;
};

// Appends `value` to a tag that may already hold one (repeated fields, multi-value frames).
void AppendTagValue(std::string& tag, const std::string& value);

}  // namespace vxa
