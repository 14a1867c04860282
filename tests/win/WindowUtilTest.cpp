// The window utilities: placement on a screen of known size, the wait
// cursor, opening the help, drawing bitmaps with a transparent colour, and
// the memory drawing context.
#include "lib/base/HLPFILE.h"
#include "lib/base/win/WINDOW.h"
#include "lib/fw/win/GDI.h"
#include "lib/zkl/win/MDC.h"
#include "tests/win/support/WinTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// A top-level window (no parent) at a given place and size.
class CPlainWnd : public CWnd {
public:
    CPlainWnd(int x, int y, int cx, int cy, HWND hParent = nullptr, DWORD style = WS_POPUP) {
        CreateEx(0, AfxRegisterWndClass(0, nullptr, (HBRUSH)(COLOR_WINDOW + 1)), "", style, x, y,
                 cx, cy, hParent, nullptr);
    }
    CRect Rect() const {
        CRect r;
        GetWindowRect(&r);
        return r;
    }
};

class WindowPlacement : public ::testing::Test {
protected:
    void SetUp() override { WINDOW_SetScreenSizeForTests(800, 600); }
    void TearDown() override { WINDOW_SetScreenSizeForTests(0, 0); }
};
} // namespace

TEST_F(WindowPlacement, PointsAtPercentagesTruncate) {
    CPlainWnd w(0, 0, 101, 51);
    POINT p;
    ASSERT_TRUE(WINDOW_GetPoint(w.m_hWnd, 50, 50, &p));
    EXPECT_EQ(p.x, 50);
    EXPECT_EQ(p.y, 25);
    ASSERT_TRUE(WINDOW_GetPoint(w.m_hWnd, 100, 0, &p));
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 51);
    EXPECT_FALSE(WINDOW_GetPoint(nullptr, 50, 50, &p));
    EXPECT_FALSE(WINDOW_HasStyle(nullptr, WS_POPUP));
    EXPECT_TRUE(WINDOW_HasStyle(w.m_hWnd, WS_POPUP));
    EXPECT_FALSE(WINDOW_HasStyle(w.m_hWnd, WS_POPUP | WS_CHILD));
}

TEST_F(WindowPlacement, MovesKeepTheWindowOnTheScreen) {
    // Screen 800 x 600; a 200 x 100 window; the centre (50, 50) moved to targets.
    struct CASE {
        POINT target;
        int cx, cy;
        CRect expected;
    } cases[] = {
        {{400, 300}, 200, 100, CRect(300, 250, 500, 350)}, // fits: centred on the target
        {{790, 300}, 200, 100, CRect(600, 250, 800, 350)}, // right edge held at the screen width
        {{10, 20}, 200, 100, CRect(0, 0, 200, 100)},       // left and top edges held at 0
        {{400, 590}, 200, 100, CRect(300, 500, 500, 600)}, // bottom edge held
        // Wider than the screen: the right-edge rule wins, the left edge ends negative.
        {{400, 300}, 1000, 100, CRect(-200, 250, 800, 350)},
    };
    for (const CASE& c : cases) {
        CPlainWnd w(100, 100, c.cx, c.cy);
        ASSERT_TRUE(WINDOW_MoveToPoint(w.m_hWnd, 50, 50, c.target));
        EXPECT_EQ(w.Rect(), c.expected) << c.target.x << "," << c.target.y << " " << c.cx;
    }
    EXPECT_FALSE(WINDOW_MoveToPoint(nullptr, 50, 50, POINT{0, 0}));
}

