// The main window without its window: keys and commands, Save and OK, asking
// before ending with changes, the master file changed on disk by another
// program, and the base sets dialog's OK and Cancel.
#include "app/VantroDlgModel.h"
#include "app/GlobalSetsDlgModel.h"
#include "app/HostApp.h"
#include "app/HostSession.h"
#include "app/PlugInSet.h"
#include "app/PlugInSetList.h"
#include "app/VantroDoc.h"
#include "lib/base/HLPFILE.h"
#include "lib/base/STRINGLIST.h"
#include "lib/fw/MessageBox.h"
#include "lib/os/Paths.h"
#include "tests/app/FakeSetListView.h"
#include "tests/support/ProcessTable.h"
#include "tests/support/TempDir.h"
#include "tests/support/host/HostFixture.h"
#include "tests/support/host/HostStartRecorder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using fakes::FakeClipboard;
using fakes::FakeDlgView;
using fakes::FakeSetListView;

std::vector<std::string> Names(const CPlugInSetList& list) {
    std::vector<std::string> names;
    for (int i = 0; i < list.GetCount(); ++i) {
        names.push_back(list.GetAt(i)->m_Name);
    }
    return names;
}

TEST(Accelerators, Table128) {
    struct Case {
        UINT vkey;
        BYTE modifiers;
        UINT nCmd;
    } cases[] = {
        {'B', ACCEL_CONTROL, ID_BASE_SETS},
        {'C', ACCEL_CONTROL, ID_EDIT_COPY},
        {'D', ACCEL_CONTROL, ID_EDIT_SELECT_NONE},
        {'Q', ACCEL_CONTROL, ID_APP_EXIT},
        {'S', ACCEL_CONTROL, ID_FILE_SAVE},
        {'V', ACCEL_CONTROL, ID_EDIT_PASTE},
        {VKEY_DELETE, 0, ID_EDIT_CLEAR},
        {VKEY_DELETE, ACCEL_SHIFT, ID_EDIT_CUT},
        {VKEY_INSERT, ACCEL_CONTROL, ID_EDIT_COPY},
        {VKEY_INSERT, ACCEL_SHIFT, ID_EDIT_PASTE},
        {VKEY_RETURN, ACCEL_ALT, ID_EDIT_PROPERTIES},
        {'X', ACCEL_CONTROL, ID_EDIT_CUT},
        // Keys the table does not have go to the dialog's own processing.
        {VKEY_RETURN, 0, 0},
        {VKEY_ESCAPE, 0, 0},
        {'S', 0, 0},
        {'S', ACCEL_CONTROL | ACCEL_SHIFT, 0}, // modifiers must match exactly
        {'A', ACCEL_CONTROL, 0},               // Select All is not in the table
        {VKEY_INSERT, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PROGRAM_TranslateKey(c.vkey, c.modifiers), c.nCmd)
            << c.vkey << " with " << int(c.modifiers);
    }
    EXPECT_EQ(PROGRAM_Accelerators().size(), 12u);
}

TEST(Menus, FileMenuTextsAndKeys) {
    // Every key a File menu text promises is a key of table 128 for that command.
    for (const MENU_ITEM& item : PROGRAM_MenuItems(IDR_FILE_MENU)) {
        const std::string text = item.text;
        const auto tab = text.find("\tCtrl+");
        if (tab == std::string::npos) {
            continue;
        }
        const char key = text[tab + 6];
        EXPECT_EQ(PROGRAM_TranslateKey(static_cast<UINT>(key), ACCEL_CONTROL), item.nID) << text;
    }
    EXPECT_EQ(PROGRAM_MenuCommands(IDR_FILE_MENU),
              (std::vector<UINT>{ID_FILE_SAVE, ID_BASE_SETS, ID_APP_EXIT, ID_APP_ABOUT}));
    EXPECT_TRUE(PROGRAM_MenuItems(999).empty());
}

class VantroDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Host.MakeHost("Photoshp.exe", "7.0");
        m_Host.AddPlugIn("a.8bf");
        Load();
    }
    // A document loaded from the host folder as it is now, and the window's
    // model over it.
    void Load() {
        m_pModel.reset();
        const bool bFirstStart = !m_Host.Dir().Exists("config.VantroHX");
        if (m_Session.IsOpen()) {
            m_Session.Load();
        } else {
            ASSERT_EQ(m_Session.Open(m_Host.Root().c_str(), FALSE), HOST_OPEN::Opened);
        }
        m_pDoc = &m_Session.Doc();
        if (bFirstStart) {
            // Two sets of known names in place of the host's own.
            m_pDoc->m_Sets.RemoveAll();
            m_pDoc->m_Sets.AddTail(new CPlugInSet("Full", 16));
            m_pDoc->m_Sets.AddTail(new CPlugInSet("Lean", 16));
        }
        m_pModel = std::make_unique<CVantroDlgModel>(m_Session);
        m_pModel->Attach(&m_View, &m_ListView, &m_Clipboard);
        m_pModel->SetWriterWait(0);
        m_pModel->AfterLoad();
    }
    std::string MasterBytes() {
        return m_Host.Dir().Exists("config.VantroHX") ? m_Host.Dir().ReadFile("config.VantroHX")
                                                      : std::string("(none)");
    }
    // The sets a fresh load of the master file has.
    std::vector<std::string> StoredSets() {
        CVantroDoc doc(&m_Host.Host());
        doc.LoadMaster();
        return Names(doc.m_Sets);
    }

    HostFixture m_Host;
    CHostSession m_Session;
    CVantroDoc* m_pDoc = nullptr;
    std::unique_ptr<CVantroDlgModel> m_pModel;
    FakeDlgView m_View;
    FakeSetListView m_ListView;
    FakeClipboard m_Clipboard;
    CMessageBoxCapture m_Messages{IDCANCEL};
};

TEST_F(VantroDlgTest, KeysThroughTheEditButtonReachListAndWindow) {
    CItemListBoxModel& list = m_pModel->List();
    list.OnSelChange(1);
    // Ctrl+C copies the selected set, wherever the focus is.
    EXPECT_TRUE(m_pModel->TranslateKey('C', ACCEL_CONTROL));
    EXPECT_EQ(m_Clipboard.bytes, SETCLIP_Format(list.GetItem(1)->m_Set));
    // Ctrl+S saves, as the File menu says.
    EXPECT_TRUE(m_pModel->TranslateKey('S', ACCEL_CONTROL));
    EXPECT_EQ(StoredSets(), (std::vector<std::string>{"Full", "Lean"}));
    // Ctrl+B opens the base sets.
    EXPECT_TRUE(m_pModel->TranslateKey('B', ACCEL_CONTROL));
    EXPECT_EQ(m_View.calls, std::vector<std::string>{"base sets"});
    // Delete clears the selected set, Ctrl+V pastes it back.
    EXPECT_TRUE(m_pModel->TranslateKey(VKEY_DELETE, 0));
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_TRUE(m_pModel->TranslateKey('V', ACCEL_CONTROL));
    EXPECT_EQ(list.GetCount(), 2);
    // Ctrl+Q exits; with changes it asks first (Cancel: it stays).
    EXPECT_TRUE(m_pModel->TranslateKey('Q', ACCEL_CONTROL));
    EXPECT_TRUE(m_View.ended.empty());
    EXPECT_EQ(m_Messages.Texts(), std::vector<std::string>{DLG_SAVE_CHANGES_TEXT});
    // Enter and Escape are the dialog's.
    EXPECT_FALSE(m_pModel->TranslateKey(VKEY_RETURN, 0));
    EXPECT_FALSE(m_pModel->TranslateKey(VKEY_ESCAPE, 0));
}

