/*
 * Joins the parts in a fixed buffer and sends the debugger one whole line; a null argument reads
 * as empty text.
 */
#include "platform/win32/win32_trace.h"

#include <windows.h>

#include <cstddef>
#include <initializer_list>

namespace platform::win32 {

void Trace(const char* where, const char* what) noexcept {
  char line[512];
  size_t n = 0;
  for (const char* part : {"Vantorix: ", where ? where : "", ": ", what ? what : "", "\n"}) {
    // The last byte is kept for the NUL, so an overlong line is cut at 511 characters, newline
    // included.
    for (; *part && n + 1 < sizeof(line); ++part) line[n++] = *part;
  }
  line[n] = '\0';
  ::OutputDebugStringA(line);
}

}  // namespace platform::win32
