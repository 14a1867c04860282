// VantroHX.exe as a person uses it, on a demo host: the splash runs the main
// window, which fills its list from the host's sets; the tests click, press
// keys, drop files and answer the message boxes as a person would, and leave
// screenshots of what the windows showed.
#include "app/HostApp.h"
#include "app/VantroDoc.h"
#include "app/resource.h"
#include "app/win/BubbleWnd.h"
#include "app/win/GlobalSetsDlg.h"
#include "app/win/VantroDlg.h"
#include "lib/base/win/WINDOW.h"
#include "lib/fw/win/Menu.h"
#include "lib/fw/win/Services.h"
#include "tests/support/Child.h"
#include "tests/support/ProcessTable.h"
#include "tests/support/TempDir.h"
#include "tests/support/host/HostFixture.h"
#include "tests/win/support/WinTest.h"
#include "tools/demohost/DemoHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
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

// Handles messages until the condition holds or the time is up; the
// condition's last value.
bool PumpUntil(const std::function<bool()>& condition, int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return condition();
        }
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        AfxPumpWaitingMessages();
    }
    return true;
}

std::wstring WideText(const std::string& s) {
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, nullptr, 0);
    std::wstring w(static_cast<std::size_t>(n > 0 ? n : 1), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, w.data(), n);
    w.resize(w.size() - 1);
    return w;
}

// How many GDI objects and menus the process holds now. The system's own
// count (GetGuiResources) answers 0 under Wine; a handle given by its table
// index alone still names the object there, so every index is asked.
struct GUI_COUNT {
    int gdi = 0;
    int menus = 0;
};
GUI_COUNT CountGuiObjects() {
    GUI_COUNT n;
    for (UINT_PTR i = 1; i < 0x10000; ++i) {
        n.gdi += ::GetObjectType((HGDIOBJ)i) != 0 ? 1 : 0;
        n.menus += ::IsMenu((HMENU)i) ? 1 : 0;
    }
    return n;
}

// A path in its long form, lower case, so that a short (8.3) form of the
// same file compares equal.
std::wstring LongForm(const std::string& path) {
    const std::wstring w = WideText(path);
    wchar_t buf[MAX_PATH * 4];
    const DWORD n = ::GetLongPathNameW(w.c_str(), buf, MAX_PATH * 4);
    std::wstring out = (n > 0 && n < MAX_PATH * 4) ? std::wstring(buf, n) : w;
    ::CharLowerBuffW(out.data(), static_cast<DWORD>(out.size()));
    return out;
}

// The splash, with a picture of the screen taken the first time its bubble
// says that the plug-ins are being read (when a name is given): what the
// user sees during a first start, before the main window opens.
class CShotSplash : public CSplashDlg {
public:
    using CSplashDlg::CSplashDlg;
    void SetProgressText(const std::string& text) override {
        CSplashDlg::SetProgressText(text);
        if (!m_sShot.empty() && !m_bShot && text.rfind("Reading the plug-ins: ", 0) == 0) {
            WinTestFlush();
            HWND hMain = ::FindWindowW(nullptr, L"Vantro HX");
            m_bMainWindowUp = hMain != nullptr && ::IsWindowVisible(hMain);
            m_bShot = WinTestSaveWindow(::GetDesktopWindow(), m_sShot);
            m_bSaid = true;
        }
    }
    // Set once the bubble has said how far the reading is.
    static inline std::atomic<bool> m_bSaid{false};
    static inline std::string m_sShot;
    static inline bool m_bShot = false;
    static inline bool m_bMainWindowUp = false;
};

