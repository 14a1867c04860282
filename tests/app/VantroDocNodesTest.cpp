// The set editor's document tree: its shape for a regular set and for a
// base set, captions, icons by mode, what clicks do to check marks and
// base-set states (through the tree list, as a click reaches them), and
// what ApplyToSet writes into the set.
#include "app/VantroDocNodes.h"

#include "app/PlugInAP.h"
#include "app/PlugInSet.h"
#include "app/VantroDoc.h"
#include "lib/base/STRINGLIST.h"
#include "lib/zkl/TREELIST.h"
#include "tests/app/SetTestUtil.h"
#include "tests/app/VantroDocTestUtil.h"
#include "tests/support/host/HostFixture.h"
#include "tests/zkl/FakeTreeListView.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using settest::AllStates;
using settest::States;
using Strings = std::vector<std::string>;

const char kFilters[] = "Photoshop Filters";
const char kFormat[] = "Photoshop Format";
const char kAccel[] = "Photoshop Accelerators";
const char kOther[] = "Other Plug-Ins";

// A document of records made by hand, with the category counter to match.
class DocNodesTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.MakeHost("Photoshp.exe", "7.0");
        CPlugInAP::ClearCategoryCounts();
    }
    void TearDown() override { CPlugInAP::ClearCategoryCounts(); }

    CPlugInAP* Record(const std::string& path, const char* category, bool counted = true) {
        CPlugInAP* pRecord = doctest::AddRecord(doc, path);
        pRecord->m_Category = category;
        pRecord->SetDescription("About " + path);
        if (counted) {
            CPlugInAP::AddCategoryCount(category);
        }
        return pRecord;
    }
    CPlugInSet* BaseSet(const char* name) {
        auto* pSet = new CPlugInSet(name, DefaultIconID);
        doc.m_BaseSets.AddTail(pSet);
        return pSet;
    }

    HostFixture host;
    CVantroDoc doc;
};

// Each node below the root as an indented line: its name (caption) and,
// for a check box its mark, for a state node its state in brackets.
Strings Shape(const CTreeNodes& root) {
    Strings lines;
    std::function<void(const CTreeNodes&, const std::string&)> walk =
        [&](const CTreeNodes& nodes, const std::string& indent) {
            for (const ITreeNode* pChild : nodes.m_Children) {
                std::string line = indent + pChild->GetName();
                if (const auto* pBox = DYNAMIC_DOWNCAST(CCheckBoxNode, pChild)) {
                    line += pBox->m_bChecked ? " [x]" : " [ ]";
                } else if (const auto* pState = DYNAMIC_DOWNCAST(CStateNode, pChild)) {
                    line += std::string(" [") + pState->m_State + "]";
                }
                lines.push_back(line);
                if (const auto* pNodes = DYNAMIC_DOWNCAST(CTreeNodes, pChild)) {
                    walk(*pNodes, indent + "  ");
                }
            }
        };
    walk(root, "");
    return lines;
}

Strings ListOf(const STRINGLIST* list) {
    Strings texts;
    for (const STRINGLIST_NODE* n = list->pHead; n != nullptr; n = n->pNext) {
        texts.emplace_back(STRINGLIST_NodeText(n));
    }
    return texts;
}

} // namespace

TEST_F(DocNodesTest, TreeOfARegularSet) {
    Record("Filters\\wave.8bf", kFilters);
    Record("read.8bi", kFormat);
    Record("Filters\\blur.8bf", kFilters);
    Record("ghost.8bf", kOther, /*counted=*/false); // its category has no count
    BaseSet("Menu>>Blur");
    BaseSet("Folder>>Filters");
    BaseSet("Gone soon");

    CPlugInSet set("Mine", 17);
    STRINGLIST_Add(set.m_pPlugIns, "filters\\BLUR.8bf"); // other letter case
    STRINGLIST_Add(set.m_pPlugIns, "ghost.8bf");
    set.m_BaseSetStates.SetState("Folder>>Filters", '+');
    set.m_BaseSetStates.SetState("Gone soon", '-');
    set.m_CategoryStates.SetState(kFormat, '-');

    CVantroDocNode root(&doc, &set, FALSE);
    EXPECT_EQ(Shape(root), (Strings{
                               "Base Sets",
                               "  Menu>>Blur [ ]",
                               "  Folder>>Filters [+]",
                               "  Gone soon [-]",
                               // table order: Filters (13) before Format (14)
                               "Photoshop Filters (1/2)",
                               "  About Filters\\wave.8bf [ ]",
                               "  About Filters\\blur.8bf [x]",
                               "Photoshop Format (None of 1)",
                               "  About read.8bi [ ]",
                           }));
    EXPECT_TRUE(root.m_Children[0]->IsKindOf(RUNTIME_CLASS(CBaseSetContainer)));
    EXPECT_EQ(root.FindCategory(kFilters), root.m_Children[1]);
    EXPECT_EQ(root.FindCategory(kOther), nullptr);
    EXPECT_EQ(root.m_Categories.GetCount(), 2);
    EXPECT_STREQ(root.GetName(), "");
    EXPECT_EQ(root.GetImage(TRUE), 0u);
    // Parents: a plug-in's is its category, a category's the root.
    const auto* pFilters = root.FindCategory(kFilters);
    EXPECT_EQ(pFilters->m_Children[0]->GetParent(), pFilters);
    EXPECT_EQ(pFilters->GetParent(), &root);
    // Building changed nothing in the set.
    EXPECT_EQ(AllStates(set.m_BaseSetStates),
              (States{{"Folder>>Filters", '+'}, {"Gone soon", '-'}}));
}

