/*
 * Runs other programs as child processes for the tests, with their output sent to files, their
 * environment edited and their run time limited. The members of Child exist twice, over Win32 and
 * over POSIX, and _WIN32 picks one set. Start stores a process handle or id, which Started,
 * Running and Kill rely on, and Wait collects the exit status and clears it again. A started child
 * therefore has to go through Wait before the same object can start another. RunChild does the
 * whole round: temporary output files, start, wait, read back.
 */
#include "tests/support/Child.h"

#include "tests/support/TempDir.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#ifdef _WIN32
#include "lib/os/CommandLine.h"
#include "lib/os/Win32.h"
#else
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace fs = std::filesystem;

namespace {

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Matches whole variable names only: "PATH" drops "PATH=/bin" but keeps "PATHEXT=.EXE", because
// the character after the name must be '='. The size test comes first so that this character
// exists.
bool Dropped(const std::string& entry, const std::vector<std::string>& drop) {
    for (const std::string& name : drop) {
        if (entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 &&
            entry[name.size()] == '=') {
            return true;
        }
    }
    return false;
}

#ifdef _WIN32
std::wstring Wide(const std::string& s) {
    // A length of -1 makes the count include the final NUL, so "abc" gives 4 and the resize below
    // cuts it to 3. A failed conversion gives 0; the buffer then still has one character, and the
    // result is an empty string.
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, nullptr, 0);
    std::wstring w(static_cast<std::size_t>(n > 0 ? n : 1), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, w.data(), n);
    w.resize(w.size() - 1);
    return w;
}

std::string Narrow(const wchar_t* w) {
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<std::size_t>(n > 0 ? n : 1), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, w, -1, s.data(), n, nullptr, nullptr);
    s.resize(s.size() - 1);
    return s;
}

HANDLE OpenFor(const std::string& path, bool write) {
    // TRUE makes the handle inheritable; without it the child could not use it as a standard
    // stream. An empty path means the NUL device, which is opened as existing, not created.
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    const std::wstring name = path.empty() ? L"NUL" : Wide(path);
    return ::CreateFileW(
        name.c_str(), write ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
        write && !path.empty() ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}
#endif

} // namespace

// Kill alone would leave the ended process uncollected; Wait releases its handle or process id.
Child::~Child() {
    if (Started()) {
        Kill();
        Wait(10);
    }
}

#ifdef _WIN32

bool Child::Started() const {
    return m_hProcess != nullptr;
}

bool Child::Running() const {
    return Started() && ::WaitForSingleObject(static_cast<HANDLE>(m_hProcess), 0) == WAIT_TIMEOUT;
}

bool Child::Start(const std::vector<std::string>& argv, const Options& options) {
    // A second start is refused until Wait has run, since it would overwrite the only reference to
    // the first child.
    if (argv.empty() || Started()) {
        return false;
    }
    // The environment block: this process's, less what is dropped, plus what is added.
    std::wstring block;
    if (wchar_t* env = ::GetEnvironmentStringsW()) {
        // The block is a row of NUL-ended strings closed by an empty one, so each step skips a
        // string and its NUL.
        for (const wchar_t* e = env; *e != L'\0'; e += std::wcslen(e) + 1) {
            if (!Dropped(Narrow(e), options.dropEnv)) {
                block += e;
                block += L'\0';
            }
        }
        ::FreeEnvironmentStringsW(env);
    }
    for (const std::string& e : options.addEnv) {
        block += Wide(e);
        block += L'\0';
    }
    block += L'\0';
    // Not const, because CreateProcessW may write into the command line buffer.
    std::wstring line = Wide(OS_BuildCommandLine(argv));
    HANDLE in = OpenFor("", false);
    HANDLE out = OpenFor(options.outPath, true);
    HANDLE err = OpenFor(options.errPath, true);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = in;
    si.hStdOutput = out;
    si.hStdError = err;
    PROCESS_INFORMATION pi{};
    const std::wstring program = Wide(argv[0]);
    BOOL ok = FALSE;
    // Under Wine a start now and then fails on a heavily loaded machine
    // (a new process needs the Wine server and a new loader); a test must
    // not read that as a fault of the program it starts, so a failed start
    // is tried again a few times before it counts.
    for (int attempt = 0; attempt < 4 && !ok; ++attempt) {
        // Pauses of 200, 400 and 600 ms come before the second, third and fourth attempts.
        if (attempt != 0) {
            ::Sleep(200 * attempt);
        }
        ok = ::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                              CREATE_UNICODE_ENVIRONMENT, block.data(), nullptr, &si, &pi);
        m_nStartError = ok ? 0 : ::GetLastError();
        if (!ok &&
            (m_nStartError == ERROR_FILE_NOT_FOUND || m_nStartError == ERROR_PATH_NOT_FOUND ||
             m_nStartError == ERROR_BAD_EXE_FORMAT)) {
            break; // a program that is not there does not come
        }
    }
    // The child has inherited its own copies, so these are closed whether or not the start
    // succeeded.
    for (HANDLE h : {in, out, err}) {
        if (h != INVALID_HANDLE_VALUE) {
            ::CloseHandle(h);
        }
    }
    if (!ok) {
        return false;
    }
    ::CloseHandle(pi.hThread);
    m_hProcess = pi.hProcess;
    return true;
}

