#include "app/MasterStamp.h"

#include "lib/os/FsPath.h"
#include "lib/os/Paths.h"

#include <filesystem>
#include <system_error>

MASTER_STAMP MASTERSTAMP_Take(const std::string& path) {
    MASTER_STAMP stamp;
    if (path.empty()) {
        return stamp;
    }
    const std::filesystem::path native = OS_FsPath(OS_ToNativePath(path.c_str()));
    std::error_code error;
    if (!std::filesystem::is_regular_file(native, error)) {
        return stamp;
    }
    const auto size = std::filesystem::file_size(native, error);
    if (error) {
        return stamp;
    }
    const auto time = std::filesystem::last_write_time(native, error);
    if (error) {
        return stamp;
    }
    stamp.exists = true;
    stamp.size = size;
    stamp.modified = static_cast<std::int64_t>(time.time_since_epoch().count());
    return stamp;
}

bool MASTERSTAMP_Changed(const MASTER_STAMP& taken, const std::string& path) {
    return !(MASTERSTAMP_Take(path) == taken);
}
