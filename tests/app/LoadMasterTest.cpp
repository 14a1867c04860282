// Loading the document and reconciling its master list with the plug-in
// folders on disk.
#include "app/PlugInAP.h"
#include "app/VantroDoc.h"
#include "lib/os/Sys.h"
#include "tests/app/VantroDocTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Sorted so that the tests do not depend on the order in which the map is walked. The comparison
// is by bytes, which puts capitals first: "Filters\\new.8bf" comes before "a.8bf" in the expected
// lists.
std::vector<std::string> Keys(const CVantroDoc& doc) {
    std::vector<std::string> keys;
    for (const auto& [key, pObject] : doc.m_MasterList) {
        (void)pObject;
        keys.push_back(key.str());
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Options for a plug-in file that carries a name of its own. The tests find that name again in
// m_PiPLName, which shows which file a record was filled from.
PlugInOptions Named(const std::string& name) {
    PlugInOptions o;
    o.kind = "8BFM";
    o.name = name;
    o.catg = "Blur";
    return o;
}

// The tests here work in rounds: put plug-ins on disk, load, mark the records and save, change the
// folders, load again. Whether the mark survived tells whether the second load read that plug-in's
// file again.
class LoadMasterTest : public ::testing::Test {
protected:
    void SetUp() override { host.MakeHost("Photoshp.exe", "7.0"); }

    // Loads a fresh document from the host folder, saves nothing.
    std::unique_ptr<CVantroDoc> Load() {
        // Held by pointer so that a test can destroy one document before it loads the next from
        // the same folder.
        auto doc = std::make_unique<CVantroDoc>(&host.Host());
        EXPECT_TRUE(doc->LoadMaster());
        return doc;
    }

    // Marks every record so that a refresh shows, and saves the document.
    static void MarkStaleAndSave(CVantroDoc& doc) {
        for (auto& [key, pObject] : doc.m_MasterList) {
            (void)key;
            // No plug-in file supplies this text; a refresh puts a description such as "a.8bf" in
            // its place. The cast and the call need a real record behind each key, so this must
            // not be used on a list with null records.
            static_cast<CPlugInAP*>(pObject)->SetDescription("stale");
        }
        ASSERT_TRUE(doc.SaveMaster());
    }

    // Returns a text that no record is expected to have when the key is missing, so a comparison
    // fails with a readable message instead of a null access.
    static std::string Description(const CVantroDoc& doc, const std::string& key) {
        const CPlugInAP* pRecord = doc.FindPlugIn(key);
        return pRecord != nullptr ? pRecord->GetDescription() : "<no record>";
    }

    HostFixture host;
};

} // namespace

TEST_F(LoadMasterTest, FirstStartTakesUpBothFolders) {
    host.AddPlugIn("a.8bf", true, Named("Alpha"));
    host.AddPlugIn("Filters\\KPT\\b.8bi", true);
    host.AddPlugIn("sub\\c.PRM", false);
    host.AddPlugIn("d.aex", false);
    host.Dir().WriteFile("Plug-ins/readme.txt", "not a plug-in");
    host.Dir().WriteFile("Plug-ins/x.dll", "not a plug-in");
    // A folder with a plug-in's extension. The scan must not take it for a file, just as it must
    // pass over the .txt and .dll files above.
    std::filesystem::create_directories(host.Native("Plug-ins/folder.8bf"));

    auto doc = Load();
    EXPECT_EQ(Keys(*doc),
              (std::vector<std::string>{"Filters\\KPT\\b.8bi", "a.8bf", "d.aex", "sub\\c.PRM"}));
    for (const auto& [key, pObject] : doc->m_MasterList) {
        const auto* pRecord = static_cast<const CPlugInAP*>(pObject);
        ASSERT_NE(pRecord, nullptr);
        EXPECT_EQ(pRecord->m_RelativePath, key);
        EXPECT_NE(pRecord->m_FileTime, 0u) << key;
    }
    EXPECT_EQ(doc->FindPlugIn("a.8bf")->GetFullPath(), host.PlugInPath("a.8bf"));
    EXPECT_EQ(doc->FindPlugIn("a.8bf")->m_PiPLName, "Alpha");
    EXPECT_EQ(doc->FindPlugIn("a.8bf")->m_Category, "Photoshop Filters");
    EXPECT_EQ(doc->FindPlugIn("sub\\c.PRM")->GetFullPath(), host.PlugInPath("sub\\c.PRM", false));
    EXPECT_EQ(doc->FindPlugIn("d.aex")->m_Category, "AfterFX Special Effects");
}

TEST_F(LoadMasterTest, AFileInBothFoldersGetsOneRecordFromTheEnabledCopy) {
    host.AddPlugIn("x.8bf", true, Named("Enabled copy"));
    host.AddPlugIn("x.8bf", false, Named("Disabled copy"));
    auto doc = Load();
    // Fatal, because the lines after it use the record without a null check.
    ASSERT_EQ(doc->m_MasterList.GetCount(), 1);
    EXPECT_EQ(doc->FindPlugIn("x.8bf")->m_PiPLName, "Enabled copy");
    EXPECT_EQ(doc->FindPlugIn("x.8bf")->GetFullPath(), host.PlugInPath("x.8bf"));
    // Refreshed once for each copy found.
    EXPECT_EQ(CPlugInAP::GetCategoryCount("Photoshop Filters"), 2);
}

TEST_F(LoadMasterTest, PathsEqualIgnoringCaseCountOnce) {
    host.AddPlugIn("Same.8bf", true);
    host.AddPlugIn("SAME.8BF", false);
    auto doc = Load();
    // Each folder's list keeps its own spelling; the map compares exactly.
    EXPECT_EQ(Keys(*doc), (std::vector<std::string>{"SAME.8BF", "Same.8bf"}));
    // The second load must see nothing new in either folder although the two spellings are equal
    // when case is ignored. If it took one of them for an addition, both records would be
    // refreshed and lose the mark.
    MarkStaleAndSave(*doc);
    doc.reset();

    auto again = Load();
    EXPECT_EQ(Description(*again, "Same.8bf"), "stale");
    EXPECT_EQ(Description(*again, "SAME.8BF"), "stale");
}

TEST_F(LoadMasterTest, AddedPlugInIsTakenUpAndEveryPlugInRefreshed) {
    host.AddPlugIn("a.8bf", true);
    // The temporary document lives until the end of this statement, so it is gone before the next
    // file is added.
    MarkStaleAndSave(*Load());

    host.AddPlugIn("Filters\\new.8bf", false);
    auto doc = Load();
    EXPECT_EQ(Keys(*doc), (std::vector<std::string>{"Filters\\new.8bf", "a.8bf"}));
    EXPECT_EQ(Description(*doc, "a.8bf"), "a.8bf"); // refreshed
    EXPECT_EQ(Description(*doc, "Filters\\new.8bf"), "Filters\\new.8bf");
}

TEST_F(LoadMasterTest, PlugInAddedAfterAnotherWasDeletedIsTakenUp) {
    host.AddPlugIn("a.8bf", true);
    host.AddPlugIn("gone.8bf", false);
    MarkStaleAndSave(*Load());

    // One file goes and one comes, so two paths on disk stand against two saved records. Comparing
    // the numbers alone would miss the new file.
    std::filesystem::remove(host.Native("Plug-ins (disabled)/gone.8bf"));
    host.AddPlugIn("added.8bf", true);
    auto doc = Load();
    // As many paths on disk as records, but one of them is new.
    EXPECT_EQ(Keys(*doc), (std::vector<std::string>{"a.8bf", "added.8bf", "gone.8bf"}));
    EXPECT_EQ(Description(*doc, "a.8bf"), "a.8bf");
    EXPECT_EQ(Description(*doc, "gone.8bf"), "stale"); // kept, not found, not refreshed
}

TEST_F(LoadMasterTest, NothingNewReadsNoPlugInFile) {
    host.AddPlugIn("a.8bf", true, Named("A"));
    host.AddPlugIn("Filters\\b.8bf", true);
    host.AddPlugIn("c.8bi", false);
    MarkStaleAndSave(*Load());

    // Counting starts after the save, so only files opened by the second load are counted. One
    // plug-in file opened in addition would make the count 2.
    OS_FaultResetCount(1u << static_cast<int>(OsOp::Open));
    auto doc = Load();
    EXPECT_EQ(OS_FaultCounted(), 1); // the master file only
    EXPECT_EQ(doc->m_MasterList.GetCount(), 3);
    for (const char* key : {"a.8bf", "Filters\\b.8bf", "c.8bi"}) {
        EXPECT_EQ(Description(*doc, key), "stale") << key;
    }
    // The records counted their categories as they were read.
    EXPECT_EQ(CPlugInAP::GetCategoryCount("Photoshop Filters"), 2);
}

TEST_F(LoadMasterTest, DeletedPlugInKeepsItsRecord) {
    host.AddPlugIn("a.8bf", true);
    host.AddPlugIn("b.8bf", true);
    MarkStaleAndSave(*Load());
    // Removing a file is no reason for a refresh: the list must keep both keys, and the record of
    // the remaining file keeps its mark.
    std::filesystem::remove(host.Native("Plug-ins/b.8bf"));

    auto doc = Load();
    EXPECT_EQ(Keys(*doc), (std::vector<std::string>{"a.8bf", "b.8bf"}));
    EXPECT_EQ(Description(*doc, "a.8bf"), "stale"); // nothing new: nothing refreshed
}

TEST_F(LoadMasterTest, NullRecordInTheFileIsReplacedByTheScan) {
    host.AddPlugIn("a.8bf", true);
    {
        CVantroDoc doc(&host.Host());
        // Puts a key without a record into the saved file. The scan then finds the key present but
        // nothing behind it, and has to create the record from the file on disk.
        doc.m_MasterList.SetAt("a.8bf", nullptr);
        ASSERT_TRUE(doc.SaveMaster());
    }
    auto doc = Load();
    ASSERT_NE(doc->FindPlugIn("a.8bf"), nullptr);
    EXPECT_EQ(doc->FindPlugIn("a.8bf")->m_RelativePath, "a.8bf");
}

TEST_F(LoadMasterTest, NoFoldersAtAll) {
    std::filesystem::remove_all(host.Native("Plug-ins"));
    // Load itself expects LoadMaster to return TRUE, so a missing folder must count as an empty
    // one and not as an error.
    auto doc = Load();
    EXPECT_EQ(doc->m_MasterList.GetCount(), 0);
}
