// The set text writer: the lines of a record, descriptions from the master
// list, and the round trip through a file.
#include "app/LineIO.h"
#include "app/Membership.h"

#include "app/PlugInAP.h"
#include "app/PlugInSet.h"
#include "app/PlugInSetList.h"
#include "app/VantroDoc.h"
#include "lib/base/STRINGLIST.h"
#include "lib/os/Debug.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Strings(const STRINGLIST* list) {
    return MEMBERSHIP_ToVector(list);
}

std::map<std::string, char> States(const CMapStringToState& map) {
    std::map<std::string, char> out;
    POSITION pos = map.GetStartPosition();
    while (pos != nullptr) {
        std::string name;
        char state = ' ';
        map.GetNextState(pos, name, state);
        out[name] = state;
    }
    return out;
}

std::unique_ptr<CPlugInSet> MakeSet(const std::string& name, const std::string& icon) {
    auto set = std::make_unique<CPlugInSet>();
    set->m_Name = name;
    set->m_IconPath = icon;
    return set;
}

std::string Written(const CPlugInSet& set, BOOL bBaseSet) {
    CMemoryLineWriter lines;
    const CVantroDoc* pDoc = CVantroDoc::Current;
    CPETWriter writer(lines, pDoc != nullptr ? &pDoc->m_MasterList : nullptr);
    EXPECT_TRUE(writer.WriteSet(set, bBaseSet));
    return lines.Text();
}

TEST(PETWriter, RegularSetLines) {
    auto set = MakeSet("Lean", "#17");
    set->m_BaseSetStates.SetState("Full Base", '+');
    set->m_BaseSetStates.SetState("Fat Filters", '-');
    set->m_CategoryStates.SetState("Photoshop Filters", '+');
    STRINGLIST_Add(set->m_pPlugIns, "D-VFW.prm");
    STRINGLIST_Add(set->m_pPlugIns, "sub\\WAVE8B.8BF");
    EXPECT_EQ(Written(*set, FALSE), "PLUGINSET:\"Lean\"\r\n"
                                    "_ICON:\"#17\"\r\n"
                                    "_BASESET:+\"Full Base\"\r\n"
                                    "_BASESET:-\"Fat Filters\"\r\n"
                                    "_CATEGORY:+\"Photoshop Filters\"\r\n"
                                    "_PLUGIN:\"D-VFW.prm\"\r\n"
                                    "_PLUGIN:\"sub\\WAVE8B.8BF\"\r\n");
}

TEST(PETWriter, BaseSetHasNoBaseSetLines) {
    auto set = MakeSet("Full Base", "");
    set->m_BaseSetStates.SetState("Other Base", '+');
    set->m_CategoryStates.SetState("Photoshop Format", '-');
    EXPECT_EQ(Written(*set, TRUE), "BASEPLUGINSET:\"Full Base\"\r\n"
                                   "_ICON:\"\"\r\n"
                                   "_CATEGORY:-\"Photoshop Format\"\r\n");
}

