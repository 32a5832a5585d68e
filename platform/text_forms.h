// The text forms of the forms run time: how numbers become the texts the
// program shows.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Upper-case hexadecimal, no prefix, no leading zeros; a negative value
// shows as its eight-digit two's complement (-1 -> "FFFFFFFF").
std::string Hex(int32_t value);

// Decimal with no leading blank; a minus sign for a negative value.
std::string Dec(int32_t value);

// Decimal with one leading blank when the value is not negative (8 -> " 8").
std::string DecBlank(int32_t value);

// The part of a path after its last folder separator ("\\", "/" or ":"):
// the file's name, as the file test gives it.
std::string NamePart(const std::string& path);

// General formatting of a text with no format given: a text of the form
// "&h" followed by 1 to 8 hexadecimal digits is a 32-bit number and comes
// out in decimal ("&h0000000A" -> "10", "&hFFFFFFFF" -> "-1"); any other
// text comes out unchanged.
std::string FormatGeneral(const std::string& value);

}  // namespace platform
