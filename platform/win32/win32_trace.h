// The program's one trace: a line for a developer wherever the program
// carries on past a failure on purpose, to the debugger or a debug-output
// viewer (with none attached it goes nowhere).
#pragma once

namespace platform::win32 {

// Writes "Vantorix: <where>: <what>". The line is put together on the
// stack: it throws nothing and allocates nothing, so a handler can call it
// even when memory has run out.
void Trace(const char* where, const char* what) noexcept;

}  // namespace platform::win32
