#!/usr/bin/env python3
"""Depth of our reports against ffprobe and exiftool: of the facts beyond the key ones that the
peers give (photo shooting settings and equipment, audio and video stream details, the general
bit rate, duration, encoder and tags), which the companion shows, and whether our catalogue has
the field at all. It prints figures; it is not a test.

Usage: bench/compare-depth.py [--build DIR] [--verbose] [--json] [--jobs N] [--cache DIR] [PATH...]
  --build DIR  the build whose companion is measured (DIR/bin/vantrelix-fields, with
               libVantrelix.so beside it); default $VX_BENCH_BUILD_DIR, else build/native
  --verbose    every differing and missing fact: file, stream, peer value, ours
  --json       the counts and every fact as one JSON object, for machine reading
  --jobs N     peer processes at once (default: one per processor)
  --cache DIR  keep the peers' answers in DIR (by each file's path, size and time), so that
               measuring the next build costs the companion's time alone
  PATH         a file or a folder (walked); each is a set of its own
               (default: analysis/tests/fixtures and ../shared/peer-samples/files beside the project)

Each fact is taken from the peer documented for its kind (ffprobe for streams and the general
facts, exiftool for photos); where that peer is silent, exiftool may give it for the general
duration, tags and a lone audio stream. A fact agrees, differs, or is missing from our report;
a missing one is also counted when the catalogue lacks its field. The rules by which we choose
to differ from a peer are printed with their reasons.
"""

import argparse
import hashlib
import concurrent.futures
import json
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_SETS = [os.path.join(ROOT, "analysis", "tests", "fixtures"),
                os.path.join(os.path.dirname(ROOT), "shared", "peer-samples", "files")]
# The make-scripts and notes that live among the fixtures.
NOT_MEDIA = {".sh", ".py", ".md", ".txt"}
# Per-file time limits: a peer that hangs on one file costs that file's facts alone.
PEER_TIMEOUT_SECONDS = 60
# exiftool reads many files in one process; this many a run keeps its command line short and
# lets several run at once.
EXIFTOOL_BATCH = 50

# ffprobe's demuxers of still images (as the peer-sample comparison lists them): their one
# "video stream" is a picture, reported in our Image section, so stream and general facts of
# video are not taken from them.
STILLS = {"png_pipe", "image2", "gif", "tiff_pipe", "jpegxl_pipe", "ppm_pipe", "jpeg_pipe",
          "bmp_pipe", "webp_pipe", "apng", "pgm_pipe", "pam_pipe", "gif_pipe", "pbm_pipe",
          "psd_pipe", "svg_pipe", "ico", "j2k_pipe", "dpx_pipe", "exr_pipe", "pcx_pipe",
          "pictor_pipe", "sgi_pipe", "qoi_pipe", "xbm_pipe", "xpm_pipe", "hdr_pipe", "dds_pipe",
          "pfm_pipe", "phm_pipe", "photocd_pipe", "xwd_pipe", "sunrast_pipe", "gem_pipe",
          "fits", "qdraw_pipe"}

# ---------------------------------------------------------------------------------------------
# The rules by which we differ from a peer on purpose, each with its reason (printed).

RULES = {
    "dsd-rate": "ffprobe's DSD sample rate counts bytes of eight one-bit samples; ours is the "
                "rate of the one-bit samples, eight times as many",
    "dsd-depth": "ffprobe gives a DSD stream 8 bits per sample (a byte of eight samples); a DSD "
                 "sample is one bit",
    "module": "ffprobe renders tracker modules (libopenmpt) at 48 kHz stereo: no sampling rate, "
              "channels, layout, bit depth or bit rate of a module is compared",
    "stills": "ffprobe's still-image demuxers report a picture as a video stream: it is our Image "
              "section, so no video, duration or bit-rate fact is taken from them",
    "primary": "a fact both peers give differently is held against the peer documented for its "
               "kind (ffprobe for streams and general facts, exiftool for photos)",
    "surround": "a layout with one surround pair agrees whether ffprobe calls the pair side "
                "(SL SR) or back (BL BR): decoders name the same pair differently",
    "exif-settings": "shooting settings come from exiftool's EXIF group only: maker notes code "
                     "their own white balance, contrast... in tables of each maker's",
    "serial-zeros": "a serial number of digits agrees with leading zeros aside (makers print "
                    "the number padded to ten digits)",
    "firmware-words": "a firmware version agrees with the maker's leading words aside "
                      "(\"Firmware Version 1.1.1\" is version 1.1.1)",
    "lens-unknown": "lens range: where the peer gives an aperture of 0 or undef "
                    "(unknown), only the focal lengths are compared",
    "ev": "exposure bias agrees within 1 % or 0.05 EV (a value written to one decimal, -0.7 "
          "for -2/3)",
    "fallback": "where ffprobe reads no stream of a file, exiftool gives its general duration "
                "(where it prints it as a time), title, artist and album tags, and a lone audio "
                "stream's rate, channels and bit depth",
    "asf-preroll": "exiftool's ASF duration counts the preroll (ASF:Preroll) that players skip "
                   "and ffprobe takes off: it is taken off",
    "multi-value": "a tag of several values agrees when the same values are listed, whatever "
                   "joins them (ffprobe ';', exiftool '/' or a list, ours ' / ')",
    "dv-video-rate": "ffprobe gives every DV video stream 25 Mbit/s whatever its profile "
                     "(DVCPRO50 and HD too): a DV video bit rate is not compared",
    "module-tracker": "a tracker module's writing tracker is a guess from its header's traits, "
                      "worded in libopenmpt's own names (\"Generic MOD-compatible Tracker\"): "
                      "ffprobe's encoder of a module is not compared",
    "id3-unsync": "ffprobe reads the text frames of a whole-tag unsynchronised ID3v2.3 tag "
                  "without undoing the unsynchronisation (values cut short): its tags of such a "
                  "file are not compared",
    "dv-audio-depth": "ffprobe expands DV's 32 kHz audio, 12-bit non-linear or 16-bit, to 16-bit "
                      "samples: its bit depth of such a stream is not compared",
    "image-as-video": "a picture ffprobe reads as a video (AVIF through its MP4 reader, a raw "
                      "file's preview) is our Image: its chroma, depth and colour are held "
                      "against our image of the same size (none: not compared), and no other "
                      "video or general fact is taken from it",
    "heif-nclx": "an AVIF or HEIF picture's colour is its nclx colour property, which ffprobe "
                 "does not read (it gives the coded stream's): where the file has one, "
                 "ffprobe's colour facts of the picture are not compared",
    "ogg-comments": "ffprobe lists an Ogg file's comments (its tags) on the stream they come "
                    "with: the first stream's title, artist, album and encoder are held against "
                    "our General fields, and no stream title is taken from them",
    "follows-duration": "an overall bit rate is the file's size over its duration: where ours "
                        "differs from ffprobe's only as the two durations do, the line says so "
                        "(it still counts as differing: look at the duration first)",
    "lame-method": "LAME's method (exiftool's MPEG:LameMethod) 1 and 8 are CBR; ABR and the VBR "
                   "methods vary the bit rate frame by frame: variable",
}

# ---------------------------------------------------------------------------------------------
# EXIF 2.32's tables of the shooting settings: code -> names. The first name is the standard's
# wording; the others are the short forms we write and exiftool's printed names, all accepted.

