// The main window's start-up: its steps in order, the window's and the
// core's share, the program's command line, and the uninstall mode.
#include "app/StartUp.h"
#include "app/HostSession.h"
#include "app/PlugInSet.h"
#include "app/PlugInSetList.h"
#include "app/SwitchJournal.h"
#include "app/VantroDlgModel.h"
#include "app/VantroDoc.h"
#include "lib/fw/MessageBox.h"
#include "tests/app/FakeSetListView.h"
#include "tests/support/ProcessTable.h"
#include "tests/support/host/HostFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

TEST(ProgramCommandLine, ArgumentsAfterTheProgramsPath) {
    struct Case {
        const char* commandLine;
        const char* arguments;
        BOOL bUninstall;
    } cases[] = {
        {"VantroHX.exe", "", FALSE},
        {"VantroHX.exe /UNINSTALL", "/UNINSTALL", TRUE},
        {"\"C:\\Program Files\\Adobe\\VantroHX.exe\" /UNINSTALL", "/UNINSTALL", TRUE},
        {"\"C:\\Program Files\\Adobe\\VantroHX.exe\"  \t -x uninstall", "-x uninstall", TRUE},
        // The program's own folder says nothing about the mode.
        {"\"C:\\Uninstall\\VantroHX.exe\"", "", FALSE},
        {"C:\\UNINSTALL\\VantroHX.exe", "", FALSE},
        {"C:\\Uninstall\\VantroHX.exe UnInstall", "UnInstall", FALSE},  // mixed case: no
        {"C:\\x\\VantroHX.exe preuninstaller", "preuninstaller", TRUE}, // inside a word
        {"\"C:\\a b\\VantroHX.exe", "", FALSE}, // an unterminated quote: all path
        {"", "", FALSE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PROGRAM_Arguments(c.commandLine), c.arguments) << c.commandLine;
        EXPECT_EQ(PROGRAM_IsUninstall(c.commandLine), c.bUninstall) << c.commandLine;
    }
}

TEST(StartUpSteps, OrderAndWhoCarriesThemOut) {
    std::vector<std::string> names;
    std::string owners;
    for (const STARTUP_STEP step : STARTUP_Steps(FALSE)) {
        names.emplace_back(STARTUP_StepName(step));
        owners += STARTUP_IsWindowStep(step) ? 'w' : 'c';
    }
    EXPECT_EQ(names, (std::vector<std::string>{"help", "companion", "title", "icons", "host icon",
                                               "sets list", "load", "recover", "fill list",
                                               "file button", "edit button"}));
    EXPECT_EQ(owners, "wwwwwwcccww");
    const std::vector<STARTUP_STEP> uninstall = STARTUP_Steps(TRUE);
    ASSERT_EQ(uninstall.size(), names.size() + 2);
    EXPECT_EQ(uninstall[names.size()], STARTUP_STEP::Uninstall);
    EXPECT_EQ(uninstall.back(), STARTUP_STEP::EndDialog);
    EXPECT_FALSE(STARTUP_IsWindowStep(STARTUP_STEP::Uninstall));
    EXPECT_TRUE(STARTUP_IsWindowStep(STARTUP_STEP::EndDialog));
}

// Records the window's steps, and what the list held when the menu buttons
// were attached.
class FakeStartUpWindow : public IStartUpWindow {
public:
    explicit FakeStartUpWindow(CVantroDlgModel& model) : m_Model(model) {}
    void RunStep(STARTUP_STEP step) override {
        steps.emplace_back(STARTUP_StepName(step));
        if (step == STARTUP_STEP::EditMenuButton) {
            rowsAtButtons = m_Model.List().GetCount();
        }
    }
    std::vector<std::string> steps;
    int rowsAtButtons = -1;

private:
    CVantroDlgModel& m_Model;
};

class StartUpTest : public ::testing::Test {
protected:
    void SetUp() override { m_Host.MakeHost("Photoshp.exe", "7.0"); }
    STARTUP_RESULT Start(const std::string& arguments, std::string folder = "") {
        m_pModel = std::make_unique<CVantroDlgModel>(m_Session);
        m_pModel->SetWriterWait(0);
        m_pWindow = std::make_unique<FakeStartUpWindow>(*m_pModel);
        CStartUp startUp(*m_pModel, *m_pWindow);
        if (folder.empty()) {
            folder = m_Host.Root();
        }
        STARTUP_RESULT result = startUp.Run("\"" + folder + "VantroHX.exe\" " + arguments, folder);
        if (result.bOpened) {
            m_pDoc = &m_Session.Doc();
        }
        return result;
    }
    bool Enabled(const std::string& rel) { return fs::exists(m_Host.Native("Plug-ins/" + rel)); }

