// The names of every field the library can fill, section by section, with a short description:
// the one place they are written. The catalogue is made from these tables (through the kinds'
// table, StreamKinds.h), and a field name given to a stream is checked against its kind's table
// when the code is compiled (MediaReport.h).
#pragma once

#include <string_view>

namespace vxa {

// Pairs a field's name with its one-line description; both are views of string literals, so the
// tables below need no allocation. Fields in Catalogue.cpp copies each pair into an owned
// FieldInfo. An entry's place in its table is its place in the section's field list and in the
// catalogue text. Inserting or reordering entries moves every later field of that section, while
// appending keeps earlier positions. Each description is printed after " : " on its own CRLF-ended
// line, so a line break inside one would split that line.
struct CatalogueEntry {
  std::string_view name;
  std::string_view description;
};

// Chapter entries are listed as Entry01Start, Entry01Title, ... up to this many, after
// EntryCount.
inline constexpr int kMaxListedEntries = 32;

// The General section, one per opened file. Count comes first, as in every table below, then the
// number of streams of each other kind, with ChaptersCount and MenuCount standing for the Chapters
// and Menu sections. The descriptions fix the units: FileSize in bytes, Duration in milliseconds,
// OverallBitRate in bit/s. IsTruncated is either "Yes" or left out, never "No". EncodedDate and
// TaggedDate carry a " UTC" suffix, except a photo's time that gives no offset from UTC.
inline constexpr CatalogueEntry kGeneralFields[] = {
    {"Count", "Number of general streams (1 for a file that could be opened)"},
    {"StreamCount", "Number of streams of all other kinds"},
    {"VideoCount", "Number of video streams"},
    {"AudioCount", "Number of audio streams"},
    {"TextCount", "Number of text streams"},
    {"ChaptersCount", "Number of chapter lists"},
    {"ImageCount", "Number of images"},
    {"MenuCount", "Number of menus"},
    {"CompleteName", "Full path of the file"},
    {"FolderName", "Folder holding the file"},
    {"FileName", "File name without folder and extension"},
    {"FileExtension", "File name extension"},
    {"FileSize", "File size in bytes"},
    {"Format", "Format of the file"},
    {"FormatVersion", "Version of the format"},
    {"FormatProfile", "Variant of the format"},
    {"CodecID", "Format identifier as stored (brand, doc type)"},
    {"CompatibleBrands", "Brands the file declares it conforms to"},
    {"Duration", "Play time in ms"},
    {"OverallBitRate", "Bit rate of the whole file in bit/s"},
    {"IsTruncated",
     "\"Yes\" when the file is cut short of the length its headers declare (absent otherwise); "
     "the duration is the declared one"},
    {"Title", "Title tag"},
    {"Performer", "Artist or performer tag"},
    {"Album", "Album tag"},
    {"Track", "Track number tag"},
    {"RecordedDate", "Date tag"},
    {"Encoder", "Application or library that wrote the file"},
    {"Comment", "Comment tag"},
    {"Genre", "Genre tag"},
    {"Copyright", "Copyright tag"},
    {"EncodedDate",
     "When the file was made, as UTC (\"2024-05-06 07:08:09 UTC\"); a photo's time taken "
     "without \" UTC\" when it gives no offset from UTC"},
    {"TaggedDate",
     "When the file was last modified, as UTC; a photo's without \" UTC\" when it gives no "
     "offset from UTC"},
    {"Location", "Where it was recorded, as ISO 6709 (\"+48.8584+002.2945/\")"},
    {"RecordingDevice", "Make and model of the recording device or camera"},
    {"WritingApplication", "Application that wrote the file"},
    {"WritingLibrary", "Library that wrote the file (the muxer)"},
    {"OtherStreams", "Streams of a kind this library does not list: their ID and codec identifier"},
    {"TimeCodeFirstFrame",
     "Time code of the first frame, HH:MM:SS:FF (HH:MM:SS;FF for drop frame)"},
};

// Fields of each video stream. DisplayWidth and DisplayHeight are kept apart from Width and
// Height, and ScanOrder names which field of an interlaced picture is shown first.
// ChromaSubsampling uses the J:a:b notation of its examples, such as 4:2:0. ColorPrimaries,
// TransferCharacteristics, MatrixCoefficients and ColorRange appear again in kImageFields under
// the same names. Rotation is in degrees clockwise, with "(mirrored)" added when the picture is
// first mirrored left to right.
inline constexpr CatalogueEntry kVideoFields[] = {
    {"Count", "Number of video streams"},
    {"ID", "Stream or track identifier"},
    {"Format", "Format of the video"},
    {"CodecID", "Codec identifier as stored"},
    {"FormatProfile", "Profile and level"},
    {"Width", "Width in pixels"},
    {"Height", "Height in pixels"},
    {"DisplayWidth", "Display width"},
    {"DisplayHeight", "Display height"},
    {"DisplayAspectRatio", "Display aspect ratio"},
    {"FrameRate", "Frames per second"},
    {"FrameCount", "Number of frames"},
    {"Duration", "Play time in ms"},
    {"BitRate", "Bit rate in bit/s"},
    {"BitDepth", "Bits per sample"},
    {"Language", "Language"},
    {"Title", "Name of the track"},
    {"Default", "Default track: Yes or No"},
    {"Forced", "Forced track: Yes or No"},
    {"FrameRateMode", "Constant or Variable frame rate"},
    {"ScanType", "Progressive, Interlaced or MBAFF"},
    {"ScanOrder", "Field shown first of an interlaced picture: TFF (top) or BFF (bottom)"},
    {"ChromaSubsampling", "Chroma subsampling (4:2:0, 4:2:2, 4:4:4)"},
    {"ColorPrimaries", "Colour primaries"},
    {"TransferCharacteristics", "Transfer characteristics"},
    {"MatrixCoefficients", "Matrix coefficients"},
    {"ColorRange", "Limited or Full range of sample values"},
    {"HDRFormat", "HDR format, mastering display primaries and luminance"},
    {"MaxCLL", "Maximum content light level in cd/m2"},
    {"MaxFALL", "Maximum frame-average light level in cd/m2"},
    {"Rotation",
     "Degrees clockwise the picture is turned for display, \"(mirrored)\" "
     "when it is first mirrored left to right"},
};

// Fields of each audio stream; ReportWaveFormat fills Format, CodecID, FormatSettings or
// FormatProfile, Channels, ChannelLayout, SamplingRate, BitDepth and BitRate. There,
// FormatSettings gets either a sample layout such as "Little / Signed" or a codec variant, never
// both, and MPEG audio's layer goes to FormatProfile. SamplingCount counts samples per channel: 2
// s of stereo at 44100 Hz is 88200, not 176400. TrackCount, PatternCount, InstrumentCount and
// SampleCount describe MIDI files and tracker modules.
inline constexpr CatalogueEntry kAudioFields[] = {
    {"Count", "Number of audio streams"},
    {"ID", "Stream or track identifier"},
    {"Format", "Format of the audio"},
    {"CodecID", "Codec identifier as stored"},
    {"FormatVersion", "Version of the format"},
    {"FormatProfile", "Profile or layer"},
    {"FormatSettings", "Sample layout (byte order, sign, float) or codec variant"},
    {"Channels", "Number of channels"},
    {"ChannelMode", "Channel mode"},
    {"ChannelLayout", "Speaker positions of the channels"},
    {"SamplingRate", "Samples per second"},
    {"BitDepth", "Bits per sample"},
    {"BitRate", "Bit rate in bit/s"},
    {"BitRateMode", "Constant or variable bit rate"},
    {"MuxingMode", "How the audio is packed in the container (ADTS, LATM)"},
    {"TimeReference", "Time of day of the first sample, HH:MM:SS.mmm (broadcast wave)"},
    {"Duration", "Play time in ms"},
    {"SamplingCount", "Number of samples per channel"},
    {"TrackCount", "Number of tracks of a MIDI file"},
    {"PatternCount", "Number of patterns of a tracker module"},
    {"InstrumentCount", "Number of instruments of a tracker module"},
    {"SampleCount", "Number of sampled sounds of a tracker module"},
    {"ReplayGain", "Track gain in dB that plays the track at the reference loudness"},
    {"AlbumReplayGain", "Album gain in dB that plays the album at the reference loudness"},
    {"Language", "Language"},
    {"Title", "Name of the track"},
    {"Default", "Default track: Yes or No"},
    {"Forced", "Forced track: Yes or No"},
};

// Fields of each text (subtitle) stream: the identity, timing and track flags it shares with the
// video and audio tables (ID, Format, CodecID, Duration in milliseconds, Language, Title, and
// Default and Forced as Yes or No). Adding a name here makes it valid for text streams and adds a
// line to the Text part of the catalogue text.
inline constexpr CatalogueEntry kTextFields[] = {
    {"Count", "Number of text streams"},   {"ID", "Stream or track identifier"},
    {"Format", "Format of the subtitles"}, {"CodecID", "Codec identifier as stored"},
    {"Duration", "Play time in ms"},       {"Language", "Language"},
    {"Title", "Name of the track"},        {"Default", "Default track: Yes or No"},
    {"Forced", "Forced track: Yes or No"},
};

// Fields of each image, the longest table. The picture's own structure comes first, then camera,
// lens and exposure data, then colour, resolution, descriptive tags and position. Many
// descriptions fix the printed form: ExposureTime as a decimal (1/250 s is 0.004), ExposureBias
// signed to one decimal, GPSLatitude negative south, GPSLongitude negative west. ExposureProgram,
// MeteringMode, LightSource, WhiteBalance, SceneCaptureType, Contrast, Saturation and Sharpness
// print a value outside their listed names as its number.
inline constexpr CatalogueEntry kImageFields[] = {
    {"Count", "Number of images"},
    {"Format", "Format of the image"},
    {"FormatProfile", "Variant of the format (JPEG: Baseline, Extended, Progressive, Lossless)"},
    {"Width", "Width in pixels"},
    {"Height", "Height in pixels"},
    {"BitDepth", "Bits per sample"},
    {"ColorType", "Colour model"},
    {"Components", "Number of colour components"},
    {"Compression", "Compression method"},
    {"CompressionMode", "Lossy or Lossless"},
    {"Interlacement", "Interlaced or progressive storage"},
    {"ChromaSubsampling", "Chroma subsampling"},
    {"Alpha", "Has an alpha channel: Yes or No"},
    {"Animated", "Animated: Yes or No"},
    {"FrameCount", "Number of frames"},
    {"MaxValue", "Largest sample value the file allows (PNM, PAM)"},
    {"TupleType", "Kind of samples as a PAM file names them (RGB_ALPHA, GRAYSCALE, ...)"},
    {"LayerCount", "Number of layers (PSD, XCF)"},
    {"ProgressionOrder", "Order of the coded data (JPEG 2000: LRCP, RLCP, RPCL, PCRL, CPRL)"},
    {"DecompositionLevels", "Levels of wavelet decomposition (JPEG 2000, PGF)"},
    {"ViewBox", "The drawing's coordinates shown: min-x, min-y, width, height (SVG)"},
    {"CameraMake", "Maker of the camera or phone"},
    {"CameraModel", "Model of the camera or phone"},
    {"SerialNumber", "Serial number of the camera body"},
    {"ShutterCount", "Number of pictures the camera's shutter has taken"},
    {"Firmware", "Version of the camera's firmware"},
    {"LensMake", "Maker of the lens"},
    {"LensModel", "Model of the lens"},
    {"LensInfo",
     "Focal lengths and smallest f-numbers of the lens: 18-55mm f/3.5-5.6, a prime 50mm f/1.8; "
     "a part the file leaves unknown is left out"},
    {"LensSerialNumber", "Serial number of the lens"},
    {"Software", "Software that made or last edited the image"},
    {"DateTaken",
     "When the picture was taken: YYYY-MM-DD HH:MM:SS, then the offset from UTC (+HH:MM) "
     "when the file gives it; PNG: its Creation Time text as written"},
    {"Orientation",
     "How the stored picture is turned for viewing: Horizontal (normal), Rotate 90 CW, "
     "Rotate 180, Rotate 270 CW, Mirror horizontal, ..."},
    {"ExposureTime", "Exposure time in seconds, as a decimal (0.004 for 1/250 s)"},
    {"FNumber", "Aperture as an f-number (2.8)"},
    {"ISO", "ISO speed"},
    {"FocalLength", "Focal length in mm"},
    {"FocalLength35mm", "Focal length in mm on a 35 mm film camera"},
    {"Flash", "Flash mode and whether it fired (No Flash, Off, Did not fire, Auto, Fired, ...)"},
    {"ExposureProgram",
     "Exposure program: Manual, Normal program, Aperture priority, Shutter priority, Creative "
     "program, Action program, Portrait mode, Landscape mode; a value outside these as its number"},
    {"ExposureBias", "Exposure compensation in EV, signed, to one decimal (-0.7, +1, 0)"},
    {"MeteringMode",
     "Metering mode: Average, Center weighted average, Spot, Multi-spot, Pattern, Partial, "
     "Other; a value outside these as its number"},
    {"LightSource",
     "Light source the white balance was set for: Daylight, Fluorescent, Tungsten (incandescent "
     "light), Flash, Fine weather, D65, ...; a value outside these as its number"},
    {"WhiteBalance", "White balance: Auto or Manual; a value outside these as its number"},
    {"SceneCaptureType",
     "Kind of scene shot: Standard, Landscape, Portrait, Night scene; a value outside these as "
     "its number"},
    {"DigitalZoomRatio", "Digital zoom ratio as a decimal (1.5); absent when none was used"},
    {"SubjectDistance", "Distance to the subject in metres (1.25), or Infinity"},
    {"Contrast",
     "Contrast processing applied: Normal, Soft, Hard; a value outside these as its number"},
    {"Saturation",
     "Saturation processing applied: Normal, Low saturation, High saturation; a value outside "
     "these as its number"},
    {"Sharpness",
     "Sharpness processing applied: Normal, Soft, Hard; a value outside these as its number"},
    {"ImageUniqueID", "Identifier the camera gave the picture (32 hexadecimal digits)"},
    {"GPSLatitude", "Latitude in decimal degrees, negative south of the equator"},
    {"GPSLongitude", "Longitude in decimal degrees, negative west of Greenwich"},
    {"GPSAltitude", "Altitude in metres, negative below sea level"},
    {"Location", "Position as ISO 6709 text: +DD.DDDDDD+DDD.DDDDDD, the altitude in metres, /"},
    {"ColorSpace",
     "Colour space: the embedded ICC profile's description, else the coded colour "
     "description's (HEIF: sRGB, Display P3, BT.2100 PQ, ...), else EXIF's (sRGB, Adobe "
     "RGB, Uncalibrated)"},
    {"ColorPrimaries", "Colour primaries of the coded picture (HEIF, AVIF)"},
    {"TransferCharacteristics", "Transfer characteristics of the coded picture"},
    {"MatrixCoefficients", "Matrix coefficients of the coded picture"},
    {"ColorRange", "Limited or Full range of the coded sample values"},
    {"ICCProfile",
     "Description of the embedded ICC profile (PNG: the profile's name when it gives none)"},
    {"ResolutionX", "Horizontal resolution in dots per inch"},
    {"ResolutionY", "Vertical resolution in dots per inch"},
    {"Title", "Title of the image"},
    {"Author", "Author or artist"},
    {"Description", "Description of the image"},
    {"Copyright", "Copyright notice"},
    {"Keywords", "Keywords or subjects, several joined with \" / \" (XMP dc:subject, IPTC)"},
    {"City", "City shown or where the picture was taken (XMP, IPTC)"},
    {"Country", "Country shown or where the picture was taken (XMP, IPTC)"},
    {"Rating", "Rating the picture was given, -1 (rejected) to 5 stars (XMP)"},
};

// Menus are the programs of a transport stream; chapter lists are the Chapters section.
inline constexpr CatalogueEntry kMenuFields[] = {
    {"Count", "Number of menus"},
    {"ID", "Menu identifier (program map PID)"},
    {"Format", "Format of the menu"},
    {"ProgramNumber", "Program number"},
    {"StreamList", "Identifiers of the streams the program holds"},
    {"ServiceName", "Name of the service (broadcast channel)"},
    {"ServiceProvider", "Provider of the service"},
};

// The Chapters section's own fields; its numbered entries follow them.
inline constexpr CatalogueEntry kChaptersFields[] = {
    {"Count", "Number of chapter lists"},
};

}  // namespace vxa
