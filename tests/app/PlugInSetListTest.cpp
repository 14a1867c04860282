// The name-to-state map and the owning list of sets: states, lookup by name,
// and the stored form of a list, whole and damaged.
#include "app/PlugInSetList.h"
#include "app/PlugInSet.h"
#include "lib/base/STRINGLIST.h"
#include "lib/fw/Archive.h"
#include "lib/os/Debug.h"
#include "tests/app/SetTestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using settest::AllStates;
using settest::States;

// Copies the node texts in list order, so the result stays usable after the list is destroyed. An
// empty list has a null pHead and gives an empty vector; the list pointer itself must not be null,
// as it is read unchecked.
std::vector<std::string> Strings(const STRINGLIST* list) {
    std::vector<std::string> texts;
    for (const STRINGLIST_NODE* n = list->pHead; n != nullptr; n = n->pNext) {
        texts.emplace_back(STRINGLIST_NodeText(n));
    }
    return texts;
}

// Returns a heap set that the caller owns until it is passed to a list's AddTail. The set must
// come out of its constructor with m_pPlugIns ready, because names are added to it directly.
// States go through SetState, so a category given as ' ' would leave no entry.
CPlugInSet* MakeSet(const std::string& name, const std::vector<std::string>& plugIns,
                    const States& categories = {}, const States& baseSets = {}) {
    auto* pSet = new CPlugInSet();
    pSet->m_Name = name;
    // A fixed non-empty text, so that a round trip which lost the icon field would show up in
    // ExpectSameSet.
    pSet->m_IconPath = "#15";
    for (const std::string& p : plugIns) {
        STRINGLIST_Add(pSet->m_pPlugIns, p.c_str());
    }
    for (const auto& [n, s] : categories) {
        pSet->m_CategoryStates.SetState(n, s);
    }
    for (const auto& [n, s] : baseSets) {
        pSet->m_BaseSetStates.SetState(n, s);
    }
    return pSet;
}

// The list is not const because the same Serialize both stores and loads; the archive's mode picks
// the direction.
std::string StoreList(CPlugInSetList& list) {
    CArchive ar(CArchive::store);
    list.Serialize(ar);
    return ar.TakeData();
}

// Loads a list from bytes; returns the debugger output of the load.
std::string LoadList(CPlugInSetList& list, const std::string& bytes,
                     std::size_t* pConsumed = nullptr) {
    // Capture has to start before the load, and the text is taken before capture ends. An empty
    // result therefore means that the load reported nothing.
    OS_DebugCaptureBegin();
    CArchive ar(CArchive::load, bytes);
    list.Serialize(ar);
    if (pConsumed != nullptr) {
        *pConsumed = ar.GetPosition();
    }
    std::string out = OS_DebugCaptureTake();
    OS_DebugCaptureEnd();
    return out;
}

// Compares by content, since two sets hold different list pointers even when equal. The checks are
// non-fatal, so one run shows each field that differs.
void ExpectSameSet(const CPlugInSet& a, const CPlugInSet& b) {
    EXPECT_EQ(a.m_Name, b.m_Name);
    EXPECT_EQ(a.m_IconPath, b.m_IconPath);
    EXPECT_EQ(Strings(a.m_pPlugIns), Strings(b.m_pPlugIns));
    EXPECT_EQ(AllStates(a.m_CategoryStates), AllStates(b.m_CategoryStates));
    EXPECT_EQ(AllStates(a.m_BaseSetStates), AllStates(b.m_BaseSetStates));
}

} // namespace

// ---- CMapStringToState ------------------------------------------------------

