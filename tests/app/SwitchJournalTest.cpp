// The switch journal and the recovery of an interrupted switch: the journal
// read back only when whole, the plan on the disk before the first move and
// gone after the last, every state of a planned move finished and undone,
// and the plug-ins found in both folders.
#include "app/SwitchJournal.h"
#include "app/PlugInPairs.h"
#include "app/SwitchMove.h"
#include "app/SwitchRecovery.h"
#include "app/VantroDoc.h"
#include "lib/fw/MessageBox.h"
#include "lib/os/FileWriter.h"
#include "lib/os/Files.h"
#include "lib/os/Sys.h"
#include "tests/app/VantroDocTestUtil.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using doctest::Contents;
using doctest::MakeList;
using doctest::SnapshotFolders;

namespace {

JOURNAL_PLAN SamplePlan() {
    JOURNAL_PLAN plan;
    plan.setName = "Lean \"100%\"\n\t\x7f";
    plan.enabledFolder = "Z:\\host\\Plug-ins";
    plan.disabledFolder = "Z:\\host\\Plug-ins (disabled)";
    plan.moves = {{"a.8bf", false},
                  {"Filters\\b 100%.8bi", true},
                  {"\xc3\x9c"
                   "ber%25.8bf",
                   false}};
    return plan;
}

bool SamePlan(const JOURNAL_PLAN& a, const JOURNAL_PLAN& b) {
    if (a.uninstall != b.uninstall || a.setName != b.setName ||
        a.enabledFolder != b.enabledFolder || a.disabledFolder != b.disabledFolder ||
        a.moves.size() != b.moves.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.moves.size(); ++i) {
        if (a.moves[i].relativePath != b.moves[i].relativePath ||
            a.moves[i].enable != b.moves[i].enable) {
            return false;
        }
    }
    return true;
}

TEST(SwitchJournal, ReadsBackWhatItWrote) {
    JOURNAL_PLAN uninstall = SamplePlan();
    uninstall.uninstall = true;
    uninstall.setName.clear();
    JOURNAL_PLAN empty = SamplePlan();
    empty.moves.clear();
    for (const JOURNAL_PLAN& plan : {SamplePlan(), uninstall, empty}) {
        const std::string bytes = JOURNAL_Format(plan);
        JOURNAL_PLAN read;
        std::string why;
        ASSERT_TRUE(JOURNAL_Parse(bytes, read, why)) << why << "\n" << bytes;
        EXPECT_TRUE(SamePlan(plan, read)) << bytes;
        // Every value is one line, whatever the names hold.
        EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'),
                  static_cast<long>(7 + plan.moves.size()));
    }
}

TEST(SwitchJournal, EveryCutAndEveryChangedByteIsRefused) {
    const std::string bytes = JOURNAL_Format(SamplePlan());
    JOURNAL_PLAN read;
    std::string why;
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        EXPECT_FALSE(JOURNAL_Parse(bytes.substr(0, n), read, why)) << "cut at " << n;
        EXPECT_FALSE(why.empty());
        EXPECT_TRUE(read.moves.empty());
    }
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        for (const unsigned char flip : {0x01, 0x20, 0x80}) {
            std::string damaged = bytes;
            damaged[i] = static_cast<char>(damaged[i] ^ flip);
            EXPECT_FALSE(JOURNAL_Parse(damaged, read, why)) << "byte " << i;
        }
    }
    EXPECT_FALSE(JOURNAL_Parse(bytes + "+ more.8bf\n", read, why));
}

TEST(SwitchJournal, PathsThatCouldLeaveTheFoldersAreRefusedWithAGoodChecksum) {
    for (const char* path : {"..\\outside.8bf", "a\\..\\..\\b.8bf", "C:\\x.8bf", "\\root.8bf",
                             "a/b.8bf", "", "a\\\\b", "a\\.\\b.8bf", "dir\\"}) {
        JOURNAL_PLAN plan = SamplePlan();
        plan.moves.push_back({path, true});
        JOURNAL_PLAN read;
        std::string why;
        EXPECT_FALSE(JOURNAL_Parse(JOURNAL_Format(plan), read, why)) << path;
        EXPECT_NE(why.find("move"), std::string::npos) << why;
    }
    JOURNAL_PLAN nul = SamplePlan();
    nul.moves.push_back({std::string("a\0b.8bf", 7), true});
    JOURNAL_PLAN read;
    std::string why;
    EXPECT_FALSE(JOURNAL_Parse(JOURNAL_Format(nul), read, why));
}

