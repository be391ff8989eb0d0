// Looks at and drives the windows of a running program from outside its window code: used both
// from another process (the program itself under test) and from a helper thread in the same one.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace probe {

constexpr DWORD kPatience = 20000;  // milliseconds to wait for a window before giving up

// "/srv/a.bin" as Wine's drive Z: sees it, "Z:\srv\a.bin".
std::string WindowsPath(const std::string& unixPath);

std::string ClassName(HWND window);
std::string Text(HWND window);
std::vector<HWND> TopLevelWindows(DWORD processId);
std::vector<HWND> VisibleTopLevelWindows(DWORD processId);
std::vector<HWND> Children(HWND window);

// Polls until `find` gives a window (or `done` holds), null (false) after the timeout.
HWND WaitForWindow(const std::function<HWND()>& find, DWORD timeoutMs = kPatience);
bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs = kPatience);

// The process's visible system dialog (class "#32770") of each kind.
HWND FindOpenDialog(DWORD processId);
HWND FindMessageBox(DWORD processId);
// The process's top-level window of that window class.
HWND FindWindowOfClass(DWORD processId, const std::string& className);

struct MessageBoxContent {
  std::string caption;
  std::string text;
  std::vector<std::string> buttons;  // visible buttons' captions
  HICON icon = nullptr;              // the visible icon, null when it shows none
  RECT bounds{};
};
MessageBoxContent ReadMessageBox(HWND box);

enum class Dismissal { EnterKey, EscapeKey, CloseBox, OkButton };
void Dismiss(HWND box, Dismissal how);

// Fills the open dialog's file-name box and confirms, or cancels it.
void ChooseFile(HWND openDialog, const std::string& path);
void Cancel(HWND openDialog);

// Waits until the window's thread is back in a message loop (a modal one included).
bool WaitForIdle(HWND window);

// A child's rectangle in its parent's client coordinates.
RECT RectInParent(HWND child);
SIZE ClientSize(HWND window);

std::vector<std::string> ListItems(HWND list);

// The clipboard's Unicode text in this process's 8-bit form (the list's), empty when it holds none.
std::string ClipboardText();
void SetClipboardText(const std::string& text);

// The process's visible popup menu (class "#32768") and its commands, with whether each is enabled.
HWND FindPopupMenu(DWORD processId);
struct MenuCommand {
  std::string caption;
  bool enabled = false;
  bool operator==(const MenuCommand&) const = default;
};
std::vector<MenuCommand> MenuCommands(HWND popupMenu);
// Chooses the menu's command at that position (from 0) with the keyboard, as a user does.
void ChooseMenuCommand(HWND popupMenu, int position);

// A drop as Explorer hands it over (DROPFILES with wide names), owned by the receiver once posted.
HGLOBAL MakeDrop(const std::vector<std::string>& paths);

// The pixels (0x00RRGGBB) of a screen area, as drawn.
struct Capture {
  POINT origin{};  // the area's top left corner on the screen
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};
Capture CaptureScreen(const RECT& area);
// The captured pixels of a part of the screen, row by row; empty unless the capture holds it all.
std::vector<std::uint32_t> CapturedPixels(const Capture& capture, const RECT& screenArea);
void SaveBitmap(const Capture& capture, const std::string& path);

// The screen density that Wine gives to programs started after this call.
void SetScreenDensity(DWORD pixelsPerInch);

// A program started for a test, ended when the test is done with it.
class ChildProcess {
 public:
  ChildProcess(const std::string& executable, const std::string& workingFolder,
               const std::vector<std::string>& arguments = {});
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  DWORD Id() const { return info_.dwProcessId; }
  bool Started() const { return info_.hProcess != nullptr; }
  // True when it ended within the time; its exit code is then in `exitCode`.
  bool WaitForExit(DWORD timeoutMs, DWORD& exitCode);

 private:
  PROCESS_INFORMATION info_{};
};

// A fresh folder holding copies of the given files, each under the name paired with it.
void PrepareFolder(const std::string& folder,
                   const std::vector<std::pair<std::string, std::string>>& files);
void WriteFile(const std::string& path, const std::string& bytes);

}  // namespace probe
