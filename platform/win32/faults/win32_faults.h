// The failable Win32 side of the test build vantorix_faults.exe (never of
// vantorix.exe). The faults build compiles platform/win32/ and winmain/
// with this header forced in first (-include) and VX_FAULTS defined: it
// includes the system headers those files use, then renames each Windows
// call whose result matters to its replacement in win32_faults.cpp. Since
// the system headers are already in, nothing but the program's own calls
// is renamed, and no call site changes.
//
// A replacement asks whether this call must fail (see win32_faults.cpp for
// the environment variables that say which), fails the way the real
// function fails (its failure value and last error) or else calls the real
// one, and logs the call with its site. The same layer counts the GDI and
// USER objects the program made and destroyed, and writes what is left when
// the process ends.
#pragma once

#include <windows.h>
#include <windowsx.h>
#include <commctrl.h>
#include <shellapi.h>
#include <tlhelp32.h>

extern "C++" {
// user32
HWND WINAPI VxFailable_CreateWindowExA(DWORD, LPCSTR, LPCSTR, DWORD, int, int, int, int, HWND,
                                       HMENU, HINSTANCE, LPVOID);
BOOL WINAPI VxFailable_DestroyWindow(HWND);
ATOM WINAPI VxFailable_RegisterClassExA(const WNDCLASSEXA*);
HMENU WINAPI VxFailable_CreateMenu();
HMENU WINAPI VxFailable_CreatePopupMenu();
BOOL WINAPI VxFailable_AppendMenuA(HMENU, UINT, UINT_PTR, LPCSTR);
BOOL WINAPI VxFailable_DestroyMenu(HMENU);
HACCEL WINAPI VxFailable_CreateAcceleratorTableA(LPACCEL, int);
BOOL WINAPI VxFailable_DestroyAcceleratorTable(HACCEL);
HANDLE WINAPI VxFailable_LoadImageA(HINSTANCE, LPCSTR, UINT, int, int, UINT);
BOOL WINAPI VxFailable_DestroyIcon(HICON);
UINT_PTR WINAPI VxFailable_SetTimer(HWND, UINT_PTR, UINT, TIMERPROC);
HDC WINAPI VxFailable_GetDC(HWND);
BOOL WINAPI VxFailable_EnumThreadWindows(DWORD, WNDENUMPROC, LPARAM);
int WINAPI VxFailable_DrawTextA(HDC, LPCSTR, int, LPRECT, UINT);
int WINAPI VxFailable_ReleaseDC(HWND, HDC);
HDC WINAPI VxFailable_BeginPaint(HWND, LPPAINTSTRUCT);
BOOL WINAPI VxFailable_EndPaint(HWND, const PAINTSTRUCT*);
BOOL WINAPI VxFailable_TrackPopupMenu(HMENU, UINT, int, int, int, HWND, const RECT*);
BOOL WINAPI VxFailable_GetCursorPos(LPPOINT);
BOOL WINAPI VxFailable_GetClientRect(HWND, LPRECT);
BOOL WINAPI VxFailable_GetWindowRect(HWND, LPRECT);
BOOL WINAPI VxFailable_SetWindowPos(HWND, HWND, int, int, int, int, UINT);
int WINAPI VxFailable_GetWindowTextA(HWND, LPSTR, int);
DWORD WINAPI VxFailable_GetWindowThreadProcessId(HWND, LPDWORD);
HWND WINAPI VxFailable_GetWindow(HWND, UINT);
UINT WINAPI VxFailable_RegisterWindowMessageA(LPCSTR);
// comctl32
BOOL WINAPI VxFailable_SetWindowSubclass(HWND, SUBCLASSPROC, UINT_PTR, DWORD_PTR);
BOOL WINAPI VxFailable_InitCommonControlsEx(const INITCOMMONCONTROLSEX*);
// gdi32
HFONT WINAPI VxFailable_CreateFontA(int, int, int, int, int, DWORD, DWORD, DWORD, DWORD, DWORD,
                                    DWORD, DWORD, DWORD, LPCSTR);
HBRUSH WINAPI VxFailable_CreateSolidBrush(COLORREF);
HPEN WINAPI VxFailable_CreatePen(int, int, COLORREF);
HDC WINAPI VxFailable_CreateCompatibleDC(HDC);
BOOL WINAPI VxFailable_DeleteObject(HGDIOBJ);
BOOL WINAPI VxFailable_DeleteDC(HDC);
HGDIOBJ WINAPI VxFailable_SelectObject(HDC, HGDIOBJ);
// kernel32
HANDLE WINAPI VxFailable_CreateToolhelp32Snapshot(DWORD, DWORD);
BOOL WINAPI VxFailable_Process32First(HANDLE, LPPROCESSENTRY32);
BOOL WINAPI VxFailable_Process32Next(HANDLE, LPPROCESSENTRY32);
HANDLE WINAPI VxFailable_OpenProcess(DWORD, BOOL, DWORD);
DWORD WINAPI VxFailable_GetPriorityClass(HANDLE);
BOOL WINAPI VxFailable_SetPriorityClass(HANDLE, DWORD);
BOOL WINAPI VxFailable_TerminateProcess(HANDLE, UINT);
BOOL WINAPI VxFailable_CreateProcessA(LPCSTR, LPSTR, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                                      BOOL, DWORD, LPVOID, LPCSTR, LPSTARTUPINFOA,
                                      LPPROCESS_INFORMATION);
DWORD WINAPI VxFailable_GetFileAttributesA(LPCSTR);
HMODULE WINAPI VxFailable_LoadLibraryExA(LPCSTR, HANDLE, DWORD);
UINT WINAPI VxFailable_GetSystemDirectoryA(LPSTR, UINT);
FARPROC WINAPI VxFailable_GetProcAddress(HMODULE, LPCSTR);
[[noreturn]] void WINAPI VxFailable_ExitProcess(UINT);
HANDLE WINAPI VxFailable_CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE, LPVOID, DWORD,
                                      LPDWORD);
