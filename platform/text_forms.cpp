#include "platform/text_forms.h"

#include <cctype>

namespace platform {

std::string Hex(int32_t value) {
  static const char kDigits[] = "0123456789ABCDEF";
  uint32_t v = static_cast<uint32_t>(value);
  std::string out;
  do {
    out.insert(out.begin(), kDigits[v & 0xF]);
    v >>= 4;
  } while (v != 0);
  return out;
}

std::string Dec(int32_t value) { return std::to_string(value); }

std::string DecBlank(int32_t value) {
  if (value < 0) return Dec(value);
  std::string out = " ";
  out += Dec(value);
  return out;
}

std::string NamePart(const std::string& path) {
  const size_t cut = path.find_last_of("\\/:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string FormatGeneral(const std::string& value) {
  if (value.size() < 3 || value.size() > 10 || value[0] != '&' ||
      (value[1] != 'h' && value[1] != 'H')) {
    return value;
  }
  uint32_t v = 0;
  for (size_t i = 2; i < value.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(value[i]);
    if (!std::isxdigit(c)) return value;
    v = (v << 4) | static_cast<uint32_t>(std::isdigit(c) ? c - '0' : std::toupper(c) - 'A' + 10);
  }
  return Dec(static_cast<int32_t>(v));
}

}  // namespace platform
