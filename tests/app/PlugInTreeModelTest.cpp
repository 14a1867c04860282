// The set editor tree without its window: which menu a click opens, the
// menus' update rules and commands, and the properties dialog's OK and
// Cancel (the set changes only when OK is accepted).
#include "app/PlugInTreeModel.h"

#include "app/PlugInAP.h"
#include "app/PlugInSet.h"
#include "app/PlugInSetPropertiesDlgModel.h"
#include "app/VantroDoc.h"
#include "app/VantroDocNodes.h"
#include "lib/base/STRINGLIST.h"
#include "tests/app/SetTestUtil.h"
#include "tests/app/VantroDocTestUtil.h"
#include "tests/support/host/HostFixture.h"
#include "tests/zkl/FakeTreeListView.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using settest::AllStates;
using settest::States;
using Strings = std::vector<std::string>;

const char kFilters[] = "Photoshop Filters";

Strings ListOf(const STRINGLIST* list) {
    Strings texts;
    for (const STRINGLIST_NODE* n = list->pHead; n != nullptr; n = n->pNext) {
        texts.emplace_back(STRINGLIST_NodeText(n));
    }
    return texts;
}

// A document of three filters and two base sets; the tree of a set on it,
// in a list of 20-pixel rows.
class PlugInTreeModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.MakeHost("Photoshp.exe", "7.0");
        CPlugInAP::ClearCategoryCounts();
        for (const char* path : {"a.8bf", "b.8bf", "c.8bf"}) {
            CPlugInAP* pRecord = doctest::AddRecord(doc, path);
            pRecord->m_Category = kFilters;
            pRecord->SetDescription(path);
            CPlugInAP::AddCategoryCount(kFilters);
        }
        doc.m_BaseSets.AddTail(new CPlugInSet("Base one", DefaultIconID));
        doc.m_BaseSets.AddTail(new CPlugInSet("Base two", DefaultIconID));
        STRINGLIST_Add(set.m_pPlugIns, "a.8bf");
        set.m_BaseSetStates.SetState("Base two", '-');
        tree.SetView(&view);
        ASSERT_TRUE(tree.SetSet(&doc, &set, FALSE));
    }
    void TearDown() override { CPlugInAP::ClearCategoryCounts(); }

    // The left button at a row (the list box selects it first).
    UINT LeftClick(int row, int x = 100) {
        MeasureRows();
        tree.SetSelection(row);
        return tree.OnLButtonDownMenu(x, row * 20 + 10);
    }
    // The right button at a row, as the window does it: the menu of the
    // selection; or a left click at the point, through the tree's own
    // left-button handling (with its menu), and then the question again.
    UINT RightClick(int row, int x = 100) {
        const UINT nMenu = tree.OnRButtonDownMenu();
        if (nMenu != 0) {
            return nMenu;
        }
        if (const UINT nLeftMenu = LeftClick(row, x)) {
            return nLeftMenu;
        }
        return tree.AfterRightClickSelect();
    }
    void MeasureRows() {
        const UI_RECT bounds{0, 0, 16, 16};
        for (int i = 0; i < tree.GetCount(); ++i) {
            tree.GetItem(i)->Measure(&bounds, 12);
        }
    }
    // The name of each row (its caption for a category).
    Strings Rows() const {
        Strings rows;
        for (int i = 0; i < tree.GetCount(); ++i) {
            rows.emplace_back(tree.GetItem(i)->GetText());
        }
        return rows;
    }
    // Enabled and checked state of a command for the selection: "-" disabled,
    // "e" enabled, "E" enabled with its check mark.
    std::string Update(UINT nID) {
        CCmdUI ui(nID);
        if (!ui.DoUpdate(&tree, TRUE)) {
            return "none";
        }
        return !ui.m_bEnabled ? "-" : ui.m_nCheck != 0 ? "E" : "e";
    }
    std::string UpdateMenu(UINT nMenu) {
        std::string states;
        for (UINT nID : PLUGINTREE_MenuCommands(nMenu)) {
            states += Update(nID);
        }
        return states;
    }

    HostFixture host;
    CVantroDoc doc;
    CPlugInSet set{"Mine", 17};
    treelisttest::CFakeView view;
    CPlugInTreeModel tree;
};

} // namespace

