// A list window, clipboard and main window for the window-free models: they
// record what the models asked of them and answer as a test tells them.
#pragma once

#include "app/GlobalSetsDlgModel.h"
#include "app/ItemListBoxModel.h"
#include "app/PlugInSet.h"
#include "app/VantroDlgModel.h"
#include "lib/base/STRINGLIST.h"

#include <functional>
#include <string>
#include <vector>

namespace fakes {

class FakeSetListView : public ISetListView {
public:
    void RowsInserted(int first, int count) override {
        calls.push_back("insert " + std::to_string(first) + " " + std::to_string(count));
    }
    void RowsRemoved(int first, int count) override {
        calls.push_back("remove " + std::to_string(first) + " " + std::to_string(count));
    }
    void SelectionChanged(int index) override {
        calls.push_back("select " + std::to_string(index));
    }
    void RowChanged(int index) override { calls.push_back("changed " + std::to_string(index)); }
    // Rows side by side, 88 by 96, from the left; nRows of them can be had.
    BOOL GetItemRect(int index, UI_RECT& rRect) const override {
        if (index >= nRows) {
            return FALSE;
        }
        rRect = UI_RECT{index * 88, 0, index * 88 + 88, 96};
        return TRUE;
    }
    BOOL FlashSelection() override {
        calls.push_back("flash");
        return TRUE;
    }
    BOOL EditSet(CPlugInSet& set, BOOL bBaseSet) override {
        calls.push_back(std::string("edit ") + (bBaseSet ? "base " : "") + set.m_Name);
        if (!editOK) {
            return FALSE;
        }
        set.m_Name = editName;
        return TRUE;
    }
    BOOL ChooseImportFile(std::string& path) override {
        calls.push_back("import dialog");
        path = importPath;
        return !importPath.empty();
    }
    BOOL ChooseExportFile(SETLIST_EXPORT kind, SETLIST_EXPORT_CHOICE& choice) override {
        calls.push_back("export dialog " + std::to_string(static_cast<int>(kind)));
        choice = exportChoice;
        return !exportChoice.path.empty();
    }
    void ViewFile(const std::string& path) override { calls.push_back("view " + path); }
    void ListContents(const CPlugInSet& set) override { calls.push_back("contents " + set.m_Name); }

    std::vector<std::string> calls;
    int nRows = 1000;
    bool editOK = true;
    std::string editName = "Edited";
    std::string importPath;
    SETLIST_EXPORT_CHOICE exportChoice;
};

class FakeClipboard : public ISetClipboard {
public:
    BOOL HasSetData() const override { return has; }
    BOOL ReadSetData(std::string& out) override {
        if (!has) {
            return FALSE;
        }
        out = bytes;
        return TRUE;
    }
    BOOL WriteSetData(const std::string& in) override {
        if (refuse) {
            return FALSE;
        }
        bytes = in;
        has = true;
        return TRUE;
    }
    bool has = false;
    bool refuse = false;
    std::string bytes;
};

class FakeSwitcher : public ISetSwitcher {
public:
    BOOL SwitchToSet(CPlugInSet& set) override {
        calls.push_back("switch " + set.m_Name);
        return TRUE;
    }
    BOOL SwitchAndLaunch(CPlugInSet& set, STRINGLIST* pFiles) override {
        std::string call = "launch " + set.m_Name;
        for (const STRINGLIST_NODE* node = pFiles != nullptr ? pFiles->pHead : nullptr;
             node != nullptr; node = node->pNext) {
            call += std::string(" [") + STRINGLIST_NodeText(node) + "]";
        }
        calls.push_back(call);
        return TRUE;
    }
    std::vector<std::string> calls;
};

class FakeDlgView : public IVantroDlgView {
public:
    void EndDialog(int nResult) override { ended.push_back(nResult); }
    int RunBaseSetsDialog(CGlobalSetsDlgModel& model) override {
        calls.push_back("base sets");
        if (onBaseSets) {
            return onBaseSets(model);
        }
        return 2;
    }
    void RunAboutBox() override { calls.push_back("about"); }
    BOOL ShowHelp() override {
        calls.push_back("help");
        return helpOpens;
    }
    void PopUpMenu(UINT nMenu, UINT nButton) override {
        calls.push_back("menu " + std::to_string(nMenu) + " " + std::to_string(nButton));
    }
    void BeginWaitCursor() override { calls.push_back("wait"); }
    void EndWaitCursor() override { calls.push_back("end wait"); }
    void ShowSwitchProgress(const std::string& text) override { progress.push_back(text); }

    BOOL helpOpens = TRUE; // what ShowHelp answers
    std::vector<int> ended;
    // The texts of a switch's progress, in order (empty: drawn, nothing said).
    std::vector<std::string> progress;
    std::vector<std::string> calls;
    std::function<int(CGlobalSetsDlgModel&)> onBaseSets;
};

} // namespace fakes
