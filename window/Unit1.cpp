/*
 * Runs the main window: once shown and with the analysis library loaded, it reports files picked
 * by the button, dropped on the window or named on the command line. Each file goes through
 * ReportFile, which builds a fresh list sink per file and appends that file's report after the
 * earlier ones. A right click, Shift+F10, the menu key and Ctrl+C on the list lead to the copy
 * commands, which put one line or all lines on the clipboard.
 */
#include "Unit1.h"

#include <shellapi.h>
#include <windowsx.h>

#include <memory>
#include <stdexcept>

#include "Application.h"
#include "Clipboard.h"
#include "Dialogs.h"
#include "FieldReport.h"
#include "ListBoxReportSink.h"
#include "Menus.h"
#include "Shell.h"
#include "VantrelixDll.h"

TForm1* Form1 = nullptr;

namespace {

// Posted by FormShow, so that the command line's files are reported once the window is shown.
constexpr UINT kReportCommandLine = WM_APP + 1;

// The high bit of GetKeyState is set while the key is down as of the message being handled.
bool KeyIsDown(int key) { return (GetKeyState(key) & 0x8000) != 0; }

}  // namespace

// The published names are those the form description uses for its controls and handlers, so the
// description's ListBox1, Edit1, Button1, FormShow and Button1Click bind to these members.
TForm1::TForm1() : TForm(Form1Description()) {
  PublishField("ListBox1", ListBox1);
  PublishField("Edit1", Edit1);
  PublishField("Button1", Button1);
  PublishMethod("FormShow", &TForm1::FormShow);
  PublishMethod("Button1Click", &TForm1::Button1Click);
}

void TForm1::FormShow(framework::TComponent&) {
  if (!LoadAnalysisLibrary("Vantrelix.dll")) {
    framework::ShowMessage("Dll not found.");
    Close();
    return;
  }
  DragAcceptFiles(Handle(), TRUE);
  if (!framework::Application().Parameters().empty())
    PostMessageA(Handle(), kReportCommandLine, 0, 0);
}

void TForm1::Button1Click(framework::TComponent&) {
  // A new dialog on every click, owned (and released) by the window.
  auto& dialog = Own(std::make_unique<framework::TOpenDialog>("OpenDialog"));
  if (!dialog.Execute(Handle())) return;
  ReportFile(dialog.FileName());
}

void TForm1::ReportFile(const std::string& path) {
  Edit1->SetText(path);
  // The list is not cleared first, so each file's lines follow those already there.
  TListBoxReportSink sink(*ListBox1);
  BuildFieldReport(path, sink);
}

void TForm1::ReportFiles(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    // The folder check throws inside the guard, so a folder is treated like any failed report and
    // the loop goes on to the next path.
    framework::Guarded([&] {
      if (framework::IsFolder(path))
        throw std::runtime_error("\"" + path + "\" is a folder, not a file");
      ReportFile(path);
    });
  }
}

LRESULT TForm1::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DROPFILES: {
      // DragFinish must run whether or not reading the names throws; it runs before the reports,
      // so the drop is released before the long work starts.
      const auto drop = reinterpret_cast<HDROP>(wParam);
      std::vector<std::string> files;
      try {
        files = framework::DroppedFiles(drop);
      } catch (...) {
        DragFinish(drop);
        throw;
      }
      DragFinish(drop);
      ReportFiles(files);
      return 0;
    }
    case kReportCommandLine:
      ReportFiles(framework::Application().Parameters());
      return 0;
    case WM_CONTEXTMENU:
      // wParam names the window clicked; menus for any other window go to the base handler.
      if (reinterpret_cast<HWND>(wParam) == ListBox1->Handle()) {
        // From the keyboard (Shift+F10, the menu key) the point is -1, -1.
        const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        const bool fromKeyboard = point.x == -1 && point.y == -1;
        if (!fromKeyboard) {
          // A right click selects the line under the pointer, as in Explorer's lists.
          POINT inList = point;
          // ItemAtPoint works in the list's client coordinates; a negative result means no line is
          // under the pointer and the selection stays as it was.
          ScreenToClient(ListBox1->Handle(), &inList);
          const int item = ListBox1->ItemAtPoint(inList);
          if (item >= 0) ListBox1->SetItemIndex(item);
        }
        ShowListMenu(fromKeyboard ? KeyboardMenuPoint() : point);
        return 0;
      }
      break;
    default:
      break;
  }
  return TForm::HandleMessage(message, wParam, lParam);
}

// Ctrl+C, Shift+F10 and the menu key on the list.
bool TForm1::IsShortCut(const MSG& message) {
  // Only key messages aimed at the list count, and none while ListBox1 is still null.
  if (ListBox1 == nullptr || message.hwnd != ListBox1->Handle()) return false;
  const WPARAM key = message.wParam;
  const bool down = message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
  const bool up = message.message == WM_KEYUP || message.message == WM_SYSKEYUP;
  if (!down && !up) return false;
  const bool menuKey = key == VK_APPS || (key == VK_F10 && KeyIsDown(VK_SHIFT));
  // Alt must be up, so Ctrl+Alt+C is not taken as a copy.
  const bool copyKey = key == 'C' && KeyIsDown(VK_CONTROL) && !KeyIsDown(VK_MENU);
  if (!menuKey && !copyKey) return false;
  // Both halves of the key press are taken, so the system makes no second menu of its own.
  if (down && copyKey) CopySelectedLine();
  if (down && menuKey) ShowListMenu(KeyboardMenuPoint());
  return true;
}

// For a selected line whose rectangle is left 0, bottom 16, the menu opens at client point (0,
// 16), converted to the screen; with no selection it opens at the list's client origin.
POINT TForm1::KeyboardMenuPoint() const {
  POINT point{0, 0};
  const int selected = ListBox1->ItemIndex();
  if (selected >= 0) {
    const RECT item = ListBox1->ItemRect(selected);
    point = POINT{item.left, item.bottom};
  }
  ClientToScreen(ListBox1->Handle(), &point);
  return point;
}

void TForm1::ShowListMenu(POINT screenPoint) {
  // Copy line is enabled only with a selection and Copy all lines only when the list has lines;
  // any result other than the two commands does nothing.
  const UINT chosen =
      framework::ChooseFromPopupMenu(Handle(), screenPoint,
                                     {{kCopyLine, "Copy line", ListBox1->ItemIndex() >= 0},
                                      {kCopyAllLines, "Copy all lines", ListBox1->Count() > 0}});
  if (chosen == kCopyLine) CopySelectedLine();
  if (chosen == kCopyAllLines) CopyAllLines();
}

void TForm1::CopySelectedLine() {
  const int selected = ListBox1->ItemIndex();
  if (selected >= 0) framework::SetClipboardText(Handle(), ListBox1->Item(selected));
}

void TForm1::CopyAllLines() {
  const int count = ListBox1->Count();
  if (count == 0) return;
  std::string text;
  // Lines are joined with CR LF and no trailing separator: "a" and "b" give "a\r\nb". An empty
  // list leaves the clipboard untouched.
  for (int i = 0; i < count; ++i) {
    if (i > 0) text += "\r\n";
    text += ListBox1->Item(i);
  }
  framework::SetClipboardText(Handle(), text);
}