TEST_F(PlugInTreeModelTest, SetSetShowsTheTreeWithClickTogglingAndNoLines) {
    EXPECT_TRUE(tree.GetClickToggles());
    EXPECT_FALSE(tree.GetShowLines());
    EXPECT_EQ(Rows(), (Strings{"Base Sets", "Photoshop Filters (1/3)"}));
    // Another set: a new tree replaces the old one.
    CPlugInSet other("Other", 17);
    other.m_CategoryStates.SetState(kFilters, '-');
    ASSERT_TRUE(tree.SetSet(&doc, &other, FALSE));
    EXPECT_EQ(Rows(), (Strings{"Base Sets", "Photoshop Filters (None of 3)"}));
    EXPECT_EQ(tree.GetRootNode()->m_pSet, &other);
}

TEST_F(PlugInTreeModelTest, MenusAndTheirCommandItems) {
    EXPECT_EQ(PLUGINTREE_MenuCommands(131), (std::vector<UINT>{32780, 32779, 32778, 57642, 32781}));
    EXPECT_EQ(PLUGINTREE_MenuCommands(132), (std::vector<UINT>{32784, 32782, 32783}));
    EXPECT_TRUE(PLUGINTREE_MenuCommands(133).empty());
}

TEST_F(PlugInTreeModelTest, LeftClicks) {
    // Rows: Base Sets, Filters. Opening both: Base Sets, Base one, Base
    // two, Filters, a, b, c.
    EXPECT_EQ(LeftClick(0), 0u);
    EXPECT_EQ(LeftClick(3), 0u);
    ASSERT_EQ(tree.GetCount(), 7);
    // A base-set row: the state menu on every click; only a click on its
    // icon (level 1: drawn from x 17) steps the state too.
    auto* pOne = static_cast<CStateNode*>(tree.GetItem(1)->GetNode());
    EXPECT_EQ(LeftClick(1, 150), 132u);
    EXPECT_EQ(pOne->m_State, ' ');
    EXPECT_EQ(LeftClick(1, 20), 132u);
    EXPECT_EQ(pOne->m_State, '+');
    // A plug-in row turns its mark; no menu.
    auto* pA = static_cast<CCheckBoxNode*>(tree.GetItem(4)->GetNode());
    EXPECT_EQ(LeftClick(4), 0u);
    EXPECT_FALSE(pA->m_bChecked);
}

TEST_F(PlugInTreeModelTest, KeysMoveOpenCloseAndAct) {
    UINT nMenu = 99;
    const auto Key = [&](UINT vkey, BOOL bShift = FALSE) {
        return tree.OnKeyDown(vkey, bShift, nMenu);
    };
    MeasureRows();
    tree.SetSelection(1); // the category
    // Right opens a closed branch, then goes to its first row; Left goes
    // back to the branch, then closes it.
    EXPECT_TRUE(Key(PLUGINTREE_VK_RIGHT));
    EXPECT_EQ(Rows(), (Strings{"Base Sets", "Photoshop Filters (1/3)", "a.8bf", "b.8bf", "c.8bf"}));
    EXPECT_EQ(tree.GetSelection(), 1);
    EXPECT_TRUE(Key(PLUGINTREE_VK_RIGHT));
    EXPECT_EQ(tree.GetSelection(), 2);
    // On a plug-in Right does nothing (and is no move of the list box's).
    EXPECT_TRUE(Key(PLUGINTREE_VK_RIGHT));
    EXPECT_EQ(tree.GetSelection(), 2);
    EXPECT_TRUE(static_cast<CCheckBoxNode*>(tree.GetItem(2)->GetNode())->m_bChecked);
    // Space turns the mark, as a click does.
    EXPECT_TRUE(tree.OnTreeChar(U' '));
    EXPECT_FALSE(static_cast<CCheckBoxNode*>(tree.GetItem(2)->GetNode())->m_bChecked);
    EXPECT_TRUE(tree.OnTreeChar(U' '));
    EXPECT_TRUE(static_cast<CCheckBoxNode*>(tree.GetItem(2)->GetNode())->m_bChecked);
    EXPECT_TRUE(Key(PLUGINTREE_VK_LEFT));
    EXPECT_EQ(tree.GetSelection(), 1);
    EXPECT_TRUE(Key(PLUGINTREE_VK_LEFT));
    EXPECT_EQ(Rows(), (Strings{"Base Sets", "Photoshop Filters (1/3)"}));
    // '+', '*' open, '-' closes; a letter is the first-letter search's.
    EXPECT_TRUE(tree.OnTreeChar(U'+'));
    EXPECT_EQ(tree.GetCount(), 5);
    EXPECT_TRUE(tree.OnTreeChar(U'-'));
    EXPECT_EQ(tree.GetCount(), 2);
    EXPECT_TRUE(tree.OnTreeChar(U'*'));
    EXPECT_EQ(tree.GetCount(), 5);
    EXPECT_FALSE(tree.OnTreeChar(U'b'));
    // Shift+F10 and the Menu key: the right click's menu for the row.
    EXPECT_TRUE(Key(PLUGINTREE_VK_F10, TRUE));
    EXPECT_EQ(nMenu, 131u);
    EXPECT_FALSE(Key(PLUGINTREE_VK_F10)); // F10 alone is not the tree's
    tree.SetSelection(2);
    EXPECT_TRUE(Key(PLUGINTREE_VK_APPS));
    EXPECT_EQ(nMenu, 0u); // a plug-in row has none
    // Other keys are the list box's.
    EXPECT_FALSE(Key(0x28)); // Down
}

