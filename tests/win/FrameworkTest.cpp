// The framework's window half driven as a person drives it: dialogs from the
// program's templates with their controls attached from the start, data
// exchange and its length check, commands and their update handlers in
// menus and accelerators, message boxes, the clipboard, dropped files, file
// dialogs with their check boxes, and timers.
#include "app/resource.h"
#include "lib/fw/MessageBox.h"
#include "lib/fw/win/Controls.h"
#include "lib/fw/win/Dialog.h"
#include "lib/fw/win/FileDialog.h"
#include "lib/fw/win/Menu.h"
#include "lib/fw/win/Services.h"
#include "lib/zkl/win/DRAWLIST.h"

#include "tests/win/support/WinTest.h"
#include <dlgs.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
struct SHOWN_BOX {
    HWND hOwner;
    std::string text;
    std::string caption;
    UINT type;
};

// Replaces the message boxes' modal loop by a recording that answers.
class CScriptedBoxes {
public:
    explicit CScriptedBoxes(int answer = IDOK) {
        AfxSetMessageBoxScript([this, answer](HWND h, const std::wstring& text,
                                              const std::wstring& caption, UINT type) {
            m_Shown.push_back({h, AfxUtf8(text), AfxUtf8(caption), type});
            return answer;
        });
    }
    ~CScriptedBoxes() { AfxSetMessageBoxScript(nullptr); }
    std::vector<SHOWN_BOX> m_Shown;
};

// A list that notes what reaches it before its dialog is initialised.
class CEarlyList : public CDrawListBox {
public:
    CEarlyList() : CDrawListBox(TRUE) {}
    int m_nMeasuredBeforeInit = 0;
    bool* m_pInitDone = nullptr;
    void MeasureItem(LPMEASUREITEMSTRUCT lpMIS) override {
        if (m_pInitDone != nullptr && !*m_pInitDone) {
            ++m_nMeasuredBeforeInit;
        }
        CDrawListBox::MeasureItem(lpMIS);
    }
};

// The main window's template: its owner-drawn fixed list asks for its row
// height while the dialog is being created.
class CMainTemplateDlg : public CDialog {
public:
    CMainTemplateDlg() : CDialog(IDD_VANTROHX_DIALOG) {
        m_List.m_pInitDone = &m_bInitDone;
        BindControl(IDC_SETS_LIST, &m_List);
    }
    CEarlyList m_List;
    bool m_bInitDone = false;
    bool m_bListAttachedAtInit = false;
    int m_nMeasureForList = 0;

protected:
    DECLARE_MESSAGE_MAP()
    BOOL OnInitDialog() override {
        m_bListAttachedAtInit = m_List.m_hWnd != nullptr;
        m_bInitDone = true;
        return CDialog::OnInitDialog();
    }
    void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMIS) {
        if (nIDCtl == IDC_SETS_LIST) {
            ++m_nMeasureForList;
            lpMIS->itemWidth = 3 * ::GetSystemMetrics(SM_CXICON) - 8;
            lpMIS->itemHeight = 3 * ::GetSystemMetrics(SM_CYICON);
            CWnd::OnMeasureItem(nIDCtl, lpMIS); // and the list's own object
            return;
        }
        CWnd::OnMeasureItem(nIDCtl, lpMIS);
    }
};
BEGIN_MESSAGE_MAP(CMainTemplateDlg, CDialog)
ON_WM_MEASUREITEM()
END_MESSAGE_MAP()

// The set properties template with its two texts and their lengths.
class CPropertiesDlg : public CDialog {
public:
    CPropertiesDlg() : CDialog(IDD_SET_PROPERTIES) {}
    std::string m_Name;
    std::string m_IconPath;

protected:
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Text(pDX, IDC_SET_NAME, m_Name);
        DDV_MaxChars(pDX, m_Name, 32);
        DDX_Text(pDX, IDC_SET_ICON, m_IconPath);
        DDV_MaxChars(pDX, m_IconPath, 255);
    }
};

void ClickButton(CWnd& dlg, int nID) {
    ::SendMessageW(dlg.m_hWnd, WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED),
                   (LPARAM)::GetDlgItem(dlg.m_hWnd, nID));
}
} // namespace

