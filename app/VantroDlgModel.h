// The main window without its window: the sets list, where keys and
// commands go, Save and OK, and when ending the window asks to save.
//
// Keys: a key down is offered to the Edit button's accelerator table (128)
// first, whose commands go to the sets list; what the list does not handle
// reaches this window's own commands, so Ctrl+S saves, Ctrl+B opens the base
// sets and Ctrl+Q exits, as the File menu's texts say. Other keys go to the
// dialog's own processing: Enter is OK, Escape is Cancel.
//
// Ending: OK (Enter) saves and ends. Exit, Escape and closing the window do
// not save; when the sets or base sets changed since the last save the
// window first asks "Save the changes to your sets?" (Yes saves and ends,
// No ends without saving, Cancel stays). A save that fails (or that the
// user declines because another program wrote the master file meanwhile)
// keeps the window open, so that nothing is lost without a word.
//
// One writer per host: every save and every switch made from the window
// holds the host's lock (CHostWriteScope on the session) while it runs.
//
// The window class forwards its commands (OnCommand), keys (TranslateKey)
// and the list's messages here, and implements IVantroDlgView.
#pragma once

#include "app/ItemListBoxModel.h"
#include "app/MasterStamp.h"
#include "app/SwitchRecovery.h"
#include "app/VantroDoc.h"
#include "lib/fw/CmdTarget.h"
#include "lib/os/Types.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class CGlobalSetsDlgModel;
class CHostSession;
class CVantroDoc;

// The question asked before the window ends with changes unsaved.
constexpr const char* DLG_SAVE_CHANGES_TEXT = "Save the changes to your sets?";

// The question asked before a save replaces a master file that another
// program wrote after this one read it.
std::string DLG_MasterChangedText(const std::string& displayPath);

// The questions about a switch (or uninstall) a crash interrupted: finish
// it or undo it (its journal could be read), or remove a journal that
// cannot be used; and what is said afterwards when some files need a look
// (empty when none do).
std::string DLG_RecoveryQuestion(const RECOVERY_EXAMINATION& exam);
std::string DLG_DiscardQuestion(const RECOVERY_EXAMINATION& exam);
std::string DLG_RecoveryResultText(const RECOVERY_RESULT& result);

// Why one move of a switch failed, in words: the problem the engine found
// before it tried, else the system's error.
std::string DLG_MoveFailureReason(const SWITCH_MOVE& move);
// What the user is told after a switch whose moves failed: how many, and
// each (up to DLG_FAILED_MOVES_LISTED of them) with why.
constexpr std::size_t DLG_FAILED_MOVES_LISTED = 12;
std::string DLG_FailedMovesText(const std::string& setName, const std::vector<SWITCH_MOVE>& failed);
// The question asked before the host is started after a switch that did not
// complete (the failed moves' text first, when there were any).
std::string DLG_LaunchAnywayQuestion(const std::string& failedText, const std::string& hostName);
// What the window says when its folder holds no host: where it looked and
// for which executables.
std::string DLG_NoHostText(const std::string& folder, const std::vector<std::string>& exes);

// What Help says when the manual (or help file) at path could not be
// opened: where it is, or that it is not there.
std::string DLG_HelpNotOpenedText(const std::string& path, bool bExists);
// The file Help opens: the help file beside the program when there is one,
// else the manual (Windows form; empty when there is no help path).
std::string DLG_HelpFilePath();

// How far a long switch is ("Switching to \"Lean\": 1200 of 4995 plug-ins").
std::string DLG_SwitchProgressText(const std::string& setName, std::size_t done, std::size_t total);
// A switch says how far it is once it has run this long.
constexpr DWORD DLG_SWITCH_PROGRESS_AFTER_MS = 500;

class IVantroDlgView {
public:
    virtual ~IVantroDlgView() = default;
    // Ends the modal dialog with the result (DLG_IDOK, DLG_IDCANCEL).
    virtual void EndDialog(int nResult) = 0;
    // Runs the base sets dialog on the model modally; the dialog's OK calls
    // the model's OnOK before it closes. The dialog's result.
    virtual int RunBaseSetsDialog(CGlobalSetsDlgModel& model) = 0;
    virtual void RunAboutBox() = 0;
    // Shows the help file's contents; FALSE when nothing could open it.
    virtual BOOL ShowHelp() = 0;
    // Pops up a menu (IDR_FILE_MENU, IDR_SET_MENU) below a button.
    virtual void PopUpMenu(UINT nMenu, UINT nButton) = 0;
    // The wait cursor while plug-ins move.
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;
    // Called as a switch goes on (every few dozen plug-ins): the window
    // keeps itself drawn, and shows the text while it is not empty (a
    // switch that has run for DLG_SWITCH_PROGRESS_AFTER_MS); an empty
    // text hides what was shown.
    virtual void ShowSwitchProgress(const std::string& text) { (void)text; }
};

