// Window objects over Win32: a CWnd is attached to one HWND and receives its
// messages through the class's message map; commands (WM_COMMAND from menus,
// accelerators and buttons) go through OnCmdMsg to the command maps of
// CCmdTarget.
//
// A window class lists its message handlers in a message map and its
// commands in a command map:
//
//   class CMyDlg : public CDialog {
//       DECLARE_MESSAGE_MAP()
//       DECLARE_COMMAND_MAP()
//       void OnTimer(UINT_PTR nID);
//       void OnSave();
//   };
//   BEGIN_MESSAGE_MAP(CMyDlg, CDialog)
//       ON_WM_TIMER()
//   END_MESSAGE_MAP()
//   BEGIN_COMMAND_MAP(CMyDlg, CDialog)
//       ON_COMMAND(57603, OnSave)
//   END_COMMAND_MAP()
//
// Objects are attached when their window is created (a creation hook sees
// the window before its first message), so a dialog and the controls it
// binds with BindControl see every message of their windows, also those
// that come before WM_INITDIALOG.
//
// Classes:
//   CPoint, CSize, CRect  the platform's POINT, SIZE and RECT with helpers
//   CWnd                  a window object attached to one HWND
//   CCreateWindowHook     attaches objects to windows as they are created
#pragma once

#include "lib/fw/CmdTarget.h"

#include <windows.h>

#include <cstddef>
#include <string>

class CWnd;
class CDC;
class CMenu;

// ---- Small value types ---------------------------------------------------------

class CPoint : public POINT {
public:
    CPoint() : POINT{0, 0} {}
    CPoint(int ix, int iy) : POINT{ix, iy} {}
    explicit CPoint(LPARAM l) : POINT{(short)LOWORD(l), (short)HIWORD(l)} {}
    bool operator==(const CPoint& o) const { return x == o.x && y == o.y; }
};

class CSize : public SIZE {
public:
    CSize() : SIZE{0, 0} {}
    CSize(int icx, int icy) : SIZE{icx, icy} {}
};

class CRect : public RECT {
public:
    CRect() : RECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    CRect(const RECT& r) : RECT(r) {}
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CPoint TopLeft() const { return CPoint(left, top); }
    CPoint BottomRight() const { return CPoint(right, bottom); }
    bool operator==(const CRect& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    void OffsetRect(int dx, int dy) { ::OffsetRect(this, dx, dy); }
    void InflateRect(int dx, int dy) { ::InflateRect(this, dx, dy); }
    BOOL PtInRect(POINT pt) const { return ::PtInRect(this, pt); }
    BOOL IsRectEmpty() const { return ::IsRectEmpty(this); }
};

// ---- Texts at the platform boundary ----------------------------------------------

// UTF-8 inside the program, UTF-16 for the wide functions.
std::wstring AfxWide(const std::string& text);
std::string AfxUtf8(const wchar_t* text);
std::string AfxUtf8(const std::wstring& text);

// ---- Message maps --------------------------------------------------------------

// A handler thunk: calls the member of the window's class for one message and
// gives the message's result.
using AFX_MSG_THUNK = LRESULT (*)(CWnd* pWnd, UINT msg, WPARAM wParam, LPARAM lParam);

// One line of a message map. nMessage 0 ends the map. For WM_COMMAND lines,
// nCode is the notification code and nID..nLastID the control numbers.
struct AFX_MSGMAP_ENTRY {
    UINT nMessage;
    UINT nCode;
    UINT nID;
    UINT nLastID;
    AFX_MSG_THUNK pfn;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)(); // null for the root
    const AFX_MSGMAP_ENTRY* pEntries;
};

// The codes of OnCmdMsg.
constexpr int CN_COMMAND = 0;
constexpr int CN_UPDATE_COMMAND_UI = -1;

// ---- Message-map macros --------------------------------------------------------