TEST(Dialogs, ControlsAreAttachedAtCreationBeforeTheDialogIsInitialised) {
    CMainTemplateDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_VANTROHX_DIALOG));
    EXPECT_TRUE(dlg.m_bListAttachedAtInit);
    EXPECT_EQ(dlg.m_nMeasureForList, 1) << "the dialog answered the list's measure request";
    EXPECT_EQ(dlg.m_List.m_nMeasuredBeforeInit, 1) << "and the list's object saw it too";
    EXPECT_EQ(dlg.m_List.GetItemHeight(0), 3 * ::GetSystemMetrics(SM_CYICON));
    EXPECT_EQ(CWnd::FromHandlePermanent(::GetDlgItem(dlg.m_hWnd, IDC_SETS_LIST)), &dlg.m_List);
    dlg.ShowWindow(SW_SHOW);
    EXPECT_TRUE(WinTestSaveWindow(dlg.m_hWnd, "main_window_template"));
    // The list's rows go with the dialog, each once.
    int deleted = 0;
    class CRow : public CDrawListItem {
    public:
        CRow(CWnd* pList, int* pDeleted) : CDrawListItem(pList), m_pDeleted(pDeleted) {}
        ~CRow() override { ++*m_pDeleted; }
        int* m_pDeleted;
    };
    dlg.m_List.AddItem(new CRow(&dlg.m_List, &deleted));
    dlg.m_List.AddItem(new CRow(&dlg.m_List, &deleted));
    dlg.DestroyWindow();
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(dlg.m_List.m_hWnd, nullptr);
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

TEST(Dialogs, TheLengthCheckShowsTheStandardMessageAndKeepsTheDialogOpen) {
    CScriptedBoxes boxes;
    CPropertiesDlg dlg;
    dlg.m_Name = "Short";
    ASSERT_TRUE(dlg.Create(IDD_SET_PROPERTIES));
    dlg.ShowWindow(SW_SHOW);
    EXPECT_EQ(dlg.GetDlgItem(IDC_SET_NAME)->GetWindowText(), "Short");
    EXPECT_EQ(dlg.GetDlgItem(IDC_SET_NAME)->SendMessage(EM_GETLIMITTEXT), 32);

    // Typed past the limit (a paste can do it): OK refuses.
    const std::string tooLong(33, 'x');
    ::SetWindowTextW(::GetDlgItem(dlg.m_hWnd, IDC_SET_NAME), AfxWide(tooLong).c_str());
    ClickButton(dlg, IDOK);
    ASSERT_EQ(boxes.m_Shown.size(), 1u);
    EXPECT_EQ(boxes.m_Shown[0].text, "Please enter no more than 32 characters.");
    EXPECT_EQ(boxes.m_Shown[0].caption, "VantroHX");
    EXPECT_TRUE(dlg.IsWindowVisible()) << "the dialog stays";
    EXPECT_TRUE(WinTestSaveWindow(dlg.m_hWnd, "set_properties_template_refused_name"));
    EXPECT_EQ(::GetFocus(), ::GetDlgItem(dlg.m_hWnd, IDC_SET_NAME));
    EXPECT_EQ(dlg.m_Name, tooLong) << "what was read before the check";

    // 32 characters, some of them not ASCII: counted as characters, accepted.
    const std::string exact = std::string(30, 'y') + "\xC3\xA9\xC3\xA9";
    ::SetWindowTextW(::GetDlgItem(dlg.m_hWnd, IDC_SET_NAME), AfxWide(exact).c_str());
    ClickButton(dlg, IDOK);
    EXPECT_EQ(boxes.m_Shown.size(), 1u);
    EXPECT_EQ(dlg.m_Name, exact);
    EXPECT_FALSE(dlg.IsWindowVisible()) << "ended";
}

