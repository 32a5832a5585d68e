// The replacements that win32_faults.h names, built into the faults test
// build only. Which call fails is read once from the environment:
//
//   VX_FAULT_SITE=<hex>   the first call made at this site (the offset of
//                         the call's return address, less one, from the
//                         executable's base, as the log prints it) fails;
//   VX_FAULT_WHAT=<text>  with VX_FAULT_SITE: the first call there whose
//                         description (the log's last field) is this text;
//   VX_FAULT_CALL=<k>     the k-th call of the run (1 = the first) fails;
//   VX_FAULT_FUNC=<name>, VX_FAULT_NTH=<n>: the n-th call of that function.
//
// One call fails, once; every other call goes to the real function.
// VX_FAULT_LOG=<file> names the log: one line per call
//   call <k> <function> <site> <FAILED|ok> <description>
// and, when the process ends, one line of the GDI and USER objects the
// program made and has not destroyed:
//   left windows=N menus=N accels=N icons=N bitmaps=N fonts=N brushes=N pens=N dcs=N paints=N
// Wine 8 answers 0 to GetGuiResources, so the objects are counted here:
// each handle a create call gave is kept until its destroy call; windows
// and menus that their parent took with it are found gone by IsWindow and
// IsMenu, GDI objects by GetObjectType.
#define VX_FAULTS_LAYER
#include "platform/win32/faults/win32_faults.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>

namespace {

struct Objects {
  std::set<HWND> windows;
  std::set<HMENU> menus;
  std::set<HACCEL> accels;
  std::set<HICON> icons;
  std::set<HGDIOBJ> gdi;  // bitmaps, fonts, brushes, pens
  std::set<HDC> memoryDCs;
  long windowDCs = 0;     // GetDC less ReleaseDC
  long paints = 0;        // BeginPaint less EndPaint
};

class Layer {
 public:
  Layer() {
    InitializeCriticalSection(&lock_);
    base_ = reinterpret_cast<ULONG_PTR>(GetModuleHandleA(nullptr));
    char value[1024];
    if (Env("VX_FAULT_LOG", value, sizeof value))
      log_ = CreateFileA(value, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (Env("VX_FAULT_SITE", value, sizeof value)) site_ = std::strtoul(value, nullptr, 16);
    if (Env("VX_FAULT_WHAT", value, sizeof value)) what_ = value;
    if (Env("VX_FAULT_CALL", value, sizeof value)) call_ = std::strtol(value, nullptr, 10);
    if (Env("VX_FAULT_FUNC", value, sizeof value)) func_ = value;
    if (Env("VX_FAULT_NTH", value, sizeof value)) nth_ = std::strtol(value, nullptr, 10);
    std::atexit([] { Get().Report("exit"); });
    // The system opens the debug-output channel at a process's first
    // OutputDebugString and keeps its handles (seven under Wine) for the
    // process's life. The program writes one only when it carries on past
    // a failure (a trace), so it is opened here, before the session counts
    // its handles, and a run whose failure leaves a trace is not taken for
    // one that leaks them.
    OutputDebugStringA("Vantorix faults build: the debug output is open\n");
  }

  static Layer& Get() {
    static Layer layer;
    return layer;
  }

  // Whether this call fails; logs it either way.
  bool Fails(const char* function, void* returnAddress, const std::string& what) {
    EnterCriticalSection(&lock_);
    const long k = ++calls_;
    const unsigned long site =
        static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(returnAddress) - 1 - base_);
    bool fail = false;
    if (!failed_) {
      if (call_ > 0 && k == call_) fail = true;
      if (site_ != 0 && site == site_ && (what_.empty() || what == what_)) fail = true;
      if (!func_.empty() && func_ == function && ++funcCalls_ == nth_) fail = true;
      failed_ = fail;
    }
    char head[160];
    std::snprintf(head, sizeof head, "call %ld %s %lx %s ", k, function, site,
                  fail ? "FAILED" : "ok");
    Write(std::string(head) + what + "\n");
    LeaveCriticalSection(&lock_);
    return fail;
  }

