// The tree list's window over its model: rows mirrored into the list box,
// measured and painted with the model's layout, messages handed on.
#include "lib/zkl/win/TREELISTWND.h"

#include "lib/base/win/WINDOW.h"
#include "lib/fw/win/GDI.h"
#include "lib/os/SystemLibrary.h"
#include "lib/zkl/ITREE.h"

#include <commctrl.h>

#include <map>

IMPLEMENT_DYNAMIC(CTreeList, CDrawListBase)

namespace {

// One row painted by the list box's row painter (background, colours, font,
// text) with the tree row's layout, icon and connector lines.
class CTreeRowPainter : public CDrawItem {
public:
    CTreeRowPainter(CTreeListItem& row, CWnd* pList) : m_Row(row), m_pList(pList) {}

    void GetText(std::string& text) override { text = m_Row.GetText(); }
    HICON GetIcon() override { return CTreeList::LoadRowIcon(m_Row.GetIconID()); }
    void GetIconRect(const CRect& rItem, CRect& rIcon) override {
        rIcon = UI_ToRect(m_Row.GetIconRect(UI_FromRect(rItem)));
    }
    void GetTextRect(const CRect& rItem, CRect& rText) override {
        rText = UI_ToRect(m_Row.GetTextRect(UI_FromRect(rItem)));
    }
    void GetSelectionRect(const CRect& rItem, CRect& rSelection) override {
        rSelection = UI_ToRect(m_Row.GetSelectionRect(UI_FromRect(rItem), TextWidth()));
    }
    void GetFocusRect(const CRect& rItem, CRect& rFocus) override {
        rFocus = UI_ToRect(m_Row.GetFocusRect(UI_FromRect(rItem), TextWidth()));
    }
    void DrawIcon(CDC* pDC, HICON hIcon, const CRect& rIcon) override {
        const std::vector<TREELIST_LINE> lines =
            m_Row.GetConnectorLines(UI_FromRect(m_rItem), UI_FromRect(rIcon));
        if (!lines.empty()) {
            CPen pen(PS_SOLID, 1, (COLORREF)TREELIST_LINE_COLOR);
            HGDIOBJ hOld = pDC->SelectObject(&pen);
            for (const TREELIST_LINE& l : lines) {
                pDC->MoveTo(l.x1, l.y1);
                pDC->LineTo(l.x2, l.y2);
            }
            pDC->SelectObject(hOld);
        }
        if (hIcon != nullptr) {
            int x = 0;
            int y = 0;
            CTreeListItem::GetIconOrigin(UI_FromRect(rIcon), x, y);
            ::DrawIconEx(pDC->m_hDC, x, y, hIcon, 0, 0, 0, nullptr, DI_NORMAL);
        }
    }
    void Draw(CDC* pDC, const CRect& rItem, CWnd* pList, UINT nState) override {
        m_rItem = rItem;
        CDrawItem::Draw(pDC, rItem, pList, nState);
    }

private:
    int TextWidth() {
        CClientDC dc(m_pList);
        CRect rText;
        std::string text = m_Row.GetText();
        if (text.empty() || !CalcTextRect(&dc, m_pList, rText)) {
            return 0;
        }
        return rText.Width();
    }

    CTreeListItem& m_Row;
    CWnd* m_pList;
    CRect m_rItem;
};

} // namespace

CTreeList::CTreeList(CTreeListModel& model) : m_Model(model) {
    // Every call of the model's view does nothing until the window exists.
    m_Model.SetView(this);
}

CTreeList::~CTreeList() {
    if (m_Model.GetView() == this) {
        m_Model.SetView(nullptr);
    }
}

HICON CTreeList::LoadRowIcon(UINT nIconID) {
    if (nIconID == 0) {
        return nullptr;
    }
    static std::map<UINT, HICON> icons;
    auto it = icons.find(nIconID);
    if (it != icons.end()) {
        return it->second;
    }
    HICON hIcon = (HICON)::LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(nIconID), IMAGE_ICON,
                                      ::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON),
                                      LR_DEFAULTCOLOR);
    icons[nIconID] = hIcon;
    return hIcon;
}

int CTreeList::RowFromPoint(CPoint pt) const {
    return ItemFromPoint(pt);
}

void CTreeList::Refill() {
    SendMessage(WM_SETREDRAW, FALSE);
    ResetContent();
    m_nRedrawLock = 0;
    SendMessage(WM_SETREDRAW, TRUE);
    if (m_Model.GetCount() > 0) {
        RowsInserted(0, m_Model.GetCount());
    }
    Invalidate(TRUE);
}

