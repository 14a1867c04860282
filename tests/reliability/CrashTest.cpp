// The built vantrohx, switching a host of a few thousand plug-ins whose
// disabled folder is on another file system (every move a copy), killed with
// SIGKILL at moments spread over a whole switch and inside copying moves.
// After every kill, `recover --undo` brings back exactly the placement from
// before the switch and `recover --finish` (from the same killed state)
// exactly the set's placement: each plug-in file once, with its bytes, no
// temporary copy and no journal left.
//
// As root the test mounts a file system in memory on the host folder and
// another on its disabled folder. Elsewhere the switch runs in a child of
// the test with the fault seam's split file systems (every folder its own
// file system), and the recovery through the built program.
// VHX_CRASH_NO_MOUNT=1 runs that way as root too; VHX_CRASH_VERBOSE=1 keeps
// the program's output.
#include "app/HostApp.h"
#include "app/PlugInSet.h"
#include "app/SwitchJournal.h"
#include "app/VantroDoc.h"
#include "lib/base/STRINGLIST.h"
#include "lib/fw/MessageBox.h"
#include "lib/os/Sys.h"
#include "tests/reliability/Invariant.h"
#include "tests/support/TempDir.h"
#include "tests/support/host/HostFixture.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;
using reliability::CheckInvariant;
using reliability::CheckSides;
using reliability::FILES;
using reliability::PLACEMENT;

namespace {

constexpr int kPlugIns = 3000;
constexpr int kBig = 4; // of them, large enough to be caught while copied
constexpr std::size_t kBigBytes = 6u << 20;
constexpr int kRuns = 30;
constexpr int kCopyKillEvery = 6; // every sixth kill waits for a copy under way

std::string Program() {
    const char* bin = std::getenv("VHX_BINARY_DIR");
    fs::path dir =
        bin != nullptr ? fs::path(bin) : fs::read_symlink("/proc/self/exe").parent_path();
    // The program as the tests run it: its running check reads this test
    // program's empty fake process table, not the machine's processes.
    return (dir / "cli" / "vantrohx_tested").string();
}

// Starts vantrohx with the arguments, its output thrown away.
pid_t Start(const std::vector<std::string>& args) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (std::getenv("VHX_CRASH_VERBOSE") == nullptr) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    if (std::getenv("VHX_CRASH_VERBOSE") == nullptr) {
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    std::string program = Program();
    std::vector<std::string> copy = args;
    std::vector<char*> argv{program.data()};
    for (std::string& a : copy) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Waits for the process; its exit status, or 128 + the signal.
int Wait(pid_t pid) {
    int st = 0;
    while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

int RunVhx(const std::vector<std::string>& args) {
    const pid_t pid = Start(args);
    return pid < 0 ? -1 : Wait(pid);
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void Sleep(double seconds) {
    struct timespec ts;
    ts.tv_sec = static_cast<time_t>(seconds);
    ts.tv_nsec = static_cast<long>((seconds - static_cast<double>(ts.tv_sec)) * 1e9);
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

// Whether a folder holds a temporary copy of a move under way.
bool CopyUnderWay(const fs::path& folder) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        return false;
    }
    bool found = false;
    while (const struct dirent* e = readdir(dir)) {
        found = found || std::string(e->d_name).find(".vhxtmp-") != std::string::npos;
    }
    closedir(dir);
    return found;
}

// A file system in memory mounted on a folder, unmounted at the end.
class MemoryMount {
public:
    explicit MemoryMount(const fs::path& at) : m_At(at) {
        m_bMounted = ::mount("tmpfs", at.c_str(), "tmpfs", 0, "size=512m,mode=0755") == 0;
    }
    ~MemoryMount() {
        if (m_bMounted) {
            ::umount2(m_At.c_str(), MNT_DETACH);
        }
    }
    MemoryMount(const MemoryMount&) = delete;
    MemoryMount& operator=(const MemoryMount&) = delete;
    bool Mounted() const { return m_bMounted; }

private:
    fs::path m_At;
    bool m_bMounted = false;
};

// Writes a placement back into a folder, as it was captured (its files;
// the folders stay as they are).
void Restore(const fs::path& root, const FILES& files) {
    std::error_code ec;
    std::vector<fs::path> present;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_directory()) {
            present.push_back(it->path());
        }
    }
    for (const fs::path& p : present) {
        fs::remove(p, ec);
    }
    for (const auto& [path, bytes] : files) {
        const fs::path p = root / path;
        fs::create_directories(p.parent_path(), ec);
        std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<long>(bytes.size()));
    }
}

std::optional<std::string> ReadIf(const fs::path& p) {
    if (!fs::exists(p)) {
        return std::nullopt;
    }
    return reliability::ReadAll(p);
}

