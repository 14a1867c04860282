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

class CFriendBase;

// The bubble: a disabled pop-up window showing bitmap 130 through a region
// of one large oval and two small bubbles; it hides itself between 500 and
// 750 ms after the mouse has left its dialog.
class CBubbleWnd : public CWnd {
public:
    CBubbleWnd();
    ~CBubbleWnd() override;

    // Creates the (hidden) window at the bubble position of the parent's
    // window rectangle, owned by the parent.
    BOOL Create(CWnd* pParentDlg);
    // The bubble position for an origin point.
    CPoint Position(CPoint origin) const;
    // A mouse movement over the dialog: shown, without activation.
    void MouseMoved();
    // A line of text drawn in the oval (empty: none), such as how far the
    // first reading of the plug-ins is.
    void SetText(const std::string& text);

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

// The logo companion of the main window (template 135).
class CLogoDlg : public CBubbleDlg {
public:
    explicit CLogoDlg(CFriendBase* pFriend);
    BOOL Create(CWnd* pParent);
    BOOL OnInitDialog() override;
    // Holds its place against the friend after the friend has moved.
    void Follow();
    // Enter and Escape on the logo do nothing: it is no dialog to end (it
    // lives as long as the main window).
    void OnOK() override {}
    void OnCancel() override {}

    CFriendBase* m_pFriend;

protected:
    DECLARE_MESSAGE_MAP()
    LRESULT OnNcHitTest(CPoint point);
    void OnActivate(UINT nState, CWnd* pOther, BOOL bMinimized);
    void PostNcDestroy() override;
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
