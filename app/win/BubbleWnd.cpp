#include "app/win/BubbleWnd.h"

#include "app/resource.h"
#include "app/win/FriendBase.h"
#include "lib/base/win/WINDOW.h"
#include "lib/fw/win/GDI.h"
#include "lib/os/SystemLibrary.h"
#include "lib/zkl/ZKLDBG.h"

namespace {

UI_RECT WindowRectOf(HWND hWnd) {
    RECT r{};
    ::GetWindowRect(hWnd, &r);
    return UI_FromRect(r);
}

UI_SIZE SizeOf(HWND hWnd) {
    const UI_RECT r = WindowRectOf(hWnd);
    return UI_SIZE{r.Width(), r.Height()};
}

constexpr UINT kMoveOnly = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;

} // namespace

// ---- CBubbleWnd ---------------------------------------------------------------------

const wchar_t* CBubbleWnd::m_Class = nullptr;

namespace {

// The colours of the picture's outline and words, for the line's bubble.
const COLORREF kOutline = RGB(70, 84, 110);
const COLORREF kWords = RGB(27, 38, 64);

UI_RECT ClientRectOnScreen(HWND hWnd) {
    RECT r{};
    ::GetClientRect(hWnd, &r);
    POINT tl{r.left, r.top};
    POINT br{r.right, r.bottom};
    ::ClientToScreen(hWnd, &tl);
    ::ClientToScreen(hWnd, &br);
    return UI_RECT{tl.x, tl.y, br.x, br.y};
}

struct KEEP_CLEAR_SEARCH {
    HWND hBubble;
    HWND hSkip; // the parent when the bubble may cover it
    std::vector<BUBBLE_KEEP_CLEAR>* pKeep;
};

// Every shown window of the program's thread but the bubble (and the
// parent it may cover): beside its client area, clear of its controls.
BOOL CALLBACK AddShownWindow(HWND hWnd, LPARAM lParam) {
    auto* pSearch = reinterpret_cast<KEEP_CLEAR_SEARCH*>(lParam);
    if (hWnd == pSearch->hBubble || hWnd == pSearch->hSkip || !::IsWindowVisible(hWnd) ||
        ::IsIconic(hWnd)) {
        return TRUE;
    }
    BUBBLE_KEEP_CLEAR keep{ClientRectOnScreen(hWnd), {}};
    if (keep.outline.Width() <= 0 || keep.outline.Height() <= 0) {
        return TRUE;
    }
    for (HWND h = ::GetWindow(hWnd, GW_CHILD); h != nullptr; h = ::GetWindow(h, GW_HWNDNEXT)) {
        RECT r{};
        if (::IsWindowVisible(h) && ::GetWindowRect(h, &r) && r.right > r.left &&
            r.bottom > r.top) {
            keep.parts.push_back(UI_FromRect(r));
        }
    }
    pSearch->pKeep->push_back(std::move(keep));
    return TRUE;
}

// The font of the bubble's line.
HFONT LineFont() {
    return (HFONT)::GetStockObject(DEFAULT_GUI_FONT);
}

} // namespace

BEGIN_MESSAGE_MAP(CBubbleWnd, CWnd)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_TIMER()
END_MESSAGE_MAP()

CBubbleWnd::CBubbleWnd() : m_Timer([] { return OS_TimeGetTime(); }) {
    if (m_Class == nullptr) {
        m_Class = AfxRegisterWndClass(0);
    }
    m_hBitmap = ::LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDBMP_BUBBLE));
    BITMAP bm{};
    if (m_hBitmap != nullptr && ::GetObjectW(m_hBitmap, sizeof bm, &bm) != 0) {
        m_size = CSize(bm.bmWidth, bm.bmHeight);
    }
}

CBubbleWnd::~CBubbleWnd() {
    if (m_hBitmap != nullptr) {
        ::DeleteObject(m_hBitmap);
    }
}

CPoint CBubbleWnd::Position(CPoint origin) const {
    const UI_POINT p = BUBBLE_Position(UI_POINT{origin.x, origin.y}, UI_SIZE{m_size.cx, m_size.cy});
    return CPoint(p.x, p.y);
}

UI_SIZE CBubbleWnd::WindowSize() const {
    return m_bTextShape ? m_Layout.window : UI_SIZE{m_size.cx, BUBBLE_HEIGHT};
}

