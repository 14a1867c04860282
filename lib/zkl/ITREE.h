// What a tree list asks of the nodes it shows: ITreeNode for every node,
// ITreeNodeContainer for a node that can be opened to show children.
//
// Nodes know nothing of the display. A list keeps row objects of its own
// that point at nodes and never frees a node.
#pragma once

#include "lib/fw/Object.h"
#include "lib/os/Types.h"

class ITreeNode : public CObject {
    DECLARE_DYNAMIC(ITreeNode)
public:
    ~ITreeNode() override = default;

    // Whether the list shows the node as a row that opens (FALSE here; every
    // container answers TRUE, with or without children).
    virtual BOOL IsContainer() const { return FALSE; }
    // The row's label, read each time the row is drawn or searched. May be
    // null: the row then has no text.
    virtual const char* GetName() const { return nullptr; }
    // The icon resource number of the row; bCollapsed is TRUE while the
    // row's children are hidden (always FALSE for a leaf). 0: no icon.
    virtual UINT GetImage(BOOL bCollapsed) const {
        (void)bCollapsed;
        return 0;
    }
    // The container above this node, when the node was made with one.
    virtual ITreeNode* GetParent() const { return nullptr; }

protected:
    ITreeNode() = default;
};

class ITreeNodeContainer : public ITreeNode {
    DECLARE_DYNAMIC(ITreeNodeContainer)
public:
    BOOL IsContainer() const override { return TRUE; }

    // Called every time the node's row opens, before its children are asked
    // for (and once on the root each time the list is rebuilt).
    virtual void OnExpand() = 0;
    // Called every time the node's row closes.
    virtual void OnCollapse() = 0;
    // The children, in display order. GetAt answers TRUE exactly when it
    // puts a child (not null) into rpNode; it clears rpNode otherwise.
    virtual int GetCount() const = 0;
    virtual BOOL GetAt(int index, ITreeNode*& rpNode) const = 0;
    // The index of a child (by pointer; the first match), -1 and FALSE when
    // it is none of them.
    virtual BOOL Find(const ITreeNode* pNode, int& rIndex) const;
    // Bit 0 (TREENODE_CLICK_ICON_ONLY): a click toggles the row only when it
    // hits the row's icon. The other bits mean nothing.
    virtual UINT GetClickFlags() const { return 0; }

protected:
    ITreeNodeContainer() = default;
};

constexpr UINT TREENODE_CLICK_ICON_ONLY = 1;
