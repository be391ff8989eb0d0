// DjVu: no Debian tool here writes it; documents are built from the published layout ("AT&T",
// FORM:DJVU with its INFO chunk; FORM:DJVM with a directory chunk before its first page).
#include <gtest/gtest.h>

#include "BuiltBytes.h"
#include "ImageGolden.h"

namespace vxa::test {
namespace {

std::vector<std::uint8_t> Chunk(std::string_view type, const std::vector<std::uint8_t>& payload) {
  Bytes8 chunk;
  chunk.Text(type).Be(payload.size(), 4);
  chunk.data.insert(chunk.data.end(), payload.begin(), payload.end());
  if (payload.size() % 2) chunk.Zeros(1);
  return chunk.data;
}

std::vector<std::uint8_t> Page() {
  Bytes8 info;
  info.Be(2550, 2).Be(3300, 2).Be(26, 1).Be(0, 1).Le(300, 2).Be(22, 1).Be(1, 1);
  Bytes8 form;
  form.Text("DJVU");
  const std::vector<std::uint8_t> chunk = Chunk("INFO", info.data);
  form.data.insert(form.data.end(), chunk.begin(), chunk.end());
  return Chunk("FORM", form.data);
}

TEST(DjVu, ReadsTheFirstPagesInfo) {
  const FieldMap page = {{"Format", "DjVu"},
                         {"Width", "2550"},
                         {"Height", "3300"},
                         {"ResolutionX", "300"},
                         {"ResolutionY", "300"}};
  std::vector<std::uint8_t> single = Bytes8().Text("AT&T").data;
  const std::vector<std::uint8_t> form = Page();
  single.insert(single.end(), form.begin(), form.end());
  ExpectReport(AnalyseBytes(single), OneImage("DjVu", page, {{"FormatVersion", "0.26"}}));

  Bytes8 document;
  document.Text("DJVM");
  const std::vector<std::uint8_t> dirm = Chunk("DIRM", {0x81, 0, 1, 0, 0, 0, 0x10});
  document.data.insert(document.data.end(), dirm.begin(), dirm.end());
  document.data.insert(document.data.end(), form.begin(), form.end());
  std::vector<std::uint8_t> multi = Bytes8().Text("AT&T").data;
  const std::vector<std::uint8_t> outer = Chunk("FORM", document.data);
  multi.insert(multi.end(), outer.begin(), outer.end());
  ExpectReport(
      AnalyseBytes(multi),
      OneImage("DjVu", page, {{"FormatVersion", "0.26"}, {"FormatProfile", "Multi-page"}}));
  // The page's INFO cut by the end of the file.
  single.resize(single.size() - 6);
  ExpectReport(AnalyseBytes(single), OneImage("DjVu", {{"Format", "DjVu"}}));
}

}  // namespace
}  // namespace vxa::test
