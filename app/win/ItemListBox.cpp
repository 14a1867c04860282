#include "app/win/ItemListBox.h"

#include "app/resource.h"
#include "app/win/PETImportExportDlg.h"
#include "app/win/PlugInSetWindows.h"
#include "lib/base/win/WINDOW.h"
#include "lib/fw/win/Services.h"
#include "lib/os/SystemLibrary.h"
#include "lib/zkl/ZKLDBG.h"
#include "lib/zkl/win/MDC.h"

#include <map>

namespace {

// Bitmap 116 with its top-right colour transparent, made on first use (for
// a context like hDC) and kept for the run: every dimmed row draws it four
// times.
const BITMAP_TRANSPARENT& DimTile(HDC hDC) {
    static const BITMAP_TRANSPARENT s_Form = [hDC] {
        BITMAP_TRANSPARENT form;
        HBITMAP h = ::LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDBMP_DISABLE_ITEM));
        ZKL_VERIFY(h != nullptr);
        if (h != nullptr) {
            const BOOL made = BITMAP_MakeTransparent(h, hDC, 1, form);
            ZKL_VERIFY(made);
            ::DeleteObject(h); // the form has its own copies
        }
        return form;
    }();
    return s_Form;
}

// One row of the platform's list: it draws the model's row at its index.
class CSetRow : public CDrawListItem {
public:
    explicit CSetRow(CItemListBox* pList) : CDrawListItem(pList), m_pOwner(pList) {}

    CSetListItem* Item() const { return m_pOwner->GetItem(m_nIndex); }

    void GetText(std::string& text) override {
        const CSetListItem* pItem = Item();
        text = pItem != nullptr ? pItem->GetText() : std::string();
    }
    HICON GetIcon() override {
        const CSetListItem* pItem = Item();
        return pItem != nullptr ? SETLIST_IconHandle(pItem->GetIcon()) : nullptr;
    }
    UINT GetTextFormat() override { return SETLIST_TextFormat(m_pOwner->Metrics()); }
    void GetTextRect(const CRect& rItem, CRect& rText) override {
        CSetListItem* pItem = Item();
        if (pItem == nullptr) {
            rText = rItem;
            return;
        }
        // The name's height in the list's font, measured on the list's context.
        CRect rMeasure;
        HDC hDC = ::GetDC(m_pOwner->m_hWnd);
        CDC dc;
        dc.Attach(hDC);
        if (!CalcTextRect(&dc, m_pOwner, rMeasure)) {
            rMeasure = CRect();
        }
        dc.Detach();
        ::ReleaseDC(m_pOwner->m_hWnd, hDC);
        rText = UI_ToRect(
            pItem->GetTextRect(m_pOwner->Metrics(), UI_FromRect(rItem), rMeasure.Height()));
    }
    void GetSelectionRect(const CRect& rItem, CRect& rSelection) override {
        const CSetListItem* pItem = Item();
        rSelection = pItem != nullptr
                         ? CRect(UI_ToRect(pItem->GetSelectionRect(m_pOwner->Metrics())))
                         : rItem;
    }
    void GetFocusRect(const CRect& rItem, CRect& rFocus) override {
        GetSelectionRect(rItem, rFocus);
    }
    COLORREF GetBkColor(BOOL bSelected) override {
        return SETLIST_BkColor(bSelected, AfxGetSysColor(COLOR_HIGHLIGHT));
    }
    COLORREF GetTextColor(BOOL bSelected) override {
        return SETLIST_TextColor(bSelected, AfxGetSysColor(COLOR_HIGHLIGHTTEXT),
                                 AfxGetSysColor(COLOR_WINDOWTEXT));
    }
    void DrawIcon(CDC* pDC, HICON hIcon, const CRect& rIcon) override {
        if (hIcon == nullptr) {
            return;
        }
        const SETLIST_METRICS m = m_pOwner->Metrics();
        const UI_RECT rRow = UI_FromRect(rIcon);
        const UI_SIZE size = SETLIST_IconSize(m);
        const UI_POINT at = SETLIST_IconOrigin(m, rRow);
        // The icon on grey at its own size, then stretched onto the row.
        {
            const CRect rArea(0, 0, m.cx, m.cy);
            CMemoryDC mem(m_pOwner, pDC, &rArea);
            if (mem.m_bOk) {
                mem.Fill(SETLIST_GREY);
                mem.GetDC()->DrawIcon(0, 0, hIcon);
                pDC->StretchBlt(at.x, at.y, size.cx, size.cy, mem.GetDC(), 0, 0, m.cx, m.cy,
                                SRCCOPY);
            }
        }
        const BOOL bFlashing = m_pOwner->IsFlashing();
        const std::vector<UI_POINT> tiles = SETLIST_DimTiles(m, rRow, m_bSelected, bFlashing);
        if (!tiles.empty()) {
            const BITMAP_TRANSPARENT& dim = DimTile(pDC->m_hDC);
            for (const UI_POINT& p : tiles) {
                BITMAP_DrawTransparentForm(dim, pDC->m_hDC, p.x, p.y);
            }
        }
        if (m_bSelected) {
            const UI_RECT f = SETLIST_FrameRect(m, rRow, TRUE);
            HPEN hPen = ::CreatePen(PS_SOLID, SETLIST_FRAME_PEN, SETLIST_BLACK);
            HGDIOBJ hOldPen = pDC->SelectObject(hPen);
            HGDIOBJ hOldBrush = pDC->SelectStockObject(NULL_BRUSH);
            pDC->Rectangle(f.left, f.top, f.right, f.bottom);
            pDC->SelectObject(hOldBrush);
            pDC->SelectObject(hOldPen);
            ::DeleteObject(hPen);
        }
    }

private:
    CItemListBox* m_pOwner;
};

} // namespace

