// The sets list without its window: row layout to the pixel, the clipboard's
// stored set and hostile clipboard data, the Edit menu's update rules,
// cut/copy/paste/clear, properties, import and export, and dropped files.
#include "app/ItemListBoxModel.h"
#include "app/LineIO.h"
#include "app/PlugInSet.h"
#include "app/PlugInSetList.h"
#include "app/VantroDoc.h"
#include "lib/base/STRINGLIST.h"
#include "lib/fw/MessageBox.h"
#include "lib/os/Sys.h"
#include "tests/app/FakeSetListView.h"
#include "tests/support/host/HostFixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using fakes::FakeClipboard;
using fakes::FakeSetListView;
using fakes::FakeSwitcher;

CPlugInSet MakeSet(const std::string& name) {
    CPlugInSet set(name.c_str(), 16);
    STRINGLIST_Add(set.m_pPlugIns, "Filters\\Blur.8bf");
    STRINGLIST_Add(set.m_pPlugIns, "x.8bf");
    set.m_CategoryStates.SetState("Photoshop Filters", '+');
    set.m_BaseSetStates.SetState("Full Base", '-');
    return set;
}

std::vector<std::string> Names(const CItemListBoxModel& list) {
    std::vector<std::string> names;
    for (int i = 0; i < list.GetCount(); ++i) {
        names.push_back(list.GetItem(i)->m_Set.m_Name);
    }
    return names;
}

std::vector<std::string> Names(const CPlugInSetList& list) {
    std::vector<std::string> names;
    for (int i = 0; i < list.GetCount(); ++i) {
        names.push_back(list.GetAt(i)->m_Name);
    }
    return names;
}

// ---- Row layout ---------------------------------------------------------------

TEST(SetListLayout, CellIconFrameAndDimmingToThePixel) {
    struct Case {
        BOOL bBase;
        int cx, cy;
        UI_RECT row;
        UI_SIZE cell;
        UI_POINT icon;
        UI_SIZE iconSize;
        UI_RECT frame;
    } cases[] = {
        // 32-pixel icons: the main list's 88 by 96 cell, its icon 64 by 64 at
        // (16, 13) and the frame from (12, 9) to (84, 81).
        {FALSE, 32, 32, {0, 0, 88, 96}, {88, 96}, {16, 13}, {64, 64}, {12, 9, 84, 81}},
        // The second column's first row.
        {FALSE, 32, 32, {88, 0, 176, 96}, {88, 96}, {104, 13}, {64, 64}, {100, 9, 172, 81}},
        {FALSE, 48, 48, {0, 144, 136, 288}, {136, 144}, {24, 157}, {96, 96}, {20, 153, 124, 257}},
        // The base sets list: 144 by 51, the icon at its own size.
        {TRUE, 32, 32, {0, 0, 144, 51}, {144, 51}, {16, 13}, {32, 32}, {12, 9, 52, 49}},
        // 4.5 and 1.6 times an odd size are cut toward zero.
        {TRUE, 33, 33, {0, 0, 148, 52}, {148, 52}, {16, 13}, {33, 33}, {12, 9, 53, 50}},
    };
    for (const Case& c : cases) {
        const SETLIST_METRICS m{c.bBase, c.cx, c.cy};
        SCOPED_TRACE(testing::Message() << "base " << c.bBase << " icon " << c.cx);
        EXPECT_EQ(SETLIST_CellSize(m), c.cell);
        EXPECT_EQ(SETLIST_IconOrigin(m, c.row), c.icon);
        EXPECT_EQ(SETLIST_IconSize(m), c.iconSize);
        EXPECT_EQ(SETLIST_FrameRect(m, c.row, TRUE), c.frame);
        EXPECT_EQ(SETLIST_FrameRect(m, c.row, FALSE), UI_RECT{});
    }
}

