// The uninstall command line, the folder-content counter, the uninstall
// sequence and the first-start defaults after loading.
#include "app/Uninstall.h"
#include "app/PlugInAP.h"
#include "app/PlugInSet.h"
#include "app/VantroDoc.h"
#include "lib/base/STRINGLIST.h"
#include "lib/fw/MessageBox.h"
#include "lib/os/Sys.h"
#include "tests/support/ProcessTable.h"
#include "tests/support/host/HostFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

TEST(UninstallCommandLine, SubstringRule) {
    struct Case {
        const char* commandLine;
        BOOL expected;
    } cases[] = {
        {"uninstall", TRUE},      {"/UNINSTALL", TRUE}, {"-x Uninstall now", TRUE},
        {"preuninstaller", TRUE}, // inside a longer word
        {"UnInstall", FALSE},     // mixed case is not one of the three forms
        {"install", FALSE},       {"", FALSE},          {nullptr, FALSE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsUninstallCommandLine(c.commandLine), c.expected)
            << (c.commandLine ? c.commandLine : "(null)");
    }
}

class UninstallTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Host.MakeHost("Photoshp.exe", "7.0");
        m_Saved = AfxSetMessageBoxHandler([this](const std::string& text, UINT) {
            m_Messages.push_back(text);
            return IDOK;
        });
    }
    void TearDown() override { AfxSetMessageBoxHandler(m_Saved); }

    // A loaded document over the host folder as it is now.
    std::unique_ptr<CVantroDoc> Load() {
        auto doc = std::make_unique<CVantroDoc>(&m_Host.Host());
        doc->LoadMaster();
        return doc;
    }
    bool Enabled(const std::string& rel) { return fs::exists(m_Host.Native("Plug-ins/" + rel)); }
    // A relative path (of 59-letter sub-folders) whose full path below the
    // plug-ins folder is length characters long.
    std::string PathBelowThePlugInsFolder(std::size_t length) {
        const std::string folder = m_Host.Host().AppRoot + std::string("Plug-ins\\");
        const std::size_t room = length - folder.size() - 4;
        EXPECT_GT(room, 20u);
        std::string rel;
        while (rel.size() + 1 + 60 < room) {
            rel += std::string(59, 'd') + "/";
        }
        rel += std::string(room - rel.size(), 'n') + ".8bf";
        EXPECT_EQ(folder.size() + rel.size(), length);
        return rel;
    }
    bool Disabled(const std::string& rel) {
        return fs::exists(m_Host.Native("Plug-ins (disabled)/" + rel));
    }

    HostFixture m_Host;
    std::vector<std::string> m_Messages;
    AFX_MESSAGEBOX_HANDLER m_Saved;
};

TEST_F(UninstallTest, CountFilesInFolderCountsFilesAtEveryDepth) {
    m_Host.AddPlugIn("a.8bf", false);
    m_Host.AddPlugIn("sub/b.8bf", false);
    m_Host.AddPlugIn("sub/deeper/c.txt", false);
    fs::create_directories(m_Host.Native("Plug-ins (disabled)/empty"));
    EXPECT_EQ(CountFilesInFolder(m_Host.DisabledPath().c_str()), 3);
    EXPECT_EQ(CountFilesInFolder((m_Host.DisabledPath() + "\\empty").c_str()), 0);
    EXPECT_EQ(CountFilesInFolder((m_Host.Root() + "missing").c_str()), 0);
}

TEST_F(UninstallTest, EveryRecordComesBackEvenWithTwoFilesOfOneName) {
    // Only disabled copies: their sub-folders are missing on the enabled side,
    // and the uninstall makes them.
    m_Host.AddPlugIn("A/Blur.8bf", false);
    m_Host.AddPlugIn("B/blur.8BF", false);
    m_Host.AddPlugIn("top.8bf", true);
    m_Host.AddPlugIn("Deep/er/x.8bi", false);
    auto doc = Load();
    ASSERT_EQ(doc->m_MasterList.GetCount(), 4);
    ASSERT_TRUE(doc->SaveMaster());
    ASSERT_TRUE(fs::exists(m_Host.Native("config.VantroHX")));

    UNINSTALL_RESULT r = RunUninstall(*doc);
    EXPECT_FALSE(r.hostRunning);
    EXPECT_EQ(r.enabled, 3);
    EXPECT_EQ(r.failed, 0);
    for (const char* rel : {"A/Blur.8bf", "B/blur.8BF", "top.8bf", "Deep/er/x.8bi"}) {
        EXPECT_TRUE(Enabled(rel)) << rel;
        EXPECT_FALSE(Disabled(rel)) << rel;
    }
    EXPECT_TRUE(r.configRemoved);
    EXPECT_FALSE(fs::exists(m_Host.Native("config.VantroHX")));
    EXPECT_EQ(r.filesLeft, 0);
    // The emptied sub-folders stay, so the folder itself cannot go.
    EXPECT_FALSE(r.disabledRemoved);
    EXPECT_TRUE(fs::exists(m_Host.Native("Plug-ins (disabled)/A")));
}

