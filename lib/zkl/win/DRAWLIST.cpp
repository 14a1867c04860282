#include "lib/zkl/win/DRAWLIST.h"

#include "lib/os/SystemLibrary.h"
#include "lib/zkl/ZKLDBG.h"

#include <map>

IMPLEMENT_DYNAMIC(CDrawListBase, CListBox)
IMPLEMENT_DYNAMIC(CDrawListBox, CDrawListBase)

#define VERIFY_TEXT(ok, text) ZKL_Check((ok) ? 1 : 0, ZKL_VERIFY_FORMAT, __FILE__, __LINE__, text)

namespace {
bool IsItemPointer(DWORD_PTR data) {
    return data != 0 && data != (DWORD_PTR)-1;
}

CDrawListBase::CLOCK& FlashClock() {
    static CDrawListBase::CLOCK clock = [] { return OS_TimeGetTime(); };
    return clock;
}

CDrawListBase* AsDrawList(CWnd* pWnd) {
    return pWnd != nullptr && pWnd->IsKindOf(RUNTIME_CLASS(CDrawListBase))
               ? static_cast<CDrawListBase*>(pWnd)
               : nullptr;
}
} // namespace

// ---- CDrawItem ---------------------------------------------------------------------------

void CDrawItem::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
    const CRect rItem(lpDIS->rcItem);
    CWnd* pList = CWnd::FromHandle(lpDIS->hwndItem);
    SetRowState((int)lpDIS->itemID, rItem, pList, (int)lpDIS->itemState);
    CDC dc;
    dc.Attach(lpDIS->hDC);
    switch (lpDIS->itemAction) {
    case ODA_DRAWENTIRE:
    case ODA_SELECT: {
        CDrawListBase* pDrawList = AsDrawList(pList);
        CDC* pMem = pDrawList != nullptr ? pDrawList->GetMemDC() : nullptr;
        if (pMem != nullptr) {
            // Composed off screen, then the row (one pixel wider) goes on.
            Draw(pMem, rItem, pList, lpDIS->itemState);
            dc.BitBlt(rItem.left, rItem.top, rItem.Width() + 1, rItem.Height(), pMem, rItem.left,
                      rItem.top, SRCCOPY);
        } else {
            Draw(&dc, rItem, pList, lpDIS->itemState);
        }
        break;
    }
    case ODA_FOCUS: {
        CRect rFocus;
        GetFocusRect(rItem, rFocus);
        DrawFocus(&dc, rFocus);
        break;
    }
    default:
        break;
    }
    dc.Detach();
}

void CDrawItem::Draw(CDC* pDC, const CRect& rItem, CWnd* pList, UINT nState) {
    const BOOL bSelected = (nState & ODS_SELECTED) != 0;
    const int nOldMode = pDC->SetBkMode(TRANSPARENT);
    HFONT hFont = GetFont(pList);
    HGDIOBJ hOldFont = hFont != nullptr ? pDC->SelectObject(hFont) : nullptr;
    if (hOldFont == nullptr) {
        pDC->SetBkMode(nOldMode);
        return;
    }
    HBRUSH hBrush = nullptr;
    if (pList != nullptr) {
        HWND hParent = ::GetParent(pList->m_hWnd);
        if (hParent != nullptr) {
            hBrush = (HBRUSH)::SendMessageW(hParent, WM_CTLCOLORLISTBOX, (WPARAM)pDC->m_hDC,
                                            (LPARAM)pList->m_hWnd);
        }
    }
    // The icon first: derived rows place the text after the icon.
    CRect rIcon;
    CRect rText;
    GetIconRect(rItem, rIcon);
    GetTextRect(rItem, rText);
    DrawBackground(pDC, rItem, bSelected, hBrush);
    DrawIcon(pDC, GetIcon(), rIcon);
    const COLORREF oldColor = pDC->SetTextColor(GetTextColor(bSelected));
    DrawText(pDC, rText);
    pDC->SetTextColor(oldColor);
    pDC->SelectObject(hOldFont);
    pDC->SetBkMode(nOldMode);
}