    HostFixture m_Host;
    CHostSession m_Session;
    CVantroDoc* m_pDoc = nullptr;
    std::unique_ptr<CVantroDlgModel> m_pModel;
    std::unique_ptr<FakeStartUpWindow> m_pWindow;
    CMessageBoxCapture m_Messages{IDOK};
};

TEST_F(StartUpTest, AFirstStartFillsTheListWithTheHostsSets) {
    m_Host.AddPlugIn("a.8bf");
    const STARTUP_RESULT result = Start("");
    EXPECT_FALSE(result.bUninstall);
    EXPECT_EQ(m_pWindow->steps,
              (std::vector<std::string>{"help", "companion", "title", "icons", "host icon",
                                        "sets list", "file button", "edit button"}));
    EXPECT_EQ(m_pDoc->m_MasterList.GetCount(), 1);
    ASSERT_GT(m_pDoc->m_Sets.GetCount(), 0);
    // The list holds copies of the document's sets before the buttons come.
    EXPECT_EQ(m_pWindow->rowsAtButtons, m_pDoc->m_Sets.GetCount());
    EXPECT_EQ(m_pModel->List().GetItem(0)->m_Set.m_Name, m_pDoc->m_Sets.GetAt(0)->m_Name);
    EXPECT_NE(&m_pModel->List().GetItem(0)->m_Set, m_pDoc->m_Sets.GetAt(0));
    EXPECT_FALSE(m_pModel->IsModified());
    EXPECT_FALSE(fs::exists(m_Host.Native("config.VantroHX"))); // nothing saved
    EXPECT_TRUE(m_Messages.Texts().empty());
}

TEST_F(StartUpTest, UninstallBringsEveryPlugInBackAndEnds) {
    // Two plug-ins of one file name in different folders: both come back.
    m_Host.AddPlugIn("A/Blur.8bf", false);
    m_Host.AddPlugIn("B/blur.8BF", false);
    m_Host.AddPlugIn("x.8bf", false);
    {
        CVantroDoc doc(&m_Host.Host());
        doc.LoadMaster();
        ASSERT_TRUE(doc.SaveMaster());
    }
    const STARTUP_RESULT result = Start("/UNINSTALL");
    EXPECT_TRUE(result.bUninstall);
    EXPECT_EQ(m_pWindow->steps.back(), "end");
    EXPECT_EQ(result.uninstall.enabled, 3);
    for (const char* rel : {"A/Blur.8bf", "B/blur.8BF", "x.8bf"}) {
        EXPECT_TRUE(Enabled(rel)) << rel;
    }
    EXPECT_FALSE(fs::exists(m_Host.Native("config.VantroHX")));
    EXPECT_EQ(result.uninstall.filesLeft, 0);
    EXPECT_FALSE(fs::exists(m_Host.Native("config.VantroHX.lock"))); // nothing of ours stays
    EXPECT_TRUE(m_Messages.Texts().empty());
}

TEST_F(StartUpTest, AFolderThatCannotBeOpenedEndsTheDialog) {
    const STARTUP_RESULT result = Start("", m_Host.Root() + "missing\\");
    EXPECT_FALSE(result.bOpened);
    EXPECT_EQ(m_pWindow->steps, (std::vector<std::string>{"help", "companion", "title", "icons",
                                                          "host icon", "sets list", "end"}));
    EXPECT_EQ(m_Messages.Texts().size(), 1u);
}

