#include "app/VantroDlgModel.h"

#include "app/GlobalSetsDlgModel.h"
#include "app/HostApp.h"
#include "app/HostSession.h"
#include "app/PlugInSet.h"
#include "app/Uninstall.h"
#include "app/VantroDoc.h"
#include "lib/base/HLPFILE.h"
#include "lib/fw/MessageBox.h"
#include "lib/os/Files.h"
#include "lib/os/Paths.h"

#include <cerrno>
#include <chrono>
#include <cstring>

std::string DLG_MasterChangedText(const std::string& displayPath) {
    return displayPath +
           " was changed by another program after Vantro HX read it.\n\n"
           "Replace it with the sets shown here? No keeps the file as the other program "
           "wrote it.";
}

namespace {

// The examination's sentence as the start of a message.
std::string Sentence(const std::string& text) {
    std::string sentence = text;
    if (!sentence.empty() && sentence[0] >= 'a' && sentence[0] <= 'z') {
        sentence[0] = static_cast<char>(sentence[0] - 'a' + 'A');
    }
    return sentence + ".";
}

void Count(std::string& text, std::size_t n, const char* what) {
    if (n != 0) {
        text += "\n" + std::to_string(n) + (n == 1 ? " plug-in " : " plug-ins ") + what;
    }
}

} // namespace

std::string DLG_RecoveryQuestion(const RECOVERY_EXAMINATION& exam) {
    return Sentence(exam.Summary()) +
           "\n\nFinish it now? Yes makes the moves that are still to be made, No puts every "
           "plug-in back where it was before, Cancel leaves the files as they are for now "
           "(Vantro HX then switches no set until it is settled).";
}

std::string DLG_DiscardQuestion(const RECOVERY_EXAMINATION& exam) {
    return Sentence(exam.Summary()) +
           "\n\nRemove it? The plug-ins stay where they are now; No keeps it (Vantro HX then "
           "switches no set).";
}

std::string DLG_RecoveryResultText(const RECOVERY_RESULT& result) {
    std::string text;
    Count(text, result.differ.size(), "lie in both folders with different contents: both are kept");
    Count(text, result.oneFile.size(),
          "lie in both folders as two names of one file (a link): neither is removed");
    Count(text, result.missing.size(), "are in neither folder");
    Count(text, result.failed.size(), "could not be moved and stay where they are");
    if (!result.done) {
        text += "\nThe journal " + std::string(kJournalFileName) + " could not be removed.";
    }
    return text.empty() ? text : "Some plug-ins need a look:" + text;
}

std::string DLG_MoveFailureReason(const SWITCH_MOVE& move) {
    if (move.problem != nullptr) {
        return move.problem;
    }
    switch (move.error) {
    case EEXIST:
        return "a file of that name is in the other folder already";
    case EACCES:
    case EPERM:
        return "access was denied (the file may be in use or read-only)";
    case EBUSY:
    case ETXTBSY:
        return "the file is in use";
    case ENOENT:
        return "the file or its folder is no longer there";
    case ENOSPC:
        return "the disk is full";
    case EROFS:
        return "the disk is read-only";
    case ENAMETOOLONG:
        return "the path is too long";
    case 0:
        return "the move was refused";
    default:
        return std::string("the move was refused (") + std::strerror(move.error) + ")";
    }
}

std::string DLG_FailedMovesText(const std::string& setName,
                                const std::vector<SWITCH_MOVE>& failed) {
    const std::size_t n = failed.size();
    std::string text = "The switch to \"" + setName + "\" is not complete: " + std::to_string(n) +
                       (n == 1 ? " plug-in" : " plug-ins") + " could not be moved and " +
                       (n == 1 ? "stays" : "stay") + " where " + (n == 1 ? "it was" : "they were") +
                       ":\n";
    for (std::size_t i = 0; i < n && i < DLG_FAILED_MOVES_LISTED; ++i) {
        const SWITCH_MOVE& m = failed[i];
        text += "\n" + m.relativePath + (m.enable ? " (to enable): " : " (to disable): ") +
                DLG_MoveFailureReason(m);
    }
    if (n > DLG_FAILED_MOVES_LISTED) {
        text += "\n... and " + std::to_string(n - DLG_FAILED_MOVES_LISTED) + " more";
    }
    return text;
}

