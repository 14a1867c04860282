// Processes: the host-running check through the process table (/proc) and
// starting programs with posix_spawnp (never a shell).
#include "lib/os/Process.h"

#include "lib/os/Paths.h"
#include "lib/os/ProcessHalves.h"
#include "lib/os/SysPosix.h"
#include "lib/os/Text.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <spawn.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

struct OS_STARTED_PROGRAM::State {
    std::atomic<bool> ended{false};
};

namespace {

// The longest command-line argument the check reads (a path of the longest
// kind, with room to spare); a longer one names no program it looks for.
constexpr std::size_t kMaxArgument = 8192;
// The most of a process's memory map the check reads.
constexpr std::size_t kMaxMaps = 16u << 20;

std::string& TableFolder() {
    static std::string s_Folder = "/proc";
    return s_Folder;
}

// Reads a process's command-line arguments one at a time, from the start,
// only as far as the caller asks.
class CommandLine {
public:
    explicit CommandLine(const std::string& path) : m_Fd(ossys::Open(path.c_str(), O_RDONLY)) {}
    ~CommandLine() {
        if (m_Fd >= 0) {
            ossys::Close(m_Fd);
        }
    }
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    // The next argument; false when there is none, or it is longer than
    // kMaxArgument (nothing after it is read then).
    bool Next(std::string& arg) {
        for (;;) {
            const std::size_t nul = m_Buf.find('\0', m_Pos);
            if (nul != std::string::npos) {
                arg.assign(m_Buf, m_Pos, nul - m_Pos);
                m_Pos = nul + 1;
                return true;
            }
            if (m_Fd < 0 || m_bEnd || m_Buf.size() - m_Pos > kMaxArgument) {
                // The last argument may lack its NUL (a process that wrote
                // over its own arguments).
                if (m_bEnd && m_Pos < m_Buf.size() && m_Buf.size() - m_Pos <= kMaxArgument) {
                    arg.assign(m_Buf, m_Pos, std::string::npos);
                    m_Pos = m_Buf.size();
                    return true;
                }
                return false;
            }
            char chunk[512];
            const long n = ossys::Read(m_Fd, chunk, sizeof chunk);
            if (n <= 0) {
                m_bEnd = true;
            } else {
                m_Buf.erase(0, m_Pos);
                m_Pos = 0;
                m_Buf.append(chunk, static_cast<std::size_t>(n));
            }
        }
    }

private:
    int m_Fd;
    std::string m_Buf;
    std::size_t m_Pos = 0;
    bool m_bEnd = false;
};

bool IsGone(const std::string& pidDir) {
    // "pid (comm) S ...": comm may hold blanks and parentheses; the state
    // follows the last ')'.
    int fd = ossys::Open((pidDir + "/stat").c_str(), O_RDONLY);
    if (fd < 0) {
        return true; // ended since it was listed
    }
    char buf[1024];
    const long n = ossys::Read(fd, buf, sizeof buf);
    ossys::Close(fd);
    if (n <= 0) {
        return true;
    }
    const std::string stat(buf, static_cast<std::size_t>(n));
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size()) {
        return false;
    }
    const char state = stat[close + 2];
    return state == 'Z' || state == 'X';
}

// The file the program's path names, as the process table names it.
struct FileIdentity {
    bool known = false;
    unsigned major = 0, minor = 0;
    unsigned long long inode = 0;
};

FileIdentity IdentityOf(const char* exePath) {
    FileIdentity id;
    if (std::strpbrk(exePath, "\\/") == nullptr) {
        return id; // a bare name: no file to compare
    }
    const std::string native = OS_ToNativePath(exePath);
    struct stat st {};
    if (native.empty() || native[0] != '/' || ossys::Stat(native.c_str(), &st) != 0) {
        return id;
    }
    id.known = true;
    id.major = ::major(st.st_dev);
    id.minor = ::minor(st.st_dev);
    id.inode = static_cast<unsigned long long>(st.st_ino);
    return id;
}

