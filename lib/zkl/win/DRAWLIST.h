// Owner-drawn list boxes whose rows draw themselves.
//
// Every row's item data points at a row object (CDrawItem) that measures and
// paints the row through virtual operations: background, icon, text,
// selection and focus. The list paints through one off-screen bitmap per
// WM_PAINT (no flicker), blinks its selected row (FlashSelection), has a
// nesting redraw lock, and deletes its row objects when rows go away.
//
// The lists are the platform's list boxes created from dialog templates with
// an owner-draw style and without stored strings; the owning dialog binds
// the list object to its control (CDialog::BindControl), so the object sees
// the measure request that comes before WM_INITDIALOG.
//
// Classes:
//   CDrawItem        a row that measures and paints itself
//     CDrawListItem    a row that knows its list, place and selection
//   CDrawListBase    the list box that paints such rows off-screen
//     CDrawListBox     with blinking selection and redraw lock
#pragma once

#include "lib/fw/win/Controls.h"
#include "lib/fw/win/GDI.h"

#include <string>

class CDrawListBase;

// A row: the base behaviour of every operation.
class CDrawItem {
public:
    CDrawItem() = default;
    virtual ~CDrawItem() = default;

    // Paints the whole row into pDC.
    virtual void Draw(CDC* pDC, const CRect& rItem, CWnd* pList, UINT nState);
    // One draw request of the platform.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDIS);
    // Default metrics: the list's client width, the font's line height.
    virtual void Measure(CWnd* pList, int& nWidth, int& nHeight);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMIS, CWnd* pList);
    // Where and how the row is drawn now (nState -1: not drawn, not selected).
    virtual void SetRowState(int nIndex, const CRect& rItem, CWnd* pList, int nState);
    virtual void GetText(std::string& text);
    virtual void GetTextRect(const CRect& rItem, CRect& rText);
    virtual HICON GetIcon();
    virtual void GetIconRect(const CRect& rItem, CRect& rIcon);
    virtual void GetSelectionRect(const CRect& rItem, CRect& rSelection);
    virtual void GetFocusRect(const CRect& rItem, CRect& rFocus);
    virtual COLORREF GetBkColor(BOOL bSelected);
    virtual COLORREF GetTextColor(BOOL bSelected);
    virtual HFONT GetFont(CWnd* pList);
    virtual UINT GetTextFormat();
    virtual BOOL CalcTextRect(CDC* pDC, CWnd* pList, CRect& rText);
    virtual void DrawBackground(CDC* pDC, const CRect& rItem, BOOL bSelected, HBRUSH hBrush);
    virtual void DrawText(CDC* pDC, const CRect& rText);
    virtual void DrawIcon(CDC* pDC, HICON hIcon, const CRect& rIcon);
    // The dotted focus frame (XOR: a second call removes it).
    virtual void DrawFocus(CDC* pDC, const CRect& rFocus);
};

// A row that knows its list, position, rectangle and selection.
class CDrawListItem : public CDrawItem {
public:
    explicit CDrawListItem(CWnd* pList) : m_pList(pList) {}

    void SetRowState(int nIndex, const CRect& rItem, CWnd* pList, int nState) override;
    // The list's own text of the row when the list stores strings.
    void GetText(std::string& text) override;

    CWnd* m_pList;
    int m_nIndex = 0;
    CRect m_rItem;
    BOOL m_bSelected = FALSE;
};

class CDrawListBase : public CListBox {
    DECLARE_DYNAMIC(CDrawListBase)
public:
    CDrawListBase() = default;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Draws and measures with a plain CDrawItem, whatever the item data is.
    void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;
    void MeasureItem(LPMEASUREITEMSTRUCT lpMIS) override;

    // Blinks the selected row five times (about 385 ms, without handling
    // messages) and leaves it selected; FALSE when no row is selected.
    BOOL FlashSelection();
    BOOL IsFlashing() const { return m_bFlashing; }
    // The off-screen context while a paint is composed, else null.
    CDC* GetMemDC() const { return m_pMemDC; }

    // The millisecond clock the blink waits on (timeGetTime); tests give
    // their own. Returns the previous one.
    using CLOCK = DWORD (*)();
    static CLOCK SetFlashClock(CLOCK clock);

protected:
    BOOL m_bFlashing = FALSE;
    CDC* m_pMemDC = nullptr;
};

class CDrawListBox : public CDrawListBase {
    DECLARE_DYNAMIC(CDrawListBox)
public:
    explicit CDrawListBox(BOOL bAutoDelete = TRUE) : m_bAutoDelete(bAutoDelete) {}

    void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;
    void MeasureItem(LPMEASUREITEMSTRUCT lpMIS) override;
    void DeleteItem(LPDELETEITEMSTRUCT lpDIS) override;

    // Appends (inserts) a row for the item; the row index or the platform's
    // negative error, when the item stays with the caller.
    int AddItem(CDrawListItem* pItem);
    int InsertItem(int nIndex, CDrawListItem* pItem);
    void InitItem(int nIndex, CDrawListItem* pItem);

    // Nesting: drawing is off from the first lock to the last unlock.
    void LockRedraw();
    void UnlockRedraw();

    BOOL m_bAutoDelete;
    int m_nRedrawLock = 0;
};

// The visible bounds of an icon drawn on white at the system icon size,
// computed once per icon handle for the life of the process.
void GetIconBounds(CDC* pDC, HICON hIcon, CRect& rBounds);
// The height of the text "M" in the font; nHeight unchanged when the font
// cannot be selected.
void GetTextHeight(CDC* pDC, HFONT hFont, int& nHeight);
