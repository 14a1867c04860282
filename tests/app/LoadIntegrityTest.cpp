// A master file that is damaged so that sets are lost must never pass for a
// complete one: writing it back would make the loss permanent.
#include "app/PlugInSet.h"
#include "app/VantroDoc.h"
#include "lib/base/STRINGLIST.h"
#include "lib/fw/MessageBox.h"
#include "tests/support/host/HostFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// SetUp saves a sound master file with two base sets and three sets and keeps its bytes in
// m_Bytes. The tests write damaged copies of those bytes over the file, load them into a new
// document and compare the set counts with 2 and 3.
class LoadIntegrityTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Host.MakeHost("Photoshp.exe", "7.0");
        m_Host.AddPlugIn("a.8bf");
        m_Host.AddPlugIn("Sub/b.8bf");
        // The message box handler is shared by the whole process. This one answers OK at once so
        // that no box waits for a user, and the previous handler is kept for TearDown to put back.
        m_Saved = AfxSetMessageBoxHandler([](const std::string&, UINT) { return IDOK; });
        CVantroDoc doc(&m_Host.Host());
        doc.LoadMaster();
        for (const char* name : {"Base One", "Base Two"}) {
            auto* base = new CPlugInSet(name, 1);
            base->m_CategoryStates.SetState("Photoshop Filters", '+');
            doc.m_BaseSets.AddTail(base);
        }
        for (const char* name : {"Full", "Small", "Third"}) {
            auto* set = new CPlugInSet(name, 15);
            set->m_BaseSetStates.SetState("Base One", '+');
            STRINGLIST_Add(set->m_pPlugIns, "a.8bf");
            doc.m_Sets.AddTail(set);
        }
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on to
        // damage a file that was not saved.
        ASSERT_TRUE(doc.SaveMaster());
        m_Bytes = m_Host.Dir().ReadFile("config.VantroHX");
    }
    void TearDown() override { AfxSetMessageBoxHandler(m_Saved); }

    HostFixture m_Host;
    std::string m_Bytes;
    AFX_MESSAGEBOX_HANDLER m_Saved;
};

// The baseline for the damage tests: without it, a flag that was set on every load would satisfy
// them.
TEST_F(LoadIntegrityTest, AnUndamagedFileLoadsComplete) {
    CVantroDoc doc(&m_Host.Host());
    doc.LoadMaster();
    EXPECT_FALSE(doc.m_bLoadIncomplete);
    EXPECT_EQ(doc.m_Sets.GetCount(), 3);
    EXPECT_EQ(doc.m_BaseSets.GetCount(), 2);
}

TEST_F(LoadIntegrityTest, EveryDamageThatLosesASetIsNoticed) {
    // The set lists start after the master list and its signature; damage
    // every byte from there on, to 0x00 and to 0xFF.
    const std::size_t start = m_Bytes.find("Base One") - 8;
    // Also catches a failed search: npos less 8 is still a huge number, far beyond the size.
    ASSERT_LT(start, m_Bytes.size());
    int lost = 0;
    for (std::size_t pos = start; pos < m_Bytes.size(); ++pos) {
        for (unsigned char value : {0x00, 0xFF}) {
            // The byte has this value already, so writing it would damage nothing.
            if (static_cast<unsigned char>(m_Bytes[pos]) == value) {
                continue;
            }
            std::string damaged = m_Bytes;
            damaged[pos] = static_cast<char>(value);
            m_Host.Dir().WriteFile("config.VantroHX", damaged);
            CVantroDoc doc(&m_Host.Host());
            doc.LoadMaster();
            // Only a changed count is judged. A damaged byte that merely alters a name, say,
            // leaves both counts right, and this test then demands nothing of the flag.
            if (doc.m_Sets.GetCount() != 3 || doc.m_BaseSets.GetCount() != 2) {
                ++lost;
                EXPECT_TRUE(doc.m_bLoadIncomplete) << "byte " << pos << " set to " << int{value};
            }
        }
    }
    // Makes sure that the check in the loop ran at least once; otherwise the test would pass
    // without having tested anything.
    EXPECT_GT(lost, 0);
}

