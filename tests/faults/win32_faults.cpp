// The replacements that win32_faults.h declares, built into the faults
// test build only: the failable ones made from win32_failable_calls.h, the
// watched ones written out at the end. Which call fails is read once from
// the environment:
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
#include "tests/faults/win32_faults.h"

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

// Blanks (and tabs, when asked) as underscores, so that a description is
// one field of the log's line.
std::string Underscored(std::string text, bool tabsToo) {
  for (char& c : text)
    if (c == ' ' || (tabsToo && c == '\t')) c = '_';
  return text;
}

// ------------------------------------------------------------ descriptions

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

// A window to be made: its class, and a control's id or a top-level
// window's title (the splash, the main window and the About box are of one
// class).
std::string WindowWhat(LPCSTR cls, LPCSTR text, DWORD style, HMENU menu) {
  if (style & WS_CHILD) return Resource(cls) + Tagged("#", reinterpret_cast<ULONG_PTR>(menu));
  if (text && *text) return Resource(cls) + "/" + Underscored(text, true);
  return Resource(cls);
}

std::string MenuEntry(UINT flags, LPCSTR text) {
  const std::string entry = (flags & MF_SEPARATOR) ? "-" : (text ? text : "");
  return Underscored(entry, true);
}

std::string ImageWhat(LPCSTR name, UINT type, int cx) {
  return Resource(name) +
         Tagged(type == IMAGE_ICON ? "/icon/" : "/bitmap/", static_cast<unsigned long>(cx));
}

std::string FontWhat(LPCSTR face, int h) {
  return Underscored(std::string(face ? face : "") + Tagged("/", static_cast<unsigned long>(h)),
                     false);
}

// Named functions only: an ordinal is no text.
std::string ProcedureName(LPCSTR name) {
  return reinterpret_cast<UINT_PTR>(name) > 0xFFFF ? name : "ordinal";
}

// The k-th call of a function at one site that has nothing else to tell
// its calls apart (CreateMenu), up to 16: the menus of one build.
std::string Ordinal(const char* function, void* site) {
  static std::map<std::pair<std::string, void*>, int> counts;
  const int n = ++counts[{function, site}];
  return n > 16 ? std::string("#many") : Tagged("#", static_cast<unsigned long>(n));
}

// ------------------------------------------------------------ failures

// The last error of a failure that sets none.
struct Unchanged {};
constexpr Unchanged kUnchanged;
void SetFailure(DWORD error) { SetLastError(error); }
void SetFailure(Unchanged) {}

// GetWindowTextA's failure: an empty text, as Windows leaves it.
int Emptied(LPSTR text, int size) {
  if (text && size > 0) text[0] = '\0';
  return 0;
}

// ------------------------------------------------------------ what a success made

template <typename Set>
auto Keep(Set Objects::*set) {
  return [set](auto made) { Layer::Get().Track([&](Objects& o) { (o.*set).insert(made); }); };
}

auto Count(long Objects::*count) {
  return [count](auto) { Layer::Get().Track([&](Objects& o) { ++(o.*count); }); };
}

// An icon or a bitmap, unless the system shares it (LR_SHARED: never destroyed).
auto KeepImage(UINT type, UINT flags) {
  return [type, flags](HANDLE image) {
    if (flags & LR_SHARED) return;
    Layer::Get().Track([&](Objects& o) {
      if (type == IMAGE_ICON)
        o.icons.insert(static_cast<HICON>(image));
      else
        o.gdi.insert(image);
    });
  };
}

constexpr auto KeepNothing = [](auto) {};

#define VX_SITE __builtin_return_address(0)

}  // namespace

// ------------------------------------------------------------ the failable calls

#define VX_FAILABLE(name, Result, parameters, arguments, failure, error, what, kept) \
  Result WINAPI VxFailable_##name parameters {                                          \
    if (Layer::Get().Fails(#name, VX_SITE, what)) {                                     \
      SetFailure(error);                                                                \
      return failure;                                                                   \
    }                                                                                   \
    Result made = name arguments;                                                       \
    if (made) kept(made);                                                               \
    return made;                                                                        \
  }
#define VX_WATCHED(name, Result, parameters)
#include "tests/faults/win32_failable_calls.h"
#undef VX_FAILABLE
#undef VX_WATCHED

// ------------------------------------------------------------ the watched calls

namespace {
template <typename Set, typename Handle>
void Forget(Set Objects::*set, Handle handle) {
  Layer::Get().Track([&](Objects& o) { (o.*set).erase(handle); });
}
}  // namespace

BOOL WINAPI VxFailable_DestroyWindow(HWND w) {
  Forget(&Objects::windows, w);
  return DestroyWindow(w);
}

BOOL WINAPI VxFailable_DestroyMenu(HMENU menu) {
  Forget(&Objects::menus, menu);
  return DestroyMenu(menu);
}

BOOL WINAPI VxFailable_DestroyAcceleratorTable(HACCEL table) {
  Forget(&Objects::accels, table);
  return DestroyAcceleratorTable(table);
}

BOOL WINAPI VxFailable_DestroyIcon(HICON icon) {
  Forget(&Objects::icons, icon);
  return DestroyIcon(icon);
}

int WINAPI VxFailable_ReleaseDC(HWND w, HDC dc) {
  const int released = ReleaseDC(w, dc);
  if (released) Layer::Get().Track([&](Objects& o) { --o.windowDCs; });
  return released;
}

BOOL WINAPI VxFailable_EndPaint(HWND w, const PAINTSTRUCT* ps) {
  if (ps && ps->hdc) Layer::Get().Track([&](Objects& o) { --o.paints; });
  return EndPaint(w, ps);
}

BOOL WINAPI VxFailable_DeleteObject(HGDIOBJ object) {
  Forget(&Objects::gdi, object);
  return DeleteObject(object);
}

BOOL WINAPI VxFailable_DeleteDC(HDC dc) {
  Forget(&Objects::memoryDCs, dc);
  return DeleteDC(dc);
}

void WINAPI VxFailable_ExitProcess(UINT code) {
  Layer::Get().Report(("ExitProcess " + std::to_string(code)).c_str());
  ExitProcess(code);
}
