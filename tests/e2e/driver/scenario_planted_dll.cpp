// A DLL planted beside the executable is never loaded. A user unzips the
// program into Downloads, where any file may lie, and starts it there; a
// program that loads a DLL by name (dwmapi.dll, which it finds at run
// time) would find a file of that name in its own folder first. The
// planted dwmapi.dll writes a marker when anything loads it. Wine loads
// its own builtin DLLs first unless told otherwise: WINEDLLOVERRIDES
// dwmapi=n,b in the program's environment makes it search for dwmapi as
// Windows searches for a DLL it does not know (the program's folder first).
#include <windows.h>
#include <psapi.h>

#include <cctype>
#include <string>
#include <vector>

#include "tests/e2e/driver/framework.h"
#include "tests/e2e/driver/user_view.h"
#include "tests/e2e/driver/vantorix_app.h"
#include "tests/e2e/driver/win.h"

namespace e2e {
namespace {

constexpr char kDll[] = "dwmapi.dll";

std::string FolderOf(const std::string& path) {
  size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? std::string(".") : path.substr(0, cut);
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// WINEDLLOVERRIDES with dwmapi=n,b added, for the programs this driver
// starts while it lives; the driver's own value comes back afterwards.
class NativeDwmapiFirst {
 public:
  NativeDwmapiFirst() {
    char old[1024] = {};
    DWORD n = GetEnvironmentVariableA("WINEDLLOVERRIDES", old, sizeof old);
    had_ = n > 0 && n < sizeof old;
    if (had_) old_ = old;
    std::string value = had_ && !old_.empty() ? old_ + ";dwmapi=n,b" : "dwmapi=n,b";
    SetEnvironmentVariableA("WINEDLLOVERRIDES", value.c_str());
  }
  NativeDwmapiFirst(const NativeDwmapiFirst&) = delete;
  NativeDwmapiFirst& operator=(const NativeDwmapiFirst&) = delete;
  ~NativeDwmapiFirst() { SetEnvironmentVariableA("WINEDLLOVERRIDES", had_ ? old_.c_str() : nullptr); }

 private:
  bool had_ = false;
  std::string old_;
};

Process StartIn(const std::string& folder, const std::string& exe, const std::string& args) {
  NativeDwmapiFirst overrides;
  std::string error;
  Process process = Process::Start(folder + "\\" + exe, args, &error);
  Require(exe + " starts from the planted folder", bool(process), error);
  return process;
}

// The file names of the modules loaded in the process, full paths.
std::vector<std::string> ModulesOf(const Process& process) {
  std::vector<std::string> out;
  HMODULE modules[512] = {};
  DWORD needed = 0;
  if (!EnumProcessModules(process.Handle(), modules, sizeof modules, &needed)) return out;
  for (DWORD i = 0; i < needed / sizeof(HMODULE) && i < 512; ++i) {
    char path[MAX_PATH] = {};
    if (GetModuleFileNameExA(process.Handle(), modules[i], path, MAX_PATH)) out.emplace_back(path);
  }
  return out;
}

E2E_SCENARIO(PlantedDll, "startup.planted_dll") {
  const std::string built = FolderOf(Opt().exe);
  char full[MAX_PATH] = {};
  const std::string given = WinPath(Opt().outDir) + "\\planted folder";
  DWORD n = GetFullPathNameA(given.c_str(), MAX_PATH, full, nullptr);
  // As the loader names it: a whole path.
  const std::string folder = n > 0 && n < MAX_PATH ? std::string(full) : given;
  const std::string marker = folder + "\\" + kDll + ".loaded";
  CreateDirectoryA(folder.c_str(), nullptr);
  DeleteFileA(marker.c_str());
  Require("vantorix.exe copied into a folder of its own",
          CopyFileA(Opt().exe.c_str(), (folder + "\\vantorix.exe").c_str(), FALSE) != FALSE, folder);
  Require("the planted dwmapi.dll put beside it",
          CopyFileA((built + "\\planted\\" + kDll).c_str(), (folder + "\\" + kDll).c_str(), FALSE) != FALSE,
          built + "\\planted\\" + kDll);
  Require("no marker before the program runs", !FileExists(marker), marker);

  {
    Vantorix app = Vantorix::Attach(StartIn(folder, "vantorix.exe", ""));
    Require("F5 typed at the main window", app.TypeWhenReady("F5", false));
    // Every rebuild asks the Desktop Window Manager about each visible
    // window, so by the time the list shows the program's own row, dwmapi
    // has been looked for.
    Check("the rebuilt list shows the program's own row", app.WaitRow(expected::kMainTitle, 5000),
          Join(app.Titles()));
    const std::string planted = Lower(folder + "\\" + kDll);
    std::string dwmapi;
    for (const auto& m : ModulesOf(app.Proc()))
      if (EndsWith(Lower(m), std::string("\\") + kDll)) dwmapi = m;
    // It does load one (Wine has dwmapi), so the check below is no check
    // of a program that never asked.
    Check("the program has loaded a dwmapi.dll", !dwmapi.empty(), Join(ModulesOf(app.Proc())));
    if (!dwmapi.empty()) {
      Note("the program loaded " + dwmapi);
      Check("the dwmapi.dll the program loaded is not the planted one", Lower(dwmapi) != planted, dwmapi);
    }
    EndByCtrlX(app.Proc(), app.Main());
  }
  Check("the planted dwmapi.dll was never loaded", !FileExists(marker),
        "the marker says it was loaded by " + ReadText(marker));

  // Each guard alone: the Windows services' own load of dwmapi, with the
  // system's search order; the program's search order, with a load by name.
  Require("dll_search_probe.exe copied into the folder",
          CopyFileA((built + "\\dll_search_probe.exe").c_str(), (folder + "\\dll_search_probe.exe").c_str(),
                    FALSE) != FALSE);
  for (const char* mode : {"services", "search-order"}) {
    Process probe = StartIn(folder, "dll_search_probe.exe", mode);
    Require(std::string(mode) + ": the probe ends", probe.WaitEnd(10000));
    CheckEq(std::string(mode) + ": a dwmapi.dll is loaded (exit code 0)", probe.ExitCode().value_or(99), 0ul);
    Check(std::string(mode) + ": and it is not the planted one", !FileExists(marker),
          "the marker says it was loaded by " + ReadText(marker));
    DeleteFileA(marker.c_str());
  }

  // The same folder and environment, a program that loads dwmapi.dll by
  // name: it gets the planted file, so the checks above could have failed.
  Require("dll_by_name.exe copied into the folder",
          CopyFileA((built + "\\dll_by_name.exe").c_str(), (folder + "\\dll_by_name.exe").c_str(), FALSE) != FALSE);
  Process probe = StartIn(folder, "dll_by_name.exe", kDll);
  Require("dll_by_name.exe ends", probe.WaitEnd(10000));
  Check("a load by name from that folder loads the planted dwmapi.dll", FileExists(marker), marker);
  const std::string by = ReadText(marker);
  Check("the marker names the program that loaded it", Lower(by).find("dll_by_name.exe") != std::string::npos, by);
  DeleteFileA(marker.c_str());
}

}  // namespace
}  // namespace e2e
