// The XMP and IPTC-IIM readers on packets and records built here, their bad inputs, and the
// precedence of EXIF, XMP and IPTC over fixtures made by make-photo-tags.sh.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ContainerGolden.h"
#include "metadata/Iptc.h"
#include "metadata/PhotoTags.h"
#include "metadata/Xmp.h"

namespace vxa::test {
namespace {

Bytes AsBytes(const std::string& text) {
  return Bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

PhotoTags Xmp(const std::string& packet) { return ReadXmp(AsBytes(packet)); }

// A packet as writers lay it out: the xpacket wrapper, x:xmpmeta, rdf:RDF, one description.
std::string Packet(const std::string& namespaces, const std::string& body) {
  return "<?xpacket begin='\xEF\xBB\xBF' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
         "<x:xmpmeta xmlns:x='adobe:ns:meta/'>\n"
         "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n"
         " <rdf:Description rdf:about='' " +
         namespaces + ">\n" + body +
         " </rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end='w'?>";
}
const std::string kDc = "xmlns:dc='http://purl.org/dc/elements/1.1/'";

TEST(Xmp, PropertiesAsElementsAttributesAndArrays) {
  const PhotoTags tags = Xmp(Packet(
      kDc + " xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmp:Rating='3'"
            " xmlns:tiff='http://ns.adobe.com/tiff/1.0/' tiff:Make='Maker'",
      "<dc:title><rdf:Alt><rdf:li xml:lang='fr'>Titre</rdf:li>"
      "<rdf:li xml:lang='x-default'>Title</rdf:li></rdf:Alt></dc:title>\n"
      "<dc:creator><rdf:Seq><rdf:li>One</rdf:li><rdf:li>Two</rdf:li></rdf:Seq></dc:creator>\n"
      "<dc:subject><rdf:Bag><rdf:li>a</rdf:li><rdf:li>b</rdf:li></rdf:Bag></dc:subject>\n"
      "<dc:description><rdf:Alt><rdf:li xml:lang='de'>Nur deutsch</rdf:li></rdf:Alt>"
      "</dc:description>\n<tiff:Model>  Model X  </tiff:Model>\n"));
  EXPECT_EQ(tags.title, "Title");  // x-default over the first item
  EXPECT_EQ(tags.author, "One / Two");
  EXPECT_EQ(tags.keywords, "a / b");
  EXPECT_EQ(tags.description, "Nur deutsch");  // no x-default: the first item
  EXPECT_EQ(tags.rating, "3");
  EXPECT_EQ(tags.make, "Maker");
  EXPECT_EQ(tags.model, "Model X");
}

TEST(Xmp, PropertiesAreMatchedByNamespaceNotPrefix) {
  // dc's namespace under another prefix is dc; the prefix dc bound to another namespace is not.
  const PhotoTags tags =
      Xmp(Packet("xmlns:d='http://purl.org/dc/elements/1.1/' xmlns:dc='http://example.com/other/'",
                 "<dc:rights>Not this</dc:rights><d:rights>Rights</d:rights>"
                 "<dc:title>Not this either</dc:title>"));
  EXPECT_EQ(tags.copyright, "Rights");
  EXPECT_EQ(tags.title, "");
  // A default namespace, and a declaration on the property element itself.
  const PhotoTags scoped =
      Xmp(Packet("",
                 "<title xmlns='http://purl.org/dc/elements/1.1/'>Default</title>"
                 "<p:creator xmlns:p='http://purl.org/dc/elements/1.1/'>Scoped</p:creator>"
                 "<p:rights>Out of scope</p:rights>"));
  EXPECT_EQ(scoped.title, "Default");
  EXPECT_EQ(scoped.author, "Scoped");
  EXPECT_EQ(scoped.copyright, "");
}

TEST(Xmp, ReferencesCdataCommentsAndInstructions) {
  const PhotoTags tags = Xmp(
      Packet(kDc + " dc:rights='&quot;R&quot; &amp; &apos;S&apos;'",
             "<!-- <dc:title>commented out</dc:title> -->"
             "<dc:title>&lt;A&gt; &#233;&#xE9; &unknown; &#xD800; &</dc:title>"
             "<?php not here ?><dc:description><![CDATA[<b>bold</b> &amp;]]></dc:description>"));
  EXPECT_EQ(tags.copyright, "\"R\" & 'S'");
  EXPECT_EQ(tags.title, "<A> \xC3\xA9\xC3\xA9 &unknown; \xEF\xBF\xBD &");
  EXPECT_EQ(tags.description, "<b>bold</b> &amp;");
}

TEST(Xmp, NestedStructuresAreNotTopLevelProperties) {
  // A structure's fields (even one named like a top-level property) and a property of a
  // description nested in a property are not the image's.
  const PhotoTags tags =
      Xmp(Packet(kDc + " xmlns:s='http://example.com/s/'",
                 "<s:Shown><rdf:Description dc:title='Struct attribute'>"
                 "<dc:creator>Struct field</dc:creator></rdf:Description></s:Shown>"
                 "<s:Other rdf:parseType='Resource'><dc:rights>Resource field</dc:rights></s:Other>"
                 "<dc:title>Top</dc:title>"));
  EXPECT_EQ(tags.title, "Top");
  EXPECT_EQ(tags.author, "");
  EXPECT_EQ(tags.copyright, "");
  // Several top-level descriptions, as exiftool writes one per namespace: the first value wins.
  const std::string two =
      "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
      "<rdf:Description " +
      kDc +
      "><dc:title>First</dc:title></rdf:Description>"
      "<rdf:Description " +
      kDc + " dc:title='Second' dc:rights='R2'/></rdf:RDF>";
  EXPECT_EQ(Xmp(two).title, "First");
  EXPECT_EQ(Xmp(two).copyright, "R2");
}

TEST(Xmp, DatesAndPlaces) {
  struct Case {
    std::string body;
    std::string dateTaken, dateOffset;
  };
  const std::string ns =
      " xmlns:xmp='http://ns.adobe.com/xap/1.0/'"
      " xmlns:exif='http://ns.adobe.com/exif/1.0/'"
      " xmlns:photoshop='http://ns.adobe.com/photoshop/1.0/'";
  const Case cases[] = {
      {"<xmp:CreateDate>2024-05-06T07:08:09.25+02:00</xmp:CreateDate>", "2024-05-06 07:08:09",
       "+02:00"},
      {"<xmp:CreateDate>2024-05-06T07:08Z</xmp:CreateDate>", "2024-05-06 07:08:00", "+00:00"},
      {"<photoshop:DateCreated>2024-05-06</photoshop:DateCreated>", "2024-05-06", ""},
      // The time taken over the others, whatever their order.
      {"<xmp:CreateDate>2001-01-01T00:00:00</xmp:CreateDate>"
       "<exif:DateTimeOriginal>2002-02-02T02:02:02</exif:DateTimeOriginal>",
       "2002-02-02 02:02:02", ""},
      {"<xmp:CreateDate>not a date</xmp:CreateDate>", "", ""},
  };
  for (const Case& c : cases) {
    const PhotoTags tags = Xmp(Packet(ns, c.body));
    EXPECT_EQ(tags.dateTaken, c.dateTaken) << c.body;
    EXPECT_EQ(tags.dateOffset, c.dateOffset) << c.body;
  }
  const PhotoTags place = Xmp(Packet(
      ns,
      "<exif:GPSLatitude>43,17.78892N</exif:GPSLatitude>"
      "<exif:GPSLongitude>5,22,11.2W</exif:GPSLongitude>"
      "<exif:GPSAltitude>125/10</exif:GPSAltitude><exif:GPSAltitudeRef>1</exif:GPSAltitudeRef>"));
  ASSERT_TRUE(place.latitude && place.longitude && place.altitude);
  EXPECT_NEAR(*place.latitude, 43.296482, 1e-6);
  EXPECT_NEAR(*place.longitude, -(5 + 22 / 60.0 + 11.2 / 3600), 1e-9);
  EXPECT_DOUBLE_EQ(*place.altitude, -12.5);
  const PhotoTags bad = Xmp(Packet(ns,
                                   "<exif:GPSLatitude>43,17.7X</exif:GPSLatitude>"
                                   "<exif:GPSLongitude>1,2,3,4E</exif:GPSLongitude>"
                                   "<exif:GPSAltitude>1/0</exif:GPSAltitude>"));
  EXPECT_FALSE(bad.latitude || bad.longitude || bad.altitude);
}

TEST(Xmp, BadPacketsGiveWhatWasRead) {
  const std::string whole = Packet(kDc, "<dc:title>T</dc:title><dc:rights>R</dc:rights>");
  // Never closed: cut after the title's end tag.
  const std::string cut = whole.substr(0, whole.find("</dc:title>") + 11) + "<dc:rights>R";
  EXPECT_EQ(Xmp(cut).title, "T");
  EXPECT_EQ(Xmp(cut).copyright, "");
  // Cut at every length: no crash, and never a value that was not there.
  for (std::size_t size = 0; size < whole.size(); ++size) {
    const PhotoTags tags = Xmp(whole.substr(0, size));
    EXPECT_TRUE(tags.title.empty() || tags.title == "T") << size;
  }
  // A DOCTYPE with entities ends the reading: nothing is defined or expanded.
  const std::string doctype =
      "<!DOCTYPE x [<!ENTITY a 'aaaaaaaaaa'><!ENTITY b '&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;'>]>" +
      Packet(kDc, "<dc:title>&b;</dc:title>");
  EXPECT_EQ(Xmp(doctype).title, "");
  const std::string lateDoctype =
      Packet(kDc,
             "<dc:rights>R</dc:rights><!DOCTYPE x [<!ENTITY b 'expanded'>]>"
             "<dc:title>&b;</dc:title>");
  EXPECT_EQ(Xmp(lateDoctype).copyright, "R");
  EXPECT_EQ(Xmp(lateDoctype).title, "");
}

TEST(Xmp, DeepNestingIsWalkedOver) {
  std::string deep;
  for (int i = 0; i < 20000; ++i) deep += "<rdf:li>";
  deep += "<dc:title>Deep</dc:title>";
  for (int i = 0; i < 20000; ++i) deep += "</rdf:li>";
  // The property after the deep structure is read; the one inside it is not.
  const PhotoTags tags =
      Xmp(Packet(kDc, "<dc:creator>" + deep + "</dc:creator><dc:title>After</dc:title>"));
  EXPECT_EQ(tags.title, "After");
  EXPECT_EQ(tags.author, "");
}

TEST(Xmp, LargePacketsAreReadUpToTheCap) {
  // 10 MB of attributes and text after the title: the reading stops at kMaxXmpPacketSize
  // (bench/analysis times the reader on such packets).
  std::string filler;
  filler.reserve(10u << 20);
  while (filler.size() < (10u << 20)) filler += "<dc:x a:b='1' c:d='&amp;'>text &#65;</dc:x>\n";
  const std::string packet =
      Packet(kDc, "<dc:title>Big</dc:title>" + filler + "<dc:rights>Late</dc:rights>");
  const PhotoTags tags = Xmp(packet);
  EXPECT_EQ(tags.title, "Big");
  EXPECT_EQ(tags.copyright, "");  // past the cap
  // Many attributes on one element, many namespaces and a long value.
  std::string attributes, namespaces;
  for (int i = 0; i < 5000; ++i) attributes += " a" + std::to_string(i) + "='v'";
  for (int i = 0; i < 5000; ++i)
    namespaces +=
        " xmlns:n" + std::to_string(i) + "='http://example.com/" + std::to_string(i) + "'";
  const std::string longValue(100000, 'x');
  const PhotoTags many =
      Xmp(Packet(kDc + attributes + namespaces,
                 "<dc:title>" + longValue + "</dc:title><dc:rights>R</dc:rights>"));
  EXPECT_EQ(many.title.size(), 4096u);
  EXPECT_EQ(many.copyright, "R");
  // A long value is cut before the character the cut falls in, so it stays UTF-8.
  std::string accents = "x";
  for (int i = 0; i < 3000; ++i) accents += "\xC3\xA9";
  const PhotoTags cut = Xmp(Packet(kDc, "<dc:title>" + accents + "</dc:title>"));
  EXPECT_EQ(cut.title, accents.substr(0, 4095));
}

// IPTC datasets: 0x1C, record, dataset, a two-byte length (or an extended one), the data.
std::string Dataset(int record, int dataset, const std::string& data) {
  std::string out = {'\x1C', static_cast<char>(record), static_cast<char>(dataset)};
  out += static_cast<char>(data.size() >> 8);
  out += static_cast<char>(data.size() & 0xFF);
  return out + data;
}

PhotoTags Iptc(const std::string& record) { return ReadIptc(AsBytes(record)); }

TEST(Iptc, DatasetsOfRecordTwo) {
  const PhotoTags tags = Iptc(
      Dataset(2, 0, std::string("\x00\x04", 2)) + Dataset(2, 5, "Name") + Dataset(2, 25, "k1") +
      Dataset(2, 25, "k2") + Dataset(2, 80, "By One") + Dataset(2, 80, "By Two") +
      Dataset(2, 90, "City") + Dataset(2, 101, "Country") + Dataset(2, 116, "(c) Me") +
      Dataset(2, 120, "Caption \xE9") + Dataset(2, 55, "20240501") + Dataset(2, 60, "101112-0330") +
      Dataset(3, 5, "other record"));
  EXPECT_EQ(tags.title, "Name");
  EXPECT_EQ(tags.keywords, "k1 / k2");
  EXPECT_EQ(tags.author, "By One / By Two");
  EXPECT_EQ(tags.city, "City");
  EXPECT_EQ(tags.country, "Country");
  EXPECT_EQ(tags.copyright, "(c) Me");
  EXPECT_EQ(tags.description, "Caption \xC3\xA9");  // ISO 8859-1 without 1:90
  EXPECT_EQ(tags.dateTaken, "2024-05-01 10:11:12");
  EXPECT_EQ(tags.dateOffset, "-03:30");
  // 1:90 ESC % G: UTF-8; a date without a time.
  const PhotoTags utf8 =
      Iptc(Dataset(1, 90, "\x1B%G") + Dataset(2, 120, "Caf\xC3\xA9") + Dataset(2, 55, "20240501"));
  EXPECT_EQ(utf8.description, "Caf\xC3\xA9");
  EXPECT_EQ(utf8.dateTaken, "2024-05-01");
}

TEST(Iptc, ExtendedAndBadLengths) {
  // An extended dataset: top bit set, then the length in four bytes.
  const std::string extended = std::string("\x1C\x02\x78\x80\x04\x00\x00\x00\x03", 9) + "Ext";
  EXPECT_EQ(Iptc(extended + Dataset(2, 5, "After")).description, "Ext");
  EXPECT_EQ(Iptc(extended + Dataset(2, 5, "After")).title, "After");
  // A length past the block: the datasets before it stand, it and the rest are dropped.
  const std::string past = Dataset(2, 5, "Before") + std::string("\x1C\x02\x78\x7F\xFF", 5) +
                           "short" + Dataset(2, 90, "Never");
  EXPECT_EQ(Iptc(past).title, "Before");
  EXPECT_EQ(Iptc(past).description, "");
  EXPECT_EQ(Iptc(past).city, "");
  // Lengths of the length that no block needs, and a zero one; a stray byte ends the record.
  for (const std::string& bad :
       {std::string("\x1C\x02\x78\x80\x09", 5) + std::string(9, '\0'),
        std::string("\x1C\x02\x78\x80\x00", 5), std::string("\x1C\x02\x78\xFF\xFF", 5)})
    EXPECT_EQ(Iptc(Dataset(2, 5, "T") + bad + Dataset(2, 90, "C")).city, "");
  EXPECT_EQ(Iptc(Dataset(2, 5, "T") + std::string(1, '\0') + Dataset(2, 90, "C")).city, "");
  for (std::size_t size = 0; size < past.size(); ++size) Iptc(past.substr(0, size));
}

TEST(Iptc, PhotoshopResources) {
  // "8BIM", id, a padded Pascal name, a length, data padded to even.
  const auto resource = [](std::uint16_t id, const std::string& name, const std::string& data) {
    std::string out = "8BIM";
    out += static_cast<char>(id >> 8);
    out += static_cast<char>(id & 0xFF);
    out += static_cast<char>(name.size());
    out += name;
    if (name.size() % 2 == 0) out += '\0';
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(data.size() >> shift);
    out += data;
    if (data.size() % 2 != 0) out += '\0';
    return out;
  };
  const std::string iptc = Dataset(2, 5, "From 0x0404");
  const std::string list =
      resource(0x03ED, "", "odd") + resource(0x0400, "ab", "x") + resource(0x0404, "", iptc);
  const Bytes found = FindPhotoshopResource(AsBytes(list), 0x0404);
  EXPECT_EQ(std::string(found.begin(), found.end()), iptc);
  EXPECT_TRUE(FindPhotoshopResource(AsBytes(list), 0x0422).empty());
  // A length past the list finds nothing.
  std::string cut = list.substr(0, list.size() - 3);
  EXPECT_TRUE(FindPhotoshopResource(AsBytes(cut), 0x0404).empty());
}

TEST(PhotoTags, ExifThenXmpThenIptcFieldByField) {
  PhotoTags xmp, iptc;
  xmp.title = "Xmp title";
  xmp.author = "Xmp author";
  iptc.title = "Iptc title";
  iptc.city = "Iptc city";
  iptc.dateTaken = "2024-05-01 10:11:12";
  iptc.dateOffset = "+01:00";
  ImageFields image;
  GeneralFields general;
  image.Set("Author", "Exif author");
  ReportPhotoTags(xmp, iptc, image, general);
  EXPECT_EQ(*image.Find("Author"), "Exif author");
  EXPECT_EQ(*image.Find("Title"), "Xmp title");
  EXPECT_EQ(*image.Find("City"), "Iptc city");
  EXPECT_EQ(*image.Find("DateTaken"), "2024-05-01 10:11:12+01:00");
  EXPECT_EQ(*general.Find("EncodedDate"), "2024-05-01 09:11:12 UTC");
}

// The fixtures of make-photo-tags.sh; the values as `exiftool -a -n -G1` gives them.
const FieldMap kXmpImage = {
    {"Title", "Harbour lights"},  // dc:title's x-default, over IPTC's ObjectName
    {"Author", "Ana Fixture / Ben Sample"},
    {"Description", "Boats & <lights> at dusk"},
    {"Copyright", "(c) 2024 Ana Fixture"},
    {"Keywords", "harbour / night"},
    {"Rating", "4"},
    // photoshop:DateCreated 2024:05:06 07:08:09+02:00
    {"DateTaken", "2024-05-06 07:08:09+02:00"},
    {"CameraMake", "Fixturecam"},
    {"CameraModel", "Fixturecam F1"},
    // GPSLatitude 43.296482, GPSLongitude -5.36978, GPSAltitude 12.5 with GPSAltitudeRef 1
    {"GPSLatitude", "43.296482"},
    {"GPSLongitude", "-5.36978"},
    {"GPSAltitude", "-12.5"},
    {"Location", "+43.296482-005.369780-12.500/"},
};
const FieldMap kXmpGeneral = {
    {"EncodedDate", "2024-05-06 05:08:09 UTC"},
    {"RecordingDevice", "Fixturecam F1"},
    {"Location", "+43.296482-005.369780-12.500/"},
};
// IPTC's City and Country-PrimaryLocationName, which XMP does not give.
const FieldMap kIptcPlace = {{"City", "Marseille"}, {"Country", "France"}};

const FieldMap kSmall = {{"Width", "24"}, {"Height", "16"}};

TEST(PhotoTags, GoldenFixtures) {
  const FieldMap jpeg = With(kSmall, {{"Format", "JPEG"},
                                      {"FormatProfile", "Baseline"},
                                      {"BitDepth", "8"},
                                      {"Components", "3"},
                                      {"ColorType", "YUV"},
                                      {"ChromaSubsampling", "4:2:0"},
                                      {"CompressionMode", "Lossy"}});
  const FieldMap png = With(kSmall, {{"Format", "PNG"},
                                     {"BitDepth", "16"},
                                     {"ColorType", "RGB"},
                                     {"Compression", "Deflate"},
                                     {"Interlacement", "Progressive"},
                                     {"Alpha", "No"},
                                     {"Animated", "No"},
                                     {"FrameCount", "1"}});
  const FieldMap tiff = With(kSmall, {{"Format", "TIFF"},
                                      {"BitDepth", "16"},
                                      {"ColorType", "RGB"},
                                      {"Components", "3"},
                                      {"Compression", "None"},
                                      {"Alpha", "No"},
                                      {"Orientation", "Horizontal (normal)"}});
  const FieldMap webp = With(kSmall, {{"Format", "WebP"},
                                      {"BitDepth", "8"},
                                      {"Compression", "VP8"},
                                      {"CompressionMode", "Lossy"},
                                      {"Alpha", "No"},
                                      {"Animated", "No"},
                                      {"FrameCount", "1"}});
  const FieldMap psd = With(kSmall, {{"Format", "PSD"},
                                     {"BitDepth", "16"},
                                     {"ColorType", "RGB"},
                                     {"Components", "3"},
                                     {"Compression", "PackBits"},
                                     {"Alpha", "No"},
                                     {"LayerCount", "1"}});
  const FieldMap jp2 = With(kSmall, {{"Format", "JPEG 2000"},
                                     {"BitDepth", "16"},
                                     {"ColorType", "sRGB"},
                                     {"ColorSpace", "sRGB"},
                                     {"Components", "3"},
                                     {"Compression", "Wavelet 5/3"},
                                     {"CompressionMode", "Lossless"},
                                     {"ProgressionOrder", "LRCP"},
                                     {"DecompositionLevels", "4"}});
  // heif/still.heic's picture, as HeifTest describes it.
  const FieldMap heic = {{"Format", "HEVC"},
                         {"FormatProfile", "Main Still@L1@Main"},
                         {"Width", "64"},
                         {"Height", "48"},
                         {"BitDepth", "8"},
                         {"ColorType", "YUV"},
                         {"ChromaSubsampling", "4:2:0"},
                         {"Alpha", "No"},
                         {"MatrixCoefficients", "BT.601"},
                         {"ColorRange", "Full"}};
  const auto general = [](const FieldMap& format) { return With(kXmpGeneral, format); };
  // photo-tags-exif.jpg's EXIF over its XMP and IPTC.
  const FieldMap exifGeneral = {{"Format", "JPEG"},
                                {"EncodedDate", "2020-01-02 03:04:05"},
                                {"Location", "-10.500000-020.250000/"},
                                {"RecordingDevice", "Exifcam E2"}};
  const FieldMap exifOverXmp = {{"CameraMake", "Exifcam"},
                                {"CameraModel", "Exifcam E2"},
                                {"DateTaken", "2020-01-02 03:04:05"},
                                {"GPSLatitude", "-10.5"},
                                {"GPSLongitude", "-20.25"},
                                {"Location", "-10.500000-020.250000/"},
                                {"ColorSpace", "Uncalibrated"},
                                {"Title", "Xmp title"},
                                {"Author", "Exif Artist"},
                                {"Copyright", "(c) Exif"},
                                {"City", "Z\xC3\xBCrich"},
                                {"Country", "Schweiz"}};
  const GoldenFile files[] = {
      {"images/photo-tags.jpg",
       {{Kind::General, general({{"Format", "JPEG"}})},
        {Kind::Image, With(With(jpeg, kXmpImage), kIptcPlace)}}},
      // EXIF (IFD0 Artist, Copyright, Make, Model; DateTimeOriginal 2020:01:02 03:04:05;
      // GPSLatitude 10.5 S, GPSLongitude 20.25 W) over XMP's creator, rights, camera, time and
      // place; XMP's title over IPTC's ObjectName; IPTC's City and Country (ISO 8859-1) alone.
      {"images/photo-tags-exif.jpg",
       {{Kind::General, exifGeneral}, {Kind::Image, With(jpeg, exifOverXmp)}}},
      // iTXt XMP, and IPTC as zTXt "Raw profile type iptc" (Photoshop resources).
      {"images/photo-tags.png",
       {{Kind::General, general({{"Format", "PNG"}})},
        {Kind::Image, With(With(png, kXmpImage), kIptcPlace)}}},
      // A deflated iTXt: XMP-dc:Title, XMP-xmp:CreateDate 2022:12:31 23:59 (no seconds, no zone).
      {"images/photo-tags-zxmp.png",
       {{Kind::General, {{"Format", "PNG"}, {"EncodedDate", "2022-12-31 23:59:00"}}},
        {Kind::Image,
         With(png, {{"Title", "Compressed title"}, {"DateTaken", "2022-12-31 23:59:00"}})}}},
      {"images/photo-tags.tif",
       {{Kind::General, general({{"Format", "TIFF"}})},
        {Kind::Image, With(With(tiff, kXmpImage), kIptcPlace)}}},
      {"images/photo-tags.webp",
       {{Kind::General, general({{"Format", "WebP"}})}, {Kind::Image, With(webp, kXmpImage)}}},
      {"images/photo-tags.psd",
       {{Kind::General, general({{"Format", "PSD"}})},
        {Kind::Image, With(With(psd, kXmpImage), kIptcPlace)}}},
      {"images/photo-tags.jp2",
       {{Kind::General,
         general({{"Format", "JPEG 2000"}, {"FormatProfile", "JP2"}, {"CodecID", "jp2 "}})},
        {Kind::Image, With(With(jp2, kXmpImage), kIptcPlace)}}},
      {"images/photo-tags.heic",
       {{Kind::General,
         general(
             {{"Format", "HEIF"}, {"CodecID", "heic"}, {"CompatibleBrands", "mif1/heic/miaf"}})},
        {Kind::Image, With(heic, kXmpImage)}}},
      // make-exif-shooting.sh's copies. XMP alone: exif:'s settings (exiftool: Program AE,
      // Center-weighted average, Flash; -n ExposureCompensation -0.333333333333333,
      // SubjectDistance 3.5), aux:'s serial number, lens and range, exifEX:'s lens serial.
      {"images/exif-shot-xmp.jpg",
       {{Kind::General, general({{"Format", "JPEG"}})},
        {Kind::Image,
         With(With(With(jpeg, kXmpImage), kIptcPlace), {{"ExposureProgram", "Normal program"},
                                                        {"ExposureBias", "-0.3"},
                                                        {"MeteringMode", "Center weighted average"},
                                                        {"LightSource", "Flash"},
                                                        {"SubjectDistance", "3.5"},
                                                        {"SerialNumber", "AUX-123"},
                                                        {"LensModel", "Fixture 24-70"},
                                                        {"LensInfo", "24-70mm f/2.8"},
                                                        {"LensSerialNumber", "XL-9"}})}}},
      // EXIF's exposure program (Shutter speed priority AE) and lens over XMP's; exifEX's serial
      // number over aux's, and its prime lens range (exifEX 35/1 35/1 2/1 2/1).
      {"images/exif-shot-xmp-exif.jpg",
       {{Kind::General, exifGeneral},
        {Kind::Image, With(With(jpeg, exifOverXmp), {{"ExposureProgram", "Shutter priority"},
                                                     {"LensModel", "Exif lens"},
                                                     {"SerialNumber", "EX-1"},
                                                     {"LensInfo", "35mm f/2"}})}}},
      // HEIF's Exif item, as exiftool makes one (-n: XResolution 72, ResolutionUnit 2,
      // ColorSpace 65535; Portrait, Average, Fluorescent, Portrait, +0.3; LensInfo 24 105 4 4).
      {"images/exif-shot.heic",
       {{Kind::General,
         {{"Format", "HEIF"},
          {"CodecID", "heic"},
          {"CompatibleBrands", "mif1/heic/miaf"},
          {"RecordingDevice", "FixtureMake Fixture Model"}}},
        {Kind::Image, With(heic, {{"CameraMake", "FixtureMake"},
                                  {"CameraModel", "Fixture Model"},
                                  {"ColorSpace", "Uncalibrated"},
                                  {"ResolutionX", "72"},
                                  {"ResolutionY", "72"},
                                  {"ExposureProgram", "Portrait mode"},
                                  {"MeteringMode", "Average"},
                                  {"LightSource", "Fluorescent"},
                                  {"SceneCaptureType", "Portrait"},
                                  {"ExposureBias", "+0.3"},
                                  {"LensMake", "FixtureLens"},
                                  {"LensInfo", "24-105mm f/4"}})}}},
  };
  for (const GoldenFile& file : files) {
    SCOPED_TRACE(file.fixture);
    ExpectGolden(file);
  }
}

}  // namespace
}  // namespace vxa::test