#define DECLARE_MESSAGE_MAP_BASE()                                                                 \
    virtual const AFX_MSGMAP* GetMessageMap() const;                                               \
    static const AFX_MSGMAP* GetThisMessageMap();

#define DECLARE_MESSAGE_MAP()                                                                      \
protected:                                                                                         \
    const AFX_MSGMAP* GetMessageMap() const override;                                              \
    static const AFX_MSGMAP* GetThisMessageMap();                                                  \
                                                                                                   \
public:

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                     \
    const AFX_MSGMAP* theClass::GetMessageMap() const {                                            \
        return theClass::GetThisMessageMap();                                                      \
    }                                                                                              \
    const AFX_MSGMAP* theClass::GetThisMessageMap() {                                              \
        using ThisClass [[maybe_unused]] = theClass;                                               \
        using TheBaseClass [[maybe_unused]] = baseClass;                                           \
        static const AFX_MSGMAP_ENTRY entries[] = {

#define END_MESSAGE_MAP()                                                                          \
    { 0, 0, 0, 0, nullptr }                                                                        \
    }                                                                                              \
    ;                                                                                              \
    static const AFX_MSGMAP map = {&TheBaseClass::GetThisMessageMap, entries};                     \
    return &map;                                                                                   \
    }

#define VHX_THIS(p) static_cast<ThisClass*>(p)

// Any message: LRESULT OnX(WPARAM, LPARAM).
#define ON_MESSAGE(msg, fn)                                                                        \
    {msg, 0, 0, 0,                                                                                 \
     [](CWnd* p, UINT, WPARAM w, LPARAM l) -> LRESULT { return VHX_THIS(p)->fn(w, l); }},
// A control notification: void OnX().
#define ON_CONTROL(code, id, fn)                                                                   \
    {WM_COMMAND, (UINT)(code), id, id, [](CWnd* p, UINT, WPARAM, LPARAM) -> LRESULT {              \
         VHX_THIS(p)->fn();                                                                        \
         return 0;                                                                                 \
     }},
#define ON_BN_CLICKED(id, fn) ON_CONTROL(BN_CLICKED, id, fn)
#define ON_STN_CLICKED(id, fn) ON_CONTROL(STN_CLICKED, id, fn)
#define ON_LBN_DBLCLK(id, fn) ON_CONTROL(LBN_DBLCLK, id, fn)
#define ON_LBN_SELCHANGE(id, fn) ON_CONTROL(LBN_SELCHANGE, id, fn)
#define ON_EN_CHANGE(id, fn) ON_CONTROL(EN_CHANGE, id, fn)

#define ON_WM_CREATE()                                                                             \
    {WM_CREATE, 0, 0, 0, [](CWnd* p, UINT, WPARAM, LPARAM l) -> LRESULT {                          \
         return VHX_THIS(p)->OnCreate(reinterpret_cast<LPCREATESTRUCTW>(l));                       \
     }},
#define VHX_ON_VOID0(msg, fn)                                                                      \
    {msg, 0, 0, 0, [](CWnd* p, UINT, WPARAM, LPARAM) -> LRESULT {                                  \
         VHX_THIS(p)->fn();                                                                        \
         return 0;                                                                                 \
     }},
#define ON_WM_DESTROY() VHX_ON_VOID0(WM_DESTROY, OnDestroy)
#define ON_WM_PAINT() VHX_ON_VOID0(WM_PAINT, OnPaint)
#define ON_WM_ERASEBKGND()                                                                         \
    {WM_ERASEBKGND, 0, 0, 0, [](CWnd* p, UINT, WPARAM w, LPARAM) -> LRESULT {                      \
         return VHX_THIS(p)->OnEraseBkgnd(reinterpret_cast<HDC>(w));                               \
     }},
#define ON_WM_TIMER()                                                                              \
    {WM_TIMER, 0, 0, 0, [](CWnd* p, UINT, WPARAM w, LPARAM) -> LRESULT {                           \
         VHX_THIS(p)->OnTimer((UINT_PTR)w);                                                        \
         return 0;                                                                                 \
     }},