// One line of a memory map: "start-end perms offset major:minor inode path".
bool LineMaps(const char* line, const char* end, const FileIdentity& id) {
    auto skipField = [&](const char*& p) {
        while (p < end && *p != ' ') {
            ++p;
        }
        while (p < end && *p == ' ') {
            ++p;
        }
    };
    const char* p = line;
    for (int field = 0; field < 3; ++field) {
        skipField(p);
    }
    auto hex = [&](unsigned long long& v) {
        const char* start = p;
        v = 0;
        for (; p < end && std::isxdigit(static_cast<unsigned char>(*p)) != 0; ++p) {
            const int d = *p <= '9' ? *p - '0' : (*p | 0x20) - 'a' + 10;
            v = v * 16 + static_cast<unsigned>(d);
        }
        return p > start;
    };
    unsigned long long major = 0, minor = 0, inode = 0;
    if (!hex(major) || p >= end || *p++ != ':' || !hex(minor) || p >= end || *p++ != ' ') {
        return false;
    }
    const char* start = p;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
        inode = inode * 10 + static_cast<unsigned>(*p - '0');
    }
    return p > start && inode != 0 && inode == id.inode && major == id.major && minor == id.minor;
}

bool MapsFile(const std::string& pidDir, const FileIdentity& id) {
    int fd = ossys::Open((pidDir + "/maps").c_str(), O_RDONLY);
    if (fd < 0) {
        return false;
    }
    bool found = false;
    std::string buf;
    std::size_t total = 0;
    char chunk[16384];
    while (!found && total < kMaxMaps) {
        const long n = ossys::Read(fd, chunk, sizeof chunk);
        if (n <= 0) {
            break;
        }
        total += static_cast<std::size_t>(n);
        buf.append(chunk, static_cast<std::size_t>(n));
        std::size_t pos = 0;
        for (std::size_t nl; !found && (nl = buf.find('\n', pos)) != std::string::npos;
             pos = nl + 1) {
            found = LineMaps(buf.data() + pos, buf.data() + nl, id);
        }
        buf.erase(0, pos);
    }
    if (!found && !buf.empty()) {
        found = LineMaps(buf.data(), buf.data() + buf.size(), id);
    }
    ossys::Close(fd);
    return found;
}

bool NameIs(const std::string& path, const std::string& want) {
    return OS_CompareNoCase(OS_FileNamePart(path).c_str(), want.c_str()) == 0;
}

// Whether the process in pidDir is the program (the rules of
// OS_IsProgramRunning, zombies aside).
bool IsProgram(const std::string& pidDir, const std::string& want, const FileIdentity& id) {
    CommandLine args(pidDir + "/cmdline");
    std::string first;
    if (args.Next(first)) {
        if (NameIs(first, want)) {
            return true;
        }
        std::string second;
        if (OS_IsWineLoader(first) && args.Next(second) && NameIs(second, want)) {
            return true;
        }
    }
    std::string exe;
    return id.known && ossys::Readlink((pidDir + "/exe").c_str(), exe) && OS_IsWineLoader(exe) &&
           MapsFile(pidDir, id);
}

bool EndsWithExe(const std::string& s) {
    return s.size() >= 4 && OS_CompareNoCase(s.c_str() + s.size() - 4, ".exe") == 0;
}

bool IsUtf8Locale(const std::string& name) {
    locale_t loc = ::newlocale(LC_CTYPE_MASK, name.c_str(), static_cast<locale_t>(nullptr));
    if (loc == static_cast<locale_t>(nullptr)) {
        return false;
    }
    const char* codeset = ::nl_langinfo_l(CODESET, loc);
    const bool utf8 = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
    ::freelocale(loc);
    return utf8;
}

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr ? v : "";
}