TEST(SetListLayout, DimmedOnlyInTheMainListWhenNeitherSelectedNorBlinking) {
    struct Case {
        BOOL bBase, bSelected, bFlashing, dimmed;
    } cases[] = {
        {FALSE, FALSE, FALSE, TRUE}, {FALSE, TRUE, FALSE, FALSE}, {FALSE, FALSE, TRUE, FALSE},
        {FALSE, TRUE, TRUE, FALSE},  {TRUE, FALSE, FALSE, FALSE}, {TRUE, TRUE, FALSE, FALSE},
    };
    for (const Case& c : cases) {
        const SETLIST_METRICS m{c.bBase, 32, 32};
        EXPECT_EQ(SETLIST_IsDimmed(m, c.bSelected, c.bFlashing), c.dimmed)
            << c.bBase << c.bSelected << c.bFlashing;
        EXPECT_EQ(SETLIST_DimTiles(m, {0, 0, 88, 96}, c.bSelected, c.bFlashing).size(),
                  c.dimmed ? 4u : 0u);
    }
    // Four 32-pixel tiles of bitmap 116 cover the doubled icon exactly.
    const std::vector<UI_POINT> tiles =
        SETLIST_DimTiles({FALSE, 32, 32}, {88, 96, 176, 192}, FALSE, FALSE);
    const std::vector<UI_POINT> expected{{104, 109}, {136, 109}, {104, 141}, {136, 141}};
    EXPECT_EQ(tiles, expected);
}

TEST(SetListLayout, TextRectanglesAndFormats) {
    struct Case {
        BOOL bBase;
        UI_RECT row;
        int textHeight;
        UI_RECT text;
        UI_RECT selection;
        UINT format;
    } cases[] = {
        // One line at the bottom of the main list's cell, centred.
        {FALSE, {0, 0, 88, 96}, 13, {0, 83, 88, 96}, {0, 83, 88, 96}, 33},
        {FALSE, {88, 96, 176, 192}, 16, {88, 176, 176, 192}, {88, 176, 176, 192}, 33},
        // The base sets list: 2cx free on the left, a quarter of the spare
        // height above and below (38 / 4 = 9); the selection 4 further left, 2 higher.
        {TRUE, {0, 0, 144, 51}, 13, {64, 9, 144, 42}, {60, 7, 144, 42}, 16},
        // Two wrapped lines: (51 - 26) / 4 = 6.
        {TRUE, {0, 51, 144, 102}, 26, {64, 57, 144, 96}, {60, 55, 144, 96}, 16},
        // A text taller than the row: the division is cut toward zero (-5 / 4 = -1).
        {TRUE, {0, 0, 144, 51}, 56, {64, -1, 144, 52}, {60, -3, 144, 52}, 16},
    };
    for (const Case& c : cases) {
        const SETLIST_METRICS m{c.bBase, 32, 32};
        CSetListItem item(MakeSet("A"));
        EXPECT_EQ(item.GetTextRect(m, c.row, c.textHeight), c.text);
        EXPECT_EQ(item.m_rText, c.text);
        EXPECT_EQ(item.GetSelectionRect(m), c.selection);
        EXPECT_EQ(item.GetFocusRect(m), c.selection);
        EXPECT_EQ(SETLIST_TextFormat(m), c.format);
    }
}

TEST(SetListLayout, ColoursAvoidGreyOnGrey) {
    const DWORD blue = UI_RGB(0, 0, 128);
    const DWORD white = UI_RGB(255, 255, 255);
    EXPECT_EQ(SETLIST_BkColor(FALSE, blue), SETLIST_GREY);
    EXPECT_EQ(SETLIST_BkColor(TRUE, blue), blue);
    EXPECT_EQ(SETLIST_BkColor(TRUE, SETLIST_GREY), SETLIST_BLACK);
    EXPECT_EQ(SETLIST_TextColor(TRUE, white, SETLIST_BLACK), white);
    EXPECT_EQ(SETLIST_TextColor(FALSE, white, SETLIST_BLACK), SETLIST_BLACK);
    EXPECT_EQ(SETLIST_TextColor(FALSE, white, SETLIST_GREY), SETLIST_WHITE);
    EXPECT_EQ(SETLIST_TextColor(TRUE, SETLIST_GREY, SETLIST_BLACK), SETLIST_WHITE);
}

// ---- The clipboard's stored set ---------------------------------------------

void ExpectSameSet(const CPlugInSet& a, const CPlugInSet& b) {
    EXPECT_EQ(a.m_Name, b.m_Name);
    EXPECT_EQ(a.m_IconPath, b.m_IconPath);
    EXPECT_EQ(const_cast<CPlugInSet&>(a).StoreToBytes(), const_cast<CPlugInSet&>(b).StoreToBytes());
}

