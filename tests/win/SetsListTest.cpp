// The sets list as a window: its model follows the selection of the
// platform's list, and reading that selection (a message to the list itself)
// does not read it again.
#include "app/PlugInSet.h"
#include "app/resource.h"
#include "app/win/ItemListBox.h"
#include "tests/support/TempDir.h"
#include "tests/win/support/WinTest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>

namespace {

// The LB_GETCURSEL messages sent to one window on this thread.
class CSelectionReads {
public:
    explicit CSelectionReads(HWND hWnd) {
        s_hWnd = hWnd;
        s_nCount = 0;
        m_hHook = ::SetWindowsHookExW(WH_CALLWNDPROC, Hook, nullptr, ::GetCurrentThreadId());
    }
    ~CSelectionReads() {
        if (m_hHook != nullptr) {
            ::UnhookWindowsHookEx(m_hHook);
        }
    }
    CSelectionReads(const CSelectionReads&) = delete;
    CSelectionReads& operator=(const CSelectionReads&) = delete;
    bool IsHooked() const { return m_hHook != nullptr; }
    static int Count() { return s_nCount; }

private:
    static LRESULT CALLBACK Hook(int nCode, WPARAM wParam, LPARAM lParam) {
        const auto* p = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (nCode == HC_ACTION && p->hwnd == s_hWnd && p->message == LB_GETCURSEL) {
            ++s_nCount;
        }
        return ::CallNextHookEx(nullptr, nCode, wParam, lParam);
    }
    static inline HWND s_hWnd = nullptr;
    static inline int s_nCount = 0;
    HHOOK m_hHook = nullptr;
};

class SetsListTest : public ::testing::Test {
protected:
    SetsListTest() : m_Model(FALSE), m_List(m_Model) {}
    void SetUp() override {
        ASSERT_TRUE(m_Parent.CreateEx(0, AfxRegisterWndClass(0), "Sets", WS_POPUP, 40, 40, 400, 300,
                                      nullptr, nullptr));
        ASSERT_TRUE(m_List.CreateEx(
            0, L"LISTBOX", "",
            WS_CHILD | WS_VISIBLE | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT, 0, 0,
            400, 300, m_Parent.m_hWnd, (HMENU)(UINT_PTR)IDC_SETS_LIST));
        m_Model.Attach(&m_List, &m_List, nullptr, nullptr);
        for (const char* name : {"Full", "Lean"}) {
            m_Model.AddItem(CPlugInSet(name, 0));
        }
    }
    void TearDown() override {
        m_List.DestroyWindow();
        m_Parent.DestroyWindow();
    }
    CWnd m_Parent;
    CItemListBoxModel m_Model;
    CItemListBox m_List;
};

} // namespace

TEST_F(SetsListTest, AMessageReadsTheSelectionOnceAndSelectsNothingOfItsOwn) {
    ASSERT_EQ(m_List.GetCurSel(), -1);
    ASSERT_EQ(m_Model.GetCurSel(), -1);
    CSelectionReads reads(m_List.m_hWnd);
    ASSERT_TRUE(reads.IsHooked());
    m_List.SendMessage(WM_NULL);
    // The read after the message, and none nested inside it.
    EXPECT_EQ(CSelectionReads::Count(), 1);
    EXPECT_EQ(m_Model.GetCurSel(), -1) << "a set was selected that nobody chose";
    EXPECT_EQ(m_List.GetCurSel(), -1);
}

TEST_F(SetsListTest, TheModelFollowsTheSelectionOfThePlatformsList) {
    for (const int row : {1, 0, -1}) {
        m_List.SendMessage(LB_SETCURSEL, static_cast<WPARAM>(row));
        EXPECT_EQ(m_Model.GetCurSel(), row);
    }
}

// Sets whose icon file is no icon, or a damaged one: the list shows them
// with the host's icon, as a set without an icon, and goes on answering.
TEST_F(SetsListTest, IconFilesThatAreNoIconsAreDrawnWithoutHarm) {
    TempDir dir;
    auto le32 = [](uint32_t v) {
        return std::string{(char)(v & 0xFF), (char)((v >> 8) & 0xFF), (char)((v >> 16) & 0xFF),
                           (char)(v >> 24)};
    };
    const std::string header("\0\0\1\0\1\0", 6); // an icon directory of one entry
    // The entry: 32 x 32, then planes, bits, size and offset.
    const std::string entry = std::string("\x20\x20\0\0\1\0\x20\0", 8);
    const struct {
        const char* name;
        std::string bytes;
    } files[] = {
        {"text.ico", "not an icon at all\r\n"},
        {"empty.ico", ""},
        {"header-only.ico", header},
        {"past-the-end.ico", header + entry + le32(0x7FFFFFFF) + le32(22)},
        {"huge-image.ico", header + entry + le32(40) + le32(22) + le32(40) + le32(0x7FFFFFFF) +
                               le32(0x7FFFFFFF) + std::string(28, '\0')},
        {"truncated.exe", "MZ\x90"},
    };
    for (const auto& f : files) {
        dir.WriteFile(f.name, f.bytes);
        CPlugInSet set(f.name, 0);
        set.m_IconPath = dir.Win(f.name);
        set.ReloadIcon();
        m_Model.AddItem(set);
    }
    m_Parent.ShowWindow(SW_SHOWNOACTIVATE);
    ::InvalidateRect(m_List.m_hWnd, nullptr, TRUE);
    WinTestFlush();
    EXPECT_EQ(m_List.GetCount(), 2 + (int)std::size(files));
    EXPECT_TRUE(WinTestSaveWindow(m_Parent.m_hWnd, "sets_list_damaged_icons"));
    EXPECT_TRUE(::IsWindow(m_List.m_hWnd));
    const HICON hHost = SETLIST_IconHandle(CPlugInSet::FallbackIcon());
    ASSERT_NE(hHost, nullptr);
    for (int i = 2; i < m_Model.GetCount(); ++i) {
        const SET_ICON icon = m_Model.GetItem(i)->GetIcon();
        EXPECT_EQ(icon.kind, SET_ICON::File) << m_Model.GetItem(i)->m_Set.m_Name;
        EXPECT_EQ(SETLIST_IconHandle(icon), hHost) << m_Model.GetItem(i)->m_Set.m_Name;
    }
}