TEST_F(UninstallTest, FlatDisabledFolderIsRemovedAndMissingMasterFileIsReported) {
    m_Host.AddPlugIn("x.8bf", false);
    auto doc = Load();
    UNINSTALL_RESULT r = RunUninstall(*doc);
    EXPECT_EQ(r.enabled, 1);
    EXPECT_FALSE(r.configRemoved); // there was none: reported, the rest still runs
    EXPECT_TRUE(r.disabledRemoved);
    EXPECT_FALSE(fs::exists(m_Host.Native("Plug-ins (disabled)")));
    EXPECT_TRUE(Enabled("x.8bf"));
}

TEST_F(UninstallTest, AFailedMoveKeepsTheMasterFile) {
    m_Host.AddPlugIn("x.8bf", false);
    m_Host.AddPlugIn("y.8bf", false);
    auto doc = Load();
    ASSERT_TRUE(doc->SaveMaster());
    // A folder of the same name stands in the way of one plug-in.
    fs::create_directories(m_Host.Native("Plug-ins/x.8bf"));
    UNINSTALL_RESULT r = RunUninstall(*doc);
    EXPECT_EQ(r.enabled, 1);
    EXPECT_EQ(r.failed, 1);
    EXPECT_FALSE(r.configRemoved);
    EXPECT_TRUE(fs::exists(m_Host.Native("config.VantroHX")));
    EXPECT_TRUE(Disabled("x.8bf"));
    EXPECT_TRUE(Enabled("y.8bf"));
}

// What the caller needs to say what happened: whether there was a master
// file, and why deleting it failed; names no walk sees still keep the
// disabled folder counted as not empty.
TEST_F(UninstallTest, TheResultSaysWhatHappenedToTheMasterFile) {
    m_Host.AddPlugIn("x.8bf", false);
    {
        auto doc = Load();
        UNINSTALL_RESULT r = RunUninstall(*doc);
        EXPECT_FALSE(r.configExisted);
        EXPECT_FALSE(r.configRemoved);
    }
    m_Host.AddPlugIn("y.8bf", false);
    m_Host.Dir().WriteFile("Plug-ins (disabled)/notes: old.txt", "no Windows name");
    auto doc = Load();
    ASSERT_TRUE(doc->SaveMaster());
    // The second removal is the master file's (the first, the switch
    // journal's when the moves are done).
    OS_FaultArm(2, EROFS, 1u << static_cast<int>(OsOp::Unlink));
    UNINSTALL_RESULT r = RunUninstall(*doc);
    OS_FaultDisarm();
    EXPECT_EQ(r.failed, 0);
    EXPECT_TRUE(r.configExisted);
    EXPECT_FALSE(r.configRemoved);
    EXPECT_EQ(r.configError, EROFS);
    EXPECT_TRUE(fs::exists(m_Host.Native("config.VantroHX")));
    EXPECT_EQ(r.filesLeft, 1);
    EXPECT_FALSE(r.disabledRemoved);
}

TEST_F(UninstallTest, FilesWithoutRecordKeepTheDisabledFolder) {
    m_Host.AddPlugIn("x.8bf", false);
    auto doc = Load();
    m_Host.Dir().WriteFile("Plug-ins (disabled)/notes.txt", "mine");
    UNINSTALL_RESULT r = RunUninstall(*doc);
    EXPECT_EQ(r.filesLeft, 1);
    EXPECT_FALSE(r.disabledRemoved);
    EXPECT_TRUE(fs::exists(m_Host.Native("Plug-ins (disabled)/notes.txt")));
}

