// The window program against the command line, in the Windows build under
// Wine, on host folders that were started once already (the master file is
// there and nothing is new).
//
// Start:
//   (a) VantroHX.exe started in the host folder, until its main window
//       "Vantro HX" is visible with sets in its list and painted: neither
//       the window nor any of its visible controls has anything left to
//       paint, and the window's thread has ended the paint it was in (then
//       it is ended);
//   (b) vantrohx.exe --host HOST sets, until it exits;
//   (c) with --bare (once or more): the least window program
//       (BareWindow.cpp), until its window shows its list, painted: what Wine
//       costs any program that opens one window with a list (built once
//       plain and once with the window program's manifest).
// Medians of R runs each, alternating, after one warm-up of each.
//
// Switch (with --switch SET,OTHER): one VantroHX.exe is started and left
// running; then, alternating,
//   (d) in the window, the row of SET is selected and the "Switch To Set..."
//       command of the set menu is sent to the main window, as the menu
//       sends it: timed until the window has handled it (the switch is
//       over; the window does not save the master file on a switch);
//   (e) vantrohx.exe --host HOST switch SET, until it exits;
// each followed by the same back to OTHER, so that every switch moves the
// same files. After each switch the plug-ins are counted where the set puts
// them. Medians of 2R switches each.
//
//   vantro_bench_winstart.exe VANTROHX_CLI_EXE [--reps R] [--bare BARE_EXE]...
//                             [--switch SET,OTHER] HOST...
//
// One start, for a cold session (`./vhx bench --windows --cold`):
//
//   vantro_bench_winstart.exe --once SINCE window EXE HOST
//   vantro_bench_winstart.exe --once SINCE sets VANTROHX_CLI_EXE HOST
//
// times one start of (a)/(c) or of (b) and prints its milliseconds. SINCE is
// the Linux wall clock in nanoseconds (date +%s%N) taken before `wine` was
// started: the figure then holds all the Wine session costs the first
// program of a session (its server, its desktop, this process's own start).
// SINCE 0: timed from this process's start of EXE only.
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

constexpr auto kPatience = std::chrono::minutes(5);

// Whether the programs started report their errors on this process's own
// standard error (--once), or not at all.
bool g_ShowErrors = false;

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

// Starts exe with args in dir; its standard output goes to out (null: to NUL).
bool Start(const std::wstring& exe, const std::wstring& args, const std::wstring& dir,
           PROCESS_INFORMATION& pi, HANDLE out = nullptr) {
    std::wstring line = L"\"" + exe + L"\"" + (args.empty() ? L"" : L" " + args);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    // Inherited: the command line reports a standard output it cannot write.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE nul =
        ::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    si.hStdOutput = out != nullptr ? out : nul;
    si.hStdError = g_ShowErrors ? ::GetStdHandle(STD_ERROR_HANDLE) : nul;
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

void End(PROCESS_INFORMATION& pi) {
    ::TerminateProcess(pi.hProcess, 0);
    ::WaitForSingleObject(pi.hProcess, INFINITE);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
}

// ---- The main window shown with its sets, painted ----------------------------------

struct Search {
    DWORD pid = 0;
    HWND found = nullptr;
};

BOOL CALLBACK NothingToPaint(HWND hwnd, LPARAM lParam) {
    auto* pending = reinterpret_cast<bool*>(lParam);
    if (::IsWindowVisible(hwnd) && ::GetUpdateRect(hwnd, nullptr, FALSE)) {
        *pending = true;
        return FALSE;
    }
    return TRUE;
}

// Whether the window and its visible descendants are all painted.
bool IsPainted(HWND hwnd) {
    if (::GetUpdateRect(hwnd, nullptr, FALSE)) {
        return false;
    }
    bool pending = false;
    ::EnumChildWindows(hwnd, NothingToPaint, reinterpret_cast<LPARAM>(&pending));
    return !pending;
}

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
        // A control whose paint has begun has no update region left, but
        // its drawing may not be over: a second question is answered only
        // when the window's thread is back in its message loop, and nothing
        // may be left to paint then either.
        if (count != LB_ERR && count > 0 && IsPainted(hwnd) &&
            ::SendMessageW(list, LB_GETCOUNT, 0, 0) == count && IsPainted(hwnd)) {
            s->found = hwnd;
            return FALSE;
        }
    }
    return TRUE;
}