// A host of a few plug-ins with distinct bytes, loaded.
class SwitchJournalTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.MakeHost("Photoshp.exe", "7.0");
        m_Saved = AfxSetMessageBoxHandler([this](const std::string& text, UINT) {
            messages.push_back(text);
            return IDOK;
        });
        PlugInOptions o;
        for (const char* rel : {"a.8bf", "Filters\\b.8bf", "Filters\\Deep\\c.8bi", "d.8bf"}) {
            o.name = rel;
            host.AddPlugIn(rel, true, o);
        }
        doc = std::make_unique<CVantroDoc>(&host.Host());
        ASSERT_TRUE(doc->LoadMaster());
        journal = host.Native(kJournalFileName);
    }
    void TearDown() override {
        OS_FaultDisarm();
        AfxSetMessageBoxHandler(m_Saved);
    }
    std::vector<SWITCH_MOVE> Switch(const std::vector<std::string>& enabled,
                                    SWITCH_OPTIONS options = {}) {
        auto list = MakeList(enabled);
        return doc->SwitchPlugIns(list.get(), options);
    }
    // "E", "D", "ED" or "".
    std::string Side(const std::string& rel) {
        std::string slashed = rel;
        for (char& c : slashed) {
            c = c == '\\' ? '/' : c;
        }
        return std::string(fs::exists(host.Native("Plug-ins/" + slashed)) ? "E" : "") +
               (fs::exists(host.Native("Plug-ins (disabled)/" + slashed)) ? "D" : "");
    }

    HostFixture host;
    std::unique_ptr<CVantroDoc> doc;
    std::string journal;
    std::vector<std::string> messages;
    AFX_MESSAGEBOX_HANDLER m_Saved;
};

TEST_F(SwitchJournalTest, ThePlanIsOnTheDiskBeforeTheFirstMoveAndGoneAfterTheLast) {
    std::vector<std::string> seen;
    std::vector<std::string> planned;
    bool checked = false;
    SWITCH_OPTIONS options;
    options.setName = "Only a";
    options.onMove = [&](const SWITCH_MOVE& move) {
        seen.push_back(move.relativePath);
        if (checked) {
            return;
        }
        checked = true;
        // The first move is made: the journal holds the whole plan.
        std::string bytes;
        ASSERT_TRUE(OS_ReadWholeFile(host.Dir().Win(kJournalFileName).c_str(), bytes));
        JOURNAL_PLAN plan;
        std::string why;
        ASSERT_TRUE(JOURNAL_Parse(bytes, plan, why)) << why;
        EXPECT_EQ(plan.setName, "Only a");
        EXPECT_FALSE(plan.uninstall);
        EXPECT_EQ(plan.enabledFolder, host.PlugInsPath());
        EXPECT_EQ(plan.disabledFolder, host.DisabledPath());
        for (const JOURNAL_MOVE& m : plan.moves) {
            planned.push_back(m.relativePath);
            EXPECT_FALSE(m.enable);
        }
    };
    const auto moves = Switch({"a.8bf"}, options);
    EXPECT_TRUE(checked);
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(planned, seen); // in the order they were made
    EXPECT_FALSE(fs::exists(journal));
    EXPECT_FALSE(fs::exists(journal + OS_TEMP_SUFFIX));
    // A switch with nothing to move writes none; a dry run neither.
    bool any = false;
    options.onMove = [&](const SWITCH_MOVE&) { any = any || fs::exists(journal); };
    Switch({"a.8bf"}, options);
    options.dryRun = true;
    Switch({"a.8bf", "d.8bf"}, options);
    EXPECT_FALSE(any);
}

TEST_F(SwitchJournalTest, TheJournalGoesWhateverTheFailedMoves) {
    // The second move's rename fails: the switch ends, reports it, and
    // leaves no journal.
    OS_FaultResetCount();
    OS_FaultArm(2, EACCES, 1u << static_cast<int>(OsOp::Rename));
    const auto moves = Switch({});
    OS_FaultDisarm();
    ASSERT_EQ(moves.size(), 4u);
    int failed = 0;
    for (const SWITCH_MOVE& move : moves) {
        failed += move.ok ? 0 : 1;
    }
    EXPECT_EQ(failed, 1);
    EXPECT_FALSE(fs::exists(journal));
}

