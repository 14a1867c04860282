// Processes on Windows: the host-running check through a process snapshot
// (a process whose image file name is the host executable's) and starting
// programs with CreateProcessW, with a command line that CommandLineToArgvW
// (and the C runtime's argument parser) splits back into exactly the
// arguments given.
#include "lib/os/Process.h"

#include "lib/os/CommandLine.h"
#include "lib/os/Paths.h"
#include "lib/os/SysWin32.h"
#include "lib/os/Text.h"

#include <tlhelp32.h>

#include <cerrno>
#include <cstring>

namespace {

std::string FileNamePart(const std::string& path) {
    const std::size_t sep = path.find_last_of("\\/");
    return sep == std::string::npos ? path : path.substr(sep + 1);
}

} // namespace

BOOL OS_IsProgramRunning(const char* exeFileName) {
    if (exeFileName == nullptr || *exeFileName == '\0') {
        return FALSE;
    }
    const std::string want = FileNamePart(exeFileName);
    if (want.empty()) {
        return FALSE;
    }
    HANDLE snap = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snap == INVALID_HANDLE_VALUE) {
        ossys::Fail();
        return FALSE;
    }
    PROCESSENTRY32W pe;
    pe.dwSize = sizeof pe;
    bool found = false;
    for (BOOL more = ::Process32FirstW(snap, &pe); more && !found;
         more = ::Process32NextW(snap, &pe)) {
        const std::string image =
            FileNamePart(ossys::Utf8(pe.szExeFile, std::wcslen(pe.szExeFile)));
        found = OS_CompareNoCase(image.c_str(), want.c_str()) == 0;
    }
    ::CloseHandle(snap);
    return found ? TRUE : FALSE;
}

// The process handle of a started program, kept to see it end.
struct OS_STARTED_PROGRAM::State {
    HANDLE hProcess = nullptr;
    ~State() {
        if (hProcess != nullptr) {
            ::CloseHandle(hProcess);
        }
    }
};

BOOL OS_StartProgram(const char* exePath, const std::vector<std::string>& args,
                     OS_STARTED_PROGRAM* pStarted) {
    if (exePath == nullptr || *exePath == '\0') {
        errno = EINVAL;
        return FALSE;
    }
    const std::string exe = OS_ToNativePath(exePath);
    std::string line;
    OS_QuoteArgument(exe, line);
    for (const std::string& a : args) {
        line += ' ';
        OS_QuoteArgument(a, line);
    }
    std::wstring wLine = ossys::Wide(line.c_str());
    const std::wstring wExe = ossys::Wide(exe.c_str());
    STARTUPINFOW si;
    std::memset(&si, 0, sizeof si);
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION pi;
    std::memset(&pi, 0, sizeof pi);
    // The program is named on its own as well, so that no part of the
    // command line is ever taken for another program to run.
    if (!::CreateProcessW(wExe.c_str(), wLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &si, &pi)) {
        ossys::Fail();
        return FALSE;
    }
    ::CloseHandle(pi.hThread);
    if (pStarted != nullptr) {
        pStarted->state = std::make_shared<OS_STARTED_PROGRAM::State>();
        pStarted->state->hProcess = pi.hProcess;
    } else {
        ::CloseHandle(pi.hProcess);
    }
    return TRUE;
}

BOOL OS_HasProgramEnded(const OS_STARTED_PROGRAM& program) {
    if (program.state == nullptr || program.state->hProcess == nullptr) {
        return TRUE;
    }
    return ::WaitForSingleObject(program.state->hProcess, 0) == WAIT_OBJECT_0 ? TRUE : FALSE;
}
