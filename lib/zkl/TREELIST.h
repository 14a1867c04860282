// The tree list without its window: the rows of a tree of nodes (ITREE.h)
// as a list box shows them, one row per visible node, indented by depth,
// rows made only for open branches; what a click, a double click and a
// typed character do; where each part of a row lies and which connector
// lines it has; and what must be repainted after a branch opens or closes.
//
// The window class keeps a CTreeListModel and a list box whose rows mirror
// its rows (the item data of row i is GetItem(i)); it passes the messages on
// (OnLButtonDown after the list box has selected the row under the pointer,
// OnLButtonDblClk, OnChar), and turns the geometry into pixels. The model
// reaches the window only through ITreeListView.
//
// Coordinates are the list's client coordinates, rectangles half-open (right
// and bottom outside) as the platform has them.
//
// Classes:
//   CTreeListModel        the rows of a tree and what clicks and keys do
//   ITreeListView         what the model asks of the list box that shows it
//   CTreeListItem         one row: a node at a depth, and its two kinds:
//     CTreeLeafItem         a node without children
//     CTreeContainerItem    a branch that opens and closes
#pragma once

#include "lib/base/GEOMETRY.h"
#include "lib/os/Types.h"

#include <memory>
#include <string_view>
#include <vector>

class ITreeNode;
class ITreeNodeContainer;
class CTreeListModel;

// One straight connector line, from (x1, y1) to (x2, y2).
struct TREELIST_LINE {
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
    bool operator==(const TREELIST_LINE&) const = default;
};

// The connector lines' colour (RGB 128, 128, 128; a solid pen of width 1).
constexpr DWORD TREELIST_LINE_COLOR = 0x808080;

// What the model asks of the list box that shows it. Every call is made on
// the window's thread, inside the message that caused it.
class ITreeListView {
public:
    virtual ~ITreeListView() = default;
    // count rows were put in at index first (their items: GetItem), or
    // taken out there (their items are already destroyed: forget them).
    virtual void RowsInserted(int first, int count) = 0;
    virtual void RowsRemoved(int first, int count) = 0;
    // The model moved the selection (-1: none), without telling the parent.
    virtual void SelectionChanged(int index) = 0;
    // The rectangle of a row in client coordinates; FALSE when the list
    // cannot give it.
    virtual BOOL GetItemRect(int index, UI_RECT& rRect) const = 0;
    virtual UI_RECT GetClientRect() const = 0;
    // Whether the vertical scroll bar is shown now.
    virtual BOOL HasVerticalScrollBar() const = 0;
    // Drawing off while many rows change, and on again (which repaints the
    // whole list, unless CancelRepaint follows).
    virtual void LockRedraw() = 0;
    virtual void UnlockRedraw() = 0;
    // Forgets the repaint of the whole client area that is pending.
    virtual void CancelRepaint() = 0;
    virtual void Invalidate(const UI_RECT& rect, BOOL bErase) = 0;
};

// One row: a node at a depth. The list owns its rows; a row never owns its
// node.
class CTreeListItem {
public:
    CTreeListItem(CTreeListModel* pList, int nLevel, ITreeNode* pNode);
    virtual ~CTreeListItem() = default;
    CTreeListItem(const CTreeListItem&) = delete;
    CTreeListItem& operator=(const CTreeListItem&) = delete;

    // A click at (x, y) in the row rectangle. Nothing for a plain row.
    virtual void OnClick(int x, int y, const UI_RECT& rRow) {
        (void)x;
        (void)y;
        (void)rRow;
    }
    virtual BOOL IsContainerItem() const { return FALSE; }
    // The icon resource number the row shows; 0: none. A plain row has none.
    virtual UINT GetIconID() const { return 0; }

    ITreeNode* GetNode() const { return m_pNode; }
    CTreeListModel* GetList() const { return m_pList; }
    // The node's name, empty when it has none.
    const char* GetText() const;