void CDrawItem::Measure(CWnd* pList, int& nWidth, int& nHeight) {
    if (pList == nullptr) {
        return;
    }
    HFONT hFont = pList->GetFont();
    if (hFont == nullptr) {
        HWND hParent = ::GetParent(pList->m_hWnd);
        if (hParent != nullptr) {
            hFont = (HFONT)::SendMessageW(hParent, WM_GETFONT, 0, 0);
        }
    }
    if (hFont == nullptr) {
        return;
    }
    CClientDC dc(pList);
    if (!VERIFY_TEXT(dc.m_hDC != nullptr, "pDC")) {
        return;
    }
    HGDIOBJ hOld = dc.SelectObject(hFont);
    CRect rClient;
    pList->GetClientRect(&rClient);
    TEXTMETRICW tm = {};
    dc.GetTextMetrics(&tm);
    nWidth = rClient.Width();
    nHeight = tm.tmHeight + tm.tmExternalLeading;
    if (hOld != nullptr) {
        dc.SelectObject(hOld);
    }
}

void CDrawItem::MeasureItem(LPMEASUREITEMSTRUCT lpMIS, CWnd* pList) {
    int nWidth = (int)lpMIS->itemWidth;
    int nHeight = (int)lpMIS->itemHeight;
    Measure(pList, nWidth, nHeight);
    SetRowState((int)lpMIS->itemID, CRect(0, 0, nWidth, nHeight), pList, -1);
    lpMIS->itemWidth = (UINT)nWidth;
    lpMIS->itemHeight = (UINT)nHeight;
}

void CDrawItem::SetRowState(int, const CRect&, CWnd*, int) {}

void CDrawItem::GetText(std::string& text) {
    text.clear();
}

void CDrawItem::GetTextRect(const CRect& rItem, CRect& rText) {
    rText = rItem;
}

HICON CDrawItem::GetIcon() {
    return nullptr;
}

void CDrawItem::GetIconRect(const CRect& rItem, CRect& rIcon) {
    rIcon = rItem;
}

void CDrawItem::GetSelectionRect(const CRect& rItem, CRect& rSelection) {
    rSelection = rItem;
}

void CDrawItem::GetFocusRect(const CRect& rItem, CRect& rFocus) {
    rFocus = rItem;
}

COLORREF CDrawItem::GetBkColor(BOOL bSelected) {
    return ::GetSysColor(bSelected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
}

COLORREF CDrawItem::GetTextColor(BOOL bSelected) {
    return ::GetSysColor(bSelected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
}

HFONT CDrawItem::GetFont(CWnd* pList) {
    HFONT hFont = pList != nullptr ? pList->GetFont() : nullptr;
    return hFont != nullptr ? hFont : (HFONT)::GetStockObject(ANSI_VAR_FONT);
}

UINT CDrawItem::GetTextFormat() {
    return DT_SINGLELINE | DT_VCENTER;
}

BOOL CDrawItem::CalcTextRect(CDC* pDC, CWnd* pList, CRect& rText) {
    HFONT hFont = GetFont(pList);
    HGDIOBJ hOld = hFont != nullptr ? pDC->SelectObject(hFont) : nullptr;
    if (!VERIFY_TEXT(hOld != nullptr, "pof")) {
        return FALSE;
    }
    const UINT nFormat = (GetTextFormat() & ~(UINT)DT_VCENTER) | DT_CALCRECT;
    rText = CRect();
    if (pList != nullptr) {
        pList->GetClientRect(&rText);
    }
    std::string text;
    GetText(text);
    pDC->DrawText(text, &rText, nFormat);
    pDC->SelectObject(hOld);
    return TRUE;
}

void CDrawItem::DrawBackground(CDC* pDC, const CRect& rItem, BOOL bSelected, HBRUSH hBrush) {
    const CRect rFill(rItem.left, rItem.top, rItem.right + 1, rItem.bottom);
    if (hBrush != nullptr) {
        pDC->FillRect(&rFill, hBrush);
    } else {
        CBrush brush(GetBkColor(FALSE));
        pDC->FillRect(&rFill, brush);
    }
    if (bSelected) {
        CRect rSelection;
        GetSelectionRect(rItem, rSelection);
        CBrush brush(GetBkColor(TRUE));
        pDC->FillRect(&rSelection, brush);
    }
}

void CDrawItem::DrawText(CDC* pDC, const CRect& rText) {
    std::string text;
    GetText(text);
    CRect r = rText;
    // A text longer than its place ends in an ellipsis, and so does a word
    // wider than a line; word-wrapped text that runs out of lines ends in
    // one on its last line. Nothing is cut off unseen.
    UINT nFormat = GetTextFormat() | DT_END_ELLIPSIS | DT_WORD_ELLIPSIS;
    if ((nFormat & DT_WORDBREAK) != 0) {
        nFormat |= DT_EDITCONTROL;
    }
    pDC->DrawText(text, &r, nFormat);
}

void CDrawItem::DrawIcon(CDC*, HICON, const CRect&) {}

void CDrawItem::DrawFocus(CDC* pDC, const CRect& rFocus) {
    pDC->DrawFocusRect(&rFocus);
}

// ---- CDrawListItem ------------------------------------------------------------------------

void CDrawListItem::SetRowState(int nIndex, const CRect& rItem, CWnd* pList, int nState) {
    m_nIndex = nIndex;
    m_rItem = rItem;
    m_pList = pList;
    m_bSelected = nState == -1 ? FALSE : (nState & ODS_SELECTED) != 0;
}

void CDrawListItem::GetText(std::string& text) {
    text.clear();
    if (m_pList != nullptr && (m_pList->GetStyle() & LBS_HASSTRINGS) != 0) {
        const int n = (int)m_pList->SendMessage(LB_GETTEXTLEN, (WPARAM)m_nIndex);
        if (n > 0) {
            std::wstring w((size_t)n + 1, L'\0');
            m_pList->SendMessage(LB_GETTEXT, (WPARAM)m_nIndex, (LPARAM)w.data());
            text = AfxUtf8(w.c_str());
        }
    }
}

// ---- CDrawListBase -------------------------------------------------------------------------

CDrawListBase::CLOCK CDrawListBase::SetFlashClock(CLOCK clock) {
    CLOCK old = FlashClock();
    FlashClock() = clock != nullptr ? clock : [] { return OS_TimeGetTime(); };
    return old;
}

LRESULT CDrawListBase::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT) {
        return CListBox::WindowProc(message, wParam, lParam);
    }
    // The platform paints the list (one draw request per visible row) with
    // the rows composed in one off-screen bitmap of the client size.
    CRect rClient;
    GetClientRect(&rClient);
    HDC hScreen = ::GetDC(nullptr);
    CDC mem;
    CBitmap bitmap;
    if (hScreen != nullptr) {
        mem.CreateCompatibleDC(hScreen);
        bitmap.CreateCompatibleBitmap(hScreen, rClient.Width(), rClient.Height());
        ::ReleaseDC(nullptr, hScreen);
    }
    if (mem.m_hDC != nullptr && bitmap.m_hObject != nullptr) {
        HGDIOBJ hOld = mem.SelectObject(&bitmap);
        if (hOld != nullptr) {
            m_pMemDC = &mem;
            const LRESULT result = CListBox::WindowProc(message, wParam, lParam);
            m_pMemDC = nullptr;
            VERIFY_TEXT(mem.SelectObject(hOld) != nullptr, "mem.SelectObject(po)");
            return result;
        }
    }
    return CListBox::WindowProc(message, wParam, lParam);
}

