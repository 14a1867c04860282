#include "app/VantroDocNodes.h"

#include "app/Membership.h"
#include "app/PlugInAP.h"
#include "app/PlugInSet.h"
#include "app/VantroDoc.h"
#include "lib/base/STRINGLIST.h"

#include <cstdio>
#include <memory>
#include <string_view>

IMPLEMENT_DYNAMIC(CTriangleNode, CTreeNodes)
IMPLEMENT_DYNAMIC(CBaseSetContainer, CTriangleNode)
IMPLEMENT_DYNAMIC(CCheckBoxNode, CTreeNodes)
IMPLEMENT_DYNAMIC(CStateNode, CTreeNodes)
IMPLEMENT_DYNAMIC(CPlugInSelector, CCheckBoxNode)
IMPLEMENT_DYNAMIC(CPlugInCategory, CTriangleNode)
IMPLEMENT_DYNAMIC(CVantroDocNode, CTreeNodes)

// ---- Branches ---------------------------------------------------------------

UINT CTriangleNode::GetImage(BOOL bCollapsed) const {
    return bCollapsed ? IDI_TREE_COLLAPSED : IDI_TREE_EXPANDED;
}

// ---- Check boxes ------------------------------------------------------------

CCheckBoxNode::CCheckBoxNode(const char* name, CTreeNodes* pParent, BOOL bChecked)
    : CTreeNodes(name, pParent), m_bChecked(bChecked ? TRUE : FALSE) {}

CCheckBoxNode::CCheckBoxNode(std::string name, CTreeNodes* pParent, BOOL bChecked)
    : CTreeNodes(std::move(name), pParent), m_bChecked(bChecked ? TRUE : FALSE) {}

int CCheckBoxNode::GetCategoryMode() const {
    const auto* pCategory = DYNAMIC_DOWNCAST(CPlugInCategory, m_pParent);
    return pCategory != nullptr ? pCategory->m_Mode : CATEGORY_MODE_INDIVIDUAL;
}

UINT CCheckBoxNode::GetImage(BOOL) const {
    switch (GetCategoryMode()) {
    case CATEGORY_MODE_ALL:
        return IDI_TREE_ALL_OF_CATEGORY;
    case CATEGORY_MODE_NONE:
        return IDI_TREE_NONE_OF_CATEGORY;
    default:
        return m_bChecked ? IDI_TREE_CHECKED : IDI_TREE_UNCHECKED;
    }
}

void CCheckBoxNode::OnExpand() {
    m_bChecked = m_bChecked ? FALSE : TRUE;
}

void CCheckBoxNode::OnCollapse() {
    OnExpand();
}

CPlugInSelector::CPlugInSelector(CPlugInCategory* pCategory, const CPlugInAP* pPlugIn,
                                 BOOL bChecked)
    : CCheckBoxNode(pPlugIn != nullptr ? pPlugIn->GetDescription() : std::string(), pCategory,
                    bChecked),
      m_pPlugIn(pPlugIn) {}

// ---- Base-set states --------------------------------------------------------

CStateNode::CStateNode(const char* name, CTreeNodes* pParent, char state)
    : CTreeNodes(name, pParent), m_State(state) {}

UINT CStateNode::GetImage(BOOL) const {
    switch (m_State) {
    case '+':
        return IDI_BASESET_ENABLED;
    case '-':
        return IDI_BASESET_DISABLED;
    default:
        return IDI_BASESET_UNUSED;
    }
}

void CStateNode::OnExpand() {
    switch (m_State) {
    case '+':
        m_State = '-';
        break;
    case '-':
        m_State = ' ';
        break;
    default:
        m_State = '+';
        break;
    }
}

void CStateNode::OnCollapse() {
    OnExpand();
}

// ---- Categories -------------------------------------------------------------

CPlugInCategory::CPlugInCategory(const char* name, CTreeNodes* pParent, char state)
    : CTriangleNode(name, pParent), m_Mode(state == '+'   ? CATEGORY_MODE_ALL
                                           : state == '-' ? CATEGORY_MODE_NONE
                                                          : CATEGORY_MODE_INDIVIDUAL) {}

void CPlugInCategory::UpdateCaption() {
    const int n = GetCount();
    char counts[64];
    switch (m_Mode) {
    case CATEGORY_MODE_NONE:
        std::snprintf(counts, sizeof counts, " (None of %d)", n);
        break;
    case CATEGORY_MODE_ALL:
        std::snprintf(counts, sizeof counts, " (All of %d)", n);
        break;
    default:
        std::snprintf(counts, sizeof counts, " (%d/%d)", CountChecked(), n);
        break;
    }
    m_Caption = m_Name + counts;
}

int CPlugInCategory::CountChecked() const {
    int n = 0;
    for (const ITreeNode* pChild : m_Children) {
        const auto* pBox = DYNAMIC_DOWNCAST(CCheckBoxNode, pChild);
        n += pBox != nullptr && pBox->m_bChecked ? 1 : 0;
    }
    return n;
}

void CPlugInCategory::SetAllChecked(BOOL bChecked) {
    for (ITreeNode* pChild : m_Children) {
        if (auto* pBox = DYNAMIC_DOWNCAST(CCheckBoxNode, pChild)) {
            pBox->m_bChecked = bChecked ? TRUE : FALSE;
        }
    }
}

void CPlugInCategory::CollectChecked(STRINGLIST* pList) const {
    for (const ITreeNode* pChild : m_Children) {
        const auto* pSelector = DYNAMIC_DOWNCAST(CPlugInSelector, pChild);
        if (pSelector != nullptr && pSelector->m_bChecked && pSelector->m_pPlugIn != nullptr) {
            STRINGLIST_Add(pList, pSelector->m_pPlugIn->m_RelativePath.c_str());
        }
    }
}

