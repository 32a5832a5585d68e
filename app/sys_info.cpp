#include "app/sys_info.h"

#include <algorithm>
#include <exception>
#include <optional>

#include "platform/handles.h"
#include "platform/text_forms.h"

namespace app {
namespace {

constexpr const char kMsinfoKey[] = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
constexpr const char kMsinfoValue[] = "PATH";
constexpr const char kLocationKey[] = "SOFTWARE\\Microsoft\\Shared Tools Location";
constexpr const char kLocationValue[] = "MSINFO";
constexpr const char kProgramFile[] = "\\MSINFO32.EXE";

// The program's path: the first entry's text as it stands (once found it is
// the answer, even when it names nothing that can start), else the second
// entry's folder with the file name once the file is there; nothing when
// neither leads to a program.
std::optional<std::string> FindSysInfo(platform::Runtime& runtime, platform::WindowsApi& api) {
  // A text with a NUL in it names no file: Windows would read only the part
  // before the NUL, which names another file, so it is never tested or started.
  auto names = [](const std::string& text) { return text.find('\0') == std::string::npos; };
  std::string path;
  if (GetKeyValue(api, platform::kHkeyLocalMachine, kMsinfoKey, kMsinfoValue, path)) {
    if (!names(path)) return std::nullopt;
    return path;
  }
  if (!GetKeyValue(api, platform::kHkeyLocalMachine, kLocationKey, kLocationValue, path)) {
    return std::nullopt;
  }
  const std::string file = path + kProgramFile;
  if (!names(file) || runtime.Dir(file).empty()) return std::nullopt;
  return file;
}

}  // namespace

std::string DecodeKeyValue(int32_t type, const unsigned char* data, int32_t size,
                           const std::string& keyVal) {
  size_t count = static_cast<size_t>(std::clamp(size, 0, kKeyValueBufferSize));
  if (count > 0 && data[count - 1] == '\0') --count;
  switch (type) {
    case platform::kRegSz:
      return std::string(reinterpret_cast<const char*>(data), count);
    case platform::kRegDword: {
      std::string digits = keyVal;
      for (size_t i = count; i > 0; --i) {
        std::string hex = platform::Hex(data[i - 1]);
        digits += hex.size() < 2 ? "0" + hex : hex;
      }
      return platform::FormatGeneral("&h" + digits);
    }
    default:
      return keyVal;
  }
}

bool GetKeyValue(platform::WindowsApi& api, int32_t KeyRoot, const std::string& KeyName,
                 const std::string& SubKeyRef, std::string& KeyVal) {
  int32_t opened = 0;
  if (api.RegOpenKeyExA(KeyRoot, KeyName.c_str(), 0, platform::kKeyRead, opened) !=
      platform::kErrorSuccess) {
    KeyVal.clear();
    return false;
  }
  platform::RegistryKey key(api, opened);
  unsigned char buffer[kKeyValueBufferSize] = {};
  int32_t type = 0;
  int32_t size = kKeyValueBufferSize;
  if (api.RegQueryValueExA(key.get(), SubKeyRef.c_str(), type, buffer, size) !=
      platform::kErrorSuccess) {
    KeyVal.clear();
    return false;  // the key closes on the way out
  }
  KeyVal = DecodeKeyValue(type, buffer, size, KeyVal);
  key.Close();
  return true;
}

void StartSysInfo(platform::Runtime& runtime, platform::WindowsApi& api) {
  // Every error of the run time on the way (the file test, the start) ends
  // in the one message. Only standard errors are the run time's.
  try {
    if (auto path = FindSysInfo(runtime, api)) {
      runtime.Shell(*path, platform::kShowNormalWithFocus);  // throws when it cannot start
      return;
    }
  } catch (const std::exception& e) {
    // The user hears of it in the one message below; the error's own text
    // is for a developer.
    runtime.Trace("System Info: not started", e.what());
  }
  runtime.MsgBox(kSysInfoUnavailable, platform::kMbOk);
}

}  // namespace app
