// The document's views of the master list: menu and folder base sets, the
// all-plug-ins set, the list sort, the first-start defaults and the rule for
// relative paths the engine may move.
#include "app/VantroDoc.h"
#include "app/Membership.h"
#include "app/PlugInSet.h"
#include "lib/base/STRINGLIST.h"
#include "tests/app/VantroDocTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using doctest::AddRecord;
using doctest::ListPtr;
using doctest::MakeList;

namespace {

// Fills a CVantroDoc's master list with records made by hand, lets the document derive base sets
// and path lists from them, and compares names and paths. Names lists the sets in list order and
// PlugInsOf gives the paths of one set found by its name. The fixture makes the host before a test
// constructs its document, since the document works with CHostApp::Current. The tests of
// SortStringList and IsSafeRelativePath call static functions and need neither host nor document.
std::vector<std::string> Names(const CPlugInSetList& list) {
    std::vector<std::string> names;
    for (int i = 0; i < list.GetCount(); ++i) {
        names.push_back(list.GetAt(i)->m_Name);
    }
    return names;
}

// A name that is not found gives an empty vector, the same as a set without paths, so it tells
// something only when compared with paths that should be there.
std::vector<std::string> PlugInsOf(const CPlugInSetList& list, const std::string& name) {
    const CPlugInSet* pSet = list.FindSetByName(name);
    return pSet != nullptr ? MEMBERSHIP_ToVector(pSet->m_pPlugIns) : std::vector<std::string>{};
}

// Each test constructs its own CVantroDoc in its body, so the document is gone before the host
// fixture is destroyed.
class VantroDocTest : public ::testing::Test {
protected:
    void SetUp() override { host.MakeHost("Photoshp.exe", "7.0"); }
    HostFixture host;
};

} // namespace

TEST_F(VantroDocTest, CurrentIsTheLiveDocument) {
    {
        CVantroDoc doc;
        EXPECT_EQ(CVantroDoc::Current, &doc);
        EXPECT_EQ(&doc.Host(), CHostApp::Current);
    }
    // The inner block has ended the document's life, and its destructor must have taken the
    // pointer back.
    EXPECT_EQ(CVantroDoc::Current, nullptr);
}

// "Menu>>" takes six of the 16 characters, which leaves ten for the category: "Brush Strokes"
// becomes "Brush Stro". An empty category makes no set, and the sets come in the order in which
// their categories first appear.
TEST_F(VantroDocTest, MenuBaseSetsCutTheNameTo16Characters) {
    CVantroDoc doc;
    AddRecord(doc, "dist.8bf", "Distort");
    AddRecord(doc, "none.8bf", "");
    AddRecord(doc, "brush.8bf", "Brush Strokes");
    AddRecord(doc, "pro.8bf", "Brush Strokes Pro");
    AddRecord(doc, "wave.8bf", "Distort");
    doc.AddMenuBaseSets();

    EXPECT_EQ(Names(doc.m_BaseSets),
              (std::vector<std::string>{"Menu>>Distort", "Menu>>Brush Stro"}));
    EXPECT_EQ(PlugInsOf(doc.m_BaseSets, "Menu>>Distort"),
              (std::vector<std::string>{"dist.8bf", "wave.8bf"}));
    // Two categories that agree in their first ten characters share a set.
    EXPECT_EQ(PlugInsOf(doc.m_BaseSets, "Menu>>Brush Stro"),
              (std::vector<std::string>{"brush.8bf", "pro.8bf"}));
    EXPECT_EQ(doc.m_BaseSets.GetAt(0)->m_IconPath, "#128");
}

TEST_F(VantroDocTest, MenuBaseSetsCutWholeCharacters) {
    CVantroDoc doc;
    // "Menu>>" and ten two-byte characters: the cut keeps ten characters.
    std::string category;
    for (int i = 0; i < 12; ++i) {
        category += "\xC3\xA9"; // é
    }
    AddRecord(doc, "e.8bf", category);
    doc.AddMenuBaseSets();
    ASSERT_EQ(doc.m_BaseSets.GetCount(), 1);
    // substr counts bytes: 20 bytes are ten characters of two bytes. A cut at 16 bytes would leave
    // room for just five of them after "Menu>>".
    EXPECT_EQ(doc.m_BaseSets.GetAt(0)->m_Name, "Menu>>" + category.substr(0, 20));
}

