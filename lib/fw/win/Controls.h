// The platform's controls, one message per method: push buttons, statics,
// edits and list boxes. A list box's owner-draw notifications come back to
// its object (DrawItem, MeasureItem, DeleteItem) from its parent.
//
// Classes:
//   CButton, CStatic, CEdit, CListBox  the platform's controls of those classes
#pragma once

#include "lib/fw/win/Wnd.h"

#include <string>

class CButton : public CWnd {
public:
    int GetCheck() const { return (int)SendMessage(BM_GETCHECK); }
    void SetCheck(int nCheck) { SendMessage(BM_SETCHECK, (WPARAM)nCheck); }
    UINT GetState() const { return (UINT)SendMessage(BM_GETSTATE); }
    void SetState(BOOL bHighlight) { SendMessage(BM_SETSTATE, bHighlight); }
    void Click() { SendMessage(BM_CLICK); }
};

class CStatic : public CWnd {
public:
    HBITMAP SetBitmap(HBITMAP h) {
        return (HBITMAP)SendMessage(STM_SETIMAGE, IMAGE_BITMAP, (LPARAM)h);
    }
    HBITMAP GetBitmap() const { return (HBITMAP)SendMessage(STM_GETIMAGE, IMAGE_BITMAP); }
    HICON SetIcon(HICON h) { return (HICON)SendMessage(STM_SETICON, (WPARAM)h); }
    HICON GetIcon() const { return (HICON)SendMessage(STM_GETICON); }
};

class CEdit : public CWnd {
public:
    void SetLimitText(UINT n) { SendMessage(EM_LIMITTEXT, n); }
    UINT GetLimitText() const { return (UINT)SendMessage(EM_GETLIMITTEXT); }
    void SetSel(int nStart, int nEnd) { SendMessage(EM_SETSEL, (WPARAM)nStart, nEnd); }
};

class CListBox : public CWnd {
    DECLARE_DYNAMIC(CListBox)
public:
    int GetCount() const { return (int)SendMessage(LB_GETCOUNT); }
    int GetCurSel() const { return (int)SendMessage(LB_GETCURSEL); }
    // Sends no notification to the parent (-1: no selection).
    int SetCurSel(int nSelect) { return (int)SendMessage(LB_SETCURSEL, (WPARAM)nSelect); }
    int GetSel(int nIndex) const { return (int)SendMessage(LB_GETSEL, (WPARAM)nIndex); }
    // Multiple selection: -1 for every row.
    int SetSel(int nIndex, BOOL bSelect = TRUE) {
        return (int)SendMessage(LB_SETSEL, bSelect, nIndex);
    }
    int GetSelCount() const { return (int)SendMessage(LB_GETSELCOUNT); }
    DWORD_PTR GetItemData(int nIndex) const {
        return (DWORD_PTR)SendMessage(LB_GETITEMDATA, (WPARAM)nIndex);
    }
    int SetItemData(int nIndex, DWORD_PTR data) {
        return (int)SendMessage(LB_SETITEMDATA, (WPARAM)nIndex, (LPARAM)data);
    }
    int GetItemRect(int nIndex, LPRECT r) const {
        return (int)SendMessage(LB_GETITEMRECT, (WPARAM)nIndex, (LPARAM)r);
    }
    int GetItemHeight(int nIndex) const { return (int)SendMessage(LB_GETITEMHEIGHT, nIndex); }
    int SetItemHeight(int nIndex, UINT cy) {
        return (int)SendMessage(LB_SETITEMHEIGHT, (WPARAM)nIndex, MAKELPARAM(cy, 0));
    }
    void SetColumnWidth(int cx) { SendMessage(LB_SETCOLUMNWIDTH, (WPARAM)cx); }
    int GetTopIndex() const { return (int)SendMessage(LB_GETTOPINDEX); }
    // A row of text (lists with stored strings).
    int AddString(const std::string& text);
    int InsertString(int nIndex, const std::string& text);
    // A row that is only its item data (owner-drawn lists without strings).
    int AddData(DWORD_PTR data) { return (int)SendMessage(LB_ADDSTRING, 0, (LPARAM)data); }
    int InsertData(int nIndex, DWORD_PTR data) {
        return (int)SendMessage(LB_INSERTSTRING, (WPARAM)nIndex, (LPARAM)data);
    }
    int DeleteString(UINT nIndex) { return (int)SendMessage(LB_DELETESTRING, nIndex); }
    void ResetContent() { SendMessage(LB_RESETCONTENT); }
    std::string GetText(int nIndex) const;
    // The row at a client point; -1 when outside every row.
    int ItemFromPoint(CPoint pt) const;

    // The owner-draw notifications of this list.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    virtual void DeleteItem(LPDELETEITEMSTRUCT lpDeleteItemStruct);
    virtual int CompareItem(LPCOMPAREITEMSTRUCT lpCompareItemStruct);

    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};
