// Processes on Windows: the host-running check through a process snapshot
// (a process whose image file name is the host executable's) and starting
// programs with CreateProcessW, with a command line that CommandLineToArgvW
// (and the C runtime's argument parser) splits back into exactly the
// arguments given.
#include "lib/os/Process.h"

#include "lib/os/CommandLine.h"
#include "lib/os/Files.h"
#include "lib/os/Paths.h"
#include "lib/os/ProcessHalves.h"
#include "lib/os/SysWin32.h"
#include "lib/os/Text.h"

#include <tlhelp32.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

struct OS_STARTED_PROGRAM::State {
    HANDLE process = nullptr;
    ~State() {
        if (process != nullptr) {
            ::CloseHandle(process);
        }
    }
};

namespace {

std::mutex g_TableLock;
std::string g_Table; // empty: the system's processes

// The names under which a process of the program at exePath may show: its
// file name as given, its long name and its short (8.3) name. A program
// started by its short name (ILLU~TU5.EXE for Illustrator.exe) shows under
// that name.
class CImageNames {
public:
    explicit CImageNames(const char* exePath) {
        Add(exePath);
        std::string longPath;
        if (OS_GetLongPathName(exePath, longPath)) {
            Add(longPath.c_str());
        }
        char shortPath[OS_MAX_PATH + 1];
        if (OS_GetShortPathName(exePath, shortPath, sizeof shortPath) != 0) {
            Add(shortPath);
        }
    }

    bool Empty() const { return m_Names.empty(); }
    // Whether name (a path or a file name) has one of the names.
    bool Match(const std::string& name) const {
        const std::string file = OS_FileNamePart(name);
        for (const std::string& n : m_Names) {
            if (OS_CompareNoCase(file.c_str(), n.c_str()) == 0) {
                return true;
            }
        }
        return false;
    }

private:
    void Add(const char* path) {
        std::string name = OS_FileNamePart(path);
        if (!name.empty() && !Match(name)) {
            m_Names.push_back(std::move(name));
        }
    }

    std::vector<std::string> m_Names;
};

} // namespace

void OS_SetProcessTable(const char* nativeFolder) {
    std::lock_guard<std::mutex> guard(g_TableLock);
    g_Table = nativeFolder != nullptr ? nativeFolder : "";
}

std::string OS_GetProcessTable() {
    std::lock_guard<std::mutex> guard(g_TableLock);
    return g_Table;
}

namespace {

// A table laid out as /proc (tests): a process is the program when its first
// argument, or the second after a Wine loader, has the program's file name.
bool RunningInTable(const std::string& table, const CImageNames& want) {
    WIN32_FIND_DATAW e;
    HANDLE find = ossys::FindFirst((table + "\\*").c_str(), &e);
    if (find == INVALID_HANDLE_VALUE) {
        return false;
    }
    bool found = false;
    do {
        const std::string id = ossys::Utf8(e.cFileName, std::wcslen(e.cFileName));
        if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        const std::string cmdline = table + "\\" + id + "\\cmdline";
        HANDLE h = ossys::Create(cmdline.c_str(), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
        if (h == INVALID_HANDLE_VALUE) {
            continue;
        }
        char buf[8192];
        const long n = ossys::Read(h, buf, sizeof buf);
        ossys::Close(h);
        if (n <= 0) {
            continue;
        }
        const std::string text(buf, static_cast<std::size_t>(n));
        const std::string first = text.substr(0, text.find('\0'));
        std::string second;
        if (first.size() < text.size()) {
            const std::string rest = text.substr(first.size() + 1);
            second = rest.substr(0, rest.find('\0'));
        }
        found = want.Match(first) || (OS_IsWineLoader(first) && want.Match(second));
    } while (!found && ossys::FindNext(find, &e));
    ossys::FindEnd(find);
    return found;
}

} // namespace

BOOL OS_IsProgramRunning(const char* exePath) {
    if (exePath == nullptr || *exePath == '\0') {
        return FALSE;
    }
    const CImageNames want(exePath);
    if (want.Empty()) {
        return FALSE;
    }
    const std::string table = OS_GetProcessTable();
    if (!table.empty()) {
        return RunningInTable(OS_ToNativePath(table.c_str()), want) ? TRUE : FALSE;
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
        found = want.Match(ossys::Utf8(pe.szExeFile, std::wcslen(pe.szExeFile)));
    }
    ::CloseHandle(snap);
    return found ? TRUE : FALSE;
}

BOOL OS_StartProgram(const char* exePath, const std::vector<std::string>& args,
                     OS_STARTED_PROGRAM* pStarted) {
    if (exePath == nullptr || *exePath == '\0') {
        errno = EINVAL;
        return FALSE;
    }
    const std::string exe = OS_ToNativePath(exePath);
    std::string line;
    OS_QuoteProgramPath(exe, line);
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
        pStarted->state->process = pi.hProcess;
    } else {
        ::CloseHandle(pi.hProcess);
    }
    return TRUE;
}

BOOL OS_HasProgramEnded(const OS_STARTED_PROGRAM& program) {
    if (program.state == nullptr || program.state->process == nullptr) {
        return TRUE;
    }
    return ::WaitForSingleObject(program.state->process, 0) == WAIT_OBJECT_0 ? TRUE : FALSE;
}
