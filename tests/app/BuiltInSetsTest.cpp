// The built-in set texts: every text reads into the records the program
// ships, in order, with their icons, states and plug-ins.
#include "app/LineIO.h"
#include "app/Membership.h"

#include "app/PlugInAP.h"
#include "app/PlugInSet.h"
#include "app/PlugInSetList.h"
#include "lib/base/STRINGLIST.h"
#include "lib/os/Resources.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Expected {
    bool base;
    const char* name;
    const char* icon;
    int categories;
    int baseSets;
    int plugIns;
};

struct Text {
    const char* name;
    std::vector<Expected> records;
};

const std::vector<Expected> kPhotoshop = {
    {true, "Full Base", "", 8, 0, 0},
    {false, "Full", "", 0, 1, 0},
};
const std::vector<Expected> kAfterFX = {
    {true, "Full Base", "", 12, 0, 0},
    {false, "Full", "", 0, 1, 0},
};

const std::vector<Text> kTexts = {
    {"PHOTOSHOP4x", kPhotoshop},
    {"ILLUSTRATOR", kPhotoshop},
    {"AFTERFX3x", kAfterFX},
    {"AFTERFX4x", kAfterFX},
    {"PREMIERE42",
     {
         {true, "Full Base", "#17", 16, 0, 0},
         {true, "Video For Windows", "#22", 0, 0, 2},
         {true, "QuickTime", "#21", 0, 0, 6},
         {true, "FLC+FLI", "#1", 0, 0, 2},
         {true, "Fat Components", "#1", 0, 0, 7},
         {true, "Fat Importers", "#1", 0, 0, 7},
         {true, "Fat Filters", "#1", 0, 0, 28},
         {true, "Fat Effects", "#1", 0, 0, 44},
         {true, "Fat Exporters", "#1", 0, 0, 8},
         {true, "Fat Photoshop", "#16", 0, 0, 5},
         {false, "Full", "", 0, 1, 0},
         {false, "Lean", "#17", 0, 7, 0},
         {false, "AVI (no MOV)", "#17", 0, 9, 0},
         {false, "MOV (no AVI)", "#17", 0, 9, 0},
     }},
    {"PREMIERE5x",
     {
         {true, "Full Base", "#19", 16, 0, 0},
         {true, "Video For Windows", "#22", 0, 0, 5},
         {true, "DirectShow", "#22", 0, 0, 2},
         {true, "QuickTime", "#21", 0, 0, 8},
         {true, "DPS Perception", "#22", 0, 0, 4},
         {true, "FLC+FLI", "#1", 0, 0, 1},
         {true, "Fat Components", "#1", 0, 0, 4},
         {true, "Fat Importers", "#1", 0, 0, 10},
         {true, "Fat Filters", "#1", 0, 0, 31},
         {true, "Fat Effects", "#1", 0, 0, 45},
         {true, "Fat Exporters", "#1", 0, 0, 13},
         {true, "Fat Photoshop", "#16", 0, 0, 9},
         {false, "Full", "#19", 0, 1, 0},
         {false, "Lean", "#19", 0, 8, 0},
         {false, "Lean+DPS", "#19", 0, 7, 0},
         {false, "AVI (no MOV)", "#19", 0, 10, 0},
         {false, "MOV (no AVI)", "#19", 0, 11, 0},
     }},
    {"SAMPLE",
     {
         {true, "Sample Base", "#16", 2, 0, 2},
         {true, "Sample Extras", "", 0, 0, 1},
         {false, "Sample", "#17", 2, 2, 2},
     }},
};

// Records in file order, whatever list they landed in.
struct Delivered : CPETReader {
    void OnPlugInSet(BOOL bBaseSet, CPlugInSet* pSet) override {
        base.push_back(bBaseSet != FALSE);
        sets.push_back(std::make_unique<CPlugInSet>(*pSet));
    }
    std::vector<bool> base;
    std::vector<std::unique_ptr<CPlugInSet>> sets;
};

