// The platform's open and save dialogs (GetOpenFileNameW/GetSaveFileNameW),
// always in the explorer form with a hook, optionally with a template child
// dialog of the program's resources whose controls (check boxes) take part
// in the data exchange of the object.
//
// A test drives the real dialog with a script: it runs once the dialog is up
// and may fill the name, tick boxes and press OK or Cancel; a watchdog
// cancels a dialog that nobody closes.
#pragma once

#include "lib/fw/win/Dialog.h"

#include <commdlg.h>

#include <functional>
#include <string>

class CFileDialog : public CDialog {
    DECLARE_DYNAMIC(CFileDialog)
public:
    // filter: "Text (*.pet)|*.pet|All Files (*.*)|*.*|"; defExt without dot.
    CFileDialog(BOOL bOpenFileDialog, const char* lpszDefExt = nullptr,
                const char* lpszFileName = nullptr, DWORD dwFlags = 0,
                const char* lpszFilter = nullptr, CWnd* pParentWnd = nullptr);

    OPENFILENAMEW m_ofn{};
    BOOL m_bOpenFileDialog;

    // Adds the template child dialog of that number under the standard controls.
    void SetTemplate(UINT nIDTemplate);
    // IDOK or IDCANCEL.
    INT_PTR DoModal() override;

    std::string GetPathName() const { return AfxUtf8(m_szFileName); }
    void SetFileName(const std::string& name);
    // The dialog's own window (the parent of the template child).
    HWND GetExplorerWindow() const { return m_hWnd != nullptr ? ::GetParent(m_hWnd) : nullptr; }

    // Called when the user confirms a name; TRUE refuses it (the dialog stays).
    virtual BOOL OnFileNameOK();

    // For tests: the script run once when the dialog is up, and helpers for it.
    using FILE_SCRIPT = std::function<void(CFileDialog&)>;
    static FILE_SCRIPT SetScript(FILE_SCRIPT script);
    static void SetWatchdog(DWORD milliseconds);
    void ScriptSetFileName(const std::string& name);
    void ScriptPressOK();
    void ScriptPressCancel();

protected:
    static UINT_PTR CALLBACK HookProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);

    wchar_t m_szFileName[MAX_PATH + 1] = {};
    std::wstring m_sFilter;
    std::wstring m_sDefExt;
};
