#include "app/ItemListBoxModel.h"

#include "app/HostApp.h"
#include "app/LineIO.h"
#include "app/PlugInSetList.h"
#include "app/SetTransfer.h"
#include "app/VantroDoc.h"
#include "lib/base/STRINGLIST.h"
#include "lib/fw/Archive.h"
#include "lib/fw/MessageBox.h"
#include "lib/os/Paths.h"

#include <memory>
#include <new>
#include <utility>
#include <vector>

// ---- The clipboard's stored set ---------------------------------------------

std::string SETCLIP_Format(const CPlugInSet& set) {
    // Storing reads nothing from the set that it changes.
    return const_cast<CPlugInSet&>(set).StoreToBytes();
}

BOOL SETCLIP_Read(const void* data, std::size_t size, CPlugInSet& set, std::string& why) {
    if (data == nullptr || size == 0) {
        why = "the clipboard's data is empty";
        return FALSE;
    }
    if (size > SETCLIP_MAX_BYTES) {
        why = "the clipboard's data is far larger than any set";
        return FALSE;
    }
    CArchive ar(CArchive::load, data, size);
    ar.m_pDocument = CVantroDoc::Current;
    set.Serialize(ar);
    if (ar.GetDamageCount() == 0) {
        return TRUE;
    }
    why = "the clipboard's data is not a whole stored set";
    // What was read up to the damage is not the user's set: nothing of it stays.
    set.m_Name.clear();
    set.m_IconPath.clear();
    STRINGLIST_Empty(set.m_pPlugIns);
    set.m_BaseSetStates.RemoveAll();
    set.m_CategoryStates.RemoveAll();
    set.ReloadIcon();
    return FALSE;
}

// ---- Row layout ---------------------------------------------------------------

UI_SIZE SETLIST_CellSize(const SETLIST_METRICS& m) {
    if (m.bBaseSets) {
        return UI_SIZE{9 * m.cx / 2, 16 * m.cy / 10};
    }
    return UI_SIZE{3 * m.cx - 8, 3 * m.cy};
}

UI_SIZE SETLIST_IconSize(const SETLIST_METRICS& m) {
    return m.bBaseSets ? UI_SIZE{m.cx, m.cy} : UI_SIZE{2 * m.cx, 2 * m.cy};
}

UI_POINT SETLIST_IconOrigin(const SETLIST_METRICS& m, const UI_RECT& rRow) {
    return UI_POINT{rRow.left + m.cx / 2, rRow.top + 13};
}

BOOL SETLIST_IsDimmed(const SETLIST_METRICS& m, BOOL bSelected, BOOL bFlashing) {
    return !m.bBaseSets && !bSelected && !bFlashing ? TRUE : FALSE;
}

std::vector<UI_POINT> SETLIST_DimTiles(const SETLIST_METRICS& m, const UI_RECT& rRow,
                                       BOOL bSelected, BOOL bFlashing) {
    if (!SETLIST_IsDimmed(m, bSelected, bFlashing)) {
        return {};
    }
    const UI_POINT p = SETLIST_IconOrigin(m, rRow);
    return {{p.x, p.y}, {p.x + m.cx, p.y}, {p.x, p.y + m.cy}, {p.x + m.cx, p.y + m.cy}};
}

UI_RECT SETLIST_FrameRect(const SETLIST_METRICS& m, const UI_RECT& rRow, BOOL bSelected) {
    if (!bSelected) {
        return UI_RECT{};
    }
    const UI_POINT p = SETLIST_IconOrigin(m, rRow);
    const UI_SIZE s = SETLIST_IconSize(m);
    return UI_RECT{p.x - 4, p.y - 4, p.x + s.cx + 4, p.y + s.cy + 4};
}

UINT SETLIST_TextFormat(const SETLIST_METRICS& m) {
    return m.bBaseSets ? SETLIST_DT_WORDBREAK : SETLIST_DT_CENTER | SETLIST_DT_SINGLELINE;
}

