/*
 * Helpers that let a test drive another process's windows through Win32 messages. They find its
 * top-level windows, open dialog, message boxes and popup menus by class and control id, read
 * their text, list items and menu commands, and post keys or commands to dismiss a box or choose
 * an item. Waits poll every 20 ms until a timeout. Other helpers capture screen pixels and save
 * them as a bitmap, move clipboard text as UTF-16, build file-drop memory, set the desktop density
 * in the registry, start a child process that is ended with its object, and prepare folders of
 * files, all with 8-bit ANSI code page strings.
 */
#include "GuiProbe.h"

#include <shlobj.h>

#include <cstring>
#include <fstream>
#include <stdexcept>

namespace probe {

namespace {

// Wine's open dialog keeps the file-name box as this ComboBoxEx32 (cmb13).
constexpr int kFileNameBox = 0x47C;
// The message box's text is the static of this id, in Wine as in Windows.
constexpr int kMessageText = 0xFFFF;

// param points at the pair of the wanted process id and the result list. Returning TRUE keeps the
// enumeration going over every top-level window.
BOOL CALLBACK CollectTopLevel(HWND window, LPARAM param) {
  auto* found = reinterpret_cast<std::pair<DWORD, std::vector<HWND>>*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == found->first) found->second.push_back(window);
  return TRUE;
}

// EnumChildWindows also visits grandchildren, so this collects every descendant.
BOOL CALLBACK CollectChild(HWND window, LPARAM param) {
  reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
  return TRUE;
}

// #32770 is the system dialog class, shared by the open dialog and message boxes alike.
bool IsDialog(HWND window) { return ClassName(window) == "#32770"; }

// lParam 1 is a repeat count of one. 0xC0000001 also sets the previous-state and transition bits
// that a key-up carries. Posting returns without waiting for the target window.
void PostKey(HWND window, WORD key) {
  PostMessageA(window, WM_KEYDOWN, key, 1);
  PostMessageA(window, WM_KEYUP, key, 0xC0000001);
}

}  // namespace

// Maps a Unix path to the Z: drive form, so "/tmp/a.txt" becomes "Z:\tmp\a.txt".
std::string WindowsPath(const std::string& unixPath) {
  std::string path = "Z:" + unixPath;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

std::string ClassName(HWND window) {
  char name[256] = {};
  GetClassNameA(window, name, sizeof(name));
  return name;
}

std::string Text(HWND window) {
  // Room for 65535 characters plus the terminator that WM_GETTEXT counts in its size; longer texts
  // are cut.
  std::string text(65536, '\0');
  // WM_GETTEXT is carried across processes, where GetWindowText only reads the caption.
  const LRESULT length =
      SendMessageA(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  // Keeps only the characters copied, and a result of zero or less gives empty text.
  text.resize(length > 0 ? static_cast<size_t>(length) : 0);
  return text;
}

// Includes hidden windows; VisibleTopLevelWindows filters them out.
std::vector<HWND> TopLevelWindows(DWORD processId) {
  std::pair<DWORD, std::vector<HWND>> found{processId, {}};
  EnumWindows(&CollectTopLevel, reinterpret_cast<LPARAM>(&found));
  return found.second;
}

std::vector<HWND> VisibleTopLevelWindows(DWORD processId) {
  std::vector<HWND> visible;
  for (HWND window : TopLevelWindows(processId)) {
    if (IsWindowVisible(window)) visible.push_back(window);
  }
  return visible;
}

std::vector<HWND> Children(HWND window) {
  std::vector<HWND> children;
  EnumChildWindows(window, &CollectChild, reinterpret_cast<LPARAM>(&children));
  return children;
}

// find is always tried at least once, even with a timeout of 0, and the loop gives up only after
// the deadline has passed.
HWND WaitForWindow(const std::function<HWND()>& find, DWORD timeoutMs) {
  const ULONGLONG end = GetTickCount64() + timeoutMs;
  for (;;) {
    if (HWND window = find()) return window;
    if (GetTickCount64() > end) return nullptr;
    Sleep(20);
  }
}

bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  const ULONGLONG end = GetTickCount64() + timeoutMs;
  for (;;) {
    if (done()) return true;
    if (GetTickCount64() > end) return false;
    Sleep(20);
  }
}

// The file-name control is what tells the open dialog apart from a message box, since both are
// dialogs.
HWND FindOpenDialog(DWORD processId) {
  for (HWND window : VisibleTopLevelWindows(processId)) {
    if (IsDialog(window) && GetDlgItem(window, kFileNameBox) != nullptr) return window;
  }
  return nullptr;
}

// Like FindOpenDialog, this looks only at visible windows, so a box that is not yet shown is not
// found. FindWindowOfClass also sees hidden windows.
HWND FindMessageBox(DWORD processId) {
  for (HWND window : VisibleTopLevelWindows(processId)) {
    if (IsDialog(window) && GetDlgItem(window, kMessageText) != nullptr) return window;
  }
  return nullptr;
}

HWND FindWindowOfClass(DWORD processId, const std::string& className) {
  for (HWND window : TopLevelWindows(processId)) {
    if (ClassName(window) == className) return window;
  }
  return nullptr;
}

// Buttons are collected in child order, from visible Button controls only. icon is set only from a
// visible static with the icon style, and otherwise keeps its default.
MessageBoxContent ReadMessageBox(HWND box) {
  MessageBoxContent content;
  content.caption = Text(box);
  content.text = Text(GetDlgItem(box, kMessageText));
  GetWindowRect(box, &content.bounds);
  for (HWND child : Children(box)) {
    if (!IsWindowVisible(child)) continue;
    const std::string kind = ClassName(child);
    if (kind == "Button") content.buttons.push_back(Text(child));
    const LONG style = GetWindowLongA(child, GWL_STYLE);
    if (kind == "Static" && (style & SS_TYPEMASK) == SS_ICON) {
      content.icon = reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0));
    }
  }
  return content;
}

