// The About box as a person sees it, and every dialog template of the
// program: each one can be made, and the controls the program's code works
// with exist with the class and style it relies on.
#include "app/win/AboutDlg.h"
#include "app/resource.h"
#include "app/win/CustomResource.h"
#include "lib/base/win/WINDOW.h"
#include "lib/fw/win/Controls.h"
#include "tests/win/support/WinTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
std::string ClassOf(HWND h) {
    wchar_t name[64] = {};
    ::GetClassNameW(h, name, 64);
    return AfxUtf8(name);
}

std::string TextOf(HWND h) {
    wchar_t text[256] = {};
    ::GetWindowTextW(h, text, 256);
    return AfxUtf8(text);
}

// A plain top-level window to own the dialogs.
class COwner : public CWnd {
public:
    COwner() {
        CreateEx(0, AfxRegisterWndClass(0, nullptr, (HBRUSH)(COLOR_BTNFACE + 1)), "Owner",
                 WS_OVERLAPPED | WS_VISIBLE, 100, 80, 600, 500, nullptr, nullptr);
    }
};
} // namespace

TEST(AboutDlg, ShowsTheVersionCentredOnItsOwner) {
    COwner owner;
    ASSERT_NE(owner.m_hWnd, nullptr);
    CAboutDlg about(&owner);
    ASSERT_TRUE(about.Create(IDD_ABOUTBOX, &owner));
    about.ShowWindow(SW_SHOW);
    WinTestFlush();

    EXPECT_EQ(about.GetDlgItem(IDC_ABOUT_VERSION)->GetWindowText(), "0.0.92");
    EXPECT_EQ(about.GetWindowText(), "About");
    // The product, ownership, rights, web and e-mail lines are there and say something.
    for (UINT id :
         {IDC_ABOUT_PRODUCT, IDC_ABOUT_OWNER, IDC_ABOUT_RIGHTS, IDC_ABOUT_WEB, IDC_ABOUT_EMAIL}) {
        HWND h = ::GetDlgItem(about.m_hWnd, (int)id);
        ASSERT_NE(h, nullptr) << id;
        EXPECT_FALSE(TextOf(h).empty()) << id;
    }
    // Centred on the owner: the centres meet (to the pixel, unless the screen edge moved it).
    RECT ro, ra;
    owner.GetWindowRect(&ro);
    about.GetWindowRect(&ra);
    EXPECT_EQ((ra.left + ra.right) / 2 - (ro.left + ro.right) / 2, 0);
    EXPECT_NEAR((ra.top + ra.bottom) / 2, (ro.top + ro.bottom) / 2, 1);
    EXPECT_TRUE(WinTestSaveWindow(about.m_hWnd, "about_box"));

    // OK ends it.
    ::SendMessageW(about.m_hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                   (LPARAM)::GetDlgItem(about.m_hWnd, IDOK));
    EXPECT_FALSE(about.IsWindowVisible());
}

TEST(AboutDlg, RunsModallyAndEndsWithOK) {
    COwner owner;
    CAboutDlg about(&owner);
    std::string shown;
    CDialog::SetModalScript([&](CDialog& dlg) {
        shown = dlg.GetDlgItem(IDC_ABOUT_VERSION)->GetWindowText();
        EXPECT_FALSE(owner.IsWindowEnabled()); // modal: the owner waits
        ::PostMessageW(::GetDlgItem(dlg.m_hWnd, IDOK), WM_KEYDOWN, VK_RETURN, 0);
    });
    const INT_PTR result = about.DoModal();
    CDialog::SetModalScript(nullptr);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(shown, "0.0.92");
    EXPECT_TRUE(owner.IsWindowEnabled());
}

TEST(AboutDlg, TheVersionResourceSaysTheSame) {
    // The module's version information carries the version the box shows.
    wchar_t path[MAX_PATH];
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    CCustomResource version(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(16) /* RT_VERSION */);
    ASSERT_NE(version.m_pData, nullptr);
    const std::wstring text(reinterpret_cast<const wchar_t*>(version.m_pData),
                            version.m_Length / sizeof(wchar_t));
    EXPECT_NE(text.find(L"0.0.92"), std::wstring::npos);
}

// ---- Every template --------------------------------------------------------------------

