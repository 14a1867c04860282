// The resources of VantroHX.exe as the program finds them: app/win/VantroHX.rc
// compiled by the mingw-w64 windres and linked into a resource-only DLL by
// the build (in the Windows build: into this test program), read back with
// the program's own PE reader. Every dialog,
// control, menu, accelerator, string, icon, bitmap and set text that the
// window code asks for by number or name is there, with the layout, texts,
// keys and pictures the code relies on. Skipped when the build has no
// mingw-w64 windres.
#include "app/ProgramCommands.h"
#include "app/Version.h"
#include "app/resource.h"
#include "lib/os/PEFile.h"
#include "lib/os/Paths.h"
#include "lib/os/Text.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Resource types.
constexpr WORD kBitmap = 2, kIcon = 3, kMenu = 4, kDialog = 5, kString = 6, kAccelerator = 9,
               kGroupIcon = 14, kVersion = 16, kManifest = 24;

// Window, dialog and control styles (the platform's values).
namespace st {
constexpr DWORD Popup = 0x80000000, Child = 0x40000000, Visible = 0x10000000, Caption = 0x00C00000,
                Border = 0x00800000, SysMenu = 0x00080000, VScroll = 0x00200000,
                HScroll = 0x00100000, Group = 0x00020000, TabStop = 0x00010000,
                ClipSiblings = 0x04000000;
constexpr DWORD SetFont = 0x40, ModalFrame = 0x80, Look3D = 0x4, Control = 0x400, Center = 0x800;
constexpr DWORD ExAppWindow = 0x00040000;
constexpr DWORD LbNotify = 0x1, LbOwnerDrawFixed = 0x10, LbOwnerDrawVariable = 0x20,
                LbNoIntegralHeight = 0x100, LbMultiColumn = 0x200;
constexpr DWORD SsRight = 0x2, SsIcon = 0x3, SsBitmap = 0xE, SsNotify = 0x100,
                SsCenterImage = 0x200, SsRealSizeImage = 0x800;
constexpr DWORD BsDefPushButton = 0x1, BsAutoCheckBox = 0x3;
constexpr DWORD EsAutoHScroll = 0x80;
} // namespace st

std::string ReadFileBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A little-endian reader over resource bytes; reads past the end give 0 and
// set the failure flag.
class Reader {
public:
    explicit Reader(const std::string& bytes) : m_s(bytes) {}
    bool Ok() const { return m_bOk; }
    std::size_t Pos() const { return m_nPos; }
    void Align4() { m_nPos = (m_nPos + 3) & ~std::size_t(3); }
    void Skip(std::size_t n) {
        if (m_nPos + n > m_s.size()) {
            m_bOk = false;
        }
        m_nPos += n;
    }
    std::uint32_t U(int bytes) {
        std::uint32_t v = 0;
        if (m_nPos + bytes > m_s.size()) {
            m_bOk = false;
            m_nPos = m_s.size();
            return 0;
        }
        for (int i = 0; i < bytes; ++i) {
            v |= std::uint32_t(static_cast<unsigned char>(m_s[m_nPos + i])) << (8 * i);
        }
        m_nPos += bytes;
        return v;
    }
    WORD W() { return static_cast<WORD>(U(2)); }
    DWORD D() { return U(4); }
    short S() { return static_cast<short>(W()); }
    // A zero-terminated UTF-16 text, as UTF-8.
    std::string Text() {
        std::string out;
        for (;;) {
            std::uint32_t c = W();
            if (c == 0 || !m_bOk) {
                return out;
            }
            if (c >= 0xD800 && c < 0xDC00) {
                c = 0x10000 + ((c - 0xD800) << 10) + (W() - 0xDC00);
            }
            AppendUtf8(out, c);
        }
    }
    // A number-or-text field of a template: "" none, "#n" a number, else the text.
    std::string NumberOrText() {
        const WORD first = W();
        if (first == 0) {
            return {};
        }
        if (first == 0xFFFF) {
            return "#" + std::to_string(W());
        }
        m_nPos -= 2;
        return Text();
    }
    static void AppendUtf8(std::string& out, std::uint32_t c) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }

private:
    const std::string& m_s;
    std::size_t m_nPos = 0;
    bool m_bOk = true;
};

#if defined(VHX_RESOURCES_IN_SELF)
// The Windows build compiles the script into this test program itself.
std::string SelfModulePath();
#endif

class VantroHXResources : public ::testing::Test {
protected:
    void SetUp() override {
#if defined(VHX_RESOURCES_IN_SELF)
        const std::string path = SelfModulePath();
#elif defined(VHX_RESOURCE_DLL)
        const std::string path = OS_FromNativePath(VHX_RESOURCE_DLL);
#else
        GTEST_SKIP() << "the build has no mingw-w64 windres: the resource script is not compiled";
#endif
#if defined(VHX_RESOURCES_IN_SELF) || defined(VHX_RESOURCE_DLL)
        m_pFile = OS_PEFile::Open(path.c_str());
        ASSERT_NE(m_pFile, nullptr) << path;
        std::vector<OS_PEResource> all;
        ASSERT_TRUE(m_pFile->EnumResources(all));
        for (const OS_PEResource& r : all) {
            if (r.typeIsId && r.nameIsId) {
                m_Numbered[r.typeId].insert(r.id);
            } else if (!r.typeIsId && !r.nameIsId) {
                m_Named[r.typeName].insert(r.name);
            } else {
                ADD_FAILURE() << "a resource mixes a numbered and a named type or name: "
                              << (r.typeIsId ? std::to_string(r.typeId) : r.typeName) << " "
                              << (r.nameIsId ? std::to_string(r.id) : r.name);
            }
            EXPECT_EQ(r.language, 0x0409) << "every resource is U.S. English";
        }
#endif
    }

    std::string Load(WORD type, WORD id) const {
        std::string bytes;
        EXPECT_TRUE(m_pFile->LoadResource(type, id, bytes)) << "type " << type << " number " << id;
        return bytes;
    }

