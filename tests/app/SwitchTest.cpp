// The switching engine: which files move between the plug-ins folder and the
// disabled folder, what is reported, and that no file is ever lost.
#include "app/Membership.h"
#include "app/PlugInAP.h"
#include "app/SwitchMove.h"
#include "app/VantroDoc.h"
#include "lib/base/STRINGLIST.h"
#include "lib/os/Sys.h"
#include "tests/app/VantroDocTestUtil.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using doctest::Contents;
using doctest::DebugCapture;
using doctest::ListPtr;
using doctest::MakeList;
using doctest::SnapshotFolders;

namespace {

// Which side each plug-in is on after a switch: "E", "D", "ED" (both) or "".
struct Placement {
    const char* relative;
    const char* side;
};

class SwitchTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.MakeHost("Photoshp.exe", "7.0");
        PlugInOptions o;
        for (const char* rel : {"a.8bf", "Filters\\KPT\\x.8bf", "Filters\\y.8bi"}) {
            o.name = rel; // distinct bytes per file
            host.AddPlugIn(rel, true, o);
        }
        o.name = "b";
        host.AddPlugIn("b.8bi", false, o);
        doc = std::make_unique<CVantroDoc>(&host.Host());
        ASSERT_TRUE(doc->LoadMaster());
        ASSERT_EQ(doc->m_MasterList.GetCount(), 4);
    }

    // Switches and checks that every file that was there is there once, with
    // its bytes, in one of the two folders.
    std::vector<SWITCH_MOVE> Switch(const std::vector<std::string>& enabled,
                                    const SWITCH_OPTIONS& options = {}) {
        const auto before = SnapshotFolders(host);
        ListPtr list = MakeList(enabled);
        std::vector<SWITCH_MOVE> moves = doc->SwitchPlugIns(list.get(), options);
        const auto after = SnapshotFolders(host);
        EXPECT_EQ(Contents(before), Contents(after));
        if (options.dryRun) {
            EXPECT_EQ(before, after);
        }
        return moves;
    }

    std::string Side(const std::string& relative) {
        std::string side;
        if (std::filesystem::is_regular_file(host.Native(PlugInsRel(relative)))) {
            side += "E";
        }
        if (std::filesystem::is_regular_file(host.Native(DisabledRel(relative)))) {
            side += "D";
        }
        return side;
    }

    void ExpectPlacement(const std::vector<Placement>& placements) {
        for (const Placement& p : placements) {
            EXPECT_EQ(Side(p.relative), p.side) << p.relative;
        }
    }

    static std::string Slashes(std::string rel) {
        for (char& c : rel) {
            if (c == '\\') {
                c = '/';
            }
        }
        return rel;
    }
    std::string PlugInsRel(const std::string& rel) {
        return std::string(host.Host().PlugInsFolder) + "/" + Slashes(rel);
    }
    std::string DisabledRel(const std::string& rel) {
        return std::string(host.Host().DisabledFolder) + "/" + Slashes(rel);
    }

    HostFixture host;
    std::unique_ptr<CVantroDoc> doc;
};

} // namespace

TEST_F(SwitchTest, EmptyListDisablesEverything) {
    DebugCapture debug;
    Switch({});
    ExpectPlacement(
        {{"a.8bf", "D"}, {"Filters\\KPT\\x.8bf", "D"}, {"Filters\\y.8bi", "D"}, {"b.8bi", "D"}});
    EXPECT_EQ(debug.Take(), ""); // no report
    // The sub-folders were made on the disabled side and stay on the other.
    EXPECT_TRUE(std::filesystem::is_directory(host.Native("Plug-ins/Filters/KPT")));
}

TEST_F(SwitchTest, FullListEnablesEverything) {
    Switch({});
    Switch({"a.8bf", "Filters\\KPT\\x.8bf", "Filters\\y.8bi", "b.8bi"});
    ExpectPlacement(
        {{"a.8bf", "E"}, {"Filters\\KPT\\x.8bf", "E"}, {"Filters\\y.8bi", "E"}, {"b.8bi", "E"}});
}

