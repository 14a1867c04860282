// A list box as the tree list model sees it, for the tests: rows of 20
// pixels from the top, a client area of 200 x 100 (the scroll bar shows
// from six rows on), and a record of what the model asked.
#pragma once

#include "lib/zkl/TREELIST.h"

#include <string>
#include <vector>

namespace treelisttest {

class CFakeView : public ITreeListView {
public:
    void RowsInserted(int first, int count) override {
        log.push_back("insert " + std::to_string(first) + " " + std::to_string(count));
        rows += count;
    }
    void RowsRemoved(int first, int count) override {
        log.push_back("remove " + std::to_string(first) + " " + std::to_string(count));
        rows -= count;
    }
    void SelectionChanged(int index) override { selection = index; }
    BOOL GetItemRect(int index, UI_RECT& r) const override {
        if (failRect || index < 0 || index >= rows) {
            return FALSE;
        }
        r = {0, index * 20, 200, index * 20 + 20};
        return TRUE;
    }
    UI_RECT GetClientRect() const override { return {0, 0, 200, 100}; }
    BOOL HasVerticalScrollBar() const override { return rows * 20 > 100 ? TRUE : FALSE; }
    void LockRedraw() override { log.push_back("lock"); }
    void UnlockRedraw() override { log.push_back("unlock"); }
    void CancelRepaint() override { log.push_back("cancel"); }
    void Invalidate(const UI_RECT& r, BOOL bErase) override {
        log.push_back("invalidate " + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
                      std::to_string(r.right) + "," + std::to_string(r.bottom) +
                      (bErase ? " erase" : ""));
    }

    std::vector<std::string> log;
    int rows = 0;
    int selection = -1;
    bool failRect = false;
};

} // namespace treelisttest