TEST_F(PlugInTreeModelTest, KeysAloneGiveTheSetTheMouseGives) {
    // By mouse: open the category, tick b and c, open Base Sets, make
    // "Base one" enabled through its menu.
    CPlugInSet byMouse("Mine", 17);
    CPlugInSet byKeys("Mine", 17);
    for (CPlugInSet* pSet : {&byMouse, &byKeys}) {
        STRINGLIST_Add(pSet->m_pPlugIns, "a.8bf");
        pSet->m_BaseSetStates.SetState("Base two", '-');
    }
    ASSERT_TRUE(tree.SetSet(&doc, &byMouse, FALSE));
    LeftClick(1);      // Filters opens: rows 2..4 a, b, c
    LeftClick(3);      // b
    LeftClick(4);      // c
    LeftClick(0);      // Base Sets opens: Base one, Base two at 1, 2
    LeftClick(1, 150); // the state menu of Base one...
    tree.OnCommand(ID_BASESET_ENABLED);
    tree.Apply();
    // By keys: the same from the top row down.
    ASSERT_TRUE(tree.SetSet(&doc, &byKeys, FALSE));
    MeasureRows();
    UINT nMenu = 0;
    tree.SetSelection(1);
    tree.OnKeyDown(PLUGINTREE_VK_RIGHT, FALSE, nMenu); // Filters opens
    tree.SetSelection(3);                              // Down, Down
    tree.OnTreeChar(U' ');                             // b
    tree.SetSelection(4);                              // Down
    tree.OnTreeChar(U' ');                             // c
    tree.SetSelection(0);                              // Home
    tree.OnKeyDown(PLUGINTREE_VK_RIGHT, FALSE, nMenu); // Base Sets opens
    tree.OnKeyDown(PLUGINTREE_VK_RIGHT, FALSE, nMenu); // to Base one
    ASSERT_TRUE(tree.OnKeyDown(PLUGINTREE_VK_APPS, FALSE, nMenu));
    EXPECT_EQ(nMenu, 132u);
    tree.OnCommand(ID_BASESET_ENABLED);
    tree.Apply();
    EXPECT_EQ(ListOf(byKeys.m_pPlugIns), (Strings{"a.8bf", "b.8bf", "c.8bf"}));
    EXPECT_EQ(ListOf(byKeys.m_pPlugIns), ListOf(byMouse.m_pPlugIns));
    EXPECT_EQ(AllStates(byKeys.m_BaseSetStates), AllStates(byMouse.m_BaseSetStates));
    EXPECT_EQ(AllStates(byKeys.m_CategoryStates), AllStates(byMouse.m_CategoryStates));
}