  template <typename F>
  void Track(F change) {
    EnterCriticalSection(&lock_);
    change(objects_);
    LeaveCriticalSection(&lock_);
  }

  void Report(const char* how) {
    EnterCriticalSection(&lock_);
    if (!reported_) {
      reported_ = true;
      long windows = 0, menus = 0, icons = 0, bitmaps = 0, fonts = 0, brushes = 0, pens = 0,
           dcs = objects_.windowDCs;
      for (HWND w : objects_.windows) windows += IsWindow(w) ? 1 : 0;
      for (HMENU m : objects_.menus) menus += IsMenu(m) ? 1 : 0;
      icons = static_cast<long>(objects_.icons.size());
      for (HGDIOBJ o : objects_.gdi) {
        switch (GetObjectType(o)) {
          case OBJ_BITMAP: ++bitmaps; break;
          case OBJ_FONT: ++fonts; break;
          case OBJ_BRUSH: ++brushes; break;
          case OBJ_PEN: case OBJ_EXTPEN: ++pens; break;
          default: break;
        }
      }
      for (HDC dc : objects_.memoryDCs) dcs += GetObjectType(dc) ? 1 : 0;
      char line[320];
      std::snprintf(line, sizeof line,
                    "left windows=%ld menus=%ld accels=%ld icons=%ld bitmaps=%ld fonts=%ld "
                    "brushes=%ld pens=%ld dcs=%ld paints=%ld (%s, %ld calls)\n",
                    windows, menus, static_cast<long>(objects_.accels.size()), icons, bitmaps,
                    fonts, brushes, pens, dcs, objects_.paints, how, calls_);
      Write(line);
    }
    LeaveCriticalSection(&lock_);
  }

