#include "lib/zkl/TREELIST.h"

#include "lib/base/DIAG.h"
#include "lib/zkl/ITREE.h"

#include <algorithm>
#include <utility>

namespace {

const char kModule[] = "TREELIST";
// The lines its reports name.
constexpr int kLineItemNode = 39;
constexpr int kLineNotContainer = 250;
constexpr int kLineNoImage = 264;
constexpr int kLineClickNotContainer = 295;
constexpr int kLineNoTree = 438;
constexpr int kLineNoItem = 446;
constexpr int kLineChildNull = 505;
constexpr int kLineDblClkNoItem = 525;
constexpr int kLineDblClkNoRect = 531;
constexpr int kLineClickNoItem = 542;
constexpr int kLineClickNoRect = 548;

// The first code point of a UTF-8 text; a broken or cut sequence gives its
// first byte.
char32_t FirstCodePoint(std::string_view text) {
    if (text.empty()) {
        return 0;
    }
    const auto b0 = static_cast<unsigned char>(text[0]);
    std::size_t n = 0;
    char32_t c = b0;
    if (b0 >= 0xC0 && b0 < 0xE0) {
        n = 1;
        c = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 < 0xF0) {
        n = 2;
        c = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 < 0xF8) {
        n = 3;
        c = b0 & 0x07;
    }
    if (n == 0 || text.size() <= n) {
        return b0;
    }
    for (std::size_t i = 1; i <= n; ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if ((b & 0xC0) != 0x80) {
            return b0;
        }
        c = (c << 6) | (b & 0x3F);
    }
    return c;
}

} // namespace

char32_t TREELIST_ToLower(char32_t c) {
    if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) {
        return c + 0x20;
    }
    return c;
}

char32_t TREELIST_FirstCharLower(std::string_view text) {
    return TREELIST_ToLower(FirstCodePoint(text));
}

// ---- CTreeListItem ----------------------------------------------------------

CTreeListItem::CTreeListItem(CTreeListModel* pList, int nLevel, ITreeNode* pNode)
    : m_nLevel(nLevel), m_nIndent(nLevel * (pList != nullptr ? pList->GetIndentStep() : 0)),
      m_pNode(pNode), m_pList(pList) {
    if (pNode == nullptr) {
        DIAG_Assert("pNode", kModule, kLineItemNode);
    }
}

const char* CTreeListItem::GetText() const {
    const char* name = m_pNode != nullptr ? m_pNode->GetName() : nullptr;
    return name != nullptr ? name : "";
}

int CTreeListItem::Measure(const UI_RECT* pIconBounds, int nTextHeight) {
    const int nIconHeight = m_pList != nullptr ? m_pList->GetIconHeight() : 32;
    m_nHeight = nIconHeight / 2 + 1;
    m_bHasIcon = pIconBounds != nullptr ? TRUE : FALSE;
    if (pIconBounds != nullptr) {
        m_nTextHeight = nTextHeight;
        m_rIconBounds = *pIconBounds;
        m_nHeight = std::max(m_rIconBounds.bottom, m_nTextHeight) + 2;
    }
    return m_nHeight;
}

UI_RECT CTreeListItem::IconRectIn(const UI_RECT& rRow) const {
    UI_RECT r = rRow;
    r.left += m_nIndent;
    r.right = r.left + m_rIconBounds.right + 1;
    const int nIconHeight = m_rIconBounds.bottom - m_rIconBounds.top;
    if (nIconHeight + 2 < rRow.Height()) {
        r.top += (rRow.Height() - nIconHeight - 2) / 2;
    }
    return r;
}

UI_RECT CTreeListItem::GetIconRect(const UI_RECT& rRow) {
    const UI_RECT r = IconRectIn(rRow);
    m_nIconLeft = r.left;
    m_nIconRight = r.right;
    return r;
}

UI_RECT CTreeListItem::GetTextRect(const UI_RECT& rRow) {
    UI_RECT r = rRow;
    r.left = m_nIconRight + 1;
    m_nTextLeft = r.left;
    return r;
}

UI_RECT CTreeListItem::GetSelectionRect(const UI_RECT& rRow, int nTextWidth) const {
    UI_RECT r = rRow;
    r.left = m_nIconLeft - 2;
    r.right = m_nTextLeft + nTextWidth + 2;
    return r;
}

UI_RECT CTreeListItem::GetFocusRect(const UI_RECT& rRow, int nTextWidth) const {
    UI_RECT r = GetSelectionRect(rRow, nTextWidth);
    r.right += 1;
    return r;
}

void CTreeListItem::GetIconOrigin(const UI_RECT& rIcon, int& x, int& y) {
    x = rIcon.left + 1;
    y = rIcon.top + 1;
}