std::vector<std::string> Strings(const STRINGLIST* list) {
    return MEMBERSHIP_ToVector(list);
}

std::vector<std::pair<std::string, char>> Ordered(const CMapStringToState& map) {
    std::vector<std::pair<std::string, char>> out;
    POSITION pos = map.GetStartPosition();
    while (pos != nullptr) {
        std::string name;
        char state = ' ';
        map.GetNextState(pos, name, state);
        out.emplace_back(name, state);
    }
    return out;
}

std::vector<std::string> ResourceLines(const char* name) {
    CResourceLineReader reader(name);
    std::vector<std::string> lines;
    std::string line;
    for (BOOL ok = reader.GetFirstLine(line); ok; ok = reader.GetNextLine(line)) {
        lines.push_back(line);
    }
    return lines;
}

TEST(BuiltInSets, EveryTextReadsIntoItsRecords) {
    for (const Text& text : kTexts) {
        CResourceLineReader reader(text.name);
        ASSERT_TRUE(reader.IsFound()) << text.name;
        Delivered delivered;
        delivered.Read(reader);
        ASSERT_EQ(delivered.sets.size(), text.records.size()) << text.name;
        for (std::size_t i = 0; i < text.records.size(); ++i) {
            const Expected& e = text.records[i];
            const CPlugInSet& s = *delivered.sets[i];
            const std::string where = std::string(text.name) + " #" + std::to_string(i);
            EXPECT_EQ(delivered.base[i], e.base) << where;
            EXPECT_EQ(s.m_Name, e.name) << where;
            EXPECT_EQ(s.m_IconPath, e.icon) << where;
            EXPECT_EQ(s.m_CategoryStates.GetCount(), e.categories) << where;
            EXPECT_EQ(s.m_BaseSetStates.GetCount(), e.baseSets) << where;
            EXPECT_EQ(STRINGLIST_GetCount(s.m_pPlugIns), e.plugIns) << where;
        }
    }
}

// A built-in set that names one of the program's pictures ("#16") shows
// that picture, never the host's icon in its place.
TEST(BuiltInSets, EveryNamedIconIsOneOfTheProgramsOwn) {
    int named = 0;
    for (const Text& text : kTexts) {
        CResourceLineReader reader(text.name);
        ASSERT_TRUE(reader.IsFound()) << text.name;
        Delivered delivered;
        delivered.Read(reader);
        for (const auto& set : delivered.sets) {
            if (set->m_IconPath.size() < 2 || set->m_IconPath[0] != '#') {
                continue;
            }
            const int number = std::stoi(set->m_IconPath.substr(1));
            ++named;
            EXPECT_TRUE(SET_ICON_HasResource(number)) << text.name << ": " << set->m_Name;
            EXPECT_EQ(set->m_hIcon.kind, SET_ICON::Resource) << set->m_Name;
            EXPECT_EQ(set->m_hIcon.nResource, number) << text.name << ": " << set->m_Name;
        }
    }
    EXPECT_GT(named, 0);
}

TEST(BuiltInSets, ReadBuiltInSetsFillsBothLists) {
    CPlugInSetList baseSets;
    CPlugInSetList sets;
    ASSERT_TRUE(ReadBuiltInSets("premiere42", baseSets, sets));
    ASSERT_EQ(baseSets.GetCount(), 10);
    ASSERT_EQ(sets.GetCount(), 4);

    const CPlugInSet* filters = baseSets.FindSetByName("Fat Filters");
    ASSERT_NE(filters, nullptr);
    const std::vector<std::string> plugIns = Strings(filters->m_pPlugIns);
    ASSERT_EQ(plugIns.size(), 28u);
    EXPECT_EQ(plugIns.front(), "FL-ANTI.prm");
    EXPECT_EQ(plugIns[12], "FL-MED.prm");
    EXPECT_EQ(plugIns.back(), "FL-XTRCT.prm");

    const CPlugInSet* full = baseSets.GetAt(0);
    EXPECT_EQ(full->m_CategoryStates.GetState("Premiere Core Components"), '+');
    EXPECT_EQ(full->m_CategoryStates.GetState("Premiere Movie Playback Components (5.x)"), '+');
    EXPECT_EQ(full->m_CategoryStates.GetState("Other Plug-Ins"), '+');
    EXPECT_EQ(full->m_CategoryStates.GetState("Photoshop Acquire"), ' ');

    const CPlugInSet* mov = sets.FindSetByName("MOV (no AVI)");
    ASSERT_NE(mov, nullptr);
    EXPECT_EQ(mov->m_BaseSetStates.GetState("Video For Windows"), '-');
    EXPECT_EQ(mov->m_BaseSetStates.GetState("QuickTime"), ' ');
}

