// The smallest honest Win32 window program: one registered class, one
// visible titled window, a message loop. The memory benchmark runs it next
// to Vantorix as the baseline of what any window costs under the same
// system. Built with VX_WITH_CONTROLS (and the program's manifest) it also
// holds one text box and one button, the least a program with common
// controls 6 has: that is what loads comctl32.
#include <windows.h>

namespace {

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

int main() {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA wc = {};
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = "VxEmptyWindow";
  if (!RegisterClassA(&wc)) return 1;
  HWND hwnd = CreateWindowExA(0, wc.lpszClassName, "Empty window", WS_OVERLAPPEDWINDOW, 40, 40, 360,
                              380, nullptr, nullptr, instance, nullptr);
  if (!hwnd) return 1;
#ifdef VX_WITH_CONTROLS
  CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 8, 8, 160, 24, hwnd, nullptr, instance,
                  nullptr);
  CreateWindowExA(0, "BUTTON", "OK", WS_CHILD | WS_VISIBLE, 180, 8, 80, 24, hwnd, nullptr, instance,
                  nullptr);
#endif
  ShowWindow(hwnd, SW_SHOWNORMAL);
  UpdateWindow(hwnd);
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return 0;
}
