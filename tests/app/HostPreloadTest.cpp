// The host read in the background while the window program makes its
// windows, and taken up by the session of its main window: the same
// document as a read in place, nothing of the reading thread's shown or
// made current on the taking thread before it is taken, and the progress
// and messages of the reading delivered on the taking thread.
#include "app/HostPreload.h"
#include "app/HostApp.h"
#include "app/HostSession.h"
#include "app/PlugInAP.h"
#include "app/PlugInSet.h"
#include "app/PlugInSetList.h"
#include "app/VantroDoc.h"
#include "lib/fw/MessageBox.h"
#include "tests/app/SessionHostFixture.h"
#include "tests/support/host/HostFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

std::vector<std::string> SetNames(const CPlugInSetList& list) {
    std::vector<std::string> names;
    for (int i = 0; i < list.GetCount(); ++i) {
        names.emplace_back(list.GetAt(i)->m_Name);
    }
    return names;
}

void WaitUntilDone(const CHostPreload& preload) {
    while (!preload.IsDone()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

using HostPreloadTest = SessionHostTest;

TEST_F(HostPreloadTest, TakenUpAsIfReadInPlace) {
    CHostSession inPlace;
    ASSERT_EQ(inPlace.Open(Folder().c_str(), FALSE), HOST_OPEN::Opened);

    CHostApp* const pBefore = CHostApp::Current;
    CVantroDoc* const pDocBefore = CVantroDoc::Current;
    CHostPreload preload;
    ASSERT_TRUE(preload.Start(Folder().c_str()));
    EXPECT_EQ(preload.Folder(), m_Host.Root());
    WaitUntilDone(preload);
    // The reading thread's host and document are not this thread's.
    EXPECT_EQ(CHostApp::Current, pBefore);
    EXPECT_EQ(CVantroDoc::Current, pDocBefore);

    CHostSession session;
    ASSERT_EQ(session.Open(Folder().c_str(), FALSE, CHostSession::kWriterWaitMs, &preload),
              HOST_OPEN::Opened);
    EXPECT_EQ(CHostApp::Current, &session.Host());
    EXPECT_EQ(CVantroDoc::Current, &session.Doc());
    EXPECT_EQ(session.Doc().m_MasterList.GetCount(), 2);
    EXPECT_EQ(SetNames(session.Doc().m_BaseSets), SetNames(inPlace.Doc().m_BaseSets));
    EXPECT_EQ(SetNames(session.Doc().m_Sets), SetNames(inPlace.Doc().m_Sets));
    EXPECT_FALSE(session.IsLoadIncomplete());
    EXPECT_FALSE(session.Recovery().present);
    // Taken once: the next open reads again.
    EXPECT_EQ(preload.Take(), nullptr);
    ASSERT_TRUE(session.Doc().SaveMaster());
}

TEST_F(HostPreloadTest, ItsMessagesAreShownByTheThreadThatTakesIt) {
    m_Host.Dir().WriteFile("config.VantroHX", std::string("xhnv\x05\x00", 6));
    std::vector<std::string> inPlaceTexts;
    {
        CMessageBoxCapture messages;
        CHostSession inPlace;
        ASSERT_EQ(inPlace.Open(Folder().c_str(), FALSE), HOST_OPEN::Opened);
        inPlaceTexts = messages.Texts();
    }
    ASSERT_FALSE(inPlaceTexts.empty());

    CMessageBoxCapture messages;
    testing::internal::CaptureStderr();
    CHostPreload preload;
    ASSERT_TRUE(preload.Start(Folder().c_str()));
    WaitUntilDone(preload);
    // Nothing shown from the reading thread: not here, not on its own.
    EXPECT_TRUE(messages.Texts().empty());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    CHostSession session;
    ASSERT_EQ(session.Open(Folder().c_str(), FALSE, CHostSession::kWriterWaitMs, &preload),
              HOST_OPEN::Opened);
    EXPECT_EQ(messages.Texts(), inPlaceTexts);
    EXPECT_TRUE(session.IsLoadIncomplete());
    EXPECT_FALSE(session.Doc().SaveMaster());
    EXPECT_EQ(m_Host.Dir().ReadFile("config.VantroHX"), std::string("xhnv\x05\x00", 6));
}

TEST_F(HostPreloadTest, NotTakenForAnotherFolderOrByAWriter) {
    CHostPreload preload;
    ASSERT_TRUE(preload.Start(Folder().c_str()));
    WaitUntilDone(preload);
    // What changed on disk since it was read is seen by a writer, which
    // reads under its lock.
    m_Host.AddPlugIn("Late.8bf", true);
    CHostSession writer;
    ASSERT_EQ(writer.Open(Folder().c_str(), TRUE, 0, &preload), HOST_OPEN::Opened);
    EXPECT_EQ(writer.Doc().m_MasterList.GetCount(), 3);
    writer.Unlock();

    HostFixture other;
    other.MakeHost("Photoshp.exe", "7.0");
    other.AddPlugIn("Only.8bf", true);
    CHostSession elsewhere;
    ASSERT_EQ(elsewhere.Open(other.Root().c_str(), FALSE, 0, &preload), HOST_OPEN::Opened);
    EXPECT_EQ(elsewhere.Doc().m_MasterList.GetCount(), 1);

    // Still there for its own folder, as it was read.
    CHostSession reader;
    ASSERT_EQ(reader.Open(Folder().c_str(), FALSE, 0, &preload), HOST_OPEN::Opened);
    EXPECT_EQ(reader.Doc().m_MasterList.GetCount(), 2);
}

TEST_F(HostPreloadTest, NoHostFolderStartsNothing) {
    const std::string cases[] = {m_Host.Dir().Win("missing"), m_Host.Dir().Win("Photoshp.exe"),
                                 m_Host.Root() + std::string(300, 'a'), ""};
    for (const std::string& folder : cases) {
        CHostPreload preload;
        EXPECT_FALSE(preload.Start(folder.c_str())) << folder;
        EXPECT_EQ(preload.Folder(), "") << folder;
        EXPECT_EQ(preload.Take(), nullptr) << folder;
        // Opening says why, as without it.
        CMessageBoxCapture messages;
        CHostSession session;
        EXPECT_EQ(session.Open(folder.c_str(), FALSE, 0, &preload), HOST_OPEN::BadFolder);
        EXPECT_EQ(messages.Texts().size(), 1u) << folder;
    }
}

TEST_F(HostPreloadTest, LeftUntakenItIsWaitedFor) {
    // A program that ends before its main window loads still ends cleanly.
    CHostPreload preload;
    ASSERT_TRUE(preload.Start(Folder().c_str()));
}

} // namespace

// A first start in the background: the taking thread waits through its
// wait function and sees the progress itself, rising to all of the files.
TEST(HostPreloadProgress, ReachesTheTakingThread) {
    HostFixture host;
    host.MakeHost("Photoshp.exe", "7.0");
    const std::size_t total = 3 * CVantroDoc::kLoadProgressStep + 5;
    for (std::size_t i = 0; i < total; ++i) {
        host.AddPlugIn("p" + std::to_string(i) + ".8bf", i % 3 != 0);
    }
    std::mutex mutex;
    std::condition_variable news;
    std::size_t newsCount = 0;
    CHostPreload preload;
    ASSERT_TRUE(preload.Start(host.Root().c_str(), [&] {
        const std::lock_guard<std::mutex> guard(mutex);
        ++newsCount;
        news.notify_all();
    }));

    const std::thread::id self = std::this_thread::get_id();
    std::vector<std::pair<std::size_t, std::size_t>> calls;
    bool bOtherThread = false;
    std::size_t seen = 0;
    preload.SetWait(
        [&] {
            std::unique_lock<std::mutex> lock(mutex);
            news.wait_for(lock, std::chrono::milliseconds(50), [&] { return newsCount != seen; });
            seen = newsCount;
        },
        [&](std::size_t done, std::size_t all) {
            bOtherThread = bOtherThread || std::this_thread::get_id() != self;
            calls.emplace_back(done, all);
        });
    CHostSession session;
    ASSERT_EQ(session.Open(host.Root().c_str(), FALSE, 0, &preload), HOST_OPEN::Opened);
    EXPECT_EQ(session.Doc().m_MasterList.GetCount(), static_cast<int>(total));
    EXPECT_FALSE(bOtherThread);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), std::make_pair(total, total));
    for (std::size_t i = 1; i < calls.size(); ++i) {
        EXPECT_LT(calls[i - 1].first, calls[i].first);
        EXPECT_EQ(calls[i].second, total);
    }
}

