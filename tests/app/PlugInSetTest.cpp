// A plug-in set: what it enables against a master list, which icon it shows,
// its stored form, copies, and switching to it.
#include "app/PlugInSet.h"
#include "app/HostApp.h"
#include "app/PlugInAP.h"
#include "app/VantroDoc.h"
#include "lib/base/STRINGLIST.h"
#include "lib/fw/Archive.h"
#include "lib/fw/MessageBox.h"
#include "lib/os/Debug.h"
#include "tests/app/SetTestUtil.h"
#include "tests/support/ProcessTable.h"
#include "tests/support/host/HostFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using settest::AllStates;
using settest::States;

using Strings = std::vector<std::string>;

// Copies the node texts in list order, so the result stays usable after the list is destroyed. A
// null list reads as an empty one.
Strings ListOf(const STRINGLIST* list) {
    Strings texts;
    for (const STRINGLIST_NODE* n = list != nullptr ? list->pHead : nullptr; n != nullptr;
         n = n->pNext) {
        texts.emplace_back(STRINGLIST_NodeText(n));
    }
    return texts;
}

// Takes its argument by value and sorts that copy. Used on both sides of a comparison where the
// order of the resolved plug-ins is not part of what is being tested.
Strings Sorted(Strings texts) {
    std::sort(texts.begin(), texts.end());
    return texts;
}

// The contents of a set as plain data, in an order that lets a case be written as {plug-ins,
// categories, base sets}. Each state pairs a name with one character: '+' includes, '-' excludes,
// and the cases also use other characters on purpose.
struct SET_CONTENTS {
    Strings plugIns;
    States categories;
    States baseSets;
};

// Adds to whatever the set already holds and writes straight into its members, so it can build
// contents that no editor would produce, such as an unknown state character or the same path in
// two spellings.
void Fill(CPlugInSet& set, const SET_CONTENTS& contents) {
    for (const std::string& p : contents.plugIns) {
        STRINGLIST_Add(set.m_pPlugIns, p.c_str());
    }
    for (const auto& [name, state] : contents.categories) {
        set.m_CategoryStates.SetState(name, state);
    }
    for (const auto& [name, state] : contents.baseSets) {
        set.m_BaseSetStates.SetState(name, state);
    }
}

// The relative path is both the key in the master list and the path that sets refer to. The full
// path is made up, so no file has to exist; tests that move files must replace it with
// SetFullPath, as SetSwitching does.
void AddRecord(CVantroDoc& doc, const std::string& relativePath, const std::string& category) {
    auto* pRecord =
        new CPlugInAP(("Z:\\host\\Plug-ins\\" + relativePath).c_str(), relativePath.c_str());
    pRecord->m_Category = category;
    doc.m_MasterList.SetAt(relativePath, pRecord);
}

void AddBaseSet(CVantroDoc& doc, const std::string& name, const SET_CONTENTS& contents) {
    auto* pSet = new CPlugInSet(name.c_str(), DefaultIconID);
    Fill(*pSet, contents);
    doc.m_BaseSets.AddTail(pSet);
}

// Starts from a null pointer, so the call has to make the list itself, and destroys that list once
// its texts are copied. The result is sorted because callers compare membership, not order.
Strings Enabled(const CPlugInSet& set) {
    STRINGLIST* pList = nullptr;
    EXPECT_TRUE(set.GetEnabledPlugIns(pList));
    Strings result = Sorted(ListOf(pList));
    STRINGLIST_Destruct(pList);
    return result;
}

const char* const kFilters = "Photoshop Filters";
const char* const kVideo = "Premiere Video Filters";
const char* const kOther = "Other Plug-Ins";

// A small master list and four base sets that the membership cases share.
class Membership : public ::testing::Test {
protected:
    // The sets under test are never handed this document, yet they resolve against its master list
    // and base sets. The explicit entries, categories and states below are what the expected lists
    // in the cases are worked out from.
    void SetUp() override {
        AddRecord(m_Doc, "Filters\\WAVE8B.8BF", kFilters);
        AddRecord(m_Doc, "Filters\\Blur.8bf", kFilters);
        AddRecord(m_Doc, "Video\\fx1.prm", kVideo);
        AddRecord(m_Doc, "Video\\fx2.prm", kVideo);
        AddRecord(m_Doc, "Other\\o.8bx", kOther);
        AddBaseSet(m_Doc, "A", {{"Filters\\WAVE8B.8BF", "Video\\fx1.prm", "Other\\o.8bx"}, {}, {}});
        AddBaseSet(m_Doc, "B", {{"Video\\fx1.prm"}, {}, {}});
        // C excludes its own filters: its explicit WAVE8B does not count.
        AddBaseSet(m_Doc, "C", {{"Filters\\WAVE8B.8BF", "Other\\o.8bx"}, {{kFilters, '-'}}, {}});
        // D lists no plug-in by name. What it contributes, fx1 and fx2, comes only from its
        // included category.
        AddBaseSet(m_Doc, "D", {{}, {{kVideo, '+'}}, {}});
        // Base sets do not nest: E's own base-set states are never consulted.
        AddBaseSet(m_Doc, "E", {{}, {}, {{"A", '+'}}});
    }
    CVantroDoc m_Doc;
};