// The switch in a child of this process, every folder its own file system.
pid_t StartInProcess(const std::string& root, const std::string& name) {
    const pid_t pid = fork();
    if (pid != 0) {
        return pid;
    }
    CMessageBoxCapture quiet;
    OS_FaultSplitFileSystems(true);
    CHostApp host(root.c_str());
    CHostApp::Current = &host;
    CVantroDoc doc(&host);
    doc.LoadMaster();
    const CPlugInSet* set = doc.m_Sets.FindSetByName(name);
    STRINGLIST* enabled = nullptr;
    if (set != nullptr) {
        set->GetEnabledPlugIns(enabled);
        SWITCH_OPTIONS options;
        options.setName = name;
        doc.SwitchPlugIns(enabled, options);
    }
    _exit(set != nullptr ? 0 : 1);
}

// While it lives, temporary folders are made in memory (/dev/shm) when
// that can be written: a switch of thousands of copies, each flushed, then
// costs no disk flushes.
class TemporaryFoldersInMemory {
public:
    explicit TemporaryFoldersInMemory(bool wanted) {
        if (!wanted || ::access("/dev/shm", W_OK) != 0) {
            return;
        }
        const char* old = std::getenv("TMPDIR");
        m_bHadOld = old != nullptr;
        m_Old = old != nullptr ? old : "";
        m_bSet = ::setenv("TMPDIR", "/dev/shm", 1) == 0;
    }
    ~TemporaryFoldersInMemory() {
        if (m_bSet) {
            m_bHadOld ? ::setenv("TMPDIR", m_Old.c_str(), 1) : ::unsetenv("TMPDIR");
        }
    }
    TemporaryFoldersInMemory(const TemporaryFoldersInMemory&) = delete;
    TemporaryFoldersInMemory& operator=(const TemporaryFoldersInMemory&) = delete;

private:
    bool m_bSet = false;
    bool m_bHadOld = false;
    std::string m_Old;
};

