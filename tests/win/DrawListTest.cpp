// The owner-drawn list box: rows drawn by their objects, to the pixel where
// the drawing is specified, the blink of the selection, the redraw lock, and
// the row objects' lifetime.
#include "lib/zkl/win/DRAWLIST.h"
#include "app/resource.h"
#include "lib/fw/win/Services.h"
#include "lib/os/Debug.h"
#include "tests/win/support/WinTest.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace {
// The parent of the lists: answers the list colour request with a brush when
// it has one, and counts the lists' notifications.
class CListParent : public CWnd {
public:
    CListParent() {
        CreateEx(0, AfxRegisterWndClass(0, nullptr, (HBRUSH)(COLOR_BTNFACE + 1)), "Lists",
                 WS_POPUP | WS_VISIBLE | WS_BORDER, 40, 40, 520, 360, nullptr, nullptr);
    }
    HBRUSH m_hListBrush = nullptr;
    int m_nSelChanges = 0;

protected:
    DECLARE_MESSAGE_MAP()
    HBRUSH OnCtlColor(HDC hDC, CWnd* pWnd, UINT nCtlColor) {
        if (nCtlColor == CTLCOLOR_LISTBOX && m_hListBrush != nullptr) {
            return m_hListBrush;
        }
        return CWnd::OnCtlColor(hDC, pWnd, nCtlColor);
    }
    void OnSelChange() { ++m_nSelChanges; }
};
BEGIN_MESSAGE_MAP(CListParent, CWnd)
ON_WM_CTLCOLOR()
ON_LBN_SELCHANGE(1005, OnSelChange)
END_MESSAGE_MAP()

// A list that records the redraw switches it is sent.
class CSpyList : public CDrawListBox {
public:
    using CDrawListBox::CDrawListBox;
    std::vector<WPARAM> m_Redraws;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_SETREDRAW) {
            m_Redraws.push_back(wParam);
        }
        return CDrawListBox::WindowProc(message, wParam, lParam);
    }
};

// Rows that count their destruction and may ask for a height of their own.
std::map<int, int>& Destroyed() {
    static std::map<int, int> m;
    return m;
}
class CCountedItem : public CDrawListItem {
public:
    CCountedItem(CWnd* pList, int nId, int nHeight = 0)
        : CDrawListItem(pList), m_nId(nId), m_nHeight(nHeight) {}
    ~CCountedItem() override { ++Destroyed()[m_nId]; }
    void Measure(CWnd* pList, int& nWidth, int& nHeight) override {
        CDrawListItem::Measure(pList, nWidth, nHeight);
        if (m_nHeight > 0) {
            nHeight = m_nHeight;
        }
        ++m_nMeasured;
    }
    int m_nId;
    int m_nHeight;
    int m_nMeasured = 0;
};

// A row with an icon on the left and its name beside it.
class CIconItem : public CDrawListItem {
public:
    CIconItem(CWnd* pList, HICON hIcon, std::string name)
        : CDrawListItem(pList), m_hIcon(hIcon), m_sName(std::move(name)) {}
    void GetText(std::string& text) override { text = m_sName; }
    HICON GetIcon() override { return m_hIcon; }
    void GetIconRect(const CRect& rItem, CRect& rIcon) override {
        rIcon = CRect(rItem.left + 4, rItem.top + 4, rItem.left + 36, rItem.top + 36);
    }
    void GetTextRect(const CRect& rItem, CRect& rText) override {
        rText = CRect(rItem.left + 42, rItem.top, rItem.right - 2, rItem.bottom);
    }
    void GetSelectionRect(const CRect& rItem, CRect& rSel) override {
        rSel = CRect(rItem.left + 40, rItem.top + 10, rItem.right - 2, rItem.bottom - 10);
    }
    void DrawIcon(CDC* pDC, HICON hIcon, const CRect& rIcon) override {
        if (hIcon != nullptr) {
            pDC->DrawIcon(rIcon.left, rIcon.top, hIcon);
        }
    }
    HICON m_hIcon;
    std::string m_sName;
};