#define ON_WM_MOVE()                                                                               \
    {WM_MOVE, 0, 0, 0, [](CWnd* p, UINT, WPARAM, LPARAM l) -> LRESULT {                            \
         VHX_THIS(p)->OnMove((short)LOWORD(l), (short)HIWORD(l));                                  \
         return 0;                                                                                 \
     }},
#define ON_WM_SIZE()                                                                               \
    {WM_SIZE, 0, 0, 0, [](CWnd* p, UINT, WPARAM w, LPARAM l) -> LRESULT {                          \
         VHX_THIS(p)->OnSize((UINT)w, (short)LOWORD(l), (short)HIWORD(l));                         \
         return 0;                                                                                 \
     }},
#define ON_WM_SHOWWINDOW()                                                                         \
    {WM_SHOWWINDOW, 0, 0, 0, [](CWnd* p, UINT, WPARAM w, LPARAM l) -> LRESULT {                    \
         VHX_THIS(p)->OnShowWindow((BOOL)w, (UINT)l);                                              \
         return 0;                                                                                 \
     }},
#define VHX_ON_MOUSE(msg, fn)                                                                      \
    {msg, 0, 0, 0, [](CWnd* p, UINT, WPARAM w, LPARAM l) -> LRESULT {                              \
         VHX_THIS(p)->fn((UINT)w, CPoint(l));                                                      \
         return 0;                                                                                 \
     }},
#define ON_WM_LBUTTONDOWN() VHX_ON_MOUSE(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() VHX_ON_MOUSE(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() VHX_ON_MOUSE(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() VHX_ON_MOUSE(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_MOUSEMOVE() VHX_ON_MOUSE(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_NCMOUSEMOVE() VHX_ON_MOUSE(WM_NCMOUSEMOVE, OnNcMouseMove)
#define ON_WM_NCRBUTTONDOWN() VHX_ON_MOUSE(WM_NCRBUTTONDOWN, OnNcRButtonDown)
#define ON_WM_NCHITTEST()                                                                          \
    {WM_NCHITTEST, 0, 0, 0, [](CWnd* p, UINT, WPARAM, LPARAM l) -> LRESULT {                       \
         return VHX_THIS(p)->OnNcHitTest(CPoint(l));                                               \
     }},
#define ON_WM_ACTIVATE()                                                                           \
    {WM_ACTIVATE, 0, 0, 0, [](CWnd* p, UINT, WPARAM w, LPARAM l) -> LRESULT {                      \
         VHX_THIS(p)->OnActivate(LOWORD(w), CWnd::FromHandle((HWND)l), HIWORD(w));                 \
         return 0;                                                                                 \
     }},
#define ON_WM_KEYDOWN()                                                                            \
    {WM_KEYDOWN, 0, 0, 0, [](CWnd* p, UINT, WPARAM w, LPARAM l) -> LRESULT {                       \
         VHX_THIS(p)->OnKeyDown((UINT)w, LOWORD(l), HIWORD(l));                                    \
         return 0;                                                                                 \
     }},
// HBRUSH OnCtlColor(HDC, CWnd*, UINT nCtlColor), for every WM_CTLCOLOR* message.
#define VHX_ON_CTLCOLOR1(msg)                                                                      \
    {msg, 0, 0, 0, [](CWnd* p, UINT m, WPARAM w, LPARAM l) -> LRESULT {                            \
         return (LRESULT)VHX_THIS(p)->OnCtlColor((HDC)w, CWnd::FromHandle((HWND)l),                \
                                                 m - WM_CTLCOLORMSGBOX);                           \
     }},
