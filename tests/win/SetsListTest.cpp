// The sets list as a window: its model follows the selection of the
// platform's list, and reading that selection (a message to the list itself)
// does not read it again.
#include "app/ItemListBox.h"
#include "app/PlugInSet.h"
#include "app/resource.h"
#include "tests/win/support/WinTest.h"

#include <gtest/gtest.h>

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
    CSetListModel m_Model;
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