EXIF_WORDS = {
    "ExposureProgram": {
        0: ["Not defined"], 1: ["Manual"], 2: ["Normal program", "Program AE", "Program"],
        3: ["Aperture priority", "Aperture-priority AE"],
        4: ["Shutter priority", "Shutter speed priority AE"],
        5: ["Creative program", "Creative (Slow speed)"],
        6: ["Action program", "Action (High speed)"], 7: ["Portrait mode", "Portrait"],
        8: ["Landscape mode", "Landscape"]},
    "MeteringMode": {
        0: ["Unknown"], 1: ["Average"], 2: ["Center weighted average", "Center-weighted average"],
        3: ["Spot"], 4: ["Multi spot", "Multi-spot"], 5: ["Pattern", "Multi-segment"],
        6: ["Partial"], 255: ["Other"]},
    "LightSource": {
        0: ["Unknown"], 1: ["Daylight"], 2: ["Fluorescent"],
        3: ["Tungsten (incandescent light)", "Tungsten (Incandescent)", "Tungsten"],
        4: ["Flash"], 9: ["Fine weather"], 10: ["Cloudy weather", "Cloudy"], 11: ["Shade"],
        12: ["Daylight fluorescent (D 5700 - 7100K)", "Daylight Fluorescent", "Daylight fluorescent"],
        13: ["Day white fluorescent (N 4600 - 5500K)", "Day White Fluorescent", "Day white fluorescent"],
        14: ["Cool white fluorescent (W 3800 - 4500K)", "Cool White Fluorescent", "Cool white fluorescent"],
        15: ["White fluorescent (WW 3250 - 3800K)", "White Fluorescent", "White fluorescent"],
        16: ["Warm white fluorescent (L 2600 - 3250K)", "Warm White Fluorescent", "Warm white fluorescent"],
        17: ["Standard light A"], 18: ["Standard light B"], 19: ["Standard light C"],
        20: ["D55"], 21: ["D65"], 22: ["D75"], 23: ["D50"], 24: ["ISO studio tungsten"],
        255: ["Other light source", "Other"]},
    "WhiteBalance": {0: ["Auto white balance", "Auto"], 1: ["Manual white balance", "Manual"]},
    "SceneCaptureType": {0: ["Standard"], 1: ["Landscape"], 2: ["Portrait"],
                         3: ["Night scene", "Night"]},
    "Contrast": {0: ["Normal"], 1: ["Soft", "Low"], 2: ["Hard", "High"]},
    "Saturation": {0: ["Normal"], 1: ["Low saturation", "Low"], 2: ["High saturation", "High"]},
    "Sharpness": {0: ["Normal"], 1: ["Soft"], 2: ["Hard"]},
}

# EXIF 2.32's Flash values (bit 0 fired, bits 1-2 return light, bits 3-4 mode, bit 5 no flash
# function, bit 6 red-eye): the standard's wording of each combination it lists.
EXIF_FLASH = {
    0x00: "Flash did not fire", 0x01: "Flash fired",
    0x05: "Strobe return light not detected", 0x07: "Strobe return light detected",
    0x08: "Flash did not fire, compulsory flash mode",
    0x09: "Flash fired, compulsory flash mode",
    0x0D: "Flash fired, compulsory flash mode, return light not detected",
    0x0F: "Flash fired, compulsory flash mode, return light detected",
    0x10: "Flash did not fire, compulsory flash mode", 0x18: "Flash did not fire, auto mode",
    0x19: "Flash fired, auto mode",
    0x1D: "Flash fired, auto mode, return light not detected",
    0x1F: "Flash fired, auto mode, return light detected", 0x20: "No flash function",
    0x41: "Flash fired, red-eye reduction mode",
    0x45: "Flash fired, red-eye reduction mode, return light not detected",
    0x47: "Flash fired, red-eye reduction mode, return light detected",
    0x49: "Flash fired, compulsory flash mode, red-eye reduction mode",
    0x4D: "Flash fired, compulsory flash mode, red-eye reduction mode, return light not detected",
    0x4F: "Flash fired, compulsory flash mode, red-eye reduction mode, return light detected",
    0x59: "Flash fired, auto mode, red-eye reduction mode",
    0x5D: "Flash fired, auto mode, return light not detected, red-eye reduction mode",
    0x5F: "Flash fired, auto mode, return light detected, red-eye reduction mode",
}

# ITU-T H.273's colour codes: code -> names (ffprobe's first, then the ones we write).
PRIMARIES = {1: ["bt709", "BT.709"], 4: ["bt470m", "BT.470 System M"],
             5: ["bt470bg", "BT.601 PAL", "BT.470 System B/G"],
             6: ["smpte170m", "BT.601 NTSC", "SMPTE 170M"], 7: ["smpte240m", "SMPTE 240M"],
             8: ["film", "Generic film"], 9: ["bt2020", "BT.2020"], 10: ["smpte428", "XYZ"],
             11: ["smpte431", "DCI P3"], 12: ["smpte432", "Display P3"],
             22: ["jedec-p22", "ebu3213", "EBU Tech 3213"]}
TRANSFERS = {1: ["bt709", "BT.709"], 4: ["gamma22", "bt470m", "BT.470 System M"],
             5: ["gamma28", "bt470bg", "BT.470 System B/G"], 6: ["smpte170m", "BT.601"],
             7: ["smpte240m", "SMPTE 240M"], 8: ["linear", "Linear"],
             9: ["log100", "log", "Logarithmic (100:1)"],
             10: ["log316", "log_sqrt", "Logarithmic (316.22777:1)"],
             11: ["iec61966-2-4", "xvYCC"], 12: ["bt1361e", "bt1361", "BT.1361"],
             13: ["iec61966-2-1", "sRGB/sYCC", "sRGB"], 14: ["bt2020-10", "BT.2020 (10-bit)"],
             15: ["bt2020-12", "BT.2020 (12-bit)"], 16: ["smpte2084", "PQ"],
             17: ["smpte428", "SMPTE 428M"], 18: ["arib-std-b67", "HLG"]}
MATRICES = {0: ["gbr", "rgb", "Identity"], 1: ["bt709", "BT.709"], 4: ["fcc", "FCC 73.682"],
            5: ["bt470bg", "BT.470 System B/G"], 6: ["smpte170m", "BT.601"],
            7: ["smpte240m", "SMPTE 240M"], 8: ["ycgco", "YCgCo"],
            9: ["bt2020nc", "BT.2020 non-constant"], 10: ["bt2020c", "BT.2020 constant"],
            11: ["smpte2085", "Y'D'zD'x"],
            12: ["chroma-derived-nc", "Chromaticity-derived non-constant"],
            13: ["chroma-derived-c", "Chromaticity-derived constant"], 14: ["ictcp", "ICtCp"]}
# The byte rates ffprobe gives DSD64 to DSD512 (a byte carries eight one-bit samples).
DSD_BYTE_RATES = {352800.0, 705600.0, 1411200.0, 2822400.0}
RANGES = {"tv": "Limited", "mpeg": "Limited", "pc": "Full", "jpeg": "Full"}

