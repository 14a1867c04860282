// The pictures of the users' manual, taken of VantroHX.exe on a demo host as
// a person sees it: the main window with its logo and bubble, the Edit menu
// open on a set, the set editor with its base sets branch opened, the base
// sets dialog. `./vhx screenshots` runs this program with its pictures going
// into resources/manual/; in the test run they go with the others.
#include "app/win/BubbleWnd.h"
#include "app/win/FriendBase.h"
#include "app/win/GlobalSetsDlg.h"
#include "app/win/PlugInSetPropertiesDlg.h"
#include "app/win/VantroDlg.h"
#include "lib/fw/win/Services.h"
#include "tests/support/TempDir.h"
#include "tests/win/support/WinTest.h"
#include "tools/demohost/DemoHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

// Last: its macros name the same numbers as the constants of the headers above.
#include "app/resource.h"

namespace {

// The bounds of the visible windows given, on the screen.
RECT Union(const std::vector<HWND>& windows) {
    RECT all{0, 0, 0, 0};
    for (HWND h : windows) {
        RECT r;
        if (h != nullptr && ::IsWindowVisible(h) && ::GetWindowRect(h, &r)) {
            ::UnionRect(&all, &all, &r);
        }
    }
    return all;
}

// What the screen shows in a rectangle, with a margin, saved as a picture.
bool SaveScreen(RECT r, const std::string& name) {
    const int margin = 8;
    r.left = std::max(0L, r.left - margin);
    r.top = std::max(0L, r.top - margin);
    r.right = std::min<LONG>(::GetSystemMetrics(SM_CXSCREEN), r.right + margin);
    r.bottom = std::min<LONG>(::GetSystemMetrics(SM_CYSCREEN), r.bottom + margin);
    return WinTestSaveScreenRect(r, name);
}

class ManualPicturesTest : public ::testing::Test {
protected:
    void SetUp() override {
        const demohost::DemoKind* kind = demohost::FindKind("premiere5");
        ASSERT_NE(kind, nullptr);
        const demohost::DemoResult made = demohost::MakeDemoHost(m_Dir.Native().string(), *kind);
        ASSERT_TRUE(made.ok) << made.error;
        CDialog::SetModalWatchdog(30000);
        AfxSetMessageBoxScript([this](HWND, const std::wstring& text, const std::wstring&, UINT) {
            m_Messages.push_back(AfxUtf8(text));
            return IDNO;
        });
    }
    void TearDown() override {
        CDialog::SetModalScript(nullptr);
        AfxSetMessageBoxScript(nullptr);
    }

    // The program as its entry runs it, the script acting in each of its
    // modal windows (the main window, the set editor, the base sets).
    void Run(const std::function<void(CDialog&)>& script) {
        CDialog::SetModalScript([&](CDialog& dlg) {
            WinTestFlush();
            script(dlg);
        });
        const std::string folder = m_Dir.Native().string();
        CSplashDlg splash(nullptr, [&](CSplashDlg& s) {
            CVantroDlg main(&s, folder, "VantroHX.exe");
            return main.DoModal();
        });
        AfxSetMainWnd(&splash);
        splash.DoModal();
        AfxSetMainWnd(nullptr);
    }

    static void ClickRow(CVantroDlg& dlg, int index) {
        CRect r;
        dlg.List().CListBox::GetItemRect(index, &r);
        const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        ::SendMessageW(dlg.List().m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
        ::SendMessageW(dlg.List().m_hWnd, WM_LBUTTONUP, 0, at);
        AfxPumpWaitingMessages();
    }

    // The main window with its logo companion and the bubble over it.
    static std::vector<HWND> MainWindows(CVantroDlg& dlg) {
        std::vector<HWND> windows{dlg.m_hWnd};
        if (dlg.m_pFriendDlg != nullptr) {
            windows.push_back(dlg.m_pFriendDlg->m_hWnd);
            if (dlg.m_pFriendDlg->m_pBubble != nullptr) {
                windows.push_back(dlg.m_pFriendDlg->m_pBubble->m_hWnd);
            }
        }
        return windows;
    }

    TempDir m_Dir;
    std::vector<std::string> m_Messages;
};

} // namespace

TEST_F(ManualPicturesTest, MainWindowEditMenuSetEditorAndBaseSets) {
    std::vector<std::string> taken;
    auto take = [&](bool ok, const char* name) {
        if (ok) {
            taken.push_back(name);
        }
    };
    Run([&](CDialog& d) {
        if (auto* pEditor = dynamic_cast<CPlugInSetPropertiesDlg*>(&d)) {
            // The base sets branch opened: what the set includes and excludes.
            CTreeListModel& m = pEditor->Tree().Model();
            for (int i = 0; i < m.GetCount(); ++i) {
                const std::string text = m.GetItem(i)->GetText();
                if (text == "Base Sets") {
                    RECT r;
                    pEditor->Tree().CListBox::GetItemRect(i, &r);
                    const LPARAM at = MAKELPARAM(r.left + 40, (r.top + r.bottom) / 2);
                    pEditor->Tree().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
                    pEditor->Tree().SendMessage(WM_LBUTTONUP, 0, at);
                    break;
                }
            }
            WinTestFlush();
            take(WinTestSaveWindow(pEditor->m_hWnd, "manual_set_editor"), "set editor");
            pEditor->EndDialog(IDCANCEL);
            return;
        }
        if (auto* pBase = dynamic_cast<CGlobalSetsDlg*>(&d)) {
            pBase->List().SetCurSel(0);
            pBase->List().Model().OnSelChange(0);
            WinTestFlush();
            take(WinTestSaveWindow(pBase->m_hWnd, "manual_base_sets"), "base sets");
            pBase->EndDialog(IDCANCEL);
            return;
        }
        auto* pMain = dynamic_cast<CVantroDlg*>(&d);
        if (pMain == nullptr) {
            return; // the splash, which runs the main window
        }
        CVantroDlg& dlg = *pMain;
        ASSERT_GT(dlg.List().GetCount(), 1);
        ClickRow(dlg, 1); // one set selected, the others dimmed
        WinTestFlush();
        take(SaveScreen(Union(MainWindows(dlg)), "manual_main_window"), "main window");

        // The Edit menu, open below its button: a timer takes the picture
        // while the menu's own loop runs, then closes it.
        static std::vector<HWND> s_windows;
        static bool s_bShot;
        s_windows = {dlg.m_hWnd};
        s_bShot = false;
        const UINT_PTR timer = ::SetTimer(nullptr, 0, 150, [](HWND, UINT, UINT_PTR, DWORD) {
            HWND hMenu = ::FindWindowW(L"#32768", nullptr);
            if (!s_bShot && hMenu != nullptr && ::IsWindowVisible(hMenu)) {
                std::vector<HWND> all = s_windows;
                all.push_back(hMenu);
                s_bShot = SaveScreen(Union(all), "manual_edit_menu");
                ::EndMenu();
            }
        });
        HWND hButton = ::GetDlgItem(dlg.m_hWnd, IDB_SET_MENU_BUTTON);
        ::SendMessageW(hButton, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        ::KillTimer(nullptr, timer);
        take(s_bShot, "edit menu");

        ::SendMessageW(dlg.m_hWnd, WM_COMMAND, ID_EDIT_PROPERTIES, 0);
        ::SendMessageW(dlg.m_hWnd, WM_COMMAND, ID_BASE_SETS, 0);
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(taken,
              (std::vector<std::string>{"main window", "edit menu", "set editor", "base sets"}));
    EXPECT_TRUE(m_Messages.empty()) << m_Messages.front();
}