    std::set<WORD> Numbers(WORD type) const {
        auto it = m_Numbered.find(type);
        return it == m_Numbered.end() ? std::set<WORD>{} : it->second;
    }

    std::unique_ptr<OS_PEFile> m_pFile;
    std::map<WORD, std::set<WORD>> m_Numbered;
    std::map<std::string, std::set<std::string>> m_Named;
};

// ---- Which resources there are ---------------------------------------------

TEST_F(VantroHXResources, EveryNumberExistsWithItsType) {
    const std::set<WORD> icons = {
        IDI_VANTROHX,        IDI_HOST_AFTEREFFECTS,     IDI_HOST_ILLUSTRATOR,
        IDI_HOST_PHOTOSHOP,  IDI_SET_PHOTOSHOP_FILTERS, IDI_HOST_PREMIERE4,
        IDI_HOST_PREMIERE5,  IDI_SET_QUICKTIME,         IDI_SET_VIDEO_FOR_WINDOWS,
        IDI_TREE_CHECKED,    IDI_TREE_ALL_OF_CATEGORY,  IDI_TREE_EXPANDED,
        IDI_TREE_COLLAPSED,  IDI_TREE_UNCHECKED,        IDI_TREE_NONE_OF_CATEGORY,
        IDI_BASESET_ENABLED, IDI_BASESET_DISABLED,      IDI_BASESET_UNUSED};
    const std::set<WORD> bitmaps = {IDBMP_DISABLE_ITEM, IDBMP_LOGO_DIALOG, IDBMP_BUBBLE,
                                    IDBMP_SPLASH,       IDBMP_BANNER,      IDBMP_LOGO,
                                    IDBMP_BASE_SETS};
    const std::set<WORD> dialogs = {IDD_ABOUTBOX,       IDD_VANTROHX_DIALOG, IDD_SET_PROPERTIES,
                                    IDD_LOGO,           IDD_SPLASH,          IDD_GLOBAL_SETS,
                                    IDD_EXPORT_ONE_SET, IDD_EXPORT_ALL_SETS, IDD_EXPORT_BASE_SET};
    const std::set<WORD> menus = {IDR_EDIT_MENU, IDR_SET_MENU, IDR_FILE_MENU, IDR_CATEGORY_MENU,
                                  IDR_BASESET_STATE_MENU};
    EXPECT_EQ(Numbers(kGroupIcon), icons);
    const int listed[] = {VHX_ICON_NUMBERS};
    EXPECT_EQ(std::set<WORD>(std::begin(listed), std::end(listed)), icons)
        << "the header's list of icon numbers";
    EXPECT_EQ(Numbers(kBitmap), bitmaps);
    EXPECT_EQ(Numbers(kDialog), dialogs);
    EXPECT_EQ(Numbers(kMenu), menus);
    EXPECT_EQ(Numbers(kAccelerator), std::set<WORD>{IDR_ACCELERATORS});
    EXPECT_EQ(Numbers(kVersion), std::set<WORD>{1});
    EXPECT_EQ(Numbers(kManifest), std::set<WORD>{1});
    // The sets the program makes by itself, and the main window, name an icon
    // that must not exist: they fall back to the host's icon.
    EXPECT_EQ(Numbers(kGroupIcon).count(IDI_NONE), 0u);
    // The hosts' icons and those of the built-in sets.
    for (WORD id : {1, 10, 12, 15, 16, 17, 19, 21, 22}) {
        EXPECT_EQ(icons.count(id), 1u) << id;
    }
}

// ---- Dialog templates --------------------------------------------------------

