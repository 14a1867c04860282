// The two concrete tree nodes: a named leaf (CTreeNode) and a named
// container that owns its children (CTreeNodes). Both can be created by
// class name and stored in an archive:
//
//   CTreeNode    the name (text)
//   CTreeNodes   the name (text), then the children as an array: a compact
//                count, then each child as an object reference with its
//                class (children are made again by their class on loading)
//
// Parents are neither stored nor restored: a loaded node has none.
#pragma once

#include "lib/zkl/ITREE.h"

#include <string>
#include <vector>

class CTreeNodes;

class CTreeNode : public ITreeNode {
    DECLARE_SERIAL(CTreeNode)
public:
    CTreeNode() = default;
    CTreeNode(const char* name, CTreeNodes* pParent);
    CTreeNode(const CTreeNode&) = delete;
    CTreeNode& operator=(const CTreeNode&) = delete;

    const char* GetName() const override { return m_Name.c_str(); }
    ITreeNode* GetParent() const override;
    void Serialize(CArchive& ar) override;

    std::string m_Name;
    CTreeNodes* m_pParent = nullptr; // not owned
};

class CTreeNodes : public ITreeNodeContainer {
    DECLARE_SERIAL(CTreeNodes)
public:
    CTreeNodes() = default;
    // The parent is only remembered: the caller adds the node to it (or to
    // any other container) with Add.
    CTreeNodes(const char* name, CTreeNodes* pParent);
    CTreeNodes(std::string name, CTreeNodes* pParent);
    CTreeNodes(const CTreeNodes&) = delete;
    CTreeNodes& operator=(const CTreeNodes&) = delete;
    // Destroys every child, in child order.
    ~CTreeNodes() override;

    const char* GetName() const override { return m_Name.c_str(); }
    ITreeNode* GetParent() const override;
    void OnExpand() override {}
    void OnCollapse() override {}
    int GetCount() const override { return static_cast<int>(m_Children.size()); }
    BOOL GetAt(int index, ITreeNode*& rpNode) const override;
    // Appends a child, which the container then owns. A null child gives the
    // pre-condition report "pNode" and FALSE. The child's parent is left as
    // it is.
    BOOL Add(ITreeNode* pNode);
    void Serialize(CArchive& ar) override;

    std::string m_Name;
    std::vector<ITreeNode*> m_Children; // owned, in display order
    CTreeNodes* m_pParent = nullptr;    // not owned; none for a root
};