# ffmpeg's named channel layouts, as speaker positions.
LAYOUTS = {
    "mono": "FC", "stereo": "FL FR", "2.1": "FL FR LFE", "3.0": "FL FR FC",
    "3.0(back)": "FL FR BC", "4.0": "FL FR FC BC", "quad": "FL FR BL BR",
    "quad(side)": "FL FR SL SR", "3.1": "FL FR FC LFE", "5.0": "FL FR FC BL BR",
    "5.0(side)": "FL FR FC SL SR", "4.1": "FL FR FC LFE BC", "5.1": "FL FR FC LFE BL BR",
    "5.1(side)": "FL FR FC LFE SL SR", "6.0": "FL FR FC BC SL SR",
    "6.0(front)": "FL FR FLC FRC SL SR", "hexagonal": "FL FR FC BL BR BC",
    "6.1": "FL FR FC LFE BC SL SR", "6.1(back)": "FL FR FC LFE BL BR BC",
    "6.1(front)": "FL FR LFE FLC FRC SL SR", "7.0": "FL FR FC BL BR SL SR",
    "7.0(front)": "FL FR FC FLC FRC SL SR", "7.1": "FL FR FC LFE BL BR SL SR",
    "7.1(wide)": "FL FR FC LFE BL BR FLC FRC", "7.1(wide-side)": "FL FR FC LFE FLC FRC SL SR",
    "octagonal": "FL FR FC BL BR BC SL SR", "downmix": "DL DR", "22.2": None,
}
# Other writings of the positions (the broadcast short names) in ffmpeg's terms.
SPEAKER_ALIASES = {"L": "FL", "R": "FR", "C": "FC", "M": "FC", "LS": "SL", "RS": "SR",
                   "LB": "BL", "RB": "BR", "CS": "BC", "LC": "FLC", "RC": "FRC", "LFE1": "LFE"}

# ---------------------------------------------------------------------------------------------
# Reading values.


def number(text):
    """The first number in a text (a fraction too: "1/3"), or None."""
    if isinstance(text, (int, float)) and not isinstance(text, bool):
        return float(text)
    m = re.search(r"[-+]?\d+(?:\.\d+)?(?:/\d+)?", str(text if text is not None else ""))
    if not m:
        return None
    a, _, b = m.group(0).partition("/")
    if b:
        return float(a) / float(b) if float(b) else None
    return float(a)


def close(ours, theirs, relative=0.01, absolute=0.0):
    return ours is not None and theirs is not None and \
        abs(ours - theirs) <= max(relative * abs(theirs), absolute)


def words(text):
    """A text to compare names by: case, spaces and punctuation aside."""
    return re.sub(r"[^a-z0-9]+", "", str(text).lower())


def plain(text):
    return re.sub(r"\s+", " ", str(text)).strip()


def given(value):
    """Whether a peer's value says something (not empty, not unknown, not zero-length)."""
    return value is not None and plain(value) not in ("", "unknown", "N/A", "undef", "reserved")


# ---------------------------------------------------------------------------------------------
# Comparers: (ours text, peer value) -> (agrees, rule or None).


def compare_number(ours, theirs, relative=0.01, absolute=0.0):
    return close(number(ours), number(theirs), relative, absolute), None


def compare_bit_rate(ours, theirs):
    return close(number(ours), number(theirs), 0.01, 1.0), None


def compare_integer(ours, theirs):
    a, b = number(ours), number(theirs)
    return a is not None and b is not None and round(a) == round(b), None


def compare_text(ours, theirs):
    return plain(ours).casefold() == plain(theirs).casefold(), None


def tag_values(text):
    if isinstance(text, list):
        return [plain(v).casefold() for v in text]
    return [plain(v).casefold() for v in re.split(r"\s*(?:;|/)\s*", str(text)) if plain(v)]


def compare_tag(ours, theirs):
    if compare_text(ours, "; ".join(theirs) if isinstance(theirs, list) else theirs)[0]:
        return True, None
    agrees = tag_values(ours) == tag_values(theirs)
    return agrees, "multi-value" if agrees else None


def compare_duration(ours_ms, theirs_seconds):
    # As the key-fact comparison holds it: 1 % or 50 ms.
    return close(number(ours_ms), number(theirs_seconds) * 1000, 0.01, 50), None


def exif_word_comparer(table):
    def compare(ours, theirs):
        code = number(theirs)
        names = table.get(int(code)) if code is not None and code == int(code) else None
        if names is None:
            return str(plain(ours)) == str(theirs), None
        return words(ours) in {words(n) for n in names} or \
            (number(ours) is not None and number(ours) == code), None
    return compare


def compare_flash(ours, theirs, printed=None):
    code = number(theirs)
    accepted = {words(printed)} if printed else set()
    if code is not None and int(code) in EXIF_FLASH:
        accepted.add(words(EXIF_FLASH[int(code)]))
    return words(ours) in accepted, None


def compare_zoom(ours, theirs):
    if number(theirs) == 0:  # EXIF: digital zoom was not used
        return number(ours) == 0 or words(ours) in ("notused", "none", "off"), None
    return compare_number(ours, theirs)


def compare_bias(ours, theirs):
    if close(number(ours), number(theirs), 0.01):
        return True, None
    return close(number(ours), number(theirs), 0.01, 0.05), "ev"


def compare_subject_distance(ours, theirs):
    if str(theirs).lower() in ("inf", "infinity", "4294967295"):
        return str(ours).lower().startswith("inf"), None
    if number(theirs) == 0:  # EXIF: the distance is unknown
        return number(ours) == 0 or words(ours) == "unknown", None
    return close(number(ours), number(theirs), 0.01), None


def lens_numbers(text):
    """18-55mm f/3.5-5.6 -> (18, 55, 3.5, 5.6); "4.7mm f/1.8" -> (4.7, 4.7, 1.8, 1.8)."""
    m = re.match(r"\s*([\d.]+)(?:\s*-\s*([\d.]+))?\s*mm(?:\s*f/?\s*([\d.]+)(?:\s*-\s*([\d.]+))?)?",
                 str(text))
    if not m:
        return None
    fmin = float(m.group(1))
    fmax = float(m.group(2) or fmin)
    amin = float(m.group(3)) if m.group(3) else None
    amax = float(m.group(4)) if m.group(4) else amin
    return fmin, fmax, amin, amax


def compare_lens_range(ours, theirs):
    parts = str(theirs).split()
    if len(parts) != 4:
        return False, None
    peer = [None if p in ("0", "undef", "inf") else number(p) for p in parts]
    mine = lens_numbers(ours)
    if mine is None:
        return False, None
    rule = None
    for index, value in enumerate(peer):
        if value is None:
            if index >= 2:
                rule = "lens-unknown"
            continue
        if not close(mine[index], value, 0.01, 0.05):
            return False, rule
    return True, rule


def compare_serial(ours, theirs):
    a, b = plain(ours), plain(theirs)
    if a.isdigit() and b.isdigit():
        return int(a) == int(b), "serial-zeros" if a != b and int(a) == int(b) else None
    return a.casefold() == b.casefold(), None


FIRMWARE_WORDS = re.compile(r"^(firmware)?\s*(version|ver\.?)?\s*", re.IGNORECASE)


def compare_firmware(ours, theirs):
    a, b = FIRMWARE_WORDS.sub("", plain(ours)), FIRMWARE_WORDS.sub("", plain(theirs))
    return a.casefold() == b.casefold(), \
        "firmware-words" if a.casefold() == b.casefold() and plain(ours) != plain(theirs) else None


def speakers(text):
    names = [SPEAKER_ALIASES.get(n.upper(), n.upper()) for n in re.split(r"[\s,+/]+", str(text)) if n]
    return sorted(names)


