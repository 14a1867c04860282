#include "lib/fw/win/Dialog.h"

#include "lib/fw/MessageBox.h"
#include "lib/os/Text.h"

#include <cstdio>

IMPLEMENT_DYNAMIC(CDialog, CWnd)

namespace {
// Posted to a modal dialog when its loop starts: run the test script.
constexpr UINT WM_VHX_RUNSCRIPT = WM_APP + 0x3A1;
constexpr UINT_PTR kWatchdogTimer = 0x5A17;

CDialog::MODAL_SCRIPT& Script() {
    static CDialog::MODAL_SCRIPT script;
    return script;
}
DWORD& Watchdog() {
    static DWORD ms = 0;
    return ms;
}
CWnd*& MainWnd() {
    static CWnd* p = nullptr;
    return p;
}

int CountChars(const std::string& text) {
    int n = 0;
    for (const char* p = text.c_str(); *p != 0; p = OS_CharNext(p)) {
        ++n;
    }
    return n;
}
// The pictures that the template's static controls loaded: taken from them
// and deleted, before the dialog goes. Windows' own controls delete such a
// picture when they are destroyed, Wine's do not; a control that has given
// its picture away deletes nothing, so it goes exactly once on both, and a
// dialog opened again and again holds no more bitmaps each time.
void ReleaseTemplatePictures(HWND hDlg) {
    for (HWND h = ::GetWindow(hDlg, GW_CHILD); h != nullptr; h = ::GetWindow(h, GW_HWNDNEXT)) {
        wchar_t name[16] = {};
        ::GetClassNameW(h, name, 16);
        if (_wcsicmp(name, L"Static") != 0 ||
            (::GetWindowLongPtrW(h, GWL_STYLE) & SS_TYPEMASK) != SS_BITMAP) {
            continue;
        }
        HGDIOBJ hPicture = (HGDIOBJ)::SendMessageW(h, STM_SETIMAGE, IMAGE_BITMAP, 0);
        if (hPicture != nullptr) {
            ::DeleteObject(hPicture);
        }
    }
}
} // namespace

CWnd* AfxGetMainWnd() {
    return MainWnd();
}

void AfxSetMainWnd(CWnd* pWnd) {
    MainWnd() = pWnd;
}

// ---- Data exchange ---------------------------------------------------------------------

HWND CDataExchange::PrepareCtrl(UINT nIDC) {
    m_idLastControl = nIDC;
    return ::GetDlgItem(m_pDlgWnd->m_hWnd, (int)nIDC);
}

void CDataExchange::Fail() {
    m_bFailed = TRUE;
    if (m_bSaveAndValidate && m_idLastControl != 0) {
        HWND h = ::GetDlgItem(m_pDlgWnd->m_hWnd, (int)m_idLastControl);
        if (h != nullptr) {
            ::SetFocus(h);
            ::SendMessageW(h, EM_SETSEL, 0, -1);
        }
    }
}

namespace {
// The control of one exchange step; nullptr when an earlier step failed or
// the dialog has no such control.
HWND ExchangedControl(CDataExchange* pDX, UINT nIDC) {
    return pDX->m_bFailed ? nullptr : pDX->PrepareCtrl(nIDC);
}
} // namespace

void DDX_Text(CDataExchange* pDX, UINT nIDC, std::string& value) {
    HWND h = ExchangedControl(pDX, nIDC);
    if (h == nullptr) {
        return;
    }
    if (pDX->m_bSaveAndValidate) {
        const int n = ::GetWindowTextLengthW(h);
        std::wstring w((size_t)n + 1, L'\0');
        ::GetWindowTextW(h, w.data(), n + 1);
        value = AfxUtf8(w.c_str());
    } else {
        ::SetWindowTextW(h, AfxWide(value).c_str());
    }
}

void DDX_Check(CDataExchange* pDX, UINT nIDC, int& value) {
    HWND h = ExchangedControl(pDX, nIDC);
    if (h == nullptr) {
        return;
    }
    if (pDX->m_bSaveAndValidate) {
        value = (int)::SendMessageW(h, BM_GETCHECK, 0, 0);
    } else {
        ::SendMessageW(h, BM_SETCHECK, (WPARAM)(value < 0 ? 0 : value), 0);
    }
}

void DDX_Control(CDataExchange* pDX, UINT nIDC, CWnd& rControl) {
    if (rControl.m_hWnd == nullptr) {
        rControl.SubclassDlgItem(nIDC, pDX->m_pDlgWnd);
    }
}

std::string AfxMaxCharsMessage(int nChars) {
    char buffer[80];
    std::snprintf(buffer, sizeof buffer, "Please enter no more than %d characters.", nChars);
    return buffer;
}

void DDV_MaxChars(CDataExchange* pDX, const std::string& value, int nChars) {
    if (pDX->m_bFailed) {
        return;
    }
    if (pDX->m_bSaveAndValidate) {
        if (CountChars(value) > nChars) {
            AfxMessageBox(AfxMaxCharsMessage(nChars), MB_ICONEXCLAMATION);
            pDX->Fail();
        }
    } else if (pDX->m_idLastControl != 0) {
        HWND h = ::GetDlgItem(pDX->m_pDlgWnd->m_hWnd, (int)pDX->m_idLastControl);
        if (h != nullptr) {
            ::SendMessageW(h, EM_LIMITTEXT, (WPARAM)nChars, 0);
        }
    }
}

// ---- CDialog ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_MESSAGE(WM_INITDIALOG, OnInitDialogMessage)
ON_MESSAGE(WM_VHX_RUNSCRIPT, OnRunScript)
END_MESSAGE_MAP()

BEGIN_COMMAND_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, OnOKCommand)
ON_COMMAND(IDCANCEL, OnCancelCommand)
END_COMMAND_MAP()