 private:
  static bool Env(const char* name, char* value, DWORD size) {
    const DWORD n = GetEnvironmentVariableA(name, value, size);
    return n > 0 && n < size;
  }
  void Write(const std::string& text) {
    if (log_ == INVALID_HANDLE_VALUE || !log_) return;
    DWORD written = 0;
    WriteFile(log_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  }

  CRITICAL_SECTION lock_;
  HANDLE log_ = INVALID_HANDLE_VALUE;
  ULONG_PTR base_ = 0;
  unsigned long site_ = 0;
  std::string what_, func_;
  long call_ = 0, nth_ = 0, funcCalls_ = 0, calls_ = 0;
  bool failed_ = false, reported_ = false;
  Objects objects_;
};

// "<prefix><n>" (GCC 12 warns falsely on "#" + std::to_string(n)).
std::string Tagged(const char* prefix, unsigned long n) {
  char text[40];
  std::snprintf(text, sizeof text, "%s%lu", prefix, n);
  return text;
}

// A window as the log describes it: its class and control id.
std::string Describe(HWND w) {
  if (!w) return "null";
  char cls[64] = "";
  GetClassNameA(w, cls, sizeof cls);
  const LONG style = GetWindowLongA(w, GWL_STYLE);
  if (style & WS_CHILD) return cls + Tagged("#", static_cast<unsigned long>(GetDlgCtrlID(w)));
  return cls;
}

std::string Resource(LPCSTR name) {
  if (IS_INTRESOURCE(name)) return Tagged("#", reinterpret_cast<ULONG_PTR>(name));
  return name ? name : "null";
}

// The k-th call of a function at one site that has nothing else to tell
// its calls apart (CreateMenu), up to 16: the menus of one build.
std::string Ordinal(const char* function, void* site) {
  static std::map<std::pair<std::string, void*>, int> counts;
  const int n = ++counts[{function, site}];
  return n > 16 ? std::string("#many") : Tagged("#", static_cast<unsigned long>(n));
}

#define VX_SITE __builtin_return_address(0)
#define VX_FAIL(name, what) Layer::Get().Fails(name, VX_SITE, what)

}  // namespace

// ---------------------------------------------------------------- user32

HWND WINAPI VxFailable_CreateWindowExA(DWORD ex, LPCSTR cls, LPCSTR text, DWORD style, int x, int y,
                                       int w, int h, HWND parent, HMENU menu, HINSTANCE instance,
                                       LPVOID param) {
  std::string what = Resource(cls);
  if (style & WS_CHILD) {
    what += Tagged("#", reinterpret_cast<ULONG_PTR>(menu));
  } else if (text && *text) {
    // Top-level windows of one class (the splash, the main window, the
    // About box) told apart by their titles.
    std::string title = text;
    for (char& c : title)
      if (c == ' ' || c == '\t') c = '_';
    what += "/" + title;
  }
  if (VX_FAIL("CreateWindowExA", what)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  HWND made = CreateWindowExA(ex, cls, text, style, x, y, w, h, parent, menu, instance, param);
  if (made) Layer::Get().Track([&](Objects& o) { o.windows.insert(made); });
  return made;
}

BOOL WINAPI VxFailable_DestroyWindow(HWND w) {
  Layer::Get().Track([&](Objects& o) { o.windows.erase(w); });
  return DestroyWindow(w);
}

ATOM WINAPI VxFailable_RegisterClassExA(const WNDCLASSEXA* wc) {
  if (VX_FAIL("RegisterClassExA", wc ? Resource(wc->lpszClassName) : "null")) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  return RegisterClassExA(wc);
}

HMENU WINAPI VxFailable_CreateMenu() {
  if (VX_FAIL("CreateMenu", Ordinal("CreateMenu", VX_SITE))) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  HMENU m = CreateMenu();
  if (m) Layer::Get().Track([&](Objects& o) { o.menus.insert(m); });
  return m;
}

HMENU WINAPI VxFailable_CreatePopupMenu() {
  if (VX_FAIL("CreatePopupMenu", Ordinal("CreatePopupMenu", VX_SITE))) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  HMENU m = CreatePopupMenu();
  if (m) Layer::Get().Track([&](Objects& o) { o.menus.insert(m); });
  return m;
}

BOOL WINAPI VxFailable_AppendMenuA(HMENU menu, UINT flags, UINT_PTR id, LPCSTR text) {
  std::string what = (flags & MF_SEPARATOR) ? std::string("-") : std::string(text ? text : "");
  for (char& c : what)
    if (c == ' ' || c == '\t') c = '_';
  if (VX_FAIL("AppendMenuA", what)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  return AppendMenuA(menu, flags, id, text);
}

BOOL WINAPI VxFailable_DestroyMenu(HMENU m) {
  Layer::Get().Track([&](Objects& o) { o.menus.erase(m); });
  return DestroyMenu(m);
}

HACCEL WINAPI VxFailable_CreateAcceleratorTableA(LPACCEL table, int n) {
  if (VX_FAIL("CreateAcceleratorTableA", std::to_string(n))) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  HACCEL a = CreateAcceleratorTableA(table, n);
  if (a) Layer::Get().Track([&](Objects& o) { o.accels.insert(a); });
  return a;
}

BOOL WINAPI VxFailable_DestroyAcceleratorTable(HACCEL a) {
  Layer::Get().Track([&](Objects& o) { o.accels.erase(a); });
  return DestroyAcceleratorTable(a);
}

HANDLE WINAPI VxFailable_LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy,
                                    UINT flags) {
  const std::string what =
      Resource(name) + Tagged(type == IMAGE_ICON ? "/icon/" : "/bitmap/", static_cast<unsigned long>(cx));
  if (VX_FAIL("LoadImageA", what)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  HANDLE image = LoadImageA(instance, name, type, cx, cy, flags);
  if (image && !(flags & LR_SHARED)) {
    Layer::Get().Track([&](Objects& o) {
      if (type == IMAGE_ICON)
        o.icons.insert(static_cast<HICON>(image));
      else
        o.gdi.insert(image);
    });
  }
  return image;
}

BOOL WINAPI VxFailable_DestroyIcon(HICON icon) {
  Layer::Get().Track([&](Objects& o) { o.icons.erase(icon); });
  return DestroyIcon(icon);
}

UINT_PTR WINAPI VxFailable_SetTimer(HWND w, UINT_PTR id, UINT ms, TIMERPROC proc) {
  if (VX_FAIL("SetTimer", Describe(w) + Tagged("/", id))) {
    SetLastError(ERROR_NO_SYSTEM_RESOURCES);
    return 0;
  }
  return SetTimer(w, id, ms, proc);
}

HDC WINAPI VxFailable_GetDC(HWND w) {
  if (VX_FAIL("GetDC", Describe(w))) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  HDC dc = GetDC(w);
  if (dc) Layer::Get().Track([&](Objects& o) { ++o.windowDCs; });
  return dc;
}

int WINAPI VxFailable_DrawTextA(HDC dc, LPCSTR text, int length, LPRECT r, UINT format) {
  // What Windows answers for a DC it cannot draw or measure with (a null
  // one among them, which Wine still measures with).
  if (VX_FAIL("DrawTextA", text ? text : "null")) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return DrawTextA(dc, text, length, r, format);
}

int WINAPI VxFailable_ReleaseDC(HWND w, HDC dc) {
  const int released = ReleaseDC(w, dc);
  if (released) Layer::Get().Track([&](Objects& o) { --o.windowDCs; });
  return released;
}

HDC WINAPI VxFailable_BeginPaint(HWND w, LPPAINTSTRUCT ps) {
  if (VX_FAIL("BeginPaint", Describe(w))) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  HDC dc = BeginPaint(w, ps);
  if (dc) Layer::Get().Track([&](Objects& o) { ++o.paints; });
  return dc;
}

BOOL WINAPI VxFailable_EndPaint(HWND w, const PAINTSTRUCT* ps) {
  if (ps && ps->hdc) Layer::Get().Track([&](Objects& o) { --o.paints; });
  return EndPaint(w, ps);
}

BOOL WINAPI VxFailable_TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND w,
                                      const RECT* rect) {
  if (VX_FAIL("TrackPopupMenu", "")) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  return TrackPopupMenu(menu, flags, x, y, reserved, w, rect);
}

BOOL WINAPI VxFailable_GetCursorPos(LPPOINT p) {
  if (VX_FAIL("GetCursorPos", "")) {
    SetLastError(ERROR_ACCESS_DENIED);  // as on a desktop the program may not read
    return FALSE;
  }
  return GetCursorPos(p);
}

BOOL WINAPI VxFailable_GetClientRect(HWND w, LPRECT r) {
  if (VX_FAIL("GetClientRect", Describe(w))) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return GetClientRect(w, r);
}

BOOL WINAPI VxFailable_GetWindowRect(HWND w, LPRECT r) {
  if (VX_FAIL("GetWindowRect", Describe(w))) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return GetWindowRect(w, r);
}

BOOL WINAPI VxFailable_SetWindowPos(HWND w, HWND after, int x, int y, int cx, int cy, UINT flags) {
  if (VX_FAIL("SetWindowPos", Describe(w))) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return SetWindowPos(w, after, x, y, cx, cy, flags);
}

int WINAPI VxFailable_GetWindowTextA(HWND w, LPSTR text, int size) {
  if (VX_FAIL("GetWindowTextA", "")) {
    if (text && size > 0) text[0] = '\0';
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return GetWindowTextA(w, text, size);
}

DWORD WINAPI VxFailable_GetWindowThreadProcessId(HWND w, LPDWORD pid) {
  if (VX_FAIL("GetWindowThreadProcessId", "")) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return GetWindowThreadProcessId(w, pid);
}

HWND WINAPI VxFailable_GetWindow(HWND w, UINT cmd) {
  if (VX_FAIL("GetWindow", std::to_string(cmd))) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return GetWindow(w, cmd);
}

UINT WINAPI VxFailable_RegisterWindowMessageA(LPCSTR name) {
  if (VX_FAIL("RegisterWindowMessageA", name ? name : "")) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  return RegisterWindowMessageA(name);
}

// ---------------------------------------------------------------- comctl32

BOOL WINAPI VxFailable_SetWindowSubclass(HWND w, SUBCLASSPROC proc, UINT_PTR id, DWORD_PTR data) {
  if (VX_FAIL("SetWindowSubclass", Describe(w))) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  return SetWindowSubclass(w, proc, id, data);
}

BOOL WINAPI VxFailable_InitCommonControlsEx(const INITCOMMONCONTROLSEX* icc) {
  if (VX_FAIL("InitCommonControlsEx", "")) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  return InitCommonControlsEx(icc);
}

// ---------------------------------------------------------------- gdi32

namespace {
template <typename H>
H TrackGdi(H object) {
  if (object) Layer::Get().Track([&](Objects& o) { o.gdi.insert(object); });
  return object;
}
}  // namespace

HFONT WINAPI VxFailable_CreateFontA(int h, int w, int esc, int orient, int weight, DWORD italic,
                                    DWORD underline, DWORD strike, DWORD charset, DWORD out,
                                    DWORD clip, DWORD quality, DWORD pitch, LPCSTR face) {
  std::string what = std::string(face ? face : "") + Tagged("/", static_cast<unsigned long>(h));
  for (char& c : what)
    if (c == ' ') c = '_';
  if (VX_FAIL("CreateFontA", what)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return TrackGdi(CreateFontA(h, w, esc, orient, weight, italic, underline, strike, charset, out,
                              clip, quality, pitch, face));
}

HBRUSH WINAPI VxFailable_CreateSolidBrush(COLORREF color) {
  if (VX_FAIL("CreateSolidBrush", "")) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return TrackGdi(CreateSolidBrush(color));
}

HPEN WINAPI VxFailable_CreatePen(int style, int width, COLORREF color) {
  if (VX_FAIL("CreatePen", "")) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return TrackGdi(CreatePen(style, width, color));
}

HDC WINAPI VxFailable_CreateCompatibleDC(HDC dc) {
  if (VX_FAIL("CreateCompatibleDC", "")) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  HDC made = CreateCompatibleDC(dc);
  if (made) Layer::Get().Track([&](Objects& o) { o.memoryDCs.insert(made); });
  return made;
}

BOOL WINAPI VxFailable_DeleteObject(HGDIOBJ object) {
  Layer::Get().Track([&](Objects& o) { o.gdi.erase(object); });
  return DeleteObject(object);
}

BOOL WINAPI VxFailable_DeleteDC(HDC dc) {
  Layer::Get().Track([&](Objects& o) { o.memoryDCs.erase(dc); });
  return DeleteDC(dc);
}

HGDIOBJ WINAPI VxFailable_SelectObject(HDC dc, HGDIOBJ object) {
  if (VX_FAIL("SelectObject", "")) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return SelectObject(dc, object);
}

// ---------------------------------------------------------------- kernel32

HANDLE WINAPI VxFailable_CreateToolhelp32Snapshot(DWORD flags, DWORD pid) {
  if (VX_FAIL("CreateToolhelp32Snapshot", "")) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return INVALID_HANDLE_VALUE;
  }
  return CreateToolhelp32Snapshot(flags, pid);
}

BOOL WINAPI VxFailable_Process32First(HANDLE snapshot, LPPROCESSENTRY32 entry) {
  if (VX_FAIL("Process32First", "")) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  return Process32First(snapshot, entry);
}

BOOL WINAPI VxFailable_Process32Next(HANDLE snapshot, LPPROCESSENTRY32 entry) {
  if (VX_FAIL("Process32Next", "")) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  return Process32Next(snapshot, entry);
}

HANDLE WINAPI VxFailable_OpenProcess(DWORD access, BOOL inherit, DWORD pid) {
  if (VX_FAIL("OpenProcess", "")) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  return OpenProcess(access, inherit, pid);
}

DWORD WINAPI VxFailable_GetPriorityClass(HANDLE process) {
  if (VX_FAIL("GetPriorityClass", "")) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  return GetPriorityClass(process);
}

BOOL WINAPI VxFailable_SetPriorityClass(HANDLE process, DWORD priority) {
  if (VX_FAIL("SetPriorityClass", std::to_string(priority))) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return SetPriorityClass(process, priority);
}

BOOL WINAPI VxFailable_TerminateProcess(HANDLE process, UINT code) {
  if (VX_FAIL("TerminateProcess", "")) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return TerminateProcess(process, code);
}

BOOL WINAPI VxFailable_CreateProcessA(LPCSTR app, LPSTR cmd, LPSECURITY_ATTRIBUTES pa,
                                      LPSECURITY_ATTRIBUTES ta, BOOL inherit, DWORD flags,
                                      LPVOID env, LPCSTR dir, LPSTARTUPINFOA si,
                                      LPPROCESS_INFORMATION pi) {
  if (VX_FAIL("CreateProcessA", "")) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  return CreateProcessA(app, cmd, pa, ta, inherit, flags, env, dir, si, pi);
}

HMODULE WINAPI VxFailable_LoadLibraryExA(LPCSTR name, HANDLE file, DWORD flags) {
  if (VX_FAIL("LoadLibraryExA", name ? name : "null")) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  return LoadLibraryExA(name, file, flags);
}

UINT WINAPI VxFailable_GetSystemDirectoryA(LPSTR buffer, UINT size) {
  if (VX_FAIL("GetSystemDirectoryA", "")) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  return GetSystemDirectoryA(buffer, size);
}

FARPROC WINAPI VxFailable_GetProcAddress(HMODULE module, LPCSTR name) {
  // Named functions only: an ordinal is no text.
  const bool named = reinterpret_cast<UINT_PTR>(name) > 0xFFFF;
  if (VX_FAIL("GetProcAddress", named ? name : "ordinal")) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return GetProcAddress(module, name);
}

BOOL WINAPI VxFailable_EnumThreadWindows(DWORD thread, WNDENUMPROC proc, LPARAM param) {
  if (VX_FAIL("EnumThreadWindows", "")) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return EnumThreadWindows(thread, proc, param);
}

DWORD WINAPI VxFailable_GetFileAttributesA(LPCSTR path) {
  if (VX_FAIL("GetFileAttributesA", "")) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_FILE_ATTRIBUTES;
  }
  return GetFileAttributesA(path);
}

// Out of memory for another thread (the tray call's).
HANDLE WINAPI VxFailable_CreateThread(LPSECURITY_ATTRIBUTES security, SIZE_T stack, LPTHREAD_START_ROUTINE start,
                                      LPVOID param, DWORD flags, LPDWORD id) {
  if (VX_FAIL("CreateThread", "")) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return CreateThread(security, stack, start, param, flags, id);
}

void WINAPI VxFailable_ExitProcess(UINT code) {
  Layer::Get().Report(("ExitProcess " + std::to_string(code)).c_str());
  ExitProcess(code);
}

// ---------------------------------------------------------------- shell32, advapi32

BOOL WINAPI VxFailable_Shell_NotifyIconA(DWORD message, PNOTIFYICONDATAA data) {
  if (VX_FAIL("Shell_NotifyIconA", std::to_string(message))) {
    SetLastError(ERROR_TIMEOUT);  // a shell that did not answer in time
    return FALSE;
  }
  return Shell_NotifyIconA(message, data);
}

LONG WINAPI VxFailable_RegOpenKeyExA(HKEY root, LPCSTR key, DWORD options, REGSAM access,
                                     PHKEY opened) {
  if (VX_FAIL("RegOpenKeyExA", "")) return ERROR_ACCESS_DENIED;
  return RegOpenKeyExA(root, key, options, access, opened);
}

LONG WINAPI VxFailable_RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type,
                                        LPBYTE data, LPDWORD size) {
  if (VX_FAIL("RegQueryValueExA", "")) return ERROR_ACCESS_DENIED;
  return RegQueryValueExA(key, name, reserved, type, data, size);
}
