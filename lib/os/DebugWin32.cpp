// The debugger output on Windows: every line goes to OutputDebugStringW (a
// debugger attached to the program shows it), and to the same sink as on
// POSIX: silent, standard error (VANTROHX_DEBUG=1) or appended to the file
// VANTROHX_DEBUG names. Tests capture it.
#include "lib/os/Debug.h"

#include "lib/os/SysWin32.h"

#include <cstdlib>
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

std::string Environment(const char* name) {
    const std::wstring w = ossys::Wide(name);
    const DWORD n = ::GetEnvironmentVariableW(w.c_str(), nullptr, 0);
    if (n == 0) {
        return std::string();
    }
    std::wstring value(n, L'\0');
    const DWORD got = ::GetEnvironmentVariableW(w.c_str(), value.data(), n);
    if (got == 0 || got >= n) {
        return std::string();
    }
    value.resize(got);
    return ossys::Utf8(value);
}

void ReadConfig(DebugState& s) {
    const std::string v = Environment("VANTROHX_DEBUG");
    if (v.empty() || v == "0") {
        s.sink = Sink::Silent;
    } else if (v == "1") {
        s.sink = Sink::StdErr;
    } else {
        s.sink = Sink::File;
        s.file = v;
    }
}

void WriteAll(HANDLE h, const char* text, std::size_t n) {
    std::size_t done = 0;
    while (done < n) {
        DWORD put = 0;
        if (!::WriteFile(h, text + done, static_cast<DWORD>(n - done), &put, nullptr) || put == 0) {
            break;
        }
        done += put;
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
    ::OutputDebugStringW(ossys::Wide(text).c_str());
    if (s.sink == Sink::Unread) {
        ReadConfig(s);
    }
    const std::size_t n = std::strlen(text);
    if (s.sink == Sink::StdErr) {
        HANDLE err = ::GetStdHandle(STD_ERROR_HANDLE);
        if (err != nullptr && err != INVALID_HANDLE_VALUE) {
            WriteAll(err, text, n);
        }
    } else if (s.sink == Sink::File) {
        // Outside the fault seam: a diagnostic line must not use up a fault
        // armed for the operation it reports on.
        HANDLE h = ::CreateFileW(ossys::Wide(s.file.c_str()).c_str(), FILE_APPEND_DATA,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            WriteAll(h, text, n);
            ::CloseHandle(h);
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