HICON SETLIST_IconHandle(const SET_ICON& icon) {
    switch (icon.kind) {
    case SET_ICON::Resource:
        // Shared icons of the program's module: never destroyed.
        return ::LoadIconW(AfxGetResourceHandle(),
                           MAKEINTRESOURCEW(static_cast<WORD>(icon.nResource)));
    case SET_ICON::File: {
        static std::map<std::string, HICON> s_Files;
        auto it = s_Files.find(icon.path);
        if (it == s_Files.end()) {
            HICON h = (HICON)::LoadImageW(nullptr, AfxWide(icon.path).c_str(), IMAGE_ICON, 0, 0,
                                          LR_LOADFROMFILE | LR_DEFAULTSIZE);
            if (h == nullptr) {
                h = OS_ExtractIcon(AfxWide(icon.path).c_str(), 0);
                if (h == (HICON)1) {
                    h = nullptr; // not an icon file
                }
            }
            it = s_Files.emplace(icon.path, h).first;
        }
        if (it->second == nullptr) {
            // A file that is no icon (or a damaged one): the host's icon,
            // as for a set without an icon of its own.
            return SETLIST_IconHandle(CPlugInSet::FallbackIcon());
        }
        return it->second;
    }
    case SET_ICON::None:
        break;
    }
    return nullptr;
}

BEGIN_MESSAGE_MAP(CItemListBox, CEditMenuListBox)
ON_WM_DROPFILES()
END_MESSAGE_MAP()

CItemListBox::CItemListBox(CItemListBoxModel& model) : CEditMenuListBox(TRUE), m_Model(model) {}

SETLIST_METRICS CItemListBox::Metrics() const {
    SETLIST_METRICS m;
    m.bBaseSets = m_Model.IsBaseSets();
    m.cx = AfxGetSystemMetrics(SM_CXICON);
    m.cy = AfxGetSystemMetrics(SM_CYICON);
    return m;
}

void CItemListBox::MeasureCell(LPMEASUREITEMSTRUCT lpMIS) const {
    const UI_SIZE cell = SETLIST_CellSize(Metrics());
    lpMIS->itemWidth = static_cast<UINT>(cell.cx);
    lpMIS->itemHeight = static_cast<UINT>(cell.cy);
}

void CItemListBox::SyncRows() {
    SetColumnWidth(SETLIST_CellSize(Metrics()).cx);
    ResetContent();
    RowsInserted(0, m_Model.GetCount());
    SelectionChanged(m_Model.GetCurSel());
}

UINT CItemListBox::GetClipboardFormat() {
    return AfxRegisterClipboardFormat(SETLIST_CLIPBOARD_FORMAT);
}

HACCEL CItemListBox::GetAccelTable() {
    if (m_hAccel == nullptr) {
        m_hAccel = ::LoadAcceleratorsW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_ACCELERATORS));
    }
    return m_hAccel;
}

void CItemListBox::RowsInserted(int first, int count) {
    if (m_hWnd == nullptr) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        auto* pRow = new CSetRow(this);
        if (InsertItem(first + i, pRow) < 0) {
            delete pRow;
        }
    }
    // Rows after the new ones now draw other sets.
    Invalidate(FALSE);
}

void CItemListBox::RowsRemoved(int first, int count) {
    if (m_hWnd == nullptr) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        DeleteString(static_cast<UINT>(first));
    }
    Invalidate(TRUE);
}

void CItemListBox::SelectionChanged(int index) {
    if (m_hWnd != nullptr && GetCurSel() != index) {
        SetCurSel(index);
    }
}

