// The set editor's tree window (control 119 of the set properties dialog):
// the tree list of a CPlugInTreeModel with its two context menus, the
// category menu (131) and the base-set menu (132). The menus' commands and
// update rules are the model's; the window pops the menu up, brings its
// items up to date before it opens, and hands the chosen command on.
#pragma once

#include "app/PlugInTreeModel.h"
#include "lib/zkl/win/TREELISTWND.h"

#include <functional>

class CPlugInTree : public CTreeList {
    DECLARE_DYNAMIC(CPlugInTree)
public:
    explicit CPlugInTree(CPlugInTreeModel& model);

    CPlugInTreeModel& TreeModel() const { return m_TreeModel; }

    // Pops up the first sub-menu of menu nMenu at a client point, tracking
    // the right button; its commands come back to this window.
    void PopUpMenu(UINT nMenu, CPoint pt);

    // For tests: instead of the platform's pop-up, the menu that would show
    // (its number and its handle, items brought up to date) is handed to
    // the script, which answers the command chosen (0: none). Empty: the
    // real pop-up. Returns the previous script.
    using MENU_SCRIPT = std::function<UINT(UINT nMenu, HMENU hPopup)>;
    static MENU_SCRIPT SetMenuScript(MENU_SCRIPT script);

    BOOL OnCmdMsg(UINT nID, int nCode, CCmdUI* pCmdUI) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void AfterLButtonDown(CPoint pt) override;
    void OnRButtonDown(CPoint pt);
    // Where a menu opened from the keyboard shows: at the selected row,
    // below its icon.
    CPoint SelectedRowMenuPoint() const;

    CPlugInTreeModel& m_TreeModel;
    bool m_bInRightClick = false;
};
