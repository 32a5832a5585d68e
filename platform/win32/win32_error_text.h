// The words a failed Windows call leaves behind, for what the user reads.
#pragma once

#include <windows.h>

#include <string>

namespace platform::win32 {

// "error 8: Not enough memory resources are available to process this
// command." (the system's own text, when it has one, on one line).
std::string ErrorText(DWORD error);

}  // namespace platform::win32