// Starts the window program exe in dir and waits until its main window shows
// its sets, painted: the milliseconds it took (negative on failure), the
// window in hwnd. The process is left running in pi.
double StartWindow(const std::wstring& exe, const std::wstring& dir, PROCESS_INFORMATION& pi,
                   HWND& hwnd) {
    const auto t0 = Clock::now();
    if (!Start(exe, L"", dir, pi)) {
        return -1;
    }
    Search s;
    s.pid = pi.dwProcessId;
    for (;;) {
        ::EnumWindows(CheckWindow, reinterpret_cast<LPARAM>(&s));
        if (s.found != nullptr) {
            hwnd = s.found;
            return Ms(Clock::now() - t0);
        }
        if (::WaitForSingleObject(pi.hProcess, 1) == WAIT_OBJECT_0) {
            std::fprintf(stderr, "vantro_bench_winstart: %ls ended before its window\n",
                         exe.c_str());
            return -1;
        }
        if (Clock::now() - t0 > kPatience) {
            std::fprintf(stderr, "vantro_bench_winstart: no main window in 5 minutes\n");
            return -1;
        }
    }
}

// (a) and (c): milliseconds until the window shows its sets; negative on failure.
double TimeWindow(const std::wstring& exe, const std::wstring& dir) {
    PROCESS_INFORMATION pi{};
    HWND hwnd = nullptr;
    const double result = StartWindow(exe, dir, pi, hwnd);
    if (pi.hProcess != nullptr) {
        End(pi);
    }
    return result;
}

// ---- The command line --------------------------------------------------------------

// Runs the command line with args to its end: the milliseconds it took
// (negative on failure); its standard output in out when asked for.
double RunCommand(const std::wstring& exe, const std::wstring& args, const std::wstring& dir,
                  std::string* out = nullptr) {
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (out != nullptr) {
        SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
        if (!::CreatePipe(&readEnd, &writeEnd, &sa, 0)) {
            return -1;
        }
        ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    }
    PROCESS_INFORMATION pi{};
    const auto t0 = Clock::now();
    const bool started = Start(exe, args, dir, pi, writeEnd);
    if (writeEnd != nullptr) {
        ::CloseHandle(writeEnd);
    }
    if (!started) {
        if (readEnd != nullptr) {
            ::CloseHandle(readEnd);
        }
        return -1;
    }
    if (readEnd != nullptr) {
        char buffer[4096];
        DWORD got = 0;
        while (::ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) {
            out->append(buffer, got);
        }
        ::CloseHandle(readEnd);
    }
    ::WaitForSingleObject(pi.hProcess, INFINITE);
    const double result = Ms(Clock::now() - t0);
    DWORD code = 1;
    ::GetExitCodeProcess(pi.hProcess, &code);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    if (code != 0) {
        std::fprintf(stderr, "vantro_bench_winstart: vantrohx.exe %ls exited with %lu\n",
                     args.c_str(), code);
        return -1;
    }
    return result;
}

// (b): milliseconds until `vantrohx --host HOST sets` exits; negative on failure.
double TimeSets(const std::wstring& cli, const std::wstring& host) {
    return RunCommand(cli, L"--host \"" + host + L"\" sets", host);
}

// The names of the host's sets in list order (the window's rows).
std::vector<std::string> SetNames(const std::wstring& cli, const std::wstring& host) {
    std::string out;
    std::vector<std::string> names;
    if (RunCommand(cli, L"--host \"" + host + L"\" sets", host, &out) < 0) {
        return names;
    }
    std::size_t at = 0;
    bool header = true;
    while (at < out.size()) {
        std::size_t end = out.find('\n', at);
        if (end == std::string::npos) {
            end = out.size();
        }
        std::string line = out.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (header) {
            header = false; // "NAME<tab>ICON"
            continue;
        }
        names.push_back(line.substr(0, line.find('\t')));
    }
    return names;
}

// ---- Switches ----------------------------------------------------------------------

// The files below folder, at any depth.
long CountFiles(const std::wstring& folder) {
    long n = 0;
    WIN32_FIND_DATAW fd;
    HANDLE h = ::FindFirstFileW((folder + L"\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) {
        return 0;
    }
    do {
        const std::wstring name = fd.cFileName;
        if (name == L"." || name == L"..") {
            continue;
        }
        if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            n += CountFiles(folder + L"\\" + name);
        } else {
            ++n;
        }
    } while (::FindNextFileW(h, &fd));
    ::FindClose(h);
    return n;
}

