// Inputs the fuzz targets found faults with, kept as tests of the behaviour
// that mends them (the inputs themselves stay in fuzz/seeds/ as regression
// seeds).
#include "app/LineIO.h"
#include "app/PlugInAP.h"
#include "app/PlugInSet.h"
#include "app/PlugInSetList.h"
#include "app/VantroDoc.h"
#include "lib/base/STRINGLIST.h"
#include "lib/fw/Archive.h"
#include "lib/fw/MessageBox.h"
#include "tests/support/host/HostFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Reads the records of a set text.
void ReadText(const std::string& text, CPlugInSetList& baseSets, CPlugInSetList& sets) {
    CMemoryLineReader reader(text);
    CPETCollector collector(baseSets, sets);
    collector.Read(reader);
}

// A state the set text reader gives any character after the ':' (a line
// without a state character gets the state '"'): the writer writes every
// state so that it reads back as the same state.
TEST(FuzzRegression, EveryStateCharacterSurvivesTheSetText) {
    struct Case {
        const char* line; // as a user (or another program) wrote it
        char state;
    };
    const std::vector<Case> cases = {
        {"_CATEGORY:\"Photoshop Acquire\"", '"'},   {"_CATEGORY:+\"Photoshop Acquire\"", '+'},
        {"_CATEGORY:-\"Photoshop Acquire\"", '-'},  {"_CATEGORY:x\"Photoshop Acquire\"", 'x'},
        {"_CATEGORY:'\"Photoshop Acquire\"", '\''},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        CPlugInSetList baseSets, sets;
        ReadText(std::string("PLUGINSET:\"S\"\r\n") + c.line + "\r\n", baseSets, sets);
        ASSERT_EQ(sets.GetCount(), 1);
        ASSERT_EQ(sets.GetAt(0)->m_CategoryStates.GetState("Photoshop Acquire"), c.state);

        CMemoryLineWriter writer;
        ASSERT_TRUE(CPETWriter(writer).WriteAll(baseSets, sets));
        CPlugInSetList baseSets2, sets2;
        ReadText(writer.Text(), baseSets2, sets2);
        ASSERT_EQ(sets2.GetCount(), 1);
        EXPECT_EQ(sets2.GetAt(0)->m_CategoryStates.GetState("Photoshop Acquire"), c.state);
        EXPECT_EQ(CPETWriter::FormatSet(*sets2.GetAt(0), FALSE),
                  CPETWriter::FormatSet(*sets.GetAt(0), FALSE));
    }
}

// A master file whose record path holds a NUL byte: the record is the
// plug-in its path names up to the NUL, for the sets and the switch alike (a
// set that enables the plug-in leaves it enabled).
TEST(FuzzRegression, NulByteInARecordPathEndsThePath) {
    HostFixture host;
    host.MakeHost();
    host.AddPlugIn("File", true);
    host.AddPlugIn("Other.8bf", true);
    std::string stored;
    {
        CVantroDoc doc(&host.Host());
        for (const std::string& path : {std::string("File\0\0\x7f", 7), std::string("Other.8bf")}) {
            auto* pRecord = new CPlugInAP(host.PlugInPath("File").c_str(), path.c_str());
            pRecord->m_RelativePath = path;
            pRecord->m_Category = std::string("Photoshop Filters\0x", 19);
            doc.m_MasterList[path] = pRecord;
        }
        CArchive ar(CArchive::store);
        doc.Serialize(ar);
        stored = ar.TakeData();
    }
    CMessageBoxCapture messages;
    CVantroDoc doc(&host.Host());
    CArchive ar(CArchive::load, stored);
    doc.Serialize(ar);
    EXPECT_TRUE(messages.Texts().empty());
    ASSERT_EQ(doc.m_MasterList.GetCount(), 2);
    const auto* pRecord = doc.FindPlugIn(std::string("File\0\0\x7f", 7));
    ASSERT_NE(pRecord, nullptr);
    EXPECT_EQ(pRecord->m_RelativePath, "File");
    EXPECT_EQ(pRecord->m_Category, "Photoshop Filters");

    STRINGLIST* pEnabled = PATHLIST_Construct();
    STRINGLIST_Add(pEnabled, "File");
    doc.SwitchPlugIns(pEnabled);
    STRINGLIST_Destruct(pEnabled);
    EXPECT_TRUE(host.Dir().Exists("Plug-ins/File"));
    EXPECT_FALSE(host.Dir().Exists("Plug-ins (disabled)/File"));
    EXPECT_TRUE(host.Dir().Exists("Plug-ins (disabled)/Other.8bf"));
}

} // namespace