TEST_F(DocNodesTest, TreeOfABaseSetHasNoBaseSetsAndEmptiesItsStatesAtOnce) {
    Record("a.8bf", kFilters);
    BaseSet("Other base");
    CPlugInSet* pBase = BaseSet("Edited");
    pBase->m_BaseSetStates.SetState("Other base", '+');
    STRINGLIST_Add(pBase->m_pPlugIns, "a.8bf");

    CVantroDocNode root(&doc, pBase, TRUE);
    EXPECT_EQ(Shape(root), (Strings{"Photoshop Filters (1/1)", "  About a.8bf [x]"}));
    EXPECT_TRUE(pBase->m_BaseSetStates.IsEmpty());
    root.ApplyToSet();
    EXPECT_TRUE(pBase->m_BaseSetStates.IsEmpty());
    EXPECT_EQ(ListOf(pBase->m_pPlugIns), (Strings{"a.8bf"}));
}

TEST(DocNodesOnDisk, TreeBuiltForAHostFolder) {
    HostFixture host;
    host.MakeHost("Photoshp.exe", "7.0");
    PlugInOptions filter;
    filter.kind = "8BFM";
    filter.name = "Lens Flare...";
    host.AddPlugIn("FLARE8B.8BF", true, filter);
    host.AddPlugIn("Sub\\wave.8bf", false, filter);
    PlugInOptions format;
    format.kind = "8BIF";
    format.name = "PNG";
    host.AddPlugIn("png.8bi", true, format);
    CVantroDoc doc;
    ASSERT_TRUE(doc.LoadMaster());
    ASSERT_EQ(doc.m_MasterList.GetCount(), 3);

    CPlugInSet set("Mine", 17);
    STRINGLIST_Add(set.m_pPlugIns, "Sub\\wave.8bf");
    CVantroDocNode root(&doc, &set, FALSE);
    // Every record appears once, under its own category, labelled with its
    // description.
    int plugIns = 0;
    for (const auto& [key, value] : doc.m_MasterList) {
        const auto* pRecord = static_cast<const CPlugInAP*>(value);
        const CPlugInCategory* pCategory = root.FindCategory(std::string(pRecord->m_Category));
        ASSERT_NE(pCategory, nullptr) << std::string(key);
        bool found = false;
        for (const ITreeNode* pChild : pCategory->m_Children) {
            const auto* pSelector = static_cast<const CPlugInSelector*>(pChild);
            if (pSelector->m_pPlugIn == pRecord) {
                found = true;
                EXPECT_EQ(std::string(pSelector->GetName()),
                          std::string(pRecord->GetDescription()));
                EXPECT_EQ(pSelector->m_bChecked, std::string(key) == "Sub\\wave.8bf");
            }
        }
        EXPECT_TRUE(found) << std::string(key);
    }
    for (const auto& [name, pNode] : root.m_Categories) {
        plugIns += static_cast<const CPlugInCategory*>(pNode)->GetCount();
    }
    EXPECT_EQ(plugIns, 3);
}

TEST_F(DocNodesTest, CaptionsByMode) {
    for (int i = 0; i < 12; ++i) {
        CPlugInAP* pRecord = Record("f" + std::to_string(i) + ".8bf", kFilters);
        (void)pRecord;
    }
    const struct {
        char state;
        int checked;
        const char* caption;
    } cases[] = {
        {' ', 3, "Photoshop Filters (3/12)"},       {' ', 0, "Photoshop Filters (0/12)"},
        {'-', 3, "Photoshop Filters (None of 12)"}, {'+', 0, "Photoshop Filters (All of 12)"},
        {'?', 12, "Photoshop Filters (12/12)"}, // an unknown state: one by one
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        CPlugInSet set;
        for (int i = 0; i < c.checked; ++i) {
            STRINGLIST_Add(set.m_pPlugIns, ("f" + std::to_string(i) + ".8bf").c_str());
        }
        set.m_CategoryStates.SetState(kFilters, c.state);
        CVantroDocNode root(&doc, &set, TRUE);
        CPlugInCategory* pCategory = root.FindCategory(kFilters);
        ASSERT_NE(pCategory, nullptr);
        EXPECT_EQ(std::string(pCategory->GetName()), c.caption);
        EXPECT_EQ(pCategory->CountChecked(), c.checked);
    }
}