TEST_F(SwitchTest, MembershipIgnoresLetterCaseOrderAndDuplicates) {
    const auto moves = Switch({"FILTERS\\kpt\\X.8BF", "B.8BI", "b.8bi", "filters\\kpt\\x.8bf"});
    ExpectPlacement(
        {{"a.8bf", "D"}, {"Filters\\KPT\\x.8bf", "E"}, {"Filters\\y.8bi", "D"}, {"b.8bi", "E"}});
    EXPECT_EQ(moves.size(), 3u);
    for (const SWITCH_MOVE& move : moves) {
        EXPECT_TRUE(move.ok) << move.relativePath;
        EXPECT_EQ(move.enable, move.relativePath == "b.8bi") << move.relativePath;
    }
}

TEST_F(SwitchTest, SwitchingToTheSetInEffectMovesNothing) {
    Switch({"a.8bf"});
    EXPECT_TRUE(Switch({"a.8bf"}).empty());
}

TEST_F(SwitchTest, MissingFileIsSkippedWithoutReport) {
    std::filesystem::remove(host.Native("Plug-ins/a.8bf"));
    DebugCapture debug;
    EXPECT_EQ(Switch({}).size(), 2u); // x and y; b is disabled already
    EXPECT_TRUE(Switch({"a.8bf"}).empty());
    EXPECT_EQ(debug.Take(), "");
    EXPECT_EQ(Side("a.8bf"), "");
}

TEST_F(SwitchTest, ReEnablingIntoADeletedSubFolderFailsAndTheFileStays) {
    Switch({});
    std::filesystem::remove_all(host.Native("Plug-ins/Filters/KPT"));
    DebugCapture debug;
    const auto moves = Switch({"Filters\\KPT\\x.8bf", "Filters\\y.8bi"});
    const std::string out = debug.Take();
    EXPECT_NE(out.find("MoveFile(DisabledPlugIn,EnabledPlugIn)"), std::string::npos) << out;
    ExpectPlacement({{"Filters\\KPT\\x.8bf", "D"}, {"Filters\\y.8bi", "E"}});
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(host.Native("Plug-ins/Filters/KPT")));
}

TEST_F(SwitchTest, FileInBothFoldersIsNeverMoved) {
    PlugInOptions o;
    o.name = "other copy";
    host.AddPlugIn("a.8bf", false, o);
    EXPECT_TRUE(Switch({}).size() == 2u); // x and y; a is in both, b disabled already
    EXPECT_EQ(Side("a.8bf"), "ED");
    Switch({"a.8bf"});
    EXPECT_EQ(Side("a.8bf"), "ED");
}

TEST_F(SwitchTest, MoveOntoAnExistingNameFailsAndChangesNothing) {
    // Where the enabled b.8bi would go stands a folder of that name.
    std::filesystem::create_directories(host.Native("Plug-ins/b.8bi"));
    DebugCapture debug;
    const auto moves = Switch({"b.8bi", "a.8bf", "Filters\\KPT\\x.8bf", "Filters\\y.8bi"});
    EXPECT_NE(debug.Take().find("MoveFile(DisabledPlugIn,EnabledPlugIn)"), std::string::npos);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_FALSE(moves[0].ok);
    EXPECT_EQ(Side("b.8bi"), "D");
    EXPECT_TRUE(std::filesystem::is_directory(host.Native("Plug-ins/b.8bi")));
}

