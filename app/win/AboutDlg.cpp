#include "app/win/AboutDlg.h"

#include "app/resource.h"
#include "lib/base/win/WINDOW.h"

CAboutDlg::CAboutDlg(CWnd* pParent)
    : CDialog(IDD_ABOUTBOX, pParent), m_sVersionText(ABOUT_VERSION_TEXT) {}

void CAboutDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_ABOUT_VERSION, m_sVersionText);
}

BOOL CAboutDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    WINDOW_CenterInParent(m_hWnd);
    return TRUE;
}