TEST_F(PlugInTreeModelTest, RightClickRules) {
    // Nothing selected, a closed category: it opens, and no menu shows.
    EXPECT_EQ(RightClick(1), 0u);
    EXPECT_EQ(Rows(), (Strings{"Base Sets", "Photoshop Filters (1/3)", "a.8bf", "b.8bf", "c.8bf"}));
    // With the category selected, a right click anywhere shows its menu for
    // it and changes nothing.
    EXPECT_EQ(RightClick(3), 131u);
    EXPECT_EQ(tree.GetCurrentNode(), tree.GetItem(1)->GetNode());
    EXPECT_EQ(tree.GetCount(), 5);

    // A plug-in row selected: the click goes to the row under the mouse.
    tree.SetSelection(2);
    auto* pB = static_cast<CCheckBoxNode*>(tree.GetItem(3)->GetNode());
    EXPECT_EQ(RightClick(3), 0u); // b turns its mark, no menu
    EXPECT_TRUE(pB->m_bChecked);
    // An open, unselected category: it closes, and its menu shows.
    tree.SetSelection(2);
    EXPECT_EQ(RightClick(1), 131u);
    EXPECT_EQ(Rows(), (Strings{"Base Sets", "Photoshop Filters (2/3)"}));

    // A base-set row: its menu, whatever the pointer is over.
    LeftClick(0);
    tree.SetSelection(1);
    EXPECT_EQ(RightClick(3), 132u);
    // The closed "Base Sets" branch unselected: it is no category, no menu.
    LeftClick(0); // closes it, and it stays selected
    EXPECT_EQ(RightClick(0), 0u);
    // An unselected base-set row: the click selects it (off its icon: the
    // state stays) and the left button's menu shows.
    tree.SetSelection(0); // "Base Sets" open again: Base Sets, Base one, Base two, ...
    ASSERT_EQ(tree.GetCount(), 4);
    EXPECT_EQ(RightClick(1, 150), 132u);
    EXPECT_EQ(tree.GetCurrentState()->m_State, ' ');
}

TEST_F(PlugInTreeModelTest, UpdateRulesByNode) {
    LeftClick(0); // Base Sets open: Base Sets, Base one, Base two, Filters
    const struct {
        int row; // -1: nothing selected
        const char* category;
        const char* baseSet;
    } cases[] = {
        {-1, "-----", "---"}, {0, "-----", "---"}, // the "Base Sets" branch
        {1, "-----", "Eee"},                       // Base one: unused
        {2, "-----", "eeE"},                       // Base two: disabled
        {3, "eeEee", "---"},                       // the category, one by one
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        tree.SetSelection(c.row);
        EXPECT_EQ(UpdateMenu(131), c.category);
        EXPECT_EQ(UpdateMenu(132), c.baseSet);
    }
    // The check marks follow the mode and the state.
    tree.SetSelection(3);
    tree.OnCommand(ID_CATEGORY_ENABLE_ALL);
    EXPECT_EQ(UpdateMenu(131), "Eeeee");
    tree.OnCommand(ID_CATEGORY_DISABLE_ALL);
    EXPECT_EQ(UpdateMenu(131), "eEeee");
    tree.SetSelection(1);
    tree.OnCommand(ID_BASESET_ENABLED);
    EXPECT_EQ(UpdateMenu(132), "eEe");
    // A state read from a set file that is neither '+' nor '-' counts as unused.
    static_cast<CStateNode*>(tree.GetItem(1)->GetNode())->SetState('x');
    EXPECT_EQ(UpdateMenu(132), "Eee");
    // Commands the tree does not know are not its to answer.
    EXPECT_EQ(Update(32771), "none");
}