TEST_F(VantroDlgTest, EndingAsksOnlyWhenSomethingChanged) {
    struct Case {
        const char* label;
        bool bChange;
        UINT nCmd; // how the window is ended
        int answer;
        std::vector<int> ended;
        bool bAsked;
        bool bSaved;
    } cases[] = {
        {"Exit unchanged", false, ID_APP_EXIT, IDYES, {DLG_IDCANCEL}, false, false},
        {"Escape unchanged", false, DLG_IDCANCEL, IDYES, {DLG_IDCANCEL}, false, false},
        {"Exit, Yes", true, ID_APP_EXIT, IDYES, {DLG_IDCANCEL}, true, true},
        {"Exit, No", true, ID_APP_EXIT, IDNO, {DLG_IDCANCEL}, true, false},
        {"Exit, Cancel", true, ID_APP_EXIT, IDCANCEL, {}, true, false},
        {"Escape, No", true, DLG_IDCANCEL, IDNO, {DLG_IDCANCEL}, true, false},
        {"Escape, Cancel", true, DLG_IDCANCEL, IDCANCEL, {}, true, false},
        {"Enter changed", true, DLG_IDOK, IDCANCEL, {DLG_IDOK}, false, true},
        {"Enter unchanged", false, DLG_IDOK, IDCANCEL, {DLG_IDOK}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::error_code error;
        std::filesystem::remove(m_Host.Native("config.VantroHX"), error);
        Load();
        m_View.ended.clear();
        m_Messages.Clear();
        m_Messages.SetAnswer(c.answer);
        if (c.bChange) {
            m_pModel->List().OnSelChange(0);
            m_pModel->OnCommand(ID_EDIT_CLEAR);
        }
        EXPECT_EQ(m_pModel->IsModified(), c.bChange ? TRUE : FALSE);
        EXPECT_TRUE(m_pModel->OnCommand(c.nCmd));
        EXPECT_EQ(m_View.ended, c.ended);
        EXPECT_EQ(!m_Messages.Texts().empty(), c.bAsked);
        if (c.bAsked) {
            EXPECT_EQ(m_Messages.Messages()[0].type, MB_YESNOCANCEL | MB_ICONQUESTION);
        }
        EXPECT_EQ(m_Host.Dir().Exists("config.VantroHX"), c.bSaved);
        if (c.bSaved) {
            EXPECT_EQ(StoredSets().size(), c.bChange ? 1u : 2u);
            EXPECT_FALSE(m_pModel->IsModified());
        }
    }
}

TEST_F(VantroDlgTest, WhatModifiesAndWhatDoesNot) {
    CItemListBoxModel& list = m_pModel->List();
    EXPECT_FALSE(m_pModel->IsModified()); // the first-start sets are no change of the user's
    list.OnSelChange(0);
    m_pModel->OnCommand(ID_EDIT_COPY);
    m_pModel->OnCommand(ID_EDIT_SELECT_NONE);
    m_pModel->OnCommand(ID_APP_ABOUT);
    EXPECT_FALSE(m_pModel->IsModified());
    m_pModel->OnCommand(ID_EDIT_PASTE);
    EXPECT_TRUE(m_pModel->IsModified());
    EXPECT_TRUE(m_pModel->Save());
    EXPECT_FALSE(m_pModel->IsModified());
    EXPECT_EQ(StoredSets(), (std::vector<std::string>{"Full", "Lean", "Full"}));

    // The base sets dialog: Cancel, and OK without a change, change nothing;
    // OK after a change does.
    m_View.onBaseSets = [](CGlobalSetsDlgModel&) { return static_cast<int>(DLG_IDCANCEL); };
    m_pModel->OnCommand(ID_BASE_SETS);
    m_View.onBaseSets = [](CGlobalSetsDlgModel& dialog) {
        dialog.OnOK();
        return static_cast<int>(DLG_IDOK);
    };
    m_pModel->OnCommand(ID_BASE_SETS);
    EXPECT_FALSE(m_pModel->IsModified());
    m_View.onBaseSets = [](CGlobalSetsDlgModel& dialog) {
        dialog.List().OnSelChange(0);
        dialog.OnCommand(ID_EDIT_CLEAR);
        dialog.OnOK();
        return static_cast<int>(DLG_IDOK);
    };
    const int before = m_pDoc->m_BaseSets.GetCount();
    ASSERT_GT(before, 0);
    m_pModel->OnCommand(ID_BASE_SETS);
    EXPECT_EQ(m_pDoc->m_BaseSets.GetCount(), before - 1);
    EXPECT_TRUE(m_pModel->IsModified());
}

TEST_F(VantroDlgTest, SaveWritesTheRowsAndTheirOrder) {
    CItemListBoxModel& list = m_pModel->List();
    m_pDoc->m_Sets.AddTail(new CPlugInSet("Stale", 16)); // the document's copy is not shown
    list.OnSelChange(0);
    m_pModel->OnCommand(ID_EDIT_CUT);
    m_pModel->OnCommand(ID_EDIT_PASTE);
    m_pModel->OnCommand(ID_FILE_SAVE);
    EXPECT_EQ(StoredSets(), (std::vector<std::string>{"Lean", "Full"}));
    EXPECT_EQ(Names(m_pDoc->m_Sets), (std::vector<std::string>{"Lean", "Full"}));
    EXPECT_TRUE(m_View.ended.empty()); // Save stays
}

TEST_F(VantroDlgTest, AMasterFileAnotherProgramWroteIsReplacedOnlyWhenTheUserSaysSo) {
    ASSERT_TRUE(m_pModel->Save());
    EXPECT_FALSE(m_pModel->MasterFileChanged());
    // Another program (the command line, say) writes the file meanwhile.
    const std::string theirs = MasterBytes() + std::string("\0\0\0\0", 4);
    m_Host.Dir().WriteFile("config.VantroHX", theirs);
    EXPECT_TRUE(m_pModel->MasterFileChanged());

    m_Messages.SetAnswer(IDNO);
    EXPECT_FALSE(m_pModel->Save());
    ASSERT_EQ(m_Messages.Texts().size(), 1u);
    EXPECT_EQ(m_Messages.Texts()[0], DLG_MasterChangedText(m_Host.Native("config.VantroHX")));
    EXPECT_EQ(m_Messages.Messages()[0].type, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2);
    EXPECT_EQ(MasterBytes(), theirs);
    // Enter does not end the window when the save did not happen.
    m_pModel->OnCommand(DLG_IDOK);
    EXPECT_TRUE(m_View.ended.empty());
    EXPECT_EQ(MasterBytes(), theirs);

    m_Messages.Clear();
    m_Messages.SetAnswer(IDYES);
    EXPECT_TRUE(m_pModel->Save());
    EXPECT_NE(MasterBytes(), theirs);
    EXPECT_FALSE(m_pModel->MasterFileChanged());
    // Once written, the next save asks nothing.
    m_Messages.Clear();
    EXPECT_TRUE(m_pModel->Save());
    EXPECT_TRUE(m_Messages.Texts().empty());
}

TEST_F(VantroDlgTest, AMasterFileThatCameOrWentCountsAsChanged) {
    // No master file at the load; another program made one.
    EXPECT_FALSE(m_pModel->MasterFileChanged());
    m_Host.Dir().WriteFile("config.VantroHX", "x");
    EXPECT_TRUE(m_pModel->MasterFileChanged());
    m_Messages.SetAnswer(IDNO);
    EXPECT_FALSE(m_pModel->Save());
    EXPECT_EQ(MasterBytes(), "x");
    // Loaded, then removed by another program.
    std::filesystem::remove(m_Host.Native("config.VantroHX"));
    Load();
    m_Messages.SetAnswer(IDYES);
    ASSERT_TRUE(m_pModel->Save());
    std::filesystem::remove(m_Host.Native("config.VantroHX"));
    EXPECT_TRUE(m_pModel->MasterFileChanged());
}

TEST_F(VantroDlgTest, AnotherWriterKeepsSavesAndSwitchesOut) {
    const std::string busy = "Another Vantro HX is changing the plug-ins or sets of this host. "
                             "Try again when it has finished.";
    CItemListBoxModel& list = m_pModel->List();
    list.OnSelChange(0); // "Full" enables nothing: a switch would disable a.8bf
    {
        CHostSession other;
        ASSERT_EQ(other.Open(m_Host.Root().c_str(), TRUE, 0), HOST_OPEN::Opened);
        EXPECT_FALSE(m_pModel->Save());
        EXPECT_FALSE(m_Host.Dir().Exists("config.VantroHX"));
        m_pModel->OnCommand(ID_SWITCH_TO_SET);
        EXPECT_TRUE(m_Host.Dir().Exists("Plug-ins/a.8bf"));
        EXPECT_EQ(m_Messages.Texts(), (std::vector<std::string>{busy, busy}));
    }
    m_Messages.Clear();
    m_pModel->OnCommand(ID_SWITCH_TO_SET);
    EXPECT_TRUE(m_Host.Dir().Exists("Plug-ins (disabled)/a.8bf"));
    EXPECT_TRUE(m_pModel->Save());
    EXPECT_TRUE(m_Messages.Texts().empty());
    // Neither keeps the lock once done.
    EXPECT_FALSE(m_Session.IsLocked());
    CHostSession after;
    EXPECT_EQ(after.Open(m_Host.Root().c_str(), TRUE, 0), HOST_OPEN::Opened);
}

TEST_F(VantroDlgTest, AnIncompleteLoadRefusesToSaveAndAsksNothingElse) {
    m_Host.Dir().WriteFile("config.VantroHX", std::string(64, '\x7f'));
    m_Messages.Clear();
    Load();
    ASSERT_TRUE(m_pDoc->m_bLoadIncomplete);
    ASSERT_FALSE(m_Messages.Texts().empty()); // the load said why
    m_Messages.Clear();
    EXPECT_FALSE(m_pModel->Save());
    ASSERT_EQ(m_Messages.Texts().size(), 1u);
    EXPECT_NE(m_Messages.Texts()[0].find("could not be read completely"), std::string::npos);
    EXPECT_EQ(m_Host.Dir().ReadFile("config.VantroHX"), std::string(64, '\x7f'));
    // Enter does not end the window on a refused save; Exit asks, and No ends.
    m_pModel->OnCommand(DLG_IDOK);
    EXPECT_TRUE(m_View.ended.empty());
    m_pModel->List().OnSelChange(0);
    m_pModel->OnCommand(ID_EDIT_CLEAR);
    m_Messages.Clear();
    m_Messages.SetAnswer(IDYES);
    m_pModel->OnCommand(ID_APP_EXIT);
    EXPECT_TRUE(m_View.ended.empty()); // Yes: the save is refused again, the window stays
    m_Messages.SetAnswer(IDNO);
    m_pModel->OnCommand(ID_APP_EXIT);
    EXPECT_EQ(m_View.ended, std::vector<int>{DLG_IDCANCEL});
    EXPECT_EQ(m_Host.Dir().ReadFile("config.VantroHX"), std::string(64, '\x7f'));
}

TEST_F(VantroDlgTest, WindowCommands) {
    struct Case {
        UINT nCmd;
        std::string call;
    } cases[] = {
        {IDB_FILE_MENU_BUTTON, "menu 130 4"},
        {IDB_SET_MENU_BUTTON, "menu 118 1004"},
        {IDC_HELP_BUTTON, "help"},
        {ID_APP_ABOUT, "about"},
    };
    for (const Case& c : cases) {
        m_View.calls.clear();
        EXPECT_TRUE(m_pModel->OnCommand(c.nCmd));
        EXPECT_EQ(m_View.calls, std::vector<std::string>{c.call});
    }
    // Every File menu item is always enabled.
    for (const UINT nID : PROGRAM_MenuCommands(IDR_FILE_MENU)) {
        CCmdUI ui(nID);
        EXPECT_TRUE(ui.DoUpdate(m_pModel.get(), TRUE));
        EXPECT_TRUE(ui.m_bEnabled) << nID;
    }
    // The Edit menu's state comes from the list.
    m_pModel->List().OnSelChange(-1);
    CCmdUI copy(ID_EDIT_COPY);
    copy.DoUpdate(m_pModel.get(), TRUE);
    EXPECT_FALSE(copy.m_bEnabled);
}

TEST_F(VantroDlgTest, HelpThatCannotOpenSaysWhereTheManualIs) {
    const std::string exe = m_Host.Dir().Win("VantroHX.exe");
    HLPFILE_ResetForTests();
    ASSERT_TRUE(HLPFILE_ConstructFromPath(exe.c_str()));
    const std::string manual = m_Host.Dir().Win("VantroHX.html");
    const std::string shown = OS_ToNativePath(manual.c_str());
    m_View.helpOpens = FALSE;
    // Not there, then there but with nothing to open it.
    m_pModel->OnCommand(IDC_HELP_BUTTON);
    m_Host.Dir().WriteFile("VantroHX.html", "<html></html>");
    m_pModel->OnCommand(IDC_HELP_BUTTON);
    // Opened: nothing to say.
    m_View.helpOpens = TRUE;
    m_pModel->OnCommand(IDC_HELP_BUTTON);
    ASSERT_EQ(m_Messages.Texts().size(), 2u);
    EXPECT_EQ(m_Messages.Texts()[0].rfind(
                  "The manual is not where Vantro HX looks for it:\n\n" + shown, 0),
              0u)
        << m_Messages.Texts()[0];
    EXPECT_EQ(m_Messages.Texts()[1].rfind("The manual could not be opened: no program on this "
                                          "computer opens it.\n\nIt is the file\n" +
                                              shown,
                                          0),
              0u)
        << m_Messages.Texts()[1];
    HLPFILE_ResetForTests();
    // A path on Wine's root drive is said in the Linux side's form.
    EXPECT_NE(
        DLG_HelpNotOpenedText("Z:\\home\\ana\\VantroHX.html", true).find("/home/ana/VantroHX.html"),
        std::string::npos);
}

TEST_F(VantroDlgTest, SwitchFromTheListShowsTheWaitCursor) {
    m_pModel->List().OnSelChange(0);
    m_pModel->OnCommand(ID_SWITCH_TO_SET);
    EXPECT_EQ(m_View.calls, (std::vector<std::string>{"wait", "end wait"}));
}

// ---- The base sets dialog --------------------------------------------------

TEST_F(VantroDlgTest, BaseSetsDialogOKReplacesAndCancelKeepsEverything) {
    auto Stored = [](const CPlugInSetList& list) {
        std::vector<std::string> bytes;
        for (int i = 0; i < list.GetCount(); ++i) {
            bytes.push_back(list.GetAt(i)->StoreToBytes());
        }
        return bytes;
    };
    m_pDoc->m_BaseSets.RemoveAll();
    m_pDoc->m_BaseSets.AddTail(new CPlugInSet("A", 16));
    m_pDoc->m_BaseSets.AddTail(new CPlugInSet("B", 16));
    m_pDoc->m_BaseSets.AddTail(new CPlugInSet("C", 16));
    const std::vector<std::string> before = Stored(m_pDoc->m_BaseSets);
    FakeSetListView view;
    {
        CGlobalSetsDlgModel dialog(m_pDoc);
        dialog.List().Attach(&view, &m_Clipboard, nullptr, &dialog);
        dialog.List().OnSelChange(1);
        dialog.OnCommand(ID_EDIT_CLEAR);
        view.editName = "Renamed";
        dialog.List().OnSelChange(0);
        dialog.OnDoubleClick();
        dialog.OnCancel();
    }
    EXPECT_EQ(Stored(m_pDoc->m_BaseSets), before);

    CGlobalSetsDlgModel dialog(m_pDoc);
    dialog.List().Attach(&view, &m_Clipboard, nullptr, &dialog);
    EXPECT_EQ(dialog.List().GetCount(), 3);
    dialog.List().OnSelChange(1);
    dialog.OnCommand(ID_EDIT_CLEAR);
    dialog.List().OnSelChange(0);
    dialog.OnDoubleClick(); // the properties of the selected base set
    EXPECT_EQ(view.calls.back(), "changed 0");
    EXPECT_TRUE(dialog.OnOK());
    EXPECT_EQ(Names(m_pDoc->m_BaseSets), (std::vector<std::string>{"Renamed", "C"}));

    // An empty document opens an empty list.
    m_pDoc->m_BaseSets.RemoveAll();
    CGlobalSetsDlgModel empty(m_pDoc);
    EXPECT_EQ(empty.List().GetCount(), 0);
    CGlobalSetsDlgModel none(nullptr);
    EXPECT_EQ(none.List().GetCount(), 0);
    EXPECT_TRUE(none.OnOK());
}

class DropTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Host.MakeHost("Photoshp.exe", "7.0");
        m_pStarts = std::make_unique<HostStartRecorder>(m_StartsDir, m_Host.Native("Photoshp.exe"));
        m_Host.AddPlugIn("a.8bf");
        m_Host.AddPlugIn("b.8bf");
        ASSERT_EQ(m_Session.Open(m_Host.Root().c_str(), FALSE), HOST_OPEN::Opened);
        CVantroDoc& doc = m_Session.Doc();
        doc.m_Sets.RemoveAll();
        auto* pOnlyA = new CPlugInSet("Only A", 16);
        STRINGLIST_Add(pOnlyA->m_pPlugIns, "a.8bf");
        doc.m_Sets.AddTail(new CPlugInSet("Nothing", 16));
        doc.m_Sets.AddTail(pOnlyA);
        m_pModel = std::make_unique<CVantroDlgModel>(m_Session);
        m_pModel->Attach(&m_View, &m_ListView, &m_Clipboard);
        m_pModel->SetWriterWait(0);
        m_pModel->AfterLoad();
    }
    bool Enabled(const char* rel) { return m_Host.Dir().Exists(std::string("Plug-ins/") + rel); }

    HostFixture m_Host;
    TempDir m_StartsDir;
    std::unique_ptr<HostStartRecorder> m_pStarts;
    CHostSession m_Session;
    std::unique_ptr<CVantroDlgModel> m_pModel;
    FakeDlgView m_View;
    FakeSetListView m_ListView;
    FakeClipboard m_Clipboard;
    CMessageBoxCapture m_Messages{IDOK};
};

