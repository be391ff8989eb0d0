#pragma once

#include <string>
#include <vector>

#include "Form.h"
#include "StdControls.h"

// The main window: a fixed-pitch list of report lines, the chosen file's path and the button
// that picks the file. Files also come dropped on the window or named on the command line; the
// list's lines go to the clipboard by Ctrl+C or its context menu.
class TForm1 : public framework::TForm {
 public:
  TForm1();

  framework::TListBox* ListBox1 = nullptr;
  framework::TEdit* Edit1 = nullptr;
  framework::TButton* Button1 = nullptr;

  // Makes sure the analysis library loads; says "Dll not found." and closes the window otherwise.
  // Once it loads, the window takes dropped files, and reports the command line's files as soon
  // as it is shown.
  void FormShow(framework::TComponent& sender);
  // Picks a file, shows its path and appends its field report to the list.
  void Button1Click(framework::TComponent& sender);

  // The context menu's commands.
  static constexpr UINT kCopyLine = 1;
  static constexpr UINT kCopyAllLines = 2;

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  bool IsShortCut(const MSG& message) override;

 private:
  // Shows the path in Edit1 and appends the file's report to the list.
  void ReportFile(const std::string& path);
  // Reports each file in turn as a pick would; a folder is passed over with an error. Each error
  // is shown in its own box and the next file follows.
  void ReportFiles(const std::vector<std::string>& paths);
  // The list's context menu, at a point on the screen.
  void ShowListMenu(POINT screenPoint);
  // Where the keyboard's context menu opens: at the selected line, else at the list's corner.
  POINT KeyboardMenuPoint() const;
  void CopySelectedLine();
  void CopyAllLines();
};

// The main window's form description.
const framework::TFormDescription& Form1Description();

extern TForm1* Form1;