namespace {
struct CONTROL_EXPECTED {
    UINT nID;
    const char* className;
    DWORD style;   // bits that must be set
    DWORD noStyle; // bits that must be clear
};

struct TEMPLATE_EXPECTED {
    UINT nTemplate;
    bool bChild; // a child template of the file dialogs
    std::vector<CONTROL_EXPECTED> controls;
};

const DWORD kSetsList = LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT | LBS_MULTICOLUMN |
                        WS_BORDER | WS_HSCROLL | WS_TABSTOP;

const std::vector<TEMPLATE_EXPECTED>& Templates() {
    static const std::vector<TEMPLATE_EXPECTED> t = {
        {IDD_ABOUTBOX,
         false,
         {{IDC_ABOUT_PRODUCT, "Static", 0, 0},
          {IDC_ABOUT_OWNER, "Static", 0, 0},
          {IDC_ABOUT_RIGHTS, "Static", 0, 0},
          {IDC_ABOUT_EMAIL, "Static", 0, 0},
          {IDC_ABOUT_WEB, "Static", 0, 0},
          {IDC_ABOUT_VERSION, "Static", 0, 0},
          {IDOK, "Button", BS_DEFPUSHBUTTON, 0}}},
        {IDD_VANTROHX_DIALOG,
         false,
         {{IDC_LOGO, "Static", SS_BITMAP, SS_NOTIFY},
          {IDC_HOST_ICON, "Static", SS_ICON | SS_NOTIFY, 0},
          {IDB_FILE_MENU_BUTTON, "Button", 0, 0},
          {IDB_SET_MENU_BUTTON, "Button", 0, 0},
          {IDC_HELP_BUTTON, "Button", 0, 0},
          {IDC_SETS_LIST, "ListBox", kSetsList, LBS_HASSTRINGS}}},
        {IDD_SET_PROPERTIES,
         false,
         {{IDC_LABEL_PLUGINS, "Static", 0, 0},
          {IDC_PLUGIN_TREE, "ListBox",
           LBS_NOTIFY | LBS_OWNERDRAWVARIABLE | LBS_NOINTEGRALHEIGHT | WS_BORDER | WS_VSCROLL |
               WS_TABSTOP,
           LBS_HASSTRINGS},
          {IDC_LABEL_NAME, "Static", 0, 0},
          {IDC_SET_NAME, "Edit", 0, 0},
          {IDC_LABEL_ICON, "Static", 0, 0},
          {IDC_SET_ICON, "Edit", 0, 0},
          {IDC_ICON_BROWSE, "Button", 0, 0},
          {IDOK, "Button", BS_DEFPUSHBUTTON, 0},
          {IDCANCEL, "Button", 0, 0}}},
        {IDD_LOGO, false, {}},
        {IDD_SPLASH, false, {}},
        {IDD_GLOBAL_SETS,
         false,
         {{IDC_SETS_LIST, "ListBox", kSetsList, LBS_HASSTRINGS},
          {IDOK, "Button", BS_DEFPUSHBUTTON, 0},
          {IDCANCEL, "Button", 0, 0},
          {IDB_SET_MENU_BUTTON, "Button", 0, 0}}},
        {IDD_EXPORT_ONE_SET,
         true,
         {{IDC_EXPORT_BASE_SETS, "Button", BS_AUTOCHECKBOX, 0},
          {IDC_VIEW_IN_NOTEPAD, "Button", BS_AUTOCHECKBOX, 0},
          {IDC_FILE_DIALOG_AREA, "Static", 0, 0}}},
        {IDD_EXPORT_ALL_SETS,
         true,
         {{IDC_EXPORT_MASTER_LIST, "Button", BS_AUTOCHECKBOX, 0},
          {IDC_VIEW_IN_NOTEPAD, "Button", BS_AUTOCHECKBOX, 0},
          {IDC_FILE_DIALOG_AREA, "Static", 0, 0}}},
        {IDD_EXPORT_BASE_SET,
         true,
         {{IDC_VIEW_IN_NOTEPAD, "Button", BS_AUTOCHECKBOX, 0},
          {IDC_FILE_DIALOG_AREA, "Static", 0, 0}}},
    };
    return t;
}
} // namespace

