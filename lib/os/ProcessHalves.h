// What the platform halves of Process.h (ProcessPosix.cpp, ProcessWin32.cpp)
// share (Process.cpp); nothing outside lib/os uses it.
#pragma once

#include <string>

// The file name of a path: the part after its last '\' or '/'.
std::string OS_FileNamePart(const std::string& path);

// Whether the file name of path is one of the loaders that run a Windows
// program under Wine ("wine", "wine64", "wine-preloader",
// "wine64-preloader"), spelt as Wine installs them.
bool OS_IsWineLoader(const std::string& path);
