// Titles and file names in other scripts: windows titled in Cyrillic,
// Greek, Chinese, Arabic and with an emoji are listed exactly as they read
// (the list read back in UTF-16, as every other program reads it), the
// Chinese row shows its own window's handle, and a program whose file name
// is in Cyrillic shows that name whole in "Full path to task". The list is
// saved as a picture (scripts_titles.png in the out folder) for a human to
// judge that each script is drawn legibly (the emoji may be one box: GDI
// draws no colour emoji).
#include <windows.h>
#include <tlhelp32.h>

#include <string>
#include <vector>

#include "tests/e2e/driver/expected.h"
#include "tests/e2e/driver/framework.h"
#include "tests/e2e/driver/target_client.h"
#include "tests/e2e/driver/vantorix_app.h"
#include "tests/e2e/driver/win.h"

namespace e2e {
namespace {

std::wstring Widen(const std::string& utf8) {
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  if (n > 0)
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

std::string Narrow(const std::wstring& wide) {
  int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                              nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  if (n > 0)
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n,
                        nullptr, nullptr);
  return out;
}

// The process's file name as the system reports it in UTF-16 (the wide
// ToolHelp record, which no code page narrows), in UTF-8; empty when the
// process is not in the snapshot.
std::string WideExeFile(DWORD pid) {
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snap == INVALID_HANDLE_VALUE) return {};
  std::string name;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL ok = Process32FirstW(snap, &entry); ok; ok = Process32NextW(snap, &entry))
    if (entry.th32ProcessID == pid) name = Narrow(entry.szExeFile);
  CloseHandle(snap);
  return name;
}

// Windows links its interface fonts to fonts of the scripts they lack
// (FontLink\SystemLink: Microsoft Sans Serif to SimSun, MS UI Gothic,
// Gulim, ...). Wine has none of those fonts: it draws Microsoft Sans Serif
// with DejaVu Sans, which has Greek, Cyrillic and Arabic but no Chinese, so
// while a scenario runs that face is linked to the East Asian font this
// machine has, as Windows links its own; the value as it was comes back
// afterwards.
class EastAsianLink {
 public:
  EastAsianLink() {
    // The key's native view: a 32-bit program on 64-bit Windows reaches
    // it only with this flag.
    const REGSAM access = KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_WOW64_64KEY;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, access, &key_) != ERROR_SUCCESS) {
      key_ = nullptr;
      return;
    }
    DWORD size = 0;
    had_ = RegQueryValueExW(key_, kFace, nullptr, &type_, nullptr, &size) == ERROR_SUCCESS;
    if (had_) {
      old_.resize(size);
      RegQueryValueExW(key_, kFace, nullptr, &type_, old_.data(), &size);
    }
    static const wchar_t kLink[] = L"wqy-microhei.ttc,WenQuanYi Micro Hei\0";
    set_ = RegSetValueExW(key_, kFace, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(kLink),
                          sizeof kLink) == ERROR_SUCCESS;
  }
  EastAsianLink(const EastAsianLink&) = delete;
  EastAsianLink& operator=(const EastAsianLink&) = delete;
  ~EastAsianLink() {
    if (!key_) return;
    if (set_ && had_)
      RegSetValueExW(key_, kFace, 0, type_, old_.data(), static_cast<DWORD>(old_.size()));
    else if (set_)
      RegDeleteValueW(key_, kFace);
    RegCloseKey(key_);
  }
  bool Set() const { return set_; }

 private:
  static constexpr wchar_t kKey[] = L"Software\\Microsoft\\Windows NT\\CurrentVersion\\FontLink\\SystemLink";
  static constexpr wchar_t kFace[] = L"DejaVu Sans";
  HKEY key_ = nullptr;
  bool had_ = false, set_ = false;
  DWORD type_ = REG_MULTI_SZ;
  std::vector<BYTE> old_;
};

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

E2E_SCENARIO(TitlesInEveryScript, "scripts.titles") {
  Target target = Target::Launch();
  std::vector<std::pair<std::string, HWND>> windows;
  for (const char* title : expected::kScriptTitles) {
    HWND w = reinterpret_cast<HWND>(target.Command(std::string("open-utf8 ") + title));
    Require(std::string("target opened \"") + title + "\"", w != nullptr && w != HWND(-1));
    // What every other program reads: the title as it was set.
    CheckEq(std::string("the system holds \"") + title + "\"", TextOf(w), std::string(title));
    windows.emplace_back(title, w);
  }

  EastAsianLink link;
  Check("DejaVu Sans linked to WenQuanYi Micro Hei for this run", link.Set());
  Vantorix app = Vantorix::Launch();
  Require("F5 typed at the task list", app.TypeWhenReady("F5", true));
  auto allListed = [&] {
    for (const auto& [title, w] : windows)
      if (app.RowOf(title) < 0) return false;
    return true;
  };
  WaitFor(allListed, 5000);
  for (const auto& [title, w] : windows)
    Check("row \"" + title + "\" reads exactly its window's title", app.RowOf(title) >= 0,
          "rows: " + Join(app.Titles()));

  HWND chinese = nullptr;
  for (const auto& [title, w] : windows)
    if (title == expected::kChineseTitle) chinese = w;
  app.SelectRow(expected::kChineseTitle);
  Check("the Chinese row shows its window's handle",
        WaitFor([&] { return app.BoxText("txtHWND") == Hex(Target::Handle(chinese)); }, 3000),
        "txtHWND [" + app.BoxText("txtHWND") + "], window " + Hex(Target::Handle(chinese)));
  const std::string shot = Screenshot("scripts_titles", app.Main());
  Check("the list is saved as a picture", !shot.empty());
  Note("the task list in every script: " + shot);
  app.ExitByMenu(5000);
}

E2E_SCENARIO(FileNameInAnotherScript, "scripts.file_name") {
  const std::string copy = WinPath(Opt().outDir) + "\\" + expected::kScriptFileName;
  Require("target helper copied as " + copy,
          CopyFileW(Widen(Opt().target).c_str(), Widen(copy).c_str(), FALSE) != 0,
          "error " + std::to_string(GetLastError()));
  const std::string title = "E2E Named In Cyrillic";
  std::wstring cmdLine = L"\"" + Widen(copy) + L"\" \"open " + Widen(title) + L"\"";
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  Require("the copy starts",
          CreateProcessW(nullptr, cmdLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                         &si, &pi) != 0,
          "error " + std::to_string(GetLastError()));
  CloseHandle(pi.hThread);
  Process named(pi.hProcess, pi.dwProcessId);
  Require("the copy's window shows",
          WaitTopLevel(named.Pid(), "", title, true, 10000) != nullptr);
  const std::string system = WideExeFile(named.Pid());
  Check("the system names the copy " + std::string(expected::kScriptFileName),
        EndsWith(system, expected::kScriptFileName), "[" + system + "]");

  Vantorix app = Vantorix::Launch();
  app.SelectRow(title);
  Check("Full path to task shows the name exactly",
        WaitFor([&] { return app.BoxText("txtFullPath") == system; }, 3000),
        "txtFullPath [" + app.BoxText("txtFullPath") + "], system [" + system + "]");
  app.ExitByMenu(5000);
  named.Kill();
  DeleteFileW(Widen(copy).c_str());
}

}  // namespace
}  // namespace e2e
