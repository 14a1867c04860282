// End-to-end tests of vantrohx: the built program run as a separate process
// on temporary host folders.
#include "app/HostApp.h"
#include "app/PlugInAP.h"
#include "app/SwitchJournal.h"
#include "app/VantroDoc.h"
#include "lib/fw/MessageBox.h"
#include "lib/os/Files.h"
#include "lib/os/FsPath.h"
#include "lib/os/Lock.h"
#include "lib/os/Paths.h"
#include "tests/cli/CliRun.h"
#include "tests/support/ProcessTable.h"
#include "tests/support/StandInHost.h"
#include "tests/support/TempDir.h"
#include "tests/support/host/HostFixture.h"
#include "tests/support/host/HostStartRecorder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

using namespace clitest;

// Every plug-in file below both folders: path relative to the host -> bytes.
std::map<std::string, std::string> Snapshot(const fs::path& host) {
    std::map<std::string, std::string> files;
    for (const char* folder : {"Plug-ins", "Plug-ins (disabled)"}) {
        fs::path root = host / folder;
        if (!fs::exists(root)) {
            continue;
        }
        for (const auto& e : fs::recursive_directory_iterator(root)) {
            if (e.is_regular_file()) {
                files[fs::relative(e.path(), host).generic_string()] = Slurp(e.path());
            }
        }
    }
    return files;
}

// The same files by their path below whichever folder holds them.
std::map<std::string, std::string> ByRelativePath(const std::map<std::string, std::string>& snap) {
    std::map<std::string, std::string> out;
    for (const auto& [path, bytes] : snap) {
        std::string rel = path.substr(path.find('/') + 1);
        EXPECT_TRUE(out.emplace(rel, bytes).second) << rel << " is in both folders";
    }
    return out;
}

using CliTest = DemoHostTest;