TEST(Dialogs, ModalLoopEndsWithCancelOnEscape) {
    CPropertiesDlg dlg;
    CDialog::SetModalScript([](CDialog& d) {
        HWND hEdit = ::GetDlgItem(d.m_hWnd, IDC_SET_NAME);
        ::PostMessageW(hEdit, WM_KEYDOWN, VK_ESCAPE, 0);
    });
    const INT_PTR result = dlg.DoModal();
    CDialog::SetModalScript(nullptr);
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

// A modal loop that runs inside a handler (the main window's runs inside the
// splash's) lets go of the temporary objects made while it runs whenever it
// is idle; those the handler beneath it made before stay.
TEST(Dialogs, ANestedModalLoopLetsGoOfItsOwnTemporaries) {
    static HWND s_hForeign = nullptr;
    static std::size_t s_nAtStart = 0, s_nMade = 0, s_nAfterIdle = 0;
    static std::vector<HMENU> s_Menus;
    s_hForeign = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                   nullptr, nullptr);
    ASSERT_NE(s_hForeign, nullptr);
    CWnd* pOuterTemp = nullptr;
    bool bOuterTempKept = false;
    CPropertiesDlg outer;
    CDialog::SetModalScript([&](CDialog& d) {
        if (&d == &outer) {
            // A handler of the outer loop holds a temporary across an inner loop.
            pOuterTemp = CWnd::FromHandle(s_hForeign);
            CPropertiesDlg inner;
            inner.DoModal();
            bOuterTempKept =
                CWnd::FromHandle(s_hForeign) == pOuterTemp && pOuterTemp->m_hWnd == s_hForeign;
            d.EndDialog(IDCANCEL);
            return;
        }
        s_nAtStart = AfxTempObjectCount();
        for (int i = 0; i < 50; ++i) {
            s_Menus.push_back(::CreatePopupMenu());
            CMenu::FromHandle(s_Menus.back());
        }
        CWnd::FromHandle(::GetDesktopWindow());
        s_nMade = AfxTempObjectCount();
        // Looked at again every 50 ms until the inner loop has been idle (on
        // a loaded machine it may not be at the first look), for at most 5 s.
        static CDialog* s_pInner;
        static int s_nLooks;
        s_pInner = &d;
        s_nLooks = 0;
        ::SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR id, DWORD) {
            s_nAfterIdle = AfxTempObjectCount();
            if (s_nAfterIdle == s_nAtStart || ++s_nLooks == 100) {
                ::KillTimer(nullptr, id);
                s_pInner->EndDialog(IDCANCEL);
            }
        });
    });
    outer.DoModal();
    CDialog::SetModalScript(nullptr);
    for (HMENU h : s_Menus) {
        ::DestroyMenu(h);
    }
    ::DestroyWindow(s_hForeign);
    EXPECT_EQ(s_nMade, s_nAtStart + 51);
    EXPECT_EQ(s_nAfterIdle, s_nAtStart) << "the inner loop's temporaries after it was idle";
    EXPECT_TRUE(bOuterTempKept) << "the outer handler's temporary";
}

// ---- Commands, menus and accelerators ------------------------------------------------

namespace {
class CCommandWnd : public CWnd {
public:
    CCommandWnd() {
        CreateEx(0, AfxRegisterWndClass(0, nullptr, (HBRUSH)(COLOR_WINDOW + 1)), "Commands",
                 WS_POPUP | WS_VISIBLE | WS_BORDER, 200, 200, 200, 120, nullptr, nullptr);
        m_hAccel =
            ::LoadAcceleratorsW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_ACCELERATORS));
    }
    bool m_bCanCopy = true;
    std::vector<UINT> m_Commands;
    HACCEL m_hAccel;
    // The states of the pop-up's items when it opened, by position.
    std::vector<UINT> m_StatesAtOpen;
    HMENU m_hTracked = nullptr;

    BOOL PreTranslateMessage(MSG* pMsg) override {
        if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST && m_hAccel != nullptr) {
            return ::TranslateAcceleratorW(m_hWnd, m_hAccel, pMsg);
        }
        return FALSE;
    }

protected:
    DECLARE_MESSAGE_MAP()
    DECLARE_COMMAND_MAP()
    void OnCopy() { m_Commands.push_back(ID_EDIT_COPY); }
    void OnUpdateCopy(CCmdUI* pCmdUI) { pCmdUI->Enable(m_bCanCopy); }
    void OnClear() { m_Commands.push_back(ID_EDIT_CLEAR); }
    void OnSelectNone() { m_Commands.push_back(ID_EDIT_SELECT_NONE); }
    void OnUpdateSelectNone(CCmdUI* pCmdUI) { pCmdUI->SetCheck(1); }
    void OnTimer(UINT_PTR nID) {
        if (nID == 77 && m_hTracked != nullptr) {
            KillTimer(77);
            for (int i = 0; i < ::GetMenuItemCount(m_hTracked); ++i) {
                m_StatesAtOpen.push_back(::GetMenuState(m_hTracked, i, MF_BYPOSITION));
            }
            ::EndMenu();
        }
    }
};
BEGIN_MESSAGE_MAP(CCommandWnd, CWnd)
ON_WM_TIMER()
END_MESSAGE_MAP()
BEGIN_COMMAND_MAP(CCommandWnd, CWnd)
ON_COMMAND(ID_EDIT_COPY, OnCopy)
ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, OnUpdateCopy)
ON_COMMAND(ID_EDIT_CLEAR, OnClear)
ON_COMMAND(ID_EDIT_SELECT_NONE, OnSelectNone)
ON_UPDATE_COMMAND_UI(ID_EDIT_SELECT_NONE, OnUpdateSelectNone)
END_COMMAND_MAP()

