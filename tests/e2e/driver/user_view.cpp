#include "tests/e2e/driver/user_view.h"

#include <shellapi.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/e2e/driver/framework.h"
#include "tests/e2e/driver/vantorix_app.h"

namespace e2e {
// ---------------------------------------------------------------- focus

ThreadFocus FocusOf(HWND w) {
  GUITHREADINFO gui = {};
  gui.cbSize = sizeof gui;
  ThreadFocus f;
  if (w && GetGUIThreadInfo(GetWindowThreadProcessId(w, nullptr), &gui)) {
    f.active = gui.hwndActive;
    f.focus = gui.hwndFocus;
  }
  return f;
}

std::string Describe(HWND w) {
  if (!w) return "(none)";
  if (!IsWindow(w)) return "(gone)";
  RECT r = {};
  GetWindowRect(w, &r);
  return ClassOf(w) + " \"" + TextOf(w) + "\" at " + std::to_string(r.left) + "," +
         std::to_string(r.top);
}

// ---------------------------------------------------------------- input

bool TypeKeys(const std::string& keys) {
  return RunUnix("xdotool key --delay 40 " + keys, 10000) == 0;
}

bool TypeKeysWithXFocus(HWND w, POINT pointer, const std::string& keys) {
  // Wine keeps each top-level window's X window id in this property.
  // A window without one (none is known yet) gets the keys by the pointer alone.
  auto xid = reinterpret_cast<uintptr_t>(GetPropA(GetAncestor(w, GA_ROOT), "__wine_x11_whole_window"));
  std::string focus = xid ? "windowfocus --sync " + std::to_string(xid) + " " : std::string();
  return RunUnix("xdotool " + focus + "mousemove " +
                     std::to_string(pointer.x) + " " + std::to_string(pointer.y) + " key --delay 30 " + keys,
                 10000) == 0;
}

bool MovePointer(POINT screen) {
  return RunUnix("xdotool mousemove " + std::to_string(screen.x) + " " + std::to_string(screen.y),
                 5000) == 0;
}

POINT ClientTwips(HWND w, int xTwips, int yTwips) {
  POINT p = {TwipsToPixels(xTwips), TwipsToPixels(yTwips)};
  ClientToScreen(w, &p);
  return p;
}

POINT CentreOf(HWND w) {
  RECT r = {};
  GetWindowRect(w, &r);
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

HWND ChildAtTwips(HWND parent, int leftTwips, int topTwips) {
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    RECT r = RectInParent(c);
    if (std::abs(r.left - TwipsToPixels(leftTwips)) <= 1 && std::abs(r.top - TwipsToPixels(topTwips)) <= 1)
      return c;
  }
  return nullptr;
}

HWND ChildWithText(HWND parent, const std::string& text) {
  for (HWND c : ChildrenOf(parent, ""))
    if (TextOf(c) == text) return c;
  return nullptr;
}

// ---------------------------------------------------------------- pixels

int Pixels::Lum(int x, int y) const {
  size_t at = (static_cast<size_t>(y) * width + x) * 3;
  if (x < 0 || y < 0 || x >= width || y >= height || at + 2 >= rgb.size()) return -1;
  auto c = [&](size_t i) { return static_cast<unsigned char>(rgb[i]); };
  return (c(at) * 30 + c(at + 1) * 59 + c(at + 2) * 11) / 100;
}

COLORREF Pixels::Color(int x, int y) const {
  size_t at = (static_cast<size_t>(y) * width + x) * 3;
  if (x < 0 || y < 0 || x >= width || y >= height || at + 2 >= rgb.size()) return CLR_INVALID;
  auto c = [&](size_t i) { return static_cast<unsigned char>(rgb[i]); };
  return RGB(c(at), c(at + 1), c(at + 2));
}

Pixels Grab(const std::string& name, RECT screen) {
  Pixels px;
  int w = screen.right - screen.left, h = screen.bottom - screen.top;
  if (w <= 0 || h <= 0) return px;
  std::string path = Opt().outDir + "/" + name + ".rgb";
  char crop[96];
  std::snprintf(crop, sizeof crop, "%dx%d+%ld+%ld", w, h, screen.left, screen.top);
  if (RunUnix("import -window root -crop " + std::string(crop) + " +repage -depth 8 rgb:" +
                  ShellQuote(path),
              15000) != 0)
    return px;
  px.rgb = ReadText(WinPath(path));
  if (px.rgb.size() != static_cast<size_t>(w) * h * 3) {
    px.rgb.clear();
    return px;
  }
  px.width = w;
  px.height = h;
  return px;
}

// ---------------------------------------------------------------- clipboard

bool SetClipboardText(const std::string& text) {
  if (!WaitFor([] { return OpenClipboard(nullptr) != FALSE; }, 2000)) return false;
  EmptyClipboard();
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  bool ok = false;
  if (mem) {
    if (void* p = GlobalLock(mem)) {
      memcpy(p, text.c_str(), text.size() + 1);
      GlobalUnlock(mem);
      ok = SetClipboardData(CF_TEXT, mem) != nullptr;
    }
    if (!ok) GlobalFree(mem);
  }
  CloseClipboard();
  return ok;
}

std::string ClipboardText() {
  if (!WaitFor([] { return OpenClipboard(nullptr) != FALSE; }, 2000)) return "(clipboard busy)";
  std::string text;
  if (HANDLE h = GetClipboardData(CF_TEXT)) {
    if (const char* p = static_cast<const char*>(GlobalLock(h))) {
      text = p;
      GlobalUnlock(h);
    }
  }
  CloseClipboard();
  return text;
}

// ---------------------------------------------------------------- registry

SavedRegValue::SavedRegValue(const char* key, const char* value) : key_(key), value_(value) {
  HKEY h = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_READ | KEY_WOW64_32KEY, &h) != ERROR_SUCCESS)
    return;
  keyExisted_ = true;
  DWORD size = 0;
  if (RegQueryValueExA(h, value, nullptr, &type_, nullptr, &size) == ERROR_SUCCESS) {
    data_.resize(size);
    valueExisted_ = RegQueryValueExA(h, value, nullptr, &type_, data_.data(), &size) == ERROR_SUCCESS;
    data_.resize(size);
  }
  RegCloseKey(h);
}

