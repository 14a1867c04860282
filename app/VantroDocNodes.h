// The set editor's tree of one set: a "Base Sets" branch with a three-way
// state per base set (regular sets only), and a branch per plug-in category
// with a mode (each plug-in on its own, none, all) and a check box per
// plug-in. The nodes hold their own copy of every state; the set changes
// only through CVantroDocNode::ApplyToSet (and, for a base set, by the
// emptying of its base-set states when the tree is built).
//
// Each node also says which icon its row shows (an icon of resource.h,
// IDI_TREE_* and IDI_BASESET_*) and what a click on its row does (OnExpand and
// OnCollapse; ITREE.h).
//
// Classes:
//   CVantroDocNode       the root: builds the whole tree of a set
//   CTriangleNode        a branch with an open or closed triangle
//     CBaseSetContainer    the "Base Sets" branch
//     CPlugInCategory      a category branch with its mode
//   CCheckBoxNode        a row with a check mark
//     CPlugInSelector      one plug-in of a category
//   CStateNode           a base set's three-way state
#pragma once

#include "app/resource.h"
#include "lib/fw/Collections.h"
#include "lib/zkl/TREE.h"

#include <string>

class CVantroDoc;
class CPlugInSet;
class CPlugInAP;
class CPlugInCategory;
class CMapStringToState;
struct STRINGLIST;

// The modes of a category branch.
constexpr int CATEGORY_MODE_INDIVIDUAL = 0;
constexpr int CATEGORY_MODE_NONE = 1;
constexpr int CATEGORY_MODE_ALL = 2;

// A plain branch with an open or closed triangle.
class CTriangleNode : public CTreeNodes {
    DECLARE_DYNAMIC(CTriangleNode)
public:
    CTriangleNode(const char* name, CTreeNodes* pParent) : CTreeNodes(name, pParent) {}
    UINT GetImage(BOOL bCollapsed) const override;
};

// The "Base Sets" branch.
class CBaseSetContainer : public CTriangleNode {
    DECLARE_DYNAMIC(CBaseSetContainer)
public:
    CBaseSetContainer(const char* name, CTreeNodes* pParent) : CTriangleNode(name, pParent) {}
};

// A row with a check mark; every click (opening or closing the row) turns it over.
class CCheckBoxNode : public CTreeNodes {
    DECLARE_DYNAMIC(CCheckBoxNode)
public:
    CCheckBoxNode(const char* name, CTreeNodes* pParent, BOOL bChecked);
    CCheckBoxNode(std::string name, CTreeNodes* pParent, BOOL bChecked);
    UINT GetImage(BOOL bCollapsed) const override;
    void OnExpand() override;
    void OnCollapse() override;
    // The mode of the category above, 0 when the parent is no category.
    int GetCategoryMode() const;

    BOOL m_bChecked;
};

// A base set's state in the edited set: ' ' unused, '+' enabled, '-'
// disabled. A click on the row's icon steps to the next state.
class CStateNode : public CTreeNodes {
    DECLARE_DYNAMIC(CStateNode)
public:
    CStateNode(const char* name, CTreeNodes* pParent, char state);
    UINT GetImage(BOOL bCollapsed) const override;
    // blank -> '+' -> '-' -> blank (any other character counts as blank).
    void OnExpand() override;
    void OnCollapse() override;
    UINT GetClickFlags() const override { return TREENODE_CLICK_ICON_ONLY; }
    void SetState(char state) { m_State = state; }

    char m_State;
};

// One plug-in of a category.
class CPlugInSelector : public CCheckBoxNode {
    DECLARE_DYNAMIC(CPlugInSelector)
public:
    CPlugInSelector(CPlugInCategory* pCategory, const CPlugInAP* pPlugIn, BOOL bChecked);

    const CPlugInAP* m_pPlugIn; // not owned
};

// A category branch; its label is the caption with the counts.
class CPlugInCategory : public CTriangleNode {
    DECLARE_DYNAMIC(CPlugInCategory)
public:
    // state '+' gives the mode all, '-' none, anything else individually.
    CPlugInCategory(const char* name, CTreeNodes* pParent, char state);

    const char* GetName() const override { return m_Caption.c_str(); }
    void OnExpand() override { UpdateCaption(); }
    void OnCollapse() override { UpdateCaption(); }

    // "%s (%d/%d)", "%s (None of %d)" or "%s (All of %d)" by the mode.
    void UpdateCaption();
    int CountChecked() const;
    void SetAllChecked(BOOL bChecked);
    // Appends the relative path of every checked plug-in, in order.
    void CollectChecked(STRINGLIST* pList) const;
    // The mode into the map: all '+', none '-', individually removed.
    void StoreState(CMapStringToState& states) const;

    int m_Mode;
    std::string m_Caption;
};

// The root (not shown): builds the whole tree for a set of a document.
class CVantroDocNode : public CTreeNodes {
    DECLARE_DYNAMIC(CVantroDocNode)
public:
    // For a base set (bBaseSet) the set's base-set states are emptied at
    // once (base sets do not nest) and there is no "Base Sets" branch.
    CVantroDocNode(CVantroDoc* pDoc, CPlugInSet* pSet, BOOL bBaseSet);
    ~CVantroDocNode() override = default;

    // Writes the tree's states into the set: the checked plug-ins of every
    // category (in tree order; entries of the set that no row shows are
    // kept after them), each shown category's mode, and the base-set
    // states (rebuilt from the branch). Nothing else of the set changes.
    void ApplyToSet();

    CPlugInCategory* FindCategory(const std::string& name) const;

    CVantroDoc* m_pDoc; // not owned
    CPlugInSet* m_pSet; // not owned
    BOOL m_bBaseSet;
    CMapStringToOb m_Categories; // category name -> its node; not owned
};