TEST_F(SwitchJournalTest, NoMoveWithoutAJournal) {
    const auto before = SnapshotFolders(host);
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* message;
    } cases[] = {
        {"a journal already there", [&] { host.Dir().WriteFile(kJournalFileName, "x"); },
         "interrupted switch"},
        {"the journal cannot be written", [&] { fs::create_directory(journal + OS_TEMP_SUFFIX); },
         "could not be written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        c.make();
        const auto moves = Switch({"a.8bf"});
        ASSERT_EQ(moves.size(), 3u);
        for (const SWITCH_MOVE& move : moves) {
            EXPECT_FALSE(move.ok) << move.relativePath;
        }
        EXPECT_EQ(SnapshotFolders(host), before);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find(c.message), std::string::npos) << messages[0];
        fs::remove_all(journal);
        fs::remove_all(journal + OS_TEMP_SUFFIX);
    }
}

TEST_F(SwitchJournalTest, EveryStateOfAPlannedMoveIsFinishedAndUndone) {
    // The disk as a switch killed half way leaves it, plan and all.
    PlugInOptions o;
    struct Case {
        const char* rel;
        bool enable;    // the planned direction
        const char* at; // where the files are now: E, D, ED (same bytes), Ed (different), ""
        RECOVERY_STATE state;
        const char* finished;
        const char* undone;
    } cases[] = {
        {"done.8bf", false, "D", RECOVERY_STATE::Done, "D", "E"},
        {"todo.8bf", false, "E", RECOVERY_STATE::NotDone, "D", "E"},
        {"Sub\\cut.8bf", false, "ED", RECOVERY_STATE::Interrupted, "D", "E"},
        {"cutback.8bf", true, "ED", RECOVERY_STATE::Interrupted, "E", "D"},
        {"differ.8bf", false, "Ed", RECOVERY_STATE::Differ, "ED", "ED"},
        {"gone.8bf", true, "", RECOVERY_STATE::Missing, "", ""},
        {"Sub\\back.8bf", true, "D", RECOVERY_STATE::NotDone, "E", "D"},
        {"backdone.8bf", true, "E", RECOVERY_STATE::Done, "E", "D"},
    };
    JOURNAL_PLAN plan;
    plan.setName = "Half";
    plan.enabledFolder = host.PlugInsPath();
    plan.disabledFolder = host.DisabledPath();
    for (const Case& c : cases) {
        plan.moves.push_back({c.rel, c.enable});
    }
    fs::create_directories(host.Native("Plug-ins/Sub"));
    const auto arrange = [&] {
        for (const Case& c : cases) {
            fs::remove(host.Native("Plug-ins/" + fs::path(c.rel).generic_string()));
            std::string slashed = c.rel;
            for (char& ch : slashed) {
                ch = ch == '\\' ? '/' : ch;
            }
            fs::remove(host.Native("Plug-ins/" + slashed));
            fs::remove(host.Native("Plug-ins (disabled)/" + slashed));
            const std::string at = c.at;
            o.name = c.rel;
            if (at.find('E') != std::string::npos) {
                host.AddPlugIn(c.rel, true, o);
            }
            if (at.find('D') != std::string::npos) {
                host.AddPlugIn(c.rel, false, o);
            }
            if (at.find('d') != std::string::npos) {
                PlugInOptions other = o;
                other.name += " changed";
                host.AddPlugIn(c.rel, false, other);
            }
        }
        // Temporary copies of moves cut off: this program's own pattern goes,
        // anything else stays.
        host.Dir().WriteFile("Plug-ins (disabled)/Sub/cut.8bf.vhxtmp-0123456789ab", "part");
        host.Dir().WriteFile("Plug-ins/todo.8bf.vhxtmp-ba9876543210", "part");
        host.Dir().WriteFile("Plug-ins (disabled)/Sub/cut.8bf.vhxtmp-mine", "user's");
        host.Dir().WriteFile("Plug-ins/other.8bf.vhxtmp-ba9876543210", "not planned");
        host.Dir().WriteFile("Plug-ins (disabled)/Sub/notes.txt", "user's");
        ASSERT_TRUE(JOURNAL_Write(host.Dir().Win(kJournalFileName).c_str(), plan));
    };
    for (const bool finish : {true, false}) {
        SCOPED_TRACE(finish ? "finish" : "undo");
        arrange();
        const RECOVERY_EXAMINATION exam = RECOVERY_Examine(host.Host());
        ASSERT_TRUE(exam.present);
        ASSERT_TRUE(exam.readable) << exam.why;
        ASSERT_EQ(exam.moves.size(), std::size(cases));
        for (std::size_t i = 0; i < exam.moves.size(); ++i) {
            EXPECT_EQ(exam.moves[i].state, cases[i].state) << cases[i].rel;
        }
        EXPECT_EQ(exam.leftovers.size(), 2u);
        EXPECT_EQ(exam.done, 2u);
        EXPECT_EQ(exam.interrupted, 2u);
        EXPECT_NE(exam.Summary().find("a switch to \"Half\" was interrupted: 2 of 8 moves made"),
                  std::string::npos)
            << exam.Summary();

        const RECOVERY_RESULT r =
            finish ? RECOVERY_Finish(host.Host(), exam) : RECOVERY_Undo(host.Host(), exam);
        EXPECT_TRUE(r.done);
        EXPECT_EQ(r.moved, finish ? 2 : 2);
        EXPECT_EQ(r.copiesRemoved, 2);
        EXPECT_EQ(r.leftoversRemoved, 2);
        EXPECT_EQ(r.differ, std::vector<std::string>{"differ.8bf"});
        EXPECT_EQ(r.missing, std::vector<std::string>{"gone.8bf"});
        EXPECT_TRUE(r.failed.empty());
        for (const Case& c : cases) {
            std::string want = finish ? c.finished : c.undone;
            EXPECT_EQ(Side(c.rel), want) << c.rel;
        }
        EXPECT_FALSE(fs::exists(journal));
        EXPECT_FALSE(host.Dir().Exists("Plug-ins (disabled)/Sub/cut.8bf.vhxtmp-0123456789ab"));
        EXPECT_FALSE(host.Dir().Exists("Plug-ins/todo.8bf.vhxtmp-ba9876543210"));
        EXPECT_TRUE(host.Dir().Exists("Plug-ins (disabled)/Sub/cut.8bf.vhxtmp-mine"));
        EXPECT_TRUE(host.Dir().Exists("Plug-ins/other.8bf.vhxtmp-ba9876543210"));
        EXPECT_TRUE(host.Dir().Exists("Plug-ins (disabled)/Sub/notes.txt"));
        EXPECT_FALSE(RECOVERY_Examine(host.Host()).present);
    }
}