TEST_F(SwitchTest, RecordsThatLeadOutOfTheFoldersAreNeverMoved) {
    // Files a damaged master file could point at, next to the folders.
    host.Dir().WriteFile("x.8bf", "outside");
    host.Dir().WriteFile("y.8bf", "outside too");
    const struct {
        const char* key;
        const char* relative;
    } unsafe[] = {
        {"up", "..\\x.8bf"}, {"up2", "Filters\\..\\..\\y.8bf"},
        {"drive", "Z:\\x"},  {"root", "\\x.8bf"},
        {"slash", "/x.8bf"}, {"empty", ""},
    };
    for (const auto& u : unsafe) {
        auto* pRecord = new CPlugInAP("", u.relative);
        doc->m_MasterList.SetAt(u.key, pRecord);
    }
    const std::string outsideBefore = host.Dir().ReadFile("x.8bf");

    DebugCapture debug;
    for (const auto& enabled :
         {std::vector<std::string>{}, std::vector<std::string>{"..\\x.8bf"}}) {
        for (const SWITCH_MOVE& move : Switch(enabled)) {
            EXPECT_TRUE(CVantroDoc::IsSafeRelativePath(move.relativePath.c_str()))
                << move.relativePath;
        }
    }
    const std::string out = debug.Take();
    EXPECT_NE(out.find("IsSafeRelativePath(m_RelativePath) ..\\x.8bf"), std::string::npos) << out;
    EXPECT_NE(out.find("IsSafeRelativePath(m_RelativePath) Z:\\x"), std::string::npos);
    EXPECT_EQ(host.Dir().ReadFile("x.8bf"), outsideBefore);
    EXPECT_TRUE(host.Dir().Exists("y.8bf"));
    EXPECT_FALSE(host.Dir().Exists("Plug-ins (disabled)/x.8bf"));
}

TEST_F(SwitchTest, FailedCreationOfTheDisabledFoldersIsReported) {
    // A file where the disabled folder should be: no folder can be made.
    std::filesystem::remove_all(host.Native("Plug-ins (disabled)"));
    host.Dir().WriteFile("Plug-ins (disabled)", "in the way");
    DebugCapture debug;
    const auto moves = Switch({});
    const std::string out = debug.Take();
    EXPECT_NE(out.find("PATHNAME_CreateAllFoldersForFile(DisabledPlugIn)"), std::string::npos)
        << out;
    EXPECT_NE(out.find("MoveFile(EnabledPlugIn,DisabledPlugIn)"), std::string::npos);
    ExpectPlacement({{"a.8bf", "E"}, {"Filters\\KPT\\x.8bf", "E"}, {"Filters\\y.8bi", "E"}});
    for (const SWITCH_MOVE& move : moves) {
        EXPECT_FALSE(move.ok);
    }
}

TEST_F(SwitchTest, FailingSystemCallsLoseNoFile) {
    // Make each file operation of a switch fail in turn.
    for (long n = 1; n <= 12; ++n) {
        SCOPED_TRACE(n);
        OS_FaultArm(n, EIO, OS_FAULT_FILEOPS);
        Switch({"b.8bi"});
        OS_FaultDisarm();
        Switch({"a.8bf", "Filters\\KPT\\x.8bf", "Filters\\y.8bi"});
    }
    Switch({"a.8bf", "Filters\\KPT\\x.8bf", "Filters\\y.8bi", "b.8bi"});
    ExpectPlacement(
        {{"a.8bf", "E"}, {"Filters\\KPT\\x.8bf", "E"}, {"Filters\\y.8bi", "E"}, {"b.8bi", "E"}});
}

TEST_F(SwitchTest, DryRunDecidesAndReportsButTouchesNothing) {
    std::vector<std::string> seen;
    std::vector<std::pair<std::size_t, std::size_t>> progress;
    SWITCH_OPTIONS options;
    options.dryRun = true;
    options.onMove = [&](const SWITCH_MOVE& move) { seen.push_back(move.relativePath); };
    options.onProgress = [&](std::size_t done, std::size_t total) {
        progress.emplace_back(done, total);
    };
    const auto moves = Switch({"b.8bi", "a.8bf"}, options);
    ASSERT_EQ(moves.size(), 3u);
    EXPECT_EQ(seen.size(), 3u);
    for (const SWITCH_MOVE& move : moves) {
        EXPECT_TRUE(move.ok);
        if (move.relativePath == "b.8bi") {
            EXPECT_TRUE(move.enable);
            EXPECT_EQ(move.from, host.PlugInPath("b.8bi", false));
            EXPECT_EQ(move.to, host.PlugInPath("b.8bi"));
        } else {
            EXPECT_FALSE(move.enable);
        }
    }
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), std::make_pair(std::size_t{4}, std::size_t{4}));
    EXPECT_FALSE(std::filesystem::exists(host.Native("Plug-ins (disabled)/Filters")));
}