// The environment for a started program: the caller's, with a UTF-8
// character type when the caller's locale has none (the same language where
// that exists in UTF-8, else C.UTF-8).
std::vector<std::string> ChildEnvironment() {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        env.emplace_back(*e);
    }
    const std::string all = Env("LC_ALL");
    const std::string ctype = !all.empty()               ? all
                              : !Env("LC_CTYPE").empty() ? Env("LC_CTYPE")
                                                         : Env("LANG");
    if (IsUtf8Locale(ctype.empty() ? "C" : ctype)) {
        return env;
    }
    const std::string language = ctype.substr(0, ctype.find_first_of(".@"));
    std::string utf8;
    if (!language.empty() && language != "C" && language != "POSIX" &&
        IsUtf8Locale(language + ".UTF-8")) {
        utf8 = language + ".UTF-8";
    } else if (IsUtf8Locale("C.UTF-8")) {
        utf8 = "C.UTF-8";
    } else {
        return env; // no UTF-8 locale on this system
    }
    // LC_ALL overrides every other variable; otherwise LC_CTYPE alone.
    const std::string var = !all.empty() ? "LC_ALL=" : "LC_CTYPE=";
    std::erase_if(env, [&](const std::string& e) { return e.rfind(var, 0) == 0; });
    env.push_back(var + utf8);
    return env;
}

} // namespace

void OS_SetProcessTable(const char* nativeFolder) {
    TableFolder() = nativeFolder != nullptr ? nativeFolder : "/proc";
}

std::string OS_GetProcessTable() {
    return TableFolder();
}

BOOL OS_IsProgramRunning(const char* exePath) {
    if (exePath == nullptr || *exePath == '\0') {
        return FALSE;
    }
    const std::string want = OS_FileNamePart(exePath);
    if (want.empty()) {
        return FALSE;
    }
    const FileIdentity id = IdentityOf(exePath);
    const std::string table = TableFolder();
    DIR* proc = ossys::OpenDir(table.c_str());
    if (proc == nullptr) {
        return FALSE;
    }
    bool found = false;
    while (!found) {
        struct dirent* e = ossys::ReadDir(proc);
        if (e == nullptr) {
            break;
        }
        const char* n = e->d_name;
        if (*n == '\0' || std::strspn(n, "0123456789") != std::strlen(n)) {
            continue;
        }
        const std::string dir = table + "/" + n;
        found = IsProgram(dir, want, id) && !IsGone(dir);
    }
    ossys::CloseDir(proc);
    return found ? TRUE : FALSE;
}

BOOL OS_StartProgram(const char* exePath, const std::vector<std::string>& args,
                     OS_STARTED_PROGRAM* pStarted) {
    if (pStarted != nullptr) {
        pStarted->state.reset();
    }
    if (exePath == nullptr || *exePath == '\0') {
        errno = EINVAL;
        return FALSE;
    }
    std::vector<std::string> argv;
    std::string exe(exePath);
    if (EndsWithExe(exe)) {
        // A Windows program: through wine ($WINE names one program; it is not
        // split into words), the program's path in the Windows form.
        const char* wine = std::getenv("WINE");
        argv.push_back(wine != nullptr && *wine != '\0' ? wine : "wine");
        argv.push_back(!exe.empty() && exe[0] == '/' ? OS_FromNativePath(exe.c_str()) : exe);
    } else {
        argv.push_back(OS_ToNativePath(exe.c_str()));
    }
    for (const std::string& a : args) {
        argv.push_back(a);
    }
    std::vector<char*> cargv;
    for (std::string& a : argv) {
        cargv.push_back(a.data());
    }
    cargv.push_back(nullptr);
    std::vector<std::string> env = ChildEnvironment();
    std::vector<char*> cenv;
    for (std::string& e : env) {
        cenv.push_back(e.data());
    }
    cenv.push_back(nullptr);
    pid_t pid = 0;
    int err = ::posix_spawnp(&pid, cargv[0], nullptr, nullptr, cargv.data(), cenv.data());
    if (err != 0) {
        errno = err;
        return FALSE;
    }
    // The started program outlives nothing of ours; reap it when it ends so
    // that it leaves no zombie behind, and tell whoever waits for it.
    auto state = std::make_shared<OS_STARTED_PROGRAM::State>();
    if (pStarted != nullptr) {
        pStarted->state = state;
    }
    std::thread([pid, state] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        state->ended = true;
    }).detach();
    return TRUE;
}

BOOL OS_HasProgramEnded(const OS_STARTED_PROGRAM& program) {
    return program.state == nullptr || program.state->ended ? TRUE : FALSE;
}