INT_PTR CALLBACK AfxDlgProc(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

CDialog::CDialog() = default;

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

CDialog::~CDialog() {
    if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) {
        // The window would outlive its object: no message reaches the object
        // any more, and the window goes.
        HWND h = m_hWnd;
        UnsubclassWindow();
        ::DestroyWindow(h);
    }
}

CDialog::MODAL_SCRIPT CDialog::SetModalScript(MODAL_SCRIPT script) {
    MODAL_SCRIPT old = std::move(Script());
    Script() = std::move(script);
    return old;
}

void CDialog::SetModalWatchdog(DWORD milliseconds) {
    Watchdog() = milliseconds;
}

void CDialog::BindControl(UINT nID, CWnd* pControl) {
    m_BoundControls.emplace_back(nID, pControl);
}

CWnd* CDialog::GetBoundControl(UINT nID) {
    for (const auto& [id, p] : m_BoundControls) {
        if (id == nID) {
            return p;
        }
    }
    return nullptr;
}

void CDialog::AttachBoundControls() {
    for (const auto& [id, p] : m_BoundControls) {
        if (p->m_hWnd == nullptr) {
            p->SubclassDlgItem(id, this);
        }
    }
}

HWND CDialog::CreateFromTemplate(HWND hWndParent) {
    CCreateWindowHook hook(this);
    HWND h = ::CreateDialogParamW(AfxGetResourceHandle(), MAKEINTRESOURCEW(m_nIDTemplate),
                                  hWndParent, AfxDlgProc, 0);
    if (h == nullptr && m_hWnd != nullptr) {
        Detach();
    }
    return h;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
    m_nIDTemplate = nIDTemplate;
    if (pParentWnd != nullptr) {
        m_pParentWnd = pParentWnd;
    }
    if (m_hWnd != nullptr) {
        return FALSE;
    }
    return CreateFromTemplate(m_pParentWnd != nullptr ? m_pParentWnd->m_hWnd : nullptr) != nullptr;
}

INT_PTR CDialog::DoModal() {
    // The owner: the parent, else the main window, else the active window;
    // always the top-level window of that.
    HWND hOwner = m_pParentWnd != nullptr ? m_pParentWnd->m_hWnd : nullptr;
    if (hOwner == nullptr && AfxGetMainWnd() != nullptr) {
        hOwner = AfxGetMainWnd()->m_hWnd;
    }
    if (hOwner == nullptr) {
        hOwner = ::GetActiveWindow();
    }
    if (hOwner != nullptr) {
        hOwner = ::GetAncestor(hOwner, GA_ROOT);
    }
    const bool bEnableOwner = hOwner != nullptr && ::IsWindowEnabled(hOwner);
    m_bEndModal = false;
    m_nModalResult = -1;
    m_bInModalLoop = true;
    if (CreateFromTemplate(hOwner) == nullptr) {
        m_bInModalLoop = false;
        return -1;
    }
    if (bEnableOwner) {
        ::EnableWindow(hOwner, FALSE);
    }
    if (!m_bEndModal) {
        ::ShowWindow(m_hWnd, SW_SHOWNORMAL);
    }
    if (Script()) {
        PostMessage(WM_VHX_RUNSCRIPT);
    }
    if (Watchdog() != 0) {
        SetTimer(kWatchdogTimer, Watchdog());
    }
    // The temporary objects made while this loop runs go whenever it is
    // idle, also when the loop runs inside a handler (the main window's runs
    // inside the splash's).
    const AFX_LOOP_MARK mark = AfxLoopMark();
    while (!m_bEndModal && m_hWnd != nullptr) {
        if (!AfxPumpMessage()) {
            ::PostQuitMessage(0);
            break;
        }
        MSG peek;
        if (!::PeekMessageW(&peek, nullptr, 0, 0, PM_NOREMOVE)) {
            AfxIdleCleanup(mark);
        }
    }
    if (bEnableOwner) {
        ::EnableWindow(hOwner, TRUE);
    }
    if (m_hWnd != nullptr) {
        KillTimer(kWatchdogTimer);
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
        if (hOwner != nullptr && ::GetActiveWindow() == m_hWnd) {
            ::SetActiveWindow(hOwner);
        }
        ReleaseTemplatePictures(m_hWnd);
        DestroyWindow();
    }
    m_bInModalLoop = false;
    return m_nModalResult;
}

void CDialog::EndDialog(int nResult) {
    if (m_bInModalLoop) {
        m_nModalResult = nResult;
        m_bEndModal = true;
        ::PostMessageW(m_hWnd, WM_NULL, 0, 0); // wakes the loop
    } else if (m_hWnd != nullptr) {
        ::EndDialog(m_hWnd, nResult); // a modeless dialog is hidden
        m_nModalResult = nResult;
    }
}

LRESULT CDialog::OnInitDialogMessage(WPARAM, LPARAM) {
    AttachBoundControls();
    return OnInitDialog();
}

LRESULT CDialog::OnRunScript(WPARAM, LPARAM) {
    if (m_bInModalLoop && Script()) {
        MODAL_SCRIPT script = Script(); // a copy: the script may replace itself
        script(*this);
    }
    return 0;
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    return !dx.m_bFailed;
}

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    if (!UpdateData(TRUE)) {
        return;
    }
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_TIMER && pMsg->hwnd == m_hWnd && pMsg->wParam == kWatchdogTimer &&
        m_bInModalLoop) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    return m_hWnd != nullptr && ::IsDialogMessageW(m_hWnd, pMsg);
}

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl) {
    if (pWndCtrl != nullptr) {
        SendMessage(WM_NEXTDLGCTL, (WPARAM)pWndCtrl->m_hWnd, 1);
    }
}