bool Grayed(UINT state) {
    return (state & (MF_GRAYED | MF_DISABLED)) != 0;
}

void SendKeys(std::initializer_list<WORD> down) {
    std::vector<INPUT> in;
    for (WORD vk : down) {
        INPUT i = {};
        i.type = INPUT_KEYBOARD;
        i.ki.wVk = vk;
        in.push_back(i);
    }
    for (auto it = down.end(); it != down.begin();) {
        --it;
        INPUT i = {};
        i.type = INPUT_KEYBOARD;
        i.ki.wVk = *it;
        i.ki.dwFlags = KEYEVENTF_KEYUP;
        in.push_back(i);
    }
    ::SendInput((UINT)in.size(), in.data(), sizeof(INPUT));
}
} // namespace

TEST(Commands, UpdateHandlersAreAskedBeforeAPopUpOpens) {
    CCommandWnd wnd;
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_EDIT_MENU));
    CMenu* popup = menu.GetSubMenu(0);
    ASSERT_NE(popup, nullptr);
    wnd.m_bCanCopy = false;
    wnd.m_hTracked = popup->m_hMenu;
    wnd.SetTimer(77, 10);
    POINT pt = {250, 250};
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, pt.x, pt.y, &wnd);
    ASSERT_EQ(wnd.m_StatesAtOpen.size(), (size_t)popup->GetMenuItemCount());
    // Edit menu: Cut, Copy, Paste, Clear, -, Select All, Select None, -, Properties.
    auto stateOf = [&](UINT nID) {
        for (int i = 0; i < popup->GetMenuItemCount(); ++i) {
            if (popup->GetMenuItemID(i) == nID) {
                return wnd.m_StatesAtOpen[(size_t)i];
            }
        }
        return (UINT)-1;
    };
    EXPECT_TRUE(Grayed(stateOf(ID_EDIT_COPY))) << "its update handler said no";
    EXPECT_FALSE(Grayed(stateOf(ID_EDIT_CLEAR))) << "a handler without update handler";
    EXPECT_TRUE(Grayed(stateOf(ID_EDIT_PASTE))) << "no handler at all";
    EXPECT_TRUE(Grayed(stateOf(ID_EDIT_PROPERTIES)));
    EXPECT_FALSE(Grayed(stateOf(ID_EDIT_SELECT_NONE)));
    EXPECT_TRUE((stateOf(ID_EDIT_SELECT_NONE) & MF_CHECKED) != 0);
    EXPECT_TRUE(wnd.m_Commands.empty());
}

TEST(Commands, AcceleratorsBecomeCommandsUnlessTheirUpdateHandlerDisablesThem) {
    CCommandWnd wnd;
    ASSERT_NE(wnd.m_hAccel, nullptr);
    ::SetForegroundWindow(wnd.m_hWnd);
    wnd.SetFocus();
    ASSERT_TRUE(AfxPumpUntil([&] { return ::GetFocus() == wnd.m_hWnd; }, 3000));

    SendKeys({VK_CONTROL, 'C'});
    EXPECT_TRUE(AfxPumpUntil([&] { return wnd.m_Commands.size() == 1; }, 3000));
    SendKeys({VK_DELETE});
    EXPECT_TRUE(AfxPumpUntil([&] { return wnd.m_Commands.size() == 2; }, 3000));
    EXPECT_EQ(wnd.m_Commands, std::vector<UINT>({ID_EDIT_COPY, ID_EDIT_CLEAR}));

    wnd.m_bCanCopy = false;
    SendKeys({VK_CONTROL, 'C'});
    SendKeys({VK_CONTROL, 'D'}); // a marker that comes after it
    EXPECT_TRUE(AfxPumpUntil([&] { return wnd.m_Commands.size() == 3; }, 3000));
    EXPECT_EQ(wnd.m_Commands.back(), (UINT)ID_EDIT_SELECT_NONE) << "the disabled Copy was dropped";
}