constexpr DWORD kListStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;

// A memory context of a given size filled with one colour.
class CCanvas {
public:
    CCanvas(int cx, int cy, COLORREF fill) {
        HDC hScreen = ::GetDC(nullptr);
        m_dc.CreateCompatibleDC(hScreen);
        m_bitmap.CreateCompatibleBitmap(hScreen, cx, cy);
        ::ReleaseDC(nullptr, hScreen);
        m_hOld = m_dc.SelectObject(&m_bitmap);
        CRect r(0, 0, cx, cy);
        m_dc.FillSolidRect(&r, fill);
    }
    ~CCanvas() { m_dc.SelectObject(m_hOld); }
    COLORREF At(int x, int y) const { return m_dc.GetPixel(x, y); }
    CDC m_dc;
    CBitmap m_bitmap;
    HGDIOBJ m_hOld;
};

HICON MakeIcon(int left, int top, int right, int bottom) {
    // Black where drawn (the rectangle, both ends included), white elsewhere; opaque.
    const int cx = ::GetSystemMetrics(SM_CXICON);
    const int cy = ::GetSystemMetrics(SM_CYICON);
    std::vector<uint32_t> color((size_t)cx * cy, 0x00FFFFFF);
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            color[(size_t)y * cx + x] = 0x00000000;
        }
    }
    HBITMAP hColor = ::CreateBitmap(cx, cy, 1, 32, color.data());
    std::vector<uint8_t> mask((size_t)cy * ((cx + 15) / 16 * 2), 0x00);
    HBITMAP hMask = ::CreateBitmap(cx, cy, 1, 1, mask.data());
    ICONINFO ii = {TRUE, 0, 0, hMask, hColor};
    HICON h = ::CreateIconIndirect(&ii);
    ::DeleteObject(hColor);
    ::DeleteObject(hMask);
    return h;
}

class DrawListTest : public ::testing::Test {
protected:
    void SetUp() override { Destroyed().clear(); }
    // Creates the list as a child of the parent, attached from its creation on.
    bool MakeList(CDrawListBox& list, DWORD extraStyle, int x = 10, int y = 10, int cx = 300,
                  int cy = 200) {
        return list.CreateEx(0, L"LISTBOX", "", kListStyle | extraStyle, x, y, cx, cy,
                             m_Parent.m_hWnd, (HMENU)(UINT_PTR)1005) != FALSE;
    }
    CListParent m_Parent;
};
} // namespace

TEST_F(DrawListTest, PlainRowBackgroundIsOnePixelWiderAndTheSelectionCoversTheRow) {
    CCanvas canvas(200, 80, RGB(0, 0, 0));
    CDrawItem item;
    const CRect row(10, 10, 110, 50);
    item.DrawBackground(&canvas.m_dc, row, FALSE, nullptr);
    const COLORREF window = ::GetSysColor(COLOR_WINDOW);
    EXPECT_EQ(canvas.At(9, 20), RGB(0, 0, 0));
    EXPECT_EQ(canvas.At(10, 20), window);
    EXPECT_EQ(canvas.At(110, 20), window) << "one pixel past the right edge";
    EXPECT_EQ(canvas.At(111, 20), RGB(0, 0, 0));
    EXPECT_EQ(canvas.At(50, 49), window);
    EXPECT_EQ(canvas.At(50, 50), RGB(0, 0, 0));

    CCanvas selected(200, 80, RGB(0, 0, 0));
    item.DrawBackground(&selected.m_dc, row, TRUE, nullptr);
    const COLORREF highlight = ::GetSysColor(COLOR_HIGHLIGHT);
    for (POINT p : {POINT{10, 10}, POINT{109, 10}, POINT{10, 49}, POINT{109, 49}, POINT{60, 30}}) {
        EXPECT_EQ(selected.At(p.x, p.y), highlight) << p.x << "," << p.y;
    }
    EXPECT_EQ(selected.At(110, 30), window) << "the wider background shows beside the selection";
}