// A record of a name Windows cannot hold (taken up before such names were
// passed over, or read from a damaged master file or set) is never moved nor
// looked at: on Windows "Blur: Soft.8bf" names a stream of the file "Blur"
// and "a*b.8bf" a pattern that "axb.8bf" matches. No switch reports it
// (its file is one the walk passes over, as every such name), so none fails
// for it, and the files such a path could name on Windows are left alone.
TEST_F(SwitchTest, RecordOfANameWindowsCannotHoldIsNeverAMove) {
    host.Dir().WriteFile("Plug-ins/Blur", "another file");
    host.Dir().WriteFile("Plug-ins/axb.8bf", "another file");
    for (const char* name : {"Blur: Soft.8bf", "a*b.8bf"}) {
        SCOPED_TRACE(name);
#ifndef _WIN32 // a POSIX file system holds the name itself
        host.Dir().WriteFile(std::string("Plug-ins/") + name, "old record");
#endif
        doc->m_MasterList.SetAt(name, new CPlugInAP("", name));
        for (const bool enable : {false, true}) {
            std::vector<std::string> set = {"a.8bf"};
            if (enable) {
                set.push_back(name);
            }
            for (const bool dryRun : {true, false}) {
                SCOPED_TRACE(testing::Message() << "enable " << enable << " dry run " << dryRun);
                SWITCH_OPTIONS options;
                options.dryRun = dryRun;
                for (const SWITCH_MOVE& move : Switch(set, options)) {
                    EXPECT_NE(move.relativePath, name);
                    EXPECT_TRUE(move.ok) << move.relativePath;
                }
            }
        }
#ifndef _WIN32
        EXPECT_EQ(Side(name), "E");
        EXPECT_EQ(host.Dir().ReadFile(std::string("Plug-ins/") + name), "old record");
#endif
    }
    for (const char* other : {"Blur", "axb.8bf"}) {
        EXPECT_EQ(Side(other), "E") << other;
        EXPECT_EQ(host.Dir().ReadFile(std::string("Plug-ins/") + other), "another file");
    }
}

// The one move that the switch, the uninstall and the recovery make refuses
// any path below its folders with a part Windows cannot hold, before it
// looks at anything: a journal or a master file may hold one.
TEST_F(SwitchTest, TheMoveRefusesAPartWindowsCannotHold) {
    host.Dir().WriteFile("Plug-ins/Blur", "another file");
    host.Dir().WriteFile("Plug-ins/Filters/y.8bi", "another file");
#ifndef _WIN32
    host.Dir().WriteFile("Plug-ins/Blur: Soft.8bf", "old record");
    host.Dir().WriteFile("Plug-ins/Fil:ters/y.8bi", "old record");
    host.Dir().WriteFile("Plug-ins/Filters/y?.8bi", "old record");
#endif
    const auto before = SnapshotFolders(host);
    const std::string enabledFolder = host.PlugInsPath();
    const std::string disabledFolder = host.DisabledPath();
    for (const char* relative : {"Blur: Soft.8bf", "Fil:ters\\y.8bi", "Filters\\y?.8bi"}) {
        for (const bool dryRun : {true, false}) {
            SCOPED_TRACE(testing::Message() << relative << " dry run " << dryRun);
            CSwitchMover mover(enabledFolder.c_str(), disabledFolder.c_str());
            const char* problem = nullptr;
            const std::string from = enabledFolder + "\\" + relative;
            const std::string to = disabledFolder + "\\" + relative;
            EXPECT_FALSE(mover.Move(from.c_str(), to.c_str(), false, dryRun, &problem));
            ASSERT_NE(problem, nullptr);
            EXPECT_STREQ(problem, "the name is one Windows cannot hold");
            // And the other way.
            problem = nullptr;
            EXPECT_FALSE(mover.Move(to.c_str(), from.c_str(), true, dryRun, &problem));
            ASSERT_NE(problem, nullptr);
            EXPECT_STREQ(problem, "the name is one Windows cannot hold");
        }
    }
    EXPECT_EQ(host.Dir().ReadFile("Plug-ins/Blur"), "another file");
    EXPECT_EQ(host.Dir().ReadFile("Plug-ins/Filters/y.8bi"), "another file");
#ifndef _WIN32
    EXPECT_EQ(host.Dir().ReadFile("Plug-ins/Blur: Soft.8bf"), "old record");
    EXPECT_EQ(host.Dir().ReadFile("Plug-ins/Fil:ters/y.8bi"), "old record");
#endif
    EXPECT_EQ(SnapshotFolders(host), before);
}

