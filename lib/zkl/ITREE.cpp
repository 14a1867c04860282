#include "lib/zkl/ITREE.h"

IMPLEMENT_DYNAMIC(ITreeNode, CObject)
IMPLEMENT_DYNAMIC(ITreeNodeContainer, ITreeNode)

BOOL ITreeNodeContainer::Find(const ITreeNode* pNode, int& rIndex) const {
    rIndex = -1;
    const int n = GetCount();
    for (int i = 0; i < n; ++i) {
        ITreeNode* pChild = nullptr;
        if (GetAt(i, pChild) && pChild == pNode) {
            rIndex = i;
            break;
        }
    }
    return rIndex != -1 ? TRUE : FALSE;
}
