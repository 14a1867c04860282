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

BOOL CBubbleWnd::Create(CWnd* pParent) {
    m_pParentDlg = pParent;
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
    const BUBBLE_REGION rgn = BUBBLE_Region(UI_SIZE{m_size.cx, m_size.cy});
    HRGN hOval = ::CreateEllipticRgn(rgn.oval.left, rgn.oval.top, rgn.oval.right, rgn.oval.bottom);
    HRGN hCircle =
        ::CreateEllipticRgn(rgn.circle.left, rgn.circle.top, rgn.circle.right, rgn.circle.bottom);
    HRGN hDot = ::CreateEllipticRgn(rgn.dot.left, rgn.dot.top, rgn.dot.right, rgn.dot.bottom);
    ::CombineRgn(hOval, hOval, hCircle, RGN_OR);
    ::CombineRgn(hOval, hOval, hDot, RGN_OR);
    ::DeleteObject(hCircle);
    ::DeleteObject(hDot);
    SetWindowRgn(hOval, TRUE); // the window owns the region now
    SetTimer(BUBBLE_TIMER_ID, BUBBLE_TIMER_MS);
    return 0;
}

void CBubbleWnd::OnPaint() {
    PAINTSTRUCT ps;
    HDC hDC = ::BeginPaint(m_hWnd, &ps);
    HDC hMem = ::CreateCompatibleDC(hDC);
    HGDIOBJ hOld = ::SelectObject(hMem, m_hBitmap);
    ::BitBlt(hDC, 0, 0, m_size.cx, m_size.cy, hMem, 0, 0, SRCCOPY);
    ::SelectObject(hMem, hOld);
    ::DeleteDC(hMem);
    if (!m_sText.empty()) {
        // Inside the oval, centred on its middle.
        const BUBBLE_REGION rgn = BUBBLE_Region(UI_SIZE{m_size.cx, m_size.cy});
        // The text stands instead of the picture's own words: the oval's
        // inside is cleared first, within its outline.
        HGDIOBJ hOldPen = ::SelectObject(hDC, ::GetStockObject(NULL_PEN));
        HGDIOBJ hOldBrush = ::SelectObject(hDC, ::GetStockObject(WHITE_BRUSH));
        ::Ellipse(hDC, rgn.oval.left + 6, rgn.oval.top + 6, rgn.oval.right - 6,
                  rgn.oval.bottom - 6);
        ::SelectObject(hDC, hOldBrush);
        ::SelectObject(hDC, hOldPen);
        RECT r{rgn.oval.left + 20, rgn.oval.top + 10, rgn.oval.right - 20, rgn.oval.bottom - 10};
        ::SetBkMode(hDC, TRANSPARENT);
        ::SetTextColor(hDC, RGB(0, 0, 0));
        HGDIOBJ hOldFont = ::SelectObject(hDC, ::GetStockObject(DEFAULT_GUI_FONT));
        const std::wstring text = AfxWide(m_sText);
        ::DrawTextW(hDC, text.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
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
    // Above the main window too, which the logo sits behind: a bubble half
    // covered by the window it speaks of says nothing.
    SetWindowPos(HWND_TOP, 0, 0, 0, 0,
                 SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE |
                     (MayRaise() ? 0 : SWP_NOZORDER));
}

void CBubbleWnd::SetText(const std::string& text) {
    m_sText = text;
    if (m_hWnd != nullptr) {
        Invalidate(FALSE);
    }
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
        // Kept above the main window, which comes to the top when activated.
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

void CBubbleDlg::OnMove(int x, int y) {
    Default();
    if (m_pBubble != nullptr && m_pBubble->m_hWnd != nullptr) {
        const CPoint pt = m_pBubble->Position(CPoint(x, y));
        m_pBubble->SetWindowPos(nullptr, pt.x, pt.y, 0, 0, kMoveOnly);
    }
}

// ---- CLogoDlg -----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CLogoDlg, CBubbleDlg)
ON_WM_NCHITTEST()
ON_WM_ACTIVATE()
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

void CLogoDlg::OnActivate(UINT, CWnd*, BOOL) {
    Default();
    Invalidate(FALSE);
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
        if (!pBubble->Create(this)) {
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