TEST_F(WindowPlacement, CentringOnTheParentOrElseOnTheScreen) {
    CPlainWnd lonely(10, 10, 201, 101);
    EXPECT_FALSE(WINDOW_CenterInParent(lonely.m_hWnd)) << "no parent: centred on the screen, 0";
    EXPECT_EQ(lonely.Rect(), CRect(300, 250, 501, 351)); // 400 - 100, 300 - 50
    EXPECT_FALSE(WINDOW_CenterOnScreen(lonely.m_hWnd));

    CPlainWnd owner(100, 100, 300, 200);
    CPlainWnd owned(0, 0, 100, 50, owner.m_hWnd);
    EXPECT_TRUE(WINDOW_CenterInParent(owned.m_hWnd));
    EXPECT_EQ(owned.Rect(), CRect(200, 175, 300, 225));
    EXPECT_FALSE(WINDOW_CenterInParent(nullptr));
}

TEST(WindowWait, TheWaitCursorCapturesTheMouseUntilTheEnd) {
    CPlainWnd w(50, 50, 100, 100, nullptr, WS_POPUP | WS_VISIBLE);
    ASSERT_TRUE(WINDOW_BeginWait(w.m_hWnd));
    EXPECT_EQ(::GetCapture(), w.m_hWnd);
    EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, IDC_WAIT));
    ASSERT_TRUE(WINDOW_EndWait(w.m_hWnd));
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_FALSE(WINDOW_BeginWait(nullptr));
}

// ---- Help ---------------------------------------------------------------------------------

namespace {
struct OPENED {
    BOOL bViewer;
    std::string target;
    HWND hWnd;
};

class HelpTest : public ::testing::Test {
protected:
    void SetUp() override {
        HLPFILE_ResetForTests();
        HLPFILE_SetOpener([this](BOOL bViewer, const std::string& target, HWND hWnd) {
            m_Opened.push_back({bViewer, target, hWnd});
            return TRUE;
        });
        wchar_t temp[MAX_PATH];
        ::GetTempPathW(MAX_PATH, temp);
        m_sFolder = AfxUtf8(temp) + "vhx_help_test\\";
        ::CreateDirectoryW(AfxWide(m_sFolder).c_str(), nullptr);
    }
    void TearDown() override {
        HLPFILE_SetOpener(nullptr);
        ::DeleteFileW(AfxWide(m_sFolder + "VantroHX.HLP").c_str());
        ::RemoveDirectoryW(AfxWide(m_sFolder).c_str());
        HLPFILE_ResetForTests();
    }
    std::string m_sFolder;
    std::vector<OPENED> m_Opened;
};
} // namespace

TEST_F(HelpTest, WithoutAHelpFileTheManualBesideTheProgramOpens) {
    CPlainWnd w(0, 0, 50, 50);
    ASSERT_TRUE(HLPFILE_ConstructFromPath((m_sFolder + "VantroHX.exe").c_str()));
    EXPECT_EQ(std::string(HLPFILE_GetPath()), m_sFolder + "VantroHX.HLP");
    EXPECT_FALSE(HLPFILE_ShowContents(nullptr, nullptr, nullptr)) << "no window set yet";
    ASSERT_TRUE(HLPFILE_SetWindow(w.m_hWnd));
    ASSERT_TRUE(HLPFILE_ShowContents(nullptr, nullptr, "W"));
    ASSERT_EQ(m_Opened.size(), 1u);
    EXPECT_FALSE(m_Opened[0].bViewer);
    EXPECT_EQ(m_Opened[0].target, m_sFolder + "VantroHX.html");
    EXPECT_EQ(m_Opened[0].hWnd, w.m_hWnd);
}