TEST_F(DrawListTest, TheParentsListBrushFillsTheRowOtherwiseTheWindowColour) {
    CDrawListBox list(TRUE);
    ASSERT_TRUE(MakeList(list, LBS_OWNERDRAWFIXED));
    CDrawListItem item(&list);
    const CRect row(0, 0, 100, 30);
    {
        CCanvas canvas(120, 40, RGB(0, 0, 0));
        item.Draw(&canvas.m_dc, row, &list, 0);
        EXPECT_EQ(canvas.At(50, 15), ::GetSysColor(COLOR_WINDOW));
    }
    CBrush red(RGB(255, 0, 0));
    m_Parent.m_hListBrush = red;
    CCanvas canvas(120, 40, RGB(0, 0, 0));
    item.Draw(&canvas.m_dc, row, &list, 0);
    EXPECT_EQ(canvas.At(50, 15), RGB(255, 0, 0));
    EXPECT_EQ(canvas.At(100, 15), RGB(255, 0, 0));
    m_Parent.m_hListBrush = nullptr;
}

TEST_F(DrawListTest, IconBoundsOfAWhiteIconAndOfADrawnOne) {
    const int cx = ::GetSystemMetrics(SM_CXICON);
    const int cy = ::GetSystemMetrics(SM_CYICON);
    ASSERT_EQ(cx, 32);
    ASSERT_EQ(cy, 32);
    CCanvas canvas(8, 8, RGB(0, 0, 0));
    HICON white = MakeIcon(1, 1, 0, 0); // nothing drawn
    HICON drawn = MakeIcon(3, 2, 28, 29);
    CRect bounds(-1, -1, -1, -1);
    GetIconBounds(&canvas.m_dc, white, bounds);
    EXPECT_EQ(bounds, CRect(0, 0, cx, cy));
    GetIconBounds(&canvas.m_dc, drawn, bounds);
    EXPECT_EQ(bounds, CRect(3, 2, 31, 31));
    // Once per icon: the cached answer comes back for the same handle.
    CRect again;
    GetIconBounds(nullptr, drawn, again);
    EXPECT_EQ(again, CRect(3, 2, 31, 31));
    ::DestroyIcon(white);
    ::DestroyIcon(drawn);
}

TEST_F(DrawListTest, OnlyTheFocusActionDrawsTheFocusFrame) {
    CDrawListBox list(TRUE);
    ASSERT_TRUE(MakeList(list, LBS_OWNERDRAWFIXED));
    auto* item = new CDrawListItem(&list);
    ASSERT_EQ(list.AddItem(item), 0);
    CCanvas canvas(120, 40, RGB(0, 0, 0));
    const std::vector<uint8_t> before = WinTestReadPixels(canvas.m_dc.m_hDC, 0, 0, 120, 40);

    DRAWITEMSTRUCT dis = {};
    dis.CtlType = ODT_LISTBOX;
    dis.CtlID = 1005;
    dis.itemID = 0;
    dis.hwndItem = list.m_hWnd;
    dis.hDC = canvas.m_dc.m_hDC;
    dis.rcItem = CRect(0, 0, 100, 30);
    dis.itemData = (ULONG_PTR)item;
    dis.itemState = ODS_SELECTED | ODS_FOCUS;
    dis.itemAction = ODA_DRAWENTIRE;
    list.DrawItem(&dis);
    // The whole selected row is one colour: no dotted frame on it.
    const COLORREF highlight = ::GetSysColor(COLOR_HIGHLIGHT);
    for (int x = 0; x < 100; ++x) {
        ASSERT_EQ(canvas.At(x, 0), highlight) << x;
        ASSERT_EQ(canvas.At(x, 29), highlight) << x;
    }
    const std::vector<uint8_t> drawn = WinTestReadPixels(canvas.m_dc.m_hDC, 0, 0, 120, 40);

    dis.itemAction = ODA_FOCUS;
    list.DrawItem(&dis);
    int changed = 0;
    for (int x = 0; x < 100; ++x) {
        changed += canvas.At(x, 0) != highlight;
    }
    EXPECT_GT(changed, 20) << "the dotted frame along the top edge";
    list.DrawItem(&dis); // XOR: the second one takes it away
    EXPECT_EQ(WinTestReadPixels(canvas.m_dc.m_hDC, 0, 0, 120, 40), drawn);
    EXPECT_NE(drawn, before);
}

