// The shared MediaCore folder of today's Premiere Pro and After Effects
// ("Common\Plug-ins\<version>\MediaCore" beside their install folders): found
// as a second plug-ins folder, its records keyed with its prefix, switched,
// journalled and recovered, brought back by the uninstall, shared by two
// hosts under a second lock, and never reached through a record or a
// journal of a host that does not load it.
#include "app/HostApp.h"
#include "app/HostSession.h"
#include "app/PlugInAP.h"
#include "app/PlugInLocation.h"
#include "app/PlugInPairs.h"
#include "app/PlugInSet.h"
#include "app/PlugInSetList.h"
#include "app/SwitchJournal.h"
#include "app/SwitchRecovery.h"
#include "app/Uninstall.h"
#include "app/VantroDoc.h"
#include "lib/base/STRINGLIST.h"
#include "lib/fw/MessageBox.h"
#include "lib/os/Files.h"
#include "lib/os/Paths.h"
#include "tests/app/VantroDocTestUtil.h"
#include "tests/support/ProcessTable.h"
#include "tests/support/host/HostFixture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kPrefix = "<MediaCore 7.0>\\";

fs::path NativeOf(const std::string& win) {
    return fs::path(OS_ToNativePath(win.c_str()));
}

std::map<std::string, std::string> Snapshot(const CHostApp& host) {
    return doctest::SnapshotHostFolders(host);
}

std::vector<SWITCH_MOVE> SwitchTo(CVantroDoc& doc, const std::vector<std::string>& keys,
                                  const SWITCH_OPTIONS& options = {}) {
    return doctest::SwitchToKeys(doc, keys, options);
}

// A Premiere Pro beside a shared folder with three effects, one in a
// sub-folder, all enabled.
struct SharedHost {
    SharedHost() {
        program = adobe.AddPremierePro();
        adobe.AddShared("BorisFX\\Blur.aex");
        adobe.AddShared("BorisFX\\Glow.aex");
        adobe.AddShared("Light.aex");
    }
    AdobeFolderFixture adobe;
    std::string program;
};

const std::vector<std::string> kSharedKeys = {std::string(kPrefix) + "BorisFX\\Blur.aex",
                                              std::string(kPrefix) + "BorisFX\\Glow.aex",
                                              std::string(kPrefix) + "Light.aex"};
const std::string kOwnKey = "Common\\Own Importer.prm";

std::string Lower(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

} // namespace