void CDrawListBase::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
    CDrawItem item;
    item.DrawItem(lpDIS);
}

void CDrawListBase::MeasureItem(LPMEASUREITEMSTRUCT lpMIS) {
    CDrawItem item;
    item.MeasureItem(lpMIS, this);
}

BOOL CDrawListBase::FlashSelection() {
    const int nSelected = GetCurSel();
    if (nSelected < 0) {
        return FALSE;
    }
    m_bFlashing = TRUE;
    for (int i = 0; i < 10; ++i) {
        const bool bOff = i % 2 == 0;
        SetCurSel(bOff ? -1 : nSelected);
        const DWORD nWait = bOff ? 28 : (DWORD)(54 - i);
        const DWORD start = FlashClock()();
        while (FlashClock()() - start < nWait) {
        }
    }
    m_bFlashing = FALSE;
    return TRUE;
}

// ---- CDrawListBox --------------------------------------------------------------------------

void CDrawListBox::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
    if ((int)lpDIS->itemID < 0 || !IsItemPointer(lpDIS->itemData)) {
        return;
    }
    reinterpret_cast<CDrawItem*>(lpDIS->itemData)->DrawItem(lpDIS);
}

void CDrawListBox::MeasureItem(LPMEASUREITEMSTRUCT lpMIS) {
    if (!IsItemPointer(lpMIS->itemData)) {
        return;
    }
    reinterpret_cast<CDrawItem*>(lpMIS->itemData)->MeasureItem(lpMIS, this);
}

void CDrawListBox::DeleteItem(LPDELETEITEMSTRUCT lpDIS) {
    // -1 is the platform's "no data" as much as 0 is: neither is an object.
    if (m_bAutoDelete && IsItemPointer(lpDIS->itemData)) {
        delete reinterpret_cast<CDrawItem*>(lpDIS->itemData);
    }
}

