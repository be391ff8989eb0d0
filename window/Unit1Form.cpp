// The main window as laid out at 96 pixels per inch with a text height of 13 pixels.
#include "Unit1.h"

using namespace framework;

const TFormDescription& Form1Description() {
  static const TFormDescription description{
      .name = "Form1",
      .className = "TForm1",
      .caption = "Vantrelix fields viewer",
      .clientWidth = 793,  // outer 801 x 769 with the frame of the system it was laid out on
      .clientHeight = 742,
      .color = COLOR_BTNFACE,
      .font = {.name = "MS Sans Serif", .height = 11},
      .onShow = "FormShow",
      .controls =
          {
              {
                  .kind = TControlKind::ListBox,
                  .name = "ListBox1",
                  .left = 8,
                  .top = 40,
                  .width = 776,
                  .height = 695,
                  .anchors = akLeft | akTop | akRight | akBottom,
                  // Fixed pitch, so that the report's name column lines up.
                  .font = TFontDescription{.name = "Courier New", .height = 11},
                  .tabOrder = 0,
                  .sorted = false,
                  .integralHeight = false,
              },
              {
                  .kind = TControlKind::Edit,
                  .name = "Edit1",
                  .left = 8,
                  .top = 8,
                  .width = 744,
                  .height = 21,
                  .anchors = akLeft | akTop | akRight,
                  .tabOrder = 1,
                  .readOnly = true,
              },
              {
                  .kind = TControlKind::Button,
                  .name = "Button1",
                  .left = 758,
                  .top = 8,
                  .width = 27,
                  .height = 20,
                  .anchors = akTop | akRight,
                  .tabOrder = 2,
                  .caption = "...",
                  .onClick = "Button1Click",
              },
          },
  };
  return description;
}
