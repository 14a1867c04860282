// A host folder opened as the program opens it: loading, first-start
// defaults, and the writer lock that a window program takes around each
// action.
#include "app/HostSession.h"
#include "app/HostApp.h"
#include "app/PlugInAP.h"
#include "app/PlugInLocation.h"
#include "app/VantroDoc.h"
#include "lib/fw/MessageBox.h"
#include "tests/app/SessionHostFixture.h"
#include "tests/support/host/HostFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

using HostSessionTest = SessionHostTest;

// Open with FALSE takes no lock but still loads the document and makes the session's host the
// current one, so the records and locations below can be checked straight away.
TEST_F(HostSessionTest, OpensAndLoadsAsTheProgramStarts) {
    CHostSession session;
    ASSERT_EQ(session.Open(Folder().c_str(), FALSE), HOST_OPEN::Opened);
    EXPECT_FALSE(session.IsLocked());
    EXPECT_EQ(session.Folder(), m_Host.Root());
    EXPECT_EQ(CHostApp::Current, &session.Host());
    EXPECT_EQ(session.Doc().m_MasterList.GetCount(), 2);
    EXPECT_FALSE(session.Doc().m_BaseSets.IsEmpty()); // the first-start defaults
    EXPECT_FALSE(session.IsLoadIncomplete());
    const CPlugInAP* on = session.Doc().FindPlugIn("Twirl.8bf");
    const CPlugInAP* off = session.Doc().FindPlugIn("Off.8bf");
    ASSERT_TRUE(on != nullptr && off != nullptr);
    EXPECT_EQ(GetPlugInLocation(session.Host(), *on), PLUGIN_LOCATION::Enabled);
    EXPECT_EQ(GetPlugInLocation(session.Host(), *off), PLUGIN_LOCATION::Disabled);
    // The location is looked up on disk at each call, not kept in the record: the same record
    // gives Disabled, then Both once a copy lies in each folder, then Missing once both are gone,
    // with no reload in between.
    fs::copy_file(m_Host.Native("Plug-ins (disabled)/Off.8bf"), m_Host.Native("Plug-ins/Off.8bf"));
    EXPECT_EQ(GetPlugInLocation(session.Host(), *off), PLUGIN_LOCATION::Both);
    fs::remove(m_Host.Native("Plug-ins/Off.8bf"));
    fs::remove(m_Host.Native("Plug-ins (disabled)/Off.8bf"));
    EXPECT_EQ(GetPlugInLocation(session.Host(), *off), PLUGIN_LOCATION::Missing);
    // Reading leaves nothing beside the host.
    EXPECT_FALSE(fs::exists(m_Host.Native("config.VantroHX.lock")));
}

// Three sessions share one folder: one holds the lock, one is refused it, and one reads without it
// and asks for it later.
TEST_F(HostSessionTest, OneWriterAtATime) {
    CMessageBoxCapture messages;
    CHostSession writer;
    ASSERT_EQ(writer.Open(Folder().c_str(), TRUE), HOST_OPEN::Opened);
    EXPECT_TRUE(writer.IsLocked());

    CHostSession second;
    // A wait of 0 gives up at once while the lock is held. The refused session stays closed, and
    // the refusal shows exactly one message.
    EXPECT_EQ(second.Open(Folder().c_str(), TRUE, 0), HOST_OPEN::Busy);
    EXPECT_FALSE(second.IsOpen());
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_EQ(messages.Texts()[0], "Another Vantro HX is changing the plug-ins or sets of this "
                                   "host. Try again when it has finished.");

    // A reader opens while the writer works; around one action it takes the
    // lock, which waits for the writer.
    CHostSession window;
    ASSERT_EQ(window.Open(Folder().c_str(), FALSE), HOST_OPEN::Opened);
    {
        CHostWriteScope scope(window, 0);
        EXPECT_EQ(scope.Result(), HOST_OPEN::Busy);
    }
    // This has to come before the next scope, which also waits 0 and would otherwise be Busy
    // again.
    writer.Unlock();
    {
        // The lock lasts as long as the scope object, so the inner block decides when it is given
        // back.
        CHostWriteScope scope(window, 0);
        ASSERT_TRUE(scope.IsHeld());
        EXPECT_TRUE(window.IsLocked());
        window.Load(); // what the other writer changed, read again under the lock
        EXPECT_TRUE(window.Doc().SaveMaster());
    }
    EXPECT_FALSE(window.IsLocked());
    // A session whose Open was refused can be opened again. This works only because the scope
    // above has already ended.
    EXPECT_EQ(second.Open(Folder().c_str(), TRUE, 0), HOST_OPEN::Opened);
}