    // The row's height for an icon of those visible bounds (in the icon's
    // own coordinates; null when the row has no icon) and that height of "M"
    // in the row's font; remembers both for the layout below.
    int Measure(const UI_RECT* pIconBounds, int nTextHeight);

    // Layout in the row rectangle R (GetIconRect first: the others use the
    // positions it finds). nTextWidth is the width of GetText in the row's font.
    UI_RECT GetIconRect(const UI_RECT& rRow);
    UI_RECT GetTextRect(const UI_RECT& rRow);
    UI_RECT GetSelectionRect(const UI_RECT& rRow, int nTextWidth) const;
    UI_RECT GetFocusRect(const UI_RECT& rRow, int nTextWidth) const;
    // Where the icon is drawn (its top left corner), for an icon rectangle.
    static void GetIconOrigin(const UI_RECT& rIcon, int& x, int& y);
    // The connector lines of the row in its rectangle, for that icon
    // rectangle: none when the list shows no lines or the row is at level 0.
    std::vector<TREELIST_LINE> GetConnectorLines(const UI_RECT& rRow, const UI_RECT& rIcon) const;
    // Whether a point of the row falls on the visible part of its drawn icon.
    BOOL HitsIcon(int x, int y, const UI_RECT& rRow) const;
    // Whether a later row at level k follows before one of a lower level.
    BOOL HasLaterSibling(int k) const;

    int m_nIndex = -1; // the row's index, -1 while it is in no list
    int m_nHeight = 0; // found by Measure
    int m_nLevel;      // 0 for the root's children
    int m_nIndent;     // m_nLevel * the indentation step
    ITreeNode* m_pNode;
    UI_RECT m_rIconBounds; // visible bounds of the icon, in its own coordinates
    int m_nIconRight = 0;
    int m_nIconLeft = 0;
    int m_nTextLeft = 0;
    int m_nTextHeight = 0;
    BOOL m_bHasIcon = FALSE; // Measure was given icon bounds

protected:
    CTreeListModel* m_pList;

private:
    UI_RECT IconRectIn(const UI_RECT& rRow) const;
};

class CTreeLeafItem : public CTreeListItem {
public:
    CTreeLeafItem(CTreeListModel* pList, int nLevel, ITreeNode* pNode)
        : CTreeListItem(pList, nLevel, pNode) {}
    UINT GetIconID() const override;
};

class CTreeContainerItem : public CTreeListItem {
public:
    // A node that is no container gives the assertion report
    // "pContainer->IsContainer()"; the row is made all the same.
    CTreeContainerItem(CTreeListModel* pList, int nLevel, ITreeNode* pNode);

    // Repaints the row; then toggles it, unless the node asks for clicks on
    // the icon only and the point misses the icon.
    void OnClick(int x, int y, const UI_RECT& rRow) override;
    BOOL IsContainerItem() const override { return TRUE; }
    UINT GetIconID() const override;

    void Toggle();
    // Opens: the node's OnExpand, then its children as rows below this one.
    void Expand();
    // Closes: every row below that is deeper goes, then the node's OnCollapse.
    void Collapse();
    BOOL IsExpanded() const { return m_bCollapsed ? FALSE : TRUE; }

    BOOL m_bCollapsed = TRUE;

private:
    ITreeNodeContainer* Container() const;
    // Runs change (the rows below this one made or removed) with the view's
    // redraw locked, then repaints what the open or close moved.
    template <class Change> void ChangeRows(Change change);
};

class CTreeListModel {
public:
    // nIconWidth is the system's icon width (SM_CXICON): the indentation
    // step is half of it; nIconHeight (SM_CYICON) sets the height of a row
    // without an icon.
    explicit CTreeListModel(int nIconWidth = 32, int nIconHeight = 32);
    virtual ~CTreeListModel();
    CTreeListModel(const CTreeListModel&) = delete;
    CTreeListModel& operator=(const CTreeListModel&) = delete;