DWORD SETLIST_BkColor(BOOL bSelected, DWORD highlight) {
    if (!bSelected) {
        return SETLIST_GREY;
    }
    return highlight == SETLIST_GREY ? SETLIST_BLACK : highlight;
}

DWORD SETLIST_TextColor(BOOL bSelected, DWORD highlightText, DWORD windowText) {
    const DWORD colour = bSelected ? highlightText : windowText;
    return colour == SETLIST_GREY ? SETLIST_WHITE : colour;
}

UI_RECT CSetListItem::GetTextRect(const SETLIST_METRICS& m, const UI_RECT& rRow, int nTextHeight) {
    UI_RECT t = rRow;
    if (m.bBaseSets) {
        t.left = rRow.left + 2 * m.cx;
        const int d = (t.Height() - nTextHeight) / 4;
        t.top += d;
        t.bottom -= d;
    } else {
        t.top = t.bottom - nTextHeight;
    }
    m_rText = t;
    return t;
}

UI_RECT CSetListItem::GetSelectionRect(const SETLIST_METRICS& m) const {
    UI_RECT r = m_rText;
    if (m.bBaseSets) {
        r.left -= 4;
        r.top -= 2;
    }
    return r;
}

// ---- Dropped files ---------------------------------------------------------

STRINGLIST* SETLIST_DroppedFiles(const std::vector<std::string>& paths) {
    STRINGLIST* pFiles = PATHLIST_Construct();
    if (pFiles == nullptr) {
        return nullptr;
    }
    for (const std::string& path : paths) {
        if (path.empty() || path.size() > OS_MAX_PATH || path.find('\0') != std::string::npos ||
            STRINGLIST_Contains(pFiles, path.c_str())) {
            continue;
        }
        STRINGLIST_Add(pFiles, path.c_str());
    }
    return pFiles;
}

// ---- The list --------------------------------------------------------------

IMPLEMENT_DYNAMIC(CItemListBoxModel, CCmdTarget)

BEGIN_COMMAND_MAP(CItemListBoxModel, CCmdTarget)
ON_COMMAND(ID_EDIT_CUT, OnEditCut)
ON_UPDATE_COMMAND_UI(ID_EDIT_CUT, OnUpdateNeedsSelection)
ON_COMMAND(ID_EDIT_COPY, OnEditCopy)
ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, OnUpdateNeedsSelection)
ON_COMMAND(ID_EDIT_PASTE, OnEditPaste)
ON_UPDATE_COMMAND_UI(ID_EDIT_PASTE, OnUpdatePaste)
ON_COMMAND(ID_EDIT_CLEAR, OnEditClear)
ON_UPDATE_COMMAND_UI(ID_EDIT_CLEAR, OnUpdateNeedsSelection)
ON_COMMAND(ID_EDIT_SELECT_ALL, OnSelectAll)
ON_UPDATE_COMMAND_UI(ID_EDIT_SELECT_ALL, OnUpdateSelectAll)
ON_COMMAND(ID_EDIT_SELECT_NONE, OnSelectNone)
ON_UPDATE_COMMAND_UI(ID_EDIT_SELECT_NONE, OnUpdateNeedsSelection)
ON_COMMAND(ID_EDIT_PROPERTIES, OnEditProperties)
ON_UPDATE_COMMAND_UI(ID_EDIT_PROPERTIES, OnUpdateNeedsSelection)
ON_COMMAND(ID_ADD_NEW_SET, OnAddNewSet)
ON_UPDATE_COMMAND_UI(ID_ADD_NEW_SET, OnUpdateAlways)
ON_COMMAND(ID_IMPORT_SET, OnImportSet)
ON_UPDATE_COMMAND_UI(ID_IMPORT_SET, OnUpdateAlways)
ON_COMMAND(ID_EXPORT_SET, OnExportSet)
ON_UPDATE_COMMAND_UI(ID_EXPORT_SET, OnUpdateNeedsSelection)
ON_COMMAND(ID_EXPORT_ALL_SETS, OnExportAllSets)
ON_UPDATE_COMMAND_UI(ID_EXPORT_ALL_SETS, OnUpdateNeedsRows)
// The selected set's commands: without a selection they have no handler.
ON_COMMAND(ID_SWITCH_TO_SET, OnSwitchToSet)
ON_UPDATE_COMMAND_UI(ID_SWITCH_TO_SET, OnUpdateNeedsSelection)
ON_COMMAND(ID_LAUNCH_WITH_SET, OnLaunchWithSet)
ON_UPDATE_COMMAND_UI(ID_LAUNCH_WITH_SET, OnUpdateNeedsSelection)
ON_COMMAND(ID_LIST_SET_CONTENTS, OnListSetContents)
ON_UPDATE_COMMAND_UI(ID_LIST_SET_CONTENTS, OnUpdateNeedsSelection)
END_COMMAND_MAP()