TEST_F(PlugInTreeModelTest, CategoryCommands) {
    LeftClick(1); // the category opens: Base Sets, Filters, a, b, c
    tree.SetSelection(1);
    auto* pCategory = tree.GetCurrentCategory();
    ASSERT_NE(pCategory, nullptr);
    auto iconsAndMarks = [&] {
        std::string s;
        for (const ITreeNode* pChild : pCategory->m_Children) {
            const auto* pBox = static_cast<const CCheckBoxNode*>(pChild);
            s += std::to_string(pBox->GetImage(FALSE)) + (pBox->m_bChecked ? "x " : "_ ");
        }
        return s;
    };
    EXPECT_EQ(iconsAndMarks(), "50x 135_ 135_ ");

    view.log.clear();
    tree.OnCommand(ID_CATEGORY_DISABLE_ALL);
    // At once: the caption, the icons; the marks stay; the whole list repaints.
    EXPECT_STREQ(pCategory->GetName(), "Photoshop Filters (None of 3)");
    EXPECT_EQ(iconsAndMarks(), "225x 225_ 225_ ");
    EXPECT_EQ(view.log, (Strings{"invalidate 0,0,200,100 erase"}));

    tree.OnCommand(ID_CATEGORY_ENABLE_ALL);
    EXPECT_STREQ(pCategory->GetName(), "Photoshop Filters (All of 3)");
    EXPECT_EQ(iconsAndMarks(), "51x 51_ 51_ ");

    tree.OnCommand(ID_CATEGORY_INDIVIDUALLY);
    EXPECT_STREQ(pCategory->GetName(), "Photoshop Filters (1/3)");
    // Select All and Select None change the marks, not the caption.
    tree.OnCommand(ID_EDIT_SELECT_ALL);
    EXPECT_EQ(iconsAndMarks(), "50x 50x 50x ");
    EXPECT_STREQ(pCategory->GetName(), "Photoshop Filters (1/3)");
    tree.OnCommand(ID_TREE_SELECT_NONE);
    EXPECT_EQ(iconsAndMarks(), "135_ 135_ 135_ ");
    EXPECT_STREQ(pCategory->GetName(), "Photoshop Filters (1/3)");

    // With a plug-in row selected the category commands do nothing.
    tree.SetSelection(2);
    view.log.clear();
    for (UINT nID : PLUGINTREE_MenuCommands(131)) {
        EXPECT_TRUE(tree.OnCommand(nID));
    }
    EXPECT_EQ(pCategory->m_Mode, CATEGORY_MODE_INDIVIDUAL);
    EXPECT_EQ(iconsAndMarks(), "135_ 135_ 135_ ");
    EXPECT_TRUE(view.log.empty());
}

TEST_F(PlugInTreeModelTest, BaseSetCommands) {
    LeftClick(0);
    tree.SetSelection(2); // Base two, '-'
    auto* pTwo = tree.GetCurrentState();
    ASSERT_NE(pTwo, nullptr);
    const struct {
        UINT nID;
        char state;
    } cases[] = {{ID_BASESET_ENABLED, '+'}, {ID_BASESET_UNUSED, ' '}, {ID_BASESET_DISABLED, '-'}};
    for (const auto& c : cases) {
        tree.OnCommand(c.nID);
        EXPECT_EQ(pTwo->m_State, c.state);
    }
    // On a category they do nothing.
    tree.SetSelection(3);
    tree.OnCommand(ID_BASESET_ENABLED);
    EXPECT_EQ(pTwo->m_State, '-');
    // Nothing reached the set yet.
    EXPECT_EQ(AllStates(set.m_BaseSetStates), (States{{"Base two", '-'}}));
    tree.SetSelection(1);
    tree.OnCommand(ID_BASESET_ENABLED);
    EXPECT_TRUE(tree.Apply());
    EXPECT_EQ(AllStates(set.m_BaseSetStates), (States{{"Base one", '+'}, {"Base two", '-'}}));
}

// ---- The properties dialog ------------------------------------------------

class PropertiesTest : public PlugInTreeModelTest {
protected:
    // Changes in the tree: b checked, the category taken whole, Base one
    // included.
    void EditTree(CPlugInTreeModel& t) {
        CVantroDocNode* pRoot = t.GetRootNode();
        CPlugInCategory* pCategory = pRoot->FindCategory(kFilters);
        static_cast<CCheckBoxNode*>(pCategory->m_Children[1])->m_bChecked = TRUE;
        pCategory->m_Mode = CATEGORY_MODE_ALL;
        if (!pRoot->m_bBaseSet) {
            auto* pBranch = static_cast<CTreeNodes*>(pRoot->m_Children[0]);
            static_cast<CStateNode*>(pBranch->m_Children[0])->SetState('+');
        }
    }
    struct Snapshot {
        std::string name, icon;
        Strings plugIns;
        States categories, baseSets;
        bool operator==(const Snapshot&) const = default;
    };
    static Snapshot Take(const CPlugInSet& s) {
        return {s.m_Name, s.m_IconPath, ListOf(s.m_pPlugIns), AllStates(s.m_CategoryStates),
                AllStates(s.m_BaseSetStates)};
    }
};