// How a switch from the window ended.
enum class DLG_SWITCH : int {
    Done,    // every move made
    Refused, // nothing moved: the user was told why
    Running, // nothing moved: the host is running (the user was told)
    Partial, // some moves failed: the user was told which and why
};

class CVantroDlgModel : public CCmdTarget, public ISetSwitcher {
    DECLARE_DYNAMIC(CVantroDlgModel)
    DECLARE_COMMAND_MAP()
public:
    // Over a session that is opened (or loaded) before AfterLoad.
    explicit CVantroDlgModel(CHostSession& session);
    ~CVantroDlgModel() override;

    void Attach(IVantroDlgView* pView, ISetListView* pListView, ISetClipboard* pClipboard);

    CItemListBoxModel& List() { return m_List; }
    CHostSession& Session() { return m_Session; }
    // How long a save or switch waits for another writer of the host to
    // finish before it tells the user and gives up.
    void SetWriterWait(DWORD waitMs) { m_dwWriterWait = waitMs; }
    DWORD GetWriterWait() const { return m_dwWriterWait; }
    // The session's document (valid once it is open).
    CVantroDoc& Doc() const;

    // After the session has loaded the document: the list filled from its
    // sets, the master file's stamp taken, nothing modified.
    void AfterLoad();

    // Whether the sets or base sets changed since the load or the last save.
    BOOL IsModified() const;
    void SetModified() { m_bModified = TRUE; }

    // Save, under the host's lock: the rows become the document's sets and
    // the master file is written. FALSE (after a message, or after the user
    // declined to replace a file another program wrote) when it was not
    // written.
    BOOL Save();
    // Whether the master file is not as it was at the load or last save.
    BOOL MasterFileChanged() const;

    // A key down (virtual key, ACCEL_ modifiers): TRUE when accelerator
    // table 128 translated it (its command has been carried out, or had no
    // handler); FALSE for the dialog's own processing.
    BOOL TranslateKey(UINT vkey, BYTE modifiers);

    // Whether the window may end now (asking when there are changes).
    BOOL QueryEnd();

    // A switch a crash interrupted (the journal the session's load found):
    // the user is asked to finish it (Yes), undo it (No) or leave it for
    // now (Cancel); a journal that cannot be used is offered for removal
    // (nothing moves). Under the host's lock, after the running check. TRUE
    // when no interrupted switch is left. Asked at start-up, and again
    // before a switch while one is left (the switch waits until it is
    // settled); the master file may be saved meanwhile.
    BOOL OfferRecovery();
    BOOL IsInterrupted() const { return m_Recovery.present ? TRUE : FALSE; }
    // The examination the start-up found, taken from the session.
    void TakeRecovery();

    // Commands.
    void OnSave();
    void OnBaseSets();
    void OnExit();
    void OnAbout();
    void OnFileButton();
    void OnEditButton();
    void OnHostIcon();
    // Tells the user that the folder holds no host (at the start, and on a
    // click on the host icon); nothing when it holds one.
    void SayWhenNoHost();
    void OnHelp();
    void OnOK();
    void OnCancel();
    void OnUpdateAlways(CCmdUI* pCmdUI);

    // ISetSwitcher: the switches of the list's commands and drops.
    // A switch that did not complete is said (its failed moves, and why);
    // the host is then started only when the user says so (the host
    // running is left to the start's own message).
    BOOL SwitchToSet(CPlugInSet& set) override;
    BOOL SwitchAndLaunch(CPlugInSet& set, STRINGLIST* pFiles) override;
    // The switch; failedText receives the failed moves' text instead of
    // showing it, when given.
    DLG_SWITCH Switch(CPlugInSet& set, std::string* pFailedText);
    // The millisecond clock a switch's progress is timed with.
    void SetClock(std::function<DWORD()> fnClock) { m_fnClock = std::move(fnClock); }

    // Commands: the sets list first (the selected set, the list, then this
    // window's own), then this window's own.
    BOOL OnCommand(UINT nID) override;
    BOOL OnUpdateCommand(UINT nID, CCmdUI* pCmdUI) override;

private:
    void End(int nResult);

    CHostSession& m_Session;
    CItemListBoxModel m_List{FALSE};
    IVantroDlgView* m_pView = nullptr;
    DWORD m_dwWriterWait;
    BOOL m_bModified = FALSE;
    MASTER_STAMP m_Stamp;
    RECOVERY_EXAMINATION m_Recovery;
    std::function<DWORD()> m_fnClock;
};
