// The tree list without a window: rows for open branches only, levels and
// indentation, clicks and double clicks, the icon hit test, first-letter
// search, the row layout and connector lines, and what is repainted.
#include "lib/zkl/TREELIST.h"

#include "lib/zkl/TREE.h"
#include "tests/base/DiagCapture.h"
#include "tests/zkl/FakeTreeListView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A container that counts the calls it gets and may ask for icon clicks.
class CCountingNodes : public CTreeNodes {
public:
    CCountingNodes(const char* name, CTreeNodes* pParent, UINT nClickFlags = 0, UINT nImage = 7)
        : CTreeNodes(name, pParent), m_nClickFlags(nClickFlags), m_nImage(nImage) {}
    void OnExpand() override { ++m_nExpanded; }
    void OnCollapse() override { ++m_nCollapsed; }
    UINT GetClickFlags() const override { return m_nClickFlags; }
    UINT GetImage(BOOL bCollapsed) const override { return bCollapsed ? m_nImage : m_nImage + 1; }
    CCountingNodes* AddBranch(const char* name, UINT nClickFlags = 0) {
        auto* p = new CCountingNodes(name, this, nClickFlags);
        Add(p);
        return p;
    }
    void AddLeaf(const char* name) { Add(new CTreeNode(name, this)); }

    int m_nExpanded = 0;
    int m_nCollapsed = 0;
    UINT m_nClickFlags;
    UINT m_nImage;
};

// A node without a name.
class CNamelessNode : public CTreeNode {
public:
    const char* GetName() const override { return nullptr; }
};

// root: A (a1, a2 (x), a3), B, c (leaf), D (empty)
struct Fixture {
    Fixture() {
        pA = root.AddBranch("Alpha");
        pA->AddLeaf("a1");
        pA2 = pA->AddBranch("a2");
        pA2->AddLeaf("x");
        pA->AddLeaf("a3");
        pB = root.AddBranch("Beta");
        root.AddLeaf("cat");
        pD = root.AddBranch("Delta");
        list.SetView(&view);
        list.SetRoot(&root);
        list.Rebuild();
    }
    // Each row as name@level, and a '+' for an open container.
    std::vector<std::string> Rows() const {
        std::vector<std::string> rows;
        for (int i = 0; i < list.GetCount(); ++i) {
            const CTreeListItem* p = list.GetItem(i);
            std::string row = std::string(p->GetText()) + "@" + std::to_string(p->m_nLevel);
            if (p->IsContainerItem() && static_cast<const CTreeContainerItem*>(p)->IsExpanded()) {
                row += "+";
            }
            EXPECT_EQ(p->m_nIndex, i);
            rows.push_back(row);
        }
        EXPECT_EQ(view.rows, list.GetCount());
        return rows;
    }
    CTreeContainerItem* Container(int index) {
        return static_cast<CTreeContainerItem*>(list.GetItem(index));
    }
    // A click on a row as the window passes it on: the list box selects the
    // row first.
    void Click(int index, int x = 100) {
        list.SetSelection(index);
        list.OnLButtonDown(x, index * 20 + 10);
    }
    void DoubleClick(int index, int x = 100) {
        list.SetSelection(index);
        list.OnLButtonDblClk(x, index * 20 + 10);
    }

    CCountingNodes root{"", nullptr};
    CCountingNodes* pA;
    CCountingNodes* pA2;
    CCountingNodes* pB;
    CCountingNodes* pD;
    treelisttest::CFakeView view;
    CTreeListModel list{32, 32};
};

using Rows = std::vector<std::string>;

} // namespace

TEST(TreeList, ARebuiltListShowsTheRootsChildrenCollapsed) {
    Fixture f;
    EXPECT_EQ(f.Rows(), (Rows{"Alpha@0", "Beta@0", "cat@0", "Delta@0"}));
    EXPECT_EQ(f.root.m_nExpanded, 1);
    EXPECT_EQ(f.pA->m_nExpanded, 0);
    EXPECT_TRUE(f.list.GetItem(0)->IsContainerItem());
    EXPECT_FALSE(f.list.GetItem(2)->IsContainerItem());
    // Rebuilding again: the old rows go, the root hears of it once more.
    f.list.Rebuild();
    EXPECT_EQ(f.Rows(), (Rows{"Alpha@0", "Beta@0", "cat@0", "Delta@0"}));
    EXPECT_EQ(f.root.m_nExpanded, 2);
    // Without a root the list stays empty (after the report).
    DiagCapture capture;
    f.list.SetRoot(nullptr);
    EXPECT_EQ(capture.Take(), DiagCapture::Line("pTree", "TREELIST", 438));
    f.list.Rebuild();
    EXPECT_EQ(f.list.GetCount(), 0);
}