TEST(SetClipboard, RoundTripAlsoFromALongerBlock) {
    const CPlugInSet set = MakeSet("Lean");
    const std::string bytes = SETCLIP_Format(set);
    EXPECT_EQ(bytes, const_cast<CPlugInSet&>(set).StoreToBytes()); // nothing before or after
    for (const std::size_t blockSize : {bytes.size(), bytes.size() + 1, std::size_t{4096}}) {
        std::string block = bytes;
        block.resize(blockSize, '\0'); // the platform rounds blocks up
        CPlugInSet pasted;
        std::string why;
        ASSERT_TRUE(SETCLIP_Read(block.data(), block.size(), pasted, why)) << why;
        ExpectSameSet(pasted, set);
        EXPECT_EQ(STRINGLIST_GetCount(pasted.m_pPlugIns), 2);
        EXPECT_EQ(pasted.m_CategoryStates.GetState("Photoshop Filters"), '+');
        EXPECT_EQ(pasted.m_BaseSetStates.GetState("Full Base"), '-');
    }
}

void ExpectRefused(const std::string& bytes, const std::string& label) {
    CPlugInSet set;
    std::string why;
    EXPECT_FALSE(SETCLIP_Read(bytes.data(), bytes.size(), set, why)) << label;
    EXPECT_FALSE(why.empty()) << label;
    EXPECT_TRUE(set.m_Name.empty()) << label;
    EXPECT_TRUE(set.m_IconPath.empty()) << label;
    EXPECT_EQ(STRINGLIST_GetCount(set.m_pPlugIns), 0) << label;
    EXPECT_TRUE(set.m_CategoryStates.IsEmpty()) << label;
    EXPECT_TRUE(set.m_BaseSetStates.IsEmpty()) << label;
}

TEST(SetClipboard, HostileBytesAreRefusedWithEverythingEmpty) {
    ExpectRefused("", "empty");
    CPlugInSet none;
    std::string why;
    EXPECT_FALSE(SETCLIP_Read(nullptr, 0, none, why));
    // Every cut of a stored set ends inside one of its parts.
    const std::string bytes = SETCLIP_Format(MakeSet("Lean"));
    for (std::size_t n = 1; n < bytes.size(); ++n) {
        ExpectRefused(bytes.substr(0, n), "cut at " + std::to_string(n));
    }
    // Counts that promise far more than the block holds end with the data.
    const std::string noTexts("\x00\x00", 2);
    ExpectRefused(noTexts + std::string("\xff\xff\xff\xff", 4), "plug-in count 2^32 - 1");
    ExpectRefused(noTexts + std::string(4, '\0') + std::string("\xff\xff", 2), "map count");
    ExpectRefused(std::string("\xff\xff\xff\xff\xff\xff", 6) + "abc", "a text of 4 GB");
    // A whole set in a block larger than any set is not read at all.
    std::string huge = bytes;
    huge.resize(SETCLIP_MAX_BYTES + 1, '\0');
    ExpectRefused(huge, "a block of more than 64 MiB");
}

TEST(SetClipboard, RandomBytesNeverHalfReadASet) {
    std::mt19937 random(20261224);
    const std::string good = SETCLIP_Format(MakeSet("Lean"));
    for (int i = 0; i < 2000; ++i) {
        std::string bytes = good;
        // Flip a few bytes, or take random ones.
        if (i % 2 == 0) {
            for (int k = 0; k < 3; ++k) {
                bytes[random() % bytes.size()] = static_cast<char>(random());
            }
        } else {
            bytes.assign(random() % 64, '\0');
            for (char& c : bytes) {
                c = static_cast<char>(random());
            }
        }
        CPlugInSet set;
        std::string why;
        if (SETCLIP_Read(bytes.data(), bytes.size(), set, why)) {
            // What was accepted is a whole set that stores and reads again.
            const std::string stored = set.StoreToBytes();
            CPlugInSet again;
            ASSERT_TRUE(SETCLIP_Read(stored.data(), stored.size(), again, why));
            EXPECT_EQ(again.StoreToBytes(), stored);
        } else {
            EXPECT_TRUE(set.m_Name.empty());
            EXPECT_EQ(STRINGLIST_GetCount(set.m_pPlugIns), 0);
        }
    }
}

