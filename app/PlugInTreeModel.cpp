#include "app/PlugInTreeModel.h"

#include "app/ProgramCommands.h"
#include "app/VantroDocNodes.h"

#include <new>

IMPLEMENT_DYNAMIC(CPlugInTreeModel, CCmdTarget)

BEGIN_COMMAND_MAP(CPlugInTreeModel, CCmdTarget)
ON_COMMAND(ID_CATEGORY_ENABLE_ALL, OnEnableAll)
ON_UPDATE_COMMAND_UI(ID_CATEGORY_ENABLE_ALL, OnUpdateCategoryMode)
ON_COMMAND(ID_CATEGORY_DISABLE_ALL, OnDisableAll)
ON_UPDATE_COMMAND_UI(ID_CATEGORY_DISABLE_ALL, OnUpdateCategoryMode)
ON_COMMAND(ID_CATEGORY_INDIVIDUALLY, OnIndividually)
ON_UPDATE_COMMAND_UI(ID_CATEGORY_INDIVIDUALLY, OnUpdateCategoryMode)
ON_COMMAND(ID_EDIT_SELECT_ALL, OnSelectAll)
ON_UPDATE_COMMAND_UI(ID_EDIT_SELECT_ALL, OnUpdateCategorySelect)
ON_COMMAND(ID_TREE_SELECT_NONE, OnSelectNone)
ON_UPDATE_COMMAND_UI(ID_TREE_SELECT_NONE, OnUpdateCategorySelect)
ON_COMMAND(ID_BASESET_ENABLED, OnStateEnabled)
ON_UPDATE_COMMAND_UI(ID_BASESET_ENABLED, OnUpdateState)
ON_COMMAND(ID_BASESET_DISABLED, OnStateDisabled)
ON_UPDATE_COMMAND_UI(ID_BASESET_DISABLED, OnUpdateState)
ON_COMMAND(ID_BASESET_UNUSED, OnStateUnused)
ON_UPDATE_COMMAND_UI(ID_BASESET_UNUSED, OnUpdateState)
END_COMMAND_MAP()

std::vector<UINT> PLUGINTREE_MenuCommands(UINT nMenu) {
    if (nMenu != IDR_CATEGORY_MENU && nMenu != IDR_BASESET_STATE_MENU) {
        return {};
    }
    return PROGRAM_MenuCommands(nMenu);
}

CPlugInTreeModel::CPlugInTreeModel(int nIconWidth, int nIconHeight)
    : CTreeListModel(nIconWidth, nIconHeight) {}

// The rows only point at the nodes: destroying them touches no node.
CPlugInTreeModel::~CPlugInTreeModel() = default;

BOOL CPlugInTreeModel::SetSet(CVantroDoc* pDoc, CPlugInSet* pSet, BOOL bBaseSet) {
    SetClickToggles(TRUE);
    SetShowLines(FALSE);
    std::unique_ptr<CVantroDocNode> pRoot(new (std::nothrow) CVantroDocNode(pDoc, pSet, bBaseSet));
    if (pRoot == nullptr) {
        return FALSE;
    }
    SetRoot(pRoot.get());
    Rebuild();
    m_pRoot = std::move(pRoot);
    return TRUE;
}

BOOL CPlugInTreeModel::Apply() {
    if (m_pRoot != nullptr) {
        m_pRoot->ApplyToSet();
    }
    return TRUE;
}

ITreeNode* CPlugInTreeModel::GetCurrentNode() const {
    const CTreeListItem* pItem = GetSelectedItem();
    return pItem != nullptr ? pItem->GetNode() : nullptr;
}

CPlugInCategory* CPlugInTreeModel::GetCurrentCategory() const {
    return DYNAMIC_DOWNCAST(CPlugInCategory, GetCurrentNode());
}

CStateNode* CPlugInTreeModel::GetCurrentState() const {
    return DYNAMIC_DOWNCAST(CStateNode, GetCurrentNode());
}

UINT CPlugInTreeModel::OnLButtonDownMenu(int x, int y) {
    OnLButtonDown(x, y);
    return GetCurrentState() != nullptr ? IDR_BASESET_STATE_MENU : 0;
}

UINT CPlugInTreeModel::OnRButtonDownMenu() const {
    if (GetCurrentCategory() != nullptr) {
        return IDR_CATEGORY_MENU;
    }
    if (GetCurrentState() != nullptr) {
        return IDR_BASESET_STATE_MENU;
    }
    return 0;
}

UINT CPlugInTreeModel::AfterRightClickSelect() const {
    const CTreeListItem* pItem = GetSelectedItem();
    if (GetCurrentCategory() == nullptr || pItem == nullptr || !pItem->IsContainerItem()) {
        return 0;
    }
    return static_cast<const CTreeContainerItem*>(pItem)->IsExpanded() ? 0 : IDR_CATEGORY_MENU;
}

CTreeContainerItem* CPlugInTreeModel::SelectedBranch() const {
    CTreeListItem* pItem = GetSelectedItem();
    if (pItem == nullptr || !pItem->IsContainerItem() ||
        dynamic_cast<const CTriangleNode*>(pItem->GetNode()) == nullptr) {
        return nullptr;
    }
    return static_cast<CTreeContainerItem*>(pItem);
}