// clang-format off
#define ON_WM_CTLCOLOR()                                                                           \
    VHX_ON_CTLCOLOR1(WM_CTLCOLORMSGBOX)                                                            \
    VHX_ON_CTLCOLOR1(WM_CTLCOLOREDIT)                                                              \
    VHX_ON_CTLCOLOR1(WM_CTLCOLORLISTBOX)                                                           \
    VHX_ON_CTLCOLOR1(WM_CTLCOLORBTN)                                                               \
    VHX_ON_CTLCOLOR1(WM_CTLCOLORDLG)                                                               \
    VHX_ON_CTLCOLOR1(WM_CTLCOLORSCROLLBAR)                                                         \
    VHX_ON_CTLCOLOR1(WM_CTLCOLORSTATIC)
// clang-format on
#define ON_WM_MEASUREITEM()                                                                        \
    {WM_MEASUREITEM, 0, 0, 0, [](CWnd* p, UINT, WPARAM w, LPARAM l) -> LRESULT {                   \
         VHX_THIS(p)->OnMeasureItem((int)w, reinterpret_cast<LPMEASUREITEMSTRUCT>(l));             \
         return TRUE;                                                                              \
     }},
#define ON_WM_DRAWITEM()                                                                           \
    {WM_DRAWITEM, 0, 0, 0, [](CWnd* p, UINT, WPARAM w, LPARAM l) -> LRESULT {                      \
         VHX_THIS(p)->OnDrawItem((int)w, reinterpret_cast<LPDRAWITEMSTRUCT>(l));                   \
         return TRUE;                                                                              \
     }},
#define ON_WM_QUERYDRAGICON()                                                                      \
    {WM_QUERYDRAGICON, 0, 0, 0, [](CWnd* p, UINT, WPARAM, LPARAM) -> LRESULT {                     \
         return (LRESULT)VHX_THIS(p)->OnQueryDragIcon();                                           \
     }},
#define ON_WM_DROPFILES()                                                                          \
    {WM_DROPFILES, 0, 0, 0, [](CWnd* p, UINT, WPARAM w, LPARAM) -> LRESULT {                       \
         VHX_THIS(p)->OnDropFiles((HDROP)w);                                                       \
         return 0;                                                                                 \
     }},

// ---- CWnd ----------------------------------------------------------------------

class CWnd : public CCmdTarget {
    DECLARE_DYNAMIC(CWnd)
public:
    CWnd();
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd = nullptr;

    HWND GetSafeHwnd() const { return m_hWnd; }

    // The permanent object of a window, else a temporary one that lives until
    // the message loop is next idle (AfxDeleteTempObjects). Null for null.
    static CWnd* FromHandle(HWND hWnd);
    // The permanent object only.
    static CWnd* FromHandlePermanent(HWND hWnd);

    // Attaches the object to an existing window without taking its messages.
    BOOL Attach(HWND hWnd);
    HWND Detach();
    // Takes over the window's messages (the object's message map first, the
    // window's own procedure as the default).
    BOOL SubclassWindow(HWND hWnd);
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
    HWND UnsubclassWindow();

    // Creates a window of a registered class (AfxRegisterWndClass gives one
    // that sends its messages to the object).
    BOOL CreateEx(DWORD dwExStyle, const wchar_t* lpszClassName, const std::string& windowName,
                  DWORD dwStyle, int x, int y, int cx, int cy, HWND hWndParent, HMENU nIDorHMenu);
    virtual BOOL DestroyWindow();