def one_surround_pair(names):
    pairs = [p for p in (("SL", "SR"), ("BL", "BR")) if p[0] in names and p[1] in names]
    if len(pairs) != 1:
        return names
    return sorted(["SURROUND-L" if n in ("SL", "BL") else "SURROUND-R" if n in ("SR", "BR") else n
                   for n in names])


def compare_layout(ours, theirs):
    peer = LAYOUTS.get(theirs, "+".join(theirs.split("+")) if "+" in theirs else None)
    if peer is None:
        return False, None
    a, b = speakers(ours), speakers(peer)
    if a == b:
        return True, None
    if one_surround_pair(a) == one_surround_pair(b):
        return True, "surround"
    return False, None


def compare_range(ours, theirs):
    return words(ours) == words(RANGES.get(theirs, theirs)), None


def code_comparer(table):
    by_name = {words(name): code for code, names in table.items() for name in names}

    def compare(ours, theirs):
        code = by_name.get(words(theirs))
        return code is not None and by_name.get(words(ours)) == code, None
    return compare


def compare_scan_type(ours, theirs):
    want = "progressive" if theirs == "progressive" else "interlaced"
    have = words(ours)
    return have == want or (want == "interlaced" and have == "mbaff"), None


def compare_scan_order(ours, theirs):
    want = "tff" if theirs in ("tt", "tb") else "bff"
    return words(ours).startswith(want), None


def compare_encoder(ours, theirs):
    return any(plain(v).casefold() == plain(theirs).casefold() for v in ours.split("\n")), None


# ---------------------------------------------------------------------------------------------
# Pixel formats: chroma subsampling and bit depth.


def pixel_chroma(pix_fmt):
    if pix_fmt.startswith(("yuyv422", "uyvy422", "yvyu422", "y210", "v210")):
        return "4:2:2"
    if pix_fmt.startswith(("nv12", "nv21", "p010", "p016", "p012")):
        return "4:2:0"
    if pix_fmt.startswith(("nv16", "p210", "p216")):
        return "4:2:2"
    if pix_fmt.startswith(("nv24", "nv42", "p410", "p416")):
        return "4:4:4"
    m = re.match(r"^yuvj?a?(4\d\d)p", pix_fmt)
    if m:
        return ":".join(m.group(1))
    return None


def pixel_depth(pix_fmt):
    if pix_fmt.startswith(("pal", "bayer", "monow", "monob")) or "f32" in pix_fmt or "f16" in pix_fmt:
        return None
    m = re.match(r"^(?:yuvj?a?4\d\dp|gbra?p|gray|ya)(\d+)", pix_fmt)
    if m:
        return int(m.group(1))
    if re.match(r"^(?:yuvj?a?4\d\dp|gbra?p|gray|ya8|nv\d\d)$", pix_fmt):
        return 8
    if re.match(r"^(?:rgb|bgr|argb|abgr|rgba|bgra|rgb0|bgr0|0rgb|0bgr)(24)?$", pix_fmt):
        return 8
    m = re.match(r"^(?:rgb|bgr)(48|64)|^(?:rgba|bgra)64", pix_fmt)
    if m:
        return 16
    return None


def semi_planar_depth(pix_fmt):
    """p010, p210, p416...: the last digits name the depth."""
    m = re.match(r"^p[024]1(\d)", pix_fmt)
    return {0: 10, 2: 12, 6: 16}.get(int(m.group(1))) if m else None


# ---------------------------------------------------------------------------------------------
# The kinds of fact: row name, our section and field, comparer.


PHOTO_SETTINGS = [
    ("ExposureProgram", "ExposureProgram", None),
    ("ExposureBias", "ExposureCompensation", compare_bias),
    ("MeteringMode", "MeteringMode", None),
    ("WhiteBalance", "WhiteBalance", None),
    ("LightSource", "LightSource", None),
    ("SceneCaptureType", "SceneCaptureType", None),
    ("DigitalZoomRatio", "DigitalZoomRatio", compare_zoom),
    ("SubjectDistance", "SubjectDistance", compare_subject_distance),
    ("Contrast", "Contrast", None),
    ("Saturation", "Saturation", None),
    ("Sharpness", "Sharpness", None),
    ("Flash", "Flash", compare_flash),
]
# Equipment facts: our field, the exiftool tags that give it (first found wins), comparer.
PHOTO_EQUIPMENT = [
    ("LensMake", ["EXIF:LensMake", "MakerNotes:LensMake"], compare_text),
    ("LensModel", ["EXIF:LensModel", "MakerNotes:LensModel"], compare_text),
    ("LensInfo", ["EXIF:LensInfo", "EXIF:DNGLensInfo", "MakerNotes:LensInfo"],
     compare_lens_range),
    ("SerialNumber", ["EXIF:SerialNumber", "EXIF:CameraSerialNumber", "MakerNotes:SerialNumber"],
     compare_serial),
    ("LensSerialNumber", ["EXIF:LensSerialNumber", "MakerNotes:LensSerialNumber"], compare_serial),
    ("ImageUniqueID", ["EXIF:ImageUniqueID", "MakerNotes:ImageUniqueID"], compare_text),
    ("Software", ["EXIF:Software", "MakerNotes:Software"], compare_text),
    ("ShutterCount", ["MakerNotes:ShutterCount", "EXIF:ShutterCount"], compare_integer),
    ("Firmware", ["MakerNotes:FirmwareVersion", "MakerNotes:CanonFirmwareVersion",
                  "MakerNotes:Firmware", "EXIF:FirmwareVersion"], compare_firmware),
]

# The video facts our Image section has fields for (a picture ffprobe reads as a video).
IMAGE_FIELDS_OF_VIDEO = ("ChromaSubsampling", "BitDepth", "ColorPrimaries", "TransferCharacteristics",
                         "MatrixCoefficients", "ColorRange")
COLOUR_KINDS = {"ColorPrimaries", "TransferCharacteristics", "MatrixCoefficients", "ColorRange"}
EQUIPMENT_KINDS = {kind for kind, _, _ in PHOTO_EQUIPMENT}
KIND_ORDER = (
    [("Image", n) for n, _, _ in PHOTO_SETTINGS] + [("Image", n) for n, _, _ in PHOTO_EQUIPMENT] +
    [("Image", n) for n in IMAGE_FIELDS_OF_VIDEO] +
    [("Audio", n) for n in ("ChannelLayout", "BitRate", "BitRateMode", "BitDepth", "Title",
                            "SamplingRate", "Channels")] +
    [("Video", n) for n in ("ChromaSubsampling", "BitDepth", "ColorPrimaries",
                            "TransferCharacteristics", "MatrixCoefficients", "ColorRange",
                            "BitRate", "Title", "ScanType", "ScanOrder")] +
    [("General", n) for n in ("OverallBitRate", "Duration", "Encoder", "Title", "Performer",
                              "Album")])
# Our fields a kind is shown in, where it is not the kind's own name.
OUR_FIELDS = {("General", "Encoder"): ["Encoder", "WritingApplication", "WritingLibrary"]}


class Fact:
    __slots__ = ("section", "kind", "file", "stream", "peer", "tag", "value", "printed", "other",
                 "ours", "verdict", "rule", "unrecognised")

    def __init__(self, section, kind, stream, peer, tag, value, printed=None, other=None):
        self.section, self.kind, self.stream = section, kind, stream
        self.peer, self.tag, self.value, self.printed, self.other = peer, tag, value, printed, other
        self.file = self.ours = self.verdict = self.rule = None
        self.unrecognised = False