std::string DLG_LaunchAnywayQuestion(const std::string& failedText, const std::string& hostName) {
    const std::string question =
        "Start " + hostName + " anyway, with the plug-ins as they are now?";
    if (failedText.empty()) {
        return "The plug-ins were not switched.\n\n" + question;
    }
    return failedText + "\n\n" + question;
}

std::string DLG_SwitchProgressText(const std::string& setName, std::size_t done,
                                   std::size_t total) {
    return "Switching to \"" + setName + "\": " + std::to_string(done) + " of " +
           std::to_string(total) + " plug-ins";
}

std::string DLG_NoHostText(const std::string& folder, const std::vector<std::string>& exes) {
    std::string list;
    for (std::size_t i = 0; i < exes.size(); ++i) {
        list += (i == 0 ? "" : i + 1 == exes.size() ? " or " : ", ") + exes[i];
    }
    return "No host program was found in\n" + folder +
           "\n\nVantro HX manages the plug-ins of the program in its own folder, and looks "
           "there for " +
           list + ". Copy VantroHX.exe into the folder of one of them and start it there.";
}

std::string DLG_HelpFilePath() {
    const char* help = HLPFILE_GetPath();
    if (help == nullptr || *help == '\0') {
        return {};
    }
    if (OS_FileExists(help)) {
        return help;
    }
    char manual[OS_MAX_PATH + 1];
    return HLPFILE_GetManualPath(help, manual) ? std::string(manual) : std::string();
}

std::string DLG_HelpNotOpenedText(const std::string& path, bool bExists) {
    std::string shown = OS_ToNativePath(path.c_str());
    // Under Wine the root drive is the Linux side's root: its own form too.
    if (path.size() > 3 && (path[0] == 'Z' || path[0] == 'z') && path[1] == ':' &&
        path[2] == '\\') {
        std::string linux = path.substr(2);
        for (char& c : linux) {
            c = c == '\\' ? '/' : c;
        }
        if (linux != shown) {
            shown += "\n(" + linux + ")";
        }
    }
    if (path.empty()) {
        return "The manual could not be opened: Vantro HX does not know where it lies.";
    }
    if (!bExists) {
        return "The manual is not where Vantro HX looks for it:\n\n" + shown +
               "\n\nCopy VantroHX.html from the program's package beside VantroHX.exe.";
    }
    return "The manual could not be opened: no program on this computer opens it.\n\nIt is "
           "the file\n" +
           shown + "\n\nOpen it in a web browser.";
}

IMPLEMENT_DYNAMIC(CVantroDlgModel, CCmdTarget)

BEGIN_COMMAND_MAP(CVantroDlgModel, CCmdTarget)
ON_COMMAND(ID_FILE_SAVE, OnSave)
ON_UPDATE_COMMAND_UI(ID_FILE_SAVE, OnUpdateAlways)
ON_COMMAND(ID_BASE_SETS, OnBaseSets)
ON_UPDATE_COMMAND_UI(ID_BASE_SETS, OnUpdateAlways)
ON_COMMAND(ID_APP_EXIT, OnExit)
ON_UPDATE_COMMAND_UI(ID_APP_EXIT, OnUpdateAlways)
ON_COMMAND(ID_APP_ABOUT, OnAbout)
ON_UPDATE_COMMAND_UI(ID_APP_ABOUT, OnUpdateAlways)
ON_COMMAND(IDB_FILE_MENU_BUTTON, OnFileButton)
ON_COMMAND(IDB_SET_MENU_BUTTON, OnEditButton)
ON_COMMAND(IDC_HOST_ICON, OnHostIcon)
ON_COMMAND(IDC_HELP_BUTTON, OnHelp)
ON_COMMAND(DLG_IDOK, OnOK)
ON_COMMAND(DLG_IDCANCEL, OnCancel)
END_COMMAND_MAP()