TEST_F(CliTest, StatusOfEveryDemoKind) {
    struct Case {
        const char* kind;
        const char* host;
        int index;
        const char* builtIn;
    } cases[] = {
        {"photoshop", "Adobe Photoshop", 1, "PHOTOSHOP4x"},
        {"premiere5", "Adobe Premiere", 0, "PREMIERE5x"},
        {"premiere42", "Adobe Premiere", 0, "PREMIERE42"},
        {"aftereffects", "Adobe After Effects", 2, "AFTERFX3x"},
        {"illustrator", "Adobe Illustrator", 3, "ILLUSTRATOR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        fs::remove_all(HostPath());
        MakeDemo(c.kind);
        Result r = Vhx({"status", "--json"});
        ASSERT_EQ(r.status, 0) << r.err;
        json j = r.Json();
        EXPECT_EQ(j["host"], c.host);
        EXPECT_EQ(j["hostIndex"], c.index);
        EXPECT_EQ(j["builtInSets"], c.builtIn);
        EXPECT_EQ(j["pluginsFolder"], (HostPath() / "Plug-ins").string());
        EXPECT_EQ(j["disabledFolder"], (HostPath() / "Plug-ins (disabled)").string());
        EXPECT_GT(j["records"].get<int>(), 0);
        EXPECT_EQ(j["enabled"], j["records"]);
        EXPECT_EQ(j["disabled"], 0);
        EXPECT_GT(j["sets"].get<int>(), 0);
        EXPECT_GT(j["baseSets"].get<int>(), 0);
        // Reading changes nothing on disk: no master file is written.
        EXPECT_FALSE(fs::exists(HostPath() / "config.VantroHX"));
    }
}

TEST_F(CliTest, PluginsSetsAndShow) {
    MakeDemo("photoshop");
    Result p = Vhx({"plugins", "--json"});
    ASSERT_EQ(p.status, 0) << p.err;
    json plugins = p.Json()["plugins"];
    ASSERT_TRUE(plugins.is_array());
    bool sawTwirl = false;
    for (const json& rec : plugins) {
        for (const char* key : {"relativePath", "location", "category", "description", "version",
                                "piplName", "piplCategory", "fullPath"}) {
            EXPECT_TRUE(rec.contains(key)) << key;
        }
        if (rec["relativePath"] == "Filters\\Twirl.8bf") {
            sawTwirl = true;
            EXPECT_EQ(rec["category"], "Photoshop Filters");
            EXPECT_EQ(rec["piplName"], "Twirl...");
            EXPECT_EQ(rec["piplCategory"], "Distort");
            EXPECT_EQ(rec["description"], "Distort Twirl... (Filters\\Twirl.8bf)");
            EXPECT_EQ(rec["location"], "enabled");
            EXPECT_EQ(rec["fullPath"],
                      (HostPath() / "Plug-ins/Filters/Twirl.8bf").make_preferred().string());
        }
    }
    EXPECT_TRUE(sawTwirl);

    Result s = Vhx({"sets", "--json"});
    ASSERT_EQ(s.status, 0) << s.err;
    ASSERT_EQ(s.Json()["sets"].size(), 1u);
    EXPECT_EQ(s.Json()["sets"][0]["name"], "Full");

    Result b = Vhx({"sets", "--base", "--json"});
    ASSERT_EQ(b.status, 0);
    std::vector<std::string> names;
    const json bases = b.Json()["sets"];
    for (const json& set : bases) {
        names.push_back(set["name"]);
    }
    EXPECT_EQ(names.front(), "Full Base");
    auto has = [&](const std::string& n) {
        return std::find(names.begin(), names.end(), n) != names.end();
    };
    EXPECT_TRUE(has("Menu>>Distort"));
    EXPECT_TRUE(has("Menu>>Brush Stro")); // both brush categories share the cut name
    EXPECT_TRUE(has("Folder>>Filters"));
    EXPECT_TRUE(has("Folder>>Filters\\Brush"));

    Result show = Vhx({"show", "Full", "--json"});
    ASSERT_EQ(show.status, 0) << show.err;
    json j = show.Json();
    EXPECT_EQ(j["name"], "Full");
    EXPECT_EQ(j["baseSetStates"]["Full Base"], "+");
    EXPECT_EQ(j["enabled"].size(), plugins.size()); // every category of the demo is in Full Base
    for (const json& row : j["enabled"]) {
        for (const char* key : {"relativePath", "category", "description", "version", "fullPath"}) {
            EXPECT_TRUE(row.contains(key)) << key;
        }
    }

    Result menu = Vhx({"show", "Menu>>Distort", "--base", "--json"});
    ASSERT_EQ(menu.status, 0) << menu.err;
    EXPECT_EQ(menu.Json()["enabled"].size(), 2u);
}

TEST_F(CliTest, UnknownSetListsTheNames) {
    MakeDemo("premiere5");
    for (const char* command : {"show", "switch", "launch"}) {
        Result r = Vhx({command, "No Such Set"});
        EXPECT_EQ(r.status, 1) << command;
        EXPECT_NE(r.err.find("No Such Set"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("Lean+DPS"), std::string::npos) << r.err;
    }
}

TEST_F(CliTest, SwitchMovesExactlyTheMisplacedFilesAndBack) {
    MakeDemo("premiere5");
    const auto before = ByRelativePath(Snapshot(HostPath()));

    Result dry = Vhx({"switch", "Lean", "--dry-run", "--json"});
    ASSERT_EQ(dry.status, 0) << dry.err;
    json d = dry.Json();
    EXPECT_TRUE(d["dryRun"].get<bool>());
    ASSERT_FALSE(d["moves"].empty());
    EXPECT_EQ(Snapshot(HostPath()).size(), before.size());
    EXPECT_FALSE(fs::exists(HostPath() / "Plug-ins (disabled)")) << "a dry run touched the disk";

    Result sw = Vhx({"switch", "Lean", "--json"});
    ASSERT_EQ(sw.status, 0) << sw.err;
    json moves = sw.Json()["moves"];
    EXPECT_EQ(moves.size(), d["moves"].size());
    for (const json& m : moves) {
        EXPECT_TRUE(m["ok"].get<bool>());
        EXPECT_TRUE(fs::exists(m["to"].get<std::string>()));
        EXPECT_FALSE(fs::exists(m["from"].get<std::string>()));
        EXPECT_NE(m["to"].get<std::string>().find("Plug-ins (disabled)"), std::string::npos);
    }
    // Every file still exists exactly once, with its bytes.
    EXPECT_EQ(ByRelativePath(Snapshot(HostPath())), before);
    json status = Vhx({"status", "--json"}).Json();
    EXPECT_EQ(status["disabled"].get<std::size_t>(), moves.size());
    // The switch says where the plug-ins are as status does.
    EXPECT_EQ(sw.Json()["after"]["disabled"], status["disabled"]);
    EXPECT_EQ(sw.Json()["after"]["enabled"], status["enabled"]);
    EXPECT_EQ(d["after"], sw.Json()["after"]) << "the dry run foretold it";
    EXPECT_EQ(sw.Json()["movedToDisabled"].get<std::size_t>(), moves.size());

    // Switching to the set in effect moves nothing.
    Result again = Vhx({"switch", "Lean", "--json"});
    EXPECT_TRUE(again.Json()["moves"].empty());

    Result back = Vhx({"switch", "Full"});
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(ByRelativePath(Snapshot(HostPath())), before);
    status = Vhx({"status", "--json"}).Json();
    EXPECT_EQ(status["disabled"], 0);
    // Where the plug-ins are now, as status says, and what moved, as moves.
    EXPECT_NE(back.out.find("Switched to \"Full\": " + status["enabled"].dump() +
                            " enabled, 0 disabled (moved 0 into the disabled folder, " +
                            std::to_string(moves.size()) + " into the plug-ins folder)\n"),
              std::string::npos)
        << back.out;
}

// The switch counts where the plug-ins lie after it from the walk it made
// before and its moves: a move that fails, and a plug-in in both folders,
// leave the counts as status finds them on disk.
TEST_F(CliTest, ASwitchWithFailedMovesCountsThePlugInsAsStatusDoes) {
    MakeDemo("premiere5");
    json dry = Vhx({"switch", "Lean", "--dry-run", "--json"}).Json();
    ASSERT_GE(dry["moves"].size(), 3u);
    // A plug-in already in both folders: its move cannot be made.
    const fs::path both = dry["moves"][0]["to"].get<std::string>();
    fs::create_directories(both.parent_path());
    fs::copy_file(dry["moves"][0]["from"].get<std::string>(), both);
    // A folder where a moved file must go: that move fails.
    fs::create_directories(fs::path(dry["moves"][1]["to"].get<std::string>()) / "in the way");

    Result sw = Vhx({"switch", "Lean", "--json"});
    EXPECT_EQ(sw.status, 3) << sw.err;
    json j = sw.Json();
    EXPECT_GT(j["failed"].get<int>(), 0);
    EXPECT_GT(j["movedToDisabled"].get<int>(), 0);
    json status = Vhx({"status", "--json"}).Json();
    for (const char* place : {"enabled", "disabled", "both", "missing"}) {
        EXPECT_EQ(j["after"][place], status[place]) << place;
    }
    EXPECT_EQ(status["both"], 1);
}

TEST_F(CliTest, RunningHostRefusesSwitchAndUninstall) {
    MakeDemo("photoshop");
    ASSERT_EQ(Vhx({"save"}).status, 0);
    const std::string config = Slurp(HostPath() / "config.VantroHX");
    const auto before = Snapshot(HostPath());
    const std::string exe = (HostPath() / "Photoshp.exe").string();
    // The host running, Wine still starting it, and a launcher's process
    // that Wine runs it in under another first word.
    const std::vector<std::pair<const char*, FakeProcessTable::Process>> cases = {
        {"running", {{"C:\\Program Files\\Adobe\\Photoshop 7.0\\PHOTOSHP.EXE"}}},
        {"Wine starting it", {{"/usr/lib/wine/wine64", "Z:" + exe}}},
#ifndef _WIN32
        // Found by the mapped file and the loader's link: /proc's.
        {"a launcher's word",
         {{"photoshop", "file.psd"},
          "/usr/lib/wine/wine64-preloader",
          FakeProcessTable::MapsLine(exe)}},
#endif
    };
    for (const auto& [what, process] : cases) {
        SCOPED_TRACE(what);
        FakeProcessTable table;
        table.Add(process);

        Result sw = Vhx({"switch", "Full"});
        EXPECT_EQ(sw.status, 2);
        EXPECT_NE(sw.err.find("Adobe Photoshop is currently running.  Cannot switch sets."),
                  std::string::npos)
            << sw.err;

        // Each refusal says what was refused.
        Result un = Vhx({"uninstall"});
        EXPECT_EQ(un.status, 2);
        EXPECT_EQ(un.err, "vantrohx: uninstall refused: Adobe Photoshop is running; nothing was "
                          "moved, and config.VantroHX is kept\n");
        EXPECT_EQ(Slurp(HostPath() / "config.VantroHX"), config);
        EXPECT_EQ(Snapshot(HostPath()), before);
        Result tidy = Vhx({"tidy"});
        EXPECT_EQ(tidy.status, 2);
        EXPECT_EQ(tidy.err,
                  "vantrohx: tidy refused: Adobe Photoshop is running; nothing was removed\n");

        // A dry run runs, and says that the switch itself would be refused
        // now (its status is the switch's).
        Result dry = Vhx({"switch", "Full", "--dry-run"});
        EXPECT_EQ(dry.status, 2);
        EXPECT_NE(dry.out.find("Would switch to \"Full\""), std::string::npos) << dry.out;
        EXPECT_EQ(dry.err,
                  "vantrohx: Adobe Photoshop is running: a real switch would be refused now\n");
        Result dryJson = Vhx({"switch", "Full", "--dry-run", "--json"});
        EXPECT_EQ(dryJson.status, 2);
        EXPECT_TRUE(dryJson.Json()["hostRunning"].get<bool>());
        EXPECT_EQ(Snapshot(HostPath()), before);

        Result launch = Vhx({"launch", "Full"});
        EXPECT_EQ(launch.status, 2);
        EXPECT_NE(launch.err.find("Adobe Photoshop is already running."), std::string::npos)
            << launch.err;
        EXPECT_EQ(Snapshot(HostPath()), before);
    }
}

#ifndef _WIN32
// POSIX only: the shipped program reads /proc.
// A real process named like the host, somewhere on the machine: the tests
// do not see it (the program as they run it reads their process table),
// while the shipped program reads the machine's own, whatever the test
// build's variable says.
TEST_F(CliTest, OnlyTheShippedProgramSeesTheMachinesProcesses) {
    MakeDemo("photoshop");
    FakeProcessTable empty;
    StandInHost running("C:\\Program Files\\Adobe\\Photoshop 7.0\\Photoshp.exe");
    ASSERT_TRUE(running.Started());
    Result tested = Vhx({"switch", "Full"});
    EXPECT_EQ(tested.status, 0) << tested.err;
    Result shipped =
        RunCommand({BuiltProgram("cli/vantrohx"), "--host", Host(), "switch", "Full"}, "");
    EXPECT_EQ(shipped.status, 2) << shipped.err;
}
#endif

// The host started with each file its own argument (on POSIX through Wine,
// each path in Windows form), and seen running before "Started" is said.
TEST_F(CliTest, LaunchStartsTheHostWithEachFileItsOwnArgument) {
    MakeDemo("photoshop");
    FakeProcessTable table;
    const HostStartRecorder starts(m_Dir, HostPath() / "Photoshp.exe", "Photoshop");
    fs::path doc = m_Dir.Native() / "my 'odd' $x; `y` picture.psd";
    std::ofstream(doc) << "x";
    Result r = RunVhx({"--host", Host(), "launch", "Full", doc.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Started Adobe Photoshop"), std::string::npos) << r.out;
    const std::vector<std::string> args = starts.Arguments();
    ASSERT_EQ(args.size(), 2u);
#ifdef _WIN32
    // The short form of a name where the file system has one: the same file.
    std::error_code ec;
    EXPECT_TRUE(fs::equivalent(args[0], HostPath() / "Photoshp.exe", ec)) << args[0];
    EXPECT_TRUE(fs::equivalent(args[1], doc, ec)) << args[1];
#else
    // Paths go to Wine in Windows form.
    EXPECT_EQ(args[0], OS_FromNativePath((HostPath() / "Photoshp.exe").c_str()));
    EXPECT_EQ(args[1], OS_FromNativePath(doc.c_str()));
#endif
}

// Folders and files whose names hold letters beyond ASCII, as hosts have
// them: the host found, the set file written and read, the host's file
// handed over whole (no code page of the system's between the command line
// and the files).
TEST_F(CliTest, NamesBeyondAsciiArriveWhole) {
    const fs::path host = m_Dir.Native() / fs::path(u8"Pr\u00f6gram F\u00efles") /
                          fs::path(u8"Adobe Pr\u00e9miere 5.1");
    const std::string hostText = OS_FsText(host);
    const auto vhx = [&hostText](std::vector<std::string> args) {
        args.insert(args.begin(), {"--host", hostText});
        return RunVhx(args);
    };
    // The host made where every program can make one, then moved there.
    MakeDemo("photoshop");
    fs::create_directories(host.parent_path());
    fs::rename(HostPath(), host);
    Result status = vhx({"status", "--json"});
    ASSERT_EQ(status.status, 0) << status.err;
    EXPECT_EQ(status.Json()["pluginsFolder"], OS_FsText(host / "Plug-ins"));
    ASSERT_EQ(vhx({"save"}).status, 0);
    EXPECT_TRUE(fs::exists(host / "config.VantroHX"));

    const fs::path pet = host / fs::path(u8"S\u00e4tze \u20ac.pet");
    Result exported = vhx({"export", OS_FsText(pet)});
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(exported.out, "Exported to " + OS_FsText(pet) + "\n");
    EXPECT_NE(Slurp(pet).find("PLUGINSET:"), std::string::npos);
    Result imported = vhx({"import", OS_FsText(pet)});
    EXPECT_EQ(imported.status, 0) << imported.err;

    FakeProcessTable table;
    const HostStartRecorder starts(m_Dir, host / "Photoshp.exe", "Photoshop");
    const fs::path doc = host / fs::path(u8"B\u00efld \u00e4 \u20ac.psd");
    std::ofstream(doc) << "x";
    Result launched = vhx({"launch", "Full", OS_FsText(doc)});
    ASSERT_EQ(launched.status, 0) << launched.err;
    const std::vector<std::string> args = starts.Arguments();
    ASSERT_EQ(args.size(), 2u);
#ifdef _WIN32
    // The short form of a name where the file system has one: the same file.
    std::error_code ec;
    EXPECT_TRUE(fs::equivalent(OS_FsPath(args[0]), host / "Photoshp.exe", ec)) << args[0];
    EXPECT_TRUE(fs::equivalent(OS_FsPath(args[1]), doc, ec)) << args[1];
#else
    EXPECT_EQ(args[1], OS_FromNativePath(OS_FsText(doc).c_str()));
#endif

    // A demo host made in such a folder.
    const fs::path demo = host.parent_path() / fs::path(u8"D\u00e9mo");
    Result made = RunVhx({"demo", OS_FsText(demo), "--host-kind", "premiere5"});
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_TRUE(fs::exists(demo / "Premiere.exe"));
    EXPECT_EQ(RunVhx({"--host", OS_FsText(demo), "status"}).status, 0);
}

// An export writes the file its name gives and says which; the program's
// own files beside the host it refuses however they are spelled: in other
// letter case or with a trailing dot, and by their short names (Windows,
// where "dir /x" shows CONF~ULF.VAN for config.VantroHX).
TEST_F(CliTest, ExportRefusesTheProgramsOwnFilesAndNamesTheFileItWrote) {
    MakeDemo("photoshop");
    ASSERT_EQ(Vhx({"save"}).status, 0);
    const std::string master = Slurp(HostPath() / "config.VantroHX");
    std::vector<std::string> refused{(HostPath() / "CONFIG.VANTROHX.").string()};
    for (const char* own : {"config.VantroHX", "config.VantroHX.lock"}) {
        char shortPath[OS_MAX_PATH + 1];
        const std::string win = OS_FromNativePath((HostPath() / own).string().c_str());
        if (OS_GetShortPathName(win.c_str(), shortPath, sizeof shortPath) != 0 &&
            win != shortPath) {
            refused.push_back(OS_ToNativePath(shortPath));
        }
    }
#ifdef _WIN32
    ASSERT_EQ(refused.size(), 3u) << "Wine gives every long name a short one, as Windows does";
    refused.push_back((HostPath() / "config.VantroHX::$DATA").string());
#endif
    for (const std::string& path : refused) {
        SCOPED_TRACE(path);
        Result r = Vhx({"export", path});
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find("is a file of Vantro HX's own beside the host"), std::string::npos)
            << r.err;
        EXPECT_EQ(Slurp(HostPath() / "config.VantroHX"), master);
    }
    EXPECT_EQ(Vhx({"sets"}).status, 0);

    const fs::path pet = m_Dir.Native() / "x.pet.";
    Result r = Vhx({"export", pet.string()});
    ASSERT_EQ(r.status, 0) << r.err;
#ifdef _WIN32
    // Windows drops the trailing dot: the file is x.pet, and so it is named.
    const fs::path written = m_Dir.Native() / "x.pet";
#else
    const fs::path written = pet;
#endif
    EXPECT_EQ(r.out, "Exported to " + written.string() + "\n");
    EXPECT_NE(Slurp(written).find("PLUGINSET:"), std::string::npos);
}

#ifndef _WIN32
// POSIX only: names Windows cannot hold.
// A path the Windows form cannot express is refused with a message, before
// anything is switched or started: as --host, and as a file for the host.
TEST_F(CliTest, PathsWindowsCannotHoldAreRefused) {
    MakeDemo("photoshop");
    fs::path wine = m_Dir.Native() / "fake wine";
    {
        std::ofstream script(wine);
        script << "#!/bin/sh\ntouch '" << (m_Dir.Native() / "started").string() << "'\n";
    }
    fs::permissions(wine, fs::perms::owner_all);
    const auto before = Snapshot(HostPath());
    for (const char* name : {"a\\b.psd", "say \"x\".psd", "Blur: Soft.psd", "tab\there.psd"}) {
        SCOPED_TRACE(name);
        const fs::path doc = m_Dir.Native() / name;
        std::ofstream(doc) << "x";
        Result r =
            RunVhx({"--host", Host(), "launch", "Full", doc.string()}, "WINE=" + wine.string());
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("the path holds a name that Windows cannot hold"), std::string::npos)
            << r.err;
        EXPECT_EQ(Snapshot(HostPath()), before);
        EXPECT_FALSE(fs::exists(m_Dir.Native() / "started"));
    }

    // Set files: x\y.pet is not x/y.pet.
    fs::create_directories(m_Dir.Native() / "x");
    for (const char* command : {"export", "import"}) {
        SCOPED_TRACE(command);
        Result r = Vhx({command, (m_Dir.Native() / "x\\y.pet").string()});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("the path holds a name that Windows cannot hold"), std::string::npos)
            << r.err;
        EXPECT_FALSE(fs::exists(m_Dir.Native() / "x" / "y.pet"));
    }

    // The host folder itself: W/x\y is not W/x/y.
    fs::create_directories(m_Dir.Native() / "W" / "x" / "y");
    fs::create_directories(m_Dir.Native() / "W" / "x\\y");
    for (const fs::path& host : {m_Dir.Native() / "W" / "x\\y", m_Dir.Native() / "W" / "a:b"}) {
        SCOPED_TRACE(host.string());
        fs::create_directories(host);
        Result r = RunVhx({"--host", host.string(), "status"});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("the path holds a name that Windows cannot hold"), std::string::npos)
            << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
}
#endif

// A host that cannot start: its process ends without the host ever
// showing. The plug-ins were switched; "Started" is not said.
TEST_F(CliTest, LaunchSaysWhenTheHostDidNotStart) {
    MakeDemo("premiere42");
    FakeProcessTable table;
    const HostStartRecorder starts(m_Dir, HostPath() / "Premiere.exe");
    Result r = RunVhx({"--host", Host(), "launch", "Lean"});
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_EQ(r.out.find("Started"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Switched to \"Lean\""), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("the plug-ins were switched, but Adobe Premiere did not start"),
              std::string::npos)
        << r.err;
    EXPECT_GT(Vhx({"status", "--json"}).Json()["disabled"].get<int>(), 0);
}

TEST_F(CliTest, SaveExportImportRoundTrip) {
    MakeDemo("premiere42");
    Result save = Vhx({"save"});
    ASSERT_EQ(save.status, 0) << save.err;
    ASSERT_TRUE(fs::exists(HostPath() / "config.VantroHX"));
    json sets = Vhx({"sets", "--json"}).Json()["sets"];
    json bases = Vhx({"sets", "--base", "--json"}).Json()["sets"];

    fs::path all = m_Dir.Native() / "all.pet";
    ASSERT_EQ(Vhx({"export", all.string(), "--master-list"}).status, 0);
    std::string text = Slurp(all);
    EXPECT_NE(text.find("PLUGINSET:\"Installed Plug-Ins\"\r\n_ICON:\"#128\"\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("BASEPLUGINSET:\"Full Base\""), std::string::npos);

    fs::path one = m_Dir.Native() / "lean.pet";
    ASSERT_EQ(Vhx({"export", one.string(), "Lean"}).status, 0);
    std::string lean = Slurp(one);
    EXPECT_LT(lean.find("BASEPLUGINSET:\"Fat Filters\""), lean.find("PLUGINSET:\"Lean\""));
    fs::path alone = m_Dir.Native() / "lean-alone.pet";
    ASSERT_EQ(Vhx({"export", alone.string(), "Lean", "--no-base-sets"}).status, 0);
    EXPECT_EQ(Slurp(alone).find("BASEPLUGINSET"), std::string::npos);

    // Import into the same host: regular sets go to the sets, base sets to
    // the base sets, and the master file is written.
    Result imp = Vhx({"import", one.string()});
    ASSERT_EQ(imp.status, 0) << imp.err;
    EXPECT_EQ(Vhx({"sets", "--json"}).Json()["sets"].size(), sets.size() + 1);
    EXPECT_GT(Vhx({"sets", "--base", "--json"}).Json()["sets"].size(), bases.size());

    Result missing = Vhx({"import", (m_Dir.Native() / "nope.pet").string()});
    EXPECT_EQ(missing.status, 3);
    Result unwritable = Vhx({"export", (m_Dir.Native() / "no/such/folder/x.pet").string()});
    EXPECT_EQ(unwritable.status, 3);
}

// ---- One writer per host -------------------------------------------------------

// The names in the host folder that are not plug-in files or folders.
std::set<std::string> HostFiles(const fs::path& host) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(host)) {
        if (!e.is_directory()) {
            names.insert(e.path().filename().string());
        }
    }
    return names;
}