struct Control {
    int id;
    std::string cls; // "Button", "Edit", "Static", "ListBox"
    DWORD style;
    short x, y, cx, cy;
    std::string text; // "#n" for a picture's resource number
    bool operator==(const Control&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Control& c) {
    char style[16];
    std::snprintf(style, sizeof style, "0x%08x", static_cast<unsigned>(c.style));
    return os << "{" << c.id << " " << c.cls << " " << style << " " << c.x << "," << c.y << " "
              << c.cx << "x" << c.cy << " \"" << c.text << "\"}";
}

struct Template {
    DWORD style = 0, exStyle = 0;
    short cx = 0, cy = 0;
    std::string caption;
    WORD fontSize = 0;
    std::string fontName;
    std::vector<Control> controls;
};

std::string ClassName(const std::string& cls) {
    static const std::map<std::string, std::string> atoms = {
        {"#128", "Button"},  {"#129", "Edit"},      {"#130", "Static"},
        {"#131", "ListBox"}, {"#132", "ScrollBar"}, {"#133", "ComboBox"}};
    auto it = atoms.find(cls);
    if (it != atoms.end()) {
        return it->second;
    }
    // Class names compare without regard to case.
    for (const auto& [atom, name] : atoms) {
        if (OS_CompareNoCase(name.c_str(), cls.c_str()) == 0) {
            return name;
        }
    }
    return cls;
}

// Reads an extended dialog template.
bool ParseTemplate(const std::string& bytes, Template* t) {
    Reader r(bytes);
    if (r.W() != 1 || r.W() != 0xFFFF) {
        return false;
    }
    r.D(); // help id
    t->exStyle = r.D();
    t->style = r.D();
    const WORD count = r.W();
    r.S();
    r.S();
    t->cx = r.S();
    t->cy = r.S();
    if (!r.NumberOrText().empty() || !r.NumberOrText().empty()) {
        return false; // no menu, no own window class
    }
    t->caption = r.Text();
    if ((t->style & st::SetFont) != 0) {
        t->fontSize = r.W();
        r.W(); // weight
        r.Skip(2);
        t->fontName = r.Text();
    }
    for (WORD i = 0; i < count && r.Ok(); ++i) {
        r.Align4();
        Control c;
        r.D(); // help id
        if (r.D() != 0) {
            return false; // no control carries an extended style
        }
        c.style = r.D();
        c.x = r.S();
        c.y = r.S();
        c.cx = r.S();
        c.cy = r.S();
        c.id = static_cast<int>(r.D());
        c.cls = ClassName(r.NumberOrText());
        c.text = r.NumberOrText();
        r.Skip(r.W());
        t->controls.push_back(c);
    }
    return r.Ok();
}

struct ExpectedDialog {
    WORD id;
    DWORD style, exStyle;
    short cx, cy;
    std::string caption;
    std::vector<Control> controls;
};

// Control styles as the resource compiler writes them for each statement.
// The dialog buttons.
constexpr int kOk = 1, kCancel = 2;

constexpr DWORD kChild = st::Child | st::Visible;
constexpr DWORD kPush = kChild | st::TabStop;
constexpr DWORD kDefPush = kChild | st::TabStop | st::BsDefPushButton;
constexpr DWORD kLabel = kChild | st::Group;
constexpr DWORD kCheck = kChild | st::TabStop | st::BsAutoCheckBox;
constexpr DWORD kEdit = kChild | st::TabStop | st::Border | st::EsAutoHScroll;
constexpr DWORD kSetsList = kChild | st::Border | st::HScroll | st::TabStop | st::LbNotify |
                            st::LbOwnerDrawFixed | st::LbNoIntegralHeight | st::LbMultiColumn;
constexpr DWORD kTreeList = kChild | st::Border | st::VScroll | st::TabStop | st::LbNotify |
                            st::LbOwnerDrawVariable | st::LbNoIntegralHeight;
constexpr DWORD kPicture = kChild | st::SsBitmap | st::SsRealSizeImage;
constexpr DWORD kFilling = kChild | st::SsBitmap | st::SsCenterImage;
constexpr DWORD kFileArea = kLabel;

std::string Pic(int n) {
    return "#" + std::to_string(n);
}

const std::vector<ExpectedDialog>& ExpectedDialogs() {
    constexpr DWORD dlg = st::SetFont | st::ModalFrame | st::Popup;
    constexpr DWORD child =
        st::SetFont | st::Look3D | st::Control | st::Child | st::Visible | st::ClipSiblings;
    static const std::vector<ExpectedDialog> all = {
        {IDD_ABOUTBOX,
         dlg | st::Caption | st::SysMenu,
         0,
         252,
         166,
         "About",
         {{IDC_STATIC, "Static", kChild | st::SsIcon, 12, 12, 20, 20, Pic(IDI_VANTROHX)},
          {IDC_ABOUT_PRODUCT, "Static", kLabel, 44, 12, 140, 8,
           "Vantro HX, the plug-in set manager"},
          {IDC_ABOUT_VERSION, "Static", kLabel | st::SsRight, 190, 12, 50, 8, ""},
          {IDC_ABOUT_OWNER, "Static", kLabel, 44, 34, 196, 20,
           "Vantro HX is a product of Brenlock, Inc. This copy is licensed to its user."},
          {IDC_ABOUT_RIGHTS, "Static", kLabel, 44, 60, 196, 20,
           "Copyright \u00a9 2026 Brenlock, Inc. All rights reserved."},
          {IDC_ABOUT_EMAIL, "Static", kLabel, 44, 90, 196, 8, "E-mail: support@vantrohx.example"},
          {IDC_ABOUT_WEB, "Static", kLabel, 44, 104, 196, 8, "Web: https://www.vantrohx.example/"},
          {kOk, "Button", kDefPush | st::Group, 101, 142, 50, 14, "OK"}}},
        {IDD_VANTROHX_DIALOG,
         dlg | st::Visible,
         st::ExAppWindow,
         252,
         225,
         "",
         {{IDC_LOGO, "Static", kPicture, 4, 2, 115, 20, Pic(IDBMP_LOGO)},
          {IDC_HOST_ICON, "Static", kChild | st::SsIcon | st::SsNotify, 120, 2, 20, 20,
           Pic(IDI_HOST_PREMIERE5)},
          {IDB_FILE_MENU_BUTTON, "Button", kPush, 4, 26, 42, 14, "&File"},
          {IDB_SET_MENU_BUTTON, "Button", kPush, 48, 26, 42, 14, "&Edit"},
          {IDC_HELP_BUTTON, "Button", kPush, 208, 26, 42, 14, "&Help"},
          {IDC_SETS_LIST, "ListBox", kSetsList, 0, 43, 252, 182, ""}}},
        {IDD_SET_PROPERTIES,
         dlg | st::Center,
         0,
         252,
         250,
         "",
         {{IDC_STATIC, "Static", kPicture, 4, 4, 244, 24, Pic(IDBMP_BANNER)},
          {IDC_LABEL_NAME, "Static", kLabel, 6, 37, 44, 8, "&Name:"},
          {IDC_SET_NAME, "Edit", kEdit, 52, 35, 140, 13, ""},
          {kOk, "Button", kDefPush, 198, 34, 50, 14, "OK"},
          {IDC_LABEL_ICON, "Static", kLabel, 6, 55, 44, 8, "&Image Icon:"},
          {IDC_SET_ICON, "Edit", kEdit, 52, 53, 140, 13, ""},
          {IDC_ICON_BROWSE, "Button", kPush, 198, 52, 50, 14, "&Icon..."},
          {IDC_LABEL_PLUGINS, "Static", kLabel, 6, 73, 120, 8, "&Plug-Ins for this Set:"},
          {IDC_PLUGIN_TREE, "ListBox", kTreeList, 4, 83, 244, 143, ""},
          {kCancel, "Button", kPush, 198, 231, 50, 14, "Cancel"}}},
        {IDD_LOGO,
         dlg | st::Visible | st::Border,
         0,
         252,
         225,
         "",
         {{IDC_STATIC, "Static", kFilling, 0, 0, 252, 225, Pic(IDBMP_LOGO_DIALOG)}}},
        {IDD_SPLASH,
         st::SetFont | st::Center | st::Popup | st::Visible,
         0,
         56,
         66,
         "",
         {{IDC_STATIC, "Static", kFilling, 0, 0, 56, 66, Pic(IDBMP_SPLASH)}}},
        {IDD_GLOBAL_SETS,
         dlg | st::Visible,
         st::ExAppWindow,
         252,
         225,
         "",
         {{IDC_SETS_LIST, "ListBox", kSetsList, 0, 43, 252, 182, ""},
          {kOk, "Button", kDefPush, 200, 2, 50, 14, "OK"},
          {kCancel, "Button", kPush, 200, 18, 50, 14, "Cancel"},
          {IDC_STATIC, "Static", kPicture, 4, 2, 181, 20, Pic(IDBMP_BASE_SETS)},
          {IDB_SET_MENU_BUTTON, "Button", kPush, 4, 26, 42, 14, "&Edit"}}},
        {IDD_EXPORT_ONE_SET,
         child,
         0,
         204,
         40,
         "",
         {{IDC_FILE_DIALOG_AREA, "Static", kFileArea, 0, 0, 204, 10, ""},
          {IDC_EXPORT_BASE_SETS, "Button", kCheck, 6, 12, 192, 10,
           "E&xport Base Sets used by this Set"},
          {IDC_VIEW_IN_NOTEPAD, "Button", kCheck, 6, 26, 192, 10, "&View in Notepad"}}},
        {IDD_EXPORT_ALL_SETS,
         child,
         0,
         204,
         40,
         "",
         {{IDC_FILE_DIALOG_AREA, "Static", kFileArea, 0, 0, 204, 10, ""},
          {IDC_EXPORT_MASTER_LIST, "Button", kCheck, 6, 12, 192, 10, "Export &Master Plug-In List"},
          {IDC_VIEW_IN_NOTEPAD, "Button", kCheck, 6, 26, 192, 10, "&View in Notepad"}}},
        {IDD_EXPORT_BASE_SET,
         child,
         0,
         204,
         26,
         "",
         {{IDC_FILE_DIALOG_AREA, "Static", kFileArea, 0, 0, 204, 10, ""},
          {IDC_VIEW_IN_NOTEPAD, "Button", kCheck, 6, 12, 192, 10, "&View in Notepad"}}},
    };
    return all;
}

TEST_F(VantroHXResources, DialogTemplates) {
    for (const ExpectedDialog& e : ExpectedDialogs()) {
        SCOPED_TRACE("dialog " + std::to_string(e.id));
        Template t;
        ASSERT_TRUE(ParseTemplate(Load(kDialog, e.id), &t));
        EXPECT_EQ(t.style, e.style);
        EXPECT_EQ(t.exStyle, e.exStyle);
        EXPECT_EQ(t.cx, e.cx);
        EXPECT_EQ(t.cy, e.cy);
        EXPECT_EQ(t.caption, e.caption);
        EXPECT_EQ(t.fontSize, 8);
        EXPECT_EQ(t.fontName, "MS Sans Serif");
        EXPECT_EQ(t.controls, e.controls);
    }
}

// The same control number appears once in a dialog.
TEST_F(VantroHXResources, ControlNumbersAreUniqueInEachDialog) {
    for (const ExpectedDialog& e : ExpectedDialogs()) {
        Template t;
        ASSERT_TRUE(ParseTemplate(Load(kDialog, e.id), &t));
        std::set<int> seen;
        for (const Control& c : t.controls) {
            if (c.id != IDC_STATIC) {
                EXPECT_TRUE(seen.insert(c.id).second) << "dialog " << e.id << " control " << c.id;
            }
        }
    }
}

// ---- Menus -------------------------------------------------------------------

struct MenuItem {
    int id; // 0 for a separator
    std::string text;
    bool operator==(const MenuItem&) const = default;
};

std::ostream& operator<<(std::ostream& os, const MenuItem& m) {
    return os << "{" << m.id << " \"" << m.text << "\"}";
}

// Reads a menu template of one pop-up: its title and its items.
bool ParseMenu(const std::string& bytes, std::string* title, std::vector<MenuItem>* items) {
    constexpr WORD kPopup = 0x10, kEnd = 0x80;
    Reader r(bytes);
    if (r.W() != 0 || r.W() != 0) {
        return false;
    }
    const WORD flags = r.W();
    if ((flags & kPopup) == 0 || (flags & kEnd) == 0) {
        return false; // exactly one pop-up
    }
    *title = r.Text();
    for (;;) {
        const WORD f = r.W();
        if ((f & kPopup) != 0 || !r.Ok()) {
            return false; // no cascades
        }
        MenuItem m;
        m.id = r.W();
        m.text = r.Text();
        items->push_back(m);
        if ((f & kEnd) != 0) {
            return r.Ok() && r.Pos() == bytes.size();
        }
    }
}

TEST_F(VantroHXResources, Menus) {
    struct Case {
        WORD id;
        std::string title;
        std::vector<MenuItem> items;
    };
    const MenuItem sep{0, ""};
    const std::vector<Case> cases = {
        {IDR_EDIT_MENU,
         "&Edit",
         {{ID_EDIT_CUT, "Cu&t\tCtrl+X"},
          {ID_EDIT_COPY, "&Copy\tCtrl+C"},
          {ID_EDIT_PASTE, "&Paste\tCtrl+V"},
          {ID_EDIT_CLEAR, "C&lear\tDel"},
          sep,
          {ID_EDIT_SELECT_ALL, "Select &All\tCtrl+A"},
          {ID_EDIT_SELECT_NONE, "Select &None\tCtrl+D"},
          sep,
          {ID_EDIT_PROPERTIES, "P&roperties..."}}},
        {IDR_SET_MENU,
         "1",
         {{ID_EDIT_PROPERTIES, "P&roperties...\tAlt+Enter"},
          sep,
          {ID_ADD_NEW_SET, "Add New &Set..."},
          {ID_LAUNCH_WITH_SET, "Launch &With Set..."},
          {ID_SWITCH_TO_SET, "S&witch To Set..."},
          {ID_LIST_SET_CONTENTS, "&List Set Contents..."},
          sep,
          {ID_EDIT_CUT, "Cu&t\tCtrl+X"},
          {ID_EDIT_COPY, "&Copy\tCtrl+C"},
          {ID_EDIT_PASTE, "&Paste\tCtrl+V"},
          {ID_EDIT_CLEAR, "C&lear\tDel"},
          sep,
          {ID_EDIT_SELECT_NONE, "Select &None\tCtrl+D"},
          sep,
          {ID_IMPORT_SET, "&Import Set From Text File..."},
          {ID_EXPORT_SET, "E&xport Set To Text File..."},
          {ID_EXPORT_ALL_SETS, "E&xport All Sets..."}}},
        {IDR_FILE_MENU,
         "&File",
         {{ID_FILE_SAVE, "&Save\tCtrl+S"},
          {ID_BASE_SETS, "&Base Sets...\tCtrl+B"},
          sep,
          {ID_APP_EXIT, "E&xit"},
          sep,
          {ID_APP_ABOUT, "&About..."}}},
        {IDR_CATEGORY_MENU,
         "Category",
         {{ID_CATEGORY_ENABLE_ALL, "&Enable All in Category"},
          {ID_CATEGORY_DISABLE_ALL, "&Disable All in Category"},
          {ID_CATEGORY_INDIVIDUALLY, "&Individually Enabled/Disabled"},
          sep,
          {ID_EDIT_SELECT_ALL, "Select &All"},
          {ID_TREE_SELECT_NONE, "Select &None"}}},
        {IDR_BASESET_STATE_MENU,
         "Base Set",
         {{ID_BASESET_UNUSED, "&Unused"},
          sep,
          {ID_BASESET_ENABLED, "&Enabled"},
          {ID_BASESET_DISABLED, "&Disabled"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("menu " + std::to_string(c.id));
        std::string title;
        std::vector<MenuItem> items;
        ASSERT_TRUE(ParseMenu(Load(kMenu, c.id), &title, &items));
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(items, c.items);
    }
    // The numbers the program's command handlers use.
    EXPECT_EQ(ID_FILE_SAVE, 57603);
    EXPECT_EQ(ID_EDIT_CLEAR, 57632);
    EXPECT_EQ(ID_EDIT_COPY, 57634);
    EXPECT_EQ(ID_EDIT_CUT, 57635);
    EXPECT_EQ(ID_EDIT_PASTE, 57637);
    EXPECT_EQ(ID_EDIT_SELECT_ALL, 57642);
}

// ---- Accelerators --------------------------------------------------------------

TEST_F(VantroHXResources, AcceleratorTable) {
    constexpr WORD kVirt = 0x01, kNoInvert = 0x02, kShift = 0x04, kCtrl = 0x08, kAlt = 0x10,
                   kLast = 0x80;
    constexpr WORD kDelete = 0x2E, kInsert = 0x2D, kReturn = 0x0D;
    struct Key {
        WORD flags, key, command;
        bool operator==(const Key&) const = default;
    };
    const std::vector<Key> expected = {
        {kCtrl, 'B', ID_BASE_SETS},          {kCtrl, 'C', ID_EDIT_COPY},
        {kCtrl, 'D', ID_EDIT_SELECT_NONE},   {kCtrl, 'Q', ID_APP_EXIT},
        {kCtrl, 'S', ID_FILE_SAVE},          {kCtrl, 'V', ID_EDIT_PASTE},
        {0, kDelete, ID_EDIT_CLEAR},         {kShift, kDelete, ID_EDIT_CUT},
        {kCtrl, kInsert, ID_EDIT_COPY},      {kShift, kInsert, ID_EDIT_PASTE},
        {kAlt, kReturn, ID_EDIT_PROPERTIES}, {kCtrl, 'X', ID_EDIT_CUT},
    };
    const std::string bytes = Load(kAccelerator, IDR_ACCELERATORS);
    ASSERT_EQ(bytes.size(), expected.size() * 8);
    Reader r(bytes);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const WORD flags = r.W();
        const Key k{static_cast<WORD>(flags & ~(kVirt | kNoInvert | kLast)), r.W(), r.W()};
        r.W();
        EXPECT_EQ(flags & kVirt, kVirt) << i;
        EXPECT_EQ((flags & kLast) != 0, i + 1 == expected.size()) << i;
        EXPECT_TRUE(k == expected[i]) << "entry " << i << ": flags " << k.flags << " key " << k.key
                                      << " command " << k.command;
    }
}

// ---- The models' menus and keys ------------------------------------------------

// The menus and the accelerator table the window-free models route by
// (app/ProgramCommands.h, written from the script by the build) are the ones
// compiled into the program: item for item, key for key.
TEST_F(VantroHXResources, ModelsMenusAreTheCompiledMenus) {
    for (const WORD menu :
         {IDR_EDIT_MENU, IDR_SET_MENU, IDR_FILE_MENU, IDR_CATEGORY_MENU, IDR_BASESET_STATE_MENU}) {
        SCOPED_TRACE("menu " + std::to_string(menu));
        std::string title;
        std::vector<MenuItem> items;
        ASSERT_TRUE(ParseMenu(Load(kMenu, menu), &title, &items));
        std::vector<std::pair<UINT, std::string>> compiled, ours;
        for (const MenuItem& m : items) {
            compiled.emplace_back(static_cast<UINT>(m.id), m.text);
        }
        for (const MENU_ITEM& i : PROGRAM_MenuItems(menu)) {
            ours.emplace_back(i.nID, i.text);
        }
        EXPECT_FALSE(ours.empty());
        EXPECT_EQ(ours, compiled);
    }
    EXPECT_TRUE(PROGRAM_MenuItems(IDR_ACCELERATORS).empty());
}

TEST_F(VantroHXResources, ModelsAcceleratorsAreTheCompiledTable) {
    constexpr WORD kNoInvert = 0x02, kLast = 0x80;
    const std::string bytes = Load(kAccelerator, IDR_ACCELERATORS);
    Reader r(bytes);
    std::vector<std::tuple<BYTE, WORD, UINT>> compiled, ours;
    while (r.Pos() + 8 <= bytes.size()) {
        const WORD flags = r.W();
        const WORD key = r.W();
        const WORD command = r.W();
        r.W();
        compiled.emplace_back(static_cast<BYTE>(flags & ~(kNoInvert | kLast)), key, command);
    }
    for (const ACCEL_ENTRY& e : PROGRAM_Accelerators()) {
        ours.emplace_back(e.fVirt, e.key, e.nCmd);
    }
    EXPECT_EQ(compiled.size(), 12u);
    EXPECT_EQ(ours, compiled);
}

// ---- Strings -------------------------------------------------------------------

// A string of the string table, or nothing when it is absent.
bool ReadStringResource(const OS_PEFile& f, WORD id, std::string* out) {
    std::string bytes;
    if (!f.LoadResource(kString, WORD(id / 16 + 1), bytes)) {
        return false;
    }
    Reader r(bytes);
    for (int i = 0; i < 16; ++i) {
        const WORD len = r.W();
        std::string text;
        for (WORD k = 0; k < len; ++k) {
            Reader::AppendUtf8(text, r.W());
        }
        if (!r.Ok()) {
            return false;
        }
        if (i == id % 16) {
            *out = text;
            return len != 0;
        }
    }
    return false;
}

TEST_F(VantroHXResources, StringTable) {
    const std::vector<std::pair<WORD, std::string>> strings = {
        {IDS_APP_TITLE, "Vantro HX"},
        {IDS_MESSAGE_CAPTION, "VantroHX"},
        {IDS_LOGO_TITLE, "Vantro Logo"},
        {IDS_SPLASH_TITLE, "Brenlock, Inc."},
        {IDS_VERSION_TEXT, "0.0.92"},
        {IDS_HELP_FILE, "VantroHX.html"},
        {IDS_BASE_SETS_BRANCH, "Base Sets"},
        {IDS_UNINSTALL_SET, "Uninstall"},
        {IDS_INSTALLED_PLUGINS, "Installed Plug-Ins"},
        {IDS_HOST_RUNNING, " is currently running.  Cannot switch sets."},
        {IDS_HOST_ALREADY_RUNNING, " is already running."},
        {IDS_OPEN_FAILED, "Failed to open document."},
        {IDS_ACCESS_DENIED, "Access to %1 was denied."},
        {IDS_INVALID_FILENAME, "Invalid filename."},
        {IDS_SAVE_FAILED, "Failed to save document."},
        {IDS_READ_ONLY, "Unable to write to %1, it is read-only or opened by someone else."},
        {IDS_SERIALIZE_ERROR, "CVantroDoc::Serialize - Error"},
        {IDS_TEXT_TOO_LONG, "Please enter no more than %1 characters."},
        {IDS_FILTER_PET_OPEN, "VantroHX Sets (*.pet)|*.pet|All Files (*.*)|*.*|"},
        {IDS_FILTER_PET_SAVE, "VantroHX Sets (*.pet)|*.pet|"},
        {IDS_FILTER_ICON, "Icon Files (*.ico)|*.ico|All Files (*.*)|*.*|"},
        {IDS_PET_EXTENSION, "pet"},
        {IDS_PET_WILDCARD, "*.pet"},
        {IDS_CONTENTS_TITLE, "Vantro HX Set Contents - "},
        {IDS_COLUMN_PLUGIN, "Plug-In"},
        {IDS_COLUMN_CATEGORY, "Category"},
        {IDS_COLUMN_DESCRIPTION, "Description"},
        {IDS_COLUMN_VERSION, "Version"},
        {IDS_COLUMN_PATH, "Path"},
        {IDS_DIAG_CAPTION, "Diagnostic Message"},
        {IDS_DIAG_PRECONDITION, "Pre-condition determined."},
        {IDS_DIAG_ASSERTION, "Assertion determined."},
    };
    for (const auto& [id, text] : strings) {
        std::string got;
        EXPECT_TRUE(ReadStringResource(*m_pFile, id, &got)) << id;
        EXPECT_EQ(got, text) << id;
    }
}

// ---- resource.h against the compiled resources ----------------------------------

// Every number that resource.h defines is a resource of its kind, a control of
// some dialog or a command of some menu: a number added to the header without
// its resource, or left behind when a resource goes, is found here.
TEST_F(VantroHXResources, EveryNumberOfTheHeaderIsUsed) {
    std::set<int> controls, commands;
    for (const ExpectedDialog& e : ExpectedDialogs()) {
        Template t;
        ASSERT_TRUE(ParseTemplate(Load(kDialog, e.id), &t));
        for (const Control& c : t.controls) {
            controls.insert(c.id);
        }
    }
    for (WORD menu : Numbers(kMenu)) {
        std::string title;
        std::vector<MenuItem> items;
        ASSERT_TRUE(ParseMenu(Load(kMenu, menu), &title, &items));
        for (const MenuItem& m : items) {
            commands.insert(m.id);
        }
    }
    std::istringstream header(ReadFileBytes(SourceDir() / "app" / "resource.h"));
    std::string line;
    int defines = 0;
    while (std::getline(header, line)) {
        std::istringstream words(line);
        std::string hash, name, value;
        words >> hash >> name >> value;
        if (hash != "#define" || value.empty() ||
            !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            continue;
        }
        ++defines;
        const int n = std::stoi(value);
        std::string kind = name.substr(0, name.find('_') + 1);
        if (name == "IDI_NONE") {
            EXPECT_EQ(Numbers(kGroupIcon).count(n), 0u) << name;
        } else if (kind == "IDI_") {
            EXPECT_EQ(Numbers(kGroupIcon).count(n), 1u) << name;
        } else if (kind == "IDBMP_") {
            EXPECT_EQ(Numbers(kBitmap).count(n), 1u) << name;
        } else if (kind == "IDD_") {
            EXPECT_EQ(Numbers(kDialog).count(n), 1u) << name;
        } else if (name == "IDR_ACCELERATORS") {
            EXPECT_EQ(Numbers(kAccelerator).count(n), 1u) << name;
        } else if (kind == "IDR_") {
            EXPECT_EQ(Numbers(kMenu).count(n), 1u) << name;
        } else if (kind == "IDS_") {
            std::string text;
            EXPECT_TRUE(ReadStringResource(*m_pFile, WORD(n), &text)) << name;
        } else if (kind == "IDC_" || kind == "IDB_") {
            EXPECT_EQ(controls.count(n), 1u) << name;
        } else if (kind == "ID_") {
            EXPECT_EQ(commands.count(n), 1u) << name;
        } else {
            ADD_FAILURE() << "a number of no known kind: " << name;
        }
    }
    EXPECT_GT(defines, 100);
}

// ---- Version and manifest ----------------------------------------------------------

TEST_F(VantroHXResources, VersionIsTheProjectVersion) {
    EXPECT_STREQ(VHX_VERSION_TEXT, "0.0.92");
    OS_VERSIONINFO vi;
    ASSERT_TRUE(m_pFile->GetVersionInfo(&vi));
    ASSERT_TRUE(vi.hasFixed);
    EXPECT_EQ(vi.fixed.dwFileVersionMS, DWORD(VHX_VERSION_MAJOR << 16 | VHX_VERSION_MINOR));
    EXPECT_EQ(vi.fixed.dwFileVersionLS, DWORD(VHX_VERSION_PATCH << 16));
    EXPECT_EQ(vi.fixed.dwFileVersionMS, 0x00000000u);
    EXPECT_EQ(vi.fixed.dwFileVersionLS, 0x005C0000u);
    EXPECT_EQ(vi.fixed.dwProductVersionLS, vi.fixed.dwFileVersionLS);
    EXPECT_EQ(vi.fileVersion, "0.0.92");
    EXPECT_EQ(vi.block, "040904e4") << "the table the program's own version reader asks for";
    ASSERT_EQ(vi.translations.size(), 1u);
    EXPECT_EQ(vi.translations[0], 0x0409u | (1252u << 16));
}

TEST_F(VantroHXResources, Manifest) {
#ifdef VHX_GENERATED_DIR
    const std::string manifest = Load(kManifest, 1);
    EXPECT_EQ(manifest, ReadFileBytes(fs::path(VHX_GENERATED_DIR) / "VantroHX.manifest"));
    for (const char* want :
         {"name=\"Microsoft.Windows.Common-Controls\"", "version=\"6.0.0.0\"",
          "<dpiAware "
          "xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true</dpiAware>",
          ">UTF-8</activeCodePage>", "level=\"asInvoker\"", "version=\"0.0.92.0\""}) {
        EXPECT_NE(manifest.find(want), std::string::npos) << want;
    }
#endif
}

// The manual beside the program names the version the About box shows.
TEST_F(VantroHXResources, ManualNamesTheVersion) {
    const std::string manual = ReadFileBytes(SourceDir() / "resources" / "VantroHX.html");
    ASSERT_FALSE(manual.empty());
    EXPECT_NE(manual.find("Vantro HX " VHX_VERSION_TEXT), std::string::npos);
    EXPECT_NE(manual.find("(" VHX_VERSION_TEXT ")"), std::string::npos);
}

// ---- Built-in set texts ----------------------------------------------------------

TEST_F(VantroHXResources, SetTextsAreTheFilesOfResourcesPet) {
    std::set<std::string> files;
    for (const auto& entry : fs::directory_iterator(SourceDir() / "resources" / "pet")) {
        if (entry.path().extension() == ".pet") {
            files.insert(entry.path().stem().string());
        }
    }
    for (const char* name :
         {"PREMIERE5x", "PREMIERE42", "PHOTOSHOP4x", "AFTERFX3x", "AFTERFX4x", "ILLUSTRATOR"}) {
        EXPECT_EQ(files.count(name), 1u) << name;
    }
    std::set<std::string> upper;
    for (const std::string& f : files) {
        std::string u;
        for (char ch : f) {
            u += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        }
        upper.insert(u);
        std::string bytes;
        ASSERT_TRUE(m_pFile->LoadResource(VHX_PET_TYPE, f, bytes)) << f;
        EXPECT_EQ(bytes, ReadFileBytes(SourceDir() / "resources" / "pet" / (f + ".pet"))) << f;
    }
    // The names as the platform stores them (upper case).
    EXPECT_EQ(m_Named[VHX_PET_TYPE], upper);
}

// ---- Icons -------------------------------------------------------------------------

TEST_F(VantroHXResources, EveryIconHas16And32And64PixelImagesWithMasks) {
    for (WORD group : Numbers(kGroupIcon)) {
        SCOPED_TRACE("icon " + std::to_string(group));
        const std::string dir = Load(kGroupIcon, group);
        Reader r(dir);
        ASSERT_EQ(r.W(), 0);
        ASSERT_EQ(r.W(), 1);
        const WORD count = r.W();
        std::set<int> sizes;
        for (WORD i = 0; i < count; ++i) {
            const int w = r.U(1), h = r.U(1);
            r.U(1); // colours
            r.U(1);
            EXPECT_EQ(r.W(), 1);  // planes
            EXPECT_EQ(r.W(), 32); // bits
            const DWORD bytes = r.D();
            const WORD id = r.W();
            ASSERT_TRUE(r.Ok());
            ASSERT_EQ(w, h);
            sizes.insert(w);

            const std::string image = Load(kIcon, id);
            ASSERT_EQ(image.size(), bytes);
            Reader b(image);
            ASSERT_EQ(b.D(), 40u);
            EXPECT_EQ(static_cast<int>(b.D()), w);
            EXPECT_EQ(static_cast<int>(b.D()), 2 * h) << "colour and mask";
            b.W();
            ASSERT_EQ(b.W(), 32);
            const std::size_t maskRow = ((w + 31) / 32) * 4;
            ASSERT_EQ(image.size(), 40 + std::size_t(w) * h * 4 + maskRow * h);
            // The mask marks exactly the fully transparent pixels, whose
            // colour is black; some pixels are drawn, some are not.
            int drawn = 0, clear = 0, maskErrors = 0;
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    const std::size_t px = 40 + (std::size_t(y) * w + x) * 4;
                    const unsigned char alpha = image[px + 3];
                    const bool masked = (image[40 + std::size_t(w) * h * 4 + y * maskRow + x / 8] &
                                         (0x80 >> (x % 8))) != 0;
                    const bool black = image[px] == 0 && image[px + 1] == 0 && image[px + 2] == 0;
                    maskErrors += masked != (alpha == 0) || (masked && !black);
                    (alpha != 0 ? drawn : clear)++;
                }
            }
            EXPECT_EQ(maskErrors, 0) << w << " pixels";
            EXPECT_GT(drawn, 0) << w << " pixels";
            EXPECT_GT(clear, 0) << w << " pixels";
        }
        EXPECT_EQ(sizes, (std::set<int>{16, 32, 64}));
    }
}

// The tree sizes its rows to the drawn part of an icon: the tree's pictures
// keep to the top left quarter of their 32 and 64 pixel images.
TEST_F(VantroHXResources, TreeIconsKeepToTheirTopLeftQuarter) {
    for (WORD group : {IDI_TREE_CHECKED, IDI_TREE_ALL_OF_CATEGORY, IDI_TREE_EXPANDED,
                       IDI_TREE_COLLAPSED, IDI_TREE_UNCHECKED, IDI_TREE_NONE_OF_CATEGORY,
                       IDI_BASESET_ENABLED, IDI_BASESET_DISABLED, IDI_BASESET_UNUSED}) {
        const std::string dir = Load(kGroupIcon, group);
        Reader r(dir);
        r.Skip(4);
        const WORD count = r.W();
        for (WORD i = 0; i < count; ++i) {
            const int w = r.U(1);
            r.Skip(11);
            const WORD id = r.W();
            if (w < 32) {
                continue;
            }
            const std::string image = Load(kIcon, id);
            int outside = 0;
            for (int y = 0; y < w; ++y) { // bottom-up rows
                for (int x = 0; x < w; ++x) {
                    const bool top = y >= w / 2, left = x < w / 2;
                    outside += !(top && left) && image[40 + (std::size_t(y) * w + x) * 4 + 3] != 0;
                }
            }
            EXPECT_EQ(outside, 0) << "icon " << group << " at " << w << " pixels";
        }
    }
}

// ---- Bitmaps -----------------------------------------------------------------------

struct BitmapInfo {
    int width = 0, height = 0, bits = 0;
};

BitmapInfo ReadBitmapInfo(const std::string& bytes) {
    Reader r(bytes);
    BitmapInfo bi;
    if (r.D() != 40) {
        return bi;
    }
    bi.width = static_cast<int>(r.D());
    bi.height = static_cast<int>(r.D());
    r.W();
    bi.bits = r.W();
    return bi;
}

TEST_F(VantroHXResources, BitmapSizes) {
    struct Case {
        WORD id;
        int width, height, bits;
    };
    const std::vector<Case> cases = {
        {IDBMP_DISABLE_ITEM, 32, 32, 24}, {IDBMP_LOGO_DIALOG, 376, 363, 24},
        {IDBMP_BUBBLE, 343, 212, 8},      {IDBMP_SPLASH, 83, 107, 24},
        {IDBMP_BANNER, 366, 39, 24},      {IDBMP_LOGO, 172, 32, 24},
        {IDBMP_BASE_SETS, 271, 32, 24},
    };
    for (const Case& c : cases) {
        const BitmapInfo bi = ReadBitmapInfo(Load(kBitmap, c.id));
        EXPECT_EQ(bi.width, c.width) << c.id;
        EXPECT_EQ(bi.height, c.height) << c.id;
        EXPECT_EQ(bi.bits, c.bits) << c.id;
    }
}

// The dimming bitmap: a checkerboard of light grey and pure green pixels,
// green at the top right, so that drawing it with the top right colour
// transparent greys out every other pixel.
TEST_F(VantroHXResources, DimmingCheckerboard) {
    const std::string bytes = Load(kBitmap, IDBMP_DISABLE_ITEM);
    ASSERT_EQ(ReadBitmapInfo(bytes).bits, 24);
    const std::size_t row = 32 * 3; // already a multiple of four
    ASSERT_EQ(bytes.size(), 40 + row * 32);
    int wrong = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const std::size_t p = 40 + std::size_t(31 - y) * row + x * 3; // bottom-up
            const int b = static_cast<unsigned char>(bytes[p]);
            const int g = static_cast<unsigned char>(bytes[p + 1]);
            const int r = static_cast<unsigned char>(bytes[p + 2]);
            const bool green = (x + y) % 2 == 1;
            wrong += green ? !(r == 0 && g == 255 && b == 0) : !(r == 192 && g == 192 && b == 192);
        }
    }
    EXPECT_EQ(wrong, 0);
    // Top right (x 31, y 0) is green.
    const std::size_t topRight = 40 + 31 * row + 31 * 3;
    EXPECT_EQ(static_cast<unsigned char>(bytes[topRight + 1]), 255);
}

} // namespace

#if defined(VHX_RESOURCES_IN_SELF)
#include <windows.h>

namespace {

std::string SelfModulePath() {
    wchar_t wide[MAX_PATH + 1] = {};
    const DWORD n = ::GetModuleFileNameW(nullptr, wide, MAX_PATH);
    std::string out(static_cast<std::size_t>(n) * 3, '\0');
    const int len = ::WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(n), out.data(),
                                          static_cast<int>(out.size()), nullptr, nullptr);
    out.resize(len > 0 ? static_cast<std::size_t>(len) : 0);
    return out;
}

} // namespace
#endif