TEST(CrashTest, KilledSwitchesAreFinishedOrUndoneExactly) {
    ASSERT_TRUE(fs::exists(Program())) << Program();
    const bool tryMount = geteuid() == 0 && std::getenv("VHX_CRASH_NO_MOUNT") == nullptr;
    const TemporaryFoldersInMemory inMemory(!tryMount);
    HostFixture host;
    const fs::path root = host.Dir().Native();
    // As root: the host folder and its disabled folder on two file systems
    // in memory (copies there cost no disk flushes).
    std::optional<MemoryMount> hostMount, disabledMount;
    if (tryMount) {
        hostMount.emplace(root);
    }
    const bool mounted = hostMount && hostMount->Mounted();
    host.MakeHost("Photoshp.exe", "7.0");
    const fs::path enabled = root / "Plug-ins";
    const fs::path disabled = root / "Plug-ins (disabled)";
    if (mounted) {
        fs::create_directories(disabled);
        disabledMount.emplace(disabled);
        ASSERT_TRUE(disabledMount->Mounted());
    }

    // A few thousand small plug-ins in nested sub-folders and a few large
    // ones, all enabled; the set "Half" enables every other one, "All"
    // every one.
    std::string pet = "PLUGINSET:\"Half\"\r\n_ICON:\"\"\r\n";
    std::string petAll = "PLUGINSET:\"All\"\r\n_ICON:\"\"\r\n";
    std::set<std::string> half, every;
    for (int i = 0; i < kPlugIns; ++i) {
        const bool big = i < kBig;
        const std::string rel = big ? "Big\\big" + std::to_string(i) + ".8bf"
                                    : "Filters\\group" + std::to_string(i % 30) + "\\sub" +
                                          std::to_string(i % 7) + "\\p" + std::to_string(i) +
                                          ".8bf";
        PlugInOptions o;
        if (big) {
            o.raw = true;
            o.rawBytes = std::string(kBigBytes, static_cast<char>('a' + i)) + rel;
        } else {
            o.kind = "8BFM";
            o.name = "Plug-in " + std::to_string(i);
        }
        host.AddPlugIn(rel, true, o);
        const std::string line = "_PLUGIN:\"" + rel + "\",\"" + rel + "\"\r\n";
        petAll += line;
        std::string slashed = rel;
        for (char& c : slashed) {
            c = c == '\\' ? '/' : c;
        }
        every.insert(slashed);
        if (i % 2 == 0) {
            pet += line;
            half.insert(slashed);
        }
    }
    host.Dir().WriteFile("sets.pet", pet + petAll);
    const std::string dir = root.string();
    ASSERT_EQ(RunVhx({"--host", dir, "import", (root / "sets.pet").string()}), 0);
    const fs::path journal = root / kJournalFileName;

    const auto wants = [](const std::set<std::string>& set) {
        return [&set](const std::string& path) { return set.count(path) != 0; };
    };
    const PLACEMENT before = reliability::Snapshot(enabled, disabled);
    ASSERT_EQ(before.enabled.size(), static_cast<std::size_t>(kPlugIns));
    const auto start = [&](const std::string& name) {
        return mounted ? Start({"--host", dir, "switch", name}) : StartInProcess(host.Root(), name);
    };

    // One whole switch each way, timed: the kills are spread over that time.
    auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(Wait(start("Half")), 0);
    const double tHalf = Seconds(t0);
    ASSERT_EQ(CheckSides(reliability::Snapshot(enabled, disabled), wants(half)), "");
    t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(Wait(start("All")), 0);
    const double tAll = Seconds(t0);
    ASSERT_EQ(CheckSides(reliability::Snapshot(enabled, disabled), wants(every)), "");
    ASSERT_FALSE(fs::exists(journal));
    const double tFull = std::max(tHalf, tAll);

    int kills = 0, journalled = 0, inCopy = 0;
    bool atHalf = false;
    for (int run = 0; run < kRuns; ++run) {
        const std::set<std::string>& target = atHalf ? every : half;
        const std::set<std::string>& earlier = atHalf ? half : every;
        const std::string name = atHalf ? "All" : "Half";
        const bool waitForCopy = run % kCopyKillEvery == kCopyKillEvery - 1;
        const double delay = tFull * run / (kRuns - 1);
        SCOPED_TRACE("run " + std::to_string(run) +
                     (waitForCopy ? ", killed inside a copying move"
                                  : ", killed after " + std::to_string(delay) + " s") +
                     ", switching to " + name);

        const pid_t pid = start(name);
        ASSERT_GT(pid, 0);
        if (waitForCopy) {
            // A large file's copy beside its destination shows the moment.
            const fs::path bigTo = (atHalf ? enabled : disabled) / "Big";
            const auto waitStart = std::chrono::steady_clock::now();
            while (!CopyUnderWay(bigTo) && Seconds(waitStart) < 4 * tFull + 2) {
                Sleep(0.0002);
            }
        } else {
            Sleep(delay);
        }
        kill(pid, SIGKILL);
        kills += Wait(pid) == 128 + SIGKILL ? 1 : 0;

        const PLACEMENT killed = reliability::Snapshot(enabled, disabled);
        const std::optional<std::string> killedJournal = ReadIf(journal);
        bool copying = false;
        for (const FILES* side : {&killed.enabled, &killed.disabled}) {
            for (const auto& [path, bytes] : *side) {
                (void)bytes;
                copying = copying || path.find(".vhxtmp-") != std::string::npos;
            }
        }
        inCopy += copying ? 1 : 0;
        if (!killedJournal) {
            // Killed before the first move or after the last: one of the
            // two placements, whole.
            ASSERT_EQ(CheckInvariant(before, killed), "");
            const bool done = CheckSides(killed, wants(target)).empty();
            ASSERT_TRUE(done || CheckSides(killed, wants(earlier)).empty());
            atHalf = done ? !atHalf : atHalf;
            continue;
        }
        ++journalled;

        // Undone: exactly the placement from before the switch.
        ASSERT_EQ(RunVhx({"--host", dir, "recover", "--undo"}), 0);
        PLACEMENT now = reliability::Snapshot(enabled, disabled);
        ASSERT_EQ(CheckInvariant(before, now), "");
        ASSERT_EQ(CheckSides(now, wants(earlier)), "");
        ASSERT_FALSE(fs::exists(journal));

        // The same killed state, finished: exactly the set's placement.
        Restore(enabled, killed.enabled);
        Restore(disabled, killed.disabled);
        std::ofstream(journal, std::ios::binary) << *killedJournal;
        ASSERT_EQ(RunVhx({"--host", dir, "recover", "--finish"}), 0);
        now = reliability::Snapshot(enabled, disabled);
        ASSERT_EQ(CheckInvariant(before, now), "");
        ASSERT_EQ(CheckSides(now, wants(target)), "");
        ASSERT_FALSE(fs::exists(journal));
        atHalf = !atHalf;
    }
    std::printf("crash test: %d plug-ins, %s, full switch %.3f s, %d kills, %d with a journal "
                "left, %d inside a copying move\n",
                kPlugIns, mounted ? "two file systems in memory" : "split file systems (seam)",
                tFull, kills, journalled, inCopy);
    EXPECT_GE(inCopy, 1);
    RecordProperty("kills", kills);
    RecordProperty("journalled", journalled);
    RecordProperty("inCopy", inCopy);
}

} // namespace