TEST(TreeList, ExpandingInsertsTheChildrenBelowTheRowOneLevelDeeper) {
    Fixture f;
    f.Container(0)->Toggle();
    EXPECT_EQ(f.Rows(), (Rows{"Alpha@0+", "a1@1", "a2@1", "a3@1", "Beta@0", "cat@0", "Delta@0"}));
    EXPECT_EQ(f.pA->m_nExpanded, 1);
    f.Container(2)->Toggle(); // a2, at level 1
    EXPECT_EQ(f.Rows(),
              (Rows{"Alpha@0+", "a1@1", "a2@1+", "x@2", "a3@1", "Beta@0", "cat@0", "Delta@0"}));
    EXPECT_EQ(f.list.GetItem(3)->m_nIndent, 2 * 16);
    // Closing Alpha takes every row below it that is deeper, open ones too;
    // opening it again shows its children closed.
    f.Container(0)->Toggle();
    EXPECT_EQ(f.Rows(), (Rows{"Alpha@0", "Beta@0", "cat@0", "Delta@0"}));
    EXPECT_EQ(f.pA->m_nCollapsed, 1);
    f.Container(0)->Toggle();
    EXPECT_EQ(f.Rows(), (Rows{"Alpha@0+", "a1@1", "a2@1", "a3@1", "Beta@0", "cat@0", "Delta@0"}));
    EXPECT_EQ(f.pA->m_nExpanded, 2); // told every time
}

TEST(TreeList, AnEmptyContainerHearsOfItsExpansionAndAddsNoRows) {
    Fixture f;
    f.view.log.clear();
    f.Container(3)->Toggle();
    EXPECT_EQ(f.pD->m_nExpanded, 1);
    EXPECT_EQ(f.Rows(), (Rows{"Alpha@0", "Beta@0", "cat@0", "Delta@0+"}));
    // The row itself is repainted; the count did not change.
    EXPECT_EQ(f.view.log, (Rows{"lock", "unlock", "cancel", "invalidate 0,60,200,80 erase"}));
}

TEST(TreeList, ClicksToggleOnlyWhenSwitchedOnDoubleClicksAlways) {
    Fixture f;
    ASSERT_FALSE(f.list.GetClickToggles());
    f.Click(0);
    EXPECT_EQ(f.Rows(), (Rows{"Alpha@0", "Beta@0", "cat@0", "Delta@0"}));
    f.DoubleClick(0);
    EXPECT_EQ(f.Rows(), (Rows{"Alpha@0+", "a1@1", "a2@1", "a3@1", "Beta@0", "cat@0", "Delta@0"}));

    f.list.SetClickToggles(TRUE);
    f.Click(0);
    EXPECT_EQ(f.Rows(), (Rows{"Alpha@0", "Beta@0", "cat@0", "Delta@0"}));
    // A double click is a click and then a double click: two toggles.
    f.Click(1);
    f.DoubleClick(1);
    EXPECT_EQ(f.pB->m_nExpanded, 1);
    EXPECT_EQ(f.pB->m_nCollapsed, 1);
    EXPECT_FALSE(f.Container(1)->IsExpanded());
    // A leaf row does nothing.
    f.Click(2);
    EXPECT_EQ(f.Rows(), (Rows{"Alpha@0", "Beta@0", "cat@0", "Delta@0"}));
}