SavedRegValue::~SavedRegValue() {
  if (valueExisted_) {
    HKEY h = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, key_, 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_32KEY,
                        nullptr, &h, nullptr) == ERROR_SUCCESS) {
      RegSetValueExA(h, value_, 0, type_, data_.data(), static_cast<DWORD>(data_.size()));
      RegCloseKey(h);
    }
    return;
  }
  Remove();
  if (!keyExisted_) RegDeleteKeyA(HKEY_LOCAL_MACHINE, key_);
}

bool SavedRegValue::Set(const std::string& text) const {
  HKEY h = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, key_, 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_32KEY,
                      nullptr, &h, nullptr) != ERROR_SUCCESS)
    return false;
  LONG r = RegSetValueExA(h, value_, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size() + 1));
  RegCloseKey(h);
  return r == ERROR_SUCCESS;
}

bool SavedRegValue::Remove() const {
  HKEY h = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key_, 0, KEY_SET_VALUE | KEY_QUERY_VALUE | KEY_WOW64_32KEY,
                    &h) != ERROR_SUCCESS)
    return true;
  RegDeleteValueA(h, value_);
  bool gone = RegQueryValueExA(h, value_, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS;
  RegCloseKey(h);
  return gone;
}

bool RegValueExists(const char* key, const char* value) {
  HKEY k = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_READ | KEY_WOW64_32KEY, &k) != ERROR_SUCCESS)
    return false;
  bool found = RegQueryValueExA(k, value, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  RegCloseKey(k);
  return found;
}

// ---------------------------------------------------------------- the screen's density

namespace {
constexpr char kDesktopKey[] = "Control Panel\\Desktop";

bool WriteLogPixels(DWORD dpi) {
  HKEY h = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kDesktopKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &h,
                      nullptr) != ERROR_SUCCESS)
    return false;
  bool ok = RegSetValueExA(h, "LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi),
                           sizeof dpi) == ERROR_SUCCESS;
  RegCloseKey(h);
  return ok;
}
}  // namespace

DWORD ReadLogPixels() {
  DWORD value = 0, size = sizeof value, type = 0;
  HKEY h = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kDesktopKey, 0, KEY_READ, &h) != ERROR_SUCCESS) return 0;
  if (RegQueryValueExA(h, "LogPixels", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
          ERROR_SUCCESS ||
      type != REG_DWORD)
    value = 0;
  RegCloseKey(h);
  return value;
}

int ResetDisplayHere() {
  DEVMODEA mode = {};
  mode.dmSize = sizeof mode;
  if (!EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode)) return DISP_CHANGE_FAILED;
  return ChangeDisplaySettingsExA(nullptr, &mode, nullptr, CDS_RESET, nullptr);
}