TEST(MapStringToState, SetAndGetStates) {
    struct Step {
        std::string name;
        char set;      // the state given to SetState
        char expected; // GetState afterwards
        int count;     // entries afterwards
    };
    const std::vector<Step> steps = {
        {"Photoshop Filters", '+', '+', 1},
        {"Premiere Video Filters", '-', '-', 2},
        {"photoshop filters", '-', '-', 3}, // keys keep their case: another entry
        {"Photoshop Filters", '-', '-', 3}, // replaces in place
        {"Photoshop Filters", ' ', ' ', 2}, // a blank removes
        {"Never There", ' ', ' ', 2},       // removing nothing is fine
        {"Odd", 'x', 'x', 3},               // other characters are kept as they are
    };
    // One map serves all steps, so each expected count builds on the step before: 1, 2, 3, 3, 2,
    // 2, 3. Reordering the table would change the counts.
    CMapStringToState map;
    for (const Step& step : steps) {
        map.SetState(step.name, step.set);
        EXPECT_EQ(map.GetState(step.name), step.expected) << step.name;
        EXPECT_EQ(map.GetCount(), step.count) << step.name;
    }
    // A removed key reads as a blank, just like one that was never set. Its lower-case twin is a
    // separate entry and outlives the removal.
    EXPECT_EQ(map.GetState("Photoshop Filters"), ' ');
    EXPECT_EQ(map.GetState("photoshop filters"), '-');
    std::string value;
    ASSERT_TRUE(map.Lookup("Odd", value));
    EXPECT_EQ(value, "x"); // always a one-character value text
}

TEST(MapStringToState, EmptyAndLongValuesReadAsTheirFirstCharacter) {
    CMapStringToState map;
    // SetAt plants raw values that SetState would not leave behind: a blank given to SetState
    // removes the entry, and other states are stored as one character.
    map.SetAt("Empty", "");
    map.SetAt("Long", "-+");
    EXPECT_EQ(map.GetState("Empty"), ' ');
    EXPECT_EQ(map.GetState("Long"), '-');
    // The entry with the empty value is still in the map and is listed with a blank state;
    // GetState alone could not tell it from a missing key.
    EXPECT_EQ(AllStates(map), (States{{"Empty", ' '}, {"Long", '-'}}));
}

TEST(MapStringToState, CopyStatesAddsAndReplacesButKeepsOthers) {
    CMapStringToState target;
    target.SetState("Keep", '+');
    target.SetState("Replace", '+');
    CMapStringToState source;
    source.SetState("Replace", '-');
    source.SetState("New", '+');
    source.SetAt("Dropped", ""); // an empty value is no state: not copied
    target.CopyStates(source);
    EXPECT_EQ(AllStates(target), (States{{"Keep", '+'}, {"Replace", '-'}, {"New", '+'}}));
    target.CopyStates(target); // copying onto itself changes nothing
    EXPECT_EQ(target.GetCount(), 3);
}

TEST(MapStringToState, StoredFormIsTheStringMapForm) {
    CMapStringToState map;
    map.SetState("AB", '+');
    map.SetState("C", '-');
    CArchive ar(CArchive::store);
    map.Serialize(ar);
    // A two-byte count, low byte first, then key and value texts, each after a one-byte length: 2
    // + (1+2+1+1) + (1+1+1+1) = 11 bytes. The explicit length is needed because the data holds a
    // zero byte. The literal is split before AB and C because those letters are hex digits and
    // would be read as part of the escape.
    const std::string expected("\x02\x00"
                               "\x02"
                               "AB\x01+"
                               "\x01"
                               "C\x01-",
                               11);
    EXPECT_EQ(ar.GetData(), expected);
    CMapStringToState loaded;
    CArchive in(CArchive::load, expected);
    loaded.Serialize(in);
    EXPECT_EQ(AllStates(loaded), AllStates(map));
}

// ---- CPlugInSetList ---------------------------------------------------------