CItemListBoxModel::CItemListBoxModel(BOOL bBaseSets) : m_bBaseSets(bBaseSets) {}

CItemListBoxModel::~CItemListBoxModel() = default;

void CItemListBoxModel::Attach(ISetListView* pView, ISetClipboard* pClipboard,
                               ISetSwitcher* pSwitcher, CCmdTarget* pOwner) {
    m_pView = pView;
    m_pClipboard = pClipboard;
    m_pSwitcher = pSwitcher;
    m_pOwner = pOwner;
}

CVantroDoc* CItemListBoxModel::GetDocument() const {
    return m_pDoc != nullptr ? m_pDoc : CVantroDoc::Current;
}

CSetListItem* CItemListBoxModel::GetItem(int index) const {
    if (index < 0 || index >= GetCount()) {
        return nullptr;
    }
    return m_Items[static_cast<std::size_t>(index)].get();
}

void CItemListBoxModel::OnSelChange(int index) {
    m_nSelected = index >= 0 && index < GetCount() ? index : -1;
}

void CItemListBoxModel::SetCurSel(int index) {
    OnSelChange(index);
    if (m_pView != nullptr) {
        m_pView->SelectionChanged(m_nSelected);
    }
}

void CItemListBoxModel::FillFromList(const CPlugInSetList& list) {
    for (int i = 0; i < list.GetCount(); ++i) {
        if (const CPlugInSet* pSet = list.GetAt(i)) {
            AddItem(*pSet);
        }
    }
}

void CItemListBoxModel::CollectSets(CPlugInSetList& list) const {
    list.RemoveAll();
    for (const auto& pItem : m_Items) {
        list.AddTail(new CPlugInSet(pItem->m_Set));
    }
}

int CItemListBoxModel::AddItem(const CPlugInSet& set) {
    m_Items.push_back(std::make_unique<CSetListItem>(set));
    const int index = GetCount() - 1;
    if (m_pView != nullptr) {
        m_pView->RowsInserted(index, 1);
    }
    return index;
}

void CItemListBoxModel::DeleteItem(int index) {
    if (GetItem(index) == nullptr) {
        return;
    }
    m_Items.erase(m_Items.begin() + index);
    Removed(index);
}

// The list box forgets its selection when the selected row goes, and moves
// it up with the rows below a removed one.
void CItemListBoxModel::Removed(int index) {
    if (m_nSelected == index) {
        m_nSelected = -1;
    } else if (m_nSelected > index) {
        --m_nSelected;
    }
    if (m_pView != nullptr) {
        m_pView->RowsRemoved(index, 1);
    }
}

// ---- The edit commands -----------------------------------------------------

void CItemListBoxModel::OnEditCopy() {
    const CSetListItem* pItem = GetSelectedItem();
    if (pItem != nullptr && m_pClipboard != nullptr) {
        m_pClipboard->WriteSetData(SETCLIP_Format(pItem->m_Set));
    }
}

void CItemListBoxModel::OnEditClear() {
    if (HasSelection()) {
        DeleteItem(m_nSelected);
        m_bModified = TRUE;
    }
}