TEST(Menus, KeysStandApartFromTheWidestText) {
    struct Case {
        std::vector<const wchar_t*> items;
        int changed;
    } cases[] = {
        // The widest text has a key: it gets blanks before its tab.
        {{L"&Save\tCtrl+S", L"&Base Sets...\tCtrl+B", L"E&xit", L"&About..."}, 1},
        // The widest text has none (as the Edit menu): nothing changes.
        {{L"Cu&t\tCtrl+X", L"&Import Set From Text File..."}, 0},
        {{L"E&xit"}, 0},
    };
    for (const Case& c : cases) {
        HMENU hMenu = ::CreatePopupMenu();
        UINT id = 100;
        for (const wchar_t* item : c.items) {
            ::AppendMenuW(hMenu, MF_STRING, id++, item);
        }
        EXPECT_EQ(AfxSpaceMenuKeys(hMenu), c.changed) << AfxUtf8(c.items[0]);
        for (std::size_t i = 0; i < c.items.size(); ++i) {
            wchar_t buf[128] = {};
            ::GetMenuStringW(hMenu, static_cast<UINT>(i), buf, 127, MF_BYPOSITION);
            std::wstring want = c.items[i];
            if (c.changed != 0 && i == 1) {
                const std::wstring got = buf;
                const std::size_t tab = got.find(L'\t');
                ASSERT_NE(tab, std::wstring::npos);
                EXPECT_EQ(got.substr(0, 13), L"&Base Sets...");
                EXPECT_GE(tab, 14u); // blanks before the tab
                EXPECT_EQ(got.find_first_not_of(L' ', 13), tab);
                EXPECT_EQ(got.substr(tab), L"\tCtrl+B");
                continue;
            }
            EXPECT_EQ(std::wstring(buf), want);
        }
        ::DestroyMenu(hMenu);
    }
}

TEST(Commands, MenuClicksArriveAsCommandsOfTheWindow) {
    CCommandWnd wnd;
    ::SendMessageW(wnd.m_hWnd, WM_COMMAND, MAKEWPARAM(ID_EDIT_CLEAR, 0), 0);
    ::SendMessageW(wnd.m_hWnd, WM_COMMAND, MAKEWPARAM(ID_EDIT_PASTE, 0), 0); // no handler
    EXPECT_EQ(wnd.m_Commands, std::vector<UINT>({ID_EDIT_CLEAR}));
}

// ---- Services ---------------------------------------------------------------------------