TEST(BuiltInSets, Premiere5LeanExcludesAllButFullBase) {
    CPlugInSetList baseSets;
    CPlugInSetList sets;
    ASSERT_TRUE(ReadBuiltInSets("PREMIERE5x", baseSets, sets));
    const CPlugInSet* lean = sets.FindSetByName("Lean");
    ASSERT_NE(lean, nullptr);
    const std::vector<std::pair<std::string, char>> expected = {
        {"Full Base", '+'},     {"Fat Components", '-'}, {"Fat Importers", '-'},
        {"Fat Filters", '-'},   {"Fat Effects", '-'},    {"Fat Exporters", '-'},
        {"Fat Photoshop", '-'}, {"DPS Perception", '-'},
    };
    EXPECT_EQ(Ordered(lean->m_BaseSetStates), expected);
    const CPlugInSet* dps = sets.FindSetByName("Lean+DPS");
    ASSERT_NE(dps, nullptr);
    EXPECT_EQ(dps->m_BaseSetStates.GetState("DPS Perception"), ' ');
    EXPECT_EQ(dps->m_BaseSetStates.GetState("Fat Photoshop"), '-');
    EXPECT_EQ(Strings(baseSets.FindSetByName("DirectShow")->m_pPlugIns),
              (std::vector<std::string>{"pm-am.prm", "im-mpeg.prm"}));
}

TEST(BuiltInSets, FullBaseCategoryOrder) {
    // The Photoshop categories of the original category table, in its order.
    std::vector<std::string> photoshop;
    for (int i = 0; i < PLUGIN_ORIGINAL_CATEGORY_COUNT; ++i) {
        const char* name = CPlugInAP::GetCategoryName(i);
        if (std::string_view(name).starts_with("Photoshop ")) {
            photoshop.emplace_back(name);
        }
    }
    ASSERT_EQ(photoshop.size(), 7u);
    struct Case {
        const char* text;
        std::vector<std::string> categories;
    };
    std::vector<Case> cases = {
        {"PHOTOSHOP4x", photoshop},
        {"ILLUSTRATOR", {"Illustrator Plug-Ins"}},
        {"AFTERFX3x",
         {"AfterFX Plug-Ins", "AfterFX Accelerators", "AfterFX Special Effects",
          "AfterFX File I/O Modules"}},
    };
    cases[0].categories.push_back("Illustrator Plug-Ins");
    cases[1].categories.insert(cases[1].categories.end(), photoshop.begin(), photoshop.end());
    cases[2].categories.insert(cases[2].categories.end(), photoshop.begin(), photoshop.end());
    cases[2].categories.push_back("Illustrator Plug-Ins");
    for (const Case& c : cases) {
        std::vector<std::string> lines;
        for (const std::string& line : ResourceLines(c.text)) {
            if (line.rfind("_CATEGORY:+\"", 0) == 0) {
                lines.push_back(line.substr(12, line.size() - 13));
            }
        }
        EXPECT_EQ(lines, c.categories) << c.text;
    }
}