CVantroDlgModel::CVantroDlgModel(CHostSession& session)
    : m_Session(session), m_dwWriterWait(CHostSession::kWriterWaitMs) {
    m_List.Attach(nullptr, nullptr, this, this);
}

CVantroDoc& CVantroDlgModel::Doc() const {
    return m_Session.Doc();
}

CVantroDlgModel::~CVantroDlgModel() = default;

void CVantroDlgModel::Attach(IVantroDlgView* pView, ISetListView* pListView,
                             ISetClipboard* pClipboard) {
    m_pView = pView;
    m_List.Attach(pListView, pClipboard, this, this);
}

void CVantroDlgModel::AfterLoad() {
    m_List.SetDocument(&Doc());
    m_List.FillFromList(Doc().m_Sets);
    m_List.ClearModified();
    m_bModified = FALSE;
    m_Stamp = MASTERSTAMP_Take(Doc().GetMasterPath());
}

BOOL CVantroDlgModel::IsModified() const {
    return m_bModified || m_List.IsModified() ? TRUE : FALSE;
}

BOOL CVantroDlgModel::MasterFileChanged() const {
    return MASTERSTAMP_Changed(m_Stamp, Doc().GetMasterPath()) ? TRUE : FALSE;
}

BOOL CVantroDlgModel::Save() {
    CHostWriteScope lock(m_Session, m_dwWriterWait);
    if (!lock.IsHeld()) {
        return FALSE; // another writer has the host: the user was told
    }
    CVantroDoc& doc = Doc();
    const std::string path = Doc().GetMasterPath();
    if (!path.empty() && !doc.m_bLoadIncomplete && MasterFileChanged() &&
        AfxMessageBox(DLG_MasterChangedText(OS_ToNativePath(path.c_str())),
                      MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES) {
        return FALSE;
    }
    m_List.CollectSets(doc.m_Sets);
    if (!doc.SaveMaster()) {
        return FALSE;
    }
    m_bModified = FALSE;
    m_List.ClearModified();
    m_Stamp = MASTERSTAMP_Take(path);
    return TRUE;
}

BOOL CVantroDlgModel::TranslateKey(UINT vkey, BYTE modifiers) {
    const UINT nCmd = PROGRAM_TranslateKey(vkey, modifiers);
    if (nCmd == 0) {
        return FALSE;
    }
    // Through the Edit button: to the sets list, which hands on what it
    // does not handle to this window's own commands.
    m_List.OnCommand(nCmd);
    return TRUE;
}

BOOL CVantroDlgModel::QueryEnd() {
    if (!IsModified()) {
        return TRUE;
    }
    switch (AfxMessageBox(DLG_SAVE_CHANGES_TEXT, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
        return Save();
    case IDNO:
        return TRUE;
    default:
        return FALSE;
    }
}

void CVantroDlgModel::End(int nResult) {
    if (m_pView != nullptr) {
        m_pView->EndDialog(nResult);
    }
}

void CVantroDlgModel::OnSave() {
    Save();
}

void CVantroDlgModel::OnBaseSets() {
    if (m_pView == nullptr) {
        return;
    }
    CGlobalSetsDlgModel dialog(&Doc());
    if (m_pView->RunBaseSetsDialog(dialog) == static_cast<int>(DLG_IDOK) && dialog.IsModified()) {
        m_bModified = TRUE;
    }
}

void CVantroDlgModel::OnExit() {
    if (QueryEnd()) {
        End(DLG_IDCANCEL);
    }
}

void CVantroDlgModel::OnAbout() {
    if (m_pView != nullptr) {
        m_pView->RunAboutBox();
    }
}

void CVantroDlgModel::OnFileButton() {
    if (m_pView != nullptr) {
        m_pView->PopUpMenu(IDR_FILE_MENU, IDB_FILE_MENU_BUTTON);
    }
}

void CVantroDlgModel::OnEditButton() {
    if (m_pView != nullptr) {
        m_pView->PopUpMenu(IDR_SET_MENU, IDB_SET_MENU_BUTTON);
    }
}

void CVantroDlgModel::OnHostIcon() {
    if (!Doc().Host().IsHostFound()) {
        SayWhenNoHost();
        return;
    }
    Doc().Host().LaunchHost(nullptr);
}

void CVantroDlgModel::SayWhenNoHost() {
    const CHostApp& host = Doc().Host();
    if (host.IsHostFound()) {
        return;
    }
    std::string folder = OS_ToNativePath(host.AppRoot);
    while (folder.size() > 3 && (folder.back() == '\\' || folder.back() == '/')) {
        folder.pop_back();
    }
    // In the install folder of a host of today whose program lies below it,
    // the folder to put the program in instead.
    std::string text = DLG_NoHostText(folder, CHostApp::GetLookedForExecutables());
    std::string display;
    std::string program;
    if (host.FindProgramFolderBelow(display, program)) {
        text += "\n\nThis looks like the install folder of " + display + ": place Vantro HX in " +
                OS_ToNativePath(program.c_str()) + " instead.";
    }
    AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
}

void CVantroDlgModel::OnHelp() {
    if (m_pView == nullptr || m_pView->ShowHelp()) {
        return;
    }
    const std::string path = DLG_HelpFilePath();
    AfxMessageBox(DLG_HelpNotOpenedText(path, !path.empty() && OS_FileExists(path.c_str())),
                  MB_OK | MB_ICONINFORMATION);
}

void CVantroDlgModel::OnOK() {
    if (Save()) {
        End(DLG_IDOK);
    }
}

void CVantroDlgModel::OnCancel() {
    OnExit();
}

void CVantroDlgModel::OnUpdateAlways(CCmdUI* pCmdUI) {
    pCmdUI->Enable(TRUE);
}

void CVantroDlgModel::TakeRecovery() {
    m_Recovery = m_Session.Recovery();
}

BOOL CVantroDlgModel::OfferRecovery() {
    if (!m_Recovery.present) {
        return TRUE;
    }
    const BOOL bReadable = m_Recovery.readable ? TRUE : FALSE;
    const int answer =
        bReadable
            ? AfxMessageBox(DLG_RecoveryQuestion(m_Recovery), MB_YESNOCANCEL | MB_ICONQUESTION)
            : AfxMessageBox(DLG_DiscardQuestion(m_Recovery), MB_YESNO | MB_ICONEXCLAMATION);
    if (answer != IDYES && !(bReadable && answer == IDNO)) {
        return FALSE;
    }
    CHostWriteScope lock(m_Session, m_dwWriterWait);
    if (!lock.IsHeld()) {
        return FALSE;
    }
    CHostApp& host = Doc().Host();
    // Under the lock the disk may have moved on: examine it again.
    const RECOVERY_EXAMINATION exam = RECOVERY_Examine(host);
    if (!exam.present) {
        m_Recovery = exam;
        return TRUE;
    }
    if (!bReadable || !exam.readable) {
        if (!exam.readable) {
            RECOVERY_Discard(host);
        }
    } else {
        if (!host.CanSwitchSets()) {
            return FALSE;
        }
        if (m_pView != nullptr) {
            m_pView->BeginWaitCursor();
        }
        const RECOVERY_RESULT result =
            answer == IDYES ? RECOVERY_Finish(host, exam) : RECOVERY_Undo(host, exam);
        if (answer == IDYES && exam.plan.uninstall) {
            // A finished uninstall ends as the uninstall does.
            EndFinishedUninstall(Doc(),
                                 static_cast<int>(result.failed.size() + result.differ.size() +
                                                  result.oneFile.size()));
        }
        if (m_pView != nullptr) {
            m_pView->EndWaitCursor();
        }
        const std::string text = DLG_RecoveryResultText(result);
        if (!text.empty()) {
            AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        }
    }
    m_Recovery = RECOVERY_Examine(host);
    return m_Recovery.present ? FALSE : TRUE;
}

DLG_SWITCH CVantroDlgModel::Switch(CPlugInSet& set, std::string* pFailedText) {
    if (!OfferRecovery()) {
        return DLG_SWITCH::Refused; // an interrupted switch is to be settled first
    }
    CHostWriteScope lock(m_Session, m_dwWriterWait);
    if (!lock.IsHeld()) {
        return DLG_SWITCH::Refused;
    }
    // The set resolves and switches against the program's one document and
    // host: this window's.
    CVantroDoc::Current = &Doc();
    CHostApp::Current = &Doc().Host();
    if (!Doc().Host().CanSwitchSets()) {
        return DLG_SWITCH::Running; // the user has been told
    }
    if (m_pView != nullptr) {
        m_pView->BeginWaitCursor();
    }
    // The moves that failed, and how far the switch is once it runs long.
    std::vector<SWITCH_MOVE> failed;
    const std::function<DWORD()> clock = m_fnClock ? m_fnClock : [] {
        return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::chrono::steady_clock::now().time_since_epoch())
                                      .count());
    };
    const DWORD dwStart = clock();
    bool bShown = false;
    SWITCH_OPTIONS options;
    options.setName = set.m_Name;
    options.onMove = [&failed](const SWITCH_MOVE& move) {
        if (!move.ok) {
            failed.push_back(move);
        }
    };
    options.onProgress = [&](std::size_t done, std::size_t total) {
        if (m_pView == nullptr) {
            return;
        }
        const bool bLong = clock() - dwStart >= DLG_SWITCH_PROGRESS_AFTER_MS;
        bShown = bShown || bLong;
        m_pView->ShowSwitchProgress(bShown ? DLG_SwitchProgressText(set.m_Name, done, total)
                                           : std::string());
    };
    const BOOL ok = set.SwitchToSet(options);
    if (m_pView != nullptr) {
        if (bShown) {
            m_pView->ShowSwitchProgress(std::string());
        }
        m_pView->EndWaitCursor();
    }
    if (!ok) {
        return DLG_SWITCH::Refused;
    }
    if (failed.empty()) {
        return DLG_SWITCH::Done;
    }
    const std::string text = DLG_FailedMovesText(set.m_Name, failed);
    if (pFailedText != nullptr) {
        *pFailedText = text;
    } else {
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    }
    return DLG_SWITCH::Partial;
}