TEST(Services, MessageBoxesAreCaptionedVantroHXAndOwnedByTheActiveWindow) {
    CCommandWnd wnd;
    ::SetActiveWindow(wnd.m_hWnd);
    CScriptedBoxes boxes(IDYES);
    EXPECT_EQ(AfxMessageBox("Photoshop is currently running.  Cannot switch sets.",
                            MB_YESNO | MB_ICONQUESTION),
              IDYES);
    ASSERT_EQ(boxes.m_Shown.size(), 1u);
    EXPECT_EQ(boxes.m_Shown[0].caption, "VantroHX");
    EXPECT_EQ(boxes.m_Shown[0].type, (UINT)(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(boxes.m_Shown[0].hOwner, ::GetActiveWindow());
}

TEST(Services, TheClipboardCarriesBytesInTheRegisteredFormat) {
    CCommandWnd wnd;
    const UINT nFormat = AfxRegisterClipboardFormat("CF_ZORA");
    ASSERT_NE(nFormat, 0u);
    EXPECT_EQ(nFormat, ::RegisterClipboardFormatW(L"CF_ZORA"));
    EXPECT_EQ(AfxRegisterClipboardFormat("CF_ZORA"), nFormat);
    const std::vector<BYTE> data = {'V', 'H', 'X', 0, 1, 2, 0xFF};
    ASSERT_TRUE(AfxSetClipboardBytes(&wnd, nFormat, data.data(), data.size()));
    EXPECT_TRUE(AfxIsClipboardFormatAvailable(nFormat));
    std::vector<BYTE> back;
    ASSERT_TRUE(AfxGetClipboardBytes(&wnd, nFormat, back));
    ASSERT_GE(back.size(), data.size()); // the platform may round the block up
    back.resize(data.size());
    EXPECT_EQ(back, data);
    EXPECT_FALSE(AfxGetClipboardBytes(&wnd, nFormat, back, 3)) << "larger than allowed";
    EXPECT_FALSE(AfxIsClipboardFormatAvailable(0));
}

namespace {
class CDropWnd : public CWnd {
public:
    CDropWnd() {
        CreateEx(WS_EX_ACCEPTFILES, AfxRegisterWndClass(0), "Drop", WS_POPUP | WS_VISIBLE, 10, 10,
                 100, 100, nullptr, nullptr);
    }
    std::vector<std::string> m_Files;
    CPoint m_Point;

protected:
    DECLARE_MESSAGE_MAP()
    void OnDropFiles(HDROP hDrop) {
        CDropFiles drop(hDrop);
        for (UINT i = 0; i < drop.GetCount(); ++i) {
            m_Files.push_back(drop.GetFile(i));
        }
        m_Point = drop.GetPoint();
    }
};
BEGIN_MESSAGE_MAP(CDropWnd, CWnd)
ON_WM_DROPFILES()
END_MESSAGE_MAP()
} // namespace

TEST(Services, DroppedFilesArriveWithTheirPoint) {
    CDropWnd wnd;
    wnd.DragAcceptFiles(TRUE);
    HGLOBAL h =
        AfxMakeDropFiles({"C:\\Pictures\\a.psd", "C:\\My Pictures\\b \xC3\xA9.tif"}, POINT{17, 42});
    ASSERT_NE(h, nullptr);
    ::SendMessageW(wnd.m_hWnd, WM_DROPFILES, (WPARAM)h, 0);
    EXPECT_EQ(wnd.m_Files,
              std::vector<std::string>({"C:\\Pictures\\a.psd", "C:\\My Pictures\\b \xC3\xA9.tif"}));
    EXPECT_EQ(wnd.m_Point, CPoint(17, 42));
}

// Names longer than the classic path limit, names outside ASCII and a drop
// of thousands of names: each arrives whole and in order.
TEST(Services, DroppedFilesArriveWholeHoweverLongOrMany) {
    const std::string longAscii = "C:\\Pictures\\" + std::string(300, 'a') + ".psd";
    std::string longWide = "C:\\Bilder\\";
    for (int i = 0; i < 200; ++i) {
        longWide += "\xC3\xA9"; // two bytes in UTF-8, one unit in UTF-16
    }
    longWide += ".tif";
    std::vector<std::string> many;
    for (int i = 0; i < 3000; ++i) {
        many.push_back("C:\\Shoot\\frame " + std::to_string(i) + ".tif");
    }
    struct CASE {
        const char* what;
        std::vector<std::string> files;
    };
    const CASE cases[] = {
        {"one name of 300 characters", {longAscii}},
        {"a long name between short ones", {"C:\\a.psd", longWide, "C:\\b.psd"}},
        {"3000 names", many},
    };
    for (const CASE& c : cases) {
        CDropWnd wnd;
        wnd.DragAcceptFiles(TRUE);
        HGLOBAL h = AfxMakeDropFiles(c.files, POINT{5, 6});
        ASSERT_NE(h, nullptr) << c.what;
        ::SendMessageW(wnd.m_hWnd, WM_DROPFILES, (WPARAM)h, 0);
        EXPECT_EQ(wnd.m_Files, c.files) << c.what;
    }
}

namespace {
class CTicker : public CWnd {
public:
    CTicker() { CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr); }
    int m_nTicks = 0;

protected:
    DECLARE_MESSAGE_MAP()
    void OnTimer(UINT_PTR nID) {
        if (nID == 1) {
            ++m_nTicks;
        }
    }
};
BEGIN_MESSAGE_MAP(CTicker, CWnd)
ON_WM_TIMER()
END_MESSAGE_MAP()
} // namespace

TEST(Services, TimersTickUntilKilled) {
    CTicker t;
    ASSERT_NE(t.SetTimer(1, 20), 0u);
    EXPECT_TRUE(AfxPumpUntil([&] { return t.m_nTicks >= 3; }, 5000));
    t.KillTimer(1);
    const int n = t.m_nTicks;
    AfxPumpWaitingMessages();
    EXPECT_LE(t.m_nTicks, n + 1);
}

// ---- File dialogs ------------------------------------------------------------------------

namespace {
class CExportDlg : public CFileDialog {
public:
    explicit CExportDlg(CWnd* pParent)
        : CFileDialog(FALSE, "pet", "*.pet", OFN_HIDEREADONLY | OFN_SHAREAWARE,
                      "VantroHX Sets (*.pet)|*.pet|", pParent) {
        SetTemplate(IDD_EXPORT_ONE_SET);
    }
    int m_fExportBaseSets = TRUE;
    int m_fViewInNotepad = TRUE;
    int m_nFileNameChecks = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Check(pDX, IDC_VIEW_IN_NOTEPAD, m_fViewInNotepad);
        DDX_Check(pDX, IDC_EXPORT_BASE_SETS, m_fExportBaseSets);
    }
    BOOL OnFileNameOK() override {
        ++m_nFileNameChecks;
        return !UpdateData(TRUE);
    }
};

std::string TempFolder() {
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    return AfxUtf8(temp);
}
} // namespace

