// Mapping between the program's Windows-form paths and the platform's own.
//
// Inside the program every path has the Windows form: backslash separators,
// drive-rooted. On POSIX the root "/" is drive Z: (as under Wine):
//   /home/ana/x.8bf  <->  Z:\home\ana\x.8bf
// Other drive letters map through the Wine prefix ($WINEPREFIX, default
// ~/.wine) as dosdevices/<letter>: does. Relative paths only swap separators.
// Every function of lib/os that takes a path applies OS_ToNativePath.
#pragma once

#include <string>

// Windows form -> platform form. Slashes and backslashes both separate.
std::string OS_ToNativePath(const char* winPath);

// Platform form -> Windows form. An absolute path gains the drive Z:.
std::string OS_FromNativePath(const char* nativePath);
