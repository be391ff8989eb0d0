#pragma once

#include <string>

#include "FieldReport.h"
#include "StdControls.h"

// The main window's receiver of one report: appends to the list, measures in the list's own font
// and widens the list's sideways scroll range. While it lives the list does not redraw; when it
// goes, however the report ended, the list redraws once.
class TListBoxReportSink : public ReportSink {
 public:
  explicit TListBoxReportSink(framework::TListBox& list);

  // Raises "Unable to insert a line" when the list refuses the line.
  void AddLine(const std::string& line) override;
  int MeasureWidth(const std::string& text) override;
  // Never narrows the range below what the list already holds, so every earlier line still
  // scrolls to its end.
  void SetHorizontalExtent(int width) override;

 private:
  framework::TListBox& list_;
  framework::TRedrawSuspension redraw_;
  framework::TTextCanvas canvas_;
};
