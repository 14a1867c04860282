// The set editor's tree window: the tree list with its context menus.
#include "app/win/PlugInTree.h"

#include "lib/fw/win/Menu.h"
#include "lib/zkl/ZKLDBG.h"

IMPLEMENT_DYNAMIC(CPlugInTree, CTreeList)

namespace {
CPlugInTree::MENU_SCRIPT& MenuScript() {
    static CPlugInTree::MENU_SCRIPT script;
    return script;
}
} // namespace

CPlugInTree::MENU_SCRIPT CPlugInTree::SetMenuScript(MENU_SCRIPT script) {
    MENU_SCRIPT old = std::move(MenuScript());
    MenuScript() = std::move(script);
    return old;
}

CPlugInTree::CPlugInTree(CPlugInTreeModel& model) : CTreeList(model), m_TreeModel(model) {}

BOOL CPlugInTree::OnCmdMsg(UINT nID, int nCode, CCmdUI* pCmdUI) {
    // The menus' commands and update rules are the model's.
    if (nCode == CN_UPDATE_COMMAND_UI) {
        return pCmdUI != nullptr && m_TreeModel.OnUpdateCommand(nID, pCmdUI);
    }
    if (m_TreeModel.OnCommand(nID)) {
        return TRUE;
    }
    return CTreeList::OnCmdMsg(nID, nCode, pCmdUI);
}

void CPlugInTree::PopUpMenu(UINT nMenu, CPoint pt) {
    CMenu menu;
    if (!menu.LoadMenu(nMenu)) {
        ZKL_VERIFY_TEXT(FALSE, "menu.LoadMenu(nMenu)");
        return;
    }
    HMENU hPopup = menu.GetSubMenuHandle(0);
    if (!ZKL_VERIFY_TEXT(hPopup != nullptr, "pPopup != NULL")) {
        return;
    }
    // Every item enabled and checked by the update rules before it opens.
    AfxUpdateMenuItems(hPopup, this);
    if (MenuScript()) {
        const UINT nCmd = MenuScript()(nMenu, hPopup);
        if (nCmd != 0 &&
            (::GetMenuState(hPopup, nCmd, MF_BYCOMMAND) & (MF_DISABLED | MF_GRAYED)) == 0) {
            OnCmdMsg(nCmd, CN_COMMAND, nullptr);
        }
        return;
    }
    ClientToScreen(&pt);
    ::TrackPopupMenu(hPopup, TPM_LEFTALIGN | TPM_RIGHTBUTTON, pt.x, pt.y, 0, m_hWnd, nullptr);
}

void CPlugInTree::AfterLButtonDown(CPoint pt) {
    const UINT nMenu = m_TreeModel.OnLButtonDownMenu(pt.x, pt.y);
    if (nMenu != 0) {
        PopUpMenu(nMenu, pt);
    }
}

void CPlugInTree::OnRButtonDown(CPoint pt) {
    const UINT nMenu = m_TreeModel.OnRButtonDownMenu();
    if (nMenu != 0) {
        PopUpMenu(nMenu, pt);
        return;
    }
    // Nothing useful selected: the row under the pointer is clicked (which
    // selects and toggles it), then a category just closed shows its menu.
    m_bInRightClick = true;
    SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
    SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
    m_bInRightClick = false;
    const UINT nAfter = m_TreeModel.AfterRightClickSelect();
    if (nAfter != 0) {
        PopUpMenu(nAfter, pt);
    }
}

CPoint CPlugInTree::SelectedRowMenuPoint() const {
    const CTreeListItem* pItem = m_TreeModel.GetSelectedItem();
    CRect r;
    if (pItem == nullptr ||
        ::SendMessageW(m_hWnd, LB_GETITEMRECT, (WPARAM)pItem->m_nIndex, (LPARAM)&r) == LB_ERR) {
        return CPoint(0, 0);
    }
    return CPoint(r.left + pItem->m_nIndent + m_TreeModel.GetIndentStep(), r.bottom - 1);
}

LRESULT CPlugInTree::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_RBUTTONDOWN) {
        OnRButtonDown(CPoint(lParam));
        return 0;
    }
    if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) {
        // Right, Left, Shift+F10 and the Menu key are the tree's; the list
        // box moves the selection for the others.
        UINT nMenu = 0;
        const BOOL bShift = ::GetKeyState(VK_SHIFT) < 0 ? TRUE : FALSE;
        if (m_TreeModel.OnKeyDown(static_cast<UINT>(wParam), bShift, nMenu)) {
            if (nMenu != 0) {
                PopUpMenu(nMenu, SelectedRowMenuPoint());
            }
            return 0;
        }
    }
    if (message == WM_CHAR && m_TreeModel.OnTreeChar(static_cast<char32_t>(wParam))) {
        return 0; // Space, '+', '-', '*': no first-letter search
    }
    if (message == WM_CONTEXTMENU && lParam == -1) {
        return 0; // from the keyboard: its keys have shown the menu already
    }
    if (message == WM_COMMAND && lParam == 0) {
        // A command chosen in one of the pop-ups.
        if (OnCmdMsg(LOWORD(wParam), CN_COMMAND, nullptr)) {
            return 0;
        }
    }
    if (message == WM_INITMENUPOPUP) {
        AfxUpdateMenuItems((HMENU)wParam, this);
        return 0;
    }
    return CTreeList::WindowProc(message, wParam, lParam);
}