// A _PLUGIN line carries a description only for a plug-in that the master
// list holds under exactly that relative path.
TEST(PETWriter, DescriptionsFromTheMasterList) {
    struct Case {
        const char* title;
        bool withDocument;
        const char* listed;
        const char* line;
    };
    const std::vector<Case> cases = {
        {"no document", false, "D-VFW.prm", "_PLUGIN:\"D-VFW.prm\""},
        {"known plug-in", true, "D-VFW.prm", "_PLUGIN:\"D-VFW.prm\",\"Microsoft AVI (D-VFW.prm)\""},
        {"other letter case", true, "d-vfw.prm", "_PLUGIN:\"d-vfw.prm\""},
        {"unknown plug-in", true, "H-VFW.prm", "_PLUGIN:\"H-VFW.prm\""},
        {"known in a sub-folder", true, "Filters\\TWIRL8B.8BF",
         "_PLUGIN:\"Filters\\TWIRL8B.8BF\",\"Filters\\TWIRL8B.8BF\""},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CVantroDoc> doc;
        if (c.withDocument) {
            doc = std::make_unique<CVantroDoc>(nullptr);
            auto* vfw = new CPlugInAP("Z:\\host\\Plug-ins\\D-VFW.prm", "D-VFW.prm");
            vfw->SetDescription("Microsoft AVI (D-VFW.prm)");
            doc->m_MasterList.SetAt("D-VFW.prm", vfw);
            auto* twirl =
                new CPlugInAP("Z:\\host\\Plug-ins\\Filters\\TWIRL8B.8BF", "Filters\\TWIRL8B.8BF");
            twirl->SetDescription("Filters\\TWIRL8B.8BF");
            doc->m_MasterList.SetAt("Filters\\TWIRL8B.8BF", twirl);
        }
        ASSERT_EQ(CVantroDoc::Current, doc.get()) << c.title;
        auto set = MakeSet("S", "#1");
        STRINGLIST_Add(set->m_pPlugIns, c.listed);
        EXPECT_EQ(Written(*set, FALSE),
                  std::string("PLUGINSET:\"S\"\r\n_ICON:\"#1\"\r\n") + c.line + "\r\n")
            << c.title;
    }
    EXPECT_EQ(CVantroDoc::Current, nullptr);
}

TEST(PETWriter, WriteAllPutsBaseSetsFirst) {
    CPlugInSetList baseSets;
    CPlugInSetList sets;
    baseSets.AddTail(MakeSet("B1", "#1").release());
    baseSets.AddTail(MakeSet("B2", "#2").release());
    sets.AddTail(MakeSet("S1", "").release());
    sets.GetAt(0)->m_BaseSetStates.SetState("B1", '+');
    CMemoryLineWriter lines;
    CPETWriter writer(lines);
    EXPECT_TRUE(writer.WriteAll(baseSets, sets));
    EXPECT_EQ(lines.Text(), "BASEPLUGINSET:\"B1\"\r\n_ICON:\"#1\"\r\n"
                            "BASEPLUGINSET:\"B2\"\r\n_ICON:\"#2\"\r\n"
                            "PLUGINSET:\"S1\"\r\n_ICON:\"\"\r\n_BASESET:+\"B1\"\r\n");
}

// Texts that hold line ends cannot start lines of their own in the file.
TEST(PETWriter, LineEndsInTextsCannotAddRecords) {
    auto set = MakeSet("A\r\nPLUGINSET:\"Injected", "#1\n_ICON:\"#99");
    set->m_CategoryStates.SetState("C\r\nBASEPLUGINSET:\"X", '+');
    CMemoryLineReader reader(Written(*set, FALSE));
    CPlugInSetList baseSets;
    CPlugInSetList sets;
    CPETCollector collector(baseSets, sets);
    collector.Read(reader);
    EXPECT_EQ(collector.m_nBaseSets, 0);
    ASSERT_EQ(collector.m_nSets, 1);
    EXPECT_EQ(sets.GetAt(0)->m_Name, "A  PLUGINSET:");
    EXPECT_EQ(sets.GetAt(0)->m_IconPath, "#1 _ICON:");
}