void CItemListBox::RowChanged(int index) {
    CRect r;
    if (m_hWnd != nullptr && CListBox::GetItemRect(index, &r) != LB_ERR) {
        ::InvalidateRect(m_hWnd, &r, FALSE);
    }
}

BOOL CItemListBox::GetItemRect(int index, UI_RECT& rRect) const {
    return WINDOW_GetListItemRect(m_hWnd, index, rRect);
}

BOOL CItemListBox::FlashSelection() {
    return CEditMenuListBox::FlashSelection();
}

BOOL CItemListBox::EditSet(CPlugInSet& set, BOOL bBaseSet) {
    return PLUGINSET_EditProperties(set, nullptr, bBaseSet) == IDOK;
}

BOOL CItemListBox::ChooseImportFile(std::string& path) {
    CPETImportExportDlg dlg(TRUE, 0, GetParent());
    if (dlg.DoModal() != IDOK) {
        return FALSE;
    }
    path = dlg.GetPathName();
    return TRUE;
}

BOOL CItemListBox::ChooseExportFile(SETLIST_EXPORT kind, SETLIST_EXPORT_CHOICE& choice) {
    // The file and the box every export dialog has; FALSE on Cancel.
    const auto run = [&choice](CPETExport& dlg) {
        if (dlg.DoModal() != IDOK) {
            return FALSE;
        }
        choice.path = dlg.GetPathName();
        choice.bView = dlg.m_fViewInNotepad;
        return TRUE;
    };
    switch (kind) {
    case SETLIST_EXPORT::OneBaseSet: {
        CPETExport dlg(GetParent());
        return run(dlg);
    }
    case SETLIST_EXPORT::OneSet: {
        CPETExportOneDlg dlg(GetParent());
        if (!run(dlg)) {
            return FALSE;
        }
        choice.bExportBaseSets = dlg.m_fExportBaseSets;
        return TRUE;
    }
    case SETLIST_EXPORT::AllSets: {
        CPETExportAll dlg(GetParent());
        if (!run(dlg)) {
            return FALSE;
        }
        choice.bMasterList = dlg.m_fExportMasterList;
        return TRUE;
    }
    }
    return FALSE;
}

void CItemListBox::ViewFile(const std::string& path) {
    CPETExport viewer(GetParent());
    viewer.SetFileName(path);
    viewer.m_fViewInNotepad = TRUE;
    viewer.ViewInNotepad();
}

void CItemListBox::ListContents(const CPlugInSet& set) {
    // The report window takes a copy of what it shows.
    PLUGINSET_ListContents(const_cast<CPlugInSet&>(set));
}

BOOL CItemListBox::HasSetData() const {
    return AfxIsClipboardFormatAvailable(AfxRegisterClipboardFormat(SETLIST_CLIPBOARD_FORMAT));
}

BOOL CItemListBox::ReadSetData(std::string& bytes) {
    std::vector<BYTE> data;
    if (!AfxGetClipboardBytes(this, GetClipboardFormat(), data, SETCLIP_MAX_BYTES)) {
        return FALSE;
    }
    bytes.assign(data.begin(), data.end());
    return TRUE;
}

BOOL CItemListBox::WriteSetData(const std::string& bytes) {
    return AfxSetClipboardBytes(AfxGetMainWnd() != nullptr ? AfxGetMainWnd() : this,
                                GetClipboardFormat(), bytes.data(), bytes.size());
}

LRESULT CItemListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT r = CEditMenuListBox::WindowProc(message, wParam, lParam);
    // The model follows the selection the platform's list made (clicks, keys).
    // Reading it sends LB_GETCURSEL to this window, which comes back here:
    // that message asks nothing again (else every message would nest reads
    // until the stack or the system's limit ends them).
    if (m_hWnd != nullptr && message != WM_NCDESTROY && message != WM_DESTROY &&
        !m_bReadingSelection) {
        m_bReadingSelection = true;
        const int nCur = GetCurSel();
        m_bReadingSelection = false;
        if (nCur != m_Model.GetCurSel() && nCur < m_Model.GetCount()) {
            m_Model.OnSelChange(nCur);
        }
    }
    return r;
}

void CItemListBox::OnDropFiles(HDROP hDrop) {
    CDropFiles drop(hDrop);
    std::vector<std::string> paths;
    for (UINT i = 0; i < drop.GetCount(); ++i) {
        paths.push_back(drop.GetFile(i));
    }
    const CPoint pt = drop.GetPoint();
    drop.Finish();
    if (!paths.empty()) {
        m_Model.OnDropFiles(paths, pt.x, pt.y);
    }
}