void CItemListBoxModel::OnEditCut() {
    const CSetListItem* pItem = GetSelectedItem();
    if (pItem == nullptr) {
        return;
    }
    // The row goes only when its set is safe on the clipboard.
    if (m_pClipboard == nullptr || !m_pClipboard->WriteSetData(SETCLIP_Format(pItem->m_Set))) {
        return;
    }
    OnEditClear();
}

void CItemListBoxModel::OnEditPaste() {
    if (m_pClipboard == nullptr) {
        return;
    }
    std::string bytes;
    if (!m_pClipboard->ReadSetData(bytes)) {
        return; // the clipboard could not be opened, or holds no set now
    }
    CPlugInSet set;
    std::string why;
    if (!SETCLIP_Read(bytes.data(), bytes.size(), set, why)) {
        AfxMessageBox(SETCLIP_UNREADABLE_TEXT, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    AddItem(set);
    m_bModified = TRUE;
}

void CItemListBoxModel::OnSelectNone() {
    SetCurSel(-1);
}

void CItemListBoxModel::OnEditProperties() {
    CSetListItem* pItem = GetSelectedItem();
    if (pItem == nullptr || m_pView == nullptr) {
        return;
    }
    if (m_pView->EditSet(pItem->m_Set, m_bBaseSets)) {
        m_bModified = TRUE;
        m_pView->RowChanged(m_nSelected);
    }
}

void CItemListBoxModel::OnAddNewSet() {
    if (m_pView == nullptr) {
        return;
    }
    CPlugInSet set;
    if (m_pView->EditSet(set, m_bBaseSets)) {
        AddItem(set);
        m_bModified = TRUE;
    }
}

namespace {

// Import: the base sets list takes every record as a row; the main list
// takes regular sets as rows and hands base sets to the document. The
// records are kept until the whole file was read (Add).
class CImportReader : public CPETReader {
public:
    CImportReader(CItemListBoxModel& list, CVantroDoc* pDoc) : m_List(list), m_pDoc(pDoc) {}
    void OnPlugInSet(BOOL bBaseSet, CPlugInSet* pSet) override {
        ++m_nRecords;
        if (pSet != nullptr) {
            m_Records.emplace_back(bBaseSet, std::make_unique<CPlugInSet>(std::move(*pSet)));
        }
    }
    void Add() {
        for (auto& [bBaseSet, pSet] : m_Records) {
            if (m_List.IsBaseSets() || !bBaseSet) {
                m_List.AddItem(*pSet);
            } else if (m_pDoc != nullptr) {
                m_pDoc->m_BaseSets.AddTail(pSet.release());
                m_pDoc->SetModifiedFlag();
            }
        }
        m_Records.clear();
    }
    int m_nRecords = 0;

private:
    CItemListBoxModel& m_List;
    CVantroDoc* m_pDoc;
    std::vector<std::pair<BOOL, std::unique_ptr<CPlugInSet>>> m_Records;
};

} // namespace

int CItemListBoxModel::ImportFile(const char* path) {
    CFileLineReader reader(path);
    if (!reader.IsOpen()) {
        return -1;
    }
    CImportReader import(*this, GetDocument());
    import.Read(reader);
    // A file that could not be read to its end adds nothing: part of it
    // must not pass for all of it.
    if (!reader.IsReadWhole()) {
        return -1;
    }
    import.Add();
    if (import.m_nRecords > 0) {
        m_bModified = TRUE;
    }
    return import.m_nRecords;
}

void CItemListBoxModel::OnImportSet() {
    std::string path;
    if (m_pView == nullptr || !m_pView->ChooseImportFile(path)) {
        return;
    }
    const int nRecords = ImportFile(path.c_str());
    if (nRecords < 0) {
        AfxMessageBox("Vantro HX could not open " + OS_ToNativePath(path.c_str()) +
                          " or read it to its end. Nothing was imported.",
                      MB_OK | MB_ICONEXCLAMATION);
    } else if (nRecords == 0) {
        // Not a set file (another kind of file, or one saved in another
        // encoding): without a word the import would seem to have done
        // something.
        AfxMessageBox(OS_ToNativePath(path.c_str()) +
                          " holds no sets that Vantro HX can read. Nothing was imported.",
                      MB_OK | MB_ICONEXCLAMATION);
    }
}

// A file that could not be written is said so: the user must not take a
// half-written set file for a copy of the sets.
BOOL CItemListBoxModel::WriteReport(BOOL ok, const std::string& path) const {
    if (!ok) {
        AfxMessageBox("Vantro HX could not write " + OS_ToNativePath(path.c_str()) + ".",
                      MB_OK | MB_ICONEXCLAMATION);
    }
    return ok;
}

void CItemListBoxModel::OnExportSet() {
    const CSetListItem* pItem = GetSelectedItem();
    if (pItem == nullptr || m_pView == nullptr) {
        return;
    }
    SETLIST_EXPORT_CHOICE choice;
    if (!m_pView->ChooseExportFile(
            m_bBaseSets ? SETLIST_EXPORT::OneBaseSet : SETLIST_EXPORT::OneSet, choice)) {
        return;
    }
    const BOOL ok = ExportSetToTextFile(choice.path.c_str(), pItem->m_Set, m_bBaseSets,
                                        !m_bBaseSets && choice.bExportBaseSets);
    if (WriteReport(ok, choice.path) && choice.bView) {
        m_pView->ViewFile(choice.path);
    }
}

BOOL CItemListBoxModel::ExportAllTo(const char* path, BOOL bMasterList) const {
    CPlugInSetList sets;
    CollectSets(sets);
    CVantroDoc* pDoc = GetDocument();
    if (bMasterList && pDoc != nullptr) {
        auto* pInstalled = new CPlugInSet("Installed Plug-Ins", DefaultIconID);
        pDoc->GetAllPlugInsAsSet(*pInstalled);
        sets.AddTail(pInstalled);
    }
    CFileLineWriter writer(path);
    if (!writer.IsOpen()) {
        return FALSE;
    }
    CPETWriter pet(writer);
    BOOL ok = TRUE;
    if (m_bBaseSets) {
        ok = pet.WriteSets(sets, TRUE);
    } else if (pDoc != nullptr) {
        ok = pet.WriteAll(pDoc->m_BaseSets, sets);
    } else {
        ok = pet.WriteSets(sets, FALSE);
    }
    return writer.Close() && ok;
}

void CItemListBoxModel::OnExportAllSets() {
    if (GetCount() == 0 || m_pView == nullptr) {
        return;
    }
    SETLIST_EXPORT_CHOICE choice;
    if (!m_pView->ChooseExportFile(SETLIST_EXPORT::AllSets, choice)) {
        return;
    }
    if (WriteReport(ExportAllTo(choice.path.c_str(), choice.bMasterList), choice.path) &&
        choice.bView) {
        m_pView->ViewFile(choice.path);
    }
}

// ---- The selected set's commands -------------------------------------------

void CItemListBoxModel::OnSwitchToSet() {
    CSetListItem* pItem = GetSelectedItem();
    if (pItem == nullptr) {
        return;
    }
    if (m_pSwitcher != nullptr) {
        m_pSwitcher->SwitchToSet(pItem->m_Set);
    } else {
        pItem->m_Set.SwitchToSet();
    }
}

void CItemListBoxModel::OnLaunchWithSet() {
    CSetListItem* pItem = GetSelectedItem();
    if (pItem == nullptr) {
        return;
    }
    if (m_pSwitcher != nullptr) {
        m_pSwitcher->SwitchAndLaunch(pItem->m_Set, nullptr);
    } else {
        pItem->m_Set.SwitchAndLaunch(nullptr);
    }
}

void CItemListBoxModel::OnListSetContents() {
    const CSetListItem* pItem = GetSelectedItem();
    if (pItem != nullptr && m_pView != nullptr) {
        m_pView->ListContents(pItem->m_Set);
    }
}

void CItemListBoxModel::OnDoubleClick() {
    if (m_pView != nullptr) {
        m_pView->FlashSelection();
    }
    if (HasSelection()) {
        OnLaunchWithSet();
    }
}

int CItemListBoxModel::HitTest(int x, int y) const {
    if (m_pView == nullptr) {
        return -1;
    }
    for (int i = 0; i < GetCount(); ++i) {
        UI_RECT rRow;
        if (!m_pView->GetItemRect(i, rRow)) {
            return -1;
        }
        if (rRow.Contains(x, y)) {
            return i;
        }
    }
    return -1;
}

BOOL CItemListBoxModel::OnDropFiles(const std::vector<std::string>& paths, int x, int y) {
    if (m_bBaseSets || paths.empty()) {
        return FALSE;
    }
    const int target = HitTest(x, y);
    if (target < 0) {
        return FALSE;
    }
    STRINGLIST* pFiles = SETLIST_DroppedFiles(paths);
    SetCurSel(target);
    if (m_pView != nullptr) {
        m_pView->FlashSelection();
    }
    CPlugInSet& set = GetItem(target)->m_Set;
    if (m_pSwitcher != nullptr) {
        m_pSwitcher->SwitchAndLaunch(set, pFiles);
    } else {
        set.SwitchAndLaunch(pFiles);
    }
    if (pFiles != nullptr) {
        STRINGLIST_Destruct(pFiles);
    }
    return TRUE;
}

// ---- Update rules and routing ----------------------------------------------

void CItemListBoxModel::OnUpdateNeedsSelection(CCmdUI* pCmdUI) {
    pCmdUI->Enable(HasSelection());
}

void CItemListBoxModel::OnUpdatePaste(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_pClipboard != nullptr && m_pClipboard->HasSetData());
}

void CItemListBoxModel::OnUpdateSelectAll(CCmdUI* pCmdUI) {
    pCmdUI->Enable(FALSE); // the lists of sets select one row at most
}

void CItemListBoxModel::OnUpdateAlways(CCmdUI* pCmdUI) {
    pCmdUI->Enable(TRUE);
}

void CItemListBoxModel::OnUpdateNeedsRows(CCmdUI* pCmdUI) {
    pCmdUI->Enable(GetCount() > 0);
}

BOOL CItemListBoxModel::OnCommand(UINT nID) {
    CSetListItem* pItem = GetSelectedItem();
    if (pItem != nullptr && pItem->m_Set.OnCommand(nID)) {
        return TRUE;
    }
    if (CCmdTarget::OnCommand(nID)) {
        return TRUE;
    }
    // The owner's own commands only: its routing would offer the command
    // to this list again.
    return m_pOwner != nullptr ? m_pOwner->CCmdTarget::OnCommand(nID) : FALSE;
}

BOOL CItemListBoxModel::OnUpdateCommand(UINT nID, CCmdUI* pCmdUI) {
    CSetListItem* pItem = GetSelectedItem();
    if (pItem != nullptr && pItem->m_Set.OnUpdateCommand(nID, pCmdUI)) {
        return TRUE;
    }
    if (CCmdTarget::OnUpdateCommand(nID, pCmdUI)) {
        return TRUE;
    }
    return m_pOwner != nullptr ? m_pOwner->CCmdTarget::OnUpdateCommand(nID, pCmdUI) : FALSE;
}

std::vector<std::pair<UINT, bool>> CItemListBoxModel::MenuState(UINT nMenu) {
    std::vector<std::pair<UINT, bool>> state;
    for (const UINT nID : PROGRAM_MenuCommands(nMenu)) {
        CCmdUI ui(nID);
        ui.DoUpdate(this, TRUE);
        state.emplace_back(nID, ui.m_bEnabled);
    }
    return state;
}
