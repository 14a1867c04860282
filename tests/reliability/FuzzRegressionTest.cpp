// Inputs the fuzz targets found faults with, kept as tests of the behaviour
// that mends them (the inputs themselves stay in fuzz/seeds/ as regression
// seeds).
#include "app/LineIO.h"
#include "app/PlugInSet.h"
#include "app/PlugInSetList.h"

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

} // namespace
