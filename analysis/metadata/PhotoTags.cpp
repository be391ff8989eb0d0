/*
 * Merges the descriptive tags of an image's XMP packet and IPTC record into the report without
 * overwriting any field already set. PhotoMetadata keeps at most one parsed result of each kind.
 * Its Add methods parse the first non-empty block, and they drop a result that says nothing so
 * that a later block can take its place. Report passes XMP as `first` and IPTC as `second` to
 * ReportPhotoTags. For each field, ReportPhotoTags takes the first source's value, else the
 * second's, and sets it only if the field is still missing, so whatever EXIF set before stays. The
 * date and the place are each taken whole from one source.
 */
#include "metadata/PhotoTags.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/DateTime.h"
#include "metadata/CaptureFields.h"
#include "metadata/ImageMetadata.h"
#include "metadata/Iptc.h"
#include "metadata/PhotoshopResources.h"
#include "metadata/Xmp.h"

namespace vxa {

namespace {

// The first source's text where it has one, else the second's.
const std::string& Either(const std::string& first, const std::string& second) {
  return first.empty() ? second : first;
}

template <Kind K>
void SetIfMissing(Fields<K>& fields, SectionField<K> name, const std::string& value) {
  // Empty values are never set, and a field that is already present is never replaced.
  if (!value.empty() && !fields.Has(name)) fields.Set(name, value);
}

// A date for General as EXIF's is given there: as UTC when its offset is known, else as it
// stands; a day without a time as it stands too.
std::string GeneralDate(const std::string& local, const std::string& offset) {
  // When the conversion with offset "Z" gives nothing, only a ten-character text such as
  // "2021-06-01" is kept as it stands; anything else gives an empty text, which SetIfMissing then
  // skips.
  if (LocalTimeAsUtc(local, "Z").empty()) return local.size() == 10 ? local : std::string();
  // With no offset, or with a conversion that fails, the local text is kept; for example,
  // "2021-06-01 12:00:00" with an empty offset stays as it is.
  const std::string utc = offset.empty() ? std::string() : LocalTimeAsUtc(local, offset);
  return utc.empty() ? local : utc;
}

// Latitude, longitude and altitude come from one source together, so that a place is never put
// together from two.
const PhotoTags* PlaceSource(const PhotoTags& first, const PhotoTags& second) {
  // Sources are tried in order, first then second. A source counts only when it has both
  // coordinates and they lie within ±90 and ±180. For example, an XMP latitude of 95 makes IPTC's
  // place the one used, altitude included.
  for (const PhotoTags* tags : {&first, &second})
    if (tags->latitude && tags->longitude && std::fabs(*tags->latitude) <= 90 &&
        std::fabs(*tags->longitude) <= 180)
      return tags;
  return nullptr;
}

bool SaysNothing(const PhotoTags& t) {
  // Every field is checked, the shooting fields too; a source with any one value is kept.
  return t.title.empty() && t.author.empty() && t.description.empty() && t.copyright.empty() &&
         t.keywords.empty() && t.city.empty() && t.country.empty() && t.rating.empty() &&
         t.dateTaken.empty() && t.make.empty() && t.model.empty() && !t.latitude && !t.longitude &&
         !t.altitude && IsEmpty(t.shooting);
}

}  // namespace

void ReportPhotoTags(const PhotoTags& first, const PhotoTags& second, ImageFields& image,
                     GeneralFields& general) {
  SetIfMissing(image, "Title", Either(first.title, second.title));
  SetIfMissing(image, "Author", Either(first.author, second.author));
  SetIfMissing(image, "Description", Either(first.description, second.description));
  SetIfMissing(image, "Copyright", Either(first.copyright, second.copyright));
  SetIfMissing(image, "Keywords", Either(first.keywords, second.keywords));
  SetIfMissing(image, "City", Either(first.city, second.city));
  SetIfMissing(image, "Country", Either(first.country, second.country));
  SetIfMissing(image, "Rating", Either(first.rating, second.rating));
  SetShootingFields(first.shooting, second.shooting, image);

  // The date and its offset come from the same source, so an offset never lands on the other
  // source's time.
  const PhotoTags& dated = first.dateTaken.empty() ? second : first;
  if (!dated.dateTaken.empty()) {
    // The offset is appended to the local text, for example "2021-06-01 12:00:00" followed by
    // "+02:00".
    SetIfMissing(image, "DateTaken", dated.dateTaken + dated.dateOffset);
    SetIfMissing(general, "EncodedDate", GeneralDate(dated.dateTaken, dated.dateOffset));
  }

  SetIfMissing(image, "CameraMake", Either(first.make, second.make));
  SetIfMissing(image, "CameraModel", Either(first.model, second.model));
  // RecordingDevice is built from the Make and Model the image finally holds, including ones EXIF
  // set, not only from these two sources.
  if (!general.Has("RecordingDevice")) {
    const std::string* make = image.Find("CameraMake");
    const std::string* model = image.Find("CameraModel");
    SetIfMissing(general, "RecordingDevice",
                 DeviceName(make ? *make : std::string(), model ? *model : std::string()));
  }

  // If EXIF set either coordinate, the whole place is skipped, so no place is put together from
  // two sources.
  if (image.Has("GPSLatitude") || image.Has("GPSLongitude")) return;  // EXIF's place stands
  const PhotoTags* place = PlaceSource(first, second);
  if (place == nullptr) return;
  // Set is used without a check because neither coordinate is present at this point; both are
  // written with up to 7 decimals.
  image.Set("GPSLatitude", TrimmedDecimal(*place->latitude, 7));
  image.Set("GPSLongitude", TrimmedDecimal(*place->longitude, 7));
  if (place->altitude) SetIfMissing(image, "GPSAltitude", TrimmedDecimal(*place->altitude, 3));
  const std::string location = Iso6709(*place->latitude, *place->longitude, place->altitude);
  SetIfMissing(image, "Location", location);
  SetIfMissing(general, "Location", location);
}

void PhotoMetadata::AddXmp(Bytes packet) {
  // Only the first non-empty packet is parsed; later calls change nothing while a result is kept.
  if (!xmp_ && !packet.empty()) xmp_ = ReadXmp(packet);
  // Resetting a result that says nothing lets the next packet be tried.
  if (xmp_ && SaysNothing(*xmp_)) xmp_.reset();  // other XML (JPEG 2000's xml boxes), or none
}

void PhotoMetadata::AddXmp(Source& source, std::uint64_t offset, std::uint64_t length) {
  // Returns before reading from the source when a packet has already been kept.
  if (xmp_) return;
  // The length is capped at kMaxXmpPacketSize before the cast to size_t, so a huge declared length
  // neither truncates nor asks for a huge read.
  const std::vector<std::uint8_t> packet = source.Read(
      offset, static_cast<std::size_t>(std::min<std::uint64_t>(length, kMaxXmpPacketSize)));
  AddXmp(packet);
}

void PhotoMetadata::AddIptc(Bytes datasets) {
  if (!iptc_ && !datasets.empty()) iptc_ = ReadIptc(datasets);
  if (iptc_ && SaysNothing(*iptc_)) iptc_.reset();
}

void PhotoMetadata::AddIptc(Source& source, std::uint64_t offset, std::uint64_t length) {
  if (iptc_) return;
  const std::vector<std::uint8_t> datasets =
      source.Read(offset, static_cast<std::size_t>(std::min<std::uint64_t>(length, kMaxIptcSize)));
  AddIptc(datasets);
}

void PhotoMetadata::AddPhotoshopResources(Bytes resources) {
  // Only the IPTC resource is taken, and it goes through AddIptc under the same first-kept rule.
  const Bytes iptc = FindPhotoshopResource(resources, kPhotoshopIptcResource);
  if (!iptc.empty()) AddIptc(iptc);
}

void PhotoMetadata::Report(ImageFields& image, GeneralFields& general) const {
  if (!xmp_ && !iptc_) return;
  // A missing source is passed as an empty PhotoTags, so every field comes from the other.
  ReportPhotoTags(xmp_.value_or(PhotoTags{}), iptc_.value_or(PhotoTags{}), image, general);
}

}  // namespace vxa