// ---- The list and its commands -----------------------------------------------

class SetListTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Host.MakeHost("Photoshp.exe", "7.0");
        m_pDoc = std::make_unique<CVantroDoc>(&m_Host.Host());
        m_Main.SetDocument(m_pDoc.get());
        m_Base.SetDocument(m_pDoc.get());
        m_Main.Attach(&m_View, &m_Clipboard, &m_Switcher, nullptr);
        m_Base.Attach(&m_View, &m_Clipboard, &m_Switcher, nullptr);
    }
    void Fill(CItemListBoxModel& list, std::initializer_list<const char*> names) {
        for (const char* name : names) {
            list.AddItem(MakeSet(name));
        }
        list.ClearModified();
        m_View.calls.clear();
    }
    std::map<UINT, bool> State(CItemListBoxModel& list, UINT nMenu) {
        std::map<UINT, bool> state;
        for (const auto& [nID, bEnabled] : list.MenuState(nMenu)) {
            state[nID] = bEnabled;
        }
        return state;
    }

    HostFixture m_Host;
    std::unique_ptr<CVantroDoc> m_pDoc;
    FakeSetListView m_View;
    FakeClipboard m_Clipboard;
    FakeSwitcher m_Switcher;
    CItemListBoxModel m_Main{FALSE};
    CItemListBoxModel m_Base{TRUE};
    CMessageBoxCapture m_Messages{IDOK};
};

TEST_F(SetListTest, EditMenuUpdateRules) {
    // Which of menu 118's commands are enabled: P(roperties), A(dd), L(aunch
    // with), W (switch), C(ontents), t (cut), c(opy), p(aste), l (clear),
    // N(one), I(mport), X (export), E (export all).
    const std::vector<UINT> order{ID_EDIT_PROPERTIES,  ID_ADD_NEW_SET,       ID_LAUNCH_WITH_SET,
                                  ID_SWITCH_TO_SET,    ID_LIST_SET_CONTENTS, ID_EDIT_CUT,
                                  ID_EDIT_COPY,        ID_EDIT_PASTE,        ID_EDIT_CLEAR,
                                  ID_EDIT_SELECT_NONE, ID_IMPORT_SET,        ID_EXPORT_SET,
                                  ID_EXPORT_ALL_SETS};
    ASSERT_EQ(PROGRAM_MenuCommands(IDR_SET_MENU), order);
    struct Case {
        int nRows;
        int nSelected;
        bool bClipboard;
        const char* enabled; // one letter per command of order, '.' disabled
    } cases[] = {
        {0, -1, false, ".A........I.."}, {0, -1, true, ".A.....p..I.."},
        {2, -1, false, ".A........I.E"}, {2, -1, true, ".A.....p..I.E"},
        {2, 1, false, "PALWCtc.lNIXE"},  {2, 0, true, "PALWCtcplNIXE"},
    };
    for (const Case& c : cases) {
        CItemListBoxModel list(FALSE);
        list.Attach(&m_View, &m_Clipboard, &m_Switcher, nullptr);
        for (int i = 0; i < c.nRows; ++i) {
            list.AddItem(MakeSet("S" + std::to_string(i)));
        }
        list.SetCurSel(c.nSelected);
        m_Clipboard.has = c.bClipboard;
        const std::map<UINT, bool> state = State(list, IDR_SET_MENU);
        std::string got;
        const std::string letters = "PALWCtcplNIXE";
        for (std::size_t i = 0; i < order.size(); ++i) {
            got += state.at(order[i]) ? letters[i] : '.';
        }
        EXPECT_EQ(got, c.enabled) << c.nRows << " rows, selected " << c.nSelected << ", clipboard "
                                  << c.bClipboard;
    }
    // Menu 117's Select All: never in a list of one selection at most.
    m_Main.AddItem(MakeSet("A"));
    m_Main.SetCurSel(0);
    EXPECT_FALSE(State(m_Main, IDR_EDIT_MENU).at(ID_EDIT_SELECT_ALL));
    EXPECT_TRUE(State(m_Main, IDR_EDIT_MENU).at(ID_EDIT_COPY));
}