def tag(tags, name):
    """A tag of ffprobe's by name, whatever its case."""
    for key, value in (tags or {}).items():
        if key.lower() == name:
            return value
    return None


# ---------------------------------------------------------------------------------------------
# Facts from ffprobe.


def ffprobe_facts(ff, skipped, unsynchronised=False):
    fmt = ff.get("format", {})
    name = fmt.get("format_name", "")
    streams = [s for s in ff.get("streams", []) if not s.get("disposition", {}).get("attached_pic")]
    facts = []
    if name in STILLS:
        if streams:
            skipped["stills"] += 1
        return facts
    module = name == "libopenmpt"
    if given(fmt.get("bit_rate")):
        facts.append(Fact("General", "OverallBitRate", 0, "ffprobe", "format.bit_rate", fmt["bit_rate"]))
    if given(fmt.get("duration")) and number(fmt["duration"]):
        facts.append(Fact("General", "Duration", 0, "ffprobe", "format.duration", fmt["duration"]))
    general_tags, rule = fmt.get("tags"), None
    ogg_comments = name == "ogg" and not general_tags
    if ogg_comments:
        general_tags = next((s.get("tags") for s in streams if s.get("tags")), None)
        rule = "ogg-comments"
    for key, kind in (("encoder", "Encoder"), ("title", "Title"), ("artist", "Performer"),
                      ("album", "Album")):
        value = tag(general_tags, key)
        if not given(value):
            continue
        if key == "encoder" and module:
            skipped["module-tracker"] += 1
        elif key != "encoder" and unsynchronised:
            skipped["id3-unsync"] += 1
        else:
            fact = Fact("General", kind, 0, "ffprobe", f"{'stream' if rule else 'format'}.tags.{key}", value)
            fact.rule = rule
            facts.append(fact)
    for kind_type, section in (("audio", "Audio"), ("video", "Video")):
        for index, s in enumerate(x for x in streams if x.get("codec_type") == kind_type):
            add = lambda kind, key, value, i=index, sec=section: facts.append(
                Fact(sec, kind, i, "ffprobe", key, value))
            if given(tag(s.get("tags"), "title")) and not ogg_comments:
                add("Title", "tags.title", tag(s.get("tags"), "title"))
            if section == "Audio":
                if module:
                    skipped["module"] += 1
                    continue
                dsd = str(s.get("codec_name", "")).startswith(("dsd_", "dst")) or \
                    number(s.get("sample_rate")) in DSD_BYTE_RATES and s.get("codec_name") == "wavpack"
                if given(s.get("channels")) and s.get("channels"):
                    add("Channels", "channels", s["channels"])
                if given(s.get("sample_rate")) and number(s["sample_rate"]):
                    rate = int(number(s["sample_rate"]))
                    f = Fact(section, "SamplingRate", index, "ffprobe", "sample_rate", rate * 8 if dsd else rate)
                    f.rule = "dsd-rate" if dsd else None
                    f.printed = s["sample_rate"] if dsd else None
                    facts.append(f)
                layout = s.get("channel_layout")
                if given(layout) and not re.match(r"^\d+ channels", layout):
                    add("ChannelLayout", "channel_layout", layout)
                depth = s.get("bits_per_raw_sample") or s.get("bits_per_sample")
                if depth and name == "dv" and number(s.get("sample_rate")) == 32000:
                    skipped["dv-audio-depth"] += 1
                elif depth and str(depth) != "0":
                    f = Fact(section, "BitDepth", index, "ffprobe",
                             "bits_per_raw_sample" if s.get("bits_per_raw_sample") else "bits_per_sample",
                             1 if dsd else depth)
                    f.rule = "dsd-depth" if dsd else None
                    f.printed = depth if dsd else None
                    facts.append(f)
                if given(s.get("bit_rate")):
                    add("BitRate", "bit_rate", s["bit_rate"])
            else:
                pix = s.get("pix_fmt") or ""
                chroma = pixel_chroma(pix) if pix else None
                depth = (semi_planar_depth(pix) or pixel_depth(pix)) if pix else None
                if chroma:
                    f = Fact(section, "ChromaSubsampling", index, "ffprobe", "pix_fmt", chroma, printed=pix)
                    facts.append(f)
                if depth:
                    facts.append(Fact(section, "BitDepth", index, "ffprobe", "pix_fmt", depth, printed=pix))
                for key, kind in (("color_primaries", "ColorPrimaries"),
                                  ("color_transfer", "TransferCharacteristics"),
                                  ("color_space", "MatrixCoefficients"), ("color_range", "ColorRange")):
                    if given(s.get(key)):
                        add(kind, key, s[key])
                if given(s.get("bit_rate")) and s.get("codec_name") == "dvvideo":
                    skipped["dv-video-rate"] += 1
                elif given(s.get("bit_rate")):
                    add("BitRate", "bit_rate", s["bit_rate"])
                order = s.get("field_order")
                if given(order):
                    add("ScanType", "field_order", order)
                    if order != "progressive":
                        add("ScanOrder", "field_order", order)
    return facts


# ---------------------------------------------------------------------------------------------
# Facts from exiftool.

# exiftool's groups that hold a media file's own tags (not a photo's EXIF, XMP or IPTC).
MEDIA_GROUPS = {"ID3", "Vorbis", "QuickTime", "APE", "RIFF", "ASF", "Matroska", "FLAC", "AIFF",
                "MPEG", "Real", "Flash", "MXF", "M2TS", "Opus", "DV", "Theora", "Audible"}


def first(ex, tags):
    for name in tags:
        if name in ex and given(ex[name]):
            return name, ex[name]
    return None, None


def media_tag(ex, names):
    for name in names:
        for key, value in ex.items():
            group, _, short = key.partition(":")
            if short == name and group in MEDIA_GROUPS and given(value):
                return key, value
    return None, None


def exiftool_photo_facts(ex, printed):
    facts = []
    for kind, exif, compare in PHOTO_SETTINGS:
        key = "EXIF:" + exif
        if key in ex and given(ex[key]):
            facts.append(Fact("Image", kind, 0, "exiftool", key, ex[key], printed=printed.get(key)))
    for kind, tags, compare in PHOTO_EQUIPMENT:
        key, value = first(ex, tags)
        if key:
            facts.append(Fact("Image", kind, 0, "exiftool", key, value, printed=printed.get(key)))
    return facts


# Beyond these, exiftool has read a header that is not one (a looping or damaged file).
PLAUSIBLE = {"SamplingRate": 50_000_000, "Channels": 64, "BitDepth": 64, "Duration": 7 * 86400}