TEST_F(PropertiesTest, OKAppliesTheTreeTheNameAndTheIcon) {
    CPlugInSetPropertiesDlgModel dialog(&set);
    EXPECT_EQ(dialog.m_Name, "Mine");
    EXPECT_EQ(dialog.m_IconPath, "#17");
    ASSERT_TRUE(dialog.InitTree(&doc, FALSE));
    EditTree(dialog.Tree());
    dialog.m_Name = "Renamed";
    dialog.m_IconPath = "#19";
    const Snapshot before = Take(set);
    EXPECT_EQ(Take(set), before); // nothing before OK
    EXPECT_TRUE(dialog.OnOK());
    EXPECT_EQ(Take(set), (Snapshot{"Renamed",
                                   "#19",
                                   {"a.8bf", "b.8bf"},
                                   {{kFilters, '+'}},
                                   {{"Base one", '+'}, {"Base two", '-'}}}));
    EXPECT_EQ(set.m_hIcon.nResource, 19);
}

TEST_F(PropertiesTest, AFailedLengthCheckThenCancelLeavesTheSetAsItWas) {
    const Snapshot before = Take(set);
    const struct {
        std::string name, icon;
        UINT tooLong;
    } cases[] = {
        {std::string(33, 'n'), "#17", IDC_SET_NAME},
        {"ok", std::string(256, 'i'), IDC_SET_ICON},
        {std::string(40, 'n'), std::string(300, 'i'), IDC_SET_NAME}, // the first field first
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tooLong);
        CPlugInSetPropertiesDlgModel dialog(&set);
        ASSERT_TRUE(dialog.InitTree(&doc, FALSE));
        EditTree(dialog.Tree());
        dialog.m_Name = c.name;
        dialog.m_IconPath = c.icon;
        EXPECT_EQ(dialog.FindTooLong(), c.tooLong);
        EXPECT_FALSE(dialog.OnOK()); // the dialog stays open
        EXPECT_EQ(Take(set), before);
        dialog.OnCancel();
        EXPECT_EQ(Take(set), before);
    }
}

TEST_F(PropertiesTest, LengthLimitsCountCharacters) {
    const struct {
        std::string name;
        bool fits;
    } cases[] = {
        {"", true}, // an empty name is accepted
        {std::string(32, 'n'), true},
        {std::string(33, 'n'), false},
        {[] {
             std::string s;
             for (int i = 0; i < 32; ++i) {
                 s += "\xC3\xA9"; // é: one character of two bytes
             }
             return s;
         }(),
         true},
        {[] {
             std::string s;
             for (int i = 0; i < 17; ++i) {
                 s += "\xF0\x9F\x98\x80"; // beyond the BMP: two UTF-16 units each
             }
             return s;
         }(),
         false},
    };
    for (const auto& c : cases) {
        CPlugInSetPropertiesDlgModel dialog(&set);
        dialog.m_Name = c.name;
        EXPECT_EQ(dialog.FindTooLong() == 0, c.fits) << c.name.size();
    }
    CPlugInSetPropertiesDlgModel dialog(&set);
    dialog.m_IconPath = std::string(255, 'i');
    EXPECT_EQ(dialog.FindTooLong(), 0u);
    dialog.m_Name = "";
    ASSERT_TRUE(dialog.InitTree(&doc, FALSE));
    EXPECT_TRUE(dialog.OnOK());
    EXPECT_EQ(set.m_Name, "");
}

TEST_F(PropertiesTest, CancelOnABaseSetKeepsAllButItsEmptiedBaseSetStates) {
    CPlugInSet* pBase = doc.m_BaseSets.GetAt(0);
    STRINGLIST_Add(pBase->m_pPlugIns, "c.8bf");
    pBase->m_BaseSetStates.SetState("Base two", '+'); // a base set never uses these
    Snapshot expected = Take(*pBase);
    expected.baseSets.clear();
    {
        CPlugInSetPropertiesDlgModel dialog(pBase);
        ASSERT_TRUE(dialog.InitTree(&doc, TRUE));
        ASSERT_EQ(dialog.Tree().GetCount(), 1); // no "Base Sets" branch
        EXPECT_STREQ(dialog.Tree().GetItem(0)->GetText(), "Photoshop Filters (1/3)");
        EditTree(dialog.Tree());
        dialog.m_Name = "Changed";
        dialog.OnCancel();
    }
    EXPECT_EQ(Take(*pBase), expected);
}