std::set<std::string> SetNames(const json& sets) {
    std::set<std::string> names;
    for (const json& set : sets) {
        names.insert(set["name"].get<std::string>());
    }
    return names;
}

TEST_F(CliTest, WritersWaitForTheHolderAndGiveUpWithTwoReadersDoNotWait) {
    // A host kind that no other test starts a stand-in process for.
    MakeDemo("aftereffects");
    const std::string set = Vhx({"sets", "--json"}).Json()["sets"][0]["name"].get<std::string>();
    const auto before = Snapshot(HostPath());
    fs::path pet = m_Dir.Native() / "one.pet";
    std::ofstream(pet, std::ios::binary) << "PLUGINSET:\"One\"\r\n";
    OS_LOCK held;
    const std::string lockPath =
        OS_FromNativePath((HostPath() / "config.VantroHX.lock").string().c_str());
    ASSERT_EQ(OS_TakeLock(lockPath.c_str(), 0, &held), OS_LOCK_TAKEN);

    const auto start = std::chrono::steady_clock::now();
    const std::vector<std::vector<std::string>> writers = {
        {"import", pet.string()}, {"save"},      {"switch", set},
        {"launch", set},          {"uninstall"}, {"recover", "--finish"},
        {"recover", "--undo"},    {"tidy"}};
    std::vector<std::unique_ptr<VhxChild>> running;
    for (const auto& args : writers) {
        std::vector<std::string> command{Program(), "--host", Host()};
        command.insert(command.end(), args.begin(), args.end());
        running.push_back(std::make_unique<VhxChild>(command, "WINE=/bin/true"));
    }
    // Reading, and a dry run, need no turn.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"status"}, {"plugins"}, {"switch", set, "--dry-run"}, {"recover"}}) {
        Result r = Vhx(args);
        EXPECT_EQ(r.status, 0) << args[0] << ": " << r.err;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3)) << args[0];
    }
    for (std::size_t i = 0; i < running.size(); ++i) {
        Result r = running[i]->Wait();
        SCOPED_TRACE(writers[i][0]);
        EXPECT_EQ(r.status, 2) << r.out << r.err;
        EXPECT_NE(r.err.find("Another Vantro HX is changing the plug-ins or sets of this host"),
                  std::string::npos)
            << r.err;
        // Nothing to do by hand: the lock ends with its holder.
        EXPECT_EQ(r.err.find("lock"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("delet"), std::string::npos) << r.err;
    }
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    EXPECT_EQ(Snapshot(HostPath()), before);
    EXPECT_FALSE(fs::exists(HostPath() / "config.VantroHX"));

    OS_ReleaseLock(&held);
    EXPECT_EQ(Vhx({"import", pet.string()}).status, 0);
    EXPECT_EQ(SetNames(Vhx({"sets", "--json"}).Json()["sets"]).count("One"), 1u);
}

TEST_F(CliTest, FortyRoundsOfFourSimultaneousImportsAndASaveLoseNothing) {
    MakeDemo("photoshop");
    ASSERT_EQ(Vhx({"save"}).status, 0);
    const std::set<std::string> hostFiles = HostFiles(HostPath());
    std::set<std::string> expected = SetNames(Vhx({"sets", "--json"}).Json()["sets"]);
    int imported = 0;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<std::string> names;
        std::vector<std::unique_ptr<VhxChild>> running;
        for (int i = 0; i < 4; ++i) {
            names.push_back("Round " + std::to_string(round) + " import " + std::to_string(i));
            fs::path pet =
                m_Dir.Native() / ("r" + std::to_string(round) + "-" + std::to_string(i) + ".pet");
            std::ofstream(pet, std::ios::binary)
                << "PLUGINSET:\"" << names.back() << "\"\r\n_PLUGIN:\"Filters\\Twirl.8bf\"\r\n";
            running.push_back(std::make_unique<VhxChild>(
                std::vector<std::string>{Program(), "--host", Host(), "import", pet.string()}, ""));
        }
        running.push_back(std::make_unique<VhxChild>(
            std::vector<std::string>{Program(), "--host", Host(), "save"}, ""));
        for (int i = 0; i < 5; ++i) {
            Result r = running[i]->Wait();
            // A writer that waited too long gives up with 2; any other
            // result is a fault.
            ASSERT_TRUE(r.status == 0 || r.status == 2) << r.status << ": " << r.err;
            if (i < 4 && r.status == 0) {
                expected.insert(names[i]);
                ++imported;
            }
        }
        // The file reads whole: no message, every import that succeeded is in it.
        Result sets = Vhx({"sets", "--json"});
        ASSERT_EQ(sets.status, 0);
        ASSERT_EQ(sets.err, "") << "the master file is torn";
        ASSERT_EQ(SetNames(sets.Json()["sets"]), expected);
        ASSERT_EQ(HostFiles(HostPath()), hostFiles) << "a temporary file is left";
    }
    EXPECT_GT(imported, 80);
}