TEST(FileDialogs, TheTemplatesCheckBoxesTakePartAndTheDefaultExtensionIsAdded) {
    CCommandWnd owner;
    CExportDlg dlg(&owner);
    bool bInitialBase = false, bInitialView = false, bShot = false;
    const std::string name = TempFolder() + "vhx_export_test";
    CFileDialog::SetScript([&](CFileDialog& d) {
        bInitialBase = d.IsDlgButtonChecked(IDC_EXPORT_BASE_SETS) == BST_CHECKED;
        bInitialView = d.IsDlgButtonChecked(IDC_VIEW_IN_NOTEPAD) == BST_CHECKED;
        bShot = WinTestSaveWindow(d.GetExplorerWindow(), "file_dialog_export_one_set");
        d.CheckDlgButton(IDC_VIEW_IN_NOTEPAD, BST_UNCHECKED);
        d.ScriptSetFileName(name);
        d.ScriptPressOK();
    });
    const INT_PTR result = dlg.DoModal();
    CFileDialog::SetScript(nullptr);
    ASSERT_EQ(result, IDOK);
    EXPECT_TRUE(bInitialBase);
    EXPECT_TRUE(bInitialView);
    EXPECT_TRUE(bShot);
    EXPECT_EQ(dlg.m_nFileNameChecks, 1);
    EXPECT_FALSE(dlg.m_fViewInNotepad);
    EXPECT_TRUE(dlg.m_fExportBaseSets);
    EXPECT_STRCASEEQ(dlg.GetPathName().c_str(), (name + ".pet").c_str());
}

TEST(FileDialogs, CancelReadsNothing) {
    CCommandWnd owner;
    CExportDlg dlg(&owner);
    dlg.m_fViewInNotepad = FALSE;
    CFileDialog::SetScript([](CFileDialog& d) {
        d.CheckDlgButton(IDC_VIEW_IN_NOTEPAD, BST_CHECKED);
        d.ScriptPressCancel();
    });
    const INT_PTR result = dlg.DoModal();
    CFileDialog::SetScript(nullptr);
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(dlg.m_nFileNameChecks, 0);
    EXPECT_FALSE(dlg.m_fViewInNotepad);
}

TEST(FileDialogs, TheOpenDialogListsItsFilters) {
    CCommandWnd owner;
    CFileDialog dlg(TRUE, "pet", "*.pet", OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                    "VantroHX Sets (*.pet)|*.pet|All Files (*.*)|*.*|", &owner);
    std::vector<std::string> filters;
    CFileDialog::SetScript([&](CFileDialog& d) {
        HWND hTypes = ::GetDlgItem(d.GetExplorerWindow(), cmb1);
        const int n = (int)::SendMessageW(hTypes, CB_GETCOUNT, 0, 0);
        for (int i = 0; i < n; ++i) {
            wchar_t text[128] = {};
            ::SendMessageW(hTypes, CB_GETLBTEXT, (WPARAM)i, (LPARAM)text);
            filters.push_back(AfxUtf8(text));
        }
        d.ScriptPressCancel();
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    CFileDialog::SetScript(nullptr);
    EXPECT_EQ(filters, std::vector<std::string>({"VantroHX Sets (*.pet)", "All Files (*.*)"}));
}

// ---- Routing to another target first ----------------------------------------------------

namespace {
// An object with commands of its own, as a selected row's set is.
class CSelectedThing : public CCmdTarget {
public:
    std::vector<UINT> m_Commands;

protected:
    DECLARE_COMMAND_MAP()
    void OnProperties() { m_Commands.push_back(ID_EDIT_PROPERTIES); }
};
BEGIN_COMMAND_MAP(CSelectedThing, CCmdTarget)
ON_COMMAND(ID_EDIT_PROPERTIES, OnProperties)
END_COMMAND_MAP()

// A window that offers every command and update request to its selected
// object first, then to its own map.
class CRoutingWnd : public CCommandWnd {
public:
    CSelectedThing* m_pSelected = nullptr;
    BOOL OnCmdMsg(UINT nID, int nCode, CCmdUI* pCmdUI) override {
        if (m_pSelected != nullptr) {
            const BOOL handled = nCode == CN_UPDATE_COMMAND_UI
                                     ? m_pSelected->OnUpdateCommand(nID, pCmdUI)
                                     : m_pSelected->OnCommand(nID);
            if (handled) {
                return TRUE;
            }
        }
        return CCommandWnd::OnCmdMsg(nID, nCode, pCmdUI);
    }
};
} // namespace

TEST(Commands, AWindowCanOfferCommandsToItsSelectedObjectFirst) {
    CRoutingWnd wnd;
    CSelectedThing thing;
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_SET_MENU));
    HMENU hPopup = menu.GetSubMenuHandle(0);
    auto grayed = [&](UINT nID) { return Grayed(::GetMenuState(hPopup, nID, MF_BYCOMMAND)); };
    AfxUpdateMenuItems(hPopup, &wnd);
    EXPECT_TRUE(grayed(ID_EDIT_PROPERTIES)) << "nothing selected: no handler";
    EXPECT_FALSE(grayed(ID_EDIT_CLEAR));
    wnd.m_pSelected = &thing;
    AfxUpdateMenuItems(hPopup, &wnd);
    EXPECT_FALSE(grayed(ID_EDIT_PROPERTIES)) << "the selected object's command";
    ::SendMessageW(wnd.m_hWnd, WM_COMMAND, MAKEWPARAM(ID_EDIT_PROPERTIES, 0), 0);
    ::SendMessageW(wnd.m_hWnd, WM_COMMAND, MAKEWPARAM(ID_EDIT_CLEAR, 0), 0);
    EXPECT_EQ(thing.m_Commands, std::vector<UINT>({ID_EDIT_PROPERTIES}));
    EXPECT_EQ(wnd.m_Commands, std::vector<UINT>({ID_EDIT_CLEAR}));
}