TEST_F(StartUpTest, UninstallWaitsForNoOtherWriter) {
    m_Host.AddPlugIn("x.8bf", false);
    CHostSession other;
    ASSERT_EQ(other.Open(m_Host.Root().c_str(), TRUE, 0), HOST_OPEN::Opened);
    m_Messages.Clear();
    const STARTUP_RESULT result = Start("/UNINSTALL");
    EXPECT_EQ(m_Messages.Texts().size(), 1u);
    EXPECT_TRUE(fs::exists(m_Host.Native("Plug-ins (disabled)/x.8bf")));
    EXPECT_TRUE(fs::exists(m_Host.Native("config.VantroHX.lock")));
    EXPECT_EQ(result.uninstall.enabled, 0);
    EXPECT_EQ(m_pWindow->steps.back(), "end");
}

TEST_F(StartUpTest, UninstallWithAPlugInThatCannotMoveKeepsTheSetsAndSaysSo) {
    m_Host.AddPlugIn("x.8bf", false);
    m_Host.AddPlugIn("y.8bf", false);
    {
        CVantroDoc doc(&m_Host.Host());
        doc.LoadMaster();
        ASSERT_TRUE(doc.SaveMaster());
    }
    fs::create_directories(m_Host.Native("Plug-ins/x.8bf")); // in the way
    const STARTUP_RESULT result = Start("/UNINSTALL");
    EXPECT_EQ(result.uninstall.failed, 1);
    EXPECT_TRUE(fs::exists(m_Host.Native("config.VantroHX")));
    EXPECT_TRUE(fs::exists(m_Host.Native("Plug-ins (disabled)/x.8bf")));
    EXPECT_EQ(m_Messages.Texts(),
              std::vector<std::string>{STARTUP_UninstallFailedText(result.uninstall)});
    EXPECT_EQ(m_pWindow->steps.back(), "end");
}

TEST_F(StartUpTest, UninstallWhileTheHostRunsMovesAndDeletesNothing) {
    m_Host.AddPlugIn("x.8bf", false);
    {
        CVantroDoc doc(&m_Host.Host());
        doc.LoadMaster();
        ASSERT_TRUE(doc.SaveMaster());
    }
    FakeProcessTable table;
    table.Add({{m_Host.Host().m_PathName}});
    const STARTUP_RESULT result = Start("/UNINSTALL");
    EXPECT_TRUE(result.uninstall.hostRunning);
    EXPECT_EQ(
        m_Messages.Texts(),
        std::vector<std::string>{"Adobe Photoshop is currently running.  Cannot switch sets."});
    EXPECT_TRUE(fs::exists(m_Host.Native("config.VantroHX")));
    EXPECT_TRUE(fs::exists(m_Host.Native("Plug-ins (disabled)/x.8bf")));
    EXPECT_EQ(m_pWindow->steps.back(), "end");
}

} // namespace