TEST(TreeList, ClickReports) {
    Fixture f;
    f.list.SetClickToggles(TRUE);
    DiagCapture capture;
    f.list.SetSelection(-1);
    f.list.OnLButtonDown(5, 5);
    EXPECT_EQ(capture.Take(), DiagCapture::Line("pListItem", "TREELIST", 542));
    f.list.OnLButtonDblClk(5, 5);
    EXPECT_EQ(capture.Take(), DiagCapture::Line("pListItem", "TREELIST", 525));
    f.view.failRect = true;
    f.Click(0);
    EXPECT_EQ(capture.Take(), DiagCapture::Line("GetItemRect(sel, r)!=LB_ERR", "TREELIST", 548));
    f.DoubleClick(0);
    EXPECT_EQ(capture.Take(), DiagCapture::Line("GetItemRect(sel, r)!=LB_ERR", "TREELIST", 531));
    EXPECT_EQ(f.list.GetCount(), 4); // nothing toggled
}

TEST(TreeList, IconOnlyRowsToggleWhenTheClickHitsTheDrawnIcon) {
    CCountingNodes root("", nullptr);
    CCountingNodes* pState = root.AddBranch("state", TREENODE_CLICK_ICON_ONLY);
    CCountingNodes* pPlain = root.AddBranch("plain");
    treelisttest::CFakeView view;
    CTreeListModel list(32, 32);
    list.SetView(&view);
    list.SetRoot(&root);
    list.Rebuild();
    list.SetClickToggles(TRUE);
    // Rows of 20 pixels; an icon of visible bounds (2, 3)-(14, 15): the
    // icon rectangle starts at the row's left (level 0) and (20 - 12 - 2) / 2
    // = 3 pixels down, the icon is drawn one pixel further in, so its
    // visible part covers x 3..14 and y 7..18 of row 0.
    const UI_RECT bounds{2, 3, 14, 15};
    for (int i = 0; i < 2; ++i) {
        list.GetItem(i)->Measure(&bounds, 10);
    }
    const struct {
        int x, y;
        bool toggles;
    } cases[] = {
        {3, 7, true},    {14, 18, true}, {8, 12, true},  {2, 12, false},
        {15, 12, false}, {8, 6, false},  {8, 19, false}, {100, 10, false},
    };
    int expected = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        view.log.clear();
        list.SetSelection(0);
        list.OnLButtonDown(c.x, c.y);
        expected += c.toggles ? 1 : 0;
        EXPECT_EQ(pState->m_nExpanded + pState->m_nCollapsed, expected);
        // The row is repainted either way.
        ASSERT_FALSE(view.log.empty());
        EXPECT_EQ(view.log[0], "invalidate 0,0,200,20");
        if (static_cast<CTreeContainerItem*>(list.GetItem(0))->IsExpanded()) {
            static_cast<CTreeContainerItem*>(list.GetItem(0))->Toggle();
            ++expected;
        }
    }
    // A row without the flag toggles wherever it is clicked.
    list.SetSelection(1);
    list.OnLButtonDown(190, 30);
    EXPECT_EQ(pPlain->m_nExpanded, 1);
}

TEST(TreeList, FirstLetterSearch) {
    CCountingNodes root("", nullptr);
    for (const char* name :
         {"apple", "Banana", "cherry", "berry", "\xC3\x89t\xC3\xA9", "avocado"}) {
        root.AddLeaf(name);
    }
    root.Add(new CNamelessNode);
    root.AddLeaf("zebra");
    treelisttest::CFakeView view;
    CTreeListModel list;
    list.SetView(&view);
    list.SetRoot(&root);
    list.Rebuild();
    const struct {
        int from;
        char32_t key;
        int to;
    } cases[] = {
        {-1, U'b', 1},                // from the top with nothing selected
        {-1, U'B', 1},                // case does not matter
        {1, U'b', 3},                 // the next one after the selection
        {3, U'b', 3},                 // none further down: no wrapping, the selection stays
        {0, U'a', 5},  {-1, 0xE9, 4}, // é finds É
        {-1, 0xC9, 4},                // and É itself
        {0, U'z', 0},                 // the row without a name ends the search
        {5, U'q', 5},                 // no match at all
        {7, U'a', 7},                 // on the last row nothing changes, even with an earlier match
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " " + std::to_string(static_cast<int>(c.key)));
        list.SetSelection(c.from);
        list.OnChar(c.key);
        EXPECT_EQ(list.GetSelection(), c.to);
        EXPECT_EQ(view.selection, c.to);
    }
}