TEST_F(Membership, PrecedenceOfCategoriesExplicitEntriesAndBaseSets) {
    struct Case {
        const char* what;
        SET_CONTENTS set;
        Strings expected;
    };
    // Exclusion wins over inclusion whichever way either was expressed. With A '+' and B '-', A
    // brings WAVE8B, o.8bx and fx1, B takes fx1 away, and two remain. With the filters included
    // and C '+', C's own '-' on filters removes WAVE8B from C's list alone, so C adds just o.8bx
    // and both filters stay.
    const std::vector<Case> cases = {
        {"nothing", {}, {}},
        {"included category without explicit entries",
         {{}, {{kFilters, '+'}}, {}},
         {"Filters\\Blur.8bf", "Filters\\WAVE8B.8BF"}},
        {"explicit entries of categories not mentioned",
         {{"Video\\fx1.prm", "Other\\o.8bx"}, {}, {}},
         {"Other\\o.8bx", "Video\\fx1.prm"}},
        {"an excluded category beats an explicit entry",
         {{"Filters\\WAVE8B.8BF", "Video\\fx1.prm"}, {{kFilters, '-'}}, {}},
         {"Video\\fx1.prm"}},
        {"an included category takes all, explicit entries or not",
         {{"Filters\\WAVE8B.8BF"}, {{kFilters, '+'}}, {}},
         {"Filters\\Blur.8bf", "Filters\\WAVE8B.8BF"}},
        {"an unknown state character enables nothing of its category",
         {{"Filters\\WAVE8B.8BF", "Video\\fx1.prm"}, {{kFilters, 'x'}}, {}},
         {"Video\\fx1.prm"}},
        {"explicit entries in another letter case count, in the master list's case",
         {{"filters\\wave8b.8bf", "VIDEO\\FX2.PRM"}, {}, {}},
         {"Filters\\WAVE8B.8BF", "Video\\fx2.prm"}},
        {"explicit entries the master list does not have enable nothing",
         {{"Gone\\g.8bf"}, {}, {}},
         {}},
        {"an included base set",
         {{}, {}, {{"A", '+'}}},
         {"Filters\\WAVE8B.8BF", "Other\\o.8bx", "Video\\fx1.prm"}},
        {"an excluded base set beats an included one",
         {{}, {}, {{"A", '+'}, {"B", '-'}}},
         {"Filters\\WAVE8B.8BF", "Other\\o.8bx"}},
        {"an excluded base set beats an explicit entry",
         {{"Video\\fx1.prm", "Video\\fx2.prm"}, {}, {{"B", '-'}}},
         {"Video\\fx2.prm"}},
        {"an excluded base set beats an included category",
         {{}, {{kVideo, '+'}}, {{"B", '-'}}},
         {"Video\\fx2.prm"}},
        {"an excluded category beats an included base set",
         {{}, {{kOther, '-'}}, {{"A", '+'}}},
         {"Filters\\WAVE8B.8BF", "Video\\fx1.prm"}},
        {"a base set's excluded category trims only its own contribution",
         {{}, {{kFilters, '+'}}, {{"C", '+'}}},
         {"Filters\\Blur.8bf", "Filters\\WAVE8B.8BF", "Other\\o.8bx"}},
        {"a base set's excluded category alone", {{}, {}, {{"C", '+'}}}, {"Other\\o.8bx"}},
        {"a base set by category", {{}, {}, {{"D", '+'}}}, {"Video\\fx1.prm", "Video\\fx2.prm"}},
        {"an unknown base-set state is ignored", {{}, {}, {{"A", 'x'}}}, {}},
        {"base sets do not nest", {{}, {}, {{"E", '+'}}}, {}},
        {"base-set names are exact", {{}, {}, {{"a", '+'}}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new set for each case, so that no state carries over from the case before.
        CPlugInSet set("R", 15);
        Fill(set, c.set);
        EXPECT_EQ(Enabled(set), Sorted(c.expected));
    }
}

TEST_F(Membership, MissingBaseSetIsReportedByNameAndSkipped) {
    CPlugInSet set("R", 15);
    // B is included next to the missing name so that its plug-in in the result proves the
    // resolution goes on after the failed lookup.
    Fill(set, {{}, {}, {{"Gone Away", '+'}, {"B", '+'}}});
    // The capture encloses just the resolution, and its text is taken before the capture ends. The
    // checks run afterwards, so their own output cannot mix with the report.
    OS_DebugCaptureBegin();
    const Strings enabled = Enabled(set);
    const std::string report = OS_DebugCaptureTake();
    OS_DebugCaptureEnd();
    EXPECT_EQ(enabled, Strings{"Video\\fx1.prm"});
    EXPECT_NE(report.find("ZKL_VERIFY failed"), std::string::npos) << report;
    EXPECT_NE(report.find("\"Gone Away\""), std::string::npos) << report;
    // The report must name only the set that was not found; a base set that resolved must not
    // appear in it.
    EXPECT_EQ(report.find("\"B\""), std::string::npos) << report;
}

TEST_F(Membership, StepsOfTheResolution) {
    CPlugInSet set("R", 15);
    // The two explicit entries differ only in letter case and must yield one plug-in, spelled as
    // in the master list. The video category adds fx1 and fx2, which makes three in all, with no
    // base set involved.
    Fill(set, {{"Filters\\WAVE8B.8BF", "filters\\WAVE8B.8bf"}, {{kVideo, '+'}}, {}});
    // Returns a new list that the caller has to destroy.
    STRINGLIST* pOwn = set.GetOwnPlugIns();
    EXPECT_EQ(Sorted(ListOf(pOwn)),
              Sorted({"Filters\\WAVE8B.8BF", "Video\\fx1.prm", "Video\\fx2.prm"}));
    STRINGLIST_Destruct(pOwn);

    // RemoveExcludedCategories removes exact matches only, one each.
    CPlugInSet excluding("X", 15);
    // The master list has two filters, so two of the five entries go: the first
    // "Filters\\Blur.8bf" and "Filters\\WAVE8B.8BF". The lower-case spelling stays because it is
    // no exact match, and the second "Filters\\Blur.8bf" stays because each record removes one
    // entry.
    Fill(excluding, {{}, {{kFilters, '-'}}, {}});
    STRINGLIST* pList = PATHLIST_Construct();
    for (const char* p : {"Filters\\Blur.8bf", "filters\\blur.8bf", "Filters\\Blur.8bf",
                          "Video\\fx1.prm", "Filters\\WAVE8B.8BF"}) {
        STRINGLIST_Add(pList, p);
    }
    excluding.RemoveExcludedCategories(pList);
    EXPECT_EQ(ListOf(pList), (Strings{"filters\\blur.8bf", "Filters\\Blur.8bf", "Video\\fx1.prm"}));

    // AddOwnPlugIns appends and then drops duplicates (ignoring case).
    CPlugInSet adding("Y", 15);
    Fill(adding, {{"Video\\fx1.prm", "Other\\o.8bx"}, {}, {}});
    // Continues with the three entries left above. Appending fx1 and o.8bx gives five; the second
    // blur spelling and the second fx1 are then dropped as duplicates. The earliest entry of each
    // group survives, which is why the lower-case spelling is the one kept.
    adding.AddOwnPlugIns(pList);
    EXPECT_EQ(ListOf(pList), (Strings{"filters\\blur.8bf", "Video\\fx1.prm", "Other\\o.8bx"}));
    STRINGLIST_Destruct(pList);

    // CollectBaseSetPlugIns: both lists made, filled by state.
    CPlugInSet regular("R", 15);
    // fx1 belongs to both A and D, so it must turn up in both lists. This step only sorts
    // contributions by state; taking the excluded ones away from the included ones happens later
    // in the resolution.
    Fill(regular, {{}, {}, {{"A", '+'}, {"D", '-'}}});
    // Both pointers go in null and come back as lists that the caller must destroy.
    STRINGLIST* pPlus = nullptr;
    STRINGLIST* pMinus = nullptr;
    regular.CollectBaseSetPlugIns(pPlus, pMinus);
    EXPECT_EQ(Sorted(ListOf(pPlus)),
              Sorted({"Filters\\WAVE8B.8BF", "Other\\o.8bx", "Video\\fx1.prm"}));
    EXPECT_EQ(Sorted(ListOf(pMinus)), Sorted({"Video\\fx1.prm", "Video\\fx2.prm"}));
    STRINGLIST_Destruct(pPlus);
    STRINGLIST_Destruct(pMinus);
}

TEST_F(Membership, CallersListIsEmptiedFirst) {
    CPlugInSet set("R", 15);
    Fill(set, {{"Other\\o.8bx"}, {}, {}});
    STRINGLIST* pList = PATHLIST_Construct();
    // An entry that neither the set nor the master list knows, so it could only be in the result
    // if the old contents were kept.
    STRINGLIST_Add(pList, "stale.8bf");
    EXPECT_TRUE(set.GetEnabledPlugIns(pList));
    EXPECT_EQ(ListOf(pList), Strings{"Other\\o.8bx"});
    STRINGLIST_Destruct(pList);
}

TEST_F(Membership, RecordsThatAreNotPlugInsAreSkipped) {
    // The key matches an explicit entry of the set, but there is no record behind it. The
    // resolution has to pass over the null value and still reach the other plug-in.
    m_Doc.m_MasterList.SetAt("Null\\n.8bf", nullptr);
    CPlugInSet set("R", 15);
    Fill(set, {{"Null\\n.8bf", "Other\\o.8bx"}, {}, {}});
    EXPECT_EQ(Enabled(set), Strings{"Other\\o.8bx"});
}

TEST(MembershipWithoutDocument, ResultsAreEmpty) {
    // The test depends on there being no current document. One left behind by another test would
    // make the results meaningless, so the test stops here in that case.
    ASSERT_EQ(CVantroDoc::Current, nullptr);
    CPlugInSet set("R", 15);
    Fill(set, {{"a.8bf"}, {{kFilters, '+'}}, {{"A", '+'}}});
    STRINGLIST* pList = nullptr;
    EXPECT_TRUE(set.GetEnabledPlugIns(pList));
    // Having no document counts as success with an empty list, not as a failure or a null list.
    // The pointer is asserted first because the count is read from it next.
    ASSERT_NE(pList, nullptr);
    EXPECT_EQ(STRINGLIST_GetCount(pList), 0);
    STRINGLIST_Destruct(pList);
}

// ---- Icons ------------------------------------------------------------------

SET_ICON Resource(int n) {
    // Fields not set here keep their defaults. ChoiceByIconText compares path and ownership too,
    // so a resource icon must come back without a path and not owned.
    SET_ICON icon;
    icon.kind = SET_ICON::Resource;
    icon.nResource = n;
    return icon;
}

// An icon read from a file is expected to be marked as owned, unlike one from the program's
// resources.
SET_ICON File(const std::string& path) {
    SET_ICON icon;
    icon.kind = SET_ICON::File;
    icon.path = path;
    icon.owned = true;
    return icon;
}

TEST(SetIcon, ChoiceByIconText) {
    HostFixture host;
    host.MakeHost("Photoshp.exe", "7.0"); // the Photoshop icon is 15
    host.Dir().WriteFile("Icons/set.ico", "icon");
    host.Dir().WriteFile("top.ico", "icon");
    // A folder outside the host's root, so that absolute paths are tested apart from those taken
    // relative to the root.
    TempDir elsewhere;
    elsewhere.WriteFile("abs.ico", "icon");
    const std::string root = host.Root();
    struct Case {
        std::string text;
        SET_ICON expected;
        bool report; // a verification report about the number
    };
    // Text starting with '#' is a resource number; other text is a file path, relative to the
    // host's root unless absolute. An empty or unusable choice ends at the host's icon, 15.
    // Several cases give that same icon and differ only in the report: "#" has no digits and is
    // reported, while "#-0" parses as 0 and is not. 4294967296 is one more than 32 bits can hold.
    const std::vector<Case> cases = {
        {"", Resource(15), false},
        {"#17", Resource(17), false},
        {"#1", Resource(1), false},
        {"#  19", Resource(19), false},
        {"#17abc", Resource(17), false},     // reading stops at the first non-digit
        {"#65553", Resource(17), false},     // the low 16 bits: 65536 + 17
        {"#128", Resource(15), false},       // DefaultIconID names no icon
        {"#abc", Resource(15), true},        // no digit: number 0, no such icon
        {"#", Resource(15), true},           //
        {"#+5", Resource(15), true},         // a plus sign is no number
        {"#4294967296", Resource(15), true}, // beyond 32 bits
        {"#-0", Resource(15), false},        // number 0
        {"Icons\\set.ico", File(root + "Icons\\set.ico"), false},
        {"Icons/set.ico", File(root + "Icons/set.ico"), false},
        {"top.ico", File(root + "top.ico"), false},
        {"Icons\\missing.ico", Resource(15), false},
        {"Icons", Resource(15), false}, // a folder is no icon file
        {elsewhere.Win("abs.ico"), File(elsewhere.Win("abs.ico")), false},
        {elsewhere.Win("missing.ico"), Resource(15), false},
        {"\\no\\such\\file.ico", Resource(15), false},
        {std::string(300, 'a'), Resource(15), false}, // too long for a path
        // Network paths are never opened, whatever they name.
        {"\\\\server\\share\\x.ico", Resource(15), false},
        {"//server/share/x.ico", Resource(15), false},
        {"\\\\?\\UNC\\server\\share\\x.ico", Resource(15), false},
        {"/\\server\\share\\x.ico", Resource(15), false},
        {"\\/server/share/x.ico", Resource(15), false},
        // A file that is there, named in the network form (on POSIX a
        // doubled leading separator names the same local file).
        {"\\" + elsewhere.Win("abs.ico").substr(2), Resource(15), false},
    };
    CPlugInSet set;
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.text + "'");
        OS_DebugCaptureBegin();
        const SET_ICON icon = set.LoadSetIcon(c.text.c_str());
        const std::string report = OS_DebugCaptureTake();
        OS_DebugCaptureEnd();
        // The fields are compared one by one so that a failure shows which of them differs.
        EXPECT_EQ(icon.kind, c.expected.kind);
        EXPECT_EQ(icon.nResource, c.expected.nResource);
        EXPECT_EQ(icon.path, c.expected.path);
        EXPECT_EQ(icon.owned, c.expected.owned);
        // Checked in both directions: a bad number must be reported, and a missing file or a
        // refused network path must not be reported as a number error.
        EXPECT_EQ(report.find("lstrtoul") != std::string::npos, c.report) << report;
    }
}