TEST(PETWriter, RoundTripThroughFile) {
    TempDir dir;
    CPlugInSetList baseSets;
    CPlugInSetList sets;
    auto base = MakeSet("Fat Filters", "#1");
    base->m_CategoryStates.SetState("Premiere Video Filters", '+');
    STRINGLIST_Add(base->m_pPlugIns, "FL-ANTI.prm");
    baseSets.AddTail(base.release());

    auto set = MakeSet(std::string(255, 'N'), "Icons\\Set \xc3\xa9t\xc3\xa9.ico");
    set->m_BaseSetStates.SetState("Fat Filters", '-');
    set->m_BaseSetStates.SetState("Full Base", '+');
    set->m_CategoryStates.SetState("Photoshop Filters", '+');
    set->m_CategoryStates.SetState("Other Plug-Ins", '-');
    STRINGLIST_Add(set->m_pPlugIns, "WAVE8B.8BF");
    STRINGLIST_Add(set->m_pPlugIns, "Deep\\Folder\\Filter \xe2\x82\xac.8bf");
    STRINGLIST_Add(set->m_pPlugIns, std::string(260, 'p').c_str());
    sets.AddTail(set.release());
    sets.AddTail(MakeSet("Empty", "").release());

    const std::string path = dir.Win("sets.pet");
    ASSERT_TRUE(WriteSetFile(path.c_str(), baseSets, sets));
    const std::string bytes = dir.ReadFile("sets.pet");
    EXPECT_EQ(bytes.find("\r\n\r\n"), std::string::npos); // no blank lines
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");

    CPlugInSetList readBase;
    CPlugInSetList readSets;
    ASSERT_TRUE(ReadSetFile(path.c_str(), readBase, readSets));
    ASSERT_EQ(readBase.GetCount(), baseSets.GetCount());
    ASSERT_EQ(readSets.GetCount(), sets.GetCount());
    auto same = [](const CPlugInSet& a, const CPlugInSet& b, bool base) {
        EXPECT_EQ(a.m_Name, b.m_Name);
        EXPECT_EQ(a.m_IconPath, b.m_IconPath);
        if (!base) {
            EXPECT_EQ(States(a.m_BaseSetStates), States(b.m_BaseSetStates));
        }
        EXPECT_EQ(States(a.m_CategoryStates), States(b.m_CategoryStates));
        EXPECT_EQ(Strings(a.m_pPlugIns), Strings(b.m_pPlugIns));
    };
    same(*readBase.GetAt(0), *baseSets.GetAt(0), true);
    for (int i = 0; i < sets.GetCount(); ++i) {
        same(*readSets.GetAt(i), *sets.GetAt(i), false);
    }
}

// Set files go to Windows users: Windows-1252 where every text fits, else
// UTF-8 behind a byte-order mark. Both read back as they were.
TEST(PETWriter, SetFilesAreWindows1252WhereTheyCanBe) {
    const struct {
        const char* name;
        const char* stored; // how the name stands in the file
        bool mark;
    } cases[] = {
        {"Caf\xC3\xA9 \xE2\x82\xAC", "Caf\xE9 \x80", false},
        {"\xCE\xA9mega", "\xCE\xA9mega", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        TempDir dir;
        CPlugInSetList baseSets;
        CPlugInSetList sets;
        auto set = MakeSet(c.name, "");
        STRINGLIST_Add(set->m_pPlugIns, "Caf\xC3\xA9.8bf");
        sets.AddTail(set.release());
        const std::string path = dir.Win("sets.pet");
        ASSERT_TRUE(WriteSetFile(path.c_str(), baseSets, sets));
        const std::string bytes = dir.ReadFile("sets.pet");
        EXPECT_EQ(bytes.rfind("\xEF\xBB\xBF", 0) == 0, c.mark);
        EXPECT_NE(bytes.find(std::string("PLUGINSET:\"") + c.stored + "\""), std::string::npos);
        EXPECT_NE(bytes.find(c.mark ? "Caf\xC3\xA9.8bf" : "Caf\xE9.8bf"), std::string::npos);

        CPlugInSetList readBase;
        CPlugInSetList readSets;
        ASSERT_TRUE(ReadSetFile(path.c_str(), readBase, readSets));
        ASSERT_EQ(readSets.GetCount(), 1);
        EXPECT_EQ(readSets.GetAt(0)->m_Name, c.name);
        EXPECT_EQ(Strings(readSets.GetAt(0)->m_pPlugIns),
                  (std::vector<std::string>{"Caf\xC3\xA9.8bf"}));
    }
}

TEST(PETWriter, UncreatableFileFails) {
    TempDir dir;
    CPlugInSetList baseSets;
    CPlugInSetList sets;
    sets.AddTail(MakeSet("S", "").release());
    EXPECT_FALSE(WriteSetFile(dir.Win("missing\\sets.pet").c_str(), baseSets, sets));
}

} // namespace
