// Stands in for the System Information program in the end-to-end tests.
// When started it writes "<its own path>.started" holding two lines: the
// command line it was given and what follows the program's name on it (the
// arguments, empty when there are none). Then it ends. The test finds the
// file by the path it set up, so which copy started, and how, is plain.
#include <windows.h>

#include <string>

namespace {

// What follows the program name on a command line, leading blanks removed.
// The name is one quoted token or runs to the first blank.
std::string ArgumentsOf(const char* commandLine) {
  std::string line = commandLine ? commandLine : "";
  size_t i = 0;
  if (!line.empty() && line[0] == '"') {
    size_t close = line.find('"', 1);
    i = close == std::string::npos ? line.size() : close + 1;
  } else {
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
  }
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  return line.substr(i);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  char self[MAX_PATH] = {};
  if (!GetModuleFileNameA(nullptr, self, MAX_PATH)) return 1;
  const char* commandLine = GetCommandLineA();
  std::string report = std::string(commandLine ? commandLine : "") + "\n" +
                       ArgumentsOf(commandLine) + "\n";
  // Written under a temporary name and then renamed, so a reader never
  // sees half a report.
  std::string done = std::string(self) + ".started";
  std::string partial = done + ".tmp";
  HANDLE file = CreateFileA(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  BOOL ok = WriteFile(file, report.data(), static_cast<DWORD>(report.size()), &written, nullptr);
  CloseHandle(file);
  if (!ok || written != report.size()) return 1;
  return MoveFileExA(partial.c_str(), done.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : 1;
}
