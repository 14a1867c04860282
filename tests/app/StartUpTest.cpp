// The main window's start-up: its steps in order, the window's and the
// core's share, the program's command line, and the uninstall mode.
#include "app/StartUp.h"
#include "app/HostSession.h"
#include "app/PlugInSet.h"
#include "app/PlugInSetList.h"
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