TEST_F(SetListTest, CopyFromOneListPasteIntoTheOtherAsTheLastRow) {
    Fill(m_Base, {"Full Base", "Menu>>Blur"});
    Fill(m_Main, {"Full", "Lean"});
    m_Base.SetCurSel(1);
    ASSERT_TRUE(m_Base.OnCommand(ID_EDIT_COPY));
    EXPECT_EQ(m_Clipboard.bytes, SETCLIP_Format(m_Base.GetItem(1)->m_Set));
    EXPECT_FALSE(m_Base.IsModified());

    m_Main.SetCurSel(0);
    ASSERT_TRUE(m_Main.OnCommand(ID_EDIT_PASTE));
    EXPECT_EQ(Names(m_Main), (std::vector<std::string>{"Full", "Lean", "Menu>>Blur"}));
    EXPECT_EQ(m_Main.GetCurSel(), 0); // the pasted row is not selected
    EXPECT_TRUE(m_Main.IsModified());
    ExpectSameSet(m_Main.GetItem(2)->m_Set, m_Base.GetItem(1)->m_Set);
    // Names may repeat: a second paste adds another row of the same name.
    m_Main.OnCommand(ID_EDIT_PASTE);
    EXPECT_EQ(m_Main.GetCount(), 4);
    EXPECT_TRUE(m_Messages.Texts().empty());
}

