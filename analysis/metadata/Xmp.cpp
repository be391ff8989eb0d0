#include "metadata/Xmp.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/TextCodec.h"
#include "metadata/AudioTags.h"
#include "metadata/ExifValues.h"
#include "metadata/ImageMetadata.h"

namespace vxa {

namespace {

// x:xmpmeta, rdf:RDF, rdf:Description, a property, its array, an item and a structure in it are
// seven levels; deeper elements are walked over unread.
constexpr std::size_t kMaxDepth = 32;
// Descriptions carry some dozens of properties as attributes; those past this are not read.
constexpr std::size_t kMaxAttributes = 128;
// Namespaces in scope at once; declarations past this are not bound (their properties are not
// matched), so that each lookup stays short.
constexpr std::size_t kMaxBindings = 64;
// A value is a line or a paragraph; longer text is cut (at a character's start).
constexpr std::size_t kMaxValueBytes = 4096;
// What is gathered of a value before the cut: room for the character the cut falls in.
constexpr std::size_t kMaxGatheredBytes = kMaxValueBytes + 4;
// Items of one array joined (keyword lists).
constexpr std::size_t kMaxItems = 256;

constexpr std::string_view kRdf = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
constexpr std::string_view kXml = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view kDc = "http://purl.org/dc/elements/1.1/";
constexpr std::string_view kXmpBasic = "http://ns.adobe.com/xap/1.0/";
constexpr std::string_view kPhotoshop = "http://ns.adobe.com/photoshop/1.0/";
constexpr std::string_view kExif = "http://ns.adobe.com/exif/1.0/";
constexpr std::string_view kTiff = "http://ns.adobe.com/tiff/1.0/";
constexpr std::string_view kExifEx = "http://cipa.jp/exif/1.0/";
constexpr std::string_view kAux = "http://ns.adobe.com/exif/1.0/aux/";

enum Property : std::size_t {
  kTitle,
  kCreator,
  kRights,
  kDescription,
  kSubject,
  kRating,
  kCreateDate,
  kDateCreated,
  kDateTimeOriginal,
  kGpsLatitude,
  kGpsLongitude,
  kGpsAltitude,
  kGpsAltitudeRef,
  kMake,
  kModel,
  kCity,
  kCountry,
  kExposureProgram,
  kExposureBias,
  kMeteringMode,
  kLightSource,
  kWhiteBalance,
  kSceneCaptureType,
  kDigitalZoomRatio,
  kSubjectDistance,
  kContrast,
  kSaturation,
  kSharpness,
  kImageUniqueId,
  kLensMake,
  kLensModel,
  kAuxLens,
  kExifExLensInfo,
  kAuxLensInfo,
  kBodySerialNumber,
  kAuxSerialNumber,
  kLensSerialNumber,
  kAuxLensSerialNumber,
  kPropertyCount,
  kUnknown = kPropertyCount,
};

struct PropertyName {
  std::string_view uri;
  std::string_view local;
  Property property;
};
constexpr PropertyName kProperties[] = {
    {kDc, "title", kTitle},
    {kDc, "creator", kCreator},
    {kDc, "rights", kRights},
    {kDc, "description", kDescription},
    {kDc, "subject", kSubject},
    {kXmpBasic, "Rating", kRating},
    {kXmpBasic, "CreateDate", kCreateDate},
    {kPhotoshop, "DateCreated", kDateCreated},
    {kExif, "DateTimeOriginal", kDateTimeOriginal},
    {kExif, "GPSLatitude", kGpsLatitude},
    {kExif, "GPSLongitude", kGpsLongitude},
    {kExif, "GPSAltitude", kGpsAltitude},
    {kExif, "GPSAltitudeRef", kGpsAltitudeRef},
    {kTiff, "Make", kMake},
    {kTiff, "Model", kModel},
    {kPhotoshop, "City", kCity},
    {kPhotoshop, "Country", kCountry},
    {kExif, "ExposureProgram", kExposureProgram},
    {kExif, "ExposureBiasValue", kExposureBias},
    {kExif, "MeteringMode", kMeteringMode},
    {kExif, "LightSource", kLightSource},
    {kExif, "WhiteBalance", kWhiteBalance},
    {kExif, "SceneCaptureType", kSceneCaptureType},
    {kExif, "DigitalZoomRatio", kDigitalZoomRatio},
    {kExif, "SubjectDistance", kSubjectDistance},
    {kExif, "Contrast", kContrast},
    {kExif, "Saturation", kSaturation},
    {kExif, "Sharpness", kSharpness},
    {kExif, "ImageUniqueID", kImageUniqueId},
    {kExifEx, "LensMake", kLensMake},
    {kExifEx, "LensModel", kLensModel},
    {kAux, "Lens", kAuxLens},
    // exifEX's property for EXIF's lens range, tag 0xA432 (\x53 is "S").
    {kExifEx, "Lens\x53pecification", kExifExLensInfo},
    {kAux, "LensInfo", kAuxLensInfo},
    {kExifEx, "BodySerialNumber", kBodySerialNumber},
    {kAux, "SerialNumber", kAuxSerialNumber},
    {kExifEx, "LensSerialNumber", kLensSerialNumber},
    {kAux, "LensSerialNumber", kAuxLensSerialNumber},
};

Property Lookup(std::string_view uri, std::string_view local) {
  for (const PropertyName& name : kProperties)
    if (name.uri == uri && name.local == local) return name.property;
  return kUnknown;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

void AppendUtf8(std::string& out, unsigned long code) {
  if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | code >> 6);
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | code >> 12);
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | code >> 18);
    out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// The reference that starts `text` ("&amp;", "&#233;", "&#xE9;") appended, and its length; 0
// when it is not one of those (the '&' then stands as it is).
std::size_t AppendReference(std::string_view text, std::string& out) {
  const std::size_t end = text.substr(0, 12).find(';');
  if (end == std::string_view::npos) return 0;
  const std::string_view name = text.substr(1, end - 1);
  static constexpr std::pair<std::string_view, char> kNamed[] = {
      {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
  for (const auto& [entity, character] : kNamed)
    if (name == entity) {
      out += character;
      return end + 1;
    }
  if (name.size() < 2 || name[0] != '#') return 0;
  const bool hex = name[1] == 'x';
  const std::string_view digits = name.substr(hex ? 2 : 1);
  if (digits.empty()) return 0;
  unsigned long code = 0;
  for (const char c : digits) {
    const int digit = c >= '0' && c <= '9'          ? c - '0'
                      : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                    : -1;
    if (digit < 0) return 0;
    code = code * (hex ? 16 : 10) + static_cast<unsigned long>(digit);
  }
  AppendUtf8(out, code);
  return end + 1;
}

// Character data with its references decoded, appended up to kMaxGatheredBytes in all.
void AppendDecoded(std::string_view text, std::string& out) {
  std::size_t i = 0;
  while (i < text.size() && out.size() < kMaxGatheredBytes) {
    const std::size_t amp = text.find('&', i);
    const std::size_t plain = std::min(amp, text.size()) - i;
    out.append(text.substr(i, std::min(plain, kMaxGatheredBytes - out.size())));
    if (amp == std::string_view::npos) break;
    const std::size_t used = AppendReference(text.substr(amp), out);
    if (used == 0) out += '&';
    i = amp + std::max<std::size_t>(used, 1);
  }
}

// A value cut to kMaxValueBytes, before the character the cut falls in.
std::string Cut(std::string value) {
  if (value.size() <= kMaxValueBytes) return value;
  std::size_t size = kMaxValueBytes;
  while (size > 0 && (static_cast<unsigned char>(value[size]) & 0xC0) == 0x80) --size;
  value.resize(size);
  return value;
}

struct Attribute {
  std::string_view prefix, local;
  std::string value;
};

// What an element is to the RDF reading.
enum class Role {
  Other,        // outside the RDF (x:xmpmeta), or rdf:RDF itself
  Description,  // a top-level rdf:Description: its children and attributes are properties
  Property,
  Array,   // rdf:Alt, rdf:Seq or rdf:Bag as a property's value
  Item,    // rdf:li of such an array
  Inside,  // anything below: structures, qualifiers, unknown markup
};

struct Frame {
  Role role = Role::Other;
};

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  // Reads to the end of the packet or to the first thing that is not read further.
  void Run() {
    std::size_t pos = 0;
    while (pos < text_.size()) {
      const std::size_t open = text_.find('<', pos);
      Characters(text_.substr(pos, open == std::string_view::npos ? open : open - pos));
      if (open == std::string_view::npos) return;
      const std::string_view rest = text_.substr(open);
      std::size_t next = std::string_view::npos;
      if (rest.starts_with("<!--")) {
        next = Past(open + 4, "-->");
      } else if (rest.starts_with("<![CDATA[")) {
        const std::size_t end = text_.find("]]>", open + 9);
        if (end == std::string_view::npos) return;
        CharactersRaw(text_.substr(open + 9, end - open - 9));
        next = end + 3;
      } else if (rest.starts_with("<!")) {
        return;  // DOCTYPE, ENTITY: no definitions are read, and nothing after them
      } else if (rest.starts_with("<?")) {
        next = Past(open + 2, "?>");
      } else if (rest.starts_with("</")) {
        next = Past(open + 2, ">");
        if (next != std::string_view::npos) End();
      } else {
        next = StartTag(open + 1);
      }
      if (next == std::string_view::npos) return;  // cut inside markup
      pos = next;
    }
  }

  const std::array<std::string, kPropertyCount>& Values() const { return values_; }

 private:
  std::size_t Past(std::size_t from, std::string_view end) const {
    const std::size_t found = text_.find(end, from);
    return found == std::string_view::npos ? found : found + end.size();
  }

  bool Capturing() const {
    return !stack_.empty() && overflow_ == 0 && property_ != kUnknown &&
           ((stack_.back().role == Role::Property && !hasArray_) ||
            stack_.back().role == Role::Item);
  }

  void Characters(std::string_view text) {
    if (Capturing()) AppendDecoded(text, captured_);
  }
  void CharactersRaw(std::string_view text) {
    if (Capturing())
      captured_.append(
          text.substr(0, kMaxGatheredBytes - std::min(kMaxGatheredBytes, captured_.size())));
  }

  static bool IsNameEnd(char c) { return IsSpace(c) || c == '>' || c == '/' || c == '='; }

  // The name at `pos`, split at its colon; its end in `pos`.
  std::pair<std::string_view, std::string_view> Name(std::size_t& pos) const {
    const std::size_t start = pos;
    while (pos < text_.size() && !IsNameEnd(text_[pos])) ++pos;
    const std::string_view name = text_.substr(start, pos - start);
    const std::size_t colon = name.find(':');
    if (colon == std::string_view::npos) return {{}, name};
    return {name.substr(0, colon), name.substr(colon + 1)};
  }

  void SkipSpace(std::size_t& pos) const {
    while (pos < text_.size() && IsSpace(text_[pos])) ++pos;
  }

  // A start tag from its name on; the position after it, or npos when it is cut or malformed.
  std::size_t StartTag(std::size_t pos) {
    const auto [prefix, local] = Name(pos);
    if (local.empty()) return std::string_view::npos;
    attributes_.clear();
    bool empty = false;
    while (true) {
      SkipSpace(pos);
      if (pos >= text_.size()) return std::string_view::npos;
      if (text_[pos] == '>') {
        ++pos;
        break;
      }
      if (text_[pos] == '/') {
        if (pos + 1 >= text_.size() || text_[pos + 1] != '>') return std::string_view::npos;
        empty = true;
        pos += 2;
        break;
      }
      const auto [attributePrefix, attributeLocal] = Name(pos);
      SkipSpace(pos);
      if (attributeLocal.empty() || pos >= text_.size() || text_[pos] != '=')
        return std::string_view::npos;
      ++pos;
      SkipSpace(pos);
      if (pos >= text_.size() || (text_[pos] != '"' && text_[pos] != '\''))
        return std::string_view::npos;
      const std::size_t close = text_.find(text_[pos], pos + 1);
      if (close == std::string_view::npos) return std::string_view::npos;
      if (attributes_.size() < kMaxAttributes) {
        Attribute attribute{attributePrefix, attributeLocal, {}};
        AppendDecoded(text_.substr(pos + 1, close - pos - 1), attribute.value);
        attributes_.push_back(std::move(attribute));
      }
      pos = close + 1;
    }
    Start(prefix, local);
    if (empty) End();
    return pos;
  }

  std::string_view Resolve(std::string_view prefix) const {
    if (prefix == "xml") return kXml;
    for (auto binding = bindings_.rbegin(); binding != bindings_.rend(); ++binding)
      if (binding->prefix == prefix) return binding->uri;
    return {};
  }

  void Start(std::string_view prefix, std::string_view local) {
    if (overflow_ > 0 || stack_.size() >= kMaxDepth) {
      ++overflow_;
      return;
    }
    for (const Attribute& attribute : attributes_) {
      const bool declares =
          attribute.prefix == "xmlns" || (attribute.prefix.empty() && attribute.local == "xmlns");
      if (declares && bindings_.size() < kMaxBindings)
        bindings_.push_back({attribute.prefix.empty() ? std::string_view() : attribute.local,
                             attribute.value, stack_.size()});
    }
    const std::string_view uri = Resolve(prefix);
    const bool rdf = uri == kRdf;
    const Role parent = stack_.empty() ? Role::Other : stack_.back().role;
    Frame frame;
    switch (parent) {
      case Role::Other:
        if (rdf && local == "Description") {
          frame.role = Role::Description;
          DescriptionAttributes();
        }
        break;
      case Role::Description:
        frame.role = Role::Property;
        BeginProperty(Lookup(uri, local));
        break;
      case Role::Property:
        if (rdf && (local == "Alt" || local == "Seq" || local == "Bag") && !hasArray_) {
          frame.role = Role::Array;
          hasArray_ = true;
          alternative_ = local == "Alt";
        } else {
          frame.role = Role::Inside;  // a structure or a qualified value: not read
          property_ = kUnknown;
        }
        break;
      case Role::Array:
        frame.role = rdf && local == "li" ? Role::Item : Role::Inside;
        captured_.clear();
        itemLanguage_.clear();
        for (const Attribute& attribute : attributes_)
          if (attribute.prefix == "xml" && attribute.local == "lang")
            itemLanguage_ = attribute.value;
        break;
      case Role::Item:
      case Role::Inside:
        frame.role = Role::Inside;
        break;
    }
    stack_.push_back(frame);
  }

  void End() {
    if (overflow_ > 0) {
      --overflow_;
      return;
    }
    if (stack_.empty()) return;
    const Frame frame = stack_.back();
    stack_.pop_back();
    while (!bindings_.empty() && bindings_.back().depth >= stack_.size()) bindings_.pop_back();
    if (frame.role == Role::Item && property_ != kUnknown) EndItem();
    if (frame.role == Role::Property && property_ != kUnknown) {
      Store(property_, hasArray_ ? arrayValue_ : std::string(Trimmed(captured_)));
      property_ = kUnknown;
    }
  }

  // A top-level description's attributes are properties with simple values.
  void DescriptionAttributes() {
    for (const Attribute& attribute : attributes_) {
      if (attribute.prefix.empty() || attribute.prefix == "xmlns") continue;
      const Property property = Lookup(Resolve(attribute.prefix), attribute.local);
      if (property != kUnknown) Store(property, std::string(Trimmed(attribute.value)));
    }
  }

  void BeginProperty(Property property) {
    property_ = property;
    captured_.clear();
    arrayValue_.clear();
    hasArray_ = false;
    alternative_ = false;
    defaultChosen_ = false;
    items_ = 0;
    // A value given as a resource (a URI) is the property's text.
    for (const Attribute& attribute : attributes_)
      if (attribute.local == "resource" && Resolve(attribute.prefix) == kRdf)
        captured_ = attribute.value;
  }

  // An alternative's x-default item, else its first; a list's items joined.
  void EndItem() {
    const std::string item(Trimmed(captured_));
    captured_.clear();
    if (item.empty() || items_ >= kMaxItems) return;
    ++items_;
    if (alternative_) {
      if (defaultChosen_) return;
      const bool isDefault = itemLanguage_ == "x-default";
      if (isDefault || arrayValue_.empty()) arrayValue_ = item;
      defaultChosen_ = isDefault;
    } else if (property_ == kExifExLensInfo) {
      // Four numbers in their order, each kept (a prime lens repeats its focal length), joined
      // as aux:LensInfo joins them.
      if (!arrayValue_.empty()) arrayValue_ += ' ';
      arrayValue_ += item;
    } else if (arrayValue_.size() < kMaxValueBytes) {
      AppendTagValue(arrayValue_, item);
    }
  }

  // The first value of each property stands.
  void Store(Property property, std::string value) {
    if (values_[property].empty()) values_[property] = std::move(value);
  }

  struct Binding {
    std::string_view prefix;
    std::string uri;
    std::size_t depth;  // of the element that declares it
  };

  std::string_view text_;
  std::vector<Frame> stack_;
  std::size_t overflow_ = 0;  // elements open below kMaxDepth
  std::vector<Binding> bindings_;
  std::vector<Attribute> attributes_;  // of the start tag being read
  // The property being read, and its value so far.
  Property property_ = kUnknown;
  std::string captured_;
  bool hasArray_ = false, alternative_ = false, defaultChosen_ = false;
  std::string itemLanguage_, arrayValue_;
  std::size_t items_ = 0;
  std::array<std::string, kPropertyCount> values_;
};

// XMP dates: "YYYY", "YYYY-MM", "YYYY-MM-DD", then "THH:MM", ":SS", ".s" and a zone ("Z",
// "+HH:MM"). The time as "YYYY-MM-DD HH:MM:SS" and the zone as "+HH:MM".
void SetDate(const std::string& value, PhotoTags& tags) {
  if (value.size() < 4 ||
      !std::all_of(value.begin(), value.begin() + 4, [](char c) { return c >= '0' && c <= '9'; }))
    return;
  const std::string date = value.substr(0, std::min<std::size_t>(value.size(), 10));
  if (value.size() < 16 || value[10] != 'T') {
    tags.dateTaken = date;
    return;
  }
  std::string time = value.substr(11, 5);
  std::size_t pos = 16;
  if (value.size() >= 19 && value[16] == ':') {
    time += value.substr(16, 3);
    pos = 19;
  } else {
    time += ":00";
  }
  while (pos < value.size() && (value[pos] == '.' || (value[pos] >= '0' && value[pos] <= '9')))
    ++pos;
  const std::string zone = value.substr(std::min(pos, value.size()));
  tags.dateTaken = date + " " + time;
  if (zone == "Z")
    tags.dateOffset = "+00:00";
  else if (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && zone[3] == ':')
    tags.dateOffset = zone;
}

std::optional<double> Decimal(std::string_view text) {
  const std::string copy(text);
  char* end = nullptr;
  const double value = std::strtod(copy.c_str(), &end);
  if (copy.empty() || end != copy.c_str() + copy.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

// XMP's GPS coordinates: "DDD,MM.mmk" or "DDD,MM,SSk", k being N, S, E or W.
std::optional<double> Coordinate(const std::string& value) {
  if (value.size() < 2) return std::nullopt;
  const char reference = value.back();
  if (reference != 'N' && reference != 'S' && reference != 'E' && reference != 'W')
    return std::nullopt;
  std::string_view parts(value.data(), value.size() - 1);
  double degrees = 0, scale = 1;
  for (int part = 0; part < 3 && !parts.empty(); ++part) {
    const std::size_t comma = parts.find(',');
    const std::optional<double> number = Decimal(parts.substr(0, comma));
    if (!number) return std::nullopt;
    degrees += *number / scale;
    scale *= 60;
    parts = comma == std::string_view::npos ? std::string_view() : parts.substr(comma + 1);
  }
  if (!parts.empty()) return std::nullopt;
  return reference == 'S' || reference == 'W' ? -degrees : degrees;
}

// A rational "numerator/denominator", or a decimal.
std::optional<double> Rational(const std::string& value) {
  const std::size_t slash = value.find('/');
  if (slash == std::string::npos) return Decimal(value);
  const std::optional<double> numerator = Decimal(std::string_view(value).substr(0, slash));
  const std::optional<double> denominator = Decimal(std::string_view(value).substr(slash + 1));
  if (!numerator || !denominator || *denominator == 0) return std::nullopt;
  return *numerator / *denominator;
}

std::string Clean(const std::string& value) {
  const std::string cut = Cut(value);
  return CleanUtf8(Bytes(reinterpret_cast<const std::uint8_t*>(cut.data()), cut.size()));
}

// A number XMP gives as a rational or a decimal, in its field's wording; empty for none.
std::string Worded(const std::string& value, std::string (*word)(double)) {
  const std::optional<double> number = Rational(value);
  return number ? word(*number) : std::string();
}

// SubjectDistance: a rational as EXIF stores it (0xFFFFFFFF over anything is infinity), or
// metres as a decimal.
std::string SubjectDistance(const std::string& value) {
  const std::size_t slash = value.find('/');
  if (slash == std::string::npos) {
    const std::optional<double> metres = Decimal(value);
    return metres && *metres > 0 ? TrimmedDecimal(*metres, 3) : std::string();
  }
  const std::optional<double> numerator = Decimal(std::string_view(value).substr(0, slash));
  const std::optional<double> denominator = Decimal(std::string_view(value).substr(slash + 1));
  const auto isLong = [](const std::optional<double>& n) {
    return n && *n >= 0 && *n <= 0xFFFFFFFF && *n == std::floor(*n);
  };
  if (!isLong(numerator) || !isLong(denominator)) return {};
  return SubjectDistanceText(static_cast<std::uint32_t>(*numerator),
                             static_cast<std::uint32_t>(*denominator));
}

// A lens range as four rationals separated by spaces ("18/1 55/1 35/10 56/10").
std::string LensRangeWords(const std::string& value) {
  std::optional<double> parts[4];
  std::size_t count = 0, pos = 0;
  while (pos < value.size() && count < 4) {
    const std::size_t end = std::min(value.find(' ', pos), value.size());
    if (end > pos) parts[count++] = Rational(value.substr(pos, end - pos));
    pos = end + 1;
  }
  if (count != 4) return {};
  return LensRangeText({parts[0], parts[1], parts[2], parts[3]});
}

// The shooting settings, lens and serial numbers: CIPA's exifEX names before Adobe's aux ones.
ShootingFields Shooting(const std::array<std::string, kPropertyCount>& v) {
  ShootingFields s;
  s.exposureProgram = Worded(v[kExposureProgram], ExposureProgramName);
  s.exposureBias = Worded(v[kExposureBias], ExposureBiasText);
  s.meteringMode = Worded(v[kMeteringMode], MeteringModeName);
  s.lightSource = Worded(v[kLightSource], LightSourceName);
  s.whiteBalance = Worded(v[kWhiteBalance], WhiteBalanceName);
  s.sceneCaptureType = Worded(v[kSceneCaptureType], SceneCaptureTypeName);
  s.digitalZoomRatio = Worded(v[kDigitalZoomRatio], DigitalZoomRatioText);
  s.subjectDistance = SubjectDistance(v[kSubjectDistance]);
  s.contrast = Worded(v[kContrast], ContrastName);
  s.saturation = Worded(v[kSaturation], SaturationName);
  s.sharpness = Worded(v[kSharpness], SharpnessName);
  s.imageUniqueId = Clean(v[kImageUniqueId]);
  s.lensMake = Clean(v[kLensMake]);
  s.lensModel = Clean(v[kLensModel].empty() ? v[kAuxLens] : v[kLensModel]);
  s.lensInfo = LensRangeWords(v[kExifExLensInfo]);
  if (s.lensInfo.empty()) s.lensInfo = LensRangeWords(v[kAuxLensInfo]);
  s.serialNumber = Clean(v[kBodySerialNumber].empty() ? v[kAuxSerialNumber] : v[kBodySerialNumber]);
  s.lensSerialNumber =
      Clean(v[kLensSerialNumber].empty() ? v[kAuxLensSerialNumber] : v[kLensSerialNumber]);
  return s;
}

}  // namespace

PhotoTags ReadXmp(Bytes packet) {
  packet = packet.first(std::min(packet.size(), kMaxXmpPacketSize));
  Reader reader(std::string_view(reinterpret_cast<const char*>(packet.data()), packet.size()));
  reader.Run();
  const auto& v = reader.Values();
  PhotoTags tags;
  tags.title = Clean(v[kTitle]);
  tags.author = Clean(v[kCreator]);
  tags.copyright = Clean(v[kRights]);
  tags.description = Clean(v[kDescription]);
  tags.keywords = Clean(v[kSubject]);
  tags.city = Clean(v[kCity]);
  tags.country = Clean(v[kCountry]);
  tags.make = Clean(v[kMake]);
  tags.model = Clean(v[kModel]);
  if (const std::optional<double> rating = Decimal(v[kRating])) {
    tags.rating = TrimmedDecimal(*rating, 2);
  }
  for (const Property date : {kDateTimeOriginal, kDateCreated, kCreateDate}) {
    SetDate(v[date], tags);
    if (!tags.dateTaken.empty()) break;
  }
  tags.latitude = Coordinate(v[kGpsLatitude]);
  tags.longitude = Coordinate(v[kGpsLongitude]);
  tags.altitude = Rational(v[kGpsAltitude]);
  if (tags.altitude && v[kGpsAltitudeRef] == "1") tags.altitude = -*tags.altitude;
  tags.shooting = Shooting(v);
  return tags;
}

}  // namespace vxa
