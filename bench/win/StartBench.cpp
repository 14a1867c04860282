// The window program's start against the command line's, in the Windows
// build under Wine, on host folders that were started once already (the
// master file is there and nothing is new):
//   (a) VantroHX.exe started in the host folder, until its main window
//       "Vantro HX" is visible with sets in its list (then it is ended);
//   (b) vantrohx.exe --host HOST sets, until it exits.
// Medians of R runs each, alternating, after one warm-up of each.
//
//   vantro_bench_winstart.exe VANTROHX_CLI_EXE [--reps R] HOST...
//
// Each HOST holds a copy of VantroHX.exe (the window program reads the host
// beside itself); `./vhx bench --windows` makes them.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/resource.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

std::wstring Wide(const char* s) {
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, s, -1, nullptr, 0);
    std::wstring w(n > 0 ? static_cast<std::size_t>(n - 1) : 0, L'\0');
    if (n > 1) {
        ::MultiByteToWideChar(CP_UTF8, 0, s, -1, w.data(), n);
    }
    return w;
}

bool Start(const std::wstring& exe, const std::wstring& args, const std::wstring& dir,
           PROCESS_INFORMATION& pi) {
    std::wstring line = L"\"" + exe + L"\"" + (args.empty() ? L"" : L" " + args);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    HANDLE nul =
        ::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    si.hStdOutput = nul;
    si.hStdError = nul;
    si.hStdInput = nullptr;
    const BOOL ok = ::CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                     dir.c_str(), &si, &pi);
    if (nul != INVALID_HANDLE_VALUE) {
        ::CloseHandle(nul);
    }
    if (!ok) {
        std::fprintf(stderr, "vantro_bench_winstart: cannot start %ls (error %lu)\n", exe.c_str(),
                     ::GetLastError());
        return false;
    }
    return true;
}

struct Search {
    DWORD pid = 0;
    bool ready = false;
};

BOOL CALLBACK CheckWindow(HWND hwnd, LPARAM lParam) {
    auto* s = reinterpret_cast<Search*>(lParam);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hwnd, &pid);
    if (pid != s->pid || !::IsWindowVisible(hwnd)) {
        return TRUE;
    }
    wchar_t title[64] = {};
    ::GetWindowTextW(hwnd, title, 64);
    if (std::wstring(title) != L"Vantro HX") {
        return TRUE;
    }
    HWND list = ::GetDlgItem(hwnd, IDC_SETS_LIST);
    if (list != nullptr && ::IsWindowVisible(list)) {
        const LRESULT count = ::SendMessageW(list, LB_GETCOUNT, 0, 0);
        if (count != LB_ERR && count > 0) {
            s->ready = true;
            return FALSE;
        }
    }
    return TRUE;
}

// (a): milliseconds until the main window shows its sets; negative on failure.
double TimeWindow(const std::wstring& exe, const std::wstring& host) {
    PROCESS_INFORMATION pi{};
    const auto t0 = Clock::now();
    if (!Start(exe, L"", host, pi)) {
        return -1;
    }
    Search s;
    s.pid = pi.dwProcessId;
    double result = -1;
    for (;;) {
        ::EnumWindows(CheckWindow, reinterpret_cast<LPARAM>(&s));
        if (s.ready) {
            result = Ms(Clock::now() - t0);
            break;
        }
        if (::WaitForSingleObject(pi.hProcess, 1) == WAIT_OBJECT_0) {
            std::fprintf(stderr, "vantro_bench_winstart: VantroHX.exe ended before its window\n");
            break;
        }
        if (Clock::now() - t0 > std::chrono::minutes(5)) {
            std::fprintf(stderr, "vantro_bench_winstart: no main window in 5 minutes\n");
            break;
        }
    }
    ::TerminateProcess(pi.hProcess, 0);
    ::WaitForSingleObject(pi.hProcess, INFINITE);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    return result;
}

// (b): milliseconds until `vantrohx --host HOST sets` exits; negative on failure.
double TimeCommand(const std::wstring& exe, const std::wstring& host) {
    PROCESS_INFORMATION pi{};
    const auto t0 = Clock::now();
    if (!Start(exe, L"--host \"" + host + L"\" sets", host, pi)) {
        return -1;
    }
    ::WaitForSingleObject(pi.hProcess, INFINITE);
    const double result = Ms(Clock::now() - t0);
    DWORD code = 1;
    ::GetExitCodeProcess(pi.hProcess, &code);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    if (code != 0) {
        std::fprintf(stderr, "vantro_bench_winstart: vantrohx.exe sets exited with %lu\n", code);
        return -1;
    }
    return result;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: vantro_bench_winstart VANTROHX_CLI_EXE [--reps R] HOST...\n");
        return 2;
    }
    const std::wstring cli = Wide(argv[1]);
    int reps = 5;
    int first = 2;
    if (std::string(argv[2]) == "--reps" && argc > 3) {
        reps = std::max(1, std::atoi(argv[3]));
        first = 4;
    }
    int rc = 0;
    for (int h = first; h < argc; ++h) {
        const std::wstring host = Wide(argv[h]);
        const std::wstring window = host + L"\\VantroHX.exe";
        // One warm-up of each: the files' pages in the cache, Wine's DLLs loaded.
        if (TimeWindow(window, host) < 0 || TimeCommand(cli, host) < 0) {
            rc = 1;
            continue;
        }
        std::vector<double> a, b;
        bool failed = false;
        for (int r = 0; r < reps && !failed; ++r) {
            const double ta = TimeWindow(window, host);
            const double tb = TimeCommand(cli, host);
            failed = ta < 0 || tb < 0;
            a.push_back(ta);
            b.push_back(tb);
        }
        if (failed) {
            rc = 1;
            continue;
        }
        const double ma = Median(a), mb = Median(b);
        std::printf("%s: VantroHX.exe to its sets %.0f ms; vantrohx.exe sets %.0f ms; ratio %.2f "
                    "(target <= 1.3; medians of %d, alternating)\n",
                    argv[h], ma, mb, ma / mb, reps);
        std::fflush(stdout);
    }
    return rc;
}
