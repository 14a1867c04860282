// Import and export of set text files without their dialogs.
#include "app/SetTransfer.h"
#include "app/LineIO.h"
#include "app/PlugInSet.h"
#include "app/PlugInSetList.h"
#include "app/VantroDoc.h"
#include "lib/base/STRINGLIST.h"
#include "lib/os/Sys.h"
#include "tests/support/host/HostFixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Names(const CPlugInSetList& list) {
    std::vector<std::string> names;
    for (int i = 0; i < list.GetCount(); ++i) {
        names.push_back(list.GetAt(i)->m_Name);
    }
    return names;
}

class SetTransferTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Host.MakeHost("Photoshp.exe", "7.0");
        m_Host.AddPlugIn("a.8bf");
        m_Host.AddPlugIn("Sub/b.8bi");
        m_Doc = std::make_unique<CVantroDoc>(&m_Host.Host());
        m_Doc->LoadMaster();
        for (const char* name : {"Kept", "Dropped", "Unused"}) {
            m_Doc->m_BaseSets.AddTail(new CPlugInSet(name, 1));
        }
        auto* set = new CPlugInSet("Mine", 15);
        set->m_BaseSetStates.SetState("Kept", '+');
        set->m_BaseSetStates.SetState("Dropped", '-');
        set->m_BaseSetStates.SetState("Gone", '+');   // no such base set
        set->m_BaseSetStates.SetState("Unused", '?'); // neither included nor excluded
        STRINGLIST_Add(set->m_pPlugIns, "a.8bf");
        m_Doc->m_Sets.AddTail(set);
    }
    std::string Read(const std::string& file) { return m_Host.Dir().ReadFile(file); }

    HostFixture m_Host;
    std::unique_ptr<CVantroDoc> m_Doc;
};

TEST_F(SetTransferTest, ReferencedBaseSetsAreTheIncludedAndExcludedOnes) {
    CPlugInSetList list;
    EXPECT_TRUE(CollectReferencedBaseSets(*m_Doc->m_Sets.GetAt(0), list));
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Kept", "Dropped"}));
}

TEST_F(SetTransferTest, ExportOneSetWithAndWithoutItsBaseSets) {
    const CPlugInSet& set = *m_Doc->m_Sets.GetAt(0);
    ASSERT_TRUE(ExportSetToTextFile(m_Host.Dir().Win("with.pet").c_str(), set, FALSE, TRUE));
    std::string with = Read("with.pet");
    EXPECT_EQ(with.find("BASEPLUGINSET:\"Kept\"\r\n"), 0u);
    EXPECT_NE(with.find("BASEPLUGINSET:\"Dropped\"\r\n"), std::string::npos);
    EXPECT_EQ(with.find("Unused\"\r\n_ICON"), std::string::npos);
    EXPECT_LT(with.find("Dropped"), with.find("PLUGINSET:\"Mine\""));
    EXPECT_NE(with.find("_PLUGIN:\"a.8bf\",\"a.8bf\"\r\n"), std::string::npos);

    ASSERT_TRUE(ExportSetToTextFile(m_Host.Dir().Win("alone.pet").c_str(), set, FALSE, FALSE));
    EXPECT_EQ(Read("alone.pet").find("PLUGINSET:\"Mine\"\r\n"), 0u);
    EXPECT_EQ(Read("alone.pet").find("BASEPLUGINSET"), std::string::npos);

    // A base set goes alone, as a base set, without base-set lines.
    ASSERT_TRUE(ExportSetToTextFile(m_Host.Dir().Win("base.pet").c_str(), set, TRUE, TRUE));
    EXPECT_EQ(Read("base.pet").find("BASEPLUGINSET:\"Mine\"\r\n_ICON:\"#15\"\r\n"), 0u);
    EXPECT_EQ(Read("base.pet").find("_BASESET"), std::string::npos);

    EXPECT_FALSE(ExportSetToTextFile(m_Host.Dir().Win("no/such/x.pet").c_str(), set, FALSE, TRUE));
}

TEST_F(SetTransferTest, ExportAllWritesEveryBaseSetThenTheSetsThenTheMasterList) {
    ASSERT_TRUE(ExportAllSets(m_Host.Dir().Win("all.pet").c_str(), *m_Doc, TRUE));
    CPlugInSetList bases, sets;
    CFileLineReader reader(m_Host.Dir().Win("all.pet").c_str());
    CPETCollector collector(bases, sets);
    collector.Read(reader);
    EXPECT_EQ(Names(bases), (std::vector<std::string>{"Kept", "Dropped", "Unused"}));
    ASSERT_EQ(Names(sets), (std::vector<std::string>{"Mine", "Installed Plug-Ins"}));
    const CPlugInSet& installed = *sets.GetAt(1);
    EXPECT_EQ(installed.m_IconPath, "#128");
    EXPECT_EQ(STRINGLIST_GetCount(installed.m_pPlugIns), 2);
    // The document is unchanged by an export.
    EXPECT_EQ(m_Doc->m_Sets.GetCount(), 1);
}

