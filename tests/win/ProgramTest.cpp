// VantroHX.exe as a person uses it, on a demo host: the splash runs the main
// window, which fills its list from the host's sets; the tests click, press
// keys, drop files and answer the message boxes as a person would, and leave
// screenshots of what the windows showed.
#include "app/BubbleWnd.h"
#include "app/GlobalSetsDlg.h"
#include "app/HostApp.h"
#include "app/VantroDlg.h"
#include "app/VantroDoc.h"
#include "app/resource.h"
#include "lib/base/WINDOW.h"
#include "lib/fw/win/Menu.h"
#include "lib/fw/win/Services.h"
#include "tests/support/TempDir.h"
#include "tests/win/support/WinTest.h"
#include "tools/demohost/DemoHost.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

int CountFiles(const fs::path& folder) {
    std::error_code ec;
    int n = 0;
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        n += it->is_regular_file() ? 1 : 0;
    }
    return n;
}

// A key as a person presses it: the modifiers held while the key goes
// through the program's own message loop.
void PressKey(HWND hTo, UINT vk, bool ctrl = false, bool shift = false) {
    BYTE keys[256];
    ::GetKeyboardState(keys);
    BYTE saved[256];
    std::copy(std::begin(keys), std::end(keys), std::begin(saved));
    keys[VK_CONTROL] = ctrl ? 0x80 : 0;
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    ::SetKeyboardState(keys);
    ::PostMessageW(hTo, WM_KEYDOWN, vk, 1);
    ::PostMessageW(hTo, WM_KEYUP, vk, 0xC0000001);
    AfxPumpWaitingMessages();
    ::SetKeyboardState(saved);
}

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        const demohost::DemoKind* kind = demohost::FindKind("premiere5");
        ASSERT_NE(kind, nullptr);
        const demohost::DemoResult made = demohost::MakeDemoHost(m_Dir.Native().string(), *kind);
        ASSERT_TRUE(made.ok) << made.error;
        m_nPlugIns = made.plugIns;
        m_sFolder = m_Dir.Native().string();
        const CHostApp host(m_sFolder.c_str());
        m_sEnabled = host.PlugInsFolder;
        m_sDisabled = host.DisabledFolder;
        CDialog::SetModalWatchdog(30000);
        AfxSetMessageBoxScript([this](HWND, const std::wstring& text, const std::wstring&, UINT) {
            m_Messages.push_back(AfxUtf8(text));
            return m_nAnswer;
        });
    }
    void TearDown() override {
        CDialog::SetModalScript(nullptr);
        AfxSetMessageBoxScript(nullptr);
    }

    fs::path Enabled() const { return m_Dir.Native() / m_sEnabled; }
    fs::path Disabled() const { return m_Dir.Native() / m_sDisabled; }
    fs::path Master() const { return m_Dir.Native() / "config.VantroHX"; }

    // Runs the program as its entry does, with the script acting in the main
    // window (and, when given, in the base sets dialog); the splash's result.
    INT_PTR Run(const std::function<void(CVantroDlg&)>& onMain,
                const std::function<void(CGlobalSetsDlg&)>& onBase = {},
                const std::string& commandLine = "VantroHX.exe") {
        CDialog::SetModalScript([&](CDialog& dlg) {
            if (auto* pMain = dynamic_cast<CVantroDlg*>(&dlg)) {
                WinTestFlush();
                onMain(*pMain);
            } else if (auto* pBase = dynamic_cast<CGlobalSetsDlg*>(&dlg)) {
                WinTestFlush();
                if (onBase) {
                    onBase(*pBase);
                } else {
                    pBase->EndDialog(IDCANCEL);
                }
            }
        });
        CSplashDlg splash(nullptr, [&](CSplashDlg& s) {
            CVantroDlg main(&s, m_sFolder, commandLine);
            const INT_PTR r = main.DoModal();
            m_Start = main.StartUpResult();
            return r;
        });
        AfxSetMainWnd(&splash);
        const INT_PTR result = splash.DoModal();
        AfxSetMainWnd(nullptr);
        return result;
    }

    static CPoint RowCentre(CVantroDlg& dlg, int index) {
        CRect r;
        dlg.List().CListBox::GetItemRect(index, &r);
        return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }

    static void DoubleClickRow(CVantroDlg& dlg, int index) {
        const CPoint pt = RowCentre(dlg, index);
        HWND hList = dlg.List().m_hWnd;
        ::SendMessageW(hList, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
        ::SendMessageW(hList, WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
        ::SendMessageW(hList, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
        ::SendMessageW(hList, WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
        AfxPumpWaitingMessages();
    }

    static void ClickRow(CVantroDlg& dlg, int index) {
        const CPoint pt = RowCentre(dlg, index);
        HWND hList = dlg.List().m_hWnd;
        ::SendMessageW(hList, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
        ::SendMessageW(hList, WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
        AfxPumpWaitingMessages();
    }

    TempDir m_Dir;
    std::string m_sFolder;
    std::string m_sEnabled, m_sDisabled;
    int m_nPlugIns = 0;
    int m_nAnswer = IDNO;
    std::vector<std::string> m_Messages;
    STARTUP_RESULT m_Start;
};

} // namespace

TEST_F(ProgramTest, StartUpFillsTheListWithTheHostsSets) {
    int rows = -1, sets = -1;
    std::string firstName, title;
    Run([&](CVantroDlg& dlg) {
        rows = dlg.List().GetCount();
        sets = dlg.Model().Doc().m_Sets.GetCount();
        title = dlg.GetWindowText();
        if (dlg.List().GetItem(0) != nullptr) {
            firstName = dlg.List().GetItem(0)->GetText();
        }
        ClickRow(dlg, 1); // one set selected, the others dimmed
        EXPECT_TRUE(WinTestSaveWindow(dlg.m_hWnd, "program_main_window"));
        // The main window with its logo companion and the bubble over it.
        if (dlg.m_pFriendDlg != nullptr) {
            ::SendMessageW(dlg.m_pFriendDlg->m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(20, 20));
            WinTestFlush();
            EXPECT_TRUE(dlg.m_pFriendDlg->m_pBubble != nullptr &&
                        dlg.m_pFriendDlg->m_pBubble->IsWindowVisible());
        }
        EXPECT_TRUE(WinTestSaveWindow(::GetDesktopWindow(), "program_screen"));
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_GT(sets, 0);
    EXPECT_EQ(rows, sets);
    EXPECT_FALSE(firstName.empty());
    EXPECT_EQ(title, "Vantro HX");
    EXPECT_TRUE(m_Messages.empty()) << m_Messages.front();
}

TEST_F(ProgramTest, EachMenuOpens) {
    std::vector<std::string> shots;
    Run([&](CVantroDlg& dlg) {
        ClickRow(dlg, 0);
        for (UINT button : {IDB_FILE_MENU_BUTTON, IDB_SET_MENU_BUTTON}) {
            // While the menu is open, a thread timer takes the picture and closes it.
            static std::string s_name;
            static bool s_bShot;
            s_name = button == IDB_FILE_MENU_BUTTON ? "program_file_menu" : "program_edit_menu";
            s_bShot = false;
            const UINT_PTR timer = ::SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR, DWORD) {
                if (!s_bShot) {
                    s_bShot = WinTestSaveWindow(::GetDesktopWindow(), s_name);
                    ::EndMenu();
                }
            });
            HWND hButton = ::GetDlgItem(dlg.m_hWnd, (int)button);
            ::SendMessageW(hButton, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
            ::KillTimer(nullptr, timer);
            if (s_bShot) {
                shots.push_back(s_name);
            }
        }
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(shots.size(), 2u);
}

TEST_F(ProgramTest, DoubleClickSwitchesToTheSet) {
    ASSERT_EQ(CountFiles(Disabled()), 0);
    int lean = -1;
    Run([&](CVantroDlg& dlg) {
        // The set that enables the fewest plug-ins moves the most.
        for (int i = 0; i < dlg.List().GetCount(); ++i) {
            if (dlg.List().GetItem(i)->GetText() != "Full" && lean < 0) {
                lean = i;
            }
        }
        DoubleClickRow(dlg, lean);
        dlg.EndDialog(IDCANCEL);
    });
    ASSERT_GE(lean, 0);
    EXPECT_GT(CountFiles(Disabled()), 0);
    EXPECT_EQ(CountFiles(Enabled()) + CountFiles(Disabled()), m_nPlugIns);
}

TEST_F(ProgramTest, CopyPasteAndDeleteWithTheFocusAnywhere) {
    int before = 0, afterPaste = 0, afterDelete = 0;
    std::string pastedName;
    Run([&](CVantroDlg& dlg) {
        before = dlg.List().GetCount();
        ClickRow(dlg, 0);
        HWND hFile = ::GetDlgItem(dlg.m_hWnd, IDB_FILE_MENU_BUTTON);
        ::SetFocus(hFile);
        PressKey(hFile, 'C', true);
        PressKey(hFile, 'V', true);
        afterPaste = dlg.List().GetCount();
        if (afterPaste > 0) {
            pastedName = dlg.List().GetItem(afterPaste - 1)->GetText();
        }
        ClickRow(dlg, afterPaste - 1);
        ::SetFocus(dlg.List().m_hWnd);
        PressKey(dlg.List().m_hWnd, VK_DELETE);
        afterDelete = dlg.List().GetCount();
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(afterPaste, before + 1);
    EXPECT_EQ(afterDelete, before);
    EXPECT_FALSE(pastedName.empty());
}

TEST_F(ProgramTest, FilesDroppedOnASetSwitchToIt) {
    const fs::path picture = m_Dir.Native() / "picture.psd";
    std::ofstream(picture) << "x";
    bool betweenRows = true;
    Run([&](CVantroDlg& dlg) {
        // Beside every row (the last corner of the list): nothing happens.
        CRect client;
        dlg.List().GetClientRect(&client);
        ASSERT_EQ(dlg.List().ItemFromPoint(CPoint(client.right - 3, client.bottom - 3)), -1);
        HGDIOBJ none =
            AfxMakeDropFiles({picture.string()}, POINT{client.right - 3, client.bottom - 3});
        ::SendMessageW(dlg.List().m_hWnd, WM_DROPFILES, (WPARAM)none, 0);
        betweenRows = CountFiles(Disabled()) == 0;
        const CPoint pt = RowCentre(dlg, 1);
        HGDIOBJ drop = AfxMakeDropFiles({picture.string()}, POINT{pt.x, pt.y});
        ::SendMessageW(dlg.List().m_hWnd, WM_DROPFILES, (WPARAM)drop, 0);
        EXPECT_EQ(dlg.List().GetCurSel(), 1);
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_TRUE(betweenRows);
    EXPECT_EQ(CountFiles(Enabled()) + CountFiles(Disabled()), m_nPlugIns);
}

TEST_F(ProgramTest, EnterSavesAndEscapeDoesNot) {
    ASSERT_FALSE(fs::exists(Master()));
    // Escape without changes: ends, no question, nothing written.
    EXPECT_EQ(Run([&](CVantroDlg& dlg) { PressKey(dlg.List().m_hWnd, VK_ESCAPE); }), IDCANCEL);
    EXPECT_FALSE(fs::exists(Master()));
    EXPECT_TRUE(m_Messages.empty());
    // Enter saves and ends without asking.
    EXPECT_EQ(Run([&](CVantroDlg& dlg) { PressKey(dlg.List().m_hWnd, VK_RETURN); }), IDOK);
    EXPECT_TRUE(fs::exists(Master()));
    EXPECT_TRUE(m_Messages.empty());
}

TEST_F(ProgramTest, EscapeAfterAChangeAsksFirst) {
    const int sets = [&] {
        int n = 0;
        Run([&](CVantroDlg& dlg) {
            n = dlg.List().GetCount();
            PressKey(dlg.List().m_hWnd, VK_RETURN);
        });
        return n;
    }();
    const auto written = fs::last_write_time(Master());
    // A set deleted, then Escape: the question; No ends without saving.
    m_nAnswer = IDNO;
    const INT_PTR r = Run([&](CVantroDlg& dlg) {
        ClickRow(dlg, 0);
        PressKey(dlg.List().m_hWnd, VK_DELETE);
        PressKey(dlg.List().m_hWnd, VK_ESCAPE);
    });
    EXPECT_EQ(r, IDCANCEL);
    ASSERT_EQ(m_Messages.size(), 1u);
    EXPECT_EQ(m_Messages[0], "Save the changes to your sets?");
    EXPECT_EQ(fs::last_write_time(Master()), written);
    int after = 0;
    Run([&](CVantroDlg& dlg) {
        after = dlg.List().GetCount();
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(after, sets);
}

TEST_F(ProgramTest, BaseSetsDialogOkKeepsAndCancelDiscards) {
    int before = 0, afterCancel = 0, afterOk = 0;
    Run(
        [&](CVantroDlg& dlg) {
            before = dlg.Model().Doc().m_BaseSets.GetCount();
            PressKey(dlg.List().m_hWnd, 'B', true); // Cancel after a delete
            afterCancel = dlg.Model().Doc().m_BaseSets.GetCount();
            PressKey(dlg.List().m_hWnd, 'B', true); // OK after a delete
            afterOk = dlg.Model().Doc().m_BaseSets.GetCount();
            dlg.EndDialog(IDCANCEL);
        },
        [&](CGlobalSetsDlg& base) {
            static int s_nRun = 0;
            base.List().SetCurSel(0);
            base.List().Model().OnSelChange(0);
            PressKey(base.List().m_hWnd, VK_DELETE);
            if (s_nRun++ == 0) {
                EXPECT_TRUE(WinTestSaveWindow(base.m_hWnd, "program_base_sets"));
                base.EndDialog(IDCANCEL);
            } else {
                ::SendMessageW(base.m_hWnd, WM_COMMAND, IDOK, 0);
            }
        });
    EXPECT_GT(before, 0);
    EXPECT_EQ(afterCancel, before);
    EXPECT_EQ(afterOk, before - 1);
}

TEST_F(ProgramTest, UninstallBringsEveryPlugInBack) {
    // First a switch, saved, so that plug-ins are disabled and a master file exists.
    Run([&](CVantroDlg& dlg) {
        DoubleClickRow(dlg, 1);
        PressKey(dlg.List().m_hWnd, VK_RETURN);
    });
    ASSERT_GT(CountFiles(Disabled()), 0);
    ASSERT_TRUE(fs::exists(Master()));
    const INT_PTR r = Run([&](CVantroDlg& dlg) { dlg.EndDialog(IDABORT); }, {},
                          "\"Z:\\host\\VantroHX.exe\" /UNINSTALL");
    EXPECT_EQ(r, IDCANCEL);
    EXPECT_TRUE(m_Start.bUninstall);
    EXPECT_EQ(CountFiles(Enabled()), m_nPlugIns);
    EXPECT_FALSE(fs::exists(Master()));
    EXPECT_FALSE(fs::exists(Disabled()));
}

TEST_F(ProgramTest, ARunningHostRefusesSwitchAndUninstall) {
    // A window of the host's class: the host as the running check sees it.
    WNDCLASSW wc{};
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"DemonMain32";
    ::RegisterClassW(&wc);
    HWND hHost = ::CreateWindowExW(0, L"DemonMain32", L"Adobe Premiere", WS_OVERLAPPED, 0, 0, 50,
                                   50, nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(hHost, nullptr);
    Run([&](CVantroDlg& dlg) {
        DoubleClickRow(dlg, 1);
        dlg.EndDialog(IDCANCEL);
    });
    ASSERT_FALSE(m_Messages.empty());
    EXPECT_EQ(m_Messages[0], "Adobe Premiere is currently running.  Cannot switch sets.");
    EXPECT_EQ(CountFiles(Disabled()), 0);
    m_Messages.clear();
    Run([&](CVantroDlg& dlg) { dlg.EndDialog(IDABORT); }, {}, "VantroHX.exe /UNINSTALL");
    ASSERT_FALSE(m_Messages.empty());
    EXPECT_EQ(m_Messages[0], "Adobe Premiere is currently running.  Cannot switch sets.");
    EXPECT_EQ(CountFiles(Enabled()), m_nPlugIns);
    ::DestroyWindow(hHost);
}

// The splash alone, as it shows before the main window opens: an oval in the
// middle of the screen.
TEST(Splash, IsAnOvalInTheMiddleOfTheScreen) {
    HRGN hRgn = ::CreateRectRgn(0, 0, 0, 0);
    int kind = ERROR;
    BOOL bCornerIn = TRUE, bCentreIn = FALSE;
    CRect r;
    std::string title;
    CSplashDlg splash(nullptr, [&](CSplashDlg& s) {
        WinTestFlush();
        s.GetWindowRect(&r);
        title = s.GetWindowText();
        kind = ::GetWindowRgn(s.m_hWnd, hRgn);
        bCornerIn = ::PtInRegion(hRgn, 0, 0);
        bCentreIn = ::PtInRegion(hRgn, r.Width() / 2, r.Height() / 2);
        EXPECT_TRUE(WinTestSaveWindow(s.m_hWnd, "program_splash"));
        return IDCANCEL;
    });
    EXPECT_EQ(splash.DoModal(), IDCANCEL);
    ::DeleteObject(hRgn);
    EXPECT_EQ(title, "Brenlock, Inc.");
    EXPECT_NE(kind, ERROR);
    EXPECT_FALSE(bCornerIn);
    EXPECT_TRUE(bCentreIn);
    const SIZE screen = WINDOW_GetScreenSize();
    EXPECT_NEAR((r.left + r.right) / 2, screen.cx / 2, 1);
    EXPECT_NEAR((r.top + r.bottom) / 2, screen.cy / 2, 1);
}

// Ctrl+S and Ctrl+Q do what the File menu's texts say, wherever the focus is.
TEST_F(ProgramTest, FileMenuKeysDoWhatTheMenuSays) {
    bool savedWhileOpen = false, stillOpen = false;
    const INT_PTR r = Run([&](CVantroDlg& dlg) {
        PressKey(dlg.List().m_hWnd, 'S', true);
        savedWhileOpen = fs::exists(Master());
        stillOpen = dlg.IsWindowVisible() != FALSE;
        HWND hHelp = ::GetDlgItem(dlg.m_hWnd, IDC_HELP_BUTTON);
        ::SetFocus(hHelp);
        PressKey(hHelp, 'Q', true);
    });
    EXPECT_TRUE(savedWhileOpen);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(r, IDCANCEL);
    EXPECT_TRUE(m_Messages.empty()); // saved: nothing to ask
}