// What the reading thread uses is its own: another host read in place at
// the same time (a first start each, so that every plug-in file is read and
// catalogued on both threads) comes out as it does alone.
TEST(HostPreloadAlongside, AnotherHostReadMeanwhileIsUnchanged) {
    // Filters on one host, file formats on the other.
    const auto makeHost = [](HostFixture& host, const char* prefix, const char* kind) {
        host.MakeHost("Photoshp.exe", "7.0");
        PlugInOptions o;
        o.kind = kind;
        o.catg = "Distort";
        for (int i = 0; i < 300; ++i) {
            o.name = std::string(prefix) + std::to_string(i);
            host.AddPlugIn(o.name + ".8bf", i % 4 != 0, o);
        }
    };
    HostFixture background;
    HostFixture here;
    makeHost(background, "Far", "8BFM");
    makeHost(here, "Near", "8BIF");
    const std::string filters = "Photoshop Filters";
    const std::string formats = "Photoshop Format";
    std::vector<std::string> alone;
    {
        CHostSession session;
        ASSERT_EQ(session.Open(here.Root().c_str(), FALSE), HOST_OPEN::Opened);
        alone = SetNames(session.Doc().m_BaseSets);
    }

    CHostPreload preload;
    ASSERT_TRUE(preload.Start(background.Root().c_str()));
    CHostSession session;
    ASSERT_EQ(session.Open(here.Root().c_str(), FALSE), HOST_OPEN::Opened);
    EXPECT_EQ(SetNames(session.Doc().m_BaseSets), alone);
    EXPECT_EQ(session.Doc().m_MasterList.GetCount(), 300);
    // The categories counted are this host's alone.
    EXPECT_EQ(CPlugInAP::GetCategoryCount(formats.c_str()), 300);
    EXPECT_EQ(CPlugInAP::GetCategoryCount(filters.c_str()), 0);

    CHostSession taker;
    ASSERT_EQ(taker.Open(background.Root().c_str(), FALSE, 0, &preload), HOST_OPEN::Opened);
    EXPECT_EQ(taker.Doc().m_MasterList.GetCount(), 300);
    const CPlugInAP* pFar = taker.Doc().FindPlugIn("Far1.8bf");
    ASSERT_NE(pFar, nullptr);
    // The counts came with the document that was taken.
    EXPECT_EQ(CPlugInAP::GetCategoryCount(filters.c_str()), 300);
    EXPECT_EQ(CPlugInAP::GetCategoryCount(formats.c_str()), 0);
}