TEST(DialogTemplates, EachOneLoadsWithItsControls) {
    COwner owner;
    for (const TEMPLATE_EXPECTED& t : Templates()) {
        SCOPED_TRACE("template " + std::to_string(t.nTemplate));
        HWND h = ::CreateDialogParamW(
            ::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(t.nTemplate), owner.m_hWnd,
            [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
        ASSERT_NE(h, nullptr) << "error " << ::GetLastError();
        EXPECT_EQ((::GetWindowLongPtrW(h, GWL_STYLE) & WS_CHILD) != 0, t.bChild);
        for (const CONTROL_EXPECTED& c : t.controls) {
            SCOPED_TRACE("control " + std::to_string(c.nID));
            HWND hc = ::GetDlgItem(h, (int)c.nID);
            ASSERT_NE(hc, nullptr);
            EXPECT_STRCASEEQ(ClassOf(hc).c_str(), c.className);
            const DWORD style = (DWORD)::GetWindowLongPtrW(hc, GWL_STYLE);
            if (std::string(c.className) == "Button") {
                // Button kinds are a number in the low bits, not flags.
                EXPECT_EQ(style & BS_TYPEMASK, c.style & BS_TYPEMASK);
            } else if (std::string(c.className) == "Static") {
                EXPECT_EQ(style & SS_TYPEMASK & c.style, c.style & SS_TYPEMASK);
                EXPECT_EQ(style & c.style & ~(DWORD)SS_TYPEMASK, c.style & ~(DWORD)SS_TYPEMASK);
                EXPECT_EQ(style & c.noStyle, 0u);
            } else {
                // The dialog manager turns a control's border into a sunken
                // edge, and a list shows its scroll bars (and their style
                // bits) only while it needs them.
                const DWORD live = c.style & ~(DWORD)(WS_BORDER | WS_HSCROLL | WS_VSCROLL);
                EXPECT_EQ(style & live, live);
                EXPECT_EQ(style & c.noStyle, 0u);
                if ((c.style & WS_BORDER) != 0) {
                    const DWORD exStyle = (DWORD)::GetWindowLongPtrW(hc, GWL_EXSTYLE);
                    EXPECT_TRUE((style & WS_BORDER) != 0 || (exStyle & WS_EX_CLIENTEDGE) != 0);
                }
            }
        }
        ::DestroyWindow(h);
    }
}

// ---- The module's own resources ------------------------------------------------------------

TEST(CustomResource, ByNameFirstOfItsTypeAndNone) {
    HMODULE hSelf = ::GetModuleHandleW(nullptr);
    CCustomResource named(hSelf, L"PHOTOSHOP4X", L"PET");
    ASSERT_NE(named.m_pData, nullptr);
    EXPECT_GT(named.m_Length, 0u);
    // The first one the platform enumerates.
    std::wstring first;
    ::EnumResourceNamesW(
        hSelf, L"PET",
        [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param) -> BOOL {
            *reinterpret_cast<std::wstring*>(param) = IS_INTRESOURCE(name) ? L"#" : name;
            return FALSE;
        },
        (LONG_PTR)&first);
    ASSERT_FALSE(first.empty());
    CCustomResource byType(hSelf, nullptr, L"PET");
    CCustomResource expected(hSelf, first.c_str(), L"PET");
    ASSERT_NE(byType.m_pData, nullptr);
    EXPECT_EQ(byType.m_pData, expected.m_pData);
    EXPECT_EQ(byType.m_Length, expected.m_Length);
    // A type the module does not have: all empty.
    CCustomResource none(hSelf, nullptr, L"NOSUCHTYPE");
    EXPECT_EQ(none.m_pData, nullptr);
    EXPECT_EQ(none.m_Length, 0u);
    EXPECT_EQ(none.m_hResource, nullptr);
    CCustomResource missing(hSelf, L"NOSUCHNAME", L"PET");
    EXPECT_EQ(missing.m_pData, nullptr);
    EXPECT_FALSE(missing.Load(hSelf, L"NOSUCHNAME", L"PET"));
    EXPECT_TRUE(missing.Load(hSelf, L"PHOTOSHOP4X", L"PET"));
    EXPECT_EQ(missing.m_pData, named.m_pData);
    CCustomResource noType(hSelf, L"PHOTOSHOP4X", nullptr);
    EXPECT_EQ(noType.m_pData, nullptr);
}