TEST_F(HostSessionTest, UnderTheLockWhatKilledWritersLeftIsRemoved) {
    // Leftovers come with and without a number after the suffix, and both forms have to go.
    for (const char* name : {"config.VantroHX.vhxtmp", "config.VantroHX.vhxtmp12"}) {
        m_Host.Dir().WriteFile(name, "half");
    }
    // This name begins like a leftover, apart from case, but goes on after the suffix, so a
    // clean-up that matched by prefix alone would delete it.
    m_Host.Dir().WriteFile("Config.VantroHX.vhxtmp.notes", "the user's");
    CHostSession reader;
    ASSERT_EQ(reader.Open(Folder().c_str(), FALSE), HOST_OPEN::Opened);
    EXPECT_TRUE(m_Host.Dir().Exists("config.VantroHX.vhxtmp12")); // no lock, no clean-up
    CHostSession writer;
    ASSERT_EQ(writer.Open(Folder().c_str(), TRUE), HOST_OPEN::Opened);
    EXPECT_FALSE(m_Host.Dir().Exists("config.VantroHX.vhxtmp"));
    EXPECT_FALSE(m_Host.Dir().Exists("config.VantroHX.vhxtmp12"));
    EXPECT_EQ(m_Host.Dir().ReadFile("Config.VantroHX.vhxtmp.notes"), "the user's");
    EXPECT_TRUE(writer.UnlockAndRemoveLockFile());
    EXPECT_FALSE(m_Host.Dir().Exists("config.VantroHX.lock"));
}

TEST_F(HostSessionTest, ADamagedMasterFileIsSaidAndRecorded) {
    // The length is given because the last byte is zero: built from the literal alone, the string
    // would stop after five bytes.
    m_Host.Dir().WriteFile("config.VantroHX", std::string("xhnv\x05\x00", 6));
    CMessageBoxCapture messages;
    CHostSession session;
    // Damage does not make Open fail. It returns Opened, and the incomplete load shows only in the
    // flag and the messages.
    ASSERT_EQ(session.Open(Folder().c_str(), TRUE), HOST_OPEN::Opened);
    EXPECT_TRUE(session.IsLoadIncomplete());
    EXPECT_FALSE(messages.Texts().empty());
    // After an incomplete load saving is refused, so the damaged file keeps its bytes instead of
    // being replaced by the partial document.
    EXPECT_FALSE(session.Doc().SaveMaster());
    EXPECT_EQ(m_Host.Dir().ReadFile("config.VantroHX"), std::string("xhnv\x05\x00", 6));
}

TEST_F(HostSessionTest, ABadFolderIsSaid) {
    CMessageBoxCapture messages;
    // In order: a folder that does not exist, a file in place of a folder, an overlong path and an
    // empty one.
    const std::string cases[] = {m_Host.Dir().Win("missing"), m_Host.Dir().Win("Photoshp.exe"),
                                 m_Host.Root() + std::string(300, 'a'), ""};
    for (const std::string& folder : cases) {
        CHostSession session;
        // Cleared for each folder, so that the count of one below belongs to this Open alone.
        messages.Clear();
        EXPECT_EQ(session.Open(folder.c_str(), TRUE), HOST_OPEN::BadFolder) << folder;
        EXPECT_EQ(messages.Texts().size(), 1u) << folder;
        EXPECT_FALSE(session.IsLocked());
    }
}

} // namespace

// A first start reads every plug-in file: the progress goes up from nothing,
// in steps, to all of them; a start that knows every file reads none and
// says nothing.
TEST(HostSessionProgress, FirstStartReportsHowFarTheReadingIs) {
    HostFixture host;
    host.MakeHost("Photoshp.exe", "7.0");
    const std::size_t step = CVantroDoc::kLoadProgressStep;
    // The total must lie between two and three steps for the four calls expected below. With a
    // step of 100, say, there are 207 enabled and 50 disabled files, and the reports are 0, 100,
    // 200 and 257.
    const std::size_t enabled = 2 * step + 7, disabled = step / 2;
    for (std::size_t i = 0; i < enabled + disabled; ++i) {
        // The disabled files come last in the numbering. They count towards the same total, so the
        // progress does not start again for the second folder.
        host.AddPlugIn("p" + std::to_string(i) + ".8bf", i < enabled);
    }
    const std::size_t total = enabled + disabled;
    std::vector<std::pair<std::size_t, std::size_t>> calls;
    CHostSession session;
    // Set before Open, because the first load happens inside it.
    session.m_fnLoadProgress = [&](std::size_t done, std::size_t all) {
        calls.emplace_back(done, all);
    };
    std::string folder = host.Root();
    folder.pop_back();
    ASSERT_EQ(session.Open(folder.c_str(), TRUE), HOST_OPEN::Opened);
    EXPECT_EQ(session.Doc().m_MasterList.GetCount(), static_cast<int>(total));
    const std::vector<std::pair<std::size_t, std::size_t>> expected = {
        {0, total}, {step, total}, {2 * step, total}, {total, total}};
    EXPECT_EQ(calls, expected);

    // Saved, then loaded again: every file has its record, none is read.
    ASSERT_TRUE(session.Doc().SaveMaster());
    // Emptied so that the check after the load sees only what that load reports.
    calls.clear();
    session.Load();
    EXPECT_TRUE(calls.empty());
    // One new file: all are read again, and said so.
    host.AddPlugIn("new.8bf", true);
    session.Load();
    ASSERT_FALSE(calls.empty());
    // The new file raises the total by one, and the count starts from zero again instead of
    // covering just that file.
    EXPECT_EQ(calls.front(), std::make_pair(std::size_t{0}, total + 1));
    EXPECT_EQ(calls.back(), std::make_pair(total + 1, total + 1));
}