namespace {
struct FLASH_RECORD {
    CDrawListBase* pList = nullptr;
    DWORD now = 1000;
    std::vector<int> selections; // the selection at every reading of the clock
    bool bFlashingSeen = true;
};
FLASH_RECORD* g_pFlash = nullptr;
DWORD FakeClock() {
    g_pFlash->selections.push_back(g_pFlash->pList->GetCurSel());
    g_pFlash->bFlashingSeen = g_pFlash->bFlashingSeen && g_pFlash->pList->IsFlashing();
    return ++g_pFlash->now;
}
} // namespace

TEST_F(DrawListTest, FlashSelectionAlternatesTenTimesAndEndsSelected) {
    CDrawListBox list(TRUE);
    ASSERT_TRUE(MakeList(list, LBS_OWNERDRAWFIXED));
    for (int i = 0; i < 3; ++i) {
        list.AddItem(new CCountedItem(&list, i));
    }
    FLASH_RECORD record;
    record.pList = &list;
    g_pFlash = &record;
    CDrawListBase::CLOCK old = CDrawListBase::SetFlashClock(FakeClock);

    EXPECT_FALSE(list.FlashSelection()) << "no row selected";
    EXPECT_TRUE(record.selections.empty());
    EXPECT_FALSE(list.IsFlashing());

    list.SetCurSel(1);
    AfxPumpWaitingMessages();
    m_Parent.m_nSelChanges = 0;
    EXPECT_TRUE(list.FlashSelection());
    CDrawListBase::SetFlashClock(old);
    g_pFlash = nullptr;

    // Runs of the same selection between the clock readings: off, on, off, ...
    // each as long as its wait (plus the reading that starts it).
    std::vector<std::pair<int, int>> runs;
    for (int s : record.selections) {
        if (runs.empty() || runs.back().first != s) {
            runs.emplace_back(s, 0);
        }
        ++runs.back().second;
    }
    const std::vector<std::pair<int, int>> expected = {{-1, 29}, {1, 54}, {-1, 29}, {1, 52},
                                                       {-1, 29}, {1, 50}, {-1, 29}, {1, 48},
                                                       {-1, 29}, {1, 46}};
    EXPECT_EQ(runs, expected);
    EXPECT_EQ(record.now - 1000, 385u + 10u) << "385 ms of waiting";
    EXPECT_TRUE(record.bFlashingSeen);
    EXPECT_FALSE(list.IsFlashing());
    EXPECT_EQ(list.GetCurSel(), 1);
    AfxPumpWaitingMessages();
    EXPECT_EQ(m_Parent.m_nSelChanges, 0) << "setting the selection tells the parent nothing";
}

TEST_F(DrawListTest, NestedRedrawLocksNeedAsManyUnlocks) {
    CSpyList list(TRUE);
    ASSERT_TRUE(MakeList(list, LBS_OWNERDRAWFIXED));
    list.LockRedraw();
    list.LockRedraw();
    EXPECT_EQ(list.m_Redraws, std::vector<WPARAM>({FALSE}));
    list.UnlockRedraw();
    EXPECT_EQ(list.m_Redraws, std::vector<WPARAM>({FALSE}));
    list.UnlockRedraw();
    EXPECT_EQ(list.m_Redraws, std::vector<WPARAM>({FALSE, TRUE}));
    list.UnlockRedraw(); // one too many: nothing
    EXPECT_EQ(list.m_Redraws, std::vector<WPARAM>({FALSE, TRUE}));
    EXPECT_EQ(list.m_nRedrawLock, 0);
}

