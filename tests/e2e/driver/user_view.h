// What a user (or another program on the same desktop) can see and do
// beyond win.h: which window is active and which control has the keyboard,
// keys typed at whatever has the keyboard now, places given in twips on a
// window, pixels of the screen, the clipboard, and a stand-in shell tray.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/e2e/driver/win.h"

namespace e2e {

// ---------------------------------------------------------------- focus

// The active window and the keyboard focus of the thread that owns `w`.
struct ThreadFocus {
  HWND active = nullptr;
  HWND focus = nullptr;
};
ThreadFocus FocusOf(HWND w);
// A short description of a window for failure details: class, text, place.
std::string Describe(HWND w);

// ---------------------------------------------------------------- input

// Types keys (xdotool names) into whatever has the keyboard now; unlike
// SendKeys it activates nothing first, so it shows where the keys go.
bool TypeKeys(const std::string& keys);
// The X keyboard focus given to the X window of `w`'s top-level window, as
// a window manager gives it on a click, then the pointer moved to `pointer`
// and the keys typed, in one go. Wine leaves the X focus where it set it
// last, on the window it activated last; a click moves none of it, and
// keys that X delivers to another program's window are lost.
bool TypeKeysWithXFocus(HWND w, POINT pointer, const std::string& keys);
// Moves the pointer (no click).
bool MovePointer(POINT screen);
// A point given in twips from the corner of a window's client area.
POINT ClientTwips(HWND w, int xTwips, int yTwips);
POINT CentreOf(HWND w);

// The direct child of `parent` whose corner is at this place (twips from
// the parent's client corner, within a pixel); nullptr when none.
HWND ChildAtTwips(HWND parent, int leftTwips, int topTwips);
HWND ChildWithText(HWND parent, const std::string& text);

// ---------------------------------------------------------------- pixels

// The screen rectangle as 8-bit RGB rows (width * 3 bytes each); empty on
// failure.
struct Pixels {
  int width = 0, height = 0;
  std::string rgb;
  bool Empty() const { return rgb.empty(); }
  // 0..255 brightness of one pixel.
  int Lum(int x, int y) const;
  // The pixel as a COLORREF (0x00BBGGRR); CLR_INVALID outside.
  COLORREF Color(int x, int y) const;
};
Pixels Grab(const std::string& name, RECT screen);

// ---------------------------------------------------------------- clipboard

bool SetClipboardText(const std::string& text);
std::string ClipboardText();

// ---------------------------------------------------------------- registry

// One HKLM value of the 32-bit view as it was before the test, put back
// (or removed again, with its key when this made the key) when this goes.
class SavedRegValue {
 public:
  SavedRegValue(const char* key, const char* value);
  SavedRegValue(const SavedRegValue&) = delete;
  SavedRegValue& operator=(const SavedRegValue&) = delete;
  ~SavedRegValue();
  bool Set(const std::string& text) const;
  bool Remove() const;

 private:
  const char* key_;
  const char* value_;
  bool keyExisted_ = false, valueExisted_ = false;
  DWORD type_ = 0;
  std::vector<BYTE> data_;
};

// Whether the 32-bit view of HKLM holds this value (the view the program
// reads).
bool RegValueExists(const char* key, const char* value);

// ---------------------------------------------------------------- the screen's density

// Writes the prefix's LogPixels (HKCU\Control Panel\Desktop) and makes it
// the screen's density for the programs started afterwards, as the display
// settings do on Windows. Wine 8 reads the value at each process's start.
// Wine 10 keeps the monitor's density apart, in a key of each display
// source that its desktop writes when it starts: where such keys exist the
// density is written there too, and the display keys are marked as written,
// so that every program reads them again. Elsewhere the value is followed
// by a display reset (ChangeDisplaySettingsEx with CDS_RESET and the
// current mode) from a process started after the write (a copy of this
// driver run with --reset-display). `note` gets what was done and what it
// answered. False when a value could not be written.
bool SetScreenDpi(DWORD dpi, std::string* note = nullptr);
DWORD ReadLogPixels();
// What --reset-display does: the reset itself, in this process; the
// DISP_CHANGE_ code (0 when it succeeded).
int ResetDisplayHere();

// The screen's density (SetScreenDpi) for as long as this lives; 96 again
// afterwards. A program started meanwhile lays itself out at it.
class PrefixDpi {
 public:
  explicit PrefixDpi(DWORD dpi);
  ~PrefixDpi();
  PrefixDpi(const PrefixDpi&) = delete;
  PrefixDpi& operator=(const PrefixDpi&) = delete;
  bool Set() const { return set_; }