#ifndef _WIN32
// POSIX only: symbolic links.
TEST_F(CliTest, SaveFollowsNothingPlantedBesideTheMasterFileAndLeavesNoTemporary) {
    MakeDemo("photoshop");
    ASSERT_EQ(Vhx({"save"}).status, 0);
    const std::set<std::string> hostFiles = HostFiles(HostPath());
    // A link under the temporary name, out of the host, and what killed
    // saves of this and earlier versions left.
    fs::create_symlink(m_Dir.Native() / "outside", HostPath() / "config.VantroHX.vhxtmp");
    for (const char* stale : {"config.VantroHX.vhxtmp1", "config.VantroHX.vhxtmp999",
                              "config.VantroHX.vhxtmp-0123456789ab"}) {
        std::ofstream(HostPath() / stale) << "half a file";
    }
    Result save = Vhx({"save"});
    ASSERT_EQ(save.status, 0) << save.err;
    EXPECT_FALSE(fs::exists(m_Dir.Native() / "outside"));
    EXPECT_FALSE(fs::is_symlink(HostPath() / "config.VantroHX"));
    EXPECT_EQ(HostFiles(HostPath()), hostFiles);
    Result status = Vhx({"status"});
    EXPECT_EQ(status.status, 0);
    EXPECT_EQ(status.err, "");
}
#endif

