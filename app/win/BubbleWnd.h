// The window chrome around the main window: the oval start-up splash that
// runs the main window, the logo companion of the main window, and the
// thought bubble that pops up over the logo while the mouse moves on it.
//
// Classes:
//   CSplashDlg  the oval start-up splash that runs the main window
//   CBubbleDlg  a dialog that owns a bubble
//     CLogoDlg    the logo companion of the main window
//   CBubbleWnd  the thought bubble
#pragma once

#include "app/BubbleWndModel.h"
#include "lib/fw/win/Dialog.h"

#include <functional>
#include <string>
#include <vector>

class CFriendBase;

// The bubble: a disabled pop-up window beside the dialog it speaks for. It
// shows bitmap 130 through a region of one large oval and two small
// bubbles, or, while it says how far a long task is, a bubble of its own
// drawing sized to that line. It hides itself between 500 and 750 ms after
// the mouse has left its dialog. Wherever it shows, it keeps clear of the
// program's other windows (the main window's controls, the splash, message
// boxes, the other bubble) and stays on the work area.
class CBubbleWnd : public CWnd {
public:
    CBubbleWnd();
    ~CBubbleWnd() override;

    // Creates the (hidden) window at the bubble position of the parent's
    // window rectangle, owned by the parent. bKeepParentClear: the bubble
    // never covers its parent (the splash); else it may (the logo, which
    // lies mostly under the main window).
    BOOL Create(CWnd* pParentDlg, BOOL bKeepParentClear = FALSE);
    // The bubble position of the picture for an origin point.
    CPoint Position(CPoint origin) const;
    // A mouse movement over the dialog: shown, without activation.
    void MouseMoved();
    // A line of text in a bubble sized to it (empty: the picture again),
    // such as how far the first reading of the plug-ins is. While shown, the
    // bubble grows with a longer line and keeps its size for a shorter one.
    void SetText(const std::string& text);
    // Moves the bubble where it shows best now: the picture at its
    // position for the parent's client origin, a line with its small
    // bubbles at the parent's top right corner, or beside what it would
    // cover there.
    void Place();
    // The window's size and region now (the picture's or the line's).
    UI_SIZE WindowSize() const;
    BUBBLE_REGION Region() const;

    static const wchar_t* m_Class;

    HBITMAP m_hBitmap = nullptr;
    CSize m_size;
    CBubbleTimer m_Timer;
    CWnd* m_pParentDlg = nullptr;
    std::string m_sText;

protected:
    DECLARE_MESSAGE_MAP()
    int OnCreate(LPCREATESTRUCTW lpcs);
    void OnPaint();
    BOOL OnEraseBkgnd(HDC hDC);
    void OnTimer(UINT_PTR nIDEvent);
    void PostNcDestroy() override { delete this; }
    // Whether the bubble may come to the top of the windows now.
    bool MayRaise() const;
    // The window's region and size for its picture or its line.
    void ApplyShape();
    // What the bubble keeps clear of (screen coordinates).
    std::vector<BUBBLE_KEEP_CLEAR> KeepClear() const;

private:
    BOOL m_bKeepParentClear = FALSE;
    bool m_bTextShape = false;   // the region and size are the line's
    BUBBLE_TEXT_LAYOUT m_Layout; // the line's, while m_bTextShape
    UI_SIZE m_TextExtent;        // the widest line while shown
    bool m_bAvoidCursor = false; // shown by the mouse: not under the cursor
};

// A dialog that owns a bubble: created at the first mouse movement over the
// dialog, shown at every one, moved with the dialog.
class CBubbleDlg : public CDialog {
    DECLARE_DYNAMIC(CBubbleDlg)
public:
    CBubbleDlg(UINT nIDTemplate, CWnd* pParent);
    // Whether the window under the mouse cursor is this dialog.
    BOOL IsCursorOver() const;
    // Shows the bubble with a line of text over the other windows until the
    // next call (an empty text hides it): how far a long task is.
    void ShowText(const std::string& text);

    CBubbleWnd* m_pBubble = nullptr;

protected:
    DECLARE_MESSAGE_MAP()
    // The bubble, made on first need; null when it cannot be made.
    CBubbleWnd* Bubble();
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnNcMouseMove(UINT nFlags, CPoint point);
    void OnMove(int x, int y);
};

// The logo companion of the main window (template 135). It lies behind
// the main window and shows at the main window's edges: it is shown first
// with its friend (not while the main window is still being made, which
// would hide the splash), and a click or a drag on it leaves the main
// window in front and active.
class CLogoDlg : public CBubbleDlg {
public:
    explicit CLogoDlg(CFriendBase* pFriend);
    BOOL Create(CWnd* pParent);
    BOOL OnInitDialog() override;
    // Holds its place against the friend after the friend has moved.
    void Follow();
    // Shown with the friend, without activation.
    void ShowWithFriend();
    // Enter and Escape on the logo do nothing: it is no dialog to end (it
    // lives as long as the main window).
    void OnOK() override {}
    void OnCancel() override {}

    CFriendBase* m_pFriend;

protected:
    DECLARE_MESSAGE_MAP()
    LRESULT OnNcHitTest(CPoint point);
    void OnActivate(UINT nState, CWnd* pOther, BOOL bMinimized);
    LRESULT OnMouseActivate(WPARAM wParam, LPARAM lParam);
    LRESULT OnWindowPosChanging(WPARAM wParam, LPARAM lParam);
    LRESULT OnActivateFriend(WPARAM wParam, LPARAM lParam);
    void PostNcDestroy() override;
    // The friend's window when it is shown and can take the front.
    HWND FriendInFront() const;

    bool m_bShownWithFriend = false;
};

// The oval start-up splash (template 136): the program's main window, which
// runs the main window modally and ends with its result.
class CSplashDlg : public CDialog {
public:
    // Runs the main window with the splash as its parent; its result.
    using RUN_MAIN = std::function<INT_PTR(CSplashDlg& splash)>;
    CSplashDlg(CWnd* pParent, RUN_MAIN runMain);
    BOOL OnInitDialog() override;
    // How far the start is, said in a bubble beside the splash (made at the
    // first call); an empty text hides the bubble and keeps the last text.
    virtual void SetProgressText(const std::string& text);

    CBubbleWnd* m_pBubble = nullptr;

protected:
    DECLARE_MESSAGE_MAP()
    int OnCreate(LPCREATESTRUCTW lpcs);
    void OnPaint();
    void OnTimer(UINT_PTR nIDEvent);

private:
    RUN_MAIN m_RunMain;
    bool m_bRan = false;
};