TEST_F(DropTest, FilesDroppedOnASetSwitchToItAndStartTheHostWithThem) {
    // The second row (Only A) lies from x = 88 in the fake list.
    EXPECT_TRUE(
        m_pModel->List().OnDropFiles({"Z:\\pics\\one.psd", "Z:\\pics\\two b.psd"}, 100, 10));
    EXPECT_TRUE(Enabled("a.8bf"));
    EXPECT_FALSE(Enabled("b.8bf"));
    EXPECT_EQ(m_pStarts->Arguments(),
              (std::vector<std::string>{m_Session.Host().m_PathName, "Z:\\pics\\one.psd",
                                        "Z:\\pics\\two b.psd"}));
    EXPECT_EQ(m_pModel->List().GetCurSel(), 1);
    EXPECT_FALSE(m_pModel->IsModified()); // a switch changes no set
    EXPECT_FALSE(m_Session.IsLocked());
    EXPECT_TRUE(m_Messages.Texts().empty());
}

TEST_F(DropTest, ADoubleClickSwitchesAndStartsTheHostWithoutFiles) {
    m_pModel->List().OnSelChange(0);
    m_pModel->List().OnDoubleClick();
    EXPECT_FALSE(Enabled("a.8bf"));
    EXPECT_FALSE(Enabled("b.8bf"));
    EXPECT_EQ(m_pStarts->Arguments(), std::vector<std::string>{m_Session.Host().m_PathName});
}

