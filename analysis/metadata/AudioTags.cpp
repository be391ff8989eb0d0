/*
 * Copies tags into General only where that field is still unset, and joins repeated values of one
 * tag with " / ".
 */
#include "metadata/AudioTags.h"

namespace vxa {

namespace {

void SetIfMissing(GeneralFields& general, GeneralField name, const std::string& value) {
  if (!value.empty() && !general.Has(name)) general.Set(name, value);
}

}  // namespace

void AudioTags::FillMissing(GeneralFields& general) const {
  SetIfMissing(general, "Title", title);
  SetIfMissing(general, "Performer", performer);
  SetIfMissing(general, "Album", album);
  SetIfMissing(general, "Track", track);
  SetIfMissing(general, "RecordedDate", recordedDate);
  SetIfMissing(general, "Encoder", encoder);
  SetIfMissing(general, "Comment", comment);
  SetIfMissing(general, "Genre", genre);
  SetIfMissing(general, "Copyright", copyright);
}

void AppendTagValue(std::string& tag, const std::string& value) {
  // An empty value, or one equal to the whole text held, adds nothing: "Rock" then "Rock" stays
  // "Rock", while "Rock", "Pop", "Rock" gives "Rock / Pop / Rock".
  if (value.empty() || tag == value) return;
  if (!tag.empty()) tag += " / ";
  tag += value;
}

}  // namespace vxa