namespace {

// A switch to "Lean" that a crash cut off: a.8bf already moved to the
// disabled folder, b.8bf not yet.
class InterruptedStartTest : public StartUpTest {
protected:
    void SetUp() override {
        StartUpTest::SetUp();
        Arrange();
    }
    void Arrange() {
        fs::remove_all(m_Host.Native("Plug-ins"));
        fs::remove_all(m_Host.Native("Plug-ins (disabled)"));
        fs::remove(m_Host.Native(kJournalFileName));
        fs::create_directories(m_Host.Native("Plug-ins"));
        m_Host.AddPlugIn("a.8bf", false);
        m_Host.AddPlugIn("b.8bf", true);
        JOURNAL_PLAN plan;
        plan.setName = "Lean";
        plan.enabledFolder = m_Host.PlugInsPath();
        plan.disabledFolder = m_Host.DisabledPath();
        plan.moves = {{"a.8bf", false}, {"b.8bf", false}};
        ASSERT_TRUE(JOURNAL_Write(m_Host.Dir().Win(kJournalFileName).c_str(), plan));
    }
    // "E" or "D" for each of a.8bf and b.8bf.
    std::string Where() {
        std::string where;
        for (const char* rel : {"a.8bf", "b.8bf"}) {
            where += Enabled(rel) ? 'E' : 'D';
        }
        return where;
    }
    bool Journal() { return m_Host.Dir().Exists(kJournalFileName); }
};

TEST_F(InterruptedStartTest, FinishUndoOrLeaveIt) {
    struct Case {
        int answer;
        const char* where;
        bool journal;
    } cases[] = {
        {IDYES, "DD", false},   // finished: both in the disabled folder
        {IDNO, "EE", false},    // undone: both where they were before
        {IDCANCEL, "DE", true}, // left as it is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        Arrange();
        m_Messages.Clear();
        m_Messages.SetAnswer(c.answer);
        const STARTUP_RESULT result = Start("");
        ASSERT_TRUE(result.bOpened);
        ASSERT_GE(m_Messages.Texts().size(), 1u);
        const std::string question = m_Messages.Texts()[0];
        EXPECT_EQ(question.rfind("A switch to \"Lean\" was interrupted: 1 of 2 moves made.", 0), 0u)
            << question;
        EXPECT_EQ(m_Messages.Messages()[0].type, MB_YESNOCANCEL | MB_ICONQUESTION);
        EXPECT_EQ(m_Messages.Texts().size(), 1u);
        EXPECT_EQ(Where(), c.where);
        EXPECT_EQ(Journal(), c.journal);
        EXPECT_EQ(m_pModel->IsInterrupted(), c.journal ? TRUE : FALSE);
        EXPECT_FALSE(m_Session.IsLocked());
        // The list is there either way.
        EXPECT_GT(m_pModel->List().GetCount(), 0);
    }
}

TEST_F(InterruptedStartTest, ASwitchWhileOneIsLeftAsksAgainAndMovesNothing) {
    m_Messages.SetAnswer(IDCANCEL);
    Start("");
    m_Messages.Clear();
    m_pModel->List().OnSelChange(0);
    m_pModel->OnCommand(ID_SWITCH_TO_SET);
    ASSERT_EQ(m_Messages.Texts().size(), 1u); // the question again, no refusal of the engine's
    EXPECT_EQ(m_Messages.Texts()[0], DLG_RecoveryQuestion(m_Session.Recovery()));
    EXPECT_EQ(Where(), "DE");
    // The sets can still be saved meanwhile.
    EXPECT_TRUE(m_pModel->Save());
    // Asked once more, the user finishes it; the switch then runs.
    m_Messages.Clear();
    m_Messages.SetAnswer(IDYES);
    m_pModel->OnCommand(ID_SWITCH_TO_SET);
    EXPECT_FALSE(Journal());
    EXPECT_FALSE(m_pModel->IsInterrupted());
}

TEST_F(InterruptedStartTest, AJournalThatCannotBeUsedIsOfferedForRemoval) {
    m_Host.Dir().WriteFile(kJournalFileName, "not a journal");
    for (const int answer : {IDNO, IDYES}) {
        m_Messages.Clear();
        m_Messages.SetAnswer(answer);
        Start("");
        ASSERT_EQ(m_Messages.Texts().size(), 1u);
        EXPECT_NE(m_Messages.Texts()[0].find("cannot be used"), std::string::npos);
        EXPECT_EQ(m_Messages.Messages()[0].type, MB_YESNO | MB_ICONEXCLAMATION);
        EXPECT_EQ(Journal(), answer == IDNO);
        EXPECT_EQ(Where(), "DE"); // nothing moves either way
    }
}

TEST_F(InterruptedStartTest, TheUninstallWaitsWhileOneIsLeft) {
    {
        CVantroDoc doc(&m_Host.Host());
        doc.LoadMaster();
        ASSERT_TRUE(doc.SaveMaster());
    }
    m_Messages.SetAnswer(IDCANCEL);
    const STARTUP_RESULT result = Start("/UNINSTALL");
    ASSERT_EQ(m_Messages.Texts().size(), 2u);
    EXPECT_EQ(m_Messages.Texts()[1], STARTUP_UNINSTALL_WAITS_TEXT);
    EXPECT_EQ(Where(), "DE");
    EXPECT_TRUE(m_Host.Dir().Exists("config.VantroHX"));
    EXPECT_EQ(m_pWindow->steps.back(), "end");
    EXPECT_EQ(result.uninstall.enabled, 0);
}

TEST_F(InterruptedStartTest, FinishedThenUninstalled) {
    m_Messages.SetAnswer(IDYES);
    const STARTUP_RESULT result = Start("/UNINSTALL");
    EXPECT_EQ(Where(), "EE");
    EXPECT_FALSE(Journal());
    EXPECT_EQ(result.uninstall.failed, 0);
    EXPECT_FALSE(fs::exists(m_Host.Native("Plug-ins (disabled)")));
}

} // namespace
