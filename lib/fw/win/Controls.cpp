#include "lib/fw/win/Controls.h"

IMPLEMENT_DYNAMIC(CListBox, CWnd)

int CListBox::AddString(const std::string& text) {
    const std::wstring w = AfxWide(text);
    return (int)SendMessage(LB_ADDSTRING, 0, (LPARAM)w.c_str());
}

int CListBox::InsertString(int nIndex, const std::string& text) {
    const std::wstring w = AfxWide(text);
    return (int)SendMessage(LB_INSERTSTRING, (WPARAM)nIndex, (LPARAM)w.c_str());
}

std::string CListBox::GetText(int nIndex) const {
    const int n = (int)SendMessage(LB_GETTEXTLEN, (WPARAM)nIndex);
    if (n <= 0) {
        return {};
    }
    std::wstring w((size_t)n + 1, L'\0');
    SendMessage(LB_GETTEXT, (WPARAM)nIndex, (LPARAM)w.data());
    return AfxUtf8(w.c_str());
}

int CListBox::ItemFromPoint(CPoint pt) const {
    const int n = GetCount();
    for (int i = 0; i < n; ++i) {
        RECT r;
        if (GetItemRect(i, &r) == LB_ERR) {
            break;
        }
        if (::PtInRect(&r, pt)) {
            return i;
        }
    }
    return -1;
}

void CListBox::DrawItem(LPDRAWITEMSTRUCT) {}

void CListBox::MeasureItem(LPMEASUREITEMSTRUCT) {}

void CListBox::DeleteItem(LPDELETEITEMSTRUCT) {}

int CListBox::CompareItem(LPCOMPAREITEMSTRUCT) {
    return 0;
}

BOOL CListBox::OnChildNotify(UINT message, WPARAM, LPARAM lParam, LRESULT* pResult) {
    switch (message) {
    case WM_DRAWITEM:
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        *pResult = TRUE;
        return TRUE;
    case WM_MEASUREITEM:
        MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
        *pResult = TRUE;
        return TRUE;
    case WM_DELETEITEM:
        DeleteItem(reinterpret_cast<LPDELETEITEMSTRUCT>(lParam));
        *pResult = TRUE;
        return TRUE;
    case WM_COMPAREITEM:
        *pResult = CompareItem(reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam));
        return TRUE;
    default:
        return FALSE;
    }
}
