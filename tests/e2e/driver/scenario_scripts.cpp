// Titles and file names in other scripts: windows titled in Cyrillic,
// Greek, Chinese, Arabic and with an emoji are listed exactly as they read
// (the list read back in UTF-16, as every other program reads it), the
// Chinese row shows its own window's handle, and a program whose file name
// is in Cyrillic shows that name whole in "Full path to task". The list is
// saved as a picture (scripts_titles.png in the out folder) for a human to
// judge how each script is drawn: legibly where the forms' font is
// Microsoft Sans Serif, which the system links to other scripts' fonts
// (the emoji may be one box: GDI draws no colour emoji); where the system
// lacks that face the forms fall back to MS Sans Serif, a bitmap font of
// one code page, which shows only that code page's letters.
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