// The form of the shipped texts: CR LF throughout and at the end, separator
// lines of 81 underscores, a description on every _PLUGIN line, category
// names from the table, base set states naming base sets of the same text.
TEST(BuiltInSets, TextsAreWellFormed) {
    std::set<std::string> categories = {"AfterFX Plug-Ins"};
    for (int i = 0; CPlugInAP::GetCategoryName(i) != nullptr; ++i) {
        categories.insert(CPlugInAP::GetCategoryName(i));
    }
    for (const Text& text : kTexts) {
        const OS_EMBEDDED_RESOURCE* res = OS_FindOwnResource("PET", text.name);
        ASSERT_NE(res, nullptr) << text.name;
        const std::string bytes(reinterpret_cast<const char*>(res->data), res->size);
        ASSERT_GE(bytes.size(), 2u);
        EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n") << text.name;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            if (bytes[i] == '\n') {
                ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << text.name << " at " << i;
            }
        }
        const bool sample = std::string(text.name) == "SAMPLE";
        bool separator = false;
        for (const std::string& line : ResourceLines(text.name)) {
            if (line[0] == '_' && line.find_first_not_of('_') == std::string::npos) {
                EXPECT_EQ(line.size(), 81u) << text.name;
                separator = true;
            }
            if (line.rfind("_PLUGIN:", 0) == 0 && !sample) {
                EXPECT_NE(line.find("\",\""), std::string::npos) << text.name << ": " << line;
            }
        }
        EXPECT_TRUE(separator) << text.name;

        Delivered delivered;
        CResourceLineReader reader(text.name);
        delivered.Read(reader);
        std::set<std::string> baseNames;
        for (std::size_t i = 0; i < delivered.sets.size(); ++i) {
            const CPlugInSet& s = *delivered.sets[i];
            if (delivered.base[i]) {
                baseNames.insert(s.m_Name);
            }
            for (const auto& [name, state] : Ordered(s.m_CategoryStates)) {
                EXPECT_TRUE(categories.count(name)) << text.name << ": " << name;
                EXPECT_TRUE(state == '+' || state == '-') << text.name << ": " << name;
            }
            for (const auto& [name, state] : Ordered(s.m_BaseSetStates)) {
                EXPECT_TRUE(baseNames.count(name)) << text.name << ": " << name;
                EXPECT_TRUE(state == '+' || state == '-') << text.name << ": " << name;
            }
        }
    }
}

TEST(BuiltInSets, AfterEffects4IsTheSameTextAs3) {
    const OS_EMBEDDED_RESOURCE* a = OS_FindOwnResource("PET", "AFTERFX3x");
    const OS_EMBEDDED_RESOURCE* b = OS_FindOwnResource("PET", "AFTERFX4x");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(a->data), a->size),
              std::string(reinterpret_cast<const char*>(b->data), b->size));
}

TEST(BuiltInSets, SampleShowsEveryKeyword) {
    std::set<std::string> seen;
    bool plugInWithout = false;
    for (const std::string& line : ResourceLines("SAMPLE")) {
        const std::string keyword = line.substr(0, line.find(':'));
        seen.insert(keyword);
        if (keyword == "_PLUGIN" && line.find("\",\"") == std::string::npos) {
            plugInWithout = true;
        }
    }
    for (const char* keyword :
         {"PLUGINSET", "BASEPLUGINSET", "_ICON", "_BASESET", "_CATEGORY", "_PLUGIN"}) {
        EXPECT_TRUE(seen.count(keyword)) << keyword;
    }
    EXPECT_TRUE(plugInWithout);
}

TEST(BuiltInSets, UnknownTextLeavesListsAlone) {
    CPlugInSetList baseSets;
    CPlugInSetList sets;
    EXPECT_FALSE(ReadBuiltInSets("PREMIERE6x", baseSets, sets));
    EXPECT_FALSE(ReadBuiltInSets(nullptr, baseSets, sets));
    EXPECT_TRUE(baseSets.IsEmpty());
    EXPECT_TRUE(sets.IsEmpty());
}

} // namespace
