#include "tests/support/StandInHost.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace {

// The process's first argument as /proc shows it.
std::string FirstArgument(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::string first;
    std::getline(in, first, '\0');
    return first;
}

} // namespace

StandInHost::StandInHost(const std::string& argv0, const std::string& program) {
    std::string a0 = argv0, seconds = "600";
    char* argv[] = {a0.data(), seconds.data(), nullptr};
    pid_t pid = -1;
    if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0 || pid <= 0) {
        return;
    }
    m_Pid = pid;
    // posix_spawn may return before the child runs with its own command line.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (FirstArgument(pid) != argv0) {
        if (std::chrono::steady_clock::now() > until) {
            Stop();
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

StandInHost::~StandInHost() {
    Stop();
}

void StandInHost::KillOnly() {
    if (m_Pid > 0 && !m_bKilled) {
        ::kill(m_Pid, SIGKILL);
        m_bKilled = true;
        siginfo_t info{};
        while (::waitid(P_PID, static_cast<id_t>(m_Pid), &info, WEXITED | WNOWAIT) < 0 &&
               errno == EINTR) {
        }
    }
}

void StandInHost::Stop() {
    if (m_Pid > 0) {
        if (!m_bKilled) {
            ::kill(m_Pid, SIGKILL);
        }
        int status = 0;
        while (::waitpid(m_Pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_Pid = -1;
    }
}