BOOL CVantroDlgModel::SwitchToSet(CPlugInSet& set) {
    const DLG_SWITCH result = Switch(set, nullptr);
    return result == DLG_SWITCH::Done || result == DLG_SWITCH::Partial ? TRUE : FALSE;
}

BOOL CVantroDlgModel::SwitchAndLaunch(CPlugInSet& set, STRINGLIST* pFiles) {
    std::string failedText;
    const DLG_SWITCH result = Switch(set, &failedText);
    CHostApp& host = Doc().Host();
    if (result == DLG_SWITCH::Refused || result == DLG_SWITCH::Partial) {
        // The host would start with the plug-ins of no set, or of half of
        // one: only when the user says so.
        if (AfxMessageBox(DLG_LaunchAnywayQuestion(failedText, host.GetDisplayName()),
                          MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES) {
            return FALSE;
        }
    }
    return host.LaunchHost(pFiles);
}

BOOL CVantroDlgModel::OnCommand(UINT nID) {
    return m_List.OnCommand(nID) || CCmdTarget::OnCommand(nID);
}

BOOL CVantroDlgModel::OnUpdateCommand(UINT nID, CCmdUI* pCmdUI) {
    return m_List.OnUpdateCommand(nID, pCmdUI) || CCmdTarget::OnUpdateCommand(nID, pCmdUI);
}