int Child::Wait(double timeoutSeconds) {
    if (!Started()) {
        return -1;
    }
    HANDLE h = static_cast<HANDLE>(m_hProcess);
    // Stays -1 when the time runs out, although the process is then ended with code 137. A child
    // ended through Kill() before the limit reports that 137 as its exit code.
    int status = -1;
    if (::WaitForSingleObject(h, static_cast<DWORD>(timeoutSeconds * 1000)) != WAIT_OBJECT_0) {
        ::TerminateProcess(h, 137);
        ::WaitForSingleObject(h, INFINITE);
    } else {
        DWORD code = 0;
        ::GetExitCodeProcess(h, &code);
        status = static_cast<int>(code);
    }
    ::CloseHandle(h);
    m_hProcess = nullptr;
    return status;
}

void Child::Kill() {
    if (Started()) {
        ::TerminateProcess(static_cast<HANDLE>(m_hProcess), 137);
    }
}

fs::path TestProgramFolder() {
    wchar_t buf[32768];
    const DWORD n = ::GetModuleFileNameW(nullptr, buf, 32768);
    return fs::path(std::wstring(buf, n)).parent_path();
}

std::string BuiltProgram(const std::string& relative) {
    const char* bin = std::getenv("VHX_BINARY_DIR");
    const fs::path dir = bin != nullptr ? fs::path(bin) : TestProgramFolder();
    return (dir / (relative + ".exe")).string();
}

#else

bool Child::Started() const {
    return m_Pid > 0;
}

bool Child::Running() const {
    // A child that has ended but is not waited for yet still has its id.
    if (!Started()) {
        return false;
    }
    // Zeroed so that si_pid still reads 0 when WNOHANG finds no ended child. WNOWAIT leaves an
    // ended child collectable, so Wait can still get its status.
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(m_Pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
}

bool Child::Start(const std::vector<std::string>& argv, const Options& options) {
    if (argv.empty() || Started()) {
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(
        &actions, 1, options.outPath.empty() ? "/dev/null" : options.outPath.c_str(),
        O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(
        &actions, 2, options.errPath.empty() ? "/dev/null" : options.errPath.c_str(),
        O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The argument array needs writable char pointers. They point into this copy, which must stay
    // unchanged until the spawn.
    std::vector<std::string> copy = argv;
    std::vector<char*> args;
    for (std::string& a : copy) {
        args.push_back(a.data());
    }
    args.push_back(nullptr);
    std::vector<std::string> envStrings;
    for (char** e = environ; *e != nullptr; ++e) {
        if (!Dropped(*e, options.dropEnv)) {
            envStrings.emplace_back(*e);
        }
    }
    // Added entries do not replace inherited ones: to change a variable, name it in dropEnv too.
    // The pointers are taken only after this, as a growing vector may move its strings.
    envStrings.insert(envStrings.end(), options.addEnv.begin(), options.addEnv.end());
    std::vector<char*> envp;
    for (std::string& e : envStrings) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, copy[0].c_str(), &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself instead of setting errno; 0 means success.
    m_nStartError = static_cast<unsigned long>(rc);
    if (rc != 0) {
        return false;
    }
    m_Pid = pid;
    return true;
}

int Child::Wait(double timeoutSeconds) {
    if (!Started()) {
        return -1;
    }
    const auto end = std::chrono::steady_clock::now() +
                     std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                         std::chrono::duration<double>(timeoutSeconds));
    int st = 0;
    bool timedOut = false;
    for (;;) {
        // Polled before the deadline is checked, so even a timeout of 0 collects a child that has
        // already ended.
        const pid_t r = waitpid(m_Pid, &st, WNOHANG);
        if (r == m_Pid) {
            break;
        }
        if (r < 0 && errno != EINTR) {
            m_Pid = -1;
            return -1;
        }
        if (std::chrono::steady_clock::now() >= end) {
            kill(m_Pid, SIGKILL);
            // SIGKILL cannot be ignored, so this blocking wait collects the child; it is repeated
            // if a signal interrupts it.
            while (waitpid(m_Pid, &st, 0) < 0 && errno == EINTR) {
            }
            timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Once collected, the id may be reused by the system, and a later Kill must not hit another
    // process.
    m_Pid = -1;
    if (timedOut) {
        return -1;
    }
    // An exit code of 3 gives 3; death by SIGKILL (9) gives 128 + 9 = 137.
    return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

void Child::Kill() {
    if (Started()) {
        kill(m_Pid, SIGKILL);
    }
}

fs::path TestProgramFolder() {
    return fs::read_symlink("/proc/self/exe").parent_path();
}

std::string BuiltProgram(const std::string& relative) {
    const char* bin = std::getenv("VHX_BINARY_DIR");
    const fs::path dir = bin != nullptr ? fs::path(bin) : TestProgramFolder();
    return (dir / relative).string();
}

#endif

CHILD_RESULT RunChild(const std::vector<std::string>& argv, const std::vector<std::string>& dropEnv,
                      const std::vector<std::string>& addEnv) {
    TempDir io;
    Child::Options o;
    o.outPath = (io.Native() / "out").string();
    o.errPath = (io.Native() / "err").string();
    o.dropEnv = dropEnv;
    o.addEnv = addEnv;
    CHILD_RESULT r;
    Child child;
    if (child.Start(argv, o)) {
        const int st = child.Wait(120);
        // A timeout, -1 from Wait, is reported as 137, like a killed child. If the start failed,
        // status keeps its initial value.
        r.status = st < 0 ? 137 : st;
    }
    // Read only after Wait, when the child has finished writing. A file that cannot be opened
    // reads as empty text.
    r.out = Slurp(o.outPath);
    r.err = Slurp(o.errPath);
    return r;
}
