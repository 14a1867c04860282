// The user profile: an INI file with sections such as "windows".
// The Wine prefix's drive_c/windows/win.ini when WINEPREFIX is set (where the
// Windows programs of the prefix read it), otherwise
// $XDG_CONFIG_HOME/VantroHX/win.ini (~/.config when XDG_CONFIG_HOME is unset).
#pragma once

#include "lib/os/Types.h"

#include <string>

// Copies the value of key in section (both compared without regard to case)
// into out, at most size - 1 bytes and a terminator; the default when absent.
// Returns the number of bytes copied (without the terminator).
DWORD OS_GetProfileString(const char* section, const char* key, const char* def, char* out,
                          DWORD size);

// Writes a value (creating the file and section when needed). 1 on success.
BOOL OS_WriteProfileString(const char* section, const char* key, const char* value);

// The file in use; tests may point it elsewhere (empty: back to the default).
std::string OS_GetProfilePath();
void OS_SetProfilePathForTests(const std::string& nativePath);