TEST_F(CliTest, DemoMakesOnlyANewOrEmptyFolder) {
    struct Case {
        const char* what;
        const char* file; // put into the folder first (nullptr: an empty folder)
        int status;
    } cases[] = {
        {"empty folder", nullptr, 0},
        {"a host in other letter case", "PHOTOSHP.EXE", 1},
        {"any file", "notes.txt", 1},
        {"a plug-ins folder", "plug-ins/x.8bf", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(HostPath());
        fs::create_directories(HostPath());
        if (c.file != nullptr) {
            fs::create_directories((HostPath() / c.file).parent_path());
            std::ofstream(HostPath() / c.file) << "the user's";
        }
        const auto before = Snapshot(HostPath());
        const std::set<std::string> files = HostFiles(HostPath());
        Result r = RunVhx({"demo", Host()});
        EXPECT_EQ(r.status, c.status) << r.err;
        if (c.status != 0) {
            EXPECT_NE(r.err.find("is not empty"), std::string::npos) << r.err;
            EXPECT_EQ(HostFiles(HostPath()), files);
            EXPECT_EQ(Snapshot(HostPath()), before);
            EXPECT_EQ(Slurp(HostPath() / c.file), "the user's");
        }
    }
}

#ifndef _WIN32
// POSIX only: symbolic links.
TEST_F(CliTest, ABadHostFolderIsAMessageAndExitOne) {
    fs::create_symlink("loop", m_Dir.Native() / "loop");
    std::ofstream(m_Dir.Native() / "file") << "x";
    const std::string longPath =
        m_Dir.Native().string() + "/" + std::string(300, 'a') + "/" + std::string(5000, 'b');
    const std::string cases[] = {
        (m_Dir.Native() / "loop").string(), (m_Dir.Native() / "loop/below").string(), longPath,
        (m_Dir.Native() / "file").string(), (m_Dir.Native() / "missing").string()};
    for (const std::string& host : cases) {
        SCOPED_TRACE(host.substr(0, 120));
        for (const char* command : {"status", "save"}) {
            Result r = RunVhx({"--host", host, command});
            EXPECT_EQ(r.status, 1) << command << ": " << r.err;
            EXPECT_EQ(r.err.rfind("vantrohx: ", 0), 0u) << r.err;
            EXPECT_EQ(r.err.find("terminate"), std::string::npos) << r.err;
        }
    }
}
#endif

TEST_F(CliTest, TablesShowControlCharactersEscaped) {
    MakeDemo("photoshop");
    PlugInOptions odd;
    odd.kind = "8BFM";
    odd.name = "Two\nLines\tand\x1b[2J";
    odd.catg = "Odd";
    std::ofstream(HostPath() / "Plug-ins/odd.8bf", std::ios::binary)
        << HostFixture::PlugInBytes(odd);
    fs::path pet = m_Dir.Native() / "odd.pet";
    std::ofstream(pet, std::ios::binary) << "PLUGINSET:\"Tab\there\x1b]0;title\x07\"\r\n";
    ASSERT_EQ(Vhx({"import", pet.string()}).status, 0);

    const int records = Vhx({"status", "--json"}).Json()["records"].get<int>();
    Result plugins = Vhx({"plugins"});
    ASSERT_EQ(plugins.status, 0);
    EXPECT_EQ(std::count(plugins.out.begin(), plugins.out.end(), '\n'), records + 1);
    EXPECT_NE(plugins.out.find("Two\\nLines\\tand\\x1b[2J"), std::string::npos) << plugins.out;
    Result sets = Vhx({"sets"});
    EXPECT_NE(sets.out.find("Tab\\there\\x1b]0;title\\x07"), std::string::npos) << sets.out;
    Result show = Vhx({"show", "Menu>>Odd", "--base"});
    for (const Result* r : {&plugins, &sets, &show}) {
        EXPECT_EQ(r->out.find('\x1b'), std::string::npos);
        EXPECT_EQ(r->out.find('\x07'), std::string::npos);
    }
    // JSON keeps the texts as they are.
    EXPECT_EQ(SetNames(Vhx({"sets", "--json"}).Json()["sets"]).count("Tab\there\x1b]0;title\x07"),
              1u);
}

TEST_F(CliTest, AHugeMasterFileIsNotReadNorRewritten) {
    MakeDemo("photoshop");
    ASSERT_EQ(Vhx({"save"}).status, 0);
    const fs::path config = HostPath() / "config.VantroHX";
    fs::resize_file(config, 3ull << 30); // sparse: 3 GiB that take no room
    const auto start = std::chrono::steady_clock::now();
    Result status = Vhx({"status"});
    EXPECT_EQ(status.status, 0);
    EXPECT_NE(status.err.find("Unexpected file format."), std::string::npos) << status.err;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    Result save = Vhx({"save"});
    EXPECT_EQ(save.status, 3);
    EXPECT_EQ(fs::file_size(config), 3ull << 30);
}

TEST_F(CliTest, UninstallPutsEveryPlugInBackAndRemovesTheConfiguration) {
    MakeDemo("photoshop");
    // Two plug-ins of one file name in different sub-folders: both come back.
    fs::copy_file(HostPath() / "Plug-ins/Filters/Twirl.8bf", HostPath() / "Plug-ins/Twirl.8bf");
    const auto before = Snapshot(HostPath());
    ASSERT_EQ(Vhx({"save"}).status, 0);
    // A set that disables everything, switched to.
    fs::path none = m_Dir.Native() / "none.pet";
    std::ofstream(none, std::ios::binary) << "PLUGINSET:\"Nothing\"\r\n";
    ASSERT_EQ(Vhx({"import", none.string()}).status, 0);
    ASSERT_EQ(Vhx({"switch", "Nothing"}).status, 0);
    ASSERT_EQ(Vhx({"status", "--json"}).Json()["enabled"], 0);

    Result un = Vhx({"uninstall"});
    ASSERT_EQ(un.status, 0) << un.err;
    EXPECT_EQ(Snapshot(HostPath()), before);
    EXPECT_FALSE(fs::exists(HostPath() / "config.VantroHX"));
    EXPECT_FALSE(fs::exists(HostPath() / "config.VantroHX.lock"));
    // The sub-folders that disabling made stay behind, empty, so the disabled
    // folder itself cannot be removed; no file is left in it.
    EXPECT_TRUE(Snapshot(HostPath()).size() == before.size());
}

TEST_F(CliTest, UninstallRemovesAnEmptyDisabledFolder) {
    MakeDemo("premiere42");
    ASSERT_EQ(VhxSwitch("Lean"), 0);
    ASSERT_TRUE(fs::exists(HostPath() / "Plug-ins (disabled)"));
    Result un = Vhx({"uninstall"});
    ASSERT_EQ(un.status, 0) << un.err;
    EXPECT_FALSE(fs::exists(HostPath() / "Plug-ins (disabled)"));
    EXPECT_EQ(Vhx({"status", "--json"}).Json()["disabled"], 0);
}

TEST_F(CliTest, UninstallWithoutMasterFileAndWithEmptySubFolders) {
    MakeDemo("photoshop");
    fs::create_directories(HostPath() / "Plug-ins (disabled)/empty/deeper");
    Result un = Vhx({"uninstall"});
    EXPECT_EQ(un.status, 0) << un.err;
    EXPECT_NE(un.out.find("no config.VantroHX to delete"), std::string::npos) << un.out;
    // Only empty folders are left: they go, and the folder with them.
    EXPECT_NE(un.out.find("disabled folder removed"), std::string::npos) << un.out;
    EXPECT_FALSE(fs::exists(HostPath() / "Plug-ins (disabled)"));
}

// Without a master file there are no sets to keep: the message says only
// what to do.
TEST_F(CliTest, UninstallSaysWhatHappened) {
    MakeDemo("premiere42");
    ASSERT_EQ(VhxSwitch("Lean"), 0);
    // Where a disabled plug-in would come back stands a folder of its name.
    std::string blocked;
    for (const auto& e : fs::directory_iterator(HostPath() / "Plug-ins (disabled)")) {
        if (e.is_regular_file()) {
            blocked = e.path().filename().string();
            break;
        }
    }
    ASSERT_FALSE(blocked.empty());
    fs::create_directories(HostPath() / "Plug-ins" / blocked);
    Result un = Vhx({"uninstall"});
    EXPECT_EQ(un.status, 3);
    EXPECT_EQ(un.out.find("kept, with your sets"), std::string::npos) << un.out;
    EXPECT_NE(un.out.find("Run uninstall again once those files can be moved"), std::string::npos)
        << un.out;

    EXPECT_NE(un.out.find("disabled folder kept: 1 file is still in it\n"), std::string::npos)
        << un.out;

    ASSERT_EQ(Vhx({"save"}).status, 0);
    un = Vhx({"uninstall"});
    EXPECT_EQ(un.status, 3);
    EXPECT_NE(un.out.find("config.VantroHX kept, with your sets"), std::string::npos) << un.out;
    EXPECT_TRUE(fs::exists(HostPath() / "config.VantroHX"));
}

#ifndef _WIN32
// POSIX only: names Windows cannot hold.
// Names a Windows name cannot hold are not taken up and are counted; a
// record of one (from a master file written before) is no move of any
// switch; the uninstall reports such a file left in the disabled folder,
// and ends once the user has moved it back.
TEST_F(CliTest, NamesWindowsCannotHold) {
    MakeDemo("photoshop");
    const fs::path plugIns = HostPath() / "Plug-ins";
    fs::copy_file(plugIns / "Filters/Twirl.8bf", plugIns / "Blur: Soft.8bf");
    fs::create_directories(plugIns / "..\\..\\outside");
    fs::copy_file(plugIns / "Filters/Twirl.8bf", plugIns / "..\\..\\outside" / "far.8bf");

    Result status = Vhx({"status", "--json"});
    ASSERT_EQ(status.status, 0) << status.err;
    EXPECT_EQ(status.Json()["namesWindowsCannotHold"], 2);
    EXPECT_NE(Vhx({"status"}).out.find("Names Windows cannot hold: 2"), std::string::npos);
    const std::string plugins = Vhx({"plugins", "--json"}).out;
    EXPECT_EQ(plugins.find("Soft"), std::string::npos) << plugins;
    EXPECT_EQ(plugins.find("far.8bf"), std::string::npos) << plugins;

    // A record of that name in the master file, its file disabled.
    {
        CHostApp host(OS_FromNativePath((HostPath().string() + "/").c_str()).c_str());
        CVantroDoc doc(&host);
        ASSERT_TRUE(doc.LoadMaster());
        doc.AddFirstStartDefaults();
        auto* pRecord = new CPlugInAP(
            (host.AppRoot + std::string("Plug-ins\\Blur: Soft.8bf")).c_str(), "Blur: Soft.8bf");
        pRecord->m_Category = "Photoshop Filters";
        doc.m_MasterList.SetAt("Blur: Soft.8bf", pRecord);
        CMessageBoxCapture messages;
        ASSERT_TRUE(doc.SaveMaster());
        ASSERT_TRUE(messages.Texts().empty());
    }
    fs::create_directories(HostPath() / "Plug-ins (disabled)");
    fs::rename(plugIns / "Blur: Soft.8bf", HostPath() / "Plug-ins (disabled)/Blur: Soft.8bf");
    // No switch looks at that record, nor waits for it: the name is passed
    // over and counted, as every such name.
    Result dry = Vhx({"switch", "Full", "--dry-run"});
    EXPECT_EQ(dry.status, 0) << dry.out << dry.err;
    EXPECT_EQ(dry.out.find("Blur"), std::string::npos) << dry.out;
    Result sw = Vhx({"switch", "Full", "--json"});
    EXPECT_EQ(sw.status, 0) << sw.out << sw.err;
    EXPECT_TRUE(sw.Json()["moves"].empty()) << sw.out;
    EXPECT_TRUE(fs::exists(HostPath() / "Plug-ins (disabled)/Blur: Soft.8bf"));

    // An uninstall interrupted after planning its moves (that record is no
    // move it can plan): finishing it keeps the master file, as the
    // uninstall does, while that plug-in is still disabled.
    fs::create_directories(HostPath() / "Plug-ins (disabled)/Filters");
    fs::rename(plugIns / "Filters/Twirl.8bf", HostPath() / "Plug-ins (disabled)/Filters/Twirl.8bf");
    json folders = Vhx({"status", "--json"}).Json();
    JOURNAL_PLAN plan;
    plan.uninstall = true;
    plan.enabledFolder = OS_FromNativePath(folders["pluginsFolder"].get<std::string>().c_str());
    plan.disabledFolder = OS_FromNativePath(folders["disabledFolder"].get<std::string>().c_str());
    plan.moves = {{"Filters\\Twirl.8bf", true}};
    std::ofstream(HostPath() / kJournalFileName, std::ios::binary) << JOURNAL_Format(plan);
    Result finish = Vhx({"recover", "--finish"});
    EXPECT_EQ(finish.status, 3) << finish.out << finish.err;
    EXPECT_NE(finish.out.find("config.VantroHX kept, with your sets"), std::string::npos)
        << finish.out;
    EXPECT_TRUE(fs::exists(HostPath() / "config.VantroHX"));
    EXPECT_TRUE(fs::exists(plugIns / "Filters/Twirl.8bf"));
    EXPECT_NE(finish.out.find("Still in the disabled folder, and never brought back by vantrohx"),
              std::string::npos)
        << finish.out;
    EXPECT_NE(finish.out.find("Blur: Soft.8bf (a name that Windows cannot hold)"),
              std::string::npos)
        << finish.out;
    EXPECT_TRUE(fs::exists(HostPath() / "Plug-ins (disabled)/Blur: Soft.8bf"));
    EXPECT_FALSE(fs::exists(HostPath() / kJournalFileName));

    // The user moves it back by hand: the uninstall then ends, whatever
    // that record says.
    Result kept = Vhx({"uninstall"});
    EXPECT_EQ(kept.status, 3) << kept.out;
    EXPECT_TRUE(fs::exists(HostPath() / "config.VantroHX"));
    fs::rename(HostPath() / "Plug-ins (disabled)/Blur: Soft.8bf", plugIns / "Blur: Soft.8bf");
    Result un = Vhx({"uninstall"});
    EXPECT_EQ(un.status, 0) << un.out << un.err;
    EXPECT_FALSE(fs::exists(HostPath() / "config.VantroHX"));
    EXPECT_TRUE(fs::exists(plugIns / "Blur: Soft.8bf"));
}
#endif

// Texts of real plug-ins and of Windows users' set files (Windows-1252) are
// shown as text; nothing that prints a text can end the program.
TEST_F(CliTest, Windows1252TextsInJsonAndTables) {
    const fs::path corpus = SourceDir() / ".." / "shared" / "corpus" / "plugins";
    if (!fs::is_directory(corpus)) {
        GTEST_SKIP() << "no plug-in corpus at " << corpus;
    }
    MakeDemo("photoshop");
    fs::copy_file(corpus / "IntelTextureWorks/IntelTextureWorks-Win32.8bi",
                  HostPath() / "Plug-ins/IntelTextureWorks-Win32.8bi");
    fs::path pet = m_Dir.Native() / "windows.pet";
    std::ofstream(pet, std::ios::binary)
        << "PLUGINSET:\"Caf\xE9\"\r\n_CATEGORY:+\"Photoshop Format\"\r\n";
    ASSERT_EQ(Vhx({"import", pet.string()}).status, 0);

    Result plugins = Vhx({"plugins", "--json"});
    ASSERT_EQ(plugins.status, 0) << plugins.err;
    bool found = false;
    const json records = plugins.Json()["plugins"];
    for (const json& rec : records) {
        if (rec["relativePath"] == "IntelTextureWorks-Win32.8bi") {
            found = true;
            EXPECT_EQ(rec["piplName"], "Intel\xC2\xAE Texture Works");
        }
    }
    EXPECT_TRUE(found) << plugins.out;
    EXPECT_NE(Vhx({"plugins"}).out.find("Intel\xC2\xAE Texture Works"), std::string::npos);

    Result bases = Vhx({"sets", "--base", "--json"});
    ASSERT_EQ(bases.status, 0) << bases.err;
    std::string menu;
    const json baseSets = bases.Json()["sets"];
    for (const json& set : baseSets) {
        if (set["name"].get<std::string>().find("Intel") != std::string::npos) {
            menu = set["name"];
        }
    }
    EXPECT_EQ(menu, "Menu>>..Intel\xC2\xAE T");
    Result show = Vhx({"show", menu, "--base", "--json"});
    ASSERT_EQ(show.status, 0) << show.err;
    EXPECT_EQ(show.Json()["enabled"].size(), 1u);

    Result sw = Vhx({"switch", "Caf\xC3\xA9", "--json"});
    ASSERT_EQ(sw.status, 0) << sw.err;
    EXPECT_EQ(sw.Json()["set"], "Caf\xC3\xA9");
    EXPECT_EQ(Vhx({"show", "Caf\xC3\xA9"}).status, 0);
}

TEST_F(CliTest, DamagedMasterFileIsNeverOverwritten) {
    MakeDemo("photoshop");
    ASSERT_EQ(Vhx({"save"}).status, 0);
    fs::path config = HostPath() / "config.VantroHX";
    std::string bytes = Slurp(config);
    bytes.resize(bytes.size() / 2);
    std::ofstream(config, std::ios::binary | std::ios::trunc) << bytes;

    Result status = Vhx({"status"});
    EXPECT_EQ(status.status, 0);
    EXPECT_NE(status.err.find("CVantroDoc::Serialize - Error"), std::string::npos) << status.err;
    Result save = Vhx({"save"});
    EXPECT_EQ(save.status, 3);
    EXPECT_NE(save.err.find("config.VantroHX was not saved: it could not be read completely"),
              std::string::npos)
        << save.err;
    EXPECT_EQ(Slurp(config), bytes);

    // The uninstall still brings back every plug-in it knows of, and keeps
    // the file.
    fs::create_directories(HostPath() / "Plug-ins (disabled)/Filters");
    fs::rename(HostPath() / "Plug-ins/Filters/Twirl.8bf",
               HostPath() / "Plug-ins (disabled)/Filters/Twirl.8bf");
    Result un = Vhx({"uninstall"});
    EXPECT_EQ(un.status, 3);
    EXPECT_NE(un.err.find("config.VantroHX was kept: it could not be read completely"),
              std::string::npos)
        << un.err;
    EXPECT_TRUE(fs::exists(HostPath() / "Plug-ins/Filters/Twirl.8bf"));
    EXPECT_EQ(Slurp(config), bytes);
}

#ifndef _WIN32
// POSIX only: a pseudo-terminal through script(1).
TEST_F(CliTest, LongSwitchShowsProgressOnATerminalOnly) {
    if (!fs::exists("/usr/bin/script")) {
        GTEST_SKIP() << "script (util-linux) is not installed: no pseudo-terminal to test with";
    }
    MakeDemo("premiere5");
    // More plug-ins than the progress line waits for.
    for (int i = 0; i < 150; ++i) {
        fs::copy_file(HostPath() / "Plug-ins/FX-BARND.prm",
                      HostPath() / ("Plug-ins/FX-EXTRA" + std::to_string(i) + ".prm"));
    }
    Result plain = Vhx({"switch", "Lean"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.err.find("switching:"), std::string::npos) << "progress on a file";

    // Under a pseudo-terminal standard error is a terminal.
    std::string command = "'" + Program() + "' --host '" + Host() + "' switch Full";
    Result tty = RunCommand({"/usr/bin/script", "-qec", command, "/dev/null"});
    ASSERT_EQ(tty.status, 0) << tty.out << tty.err;
    EXPECT_NE(tty.out.find("switching: "), std::string::npos) << tty.out.substr(0, 500);
    EXPECT_NE(tty.out.find("Switched to \"Full\""), std::string::npos);
}
#endif

#ifndef _WIN32
// POSIX only: a FIFO.
TEST_F(CliTest, HostileEntriesInThePlugInsFolderNeitherHangNorStopTheScan) {
    MakeDemo("photoshop");
    ASSERT_EQ(mkfifo((HostPath() / "Plug-ins/fifo.8bf").c_str(), 0600), 0);
    fs::create_directories(HostPath() / "Plug-ins/folder.8bf");
    std::ofstream(HostPath() / "Plug-ins/tiny.8bf") << "MZ";
    Result r = Vhx({"status", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_GT(r.Json()["records"].get<int>(), 10);
    EXPECT_EQ(Vhx({"switch", "Full"}).status, 0);
}

TEST_F(CliTest, AFifoAsTheLockEndsEveryWriterWithItsMessage) {
    MakeDemo("photoshop");
    ASSERT_EQ(mkfifo((HostPath() / "config.VantroHX.lock").c_str(), 0600), 0);
    const auto before = Snapshot(HostPath());
    const bool hadConfig = fs::exists(HostPath() / "config.VantroHX");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"save"}, {"switch", "Full"}, {"uninstall"}}) {
        SCOPED_TRACE(args[0]);
        const auto start = std::chrono::steady_clock::now();
        Result r = Vhx(args);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(r.status, 3) << r.err;
        EXPECT_NE(r.err.find("cannot be changed: config.VantroHX.lock is not a plain file"),
                  std::string::npos)
            << r.err;
    }
    EXPECT_EQ(Snapshot(HostPath()), before);
    EXPECT_EQ(fs::exists(HostPath() / "config.VantroHX"), hadConfig);
}
#endif

TEST_F(CliTest, DebugOutputOnlyWhenAskedFor) {
    MakeDemo("photoshop");
    Result quiet = Vhx({"show", "Full"});
    EXPECT_EQ(quiet.err, "");
    Result loud = RunVhx({"--host", Host(), "show", "Full"}, "VANTROHX_DEBUG=1");
    EXPECT_EQ(loud.status, 0);
    EXPECT_EQ(loud.out, quiet.out);
}

// A switch to "Lean" interrupted after its first move, as a killed
// vantrohx leaves it: the journal with the plan, one file moved.
class InterruptedSwitchTest : public CliTest {
protected:
    void SetUp() override {
        MakeDemo("premiere5");
        before = ByRelativePath(Snapshot(HostPath()));
        Result dry = Vhx({"switch", "Lean", "--dry-run", "--json"});
        ASSERT_EQ(dry.status, 0) << dry.err;
        json status = Vhx({"status", "--json"}).Json();
        JOURNAL_PLAN plan;
        plan.setName = "Lean";
        plan.enabledFolder = OS_FromNativePath(status["pluginsFolder"].get<std::string>().c_str());
        plan.disabledFolder =
            OS_FromNativePath(status["disabledFolder"].get<std::string>().c_str());
        const json planned = dry.Json()["moves"];
        for (const json& m : planned) {
            plan.moves.push_back({m["relativePath"].get<std::string>(), false});
            moves.push_back(m);
        }
        ASSERT_GE(moves.size(), 2u);
        const fs::path first = moves[0]["to"].get<std::string>();
        fs::create_directories(first.parent_path());
        fs::rename(moves[0]["from"].get<std::string>(), first);
        std::ofstream(HostPath() / kJournalFileName, std::ios::binary) << JOURNAL_Format(plan);
    }
    bool AllDisabled() const {
        for (const json& m : moves) {
            if (!fs::exists(m["to"].get<std::string>()) ||
                fs::exists(m["from"].get<std::string>())) {
                return false;
            }
        }
        return true;
    }
    std::map<std::string, std::string> before;
    std::vector<json> moves;
};

TEST_F(InterruptedSwitchTest, ReadOnlyCommandsSayItAndWritersRefuseUntilResolved) {
    for (const char* command : {"status", "plugins", "sets"}) {
        Result r = Vhx({command});
        EXPECT_EQ(r.status, 0) << command << ": " << r.err;
        EXPECT_NE(r.err.find("a switch to \"Lean\" was interrupted: 1 of"), std::string::npos)
            << command << ": " << r.err;
        // The commands to run next name the host as the user did.
        EXPECT_NE(r.err.find("Run `vantrohx --host " + Host() +
                             " recover --finish` to complete it, or `vantrohx --host " + Host() +
                             " recover --undo` to put every file back where it was"),
                  std::string::npos)
            << r.err;
    }
    json j = Vhx({"status", "--json"}).Json();
    ASSERT_TRUE(j["interruptedSwitch"].is_object()) << j.dump();
    EXPECT_EQ(j["interruptedSwitch"]["set"], "Lean");
    EXPECT_EQ(j["interruptedSwitch"]["done"], 1);
    EXPECT_EQ(j["interruptedSwitch"]["notDone"], moves.size() - 1);

    const auto interrupted = Snapshot(HostPath());
    const std::size_t sets = Vhx({"sets", "--json"}).Json()["sets"].size();
    fs::path pet = m_Dir.Native() / "x.pet";
    std::ofstream(pet) << "PLUGINSET:\"X\"\r\n_ICON:\"\"\r\n";
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"switch", "Full"},
                                               {"launch", "Full"},
                                               {"import", pet.string()},
                                               {"save"},
                                               {"uninstall"},
                                               {"tidy"}}) {
        Result r = Vhx(args);
        EXPECT_EQ(r.status, 3) << args[0];
        EXPECT_NE(r.err.find(args[0] + " refused"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("vantrohx --host " + Host() + " recover --finish"), std::string::npos)
            << r.err;
        EXPECT_EQ(Snapshot(HostPath()), interrupted) << args[0];
    }
    EXPECT_TRUE(fs::exists(HostPath() / kJournalFileName));
    EXPECT_EQ(Vhx({"sets", "--json"}).Json()["sets"].size(), sets) << "the import was refused";
}

