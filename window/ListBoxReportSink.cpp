/*
 * Adapts the report's sink to a list box: each line is appended, widths are measured with a canvas
 * in the list's font, and the sideways scroll range only grows.
 */
#include "ListBoxReportSink.h"

#include <algorithm>
#include <stdexcept>

TListBoxReportSink::TListBoxReportSink(framework::TListBox& list)
    : list_(list), redraw_(list.SuspendRedraw()), canvas_(list.Handle(), list.Font()) {}

void TListBoxReportSink::AddLine(const std::string& line) {
  const LRESULT added = list_.AddItem(line);
  // LB_ERR and LB_ERRSPACE are the list's failure results; any other value is the new line's
  // index.
  if (added == LB_ERR || added == LB_ERRSPACE) throw std::runtime_error("Unable to insert a line");
}

int TListBoxReportSink::MeasureWidth(const std::string& text) { return canvas_.TextWidth(text); }

void TListBoxReportSink::SetHorizontalExtent(int width) {
  list_.SetHorizontalExtent(std::max(width, list_.HorizontalExtent()));
}