// (d): the window switches to the set in row index; negative on failure.
double TimeWindowSwitch(HWND hwnd, int index) {
    HWND list = ::GetDlgItem(hwnd, IDC_SETS_LIST);
    DWORD_PTR result = 0;
    if (::SendMessageTimeoutW(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0, SMTO_NORMAL, 60000,
                              &result) == 0 ||
        static_cast<LRESULT>(result) != index) {
        std::fprintf(stderr, "vantro_bench_winstart: row %d cannot be selected\n", index);
        return -1;
    }
    const auto t0 = Clock::now();
    if (::SendMessageTimeoutW(hwnd, WM_COMMAND, MAKEWPARAM(ID_SWITCH_TO_SET, 0), 0, SMTO_NORMAL,
                              static_cast<UINT>(std::chrono::milliseconds(kPatience).count()),
                              &result) == 0) {
        std::fprintf(stderr, "vantro_bench_winstart: the window did not end the switch\n");
        return -1;
    }
    return Ms(Clock::now() - t0);
}

struct SWITCH_SIDE {
    std::wstring set;
    int row = -1;
    long inPlugIns = 0; // plug-in files in the plug-ins folder after the switch
};

// Whether the plug-ins folder holds as many files as the set leaves there.
bool Placed(const std::wstring& host, const SWITCH_SIDE& side) {
    const long n = CountFiles(host + L"\\Plug-ins");
    if (n != side.inPlugIns) {
        std::fprintf(stderr,
                     "vantro_bench_winstart: after the switch to %ls: %ld files in Plug-ins, "
                     "%ld expected\n",
                     side.set.c_str(), n, side.inPlugIns);
        return false;
    }
    return true;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// On a loaded machine the fastest run says best what the program itself costs.
double Fastest(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}

// The switch figures of one host; false on a failure.
bool BenchSwitch(const std::wstring& cli, const std::wstring& host, const char* hostArg,
                 const std::wstring& sets, int reps) {
    const std::size_t comma = sets.find(L',');
    SWITCH_SIDE sides[2];
    sides[0].set = sets.substr(0, comma);
    sides[1].set = comma == std::wstring::npos ? L"" : sets.substr(comma + 1);
    const std::vector<std::string> names = SetNames(cli, host);
    for (SWITCH_SIDE& side : sides) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (Wide(names[i].c_str()) == side.set) {
                side.row = static_cast<int>(i);
            }
        }
        if (side.row < 0) {
            std::fprintf(stderr, "vantro_bench_winstart: no set \"%ls\" in %s\n", side.set.c_str(),
                         hostArg);
            return false;
        }
    }
    // Where each set puts the plug-ins: learnt from one switch of each by
    // the command line (which is also the warm-up).
    for (SWITCH_SIDE& side : sides) {
        if (RunCommand(cli, L"--host \"" + host + L"\" switch \"" + side.set + L"\"", host) < 0) {
            return false;
        }
        side.inPlugIns = CountFiles(host + L"\\Plug-ins");
    }
    PROCESS_INFORMATION pi{};
    HWND hwnd = nullptr;
    if (StartWindow(host + L"\\VantroHX.exe", host, pi, hwnd) < 0) {
        if (pi.hProcess != nullptr) {
            End(pi);
        }
        return false;
    }
    // One warm-up in the window too.
    bool ok = TimeWindowSwitch(hwnd, sides[0].row) >= 0 && Placed(host, sides[0]) &&
              TimeWindowSwitch(hwnd, sides[1].row) >= 0 && Placed(host, sides[1]);
    std::vector<double> window, command;
    for (int r = 0; r < reps && ok; ++r) {
        for (const SWITCH_SIDE& side : sides) {
            const double t = TimeWindowSwitch(hwnd, side.row);
            ok = ok && t >= 0 && Placed(host, side);
            window.push_back(t);
        }
        for (const SWITCH_SIDE& side : sides) {
            const double t =
                RunCommand(cli, L"--host \"" + host + L"\" switch \"" + side.set + L"\"", host);
            ok = ok && t >= 0 && Placed(host, side);
            command.push_back(t);
        }
    }
    End(pi);
    if (!ok) {
        return false;
    }
    const double mw = Median(window), mc = Median(command);
    std::printf("%s: switch from the window %.0f ms; vantrohx.exe switch %.0f ms; ratio %.2f "
                "(target <= 1.1; medians of %d, %ls and %ls alternating)\n",
                hostArg, mw, mc, mw / mc, 2 * reps, sides[0].set.c_str(), sides[1].set.c_str());
    std::fflush(stdout);
    return true;
}