TEST_F(SwitchJournalTest, RecoveryRemovesTheDisabledSubFoldersItEmpties) {
    // As after a switch: the sub-folders of the disabled folder that the
    // recovery's moves (or the copies it removes) leave empty go, with
    // their parents that this empties; a folder that holds anything stays,
    // so do the disabled folder itself, the plug-ins folder's own folders,
    // and everything while the journal is only looked at.
    // Both cases find c.8bi and e.8bf disabled: a move back not made yet, or
    // a move out made.
    fs::create_directories(host.Native("Plug-ins/Other"));
    for (const bool finish : {true, false}) {
        SCOPED_TRACE(finish ? "finish" : "undo");
        fs::create_directories(host.Native("Plug-ins (disabled)/Filters/Deep"));
        fs::rename(host.Native("Plug-ins/Filters/Deep/c.8bi"),
                   host.Native("Plug-ins (disabled)/Filters/Deep/c.8bi"));
        // A folder of the user's with a file, and an empty one of the user's.
        host.Dir().WriteFile("Plug-ins (disabled)/Other/notes.txt", "mine");
        host.Dir().WriteFile("Plug-ins (disabled)/Other/e.8bf", "e");
        fs::create_directories(host.Native("Plug-ins (disabled)/Kept/Empty"));
        JOURNAL_PLAN plan;
        plan.enabledFolder = host.PlugInsPath();
        plan.disabledFolder = host.DisabledPath();
        plan.moves = {{"Filters\\Deep\\c.8bi", finish}, {"Other\\e.8bf", finish}};
        ASSERT_TRUE(JOURNAL_Write(host.Dir().Win(kJournalFileName).c_str(), plan));

        const RECOVERY_EXAMINATION exam = RECOVERY_Examine(host.Host());
        ASSERT_TRUE(exam.readable) << exam.why;
        EXPECT_TRUE(fs::is_directory(host.Native("Plug-ins (disabled)/Filters/Deep")));
        const RECOVERY_RESULT r =
            finish ? RECOVERY_Finish(host.Host(), exam) : RECOVERY_Undo(host.Host(), exam);
        EXPECT_TRUE(r.done);
        EXPECT_EQ(r.moved, 2);
        EXPECT_EQ(Side("Filters\\Deep\\c.8bi"), "E");
        EXPECT_EQ(Side("Other\\e.8bf"), "E");
        EXPECT_FALSE(fs::exists(host.Native("Plug-ins (disabled)/Filters")));
        EXPECT_EQ(r.foldersRemoved, 2);
        EXPECT_TRUE(host.Dir().Exists("Plug-ins (disabled)/Other/notes.txt"));
        EXPECT_TRUE(fs::is_directory(host.Native("Plug-ins (disabled)/Kept/Empty")));
        EXPECT_TRUE(fs::is_directory(host.Native("Plug-ins (disabled)")));
        EXPECT_TRUE(fs::is_directory(host.Native("Plug-ins/Filters/Deep")));
        fs::remove(host.Native("Plug-ins/Other/e.8bf")); // made again for the next case
    }
}

