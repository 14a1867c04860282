// The debugger output sink.
#include "lib/os/Debug.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace {

enum class Sink { Unread, Silent, StdErr, File };

struct DebugState {
    std::mutex lock;
    Sink sink = Sink::Unread;
    std::string file;
    bool capturing = false;
    std::string captured;
};

DebugState& State() {
    static DebugState state;
    return state;
}

void ReadConfig(DebugState& s) {
    const char* v = std::getenv("VANTROHX_DEBUG");
    if (v == nullptr || *v == '\0' || std::strcmp(v, "0") == 0) {
        s.sink = Sink::Silent;
    } else if (std::strcmp(v, "1") == 0) {
        s.sink = Sink::StdErr;
    } else {
        s.sink = Sink::File;
        s.file = v;
    }
}

} // namespace

void OS_OutputDebugString(const char* text) {
    if (text == nullptr) {
        return;
    }
    DebugState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.capturing) {
        s.captured += text;
        return;
    }
    if (s.sink == Sink::Unread) {
        ReadConfig(s);
    }
    std::size_t n = std::strlen(text);
    if (s.sink == Sink::StdErr) {
        std::size_t done = 0;
        while (done < n) {
            ssize_t w = ::write(2, text + done, n - done);
            if (w <= 0) {
                break;
            }
            done += static_cast<std::size_t>(w);
        }
    } else if (s.sink == Sink::File) {
        // The file is a native path (it comes from the environment). The sink
        // stays outside the fault seam: a diagnostic line must not use up a
        // fault armed for the operation it reports on.
        int fd = ::open(s.file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd >= 0) {
            std::size_t done = 0;
            while (done < n) {
                ssize_t w = ::write(fd, text + done, n - done);
                if (w <= 0) {
                    break;
                }
                done += static_cast<std::size_t>(w);
            }
            ::close(fd);
        }
    }
}

void OS_DebugReconfigure() {
    DebugState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    ReadConfig(s);
}

void OS_DebugCaptureBegin() {
    DebugState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.capturing = true;
    s.captured.clear();
}

std::string OS_DebugCaptureTake() {
    DebugState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    std::string out;
    out.swap(s.captured);
    return out;
}

void OS_DebugCaptureEnd() {
    DebugState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.capturing = false;
    s.captured.clear();
}
