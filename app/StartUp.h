// The main window's start-up without its window: which steps run in which
// order, which of them the window carries out (help, companion, title,
// icons, controls, menu buttons) and which the core does (offering to
// the host's folder and loading the document with the first-start
// defaults, offering to finish or undo a switch a crash interrupted, filling
// the sets list, the uninstall); and what the program's command line asks
// for.
//
// The window's start (its dialog initialisation) runs CStartUp::Run with
// itself as IStartUpWindow; Run calls back for every window step in its
// place in the order.
#pragma once

#include "app/Uninstall.h"
#include "lib/os/Types.h"

#include <string>
#include <string_view>
#include <vector>

class CHostPreload;
class CVantroDlgModel;

enum class STARTUP_STEP : int {
    HelpSetUp,      // window: the help file of the program's module, for this dialog
    Companion,      // window: the dialog's own start, then the logo companion
    Title,          // window: the title "Vantro HX"
    Icons,          // window: the big and small window icons
    HostIcon,       // window: the host's icon into control 1003
    SetsList,       // window: control 1005 as the sets list, accepting dropped files
    LoadDocument,   // core: the master file, the plug-in folders, the first-start sets
    Recover,        // core: a switch a crash interrupted: finish it or undo it
    FillList,       // core: the sets list from the document's sets
    FileMenuButton, // window: menu 130 on control 4, this dialog as target
    EditMenuButton, // window: menu 118 on control 1004, the sets list as target
    Uninstall,      // core, uninstall mode only
    EndDialog,      // window, uninstall mode only: the dialog ends with Cancel
};

const char* STARTUP_StepName(STARTUP_STEP step);
// Whether the window carries the step out (the core does the others).
BOOL STARTUP_IsWindowStep(STARTUP_STEP step);
// The steps in order.
std::vector<STARTUP_STEP> STARTUP_Steps(BOOL bUninstall);

// The program's arguments in its whole command line (as the platform gives
// it, the program's own path first): what follows the program's path,
// quoted or not, and the blanks after it.
std::string_view PROGRAM_Arguments(std::string_view commandLine);
// Uninstall mode for a whole command line: the substring rule on its
// arguments only, so that a program lying in a folder named "Uninstall"
// does not uninstall itself.
BOOL PROGRAM_IsUninstall(std::string_view commandLine);

class IStartUpWindow {
public:
    virtual ~IStartUpWindow() = default;
    // Carries out one window step.
    virtual void RunStep(STARTUP_STEP step) = 0;
};

struct STARTUP_RESULT {
    BOOL bUninstall = FALSE;
    BOOL bOpened = FALSE;            // the host's folder could be opened (else the dialog ends)
    UNINSTALL_RESULT uninstall;      // in uninstall mode
    std::vector<STARTUP_STEP> steps; // the steps run, in order
};

// The message shown when the uninstall waits for an interrupted switch the
// user left as it is.
constexpr const char* STARTUP_UNINSTALL_WAITS_TEXT =
    "Vantro HX was not uninstalled: a switch that was interrupted must be finished or undone "
    "first. Nothing was moved or deleted.";

// The message shown after an uninstall that could not move every plug-in
// back (the master file is then kept).
std::string STARTUP_UninstallFailedText(const UNINSTALL_RESULT& result);

class CStartUp {
public:
    // With pPreload, the load takes up what it read of the folder in the
    // background (CHostSession::Open) instead of reading again.
    CStartUp(CVantroDlgModel& model, IStartUpWindow& window, CHostPreload* pPreload = nullptr);

    // Runs the steps for the whole command line, on the host in folder
    // (Windows form: the program's own folder). When the folder cannot be
    // opened (the user has been told why), the dialog ends at once.
    STARTUP_RESULT Run(std::string_view commandLine, const std::string& folder);

private:
    void RunCoreStep(STARTUP_STEP step, const std::string& folder, STARTUP_RESULT& result);

    CVantroDlgModel& m_Model;
    IStartUpWindow& m_Window;
    CHostPreload* m_pPreload;
};
