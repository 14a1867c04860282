// vantro_spawn: starts programs as a user's shell would and measures each
// whole process from outside: the wall time from posix_spawn to its end, and
// its peak resident memory (wait4's ru_maxrss).
//
//   vantro_spawn REPS [--unlink PATH] -- [STEP...] PROGRAM ARGS... [-- ...]...
//
// One untimed warm-up of every command, then REPS rounds in which the
// commands run one after the other (so that they meet the same moments of a
// shared machine). --unlink removes PATH (untimed) before every run. Each
// command may begin with untimed steps of its own, made before each of its
// runs: --unlink PATH, --copy FROM TO (the file FROM copied to TO), --sync
// (every file system's changes written to the disk, as minutes between a
// user's switches do), --sh COMMAND (a shell command run to its end: under
// Wine, `wineserver -k; wineserver -w` makes every run a cold session's
// first program). Prints
// one line per timed run: "INDEX NANOSECONDS PEAK_KIB STATUS". Output of the
// programs goes to /dev/null.
//
// Linux gives a child the peak resident size of the process it was spawned
// from when that is larger than its own, so this program is linked
// statically and holds next to nothing: the figures are the child's own.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

extern char** environ;

namespace {

constexpr int kMaxCommands = 8;

long long Now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// How many words a command's untimed step takes.
int StepLength(const char* step) {
    return std::strcmp(step, "--copy") == 0 ? 3 : std::strcmp(step, "--sync") == 0 ? 1 : 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: vantro_spawn REPS [--unlink PATH] -- PROGRAM ARGS... [-- ...]\n");
        return 2;
    }
    const int reps = std::atoi(argv[1]);
    const char* unlinkPath = nullptr;
    int i = 2;
    if (i + 1 < argc && std::strcmp(argv[i], "--unlink") == 0) {
        unlinkPath = argv[i + 1];
        i += 2;
    }
    char** commands[kMaxCommands];
    char** steps[kMaxCommands];
    int nCommands = 0;
    for (; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) {
            argv[i] = nullptr; // ends the command before it
            if (i + 1 < argc && nCommands < kMaxCommands) {
                steps[nCommands] = argv + i + 1;
                int k = i + 1;
                while (k + 1 < argc &&
                       (std::strcmp(argv[k], "--unlink") == 0 ||
                        std::strcmp(argv[k], "--sync") == 0 || std::strcmp(argv[k], "--sh") == 0 ||
                        (std::strcmp(argv[k], "--copy") == 0 && k + 2 < argc))) {
                    k += StepLength(argv[k]);
                }
                commands[nCommands++] = argv + k;
                i = k - 1;
            }
        }
    }
    if (reps <= 0 || nCommands == 0) {
        return 2;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    for (int rep = -1; rep < reps; ++rep) {
        for (int c = 0; c < nCommands; ++c) {
            if (unlinkPath != nullptr) {
                ::unlink(unlinkPath);
            }
            for (char** s = steps[c]; s < commands[c]; s += StepLength(*s)) {
                if (std::strcmp(*s, "--unlink") == 0) {
                    ::unlink(s[1]);
                } else if (std::strcmp(*s, "--sync") == 0) {
                    ::sync();
                } else if (std::strcmp(*s, "--sh") == 0) {
                    if (std::system(s[1]) != 0) {
                        std::fprintf(stderr, "vantro_spawn: %s failed\n", s[1]);
                    }
                } else {
                    std::ifstream in(s[1], std::ios::binary);
                    std::ofstream out(s[2], std::ios::binary | std::ios::trunc);
                    out << in.rdbuf();
                }
            }
            const long long t0 = Now();
            pid_t pid = 0;
            if (posix_spawn(&pid, commands[c][0], &actions, nullptr, commands[c], environ) != 0) {
                std::fprintf(stderr, "vantro_spawn: cannot start %s\n", commands[c][0]);
                return 3;
            }
            int status = 0;
            struct rusage usage;
            std::memset(&usage, 0, sizeof usage);
            if (::wait4(pid, &status, 0, &usage) != pid) {
                return 3;
            }
            const long long t1 = Now();
            if (rep >= 0) {
                std::printf("%d %lld %ld %d\n", c, t1 - t0, usage.ru_maxrss,
                            WIFEXITED(status) ? WEXITSTATUS(status) : -1);
            }
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    return 0;
}