TEST_F(InterruptedSwitchTest, FinishAndUndo) {
    Result show = Vhx({"recover"});
    EXPECT_EQ(show.status, 0);
    EXPECT_NE(show.out.find("1 of " + std::to_string(moves.size()) + " moves made"),
              std::string::npos)
        << show.out;
    EXPECT_TRUE(fs::exists(HostPath() / kJournalFileName));

    const auto interrupted = Snapshot(HostPath());
    const std::string journal = Slurp(HostPath() / kJournalFileName);
    Result finish = Vhx({"recover", "--finish"});
    EXPECT_EQ(finish.status, 0) << finish.err;
    EXPECT_NE(finish.out.find("Finished a switch to \"Lean\""), std::string::npos) << finish.out;
    EXPECT_TRUE(AllDisabled());
    EXPECT_FALSE(fs::exists(HostPath() / kJournalFileName));
    EXPECT_EQ(ByRelativePath(Snapshot(HostPath())), before);
    EXPECT_EQ(Vhx({"status"}).err, "");
    EXPECT_EQ(Vhx({"recover", "--finish"}).out, "Nothing to recover: no switch was interrupted\n");

    // The same interrupted switch, undone.
    for (const json& m : moves) {
        fs::rename(m["to"].get<std::string>(), m["from"].get<std::string>());
    }
    fs::rename(moves[0]["from"].get<std::string>(), moves[0]["to"].get<std::string>());
    std::ofstream(HostPath() / kJournalFileName, std::ios::binary) << journal;
    ASSERT_EQ(Snapshot(HostPath()), interrupted);
    Result undo = Vhx({"recover", "--undo"});
    EXPECT_EQ(undo.status, 0) << undo.err;
    for (const json& m : moves) {
        EXPECT_TRUE(fs::exists(m["from"].get<std::string>()));
        EXPECT_FALSE(fs::exists(m["to"].get<std::string>()));
    }
    EXPECT_FALSE(fs::exists(HostPath() / kJournalFileName));
    EXPECT_EQ(ByRelativePath(Snapshot(HostPath())), before);
    EXPECT_EQ(Vhx({"recover", "--finish", "--undo"}).status, 1);
}

#ifndef _WIN32 // symbolic links
TEST_F(InterruptedSwitchTest, TwoNamesOfOneFileAreNeverTakenForTwoCopies) {
    // A planned move whose other place holds a link to the file: the same
    // bytes at both places, and one file. Neither way removes either name.
    const fs::path notDoneFrom = moves[1]["from"].get<std::string>();
    const fs::path notDoneTo = moves[1]["to"].get<std::string>();
    const fs::path doneFrom = moves[0]["from"].get<std::string>();
    const fs::path doneTo = moves[0]["to"].get<std::string>();
    fs::create_directories(notDoneTo.parent_path());
    fs::create_symlink(notDoneFrom, notDoneTo);
    fs::create_symlink(doneTo, doneFrom);
    const std::string journal = Slurp(HostPath() / kJournalFileName);
    for (const char* how : {"--finish", "--undo"}) {
        SCOPED_TRACE(how);
        std::ofstream(HostPath() / kJournalFileName, std::ios::binary) << journal;
        const std::string file =
            std::string(how) == "--finish" ? moves[1]["relativePath"] : moves[0]["relativePath"];
        Result r = Vhx({"recover", how});
        EXPECT_EQ(r.status, 3) << r.out << r.err;
        EXPECT_EQ(r.out.find("second copies"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("two names of one file"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(file), std::string::npos) << r.out;
        EXPECT_FALSE(fs::exists(HostPath() / kJournalFileName));
        // The real files are whole, and the links still point at them.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(notDoneFrom)));
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(doneTo)));
        EXPECT_EQ(Slurp(notDoneTo), Slurp(notDoneFrom));
        EXPECT_EQ(Slurp(doneFrom), Slurp(doneTo));
    }
}
#endif

TEST_F(InterruptedSwitchTest, ADamagedJournalIsRefusedAndCanOnlyBeDiscarded) {
    std::string journal = Slurp(HostPath() / kJournalFileName);
    journal.resize(journal.size() - 5);
    std::ofstream(HostPath() / kJournalFileName, std::ios::binary) << journal;
    const auto interrupted = Snapshot(HostPath());
    Result status = Vhx({"status"});
    EXPECT_EQ(status.status, 0);
    EXPECT_NE(status.err.find("cannot be used: it is cut short"), std::string::npos) << status.err;
    EXPECT_NE(
        status.err.find("Run `vantrohx --host " + Host() + " recover --discard` to remove it"),
        std::string::npos)
        << status.err;
    for (const char* how : {"--finish", "--undo"}) {
        Result r = Vhx({"recover", how});
        EXPECT_EQ(r.status, 3) << how;
        EXPECT_EQ(Snapshot(HostPath()), interrupted);
    }
    EXPECT_EQ(Vhx({"switch", "Full"}).status, 3);
    Result discard = Vhx({"recover", "--discard"});
    EXPECT_EQ(discard.status, 0) << discard.err;
    EXPECT_FALSE(fs::exists(HostPath() / kJournalFileName));
    EXPECT_EQ(Snapshot(HostPath()), interrupted);
    EXPECT_EQ(Vhx({"switch", "Full"}).status, 0);
    EXPECT_EQ(ByRelativePath(Snapshot(HostPath())), before);
}