#ifndef _WIN32 // symbolic links
TEST_F(SwitchJournalTest, EmptiedFoldersAreRemovedOnlyInsideTheDisabledFolder) {
    // What the removal is given is checked again: only real folders below
    // the disabled folder, reached through real folders, and only empty.
    TempDir outside;
    fs::create_directories(outside.Native() / "Deep");
    fs::create_directories(outside.Native() / "Gone");
    fs::create_directories(host.Native("Plug-ins (disabled)/Real/Empty"));
    fs::create_directories(host.Native("Plug-ins/Own"));
    fs::create_symlink(outside.Native(), host.Native("Plug-ins (disabled)/Linked"));
    fs::create_symlink(outside.Native() / "Gone", host.Native("Plug-ins (disabled)/LinkToGone"));
    const std::string disabled = host.DisabledPath();
    CSwitchMover mover(host.PlugInsPath().c_str(), disabled.c_str());
    EXPECT_EQ(mover.RemoveEmptiedFolders({disabled + "\\Linked\\Deep", disabled + "\\LinkToGone",
                                          host.PlugInsPath() + "\\Own", disabled,
                                          disabled + "\\Real\\Empty"}),
              2);
    EXPECT_TRUE(fs::is_directory(outside.Native() / "Deep"));
    EXPECT_TRUE(fs::is_directory(outside.Native() / "Gone"));
    EXPECT_TRUE(fs::is_symlink(host.Native("Plug-ins (disabled)/Linked")));
    EXPECT_TRUE(fs::is_symlink(host.Native("Plug-ins (disabled)/LinkToGone")));
    EXPECT_TRUE(fs::is_directory(host.Native("Plug-ins/Own")));
    EXPECT_FALSE(fs::exists(host.Native("Plug-ins (disabled)/Real")));
    EXPECT_TRUE(fs::is_directory(host.Native("Plug-ins (disabled)")));
}
#endif

