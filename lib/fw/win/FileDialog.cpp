#include "lib/fw/win/FileDialog.h"

#include "lib/os/SystemLibrary.h"

#include <dlgs.h>

IMPLEMENT_DYNAMIC(CFileDialog, CDialog)

namespace {
constexpr UINT WM_VHX_FILESCRIPT = WM_APP + 0x3A2;
constexpr UINT_PTR kFileWatchdogTimer = 0x5A18;
// Puts the focus in the file name box once the dialog has set its own.
constexpr UINT WM_VHX_FOCUSNAME = WM_APP + 0x3A3;

CFileDialog::FILE_SCRIPT& Script() {
    static CFileDialog::FILE_SCRIPT script;
    return script;
}
DWORD& Watchdog() {
    static DWORD ms = 0;
    return ms;
}
} // namespace

CFileDialog::CFileDialog(BOOL bOpenFileDialog, const char* lpszDefExt, const char* lpszFileName,
                         DWORD dwFlags, const char* lpszFilter, CWnd* pParentWnd)
    : CDialog(0, pParentWnd), m_bOpenFileDialog(bOpenFileDialog) {
    m_ofn.lStructSize = sizeof(m_ofn);
    m_ofn.Flags = dwFlags | OFN_EXPLORER | OFN_ENABLEHOOK;
    m_ofn.lpfnHook = HookProc;
    m_ofn.lCustData = (LPARAM)this;
    m_ofn.lpstrFile = m_szFileName;
    m_ofn.nMaxFile = MAX_PATH + 1;
    if (lpszFileName != nullptr) {
        SetFileName(lpszFileName);
    }
    if (lpszDefExt != nullptr) {
        m_sDefExt = AfxWide(lpszDefExt);
        m_ofn.lpstrDefExt = m_sDefExt.c_str();
    }
    if (lpszFilter != nullptr) {
        m_sFilter = AfxWide(lpszFilter);
        for (wchar_t& c : m_sFilter) {
            if (c == L'|') {
                c = L'\0';
            }
        }
        m_sFilter.push_back(L'\0');
        m_ofn.lpstrFilter = m_sFilter.c_str();
    }
}

void CFileDialog::SetTemplate(UINT nIDTemplate) {
    m_nIDTemplate = nIDTemplate;
    m_ofn.hInstance = AfxGetResourceHandle();
    m_ofn.lpTemplateName = MAKEINTRESOURCEW(nIDTemplate);
    m_ofn.Flags |= OFN_ENABLETEMPLATE;
}

void CFileDialog::SetFileName(const std::string& name) {
    const std::wstring w = AfxWide(name);
    const size_t n = w.size() < MAX_PATH ? w.size() : MAX_PATH;
    wmemcpy(m_szFileName, w.c_str(), n);
    m_szFileName[n] = 0;
}

CFileDialog::FILE_SCRIPT CFileDialog::SetScript(FILE_SCRIPT script) {
    FILE_SCRIPT old = std::move(Script());
    Script() = std::move(script);
    return old;
}

void CFileDialog::SetWatchdog(DWORD milliseconds) {
    Watchdog() = milliseconds;
}

INT_PTR CFileDialog::DoModal() {
    HWND hOwner = m_pParentWnd != nullptr ? m_pParentWnd->m_hWnd : nullptr;
    if (hOwner == nullptr && AfxGetMainWnd() != nullptr) {
        hOwner = AfxGetMainWnd()->m_hWnd;
    }
    m_ofn.hwndOwner = hOwner;
    m_bInModalLoop = true;
    // The common dialogs' library is loaded when a file dialog is first
    // shown, not with the program.
    const BOOL ok = m_bOpenFileDialog ? OS_GetOpenFileName(&m_ofn) : OS_GetSaveFileName(&m_ofn);
    m_bInModalLoop = false;
    if (m_hWnd != nullptr) {
        Detach();
    }
    return ok ? IDOK : IDCANCEL;
}

BOOL CFileDialog::OnFileNameOK() {
    return FALSE;
}

void CFileDialog::ScriptSetFileName(const std::string& name) {
    HWND hExplorer = GetExplorerWindow();
    const std::wstring w = AfxWide(name);
    // The file name box: a combo box (cmb13) or, in older forms, an edit (edt1).
    ::SendMessageW(hExplorer, CDM_SETCONTROLTEXT, cmb13, (LPARAM)w.c_str());
    ::SendMessageW(hExplorer, CDM_SETCONTROLTEXT, edt1, (LPARAM)w.c_str());
}

void CFileDialog::ScriptPressOK() {
    ::PostMessageW(GetExplorerWindow(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                   (LPARAM)::GetDlgItem(GetExplorerWindow(), IDOK));
}

void CFileDialog::ScriptPressCancel() {
    ::PostMessageW(GetExplorerWindow(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                   (LPARAM)::GetDlgItem(GetExplorerWindow(), IDCANCEL));
}

UINT_PTR CALLBACK CFileDialog::HookProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* pofn = reinterpret_cast<OPENFILENAMEW*>(lParam);
        auto* self = reinterpret_cast<CFileDialog*>(pofn->lCustData);
        self->Attach(hDlg); // the template child: the object's controls live here
        return TRUE;
    }
    auto* self = static_cast<CFileDialog*>(CWnd::FromHandlePermanent(hDlg));
    if (self == nullptr) {
        return FALSE;
    }
    switch (message) {
    case WM_NOTIFY: {
        const auto* pNotify = reinterpret_cast<OFNOTIFYW*>(lParam);
        if (pNotify->hdr.code == CDN_INITDONE) {
            self->UpdateData(FALSE);
            // Letters typed go into the file name, not to the check boxes
            // of the template (whose shortcuts they would press).
            ::PostMessageW(hDlg, WM_VHX_FOCUSNAME, 0, 0);
            if (Script()) {
                ::PostMessageW(hDlg, WM_VHX_FILESCRIPT, 0, 0);
            }
            if (Watchdog() != 0) {
                ::SetTimer(hDlg, kFileWatchdogTimer, Watchdog(), nullptr);
            }
        } else if (pNotify->hdr.code == CDN_FILEOK) {
            // Read the chosen name now: the object's checks may look at it.
            const BOOL bRefuse = self->OnFileNameOK();
            ::SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, bRefuse ? 1 : 0);
            return TRUE;
        }
        return FALSE;
    }
    case WM_VHX_FOCUSNAME: {
        HWND hExplorer = ::GetParent(hDlg);
        HWND hName = ::GetDlgItem(hExplorer, cmb13);
        if (hName == nullptr) {
            hName = ::GetDlgItem(hExplorer, edt1);
        }
        if (hName != nullptr) {
            // As the dialog moves the focus itself: the name is selected.
            ::SendMessageW(hExplorer, WM_NEXTDLGCTL, (WPARAM)hName, TRUE);
        }
        return TRUE;
    }
    case WM_VHX_FILESCRIPT: {
        FILE_SCRIPT script = Script();
        if (script) {
            script(*self);
        }
        return TRUE;
    }
    case WM_TIMER:
        if (wParam == kFileWatchdogTimer) {
            ::KillTimer(hDlg, kFileWatchdogTimer);
            self->ScriptPressCancel();
            return TRUE;
        }
        return FALSE;
    case WM_DESTROY:
        ::KillTimer(hDlg, kFileWatchdogTimer);
        return FALSE;
    default:
        return FALSE;
    }
}
