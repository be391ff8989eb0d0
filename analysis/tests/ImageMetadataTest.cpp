// Image metadata across the formats that carry it: the camera, times and place of a still image
// in General, as a recording gives them, and the local times EXIF writes, as UTC.
#include <gtest/gtest.h>

#include "FixtureSupport.h"
#include "core/DateTime.h"

namespace vxa::test {
namespace {

// The camera, times and place of a still image in General, as a recording gives them (exiftool -n:
// Make and Model, DateTimeOriginal with OffsetTimeOriginal, ModifyDate with OffsetTime, Software,
// the GPS position). A time with its offset from UTC is given as UTC, one without as it stands.
TEST(ImageFixtures, CameraTimesAndPlaceInGeneral) {
  struct Case {
    const char* fixture;
    const char* device;
    const char* encoded;
    const char* tagged;
    const char* application;
    const char* location;
  };
  constexpr const char* kHarbour = "-33.856784+151.215297+35.500/";
  constexpr const char* kClockTower = "+51.500700-000.124600/";
  const Case cases[] = {
      {"images/jpeg-meta-le.jpg", "Xiaomi Mi A3", "2023-07-14 16:22:05 UTC", "", "Fixture 1.0",
       kHarbour},
      // The model names the maker already.
      {"images/jpeg-meta-be.jpg", "Canon EOS 5D", "2019-01-02 03:04:05", "", "",
       "+36.462200-116.866900-86.000/"},
      // Modified at 08:00 five hours behind UTC.
      {"images/tiff-meta.tif", "NIKON COOLPIX P1000", "2021-11-30 23:59:58",
       "2021-12-01 13:00:00 UTC", "Fixture TIFF", "+00.500000-000.250000/"},
      // The Software text chunk names the application; EXIF has none.
      {"images/png-meta.png", "Google Pixel 7", "2024-02-29 12:00:00", "", "Fixture PNG",
       kClockTower},
      {"images/png-raw-profile.png", "Xiaomi Mi A3", "2023-07-14 16:22:05 UTC", "", "Fixture 1.0",
       kHarbour},
      {"images/webp-meta.webp", "Xiaomi Mi A3", "2023-07-14 16:22:05 UTC", "", "Fixture 1.0",
       kHarbour},
      {"images/jxl-container-exif.jxl", "Xiaomi Mi A3", "2023-07-14 16:22:05 UTC", "",
       "Fixture 1.0", kHarbour},
      {"heif/exif.heic", "FixtureMake Fixture Model", "2024-05-06 07:08:09", "", "", ""},
      {"heif/icc.heic", "Google Pixel 7", "2024-02-29 12:00:00", "", "", kClockTower},
      // GPS lost with the cut; IFD0 and Exif whole.
      {"images/jpeg-exif-truncated.jpg", "Xiaomi Mi A3", "2023-07-14 16:22:05 UTC", "",
       "Fixture 1.0", ""},
      // No EXIF.
      {"images/jpeg-exif-corrupt.jpg", "", "", "", "", ""},
      {"images/png-rgb8.png", "", "", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    const MediaReport report = AnalyseFixture(c.fixture);
    EXPECT_EQ(FieldOf(report, Kind::General, 0, "RecordingDevice"), c.device);
    EXPECT_EQ(FieldOf(report, Kind::General, 0, "EncodedDate"), c.encoded);
    EXPECT_EQ(FieldOf(report, Kind::General, 0, "TaggedDate"), c.tagged);
    EXPECT_EQ(FieldOf(report, Kind::General, 0, "WritingApplication"), c.application);
    EXPECT_EQ(FieldOf(report, Kind::General, 0, "Location"), c.location);
    EXPECT_EQ(FieldOf(report, Kind::General, 0, "Location"),
              FieldOf(report, Kind::Image, 0, "Location"));
  }
}

// Local times at an offset from UTC, as EXIF writes them: across days, months and years, and the
// texts that are not times.
TEST(LocalTimeAsUtc, OffsetsAndMalformedTimes) {
  const struct {
    const char* local;
    const char* offset;
    const char* utc;
  } cases[] = {
      {"2023:07:14 18:22:05", "+02:00", "2023-07-14 16:22:05 UTC"},
      {"2023-07-14 18:22:05", "Z", "2023-07-14 18:22:05 UTC"},
      {"2021:12:31 22:30:00", "-05:30", "2022-01-01 04:00:00 UTC"},
      {"2024:03:01 01:00:00", "+02:00", "2024-02-29 23:00:00 UTC"},
      {"0001:01:01 00:00:00", "+00:01", ""},  // before year 1
      {"2023:02:29 12:00:00", "+00:00", ""},  // not a leap year
      {"2023:13:01 12:00:00", "+00:00", ""},
      {"2023:07:14 24:00:00", "+00:00", ""},
      {"2023:07:14 18:22", "+00:00", ""},
      {"2023:07:14 18:22:05", "+2:00", ""},
      {"2023:07:14 18:22:05", "", ""},
      {"    :  :     :  :  ", "+00:00", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LocalTimeAsUtc(c.local, c.offset), c.utc) << c.local << " " << c.offset;
}

}  // namespace
}  // namespace vxa::test
