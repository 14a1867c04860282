// The main window: the logo, the host's icon, the File, Edit and Help
// buttons and the regular sets as large icons. The window carries out what
// its model (CVantroDlgModel) decides: the start-up steps, keys and commands,
// Save and OK, asking before it ends. The host is the one in the program's
// own folder.
#pragma once

#include "app/HostPreload.h"
#include "app/HostSession.h"
#include "app/StartUp.h"
#include "app/VantroDlgModel.h"
#include "app/win/FriendBase.h"
#include "app/win/ItemListBox.h"
#include "app/win/MenuButton.h"
#include "lib/fw/win/Controls.h"

#include <functional>
#include <string>

class CVantroDlg : public CFriendBase, public IVantroDlgView, public IStartUpWindow {
    DECLARE_DYNAMIC(CVantroDlg)
public:
    // folder: the host's folder (Windows form; empty: the program's own);
    // commandLine: the program's whole command line (its path first).
    CVantroDlg(CWnd* pParent, std::string folder = {}, std::string commandLine = {});
    ~CVantroDlg() override;

    static CVantroDlg* Current;

    CVantroDlgModel& Model() { return m_Model; }
    CItemListBox& List() { return m_List; }
    const STARTUP_RESULT& StartUpResult() const { return m_StartUp; }
    // The host of the folder as the program read it in the background since
    // it started (hNews: the event its news sets; may be null): the start
    // takes it up instead of reading again, waiting for its end as it would
    // for a read of its own (the splash's bubble says how far a first start
    // is, and the windows are answered then).
    void UsePreload(CHostPreload* pPreload, HANDLE hNews);

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnCmdMsg(UINT nID, int nCode, CCmdUI* pCmdUI) override;
    void OnOK() override { m_Model.OnOK(); }
    void OnCancel() override { m_Model.OnCancel(); }

    // IStartUpWindow.
    void RunStep(STARTUP_STEP step) override;

    // IVantroDlgView.
    void EndDialog(int nResult) override { CDialog::EndDialog(nResult); }
    int RunBaseSetsDialog(CGlobalSetsDlgModel& model) override;
    void RunAboutBox() override;
    BOOL ShowHelp() override;
    void PopUpMenu(UINT nMenu, UINT nButton) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    void ShowSwitchProgress(const std::string& text) override;

    CStatic m_HostIcon;
    HICON m_hIcon = nullptr;

protected:
    DECLARE_MESSAGE_MAP()
    void OnPaint();
    HCURSOR OnQueryDragIcon() { return (HCURSOR)m_hIcon; }
    LRESULT OnNcHitTest(CPoint point);
    void OnNcRButtonDown(UINT nHitTest, CPoint point);
    void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMIS);
    HBRUSH OnCtlColor(HDC hDC, CWnd* pWnd, UINT nCtlColor);
    void OnDblClkSets();

private:
    std::string m_sFolder;
    std::string m_sCommandLine;
    CHostSession m_Session;
    CVantroDlgModel m_Model;
    CItemListBox m_List;
    CMenuButton m_FileMenuButton;
    CMenuButton m_SetMenuButton;
    STARTUP_RESULT m_StartUp;
    CHostPreload* m_pPreload = nullptr;
};

// The host of the program's folder read in the background from the moment
// the program starts, for its main window to take up (UsePreload): the
// reading thread's news set an event that the window's wait wakes on.
class CProgramPreload {
public:
    // fnReaderNews, when given, is called on the reading thread after each
    // piece of its news has set the event.
    explicit CProgramPreload(const char* folder, std::function<void()> fnReaderNews = {});
    ~CProgramPreload();
    CProgramPreload(const CProgramPreload&) = delete;
    CProgramPreload& operator=(const CProgramPreload&) = delete;

    void Attach(CVantroDlg& dlg) { dlg.UsePreload(&m_Preload, m_hNews); }

private:
    HANDLE m_hNews;         // before the reading, which sets it, and gone after it
    CHostPreload m_Preload; // waits for its thread when it goes
};

// Light grey for list boxes, the default for everything else: the colour
// answer of the main window and the base sets dialog.
HBRUSH VANTRO_CtlColor(CWnd* pDlg, HDC hDC, CWnd* pWnd, UINT nCtlColor);