// The search by name stops at the first match, so the new path joins pExisting after its old
// entry. The second set of the same name stays empty, and no third set is made.
TEST_F(VantroDocTest, BaseSetsJoinAnExistingSetOfThatName) {
    CVantroDoc doc;
    auto* pExisting = new CPlugInSet("Folder>>Filters", 7);
    STRINGLIST_Add(pExisting->m_pPlugIns, "old.8bf");
    doc.m_BaseSets.AddTail(pExisting);
    doc.m_BaseSets.AddTail(new CPlugInSet("Folder>>Filters", 8)); // never found
    AddRecord(doc, "Filters\\a.8bf");
    doc.AddFolderBaseSets();
    EXPECT_EQ(doc.m_BaseSets.GetCount(), 2);
    EXPECT_EQ(MEMBERSHIP_ToVector(pExisting->m_pPlugIns),
              (std::vector<std::string>{"old.8bf", "Filters\\a.8bf"}));
    EXPECT_EQ(STRINGLIST_GetCount(doc.m_BaseSets.GetAt(1)->m_pPlugIns), 0);
}

// A file with no folder, like top.8bf, makes no set. The sets come in the order in which their
// folders first appear, so KPT stands between Filters and AB.
TEST_F(VantroDocTest, FolderBaseSets) {
    CVantroDoc doc;
    AddRecord(doc, "top.8bf");
    AddRecord(doc, "FX\\a.prm");
    AddRecord(doc, "Filters\\a.8bf");
    AddRecord(doc, "Filters\\KPT\\x.8bf");
    AddRecord(doc, "Filters\\b.8bf");
    AddRecord(doc, "AB\\c.8bf");
    doc.AddFolderBaseSets();

    // A folder of one or two characters keeps its separator; a plug-in in a
    // nested folder belongs to its innermost folder only.
    EXPECT_EQ(Names(doc.m_BaseSets),
              (std::vector<std::string>{"Folder>>FX\\", "Folder>>Filters", "Folder>>Filters\\KPT",
                                        "Folder>>AB\\"}));
    EXPECT_EQ(PlugInsOf(doc.m_BaseSets, "Folder>>Filters"),
              (std::vector<std::string>{"Filters\\a.8bf", "Filters\\b.8bf"}));
    EXPECT_EQ(PlugInsOf(doc.m_BaseSets, "Folder>>Filters\\KPT"),
              (std::vector<std::string>{"Filters\\KPT\\x.8bf"}));
}

// File names are compared without their folder and without regard to case, so B\blur.8BF gives way
// to A\Blur.8bf. The result is sorted: z.8bf was added first and comes out last.
TEST_F(VantroDocTest, AllPlugInsAsSetKeepsOneOfEachFileName) {
    CVantroDoc doc;
    AddRecord(doc, "z.8bf");
    AddRecord(doc, "A\\Blur.8bf");
    AddRecord(doc, "B\\blur.8BF");
    AddRecord(doc, "c.8bf");
    // A key without a record still gives its path, so the walk over the master list must not read
    // the record unasked.
    doc.m_MasterList.SetAt("null.8bf", nullptr);

    CPlugInSet set("Uninstall", DefaultIconID);
    STRINGLIST_Add(set.m_pPlugIns, "kept.8bf"); // the list is not emptied first
    EXPECT_TRUE(doc.GetAllPlugInsAsSet(set));
    EXPECT_EQ(MEMBERSHIP_ToVector(set.m_pPlugIns),
              (std::vector<std::string>{"A\\Blur.8bf", "c.8bf", "kept.8bf", "null.8bf", "z.8bf"}));

    CPlugInSet noList;
    STRINGLIST_Destruct(noList.m_pPlugIns);
    // Set to null after the list is destroyed, so that the set's destructor does not meet a
    // dangling pointer. The call must then succeed and make no list of its own.
    noList.m_pPlugIns = nullptr;
    EXPECT_TRUE(doc.GetAllPlugInsAsSet(noList));
    EXPECT_EQ(noList.m_pPlugIns, nullptr);
}

namespace {

// Negative when a is the shorter text and 0 for equal lengths. The sort drops entries that compare
// equal, so of "bb" and "dd" the first one stays.
int ByLength(const char* a, const char* b) {
    return static_cast<int>(std::string(a).size()) - static_cast<int>(std::string(b).size());
}

// The comparison is used in mode 3 and is null in the other cases. The expected list can be
// shorter than the input, since sorting also drops equal entries.
struct SortCase {
    const char* name;
    int mode;
    int (*compare)(const char*, const char*);
    std::vector<std::string> input;
    std::vector<std::string> expected;
};

} // namespace