void CTreeList::RowsInserted(int first, int count) {
    if (m_hWnd == nullptr) {
        return;
    }
    // Many rows at once go in without drawing in between.
    const bool bBulk = count > 1 && m_nRedrawLock == 0;
    if (bBulk) {
        SendMessage(WM_SETREDRAW, FALSE);
    }
    for (int i = 0; i < count; ++i) {
        CTreeListItem* pRow = m_Model.GetItem(first + i);
        // The platform asks for the row's height as it goes in (MeasureItem).
        InsertData(first + i, (DWORD_PTR)pRow);
    }
    if (bBulk) {
        SendMessage(WM_SETREDRAW, TRUE);
        Invalidate(TRUE);
    }
}

void CTreeList::RowsRemoved(int first, int count) {
    if (m_hWnd == nullptr) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        DeleteString((UINT)first);
    }
}

void CTreeList::SelectionChanged(int index) {
    if (m_hWnd != nullptr) {
        SetCurSel(index);
    }
}

BOOL CTreeList::GetItemRect(int index, UI_RECT& rRect) const {
    return WINDOW_GetListItemRect(m_hWnd, index, rRect);
}

UI_RECT CTreeList::GetClientRect() const {
    RECT r{0, 0, 0, 0};
    if (m_hWnd != nullptr) {
        ::GetClientRect(m_hWnd, &r);
    }
    return UI_FromRect(r);
}

BOOL CTreeList::HasVerticalScrollBar() const {
    return m_hWnd != nullptr && (GetStyle() & WS_VSCROLL) != 0 ? TRUE : FALSE;
}

void CTreeList::LockRedraw() {
    if (m_nRedrawLock++ == 0 && m_hWnd != nullptr) {
        SendMessage(WM_SETREDRAW, FALSE);
    }
}

void CTreeList::UnlockRedraw() {
    if (m_nRedrawLock > 0 && --m_nRedrawLock == 0 && m_hWnd != nullptr) {
        SendMessage(WM_SETREDRAW, TRUE);
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
    }
}

void CTreeList::CancelRepaint() {
    if (m_hWnd != nullptr) {
        ::ValidateRect(m_hWnd, nullptr);
    }
}

void CTreeList::Invalidate(const UI_RECT& rect, BOOL bErase) {
    if (m_hWnd != nullptr) {
        const RECT r = UI_ToRect(rect);
        ::InvalidateRect(m_hWnd, &r, bErase);
    }
}

void CTreeList::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
    if ((int)lpDIS->itemID < 0 || lpDIS->itemData == 0 ||
        (int)lpDIS->itemID >= m_Model.GetCount()) {
        return;
    }
    CTreeListItem* pRow = m_Model.GetItem((int)lpDIS->itemID);
    if (pRow == nullptr || (DWORD_PTR)pRow != lpDIS->itemData) {
        return; // a row the model no longer has
    }
    CTreeRowPainter painter(*pRow, this);
    painter.DrawItem(lpDIS);
}

void CTreeList::MeasureItem(LPMEASUREITEMSTRUCT lpMIS) {
    auto* pRow = reinterpret_cast<CTreeListItem*>(lpMIS->itemData);
    if (pRow == nullptr) {
        return;
    }
    CClientDC dc(this);
    CDrawItem plain;
    int nTextHeight = 0;
    GetTextHeight(&dc, plain.GetFont(this), nTextHeight);
    HICON hIcon = LoadRowIcon(pRow->GetIconID());
    int nHeight = 0;
    if (hIcon != nullptr) {
        CRect rBounds;
        GetIconBounds(&dc, hIcon, rBounds);
        const UI_RECT bounds = UI_FromRect(rBounds);
        nHeight = pRow->Measure(&bounds, nTextHeight);
    } else {
        nHeight = pRow->Measure(nullptr, nTextHeight);
    }
    lpMIS->itemHeight = (UINT)(nHeight > 0 ? (nHeight > 255 ? 255 : nHeight) : 1);
}

void CTreeList::DeleteItem(LPDELETEITEMSTRUCT) {
    // The model owns its rows.
}

void CTreeList::AfterLButtonDown(CPoint pt) {
    m_Model.OnLButtonDown(pt.x, pt.y);
}

void CTreeList::HideTip() {
    if (m_hTip != nullptr && m_nTipRow >= 0) {
        TOOLINFOW ti{};
        ti.cbSize = TTTOOLINFOW_V1_SIZE;
        ti.hwnd = m_hWnd;
        ti.uId = 1;
        ::SendMessageW(m_hTip, TTM_TRACKACTIVATE, FALSE, (LPARAM)&ti);
    }
    m_nTipRow = -1;
}

