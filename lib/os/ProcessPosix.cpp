// Processes: the host-running check through /proc and starting programs
// with posix_spawnp (never a shell).
#include "lib/os/Process.h"

#include "lib/os/Paths.h"
#include "lib/os/SysPosix.h"
#include "lib/os/Text.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

// Reads at most max bytes of a small /proc file.
bool ReadSmall(const std::string& path, std::string& out, std::size_t max) {
    out.clear();
    int fd = ossys::Open(path.c_str(), O_RDONLY);
    if (fd < 0) {
        return false;
    }
    char buf[4096];
    while (out.size() < max) {
        long n = ossys::Read(fd, buf, sizeof buf);
        if (n <= 0) {
            break;
        }
        out.append(buf, static_cast<std::size_t>(n));
    }
    ossys::Close(fd);
    if (out.size() > max) {
        out.resize(max);
    }
    return true;
}

std::string FileNamePart(const std::string& path) {
    std::size_t sep = path.find_last_of("\\/");
    return sep == std::string::npos ? path : path.substr(sep + 1);
}

bool IsZombie(const std::string& pidDir) {
    std::string stat;
    if (!ReadSmall(pidDir + "/stat", stat, 4096)) {
        return true; // gone
    }
    // "pid (comm) S ...": comm may hold blanks and parentheses; the state
    // follows the last ')'.
    std::size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size()) {
        return false;
    }
    char state = stat[close + 2];
    return state == 'Z' || state == 'X';
}

bool EndsWithExe(const std::string& s) {
    return s.size() >= 4 && OS_CompareNoCase(s.c_str() + s.size() - 4, ".exe") == 0;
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
    DIR* proc = ossys::OpenDir("/proc");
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
        const std::string dir = std::string("/proc/") + n;
        std::string cmdline;
        if (!ReadSmall(dir + "/cmdline", cmdline, 8192) || cmdline.empty()) {
            continue; // kernel threads and zombies have none
        }
        std::string first(cmdline.c_str()); // up to the first NUL
        if (OS_CompareNoCase(FileNamePart(first).c_str(), want.c_str()) == 0 && !IsZombie(dir)) {
            found = true;
        }
    }
    ossys::CloseDir(proc);
    return found ? TRUE : FALSE;
}

BOOL OS_StartProgram(const char* exePath, const std::vector<std::string>& args) {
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
    pid_t pid = 0;
    int err = ::posix_spawnp(&pid, cargv[0], nullptr, nullptr, cargv.data(), environ);
    if (err != 0) {
        errno = err;
        return FALSE;
    }
    // The started program outlives nothing of ours; reap it when it ends so
    // that it leaves no zombie behind.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return TRUE;
}
