// Dialogs from templates of the program's resources, modal and modeless,
// with data exchange between controls and members.
//
// A modal dialog runs its own message loop, so that PreTranslateMessage of
// its windows (accelerators) works inside it. A test replaces the person in
// front of it with a script (SetModalScript) that the loop runs once the
// dialog is up, and a watchdog ends a dialog that nobody closes.
#pragma once

#include "lib/fw/win/Wnd.h"

#include <functional>
#include <string>
#include <vector>

class CDialog;

// The direction and state of one data exchange. A failed validation marks
// the exchange failed (nothing is thrown): the remaining steps do nothing,
// and the failing control gets the focus.
class CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
        : m_pDlgWnd(pDlgWnd), m_bSaveAndValidate(bSaveAndValidate) {}
    CWnd* m_pDlgWnd;
    BOOL m_bSaveAndValidate;
    UINT m_idLastControl = 0;
    BOOL m_bFailed = FALSE;
    // The control's window, remembered as the last one exchanged.
    HWND PrepareCtrl(UINT nIDC);
    void Fail();
};

// Edit or static text <-> UTF-8 text.
void DDX_Text(CDataExchange* pDX, UINT nIDC, std::string& value);
// Check box state (0, 1, 2) <-> BOOL/int.
void DDX_Check(CDataExchange* pDX, UINT nIDC, int& value);
// Subclasses the control onto the object when it is not attached yet.
void DDX_Control(CDataExchange* pDX, UINT nIDC, CWnd& rControl);
// The length check of the last DDX_Text: on saving, a text longer than
// nChars characters shows the standard message ("Please enter no more than
// N characters.") and fails; on loading, limits the edit control to nChars.
void DDV_MaxChars(CDataExchange* pDX, const std::string& value, int nChars);
// The standard message of DDV_MaxChars.
std::string AfxMaxCharsMessage(int nChars);

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog();
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    UINT m_nIDHelp = 0;
    UINT m_nIDTemplate = 0;
    CWnd* m_pParentWnd = nullptr;

    // Modeless: creates the window from the template (visible when the
    // template says so). FALSE when the template cannot be made.
    BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    // Modal: creates the dialog, disables its owner and runs the loop until
    // EndDialog; the result given to EndDialog, or -1 when it could not be
    // created.
    virtual INT_PTR DoModal();
    void EndDialog(int nResult);
    BOOL IsModal() const { return m_bInModalLoop; }

    // Binds an object to a control of the template before the window
    // exists: it is subclassed onto the control as the control is created.
    void BindControl(UINT nID, CWnd* pControl);
    CWnd* GetBoundControl(UINT nID) override;

    // Runs DoDataExchange; FALSE when a validation failed.
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
    virtual void DoDataExchange(CDataExchange* pDX);
    // The framework's initialisation: the data exchange into the controls.
    // TRUE lets the platform set the focus.
    virtual BOOL OnInitDialog();
    // OK: data exchange out of the controls with its checks, then ends with
    // IDOK when they pass. Cancel ends with IDCANCEL.
    virtual void OnOK();
    virtual void OnCancel();

    BOOL PreTranslateMessage(MSG* pMsg) override;

    // Check boxes and items.
    void CheckDlgButton(int nIDButton, UINT nCheck) { ::CheckDlgButton(m_hWnd, nIDButton, nCheck); }
    UINT IsDlgButtonChecked(int nIDButton) const { return ::IsDlgButtonChecked(m_hWnd, nIDButton); }
    void GotoDlgCtrl(CWnd* pWndCtrl);

    // For tests: the script run once in every modal loop when the dialog is
    // up (it may press buttons, type, or call EndDialog), and the watchdog
    // (0: none) that ends a modal dialog still open after that many
    // milliseconds with IDCANCEL. Returns the previous script.
    using MODAL_SCRIPT = std::function<void(CDialog&)>;
    static MODAL_SCRIPT SetModalScript(MODAL_SCRIPT script);
    static void SetModalWatchdog(DWORD milliseconds);

protected:
    DECLARE_MESSAGE_MAP()
    DECLARE_COMMAND_MAP()
    LRESULT OnInitDialogMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnRunScript(WPARAM wParam, LPARAM lParam);
    void OnOKCommand() { OnOK(); }
    void OnCancelCommand() { OnCancel(); }
    // Subclasses the bound controls that are not attached yet.
    void AttachBoundControls();
    HWND CreateFromTemplate(HWND hWndParent);

    bool m_bInModalLoop = false;
    bool m_bEndModal = false;
    int m_nModalResult = -1;
    std::vector<std::pair<UINT, CWnd*>> m_BoundControls;
};

// The dialog procedure of the framework's dialogs: every message has gone
// through the dialog's object already (it is subclassed), so it only lets
// the platform's dialog handling go on.
INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// The main window of the program (owner of modal dialogs without a parent).
CWnd* AfxGetMainWnd();
void AfxSetMainWnd(CWnd* pWnd);