    // The window procedure's step for this object: the message map, then
    // DefWindowProc. Derived classes may override it.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The default processing of the message being handled now.
    LRESULT Default();
    // The window's own procedure (the one before subclassing).
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);

    // Keyboard and other messages before they are dispatched; TRUE consumes.
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    // Commands (CN_COMMAND) and update requests (CN_UPDATE_COMMAND_UI).
    // The default offers them to this object's command map.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, CCmdUI* pCmdUI);
    // Reflected notifications from the parent (draw, measure, delete items).
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // Runs the update handlers of a pop-up menu's items before it opens.
    virtual void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
    // Called after the window's last message; the object may delete itself.
    virtual void PostNcDestroy() {}

    // Thin wrappers, one message or call each.
    LRESULT SendMessage(UINT msg, WPARAM w = 0, LPARAM l = 0) const {
        return ::SendMessageW(m_hWnd, msg, w, l);
    }
    BOOL PostMessage(UINT msg, WPARAM w = 0, LPARAM l = 0) const {
        return ::PostMessageW(m_hWnd, msg, w, l);
    }
    DWORD GetStyle() const { return (DWORD)::GetWindowLongPtrW(m_hWnd, GWL_STYLE); }
    DWORD GetExStyle() const { return (DWORD)::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE); }
    BOOL ModifyStyle(DWORD remove, DWORD add);
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    CWnd* GetDlgItem(int nID) const { return FromHandle(::GetDlgItem(m_hWnd, nID)); }
    CWnd* GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
    CWnd* GetOwner() const { return FromHandle(::GetWindow(m_hWnd, GW_OWNER)); }
    void GetClientRect(LPRECT r) const { ::GetClientRect(m_hWnd, r); }
    void GetWindowRect(LPRECT r) const { ::GetWindowRect(m_hWnd, r); }
    void ClientToScreen(LPPOINT p) const { ::ClientToScreen(m_hWnd, p); }
    void ScreenToClient(LPPOINT p) const { ::ScreenToClient(m_hWnd, p); }
    void ClientToScreen(LPRECT r) const;
    void ScreenToClient(LPRECT r) const;
    BOOL MoveWindow(int x, int y, int cx, int cy, BOOL bRepaint = TRUE) {
        return ::MoveWindow(m_hWnd, x, y, cx, cy, bRepaint);
    }
    BOOL SetWindowPos(HWND after, int x, int y, int cx, int cy, UINT flags) {
        return ::SetWindowPos(m_hWnd, after, x, y, cx, cy, flags);
    }
    BOOL ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    BOOL EnableWindow(BOOL bEnable = TRUE) { return ::EnableWindow(m_hWnd, bEnable); }
    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
    void SetWindowText(const std::string& text) { ::SetWindowTextW(m_hWnd, AfxWide(text).c_str()); }
    std::string GetWindowText() const;
    void SetFont(HFONT hFont, BOOL bRedraw = TRUE) {
        SendMessage(WM_SETFONT, (WPARAM)hFont, bRedraw);
    }
    HFONT GetFont() const { return (HFONT)SendMessage(WM_GETFONT); }
    void Invalidate(BOOL bErase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, bErase); }
    BOOL UpdateWindow() { return ::UpdateWindow(m_hWnd); }
    void SetRedraw(BOOL bRedraw = TRUE) { SendMessage(WM_SETREDRAW, bRedraw); }
    CWnd* SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
    static CWnd* GetFocus() { return FromHandle(::GetFocus()); }
    static CWnd* GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
    CWnd* SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
    UINT_PTR SetTimer(UINT_PTR nID, UINT nElapse) {
        return ::SetTimer(m_hWnd, nID, nElapse, nullptr);
    }
    BOOL KillTimer(UINT_PTR nID) { return ::KillTimer(m_hWnd, nID); }
    void DragAcceptFiles(BOOL bAccept = TRUE);
    HICON SetIcon(HICON hIcon, BOOL bBigIcon) {
        return (HICON)SendMessage(WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL, (LPARAM)hIcon);
    }
    int SetWindowRgn(HRGN hRgn, BOOL bRedraw) { return ::SetWindowRgn(m_hWnd, hRgn, bRedraw); }
    BOOL IsDialog() const;

    // The object bound to a control number of this window before the control
    // exists (dialogs bind theirs); null when none.
    virtual CWnd* GetBoundControl(UINT nID);

    // Default handlers that derived handlers may call: the owner-draw
    // messages are reflected to the control's object (OnChildNotify).
    void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
    HBRUSH OnCtlColor(HDC hDC, CWnd* pWnd, UINT nCtlColor);

