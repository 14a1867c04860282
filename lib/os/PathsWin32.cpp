// Windows-form paths are the platform's own: the only change is that a
// forward slash, which the program accepts as a separator, becomes a
// backslash (drive letters, UNC names and relative paths stay as they are).
#include "lib/os/Paths.h"

#include <algorithm>
#include <cstring>

std::string OS_ToNativePath(const char* winPath) {
    if (winPath == nullptr) {
        return std::string();
    }
    std::string out(winPath);
    std::replace(out.begin(), out.end(), '/', '\\');
    return out;
}

bool OS_ToNativePathInto(const char* winPath, char* out, std::size_t size) {
    if (winPath == nullptr || out == nullptr || size == 0) {
        return false;
    }
    const std::size_t n = std::strlen(winPath);
    if (n >= size) {
        return false;
    }
    std::memcpy(out, winPath, n + 1);
    std::replace(out, out + n, '/', '\\');
    return true;
}

std::string OS_FromNativePath(const char* nativePath) {
    return OS_ToNativePath(nativePath);
}

bool OS_NativePathHasWindowsForm(const char* nativePath) {
    // A native path is a Windows path here.
    return nativePath != nullptr;
}