BUBBLE_REGION CBubbleWnd::Region() const {
    return m_bTextShape ? m_Layout.region : BUBBLE_Region(UI_SIZE{m_size.cx, m_size.cy});
}

BOOL CBubbleWnd::Create(CWnd* pParent, BOOL bKeepParentClear) {
    m_pParentDlg = pParent;
    m_bKeepParentClear = bKeepParentClear;
    CRect r;
    pParent->GetWindowRect(&r);
    const CPoint pt = Position(r.TopLeft());
    if (!CreateEx(0, m_Class, "", WS_POPUP | WS_DISABLED, pt.x, pt.y, m_size.cx, BUBBLE_HEIGHT,
                  pParent->GetSafeHwnd(), nullptr)) {
        ZKL_VERIFY(!"CreateEx( 0, m_Class, NULL, WS_POPUP|WS_DISABLED, pt.x,pt.y,m_size.cx,"
                    "BUBBLE_HEIGHT,pParent->GetSafeHwnd(),NULL)");
        return FALSE;
    }
    return TRUE;
}

int CBubbleWnd::OnCreate(LPCREATESTRUCTW) {
    if (Default() == -1) {
        return -1;
    }
    ApplyShape();
    SetTimer(BUBBLE_TIMER_ID, BUBBLE_TIMER_MS);
    return 0;
}

void CBubbleWnd::ApplyShape() {
    const BUBBLE_REGION rgn = Region();
    HRGN hOval = ::CreateEllipticRgn(rgn.oval.left, rgn.oval.top, rgn.oval.right, rgn.oval.bottom);
    HRGN hCircle =
        ::CreateEllipticRgn(rgn.circle.left, rgn.circle.top, rgn.circle.right, rgn.circle.bottom);
    HRGN hDot = ::CreateEllipticRgn(rgn.dot.left, rgn.dot.top, rgn.dot.right, rgn.dot.bottom);
    ::CombineRgn(hOval, hOval, hCircle, RGN_OR);
    ::CombineRgn(hOval, hOval, hDot, RGN_OR);
    ::DeleteObject(hCircle);
    ::DeleteObject(hDot);
    const UI_SIZE size = WindowSize();
    SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowRgn(hOval, IsWindowVisible()); // the window owns the region now
}

std::vector<BUBBLE_KEEP_CLEAR> CBubbleWnd::KeepClear() const {
    std::vector<BUBBLE_KEEP_CLEAR> keep;
    HWND hParent = m_pParentDlg != nullptr ? m_pParentDlg->m_hWnd : nullptr;
    if (m_bKeepParentClear && hParent != nullptr && ::IsWindowVisible(hParent)) {
        RECT r{};
        ::GetWindowRect(hParent, &r); // the splash's picture fills its window
        keep.push_back(BUBBLE_KEEP_CLEAR{UI_FromRect(r), {}});
    }
    if (m_bAvoidCursor) {
        // Not under the cursor that brought it up, which would then rest on
        // the bubble instead of the dialog.
        POINT pt;
        if (::GetCursorPos(&pt)) {
            keep.push_back(
                BUBBLE_KEEP_CLEAR{UI_RECT{pt.x - 16, pt.y - 16, pt.x + 16, pt.y + 16}, {}});
        }
    }
    KEEP_CLEAR_SEARCH search{m_hWnd, hParent, &keep};
    ::EnumThreadWindows(::GetCurrentThreadId(), AddShownWindow, (LPARAM)&search);
    return keep;
}