BOOL CTreeListItem::HasLaterSibling(int k) const {
    if (m_pList == nullptr || m_nIndex < 0) {
        return FALSE;
    }
    const int n = m_pList->GetCount();
    for (int i = m_nIndex + 1; i < n; ++i) {
        const int level = m_pList->GetItem(i)->m_nLevel;
        if (level == k) {
            return TRUE;
        }
        if (level < k) {
            return FALSE;
        }
    }
    return FALSE;
}

std::vector<TREELIST_LINE> CTreeListItem::GetConnectorLines(const UI_RECT& rRow,
                                                            const UI_RECT& rIcon) const {
    std::vector<TREELIST_LINE> lines;
    const int L = m_nLevel;
    if (m_pList == nullptr || !m_pList->GetShowLines() || L <= 0) {
        return lines;
    }
    const int I = m_pList->GetIndentStep();
    const int mid = rRow.top + (rRow.bottom - rRow.top) / 2;
    for (int d = L - 1; d >= 0; --d) {
        const int x = rRow.left + (d + 1) * I - I / 2;
        if (d == L - 1) {
            BOOL bContinues = FALSE;
            if (IsContainerItem()) {
                bContinues = HasLaterSibling(L);
            } else {
                const CTreeListItem* pNext =
                    m_nIndex >= 0 ? m_pList->GetItem(m_nIndex + 1) : nullptr;
                bContinues = (pNext != nullptr ? pNext->m_nLevel : -1) >= L ? TRUE : FALSE;
            }
            lines.push_back({x, rRow.top, x, bContinues ? rRow.bottom : mid});
            lines.push_back({x, mid, rIcon.left - 2, mid});
        } else if (HasLaterSibling(d + 1)) {
            lines.push_back({x, rRow.top, x, rRow.bottom});
        }
    }
    return lines;
}

BOOL CTreeListItem::HitsIcon(int x, int y, const UI_RECT& rRow) const {
    if (!m_bHasIcon) {
        return FALSE;
    }
    // The icon's place in this rectangle (the layout remembered may be of
    // another paint), and its visible bounds moved to where it is drawn.
    int ox = 0;
    int oy = 0;
    GetIconOrigin(IconRectIn(rRow), ox, oy);
    const UI_RECT drawn{ox + m_rIconBounds.left, oy + m_rIconBounds.top, ox + m_rIconBounds.right,
                        oy + m_rIconBounds.bottom};
    return drawn.Contains(x, y) ? TRUE : FALSE;
}

// ---- CTreeLeafItem, CTreeContainerItem --------------------------------------

UINT CTreeLeafItem::GetIconID() const {
    return m_pNode != nullptr ? m_pNode->GetImage(FALSE) : 0;
}

CTreeContainerItem::CTreeContainerItem(CTreeListModel* pList, int nLevel, ITreeNode* pNode)
    : CTreeListItem(pList, nLevel, pNode) {
    if (pNode != nullptr && !pNode->IsContainer()) {
        DIAG_Assert("pContainer->IsContainer()", kModule, kLineNotContainer);
    }
}

UINT CTreeContainerItem::GetIconID() const {
    const UINT nID = m_pNode != nullptr ? m_pNode->GetImage(m_bCollapsed) : 0;
    if (nID == 0) {
        DIAG_Assert("0", kModule, kLineNoImage);
    }
    return nID;
}

ITreeNodeContainer* CTreeContainerItem::Container() const {
    return m_pNode != nullptr && m_pNode->IsContainer() ? static_cast<ITreeNodeContainer*>(m_pNode)
                                                        : nullptr;
}

void CTreeContainerItem::OnClick(int x, int y, const UI_RECT& rRow) {
    if (m_pList != nullptr && m_pList->GetView() != nullptr) {
        m_pList->GetView()->Invalidate(rRow, FALSE);
    }
    ITreeNodeContainer* pContainer = Container();
    if (pContainer == nullptr) {
        DIAG_Assert("m_pNode->IsContainer()", kModule, kLineClickNotContainer);
        return;
    }
    if ((pContainer->GetClickFlags() & TREENODE_CLICK_ICON_ONLY) != 0 && !HitsIcon(x, y, rRow)) {
        return;
    }
    Toggle();
}

void CTreeContainerItem::Toggle() {
    if (m_bCollapsed) {
        m_bCollapsed = FALSE;
        Expand();
    } else {
        m_bCollapsed = TRUE;
        Collapse();
    }
}

