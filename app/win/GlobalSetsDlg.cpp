#include "app/win/GlobalSetsDlg.h"

#include "app/resource.h"
#include "app/win/VantroDlg.h"
#include "lib/zkl/ZKLDBG.h"

IMPLEMENT_DYNAMIC(CGlobalSetsDlg, CDialog)

BEGIN_MESSAGE_MAP(CGlobalSetsDlg, CDialog)
ON_WM_NCHITTEST()
ON_WM_MEASUREITEM()
ON_WM_CTLCOLOR()
ON_LBN_DBLCLK(IDC_SETS_LIST, OnDblClkList)
END_MESSAGE_MAP()

CGlobalSetsDlg::CGlobalSetsDlg(CGlobalSetsDlgModel& model, CWnd* pParent)
    : CDialog(IDD_GLOBAL_SETS, pParent), m_Model(model), m_List(model.List()) {
    BindControl(IDC_SETS_LIST, &m_List);
    // No switching from here: base sets are not switched to.
    m_Model.List().Attach(&m_List, &m_List, nullptr, &m_Model);
}

BOOL CGlobalSetsDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_List.SyncRows();
    m_SetMenuButton.Configure(IDR_SET_MENU, IDR_ACCELERATORS, &m_List, 0);
    ZKL_VERIFY(m_SetMenuButton.SubclassDlgItem(IDB_SET_MENU_BUTTON, this));
    return TRUE;
}

void CGlobalSetsDlg::OnOK() {
    if (!UpdateData(TRUE)) {
        return;
    }
    m_Model.OnOK();
    EndDialog(IDOK);
}

BOOL CGlobalSetsDlg::PreTranslateMessage(MSG* pMsg) {
    if (m_SetMenuButton.m_hWnd != nullptr && m_SetMenuButton.PreTranslateMessage(pMsg)) {
        return TRUE;
    }
    return CDialog::PreTranslateMessage(pMsg);
}

BOOL CGlobalSetsDlg::OnCmdMsg(UINT nID, int nCode, CCmdUI* pCmdUI) {
    if (nCode == CN_COMMAND && nID == IDB_SET_MENU_BUTTON && m_SetMenuButton.IsReleasing()) {
        return TRUE;
    }
    if (nCode == CN_COMMAND && (nID == IDOK || nID == IDCANCEL)) {
        return CDialog::OnCmdMsg(nID, nCode, pCmdUI);
    }
    const BOOL handled = nCode == CN_UPDATE_COMMAND_UI
                             ? pCmdUI != nullptr && m_Model.OnUpdateCommand(nID, pCmdUI)
                             : m_Model.OnCommand(nID);
    return handled || CDialog::OnCmdMsg(nID, nCode, pCmdUI);
}

LRESULT CGlobalSetsDlg::OnNcHitTest(CPoint) {
    return HTCAPTION;
}

void CGlobalSetsDlg::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMIS) {
    if (nIDCtl == IDC_SETS_LIST) {
        m_List.MeasureCell(lpMIS);
        return;
    }
    CWnd::OnMeasureItem(nIDCtl, lpMIS);
}

HBRUSH CGlobalSetsDlg::OnCtlColor(HDC hDC, CWnd* pWnd, UINT nCtlColor) {
    return VANTRO_CtlColor(this, hDC, pWnd, nCtlColor);
}

void CGlobalSetsDlg::OnDblClkList() {
    m_Model.OnDoubleClick();
}
