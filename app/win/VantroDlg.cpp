#include "app/win/VantroDlg.h"

#include "app/HostApp.h"
#include "app/resource.h"
#include "app/win/AboutDlg.h"
#include "app/win/BubbleWnd.h"
#include "app/win/GlobalSetsDlg.h"
#include "app/win/PlugInSetWindows.h"
#include "lib/base/win/WINDOW.h"
#include "lib/fw/win/Menu.h"
#include "lib/fw/win/Services.h"
#include "lib/zkl/ZKLDBG.h"

IMPLEMENT_DYNAMIC(CVantroDlg, CFriendBase)

CVantroDlg* CVantroDlg::Current = nullptr;

HBRUSH VANTRO_CtlColor(CWnd* pDlg, HDC hDC, CWnd* pWnd, UINT nCtlColor) {
    if (nCtlColor == CTLCOLOR_LISTBOX) {
        return (HBRUSH)::GetStockObject(LTGRAY_BRUSH);
    }
    return pDlg->CWnd::OnCtlColor(hDC, pWnd, nCtlColor);
}

BEGIN_MESSAGE_MAP(CVantroDlg, CFriendBase)
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_WM_NCHITTEST()
ON_WM_NCRBUTTONDOWN()
ON_WM_MEASUREITEM()
ON_WM_CTLCOLOR()
ON_LBN_DBLCLK(IDC_SETS_LIST, OnDblClkSets)
END_MESSAGE_MAP()

CVantroDlg::CVantroDlg(CWnd* pParent, std::string folder, std::string commandLine)
    : CFriendBase(IDD_VANTROHX_DIALOG, pParent), m_sFolder(std::move(folder)),
      m_sCommandLine(std::move(commandLine)), m_Model(m_Session), m_List(m_Model.List()) {
    if (m_sFolder.empty()) {
        m_sFolder = CHostApp::GetProgramFolder();
    }
    if (m_sCommandLine.empty()) {
        m_sCommandLine = AfxUtf8(::GetCommandLineW());
    }
    // Icon 128 names no icon of the program: the window has the system's.
    m_hIcon = ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDI_NONE));
    BindControl(IDC_SETS_LIST, &m_List);
    m_Model.Attach(this, &m_List, &m_List);
    PLUGINSET_SetSession(&m_Session);
    // A first start on a large host reads thousands of plug-in files: the
    // splash's bubble says how far it is, and the windows stay answering.
    auto* pSplash = dynamic_cast<CSplashDlg*>(pParent);
    m_Session.m_fnLoadProgress = [pSplash](std::size_t done, std::size_t total) {
        if (pSplash != nullptr) {
            pSplash->SetProgressText(done < total
                                         ? "Reading the plug-ins: " + std::to_string(done) +
                                               " of " + std::to_string(total)
                                         : std::string());
        }
        AfxPumpWaitingMessages();
    };
    Current = this;
}

CVantroDlg::~CVantroDlg() {
    if (m_pPreload != nullptr) {
        m_pPreload->SetWait({}); // its wait showed this window's progress
    }
    if (PLUGINSET_GetSession() == &m_Session) {
        PLUGINSET_SetSession(nullptr);
    }
    Current = nullptr;
}

void CVantroDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, IDC_HOST_ICON, m_HostIcon);
}

void CVantroDlg::UsePreload(CHostPreload* pPreload, HANDLE hNews) {
    m_pPreload = pPreload;
    if (pPreload == nullptr) {
        return;
    }
    pPreload->SetWait(
        [hNews] {
            // As a load in place: the windows are answered while the
            // plug-in files are read (the progress below), not meanwhile.
            if (hNews == nullptr || ::WaitForSingleObject(hNews, 250) == WAIT_FAILED) {
                ::Sleep(5);
            }
        },
        [this](std::size_t done, std::size_t total) {
            if (m_Session.m_fnLoadProgress) {
                m_Session.m_fnLoadProgress(done, total);
            }
        });
}

CProgramPreload::CProgramPreload(const char* folder, std::function<void()> fnReaderNews)
    : m_hNews(::CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
    HANDLE hNews = m_hNews;
    m_Preload.Start(folder, [hNews, fnReaderNews = std::move(fnReaderNews)] {
        if (hNews != nullptr) {
            ::SetEvent(hNews);
        }
        if (fnReaderNews) {
            fnReaderNews();
        }
    });
}

CProgramPreload::~CProgramPreload() {
    m_Preload.Wait();
    if (m_hNews != nullptr) {
        ::CloseHandle(m_hNews);
    }
}

BOOL CVantroDlg::OnInitDialog() {
    CStartUp startUp(m_Model, *this, m_pPreload);
    m_StartUp = startUp.Run(m_sCommandLine, m_sFolder);
    return TRUE;
}

void CVantroDlg::RunStep(STARTUP_STEP step) {
    switch (step) {
    case STARTUP_STEP::HelpSetUp:
        HLPFILE_Construct(AfxGetResourceHandle());
        HLPFILE_SetWindow(m_hWnd);
        break;
    case STARTUP_STEP::Companion:
        CFriendBase::OnInitDialog();
        break;
    case STARTUP_STEP::Title:
        SetWindowText("Vantro HX");
        break;
    case STARTUP_STEP::Icons:
        SetIcon(m_hIcon, TRUE);
        SetIcon(m_hIcon, FALSE);
        break;
    case STARTUP_STEP::HostIcon: {
        // The host of the folder decides the icon before the document loads.
        const CHostApp host(m_sFolder.c_str());
        if (HICON hIcon =
                ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(host.GetHostIconID()))) {
            m_HostIcon.SetIcon(hIcon);
        }
        break;
    }
    case STARTUP_STEP::SetsList:
        m_List.DragAcceptFiles(m_Model.List().AcceptsFiles());
        break;
    case STARTUP_STEP::FileMenuButton:
        m_List.SyncRows();
        m_FileMenuButton.Configure(IDR_FILE_MENU, IDR_ACCELERATORS, this, 0);
        ZKL_VERIFY(m_FileMenuButton.SubclassDlgItem(IDB_FILE_MENU_BUTTON, this));
        break;
    case STARTUP_STEP::EditMenuButton:
        m_SetMenuButton.Configure(IDR_SET_MENU, IDR_ACCELERATORS, &m_List, 0);
        ZKL_VERIFY(m_SetMenuButton.SubclassDlgItem(IDB_SET_MENU_BUTTON, this));
        break;
    case STARTUP_STEP::EndDialog:
        CDialog::EndDialog(IDCANCEL);
        break;
    default:
        break;
    }
}

