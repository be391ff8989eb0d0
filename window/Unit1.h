#pragma once

#include "Form.h"
#include "StdControls.h"

// The main window: a fixed-pitch list of report lines, the chosen file's path and the button
// that picks the file.
class TForm1 : public framework::TForm {
 public:
  TForm1();

  framework::TListBox* ListBox1 = nullptr;
  framework::TEdit* Edit1 = nullptr;
  framework::TButton* Button1 = nullptr;

  // Makes sure the analysis library loads; says "Dll not found." and closes the window otherwise.
  void FormShow(framework::TComponent& sender);
  // Picks a file, shows its path and appends its field report to the list.
  void Button1Click(framework::TComponent& sender);
};

// The main window's form description.
const framework::TFormDescription& Form1Description();

extern TForm1* Form1;