namespace {
// Wine 10 keeps each display source's density in a volatile key of its own
// under kWineVideoKey in HKLM (a value "Dpi" beside "GPUID", both
// Wine's own). The desktop writes it from its own density when it starts,
// and a program reads it when it starts: it is the monitor's density that
// GetDpiForWindow gives. A display reset rewrites it only where the mode is
// set without XRandR (the 32-bit X driver without the 32-bit X libraries);
// where XRandR sets the mode, the desktop writes it again at its own
// density. So the driver writes the value itself, as the display settings
// set a monitor's scale on Windows. On Windows and under Wine 8 no key there
// has both values, and nothing is written.
constexpr char kWineVideoKey[] =
    "System\\CurrentControlSet\\Hardware Profiles\\Current\\System\\CurrentControlSet\\Control\\Video";

// Writes `dpi` into every source key at or below `key` (at most `depth`
// levels down); counts what it wrote and what it could not.
void WriteSourceDpi(HKEY key, int depth, DWORD dpi, int* written, int* failed) {
  DWORD dpiType = 0, gpuType = 0;
  if (RegQueryValueExA(key, "Dpi", nullptr, &dpiType, nullptr, nullptr) == ERROR_SUCCESS &&
      dpiType == REG_DWORD &&
      RegQueryValueExA(key, "GPUID", nullptr, &gpuType, nullptr, nullptr) == ERROR_SUCCESS) {
    if (RegSetValueExA(key, "Dpi", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof dpi) ==
        ERROR_SUCCESS)
      ++*written;
    else
      ++*failed;
  }
  if (depth == 0) return;
  for (DWORD i = 0;; ++i) {
    char name[256] = {};
    DWORD size = sizeof name;
    if (RegEnumKeyExA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    HKEY sub = nullptr;
    if (RegOpenKeyExA(key, name, 0, KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_ENUMERATE_SUB_KEYS, &sub) !=
        ERROR_SUCCESS)
      continue;
    WriteSourceDpi(sub, depth - 1, dpi, written, failed);
    RegCloseKey(sub);
  }
}

// A program reads the display's keys again when HKLM\HARDWARE\DEVICEMAP\VIDEO
// was written after its last read. A value written as it stands does not
// count (Wine keeps the key's time then), so the driver adds a value of its
// own there and takes it away again: the programs already running (this
// driver included) then see the new density as the ones started afterwards
// do, as after a display reset. False when it could not.
bool TouchVideoMap() {
  HKEY video = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\VIDEO", 0, KEY_SET_VALUE, &video) != ERROR_SUCCESS)
    return false;
  constexpr char kMark[] = "Vantorix e2e driver";
  const DWORD one = 1;
  const bool ok =
      RegSetValueExA(video, kMark, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one) == ERROR_SUCCESS;
  RegDeleteValueA(video, kMark);
  RegCloseKey(video);
  return ok;
}
}  // namespace

bool SetScreenDpi(DWORD dpi, std::string* note) {
  if (!WriteLogPixels(dpi)) return false;
  int written = 0, failed = 0;
  if (HKEY video = nullptr; RegOpenKeyExA(HKEY_LOCAL_MACHINE, kWineVideoKey, 0,
                                          KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS, &video) == ERROR_SUCCESS) {
    WriteSourceDpi(video, 3, dpi, &written, &failed);
    RegCloseKey(video);
  }
  if (written > 0 || failed > 0) {
    const bool touched = TouchVideoMap();
    if (note)
      *note = "the display sources' density set to " + std::to_string(dpi) + ": " + std::to_string(written) +
              " written, " + std::to_string(failed) + " not" + (touched ? "" : "; the display map not rewritten");
    return failed == 0 && touched;
  }
  // This driver read the density before the write; the reset must come
  // from a process that reads it after.
  char self[MAX_PATH] = {};
  std::string error, said;
  if (!GetModuleFileNameA(nullptr, self, sizeof self)) {
    said = "no display reset: GetModuleFileName failed";
  } else if (Process reset = Process::Start(self, "--reset-display", &error); !reset) {
    said = "no display reset: " + error;
  } else if (!reset.WaitEnd(10000)) {
    reset.Kill();
    said = "the display reset did not end within 10 s";
  } else {
    auto code = reset.ExitCode();
    said = "display reset at " + std::to_string(dpi) + " DPI: " +
           (code ? (*code == DISP_CHANGE_SUCCESSFUL ? std::string("done") : "DISP_CHANGE " + std::to_string(static_cast<int>(*code)))
                 : std::string("no exit code"));
  }
  if (note) *note = said;
  return true;
}

namespace {
bool SetScreenDpiNoted(DWORD dpi) {
  std::string said;
  const bool ok = SetScreenDpi(dpi, &said);
  if (!said.empty()) Note(said);
  return ok;
}
}  // namespace

PrefixDpi::PrefixDpi(DWORD dpi) {
  Note("the driver itself runs at " + std::to_string(TwipsToPixels(1440)) + " DPI");
  set_ = SetScreenDpiNoted(dpi);
}

PrefixDpi::~PrefixDpi() { SetScreenDpiNoted(96); }

bool PlaceProbe(const std::string& winPath) {
  std::string exe = Opt().exe;
  size_t cut = exe.find_last_of("\\/");
  std::string dir = cut == std::string::npos ? std::string(".") : exe.substr(0, cut);
  std::string folder = winPath.substr(0, winPath.find_last_of('\\'));
  CreateDirectoryA(folder.c_str(), nullptr);
  DeleteFileA((winPath + ".started").c_str());
  return CopyFileA((dir + "\\sysinfo_probe.exe").c_str(), winPath.c_str(), FALSE) != FALSE;
}

// ---------------------------------------------------------------- the shell's tray

std::vector<HWND> TrayIconWindows() {
  // Wine 8: a "__winex11_standalone_tray" window of the X
  // driver, every child of it an icon.
  if (HWND tray = FindWindowA("__winex11_standalone_tray", nullptr)) return ChildrenOf(tray, "");
  // Wine 10: explorer's own "Shell_TrayWnd" (not a FakeTray of this
  // driver's) holds one "__wine_tray_icon" child per icon.
  std::vector<HWND> icons;
  for (HWND tray = FindWindowExA(nullptr, nullptr, "Shell_TrayWnd", nullptr); tray;
       tray = FindWindowExA(nullptr, tray, "Shell_TrayWnd", nullptr)) {
    DWORD pid = 0;
    GetWindowThreadProcessId(tray, &pid);
    if (pid == GetCurrentProcessId()) continue;
    for (HWND icon : ChildrenOf(tray, "__wine_tray_icon")) icons.push_back(icon);
  }
  return icons;
}

int TrayIconCount() { return static_cast<int>(TrayIconWindows().size()); }

bool TrayIconPresent(HWND owner, UINT id) {
  NOTIFYICONDATAA nid = {};
  nid.cbSize = NOTIFYICONDATAA_V1_SIZE;
  nid.hWnd = owner;
  nid.uID = id;
  return Shell_NotifyIconA(NIM_MODIFY, &nid) != FALSE;
}

void TrayMessage(HWND owner, int mouseMessage) {
  SendTimeout(owner, WM_MOUSEMOVE, expected::kTrayIconId, MAKELPARAM(mouseMessage, 0));
}

namespace {
constexpr char kTrayClass[] = "Shell_TrayWnd";
}  // namespace

FakeTray::FakeTray(BOOL answer) : answer_(answer) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = Proc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = kTrayClass;
  RegisterClassA(&wc);  // fails harmlessly when a previous scenario registered it
  hwnd_ = CreateWindowExA(WS_EX_TOOLWINDOW, kTrayClass, nullptr, WS_POPUP, 0, 0, 0, 0, nullptr,
                          nullptr, wc.hInstance, nullptr);
  if (hwnd_) SetWindowLongPtrA(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

FakeTray::~FakeTray() {
  if (hwnd_) DestroyWindow(hwnd_);
}

bool FakeTray::InFront() const { return hwnd_ && FindWindowA(kTrayClass, nullptr) == hwnd_; }

int FakeTray::Count(DWORD message, HWND owner) const {
  int n = 0;
  for (const Call& c : calls_)
    if (c.message == message && c.hwnd == static_cast<DWORD>(reinterpret_cast<UINT_PTR>(owner))) ++n;
  return n;
}

std::string FakeTray::Log() const {
  static const char* const kNames[] = {"add", "modify", "delete", "setfocus", "setversion"};
  std::string log;
  for (const Call& c : calls_) {
    if (!log.empty()) log += ", ";
    log += c.message < 5 ? std::string(kNames[c.message]) : std::to_string(c.message);
    log += ' ';
    log += Hex(c.hwnd);
    log += '/';
    log += std::to_string(c.id);
  }
  return log.empty() ? "no tray call" : log;
}

LRESULT CALLBACK FakeTray::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<FakeTray*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (msg == WM_COPYDATA && self) {
    const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    Call c;
    c.message = static_cast<DWORD>(cds ? cds->dwData : ~0u);
    c.hwnd = static_cast<DWORD>(wParam);
    if (cds && cds->lpData && cds->cbData >= 8) {
      const auto* words = static_cast<const DWORD*>(cds->lpData);
      c.hwnd = words[0];
      c.id = words[1];
    }
    c.at = GetTickCount();
    self->calls_.push_back(c);
    return self->answer_;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// ---------------------------------------------------------------- processes

bool EndsWithin(Process& process, DWORD timeoutMs) {
  return WaitFor([&] { return !process.Running(); }, timeoutMs);
}

}  // namespace e2e