TEST(TreeList, SelectionFollowsItsRowWhenRowsComeAndGo) {
    Fixture f;
    f.list.SetSelection(1); // Beta
    f.Container(0)->Toggle();
    EXPECT_EQ(f.list.GetSelection(), 4);
    EXPECT_EQ(f.view.selection, 4);
    f.list.SetSelection(2); // a2, inside Alpha
    f.Container(0)->Toggle();
    EXPECT_EQ(f.list.GetSelection(), 0); // the row whose branch closed
    f.list.SetSelection(3);
    f.Container(0)->Toggle();
    f.Container(0)->Toggle();
    EXPECT_EQ(f.list.GetSelection(), 3); // Delta, above and below unchanged
}

TEST(TreeList, RepaintAfterToggling) {
    Fixture f;
    // Opening Beta (no children): the row itself.
    f.view.log.clear();
    f.Container(1)->Toggle();
    EXPECT_EQ(f.view.log, (Rows{"lock", "unlock", "cancel", "invalidate 0,20,200,40 erase"}));
    // Opening Alpha: 4 -> 7 rows, the scroll bar appears: the list box
    // repaints everything by itself.
    f.view.log.clear();
    f.Container(0)->Toggle();
    EXPECT_EQ(f.view.log, (Rows{"lock", "insert 1 3", "unlock"}));
    // Opening a2 (the bar stays): from the row to the bottom of the client area.
    f.view.log.clear();
    f.Container(2)->Toggle();
    EXPECT_EQ(f.view.log,
              (Rows{"lock", "insert 3 1", "unlock", "cancel", "invalidate 0,40,200,100 erase"}));
    f.view.log.clear();
    f.Container(2)->Toggle();
    EXPECT_EQ(f.view.log,
              (Rows{"lock", "remove 3 1", "unlock", "cancel", "invalidate 0,40,200,100 erase"}));
}

TEST(TreeList, RowLayout) {
    CCountingNodes root("", nullptr);
    CCountingNodes* pA = root.AddBranch("A");
    pA->AddBranch("B")->AddLeaf("C");
    CTreeListModel list(32, 32);
    list.SetRoot(&root);
    list.Rebuild();
    static_cast<CTreeContainerItem*>(list.GetItem(0))->Toggle();
    static_cast<CTreeContainerItem*>(list.GetItem(1))->Toggle();
    CTreeListItem* pRow = list.GetItem(2); // C, level 2
    ASSERT_EQ(pRow->m_nLevel, 2);

    // Without an icon: half the icon height and one.
    EXPECT_EQ(pRow->Measure(nullptr, 13), 17);
    // With one: the larger of its visible bottom and the text height, and two.
    const UI_RECT bounds{1, 2, 15, 14};
    EXPECT_EQ(pRow->Measure(&bounds, 13), 16);
    EXPECT_EQ(pRow->Measure(&bounds, 20), 22);

    const UI_RECT row{10, 100, 210, 130};
    const UI_RECT icon = pRow->GetIconRect(row);
    // Indent 32; 1 + bounds' right wide; moved down by (30 - 12 - 2) / 2 = 8.
    EXPECT_EQ(icon, (UI_RECT{42, 108, 58, 130}));
    EXPECT_EQ(pRow->GetTextRect(row), (UI_RECT{59, 100, 210, 130}));
    EXPECT_EQ(pRow->GetSelectionRect(row, 40), (UI_RECT{40, 100, 101, 130}));
    EXPECT_EQ(pRow->GetFocusRect(row, 40), (UI_RECT{40, 100, 102, 130}));
    int x = 0;
    int y = 0;
    CTreeListItem::GetIconOrigin(icon, x, y);
    EXPECT_EQ(x, 43);
    EXPECT_EQ(y, 109);
    // An icon as tall as the row is not moved down.
    const UI_RECT tall{0, 0, 16, 29};
    pRow->Measure(&tall, 10);
    EXPECT_EQ(pRow->GetIconRect(row).top, 100);
}