// A dry run says which moves could not succeed, and why.
struct DryRunCase {
    const char* what;
    void (*prepare)(HostFixture& host, CVantroDoc& doc);
    std::vector<std::string> enabled;
    const char* relative; // nullptr: the one with the long name
    const char* problem;
};

void AddRecordOf(CVantroDoc& doc, const std::string& relative) {
    doc.m_MasterList.SetAt(relative.c_str(), new CPlugInAP("", relative.c_str()));
}

const DryRunCase kDryRunCases[] = {
    {"the disabled folder is a file",
     [](HostFixture& host, CVantroDoc&) {
         std::filesystem::remove_all(host.Native("Plug-ins (disabled)"));
         host.Dir().WriteFile("Plug-ins (disabled)", "in the way");
     },
     {"Filters\\KPT\\x.8bf", "Filters\\y.8bi"},
     "a.8bf",
     "the destination folder cannot be made"},
    {"a file on the way to a sub-folder",
     [](HostFixture& host, CVantroDoc&) {
         host.Dir().WriteFile("Plug-ins (disabled)/Filters", "in the way");
     },
     {"a.8bf", "Filters\\y.8bi"},
     "Filters\\KPT\\x.8bf",
     "a folder on the way is a link or a file, not a folder"},
    {"the enabled sub-folder has gone (none is made on that side)",
     [](HostFixture& host, CVantroDoc& doc) {
         host.AddPlugIn("Gone\\z.8bf", false);
         AddRecordOf(doc, "Gone\\z.8bf");
     },
     {"a.8bf", "Filters\\KPT\\x.8bf", "Filters\\y.8bi", "Gone\\z.8bf"},
     "Gone\\z.8bf",
     "the destination folder does not exist"},
    {"a path too long for the disabled folder",
     [](HostFixture& host, CVantroDoc& doc) {
         // Fits below "Plug-ins", not below "Plug-ins (disabled)".
         const std::string name(260 - host.PlugInsPath().size() - 1 - 4, 'p');
         host.AddPlugIn(name + ".8bf", true);
         AddRecordOf(doc, name + ".8bf");
     },
     {"a.8bf", "Filters\\KPT\\x.8bf", "Filters\\y.8bi"},
     nullptr,
     "the path is too long"},
};

class DryRunMarks : public SwitchTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(DryRunMarks, MovesThatCannotSucceed) {
    const DryRunCase& c = kDryRunCases[GetParam()];
    SCOPED_TRACE(c.what);
    c.prepare(host, *doc);
    SWITCH_OPTIONS options;
    options.dryRun = true;
    bool seen = false;
    for (const SWITCH_MOVE& move : Switch(c.enabled, options)) {
        if (c.relative != nullptr ? move.relativePath == c.relative
                                  : move.relativePath.size() > 100) {
            seen = true;
            EXPECT_FALSE(move.ok);
            ASSERT_NE(move.problem, nullptr);
            EXPECT_STREQ(move.problem, c.problem);
        } else {
            EXPECT_TRUE(move.ok) << move.relativePath;
            EXPECT_EQ(move.problem, nullptr);
        }
    }
    EXPECT_TRUE(seen);
}

INSTANTIATE_TEST_SUITE_P(Cases, DryRunMarks,
                         ::testing::Range(std::size_t{0}, std::size(kDryRunCases)));

TEST_F(SwitchTest, NullRecordsAreSkipped) {
    doc->m_MasterList.SetAt("null.8bf", nullptr);
    host.AddPlugIn("null.8bf", true);
    Switch({});
    EXPECT_EQ(Side("null.8bf"), "E");
}

TEST_F(SwitchTest, FilesWithoutARecordAreNeverMoved) {
    host.AddPlugIn("unknown.8bf", true);
    host.Dir().WriteFile("Plug-ins/readme.txt", "text");
    Switch({});
    EXPECT_EQ(Side("unknown.8bf"), "E");
    EXPECT_EQ(Side("readme.txt"), "E");
}
