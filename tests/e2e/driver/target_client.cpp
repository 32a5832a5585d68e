#include "tests/e2e/driver/target_client.h"

#include "tests/e2e/driver/framework.h"
#include "tests/e2e/target/target_protocol.h"

namespace e2e {

Target Target::Launch(const std::string& commands) {
  Target target;
  std::string error;
  std::string args = commands.empty() ? std::string() : "\"" + commands + "\"";
  target.process_ = Process::Start(Opt().target, args, &error);
  Require("target helper starts", bool(target.process_), error);
  target.control_ = WaitTopLevel(target.Pid(), kTargetControlClass, "", false, 10000);
  Require("target helper's control window appears", target.control_ != nullptr);
  return target;
}

LRESULT Target::Command(const std::string& line) const {
  COPYDATASTRUCT cds = {};
  cds.dwData = kTargetCommand;
  cds.cbData = static_cast<DWORD>(line.size() + 1);
  cds.lpData = const_cast<char*>(line.c_str());
  DWORD_PTR result = static_cast<DWORD_PTR>(-1);
  if (!SendMessageTimeoutA(control_, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds),
                           SMTO_ABORTIFHUNG, 10000, &result))
    return -1;
  return static_cast<LRESULT>(result);
}

HWND Target::Window(const std::string& title) const {
  HWND w = WaitTopLevel(Pid(), "", title, true, 5000);
  Require("target window \"" + title + "\" shows", w != nullptr);
  return w;
}

}  // namespace e2e
