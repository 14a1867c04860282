// The parts of Process.h that are the same on every platform: the names the
// running check reads in a process table laid out as /proc.
#include "lib/os/ProcessHalves.h"

std::string OS_FileNamePart(const std::string& path) {
    const std::size_t sep = path.find_last_of("\\/");
    return sep == std::string::npos ? path : path.substr(sep + 1);
}

bool OS_IsWineLoader(const std::string& path) {
    const std::string name = OS_FileNamePart(path);
    for (const char* loader : {"wine", "wine64", "wine-preloader", "wine64-preloader"}) {
        if (name == loader) {
            return true;
        }
    }
    return false;
}
