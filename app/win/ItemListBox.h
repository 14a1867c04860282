// The list of plug-in sets as a window: an owner-drawn list box whose rows
// mirror the rows of a CItemListBoxModel and draw its sets as large icons (the
// main window's regular sets) or small ones beside their names (the base
// sets dialog). Clicks, keys, menus and dropped files go to the model; the
// model reaches the window, the clipboard and the set dialogs through the
// two interfaces this class implements.
#pragma once

#include "app/ItemListBoxModel.h"
#include "app/win/EditMenuListBox.h"
#include "lib/fw/win/Services.h"

#include <string>

// The icon of a set as a handle: the program's icon resource, or an icon
// file loaded once per path for the run; null for none.
HICON SETLIST_IconHandle(const SET_ICON& icon);

class CItemListBox : public CEditMenuListBox, public ISetListView, public ISetClipboard {
public:
    // The model lives as long as the list (the owning dialog's).
    explicit CItemListBox(CItemListBoxModel& model);

    CItemListBoxModel& Model() { return m_Model; }
    SETLIST_METRICS Metrics() const;
    // The row of the model at index, or null.
    CSetListItem* GetItem(int index) const { return m_Model.GetItem(index); }
    CSetListItem* GetSelectedItem() const { return m_Model.GetSelectedItem(); }
    // The measure answer of the owning dialog for this list.
    void MeasureCell(LPMEASUREITEMSTRUCT lpMIS) const;
    // The rows the model already holds, made (the list starts empty).
    void SyncRows();

    // CEditMenuListBox.
    UINT GetContextMenuId() override { return m_Model.GetContextMenuId(); }
    UINT GetClipboardFormat() override;
    HACCEL GetAccelTable() override;
    CCmdTarget* GetCommandTarget() override { return &m_Model; }
    BOOL HasSelection() override { return m_Model.HasSelection(); }

    // ISetListView.
    void RowsInserted(int first, int count) override;
    void RowsRemoved(int first, int count) override;
    void SelectionChanged(int index) override;
    void RowChanged(int index) override;
    BOOL GetItemRect(int index, UI_RECT& rRect) const override;
    BOOL FlashSelection() override;
    BOOL EditSet(CPlugInSet& set, BOOL bBaseSet) override;
    BOOL ChooseImportFile(std::string& path) override;
    BOOL ChooseExportFile(SETLIST_EXPORT kind, SETLIST_EXPORT_CHOICE& choice) override;
    void ViewFile(const std::string& path) override;
    void ListContents(const CPlugInSet& set) override;

    // ISetClipboard.
    BOOL HasSetData() const override;
    BOOL ReadSetData(std::string& bytes) override;
    BOOL WriteSetData(const std::string& bytes) override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    DECLARE_MESSAGE_MAP()
    void OnDropFiles(HDROP hDrop);

private:
    CItemListBoxModel& m_Model;
    HACCEL m_hAccel = nullptr;
    // Set while the list asks the platform's list for its selection: that
    // question is a message to this window too, and must not ask again.
    bool m_bReadingSelection = false;
};
