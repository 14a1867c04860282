#include "app/win/EditMenuListBox.h"

#include "app/resource.h"
#include "lib/fw/win/Dialog.h"
#include "lib/fw/win/Menu.h"
#include "lib/fw/win/Services.h"
#include "lib/zkl/ZKLDBG.h"

BEGIN_MESSAGE_MAP(CEditMenuListBox, CDrawListBox)
ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

BEGIN_COMMAND_MAP(CEditMenuListBox, CDrawListBox)
ON_COMMAND(ID_EDIT_CUT, OnCut)
ON_UPDATE_COMMAND_UI(ID_EDIT_CUT, OnUpdateNeedsSelection)
ON_COMMAND(ID_EDIT_COPY, OnCopy)
ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, OnUpdateNeedsSelection)
ON_COMMAND(ID_EDIT_PASTE, OnPaste)
ON_UPDATE_COMMAND_UI(ID_EDIT_PASTE, OnUpdatePaste)
ON_COMMAND(ID_EDIT_CLEAR, OnClear)
ON_UPDATE_COMMAND_UI(ID_EDIT_CLEAR, OnUpdateNeedsSelection)
ON_COMMAND(ID_EDIT_SELECT_ALL, OnSelectAllCommand)
ON_UPDATE_COMMAND_UI(ID_EDIT_SELECT_ALL, OnUpdateSelectAll)
ON_COMMAND(ID_EDIT_SELECT_NONE, OnSelectNoneCommand)
ON_UPDATE_COMMAND_UI(ID_EDIT_SELECT_NONE, OnUpdateNeedsSelection)
ON_COMMAND(ID_EDIT_PROPERTIES, OnProperties)
ON_UPDATE_COMMAND_UI(ID_EDIT_PROPERTIES, OnUpdateNeedsSelection)
END_COMMAND_MAP()

BOOL CEditMenuListBox::IsMultipleSelection() const {
    return (GetStyle() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
}

void CEditMenuListBox::SelectNone() {
    if (IsMultipleSelection()) {
        SetSel(-1, FALSE);
    } else {
        SetCurSel(-1);
    }
}

void CEditMenuListBox::SelectAll() {
    SetSel(-1, TRUE);
}

BOOL CEditMenuListBox::HasSelection() {
    return IsMultipleSelection() ? GetSelCount() > 0 : GetCurSel() >= 0;
}

HACCEL CEditMenuListBox::GetAccelTable() {
    return nullptr;
}

void CEditMenuListBox::OnCut() {
    OnEditCopy();
    OnEditClear();
}

void CEditMenuListBox::OnUpdateNeedsSelection(CCmdUI* pCmdUI) {
    pCmdUI->Enable(HasSelection());
}

void CEditMenuListBox::OnUpdatePaste(CCmdUI* pCmdUI) {
    const UINT nFormat = GetClipboardFormat();
    pCmdUI->Enable(nFormat != 0 && AfxIsClipboardFormatAvailable(nFormat));
}

void CEditMenuListBox::OnUpdateSelectAll(CCmdUI* pCmdUI) {
    pCmdUI->Enable(GetCount() > 0 && IsMultipleSelection());
}

void CEditMenuListBox::OnRButtonDown(UINT nFlags, CPoint point) {
    ShowContextMenu(nFlags, point);
}

void CEditMenuListBox::ShowContextMenu(UINT nFlags, CPoint point) {
    // The row under the pointer becomes the selection, as with a left click.
    SendMessage(WM_LBUTTONDOWN, nFlags, MAKELPARAM(point.x, point.y));
    SendMessage(WM_LBUTTONUP, nFlags, MAKELPARAM(point.x, point.y));
    CMenu menu;
    if (!menu.LoadMenu(GetContextMenuId())) {
        return;
    }
    HMENU hPopup = menu.GetSubMenuHandle(0);
    if (!ZKL_VERIFY(hPopup != nullptr)) {
        return;
    }
    CPoint screen = point;
    ClientToScreen(&screen);
    if (!CMenu::FromHandle(hPopup)->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x,
                                                   screen.y, this)) {
        SetSel(-1, FALSE);
    }
}

BOOL CEditMenuListBox::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message < WM_KEYFIRST || pMsg->message > WM_SYSDEADCHAR) {
        return FALSE;
    }
    HACCEL hAccel = GetAccelTable();
    if (!ZKL_VERIFY(hAccel != nullptr)) {
        return FALSE;
    }
    return ::TranslateAcceleratorW(m_hWnd, hAccel, pMsg) != 0;
}

BOOL CEditMenuListBox::OnCmdMsg(UINT nID, int nCode, CCmdUI* pCmdUI) {
    if (CCmdTarget* pTarget = GetCommandTarget()) {
        const BOOL handled = nCode == CN_UPDATE_COMMAND_UI
                                 ? pCmdUI != nullptr && pTarget->OnUpdateCommand(nID, pCmdUI)
                                 : pTarget->OnCommand(nID);
        if (handled) {
            return TRUE;
        }
    }
    return CDrawListBox::OnCmdMsg(nID, nCode, pCmdUI);
}
