// Texts in UTF-8, the code page the program asks Windows for: the ANSI
// functions hand over every title, file name and registry text in it.
#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

// The number of bytes of `text`, at most `limit`, that hold whole
// characters only: a cut that would fall inside a character falls before
// it. A text that a fixed buffer already cut (the system fills it to the
// last byte) may end inside a character; that character goes too. Bytes
// that are no UTF-8 at all are kept as they are, each a character of its
// own.
size_t WholeCharacters(std::string_view text, size_t limit);

}  // namespace platform