TEST_F(DropTest, ARunningHostRefusesTheSwitchAndTheStart) {
    FakeProcessTable table;
    table.Add({{m_Session.Host().m_PathName}});
    m_pModel->List().OnDropFiles({"Z:\\pics\\one.psd"}, 100, 10);
    EXPECT_TRUE(Enabled("a.8bf"));
    EXPECT_TRUE(Enabled("b.8bf"));
    EXPECT_EQ(m_Messages.Texts(), (std::vector<std::string>{
                                      "Adobe Photoshop is currently running.  Cannot switch sets.",
                                      "Adobe Photoshop is already running."}));
}

// ---- A switch that does not complete ----------------------------------------

class FailedSwitchTest : public DropTest {
protected:
    void SetUp() override {
        DropTest::SetUp();
        // "Only A" disables sub/c.8bf, whose disabled folder cannot be made
        // (a file stands in its place), and enables d.8bf, whose sub-folder
        // in the plug-ins folder is gone.
        m_Host.AddPlugIn("sub\\c.8bf");
        m_Host.AddPlugIn("gone\\d.8bf", false);
        m_Session.Load();
        CVantroDoc& doc = m_Session.Doc();
        doc.m_Sets.RemoveAll();
        auto* pOnlyA = new CPlugInSet("Only A", 16);
        STRINGLIST_Add(pOnlyA->m_pPlugIns, "a.8bf");
        STRINGLIST_Add(pOnlyA->m_pPlugIns, "gone\\d.8bf");
        doc.m_Sets.AddTail(pOnlyA);
        m_pModel = std::make_unique<CVantroDlgModel>(m_Session);
        m_pModel->Attach(&m_View, &m_ListView, &m_Clipboard);
        m_pModel->SetWriterWait(0);
        m_pModel->AfterLoad();
        m_Host.Dir().WriteFile("Plug-ins (disabled)/sub", "not a folder");
        std::filesystem::remove_all(m_Host.Dir().Native() / "Plug-ins" / "gone");
        m_pModel->List().OnSelChange(0);
    }
    static constexpr const char* kFailed =
        "The switch to \"Only A\" is not complete: 2 plug-ins could not be moved and stay "
        "where they were:\n"
        "\nsub\\c.8bf (to disable): a folder on the way is a link or a file, not a folder"
        "\ngone\\d.8bf (to enable): the file or its folder is no longer there";
};

