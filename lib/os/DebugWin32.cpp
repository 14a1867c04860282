// The debugger output on Windows: every line goes to OutputDebugStringW (a
// debugger attached to the program shows it), besides the sink that
// VANTROHX_DEBUG chooses.
#include "lib/os/DebugSink.h"

#include "lib/os/SysWin32.h"

namespace {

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

namespace osdebug {

std::string Setting() {
    return Environment("VANTROHX_DEBUG");
}

void ToDebugger(const char* text) {
    ::OutputDebugStringW(ossys::Wide(text).c_str());
}

void ToStandardError(const char* text, std::size_t n) {
    HANDLE err = ::GetStdHandle(STD_ERROR_HANDLE);
    if (err != nullptr && err != INVALID_HANDLE_VALUE) {
        WriteAll(err, text, n);
    }
}

void ToFile(const std::string& file, const char* text, std::size_t n) {
    HANDLE h = ::CreateFileW(ossys::Wide(file.c_str()).c_str(), FILE_APPEND_DATA,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        WriteAll(h, text, n);
        ::CloseHandle(h);
    }
}

} // namespace osdebug