TEST_F(SwitchJournalTest, RecoveryNeverTakesTwoNamesOfOneFileForTwoCopies) {
    // A planned move whose file is in both folders, one name a link to the
    // other or a hard link: the bytes are the same, and removing either
    // name as "the second copy" would lose the plug-in.
    struct Case {
        const char* what;
        bool enable;      // the planned direction
        bool linkEnabled; // the link is the enabled name (else the disabled one)
        bool hard;
    } cases[] = {
        {"disabling, the disabled name a link", false, false, false},
        {"disabling, the enabled name a link", false, true, false},
        {"enabling, the enabled name a link", true, true, false},
        {"enabling, the disabled name a link", true, false, false},
        {"a hard link", false, false, true},
    };
    const std::string enabled = "Plug-ins/Filters/b.8bf";
    const std::string disabled = "Plug-ins (disabled)/Filters/b.8bf";
    const std::string bytes = host.Dir().ReadFile(enabled);
    fs::create_directories(host.Native("Plug-ins (disabled)/Filters"));
    for (const Case& c : cases) {
        for (const bool finish : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (finish ? ", finish" : ", undo"));
#ifdef _WIN32
            if (!c.hard) {
                continue; // Wine makes no symbolic links
            }
#endif
            const std::string& file = c.linkEnabled ? disabled : enabled;
            const std::string& link = c.linkEnabled ? enabled : disabled;
            fs::remove(host.Native(enabled));
            fs::remove(host.Native(disabled));
            host.Dir().WriteFile(file, bytes);
            if (c.hard) {
                fs::create_hard_link(host.Native(file), host.Native(link));
            } else {
                fs::create_symlink(host.Native(file), host.Native(link));
            }
            JOURNAL_PLAN plan;
            plan.enabledFolder = host.PlugInsPath();
            plan.disabledFolder = host.DisabledPath();
            plan.moves = {{"Filters\\b.8bf", c.enable}};
            ASSERT_TRUE(JOURNAL_Write(host.Dir().Win(kJournalFileName).c_str(), plan));

            const RECOVERY_EXAMINATION exam = RECOVERY_Examine(host.Host());
            ASSERT_TRUE(exam.readable) << exam.why;
            ASSERT_EQ(exam.moves.size(), 1u);
            EXPECT_EQ(exam.moves[0].state, RECOVERY_STATE::OneFile);
            EXPECT_EQ(exam.oneFile, 1u);
            EXPECT_EQ(exam.interrupted, 0u);
            EXPECT_NE(exam.Summary().find("two names of one file"), std::string::npos)
                << exam.Summary();
            const RECOVERY_RESULT r =
                finish ? RECOVERY_Finish(host.Host(), exam) : RECOVERY_Undo(host.Host(), exam);
            EXPECT_TRUE(r.done);
            EXPECT_EQ(r.copiesRemoved, 0);
            EXPECT_EQ(r.oneFile, std::vector<std::string>{"Filters\\b.8bf"});
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(host.Native(file))));
            EXPECT_EQ(host.Dir().ReadFile(link), bytes);
        }
    }
}

