// The platform's half of the debugger output (lib/os inside only): where a
// line goes besides the sink that VANTROHX_DEBUG chooses.
#pragma once

#include <cstddef>
#include <string>

namespace osdebug {

// The value of VANTROHX_DEBUG (empty when unset).
std::string Setting();
// The platform's own debugger channel (Windows: OutputDebugStringW; POSIX
// has none).
void ToDebugger(const char* text);
// Writes the whole text to standard error, as far as it goes.
void ToStandardError(const char* text, std::size_t n);
// Appends the text to the file (a native path). Outside the fault seam: a
// diagnostic line must not use up a fault armed for the operation it
// reports on.
void ToFile(const std::string& file, const char* text, std::size_t n);

} // namespace osdebug