// The start figures of one host; false on a failure.
bool BenchStart(const std::wstring& cli, const std::wstring& host, const char* hostArg,
                const std::vector<std::wstring>& bares, int reps) {
    const std::wstring window = host + L"\\VantroHX.exe";
    // One warm-up of each: the files' pages in the cache, Wine's DLLs loaded.
    if (TimeWindow(window, host) < 0 || TimeSets(cli, host) < 0) {
        return false;
    }
    for (const std::wstring& bare : bares) {
        if (TimeWindow(bare, host) < 0) {
            return false;
        }
    }
    std::vector<double> a, b;
    std::vector<std::vector<double>> c(bares.size());
    for (int r = 0; r < reps; ++r) {
        const double ta = TimeWindow(window, host);
        const double tb = TimeSets(cli, host);
        if (ta < 0 || tb < 0) {
            return false;
        }
        a.push_back(ta);
        b.push_back(tb);
        for (std::size_t i = 0; i < bares.size(); ++i) {
            const double tc = TimeWindow(bares[i], host);
            if (tc < 0) {
                return false;
            }
            c[i].push_back(tc);
        }
    }
    const double ma = Median(a), mb = Median(b);
    std::printf("%s: VantroHX.exe to its sets %.0f ms; vantrohx.exe sets %.0f ms; ratio %.2f "
                "(target <= 1.3; medians of %d, alternating; fastest %.0f and %.0f ms)",
                hostArg, ma, mb, ma / mb, reps, Fastest(a), Fastest(b));
    for (std::size_t i = 0; i < bares.size(); ++i) {
        const std::size_t slash = bares[i].find_last_of(L"\\/");
        std::printf("; %ls %.0f ms (fastest %.0f ms)",
                    bares[i].substr(slash == std::wstring::npos ? 0 : slash + 1).c_str(),
                    Median(c[i]), Fastest(c[i]));
    }
    std::printf("\n");
    std::fflush(stdout);
    return true;
}

// The wall clock in nanoseconds since 1970, as the Linux side reads it.
long long UnixNanoseconds() {
    FILETIME ft;
    ::GetSystemTimePreciseAsFileTime(&ft);
    const long long ticks = static_cast<long long>(
        (static_cast<unsigned long long>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
    constexpr long long kEpoch = 116444736000000000LL; // 1601 to 1970 in 100 ns
    return (ticks - kEpoch) * 100;
}

// --once SINCE window|sets EXE HOST: one start, its milliseconds on standard
// output; 1 on a failure.
int Once(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: vantro_bench_winstart --once SINCE_NS window|sets EXE HOST\n");
        return 2;
    }
    g_ShowErrors = true;
    const long long since = std::atoll(argv[2]);
    const std::string what = argv[3];
    const std::wstring exe = Wide(argv[4]), host = Wide(argv[5]);
    const double before = since > 0 ? static_cast<double>(UnixNanoseconds() - since) / 1e6 : 0;
    double t = -1;
    if (what == "window") {
        t = TimeWindow(exe, host);
    } else if (what == "sets") {
        t = TimeSets(exe, host);
    } else {
        std::fprintf(stderr, "vantro_bench_winstart: --once: window or sets, not %s\n",
                     what.c_str());
        return 2;
    }
    if (t < 0) {
        return 1;
    }
    std::printf("%.1f\n", before + t);
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--once") {
        return Once(argc, argv);
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: vantro_bench_winstart VANTROHX_CLI_EXE [--reps R] "
                             "[--bare BARE_EXE]... [--switch SET,OTHER] HOST...\n");
        return 2;
    }
    const std::wstring cli = Wide(argv[1]);
    int reps = 5;
    std::vector<std::wstring> bares;
    std::wstring sets;
    int first = 2;
    for (; first + 1 < argc; first += 2) {
        const std::string option = argv[first];
        if (option == "--reps") {
            reps = std::max(1, std::atoi(argv[first + 1]));
        } else if (option == "--bare") {
            bares.push_back(Wide(argv[first + 1]));
        } else if (option == "--switch") {
            sets = Wide(argv[first + 1]);
        } else {
            break;
        }
    }
    int rc = 0;
    for (int h = first; h < argc; ++h) {
        const std::wstring host = Wide(argv[h]);
        if (!BenchStart(cli, host, argv[h], bares, reps)) {
            rc = 1;
        }
        if (!sets.empty() && !BenchSwitch(cli, host, argv[h], sets, reps)) {
            rc = 1;
        }
    }
    return rc;
}
