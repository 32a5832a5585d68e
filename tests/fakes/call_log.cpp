#include "tests/fakes/call_log.h"

namespace fakes {

int CallLog::Find(std::string_view prefix, int from) const {
  for (int i = from < 0 ? 0 : from; i < static_cast<int>(entries_.size()); ++i) {
    if (std::string_view(entries_[i]).starts_with(prefix)) return i;
  }
  return -1;
}

int CallLog::Count(std::string_view prefix) const {
  int n = 0;
  for (const auto& e : entries_) n += std::string_view(e).starts_with(prefix) ? 1 : 0;
  return n;
}

bool CallLog::InOrder(const std::vector<std::string>& prefixes) const {
  int at = 0;
  for (const auto& p : prefixes) {
    int found = Find(p, at);
    if (found < 0) return false;
    at = found + 1;
  }
  return true;
}

std::string CallLog::Dump() const {
  std::string out;
  for (const auto& e : entries_) out += e + "\n";
  return out;
}

}  // namespace fakes