TEST_F(UninstallTest, RunningHostStopsEverything) {
    m_Host.AddPlugIn("x.8bf", false);
    auto doc = Load();
    ASSERT_TRUE(doc->SaveMaster());
    FakeProcessTable table;
    table.Add({{m_Host.Host().m_PathName}});

    UNINSTALL_RESULT r = RunUninstall(*doc);

    EXPECT_TRUE(r.hostRunning);
    ASSERT_EQ(m_Messages.size(), 1u);
    EXPECT_EQ(m_Messages[0], "Adobe Photoshop is currently running.  Cannot switch sets.");
    EXPECT_TRUE(fs::exists(m_Host.Native("config.VantroHX")));
    EXPECT_TRUE(Disabled("x.8bf"));
}

TEST_F(UninstallTest, FirstStartDefaultsOnlyWhenBothListsAreEmpty) {
    PlugInOptions o;
    o.kind = "8BFM";
    o.name = "Twirl...";
    o.catg = "Distort";
    m_Host.AddPlugIn("Filters/Twirl.8bf", true, o);

    // A fresh host: the built-in sets, the menu base sets, the folder base sets.
    auto doc = Load();
    EXPECT_TRUE(doc->AddFirstStartDefaults());
    EXPECT_NE(doc->m_Sets.FindSetByName("Full"), nullptr);
    EXPECT_NE(doc->m_BaseSets.FindSetByName("Full Base"), nullptr);
    EXPECT_NE(doc->m_BaseSets.FindSetByName("Menu>>Distort"), nullptr);
    EXPECT_NE(doc->m_BaseSets.FindSetByName("Folder>>Filters"), nullptr);

    // A master file with regular sets but no base sets: nothing is added.
    doc->m_BaseSets.RemoveAll();
    ASSERT_TRUE(doc->SaveMaster());
    auto again = Load();
    EXPECT_EQ(again->m_BaseSets.GetCount(), 0);
    EXPECT_FALSE(again->AddFirstStartDefaults());
    EXPECT_EQ(again->m_BaseSets.GetCount(), 0);

    // Every set deleted by the user: the defaults come back at the next start.
    again->m_Sets.RemoveAll();
    ASSERT_TRUE(again->SaveMaster());
    auto third = Load();
    EXPECT_TRUE(third->AddFirstStartDefaults());
    EXPECT_NE(third->m_Sets.FindSetByName("Full"), nullptr);
}

} // namespace

#ifndef _WIN32 // symbolic links
TEST_F(UninstallTest, FoldersAreMadeOnlyInsideThePlugInsFolder) {
    // A sub-folder of the plug-ins folder that is a symbolic link to a folder
    // outside the host: bringing back a plug-in below it must not make
    // folders out there (nor move the file there).
    TempDir outside;
    fs::create_symlink(outside.Native(), m_Host.Native("Plug-ins/Linked"));
    m_Host.AddPlugIn("Linked/Deep/x.8bf", false);
    m_Host.AddPlugIn("Real/y.8bf", false);
    auto doc = Load();
    ASSERT_EQ(doc->m_MasterList.GetCount(), 2);

    UNINSTALL_RESULT r = RunUninstall(*doc);
    EXPECT_FALSE(fs::exists(outside.Native() / "Deep"));
    EXPECT_TRUE(fs::is_empty(outside.Native()));
    EXPECT_EQ(r.failed, 1);
    EXPECT_TRUE(Disabled("Linked/Deep/x.8bf"));
    EXPECT_TRUE(Enabled("Real/y.8bf"));
    EXPECT_FALSE(r.configRemoved);
}

