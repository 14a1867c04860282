// The switch moves files only between the host's two plug-in folders: a
// sub-folder that became a symbolic link to somewhere else is not a way out.
#include "app/VantroDoc.h"
#include "lib/base/STRINGLIST.h"
#include "tests/support/host/HostFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

class SwitchContainmentTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Host.MakeHost("Photoshp.exe", "7.0");
        m_Host.AddPlugIn("a.8bf");
        m_Host.AddPlugIn("Filters/Brush/x.8bf");
        m_Host.AddPlugIn("Filters/Brush/y.8bf");
        m_Doc = std::make_unique<CVantroDoc>(&m_Host.Host());
        m_Doc->LoadMaster();
        ASSERT_EQ(m_Doc->m_MasterList.GetCount(), 3);
    }
    std::vector<SWITCH_MOVE> SwitchToNothing() {
        STRINGLIST* none = STRINGLIST_Construct(261);
        auto moves = m_Doc->SwitchPlugIns(none, SWITCH_OPTIONS());
        STRINGLIST_Destruct(none);
        return moves;
    }

    HostFixture m_Host;
    TempDir m_Elsewhere;
    std::unique_ptr<CVantroDoc> m_Doc;
};

// Symbolic links to folders: POSIX by nature.
#ifndef _WIN32
TEST_F(SwitchContainmentTest, ALinkedSubFolderOnTheEnabledSideIsNotEmptied) {
    // The user moved the folder away and left a link in its place.
    fs::rename(m_Host.Native("Plug-ins/Filters/Brush"), m_Elsewhere.Native() / "Brush");
    fs::create_directory_symlink(m_Elsewhere.Native() / "Brush",
                                 m_Host.Native("Plug-ins/Filters/Brush"));
    auto moves = SwitchToNothing();
    int failed = 0;
    for (const SWITCH_MOVE& m : moves) {
        failed += m.ok ? 0 : 1;
    }
    EXPECT_EQ(failed, 2);
    EXPECT_TRUE(fs::exists(m_Elsewhere.Native() / "Brush/x.8bf"));
    EXPECT_TRUE(fs::exists(m_Elsewhere.Native() / "Brush/y.8bf"));
    EXPECT_TRUE(fs::exists(m_Host.Native("Plug-ins (disabled)/a.8bf")));
}

TEST_F(SwitchContainmentTest, ALinkedSubFolderOnTheDisabledSideGetsNothing) {
    fs::create_directories(m_Host.Native("Plug-ins (disabled)"));
    fs::create_directory_symlink(m_Elsewhere.Native(),
                                 m_Host.Native("Plug-ins (disabled)/Filters"));
    SwitchToNothing();
    EXPECT_TRUE(fs::exists(m_Host.Native("Plug-ins/Filters/Brush/x.8bf")));
    EXPECT_FALSE(fs::exists(m_Elsewhere.Native() / "Brush"));
}
#endif

TEST(SwitchLimits, APathTooLongForTheDisabledFolderIsAFailedMove) {
    HostFixture host;
    host.MakeHost("Photoshp.exe", "7.0");
    // Fits below "Plug-ins" but not below "Plug-ins (disabled)".
    const std::size_t room = 260 - host.PlugInsPath().size() - 1;
    std::string name = std::string(room - 8, 'n') + ".8bf";
    host.AddPlugIn(name);
    CVantroDoc doc(&host.Host());
    doc.LoadMaster();
    ASSERT_EQ(doc.m_MasterList.GetCount(), 1);
    STRINGLIST* none = STRINGLIST_Construct(261);
    auto moves = doc.SwitchPlugIns(none, SWITCH_OPTIONS());
    STRINGLIST_Destruct(none);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_FALSE(moves[0].ok);
    EXPECT_EQ(moves[0].relativePath, name);
    EXPECT_TRUE(fs::exists(host.Native("Plug-ins/" + name)));
}

} // namespace