TEST(SortStringList, Modes) {
    // In mode 2 the extension alone counts: the two .8bf files are equal, and so are the two .8bi
    // files. The earlier of each pair stays, which leaves three of the five.
    const std::vector<std::string> paths = {"b\\Zeta.8bf", "a\\alpha.prm", "c\\Beta.8BI",
                                            "d\\ALPHA.8bf", "e\\beta.8bi"};
    const std::vector<SortCase> cases = {
        {"mode 0: file names, the earlier of equal ones stays",
         0,
         nullptr,
         {"b\\Zeta.8bf", "a\\alpha.prm", "c\\Beta.8BI", "d\\ALPHA.8bf", "e\\beta.8bi",
          "f\\Alpha.prm"},
         {"d\\ALPHA.8bf", "a\\alpha.prm", "c\\Beta.8BI", "b\\Zeta.8bf"}},
        {"mode 1: whole entries ignoring case",
         1,
         nullptr,
         {"b", "A", "a", "C", "B"},
         {"A", "b", "C"}},
        {"another mode sorts as mode 1", 9, nullptr, {"b", "A", "a"}, {"A", "b"}},
        {"mode 2: extensions", 2, nullptr, paths, {"b\\Zeta.8bf", "c\\Beta.8BI", "a\\alpha.prm"}},
        {"mode 2: no extension sorts first",
         2,
         nullptr,
         {"x.prm", "noext", "y.8bf"},
         {"noext", "y.8bf", "x.prm"}},
        {"mode 3: the caller's comparison",
         3,
         ByLength,
         {"ccc", "a", "bb", "dd"},
         {"a", "bb", "ccc"}},
        {"mode 3 without a comparison does nothing", 3, nullptr, {"b", "a", "b"}, {"b", "a", "b"}},
        {"an empty list", 0, nullptr, {}, {}},
    };
    for (const SortCase& c : cases) {
        SCOPED_TRACE(c.name);
        ListPtr list = MakeList(c.input);
        CVantroDoc::SortStringList(list.get(), c.mode, c.compare);
        EXPECT_EQ(MEMBERSHIP_ToVector(list.get()), c.expected);
    }
}

TEST(SortStringList, LongSortedAndReversedInput) {
    // Input that is sorted already (the master list often is) and reversed.
    std::vector<std::string> sorted;
    for (int i = 0; i < 20000; ++i) {
        char name[32];
        // Six digits with leading zeros make the order of the texts the same as that of the
        // numbers: p000002 comes before p000010.
        std::snprintf(name, sizeof name, "p%06d.8bf", i);
        sorted.push_back(name);
    }
    std::vector<std::string> reversed(sorted.rbegin(), sorted.rend());
    for (const auto* input : {&sorted, &reversed}) {
        ListPtr list = MakeList(*input);
        // Added at the end, so it comes after p000001.8bf in both inputs. The earlier spelling, in
        // small letters, is the one that must stay.
        STRINGLIST_Add(list.get(), "P000001.8BF"); // equal to an earlier entry: dropped
        CVantroDoc::SortStringList(list.get(), 1);
        EXPECT_EQ(MEMBERSHIP_ToVector(list.get()), sorted);
    }
}

TEST(SortStringList, AnInconsistentComparisonStaysInBounds) {
    ListPtr list = MakeList({"a", "b", "c", "d", "e", "f", "g", "h", "i"});
    // The answer is "less" for any pair, even for a pair and its reverse, so no order satisfies
    // it. A sort that counts on a consistent answer could run past its data; the checks ask just
    // for one to nine entries, in no particular order.
    CVantroDoc::SortStringList(list.get(), 3, [](const char*, const char*) { return -1; });
    std::vector<std::string> out = MEMBERSHIP_ToVector(list.get());
    EXPECT_LE(out.size(), 9u);
    EXPECT_FALSE(out.empty());
}

