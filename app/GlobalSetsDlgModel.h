// The base sets dialog without its window: a list of copies of the
// document's base sets, with the sets list's commands on them; OK replaces
// the document's base sets by the rows, Cancel leaves them as they were.
// The master file is not written here (the main window's Save does that).
#pragma once

#include "app/ItemListBoxModel.h"
#include "lib/fw/CmdTarget.h"
#include "lib/os/Types.h"

class CVantroDoc;

class CGlobalSetsDlgModel : public CCmdTarget {
    DECLARE_DYNAMIC(CGlobalSetsDlgModel)
    DECLARE_COMMAND_MAP()
public:
    // The list is filled from the document's base sets (empty without one).
    explicit CGlobalSetsDlgModel(CVantroDoc* pDoc);

    CItemListBoxModel& List() { return m_List; }

    // OK: every base set of the document is deleted, then a copy of every
    // row's set is appended, in row order. TRUE.
    BOOL OnOK();
    // Cancel: the document is not touched.
    void OnCancel() {}
    // A double click in the list: the properties of the selected base set.
    void OnDoubleClick() { m_List.OnEditProperties(); }

    // Whether the rows changed while the dialog was open.
    BOOL IsModified() const { return m_List.IsModified(); }

    // Commands: the list first (which offers them to the selected set
    // first), then the dialog's own.
    BOOL OnCommand(UINT nID) override;
    BOOL OnUpdateCommand(UINT nID, CCmdUI* pCmdUI) override;

private:
    CVantroDoc* m_pDoc;
    CItemListBoxModel m_List{TRUE};
};
