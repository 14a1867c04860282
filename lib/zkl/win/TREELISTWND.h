// The tree list's window: an owner-drawn list box (a template's list box
// with a variable owner-draw style and no stored strings) that shows the
// rows of a CTreeListModel. Each list box row's item data is the model's row
// object (GetItem(i)); the model owns the rows, the window only mirrors them.
//
// The window measures each row as it is put in (the icon's visible bounds
// and the height of "M" in the list's font), paints it with the model's
// layout (icon, text, selection, connector lines), and passes the clicks,
// double clicks and typed characters to the model after the list box's own
// handling (which has selected the row under the pointer). A selection made
// with the keyboard is told to the model.
#pragma once

#include "lib/zkl/TREELIST.h"
#include "lib/zkl/win/DRAWLIST.h"

#include <string>

class CTreeList : public CDrawListBase, public ITreeListView {
    DECLARE_DYNAMIC(CTreeList)
public:
    // The model is not owned and must outlive the window's rows; the window
    // becomes its view when it is subclassed onto its list box.
    explicit CTreeList(CTreeListModel& model);
    ~CTreeList() override;

    CTreeListModel& Model() const { return m_Model; }

    // The row under a client point (its index), or -1.
    int RowFromPoint(CPoint pt) const;

    // The icon of a resource number at the system icon size (loaded once,
    // shared); null when the program has none.
    static HICON LoadRowIcon(UINT nIconID);

    // ITreeListView.
    void RowsInserted(int first, int count) override;
    void RowsRemoved(int first, int count) override;
    void SelectionChanged(int index) override;
    BOOL GetItemRect(int index, UI_RECT& rRect) const override;
    UI_RECT GetClientRect() const override;
    BOOL HasVerticalScrollBar() const override;
    void LockRedraw() override;
    void UnlockRedraw() override;
    void CancelRepaint() override;
    void Invalidate(const UI_RECT& rect, BOOL bErase) override;
    using CWnd::Invalidate;

    void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;
    void MeasureItem(LPMEASUREITEMSTRUCT lpMIS) override;
    void DeleteItem(LPDELETEITEMSTRUCT lpDIS) override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The model's rows put into the list box again (all of them).
    void Refill();

    // The tip that shows a row's whole text while the mouse rests on a row
    // whose text is cut at the list's edge (null when none has been shown).
    HWND GetTipWindow() const { return m_hTip; }

protected:
    // After the list box's own handling of a left button down.
    virtual void AfterLButtonDown(CPoint pt);

    // The tip for the row under a client point: shown with the row's whole
    // text when it is cut, hidden otherwise.
    void UpdateTip(CPoint pt);
    void HideTip();

    CTreeListModel& m_Model;
    HWND m_hTip = nullptr;
    int m_nTipRow = -1;
    std::wstring m_sTip;
    int m_nRedrawLock = 0;
    char16_t m_cHighSurrogate = 0;
};
