// The names of temporary files, the same on every platform.
#include "lib/os/FileWriter.h"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <random>

std::string OS_TempName(const std::string& target) {
    static std::mutex lock;
    static std::mt19937_64 rng(std::random_device{}() ^
                               static_cast<unsigned long long>(
                                   std::chrono::steady_clock::now().time_since_epoch().count()));
    unsigned long long bits = 0;
    {
        std::lock_guard<std::mutex> guard(lock);
        bits = rng();
    }
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "-%0*llx", static_cast<int>(OS_TEMP_DIGITS),
                  bits & ((1ull << (4 * OS_TEMP_DIGITS)) - 1));
    return target + OS_TEMP_SUFFIX + suffix;
}
