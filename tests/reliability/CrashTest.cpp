// A switch of a host of over a thousand plug-ins whose disabled folder is on
// another file system (every move a copy), killed (SIGKILL, TerminateProcess)
// at moments spread over a whole switch and inside copying moves. After
// every kill, `recover --undo` brings back exactly the placement from before
// the switch and `recover --finish` (from the same killed state) exactly the
// set's placement: each plug-in file once, with its bytes, no temporary copy
// and no journal left.
//
// As root on Linux the test mounts a file system in memory on the host
// folder and another on its disabled folder, and kills the built vantrohx.
// Elsewhere (Windows too) the switch runs in a helper program with the fault
// seam's split file systems (every folder its own file system), and the
// recovery through the built program. VHX_CRASH_NO_MOUNT=1 runs that way as
// root too.
#include "app/SwitchJournal.h"
#include "tests/reliability/Invariant.h"
#include "tests/support/Child.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"
#include "tests/support/host/HostFixture.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include "lib/os/Win32.h"
#else
#include <sys/mount.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using reliability::CheckInvariant;
using reliability::CheckSides;
using reliability::FILES;
using reliability::PLACEMENT;

namespace {

#ifdef _WIN32
// Under Wine every process start and every copy costs more: a smaller host
// and fewer kills keep the test to about the same time.
constexpr int kPlugIns = 1200;
constexpr int kRuns = 18;
constexpr std::size_t kBigBytes = 3u << 20;
#else
constexpr int kPlugIns = 3000;
constexpr int kRuns = 30;
constexpr std::size_t kBigBytes = 6u << 20;
#endif
constexpr int kBig = 4;           // of them, large enough to be caught while copied
constexpr int kCopyKillEvery = 6; // every sixth kill waits for a copy under way

// The program as the tests run it: its running check reads this test
// program's empty fake process table, not the machine's processes.
std::string Program() {
    return BuiltProgram("cli/vantrohx_tested");
}

// Starts a program with the arguments, its output thrown away.
std::unique_ptr<Child> Start(const std::vector<std::string>& argv) {
    auto child = std::make_unique<Child>();
    if (!child->Start(argv, Child::Options{})) {
        ADD_FAILURE() << "cannot start " << argv[0];
        return nullptr;
    }
    return child;
}

int RunVhx(const std::vector<std::string>& args) {
    std::vector<std::string> argv{Program()};
    argv.insert(argv.end(), args.begin(), args.end());
    const std::unique_ptr<Child> child = Start(argv);
    return child ? child->Wait(300) : -1;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void Sleep(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// Whether a folder holds a temporary copy of a move under way.
bool CopyUnderWay(const fs::path& folder) {
    std::error_code ec;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        if (it->path().filename().string().find(".vhxtmp-") != std::string::npos) {
            return true;
        }
    }
    return false;
}

#ifndef _WIN32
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
#endif

// Writes a placement back into a folder, as it was captured, from the
// placement it has now (its files; the folders stay as they are): only the
// files that differ are removed or written.
void Restore(const fs::path& root, const FILES& now, const FILES& files) {
    std::error_code ec;
    for (const auto& [path, bytes] : now) {
        const auto it = files.find(path);
        if (it == files.end() || it->second != bytes) {
            fs::remove(root / path, ec);
        }
    }
    for (const auto& [path, bytes] : files) {
        const auto it = now.find(path);
        if (it != now.end() && it->second == bytes) {
            continue;
        }
        const fs::path p = root / path;
        fs::create_directories(p.parent_path(), ec);
        std::ofstream(p, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
}

std::optional<std::string> ReadIf(const fs::path& p) {
    if (!fs::exists(p)) {
        return std::nullopt;
    }
    return reliability::ReadAll(p);
}

// Temporary folders are made in memory where the machine has a file system
// in memory that can be written (/dev/shm; under Wine the same folder as
// Z:\\dev\\shm): a switch of thousands of copies, each flushed, then costs no
// disk flushes.
// The variable and folder to set, when there is such a file system.
std::optional<std::pair<const char*, const char*>> MemoryTemporaryFolder() {
#ifdef _WIN32
    const DWORD attributes = ::GetFileAttributesW(L"Z:\\dev\\shm");
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return std::make_pair("TMP", "Z:\\dev\\shm");
    }
#else
    if (::access("/dev/shm", W_OK) == 0) {
        return std::make_pair("TMPDIR", "/dev/shm");
    }
#endif
    return std::nullopt;
}

TEST(CrashTest, KilledSwitchesAreFinishedOrUndoneExactly) {
    ASSERT_TRUE(fs::exists(Program())) << Program();
#ifdef _WIN32
    const bool tryMount = false;
#else
    const bool tryMount = geteuid() == 0 && std::getenv("VHX_CRASH_NO_MOUNT") == nullptr;
#endif
    std::optional<ScopedEnv> inMemory;
    if (!tryMount) {
        if (const auto folder = MemoryTemporaryFolder()) {
            inMemory.emplace(folder->first, folder->second);
        }
    }
    HostFixture host;
    const fs::path root = host.Dir().Native();
    bool mounted = false;
#ifndef _WIN32
    // As root: the host folder and its disabled folder on two file systems
    // in memory (copies there cost no disk flushes).
    std::optional<MemoryMount> hostMount, disabledMount;
    if (tryMount) {
        hostMount.emplace(root);
        mounted = hostMount->Mounted();
    }
#endif
    // Illustrator: no stand-in host of the other tests shows its window, so
    // the switches here are never refused for a host seen running.
    host.MakeHost("Illustrator.exe", "7.0");
    const fs::path enabled = root / "Plug-ins";
    const fs::path disabled = root / "Plug-ins (disabled)";
#ifndef _WIN32
    if (mounted) {
        fs::create_directories(disabled);
        disabledMount.emplace(disabled);
        ASSERT_TRUE(disabledMount->Mounted());
    }
#endif

    // Over a thousand small plug-ins in nested sub-folders and a few large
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
        return mounted ? Start({Program(), "--host", dir, "switch", name})
                       : Start({BuiltProgram("vhx_switch_child"), host.Root(), name});
    };
    const auto runToEnd = [&](const std::string& name) {
        const std::unique_ptr<Child> child = start(name);
        return child ? child->Wait(300) : -1;
    };

    // One whole switch each way, timed: the kills are spread over that time.
    auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(runToEnd("Half"), 0);
    const double tHalf = Seconds(t0);
    ASSERT_EQ(CheckSides(reliability::Snapshot(enabled, disabled), wants(half)), "");
    t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(runToEnd("All"), 0);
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

        const std::unique_ptr<Child> child = start(name);
        ASSERT_TRUE(child);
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
        child->Kill();
        kills += child->Wait(60) == 137 ? 1 : 0;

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
        Restore(enabled, now.enabled, killed.enabled);
        Restore(disabled, now.disabled, killed.disabled);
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

// The same kills on a Premiere Pro whose plug-ins lie half in its own
// folder and half in the shared MediaCore folder beside its install folder:
// a switch moves files in both pairs of folders, and its journal names both.
// After every kill, `recover --undo` and `recover --finish` (from the same
// killed state) give exactly the placement from before and the set's, in
// all four folders.
TEST(CrashTest, KilledSwitchesAcrossTheSharedFolderAreFinishedOrUndoneExactly) {
    ASSERT_TRUE(fs::exists(Program())) << Program();
    std::optional<ScopedEnv> inMemory;
    if (const auto folder = MemoryTemporaryFolder()) {
        inMemory.emplace(folder->first, folder->second);
    }
    AdobeFolderFixture adobe;
    const std::string program = adobe.AddPremierePro();
    const fs::path root = adobe.Dir().Native();
    const fs::path ppro = root / "Adobe Premiere Pro 2025";
    fs::remove_all(ppro / "Plug-ins");
    const fs::path folders[4] = {ppro / "Plug-ins", ppro / "Plug-ins (disabled)",
                                 root / "Common/Plug-ins/7.0/MediaCore",
                                 root / "Common/Plug-ins/7.0/MediaCore (disabled)"};
    const std::string kShared = "<MediaCore 7.0>\\";
    // Both pairs as one placement: a shared file's path begins with "MC/".
    const auto snapshot = [&] {
        PLACEMENT own = reliability::Snapshot(folders[0], folders[1]);
        const PLACEMENT shared = reliability::Snapshot(folders[2], folders[3]);
        for (const auto& [path, bytes] : shared.enabled) {
            own.enabled["MC/" + path] = bytes;
        }
        for (const auto& [path, bytes] : shared.disabled) {
            own.disabled["MC/" + path] = bytes;
        }
        return own;
    };
    const int plugIns = kPlugIns / 6;
    std::string pet = "PLUGINSET:\"Half\"\r\n_ICON:\"\"\r\n";
    std::string petAll = "PLUGINSET:\"All\"\r\n_ICON:\"\"\r\n";
    std::set<std::string> half, every;
    for (int i = 0; i < plugIns; ++i) {
        const bool shared = i % 2 == 1;
        const bool big = i < kBig;
        const std::string below =
            (big ? "Big\\big" : "fx" + std::to_string(i % 5) + "\\e") + std::to_string(i) + ".aex";
        PlugInOptions o;
        o.bits = 64;
        if (big) {
            o.raw = true;
            o.rawBytes = std::string(kBigBytes / 2, static_cast<char>('a' + i)) + below;
        } else {
            o.kind = "eFKT";
            o.name = "Effect " + std::to_string(i);
        }
        std::string slashed = below;
        for (char& c : slashed) {
            c = c == '\\' ? '/' : c;
        }
        const fs::path file = folders[shared ? 2 : 0] / slashed;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << HostFixture::PlugInBytes(o);
        const std::string key = (shared ? kShared : std::string()) + below;
        const std::string line = "_PLUGIN:\"" + key + "\",\"" + key + "\"\r\n";
        petAll += line;
        const std::string tag = (shared ? "MC/" : "") + slashed;
        every.insert(tag);
        if (i % 4 < 2) {
            pet += line;
            half.insert(tag);
        }
    }
    adobe.Dir().WriteFile("sets.pet", pet + petAll);
    const std::string dir = ppro.string();
    ASSERT_EQ(RunVhx({"--host", dir, "import", (root / "sets.pet").string()}), 0);
    const fs::path journal = ppro / kJournalFileName;
    const auto wants = [](const std::set<std::string>& set) {
        return [&set](const std::string& path) { return set.count(path) != 0; };
    };
    const PLACEMENT before = snapshot();
    ASSERT_EQ(before.enabled.size(), static_cast<std::size_t>(plugIns));
    const auto start = [&](const std::string& name) {
        return Start({BuiltProgram("vhx_switch_child"), program, name});
    };
    auto t0 = std::chrono::steady_clock::now();
    {
        const std::unique_ptr<Child> child = start("Half");
        ASSERT_TRUE(child);
        ASSERT_EQ(child->Wait(300), 0);
    }
    const double tFull = Seconds(t0);
    ASSERT_EQ(CheckSides(snapshot(), wants(half)), "");

    constexpr int kSharedRuns = 10;
    int journalled = 0;
    bool atHalf = true;
    for (int run = 0; run < kSharedRuns; ++run) {
        const std::set<std::string>& target = atHalf ? every : half;
        const std::set<std::string>& earlier = atHalf ? half : every;
        const std::string name = atHalf ? "All" : "Half";
        SCOPED_TRACE("run " + std::to_string(run) + ", switching to " + name);
        const std::unique_ptr<Child> child = start(name);
        ASSERT_TRUE(child);
        Sleep(tFull * (run + 1) / (kSharedRuns + 1));
        child->Kill();
        child->Wait(60);
        FILES killed[4];
        for (int f = 0; f < 4; ++f) {
            killed[f] = reliability::Snapshot(folders[f]);
        }
        const std::optional<std::string> killedJournal = ReadIf(journal);
        const PLACEMENT killedAll = snapshot();
        if (!killedJournal) {
            ASSERT_EQ(CheckInvariant(before, killedAll), "");
            const bool done = CheckSides(killedAll, wants(target)).empty();
            ASSERT_TRUE(done || CheckSides(killedAll, wants(earlier)).empty());
            atHalf = done ? !atHalf : atHalf;
            continue;
        }
        ++journalled;
        ASSERT_EQ(RunVhx({"--host", dir, "recover", "--undo"}), 0);
        PLACEMENT now = snapshot();
        ASSERT_EQ(CheckInvariant(before, now), "");
        ASSERT_EQ(CheckSides(now, wants(earlier)), "");
        ASSERT_FALSE(fs::exists(journal));
        for (int f = 0; f < 4; ++f) {
            Restore(folders[f], reliability::Snapshot(folders[f]), killed[f]);
        }
        std::ofstream(journal, std::ios::binary) << *killedJournal;
        ASSERT_EQ(RunVhx({"--host", dir, "recover", "--finish"}), 0);
        now = snapshot();
        ASSERT_EQ(CheckInvariant(before, now), "");
        ASSERT_EQ(CheckSides(now, wants(target)), "");
        ASSERT_FALSE(fs::exists(journal));
        atHalf = !atHalf;
    }
    std::printf("crash test, shared folder: %d plug-ins, full switch %.3f s, %d of %d kills with "
                "a journal left\n",
                plugIns, tFull, journalled, kSharedRuns);
    EXPECT_GE(journalled, 1);
}

} // namespace