TEST(PlugInSetList, FindSetByNameIsExactAndTakesTheFirst) {
    CPlugInSetList list;
    CPlugInSet* pFirst = MakeSet("Filters", {});
    CPlugInSet* pSecond = MakeSet("Filters", {});
    CPlugInSet* pOther = MakeSet("filters", {});
    // The list owns the sets from here on; the pointers are kept only to compare identity. Two
    // sets share a name, so comparing names could not show which one was found.
    list.AddTail(pFirst);
    list.AddTail(pSecond);
    list.AddTail(pOther);
    struct Case {
        std::string name;
        CPlugInSet* expected;
    };
    const std::vector<Case> cases = {
        {"Filters", pFirst},   {"filters", pOther}, {"FILTERS", nullptr},
        {"Filters ", nullptr}, {"", nullptr},       {"Filter", nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(list.FindSetByName(c.name), c.expected) << "'" << c.name << "'";
    }
}

TEST(PlugInSetList, GetSetNamesReplacesTheListsContents) {
    CPlugInSetList list;
    list.AddTail(MakeSet("One", {}));
    list.AddTail(MakeSet("Two", {}));
    STRINGLIST* pNames = STRINGLIST_Construct(64);
    // An entry from before the call, which must be gone from the result rather than stand ahead of
    // One and Two.
    STRINGLIST_Add(pNames, "stale");
    list.GetSetNames(pNames);
    EXPECT_EQ(Strings(pNames), (std::vector<std::string>{"One", "Two"}));
    STRINGLIST_Destruct(pNames);
}

TEST(PlugInSetList, DetachHandsTheSetOverAndRemoveAllDeletes) {
    CPlugInSetList list;
    list.AddTail(MakeSet("A", {}));
    list.AddTail(MakeSet("B", {}));
    CPlugInSet* pA = list.Detach(0);
    ASSERT_NE(pA, nullptr);
    EXPECT_EQ(pA->m_Name, "A");
    EXPECT_EQ(list.GetCount(), 1);
    // The remaining set has moved up to index 0. Indexes past the end or below zero give null
    // instead of failing.
    EXPECT_EQ(list.GetAt(0)->m_Name, "B");
    EXPECT_EQ(list.Detach(5), nullptr);
    EXPECT_EQ(list.GetAt(-1), nullptr);
    // Detach passed ownership to the caller, so the list will no longer delete this set.
    delete pA;
    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());
}

TEST(PlugInSetList, StoredListsRoundTrip) {
    struct Case {
        const char* what;
        int nSets;
    };
    for (const Case& c : std::vector<Case>{{"no sets", 0}, {"one set", 1}, {"several sets", 4}}) {
        SCOPED_TRACE(c.what);
        CPlugInSetList list;
        for (int i = 0; i < c.nSets; ++i) {
            const std::string n = std::to_string(i);
            // Names and plug-ins carry the index and the category state alternates, so swapped or
            // repeated sets would be noticed. For i = 2 the set is "Set 2" with a2.8bf, sub\b2.8bf
            // and a '-' category.
            list.AddTail(MakeSet("Set " + n, {"a" + n + ".8bf", "sub\\b" + n + ".8bf"},
                                 {{"Photoshop Filters", i % 2 ? '+' : '-'}},
                                 {{"Base " + n, '+'}, {"Other", '-'}}));
        }
        const std::string bytes = StoreList(list);
        CPlugInSetList loaded;
        std::size_t consumed = 0;
        EXPECT_EQ(LoadList(loaded, bytes, &consumed), "");
        EXPECT_EQ(consumed, bytes.size());
        // Fatal on purpose: the loop below dereferences GetAt, which is null for a missing index.
        ASSERT_EQ(loaded.GetCount(), c.nSets);
        for (int i = 0; i < c.nSets; ++i) {
            ExpectSameSet(*loaded.GetAt(i), *list.GetAt(i));
        }
        // Storing the loaded list again must give the same bytes, which also covers the order of
        // the map entries.
        EXPECT_EQ(StoreList(loaded), bytes);
    }
}

TEST(PlugInSetList, EmptyListStoresFourZeroBytes) {
    CPlugInSetList list;
    // The stored list opens with a four-byte count, here zero, and nothing follows it.
    EXPECT_EQ(StoreList(list), std::string(4, '\0'));
}

TEST(PlugInSetList, LoadingAppendsToWhatTheListHolds) {
    CPlugInSetList source;
    source.AddTail(MakeSet("Loaded", {"x.8bf"}));
    const std::string bytes = StoreList(source);
    CPlugInSetList list;
    list.AddTail(MakeSet("Already", {}));
    // Loading does not clear the list first. A caller that wants only the stored sets has to empty
    // it beforehand.
    LoadList(list, bytes);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetAt(0)->m_Name, "Already");
    EXPECT_EQ(list.GetAt(1)->m_Name, "Loaded");
}

TEST(PlugInSetList, LoadedCopiesDropEmptyStateValues) {
    // One set whose category map holds an entry with an empty value.
    const std::string bytes("\x01\x00\x00\x00" // one set
                            "\x01S"            // name
                            "\x00"             // icon text
                            "\x00\x00\x00\x00" // no plug-ins
                            "\x00\x00"         // no base sets
                            "\x02\x00"         // two categories
                            "\x01K\x00"        // K -> ""
                            "\x01L\x01+",      // L -> "+"
                            22);
    CPlugInSetList list;
    // The empty value is no error: K is read past without a report, and only L reaches the set.
    // Base sets come before categories in the stored set.
    EXPECT_EQ(LoadList(list, bytes), "");
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(AllStates(list.GetAt(0)->m_CategoryStates), (States{{"L", '+'}}));
}

