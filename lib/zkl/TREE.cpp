#include "lib/zkl/TREE.h"

#include "lib/base/DIAG.h"
#include "lib/fw/Archive.h"

#include <memory>

IMPLEMENT_SERIAL(CTreeNode, ITreeNode, 0)
IMPLEMENT_SERIAL(CTreeNodes, ITreeNodeContainer, 0)

namespace {
const char kModule[] = "TREE";
constexpr int kLineAddNull = 137;
} // namespace

// ---- CTreeNode --------------------------------------------------------------

CTreeNode::CTreeNode(const char* name, CTreeNodes* pParent)
    : m_Name(name != nullptr ? name : ""), m_pParent(pParent) {}

ITreeNode* CTreeNode::GetParent() const {
    return m_pParent;
}

void CTreeNode::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << m_Name;
    } else {
        ar >> m_Name;
    }
}

// ---- CTreeNodes -------------------------------------------------------------

CTreeNodes::CTreeNodes(const char* name, CTreeNodes* pParent)
    : m_Name(name != nullptr ? name : ""), m_pParent(pParent) {}

CTreeNodes::CTreeNodes(std::string name, CTreeNodes* pParent)
    : m_Name(std::move(name)), m_pParent(pParent) {}

CTreeNodes::~CTreeNodes() {
    const int n = GetCount();
    for (int i = 0; i < n; ++i) {
        ITreeNode* pChild = nullptr;
        if (GetAt(i, pChild)) {
            delete pChild;
        }
    }
}

ITreeNode* CTreeNodes::GetParent() const {
    return m_pParent;
}

BOOL CTreeNodes::GetAt(int index, ITreeNode*& rpNode) const {
    rpNode = nullptr;
    if (index >= 0 && index < GetCount()) {
        rpNode = m_Children[static_cast<std::size_t>(index)];
    }
    return rpNode != nullptr ? TRUE : FALSE;
}

BOOL CTreeNodes::Add(ITreeNode* pNode) {
    if (pNode == nullptr) {
        DIAG_PreCondition("pNode", kModule, kLineAddNull);
        return FALSE;
    }
    m_Children.push_back(pNode);
    return TRUE;
}

void CTreeNodes::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << m_Name;
        ar.WriteCount(static_cast<DWORD>(m_Children.size()));
        for (const ITreeNode* pChild : m_Children) {
            ar.WriteObject(pChild);
        }
        return;
    }
    ar >> m_Name;
    const DWORD n = ar.ReadCount();
    // Every reference takes at least two bytes: a damaged count ends with
    // the data instead of reading on. The children read before an error
    // stay (and belong to this container).
    for (DWORD i = 0; i < n; ++i) {
        std::unique_ptr<CObject> pObject(ar.ReadObject(RUNTIME_CLASS(ITreeNode)));
        if (pObject != nullptr) {
            m_Children.push_back(static_cast<ITreeNode*>(pObject.release()));
        }
    }
}
