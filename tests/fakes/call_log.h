// One ordered log of what the program asked of both seams (Windows calls,
// message boxes, beeps, form loads and unloads, End), so a test can assert
// the order of calls across them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fakes {

class CallLog {
 public:
  void Add(std::string entry) { entries_.push_back(std::move(entry)); }
  const std::vector<std::string>& Entries() const { return entries_; }
  void Clear() { entries_.clear(); }

  // Index of the first entry at or after `from` that starts with `prefix`; -1 for none.
  int Find(std::string_view prefix, int from = 0) const;
  // Number of entries that start with `prefix`.
  int Count(std::string_view prefix) const;
  // True when entries starting with each prefix occur in this order (each
  // searched after the previous match).
  bool InOrder(const std::vector<std::string>& prefixes) const;
  // All entries, one a line: for failure messages.
  std::string Dump() const;

 private:
  std::vector<std::string> entries_;
};

}  // namespace fakes
