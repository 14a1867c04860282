#include "app/HostFiles.h"

#include "lib/os/FileWriter.h"
#include "lib/os/Files.h"
#include "lib/os/Text.h"

#include <string>

namespace {

constexpr const char* kOwnNames[] = {kMasterFileName, kLockFileName, kJournalFileName,
                                     kCatalogueFileName};

} // namespace

bool HOSTFILES_IsOwnName(std::string_view name) {
    while (!name.empty() && (name.back() == '.' || name.back() == ' ')) {
        name.remove_suffix(1);
    }
    for (const std::string_view own : kOwnNames) {
        const std::string temp = std::string(own) + OS_TEMP_SUFFIX;
        if (OS_EqualNoCase(name, own) ||
            (name.size() >= temp.size() && OS_EqualNoCase(name.substr(0, temp.size()), temp))) {
            return true;
        }
    }
    return false;
}

bool HOSTFILES_IsOwnFile(const char* path) {
    if (path == nullptr || *path == '\0') {
        return false;
    }
    std::string file;
    if (!OS_GetLongPathName(path, file)) {
        file = path;
    }
    const std::size_t sep = file.find_last_of("\\/");
    const std::string folder = sep == std::string::npos ? std::string() : file.substr(0, sep + 1);
    if (HOSTFILES_IsOwnName(std::string_view(file).substr(folder.size()))) {
        return true;
    }
    for (const char* own : kOwnNames) {
        if (OS_IsSameFile(file.c_str(), (folder + own).c_str())) {
            return true;
        }
    }
    return false;
}