TEST_F(UninstallTest, APlugInThatIsARelativeLinkGoesAndComesBackAsALink) {
    // Filters/Wave.8bf -> ../Shared/Wave.bin: in the disabled folder the link
    // points at nothing, and is still the plug-in's name, to be switched
    // and brought back as it went.
    m_Host.AddPlugIn("Shared/Wave.bin", true);
    fs::create_directories(m_Host.Native("Plug-ins/Filters"));
    fs::create_symlink("../Shared/Wave.bin", m_Host.Native("Plug-ins/Filters/Wave.8bf"));
    m_Host.AddPlugIn("Filters/Twirl.8bf", true);
    auto doc = Load();
    ASSERT_EQ(doc->m_MasterList.GetCount(), 2);
    ASSERT_TRUE(doc->SaveMaster());
    const auto isLink = [&](const std::string& side) {
        const fs::path link = m_Host.Native(side + "/Filters/Wave.8bf");
        return fs::is_symlink(fs::symlink_status(link)) &&
               fs::read_symlink(link) == "../Shared/Wave.bin";
    };

    auto none = std::make_unique<CPlugInSet>("None", 1);
    doc->SwitchPlugIns(none->m_pPlugIns);
    ASSERT_TRUE(isLink("Plug-ins (disabled)"));
    ASSERT_FALSE(fs::exists(fs::symlink_status(m_Host.Native("Plug-ins/Filters/Wave.8bf"))));
    // A new start finds it where it is.
    doc = Load();
    CPlugInAP* pWave = nullptr;
    for (const auto& entry : doc->m_MasterList) {
        if (entry.key == "Filters\\Wave.8bf") {
            pWave = static_cast<CPlugInAP*>(entry.value);
        }
    }
    ASSERT_NE(pWave, nullptr);

    UNINSTALL_RESULT r = RunUninstall(*doc);
    EXPECT_EQ(r.failed, 0);
    EXPECT_EQ(r.enabled, 2);
    EXPECT_TRUE(isLink("Plug-ins"));
    EXPECT_FALSE(
        fs::exists(fs::symlink_status(m_Host.Native("Plug-ins (disabled)/Filters/Wave.8bf"))));
    EXPECT_TRUE(r.configRemoved);
    EXPECT_EQ(m_Host.Dir().ReadFile("Plug-ins/Filters/Wave.8bf"),
              m_Host.Dir().ReadFile("Plug-ins/Shared/Wave.bin"));
}
#endif

TEST_F(UninstallTest, APlugInThatNeedsNoMoveIsNeverFailedForItsOtherSidePath) {
    // A path that fits below "Plug-ins" but not below "Plug-ins (disabled)"
    // (260 characters in all): enabled, it needs no move.
    const std::string rel = PathBelowThePlugInsFolder(OS_MAX_PATH);
    m_Host.AddPlugIn(rel, true);
    m_Host.AddPlugIn("short.8bf", false);
    auto doc = Load();
    ASSERT_EQ(doc->m_MasterList.GetCount(), 2);
    ASSERT_TRUE(doc->SaveMaster());

    UNINSTALL_RESULT r = RunUninstall(*doc);
    EXPECT_EQ(r.failed, 0);
    EXPECT_EQ(r.enabled, 1);
    EXPECT_TRUE(r.configRemoved);
    EXPECT_TRUE(Enabled(rel));
    EXPECT_TRUE(Enabled("short.8bf"));
}

TEST_F(UninstallTest, APlugInLeftDisabledThatItCannotTakeUpIsReportedAndKeepsTheMasterFile) {
    // A path that fits below "Plug-ins" but not below "Plug-ins (disabled)":
    // the program never takes up the disabled file, nor brings it back.
    const std::string rel = PathBelowThePlugInsFolder(OS_MAX_PATH - 4);
    m_Host.AddPlugIn(rel, false);
    m_Host.AddPlugIn("short.8bf", false);
    auto doc = Load();
    ASSERT_EQ(doc->m_MasterList.GetCount(), 1);
    ASSERT_TRUE(doc->SaveMaster());

    UNINSTALL_RESULT r = RunUninstall(*doc);
    EXPECT_EQ(r.enabled, 1);
    std::string windowsRel = rel;
    std::replace(windowsRel.begin(), windowsRel.end(), '/', '\\');
    EXPECT_EQ(r.leftDisabled, std::vector<std::string>{windowsRel});
    EXPECT_EQ(r.failed, 1);
    EXPECT_FALSE(r.configRemoved);
    EXPECT_TRUE(m_Host.Dir().Exists("config.VantroHX"));
    EXPECT_TRUE(Disabled(rel));

    // Moved back by hand, it is no longer left: the uninstall ends.
    fs::create_directories(fs::path(m_Host.Native("Plug-ins/" + rel)).parent_path());
    fs::rename(m_Host.Native("Plug-ins (disabled)/" + rel), m_Host.Native("Plug-ins/" + rel));
    doc = Load();
    r = RunUninstall(*doc);
    EXPECT_TRUE(r.leftDisabled.empty());
    EXPECT_EQ(r.failed, 0);
    EXPECT_TRUE(r.configRemoved);
}