BOOL CVantroDlg::PreTranslateMessage(MSG* pMsg) {
    // Both buttons translate table 128; the Edit button first, so every key
    // of the table reaches the sets list, which hands on what it does not
    // handle (Save, Base Sets, Exit) to this window's own commands.
    if (m_SetMenuButton.m_hWnd != nullptr && m_SetMenuButton.PreTranslateMessage(pMsg)) {
        return TRUE;
    }
    if (m_FileMenuButton.m_hWnd != nullptr && m_FileMenuButton.PreTranslateMessage(pMsg)) {
        return TRUE;
    }
    return CFriendBase::PreTranslateMessage(pMsg);
}

BOOL CVantroDlg::OnCmdMsg(UINT nID, int nCode, CCmdUI* pCmdUI) {
    // A press of a menu button by mouse has shown its menu already.
    if (nCode == CN_COMMAND && ((nID == IDB_FILE_MENU_BUTTON && m_FileMenuButton.IsReleasing()) ||
                                (nID == IDB_SET_MENU_BUTTON && m_SetMenuButton.IsReleasing()))) {
        return TRUE;
    }
    const BOOL handled = nCode == CN_UPDATE_COMMAND_UI
                             ? pCmdUI != nullptr && m_Model.OnUpdateCommand(nID, pCmdUI)
                             : m_Model.OnCommand(nID);
    return handled || CFriendBase::OnCmdMsg(nID, nCode, pCmdUI);
}

int CVantroDlg::RunBaseSetsDialog(CGlobalSetsDlgModel& model) {
    CGlobalSetsDlg dlg(model, this);
    return static_cast<int>(dlg.DoModal());
}

void CVantroDlg::RunAboutBox() {
    CAboutDlg about(this);
    about.DoModal();
}

BOOL CVantroDlg::ShowHelp() {
    return HLPFILE_ShowContents(nullptr, m_hWnd, nullptr);
}

void CVantroDlg::PopUpMenu(UINT nMenu, UINT nButton) {
    if (nButton == IDB_FILE_MENU_BUTTON && nMenu == IDR_FILE_MENU) {
        m_FileMenuButton.PopUp();
    } else if (nButton == IDB_SET_MENU_BUTTON && nMenu == IDR_SET_MENU) {
        m_SetMenuButton.PopUp();
    }
}

namespace {

// The windows' paint messages only: what is uncovered is drawn again while
// a long task runs, and nothing the user does is taken up meanwhile.
void PumpPaintMessages() {
    MSG msg;
    for (int i = 0; i < 64 && ::PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE); ++i) {
        ::DispatchMessageW(&msg);
    }
}

} // namespace

void CVantroDlg::BeginWaitCursor() {
    // What a menu or a message box uncovered is drawn before the plug-ins
    // move, not after.
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    WINDOW_BeginWait(m_hWnd);
}

void CVantroDlg::ShowSwitchProgress(const std::string& text) {
    // How far a long switch is, in the logo's bubble.
    if (m_pFriendDlg != nullptr) {
        m_pFriendDlg->ShowText(text);
    }
    PumpPaintMessages();
}

void CVantroDlg::EndWaitCursor() {
    WINDOW_EndWait(m_hWnd);
}

void CVantroDlg::OnPaint() {
    if (!::IsIconic(m_hWnd)) {
        Default();
        return;
    }
    PAINTSTRUCT ps;
    HDC hDC = ::BeginPaint(m_hWnd, &ps);
    ::SendMessageW(m_hWnd, WM_ICONERASEBKGND, (WPARAM)hDC, 0);
    CRect r;
    GetClientRect(&r);
    const int cx = ::GetSystemMetrics(SM_CXICON);
    const int cy = ::GetSystemMetrics(SM_CYICON);
    ::DrawIcon(hDC, (r.Width() - cx + 1) / 2, (r.Height() - cy + 1) / 2, m_hIcon);
    ::EndPaint(m_hWnd, &ps);
}

LRESULT CVantroDlg::OnNcHitTest(CPoint) {
    return HTCAPTION;
}

void CVantroDlg::OnNcRButtonDown(UINT, CPoint point) {
    Default();
    CMenu menu;
    if (menu.LoadMenu(IDR_FILE_MENU)) {
        if (CMenu* pPopup = menu.GetSubMenu(0)) {
            AfxSpaceMenuKeys(pPopup->m_hMenu);
            pPopup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
        }
    }
}

void CVantroDlg::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMIS) {
    if (nIDCtl == IDC_SETS_LIST) {
        m_List.MeasureCell(lpMIS);
        return;
    }
    CWnd::OnMeasureItem(nIDCtl, lpMIS);
}

HBRUSH CVantroDlg::OnCtlColor(HDC hDC, CWnd* pWnd, UINT nCtlColor) {
    return VANTRO_CtlColor(this, hDC, pWnd, nCtlColor);
}

void CVantroDlg::OnDblClkSets() {
    m_Model.List().OnDoubleClick();
}