    void SetView(ITreeListView* pView) { m_pView = pView; }
    ITreeListView* GetView() const { return m_pView; }

    // The root (not owned, not shown itself). A null root gives the
    // assertion report "pTree" and is kept all the same.
    BOOL SetRoot(ITreeNodeContainer* pTree);
    ITreeNodeContainer* GetRoot() const { return m_pTree; }
    // Every row goes; the root's children come in at level 0, collapsed.
    virtual BOOL Rebuild();
    // The container's OnExpand, then a row for each of its children from
    // position nFirst on, at that level. The number of children.
    int InsertChildren(CTreeListItem* pParent, ITreeNodeContainer* pContainer, int nLevel,
                       int nFirst);
    // One row for a node (a container row for a container); its index, or -1.
    virtual int InsertNode(CTreeListItem* pParent, ITreeNode* pNode, int nLevel, int nPosition);
    virtual CTreeListItem* CreateLeafItem(CTreeListItem* pParent, ITreeNode* pNode, int nLevel);
    virtual CTreeListItem* CreateContainerItem(CTreeListItem* pParent, ITreeNode* pNode,
                                               int nLevel);
    // Puts a row in at a position (appended when the list is empty, or the
    // position is past the end); the list owns it. Its index, or -1 (with
    // the assertion report "pListItem") for a null row.
    int AddListItem(CTreeListItem* pItem, int nPosition);
    // Takes out the rows [first, first + count) and destroys them.
    void RemoveRows(int first, int count);

    int GetCount() const { return static_cast<int>(m_Rows.size()); }
    CTreeListItem* GetItem(int index) const;
    int GetSelection() const { return m_nSelection; }
    CTreeListItem* GetSelectedItem() const { return GetItem(m_nSelection); }
    // The list box selected a row (the user's click or keys): -1 for none.
    void SetSelection(int index);

    void SetClickToggles(BOOL bOn) { m_bClickToggles = bOn; }
    void SetShowLines(BOOL bOn) { m_bLines = bOn; }
    BOOL GetClickToggles() const { return m_bClickToggles; }
    BOOL GetShowLines() const { return m_bLines; }
    int GetIndentStep() const { return m_nIndentStep; }
    int GetIconHeight() const { return m_nIconHeight; }

    // The messages, after the list box's own handling (the button down has
    // selected the row under the pointer). A button down toggles the
    // selected row only when clicks toggle; a double click always does.
    void OnLButtonDown(int x, int y);
    void OnLButtonDblClk(int x, int y);
    // First-letter search: the next row after the selection (from the top
    // with none) whose name begins with the character, ignoring case;
    // stops at a row without a name; does not wrap.
    void OnChar(char32_t c);

    // The index of the row after nIndex whose level is at most nLevel, or
    // the row count.
    int EndOfBranch(int nIndex) const;

private:
    friend class CTreeContainerItem;
    void ClickSelected(int x, int y, int nLineNoItem, int nLineNoRect);
    void Renumber(int from);
    // Inserts the rows at a position and tells the view; the list owns them.
    void InsertRows(int nPosition, std::vector<std::unique_ptr<CTreeListItem>>& rows);
    // After a row's branch opened or closed.
    void RepaintAfterToggle(int nIndex, BOOL bHadScrollBar, int nCountBefore);

    ITreeNodeContainer* m_pTree = nullptr;
    BOOL m_bClickToggles = FALSE;
    BOOL m_bLines = TRUE;
    int m_nIndentStep;
    int m_nIconHeight;
    ITreeListView* m_pView = nullptr;
    std::vector<std::unique_ptr<CTreeListItem>> m_Rows;
    int m_nSelection = -1;
};

// The first character of a text in lower case (a code point; 0 for an
// empty text), and a character in lower case, as the first-letter search
// compares them: ASCII and the Latin-1 letters.
char32_t TREELIST_FirstCharLower(std::string_view text);
char32_t TREELIST_ToLower(char32_t c);
