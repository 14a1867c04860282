// The one conversion between the program's UTF-8 and the UTF-16 of the
// platform's wide (...W) functions, for the Windows half of every layer
// (lib/os's own calls, the window utilities, the framework's windows). Bytes
// that are not UTF-8 become U+FFFD. Windows build only (WideTextWin32.cpp).
#pragma once

#include <string>
#include <string_view>

std::wstring OS_Wide(std::string_view utf8);
std::string OS_Utf8(std::wstring_view wide);
