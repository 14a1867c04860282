// The debugger output on POSIX: there is no debugger channel, only the sink.
#include "lib/os/DebugSink.h"

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

void WriteAll(int fd, const char* text, std::size_t n) {
    std::size_t done = 0;
    while (done < n) {
        const ssize_t w = ::write(fd, text + done, n - done);
        if (w <= 0) {
            break;
        }
        done += static_cast<std::size_t>(w);
    }
}

} // namespace

namespace osdebug {

std::string Setting() {
    const char* v = std::getenv("VANTROHX_DEBUG");
    return v != nullptr ? std::string(v) : std::string();
}

void ToDebugger(const char*) {}

void ToStandardError(const char* text, std::size_t n) {
    WriteAll(2, text, n);
}

void ToFile(const std::string& file, const char* text, std::size_t n) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd >= 0) {
        WriteAll(fd, text, n);
        ::close(fd);
    }
}

} // namespace osdebug