TEST_F(HelpTest, AHelpFileBesideTheProgramGoesToTheViewerWithItsWindowName) {
    CPlainWnd w(0, 0, 50, 50);
    ASSERT_TRUE(HLPFILE_ConstructFromPath((m_sFolder + "VantroHX.exe").c_str()));
    HANDLE h = ::CreateFileW(AfxWide(m_sFolder + "VantroHX.HLP").c_str(), GENERIC_WRITE, 0, nullptr,
                             CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    ::CloseHandle(h);
    ASSERT_TRUE(HLPFILE_ShowContents(nullptr, w.m_hWnd, "W"));
    ASSERT_TRUE(HLPFILE_ShowContents(nullptr, w.m_hWnd, nullptr));
    ASSERT_EQ(m_Opened.size(), 2u);
    EXPECT_TRUE(m_Opened[0].bViewer);
    EXPECT_EQ(m_Opened[0].target, m_sFolder + "VantroHX.HLP>W");
    EXPECT_EQ(m_Opened[1].target, m_sFolder + "VantroHX.HLP");
}

TEST_F(HelpTest, AnInvalidWindowIsForgotten) {
    CPlainWnd w(0, 0, 50, 50);
    ASSERT_TRUE(HLPFILE_SetWindow(w.m_hWnd));
    EXPECT_FALSE(HLPFILE_SetWindow((HWND)(UINT_PTR)0x7FFF0));
    EXPECT_EQ(HLPFILE_GetWindow(), nullptr);
    EXPECT_FALSE(HLPFILE_ShowContents("", w.m_hWnd, nullptr)) << "empty path";
    EXPECT_TRUE(m_Opened.empty());
}

// ---- Transparent bitmaps ----------------------------------------------------------------

namespace {
// A 6 x 5 bitmap whose four corners have four colours, each of which is
// also found inside it.
constexpr int kW = 6, kH = 5;
const COLORREF kTL = RGB(255, 0, 0), kTR = RGB(0, 255, 0), kBL = RGB(0, 0, 255),
               kBR = RGB(255, 255, 0), kInk = RGB(10, 20, 30);
const COLORREF kPixels[kH][kW] = {
    {kTL, kInk, kTR, kBL, kInk, kTR}, {kInk, kTL, kInk, kInk, kTR, kInk},
    {kBR, kInk, kTL, kBL, kInk, kBR}, {kInk, kTR, kInk, kInk, kBL, kInk},
    {kBL, kInk, kBR, kTL, kInk, kBR},
};

HBITMAP MakeCornerBitmap(HDC hRef) {
    HBITMAP h = ::CreateCompatibleBitmap(hRef, kW, kH);
    HDC hMem = ::CreateCompatibleDC(hRef);
    HGDIOBJ old = ::SelectObject(hMem, h);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            ::SetPixel(hMem, x, y, kPixels[y][x]);
        }
    }
    ::SelectObject(hMem, old);
    ::DeleteDC(hMem);
    return h;
}
} // namespace

// Drawn directly, or through its transparent form made once and drawn at
// two places (as the sets list draws its dimming tiles): the same pixels.
TEST(BitmapTransparent, TheCornersColourKeepsTheBackgroundWhereverItIs) {
    HDC hScreen = ::GetDC(nullptr);
    HBITMAP hBitmap = MakeCornerBitmap(hScreen);
    const struct {
        int corner;
        COLORREF transparent;
    } cases[] = {{0, kTL}, {1, kTR}, {2, kBL}, {3, kBR}, {7, kTL}};
    const COLORREF background = RGB(90, 60, 200);
    for (const auto& c : cases) {
        for (const bool bForm : {false, true}) {
            SCOPED_TRACE("corner " + std::to_string(c.corner) + (bForm ? ", form" : ""));
            CDC target;
            target.CreateCompatibleDC(hScreen);
            CBitmap surface;
            surface.CreateCompatibleBitmap(hScreen, 20, 20);
            HGDIOBJ old = target.SelectObject(&surface);
            CRect all(0, 0, 20, 20);
            target.FillSolidRect(&all, background);
            target.SetTextColor(RGB(200, 0, 200)); // whatever the context held before
            target.SetBkColor(RGB(0, 200, 200));
            std::vector<int> lefts{3};
            if (bForm) {
                BITMAP_TRANSPARENT form;
                ASSERT_TRUE(BITMAP_MakeTransparent(hBitmap, target.m_hDC, c.corner, form));
                EXPECT_EQ(form.cx, kW);
                EXPECT_EQ(form.cy, kH);
                lefts.push_back(11);
                for (const int left : lefts) {
                    ASSERT_TRUE(BITMAP_DrawTransparentForm(form, target.m_hDC, left, 4));
                }
                BITMAP_DeleteTransparent(form);
                EXPECT_EQ(form.hMask, nullptr);
                EXPECT_FALSE(BITMAP_DrawTransparentForm(form, target.m_hDC, 3, 4));
            } else {
                ASSERT_TRUE(BITMAP_DrawTransparent(hBitmap, target.m_hDC, 3, 4, c.corner));
            }
            for (const int left : lefts) {
                for (int y = 0; y < kH; ++y) {
                    for (int x = 0; x < kW; ++x) {
                        const COLORREF want =
                            kPixels[y][x] == c.transparent ? background : kPixels[y][x];
                        EXPECT_EQ(target.GetPixel(left + x, 4 + y), want)
                            << left + x << "," << y << " "
                            << WinTestColorText(target.GetPixel(left + x, 4 + y));
                    }
                }
                EXPECT_EQ(target.GetPixel(left - 1, 4), background);
                EXPECT_EQ(target.GetPixel(left + kW, 4), background);
            }
            EXPECT_EQ(::GetTextColor(target.m_hDC), RGB(200, 0, 200)) << "left as it was";
            target.SelectObject(old);
        }
    }
    ::DeleteObject(hBitmap);
    ::ReleaseDC(nullptr, hScreen);
}