// Every way is posted, so the box closes on its own thread after this returns. OkButton passes the
// button's handle along with the click, as a real click does.
void Dismiss(HWND box, Dismissal how) {
  switch (how) {
    case Dismissal::EnterKey:
      PostKey(box, VK_RETURN);
      break;
    case Dismissal::EscapeKey:
      PostKey(box, VK_ESCAPE);
      break;
    case Dismissal::CloseBox:
      PostMessageA(box, WM_SYSCOMMAND, SC_CLOSE, 0);
      break;
    case Dismissal::OkButton:
      PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                   reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
      break;
  }
}

// The path is written into the box synchronously before the OK click is posted, so the dialog
// reads the new text when it handles the click.
void ChooseFile(HWND openDialog, const std::string& path) {
  SendMessageA(GetDlgItem(openDialog, kFileNameBox), WM_SETTEXT, 0,
               reinterpret_cast<LPARAM>(path.c_str()));
  PostMessageA(openDialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(openDialog, IDOK)));
}

void Cancel(HWND openDialog) {
  PostMessageA(openDialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(openDialog, IDCANCEL)));
}

// True when the window's thread answers WM_NULL within kPatience milliseconds; false on timeout or
// failure.
bool WaitForIdle(HWND window) {
  DWORD_PTR result = 0;
  return SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, kPatience, &result) != 0;
}

RECT RectInParent(HWND child) {
  RECT rect{};
  GetWindowRect(child, &rect);
  // Converts the screen rectangle to the parent's client coordinates, passing the RECT as its two
  // corner POINTs.
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

SIZE ClientSize(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  // A client rectangle always starts at 0,0, so right and bottom are the width and height.
  return SIZE{client.right, client.bottom};
}

std::vector<std::string> ListItems(HWND list) {
  // Read as UTF-16 and converted here: Wine's cross-process LB_GETTEXT for the 8-bit family
  // writes the wide text into the caller's 8-bit sized buffer.
  std::vector<std::string> items;
  const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, i, 0);
    // One extra unit for the terminator that LB_GETTEXT writes.
    std::wstring wide(length > 0 ? static_cast<size_t>(length) + 1 : 1, L'\0');
    const LRESULT copied = SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(wide.data()));
    wide.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
    // Up to two bytes per wide unit, enough for double-byte code pages.
    std::string item(wide.size() * 2 + 1, '\0');
    const int bytes =
        WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), item.data(),
                            static_cast<int>(item.size()), nullptr, nullptr);
    item.resize(bytes > 0 ? static_cast<size_t>(bytes) : 0);
    items.push_back(item);
  }
  return items;
}