TEST_F(DocNodesTest, IconsByMode) {
    Record("a.8bf", kFilters);
    CPlugInSet set;
    CVantroDocNode root(&doc, &set, FALSE);
    CPlugInCategory* pCategory = root.FindCategory(kFilters);
    auto* pBox = static_cast<CCheckBoxNode*>(pCategory->m_Children[0]);
    const struct {
        int mode;
        BOOL checked;
        UINT icon;
    } boxes[] = {
        {CATEGORY_MODE_ALL, FALSE, 51},       {CATEGORY_MODE_ALL, TRUE, 51},
        {CATEGORY_MODE_NONE, TRUE, 225},      {CATEGORY_MODE_NONE, FALSE, 225},
        {CATEGORY_MODE_INDIVIDUAL, TRUE, 50}, {CATEGORY_MODE_INDIVIDUAL, FALSE, 135},
    };
    for (const auto& c : boxes) {
        pCategory->m_Mode = c.mode;
        pBox->m_bChecked = c.checked;
        EXPECT_EQ(pBox->GetCategoryMode(), c.mode);
        for (BOOL collapsed : {TRUE, FALSE}) {
            EXPECT_EQ(pBox->GetImage(collapsed), c.icon) << c.mode << " " << c.checked;
        }
    }
    // A check box that is no category's child decides by its mark.
    CCheckBoxNode loose("loose", &root, TRUE);
    EXPECT_EQ(loose.GetCategoryMode(), 0);
    EXPECT_EQ(loose.GetImage(TRUE), 50u);
    loose.m_bChecked = FALSE;
    EXPECT_EQ(loose.GetImage(TRUE), 135u);

    const struct {
        char state;
        UINT icon;
    } states[] = {{'+', 226}, {'-', 227}, {' ', 228}, {'x', 228}};
    for (const auto& c : states) {
        CStateNode node("s", nullptr, c.state);
        EXPECT_EQ(node.GetImage(TRUE), c.icon) << c.state;
        EXPECT_EQ(node.GetClickFlags(), TREENODE_CLICK_ICON_ONLY);
    }
    for (const ITreeNode* pBranch : {root.m_Children[0], root.m_Children[1]}) {
        EXPECT_EQ(pBranch->GetImage(TRUE), 107u);
        EXPECT_EQ(pBranch->GetImage(FALSE), 106u);
    }
}

TEST_F(DocNodesTest, ClicksTurnCheckMarksAndCycleBaseSetStates) {
    Record("a.8bf", kFilters);
    Record("b.8bf", kFilters);
    BaseSet("Base");
    CPlugInSet set;
    STRINGLIST_Add(set.m_pPlugIns, "b.8bf");
    CVantroDocNode root(&doc, &set, FALSE);
    treelisttest::CFakeView view;
    CTreeListModel list(32, 32);
    list.SetView(&view);
    list.SetClickToggles(TRUE);
    list.SetShowLines(FALSE);
    list.SetRoot(&root);
    list.Rebuild();
    // The rows as the icons measure them: 16 x 16, fully visible.
    const UI_RECT bounds{0, 0, 16, 16};
    auto click = [&](int row, int x) {
        list.GetItem(row)->Measure(&bounds, 12);
        list.SetSelection(row);
        list.OnLButtonDown(x, row * 20 + 10);
    };
    // Rows: Base Sets, Photoshop Filters (1/2).
    click(0, 100); // opens "Base Sets"
    click(2, 100); // opens the category: Base Sets, Base, Filters, a, b
    ASSERT_EQ(list.GetCount(), 5);
    auto* pState = static_cast<CStateNode*>(list.GetItem(1)->GetNode());
    auto* pA = static_cast<CCheckBoxNode*>(list.GetItem(3)->GetNode());

    // Every click on a plug-in row turns its mark, whichever way the row goes.
    for (BOOL expected : {TRUE, FALSE, TRUE}) {
        click(3, 100);
        EXPECT_EQ(pA->m_bChecked, expected);
        EXPECT_EQ(list.GetItem(3)->GetIconID(), expected ? 50u : 135u);
    }
    // A base-set row steps through its states on clicks on its icon
    // (level 1: the icon is drawn from x 17 on) and not elsewhere.
    for (char expected : {'+', '-', ' ', '+'}) {
        click(1, 20);
        EXPECT_EQ(pState->m_State, expected);
    }
    click(1, 150);
    EXPECT_EQ(pState->m_State, '+');

    // The caption stays until the category row opens or closes again.
    auto* pCategory = static_cast<CPlugInCategory*>(list.GetItem(2)->GetNode());
    EXPECT_STREQ(pCategory->GetName(), "Photoshop Filters (1/2)");
    click(2, 100);
    EXPECT_STREQ(pCategory->GetName(), "Photoshop Filters (2/2)");
}