// shell32
BOOL WINAPI VxFailable_Shell_NotifyIconA(DWORD, PNOTIFYICONDATAA);
// advapi32
LONG WINAPI VxFailable_RegOpenKeyExA(HKEY, LPCSTR, DWORD, REGSAM, PHKEY);
LONG WINAPI VxFailable_RegQueryValueExA(HKEY, LPCSTR, LPDWORD, LPDWORD, LPBYTE, LPDWORD);
}

#ifndef VX_FAULTS_LAYER  // the layer itself calls the real functions
#define CreateWindowExA VxFailable_CreateWindowExA
#define DestroyWindow VxFailable_DestroyWindow
#define RegisterClassExA VxFailable_RegisterClassExA
#define CreateMenu VxFailable_CreateMenu
#define CreatePopupMenu VxFailable_CreatePopupMenu
#define AppendMenuA VxFailable_AppendMenuA
#define DestroyMenu VxFailable_DestroyMenu
#define CreateAcceleratorTableA VxFailable_CreateAcceleratorTableA
#define DestroyAcceleratorTable VxFailable_DestroyAcceleratorTable
#define LoadImageA VxFailable_LoadImageA
#define DestroyIcon VxFailable_DestroyIcon
#define SetTimer VxFailable_SetTimer
#define GetDC VxFailable_GetDC
#define DrawTextA VxFailable_DrawTextA
#define ReleaseDC VxFailable_ReleaseDC
#define BeginPaint VxFailable_BeginPaint
#define EndPaint VxFailable_EndPaint
#define TrackPopupMenu VxFailable_TrackPopupMenu
#define GetCursorPos VxFailable_GetCursorPos
#define GetClientRect VxFailable_GetClientRect
#define GetWindowRect VxFailable_GetWindowRect
#define SetWindowPos VxFailable_SetWindowPos
#define GetWindowTextA VxFailable_GetWindowTextA
#define GetWindowThreadProcessId VxFailable_GetWindowThreadProcessId
#define GetWindow VxFailable_GetWindow
#define RegisterWindowMessageA VxFailable_RegisterWindowMessageA
#define SetWindowSubclass VxFailable_SetWindowSubclass
#define InitCommonControlsEx VxFailable_InitCommonControlsEx
#define CreateFontA VxFailable_CreateFontA
#define CreateSolidBrush VxFailable_CreateSolidBrush
#define CreatePen VxFailable_CreatePen
#define CreateCompatibleDC VxFailable_CreateCompatibleDC
#define DeleteObject VxFailable_DeleteObject
#define DeleteDC VxFailable_DeleteDC
#define SelectObject VxFailable_SelectObject
#define CreateToolhelp32Snapshot VxFailable_CreateToolhelp32Snapshot
#define Process32First VxFailable_Process32First
#define Process32Next VxFailable_Process32Next
#define OpenProcess VxFailable_OpenProcess
#define GetPriorityClass VxFailable_GetPriorityClass
#define SetPriorityClass VxFailable_SetPriorityClass
#define TerminateProcess VxFailable_TerminateProcess
#define CreateProcessA VxFailable_CreateProcessA
#define GetFileAttributesA VxFailable_GetFileAttributesA
#define LoadLibraryExA VxFailable_LoadLibraryExA
#define GetSystemDirectoryA VxFailable_GetSystemDirectoryA
#define GetProcAddress VxFailable_GetProcAddress
#define EnumThreadWindows VxFailable_EnumThreadWindows
#define ExitProcess VxFailable_ExitProcess
#define CreateThread VxFailable_CreateThread
#define Shell_NotifyIconA VxFailable_Shell_NotifyIconA
#define RegOpenKeyExA VxFailable_RegOpenKeyExA
#define RegQueryValueExA VxFailable_RegQueryValueExA
#endif