TEST(SetIcon, NetworkIconTextIsKeptAndStoredAsItIs) {
    HostFixture host;
    host.MakeHost("Photoshp.exe", "7.0");
    const std::string text = "\\\\server\\share\\x.ico";
    // Built with icon 17 so that the 15 expected after reloading can only come from the fallback,
    // not from the icon loaded by the constructor.
    CPlugInSet set("Remote", 17);
    set.m_IconPath = text;
    // Assigning the icon text does not touch the loaded icon; it changes only on a reload. The
    // reload must leave the text alone even when it falls back, or storing the set would lose the
    // user's choice.
    set.ReloadIcon();
    EXPECT_EQ(set.m_hIcon, Resource(15));
    EXPECT_EQ(set.m_IconPath, text);
    CPlugInSet loaded;
    // Loading also loads the icon: a default-constructed set has none, yet the last check finds
    // the host's icon here.
    loaded.LoadFromBytes(set.StoreToBytes());
    EXPECT_EQ(loaded.m_IconPath, text);
    EXPECT_EQ(loaded.m_hIcon, Resource(15));
}

TEST(SetIcon, HostIconAndTheProgramsOwnAsFallbacks) {
    HostFixture host;
    host.MakeHost("Premiere.exe", "5.1"); // Premiere 5: icon 19
    CPlugInSet set;
    EXPECT_EQ(set.LoadSetIcon("#128"), Resource(19));

    // A picture store without the host's icon falls back to the program's icon 1.
    SET_ICON_SetResourceCheck([](int n) { return n == 1 || n == 17; });
    EXPECT_EQ(set.LoadSetIcon(""), Resource(1));
    EXPECT_EQ(set.LoadSetIcon("#17"), Resource(17));
    // The check is shared by the whole program, so it has to be put back before the next
    // expectation and for later tests.
    SET_ICON_SetResourceCheck(nullptr);
    EXPECT_EQ(set.LoadSetIcon(""), Resource(19));

    // Without a host model: the program's icon.
    CHostApp* pSaved = CHostApp::Current;
    // Current is global and must be restored before the fixture goes away. The checks in between
    // are EXPECT, which carry on after a failure, so the restoring line is still reached.
    CHostApp::Current = nullptr;
    EXPECT_EQ(set.LoadSetIcon(""), Resource(1));
    EXPECT_EQ(set.LoadSetIcon("#15"), Resource(15));
    CHostApp::Current = pSaved;
}

