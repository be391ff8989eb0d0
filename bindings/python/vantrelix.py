"""A file's report from the Vantrelix analysis library, as dictionaries and lists.

Uses only the standard library (ctypes and json). The library is the one beside this module
(Vantrelix.dll on Windows, libVantrelix.so elsewhere) unless another is named:

    import vantrelix
    report = vantrelix.report("film.mkv")
    print(report["General"]["Format"], [a.get("Language") for a in report.get("Audio", [])])

    library = vantrelix.Library("/opt/vantrelix/libVantrelix.so")
    library.report("photo.jpg", fields=["Image:Width", "Image:Height"])

A report is the library's JSON: "General" is a dict of its fields, and each other kind that the
file has streams of ("Video", "Audio", "Text", "Chapters", "Image", "Menu") a list of dicts, one
per stream. Only fields with a value appear; every value is a string. A byte of a name that is
not UTF-8 comes back as a lone surrogate, as os.fsdecode makes it, so os.fsencode gives it back.
"""

import ctypes
import json
import os
import sys

__all__ = ["Library", "report"]

_WINDOWS = sys.platform == "win32"
LIBRARY_NAME = "Vantrelix.dll" if _WINDOWS else "libVantrelix.so"

# The entries used, with their result and argument types. Handles are one machine word. Windows
# uses the wide family (UTF-16, as wchar_t is there); elsewhere the 8-bit one, whose texts are
# UTF-8, so that file names pass as their bytes.
_HANDLE = ctypes.c_size_t
if _WINDOWS:
    _TEXT = ctypes.c_wchar_p
    _ENTRIES = {
        "New": ("Vantrelix_New", _HANDLE, []),
        "Delete": ("Vantrelix_Delete", None, [_HANDLE]),
        "Open": ("Vantrelix_Open", ctypes.c_size_t, [_HANDLE, _TEXT]),
        "Inform": ("Vantrelix_Inform", _TEXT, [_HANDLE, ctypes.c_size_t]),
        "Option": ("Vantrelix_Option", _TEXT, [_HANDLE, _TEXT, _TEXT]),
    }
else:
    _TEXT = ctypes.c_char_p
    _ENTRIES = {
        "New": ("VantrelixA_New", _HANDLE, []),
        "Delete": ("VantrelixA_Delete", None, [_HANDLE]),
        "Open": ("VantrelixA_Open", ctypes.c_size_t, [_HANDLE, _TEXT]),
        "Inform": ("VantrelixA_Inform", _TEXT, [_HANDLE, ctypes.c_size_t]),
        "Option": ("VantrelixA_Option", _TEXT, [_HANDLE, _TEXT, _TEXT]),
    }


def _text(value):
    """A text for the library's entries: str on Windows, bytes (file-system bytes) elsewhere."""
    if _WINDOWS:
        return os.fsdecode(value)
    return os.fsencode(value)


class Library:
    """One loaded analysis library. Safe to share between threads: each report uses an analysis
    object of its own."""

    def __init__(self, path=None):
        if path is None:
            path = os.path.join(os.path.dirname(os.path.abspath(__file__)), LIBRARY_NAME)
        # The 32-bit library's entries are stdcall.
        loader = ctypes.WinDLL if _WINDOWS else ctypes.CDLL
        self._library = loader(os.fspath(path))
        self._entries = {}
        for verb, (name, result, arguments) in _ENTRIES.items():
            entry = getattr(self._library, name)
            entry.restype = result
            entry.argtypes = arguments
            self._entries[verb] = entry

    def report(self, path, fields=None):
        """The report of the file at `path` as a dict; `fields` ("Section:Field" names) narrows
        it to those fields (General's CompleteName is always kept). Raises OSError when the
        library cannot open the file."""
        entries = self._entries
        handle = entries["New"]()
        if handle == 0:
            raise OSError("the analysis library gave no analysis object")
        try:
            entries["Option"](handle, _text("Output"), _text("JSON"))
            if fields:
                entries["Option"](handle, _text("Output_Fields"), _text(",".join(fields)))
            if entries["Open"](handle, _text(path)) == 0:
                raise OSError("the analysis library cannot open %r" % (os.fspath(path),))
            text = entries["Inform"](handle, 0)
        finally:
            entries["Delete"](handle)
        if isinstance(text, bytes):
            text = text.decode("utf-8")
        return json.loads(text)


_default = None


def report(path, fields=None):
    """The report of the file at `path`, from the library beside this module."""
    global _default
    if _default is None:
        _default = Library()
    return _default.report(path, fields)