class ProgramTest : public ::testing::Test {
protected:
    virtual const char* HostKind() const { return "premiere5"; }
    void SetUp() override {
        const demohost::DemoKind* kind = demohost::FindKind(HostKind());
        ASSERT_NE(kind, nullptr);
        const demohost::DemoResult made = demohost::MakeDemoHost(m_Dir.Native().string(), *kind);
        ASSERT_TRUE(made.ok) << made.error;
        m_nPlugIns = made.plugIns;
        // The folder the program lies in: the host executable's (deeper
        // than the install folder for an Illustrator of today).
        m_sFolder = made.hostFolder;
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

    // Runs the program as its entry does (the host read in the background
    // from the start), with the script acting in the main window (and, when
    // given, in the base sets dialog); the splash's result.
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
        CProgramPreload preload(m_sFolder.c_str(), m_fnReaderNews);
        CShotSplash splash(nullptr, [&](CSplashDlg& s) {
            m_pSplash = &s;
            CVantroDlg main(&s, m_sFolder, commandLine);
            preload.Attach(main);
            const INT_PTR r = main.DoModal();
            m_Start = main.StartUpResult();
            return r;
        });
        AfxSetMainWnd(&splash);
        const INT_PTR result = splash.DoModal();
        m_pSplash = nullptr;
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
    CSplashDlg* m_pSplash = nullptr; // while Run runs
    // Called on the thread that reads the host, after each of its news.
    std::function<void()> m_fnReaderNews;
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

// The first start reads every plug-in file: the splash's bubble said how
// far it was, and is hidden once the main window is up.
TEST_F(ProgramTest, TheFirstStartSaysHowFarTheReadingIs) {
    std::string text;
    bool bubble = false, shown = true;
    CShotSplash::m_sShot = "program_splash_reading";
    CShotSplash::m_bShot = false;
    CShotSplash::m_bSaid = false;
    // The host is read from the program's start, before the splash is up:
    // the reading waits at its first news until the bubble has shown it, as
    // it would on a host large enough to outlast the windows' making.
    m_fnReaderNews = [] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!CShotSplash::m_bSaid && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    };
    Run([&](CVantroDlg& dlg) {
        if (m_pSplash != nullptr && m_pSplash->m_pBubble != nullptr) {
            bubble = true;
            text = m_pSplash->m_pBubble->m_sText;
            shown = m_pSplash->m_pBubble->IsWindowVisible() != FALSE;
            // What the user saw meanwhile.
            m_pSplash->SetProgressText("Reading the plug-ins: 4200 of 10000");
            WinTestFlush();
            EXPECT_TRUE(WinTestSaveWindow(::GetDesktopWindow(), "program_splash_progress"));
            m_pSplash->SetProgressText("");
        }
        dlg.EndDialog(IDCANCEL);
    });
    CShotSplash::m_sShot.clear();
    // The picture was taken while the splash and its bubble were up, before
    // the main window.
    EXPECT_TRUE(CShotSplash::m_bShot);
    EXPECT_FALSE(CShotSplash::m_bMainWindowUp);
    ASSERT_TRUE(bubble);
    EXPECT_EQ(text.rfind("Reading the plug-ins: ", 0), 0u) << text;
    EXPECT_TRUE(text.ends_with(" of " + std::to_string(m_nPlugIns))) << text;
    EXPECT_FALSE(shown);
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

// A program left open all day: painting, selecting, every menu, the
// clipboard commands, each dialog opened and closed and switches, done again
// and again, hold no more GDI objects or menus than after the first time.
TEST_F(ProgramTest, RepeatedUseHoldsNoMoreGdiObjectsOrMenus) {
    constexpr int kRounds = 12;
    GUI_COUNT before, after;
    int rounds = 0;
    Run([&](CVantroDlg& dlg) {
        // Every dialog the commands open is closed as soon as it shows.
        CDialog::SetModalScript([](CDialog& d) {
            WinTestFlush();
            d.EndDialog(IDCANCEL);
        });
        HWND hList = dlg.List().m_hWnd;
        int full = -1, lean = -1;
        for (int i = 0; i < dlg.List().GetCount(); ++i) {
            (dlg.List().GetItem(i)->GetText() == "Full" ? full : lean) = i;
        }
        ASSERT_GE(full, 0);
        ASSERT_GE(lean, 0);
        auto openAndCloseMenu = [](HWND hTo, UINT message, CPoint pt) {
            const UINT_PTR timer =
                ::SetTimer(nullptr, 0, 30, [](HWND, UINT, UINT_PTR, DWORD) { ::EndMenu(); });
            ::SendMessageW(hTo, message, message == WM_RBUTTONDOWN ? MK_RBUTTON : MK_LBUTTON,
                           MAKELPARAM(pt.x, pt.y));
            ::KillTimer(nullptr, timer);
        };
        auto useOnce = [&] {
            for (int i = 0; i < dlg.List().GetCount(); ++i) {
                ClickRow(dlg, i);
            }
            ::InvalidateRect(hList, nullptr, TRUE);
            ::UpdateWindow(hList);
            openAndCloseMenu(::GetDlgItem(dlg.m_hWnd, IDB_FILE_MENU_BUTTON), WM_LBUTTONDOWN,
                             CPoint(5, 5));
            openAndCloseMenu(::GetDlgItem(dlg.m_hWnd, IDB_SET_MENU_BUTTON), WM_LBUTTONDOWN,
                             CPoint(5, 5));
            openAndCloseMenu(hList, WM_RBUTTONDOWN, RowCentre(dlg, 0));
            ClickRow(dlg, 0);
            PressKey(hList, 'C', true);
            PressKey(hList, 'V', true);
            ClickRow(dlg, dlg.List().GetCount() - 1);
            PressKey(hList, VK_DELETE);
            ClickRow(dlg, 0);
            for (UINT nCmd : {ID_APP_ABOUT, ID_BASE_SETS, ID_EDIT_PROPERTIES}) {
                ::SendMessageW(dlg.m_hWnd, WM_COMMAND, nCmd, 0);
            }
            DoubleClickRow(dlg, lean);
            DoubleClickRow(dlg, full);
            WinTestFlush();
        };
        // What is made once for the run (by the program or the system) is
        // made in the first rounds.
        for (int i = 0; i < 3; ++i) {
            useOnce();
        }
        before = CountGuiObjects();
        for (rounds = 0; rounds < kRounds; ++rounds) {
            useOnce();
        }
        after = CountGuiObjects();
        EXPECT_TRUE(WinTestSaveWindow(::GetDesktopWindow(), "program_repeated_use"));
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(rounds, kRounds);
    EXPECT_GT(before.gdi, 0);
    EXPECT_LE(after.gdi, before.gdi) << "GDI objects after " << kRounds << " rounds";
    EXPECT_LE(after.menus, before.menus) << "menus after " << kRounds << " rounds";
    EXPECT_EQ(CountFiles(Enabled()) + CountFiles(Disabled()), m_nPlugIns);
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

// The logo companion: Escape or Enter on it leaves it as it is (it is no
// dialog to end; it lives as long as the main window).
TEST_F(ProgramTest, EscapeOnTheLogoKeepsIt) {
    Run([&](CVantroDlg& dlg) {
        ASSERT_NE(dlg.m_pFriendDlg, nullptr);
        HWND hLogo = dlg.m_pFriendDlg->m_hWnd;
        for (UINT vk : {VK_ESCAPE, VK_RETURN}) {
            PressKey(hLogo, vk);
            WinTestFlush();
            EXPECT_TRUE(::IsWindowVisible(hLogo)) << vk;
        }
        EXPECT_TRUE(::IsWindowVisible(dlg.m_hWnd));
        EXPECT_TRUE(WinTestSaveWindow(::GetDesktopWindow(), "program_logo_escape"));
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_TRUE(m_Messages.empty());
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

// The hosts of today: the main window shows the host's icon and its sets,
// and the host's display name when a switch is refused while it runs.
class ProgramTodayTest : public ProgramTest, public testing::WithParamInterface<const char*> {
protected:
    const char* HostKind() const override { return GetParam(); }
};

TEST_P(ProgramTodayTest, ShowsTheHostsIconNameAndSets) {
    const CHostApp host(m_sFolder.c_str());
    ASSERT_NE(host.HostIndex, 5);
    std::string display;
    const char* windowClass = host.GetHostWindowClass(display);
    ASSERT_NE(windowClass, nullptr);
    const std::wstring wClass = WideText(windowClass);
    WNDCLASSW wc{};
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = wClass.c_str();
    ::RegisterClassW(&wc);
    HWND hHost = nullptr;
    HICON shown = nullptr;
    int rows = -1;
    std::string first;
    Run([&](CVantroDlg& dlg) {
        shown = dlg.m_HostIcon.GetIcon();
        rows = dlg.List().GetCount();
        if (rows > 0) {
            first = dlg.List().GetItem(0)->GetText();
        }
        EXPECT_TRUE(
            WinTestSaveWindow(dlg.m_hWnd, std::string("program_main_window_") + GetParam()));
        // Now the host runs: its name is in the refusal.
        hHost = ::CreateWindowExW(0, wClass.c_str(), L"host", WS_OVERLAPPED, 0, 0, 50, 50, nullptr,
                                  nullptr, wc.hInstance, nullptr);
        DoubleClickRow(dlg, 0);
        dlg.EndDialog(IDCANCEL);
    });
    ASSERT_NE(hHost, nullptr);
    ::DestroyWindow(hHost);
    EXPECT_EQ(shown, ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(host.GetHostIconID())));
    EXPECT_GT(rows, 0);
    EXPECT_EQ(first, "Full");
    ASSERT_FALSE(m_Messages.empty());
    EXPECT_EQ(m_Messages[0], display + " is currently running.  Cannot switch sets.");
    EXPECT_EQ(CountFiles(std::string(host.PlugInsRoot) + host.PlugInsFolder), m_nPlugIns);
}

INSTANTIATE_TEST_SUITE_P(HostsOfToday, ProgramTodayTest,
                         testing::Values("photoshop2025", "aftereffects2025", "illustrator2025",
                                         "premierepro2025"));

// The demo host's executable replaced by the stand-in host under its name
// and with its window class, which writes the arguments it was started with
// to a file: what a double click or a drop really starts.
class ProgramLaunchTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        const fs::path exe = m_Dir.Native() / "Premiere.exe";
        fs::remove(exe);
        fs::copy_file(BuiltProgram("vhx_standin_host"), exe);
        ::SetEnvironmentVariableW(L"VHX_STANDIN_LOG", Log().wstring().c_str());
        ::SetEnvironmentVariableW(L"VHX_STANDIN_CLASS", L"DemonMain32");
        ::SetEnvironmentVariableW(L"VHX_STANDIN_SECONDS", L"120");
    }
    void TearDown() override {
        // The stand-in closed, and gone, before the next test switches.
        const CHostApp host(m_sFolder.c_str());
        PumpUntil(
            [&] {
                if (HWND h = ::FindWindowW(L"DemonMain32", nullptr)) {
                    ::PostMessageW(h, WM_CLOSE, 0, 0);
                }
                return !host.IsHostRunning();
            },
            60);
        ::SetEnvironmentVariableW(L"VHX_STANDIN_LOG", nullptr);
        ::SetEnvironmentVariableW(L"VHX_STANDIN_CLASS", nullptr);
        ::SetEnvironmentVariableW(L"VHX_STANDIN_SECONDS", nullptr);
        ProgramTest::TearDown();
    }

    fs::path Log() const { return m_Dir.Native() / "started.txt"; }
    std::vector<std::string> Arguments() const {
        std::ifstream in(Log(), std::ios::binary);
        std::vector<std::string> out;
        std::string line;
        while (std::getline(in, line)) {
            out.push_back(line);
        }
        return out;
    }
    // Waits, handling the window's messages, until the stand-in wrote its arguments.
    bool WaitForStart() const {
        return PumpUntil([&] { return fs::exists(Log()); }, 90);
    }
    int LeanSet(CVantroDlg& dlg) const {
        for (int i = 0; i < dlg.List().GetCount(); ++i) {
            if (dlg.List().GetItem(i)->GetText() != "Full") {
                return i;
            }
        }
        return -1;
    }

    // The platform's own processes: the started stand-in is seen running.
    ProcessTableScope m_SystemProcesses{nullptr};
};

TEST_F(ProgramLaunchTest, DoubleClickSwitchesAndStartsTheHost) {
    ASSERT_EQ(CountFiles(Disabled()), 0);
    bool started = false;
    Run([&](CVantroDlg& dlg) {
        const int lean = LeanSet(dlg);
        ASSERT_GE(lean, 0);
        DoubleClickRow(dlg, lean);
        started = WaitForStart();
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_TRUE(m_Messages.empty()) << m_Messages.front();
    ASSERT_TRUE(started) << "the host was not started";
    EXPECT_GT(CountFiles(Disabled()), 0);
    EXPECT_EQ(CountFiles(Enabled()) + CountFiles(Disabled()), m_nPlugIns);
    const std::vector<std::string> args = Arguments();
    ASSERT_EQ(args.size(), 1u); // the host itself, no files
    EXPECT_EQ(LongForm(args[0]), LongForm((m_Dir.Native() / "Premiere.exe").string()));
}

TEST_F(ProgramLaunchTest, FilesDroppedOnASetStartTheHostWithExactlyThoseFiles) {
    const std::vector<fs::path> files = {m_Dir.Native() / "picture one.psd",
                                         m_Dir.Native() / "a much longer picture name.tif"};
    std::vector<std::string> dropped;
    for (const fs::path& f : files) {
        std::ofstream(f) << "x";
        dropped.push_back(f.string());
    }
    bool started = false;
    Run([&](CVantroDlg& dlg) {
        const int lean = LeanSet(dlg);
        ASSERT_GE(lean, 0);
        const CPoint pt = RowCentre(dlg, lean);
        HGDIOBJ drop = AfxMakeDropFiles(dropped, POINT{pt.x, pt.y});
        ::SendMessageW(dlg.List().m_hWnd, WM_DROPFILES, (WPARAM)drop, 0);
        EXPECT_EQ(dlg.List().GetCurSel(), lean);
        started = WaitForStart();
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_TRUE(m_Messages.empty()) << m_Messages.front();
    ASSERT_TRUE(started) << "the host was not started";
    EXPECT_GT(CountFiles(Disabled()), 0);
    const std::vector<std::string> args = Arguments();
    ASSERT_EQ(args.size(), 1 + files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(LongForm(args[i + 1]), LongForm(files[i].string())) << args[i + 1];
    }
}

// A dropped name longer than a host path may be is left out, and the host
// gets the other files: never a shortened name, which would be another file.
TEST_F(ProgramLaunchTest, ADroppedNameTooLongIsLeftOutNotShortened) {
    const fs::path picture = m_Dir.Native() / "picture.psd";
    std::ofstream(picture) << "x";
    const std::string tooLong = (m_Dir.Native() / (std::string(300, 'p') + ".psd")).string();
    bool started = false;
    Run([&](CVantroDlg& dlg) {
        const int lean = LeanSet(dlg);
        ASSERT_GE(lean, 0);
        const CPoint pt = RowCentre(dlg, lean);
        HGDIOBJ drop = AfxMakeDropFiles({tooLong, picture.string()}, POINT{pt.x, pt.y});
        ::SendMessageW(dlg.List().m_hWnd, WM_DROPFILES, (WPARAM)drop, 0);
        started = WaitForStart();
        EXPECT_TRUE(WinTestSaveWindow(::GetDesktopWindow(), "program_drop_long_name"));
        dlg.EndDialog(IDCANCEL);
    });
    ASSERT_TRUE(started) << "the host was not started";
    const std::vector<std::string> args = Arguments();
    ASSERT_EQ(args.size(), 2u);
    EXPECT_EQ(LongForm(args[1]), LongForm(picture.string())) << args[1];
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

namespace {

// A click as a person makes it: the cursor to the point, then the button
// pressed and released there through the input queue, so that activation,
// hit tests and the move loop all take part.
void MouseInput(POINT at) {
    ::SetCursorPos(at.x, at.y);
    AfxPumpWaitingMessages();
    std::vector<INPUT> in(2);
    in[0].type = in[1].type = INPUT_MOUSE;
    in[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    // All at once: a press on a caption starts a move loop that takes the
    // rest of the input itself.
    ::SendInput((UINT)in.size(), in.data(), sizeof(INPUT));
}

// Handles messages for about the given time.
void PumpFor(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        AfxPumpWaitingMessages();
    }
}

// The window a person sees at the centre of a control of the dialog.
HWND SeenAtControl(HWND hDlg, int id) {
    CRect r;
    ::GetWindowRect(::GetDlgItem(hDlg, id), &r);
    return ::WindowFromPoint(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
}

} // namespace

// The logo companion sits behind the main window: a click on it leaves the
// sets and the Help button in sight and the main window active.
TEST_F(ProgramTest, AClickOnTheLogoLeavesTheMainWindowOnTop) {
    Run([&](CVantroDlg& dlg) {
        struct END {
            CVantroDlg& dlg;
            ~END() {
                ::SetCursorPos(0, 0);
                dlg.EndDialog(IDCANCEL);
            }
        } end{dlg};
        ASSERT_NE(dlg.m_pFriendDlg, nullptr);
        HWND hLogo = dlg.m_pFriendDlg->m_hWnd;
        HWND hHelp = ::GetDlgItem(dlg.m_hWnd, IDC_HELP_BUTTON);
        HWND hList = dlg.List().m_hWnd;
        ::SetCursorPos(0, 0);
        ::SetForegroundWindow(dlg.m_hWnd);
        PumpFor(200);
        CRect logo, main;
        ::GetWindowRect(hLogo, &logo);
        ::GetWindowRect(dlg.m_hWnd, &main);
        // A point of the logo that the main window leaves in sight.
        const POINT on{logo.right - 12, logo.bottom - 12};
        ASSERT_EQ(::WindowFromPoint(on), hLogo);
        ASSERT_EQ(SeenAtControl(dlg.m_hWnd, IDC_HELP_BUTTON), hHelp);
        MouseInput(on);
        PumpFor(300);
        EXPECT_EQ(SeenAtControl(dlg.m_hWnd, IDC_HELP_BUTTON), hHelp) << "after a click";
        EXPECT_EQ(SeenAtControl(dlg.m_hWnd, IDC_SETS_LIST), hList) << "after a click";
        // The keys go to the main window, not to the logo behind it.
        EXPECT_EQ(::GetActiveWindow(), dlg.m_hWnd);
        CRect logoAfter, mainAfter;
        ::GetWindowRect(hLogo, &logoAfter);
        ::GetWindowRect(dlg.m_hWnd, &mainAfter);
        EXPECT_EQ(logoAfter, logo);
        EXPECT_EQ(mainAfter, main);
        EXPECT_TRUE(WinTestSaveWindow(::GetDesktopWindow(), "program_logo_click"));
    });
    EXPECT_TRUE(m_Messages.empty());
}

namespace {

// Whether the bubble's window lies whole on the screen and shows none of
// its shape over the rectangle (screen coordinates).
bool BubbleClearOf(const CBubbleWnd& bubble, const RECT& r) {
    CRect w;
    bubble.GetWindowRect(&w);
    const UI_POINT at{w.left, w.top};
    return !BUBBLE_Covers(bubble.Region(), bubble.WindowSize(), at,
                          UI_RECT{r.left, r.top, r.right, r.bottom});
}

bool OnScreen(HWND hWnd) {
    CRect w;
    ::GetWindowRect(hWnd, &w);
    return w.left >= 0 && w.top >= 0 && w.right <= ::GetSystemMetrics(SM_CXSCREEN) &&
           w.bottom <= ::GetSystemMetrics(SM_CYSCREEN);
}

// A splash that notes, the first time its bubble says how far the reading
// is, what the user sees: the splash itself (no logo over it), its bubble
// beside it, on the screen, with a picture of the screen.
class CLayoutSplash : public CSplashDlg {
public:
    using CSplashDlg::CSplashDlg;
    void SetProgressText(const std::string& text) override {
        CSplashDlg::SetProgressText(text);
        if (m_bSeen || text.rfind("Reading the plug-ins: ", 0) != 0 || m_pBubble == nullptr) {
            return;
        }
        WinTestFlush();
        CRect r;
        GetWindowRect(&r);
        const POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        m_bSplashSeen = ::WindowFromPoint(centre) == m_hWnd;
        m_bBubbleShown = m_pBubble->IsWindowVisible() != FALSE;
        m_bBubbleClear = BubbleClearOf(*m_pBubble, r) && OnScreen(m_pBubble->m_hWnd);
        CRect b;
        m_pBubble->GetWindowRect(&b);
        m_nBubbleWidth = b.Width();
        m_bShot = WinTestSaveWindow(::GetDesktopWindow(), "program_first_start_5000_reading");
        m_bSeen = true;
    }
    static inline std::atomic<bool> m_bSeen{false};
    static inline bool m_bSplashSeen = false, m_bBubbleShown = false, m_bBubbleClear = false;
    static inline bool m_bShot = false;
    static inline int m_nBubbleWidth = 0;
};

} // namespace

// A first start on a host of 5,000 plug-ins: while they are read, the
// splash shows with its bubble beside it, sized to its line; once the main
// window is up, the logo's hint bubble shows beside it, clear of its
// controls, and a long switch says how far it is in a bubble of its line,
// just as clear. Each on the screen.
TEST_F(ProgramTest, AFirstStartOfFiveThousandPlugInsShowsEachBubbleInSight) {
    const std::string bytes = HostFixture::PlugInBytes({});
    fs::create_directories(Enabled() / "many");
    for (int i = m_nPlugIns; i < 5000; ++i) {
        std::ofstream(Enabled() / "many" / ("p" + std::to_string(i) + ".8bf"), std::ios::binary)
            << bytes;
    }
    CLayoutSplash::m_bSeen = false;
    m_fnReaderNews = [] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!CLayoutSplash::m_bSeen && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    };
    bool logoShown = false, hintShown = false, hintClear = false, switchShown = false;
    bool switchClear = false, switchShot = false;
    std::string switchText;
    CDialog::SetModalScript([&](CDialog& d) {
        auto* pDlg = dynamic_cast<CVantroDlg*>(&d);
        if (pDlg == nullptr) {
            return;
        }
        CVantroDlg& dlg = *pDlg;
        struct END {
            CVantroDlg& dlg;
            ~END() { dlg.EndDialog(IDCANCEL); }
        } end{dlg};
        WinTestFlush();
        ASSERT_NE(dlg.m_pFriendDlg, nullptr);
        CLogoDlg& logo = *dlg.m_pFriendDlg;
        logoShown = logo.IsWindowVisible() != FALSE;
        // Every control of the main window stays in sight.
        const int controls[] = {IDB_FILE_MENU_BUTTON, IDB_SET_MENU_BUTTON, IDC_HELP_BUTTON,
                                IDC_SETS_LIST, IDC_HOST_ICON};
        auto clearOfControls = [&](const CBubbleWnd& bubble) {
            for (int id : controls) {
                CRect r;
                ::GetWindowRect(::GetDlgItem(dlg.m_hWnd, id), &r);
                if (!BubbleClearOf(bubble, r)) {
                    return false;
                }
            }
            return OnScreen(bubble.m_hWnd);
        };
        ::SendMessageW(logo.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(20, 20));
        WinTestFlush();
        if (logo.m_pBubble != nullptr) {
            hintShown = logo.m_pBubble->IsWindowVisible() != FALSE;
            hintClear = clearOfControls(*logo.m_pBubble);
        }
        EXPECT_TRUE(WinTestSaveWindow(::GetDesktopWindow(), "program_first_start_5000_hint"));
        if (logo.m_pBubble != nullptr) {
            logo.m_pBubble->ShowWindow(SW_HIDE);
        }
        // A switch that runs long (a clock a second further at every look)
        // says how far it is; a picture of it as it shows.
        DWORD now = 0;
        dlg.Model().SetClock([&] {
            now += 1000;
            CBubbleWnd* pBubble = logo.m_pBubble;
            if (!switchShot && pBubble != nullptr && pBubble->IsWindowVisible() &&
                pBubble->m_sText.rfind("Switching to ", 0) == 0) {
                switchShown = true;
                switchText = pBubble->m_sText;
                switchClear = clearOfControls(*pBubble);
                switchShot = WinTestSaveScreenRect(
                    RECT{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)},
                    "program_switch_5000_progress");
            }
            return now;
        });
        int lean = -1;
        for (int i = 0; i < dlg.List().GetCount() && lean < 0; ++i) {
            if (dlg.List().GetItem(i)->GetText() != "Full") {
                lean = i;
            }
        }
        ClickRow(dlg, lean);
        ::SendMessageW(dlg.m_hWnd, WM_COMMAND, ID_SWITCH_TO_SET, 0);
    });
    CProgramPreload preload(m_sFolder.c_str(), m_fnReaderNews);
    CLayoutSplash splash(nullptr, [&](CSplashDlg& s) {
        CVantroDlg main(&s, m_sFolder, "VantroHX.exe");
        preload.Attach(main);
        return main.DoModal();
    });
    AfxSetMainWnd(&splash);
    splash.DoModal();
    AfxSetMainWnd(nullptr);
    EXPECT_TRUE(CLayoutSplash::m_bSeen);
    EXPECT_TRUE(CLayoutSplash::m_bShot);
    EXPECT_TRUE(CLayoutSplash::m_bSplashSeen)
        << "the splash is covered while the plug-ins are read";
    EXPECT_TRUE(CLayoutSplash::m_bBubbleShown);
    EXPECT_TRUE(CLayoutSplash::m_bBubbleClear);
    EXPECT_GT(CLayoutSplash::m_nBubbleWidth, 0);
    EXPECT_LT(CLayoutSplash::m_nBubbleWidth, BUBBLE_BITMAP_SIZE.cx);
    EXPECT_TRUE(logoShown);
    EXPECT_TRUE(hintShown);
    EXPECT_TRUE(hintClear);
    EXPECT_TRUE(switchShown);
    EXPECT_TRUE(switchClear) << switchText;
    EXPECT_TRUE(switchShot);
    EXPECT_EQ(CountFiles(Enabled()) + CountFiles(Disabled()), 5000);
}
