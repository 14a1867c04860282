// The set properties dialog: its fields, its tree, OK with the length
// checks, and the "&Icon..." button.
#include "app/win/PlugInSetPropertiesDlg.h"

#include "app/HostApp.h"
#include "app/PlugInSet.h"
#include "app/VantroDoc.h"
#include "app/resource.h"
#include "lib/base/PATHNAME.h"
#include "lib/base/STRINGLIST.h"
#include "lib/fw/MessageBox.h"
#include "lib/fw/win/FileDialog.h"
#include "lib/fw/win/Services.h"

IMPLEMENT_DYNAMIC(CPlugInSetPropertiesDlg, CDialog)

BEGIN_MESSAGE_MAP(CPlugInSetPropertiesDlg, CDialog)
ON_WM_NCHITTEST()
END_MESSAGE_MAP()

BEGIN_COMMAND_MAP(CPlugInSetPropertiesDlg, CDialog)
ON_COMMAND(IDC_ICON_BROWSE, OnIconButton)
END_COMMAND_MAP()

CPlugInSetPropertiesDlg::CPlugInSetPropertiesDlg(CPlugInSet* pSet, CWnd* pParent, BOOL bBaseSet,
                                                 CVantroDoc* pDoc)
    : CDialog(IDD_SET_PROPERTIES, pParent), m_Core(pSet), m_Tree(m_Core.Tree()), m_pDoc(pDoc),
      m_bBaseSet(bBaseSet) {
    BindControl(IDC_PLUGIN_TREE, &m_Tree);
}

void CPlugInSetPropertiesDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_SET_NAME, m_Core.m_Name);
    DDV_MaxChars(pDX, m_Core.m_Name, SET_NAME_MAX_CHARS);
    DDX_Text(pDX, IDC_SET_ICON, m_Core.m_IconPath);
    DDV_MaxChars(pDX, m_Core.m_IconPath, SET_ICON_PATH_MAX_CHARS);
}

BOOL CPlugInSetPropertiesDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CVantroDoc* pDoc = m_pDoc != nullptr ? m_pDoc : CVantroDoc::Current;
    if (pDoc != nullptr) {
        m_Core.InitTree(pDoc, m_bBaseSet);
    }
    if (m_Tree.GetCount() != m_Core.Tree().GetCount()) {
        m_Tree.Refill();
    }
    return TRUE;
}

void CPlugInSetPropertiesDlg::OnOK() {
    // The length checks show the standard message and keep the dialog open;
    // the set changes only when the dialog closes with OK.
    if (!UpdateData(TRUE)) {
        return;
    }
    if (!m_Core.OnOK()) {
        const UINT nField = m_Core.FindTooLong();
        AfxMessageBox(AfxMaxCharsMessage(nField == IDC_SET_NAME ? SET_NAME_MAX_CHARS
                                                                : SET_ICON_PATH_MAX_CHARS),
                      MB_OK | MB_ICONEXCLAMATION);
        if (CWnd* pField = GetDlgItem((int)nField)) {
            GotoDlgCtrl(pField);
        }
        return;
    }
    if (CPlugInSet* pSet = m_Core.GetSet()) {
        STRINGLIST_Dump(pSet->m_pPlugIns, m_Core.m_Name.c_str());
    }
    EndDialog(IDOK);
}

LRESULT CPlugInSetPropertiesDlg::OnNcHitTest(CPoint) {
    // No caption bar: the whole dialog drags.
    return HTCAPTION;
}

void CPlugInSetPropertiesDlg::OnIconButton() {
    CWnd* pEdit = GetDlgItem(IDC_SET_ICON);
    const std::string text = pEdit != nullptr ? pEdit->GetWindowText() : std::string();
    const char* appRoot = CHostApp::Current != nullptr ? CHostApp::Current->AppRoot : "";
    char saved[OS_MAX_PATH + 1] = {};
    const BOOL bSaved = PATHNAME_GetCurrentFolder(saved);
    if (*appRoot != '\0') {
        PATHNAME_SetCurrentFolder(appRoot);
    }
    const std::string initial = PROPERTIES_IconDialogFileName(text);
    CFileDialog dlg(TRUE, nullptr, initial.c_str(),
                    OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_SHAREAWARE, PROPERTIES_ICON_FILTER,
                    this);
    const std::wstring initialDir = AfxWide(appRoot);
    if (*appRoot != '\0') {
        dlg.m_ofn.lpstrInitialDir = initialDir.c_str();
    }
    if (dlg.DoModal() == IDOK && pEdit != nullptr) {
        pEdit->SetWindowText(PROPERTIES_IconTextForFile(dlg.GetPathName(), appRoot));
    }
    if (bSaved) {
        PATHNAME_SetCurrentFolder(saved);
    }
}