template <class Change> void CTreeContainerItem::ChangeRows(Change change) {
    ITreeListView* pView = m_pList->GetView();
    const BOOL bHadScrollBar = pView != nullptr ? pView->HasVerticalScrollBar() : FALSE;
    const int nCountBefore = m_pList->GetCount();
    if (pView != nullptr) {
        pView->LockRedraw();
    }
    change();
    if (pView != nullptr) {
        pView->UnlockRedraw();
    }
    m_pList->RepaintAfterToggle(m_nIndex, bHadScrollBar, nCountBefore);
}

void CTreeContainerItem::Expand() {
    ITreeNodeContainer* pContainer = Container();
    if (m_pList == nullptr || pContainer == nullptr) {
        return;
    }
    ChangeRows([&] { m_pList->InsertChildren(this, pContainer, m_nLevel + 1, m_nIndex + 1); });
}

void CTreeContainerItem::Collapse() {
    ITreeNodeContainer* pContainer = Container();
    if (m_pList == nullptr) {
        return;
    }
    ChangeRows([&] {
        if (m_nIndex != -1) {
            const int end = m_pList->EndOfBranch(m_nIndex);
            m_pList->RemoveRows(m_nIndex + 1, end - (m_nIndex + 1));
        }
        // The node hears of every close as of every open: a click on a check
        // box row changes its mark whichever way the row goes.
        if (pContainer != nullptr) {
            pContainer->OnCollapse();
        }
    });
}

// ---- CTreeListModel ---------------------------------------------------------

CTreeListModel::CTreeListModel(int nIconWidth, int nIconHeight)
    : m_nIndentStep(nIconWidth >> 1), m_nIconHeight(nIconHeight) {}

CTreeListModel::~CTreeListModel() = default;

BOOL CTreeListModel::SetRoot(ITreeNodeContainer* pTree) {
    if (pTree == nullptr) {
        DIAG_Assert("pTree", kModule, kLineNoTree);
    }
    m_pTree = pTree;
    return TRUE;
}

BOOL CTreeListModel::Rebuild() {
    RemoveRows(0, GetCount());
    SetSelection(-1);
    if (m_pTree != nullptr) {
        InsertChildren(nullptr, m_pTree, 0, 0);
    }
    return TRUE;
}

int CTreeListModel::InsertChildren(CTreeListItem* pParent, ITreeNodeContainer* pContainer,
                                   int nLevel, int nFirst) {
    if (pContainer == nullptr) {
        return 0;
    }
    pContainer->OnExpand();
    const int n = pContainer->GetCount();
    if (n <= 0) {
        return 0;
    }
    // All the rows first, then one insertion: a branch of thousands of
    // children moves the rows below it once.
    std::vector<std::unique_ptr<CTreeListItem>> rows;
    rows.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        ITreeNode* pChild = nullptr;
        if (!pContainer->GetAt(i, pChild)) {
            continue;
        }
        if (pChild == nullptr) {
            DIAG_Assert("pNode", kModule, kLineChildNull);
            continue;
        }
        CTreeListItem* pItem = pChild->IsContainer() ? CreateContainerItem(pParent, pChild, nLevel)
                                                     : CreateLeafItem(pParent, pChild, nLevel);
        if (pItem != nullptr) {
            rows.emplace_back(pItem);
        }
    }
    InsertRows(nFirst, rows);
    return n;
}

int CTreeListModel::InsertNode(CTreeListItem* pParent, ITreeNode* pNode, int nLevel,
                               int nPosition) {
    if (pNode == nullptr) {
        return -1;
    }
    CTreeListItem* pItem = pNode->IsContainer() ? CreateContainerItem(pParent, pNode, nLevel)
                                                : CreateLeafItem(pParent, pNode, nLevel);
    if (pItem == nullptr) {
        return -1;
    }
    return AddListItem(pItem, nPosition);
}

CTreeListItem* CTreeListModel::CreateLeafItem(CTreeListItem* pParent, ITreeNode* pNode,
                                              int nLevel) {
    (void)pParent;
    return new CTreeLeafItem(this, nLevel, pNode);
}

CTreeListItem* CTreeListModel::CreateContainerItem(CTreeListItem* pParent, ITreeNode* pNode,
                                                   int nLevel) {
    (void)pParent;
    return new CTreeContainerItem(this, nLevel, pNode);
}

int CTreeListModel::AddListItem(CTreeListItem* pItem, int nPosition) {
    if (pItem == nullptr) {
        DIAG_Assert("pListItem", kModule, kLineNoItem);
        return -1;
    }
    std::vector<std::unique_ptr<CTreeListItem>> rows;
    rows.emplace_back(pItem);
    const int index = nPosition >= 0 && nPosition < GetCount() ? nPosition : GetCount();
    InsertRows(index, rows);
    return index;
}