int CDrawListBox::AddItem(CDrawListItem* pItem) {
    const int nIndex = AddData((DWORD_PTR)pItem);
    if (nIndex >= 0) {
        InitItem(nIndex, pItem);
    }
    return nIndex;
}

int CDrawListBox::InsertItem(int nIndex, CDrawListItem* pItem) {
    const int nNew = InsertData(nIndex, (DWORD_PTR)pItem);
    if (nNew >= 0) {
        InitItem(nNew, pItem);
    }
    return nNew;
}

void CDrawListBox::InitItem(int nIndex, CDrawListItem* pItem) {
    VERIFY_TEXT((GetStyle() & LBS_OWNERDRAWFIXED) != 0 || (GetStyle() & LBS_OWNERDRAWVARIABLE) != 0,
                "(GetStyle()&LBS_OWNERDRAWFIXED)!=0 || (GetStyle()&LBS_OWNERDRAWVARIABLE)!=0");
    CRect rItem;
    GetItemRect(nIndex, &rItem);
    int nWidth = rItem.Width();
    int nHeight = rItem.Height();
    pItem->m_nIndex = nIndex;
    pItem->Measure(this, nWidth, nHeight);
    pItem->SetRowState(nIndex, rItem, this, -1);
}

void CDrawListBox::LockRedraw() {
    if (m_nRedrawLock == 0) {
        SendMessage(WM_SETREDRAW, FALSE);
    }
    ++m_nRedrawLock;
}

void CDrawListBox::UnlockRedraw() {
    if (m_nRedrawLock <= 0) {
        return;
    }
    if (--m_nRedrawLock == 0) {
        SendMessage(WM_SETREDRAW, TRUE);
    }
}

// ---- Shared routines ------------------------------------------------------------------------

namespace {
bool IsDrawn(COLORREF c) {
    return !(GetRValue(c) == 255 && GetGValue(c) == 255 && GetBValue(c) == 255);
}
} // namespace

void GetIconBounds(CDC* pDC, HICON hIcon, CRect& rBounds) {
    static std::map<HICON, CRect> cache;
    auto it = cache.find(hIcon);
    if (it != cache.end()) {
        rBounds = it->second;
        return;
    }
    const int cx = ::GetSystemMetrics(SM_CXICON);
    const int cy = ::GetSystemMetrics(SM_CYICON);
    CDC mem;
    CBitmap bitmap;
    mem.CreateCompatibleDC(pDC);
    if (pDC != nullptr) {
        bitmap.CreateCompatibleBitmap(pDC->m_hDC, cx, cy);
    }
    HGDIOBJ hOld = nullptr;
    if (mem.m_hDC != nullptr && bitmap.m_hObject != nullptr) {
        hOld = mem.SelectObject(&bitmap);
    }
    if (hOld != nullptr) {
        CRect r(0, 0, cx, cy);
        mem.PatBlt(0, 0, cx, cy, WHITENESS);
        mem.DrawIcon(0, 0, hIcon);
        auto rowDrawn = [&](int y, int x0, int x1) {
            for (int x = x0; x < x1; ++x) {
                if (IsDrawn(mem.GetPixel(x, y))) {
                    return true;
                }
            }
            return false;
        };
        for (int y = 0; y < cy; ++y) {
            if (rowDrawn(y, 0, cx)) {
                r.top = y;
                break;
            }
        }
        for (int y = cy; y > r.top; --y) {
            if (rowDrawn(y, 0, cx)) {
                r.bottom = y + r.top;
                break;
            }
        }
        const int yLast = r.bottom < cy ? r.bottom : cy;
        auto columnDrawn = [&](int x) {
            for (int y = r.top; y <= yLast; ++y) {
                if (IsDrawn(mem.GetPixel(x, y))) {
                    return true;
                }
            }
            return false;
        };
        for (int x = 0; x < cx; ++x) {
            if (columnDrawn(x)) {
                r.left = x;
                break;
            }
        }
        for (int x = cx; x > r.left; --x) {
            if (columnDrawn(x)) {
                r.right = x + r.left;
                break;
            }
        }
        rBounds = r;
        VERIFY_TEXT(mem.SelectObject(hOld) != nullptr, "mem.SelectObject(po)");
    }
    cache[hIcon] = rBounds;
}

void GetTextHeight(CDC* pDC, HFONT hFont, int& nHeight) {
    HGDIOBJ hOld = hFont != nullptr ? pDC->SelectObject(hFont) : nullptr;
    if (hOld == nullptr) {
        return;
    }
    nHeight = pDC->GetTextExtent("M").cy;
    pDC->SelectObject(hOld);
}