TEST_F(SetTransferTest, AFailedExportLeavesTheFileThatWasThere) {
    // The disk fills (or fails) at each step of writing: the file the user
    // had stays whole, and nothing else is left beside it.
    m_Host.Dir().WriteFile("all.pet", "PLUGINSET:\"Earlier\"\r\n");
    const auto listing = [&] {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(m_Host.Dir().Native())) {
            names.insert(e.path().filename().string());
        }
        return names;
    };
    const std::set<std::string> before = listing();
    const struct {
        OsOp op;
        int err;
    } faults[] = {{OsOp::Write, ENOSPC}, {OsOp::Flush, EIO}, {OsOp::Rename, EIO}};
    for (const auto& f : faults) {
        SCOPED_TRACE(OS_OpName(f.op));
        OS_FaultArm(1, f.err, 1u << static_cast<int>(f.op));
        EXPECT_FALSE(ExportAllSets(m_Host.Dir().Win("all.pet").c_str(), *m_Doc, TRUE));
        EXPECT_TRUE(OS_FaultFired());
        OS_FaultDisarm();
        EXPECT_EQ(Read("all.pet"), "PLUGINSET:\"Earlier\"\r\n");
        EXPECT_EQ(listing(), before);
    }
    ASSERT_TRUE(ExportAllSets(m_Host.Dir().Win("all.pet").c_str(), *m_Doc, TRUE));
    EXPECT_NE(Read("all.pet").find("PLUGINSET:\"Mine\""), std::string::npos);
    EXPECT_EQ(listing(), before);
}

TEST_F(SetTransferTest, ExportNeverReplacesTheProgramsOwnFiles) {
    // The master file (typed by name, or completed by the shell) and the
    // files beside it: a set text there would lose the user's sets.
    const CPlugInSet& set = *m_Doc->m_Sets.GetAt(0);
    for (const char* name :
         {"config.VantroHX", "CONFIG.VANTROHX", "config.VantroHX. ", "config.VantroHX.lock",
          "Config.VantroHX.Journal", "config.VantroHX.vhxtmp-0123"}) {
        SCOPED_TRACE(name);
        m_Host.Dir().WriteFile(name, "kept");
        const std::string path = m_Host.Dir().Win(name);
        EXPECT_FALSE(ExportAllSets(path.c_str(), *m_Doc, TRUE));
        EXPECT_FALSE(ExportSetToTextFile(path.c_str(), set, FALSE, TRUE));
        EXPECT_EQ(Read(name), "kept");
    }
    // A name that only begins like it is the user's to choose.
    const std::string backup = m_Host.Dir().Win("config.VantroHX backup.pet");
    ASSERT_TRUE(ExportAllSets(backup.c_str(), *m_Doc, FALSE));
    EXPECT_EQ(Read("config.VantroHX backup.pet").find("BASEPLUGINSET:\"Kept\""), 0u);
}

TEST_F(SetTransferTest, ImportAppendsSetsAndBaseSetsToTheDocument) {
    m_Host.Dir().WriteFile("in.pet", "PLUGINSET:\"New\"\r\n_BASESET:+\"Imported Base\"\r\n"
                                     "BASEPLUGINSET:\"Imported Base\"\r\n_PLUGIN:\"a.8bf\"\r\n"
                                     "PLUGINSET:\"Mine\"\r\n");
    EXPECT_EQ(ImportSetsFromTextFile(m_Host.Dir().Win("in.pet").c_str(), *m_Doc), 3);
    EXPECT_EQ(Names(m_Doc->m_Sets), (std::vector<std::string>{"Mine", "New", "Mine"}));
    EXPECT_EQ(Names(m_Doc->m_BaseSets).back(), "Imported Base");
    EXPECT_EQ(ImportSetsFromTextFile(m_Host.Dir().Win("missing.pet").c_str(), *m_Doc), -1);
}

TEST_F(SetTransferTest, ImportCutShortByAReadErrorAddsNothing) {
    std::string text;
    for (int i = 0; i < 200; ++i) {
        text += "PLUGINSET:\"Set " + std::to_string(i) + "\"\r\nBASEPLUGINSET:\"Base " +
                std::to_string(i) + "\"\r\n";
    }
    ASSERT_GT(text.size(), 2u * 2048u);
    m_Host.Dir().WriteFile("many.pet", text);
    const std::string path = m_Host.Dir().Win("many.pet");
    const std::vector<std::string> sets = Names(m_Doc->m_Sets);
    const std::vector<std::string> bases = Names(m_Doc->m_BaseSets);
    // The first block comes, the second read fails: the end of the input
    // came early, and what was read before it is not taken for the file.
    for (const long failing : {1L, 2L, 3L}) {
        SCOPED_TRACE(failing);
        OS_FaultArm(failing, EIO, 1u << static_cast<int>(OsOp::Read));
        EXPECT_EQ(ImportSetsFromTextFile(path.c_str(), *m_Doc), -1);
        EXPECT_TRUE(OS_FaultFired());
        OS_FaultDisarm();
        EXPECT_EQ(Names(m_Doc->m_Sets), sets);
        EXPECT_EQ(Names(m_Doc->m_BaseSets), bases);
    }
    EXPECT_EQ(ImportSetsFromTextFile(path.c_str(), *m_Doc), 400);
    EXPECT_EQ(m_Doc->m_Sets.GetCount(), static_cast<int>(sets.size()) + 200);
    EXPECT_EQ(m_Doc->m_Sets.GetAt(m_Doc->m_Sets.GetCount() - 1)->m_Name, "Set 199");
    EXPECT_EQ(m_Doc->m_BaseSets.GetAt(m_Doc->m_BaseSets.GetCount() - 1)->m_Name, "Base 199");
}

} // namespace