def exiftool_fallback_facts(ex, printed, lone_audio):
    """The general and audio facts exiftool gives, for a file ffprobe reads no stream of."""
    facts = []
    key, value = ("Composite:Duration", ex["Composite:Duration"]) if given(ex.get("Composite:Duration")) \
        else media_tag(ex, ["Duration"])
    # Printed as a number alone, exiftool could not scale it (Matroska without a time scale).
    as_time = key and re.search(r"\d\s*s\b|\d:\d", str(printed.get(key, "")))
    if key and number(value) and as_time and number(value) <= PLAUSIBLE["Duration"]:
        fact = Fact("General", "Duration", 0, "exiftool", key, value, printed=printed.get(key))
        if key == "ASF:Duration" and number(ex.get("ASF:Preroll")):
            fact.value = f"{number(value) - number(ex['ASF:Preroll']) / 1000:.3f}"
            fact.rule = "asf-preroll"
        facts.append(fact)
    for kind, names in (("Title", ["Title"]), ("Performer", ["Artist"]), ("Album", ["Album"])):
        key, value = media_tag(ex, names)
        if key:
            facts.append(Fact("General", kind, 0, "exiftool", key, value))
    if lone_audio:
        # Printed values: with -n, MPEG's rate is the header's code.
        for kind, names in (("SamplingRate", ["SampleRate", "AudioSampleRate"]),
                            ("Channels", ["NumChannels", "Channels", "AudioChannels", "ChannelCount"]),
                            ("BitDepth", ["BitsPerSample", "AudioBitsPerSample", "SampleSize"])):
            key, value = media_tag(printed, names)
            if key and re.fullmatch(r"\d+", str(value)) and 0 < int(value) <= PLAUSIBLE[kind]:
                facts.append(Fact("Audio", kind, 0, "exiftool", key, value))
        key, value = media_tag(ex, ["LameMethod"])
        if key:
            facts.append(Fact("Audio", "BitRateMode", 0, "exiftool", key, value, printed=printed.get(key)))
    return facts


# ---------------------------------------------------------------------------------------------
# Our side.

COMPARERS = {
    ("Audio", "ChannelLayout"): compare_layout, ("Audio", "BitRate"): compare_bit_rate,
    ("Audio", "BitRateMode"): None, ("Audio", "BitDepth"): compare_integer,
    ("Audio", "Title"): compare_tag, ("Audio", "SamplingRate"): compare_integer,
    ("Audio", "Channels"): compare_integer,
    ("Video", "ChromaSubsampling"): compare_text, ("Video", "BitDepth"): compare_integer,
    ("Video", "ColorPrimaries"): code_comparer(PRIMARIES),
    ("Video", "TransferCharacteristics"): code_comparer(TRANSFERS),
    ("Video", "MatrixCoefficients"): code_comparer(MATRICES),
    ("Video", "ColorRange"): compare_range, ("Video", "BitRate"): compare_bit_rate,
    ("Video", "Title"): compare_tag, ("Video", "ScanType"): compare_scan_type,
    ("Video", "ScanOrder"): compare_scan_order,
    ("General", "OverallBitRate"): compare_bit_rate, ("General", "Duration"): compare_duration,
    ("General", "Encoder"): compare_encoder, ("General", "Title"): compare_tag,
    ("General", "Performer"): compare_tag, ("General", "Album"): compare_tag,
}
for _kind in IMAGE_FIELDS_OF_VIDEO:
    COMPARERS[("Image", _kind)] = COMPARERS[("Video", _kind)]
for _kind, _exif, _compare in PHOTO_SETTINGS:
    COMPARERS[("Image", _kind)] = _compare or exif_word_comparer(EXIF_WORDS[_exif])
for _kind, _tags, _compare in PHOTO_EQUIPMENT:
    COMPARERS[("Image", _kind)] = _compare


def compare_bit_rate_mode(ours, theirs):
    code = number(theirs)
    constant = code in (1, 8) if code is not None else str(theirs).upper().startswith("CBR")
    have = words(ours)
    return (have in ("cbr", "constant")) == constant and have in ("cbr", "constant", "vbr", "variable"), \
        "lame-method"


COMPARERS[("Audio", "BitRateMode")] = compare_bit_rate_mode


def our_streams(report, section):
    value = report.get(section)
    if value is None:
        return []
    return [value] if isinstance(value, dict) else value


def leading_integer(text):
    m = re.match(r"\s*(\d+)", str(text or ""))
    return int(m.group(1)) if m else None


def stream_map(ff, report, kind_type, section):
    """ffprobe's streams of a kind, by their order, to ours: by identifier where every one of
    ffprobe's has one that we list, else by order."""
    theirs = [s for s in ff.get("streams", []) if s.get("codec_type") == kind_type and
              not s.get("disposition", {}).get("attached_pic")]
    ours = our_streams(report, section)
    ids = []
    for s in theirs:
        try:
            ids.append(int(str(s.get("id")), 16))
        except ValueError:
            ids = None
            break
    our_ids = [leading_integer(o.get("ID")) for o in ours]
    if ids and len(set(ids)) == len(ids) and all(i in our_ids for i in ids):
        return {n: ours[our_ids.index(i)] for n, i in enumerate(ids)}
    return {n: ours[n] for n in range(min(len(theirs), len(ours)))}


def judge(fact, ours_value, catalogue):
    section, kind = fact.section, fact.kind
    fact.ours = ours_value
    if not catalogue.get((section, kind), True):
        fact.verdict = "missing"
        return fact, False
    if ours_value is None:
        fact.verdict = "missing"
        return fact, True
    compare = COMPARERS[(section, kind)]
    if compare is compare_flash:
        agrees, rule = compare(ours_value, fact.value, fact.printed)
    else:
        agrees, rule = compare(ours_value, fact.value)
        # Equipment texts: exiftool's printed reading ("Rev0104" as 1.04) is as good a value.
        if not agrees and fact.printed is not None and kind in EQUIPMENT_KINDS:
            agrees, rule = compare(ours_value, fact.printed)
    fact.verdict = "agree" if agrees else "differ"
    fact.rule = fact.rule or rule
    return fact, True


def our_value(report, section, kind, stream):
    fields = OUR_FIELDS.get((section, kind), [kind])
    if section == "General":
        target = report.get("General", {})
    else:
        streams = our_streams(report, section)
        target = stream if stream is not None else (streams[0] if streams else None)
    if not target:
        return None
    values = [target[f] for f in fields if f in target]
    return "\n".join(values) if values else None




def same_picture(ff, report):
    """Our image of the size of ffprobe's first video stream (a raw file's preview is another
    picture than its main image), or None."""
    videos = [s for s in ff.get("streams", []) if s.get("codec_type") == "video"]
    if not videos:
        return None
    size = [str(videos[0].get("width")), str(videos[0].get("height"))]
    for image in our_streams(report, "Image"):
        if [image.get("Width"), image.get("Height")] == size:
            return image
    return None


def follows_duration(fact, ff, report):
    """An overall bit rate that differs from ffprobe's only as the two durations do."""
    theirs = number(ff.get("format", {}).get("duration"))
    ours = number(report.get("General", {}).get("Duration"))
    if theirs and ours and close(number(fact.ours), number(fact.value) * theirs * 1000 / ours, 0.01, 1):
        fact.rule = "follows-duration"


def unsynchronised_id3(path):
    """Whether the file starts with an ID3v2.3 tag unsynchronised as a whole."""
    try:
        with open(path, "rb") as media:
            head = media.read(6)
    except OSError:
        return False
    return len(head) == 6 and head[:3] == b"ID3" and head[3] == 3 and head[5] & 0x80 != 0