TEST_F(PropertiesTest, WithoutADocumentThereIsNoTreeAndOKChangesOnlyTheTexts) {
    CPlugInSetPropertiesDlgModel dialog(&set);
    EXPECT_FALSE(dialog.InitTree(nullptr, FALSE));
    dialog.m_Name = "New";
    EXPECT_TRUE(dialog.OnOK());
    EXPECT_EQ(set.m_Name, "New");
    EXPECT_EQ(ListOf(set.m_pPlugIns), (Strings{"a.8bf"}));
}

TEST(PropertiesIcon, DialogFileNameAndIconTextForTheChosenFile) {
    EXPECT_EQ(PROPERTIES_IconDialogFileName(""), "");
    EXPECT_EQ(PROPERTIES_IconDialogFileName("#17"), "");
    EXPECT_EQ(PROPERTIES_IconDialogFileName("Icons\\a.ico"), "Icons\\a.ico");
    EXPECT_EQ(PROPERTIES_IconDialogFileName("C:\\x.ico"), "C:\\x.ico");
    const struct {
        const char* chosen;
        const char* root;
        const char* text;
    } cases[] = {
        {"C:\\Host\\Icons\\a.ico", "C:\\Host\\", "Icons\\a.ico"},
        {"C:\\Host\\a.ico", "C:\\Host\\", "a.ico"},
        {"C:\\Host\\a.ico", "C:\\Host", "a.ico"},                 // a root without its separator
        {"C:\\HostOld\\a.ico", "C:\\Host", "C:\\HostOld\\a.ico"}, // not below it
        {"D:\\Icons\\a.ico", "C:\\Host\\", "D:\\Icons\\a.ico"},
        {"c:\\host\\a.ico", "C:\\Host\\", "c:\\host\\a.ico"}, // compared exactly
        {"C:\\Host\\", "C:\\Host\\", "C:\\Host\\"},           // nothing would be left
        {"C:\\Host\\a.ico", "", "C:\\Host\\a.ico"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PROPERTIES_IconTextForFile(c.chosen, c.root), c.text)
            << c.chosen << " " << c.root;
    }
}

TEST(PlugInTreeLarge, RowsExistOnlyForOpenBranches) {
    HostFixture host;
    host.MakeHost("Photoshp.exe", "7.0");
    CPlugInAP::ClearCategoryCounts();
    CVantroDoc doc;
    const char* categories[] = {"Photoshop Filters", "Photoshop Format", "Photoshop Acquire",
                                "Other Plug-Ins"};
    const int n = 20000;
    CPlugInSet set("Big", 17);
    for (int i = 0; i < n; ++i) {
        const std::string path =
            "Vendor" + std::to_string(i % 50) + "\\p" + std::to_string(i) + ".8bf";
        CPlugInAP* pRecord = doctest::AddRecord(doc, path);
        pRecord->m_Category = categories[i % 4];
        pRecord->SetDescription(path);
        CPlugInAP::AddCategoryCount(categories[i % 4]);
        if (i % 3 == 0) {
            STRINGLIST_Add(set.m_pPlugIns, path.c_str());
        }
    }
    CPlugInTreeModel tree;
    ASSERT_TRUE(tree.SetSet(&doc, &set, FALSE));
    EXPECT_EQ(tree.GetCount(), 5); // Base Sets and four categories
    EXPECT_STREQ(tree.GetItem(1)->GetText(), "Photoshop Filters (1667/5000)");
    for (int i = 0; i < tree.GetCount(); i = tree.EndOfBranch(i)) {
        static_cast<CTreeContainerItem*>(tree.GetItem(i))->Toggle();
    }
    EXPECT_EQ(tree.GetCount(), 5 + n);
    for (int i = tree.GetCount() - 1; i >= 0; --i) {
        if (tree.GetItem(i)->m_nLevel == 0) {
            static_cast<CTreeContainerItem*>(tree.GetItem(i))->Toggle();
        }
    }
    EXPECT_EQ(tree.GetCount(), 5);
    tree.Apply();
    EXPECT_EQ(STRINGLIST_GetCount(set.m_pPlugIns), (n + 2) / 3);
    CPlugInAP::ClearCategoryCounts();
}
