#include "app/win/FriendBase.h"

#include "app/win/BubbleWnd.h"

IMPLEMENT_DYNAMIC(CFriendBase, CDialog)

BEGIN_MESSAGE_MAP(CFriendBase, CDialog)
ON_WM_SHOWWINDOW()
ON_WM_MOVE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CFriendBase::CFriendBase(UINT nIDTemplate, CWnd*) : CDialog(nIDTemplate, nullptr) {}

BOOL CFriendBase::OnInitDialog() {
    CDialog::OnInitDialog();
    m_pFriendDlg = new CLogoDlg(this);
    m_pFriendDlg->Create(GetParent());
    return TRUE;
}

void CFriendBase::OnShowWindow(BOOL bShow, UINT) {
    Default();
    if (bShow && m_pFriendDlg != nullptr && m_pFriendDlg->m_hWnd != nullptr) {
        m_pFriendDlg->ShowWithFriend();
    }
}

void CFriendBase::OnMove(int, int) {
    Default();
    if (m_pFriendDlg != nullptr && m_pFriendDlg->m_hWnd != nullptr) {
        m_pFriendDlg->Follow();
    }
}

void CFriendBase::OnDestroy() {
    if (m_pFriendDlg != nullptr) {
        CLogoDlg* pLogo = m_pFriendDlg;
        m_pFriendDlg = nullptr;
        if (pLogo->m_hWnd != nullptr) {
            pLogo->DestroyWindow(); // the object goes with its window
        } else {
            delete pLogo;
        }
    }
    Default();
}