 private:
  bool set_ = false;
};

// ---------------------------------------------------------------- System Info

// A copy of the System Info stand-in (sysinfo_probe.exe, built beside
// vantorix.exe) at `winPath`, its folder made as needed and its old
// "<winPath>.started" report removed; the copy writes that report when it
// starts.
bool PlaceProbe(const std::string& winPath);

// ---------------------------------------------------------------- the shell's tray

// Without a shell, Wine's explorer shows the icons in a "Wine System Tray"
// window, one child window per icon: under Wine 8 the X driver's
// "__winex11_standalone_tray", under Wine 10 explorer's "Shell_TrayWnd"
// with a "__wine_tray_icon" child per icon.
std::vector<HWND> TrayIconWindows();
// How many icons the tray shows now.
int TrayIconCount();
// Whether the shell holds the icon (owner, id) now: a modify of nothing
// succeeds only for an icon that is there.
bool TrayIconPresent(HWND owner, UINT id = 1);
// A tray icon's mouse message as the shell passes it on: the icon's
// callback message (WM_MOUSEMOVE) with the icon's identifier in wParam and
// the mouse message (WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, ...) in lParam.
void TrayMessage(HWND owner, int mouseMessage);

// A hidden top-level window of class "Shell_TrayWnd" owned by this driver.
// Shell_NotifyIcon hands its record to the first window of that class it
// finds, and this one lies above the shell's own in the z-order, so while
// it lives every tray call of every program on the desktop comes here: it
// is answered with `answer` and logged. This plays a shell that refuses
// the icon (answer FALSE) or watches the calls (TRUE).
//
// Under Wine the call arrives as WM_COPYDATA with the NIM_ message in
// dwData and a record that starts with the owner window and the icon's id.
// The thread must pump messages meanwhile (WaitFor does); a wait that does
// not would hold the program inside its tray call.
class FakeTray {
 public:
  struct Call {
    DWORD message = 0;  // NIM_ADD, NIM_MODIFY, NIM_DELETE
    DWORD hwnd = 0;
    DWORD id = 0;
    DWORD at = 0;       // tick count
  };
  explicit FakeTray(BOOL answer);
  FakeTray(const FakeTray&) = delete;
  FakeTray& operator=(const FakeTray&) = delete;
  ~FakeTray();
  explicit operator bool() const { return hwnd_ != nullptr; }
  // Whether Shell_NotifyIcon now finds this window first.
  bool InFront() const;
  const std::vector<Call>& Calls() const { return calls_; }
  int Count(DWORD message, HWND owner) const;
  std::string Log() const;

 private:
  static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);
  HWND hwnd_ = nullptr;
  BOOL answer_;
  std::vector<Call> calls_;
};

// ---------------------------------------------------------------- processes

// Waits for a process's end while pumping this thread's messages (a
// FakeTray must answer the program's last tray call).
bool EndsWithin(Process& process, DWORD timeoutMs);

// ---------------------------------------------------------------- pictures

// What `paint` draws into a 32-bit top-down picture of w x h filled with `background`.
template <typename Paint>
std::vector<COLORREF> Render(int w, int h, COLORREF background, Paint paint) {
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP dib = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  std::vector<COLORREF> out;
  if (!dib) {
    DeleteDC(dc);
    return out;
  }
  HGDIOBJ old = SelectObject(dc, dib);
  HBRUSH brush = CreateSolidBrush(background);
  RECT all = {0, 0, w, h};
  FillRect(dc, &all, brush);
  DeleteObject(brush);
  paint(dc);
  GdiFlush();
  const auto* p = static_cast<const uint32_t*>(bits);
  out.resize(static_cast<size_t>(w) * h);
  for (size_t i = 0; i < out.size(); ++i) out[i] = RGB((p[i] >> 16) & 0xFF, (p[i] >> 8) & 0xFF, p[i] & 0xFF);
  SelectObject(dc, old);
  DeleteObject(dib);
  DeleteDC(dc);
  return out;
}

}  // namespace e2e