TEST(BitmapTransparent, MaskAndImage) {
    HDC hScreen = ::GetDC(nullptr);
    HBITMAP hBitmap = MakeCornerBitmap(hScreen);
    HDC hMem = ::CreateCompatibleDC(hScreen);
    HBITMAP hMask = BITMAP_MakeMask(hBitmap, hMem, 3, TRUE, 0, nullptr);
    ASSERT_NE(hMask, nullptr);
    BITMAP bm = {};
    ::GetObjectW(hMask, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    EXPECT_EQ(bm.bmWidth, kW);
    HBITMAP hImage = BITMAP_MakeImage(hBitmap, hMem, hMask, nullptr);
    ASSERT_NE(hImage, nullptr);
    HDC hCheck = ::CreateCompatibleDC(hScreen);
    HGDIOBJ old = ::SelectObject(hCheck, hMask);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            EXPECT_EQ(::GetPixel(hCheck, x, y),
                      kPixels[y][x] == kBR ? RGB(255, 255, 255) : RGB(0, 0, 0));
        }
    }
    ::SelectObject(hCheck, hImage);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            EXPECT_EQ(::GetPixel(hCheck, x, y),
                      kPixels[y][x] == kBR ? RGB(0, 0, 0) : kPixels[y][x]);
        }
    }
    ::SelectObject(hCheck, old);
    ::DeleteDC(hCheck);
    ::DeleteObject(hImage);
    ::DeleteObject(hMask);
    EXPECT_EQ(BITMAP_MakeMask(nullptr, hMem, 0, TRUE, 0, nullptr), nullptr);
    EXPECT_FALSE(BITMAP_DrawTransparent(nullptr, hMem, 0, 0, 0));
    BITMAP_TRANSPARENT none;
    EXPECT_FALSE(BITMAP_MakeTransparent(nullptr, hMem, 0, none));
    EXPECT_EQ(none.hMask, nullptr);
    ::DeleteDC(hMem);
    ::DeleteObject(hBitmap);
    ::ReleaseDC(nullptr, hScreen);
}

// ---- Memory drawing context ----------------------------------------------------------------

namespace {
// A black memory surface.
class CCanvas2 {
public:
    CCanvas2(int cx, int cy) {
        HDC hScreen = ::GetDC(nullptr);
        m_dc.CreateCompatibleDC(hScreen);
        m_bitmap.CreateCompatibleBitmap(hScreen, cx, cy);
        ::ReleaseDC(nullptr, hScreen);
        m_hOld = m_dc.SelectObject(&m_bitmap);
        m_dc.PatBlt(0, 0, cx, cy, BLACKNESS);
    }
    ~CCanvas2() { m_dc.SelectObject(m_hOld); }
    CDC m_dc;
    CBitmap m_bitmap;
    HGDIOBJ m_hOld;
};
} // namespace