TEST(SetIcon, ConstructorsLoadTheIconFromTheIconText) {
    HostFixture host;
    host.MakeHost("Photoshp.exe", "7.0");
    host.Dir().WriteFile("mine.ico", "icon");
    CPlugInSet plain;
    EXPECT_EQ(plain.m_hIcon.kind, SET_ICON::None);
    EXPECT_EQ(plain.m_IconPath, "");
    CPlugInSet numbered("N", 17);
    EXPECT_EQ(numbered.m_IconPath, "#17");
    EXPECT_EQ(numbered.m_hIcon, Resource(17));
    CPlugInSet byDefault("D", DefaultIconID);
    EXPECT_EQ(byDefault.m_IconPath, "#128");
    EXPECT_EQ(byDefault.m_hIcon, Resource(15));
    CPlugInSet negative("M", -3);
    EXPECT_EQ(negative.m_IconPath, "#-3");

    // The new text leaves the loaded icon of this set at 17. The copy constructor loads from the
    // text instead of copying the icon, so the copy shows the file while its source still shows
    // the resource.
    numbered.m_IconPath = "mine.ico";
    const CPlugInSet copy(numbered);
    EXPECT_EQ(copy.m_hIcon, File(host.Root() + "mine.ico")); // its own, loaded again
    EXPECT_EQ(numbered.m_hIcon, Resource(17));               // the original is untouched
}