TEST_F(SwitchJournalTest, AJournalThatCannotBeUsedMovesNothing) {
    JOURNAL_PLAN plan;
    plan.setName = "Elsewhere";
    plan.enabledFolder = "Z:\\elsewhere\\Plug-ins";
    plan.disabledFolder = host.DisabledPath();
    plan.moves = {{"a.8bf", false}};
    const std::string good = JOURNAL_Format(plan);
    const auto before = SnapshotFolders(host);
    struct Case {
        std::string bytes;
        const char* why;
    } cases[] = {
        {good, "other folders"}, {good.substr(0, good.size() / 2), "cut short"},
        {"", "does not begin"},  {std::string(good).replace(30, 1, "X"), "damaged"},
        {good, "far larger"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        host.Dir().WriteFile(kJournalFileName, c.bytes);
        if (std::string(c.why) == "far larger") {
            fs::resize_file(journal, kJournalMaxBytes + 1); // sparse: nothing is written
        }
        const RECOVERY_EXAMINATION exam = RECOVERY_Examine(host.Host());
        EXPECT_TRUE(exam.present);
        EXPECT_FALSE(exam.readable);
        EXPECT_NE(exam.why.find(c.why), std::string::npos) << exam.why;
        EXPECT_NE(exam.Summary().find("cannot be used"), std::string::npos);
        EXPECT_FALSE(RECOVERY_Finish(host.Host(), exam).done);
        EXPECT_FALSE(RECOVERY_Undo(host.Host(), exam).done);
        EXPECT_EQ(SnapshotFolders(host), before);
        EXPECT_TRUE(fs::exists(journal));
    }
    EXPECT_TRUE(RECOVERY_Discard(host.Host()));
    EXPECT_FALSE(fs::exists(journal));
    EXPECT_EQ(SnapshotFolders(host), before);
}

TEST_F(SwitchJournalTest, AJournalOfTheHostsFoldersSpeltAnotherWayIsUsed) {
    // The switch was given the host folder another way than recovery is
    // now: the folders are the same, and the journal is finished in them.
    struct Spelling {
        const char* what;
        std::string root; // the host folder, Windows form, trailing separator
    };
    std::vector<Spelling> spellings;
    std::string root = host.Root();
#ifdef _WIN32
    std::string upper = root;
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    spellings.push_back({"other letter case", upper});
    fs::create_directories(host.Native("Plug-ins (disabled)"));
    char shortRoot[4096];
    ASSERT_GT(OS_GetShortPathName(root.c_str(), shortRoot, sizeof shortRoot), 0u);
    spellings.push_back({"8.3 short names", shortRoot});
#else
    TempDir links;
    fs::create_directory_symlink(host.Dir().Native(), links.Native() / "linked host");
    spellings.push_back({"through a link to the host", links.Win("linked host") + "\\"});
#endif
    for (const bool disabledFolderThere : {false, true}) {
        for (const Spelling& spelling : spellings) {
            SCOPED_TRACE(std::string(spelling.what) +
                         (disabledFolderThere ? ", disabled folder there" : ""));
            fs::remove_all(host.Native("Plug-ins (disabled)"));
            if (disabledFolderThere) {
                fs::create_directories(host.Native("Plug-ins (disabled)"));
            }
            fs::create_directories(host.Native("Plug-ins"));
            ASSERT_EQ(Side("a.8bf"), "E");
            JOURNAL_PLAN plan;
            plan.enabledFolder = spelling.root + "Plug-ins";
            plan.disabledFolder = spelling.root + "Plug-ins (disabled)";
            plan.moves = {{"a.8bf", false}};
            ASSERT_TRUE(JOURNAL_Write(host.Dir().Win(kJournalFileName).c_str(), plan));
            const RECOVERY_EXAMINATION exam = RECOVERY_Examine(host.Host());
            ASSERT_TRUE(exam.readable) << exam.why;
            EXPECT_EQ(exam.plan.enabledFolder, host.PlugInsPath());
            ASSERT_EQ(exam.moves.size(), 1u);
            EXPECT_EQ(exam.moves[0].state, RECOVERY_STATE::NotDone);
            const RECOVERY_RESULT r = RECOVERY_Finish(host.Host(), exam);
            EXPECT_TRUE(r.done);
            EXPECT_EQ(r.moved, 1);
            EXPECT_EQ(Side("a.8bf"), "D");
            // Back for the next spelling.
            fs::rename(host.Native("Plug-ins (disabled)/a.8bf"), host.Native("Plug-ins/a.8bf"));
        }
    }
    // A folder of the same name beside another host is not this host's.
    TempDir other;
    fs::create_directories(other.Native() / "Plug-ins");
    JOURNAL_PLAN plan;
    plan.enabledFolder = other.Win("Plug-ins");
    plan.disabledFolder = other.Win("Plug-ins (disabled)");
    plan.moves = {{"a.8bf", false}};
    ASSERT_TRUE(JOURNAL_Write(host.Dir().Win(kJournalFileName).c_str(), plan));
    const RECOVERY_EXAMINATION exam = RECOVERY_Examine(host.Host());
    EXPECT_FALSE(exam.readable);
    EXPECT_NE(exam.why.find("other folders"), std::string::npos) << exam.why;
}

#ifndef _WIN32 // symbolic links
TEST_F(SwitchJournalTest, RecoveryMovesNothingThroughALink) {
    // A sub-folder of the plug-ins folder that is a link to a folder
    // outside the host: a planned move below it is refused both ways, and
    // nothing is made or moved out there.
#ifdef _WIN32
    GTEST_SKIP() << "Wine makes no symbolic links";
#endif
    TempDir outside;
    outside.WriteFile("x.8bf", "outside");
    fs::create_symlink(outside.Native(), host.Native("Plug-ins/Linked"));
    JOURNAL_PLAN plan;
    plan.enabledFolder = host.PlugInsPath();
    plan.disabledFolder = host.DisabledPath();
    plan.moves = {{"Linked\\x.8bf", false}, {"Linked\\Deep\\y.8bf", true}};
    host.Dir().WriteFile("Plug-ins (disabled)/Linked/Deep/y.8bf", "inside");
    for (const bool finish : {true, false}) {
        ASSERT_TRUE(JOURNAL_Write(host.Dir().Win(kJournalFileName).c_str(), plan));
        const RECOVERY_EXAMINATION exam = RECOVERY_Examine(host.Host());
        ASSERT_TRUE(exam.readable) << exam.why;
        for (const RECOVERY_MOVE& move : exam.moves) {
            EXPECT_EQ(move.state, RECOVERY_STATE::Refused) << move.relativePath;
        }
        const RECOVERY_RESULT r =
            finish ? RECOVERY_Finish(host.Host(), exam) : RECOVERY_Undo(host.Host(), exam);
        EXPECT_EQ(r.moved, 0);
        EXPECT_EQ(r.failed.size(), 2u);
        EXPECT_TRUE(outside.Exists("x.8bf"));
        EXPECT_FALSE(outside.Exists("Deep"));
        EXPECT_TRUE(host.Dir().Exists("Plug-ins (disabled)/Linked/Deep/y.8bf"));
        EXPECT_FALSE(host.Dir().Exists("Plug-ins (disabled)/Linked/x.8bf"));
    }
}
#endif

TEST_F(SwitchJournalTest, PairsInBothFoldersAreShownAndTidiedWhenIdentical) {
    PlugInOptions o;
    o.name = "a.8bf"; // the same bytes as the enabled a.8bf
    host.AddPlugIn("a.8bf", false, o);
    o.name = "Filters\\b.8bf, older";
    host.AddPlugIn("Filters\\b.8bf", false, o);
    host.Dir().WriteFile("Plug-ins (disabled)/stray.8bf", "no record");
    const auto pairs = PAIRS_Find(*doc);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].relativePath, "a.8bf");
    EXPECT_TRUE(pairs[0].identical);
    EXPECT_EQ(pairs[0].enabled.size, pairs[0].disabled.size);
    EXPECT_GT(pairs[0].enabled.modified, 0);
    EXPECT_EQ(pairs[1].relativePath, "Filters\\b.8bf");
    EXPECT_FALSE(pairs[1].identical);

    const TIDY_RESULT r = PAIRS_Tidy(*doc);
    ASSERT_EQ(r.removed.size(), 1u);
    EXPECT_EQ(r.removed[0].relativePath, "a.8bf");
    ASSERT_EQ(r.differ.size(), 1u);
    EXPECT_TRUE(r.failed.empty());
    EXPECT_EQ(Side("a.8bf"), "E");
    EXPECT_EQ(Side("Filters\\b.8bf"), "ED");
    EXPECT_TRUE(host.Dir().Exists("Plug-ins (disabled)/stray.8bf"));
    EXPECT_EQ(Side("d.8bf"), "E");
}

