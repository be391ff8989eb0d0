// The field report: every field of the analysis library's catalogue, section by section, with its
// value for one file, handed line by line to a receiver.
#pragma once

#include <functional>
#include <string>

#include "VantrelixApi.h"

// Receiver of the report's lines. Any of its operations may throw; the report then cleans up
// and lets the error through.
class ReportSink {
 public:
  virtual ~ReportSink() = default;
  // Appends one line after those already there.
  virtual void AddLine(const std::string& line) = 0;
  // The text's width in pixels as the receiver measures it; an empty text measures 0.
  virtual int MeasureWidth(const std::string& text) = 0;
  // How far, in pixels, the output must scroll sideways.
  virtual void SetHorizontalExtent(int width) = 0;
};

// Runs one report of the file at `path` (8-bit text) into `sink` through the library's slots.
// Headers read "-----Section-----"; field lines hold the name padded to the name column, ": " and
// the value. Every line handed to the sink is measured, and the extent is the widest of them.
// Throws, before any call to the library, when an entry the report calls is missing, and after the
// clean-up, every line made, when the library answered 0 to the opening: `Vantrelix.dll could not
// open "PATH"`. When the file was opened, `whileOpen` (if given) is called after the last line with
// the analysis object, so that a caller can ask it more before it is closed; an error it throws
// goes through after the clean-up, as the sink's do.
void BuildFieldReport(const std::string& path, ReportSink& sink,
                      const std::function<void(AnalysisHandle)>& whileOpen = {});