// ---- Stored form --------------------------------------------------------------

CPlugInSet* SmallSet() {
    // The caller owns the result; the tests put it into a unique_ptr at once.
    auto* pSet = new CPlugInSet("S", 17);
    Fill(*pSet, {{"a.8bf", "b\\c.8bf"}, {{kFilters, '-'}}, {{"Base", '+'}}});
    return pSet;
}

// The stored form of SmallSet, written out by hand.
std::string SmallSetBytes() {
    // Strings carry a one-byte length, the plug-in count takes four bytes and each map count two,
    // low byte first, with base sets stored before categories. The explicit sizes are needed
    // because a zero byte would otherwise end the literal. The fields end at offsets 2, 6, 10, 16,
    // 24, 26, 33, 35, 53 and 55, which the truncation test relies on.
    std::string b;
    b += std::string("\x01S", 2);            // m_Name
    b += std::string("\x03#17", 4);          // m_IconPath
    b += std::string("\x02\x00\x00\x00", 4); // two plug-ins
    // The literal is split after the length byte because 'a' is a hexadecimal digit and would
    // otherwise be read as part of the escape. The same holds for the 'b' and the 'B' below.
    b += std::string("\x05"
                     "a.8bf",
                     6); //
    b += std::string("\x07"
                     "b\\c.8bf",
                     8);             //
    b += std::string("\x01\x00", 2); // one base set
    b += std::string("\x04"
                     "Base"
                     "\x01+",
                     7);             //
    b += std::string("\x01\x00", 2); // one category
    // Hexadecimal 11 is 17, the length of "Photoshop Filters".
    b += std::string("\x11"
                     "Photoshop Filters",
                     18);         //
    b += std::string("\x01-", 2); //
    return b;
}