#ifndef _WIN32
TEST_F(SwitchJournalTest, TidyNeverDeletesAPlugInThatIsItsOwnDisabledCopy) {
    // The disabled folder is a link to the plug-ins folder: every plug-in
    // seems to be in both folders with the same bytes, and each is one file.
    fs::create_directory_symlink("Plug-ins", host.Native("Plug-ins (disabled)"));
    ASSERT_EQ(PAIRS_Find(*doc).size(), 4u);
    const TIDY_RESULT r = PAIRS_Tidy(*doc);
    EXPECT_TRUE(r.removed.empty());
    EXPECT_EQ(r.failed.size(), 4u);
    for (const char* rel : {"a.8bf", "Filters\\b.8bf", "Filters\\Deep\\c.8bi", "d.8bf"}) {
        EXPECT_EQ(Side(rel), "ED") << rel;
    }
}

TEST_F(SwitchJournalTest, TidyNeverDeletesTheFileAnEnabledLinkPointsTo) {
    // The enabled a.8bf is a link to the disabled one: deleting the
    // disabled copy would leave the link pointing at nothing.
    fs::create_directories(host.Native("Plug-ins (disabled)"));
    fs::rename(host.Native("Plug-ins/a.8bf"), host.Native("Plug-ins (disabled)/a.8bf"));
    fs::create_symlink("../Plug-ins (disabled)/a.8bf", host.Native("Plug-ins/a.8bf"));
    const TIDY_RESULT r = PAIRS_Tidy(*doc);
    EXPECT_TRUE(r.removed.empty());
    ASSERT_EQ(r.failed.size(), 1u);
    EXPECT_TRUE(fs::is_regular_file(host.Native("Plug-ins (disabled)/a.8bf")));
    EXPECT_TRUE(fs::is_regular_file(host.Native("Plug-ins/a.8bf")));
}
#endif

} // namespace