void CBubbleWnd::Place() {
    if (m_hWnd == nullptr || m_pParentDlg == nullptr || m_pParentDlg->m_hWnd == nullptr) {
        return;
    }
    HWND hParent = m_pParentDlg->m_hWnd;
    UI_POINT preferred;
    if (m_bTextShape) {
        // The small bubbles at the parent's top right corner.
        RECT r{};
        ::GetWindowRect(hParent, &r);
        preferred = BUBBLE_TextPosition(m_Layout, UI_POINT{r.right, r.top});
    } else {
        POINT origin{0, 0};
        ::ClientToScreen(hParent, &origin);
        const CPoint p = Position(CPoint(origin.x, origin.y));
        preferred = UI_POINT{p.x, p.y};
    }
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    UI_RECT work{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    if (::GetMonitorInfoW(::MonitorFromWindow(hParent, MONITOR_DEFAULTTONEAREST), &mi)) {
        work = UI_FromRect(mi.rcWork);
    }
    const UI_POINT at = BUBBLE_Place(Region(), WindowSize(), preferred, KeepClear(), work);
    SetWindowPos(nullptr, at.x, at.y, 0, 0, kMoveOnly);
}

void CBubbleWnd::OnPaint() {
    PAINTSTRUCT ps;
    HDC hDC = ::BeginPaint(m_hWnd, &ps);
    if (!m_bTextShape) {
        HDC hMem = ::CreateCompatibleDC(hDC);
        HGDIOBJ hOld = ::SelectObject(hMem, m_hBitmap);
        ::BitBlt(hDC, 0, 0, m_size.cx, m_size.cy, hMem, 0, 0, SRCCOPY);
        ::SelectObject(hMem, hOld);
        ::DeleteDC(hMem);
    } else {
        // The picture's look: white bubbles in its outline, its words'
        // colour, the line in the middle of the oval.
        RECT all{0, 0, m_Layout.window.cx, m_Layout.window.cy};
        ::FillRect(hDC, &all, (HBRUSH)::GetStockObject(WHITE_BRUSH));
        HPEN hPen = ::CreatePen(PS_INSIDEFRAME, 2, kOutline);
        HGDIOBJ hOldPen = ::SelectObject(hDC, hPen);
        HGDIOBJ hOldBrush = ::SelectObject(hDC, ::GetStockObject(WHITE_BRUSH));
        for (const UI_RECT& e :
             {m_Layout.region.oval, m_Layout.region.circle, m_Layout.region.dot}) {
            ::Ellipse(hDC, e.left, e.top, e.right, e.bottom);
        }
        ::SelectObject(hDC, hOldBrush);
        ::SelectObject(hDC, hOldPen);
        ::DeleteObject(hPen);
        RECT r = UI_ToRect(m_Layout.text);
        ::SetBkMode(hDC, TRANSPARENT);
        ::SetTextColor(hDC, kWords);
        HGDIOBJ hOldFont = ::SelectObject(hDC, LineFont());
        const std::wstring text = AfxWide(m_sText);
        ::DrawTextW(hDC, text.c_str(), -1, &r,
                    DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
        ::SelectObject(hDC, hOldFont);
    }
    ::EndPaint(m_hWnd, &ps);
}

BOOL CBubbleWnd::OnEraseBkgnd(HDC) {
    return TRUE;
}

bool CBubbleWnd::MayRaise() const {
    // The logo's bubble comes up over the main window, never over a message
    // box or dialog the program shows meanwhile (that is then the active
    // window).
    const auto* pLogo = dynamic_cast<const CLogoDlg*>(m_pParentDlg);
    if (pLogo == nullptr) {
        return true;
    }
    HWND hActive = ::GetActiveWindow();
    return hActive == nullptr || hActive == m_hWnd || hActive == pLogo->m_hWnd ||
           (pLogo->m_pFriend != nullptr && hActive == pLogo->m_pFriend->m_hWnd);
}

void CBubbleWnd::MouseMoved() {
    m_Timer.MouseMoved();
    if (!IsWindowVisible()) {
        // Where it can be read, beside the windows it would cover.
        m_bAvoidCursor = dynamic_cast<CBubbleDlg*>(m_pParentDlg) != nullptr && m_sText.empty();
        Place();
        m_bAvoidCursor = false;
    }
    // Above the windows it lies beside (the logo it speaks for lies behind
    // the main window).
    SetWindowPos(HWND_TOP, 0, 0, 0, 0,
                 SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE |
                     (MayRaise() ? 0 : SWP_NOZORDER));
}

void CBubbleWnd::SetText(const std::string& text) {
    m_sText = text;
    if (m_hWnd == nullptr) {
        return;
    }
    const bool bVisible = IsWindowVisible() != FALSE;
    if (text.empty()) {
        if (m_bTextShape) {
            m_bTextShape = false;
            m_TextExtent = UI_SIZE{};
            ApplyShape();
        }
        Invalidate(FALSE);
        return;
    }
    // The line's size in the bubble's font; while shown, the bubble only
    // grows (a count that gets shorter does not make it jump).
    SIZE extent{};
    HDC hDC = ::GetDC(m_hWnd);
    HGDIOBJ hOld = ::SelectObject(hDC, LineFont());
    const std::wstring wide = AfxWide(text);
    ::GetTextExtentPoint32W(hDC, wide.c_str(), (int)wide.size(), &extent);
    ::SelectObject(hDC, hOld);
    ::ReleaseDC(m_hWnd, hDC);
    UI_SIZE wanted{extent.cx, extent.cy};
    if (m_bTextShape && bVisible) {
        wanted.cx = std::max(wanted.cx, m_TextExtent.cx);
        wanted.cy = std::max(wanted.cy, m_TextExtent.cy);
    }
    if (!m_bTextShape || !(wanted == m_TextExtent)) {
        m_TextExtent = wanted;
        m_Layout = BUBBLE_TextLayout(wanted);
        m_bTextShape = true;
        ApplyShape();
        Place();
    } else if (!bVisible) {
        Place();
    }
    Invalidate(FALSE);
}

void CBubbleWnd::OnTimer(UINT_PTR nIDEvent) {
    Default();
    auto* pDlg = dynamic_cast<CBubbleDlg*>(m_pParentDlg);
    const BOOL bOver = pDlg != nullptr && pDlg->IsCursorOver();
    switch (m_Timer.OnTimer(static_cast<UINT>(nIDEvent), IsWindowVisible(), bOver)) {
    case CBubbleTimer::TICK::Hide:
        ShowWindow(SW_HIDE);
        break;
    case CBubbleTimer::TICK::Keep:
    case CBubbleTimer::TICK::Rest:
        // Kept above the windows it lies beside, which come to the top when
        // activated.
        if (MayRaise()) {
            SetWindowPos(HWND_TOP, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
        }
        break;
    case CBubbleTimer::TICK::Ignore:
        break;
    }
}

// ---- CBubbleDlg ---------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CBubbleDlg, CDialog)

BEGIN_MESSAGE_MAP(CBubbleDlg, CDialog)
ON_WM_MOUSEMOVE()
ON_WM_NCMOUSEMOVE()
ON_WM_MOVE()
END_MESSAGE_MAP()

CBubbleDlg::CBubbleDlg(UINT nIDTemplate, CWnd* pParent) : CDialog(nIDTemplate, pParent) {}

BOOL CBubbleDlg::IsCursorOver() const {
    POINT pt;
    return ::GetCursorPos(&pt) && ::WindowFromPoint(pt) == m_hWnd;
}

void CBubbleDlg::ShowText(const std::string& text) {
    if (text.empty() && m_pBubble == nullptr) {
        return; // nothing shown
    }
    CBubbleWnd* pBubble = Bubble();
    if (pBubble == nullptr) {
        return;
    }
    pBubble->SetText(text);
    if (text.empty()) {
        pBubble->ShowWindow(SW_HIDE);
        return;
    }
    pBubble->SetWindowPos(HWND_TOP, 0, 0, 0, 0,
                          SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
    pBubble->UpdateWindow();
}

CBubbleWnd* CBubbleDlg::Bubble() {
    // Made when it is first shown: until then a hidden window, its region and
    // its timer would cost every start and show nothing.
    if (m_pBubble == nullptr && m_hWnd != nullptr) {
        auto* pBubble = new CBubbleWnd();
        if (pBubble->Create(this)) {
            m_pBubble = pBubble;
        } else {
            delete pBubble;
        }
    }
    return m_pBubble != nullptr && m_pBubble->m_hWnd != nullptr ? m_pBubble : nullptr;
}

void CBubbleDlg::OnMouseMove(UINT, CPoint) {
    if (CBubbleWnd* pBubble = Bubble()) {
        pBubble->MouseMoved();
    }
    Default();
}

void CBubbleDlg::OnNcMouseMove(UINT, CPoint) {
    if (CBubbleWnd* pBubble = Bubble()) {
        pBubble->MouseMoved();
    }
    Default();
}

void CBubbleDlg::OnMove(int, int) {
    Default();
    if (m_pBubble != nullptr && m_pBubble->m_hWnd != nullptr) {
        m_pBubble->Place(); // at the new origin, or beside what it would cover there
    }
}

// ---- CLogoDlg -----------------------------------------------------------------------

namespace {

// Posted to the logo: the friend (or the dialog it runs) takes the
// activation the logo was given.
constexpr UINT WM_VHX_ACTIVATEFRIEND = WM_APP + 0x61;

// Whether the window lies above the other one among the top-level windows.
bool IsAbove(HWND hWnd, HWND hOther) {
    for (HWND h = ::GetWindow(hOther, GW_HWNDPREV); h != nullptr; h = ::GetWindow(h, GW_HWNDPREV)) {
        if (h == hWnd) {
            return true;
        }
    }
    return false;
}

} // namespace

BEGIN_MESSAGE_MAP(CLogoDlg, CBubbleDlg)
ON_WM_NCHITTEST()
ON_WM_ACTIVATE()
ON_MESSAGE(WM_MOUSEACTIVATE, OnMouseActivate)
ON_MESSAGE(WM_WINDOWPOSCHANGING, OnWindowPosChanging)
ON_MESSAGE(WM_VHX_ACTIVATEFRIEND, OnActivateFriend)
END_MESSAGE_MAP()

CLogoDlg::CLogoDlg(CFriendBase* pFriend) : CBubbleDlg(IDD_LOGO, nullptr), m_pFriend(pFriend) {
    ZKL_VERIFY(m_pFriend != nullptr);
}

BOOL CLogoDlg::Create(CWnd* pParent) {
    return CDialog::Create(IDD_LOGO, pParent);
}

BOOL CLogoDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    HWND hParent = ::GetParent(m_hWnd);
    HWND hFriendParent = m_pFriend != nullptr ? ::GetParent(m_pFriend->m_hWnd) : nullptr;
    if (hParent != nullptr && hFriendParent != nullptr) {
        POINT centre{};
        WINDOW_GetPoint(hFriendParent, 50, 50, &centre);
        const LOGO_PLACEMENT place =
            LOGO_PlacePair(UI_POINT{centre.x, centre.y}, ::GetSystemMetrics(SM_CYCAPTION),
                           SizeOf(m_pFriend->m_hWnd), SizeOf(m_hWnd));
        m_pFriend->SetWindowPos(nullptr, place.friendTopLeft.x, place.friendTopLeft.y, 0, 0,
                                kMoveOnly);
        SetWindowPos(nullptr, place.logoTopLeft.x, place.logoTopLeft.y, 0, 0, kMoveOnly);
    }
    SetWindowText("Vantro Logo");
    return TRUE;
}

void CLogoDlg::Follow() {
    if (m_pFriend == nullptr || m_pFriend->m_hWnd == nullptr) {
        return;
    }
    const UI_POINT p = LOGO_FollowPosition(WindowRectOf(m_pFriend->m_hWnd),
                                           ::GetSystemMetrics(SM_CYCAPTION), SizeOf(m_hWnd));
    SetWindowPos(nullptr, p.x, p.y, 0, 0, kMoveOnly);
}

LRESULT CLogoDlg::OnNcHitTest(CPoint) {
    return HTCAPTION;
}

void CLogoDlg::ShowWithFriend() {
    m_bShownWithFriend = true;
    ShowWindow(SW_SHOWNOACTIVATE);
}

HWND CLogoDlg::FriendInFront() const {
    if (m_pFriend == nullptr || m_pFriend->m_hWnd == nullptr ||
        !::IsWindowVisible(m_pFriend->m_hWnd)) {
        return nullptr;
    }
    return m_pFriend->m_hWnd;
}

void CLogoDlg::OnActivate(UINT nState, CWnd*, BOOL) {
    Default();
    Invalidate(FALSE);
    // Activated all the same (the platform activates a window whose
    // caption is pressed): the main window takes it back once the press is
    // handled, so that the keys go to it.
    if (nState != WA_INACTIVE && FriendInFront() != nullptr) {
        PostMessage(WM_VHX_ACTIVATEFRIEND);
    }
}

LRESULT CLogoDlg::OnMouseActivate(WPARAM, LPARAM) {
    // A click on the logo does not make it the active window, which would
    // bring it in front of the main window it lies behind.
    if (FriendInFront() == nullptr) {
        return Default();
    }
    PostMessage(WM_VHX_ACTIVATEFRIEND);
    return MA_NOACTIVATE;
}

LRESULT CLogoDlg::OnActivateFriend(WPARAM, LPARAM) {
    if (HWND hFriend = FriendInFront()) {
        // The dialog or message box the main window runs, when there is one.
        HWND hTo = ::GetLastActivePopup(hFriend);
        if (hTo == nullptr || !::IsWindowVisible(hTo) || !::IsWindowEnabled(hTo)) {
            hTo = hFriend;
        }
        if (::GetActiveWindow() != hTo) {
            ::SetActiveWindow(hTo);
        }
    }
    return 0;
}

LRESULT CLogoDlg::OnWindowPosChanging(WPARAM, LPARAM lParam) {
    auto* pPos = reinterpret_cast<WINDOWPOS*>(lParam);
    if (pPos != nullptr) {
        if ((pPos->flags & SWP_SHOWWINDOW) != 0 && !m_bShownWithFriend) {
            // Not shown before the main window: while the main window is
            // made (a first start reads every plug-in meanwhile), the
            // splash and its bubble stay in sight.
            pPos->flags &= ~SWP_SHOWWINDOW;
            pPos->flags |= SWP_NOACTIVATE | SWP_NOZORDER;
        }
        // Never in front of the main window: whatever brings the logo up
        // (an activation, a drag) puts it directly behind it.
        HWND hFriend = FriendInFront();
        if (hFriend != nullptr && (pPos->flags & SWP_NOZORDER) == 0 &&
            pPos->hwndInsertAfter != hFriend && pPos->hwndInsertAfter != HWND_BOTTOM &&
            (pPos->hwndInsertAfter == HWND_TOP || pPos->hwndInsertAfter == HWND_TOPMOST ||
             pPos->hwndInsertAfter == HWND_NOTOPMOST || IsAbove(pPos->hwndInsertAfter, hFriend))) {
            pPos->hwndInsertAfter = hFriend;
        }
    }
    return Default();
}

void CLogoDlg::PostNcDestroy() {
    delete this;
}

// ---- CSplashDlg ---------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSplashDlg, CDialog)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_TIMER()
END_MESSAGE_MAP()

CSplashDlg::CSplashDlg(CWnd* pParent, RUN_MAIN runMain)
    : CDialog(IDD_SPLASH, pParent), m_RunMain(std::move(runMain)) {}

int CSplashDlg::OnCreate(LPCREATESTRUCTW) {
    if (Default() == -1) {
        return -1;
    }
    CRect r;
    GetWindowRect(&r);
    const UI_RECT oval = SPLASH_OvalRect(r.Width(), r.Height());
    SetWindowRgn(::CreateEllipticRgn(oval.left, oval.top, oval.right, oval.bottom), TRUE);
    return 0;
}

BOOL CSplashDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText("Brenlock, Inc.");
    PostMessage(WM_TIMER, 0, 0);
    return TRUE;
}

void CSplashDlg::SetProgressText(const std::string& text) {
    if (m_hWnd == nullptr) {
        return;
    }
    if (m_pBubble == nullptr) {
        auto* pBubble = new CBubbleWnd();
        if (!pBubble->Create(this, TRUE)) {
            delete pBubble;
            return;
        }
        m_pBubble = pBubble; // destroyed with the splash, which owns it
    }
    if (text.empty()) {
        m_pBubble->ShowWindow(SW_HIDE);
        return;
    }
    m_pBubble->SetText(text);
    // Shown as after a mouse movement: its timer keeps it up while the
    // texts come, and hides it once they stop.
    m_pBubble->MouseMoved();
    m_pBubble->UpdateWindow();
}

void CSplashDlg::OnPaint() {
    // Nothing of its own to draw: the picture is the static control's.
    PAINTSTRUCT ps;
    ::BeginPaint(m_hWnd, &ps);
    ::EndPaint(m_hWnd, &ps);
}

void CSplashDlg::OnTimer(UINT_PTR) {
    if (m_bRan) {
        return; // the main window runs once
    }
    m_bRan = true;
    const INT_PTR result = m_RunMain ? m_RunMain(*this) : IDCANCEL;
    EndDialog(static_cast<int>(result));
}
