// The file dialogs of set text files and the export and import commands
// that run them.
#include "app/win/PETImportExportDlg.h"

#include "app/HostApp.h"
#include "app/PlugInSet.h"
#include "app/SetTransfer.h"
#include "app/VantroDoc.h"
#include "app/resource.h"
#include "lib/base/PATHNAME.h"
#include "lib/fw/MessageBox.h"
#include "lib/os/CommandLine.h"
#include "lib/zkl/ZKLDBG.h"

#include <cstring>

IMPLEMENT_DYNAMIC(CPETImportExportDlg, CFileDialog)
IMPLEMENT_DYNAMIC(CPETExport, CPETImportExportDlg)
IMPLEMENT_DYNAMIC(CPETExportOneDlg, CPETExport)
IMPLEMENT_DYNAMIC(CPETExportAll, CPETExport)

namespace {

PET_START_SCRIPT& StartScript() {
    static PET_START_SCRIPT script;
    return script;
}

// The system's own Notepad, named by its full path so that no file of the
// current folder or of the program's folder is started in its place.
std::wstring NotepadPath() {
    wchar_t dir[MAX_PATH + 1] = {};
    const UINT n = ::GetSystemDirectoryW(dir, MAX_PATH);
    if (n > 0 && n < MAX_PATH) {
        std::wstring path = std::wstring(dir) + L"\\notepad.exe";
        if (::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
            return path;
        }
    }
    const UINT m = ::GetWindowsDirectoryW(dir, MAX_PATH);
    if (m > 0 && m < MAX_PATH) {
        return std::wstring(dir) + L"\\notepad.exe";
    }
    return std::wstring();
}

bool StartNotepad(const std::string& commandLine) {
    if (StartScript()) {
        return StartScript()(commandLine);
    }
    const std::wstring exe = NotepadPath();
    if (exe.empty()) {
        return false;
    }
    std::wstring line = AfxWide(commandLine);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &si, &pi)) {
        return false;
    }
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    return true;
}

} // namespace

PET_START_SCRIPT PET_SetStartScript(PET_START_SCRIPT script) {
    PET_START_SCRIPT old = std::move(StartScript());
    StartScript() = std::move(script);
    return old;
}

std::string PET_NotepadCommandLine(const std::string& path) {
    return OS_BuildCommandLine({"notepad.exe", path});
}

// ---- CPETImportExportDlg ----------------------------------------------------------------

// A save dialog asks before it lets an existing file be chosen: the export
// replaces the whole file, and a set file picked by mistake (or the master
// file, typed by name) would otherwise be lost without a word.
CPETImportExportDlg::CPETImportExportDlg(BOOL bOpen, UINT nIDTemplate, CWnd* pParent)
    : CFileDialog(bOpen, "pet", nullptr,
                  bOpen ? (OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_SHAREAWARE)
                        : (OFN_HIDEREADONLY | OFN_SHAREAWARE | OFN_OVERWRITEPROMPT),
                  bOpen ? PET_OPEN_FILTER : PET_SAVE_FILTER, pParent) {
    if (!bOpen && nIDTemplate != 0) {
        SetTemplate(nIDTemplate);
    }
}

INT_PTR CPETImportExportDlg::DoModal() {
    // The dialog starts in the host's folder; the current folder is put back.
    char saved[OS_MAX_PATH + 1] = {};
    const BOOL bSaved = PATHNAME_GetCurrentFolder(saved);
    const char* appRoot = CHostApp::Current != nullptr ? CHostApp::Current->AppRoot : "";
    std::wstring initialDir;
    if (*appRoot != '\0') {
        PATHNAME_SetCurrentFolder(appRoot);
        initialDir = AfxWide(appRoot);
        m_ofn.lpstrInitialDir = initialDir.c_str();
    }
    SetFileName("*.pet");
    const INT_PTR result = CFileDialog::DoModal();
    m_ofn.lpstrInitialDir = nullptr;
    if (bSaved) {
        PATHNAME_SetCurrentFolder(saved);
    }
    return result;
}

BOOL CPETImportExportDlg::OnFileNameOK() {
    return UpdateData(TRUE) ? FALSE : TRUE;
}

// ---- CPETExport and its two forms --------------------------------------------------------

CPETExport::CPETExport(CWnd* pParent, UINT nIDTemplate)
    : CPETImportExportDlg(FALSE, nIDTemplate, pParent) {}

void CPETExport::DoDataExchange(CDataExchange* pDX) {
    CPETImportExportDlg::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_VIEW_IN_NOTEPAD, m_fViewInNotepad);
}

BOOL CPETExport::ViewInNotepad() {
    const std::string path = GetPathName();
    if (!m_fViewInNotepad || path.find_first_of("\\/:") == std::string::npos) {
        return TRUE;
    }
    const bool started = StartNotepad(PET_NotepadCommandLine(path));
    return ZKL_VERIFY_TEXT(started, "Failed to start Notepad") ? TRUE : FALSE;
}

CPETExportOneDlg::CPETExportOneDlg(CWnd* pParent) : CPETExport(pParent, IDD_EXPORT_ONE_SET) {}

void CPETExportOneDlg::DoDataExchange(CDataExchange* pDX) {
    CPETExport::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_EXPORT_BASE_SETS, m_fExportBaseSets);
}

CPETExportAll::CPETExportAll(CWnd* pParent) : CPETExport(pParent, IDD_EXPORT_ALL_SETS) {}

void CPETExportAll::DoDataExchange(CDataExchange* pDX) {
    CPETExport::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_EXPORT_MASTER_LIST, m_fExportMasterList);
}

// ---- The commands ---------------------------------------------------------------------------

namespace {

void TellWriteFailed(const std::string& path) {
    AfxMessageBox("Failed to write " + path + ".", MB_OK | MB_ICONEXCLAMATION);
}

} // namespace

int PET_ImportSets(CWnd* pParent, CVantroDoc& doc) {
    CPETImportExportDlg dlg(TRUE, 0, pParent);
    if (dlg.DoModal() != IDOK) {
        return 0;
    }
    const std::string path = dlg.GetPathName();
    const int n = ImportSetsFromTextFile(path.c_str(), doc);
    if (n < 0) {
        AfxMessageBox("Failed to read " + path + ".", MB_OK | MB_ICONEXCLAMATION);
    }
    return n;
}

BOOL PET_ExportSet(CWnd* pParent, const CPlugInSet& set, BOOL bBaseSet) {
    CPETExportOneDlg one(pParent);
    CPETExport alone(pParent, IDD_EXPORT_BASE_SET);
    CPETExport& dlg = bBaseSet ? alone : one;
    if (dlg.DoModal() != IDOK) {
        return FALSE;
    }
    const std::string path = dlg.GetPathName();
    if (!ExportSetToTextFile(path.c_str(), set, bBaseSet, !bBaseSet && one.m_fExportBaseSets)) {
        TellWriteFailed(path);
        return FALSE;
    }
    dlg.ViewInNotepad();
    return TRUE;
}

BOOL PET_ExportAll(CWnd* pParent, CVantroDoc& doc) {
    CPETExportAll dlg(pParent);
    if (dlg.DoModal() != IDOK) {
        return FALSE;
    }
    const std::string path = dlg.GetPathName();
    if (!ExportAllSets(path.c_str(), doc, dlg.m_fExportMasterList)) {
        TellWriteFailed(path);
        return FALSE;
    }
    dlg.ViewInNotepad();
    return TRUE;
}