TEST(TreeList, ConnectorLines) {
    // A (B (C), D), E, with lines on and 32-pixel icons (I = 16).
    CCountingNodes root("", nullptr);
    CCountingNodes* pA = root.AddBranch("A");
    pA->AddBranch("B")->AddLeaf("C");
    pA->AddLeaf("D");
    root.AddLeaf("E");
    CTreeListModel list(32, 32);
    list.SetRoot(&root);
    list.Rebuild();
    static_cast<CTreeContainerItem*>(list.GetItem(0))->Toggle();
    static_cast<CTreeContainerItem*>(list.GetItem(1))->Toggle();
    // Rows: A@0, B@1, C@2, D@1, E@0.
    ASSERT_EQ(list.GetCount(), 5);
    const UI_RECT row{0, 0, 200, 20};
    auto iconOf = [&](int i) {
        UI_RECT r = row;
        r.left = list.GetItem(i)->m_nIndent;
        return r;
    };
    using Lines = std::vector<TREELIST_LINE>;
    // A: level 0, no lines.
    EXPECT_EQ(list.GetItem(0)->GetConnectorLines(row, iconOf(0)), Lines{});
    // B: its own connector at x 8 goes on down (D follows at level 1).
    EXPECT_EQ(list.GetItem(1)->GetConnectorLines(row, iconOf(1)),
              (Lines{{8, 0, 8, 20}, {8, 10, 14, 10}}));
    // C: its own at x 24 (8 left of its icon at 32) ends in the middle (no
    // later sibling); A's column at x 8 goes on for D.
    EXPECT_EQ(list.GetItem(2)->GetConnectorLines(row, iconOf(2)),
              (Lines{{24, 0, 24, 10}, {24, 10, 30, 10}, {8, 0, 8, 20}}));
    // D: a leaf whose next row (E) is shallower: it ends in the middle.
    EXPECT_EQ(list.GetItem(3)->GetConnectorLines(row, iconOf(3)),
              (Lines{{8, 0, 8, 10}, {8, 10, 14, 10}}));
    list.SetShowLines(FALSE);
    EXPECT_EQ(list.GetItem(2)->GetConnectorLines(row, iconOf(2)), Lines{});
}

TEST(TreeList, RowReports) {
    DiagCapture capture;
    CTreeListModel list;
    CTreeLeafItem leaf(&list, 0, nullptr);
    EXPECT_EQ(capture.Take(), DiagCapture::Line("pNode", "TREELIST", 39));
    EXPECT_STREQ(leaf.GetText(), "");
    EXPECT_EQ(leaf.GetIconID(), 0u);

    CTreeNode plain("plain", nullptr);
    CTreeContainerItem notContainer(&list, 0, &plain);
    EXPECT_EQ(capture.Take(), DiagCapture::Line("pContainer->IsContainer()", "TREELIST", 250));
    notContainer.OnClick(0, 0, UI_RECT{});
    EXPECT_EQ(capture.Take(), DiagCapture::Line("m_pNode->IsContainer()", "TREELIST", 295));

    CTreeNodes noImage("n", nullptr);
    CTreeContainerItem row(&list, 0, &noImage);
    EXPECT_EQ(row.GetIconID(), 0u);
    EXPECT_EQ(capture.Take(), DiagCapture::Line("0", "TREELIST", 264));

    CCountingNodes imaged("i", nullptr);
    CTreeContainerItem imagedRow(&list, 0, &imaged);
    EXPECT_EQ(imagedRow.GetIconID(), 7u); // collapsed
    imagedRow.m_bCollapsed = FALSE;
    EXPECT_EQ(imagedRow.GetIconID(), 8u);

    EXPECT_EQ(list.AddListItem(nullptr, 0), -1);
    EXPECT_EQ(capture.Take(), DiagCapture::Line("pListItem", "TREELIST", 446));
}

// A container whose GetAt says yes but gives no child.
class CHollowNodes : public CTreeNodes {
public:
    int GetCount() const override { return 2; }
    BOOL GetAt(int, ITreeNode*& rpNode) const override {
        rpNode = nullptr;
        return TRUE;
    }
};

TEST(TreeList, AChildAnsweredButNullIsReportedAndSkipped) {
    DiagCapture capture;
    CHollowNodes root;
    CTreeListModel list;
    list.SetRoot(&root);
    list.Rebuild();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(capture.Take(), DiagCapture::Line("pNode", "TREELIST", 505) +
                                  DiagCapture::Line("pNode", "TREELIST", 505));
}