std::string ClipboardText() {
  std::string text;
  // Returns empty text if the clipboard cannot be opened, holds no Unicode text, or the text is
  // empty.
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* wide = static_cast<const wchar_t*>(GlobalLock(data))) {
      const int bytes = WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
      // The size counts the terminator, so 1 means empty text; the terminator is dropped once
      // converted.
      if (bytes > 1) {
        text.resize(static_cast<size_t>(bytes));
        WideCharToMultiByte(CP_ACP, 0, wide, -1, text.data(), bytes, nullptr, nullptr);
        text.resize(static_cast<size_t>(bytes) - 1);
      }
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

void SetClipboardText(const std::string& text) {
  // The count includes the terminator, so the text placed on the clipboard is null-terminated.
  const int units = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, static_cast<size_t>(units) * sizeof(wchar_t));
  MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, static_cast<wchar_t*>(GlobalLock(memory)),
                      units);
  GlobalUnlock(memory);
  if (!OpenClipboard(nullptr)) throw std::runtime_error("cannot open the clipboard");
  // Clears the clipboard's current content before the new text is placed; after SetClipboardData
  // the system owns the memory.
  EmptyClipboard();
  SetClipboardData(CF_UNICODETEXT, memory);
  CloseClipboard();
}

HWND FindPopupMenu(DWORD processId) {
  for (HWND window : VisibleTopLevelWindows(processId)) {
    // #32768 is the system class of popup menus.
    if (ClassName(window) == "#32768") return window;
  }
  return nullptr;
}

std::vector<MenuCommand> MenuCommands(HWND popupMenu) {
  constexpr UINT kGetMenu = 0x01E1;  // MN_GETHMENU
  const auto menu = reinterpret_cast<HMENU>(SendMessageA(popupMenu, kGetMenu, 0, 0));
  std::vector<MenuCommand> commands;
  // If the menu handle does not come back, there are no commands.
  const int count = menu != nullptr ? GetMenuItemCount(menu) : 0;
  for (int i = 0; i < count; ++i) {
    char caption[256] = {};
    GetMenuStringA(menu, static_cast<UINT>(i), caption, sizeof(caption), MF_BYPOSITION);
    const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
    // An item is enabled unless it is grayed or disabled. Captions longer than 255 characters are
    // cut.
    commands.push_back({caption, (state & (MF_GRAYED | MF_DISABLED)) == 0});
  }
  return commands;
}

void ChooseMenuCommand(HWND popupMenu, int position) {
  // Presses Down position + 1 times, so position 0 gets one press, then presses Enter.
  for (int i = 0; i <= position; ++i) PostKey(popupMenu, VK_DOWN);
  PostKey(popupMenu, VK_RETURN);
}

// The header is followed by each path in UTF-16 with its own terminator, then one more terminator
// that ends the list: {"a","b"} gives a\0b\0\0. pFiles is the offset of the names, directly after
// the header. The memory is returned to the caller.
HGLOBAL MakeDrop(const std::vector<std::string>& paths) {
  std::wstring names;
  for (const std::string& path : paths) {
    const int units = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<size_t>(units), L'\0');  // its terminator separates the names
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide.data(), units);
    names += wide;
  }
  names += L'\0';  // the list's end
  const size_t bytes = sizeof(DROPFILES) + names.size() * sizeof(wchar_t);
  // GMEM_ZEROINIT leaves the drop point and the remaining header fields zero.
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = TRUE;
  std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), names.data(),
              names.size() * sizeof(wchar_t));
  GlobalUnlock(memory);
  return memory;
}

Capture CaptureScreen(const RECT& area) {
  Capture capture;
  capture.origin = POINT{area.left, area.top};
  capture.width = area.right - area.left;
  capture.height = area.bottom - area.top;
  capture.pixels.assign(static_cast<size_t>(capture.width) * capture.height, 0);

  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = capture.width;
  // A negative height gives a top-down DIB, with the top row first.
  info.bmiHeader.biHeight = -capture.height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, capture.width, capture.height, screen, area.left, area.top, SRCCOPY);
  // Makes sure the BitBlt has finished writing the bits before they are read.
  GdiFlush();
  const auto* source = static_cast<const std::uint32_t*>(bits);
  // Clears the top byte, leaving each pixel as 0x00RRGGBB, row by row with width pixels per row.
  for (size_t i = 0; i < capture.pixels.size(); ++i) capture.pixels[i] = source[i] & 0x00FFFFFF;
  // The previous object is selected back in before the bitmap is deleted, because a selected
  // bitmap cannot be deleted.
  SelectObject(memory, previous);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return capture;
}

