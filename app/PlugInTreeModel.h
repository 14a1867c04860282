// The set editor's tree without its window: the tree list of one set's
// document nodes (VantroDocNodes.h), with clicks toggling rows and no
// connector lines; which context menu a click opens; the commands of those
// menus with their update rules; and the one way the edited states reach
// the set (Apply).
//
// The window class (a tree list control in the set properties dialog)
// passes its mouse messages here, pops up the menu that the answer names,
// and routes the menu's commands and update requests to this command target.
#pragma once

#include "app/resource.h"
#include "lib/fw/CmdTarget.h"
#include "lib/zkl/TREELIST.h"

#include <memory>
#include <vector>

class CVantroDoc;
class CPlugInSet;
class CVantroDocNode;
class CPlugInCategory;
class CStateNode;
class ITreeNode;

// The command items of the set editor's menus (131, 132) in their order,
// separators left out (PROGRAM_MenuCommands); empty for another number.
std::vector<UINT> PLUGINTREE_MenuCommands(UINT nMenu);

// The keys the tree takes itself (virtual key codes).
constexpr UINT PLUGINTREE_VK_LEFT = 0x25;
constexpr UINT PLUGINTREE_VK_RIGHT = 0x27;
constexpr UINT PLUGINTREE_VK_F10 = 0x79;
constexpr UINT PLUGINTREE_VK_APPS = 0x5D;

class CPlugInTreeModel : public CCmdTarget, public CTreeListModel {
    DECLARE_DYNAMIC(CPlugInTreeModel)
    DECLARE_COMMAND_MAP()
public:
    explicit CPlugInTreeModel(int nIconWidth = 32, int nIconHeight = 32);
    ~CPlugInTreeModel() override;

    // Clicks toggle, no lines; a new tree for the set becomes the root and
    // the rows are rebuilt; the old tree goes. FALSE (everything as it was)
    // when no tree could be made.
    BOOL SetSet(CVantroDoc* pDoc, CPlugInSet* pSet, BOOL bBaseSet);
    // The edited states into the set (ApplyToSet); TRUE.
    BOOL Apply();
    CVantroDocNode* GetRootNode() const { return m_pRoot.get(); }

    // The node of the selected row, or null.
    ITreeNode* GetCurrentNode() const;
    CPlugInCategory* GetCurrentCategory() const;
    CStateNode* GetCurrentState() const;

    // The left button went down (the list box has selected the row under
    // the pointer): the row is toggled; the answer is the menu to pop up
    // at the point (the base-set menu on a base-set row), or 0.
    UINT OnLButtonDownMenu(int x, int y);
    // The right button went down. With a category or base-set row selected
    // the answer is its menu, wherever the pointer is. Otherwise 0: the
    // window then sends the list box a left button down and up at the
    // point (which its own left-button handling, OnLButtonDownMenu, takes,
    // menu and all), and asks AfterRightClickSelect.
    UINT OnRButtonDownMenu() const;
    // After that click: the category menu when the selected row is a
    // category that is now closed, else 0.
    UINT AfterRightClickSelect() const;

    // The keyboard, as every tree control has it, beside the list box's own
    // Up, Down, Home, End, Page Up and Page Down, and the first-letter
    // search. A key down: Right opens a closed branch (a category or "Base
    // Sets") or goes to its first row, Left closes an open branch or goes to
    // the row's branch; Shift+F10 and the Menu key answer in nMenu the menu
    // a right click would open for the selected row (0: none), to pop up at
    // the row. TRUE when the key was the tree's (the list box then does not
    // see it).
    BOOL OnKeyDown(UINT vkey, BOOL bShift, UINT& nMenu);
    // A typed character: Space does what a click on the selected row does
    // (a plug-in's mark, a base set's state, a branch opened or closed;
    // the base-set menu is Shift+F10's), '+' and '*' open a branch, '-'
    // closes it. TRUE when the character was the tree's (no first-letter
    // search then).
    BOOL OnTreeChar(char32_t c);

    // The commands (each does nothing unless its kind of row is selected).
    void OnEnableAll();
    void OnDisableAll();
    void OnIndividually();
    void OnSelectAll();
    void OnSelectNone();
    void OnStateEnabled();
    void OnStateDisabled();
    void OnStateUnused();
    void OnUpdateCategoryMode(CCmdUI* pCmdUI);
    void OnUpdateCategorySelect(CCmdUI* pCmdUI);
    void OnUpdateState(CCmdUI* pCmdUI);

private:
    // The selected row when it is a branch (categories, "Base Sets").
    CTreeContainerItem* SelectedBranch() const;
    void SetMode(int nMode);
    void SetState(char state);
    // The whole list is repainted, background and all.
    void RedrawAll();

    std::unique_ptr<CVantroDocNode> m_pRoot;
};