BOOL CPlugInTreeModel::OnKeyDown(UINT vkey, BOOL bShift, UINT& nMenu) {
    nMenu = 0;
    switch (vkey) {
    case PLUGINTREE_VK_APPS:
        nMenu = OnRButtonDownMenu();
        return TRUE;
    case PLUGINTREE_VK_F10:
        if (!bShift) {
            return FALSE;
        }
        nMenu = OnRButtonDownMenu();
        return TRUE;
    case PLUGINTREE_VK_RIGHT:
        if (CTreeContainerItem* pBranch = SelectedBranch()) {
            if (!pBranch->IsExpanded()) {
                pBranch->Toggle();
            } else if (const CTreeListItem* pNext = GetItem(pBranch->m_nIndex + 1);
                       pNext != nullptr && pNext->m_nLevel > pBranch->m_nLevel) {
                SetSelection(pBranch->m_nIndex + 1);
            }
        }
        return TRUE; // never the list box's (it would move down a row)
    case PLUGINTREE_VK_LEFT: {
        CTreeContainerItem* pBranch = SelectedBranch();
        if (pBranch != nullptr && pBranch->IsExpanded()) {
            pBranch->Toggle();
            return TRUE;
        }
        const CTreeListItem* pItem = GetSelectedItem();
        if (pItem != nullptr) {
            for (int i = pItem->m_nIndex - 1; i >= 0; --i) {
                const CTreeListItem* pUp = GetItem(i);
                if (pUp != nullptr && pUp->m_nLevel < pItem->m_nLevel) {
                    SetSelection(i);
                    break;
                }
            }
        }
        return TRUE;
    }
    default:
        return FALSE;
    }
}

BOOL CPlugInTreeModel::OnTreeChar(char32_t c) {
    switch (c) {
    case U' ': {
        CTreeListItem* pItem = GetSelectedItem();
        if (pItem != nullptr && pItem->IsContainerItem()) {
            if (ITreeListView* pView = GetView()) {
                UI_RECT r;
                if (pView->GetItemRect(pItem->m_nIndex, r)) {
                    pView->Invalidate(r, FALSE);
                }
            }
            static_cast<CTreeContainerItem*>(pItem)->Toggle();
        }
        return TRUE;
    }
    case U'+':
    case U'*':
        if (CTreeContainerItem* pBranch = SelectedBranch();
            pBranch != nullptr && !pBranch->IsExpanded()) {
            pBranch->Toggle();
        }
        return TRUE;
    case U'-':
        if (CTreeContainerItem* pBranch = SelectedBranch();
            pBranch != nullptr && pBranch->IsExpanded()) {
            pBranch->Toggle();
        }
        return TRUE;
    default:
        return FALSE;
    }
}

void CPlugInTreeModel::RedrawAll() {
    if (ITreeListView* pView = GetView()) {
        pView->Invalidate(pView->GetClientRect(), TRUE);
    }
}

void CPlugInTreeModel::SetMode(int nMode) {
    if (CPlugInCategory* pCategory = GetCurrentCategory()) {
        pCategory->m_Mode = nMode;
        pCategory->UpdateCaption();
        RedrawAll();
    }
}

void CPlugInTreeModel::SetState(char state) {
    if (CStateNode* pState = GetCurrentState()) {
        pState->SetState(state);
        RedrawAll();
    }
}

void CPlugInTreeModel::OnEnableAll() {
    SetMode(CATEGORY_MODE_ALL);
}

void CPlugInTreeModel::OnDisableAll() {
    SetMode(CATEGORY_MODE_NONE);
}

void CPlugInTreeModel::OnIndividually() {
    SetMode(CATEGORY_MODE_INDIVIDUAL);
}

void CPlugInTreeModel::OnSelectAll() {
    if (CPlugInCategory* pCategory = GetCurrentCategory()) {
        pCategory->SetAllChecked(TRUE);
        RedrawAll();
    }
}

void CPlugInTreeModel::OnSelectNone() {
    if (CPlugInCategory* pCategory = GetCurrentCategory()) {
        pCategory->SetAllChecked(FALSE);
        RedrawAll();
    }
}

void CPlugInTreeModel::OnStateEnabled() {
    SetState('+');
}

void CPlugInTreeModel::OnStateDisabled() {
    SetState('-');
}

void CPlugInTreeModel::OnStateUnused() {
    SetState(' ');
}

void CPlugInTreeModel::OnUpdateCategoryMode(CCmdUI* pCmdUI) {
    const CPlugInCategory* pCategory = GetCurrentCategory();
    pCmdUI->Enable(pCategory != nullptr ? TRUE : FALSE);
    const int nMode = pCmdUI->m_nID == ID_CATEGORY_ENABLE_ALL    ? CATEGORY_MODE_ALL
                      : pCmdUI->m_nID == ID_CATEGORY_DISABLE_ALL ? CATEGORY_MODE_NONE
                                                                 : CATEGORY_MODE_INDIVIDUAL;
    pCmdUI->SetCheck(pCategory != nullptr && pCategory->m_Mode == nMode ? 1 : 0);
}

void CPlugInTreeModel::OnUpdateCategorySelect(CCmdUI* pCmdUI) {
    pCmdUI->Enable(GetCurrentCategory() != nullptr ? TRUE : FALSE);
}

void CPlugInTreeModel::OnUpdateState(CCmdUI* pCmdUI) {
    const CStateNode* pState = GetCurrentState();
    pCmdUI->Enable(pState != nullptr ? TRUE : FALSE);
    const char state = pCmdUI->m_nID == ID_BASESET_ENABLED    ? '+'
                       : pCmdUI->m_nID == ID_BASESET_DISABLED ? '-'
                                                              : ' ';
    // A state other than '+' and '-' (one read from a set file) shows as unused.
    const char shown = pState == nullptr                                  ? 0
                       : pState->m_State == '+' || pState->m_State == '-' ? pState->m_State
                                                                          : ' ';
    pCmdUI->SetCheck(shown == state ? 1 : 0);
}