TEST_F(FailedSwitchTest, TheFailedMovesAreShownWithWhy) {
    m_pModel->OnCommand(ID_SWITCH_TO_SET);
    EXPECT_FALSE(Enabled("b.8bf")); // the moves that could be made were made
    EXPECT_TRUE(Enabled("sub/c.8bf"));
    EXPECT_EQ(m_Messages.Texts(), std::vector<std::string>{kFailed});
    EXPECT_FALSE(m_pStarts->Recorded());
}

TEST_F(FailedSwitchTest, TheHostStartsAfterAFailedSwitchOnlyWhenTheUserSaysSo) {
    const std::string question =
        std::string(kFailed) +
        "\n\nStart Adobe Photoshop anyway, with the plug-ins as they are now?";
    struct Case {
        int answer;
        bool started;
    } cases[] = {{IDNO, false}, {IDYES, true}};
    for (const Case& c : cases) {
        m_Messages.Clear();
        m_Messages.SetAnswer(c.answer);
        m_pModel->OnCommand(ID_LAUNCH_WITH_SET);
        EXPECT_EQ(m_Messages.Texts(), std::vector<std::string>{question}) << c.answer;
        ASSERT_EQ(m_Messages.Messages().size(), 1u);
        EXPECT_EQ(m_Messages.Messages()[0].type & MB_DEFBUTTON2, UINT(MB_DEFBUTTON2));
        EXPECT_EQ(c.started ? !m_pStarts->Arguments().empty() : m_pStarts->Recorded(), c.started)
            << c.answer;
    }
}

