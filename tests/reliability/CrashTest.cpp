// The built vantrohx, switching a host of a few thousand plug-ins, killed
// (SIGKILL; TerminateProcess on Windows) at moments spread over a whole switch: after every kill
// each plug-in file exists exactly once, in one of the two folders, with its bytes; and the next
// switch completes.
#include "tests/reliability/Invariant.h"
#include "tests/support/Child.h"
#include "tests/support/TempDir.h"
#include "tests/support/host/HostFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using reliability::CheckInvariant;
using reliability::CheckSides;
using reliability::PLACEMENT;

namespace {

constexpr int kPlugIns = 3000;
constexpr int kRuns = 20;
// The loop ends early when it has taken this long (slow machines, sanitizer
// builds); it always makes at least a few runs.
constexpr double kMaxLoopSeconds = 240;
constexpr int kMinRuns = 4;

std::string Program() {
    // The program as the tests run it: its running check reads this test
    // program's empty fake process table, not the machine's processes.
    return BuiltProgram("cli/vantrohx_tested");
}

// Starts vantrohx with the arguments, its output thrown away.
bool Start(Child& child, const std::vector<std::string>& args) {
    std::vector<std::string> argv{Program()};
    argv.insert(argv.end(), args.begin(), args.end());
    return child.Start(argv, Child::Options{});
}

int RunVhx(const std::vector<std::string>& args) {
    Child child;
    return Start(child, args) ? child.Wait(600) : -1;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

TEST(CrashTest, KilledSwitchesLoseNoFileAndTheNextSwitchCompletes) {
    ASSERT_TRUE(fs::exists(Program())) << Program();
    HostFixture host;
    host.MakeHost("Photoshp.exe", "7.0");
    // A few thousand small plug-ins in nested sub-folders, all enabled; the
    // set "Half" enables every other one, "All" every one.
    std::vector<std::string> all;
    std::string pet = "PLUGINSET:\"Half\"\r\n_ICON:\"\"\r\n";
    std::string petAll = "PLUGINSET:\"All\"\r\n_ICON:\"\"\r\n";
    for (int i = 0; i < kPlugIns; ++i) {
        const std::string rel = "Filters\\group" + std::to_string(i % 30) + "\\sub" +
                                std::to_string(i % 7) + "\\p" + std::to_string(i) + ".8bf";
        PlugInOptions o;
        o.kind = "8BFM";
        o.name = "Plug-in " + std::to_string(i);
        host.AddPlugIn(rel, true, o);
        all.push_back(rel);
        const std::string line = "_PLUGIN:\"" + rel + "\",\"" + rel + "\"\r\n";
        petAll += line;
        if (i % 2 == 0) {
            pet += line;
        }
    }
    host.Dir().WriteFile("sets.pet", pet + petAll);
    const std::string dir = host.Dir().Native().string();
    ASSERT_EQ(RunVhx({"--host", dir, "import", (host.Dir().Native() / "sets.pet").string()}), 0);

    std::set<std::string> half, every;
    for (int i = 0; i < kPlugIns; ++i) {
        std::string slashed = all[static_cast<std::size_t>(i)];
        for (char& c : slashed) {
            c = c == '\\' ? '/' : c;
        }
        every.insert(slashed);
        if (i % 2 == 0) {
            half.insert(slashed);
        }
    }
    const auto wants = [](const std::set<std::string>& set) {
        return [&set](const std::string& path) { return set.count(path) != 0; };
    };
    const fs::path enabled = host.Dir().Native() / "Plug-ins";
    const fs::path disabled = host.Dir().Native() / "Plug-ins (disabled)";
    const PLACEMENT before = reliability::Snapshot(enabled, disabled);
    ASSERT_EQ(before.enabled.size(), static_cast<std::size_t>(kPlugIns));

    // One whole switch each way, timed: the kills are spread over that time.
    auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(RunVhx({"--host", dir, "switch", "Half"}), 0);
    const double tHalf = Seconds(t0);
    ASSERT_EQ(CheckSides(reliability::Snapshot(enabled, disabled), wants(half)), "");
    t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(RunVhx({"--host", dir, "switch", "All"}), 0);
    const double tAll = Seconds(t0);
    ASSERT_EQ(CheckSides(reliability::Snapshot(enabled, disabled), wants(every)), "");
    const double tFull = std::max(tHalf, tAll);

    int kills = 0, partial = 0;
    const auto loopStart = std::chrono::steady_clock::now();
    for (int run = 0; run < kRuns; ++run) {
        if (run >= kMinRuns && Seconds(loopStart) > kMaxLoopSeconds) {
            break;
        }
        const bool toHalf = run % 2 == 0;
        const std::set<std::string>& target = toHalf ? half : every;
        const std::string name = toHalf ? "Half" : "All";
        const double delay = tFull * run / (kRuns - 1);
        SCOPED_TRACE("run " + std::to_string(run) + ", killed after " + std::to_string(delay) +
                     " s, switching to " + name);

        Child child;
        ASSERT_TRUE(Start(child, {"--host", dir, "switch", name}));
        std::this_thread::sleep_for(std::chrono::duration<double>(delay));
        child.Kill();
        const int status = child.Wait(600);
        kills += status == 137 ? 1 : 0; // killed (128 + SIGKILL), not ended on its own

        const PLACEMENT now = reliability::Snapshot(enabled, disabled);
        ASSERT_EQ(CheckInvariant(before, now), "");
        const bool done = CheckSides(now, wants(target)).empty();
        const bool untouched = CheckSides(now, wants(toHalf ? every : half)).empty();
        partial += !done && !untouched ? 1 : 0;

        // The next switch completes the job.
        ASSERT_EQ(RunVhx({"--host", dir, "switch", name}), 0);
        const PLACEMENT after = reliability::Snapshot(enabled, disabled);
        ASSERT_EQ(CheckInvariant(before, after), "");
        ASSERT_EQ(CheckSides(after, wants(target)), "");
    }
    std::printf("crash test: %d plug-ins, full switch %.3f s, %d kills survived, %d of them "
                "in the middle of the moves\n",
                kPlugIns, tFull, kills, partial);
    RecordProperty("kills", kills);
    RecordProperty("partial", partial);
}

} // namespace