// Plug-ins are compared in order, since the stored form keeps it. The loaded icon is not compared
// here; a test that cares about it has to check it separately.
void ExpectSameSet(const CPlugInSet& a, const CPlugInSet& b) {
    EXPECT_EQ(a.m_Name, b.m_Name);
    EXPECT_EQ(a.m_IconPath, b.m_IconPath);
    EXPECT_EQ(ListOf(a.m_pPlugIns), ListOf(b.m_pPlugIns));
    EXPECT_EQ(AllStates(a.m_CategoryStates), AllStates(b.m_CategoryStates));
    EXPECT_EQ(AllStates(a.m_BaseSetStates), AllStates(b.m_BaseSetStates));
}

TEST(SetStoredForm, BytesOfASmallSet) {
    std::unique_ptr<CPlugInSet> pSet(SmallSet());
    EXPECT_EQ(pSet->StoreToBytes(), SmallSetBytes());
    CArchive ar(CArchive::store);
    pSet->Serialize(ar);
    EXPECT_EQ(ar.GetData(), SmallSetBytes()); // no tag of its own
}

TEST(SetStoredForm, RoundTripThroughBytes) {
    std::vector<std::unique_ptr<CPlugInSet>> sets;
    sets.emplace_back(SmallSet());
    sets.emplace_back(new CPlugInSet());
    auto* pBig = new CPlugInSet("Many", 15);
    // 300 entries make the stored count 2C 01 00 00, so more than its lowest byte matters.
    for (int i = 0; i < 300; ++i) {
        STRINGLIST_Add(pBig->m_pPlugIns, ("sub" + std::to_string(i) + "\\p.8bf").c_str());
    }
    // The name is 255 characters long, the first length that does not fit the one-byte form,
    // because FF there announces a two-byte length. It is stored as FF FF 00 followed by the text.
    pBig->m_Name = std::string(254, 'n') + "x"; // a two-form length prefix
    pBig->m_CategoryStates.SetState(kVideo, '+');
    // A state that is neither '+' nor '-' must survive storing and loading unchanged, although the
    // resolution gives it no effect.
    pBig->m_CategoryStates.SetState("Odd", '?');
    sets.emplace_back(pBig);
    for (const auto& pSet : sets) {
        SCOPED_TRACE(pSet->m_Name.substr(0, 8));
        const std::string bytes = pSet->StoreToBytes();
        CPlugInSet loaded;
        OS_DebugCaptureBegin();
        loaded.LoadFromBytes(bytes);
        EXPECT_EQ(OS_DebugCaptureTake(), "");
        OS_DebugCaptureEnd();
        ExpectSameSet(loaded, *pSet);
        // No host is set up here, so the test names no fixed icon; it only requires the one that
        // the loaded text leads to.
        EXPECT_EQ(loaded.m_hIcon, loaded.LoadSetIcon(loaded.m_IconPath.c_str()));
        EXPECT_EQ(loaded.StoreToBytes(), bytes);
    }
}

