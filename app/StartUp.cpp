#include "app/StartUp.h"

#include "app/HostSession.h"
#include "app/VantroDlgModel.h"
#include "app/VantroDoc.h"
#include "lib/fw/MessageBox.h"

#include <string>

const char* STARTUP_StepName(STARTUP_STEP step) {
    switch (step) {
    case STARTUP_STEP::HelpSetUp:
        return "help";
    case STARTUP_STEP::Companion:
        return "companion";
    case STARTUP_STEP::Title:
        return "title";
    case STARTUP_STEP::Icons:
        return "icons";
    case STARTUP_STEP::HostIcon:
        return "host icon";
    case STARTUP_STEP::SetsList:
        return "sets list";
    case STARTUP_STEP::Recover:
        return "recover";
    case STARTUP_STEP::LoadDocument:
        return "load";
    case STARTUP_STEP::FillList:
        return "fill list";
    case STARTUP_STEP::FileMenuButton:
        return "file button";
    case STARTUP_STEP::EditMenuButton:
        return "edit button";
    case STARTUP_STEP::Uninstall:
        return "uninstall";
    case STARTUP_STEP::EndDialog:
        return "end";
    }
    return "?";
}

BOOL STARTUP_IsWindowStep(STARTUP_STEP step) {
    switch (step) {
    case STARTUP_STEP::LoadDocument:
    case STARTUP_STEP::Recover:
    case STARTUP_STEP::FillList:
    case STARTUP_STEP::Uninstall:
        return FALSE;
    default:
        return TRUE;
    }
}

std::vector<STARTUP_STEP> STARTUP_Steps(BOOL bUninstall) {
    std::vector<STARTUP_STEP> steps{
        STARTUP_STEP::HelpSetUp,      STARTUP_STEP::Companion,      STARTUP_STEP::Title,
        STARTUP_STEP::Icons,          STARTUP_STEP::HostIcon,       STARTUP_STEP::SetsList,
        STARTUP_STEP::LoadDocument,   STARTUP_STEP::Recover,        STARTUP_STEP::FillList,
        STARTUP_STEP::FileMenuButton, STARTUP_STEP::EditMenuButton,
    };
    if (bUninstall) {
        steps.push_back(STARTUP_STEP::Uninstall);
        steps.push_back(STARTUP_STEP::EndDialog);
    }
    return steps;
}

std::string_view PROGRAM_Arguments(std::string_view commandLine) {
    std::size_t i = 0;
    if (!commandLine.empty() && commandLine[0] == '"') {
        const std::size_t close = commandLine.find('"', 1);
        if (close == std::string_view::npos) {
            return {}; // the whole line is the program's path
        }
        i = close + 1;
    }
    while (i < commandLine.size() && commandLine[i] != ' ' && commandLine[i] != '\t') {
        ++i;
    }
    while (i < commandLine.size() && (commandLine[i] == ' ' || commandLine[i] == '\t')) {
        ++i;
    }
    return commandLine.substr(i);
}

BOOL PROGRAM_IsUninstall(std::string_view commandLine) {
    const std::string arguments(PROGRAM_Arguments(commandLine));
    return IsUninstallCommandLine(arguments.c_str());
}

std::string STARTUP_UninstallFailedText(const UNINSTALL_RESULT& result) {
    std::string text =
        std::to_string(result.failed) + (result.failed == 1 ? " plug-in" : " plug-ins") +
        " could not be moved back into the plug-ins folder. config.VantroHX was kept, with "
        "your sets: run the uninstall again once those files can be moved.";
    const std::size_t left = result.leftDisabled.size() + result.leftDisabledForeign.size();
    if (left != 0) {
        text += "\n\n" + std::to_string(left) + (left == 1 ? " of them is" : " of them are") +
                " in the disabled folder under a name that Windows cannot hold or a path too "
                "long for Vantro HX: move them into the plug-ins folder yourself.";
    }
    return text;
}

CStartUp::CStartUp(CVantroDlgModel& model, IStartUpWindow& window, CHostPreload* pPreload)
    : m_Model(model), m_Window(window), m_pPreload(pPreload) {}

STARTUP_RESULT CStartUp::Run(std::string_view commandLine, const std::string& folder) {
    STARTUP_RESULT result;
    result.bUninstall = PROGRAM_IsUninstall(commandLine);
    for (const STARTUP_STEP step : STARTUP_Steps(result.bUninstall)) {
        if (!result.bOpened && step > STARTUP_STEP::LoadDocument &&
            step != STARTUP_STEP::EndDialog) {
            continue; // no host, no document: the dialog only ends
        }
        result.steps.push_back(step);
        if (STARTUP_IsWindowStep(step)) {
            m_Window.RunStep(step);
        } else {
            RunCoreStep(step, folder, result);
        }
    }
    if (!result.bOpened && result.steps.back() != STARTUP_STEP::EndDialog) {
        result.steps.push_back(STARTUP_STEP::EndDialog);
        m_Window.RunStep(STARTUP_STEP::EndDialog);
    }
    return result;
}

void CStartUp::RunCoreStep(STARTUP_STEP step, const std::string& folder, STARTUP_RESULT& result) {
    CHostSession& session = m_Model.Session();
    switch (step) {
    case STARTUP_STEP::LoadDocument:
        // Reading needs no lock; saves and switches take it when they run.
        if (session.IsOpen()) {
            session.Load();
            result.bOpened = TRUE;
        } else {
            result.bOpened = session.Open(folder.c_str(), FALSE, CHostSession::kWriterWaitMs,
                                          m_pPreload) == HOST_OPEN::Opened;
        }
        break;
    case STARTUP_STEP::Recover:
        m_Model.TakeRecovery();
        m_Model.OfferRecovery();
        break;
    case STARTUP_STEP::FillList:
        m_Model.AfterLoad();
        if (!result.bUninstall) {
            m_Model.SayWhenNoHost(); // the list stays empty: why, and what to do
        }
        break;
    case STARTUP_STEP::Uninstall: {
        if (m_Model.IsInterrupted()) {
            AfxMessageBox(STARTUP_UNINSTALL_WAITS_TEXT, MB_OK | MB_ICONEXCLAMATION);
            break; // the uninstall waits until the interrupted switch is settled
        }
        CHostWriteScope lock(session, m_Model.GetWriterWait());
        if (!lock.IsHeld()) {
            break; // another writer has the host: nothing moves, nothing goes
        }
        result.uninstall = RunUninstall(session.Doc());
        if (result.uninstall.failed != 0) {
            AfxMessageBox(STARTUP_UninstallFailedText(result.uninstall),
                          MB_OK | MB_ICONEXCLAMATION);
        } else if (!result.uninstall.hostRunning && !result.uninstall.configIncomplete) {
            // Nothing of the program stays beside the host.
            session.UnlockAndRemoveLockFile();
        }
        break;
    }
    default:
        break;
    }
}