TEST_F(VantroDocTest, FirstStartDefaultsOnlyForAnEmptyDocument) {
    CVantroDoc doc;
    AddRecord(doc, "Filters\\a.8bf", "Distort");
    // The test needs a host that has built-in sets; without them the document's set list would
    // stay empty.
    ASSERT_NE(host.Host().GetBuiltInSetsName(), nullptr);
    EXPECT_TRUE(doc.AddFirstStartDefaults());
    EXPECT_FALSE(doc.m_Sets.IsEmpty()); // the host's built-in sets
    const std::vector<std::string> baseSets = Names(doc.m_BaseSets);
    // The built-in base sets come first, then the menu and the folder sets.
    ASSERT_GE(baseSets.size(), 2u);
    // Counted from the end, so the test does not depend on how many built-in base sets come first.
    // The one record yields one menu set and one folder set, which are the last two.
    EXPECT_EQ(baseSets[baseSets.size() - 2], "Menu>>Distort");
    EXPECT_EQ(baseSets.back(), "Folder>>Filters");
    // Both refer to one text of the master list's key (the key itself when
    // it lies in a pool, as keys read from the master file do).
    const STRINGLIST* pMenu = doc.m_BaseSets.GetAt(doc.m_BaseSets.GetCount() - 2)->m_pPlugIns;
    const STRINGLIST* pFolder = doc.m_BaseSets.GetAt(doc.m_BaseSets.GetCount() - 1)->m_pPlugIns;
    EXPECT_EQ(pMenu->pHead->pszText, pFolder->pHead->pszText);
    EXPECT_STREQ(pMenu->pHead->pszText, "Filters\\a.8bf");

    const int nSets = doc.m_Sets.GetCount();
    const int nBaseSets = doc.m_BaseSets.GetCount();
    // The document has sets now, so a second call must refuse and add nothing twice.
    EXPECT_FALSE(doc.AddFirstStartDefaults());
    EXPECT_EQ(doc.m_Sets.GetCount(), nSets);
    EXPECT_EQ(doc.m_BaseSets.GetCount(), nBaseSets);
}

TEST_F(VantroDocTest, FirstStartDefaultsWithSetsAlreadyThere) {
    CVantroDoc doc;
    AddRecord(doc, "Filters\\a.8bf", "Distort");
    doc.m_Sets.AddTail(new CPlugInSet("Mine", 1));
    // One set of the user's own is enough to stop the defaults, even though there is a record and
    // no base set exists yet.
    EXPECT_FALSE(doc.AddFirstStartDefaults());
    EXPECT_EQ(doc.m_Sets.GetCount(), 1);
    EXPECT_TRUE(doc.m_BaseSets.IsEmpty());
}

TEST(VantroDocNoBuiltInSets, FirstStartDefaultsStillMakeMenuAndFolderSets) {
    HostFixture host;
    host.MakeHost("Other.exe", "1.0");
    ASSERT_EQ(host.Host().GetBuiltInSetsName(), nullptr);
    CVantroDoc doc;
    EXPECT_FALSE(doc.AddFirstStartDefaults()); // nothing to make them from
    AddRecord(doc, "Filters\\a.8bf", "Blur");
    // The failed call above left the document empty, so this one may still act. The set list stays
    // empty because the host has no built-in sets.
    EXPECT_TRUE(doc.AddFirstStartDefaults());
    EXPECT_TRUE(doc.m_Sets.IsEmpty());
    EXPECT_EQ(Names(doc.m_BaseSets), (std::vector<std::string>{"Menu>>Blur", "Folder>>Filters"}));
}

// Two dots count when they are a whole part of the path: "..x.8bf" and "a..\\b.8bf" pass, while
// "a\\.." does not. Forward slashes, doubled or trailing backslashes, a colon anywhere and a
// leading separator are refused too.
TEST(VantroDoc, SafeRelativePaths) {
    const struct {
        const char* path;
        BOOL safe;
    } cases[] = {
        {"a.8bf", TRUE},
        {"Filters\\KPT\\x.8bf", TRUE},
        {"..x.8bf", TRUE},
        {"a..\\b.8bf", TRUE},
        // Other spellings of a path the scan would write otherwise: another
        // record could name the same file under its own key.
        {"sub/x.8bf", FALSE},
        {".\\a.8bf", FALSE},
        {"Filters\\\\Wave.8bf", FALSE},
        {"Filters\\", FALSE},
        {"", FALSE},
        {"..\\x.8bf", FALSE},
        {"a\\..\\..\\x.8bf", FALSE},
        {"a/../x.8bf", FALSE},
        {"a\\..", FALSE},
        {"..", FALSE},
        {"Z:\\x", FALSE},
        {"Z:x.8bf", FALSE},
        {"\\x.8bf", FALSE},
        {"/x.8bf", FALSE},
        {"\\\\server\\share\\x.8bf", FALSE},
        {"a.8bf:stream", FALSE},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CVantroDoc::IsSafeRelativePath(c.path), c.safe) << c.path;
    }
    EXPECT_FALSE(CVantroDoc::IsSafeRelativePath(nullptr));
}