protected:
    DECLARE_MESSAGE_MAP_BASE()

    // The message map's handling; FALSE when nothing handled the message.
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    BOOL OnCommandMessage(WPARAM wParam, LPARAM lParam);

    BOOL ReflectToChild(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);

    WNDPROC m_pfnSuper = nullptr; // the window's procedure before subclassing
    bool m_bOwnsWindow = false;   // made by Create: destroyed with the object

private:
    friend LRESULT CALLBACK AfxWndProc(HWND, UINT, WPARAM, LPARAM);
    friend LRESULT AfxCallWndProc(CWnd*, HWND, UINT, WPARAM, LPARAM);
    friend void AfxAttachCreatingWindow(CWnd*, HWND);
    struct CURRENT_MSG {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    CURRENT_MSG m_CurrentMsg{0, 0, 0};
};

// The window procedure of every window whose object takes its messages.
LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// The module whose resources (templates, menus, bitmaps, icons, strings) the
// program loads: its own executable unless set otherwise.
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE hInst);

// A window class whose windows send their messages to their objects. Class
// style, cursor, brush and icon as given; the name is made once per set.
const wchar_t* AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr,
                                   HBRUSH hbrBackground = nullptr, HICON hIcon = nullptr);

// The creation hook: while it is installed on the thread, the next window
// created is attached to pWnd and subclassed before its first message; a
// child of that window whose control number pWnd has bound (see CDialog::
// BindControl) is subclassed onto its object as it is created.
class CCreateWindowHook {
public:
    explicit CCreateWindowHook(CWnd* pWnd);
    ~CCreateWindowHook();
    CCreateWindowHook(const CCreateWindowHook&) = delete;
    CCreateWindowHook& operator=(const CCreateWindowHook&) = delete;
};

// Offers a message to PreTranslateMessage of the windows from its own up to
// its top-level window; TRUE when one consumed it.
BOOL AfxPreTranslateMessage(MSG* pMsg);
// Takes one message from the queue (waiting when there is none), offers it to
// AfxPreTranslateMessage and dispatches it. FALSE on WM_QUIT.
BOOL AfxPumpMessage();
// Handles every message waiting now without waiting for more.
void AfxPumpWaitingMessages();
// Pumps messages until the condition holds or the time runs out; whether the
// condition held. Never sleeps blindly: it waits for the next message or at
// most a short while, then looks again.
template <class F> BOOL AfxPumpUntil(F condition, DWORD timeoutMs);
BOOL AfxPumpUntilImpl(BOOL (*test)(void*), void* ctx, DWORD timeoutMs);
template <class F> BOOL AfxPumpUntil(F condition, DWORD timeoutMs) {
    return AfxPumpUntilImpl([](void* p) -> BOOL { return (*static_cast<F*>(p))() ? TRUE : FALSE; },
                            &condition, timeoutMs);
}
// Deletes the temporary objects made by FromHandle.
void AfxDeleteTempObjects();
// The same, but only when no message handler is running (the message loops
// call it when they are idle).
void AfxIdleCleanup();
// Each temporary object (of a window or a menu) gets the next number.
unsigned long long AfxNextTempSerial();
// Where a modal loop begins: how deep dispatching is, and the number of the
// last temporary object made so far.
struct AFX_LOOP_MARK {
    int nDepth = 0;
    unsigned long long nSerial = 0;
};
AFX_LOOP_MARK AfxLoopMark();
// Called by a modal loop when it is idle: when none of its own messages is
// being handled, the temporary objects made since its mark go. Those made
// before belong to the handlers still running beneath the loop and stay.
void AfxIdleCleanup(const AFX_LOOP_MARK& mark);
// How many temporary objects (windows and menus) there are now.
std::size_t AfxTempObjectCount();