TEST_F(DrawListTest, AutoDeletingRowsAreDeletedOnceWhateverRemovesThem) {
    {
        CDrawListBox list(TRUE);
        ASSERT_TRUE(MakeList(list, LBS_OWNERDRAWFIXED));
        for (int i = 0; i < 5; ++i) {
            ASSERT_EQ(list.AddItem(new CCountedItem(&list, i)), i);
        }
        list.DeleteString(1);
        EXPECT_EQ(Destroyed(), (std::map<int, int>{{1, 1}}));
        list.ResetContent();
        EXPECT_EQ(Destroyed(), (std::map<int, int>{{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}));
        list.AddItem(new CCountedItem(&list, 7));
        list.AddItem(new CCountedItem(&list, 8));
        list.DestroyWindow();
        EXPECT_EQ(Destroyed()[7], 1);
        EXPECT_EQ(Destroyed()[8], 1);
        EXPECT_EQ(list.m_hWnd, nullptr);
    }
    Destroyed().clear();
    // A list that does not own its rows leaves them to the caller.
    CCountedItem kept(nullptr, 9);
    {
        CDrawListBox list(FALSE);
        ASSERT_TRUE(MakeList(list, LBS_OWNERDRAWFIXED));
        list.AddItem(&kept);
        list.ResetContent();
        // Rows without an object (0 and -1) are neither drawn nor deleted.
        list.AddData(0);
        list.AddData((DWORD_PTR)-1);
        list.UpdateWindow();
    }
    EXPECT_TRUE(Destroyed().empty());
}

TEST_F(DrawListTest, RowsLearnTheirPlaceAndInsertingAtTheTopIsLikeAnyInsertion) {
    CDrawListBox list(TRUE);
    ASSERT_TRUE(MakeList(list, LBS_OWNERDRAWFIXED));
    list.SetItemHeight(0, 24);
    auto* a = new CCountedItem(&list, 0);
    auto* b = new CCountedItem(&list, 1);
    ASSERT_EQ(list.AddItem(a), 0);
    ASSERT_EQ(list.InsertItem(0, b), 0);
    EXPECT_EQ(b->m_nIndex, 0);
    EXPECT_EQ(b->m_rItem.top, 0);
    EXPECT_EQ(b->m_rItem.Height(), 24);
    EXPECT_EQ(b->m_nMeasured, 1);
    EXPECT_FALSE(b->m_bSelected);
    EXPECT_EQ(list.GetItemData(1), (DWORD_PTR)a);
    // A selection change redraws the row, which learns that it is selected.
    list.SetCurSel(0);
    list.UpdateWindow();
    EXPECT_TRUE(b->m_bSelected);
}

TEST_F(DrawListTest, VariableRowsMultipleSelectionAndColumns) {
    CDrawListBox variable(TRUE);
    ASSERT_TRUE(
        MakeList(variable, LBS_OWNERDRAWVARIABLE | LBS_EXTENDEDSEL | WS_VSCROLL, 10, 10, 240, 200));
    const int heights[] = {18, 40, 26};
    for (int i = 0; i < 3; ++i) {
        variable.AddItem(new CCountedItem(&variable, i, heights[i]));
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(variable.GetItemHeight(i), heights[i]) << i;
        CRect r;
        variable.GetItemRect(i, &r);
        EXPECT_EQ(r.Height(), heights[i]);
    }
    variable.SetSel(0, TRUE);
    variable.SetSel(2, TRUE);
    EXPECT_EQ(variable.GetSelCount(), 2);
    variable.SetSel(-1, FALSE);
    EXPECT_EQ(variable.GetSelCount(), 0);

    CDrawListBox columns(TRUE);
    ASSERT_TRUE(
        MakeList(columns, LBS_OWNERDRAWFIXED | LBS_MULTICOLUMN | WS_HSCROLL, 260, 10, 240, 120));
    columns.SetItemHeight(0, 40);
    columns.SetColumnWidth(80);
    for (int i = 0; i < 6; ++i) {
        columns.AddItem(new CCountedItem(&columns, 10 + i));
    }
    CRect r3;
    columns.GetItemRect(3, &r3);
    EXPECT_EQ(r3.left, 80) << "rows fill a column, then the next";
    EXPECT_EQ(columns.ItemFromPoint(CPoint(r3.left + 5, r3.top + 5)), 3);
}

TEST_F(DrawListTest, AListOfIconRowsAsAPersonSeesIt) {
    CDrawListBox list(TRUE);
    ASSERT_TRUE(
        MakeList(list, LBS_OWNERDRAWFIXED | LBS_MULTICOLUMN | WS_HSCROLL, 10, 10, 496, 130));
    list.SetItemHeight(0, 40);
    list.SetColumnWidth(160);
    const struct {
        UINT icon;
        const char* name;
    } rows[] = {{IDI_HOST_PHOTOSHOP, "Photoshop"},
                {IDI_HOST_PREMIERE5, "Premiere 5"},
                {IDI_HOST_AFTEREFFECTS, "After Effects"},
                {IDI_HOST_ILLUSTRATOR, "Illustrator"},
                {IDI_SET_QUICKTIME, "QuickTime"},
                {IDI_SET_VIDEO_FOR_WINDOWS, "Video For Windows"},
                {IDI_SET_PHOTOSHOP_FILTERS, "Photoshop Filters"},
                {IDI_VANTROHX, "Vantro HX"}};
    for (const auto& row : rows) {
        HICON h = ::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(row.icon));
        ASSERT_NE(h, nullptr) << row.icon;
        list.AddItem(new CIconItem(&list, h, row.name));
    }
    list.SetCurSel(4);
    list.SetFocus();
    ::RedrawWindow(list.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    WinTestFlush();
    // The selected row: its selection band in the highlight colour, its icon
    // drawn beside it, the unselected rows on the window colour.
    CRect r4, r0;
    list.GetItemRect(4, &r4);
    list.GetItemRect(0, &r0);
    HDC hDC = ::GetDC(list.m_hWnd);
    EXPECT_EQ(::GetPixel(hDC, r4.left + 100, r4.top + 20), ::GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(::GetPixel(hDC, r0.left + 100, r0.top + 3), ::GetSysColor(COLOR_WINDOW));
    ::ReleaseDC(list.m_hWnd, hDC);
    EXPECT_TRUE(WinTestSaveWindow(m_Parent.m_hWnd, "owner_drawn_icon_list"));
}

TEST_F(DrawListTest, AClickOnARowSelectsItAndTellsTheParent) {
    CDrawListBox list(TRUE);
    ASSERT_TRUE(MakeList(list, LBS_OWNERDRAWFIXED));
    list.SetItemHeight(0, 30);
    for (int i = 0; i < 4; ++i) {
        list.AddItem(new CCountedItem(&list, i));
    }
    ::SetForegroundWindow(m_Parent.m_hWnd);
    list.SetFocus();
    CRect r2;
    list.GetItemRect(2, &r2);
    POINT pt = {r2.left + 20, r2.top + 10};
    list.ClientToScreen(&pt);
    ::SetCursorPos(pt.x, pt.y);
    INPUT in[2] = {};
    in[0].type = in[1].type = INPUT_MOUSE;
    in[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    ASSERT_EQ(::SendInput(2, in, sizeof(INPUT)), 2u);
    EXPECT_TRUE(AfxPumpUntil([&] { return list.GetCurSel() == 2; }, 5000));
    EXPECT_TRUE(AfxPumpUntil([&] { return m_Parent.m_nSelChanges > 0; }, 2000));
}

namespace {
// A row that notes in which context it was drawn.
class CProbeItem : public CDrawListItem {
public:
    using CDrawListItem::CDrawListItem;
    void Draw(CDC* pDC, const CRect& rItem, CWnd* pList, UINT nState) override {
        auto* pDrawList = static_cast<CDrawListBase*>(pList);
        (pDrawList->GetMemDC() == pDC ? m_nOffScreen : m_nDirect)++;
        CDrawListItem::Draw(pDC, rItem, pList, nState);
    }
    int m_nOffScreen = 0;
    int m_nDirect = 0;
};
} // namespace

TEST_F(DrawListTest, APaintComposesRowsOffScreenAndASelectionChangeDrawsDirectly) {
    CDrawListBox list(TRUE);
    ASSERT_TRUE(MakeList(list, LBS_OWNERDRAWFIXED));
    auto* a = new CProbeItem(&list);
    auto* b = new CProbeItem(&list);
    list.AddItem(a);
    list.AddItem(b);
    list.Invalidate();
    list.UpdateWindow();
    EXPECT_GE(a->m_nOffScreen, 1);
    EXPECT_EQ(a->m_nDirect, 0);
    EXPECT_EQ(list.GetMemDC(), nullptr) << "only while a paint is composed";
    list.SetCurSel(1); // redrawn at once, outside a paint
    EXPECT_GE(b->m_nDirect, 1);
}

TEST_F(DrawListTest, DefaultMetricsTextRectangleAndTextHeight) {
    CDrawListBox list(TRUE);
    ASSERT_TRUE(MakeList(list, LBS_OWNERDRAWFIXED));
    HFONT hFont = (HFONT)::GetStockObject(DEFAULT_GUI_FONT);
    list.SetFont(hFont);
    CClientDC dc(&list);
    HGDIOBJ hOld = dc.SelectObject(hFont);
    TEXTMETRICW tm = {};
    dc.GetTextMetrics(&tm);
    const CSize extent = dc.GetTextExtent("Photoshop Filters");
    const CSize m = dc.GetTextExtent("M");
    dc.SelectObject(hOld);

    CDrawListItem item(&list);
    int cx = 1, cy = 1;
    item.Measure(&list, cx, cy);
    CRect client;
    list.GetClientRect(&client);
    EXPECT_EQ(cx, client.Width());
    EXPECT_EQ(cy, tm.tmHeight + tm.tmExternalLeading);

    class CNamed : public CDrawListItem {
    public:
        using CDrawListItem::CDrawListItem;
        void GetText(std::string& text) override { text = "Photoshop Filters"; }
    } named(&list);
    CRect r;
    ASSERT_TRUE(named.CalcTextRect(&dc, &list, r));
    EXPECT_EQ(r.TopLeft(), client.TopLeft());
    EXPECT_EQ(r.Width(), extent.cx);
    EXPECT_EQ(r.Height(), extent.cy);

    int h = -1;
    GetTextHeight(&dc, hFont, h);
    EXPECT_EQ(h, m.cy);
    int unchanged = 17;
    GetTextHeight(&dc, nullptr, unchanged);
    EXPECT_EQ(unchanged, 17);
}

TEST_F(DrawListTest, RowsInAListThatDrawsNothingOfItsOwnAreReported) {
    CDrawListBox list(TRUE);
    ASSERT_TRUE(MakeList(list, 0)); // no owner-draw style
    OS_DebugCaptureBegin();
    list.AddItem(new CCountedItem(&list, 1));
    const std::string output = OS_DebugCaptureTake();
    OS_DebugCaptureEnd();
    EXPECT_NE(output.find("ZKL_VERIFY failed: in "), std::string::npos);
    EXPECT_NE(output.find("(GetStyle()&LBS_OWNERDRAWFIXED)!=0 || "
                          "(GetStyle()&LBS_OWNERDRAWVARIABLE)!=0"),
              std::string::npos)
        << output;
}
