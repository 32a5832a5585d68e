// The program makes the system folder its only DLL search path before it
// does anything else: in the faults build's log of a clean start (every
// failable Windows call, in order) the first call is the lookup of
// SetDefaultDllDirectories, before any window, DLL or file is touched.
#include <windows.h>

#include <sstream>
#include <string>

#include "tests/e2e/driver/framework.h"
#include "tests/e2e/driver/vantorix_app.h"
#include "tests/e2e/driver/win.h"

namespace e2e {
namespace {

// The faults build lies beside vantorix.exe.
std::string FaultsExe() {
  std::string exe = Opt().exe;
  const size_t slash = exe.find_last_of("\\/");
  return exe.substr(0, slash == std::string::npos ? 0 : slash + 1) + "vantorix_faults.exe";
}

E2E_SCENARIO(DllSearchFirst, "startup.dll_search_first") {
  const std::string exe = FaultsExe();
  Require("vantorix_faults.exe exists", FileExists(exe), "not built: " + exe);
  char temp[MAX_PATH] = {};
  Require("a folder for the log", GetTempPathA(MAX_PATH, temp) > 0);
  const std::string log = std::string(temp) + "vx_dll_first_" + std::to_string(GetCurrentProcessId()) + ".log";
  DeleteFileA(log.c_str());

  SetEnvironmentVariableA("VX_FAULT_LOG", log.c_str());
  std::string error;
  Process process = Process::Start(exe, "", &error);
  SetEnvironmentVariableA("VX_FAULT_LOG", nullptr);
  Require("vantorix_faults.exe starts", static_cast<bool>(process), error);
  Vantorix app = Vantorix::Attach(std::move(process));
  PostMessageA(app.Main(), WM_CLOSE, 0, 0);
  Check("closing the main window ends the program", app.Proc().WaitEnd(5000));

  std::istringstream lines(ReadText(log));
  std::string line, first;
  while (std::getline(lines, line))
    if (line.rfind("call ", 0) == 0) {
      first = line;
      break;
    }
  DeleteFileA(log.c_str());
  Require("the log lists the calls", !first.empty());
  // "call <k> <function> <site> <ok|FAILED> <description>"
  std::istringstream fields(first);
  std::string call, k, function, site, result, description;
  fields >> call >> k >> function >> site >> result >> description;
  Check("the first call looks up SetDefaultDllDirectories",
        function == "GetProcAddress" && description == "SetDefaultDllDirectories", first);
}

}  // namespace
}  // namespace e2e