TEST(SetStoredForm, LoadingReplacesThePlugInListAndIgnoresWhatFollows) {
    CPlugInSet loaded;
    // Must be gone after loading: the stored list replaces the old one instead of being added to
    // it.
    STRINGLIST_Add(loaded.m_pPlugIns, "old.8bf");
    loaded.LoadFromBytes(SmallSetBytes() + std::string("trailing clipboard bytes"));
    std::unique_ptr<CPlugInSet> pExpected(SmallSet());
    ExpectSameSet(loaded, *pExpected);
}

TEST(SetStoredForm, EmptyAndTooLongPathsAreNotTakenIntoTheList) {
    // The name "S", an empty icon text and a count of three plug-ins.
    std::string bytes("\x01S\x00\x03\x00\x00\x00", 7);
    bytes += std::string("\x00", 1);                                 // empty
    // FF announces a two-byte length, low byte first: 05 01 is 5 + 256 = 261. The entry has to be
    // read in full even though it is not kept, or the reader would lose its place before "k.8bf".
    bytes += std::string("\xFF\x05\x01", 3) + std::string(261, 'p'); // 261 bytes
    bytes += std::string("\x05"
                         "k.8bf",
                         6);
    bytes += std::string("\x00\x00\x00\x00", 4); // two empty maps
    CPlugInSet loaded;
    loaded.LoadFromBytes(bytes);
    EXPECT_EQ(ListOf(loaded.m_pPlugIns), Strings{"k.8bf"});
    // Storing again leaves out the two refused entries: one byte for the empty string, and three
    // length bytes plus 261 characters for the long one. The count drops from three to one but
    // still takes four bytes.
    EXPECT_EQ(loaded.StoreToBytes().size(), bytes.size() - 1 - 3 - 261);
}

TEST(SetStoredForm, TruncatedAtEveryLengthKeepsWhatWasRead) {
    const std::string bytes = SmallSetBytes();
    std::unique_ptr<CPlugInSet> pWhole(SmallSet());
    // Stops one byte short of the full form, so each length tried is incomplete and has to be
    // reported, even where the cut falls exactly between two fields.
    for (std::size_t len = 0; len < bytes.size(); ++len) {
        SCOPED_TRACE(len);
        CPlugInSet loaded;
        OS_DebugCaptureBegin();
        loaded.LoadFromBytes(bytes.substr(0, len));
        const std::string report = OS_DebugCaptureTake();
        OS_DebugCaptureEnd();
        EXPECT_NE(report.find("PlugInSet.cpp"), std::string::npos) << report;
        EXPECT_NE(report.find(") FALSE"), std::string::npos) << report;
        EXPECT_EQ(loaded.m_Name, len >= 2 ? "S" : "");
        EXPECT_EQ(loaded.m_IconPath, len >= 6 ? "#17" : "");
        // A field counts only once its last byte is there. The first path ends at offset 16 and
        // the second at 24, so a cut at 20 keeps one plug-in.
        const std::size_t plugIns = len >= 24 ? 2 : len >= 16 ? 1 : 0;
        EXPECT_EQ(ListOf(loaded.m_pPlugIns).size(), plugIns);
        // The base-set entry is complete at 33. The category's state is the very last byte of the
        // form, so no truncated length can deliver a category.
        EXPECT_EQ(loaded.m_BaseSetStates.GetCount(), len >= 33 ? 1 : 0);
        EXPECT_EQ(loaded.m_CategoryStates.GetCount(), 0);
    }
}

TEST(SetStoredForm, DamagedPlugInCountEndsWithTheData) {
    // The count claims about four billion plug-ins, but only two follow. Reading must stop where
    // the data ends and keep both.
    std::string bytes("\x01S\x00\xFF\xFF\xFF\xFF", 7);
    bytes += std::string("\x05"
                         "a.8bf"
                         "\x05"
                         "b.8bf",
                         12);
    CPlugInSet loaded;
    OS_DebugCaptureBegin();
    loaded.LoadFromBytes(bytes);
    const std::string report = OS_DebugCaptureTake();
    OS_DebugCaptureEnd();
    EXPECT_NE(report.find(") FALSE"), std::string::npos);
    EXPECT_EQ(ListOf(loaded.m_pPlugIns), (Strings{"a.8bf", "b.8bf"}));
}