void CTreeListModel::InsertRows(int nPosition, std::vector<std::unique_ptr<CTreeListItem>>& rows) {
    if (rows.empty()) {
        return;
    }
    const int first = std::clamp(nPosition, 0, GetCount());
    const int count = static_cast<int>(rows.size());
    m_Rows.insert(m_Rows.begin() + first, std::make_move_iterator(rows.begin()),
                  std::make_move_iterator(rows.end()));
    rows.clear();
    Renumber(first);
    if (m_pView != nullptr) {
        m_pView->RowsInserted(first, count);
    }
    if (m_nSelection >= first) {
        SetSelection(m_nSelection + count);
    }
}

void CTreeListModel::RemoveRows(int first, int count) {
    first = std::clamp(first, 0, GetCount());
    count = std::clamp(count, 0, GetCount() - first);
    if (count == 0) {
        return;
    }
    m_Rows.erase(m_Rows.begin() + first, m_Rows.begin() + first + count);
    Renumber(first);
    if (m_pView != nullptr) {
        m_pView->RowsRemoved(first, count);
    }
    if (m_nSelection >= first + count) {
        SetSelection(m_nSelection - count);
    } else if (m_nSelection >= first) {
        // The selected row went with its branch: the row that held the
        // branch takes the selection.
        SetSelection(first > 0 ? first - 1 : (GetCount() > 0 ? 0 : -1));
    }
}

void CTreeListModel::Renumber(int from) {
    for (int i = std::max(from, 0); i < GetCount(); ++i) {
        m_Rows[static_cast<std::size_t>(i)]->m_nIndex = i;
    }
}

int CTreeListModel::EndOfBranch(int nIndex) const {
    const CTreeListItem* pItem = GetItem(nIndex);
    if (pItem == nullptr) {
        return GetCount();
    }
    int i = nIndex + 1;
    while (i < GetCount() && m_Rows[static_cast<std::size_t>(i)]->m_nLevel > pItem->m_nLevel) {
        ++i;
    }
    return i;
}

CTreeListItem* CTreeListModel::GetItem(int index) const {
    return index >= 0 && index < GetCount() ? m_Rows[static_cast<std::size_t>(index)].get()
                                            : nullptr;
}

void CTreeListModel::SetSelection(int index) {
    const int nNew = index >= 0 && index < GetCount() ? index : -1;
    if (nNew == m_nSelection) {
        return;
    }
    m_nSelection = nNew;
    if (m_pView != nullptr) {
        m_pView->SelectionChanged(m_nSelection);
    }
}

void CTreeListModel::ClickSelected(int x, int y, int nLineNoItem, int nLineNoRect) {
    CTreeListItem* pItem = GetSelectedItem();
    if (pItem == nullptr) {
        DIAG_Assert("pListItem", kModule, nLineNoItem);
        return;
    }
    UI_RECT r;
    if (m_pView == nullptr || !m_pView->GetItemRect(pItem->m_nIndex, r)) {
        DIAG_Assert("GetItemRect(sel, r)!=LB_ERR", kModule, nLineNoRect);
        return;
    }
    pItem->OnClick(x, y, r);
}

void CTreeListModel::OnLButtonDown(int x, int y) {
    if (m_bClickToggles) {
        ClickSelected(x, y, kLineClickNoItem, kLineClickNoRect);
    }
}

void CTreeListModel::OnLButtonDblClk(int x, int y) {
    ClickSelected(x, y, kLineDblClkNoItem, kLineDblClkNoRect);
}

void CTreeListModel::OnChar(char32_t c) {
    const char32_t key = TREELIST_ToLower(c);
    for (int i = m_nSelection >= 0 ? m_nSelection + 1 : 0; i < GetCount(); ++i) {
        const CTreeListItem* pItem = GetItem(i);
        const char* name =
            pItem != nullptr && pItem->GetNode() != nullptr ? pItem->GetNode()->GetName() : nullptr;
        if (name == nullptr) {
            return;
        }
        if (TREELIST_FirstCharLower(name) == key) {
            SetSelection(i);
            return;
        }
    }
}

void CTreeListModel::RepaintAfterToggle(int nIndex, BOOL bHadScrollBar, int nCountBefore) {
    if (m_pView == nullptr) {
        return;
    }
    if ((m_pView->HasVerticalScrollBar() ? TRUE : FALSE) != (bHadScrollBar ? TRUE : FALSE)) {
        return; // the list box repaints everything itself
    }
    m_pView->CancelRepaint();
    UI_RECT r;
    if (!m_pView->GetItemRect(nIndex, r)) {
        return;
    }
    if (GetCount() != nCountBefore) {
        r.bottom = m_pView->GetClientRect().bottom;
    }
    m_pView->Invalidate(r, TRUE);
}