TEST(PlugInSetList, TruncatedDataNeverCrashesAndKeepsWhatWasRead) {
    CPlugInSetList list;
    list.AddTail(MakeSet("First", {"a.8bf", "b.8bf"}, {{"Photoshop Filters", '+'}}));
    list.AddTail(MakeSet("Second", {"c.8bf"}, {}, {{"Base", '-'}}));
    const std::string bytes = StoreList(list);
    // Where the second set begins.
    CPlugInSetList one;
    one.AddTail(MakeSet("First", {"a.8bf", "b.8bf"}, {{"Photoshop Filters", '+'}}));
    // The count takes four bytes whatever its value, so the length of a stored one-set list is
    // also the offset at which the second set starts in the longer data.
    const std::size_t secondStart = StoreList(one).size();

    // Tries each proper prefix, from no bytes up to one byte short. Each must report a failed
    // check, read no further than its end and create no extra sets.
    for (std::size_t len = 0; len < bytes.size(); ++len) {
        SCOPED_TRACE(len);
        CPlugInSetList loaded;
        std::size_t consumed = 0;
        const std::string report = LoadList(loaded, bytes.substr(0, len), &consumed);
        EXPECT_NE(report.find("ZKL_VERIFY failed"), std::string::npos);
        EXPECT_LE(consumed, len);
        EXPECT_LE(loaded.GetCount(), 2);
        if (len > 4) {
            // The first set is always appended, whole or as far as it was read.
            ASSERT_GE(loaded.GetCount(), 1);
            // The name is complete from 4 count bytes + 1 length byte + 5 letters = 10. With 5 to
            // 9 bytes it is cut short and stays empty, with no partial text kept.
            EXPECT_EQ(loaded.GetAt(0)->m_Name, len >= 10 ? "First" : "");
        }
        // One length byte and the six letters of "Second" must be present. From there on the first
        // set is whole, and the second is kept with its name even if the rest of it is cut off.
        if (len >= secondStart + 1 + 6) {
            ASSERT_EQ(loaded.GetCount(), 2);
            ExpectSameSet(*loaded.GetAt(0), *list.GetAt(0));
            EXPECT_EQ(loaded.GetAt(1)->m_Name, "Second");
        }
    }
}

TEST(PlugInSetList, DamagedCountStopsAtTheEndOfTheData) {
    CPlugInSetList list;
    list.AddTail(MakeSet("Only", {"a.8bf"}));
    std::string bytes = StoreList(list);
    struct Case {
        const char* what;
        std::string count;
    };
    const std::vector<Case> cases = {
        {"count far too large", std::string("\xFF\xFF\xFF\xFF", 4)},
        {"count one too large", std::string("\x02\x00\x00\x00", 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Swaps only the four count bytes; the single stored set behind them stays intact.
        const std::string damaged = c.count + bytes.substr(4);
        CPlugInSetList loaded;
        const std::string report = LoadList(loaded, damaged);
        EXPECT_NE(report.find("PlugInSetList.cpp"), std::string::npos) << report;
        EXPECT_NE(report.find(") FALSE"), std::string::npos) << report;
        // Once the data runs out, the load stops without appending an empty set for the missing
        // ones, and a huge count does not keep it looping.
        ASSERT_EQ(loaded.GetCount(), 1);
        ExpectSameSet(*loaded.GetAt(0), *list.GetAt(0));
    }
}

TEST(PlugInSetList, CountThatCannotBeReadLeavesTheListAsItWas) {
    CPlugInSetList loaded;
    loaded.AddTail(MakeSet("Kept", {}));
    // Only two of the four count bytes are present. The load must report this and add nothing, not
    // take the partial value as a count of one.
    const std::string report = LoadList(loaded, std::string("\x01\x00", 2));
    EXPECT_NE(report.find(") FALSE"), std::string::npos);
    ASSERT_EQ(loaded.GetCount(), 1);
    EXPECT_EQ(loaded.GetAt(0)->m_Name, "Kept");
}