namespace {
// Update handlers that look at cascades and remove an item while the menu
// is walked.
class CMenuEditingWnd : public CCommandWnd {
public:
    std::vector<UINT> m_Asked;
    HMENU m_hMenu = nullptr;

protected:
    DECLARE_COMMAND_MAP()
    void OnAny(UINT) {}
    void OnUpdateAny(CCmdUI* pCmdUI) {
        m_Asked.push_back(pCmdUI->m_nID);
        if (pCmdUI->m_nID == 40002) {
            ::RemoveMenu(m_hMenu, 40002, MF_BYCOMMAND); // the handler takes its item away
        }
        pCmdUI->Enable(TRUE);
    }
};
BEGIN_COMMAND_MAP(CMenuEditingWnd, CCommandWnd)
ON_COMMAND_RANGE(40001, 40009, OnAny)
ON_UPDATE_COMMAND_UI_RANGE(40001, 40009, OnUpdateAny)
END_COMMAND_MAP()
} // namespace

TEST(Commands, TheMenuWalkHandlesCascadesAndItemsRemovedByAHandler) {
    CMenuEditingWnd wnd;
    CMenu popup, cascade, dead;
    ASSERT_TRUE(popup.CreatePopupMenu());
    ASSERT_TRUE(cascade.CreatePopupMenu());
    ASSERT_TRUE(dead.CreatePopupMenu());
    cascade.AppendMenu(MF_STRING, 40005, "Inner");
    dead.AppendMenu(MF_STRING, 41000, "No handler");
    popup.AppendMenu(MF_STRING, 40001, "One");
    popup.AppendMenu(MF_STRING, 40002, "Two");
    popup.AppendMenu(MF_SEPARATOR, 0, "");
    popup.AppendMenu(MF_STRING, 40003, "Three");
    popup.AppendMenu(MF_POPUP, (UINT_PTR)cascade.Detach(), "Cascade");
    popup.AppendMenu(MF_POPUP, (UINT_PTR)dead.Detach(), "Dead cascade");
    popup.AppendMenu(MF_STRING, 42000, "Nobody's");
    wnd.m_hMenu = popup.m_hMenu;
    AfxUpdateMenuItems(popup.m_hMenu, &wnd);
    EXPECT_EQ(wnd.m_Asked, std::vector<UINT>({40001, 40002, 40003, 40005}));
    EXPECT_EQ(popup.GetMenuItemCount(), 6);
    EXPECT_EQ(popup.GetMenuItemID(1), 0u) << "the separator moved up";
    EXPECT_FALSE(Grayed(popup.GetMenuState(4, MF_BYPOSITION))) << "a cascade is never disabled";
    EXPECT_TRUE(Grayed(popup.GetMenuState(42000, MF_BYCOMMAND)));
}