def file_facts(path, report, ff, ex, printed, catalogue, skipped):
    """Every fact of one file, judged."""
    ff = ff or {}
    chosen = {}
    maps = {"Audio": stream_map(ff, report, "audio", "Audio"),
            "Video": stream_map(ff, report, "video", "Video")}
    facts = ffprobe_facts(ff, skipped, unsynchronised_id3(path))
    if ex:
        facts += exiftool_photo_facts(ex, printed)
        if not ff.get("streams"):
            lone = len(our_streams(report, "Audio")) <= 1
            facts += exiftool_fallback_facts(ex, printed, lone)
        else:
            # exiftool's values beside ffprobe's, to say where the peers disagree.
            lone = len([x for x in ff["streams"] if x.get("codec_type") == "audio"]) <= 1 and \
                ff.get("format", {}).get("format_name") != "libopenmpt"
            for fact in exiftool_fallback_facts(ex, printed, lone):
                # ffprobe gives no bit rate mode: exiftool (LAME's method) is its peer.
                if fact.kind != "BitRateMode":
                    fact.peer = "exiftool-beside"
                facts.append(fact)
    for fact in facts:
        key = (fact.section, fact.kind, fact.stream)
        if fact.peer == "exiftool-beside":
            if key in chosen and chosen[key].peer == "ffprobe":
                chosen[key].other = fact
            continue
        if key in chosen:
            continue
        chosen[key] = fact
    # A picture that ffprobe reads as a video: its facts go to our Image fields.
    as_image = not our_streams(report, "Video") and not our_streams(report, "Audio") and \
        bool(our_streams(report, "Image")) and any(f.section == "Video" for f in chosen.values())
    picture = None
    if as_image:
        skipped["image-as-video"] += 1
        picture = same_picture(ff, report)
        # HEIF's colour property (nclx) describes the picture; ffprobe reads the coded stream's.
        nclx = str((ex or {}).get("QuickTime:ColorProfiles", "")) == "nclx"
        kept = {}
        for key, fact in chosen.items():
            if nclx and fact.section == "Video" and fact.kind in COLOUR_KINDS:
                skipped["heif-nclx"] += 1
                continue
            if fact.section == "Video" and fact.kind in IMAGE_FIELDS_OF_VIDEO and fact.stream == 0 \
                    and picture is not None:
                fact.rule = "image-as-video"
                fact.section = "Image"
                kept[key] = fact
            elif fact.section != "Video" and not (fact.section == "General" and fact.peer == "ffprobe"):
                kept[key] = fact
        chosen = kept
    judged = []
    for key, fact in chosen.items():
        fact.file = path
        if fact.peer == "exiftool" and fact.section != "Image" and fact.kind != "BitRateMode":
            fact.rule = fact.rule or "fallback"
        fact.unrecognised = not report.get("General", {}).get("Format")
        if fact.rule == "image-as-video":
            value = our_value(report, "Image", fact.kind, picture)
        elif fact.peer == "exiftool" and fact.section == "Audio":
            streams = our_streams(report, "Audio")
            value = our_value(report, "Audio", fact.kind, streams[0]) if streams else None
        elif fact.section in maps:
            stream = maps[fact.section].get(fact.stream)
            if stream is None:
                value = None
            else:
                value = our_value(report, fact.section, fact.kind, stream)
        elif fact.section == "Image":
            images = our_streams(report, "Image")
            value = our_value(report, "Image", fact.kind, images[0]) if images else None
        else:
            value = our_value(report, fact.section, fact.kind, None)
        fact, _ = judge(fact, value, catalogue)
        if fact.section == "General" and fact.kind == "OverallBitRate" and fact.verdict == "differ":
            follows_duration(fact, ff, report)
        if fact.other is not None and fact.verdict == "differ":
            other_agrees, _ = COMPARERS[(fact.section, fact.kind)](value, fact.other.value) \
                if COMPARERS[(fact.section, fact.kind)] is not compare_flash else (False, None)
            if other_agrees:
                fact.rule = "primary"
        judged.append(fact)
    return judged


# ---------------------------------------------------------------------------------------------
# Running the tools.


def media_files(path):
    if os.path.isfile(path):
        return [os.path.abspath(path)]
    found = []
    for folder, dirs, names in os.walk(path):
        dirs.sort()
        for name in sorted(names):
            if os.path.splitext(name)[1].lower() not in NOT_MEDIA:
                found.append(os.path.abspath(os.path.join(folder, name)))
    return found


def run_companion(companion, files):
    reports = {}
    for start in range(0, len(files), EXIFTOOL_BATCH):
        batch = files[start:start + EXIFTOOL_BATCH]
        run = subprocess.run([companion, "--output=json", "--no-progress", *batch],
                             capture_output=True)
        try:
            for report in json.loads(run.stdout.decode("utf-8", "surrogateescape") or "[]"):
                reports[report.get("General", {}).get("CompleteName")] = report
        except ValueError:
            # One bad batch: each file alone, so that the others are still measured.
            for path in batch:
                one = subprocess.run([companion, "--output=json", "--no-progress", path],
                                     capture_output=True)
                try:
                    for report in json.loads(one.stdout.decode("utf-8", "surrogateescape") or "[]"):
                        reports[path] = report
                except ValueError:
                    pass
    return reports


class PeerCache:
    """The peers' answers kept in a folder, keyed by each file's path, size and time and by the
    command: the peers do not change between two builds, so a second run costs the companion's
    time alone. Without a folder it keeps nothing."""

    def __init__(self, folder):
        self.folder = folder
        if folder:
            os.makedirs(folder, exist_ok=True)

    def _name(self, command, path):
        status = os.stat(path)
        key = json.dumps([command, path, status.st_size, status.st_mtime_ns])
        return os.path.join(self.folder, hashlib.sha1(key.encode("utf-8", "surrogateescape")).hexdigest() + ".json")

    def get(self, command, path):
        if not self.folder:
            return None
        try:
            with open(self._name(command, path), encoding="utf-8") as kept:
                return json.load(kept)
        except (OSError, ValueError):
            return None

    def put(self, command, path, answer):
        if self.folder and answer is not None:
            with open(self._name(command, path), "w", encoding="utf-8") as kept:
                json.dump(answer, kept)


def run_ffprobe(path, cache):
    kept = cache.get("ffprobe", path)
    if kept is not None:
        return kept
    answer = probe(path)
    cache.put("ffprobe", path, answer)
    return answer


def probe(path):
    try:
        run = subprocess.run(["ffprobe", "-v", "quiet", "-print_format", "json", "-show_streams",
                              "-show_format", "-show_chapters", path],
                             capture_output=True, timeout=PEER_TIMEOUT_SECONDS)
        return json.loads(run.stdout or b"null")
    except (subprocess.TimeoutExpired, ValueError):
        return None


def exiftool_batch(batch, numeric):
    command = ["exiftool", "-j", "-G", "-q", "-q"] + (["-n"] if numeric else []) + batch
    found = {}
    try:
        run = subprocess.run(command, capture_output=True, timeout=PEER_TIMEOUT_SECONDS * 10)
        # Numbers kept as written: "1.00" stays "1.00", a serial keeps its digits.
        for entry in json.loads(run.stdout or b"[]", parse_float=str, parse_int=str):
            found[os.path.abspath(entry.get("SourceFile", ""))] = entry
    except (subprocess.TimeoutExpired, ValueError):
        pass
    return found


