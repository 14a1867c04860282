// The window program's services: the message-box service's window form, the
// clipboard, dropped files and the system metrics.
#pragma once

#include "lib/fw/win/Wnd.h"

#include <shellapi.h>
#include <shlobj.h>

#include <functional>
#include <string>
#include <vector>

// ---- Message boxes ------------------------------------------------------------------

// The caption of every message box of the program.
constexpr const wchar_t* AFX_MESSAGEBOX_CAPTION = L"VantroHX";

// Installs the window form of AfxMessageBox: MessageBoxW owned by the
// active window (or the main window), captioned "VantroHX".
void AfxInstallWindowMessageBox();

// For tests: replaces MessageBoxW (and its modal loop) by a script that gets
// what the box would show and gives the button chosen. Empty: the real box.
using AFX_MESSAGEBOX_SCRIPT = std::function<int(HWND hOwner, const std::wstring& text,
                                                const std::wstring& caption, UINT type)>;
AFX_MESSAGEBOX_SCRIPT AfxSetMessageBoxScript(AFX_MESSAGEBOX_SCRIPT script);

// ---- Clipboard ------------------------------------------------------------------------

// A registered format, registered on first use of the name in this process.
UINT AfxRegisterClipboardFormat(const char* name);
BOOL AfxIsClipboardFormatAvailable(UINT nFormat);
// Replaces the clipboard's contents with the bytes in one format.
BOOL AfxSetClipboardBytes(CWnd* pOwner, UINT nFormat, const void* data, size_t size);
// The bytes of a format (at most maxSize); FALSE when there are none.
BOOL AfxGetClipboardBytes(CWnd* pOwner, UINT nFormat, std::vector<BYTE>& out,
                          size_t maxSize = 64u << 20);

// ---- Dropped files ----------------------------------------------------------------------

// The files of one WM_DROPFILES; the handle is released by Finish or with
// the object.
class CDropFiles {
public:
    explicit CDropFiles(HDROP hDrop) : m_hDrop(hDrop) {}
    ~CDropFiles() { Finish(); }
    CDropFiles(const CDropFiles&) = delete;
    CDropFiles& operator=(const CDropFiles&) = delete;
    UINT GetCount() const;
    // The path of file i (UTF-8, the platform's form).
    std::string GetFile(UINT i) const;
    // The drop point in the client coordinates of the window dropped on.
    CPoint GetPoint() const;
    void Finish();

private:
    HDROP m_hDrop;
};

// A WM_DROPFILES block as the shell makes it (for tests and programs that
// hand files on): the files at a client point.
HGLOBAL AfxMakeDropFiles(const std::vector<std::string>& files, POINT pt);

// ---- System metrics ---------------------------------------------------------------------

inline int AfxGetSystemMetrics(int nIndex) {
    return ::GetSystemMetrics(nIndex);
}
inline COLORREF AfxGetSysColor(int nIndex) {
    return ::GetSysColor(nIndex);
}