// Where the shared folders are found, and where not: beside the install
// folder of a Premiere Pro or of an After Effects of today only, in any
// letter case, one for each version; never as a file or through a link.
TEST(MediaCore, FoundBesideTheInstallFolderOfTheHostsThatLoadIt) {
    struct Case {
        const char* what;
        std::vector<std::string> files;   // below the Adobe folder
        std::vector<std::string> folders; // made empty
        const char* program;              // the program folder, below the Adobe folder
        std::vector<std::string> shared;  // the shared folders found: "name|enabled|disabled"
    } cases[] = {
        {"premiere pro beside the shared folder",
         {"Adobe Premiere Pro 2025/Adobe Premiere Pro.exe", "Common/Plug-ins/7.0/MediaCore/a.aex"},
         {"Adobe Premiere Pro 2025/Plug-ins"},
         "Adobe Premiere Pro 2025",
         {"MediaCore 7.0|Common\\Plug-ins\\7.0\\MediaCore|Common\\Plug-ins\\7.0\\MediaCore "
          "(disabled)"}},
        {"premiere pro without one",
         {"Adobe Premiere Pro 2025/Adobe Premiere Pro.exe"},
         {"Adobe Premiere Pro 2025/Plug-ins", "Common/Plug-ins/7.0"},
         "Adobe Premiere Pro 2025",
         {}},
        {"other letter case, and its disabled folder there in its own",
         {"Adobe Premiere Pro 2025/Adobe Premiere Pro.exe"},
         {"Adobe Premiere Pro 2025/Plug-ins", "COMMON/plug-ins/7.0/mediacore",
          "COMMON/plug-ins/7.0/MEDIACORE (DISABLED)"},
         "Adobe Premiere Pro 2025",
         {"MediaCore 7.0|COMMON\\plug-ins\\7.0\\mediacore|COMMON\\plug-ins\\7.0\\MEDIACORE "
          "(DISABLED)"}},
        {"several versions, by name",
         {"Adobe Premiere Pro 2025/Adobe Premiere Pro.exe"},
         {"Adobe Premiere Pro 2025/Plug-ins", "Common/Plug-ins/CS6/MediaCore",
          "Common/Plug-ins/7.0/MediaCore", "Common/Plug-ins/8.0"},
         "Adobe Premiere Pro 2025",
         {"MediaCore 7.0|Common\\Plug-ins\\7.0\\MediaCore|Common\\Plug-ins\\7.0\\MediaCore "
          "(disabled)",
          "MediaCore CS6|Common\\Plug-ins\\CS6\\MediaCore|Common\\Plug-ins\\CS6\\MediaCore "
          "(disabled)"}},
        {"a MediaCore that is a file",
         {"Adobe Premiere Pro 2025/Adobe Premiere Pro.exe", "Common/Plug-ins/7.0/MediaCore"},
         {"Adobe Premiere Pro 2025/Plug-ins"},
         "Adobe Premiere Pro 2025",
         {}},
        {"a disabled sibling that is a file",
         {"Adobe Premiere Pro 2025/Adobe Premiere Pro.exe",
          "Common/Plug-ins/7.0/MediaCore (disabled)"},
         {"Adobe Premiere Pro 2025/Plug-ins", "Common/Plug-ins/7.0/MediaCore"},
         "Adobe Premiere Pro 2025",
         {}},
        {"after effects of today",
         {"Adobe After Effects 2025/Support Files/AfterFX.exe"},
         {"Adobe After Effects 2025/Support Files/Plug-ins", "Common/Plug-ins/7.0/MediaCore"},
         "Adobe After Effects 2025/Support Files",
         {"MediaCore 7.0|Common\\Plug-ins\\7.0\\MediaCore|Common\\Plug-ins\\7.0\\MediaCore "
          "(disabled)"}},
        {"an after effects of the original layout",
         {"After Effects 4.1/AfterFX.exe"},
         {"After Effects 4.1/Plug-ins", "Common/Plug-ins/7.0/MediaCore"},
         "After Effects 4.1",
         {}},
        {"photoshop of today does not load it",
         {"Adobe Photoshop 2025/Photoshop.exe"},
         {"Adobe Photoshop 2025/Plug-ins", "Common/Plug-ins/7.0/MediaCore"},
         "Adobe Photoshop 2025",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        for (const std::string& f : c.files) {
            dir.WriteFile(f, HostFixture::HostExeBytes("25.1"));
        }
        for (const std::string& f : c.folders) {
            fs::create_directories(dir.Native() / f);
        }
        CHostApp host((dir.Win(c.program) + "\\").c_str());
        ASSERT_TRUE(host.IsHostFound());
        std::vector<std::string> shared;
        for (const HOST_FOLDERS& f : host.GetPlugInFolders()) {
            if (f.prefix.empty()) {
                EXPECT_EQ(&f, &host.GetPlugInFolders()[0]); // the host's own comes first
                EXPECT_EQ(f.enabled, std::string(host.PlugInsRoot) + host.PlugInsFolder);
                EXPECT_TRUE(f.lockPath.empty());
                continue;
            }
            const std::string root = dir.Win() + "\\";
            EXPECT_EQ(f.prefix, "<" + f.name + ">\\");
            EXPECT_EQ(f.lockPath.substr(0, root.size()), root);
            // The folder itself, under a name that reaches it (its real
            // name where names differ in letter case; on Windows the name
            // looked for reaches it too).
            EXPECT_TRUE(fs::is_directory(NativeOf(f.enabled))) << f.enabled;
            shared.push_back(Lower(f.name + "|" + f.enabled.substr(root.size()) + "|" +
                                   f.disabled.substr(root.size())));
        }
        std::vector<std::string> expected;
        for (const std::string& e : c.shared) {
            expected.push_back(Lower(e));
        }
        EXPECT_EQ(shared, expected);
        EXPECT_EQ(host.HasSharedFolders() != FALSE, !c.shared.empty());
    }
}

#ifndef _WIN32
// A MediaCore that is a symbolic link (to a folder elsewhere) is not taken:
// the moves would reach files that are not the shared folder's. A version
// folder whose name no Windows name can hold has no prefix.
TEST(MediaCore, ALinkOrAForeignVersionNameIsNotTaken) {
    for (const char* what : {"link", "foreign version"}) {
        SCOPED_TRACE(what);
        AdobeFolderFixture adobe;
        const std::string program = adobe.AddPremierePro();
        const fs::path plugIns = adobe.Dir().Native() / "Common" / "Plug-ins";
        if (std::string(what) == "link") {
            fs::create_directories(adobe.Dir().Native() / "elsewhere");
            fs::create_directories(plugIns / "7.0");
            fs::create_directory_symlink(adobe.Dir().Native() / "elsewhere",
                                         plugIns / "7.0" / "MediaCore");
        } else {
            fs::create_directories(plugIns / "7>0" / "MediaCore");
        }
        CHostApp host(program.c_str());
        EXPECT_FALSE(host.HasSharedFolders());
    }
}
#endif

// Records of the shared folder carry its prefix and are listed and located
// there; a switch to none and back is exact across both pairs of folders,
// and its journal (second form) names the shared folder.
TEST(MediaCore, RecordsAreKeyedAndASwitchAndBackIsExactAcrossBothFolders) {
    SharedHost shared;
    CMessageBoxCapture messages;
    CHostSession session;
    ASSERT_EQ(session.Open(shared.program.c_str(), TRUE), HOST_OPEN::Opened);
    CVantroDoc& doc = session.Doc();
    ASSERT_EQ(doc.m_MasterList.GetCount(), 4);
    for (const std::string& key : kSharedKeys) {
        const CPlugInAP* rec = doc.FindPlugIn(key);
        ASSERT_NE(rec, nullptr) << key;
        EXPECT_EQ(GetPlugInLocation(session.Host(), *rec), PLUGIN_LOCATION::Enabled) << key;
        EXPECT_FALSE(rec->m_PiPLName.empty()) << key; // read from the 64-bit file there
    }
    ASSERT_NE(doc.FindPlugIn(kOwnKey), nullptr);

    const auto before = Snapshot(session.Host());
    // Only the host's own plug-in and one shared one stay enabled.
    JOURNAL_PLAN journalled;
    SWITCH_OPTIONS options;
    options.setName = "Lean";
    options.onMove = [&](const SWITCH_MOVE&) {
        if (!journalled.moves.empty()) {
            return;
        }
        std::string bytes;
        std::string why;
        ASSERT_TRUE(OS_ReadWholeFile(JOURNAL_Path(session.Host()).c_str(), bytes));
        EXPECT_EQ(bytes.substr(0, 26), "VantroHX switch journal 2\n");
        ASSERT_TRUE(JOURNAL_Parse(bytes, journalled, why)) << why;
    };
    std::vector<SWITCH_MOVE> moves = SwitchTo(doc, {kOwnKey, kSharedKeys[2]}, options);
    ASSERT_EQ(moves.size(), 2u);
    for (const SWITCH_MOVE& m : moves) {
        EXPECT_TRUE(m.ok) << m.relativePath;
        EXPECT_FALSE(m.enable);
        EXPECT_NE(m.from.find("MediaCore\\BorisFX\\"), std::string::npos) << m.from;
        EXPECT_NE(m.to.find("MediaCore (disabled)\\BorisFX\\"), std::string::npos) << m.to;
    }
    ASSERT_EQ(journalled.shared.size(), 1u);
    EXPECT_EQ(journalled.shared[0].prefix, kPrefix);
    EXPECT_EQ(journalled.shared[0].enabledFolder, shared.adobe.SharedPath());
    EXPECT_EQ(journalled.shared[0].disabledFolder, shared.adobe.SharedPath("7.0", false));
    EXPECT_EQ(GetPlugInLocation(session.Host(), *doc.FindPlugIn(kSharedKeys[0])),
              PLUGIN_LOCATION::Disabled);
    EXPECT_TRUE(
        fs::exists(NativeOf(shared.adobe.SharedPath("7.0", false)) / "BorisFX" / "Glow.aex"));

    // None, then every plug-in again: each file where it was, with its bytes.
    moves = SwitchTo(doc, {});
    EXPECT_EQ(moves.size(), 2u);
    std::vector<std::string> all = kSharedKeys;
    all.push_back(kOwnKey);
    moves = SwitchTo(doc, all);
    EXPECT_EQ(moves.size(), 4u);
    EXPECT_EQ(Snapshot(session.Host()), before);
    // The emptied sub-folder of the shared disabled folder went.
    EXPECT_FALSE(fs::exists(NativeOf(shared.adobe.SharedPath("7.0", false)) / "BorisFX"));

    // Saved and read again: the same records, keys and all.
    ASSERT_TRUE(doc.SaveMaster());
    CHostSession again;
    ASSERT_EQ(again.Open(shared.program.c_str(), FALSE), HOST_OPEN::Opened);
    for (const std::string& key : kSharedKeys) {
        EXPECT_NE(again.Doc().FindPlugIn(key), nullptr) << key;
    }
    EXPECT_TRUE(messages.Texts().empty());
}

// An interrupted switch whose moves lie in both pairs of folders: examined
// move by move, then finished or undone exactly.
TEST(MediaCore, AnInterruptedSwitchIsFinishedOrUndoneAcrossBothFolders) {
    for (const bool finish : {true, false}) {
        SCOPED_TRACE(finish ? "finish" : "undo");
        SharedHost shared;
        CMessageBoxCapture messages;
        CHostSession session;
        ASSERT_EQ(session.Open(shared.program.c_str(), TRUE), HOST_OPEN::Opened);
        const CHostApp& host = session.Host();
        const auto before = Snapshot(host);
        // A switch to none, killed after its second move: the journal holds
        // the plan; two files moved (one of each pair), two not.
        JOURNAL_PLAN plan;
        plan.setName = "None";
        plan.enabledFolder = host.GetPlugInFolders()[0].enabled;
        plan.disabledFolder = host.GetPlugInFolders()[0].disabled;
        plan.shared.push_back(
            {kPrefix, shared.adobe.SharedPath(), shared.adobe.SharedPath("7.0", false)});
        plan.moves = {{kOwnKey, false},
                      {kSharedKeys[0], false},
                      {kSharedKeys[1], false},
                      {kSharedKeys[2], false}};
        const auto move = [](const std::string& from, const std::string& to) {
            fs::create_directories(NativeOf(to).parent_path());
            fs::rename(NativeOf(from), NativeOf(to));
        };
        move(plan.enabledFolder + "\\" + kOwnKey, plan.disabledFolder + "\\" + kOwnKey);
        move(shared.adobe.SharedPath() + "\\BorisFX\\Blur.aex",
             shared.adobe.SharedPath("7.0", false) + "\\BorisFX\\Blur.aex");
        ASSERT_TRUE(JOURNAL_Write(JOURNAL_Path(host).c_str(), plan));

        const RECOVERY_EXAMINATION exam = RECOVERY_Examine(host);
        ASSERT_TRUE(exam.readable) << exam.why;
        ASSERT_EQ(exam.moves.size(), 4u);
        EXPECT_EQ(exam.done, 2u);
        EXPECT_EQ(exam.notDone, 2u);
        EXPECT_EQ(exam.moves[1].folders, 1u);
        EXPECT_EQ(exam.moves[1].state, RECOVERY_STATE::Done);
        EXPECT_EQ(exam.moves[2].state, RECOVERY_STATE::NotDone);
        const RECOVERY_RESULT r = finish ? RECOVERY_Finish(host, exam) : RECOVERY_Undo(host, exam);
        EXPECT_TRUE(r.done);
        EXPECT_EQ(r.moved, 2);
        EXPECT_TRUE(r.failed.empty());
        const auto after = Snapshot(host);
        if (finish) {
            for (const auto& [tagged, bytes] : after) {
                EXPECT_EQ(tagged.substr(0, 2), "D:") << tagged;
            }
            EXPECT_EQ(after.size(), before.size());
        } else {
            EXPECT_EQ(after, before);
        }
        EXPECT_FALSE(RECOVERY_Examine(host).present);
    }
}

// A journal is used only for folders this host loads: one that names a
// shared folder is refused by a host without it (and by an older version,
// which knows no second form), and a move under a prefix the journal does
// not name is refused as it is read.
TEST(MediaCore, AJournalOfOtherFoldersOrPrefixesIsRefused) {
    SharedHost shared;
    CHostApp host(shared.program.c_str());
    JOURNAL_PLAN plan;
    plan.enabledFolder = host.GetPlugInFolders()[0].enabled;
    plan.disabledFolder = host.GetPlugInFolders()[0].disabled;
    plan.moves = {{kSharedKeys[0], false}};
    JOURNAL_PLAN read;
    std::string why;
    // The first form cannot hold a shared folder's move.
    EXPECT_FALSE(JOURNAL_Parse(JOURNAL_Format(plan), read, why));
    plan.shared.push_back(
        {kPrefix, shared.adobe.SharedPath(), shared.adobe.SharedPath("7.0", false)});
    EXPECT_TRUE(JOURNAL_Parse(JOURNAL_Format(plan), read, why)) << why;
    // Leading out of the shared folder, or under another prefix.
    for (const char* key :
         {"<MediaCore 7.0>\\..\\..\\Evil.aex", "<MediaCore 8.0>\\x.aex", "<MediaCore 7.0>\\"}) {
        SCOPED_TRACE(key);
        JOURNAL_PLAN bad = plan;
        bad.moves = {{key, false}};
        EXPECT_FALSE(JOURNAL_Parse(JOURNAL_Format(bad), read, why));
    }
    // A prefix that is not one.
    JOURNAL_PLAN badPrefix = plan;
    badPrefix.shared[0].prefix = "MediaCore 7.0\\";
    EXPECT_FALSE(JOURNAL_Parse(JOURNAL_Format(badPrefix), read, why));

    // The journal of this host's switch, found beside a Photoshop that loads
    // no shared folder: refused as written for other folders.
    HostFixture photoshop;
    photoshop.MakeHost("Photoshop.exe", "26.1");
    plan.enabledFolder = photoshop.PlugInsPath();
    plan.disabledFolder = photoshop.DisabledPath();
    ASSERT_TRUE(JOURNAL_Write(JOURNAL_Path(photoshop.Host()).c_str(), plan));
    const RECOVERY_EXAMINATION exam = RECOVERY_Examine(photoshop.Host());
    EXPECT_TRUE(exam.present);
    EXPECT_FALSE(exam.readable);
    EXPECT_NE(exam.why.find("other folders"), std::string::npos) << exam.why;
}

// The uninstall brings the shared plug-ins back and removes the emptied
// "MediaCore (disabled)"; so it does after an older version's uninstall
// deleted the master file and left shared plug-ins disabled.
TEST(MediaCore, UninstallBringsSharedPlugInsBackAndRemovesTheDisabledFolder) {
    for (const bool masterDeleted : {false, true}) {
        SCOPED_TRACE(masterDeleted ? "after an older version's uninstall" : "this version's");
        SharedHost shared;
        CMessageBoxCapture messages;
        std::map<std::string, std::string> before;
        {
            CHostSession session;
            ASSERT_EQ(session.Open(shared.program.c_str(), TRUE), HOST_OPEN::Opened);
            before = Snapshot(session.Host());
            EXPECT_EQ(SwitchTo(session.Doc(), {}).size(), 4u);
            ASSERT_TRUE(session.Doc().SaveMaster());
            if (masterDeleted) {
                // What an older uninstall does: its own plug-ins back, the
                // master file gone, the shared ones left where they are.
                fs::rename(NativeOf(session.Host().GetPlugInFolders()[0].disabled + "\\" + kOwnKey),
                           NativeOf(session.Host().GetPlugInFolders()[0].enabled + "\\" + kOwnKey));
                ASSERT_TRUE(session.Doc().DeleteMaster());
            }
        }
        CHostSession session;
        ASSERT_EQ(session.Open(shared.program.c_str(), TRUE), HOST_OPEN::Opened);
        const UNINSTALL_RESULT r = RunUninstall(session.Doc());
        EXPECT_EQ(r.failed, 0);
        EXPECT_EQ(r.enabled, masterDeleted ? 3 : 4);
        EXPECT_TRUE(r.configRemoved || masterDeleted);
        EXPECT_EQ(r.filesLeft, 0);
        ASSERT_EQ(r.sharedDisabledRemoved.size(), 1u);
        EXPECT_EQ(r.sharedDisabledRemoved[0], shared.adobe.SharedPath("7.0", false));
        EXPECT_FALSE(fs::exists(NativeOf(shared.adobe.SharedPath("7.0", false))));
        EXPECT_EQ(Snapshot(session.Host()), before);
        // The lock files go too, the shared folder's with the host's.
        EXPECT_TRUE(session.UnlockAndRemoveLockFile());
        EXPECT_FALSE(fs::exists(NativeOf(session.Host().GetPlugInFolders()[1].lockPath)));
    }
}

// Two hosts load one shared folder: while one holds its lock the other's
// writer waits for it, then gives up with a message that says why; while one
// runs, the other's switch is refused.
TEST(MediaCore, TwoHostsShareTheFolderUnderASecondLock) {
    AdobeFolderFixture adobe;
    const std::string ppro = adobe.AddPremierePro();
    const std::string ae = adobe.AddAfterEffects();
    adobe.AddShared("BorisFX\\Blur.aex");
    CMessageBoxCapture messages;
    {
        const CHostApp pproHost(ppro.c_str());
        const CHostApp aeHost(ae.c_str());
        ASSERT_EQ(pproHost.HostIndex, CHostApp::kPremierePro);
        ASSERT_EQ(aeHost.HostIndex, 2);
        ASSERT_TRUE(pproHost.HasSharedFolders());
        ASSERT_TRUE(aeHost.HasSharedFolders());
        EXPECT_EQ(pproHost.GetPlugInFolders()[1].enabled, aeHost.GetPlugInFolders()[1].enabled);
        EXPECT_EQ(pproHost.GetPlugInFolders()[1].lockPath, aeHost.GetPlugInFolders()[1].lockPath);
    }
    {
        CHostSession afterEffects;
        ASSERT_EQ(afterEffects.Open(ae.c_str(), TRUE), HOST_OPEN::Opened);
        CHostSession premiere;
        EXPECT_EQ(premiere.Open(ppro.c_str(), TRUE, 200), HOST_OPEN::Busy);
        ASSERT_EQ(messages.Texts().size(), 1u);
        EXPECT_NE(messages.Texts()[0].find("shared folder"), std::string::npos)
            << messages.Texts()[0];
        EXPECT_NE(messages.Texts()[0].find("for another host"), std::string::npos);
        // Its own lock was let go of again: a writer of Premiere Pro that
        // needs no shared folder is not kept out by it.
        EXPECT_FALSE(premiere.IsLocked());
        // A reader is never kept out.
        EXPECT_EQ(premiere.Open(ppro.c_str(), FALSE), HOST_OPEN::Opened);
        // After Effects' switch moves the shared plug-in out.
        EXPECT_EQ(SwitchTo(afterEffects.Doc(), {}).size(), 2u);
    }
    messages.Clear();
    // Its lock let go of, Premiere Pro's writer gets in, and sees the shared
    // plug-in where After Effects put it.
    CHostSession premiere;
    ASSERT_EQ(premiere.Open(ppro.c_str(), TRUE, 200), HOST_OPEN::Opened);
    const CPlugInAP* rec = premiere.Doc().FindPlugIn(std::string(kPrefix) + "BorisFX\\Blur.aex");
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(GetPlugInLocation(premiere.Host(), *rec), PLUGIN_LOCATION::Disabled);

    // A running After Effects refuses Premiere Pro's switch, and the other
    // way round; each host's own message when it runs itself.
    struct Case {
        const char* running; // its executable, as Wine starts it
        const char* program;
        const char* message;
    } cases[] = {
        {"C:\\Program Files\\Adobe\\Adobe After Effects 2025\\Support Files\\AfterFX.exe",
         ppro.c_str(),
         "Adobe After Effects is currently running and loads the plug-ins of the shared MediaCore "
         "folder.  Cannot switch sets."},
        {"C:\\Program Files\\Adobe\\Adobe Premiere Pro 2025\\Adobe Premiere Pro.exe", ae.c_str(),
         "Adobe Premiere Pro is currently running and loads the plug-ins of the shared MediaCore "
         "folder.  Cannot switch sets."},
        {"C:\\Program Files\\Adobe\\Adobe Premiere Pro 2025\\Adobe Premiere Pro.exe", ppro.c_str(),
         "Adobe Premiere Pro is currently running.  Cannot switch sets."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        FakeProcessTable table;
        table.Add({{"/usr/lib/wine/wine64", c.running}});
        messages.Clear();
        const CHostApp host(c.program);
        EXPECT_FALSE(host.CanSwitchSets());
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{c.message});
    }
    // Nothing runs: both may switch.
    messages.Clear();
    EXPECT_TRUE(CHostApp(ppro.c_str()).CanSwitchSets());
    EXPECT_TRUE(CHostApp(ae.c_str()).CanSwitchSets());
    EXPECT_TRUE(messages.Texts().empty());
}

// Hostile records: a key with a shared folder's prefix in the master file of
// a host that loads no shared folder, and keys that would leave the shared
// folder or name another version, are never moved nor looked at.
TEST(MediaCore, PrefixedKeysNeverEscapeTheFolders) {
    struct Case {
        const char* what;
        bool shared;     // a Premiere Pro beside the shared folder; else a Photoshop of today
        const char* key; // the planted record
    } cases[] = {
        {"a prefix on a host without the folder", false, "<MediaCore 7.0>\\Light.aex"},
        {"leading out of the shared folder", true,
         "<MediaCore 7.0>\\..\\..\\7.0\\MediaCore\\Light.aex"},
        {"another version", true, "<MediaCore 8.0>\\Light.aex"},
        {"a prefix alone", true, "<MediaCore 7.0>\\"},
        {"a bare prefix name", true, "<MediaCore 7.0>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AdobeFolderFixture adobe;
        const std::string program = c.shared ? adobe.AddPremierePro() : [&] {
            adobe.Dir().WriteFile("Adobe Photoshop 2025/Photoshop.exe",
                                  HostFixture::HostExeBytes("26.1"));
            adobe.Dir().WriteFile("Adobe Photoshop 2025/Plug-ins/Own.8bf",
                                  HostFixture::PlugInBytes({}));
            return adobe.Dir().Win("Adobe Photoshop 2025") + "\\";
        }();
        adobe.AddShared("Light.aex");
        adobe.AddShared("8.0.aex", true, "8.0", "Other");
        CMessageBoxCapture messages;
        {
            CHostSession session;
            ASSERT_EQ(session.Open(program.c_str(), TRUE), HOST_OPEN::Opened);
            CObject*& slot = session.Doc().m_MasterList[c.key];
            delete slot;
            slot = new CPlugInAP((adobe.Dir().Win("x.aex")).c_str(), c.key);
            ASSERT_TRUE(session.Doc().SaveMaster());
        }
        CHostSession session;
        ASSERT_EQ(session.Open(program.c_str(), TRUE), HOST_OPEN::Opened);
        const CPlugInAP* rec = session.Doc().FindPlugIn(c.key);
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(GetPlugInLocation(session.Host(), *rec), PLUGIN_LOCATION::Missing);
        PLUGIN_PAIR pair;
        EXPECT_FALSE(PAIRS_Get(session.Host(), c.key, pair));
        const auto before = Snapshot(session.Host());
        const std::string light = adobe.SharedPath() + "\\Light.aex";
        for (const bool enableIt : {false, true}) {
            for (const SWITCH_MOVE& m : SwitchTo(session.Doc(), {}, {})) {
                EXPECT_NE(m.relativePath, c.key);
            }
            std::vector<std::string> keys = {c.key};
            for (const auto& entry : session.Doc().m_MasterList) {
                if (enableIt) {
                    keys.push_back(entry.key.c_str());
                }
            }
            SwitchTo(session.Doc(), keys);
        }
        EXPECT_EQ(Snapshot(session.Host()), before);
        EXPECT_TRUE(fs::exists(NativeOf(light)));
        const UNINSTALL_RESULT r = RunUninstall(session.Doc());
        for (const SWITCH_MOVE& m : r.moves) {
            EXPECT_NE(m.relativePath, c.key);
        }
        EXPECT_TRUE(fs::exists(NativeOf(light)));
        EXPECT_TRUE(fs::exists(adobe.Dir().Native() / "Common/Plug-ins/8.0/Other/8.0.aex"));
    }
}
