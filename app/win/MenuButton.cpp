#include "app/win/MenuButton.h"

#include "lib/fw/win/Menu.h"

BEGIN_MESSAGE_MAP(CMenuButton, CButton)
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

void CMenuButton::Configure(UINT nMenuID, UINT nAccelID, CWnd* pTarget, int nSubMenu) {
    m_nMenuID = nMenuID;
    m_nAccelID = nAccelID;
    m_pTarget = pTarget;
    m_nSubMenu = nSubMenu;
    m_hAccel = nullptr;
}

CWnd* CMenuButton::Target() const {
    return m_pTarget != nullptr ? m_pTarget : GetParent();
}

void CMenuButton::OnLButtonDown(UINT nFlags, CPoint point) {
    Default(); // the button shows as pressed
    PopUp();
    // Released when the menu has closed.
    m_bReleasing = TRUE;
    SendMessage(WM_LBUTTONUP, nFlags, MAKELPARAM(point.x, point.y));
    m_bReleasing = FALSE;
}

void CMenuButton::PopUp() {
    CMenu menu;
    if (!menu.LoadMenu(m_nMenuID)) {
        return;
    }
    HMENU hPopup = menu.GetSubMenuHandle(m_nSubMenu);
    if (hPopup == nullptr) {
        return;
    }
    CRect r;
    GetWindowRect(&r);
    CWnd* pTarget = Target();
    // The pop-up's state comes from the target's update rules; the chosen
    // command goes to the target.
    AfxSpaceMenuKeys(hPopup);
    CMenu* pPopup = CMenu::FromHandle(hPopup);
    pPopup->TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON, r.left, r.bottom,
                           pTarget != nullptr ? pTarget : this);
}

BOOL CMenuButton::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message < WM_KEYFIRST || pMsg->message > WM_SYSDEADCHAR) {
        return CButton::PreTranslateMessage(pMsg);
    }
    if (m_hAccel == nullptr) {
        // Tables of the program's module live as long as it does.
        m_hAccel = ::LoadAcceleratorsW(AfxGetResourceHandle(), MAKEINTRESOURCEW(m_nAccelID));
    }
    return m_hAccel != nullptr && ::TranslateAcceleratorW(m_hWnd, m_hAccel, pMsg) != 0;
}

BOOL CMenuButton::OnCmdMsg(UINT nID, int nCode, CCmdUI* pCmdUI) {
    CWnd* pTarget = Target();
    if (pTarget != nullptr && pTarget != this && pTarget->OnCmdMsg(nID, nCode, pCmdUI)) {
        return TRUE;
    }
    return CButton::OnCmdMsg(nID, nCode, pCmdUI);
}

void CMenuButton::OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu) {
    if (CWnd* pTarget = Target(); pTarget != nullptr && pTarget != this) {
        pTarget->OnInitMenuPopup(pPopupMenu, nIndex, bSysMenu);
        return;
    }
    CButton::OnInitMenuPopup(pPopupMenu, nIndex, bSysMenu);
}