TEST_F(DropTest, ASwitchRefusedByAnotherWriterAsksBeforeTheHostStarts) {
    CHostSession other;
    ASSERT_EQ(other.Open(m_Host.Root().c_str(), TRUE, 0), HOST_OPEN::Opened);
    m_Messages.SetAnswer(IDNO);
    m_pModel->List().OnSelChange(1);
    m_pModel->List().OnDoubleClick();
    ASSERT_EQ(m_Messages.Texts().size(), 2u);
    EXPECT_EQ(m_Messages.Texts()[1], "The plug-ins were not switched.\n\nStart Adobe Photoshop "
                                     "anyway, with the plug-ins as they are now?");
    EXPECT_FALSE(m_pStarts->Recorded());
}

TEST(FailedMoves, ReasonsAndALongListCut) {
    struct Case {
        const char* problem;
        int error;
        const char* reason;
    } cases[] = {
        {"the path is too long", EACCES, "the path is too long"}, // the known problem first
        {nullptr, EEXIST, "a file of that name is in the other folder already"},
        {nullptr, EACCES, "access was denied (the file may be in use or read-only)"},
        {nullptr, ENOSPC, "the disk is full"},
        {nullptr, 0, "the move was refused"},
    };
    for (const Case& c : cases) {
        SWITCH_MOVE m;
        m.problem = c.problem;
        m.error = c.error;
        EXPECT_EQ(DLG_MoveFailureReason(m), c.reason);
    }
    std::vector<SWITCH_MOVE> failed(DLG_FAILED_MOVES_LISTED + 3);
    for (std::size_t i = 0; i < failed.size(); ++i) {
        failed[i].relativePath = "p" + std::to_string(i) + ".8bf";
    }
    const std::string text = DLG_FailedMovesText("Big", failed);
    EXPECT_NE(text.find("15 plug-ins could not be moved"), std::string::npos);
    EXPECT_NE(text.find("p11.8bf"), std::string::npos);
    EXPECT_EQ(text.find("p12.8bf"), std::string::npos);
    EXPECT_NE(text.find("\n... and 3 more"), std::string::npos);
}