// Neither finishing nor undoing moves a file while the host runs; the
// refusal says which was refused.
TEST_F(InterruptedSwitchTest, RecoveryWaitsWhileTheHostRuns) {
    const auto interrupted = Snapshot(HostPath());
    FakeProcessTable table;
    table.Add({{"C:\\Program Files\\Adobe\\Premiere 5.1\\Premiere.exe"}});
    for (const char* how : {"finish", "undo"}) {
        Result r = Vhx({"recover", std::string("--") + how});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, std::string("vantrohx: recover --") + how +
                             " refused: Adobe Premiere is running; nothing was moved\n");
        EXPECT_EQ(Snapshot(HostPath()), interrupted);
    }
    EXPECT_TRUE(fs::exists(HostPath() / kJournalFileName));
}

TEST_F(CliTest, AnInterruptedUninstallIsFinishedAsTheUninstallWouldHave) {
    MakeDemo("premiere5");
    ASSERT_EQ(Vhx({"save"}).status, 0);
    ASSERT_EQ(VhxSwitch("Lean"), 0);
    json status = Vhx({"status", "--json"}).Json();
    JOURNAL_PLAN plan;
    plan.uninstall = true;
    plan.enabledFolder = OS_FromNativePath(status["pluginsFolder"].get<std::string>().c_str());
    plan.disabledFolder = OS_FromNativePath(status["disabledFolder"].get<std::string>().c_str());
    std::vector<std::pair<fs::path, fs::path>> back; // disabled -> enabled
    const json plugins = Vhx({"plugins", "--json"}).Json()["plugins"];
    for (const json& p : plugins) {
        if (p["location"] == "disabled") {
            const std::string rel = p["relativePath"].get<std::string>();
            plan.moves.push_back({rel, true});
            std::string slashed = rel;
            std::replace(slashed.begin(), slashed.end(), '\\', '/');
            back.emplace_back(HostPath() / "Plug-ins (disabled)" / slashed,
                              HostPath() / "Plug-ins" / slashed);
        }
    }
    ASSERT_GE(back.size(), 2u);
    fs::rename(back[0].first, back[0].second); // the first move was made
    std::ofstream(HostPath() / kJournalFileName, std::ios::binary) << JOURNAL_Format(plan);

    Result show = Vhx({"status"});
    EXPECT_NE(show.err.find("an uninstall was interrupted: 1 of"), std::string::npos) << show.err;
    Result r = Vhx({"recover", "--finish"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("config.VantroHX deleted"), std::string::npos) << r.out;
    for (const auto& [from, to] : back) {
        EXPECT_TRUE(fs::exists(to)) << to;
        EXPECT_FALSE(fs::exists(from)) << from;
    }
    EXPECT_FALSE(fs::exists(HostPath() / "config.VantroHX"));
    EXPECT_FALSE(fs::exists(HostPath() / "Plug-ins (disabled)"));
    EXPECT_FALSE(fs::exists(HostPath() / kJournalFileName));
}

TEST_F(CliTest, PlugInsInBothFoldersAreShownAndTidied) {
    MakeDemo("premiere5");
    json plugins = Vhx({"plugins", "--json"}).Json()["plugins"];
    ASSERT_GE(plugins.size(), 2u);
    const fs::path same = plugins[0]["fullPath"].get<std::string>();
    const fs::path other = plugins[1]["fullPath"].get<std::string>();
    const auto disabledCopy = [&](const fs::path& p) {
        std::string s = p.string();
        const std::string enabled = (HostPath() / "Plug-ins").string();
        return fs::path(enabled + " (disabled)" + s.substr(enabled.size()));
    };
    for (const fs::path& p : {same, other}) {
        fs::create_directories(disabledCopy(p).parent_path());
        fs::copy_file(p, disabledCopy(p));
    }
    std::ofstream(disabledCopy(other), std::ios::app) << "changed";

    json status = Vhx({"status", "--json"}).Json();
    EXPECT_EQ(status["both"], 2);
    ASSERT_EQ(status["inBothFolders"].size(), 2u);
    EXPECT_TRUE(status["inBothFolders"][0]["identical"].get<bool>());
    EXPECT_FALSE(status["inBothFolders"][1]["identical"].get<bool>());
    EXPECT_EQ(status["inBothFolders"][1]["disabled"]["size"].get<long long>(),
              status["inBothFolders"][1]["enabled"]["size"].get<long long>() + 7);
    Result text = Vhx({"status"});
    EXPECT_NE(text.out.find("In both folders:"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("; identical"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("; different"), std::string::npos) << text.out;
    json again = Vhx({"plugins", "--json"}).Json()["plugins"];
    EXPECT_TRUE(again[0]["both"]["identical"].get<bool>());
    EXPECT_FALSE(again[1]["both"]["identical"].get<bool>());
    EXPECT_FALSE(again[2].contains("both"));

    const auto files = Snapshot(HostPath());
    Result tidy = Vhx({"tidy"});
    EXPECT_EQ(tidy.status, 0) << tidy.err;
    EXPECT_NE(tidy.out.find("Tidied: 1 disabled copies removed"), std::string::npos) << tidy.out;
    EXPECT_NE(tidy.out.find("Left for you to settle"), std::string::npos) << tidy.out;
    EXPECT_FALSE(fs::exists(disabledCopy(same)));
    EXPECT_TRUE(fs::exists(same));
    EXPECT_TRUE(fs::exists(disabledCopy(other)));
    EXPECT_EQ(Snapshot(HostPath()).size(), files.size() - 1);
}

TEST_F(CliTest, SwitchToTheSetInEffectIgnoresOtherSidePathLengths) {
    MakeDemo("premiere5");
    // A plug-in whose path fits below the plug-ins folder but would not below
    // the disabled folder (260 characters in all).
    json status = Vhx({"status", "--json"}).Json();
    const std::string folder =
        OS_FromNativePath(status["pluginsFolder"].get<std::string>().c_str()) + "\\";
    const std::size_t room = 260 - folder.size() - 4;
    std::string rel;
    while (rel.size() + 61 < room) {
        rel += std::string(59, 'd') + "/";
    }
    rel += std::string(room - rel.size(), 'n') + ".8bf";
    const fs::path file = HostPath() / "Plug-ins" / rel;
    fs::create_directories(file.parent_path());
    fs::copy_file(Vhx({"plugins", "--json"}).Json()["plugins"][0]["fullPath"].get<std::string>(),
                  file);
    Result r = Vhx({"switch", "Full"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("(nothing to move)"), std::string::npos) << r.out;
    EXPECT_TRUE(fs::exists(file));
}

// ---- The hosts of today ----------------------------------------------------------

// Each layout of today (made by `demo`, 64-bit plug-ins), managed from the
// folder its executable lies in: found, read, switched and back, refused
// while it runs, and started with its files.
// A demo Premiere Pro beside the shared MediaCore folder: status names the
// folder and its prefix, the shared plug-ins are listed under their keys,
// a switch moves them into "MediaCore (disabled)" and the uninstall brings
// them back and removes it.
TEST_F(CliTest, TheSharedMediaCoreFolderFromDemoToUninstall) {
    ASSERT_EQ(RunVhx({"demo", Host(), "--host-kind", "premierepro2025"}).status, 0);
    const fs::path program = HostPath() / "Adobe Premiere Pro 2025";
    const fs::path shared = HostPath() / "Common" / "Plug-ins" / "7.0" / "MediaCore";
    const fs::path sharedDisabled = shared.parent_path() / "MediaCore (disabled)";
    auto vhx = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {"--host", program.string()});
        return RunVhx(args);
    };
    const Result st = vhx({"status", "--json"});
    ASSERT_EQ(st.status, 0) << st.err;
    const json j = st.Json();
    ASSERT_EQ(j["sharedFolders"].size(), 1u);
    EXPECT_EQ(j["sharedFolders"][0]["name"], "MediaCore 7.0");
    EXPECT_EQ(j["sharedFolders"][0]["prefix"], "<MediaCore 7.0>\\");
    EXPECT_EQ(fs::path(j["sharedFolders"][0]["pluginsFolder"].get<std::string>()),
              shared.lexically_normal().make_preferred());
    EXPECT_EQ(fs::path(j["sharedFolders"][0]["disabledFolder"].get<std::string>()),
              sharedDisabled.lexically_normal().make_preferred());
    const Result text = vhx({"status"});
    EXPECT_NE(text.out.find("Shared folder:"), std::string::npos) << text.out;
    bool seen = false;
    const json plugins = vhx({"plugins", "--json"}).Json();
    for (const json& rec : plugins["plugins"]) {
        seen = seen || rec["relativePath"] == "<MediaCore 7.0>\\BorisFX\\Sapphire Blur.aex";
    }
    EXPECT_TRUE(seen);

    const fs::path none = m_Dir.Native() / "none.pet";
    std::ofstream(none) << "PLUGINSET:\"None\"\r\n";
    ASSERT_EQ(vhx({"import", none.string()}).status, 0);
    const Result sw = vhx({"switch", "None"});
    ASSERT_EQ(sw.status, 0) << sw.err;
    EXPECT_NE(sw.out.find("disable <MediaCore 7.0>\\BorisFX\\Sapphire Blur.aex"), std::string::npos)
        << sw.out;
    EXPECT_TRUE(fs::exists(sharedDisabled / "BorisFX" / "Sapphire Blur.aex"));
    EXPECT_EQ(vhx({"status", "--json"}).Json()["enabled"], 0);

    {
        // The other host that loads the shared folder runs: nothing that
        // moves its files goes ahead, and each refusal names it.
        FakeProcessTable table;
        table.Add(
            {{"/usr/lib/wine/wine64", "C:\\Program Files\\Adobe\\Adobe After Effects 2025\\Support "
                                      "Files\\AfterFX.exe"}});
        const auto placed = Snapshot(HostPath());
        const Result refused = vhx({"switch", "Full"});
        EXPECT_EQ(refused.status, 2);
        EXPECT_NE(refused.err.find("Adobe After Effects is currently running and loads the "
                                   "plug-ins of the shared MediaCore folder.  Cannot switch sets."),
                  std::string::npos)
            << refused.err;
        const Result dry = vhx({"switch", "Full", "--dry-run"});
        EXPECT_EQ(dry.status, 2);
        EXPECT_NE(dry.err.find("Adobe After Effects is running: a real switch would be refused"),
                  std::string::npos)
            << dry.err;
        for (const char* command : {"uninstall", "tidy", "launch"}) {
            std::vector<std::string> args = {command};
            if (std::string(command) == "launch") {
                args.push_back("Full");
            }
            EXPECT_EQ(vhx(args).status, 2) << command;
        }
        EXPECT_EQ(Snapshot(HostPath()), placed);
    }
    const Result un = vhx({"uninstall"});
    EXPECT_EQ(un.status, 0) << un.err;
    EXPECT_NE(un.out.find("shared disabled folder removed"), std::string::npos) << un.out;
    EXPECT_FALSE(fs::exists(sharedDisabled));
    EXPECT_TRUE(fs::exists(shared / "BorisFX" / "Sapphire Blur.aex"));
    EXPECT_FALSE(fs::exists(shared.parent_path() / "config.VantroHX.lock"));
}

// --host naming the install folder of an Illustrator or After Effects of
// today (whose program lies below it) is refused, with the program folder
// to pass instead: managed as a folder of plug-ins alone, it would have no
// running check. Nothing is written there.
TEST_F(CliTest, TheInstallFolderOfAHostOfTodayNamesItsProgramFolder) {
    struct Case {
        const char* kind;
        const char* install; // below the demo folder: the folder passed
        const char* program; // below the demo folder: the folder to pass
        const char* host;
    } cases[] = {
        {"illustrator2025", "", "Support Files/Contents/Windows", "Adobe Illustrator"},
        {"aftereffects2025", "Adobe After Effects 2025", "Adobe After Effects 2025/Support Files",
         "Adobe After Effects"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        fs::remove_all(HostPath());
        ASSERT_EQ(RunVhx({"demo", Host(), "--host-kind", c.kind}).status, 0);
        const fs::path install = (HostPath() / c.install).lexically_normal();
        const fs::path program = (HostPath() / c.program).lexically_normal().make_preferred();
        for (const std::vector<std::string>& command :
             {std::vector<std::string>{"status"}, std::vector<std::string>{"switch", "Full"}}) {
            std::vector<std::string> args = {"--host", install.string()};
            args.insert(args.end(), command.begin(), command.end());
            const Result r = RunVhx(args);
            EXPECT_EQ(r.status, 1);
            EXPECT_NE(r.err.find("looks like the install folder of " + std::string(c.host) +
                                 "; pass --host \"" + program.string() + "\""),
                      std::string::npos)
                << r.err;
            EXPECT_FALSE(fs::exists(install / "config.VantroHX.lock"));
        }
        EXPECT_EQ(RunVhx({"--host", program.string(), "status"}).status, 0);
    }
}

TEST_F(CliTest, HostsOfTodayFromDemoToLaunch) {
    struct Case {
        const char* kind;
        const char* programFolder; // below the demo folder
        const char* executable;
        const char* host;
        int index;
        const char* builtIn;
        const char* plugInsFolder; // below the demo folder
        const char* windowClass;
        const char* relativePath; // one plug-in and its category
        const char* category;
    } cases[] = {
        {"photoshop2025", "", "Photoshop.exe", "Adobe Photoshop", 6, "PHOTOSHOPCC", "Plug-ins",
         "Photoshop", "Color Pickers\\Wheel Picker.8bc", "Photoshop Color Pickers"},
        {"aftereffects2025", "Adobe After Effects 2025/Support Files", "AfterFX.exe",
         "Adobe After Effects", 2, "AFTERFX3x", "Adobe After Effects 2025/Support Files/Plug-ins",
         "AE_CApplication_Cls", "Format\\OpenEXR.aex", "AfterFX File I/O Modules"},
        {"illustrator2025", "Support Files/Contents/Windows", "Illustrator.exe",
         "Adobe Illustrator", 7, "ILLUSTRATORCC", "Plug-ins", "illustrator",
         "Extensions\\Pathfinder.aip", "Illustrator Plug-Ins"},
        {"premierepro2025", "Adobe Premiere Pro 2025", "Adobe Premiere Pro.exe",
         "Adobe Premiere Pro", 8, "PREMIEREPRO", "Adobe Premiere Pro 2025/Plug-ins", "Premiere Pro",
         "Common\\Lumetri.aex", "AfterFX Special Effects"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        fs::remove_all(HostPath());
        Result made = RunVhx({"demo", Host(), "--host-kind", c.kind});
        ASSERT_EQ(made.status, 0) << made.err;
        const fs::path program = (HostPath() / c.programFolder).lexically_normal();
        const std::string folder = program.string();
        auto vhx = [&](std::vector<std::string> args) {
            args.insert(args.begin(), {"--host", folder});
            return RunVhx(args);
        };
        Result st = vhx({"status", "--json"});
        ASSERT_EQ(st.status, 0) << st.err;
        json j = st.Json();
        EXPECT_EQ(j["host"], c.host);
        EXPECT_EQ(j["hostIndex"], c.index);
        EXPECT_EQ(j["builtInSets"], c.builtIn);
        EXPECT_EQ(fs::path(j["pluginsFolder"].get<std::string>()),
                  (HostPath() / c.plugInsFolder).make_preferred());
        EXPECT_GT(j["records"].get<int>(), 0);
        EXPECT_EQ(j["enabled"], j["records"]);
        EXPECT_GT(j["sets"].get<int>(), 0);
        EXPECT_GT(j["baseSets"].get<int>(), 0);
        bool seen = false;
        const json plugins = vhx({"plugins", "--json"}).Json();
        for (const json& rec : plugins["plugins"]) {
            if (rec["relativePath"] == c.relativePath) {
                seen = true;
                EXPECT_EQ(rec["category"], c.category);
            }
        }
        EXPECT_TRUE(seen) << c.relativePath;

        // "Full" is every plug-in; a set of none disables them all, and
        // "Full" brings each back with its bytes.
        const auto before = Snapshot(HostPath() / c.plugInsFolder / "..");
        Result full = vhx({"switch", "Full"});
        EXPECT_EQ(full.status, 0) << full.err;
        EXPECT_NE(full.out.find("(nothing to move)"), std::string::npos) << full.out;
        const fs::path none = m_Dir.Native() / "none.pet";
        std::ofstream(none) << "PLUGINSET:\"None\"\r\n";
        ASSERT_EQ(vhx({"import", none.string()}).status, 0);
        ASSERT_EQ(vhx({"switch", "None"}).status, 0);
        EXPECT_EQ(vhx({"status", "--json"}).Json()["enabled"], 0);
        ASSERT_EQ(vhx({"switch", "Full"}).status, 0);
        EXPECT_EQ(Snapshot(HostPath() / c.plugInsFolder / ".."), before);
        // The master file beside the program.
        EXPECT_TRUE(fs::exists(program / "config.VantroHX"));

        {
            FakeProcessTable table;
            table.Add({{"/usr/lib/wine/wine64",
                        "C:\\Program Files\\Adobe\\" + std::string(c.executable)}});
            Result sw = vhx({"switch", "None"});
            EXPECT_EQ(sw.status, 2);
            EXPECT_NE(
                sw.err.find(std::string(c.host) + " is currently running.  Cannot switch sets."),
                std::string::npos)
                << sw.err;
            EXPECT_EQ(Snapshot(HostPath() / c.plugInsFolder / ".."), before);
        }

        FakeProcessTable table;
        const HostStartRecorder starts(m_Dir, program / c.executable, c.windowClass);
        const fs::path doc = m_Dir.Native() / "a picture.psd";
        std::ofstream(doc) << "x";
        Result launch = vhx({"launch", "Full", doc.string()});
        EXPECT_EQ(launch.status, 0) << launch.err;
        EXPECT_NE(launch.out.find(std::string("Started ") + c.host), std::string::npos)
            << launch.out;
        const std::vector<std::string> args = starts.Arguments();
        ASSERT_EQ(args.size(), 2u);
#ifdef _WIN32
        std::error_code ec;
        EXPECT_TRUE(fs::equivalent(args[0], program / c.executable, ec)) << args[0];
        EXPECT_TRUE(fs::equivalent(args[1], doc, ec)) << args[1];
#else
        EXPECT_EQ(args[0], OS_FromNativePath((program / c.executable).c_str()));
        EXPECT_EQ(args[1], OS_FromNativePath(doc.c_str()));
#endif
    }
}

// A folder that holds neither a host executable nor a plug-ins folder is no
// host's: every command says so and exits with 1, and nothing is written.
TEST_F(CliTest, AFolderThatIsNoHostIsRefused) {
    fs::create_directories(HostPath() / "Documents");
    std::ofstream(HostPath() / "readme.txt") << "not a host";
    const fs::path pet = m_Dir.Native() / "x.pet";
    std::ofstream(pet) << "PLUGINSET:\"X\"\r\n";
    const std::vector<std::vector<std::string>> commands = {
        {"status"}, {"status", "--json"},     {"plugins"},   {"sets"}, {"switch", "Full"},
        {"save"},   {"import", pet.string()}, {"uninstall"}, {"tidy"}, {"recover", "--finish"},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command[0]);
        Result r = Vhx(command);
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        EXPECT_NE(r.err.find("no host found in " + HostPath().string()), std::string::npos)
            << r.err;
        EXPECT_FALSE(fs::exists(HostPath() / "config.VantroHX"));
        EXPECT_FALSE(fs::exists(HostPath() / "config.VantroHX.lock"));
    }
    // A plug-ins folder alone is enough.
    fs::create_directories(HostPath() / "Plug-ins");
    EXPECT_EQ(Vhx({"status"}).status, 0);
}

TEST_F(CliTest, HelpNamesTheRecognisedHosts) {
    Result h = RunVhx({"--help"});
    EXPECT_EQ(h.status, 0);
    // The text as words, whatever its lines.
    std::string words;
    std::istringstream in(h.out);
    for (std::string word; in >> word;) {
        words += (words.empty() ? "" : " ") + word;
    }
    for (const char* exe : {"Premiere.exe", "Photoshp.exe", "AfterFX.exe", "Illustrator.exe",
                            "Photoshop.exe", "Adobe Premiere Pro.exe"}) {
        EXPECT_NE(words.find(exe), std::string::npos) << exe;
    }
    Result d = RunVhx({"demo", "--help"});
    for (const char* kind :
         {"photoshop2025", "aftereffects2025", "illustrator2025", "premierepro2025"}) {
        EXPECT_NE(d.out.find(kind), std::string::npos) << kind;
    }
}

} // namespace
