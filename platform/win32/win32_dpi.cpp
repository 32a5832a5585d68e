#include "platform/win32/win32_dpi.h"

#include "platform/win32/win32_metrics.h"

namespace platform::win32 {

namespace {

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using GetSystemMetricsForDpiFn = int(WINAPI*)(int, UINT);
using AdjustWindowRectExForDpiFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);

// The newer functions of user32, null where the system lacks them. user32
// is loaded in every process that has a window, so it is asked for by its
// module handle: no library is loaded by name.
struct DpiFunctions {
  GetDpiForWindowFn getDpiForWindow = nullptr;
  GetSystemMetricsForDpiFn getSystemMetricsForDpi = nullptr;
  AdjustWindowRectExForDpiFn adjustWindowRectExForDpi = nullptr;

  DpiFunctions() {
    HMODULE user32 = ::GetModuleHandleA("user32.dll");
    if (!user32) return;
    getDpiForWindow = Find<GetDpiForWindowFn>(user32, "GetDpiForWindow");
    getSystemMetricsForDpi = Find<GetSystemMetricsForDpiFn>(user32, "GetSystemMetricsForDpi");
    adjustWindowRectExForDpi = Find<AdjustWindowRectExForDpiFn>(user32, "AdjustWindowRectExForDpi");
  }

  template <typename Fn>
  static Fn Find(HMODULE module, const char* name) {
    // A function pointer from GetProcAddress's generic one: through void*
    // keeps compilers from warning about the cast between function types.
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
  }
};

const DpiFunctions& Functions() {
  static const DpiFunctions functions;
  return functions;
}

}  // namespace

int ScaleForDpi(int value, int toDpi, int fromDpi) {
  if (fromDpi <= 0) return value;
  const long long scaled = static_cast<long long>(value) * toDpi;
  const long long half = fromDpi / 2;
  return static_cast<int>(scaled >= 0 ? (scaled + half) / fromDpi : (scaled - half) / fromDpi);
}

HFONT CreateFontForDpi(const char* face, float points, bool bold, int dpiY) {
  const ScreenMetrics metrics{dpiY, dpiY};
  return ::CreateFontA(-metrics.FontPixels(points), 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE,
                       FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                       DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
}

int WindowDpi(HWND hwnd, int fallback) {
  if (auto fn = Functions().getDpiForWindow; fn && hwnd)
    if (const UINT dpi = fn(hwnd); dpi > 0) return static_cast<int>(dpi);
  return fallback;
}

int SystemMetricForDpi(int index, int dpi, int systemDpi) {
  if (auto fn = Functions().getSystemMetricsForDpi; fn && dpi > 0)
    return fn(index, static_cast<UINT>(dpi));
  return ScaleForDpi(::GetSystemMetrics(index), dpi, systemDpi);
}

bool AdjustWindowRectForDpi(RECT& rect, DWORD style, bool menu, DWORD exStyle, int dpi) {
  if (auto fn = Functions().adjustWindowRectExForDpi; fn && dpi > 0)
    return fn(&rect, style, menu ? TRUE : FALSE, exStyle, static_cast<UINT>(dpi)) != FALSE;
  return ::AdjustWindowRectEx(&rect, style, menu ? TRUE : FALSE, exStyle) != FALSE;
}

}  // namespace platform::win32
