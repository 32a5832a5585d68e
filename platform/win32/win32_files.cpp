// The run time's two uses of files: starting a program file (System Info)
// and testing whether a file exists.
#include <string>

#include "platform/text_forms.h"
#include "platform/win32/win32_runtime.h"

namespace platform::win32 {

void Win32Runtime::Shell(const std::string& path, int32_t windowStyle) {
  if (path.empty()) throw RuntimeError("Shell: no program file");
  // A text with a NUL in it names no file: the system would see only the
  // part before the NUL, which is another file.
  if (path.find('\0') != std::string::npos) throw RuntimeError("Shell: bad file name");
  // The path names the program whole: it is the application name, never
  // split at blanks, and the command line carries it quoted with no arguments.
  std::string commandLine = "\"" + path + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = static_cast<WORD>(windowStyle);
  PROCESS_INFORMATION started{};
  if (!::CreateProcessA(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &started)) {
    throw RuntimeError("Shell: cannot start " + path + " (error " +
                       std::to_string(::GetLastError()) + ")");
  }
  ::CloseHandle(started.hThread);
  ::CloseHandle(started.hProcess);
}

std::string Win32Runtime::Dir(const std::string& path) {
  if (path.empty()) return {};
  if (path.find('\0') != std::string::npos) throw RuntimeError("Dir: bad file name");
  DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD error = ::GetLastError();
    if (error == ERROR_INVALID_NAME || error == ERROR_BAD_PATHNAME ||
        error == ERROR_INVALID_DRIVE || error == ERROR_FILENAME_EXCED_RANGE) {
      throw RuntimeError("Dir: bad file name " + path);
    }
    return {};
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return {};
  return NamePart(path);
}

}  // namespace platform::win32