TEST(MemoryDC, FillsItsRectangleAtItsOwnPlaceAndReleasesWhatItTook) {
    CPlainWnd w(0, 0, 120, 90, nullptr, WS_POPUP | WS_VISIBLE);
    {
        const CRect area(10, 5, 40, 25); // not at (0, 0): a 30 x 20 bitmap
        CMemoryDC mdc(&w, nullptr, &area);
        ASSERT_TRUE(mdc.m_bOk);
        EXPECT_TRUE(mdc.m_bReleaseDC) << "the window's own context was taken";
        EXPECT_TRUE(mdc.m_bDeleteBitmap);
        EXPECT_EQ(mdc.m_pBitmap->GetSize().cx, 30);
        EXPECT_EQ(mdc.m_pBitmap->GetSize().cy, 20);
        mdc.GetDC()->PatBlt(0, 0, 30, 20, BLACKNESS);
        ASSERT_TRUE(mdc.Fill(RGB(0, 128, 255)));
        EXPECT_EQ(mdc.GetDC()->GetPixel(9, 5), RGB(0, 0, 0)) << "outside the rectangle";
        EXPECT_EQ(mdc.GetDC()->GetPixel(10, 5), RGB(0, 128, 255));
        EXPECT_EQ(mdc.GetDC()->GetPixel(29, 19), RGB(0, 128, 255));
        EXPECT_EQ(mdc.GetDC()->GetPixel(5, 10), RGB(0, 0, 0));
    }
    // With the caller's context and bitmap: the bitmap outlives the object.
    CClientDC dc(&w);
    CBitmap mine;
    mine.CreateCompatibleBitmap(dc.m_hDC, 16, 16);
    {
        const CRect area(0, 0, 16, 16);
        CMemoryDC mdc(&w, &dc, &area, &mine);
        ASSERT_TRUE(mdc.m_bOk);
        EXPECT_FALSE(mdc.m_bReleaseDC);
        EXPECT_FALSE(mdc.m_bDeleteBitmap);
        mdc.Fill(RGB(255, 0, 0));
    }
    BITMAP bm = {};
    EXPECT_NE(::GetObjectW(mine.m_hObject, sizeof bm, &bm), 0) << "still alive";
    CDC check;
    check.CreateCompatibleDC(&dc);
    HGDIOBJ old = check.SelectObject(&mine);
    EXPECT_EQ(check.GetPixel(8, 8), RGB(255, 0, 0));
    check.SelectObject(old);
    // Drawn at a small size, then enlarged onto the window's context.
    {
        const CRect area(0, 0, 8, 8);
        CMemoryDC mdc(&w, &dc, &area);
        mdc.Fill(RGB(192, 192, 192));
        mdc.GetDC()->SetPixel(0, 0, RGB(0, 0, 255));
        CCanvas2 target(32, 32);
        ASSERT_TRUE(target.m_dc.StretchBlt(0, 0, 16, 16, mdc.GetDC(), 0, 0, 8, 8, SRCCOPY));
        EXPECT_EQ(target.m_dc.GetPixel(1, 1), RGB(0, 0, 255)) << "one pixel became two by two";
        EXPECT_EQ(target.m_dc.GetPixel(2, 2), RGB(192, 192, 192));
        EXPECT_EQ(target.m_dc.GetPixel(15, 15), RGB(192, 192, 192));
        EXPECT_EQ(target.m_dc.GetPixel(16, 16), RGB(0, 0, 0));
    }
    // Without a window and a context, it fails safely.
    CMemoryDC broken(nullptr);
    EXPECT_FALSE(broken.m_bOk);
    EXPECT_FALSE(broken.Fill(RGB(1, 2, 3)));
}