TEST_F(SetListTest, CutRemovesTheRowOnlyWhenTheSetReachedTheClipboard) {
    Fill(m_Main, {"A", "B", "C"});
    m_Main.OnSelChange(1); // the user clicked the row
    m_Clipboard.refuse = true;
    m_Main.OnCommand(ID_EDIT_CUT);
    EXPECT_EQ(Names(m_Main), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_FALSE(m_Main.IsModified());

    m_Clipboard.refuse = false;
    m_Main.OnCommand(ID_EDIT_CUT);
    EXPECT_EQ(Names(m_Main), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(m_Main.GetCurSel(), -1);
    EXPECT_TRUE(m_Main.IsModified());
    m_Main.OnCommand(ID_EDIT_PASTE);
    EXPECT_EQ(Names(m_Main), (std::vector<std::string>{"A", "C", "B"}));
    EXPECT_EQ(m_View.calls, (std::vector<std::string>{"remove 1 1", "insert 2 1"}));
}

TEST_F(SetListTest, PasteOfDataThatIsNotASetIsRefusedWithAMessage) {
    Fill(m_Main, {"A"});
    m_Clipboard.has = true;
    m_Clipboard.bytes = std::string("\x05\x00\x00", 3);
    m_Main.OnCommand(ID_EDIT_PASTE);
    EXPECT_EQ(m_Main.GetCount(), 1);
    EXPECT_FALSE(m_Main.IsModified());
    EXPECT_EQ(m_Messages.Texts(), std::vector<std::string>{SETCLIP_UNREADABLE_TEXT});
}

TEST_F(SetListTest, ClearAndSelectNoneKeepTheSelectionTrue) {
    Fill(m_Main, {"A", "B", "C"});
    m_Main.SetCurSel(2);
    m_Main.DeleteItem(0); // a row above the selection
    EXPECT_EQ(m_Main.GetCurSel(), 1);
    EXPECT_EQ(m_Main.GetSelectedItem()->m_Set.m_Name, "C");
    m_Main.OnCommand(ID_EDIT_CLEAR);
    EXPECT_EQ(Names(m_Main), std::vector<std::string>{"B"});
    EXPECT_EQ(m_Main.GetCurSel(), -1);
    m_Main.OnCommand(ID_EDIT_CLEAR); // nothing selected: nothing happens
    EXPECT_EQ(m_Main.GetCount(), 1);
    m_Main.SetCurSel(0);
    m_Main.OnCommand(ID_EDIT_SELECT_NONE);
    EXPECT_EQ(m_Main.GetCurSel(), -1);
    EXPECT_EQ(m_View.calls.back(), "select -1");
}

TEST_F(SetListTest, PropertiesAndAddNewSetChangeOnlyOnOK) {
    Fill(m_Base, {"Full Base"});
    m_Base.OnSelChange(0);
    m_View.editOK = false;
    m_Base.OnCommand(ID_EDIT_PROPERTIES);
    m_Base.OnCommand(ID_ADD_NEW_SET);
    EXPECT_EQ(Names(m_Base), std::vector<std::string>{"Full Base"});
    EXPECT_FALSE(m_Base.IsModified());

    m_View.editOK = true;
    m_View.editName = "Renamed";
    m_Base.OnCommand(ID_EDIT_PROPERTIES);
    m_View.editName = "New";
    m_Base.OnCommand(ID_ADD_NEW_SET);
    EXPECT_EQ(Names(m_Base), (std::vector<std::string>{"Renamed", "New"}));
    EXPECT_EQ(m_Base.GetCurSel(), 0);
    EXPECT_TRUE(m_Base.IsModified());
    EXPECT_EQ(m_View.calls,
              (std::vector<std::string>{"edit base Full Base", "edit base ", "edit base Full Base",
                                        "changed 0", "edit base ", "insert 1 1"}));
}

TEST_F(SetListTest, ImportPutsBaseSetsWhereTheListKeepsThem) {
    m_Host.Dir().WriteFile("two.pet", "PLUGINSET:\"Lean\"\r\n_PLUGIN:\"a.8bf\"\r\n"
                                      "BASEPLUGINSET:\"Blurs\"\r\n_PLUGIN:\"b.8bf\"\r\n"
                                      "PLUGINSET:\"Lean\"\r\n");
    const std::string path = m_Host.Dir().Win("two.pet");
    // The main list: regular sets become rows, the base set goes to the
    // document; a name already present is added again.
    m_View.importPath = path;
    m_Main.OnCommand(ID_IMPORT_SET);
    EXPECT_EQ(Names(m_Main), (std::vector<std::string>{"Lean", "Lean"}));
    EXPECT_EQ(Names(m_pDoc->m_BaseSets), std::vector<std::string>{"Blurs"});
    EXPECT_TRUE(m_Main.IsModified());
    // The base sets list: every record a row, in file order.
    EXPECT_EQ(m_Base.ImportFile(path.c_str()), 3);
    EXPECT_EQ(Names(m_Base), (std::vector<std::string>{"Lean", "Blurs", "Lean"}));
    // A file that cannot be opened imports nothing and says so.
    m_View.importPath = m_Host.Dir().Win("missing.pet");
    m_Main.ClearModified();
    m_Main.OnCommand(ID_IMPORT_SET);
    EXPECT_EQ(m_Main.GetCount(), 2);
    EXPECT_FALSE(m_Main.IsModified());
    ASSERT_EQ(m_Messages.Texts().size(), 1u);
    EXPECT_NE(m_Messages.Texts()[0].find("could not open"), std::string::npos);
}

TEST_F(SetListTest, ImportCutShortByAReadErrorAddsNothingAndSaysSo) {
    // Records in file order across more than one block of the read buffer,
    // so that the second read of the file is the one that fails.
    std::string text;
    for (int i = 0; i < 200; ++i) {
        text += (i % 2 == 0 ? "PLUGINSET:\"Set " : "BASEPLUGINSET:\"Base ") + std::to_string(i) +
                "\"\r\n_PLUGIN:\"a.8bf\"\r\n";
    }
    ASSERT_GT(text.size(), 2u * 2048u);
    m_Host.Dir().WriteFile("many.pet", text);
    m_View.importPath = m_Host.Dir().Win("many.pet");
    OS_FaultArm(2, EIO, 1u << static_cast<int>(OsOp::Read));
    m_Main.OnCommand(ID_IMPORT_SET);
    EXPECT_TRUE(OS_FaultFired());
    OS_FaultDisarm();
    EXPECT_EQ(m_Main.GetCount(), 0);
    EXPECT_EQ(m_pDoc->m_BaseSets.GetCount(), 0);
    EXPECT_FALSE(m_Main.IsModified());
    EXPECT_FALSE(m_pDoc->IsModified());
    ASSERT_EQ(m_Messages.Texts().size(), 1u);
    EXPECT_NE(m_Messages.Texts()[0].find("Nothing was imported"), std::string::npos);
    // Read whole, the same file adds every record.
    EXPECT_EQ(m_Base.ImportFile(m_View.importPath.c_str()), 200);
    m_Main.OnCommand(ID_IMPORT_SET);
    EXPECT_EQ(m_Main.GetCount(), 100);
    EXPECT_EQ(m_pDoc->m_BaseSets.GetCount(), 100);
    EXPECT_EQ(m_pDoc->m_BaseSets.GetAt(99)->m_Name, "Base 199");
    EXPECT_EQ(m_Messages.Texts().size(), 1u);
}

TEST_F(SetListTest, ImportOfAFileWithoutSetsSaysSo) {
    // Another kind of file, and a set text saved as UTF-16 by an editor:
    // neither holds a record this program reads.
    static const char kUtf16[] = "\xFF\xFEP\0L\0U\0G\0I\0N\0S\0E\0T\0:\0\"\0A\0\"\0\r\0\n\0";
    const std::string utf16(kUtf16, sizeof kUtf16 - 1);
    for (const std::string& bytes : {std::string("just some text\r\n"), utf16}) {
        m_Host.Dir().WriteFile("other.pet", bytes);
        m_View.importPath = m_Host.Dir().Win("other.pet");
        m_Main.OnCommand(ID_IMPORT_SET);
    }
    EXPECT_EQ(m_Main.GetCount(), 0);
    EXPECT_FALSE(m_Main.IsModified());
    ASSERT_EQ(m_Messages.Texts().size(), 2u);
    EXPECT_NE(m_Messages.Texts()[1].find("holds no sets"), std::string::npos);
}

TEST_F(SetListTest, ExportAllWritesTheRowsNotTheDocumentsStaleSets) {
    m_pDoc->m_BaseSets.AddTail(new CPlugInSet("Unused Base", 16));
    m_pDoc->m_Sets.AddTail(new CPlugInSet("Stale", 16));
    Fill(m_Main, {"A", "B"});
    m_View.exportChoice.path = m_Host.Dir().Win("all.pet");
    m_View.exportChoice.bMasterList = TRUE;
    m_View.exportChoice.bView = TRUE;
    m_Main.OnCommand(ID_EXPORT_ALL_SETS);

    CPlugInSetList baseSets, sets;
    ASSERT_TRUE(ReadSetFile(m_View.exportChoice.path.c_str(), baseSets, sets));
    EXPECT_EQ(Names(baseSets), std::vector<std::string>{"Unused Base"});
    EXPECT_EQ(Names(sets), (std::vector<std::string>{"A", "B", "Installed Plug-Ins"}));
    EXPECT_EQ(m_View.calls.back(), "view " + m_View.exportChoice.path);

    // The base sets list writes its rows as base sets, nothing else.
    Fill(m_Base, {"X"});
    ASSERT_TRUE(m_Base.ExportAllTo(m_View.exportChoice.path.c_str(), FALSE));
    baseSets.RemoveAll();
    sets.RemoveAll();
    ReadSetFile(m_View.exportChoice.path.c_str(), baseSets, sets);
    EXPECT_EQ(Names(baseSets), std::vector<std::string>{"X"});
    EXPECT_EQ(sets.GetCount(), 0);
}

TEST_F(SetListTest, ExportThatCannotWriteSaysSoAndViewsNothing) {
    Fill(m_Main, {"A"});
    m_Main.OnSelChange(0);
    m_View.exportChoice.path = m_Host.Dir().Win("no such folder\\a.pet");
    m_View.exportChoice.bView = TRUE;
    m_Main.OnCommand(ID_EXPORT_SET);
    EXPECT_EQ(m_View.calls,
              std::vector<std::string>{"export dialog " +
                                       std::to_string(static_cast<int>(SETLIST_EXPORT::OneSet))});
    ASSERT_EQ(m_Messages.Texts().size(), 1u);
    EXPECT_NE(m_Messages.Texts()[0].find("could not write"), std::string::npos);
}

TEST_F(SetListTest, SetCommandsGoToTheSwitcher) {
    Fill(m_Main, {"A", "B"});
    EXPECT_FALSE(m_Main.OnCommand(57603)); // no owner: the Save key does nothing here
    m_Main.OnCommand(ID_SWITCH_TO_SET);    // nothing selected
    EXPECT_TRUE(m_Switcher.calls.empty());
    m_Main.SetCurSel(1);
    m_Main.OnCommand(ID_SWITCH_TO_SET);
    m_Main.OnCommand(ID_LAUNCH_WITH_SET);
    m_Main.OnCommand(ID_LIST_SET_CONTENTS);
    EXPECT_EQ(m_Switcher.calls, (std::vector<std::string>{"switch B", "launch B"}));
    EXPECT_EQ(m_View.calls.back(), "contents B");
}

TEST_F(SetListTest, DoubleClickBlinksAndLaunchesOnlyWithASelection) {
    Fill(m_Main, {"A", "B"});
    m_Main.OnDoubleClick();
    EXPECT_EQ(m_View.calls, std::vector<std::string>{"flash"});
    EXPECT_TRUE(m_Switcher.calls.empty());
    m_Main.OnSelChange(0);
    m_Main.OnDoubleClick();
    EXPECT_EQ(m_Switcher.calls, std::vector<std::string>{"launch A"});
}

TEST_F(SetListTest, DroppedFilesOnASetSwitchAndLaunchWithThem) {
    Fill(m_Main, {"A", "B"});
    const std::vector<std::string> files{"Z:\\pics\\a.psd", "Z:\\PICS\\A.PSD", "",
                                         "Z:\\pics\\b.psd"};
    struct Case {
        int x, y, nRows;
        std::vector<std::string> expected;
    } cases[] = {
        {100, 50, 1000, {"launch B [Z:\\pics\\a.psd] [Z:\\pics\\b.psd]"}},
        {0, 0, 1000, {"launch A [Z:\\pics\\a.psd] [Z:\\pics\\b.psd]"}},
        {300, 50, 1000, {}}, // beside the rows
        {100, 96, 1000, {}}, // below them (rectangles are half-open)
        {100, 50, 1, {}},    // the window cannot give the second row's rectangle
    };
    for (const Case& c : cases) {
        m_Switcher.calls.clear();
        m_View.calls.clear();
        m_View.nRows = c.nRows;
        m_Main.SetCurSel(-1);
        m_View.calls.clear();
        EXPECT_EQ(m_Main.OnDropFiles(files, c.x, c.y), c.expected.empty() ? FALSE : TRUE);
        EXPECT_EQ(m_Switcher.calls, c.expected) << c.x << "," << c.y;
        if (!c.expected.empty()) {
            EXPECT_EQ(m_View.calls.size(), 2u); // selected, then blinked
            EXPECT_EQ(m_View.calls.back(), "flash");
        }
    }
    // No files, and the base sets list (which takes no drops): nothing.
    m_Switcher.calls.clear();
    m_View.nRows = 1000;
    EXPECT_FALSE(m_Main.OnDropFiles({}, 0, 0));
    Fill(m_Base, {"X"});
    EXPECT_FALSE(m_Base.OnDropFiles(files, 0, 0));
    EXPECT_TRUE(m_Switcher.calls.empty());
}

TEST(SetListDrop, TheFilesList) {
    const std::string tooLong = "Z:\\" + std::string(300, 'a');
    struct Case {
        std::vector<std::string> dropped;
        std::vector<std::string> files;
    } cases[] = {
        {{}, {}},
        {{"Z:\\a.psd"}, {"Z:\\a.psd"}},
        {{"Z:\\b.psd", "Z:\\a.psd"}, {"Z:\\b.psd", "Z:\\a.psd"}}, // drop order
        {{"Z:\\a.psd", "z:\\A.PSD"}, {"Z:\\a.psd"}},              // one file, once
        {{"", tooLong, std::string("Z:\\a\0b", 6), "Z:\\c"}, {"Z:\\c"}},
    };
    for (const Case& c : cases) {
        STRINGLIST* pFiles = SETLIST_DroppedFiles(c.dropped);
        ASSERT_NE(pFiles, nullptr);
        std::vector<std::string> got;
        for (const STRINGLIST_NODE* node = pFiles->pHead; node != nullptr; node = node->pNext) {
            got.emplace_back(STRINGLIST_NodeText(node));
        }
        EXPECT_EQ(got, c.files);
        STRINGLIST_Destruct(pFiles);
    }
}

} // namespace