def run_exiftool(pool, files, numeric, cache):
    """exiftool's tags of each file (-n: numbers, else printed words), many files a process."""
    command = "exiftool -j -G -n" if numeric else "exiftool -j -G"
    found = {path: cache.get(command, path) for path in files}
    wanted = [path for path, kept in found.items() if kept is None]
    batches = [wanted[start:start + EXIFTOOL_BATCH] for start in range(0, len(wanted), EXIFTOOL_BATCH)]
    for batch, answers in zip(batches, pool.map(lambda b: exiftool_batch(b, numeric), batches)):
        for path in batch:
            found[path] = answers.get(path, {})
            cache.put(command, path, found[path])
    return found


def catalogue_of(companion, sample):
    """Whether the catalogue of the measured library has each kind's field: the companion
    refuses a --fields name the catalogue lacks."""
    have = {}
    for section, kind in KIND_ORDER:
        fields = OUR_FIELDS.get((section, kind), [kind])
        have[(section, kind)] = False
        for field in fields:
            run = subprocess.run([companion, "--output=json", f"--fields={section}:{field}", sample],
                                 capture_output=True)
            if run.returncode != 2:
                have[(section, kind)] = True
                break
    return have


# ---------------------------------------------------------------------------------------------
# Reporting.


def tally(facts):
    rows = {}
    for section, kind in KIND_ORDER:
        rows[(section, kind)] = {"given": 0, "agree": 0, "differ": 0, "missing": 0,
                                 "not_in_catalogue": 0}
    for fact in facts:
        row = rows[(fact.section, fact.kind)]
        row["given"] += 1
        row[fact.verdict] += 1
    return rows


def shown(value):
    return "-" if value is None else repr(str(value).replace("\n", " | "))


def fact_line(fact, root):
    name = os.path.relpath(fact.file, root) if root else fact.file
    stream = "" if fact.section in ("General", "Image") else f" #{fact.stream + 1}"
    peer = f"{fact.peer} {fact.tag} {shown(fact.value)}"
    if fact.printed is not None and str(fact.printed) != str(fact.value):
        peer += f" ({fact.printed})"
    if fact.other is not None:
        peer += f" [exiftool {fact.other.tag} {shown(fact.other.value)}]"
    rule = f"  <{fact.rule}>" if fact.rule else ""
    if fact.unrecognised:
        rule += "  (the file is not recognised)"
    return f"  {fact.verdict.upper():7} {fact.section} {fact.kind}{stream}: {name}: {peer}; ours {shown(fact.ours)}{rule}"


def print_set(name, root, facts, catalogue, verbose, skipped):
    rows = tally(facts)
    for fact in facts:
        if fact.verdict == "missing" and not catalogue.get((fact.section, fact.kind), True):
            rows[(fact.section, fact.kind)]["not_in_catalogue"] += 1
    print(f"== {name}: {len({f.file for f in facts})} files with facts")
    print(f"{'kind':34} {'agree/given':>13} {'differ':>7} {'missing':>8}")
    totals = {"given": 0, "agree": 0, "differ": 0, "missing": 0, "not_in_catalogue": 0}
    group = None
    for (section, kind), row in rows.items():
        if not row["given"]:
            continue
        for key in totals:
            totals[key] += row[key]
        note = f"  (not in catalogue: {row['not_in_catalogue']})" if not catalogue[(section, kind)] else ""
        print(f"{section + ' ' + kind:34} {row['agree']:>6}/{row['given']:<6} {row['differ']:>7} "
              f"{row['missing']:>8}{note}")
    share = 100.0 * totals["agree"] / totals["given"] if totals["given"] else 0.0
    print(f"{'total':34} {totals['agree']:>6}/{totals['given']:<6} {totals['differ']:>7} "
          f"{totals['missing']:>8}  (not in catalogue: {totals['not_in_catalogue']})")
    print(f"shown and agreeing: {share:.1f} %")
    passed = ", ".join(f"<{key}> {count}" for key, count in skipped.items() if count)
    if passed:
        print(f"passed over by rule (streams or files): {passed}")
    if verbose:
        # The differences and misses, and the agreements that a rule made.
        for fact in facts:
            if fact.verdict != "agree" or fact.rule:
                print(fact_line(fact, root))
    print()
    return rows, totals, share


def main():
    parser = argparse.ArgumentParser(usage=argparse.SUPPRESS, description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("paths", nargs="*")
    parser.add_argument("--build", default=os.environ.get("VX_BENCH_BUILD_DIR",
                                                          os.path.join(ROOT, "build", "native")))
    parser.add_argument("--verbose", action="store_true")
    parser.add_argument("--json", action="store_true")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--cache")
    args = parser.parse_args()
    companion = os.path.join(os.path.abspath(args.build), "bin", "vantrelix-fields")
    if not os.access(companion, os.X_OK):
        print(f"no {companion}: build the native preset, or name a build with --build", file=sys.stderr)
        return 2
    sets = args.paths or [p for p in DEFAULT_SETS if os.path.exists(p)]
    catalogue = None
    cache = PeerCache(args.cache)
    output = {"build": args.build, "rules": RULES, "sets": []}
    if not args.json:
        print("Rules by which we differ from a peer on purpose:")
        for key, reason in RULES.items():
            print(f"  <{key}> {reason}")
        print("Not compared: the frame rate mode (ffprobe does not give it; its two frame rates "
              "differ for constant-rate streams too)\n")
    for root in sets:
        files = media_files(root)
        if not files:
            continue
        if catalogue is None:
            catalogue = catalogue_of(companion, files[0])
        reports = run_companion(companion, files)
        with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
            probes = dict(zip(files, pool.map(lambda f: run_ffprobe(f, cache), files)))
            numeric = run_exiftool(pool, files, True, cache)
            printed = run_exiftool(pool, files, False, cache)
        facts = []
        skipped = {key: 0 for key in ("stills", "image-as-video", "module", "module-tracker",
                                      "heif-nclx", "dv-video-rate", "dv-audio-depth", "id3-unsync")}
        for path in files:
            facts += file_facts(path, reports.get(path, {}), probes.get(path), numeric.get(path),
                                printed.get(path, {}), catalogue, skipped)
        base = root if os.path.isdir(root) else os.path.dirname(root)
        if args.json:
            rows = tally(facts)
            for fact in facts:
                if fact.verdict == "missing" and not catalogue[(fact.section, fact.kind)]:
                    rows[(fact.section, fact.kind)]["not_in_catalogue"] += 1
            total = {key: sum(row[key] for row in rows.values())
                     for key in ("given", "agree", "differ", "missing", "not_in_catalogue")}
            output["sets"].append({
                "set": root, "files": len(files), "passed_over": skipped, "total": total,
                "agree_percent": round(100.0 * total["agree"] / total["given"], 1) if total["given"] else 0.0,
                "kinds": [dict(section=s, kind=k, in_catalogue=catalogue[(s, k)], **row)
                          for (s, k), row in rows.items() if row["given"]],
                "facts": [{"file": os.path.relpath(f.file, base), "section": f.section,
                           "kind": f.kind, "stream": f.stream + 1, "peer": f.peer, "tag": f.tag,
                           "value": f.value, "printed": f.printed, "ours": f.ours,
                           "verdict": f.verdict, "rule": f.rule, "recognised": not f.unrecognised,
                           "other": None if f.other is None else {"tag": f.other.tag, "value": f.other.value}}
                          for f in facts]})
        else:
            print_set(root, base, facts, catalogue, args.verbose, skipped)
    if args.json:
        json.dump(output, sys.stdout, indent=1, default=str)
        print()
    return 0


if __name__ == "__main__":
    sys.exit(main())