void CTreeList::UpdateTip(CPoint pt) {
    const int row = RowFromPoint(pt);
    CTreeListItem* pRow = row >= 0 ? m_Model.GetItem(row) : nullptr;
    CRect rItem;
    if (pRow == nullptr || CListBox::GetItemRect(row, &rItem) == LB_ERR) {
        HideTip();
        return;
    }
    if (row == m_nTipRow) {
        return;
    }
    // Where the row's text is drawn, and how wide it is in the list's font.
    pRow->GetIconRect(UI_FromRect(rItem));
    const CRect rText = UI_ToRect(pRow->GetTextRect(UI_FromRect(rItem)));
    CRect rClient;
    ::GetClientRect(m_hWnd, &rClient);
    const int room = (rText.right < rClient.right ? rText.right : rClient.right) - rText.left;
    const std::wstring text = AfxWide(pRow->GetText());
    CClientDC dc(this);
    CDrawItem plain;
    HGDIOBJ hOld = ::SelectObject(dc.m_hDC, plain.GetFont(this));
    SIZE size{0, 0};
    ::GetTextExtentPoint32W(dc.m_hDC, text.c_str(), (int)text.size(), &size);
    ::SelectObject(dc.m_hDC, hOld);
    if (text.empty() || size.cx <= room) {
        HideTip();
        return;
    }
    if (m_hTip == nullptr) {
        OS_InitCommonControls(ICC_BAR_CLASSES);
        m_hTip =
            ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                              WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP | TTS_NOANIMATE | TTS_NOFADE,
                              0, 0, 0, 0, m_hWnd, nullptr, ::GetModuleHandleW(nullptr), nullptr);
        if (m_hTip == nullptr) {
            return;
        }
        TOOLINFOW ti{};
        ti.cbSize = TTTOOLINFOW_V1_SIZE;
        ti.uFlags = TTF_TRACK | TTF_ABSOLUTE;
        ti.hwnd = m_hWnd;
        ti.uId = 1;
        ti.lpszText = const_cast<wchar_t*>(L"");
        ::SendMessageW(m_hTip, TTM_ADDTOOLW, 0, (LPARAM)&ti);
    }
    m_sTip = text;
    m_nTipRow = row;
    TOOLINFOW ti{};
    ti.cbSize = TTTOOLINFOW_V1_SIZE;
    ti.hwnd = m_hWnd;
    ti.uId = 1;
    ti.lpszText = m_sTip.data();
    ::SendMessageW(m_hTip, TTM_UPDATETIPTEXTW, 0, (LPARAM)&ti);
    // Over the row's own text, so that the whole text reads on from it.
    POINT at{rText.left - 3, rItem.top};
    ::ClientToScreen(m_hWnd, &at);
    ::SendMessageW(m_hTip, TTM_TRACKPOSITION, 0, MAKELPARAM(at.x, at.y));
    ::SendMessageW(m_hTip, TTM_TRACKACTIVATE, TRUE, (LPARAM)&ti);
    TRACKMOUSEEVENT tme{};
    tme.cbSize = sizeof tme;
    tme.dwFlags = TME_LEAVE;
    tme.hwndTrack = m_hWnd;
    ::TrackMouseEvent(&tme);
}

LRESULT CTreeList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_MOUSEMOVE: {
        const LRESULT r = CDrawListBase::WindowProc(message, wParam, lParam);
        UpdateTip(CPoint(lParam));
        return r;
    }
    case WM_MOUSELEAVE:
    case WM_VSCROLL:
        HideTip();
        break;
    case WM_DESTROY:
        HideTip();
        if (m_hTip != nullptr) {
            ::DestroyWindow(m_hTip);
            m_hTip = nullptr;
        }
        break;
    case WM_LBUTTONDOWN: {
        const LRESULT r = CDrawListBase::WindowProc(message, wParam, lParam);
        // The list box selected the row under the pointer.
        m_Model.SetSelection(GetCurSel());
        AfterLButtonDown(CPoint(lParam));
        return r;
    }
    case WM_LBUTTONDBLCLK: {
        const LRESULT r = CDrawListBase::WindowProc(message, wParam, lParam);
        m_Model.SetSelection(GetCurSel());
        const CPoint pt(lParam);
        m_Model.OnLButtonDblClk(pt.x, pt.y);
        return r;
    }
    case WM_KEYDOWN: {
        const LRESULT r = CDrawListBase::WindowProc(message, wParam, lParam);
        if (GetCurSel() != m_Model.GetSelection()) {
            m_Model.SetSelection(GetCurSel());
        }
        return r;
    }
    case WM_CHAR: {
        // The list box's own search knows no strings: the model searches.
        const LRESULT r = CDrawListBase::WindowProc(message, wParam, lParam);
        const auto unit = (char16_t)wParam;
        if (unit >= 0xD800 && unit < 0xDC00) {
            m_cHighSurrogate = unit;
            return r;
        }
        char32_t c = unit;
        if (unit >= 0xDC00 && unit < 0xE000) {
            if (m_cHighSurrogate == 0) {
                return r;
            }
            c = 0x10000 + (((char32_t)m_cHighSurrogate - 0xD800) << 10) + (unit - 0xDC00);
        }
        m_cHighSurrogate = 0;
        if (c >= 0x20) {
            m_Model.OnChar(c);
        }
        return r;
    }
    default:
        break;
    }
    return CDrawListBase::WindowProc(message, wParam, lParam);
}