TEST_F(DocNodesTest, ApplyWritesTheTreesStatesIntoTheSet) {
    Record("a.8bf", kFilters);
    Record("b.8bf", kFilters);
    Record("c.8bi", kFormat);
    Record("d.8bx", kAccel);
    Record("e.8bf", kOther, /*counted=*/false);
    BaseSet("Plus");
    BaseSet("Minus");
    BaseSet("Odd");

    CPlugInSet set("Name", 17);
    set.m_IconPath = "x.ico";
    for (const char* p : {"from-elsewhere.8bf", "B.8BF", "c.8bi", "e.8bf", "d.8bx"}) {
        STRINGLIST_Add(set.m_pPlugIns, p);
    }
    set.m_BaseSetStates.SetState("Vanished", '+');
    set.m_BaseSetStates.SetState("Odd", 'x');
    set.m_CategoryStates.SetState(kOther, '-'); // no branch: kept as it is
    set.m_CategoryStates.SetState(kAccel, '+');

    CVantroDocNode root(&doc, &set, FALSE);
    auto* pFilters = root.FindCategory(kFilters);
    auto* pFormat = root.FindCategory(kFormat);
    auto* pAccel = root.FindCategory(kAccel);
    static_cast<CCheckBoxNode*>(pFilters->m_Children[0])->m_bChecked = TRUE; // a
    pFormat->m_Mode = CATEGORY_MODE_ALL;                                     // c stays checked
    pAccel->m_Mode = CATEGORY_MODE_NONE;
    pAccel->SetAllChecked(FALSE); // d unchecked
    auto* pBranch = static_cast<CBaseSetContainer*>(root.m_Children[0]);
    static_cast<CStateNode*>(pBranch->m_Children[0])->SetState('+');
    static_cast<CStateNode*>(pBranch->m_Children[1])->SetState('-');

    root.ApplyToSet();
    // The checked plug-ins in tree order, with the master list's spelling;
    // then the entries no row shows, as they were.
    EXPECT_EQ(ListOf(set.m_pPlugIns),
              (Strings{"a.8bf", "b.8bf", "c.8bi", "from-elsewhere.8bf", "e.8bf"}));
    EXPECT_EQ(set.m_CategoryStates.GetState(kFilters), ' ');
    EXPECT_EQ(set.m_CategoryStates.GetState(kFormat), '+');
    EXPECT_EQ(set.m_CategoryStates.GetState(kAccel), '-');
    EXPECT_EQ(set.m_CategoryStates.GetState(kOther), '-');
    // Rebuilt from the branch: the vanished base set is gone, the odd
    // state nobody touched stays.
    EXPECT_EQ(AllStates(set.m_BaseSetStates),
              (States{{"Plus", '+'}, {"Minus", '-'}, {"Odd", 'x'}}));
    EXPECT_EQ(set.m_Name, "Name");
    EXPECT_EQ(set.m_IconPath, "x.ico");
}

TEST_F(DocNodesTest, ACategoryTakenWholeWritesNoneOfItsUncheckedPlugIns) {
    Record("a.8bf", kFilters);
    Record("b.8bf", kFilters);
    CPlugInSet set;
    set.m_CategoryStates.SetState(kFilters, '+');
    CVantroDocNode root(&doc, &set, FALSE);
    CPlugInCategory* pCategory = root.FindCategory(kFilters);
    EXPECT_STREQ(pCategory->GetName(), "Photoshop Filters (All of 2)");
    EXPECT_EQ(pCategory->m_Children[0]->GetImage(TRUE), 51u);
    root.ApplyToSet();
    EXPECT_EQ(ListOf(set.m_pPlugIns), Strings{});
    EXPECT_EQ(set.m_CategoryStates.GetState(kFilters), '+');
}

TEST_F(DocNodesTest, WithoutDocumentOrSetTheTreeIsEmptyAndApplyDoesNothing) {
    Record("a.8bf", kFilters);
    CVantroDocNode noDoc(nullptr, nullptr, FALSE);
    EXPECT_EQ(Shape(noDoc), (Strings{"Base Sets", "Photoshop Filters (0/0)"}));
    noDoc.ApplyToSet();
    CVantroDocNode noSet(&doc, nullptr, TRUE);
    EXPECT_EQ(Shape(noSet), (Strings{"Photoshop Filters (0/1)", "  About a.8bf [ ]"}));
    noSet.ApplyToSet();
}