// Cuts a screen-coordinate rectangle out of a capture, and returns empty if it reaches outside the
// capture or has no area. For example, a capture at (100,50) with the area (110,60)-(112,61) gives
// 2 pixels: row 10, columns 10 and 11.
std::vector<std::uint32_t> CapturedPixels(const Capture& capture, const RECT& screenArea) {
  const int left = screenArea.left - capture.origin.x;
  const int top = screenArea.top - capture.origin.y;
  const int right = screenArea.right - capture.origin.x;
  const int bottom = screenArea.bottom - capture.origin.y;
  if (left < 0 || top < 0 || right > capture.width || bottom > capture.height || left >= right ||
      top >= bottom) {
    return {};
  }
  std::vector<std::uint32_t> pixels;
  pixels.reserve(static_cast<size_t>(right - left) * static_cast<size_t>(bottom - top));
  for (int y = top; y < bottom; ++y) {
    const auto row = capture.pixels.begin() + static_cast<std::ptrdiff_t>(y) * capture.width;
    pixels.insert(pixels.end(), row + left, row + right);
  }
  return pixels;
}

void SaveBitmap(const Capture& capture, const std::string& path) {
  const std::uint32_t imageBytes = static_cast<std::uint32_t>(capture.pixels.size() * 4);
  BITMAPFILEHEADER file{};
  // "BM", the BMP file signature, read as a little-endian word.
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
  file.bfSize = file.bfOffBits + imageBytes;
  BITMAPINFOHEADER header{};
  header.biSize = sizeof(header);
  header.biWidth = capture.width;
  // A negative height keeps the rows top-down, as they were captured.
  header.biHeight = -capture.height;
  header.biPlanes = 1;
  header.biBitCount = 32;
  header.biCompression = BI_RGB;
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&file), sizeof(file));
  out.write(reinterpret_cast<const char*>(&header), sizeof(header));
  out.write(reinterpret_cast<const char*>(capture.pixels.data()), imageBytes);
}

void SetScreenDensity(DWORD pixelsPerInch) {
  HKEY desktop = nullptr;
  // Creates the key if it is missing, opened only for setting values.
  if (RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, nullptr, 0, KEY_SET_VALUE,
                      nullptr, &desktop, nullptr) != ERROR_SUCCESS) {
    throw std::runtime_error("cannot open the desktop settings");
  }
  RegSetValueExA(desktop, "LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&pixelsPerInch),
                 sizeof(pixelsPerInch));
  RegCloseKey(desktop);
}

ChildProcess::ChildProcess(const std::string& executable, const std::string& workingFolder,
                           const std::vector<std::string>& arguments) {
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  // The executable and every argument are each wrapped in quotes. CreateProcessA needs a writable
  // command line, hence commandLine.data().
  std::string commandLine = "\"" + executable + "\"";
  for (const std::string& argument : arguments) commandLine += " \"" + argument + "\"";
  if (!CreateProcessA(executable.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      workingFolder.c_str(), &startup, &info_)) {
    // On failure info_ is zeroed, so the destructor and WaitForExit treat the child as never
    // started.
    info_ = {};
  }
}

ChildProcess::~ChildProcess() {
  if (info_.hProcess == nullptr) return;
  // A child that is still running is terminated with exit code 1 and waited on for up to 5 seconds
  // before its handles are closed.
  if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) {
    TerminateProcess(info_.hProcess, 1);
    WaitForSingleObject(info_.hProcess, 5000);
  }
  CloseHandle(info_.hThread);
  CloseHandle(info_.hProcess);
}

bool ChildProcess::WaitForExit(DWORD timeoutMs, DWORD& exitCode) {
  // False if the child never started, did not finish in time, or its exit code could not be read;
  // exitCode is meaningful only when the result is true.
  if (info_.hProcess == nullptr || WaitForSingleObject(info_.hProcess, timeoutMs) != WAIT_OBJECT_0)
    return false;
  return GetExitCodeProcess(info_.hProcess, &exitCode) != FALSE;
}

void PrepareFolder(const std::string& folder,
                   const std::vector<std::pair<std::string, std::string>>& files) {
  // Creates the folder if needed, ignoring the failure when it already exists. Then it deletes the
  // plain files directly inside it, leaving subfolders, and copies each (source, name) pair in,
  // overwriting. It throws on the first copy that fails.
  CreateDirectoryA(folder.c_str(), nullptr);
  WIN32_FIND_DATAA found{};
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        DeleteFileA((folder + "\\" + found.cFileName).c_str());
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  for (const auto& [source, name] : files) {
    if (!CopyFileA(source.c_str(), (folder + "\\" + name).c_str(), FALSE)) {
      throw std::runtime_error("cannot copy " + source + " to " + folder);
    }
  }
}

void WriteFile(const std::string& path, const std::string& bytes) {
  // Writes the bytes unchanged, replacing any file of that name.
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace probe
