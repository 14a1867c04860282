// The dialog base of the main window: a dialog that always has a companion,
// the logo dialog, which sits diagonally against it, is shown with it and
// follows it when it moves.
#pragma once

#include "lib/fw/win/Dialog.h"

class CLogoDlg;

class CFriendBase : public CDialog {
    DECLARE_DYNAMIC(CFriendBase)
public:
    // The dialog has no parent window whatever is passed: the program's main
    // window (the splash) becomes its owner when it runs.
    CFriendBase(UINT nIDTemplate, CWnd* pParent);

    // The framework's initialisation, then the companion, created modeless
    // with this dialog's owner as its parent; it places the pair.
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange*) override {}

    CLogoDlg* m_pFriendDlg = nullptr; // deletes itself with its window

protected:
    DECLARE_MESSAGE_MAP()
    void OnShowWindow(BOOL bShow, UINT nStatus);
    void OnMove(int x, int y);
    void OnDestroy();
};