TEST(SetCopy, CopiesEverythingEntryByEntry) {
    std::unique_ptr<CPlugInSet> pSet(SmallSet());
    // Stores an entry with an empty text directly, so the name is in the map without a state
    // character. The exact comparison of the copy's categories below shows that it is left out.
    pSet->m_CategoryStates.SetAt("Empty", ""); // no state: not copied
    const CPlugInSet copy(*pSet);
    EXPECT_EQ(copy.m_Name, "S");
    EXPECT_EQ(copy.m_IconPath, "#17");
    EXPECT_EQ(ListOf(copy.m_pPlugIns), ListOf(pSet->m_pPlugIns));
    EXPECT_NE(copy.m_pPlugIns, pSet->m_pPlugIns); // a list of its own
    EXPECT_EQ(AllStates(copy.m_BaseSetStates), (States{{"Base", '+'}}));
    EXPECT_EQ(AllStates(copy.m_CategoryStates), (States{{kFilters, '-'}}));
    // A change to the source after copying must not reach the copy, which still has its two
    // plug-ins.
    STRINGLIST_Add(pSet->m_pPlugIns, "later.8bf");
    EXPECT_EQ(STRINGLIST_GetCount(copy.m_pPlugIns), 2);
}

// ---- Switching ----------------------------------------------------------------

class SetSwitching : public ::testing::Test {
protected:
    void SetUp() override {
        m_Host.MakeHost("Photoshp.exe", "7.0");
        for (const char* p : {"keep.8bf", "sub\\drop.8bf"}) {
            // Switching moves real files, so each plug-in exists on disk as well as in the master
            // list.
            m_Host.AddPlugIn(p, true);
            AddRecord(m_Doc, p, kFilters);
            auto* pRecord = static_cast<CPlugInAP*>(m_Doc.m_MasterList.PLookup(p)->value);
            // AddRecord gave the record a made-up path. Without the real one the switch would have
            // no existing file to move.
            pRecord->SetFullPath(m_Host.PlugInPath(p));
        }
        // Collects message texts instead of showing a box that would wait for a user, and answers
        // OK. The handler holds a pointer to this fixture, so TearDown must put the old one back
        // before the fixture is destroyed.
        m_Saved = AfxSetMessageBoxHandler([this](const std::string& text, UINT) {
            m_Messages.push_back(text);
            return IDOK;
        });
        m_Set.m_Name = "Keep";
        STRINGLIST_Add(m_Set.m_pPlugIns, "keep.8bf");
    }
    void TearDown() override { AfxSetMessageBoxHandler(m_Saved); }

    // These two look at the disk, not at the set or the document, so they show whether a file was
    // really moved.
    bool Enabled(const std::string& p) { return m_Host.Dir().Exists("Plug-ins/" + p); }
    bool Disabled(const std::string& p) { return m_Host.Dir().Exists("Plug-ins (disabled)/" + p); }

    HostFixture m_Host;
    CVantroDoc m_Doc;
    CPlugInSet m_Set;
    Strings m_Messages;
    AFX_MESSAGEBOX_HANDLER m_Saved;
};

TEST_F(SetSwitching, MovesWhatTheSetDoesNotEnable) {
    // The set lists only keep.8bf and says nothing about the category, so drop.8bf is not enabled.
    // It moves to the disabled folder and keeps its subfolder "sub".
    EXPECT_TRUE(m_Set.SwitchToSet());
    EXPECT_TRUE(Enabled("keep.8bf"));
    EXPECT_FALSE(Enabled("sub/drop.8bf"));
    EXPECT_TRUE(Disabled("sub/drop.8bf"));
    EXPECT_TRUE(m_Messages.empty());
}

TEST_F(SetSwitching, RunningHostStopsTheSwitchBeforeAnythingMoves) {
    FakeProcessTable table;
    table.Add({{m_Host.Host().m_PathName}});
    // Makes sure the faked process is recognised as the host. Otherwise the switch would go ahead,
    // and the failures below would point at the wrong cause.
    ASSERT_TRUE(m_Host.Host().IsHostRunning());
    EXPECT_FALSE(m_Set.SwitchToSet());
    EXPECT_TRUE(Enabled("keep.8bf"));
    EXPECT_TRUE(Enabled("sub/drop.8bf"));
    // Asserted rather than expected, because the next line reads the first message.
    ASSERT_EQ(m_Messages.size(), 1u);
    EXPECT_EQ(m_Messages[0], "Adobe Photoshop is currently running.  Cannot switch sets.");

    // Switch and launch: both messages, nothing moved, nothing started.
    m_Messages.clear();
    // The refused switch does not end the call silently: the launch reports the running host as
    // well, so two messages arrive in this order and the result is still false.
    EXPECT_FALSE(m_Set.SwitchAndLaunch(nullptr));
    EXPECT_TRUE(Enabled("sub/drop.8bf"));
    EXPECT_EQ(m_Messages, (Strings{"Adobe Photoshop is currently running.  Cannot switch sets.",
                                   "Adobe Photoshop is already running."}));
}

} // namespace
