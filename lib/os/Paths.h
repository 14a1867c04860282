// Mapping between the program's Windows-form paths and the platform's own.
//
// Inside the program every path has the Windows form: backslash separators,
// drive-rooted. On POSIX the root "/" is drive Z: (as under Wine):
//   /home/ana/x.8bf  <->  Z:\home\ana\x.8bf
// Other drive letters map through the Wine prefix ($WINEPREFIX, default
// ~/.wine) as dosdevices/<letter>: does. Relative paths only swap separators.
// Every function of lib/os that takes a path applies OS_ToNativePath.
#pragma once

#include <cstddef>
#include <string>

// Windows form -> platform form. Slashes and backslashes both separate.
std::string OS_ToNativePath(const char* winPath);
// The same into a caller's buffer of size bytes, NUL included; false when it
// does not fit (what the buffer holds then is not to be used).
bool OS_ToNativePathInto(const char* winPath, char* out, std::size_t size);

// Platform form -> Windows form. An absolute path gains the drive Z:.
std::string OS_FromNativePath(const char* nativePath);

// Whether every component of a platform-form path is a name a Windows name
// can hold (OS_IsWindowsName, Text.h): only such a path has a Windows form.
bool OS_NativePathHasWindowsForm(const char* nativePath);