TEST_F(LoadIntegrityTest, WhatLosesNothingLeavesTheFileWritable) {
    // A wrong first signature guards nothing that was read; a file cut where
    // its last signature starts (or within it) has every record and set.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"first signature", "X" + m_Bytes.substr(1)},
        {"last signature missing", m_Bytes.substr(0, m_Bytes.size() - 4)},
        {"last signature cut", m_Bytes.substr(0, m_Bytes.size() - 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_Host.Dir().WriteFile("config.VantroHX", c.bytes);
        CMessageBoxCapture messages;
        CVantroDoc doc(&m_Host.Host());
        doc.LoadMaster();
        EXPECT_FALSE(doc.m_bLoadIncomplete);
        EXPECT_EQ(doc.m_Sets.GetCount(), 3);
        EXPECT_EQ(doc.m_BaseSets.GetCount(), 2);
        // Saving must be allowed after these loads, and the comparison that follows shows that it
        // also restores the damaged or missing signature, since the result equals the undamaged
        // bytes.
        EXPECT_TRUE(doc.SaveMaster());
        EXPECT_EQ(m_Host.Dir().ReadFile("config.VantroHX"), m_Bytes);
    }
}

TEST_F(LoadIntegrityTest, AfterAnIncompleteLoadTheDocumentNeitherWritesNorDeletesTheFile) {
    std::string damaged = m_Bytes;
    // Cuts the file just before the name of the second set. Its length byte is still there but the
    // text is not, while the base sets and the set "Full" before it are whole.
    damaged.resize(m_Bytes.find("Small"));
    m_Host.Dir().WriteFile("config.VantroHX", damaged);
    CMessageBoxCapture messages;
    CVantroDoc doc(&m_Host.Host());
    doc.LoadMaster();
    ASSERT_TRUE(doc.m_bLoadIncomplete);
    // Drops what the load itself reported, so that entry 0 below belongs to SaveMaster and entry 1
    // to DeleteMaster.
    messages.Clear();

    EXPECT_FALSE(doc.SaveMaster());
    EXPECT_FALSE(doc.DeleteMaster());
    ASSERT_EQ(messages.Texts().size(), 2u);
    EXPECT_NE(messages.Texts()[0].find("config.VantroHX was not saved: it could not be read "
                                       "completely"),
              std::string::npos)
        << messages.Texts()[0];
    EXPECT_NE(messages.Texts()[1].find("config.VantroHX was kept: it could not be read completely"),
              std::string::npos)
        << messages.Texts()[1];
    // Compared with the damaged bytes, not the sound ones: the file must stay exactly as it was
    // found.
    EXPECT_EQ(m_Host.Dir().ReadFile("config.VantroHX"), damaged);
}

TEST_F(LoadIntegrityTest, AMasterFileBeyondTheBoundIsNotOneOfOurs) {
    // A sparse file of the bound and one byte: refused before it is read.
    {
        std::ofstream out(m_Host.Native("config.VantroHX"), std::ios::binary | std::ios::trunc);
        out << m_Bytes;
    }
    // Growing a file this way fills it with zero bytes that need not be written out, so the test
    // stays quick however large the bound is. The sound content at the start shows that the size
    // alone leads to the refusal.
    std::filesystem::resize_file(m_Host.Native("config.VantroHX"),
                                 CVantroDoc::kMaxMasterFileSize + 1);
    CMessageBoxCapture messages;
    CVantroDoc doc(&m_Host.Host());
    doc.LoadMaster();
    EXPECT_TRUE(doc.m_bLoadIncomplete);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Unexpected file format."});
    EXPECT_EQ(doc.m_Sets.GetCount(), 0);
    EXPECT_FALSE(doc.SaveMaster());
    // The size is enough to show that the file was left alone; reading the content back would mean
    // loading the whole oversized file.
    EXPECT_EQ(std::filesystem::file_size(m_Host.Native("config.VantroHX")),
              CVantroDoc::kMaxMasterFileSize + 1);
}

} // namespace
