#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace framework {

// A form is written down as data: one description of the window and one per control, every field
// with a default, all lengths as laid out at 96 pixels per inch.

struct TFontDescription {
  std::string name = "MS Sans Serif";
  int height = 11;  // character height in pixels at 96 pixels per inch (11 is the 8-point size)
  bool bold = false;
  BYTE charset = DEFAULT_CHARSET;
};

enum TAnchor : unsigned {
  akLeft = 1,
  akTop = 2,
  akRight = 4,
  akBottom = 8,
};

enum class TControlKind { ListBox, Edit, Button };

struct TControlDescription {
  TControlKind kind = TControlKind::Edit;
  std::string name;
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  unsigned anchors = akLeft | akTop;     // the client-area edges whose distances the control keeps
  std::optional<TFontDescription> font;  // none: the form's font
  int tabOrder = 0;
  std::string caption;
  bool readOnly = false;        // edit
  bool sorted = false;          // list box
  bool integralHeight = false;  // list box: round its height to whole rows
  std::string onClick;          // button: name of the form's handler
};

struct TFormDescription {
  std::string name;
  std::string className;
  std::string caption;
  int clientWidth = 0;
  int clientHeight = 0;
  int color = COLOR_BTNFACE;  // a system colour index
  TFontDescription font;
  std::string onShow;  // name of the form's handler
  std::vector<TControlDescription> controls;
};

}  // namespace framework