TEST_F(DropTest, ALongSwitchSaysHowFarItIsAndOnlyAfterHalfASecond) {
    // Enough plug-ins for several progress steps; a clock that moves on by
    // 100 ms at each look.
    for (int i = 0; i < 300; ++i) {
        m_Host.AddPlugIn("many" + std::to_string(i) + ".8bf");
    }
    m_Session.Load();
    m_Session.Doc().m_Sets.RemoveAll();
    m_Session.Doc().m_Sets.AddTail(new CPlugInSet("Nothing", 16));
    m_Session.Doc().m_Sets.AddTail(new CPlugInSet("Nothing again", 16));
    m_pModel = std::make_unique<CVantroDlgModel>(m_Session);
    m_pModel->Attach(&m_View, &m_ListView, &m_Clipboard);
    m_pModel->SetWriterWait(0);
    m_pModel->AfterLoad();
    DWORD now = 1000;
    m_pModel->SetClock([&now] { return now += 100; });
    m_pModel->List().OnSelChange(0); // "Nothing": every plug-in moves
    m_pModel->OnCommand(ID_SWITCH_TO_SET);
    ASSERT_GE(m_View.progress.size(), 6u);
    // Kept drawn from the start; said from half a second on; hidden at the end.
    EXPECT_EQ(m_View.progress[0], "");
    EXPECT_EQ(m_View.progress[3], "");
    EXPECT_EQ(m_View.progress[4].rfind("Switching to \"Nothing\": ", 0), 0u) << m_View.progress[4];
    EXPECT_NE(m_View.progress[4].find(" of 302 plug-ins"), std::string::npos);
    EXPECT_EQ(m_View.progress.back(), "");
    EXPECT_EQ(m_View.calls, (std::vector<std::string>{"wait", "end wait"}));
    // A short switch shows no text at all.
    m_View.progress.clear();
    now = 1000;
    m_pModel->SetClock([&now] { return now; });
    m_pModel->List().OnSelChange(1);
    m_pModel->OnCommand(ID_SWITCH_TO_SET);
    for (const std::string& text : m_View.progress) {
        EXPECT_EQ(text, "");
    }
}

// ---- A folder with no host ----------------------------------------------------

TEST(NoHost, TheWindowSaysSoAndNamesTheExecutablesLookedFor) {
    const std::vector<std::string> exes = CHostApp::GetLookedForExecutables();
    ASSERT_GE(exes.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(exes.begin(), exes.begin() + 4),
              (std::vector<std::string>{"Premiere.exe", "Photoshp.exe", "AfterFX.exe",
                                        "Illustrator.exe"}));
    EXPECT_EQ(DLG_NoHostText("C:\\Tools", {"A.exe", "B.exe", "C.exe"}),
              "No host program was found in\nC:\\Tools\n\nVantro HX manages the plug-ins of the "
              "program in its own folder, and looks there for A.exe, B.exe or C.exe. Copy "
              "VantroHX.exe into the folder of one of them and start it there.");
    // What the window says in a folder: the host icon pressed, then the
    // start's word on a missing host.
    const auto said = [](const TempDir& dir) {
        CHostSession session;
        EXPECT_EQ(session.Open(dir.Win().c_str(), FALSE), HOST_OPEN::Opened);
        CVantroDlgModel model(session);
        FakeDlgView view;
        model.Attach(&view, nullptr, nullptr);
        model.AfterLoad();
        CMessageBoxCapture messages(IDOK);
        model.OnCommand(IDC_HOST_ICON);
        model.SayWhenNoHost();
        return messages.Texts();
    };
    // A folder of plug-ins without a host: the host icon says it, and
    // starts nothing; a folder with a host says nothing.
    TempDir dir;
    dir.WriteFile("Plug-ins/a.8bf", HostFixture::PlugInBytes({}));
    std::string folder = OS_ToNativePath(dir.Win().c_str());
    while (folder.size() > 3 && (folder.back() == '\\' || folder.back() == '/')) {
        folder.pop_back();
    }
    const std::string text = DLG_NoHostText(folder, exes);
    EXPECT_EQ(said(dir), (std::vector<std::string>{text, text}));
    // The install folder of an Illustrator of today (its plug-ins folder is
    // there, its program three levels below): the folder to put the
    // program in is named.
    dir.WriteFile("Support Files/Contents/Windows/Illustrator.exe",
                  HostFixture::HostExeBytes("29.1"));
    const std::string program = OS_ToNativePath(dir.Win("Support Files/Contents/Windows").c_str());
    const std::string hint = text +
                             "\n\nThis looks like the install folder of Adobe Illustrator: "
                             "place Vantro HX in " +
                             program + " instead.";
    EXPECT_EQ(said(dir), (std::vector<std::string>{hint, hint}));
}

} // namespace
