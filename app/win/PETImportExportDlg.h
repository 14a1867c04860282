// The file dialogs of set text files: the open dialog of Import, the save
// dialogs of Export Set and Export All with their check boxes (templates
// 141, 142, 143), and the export commands that write through them. Each
// dialog starts in the host's folder and leaves the current folder as it was.
//
// Classes:
//   CPETImportExportDlg   the open dialog, or a save dialog with a template
//     CPETExport            the save dialog of a base set (143)
//       CPETExportOneDlg      of a regular set (141)
//       CPETExportAll         of all sets (142)
#pragma once

#include "app/resource.h"
#include "lib/fw/win/FileDialog.h"

#include <functional>
#include <string>

class CPlugInSet;
class CVantroDoc;

constexpr const char* PET_OPEN_FILTER = "VantroHX Sets (*.pet)|*.pet|All Files (*.*)|*.*|";
constexpr const char* PET_SAVE_FILTER = "VantroHX Sets (*.pet)|*.pet|";

class CPETImportExportDlg : public CFileDialog {
    DECLARE_DYNAMIC(CPETImportExportDlg)
public:
    // bOpen: the open dialog (existing files only, no template); else a save
    // dialog with the template child nIDTemplate (0: none).
    CPETImportExportDlg(BOOL bOpen, UINT nIDTemplate, CWnd* pParent);
    // Starts in the host's folder (AppRoot) with "*.pet"; the current folder
    // is put back afterwards.
    INT_PTR DoModal() override;
    // The check boxes' data exchange; refuses the name when it fails.
    BOOL OnFileNameOK() override;
};

class CPETExport : public CPETImportExportDlg {
    DECLARE_DYNAMIC(CPETExport)
public:
    // Template 143 when used alone (a base set's export).
    explicit CPETExport(CWnd* pParent, UINT nIDTemplate = IDD_EXPORT_BASE_SET);
    void DoDataExchange(CDataExchange* pDX) override;
    // After the file was written: opens it in Notepad when the box is ticked
    // and the chosen path has a folder part. FALSE when Notepad could not be
    // started (a report on the debugger output only).
    virtual BOOL ViewInNotepad();

    int m_fViewInNotepad = TRUE;
};

class CPETExportOneDlg : public CPETExport {
    DECLARE_DYNAMIC(CPETExportOneDlg)
public:
    explicit CPETExportOneDlg(CWnd* pParent);
    void DoDataExchange(CDataExchange* pDX) override;
    int m_fExportBaseSets = TRUE;
};

class CPETExportAll : public CPETExport {
    DECLARE_DYNAMIC(CPETExportAll)
public:
    explicit CPETExportAll(CWnd* pParent);
    void DoDataExchange(CDataExchange* pDX) override;
    int m_fExportMasterList = FALSE;
};

// The command line that opens a file in Notepad: "notepad.exe" and the path
// as one argument, quoted so that the program receives it unchanged.
std::string PET_NotepadCommandLine(const std::string& path);
// For tests: instead of starting a process, the command line is handed to
// the script, whose answer says whether it started. Empty: CreateProcessW.
using PET_START_SCRIPT = std::function<bool(const std::string& commandLine)>;
PET_START_SCRIPT PET_SetStartScript(PET_START_SCRIPT script);

// The sets list's commands. Import: the sets and base sets of a chosen file
// are added to the document (the caller shows them and marks the document
// changed); the number of records read, 0 on Cancel, -1 when the file could
// not be read (the user was told). Export: TRUE when a file was written;
// FALSE on Cancel or failure (the user was told of a failure).
int PET_ImportSets(CWnd* pParent, CVantroDoc& doc);
BOOL PET_ExportSet(CWnd* pParent, const CPlugInSet& set, BOOL bBaseSet);
BOOL PET_ExportAll(CWnd* pParent, CVantroDoc& doc);
