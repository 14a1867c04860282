// The debugger output: the sink that VANTROHX_DEBUG chooses, and the capture
// for tests. The platform halves only write (DebugPosix.cpp, DebugWin32.cpp).
#include "lib/os/Debug.h"

#include "lib/os/DebugSink.h"

#include <cstring>
#include <mutex>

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
    const std::string v = osdebug::Setting();
    if (v.empty() || v == "0") {
        s.sink = Sink::Silent;
    } else if (v == "1") {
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
    osdebug::ToDebugger(text);
    if (s.sink == Sink::Unread) {
        ReadConfig(s);
    }
    const std::size_t n = std::strlen(text);
    if (s.sink == Sink::StdErr) {
        osdebug::ToStandardError(text, n);
    } else if (s.sink == Sink::File) {
        osdebug::ToFile(s.file, text, n);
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
