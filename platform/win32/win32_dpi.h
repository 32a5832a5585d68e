// The screen scale of one window, on every Windows the program runs on.
// Windows 10 (1607) and later give each window the DPI of the monitor it
// is on and tell it with WM_DPICHANGED when that changes; the functions
// that answer for one DPI are not in older systems' user32, so they are
// looked up at run time here, once. Where one is missing its answer is
// what that system means: a window starts at the system DPI (Windows 8.1
// then tells it of another with WM_DPICHANGED, XP to 8 never do), and a
// metric for another DPI is the system's one scaled.
#pragma once

#include <windows.h>

namespace platform::win32 {

// Sent to a top-level window whose DPI changed: wParam holds the new DPI
// (LOWORD x, HIWORD y), lParam points at the suggested window rectangle in
// screen pixels. Defined here so that no header version must offer it.
inline constexpr UINT kWmDpiChanged = 0x02E0;

// The window's DPI as the system tells it (GetDpiForWindow); `fallback`
// (the system DPI) where the system has no such function or answers 0.
int WindowDpi(HWND hwnd, int fallback);

// A system metric for a window at `dpi` (GetSystemMetricsForDpi); where
// that is missing, the metric for the system DPI `systemDpi` scaled to `dpi`.
int SystemMetricForDpi(int index, int dpi, int systemDpi);

// AdjustWindowRectExForDpi where the system has it, else AdjustWindowRectEx
// (whose frame is that of the system DPI, the only one such a system has).
bool AdjustWindowRectForDpi(RECT& rect, DWORD style, bool menu, DWORD exStyle, int dpi);

// A font of `points` for a window at `dpiY` (its cell height in pixels
// from the points); null when the system cannot make it.
HFONT CreateFontForDpi(const char* face, float points, bool bold, int dpiY);

// `value` (pixels at `fromDpi`) at `toDpi`, rounded to the nearest pixel.
int ScaleForDpi(int value, int toDpi, int fromDpi);

}  // namespace platform::win32