void CPlugInCategory::StoreState(CMapStringToState& states) const {
    const char state = m_Mode == CATEGORY_MODE_ALL ? '+' : m_Mode == CATEGORY_MODE_NONE ? '-' : ' ';
    states.SetState(m_Name, state);
}

// ---- The root ---------------------------------------------------------------

CVantroDocNode::CVantroDocNode(CVantroDoc* pDoc, CPlugInSet* pSet, BOOL bBaseSet)
    : CTreeNodes("", nullptr), m_pDoc(pDoc), m_pSet(pSet), m_bBaseSet(bBaseSet ? TRUE : FALSE) {
    if (m_bBaseSet) {
        if (m_pSet != nullptr) {
            m_pSet->m_BaseSetStates.RemoveAll();
        }
    } else {
        auto* pBranch = new CBaseSetContainer("Base Sets", this);
        Add(pBranch);
        if (m_pDoc != nullptr) {
            for (int i = 0; i < m_pDoc->m_BaseSets.GetCount(); ++i) {
                const CPlugInSet* pBase = m_pDoc->m_BaseSets.GetAt(i);
                if (pBase == nullptr) {
                    continue;
                }
                const char state =
                    m_pSet != nullptr ? m_pSet->m_BaseSetStates.GetState(pBase->m_Name) : ' ';
                pBranch->Add(new CStateNode(pBase->m_Name.c_str(), pBranch, state));
            }
        }
    }
    for (int i = 0; const char* name = CPlugInAP::GetCategoryName(i); ++i) {
        if (CPlugInAP::GetCategoryCount(name) == 0) {
            continue;
        }
        const char state = m_pSet != nullptr ? m_pSet->m_CategoryStates.GetState(name) : ' ';
        auto* pCategory = new CPlugInCategory(name, this, state);
        Add(pCategory);
        m_Categories.SetAt(name, pCategory);
    }
    if (m_pDoc != nullptr && !m_Categories.IsEmpty()) {
        // One case-insensitive index of the set's own list for the whole walk.
        const CNoCaseIndex chosen(m_pSet != nullptr ? m_pSet->m_pPlugIns : nullptr);
        CPlugInCategory* pLast = nullptr;
        std::string_view lastName;
        for (const auto& [key, value] : m_pDoc->m_MasterList) {
            const auto* pRecord = dynamic_cast<const CPlugInAP*>(value);
            if (pRecord == nullptr) {
                continue;
            }
            const std::string_view category(pRecord->m_Category);
            // Records of one category mostly come together: the last
            // category found is tried first.
            if (pLast == nullptr || category != lastName) {
                CObject* pFound = nullptr;
                pLast = m_Categories.Lookup(category, pFound)
                            ? static_cast<CPlugInCategory*>(pFound)
                            : nullptr;
                lastName = pLast != nullptr ? std::string_view(pLast->m_Name) : std::string_view();
            }
            if (pLast != nullptr) {
                const BOOL bChecked =
                    chosen.Contains(std::string_view(pRecord->m_RelativePath)) ? TRUE : FALSE;
                pLast->Add(new CPlugInSelector(pLast, pRecord, bChecked));
            }
        }
    }
    for (auto& [name, pNode] : m_Categories) {
        (void)name;
        static_cast<CPlugInCategory*>(pNode)->UpdateCaption();
    }
}

CPlugInCategory* CVantroDocNode::FindCategory(const std::string& name) const {
    CObject* pFound = nullptr;
    return m_Categories.Lookup(name, pFound) ? static_cast<CPlugInCategory*>(pFound) : nullptr;
}

void CVantroDocNode::ApplyToSet() {
    if (m_pSet == nullptr || m_pSet->m_pPlugIns == nullptr) {
        return;
    }
    // The set's own entries that no row shows (plug-ins this host does not
    // have, or of a category without a branch): the editor could not show
    // them, so it does not take them away.
    CNoCaseIndex shown;
    for (const ITreeNode* pChild : m_Children) {
        if (const auto* pCategory = DYNAMIC_DOWNCAST(CPlugInCategory, pChild)) {
            for (const ITreeNode* pRow : pCategory->m_Children) {
                const auto* pSelector = DYNAMIC_DOWNCAST(CPlugInSelector, pRow);
                if (pSelector != nullptr && pSelector->m_pPlugIn != nullptr) {
                    shown.Add(std::string_view(pSelector->m_pPlugIn->m_RelativePath));
                }
            }
        }
    }
    std::vector<std::string> unshown;
    for (const STRINGLIST_NODE* n = m_pSet->m_pPlugIns->pHead; n != nullptr; n = n->pNext) {
        const char* text = STRINGLIST_NodeText(n);
        if (!shown.Contains(text)) {
            unshown.emplace_back(text);
        }
    }

    STRINGLIST_Empty(m_pSet->m_pPlugIns);
    for (const ITreeNode* pChild : m_Children) {
        if (const auto* pCategory = DYNAMIC_DOWNCAST(CPlugInCategory, pChild)) {
            pCategory->CollectChecked(m_pSet->m_pPlugIns);
            pCategory->StoreState(m_pSet->m_CategoryStates);
        } else if (const auto* pBranch = DYNAMIC_DOWNCAST(CBaseSetContainer, pChild)) {
            m_pSet->m_BaseSetStates.RemoveAll();
            for (const ITreeNode* pRow : pBranch->m_Children) {
                if (const auto* pState = DYNAMIC_DOWNCAST(CStateNode, pRow)) {
                    m_pSet->m_BaseSetStates.SetState(pState->m_Name, pState->m_State);
                }
            }
        }
    }
    for (const std::string& text : unshown) {
        STRINGLIST_Add(m_pSet->m_pPlugIns, text.c_str());
    }
}
