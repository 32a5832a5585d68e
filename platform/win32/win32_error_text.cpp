#include "platform/win32/win32_error_text.h"

namespace platform::win32 {

std::string ErrorText(DWORD error) {
  std::string text = "error " + std::to_string(error);
  char message[512] = "";
  const DWORD n = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, error, 0, message, sizeof message, nullptr);
  std::string words(message, n);
  while (!words.empty() && (words.back() == '\r' || words.back() == '\n' || words.back() == ' '))
    words.pop_back();
  for (char& c : words)
    if (c == '\r' || c == '\n') c = ' ';
  if (!words.empty()) text += ": " + words;
  return text;
}

}  // namespace platform::win32
