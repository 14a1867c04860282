// An owner-drawn list box with its own Edit menu: the standard edit commands
// (cut, copy, paste, clear, select all, select none) and Properties with
// their enabling rules, a context menu on the right mouse button, the update
// of every pop-up it owns, and an accelerator table that it translates
// itself. What the commands do to the data is left to virtual operations
// (the sets list fills them in); a derived list may hand every command and
// update request to a command target of its own first.
#pragma once

#include "app/resource.h"
#include "lib/zkl/win/DRAWLIST.h"

class CEditMenuListBox : public CDrawListBox {
    DECLARE_COMMAND_MAP()
public:
    explicit CEditMenuListBox(BOOL bAutoDelete = TRUE) : CDrawListBox(bAutoDelete) {}

    virtual UINT GetContextMenuId() { return IDR_EDIT_MENU; }
    // 0: no format, Paste is never enabled.
    virtual UINT GetClipboardFormat() { return 0; }
    virtual void SelectNone();
    virtual void SelectAll();
    virtual BOOL HasSelection();
    virtual void OnEditCopy() {}
    virtual void OnEditClear() {}
    virtual void OnEditPaste() {}
    virtual void OnEditProperties() {}
    // The table translated for this list: the main window's by default.
    virtual HACCEL GetAccelTable();
    // Offered every command and update request before this list's own
    // commands (null: none).
    virtual CCmdTarget* GetCommandTarget() { return nullptr; }

    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnCmdMsg(UINT nID, int nCode, CCmdUI* pCmdUI) override;

    // The context menu at a client point: the row there is selected as a
    // left click would, then the menu pops up there.
    void ShowContextMenu(UINT nFlags, CPoint point);

protected:
    DECLARE_MESSAGE_MAP()
    void OnRButtonDown(UINT nFlags, CPoint point);

    BOOL IsMultipleSelection() const;
    void OnCut();
    void OnCopy() { OnEditCopy(); }
    void OnPaste() { OnEditPaste(); }
    void OnClear() { OnEditClear(); }
    void OnSelectAllCommand() { SelectAll(); }
    void OnSelectNoneCommand() { SelectNone(); }
    void OnProperties() { OnEditProperties(); }
    void OnUpdateNeedsSelection(CCmdUI* pCmdUI);
    void OnUpdatePaste(CCmdUI* pCmdUI);
    void OnUpdateSelectAll(CCmdUI* pCmdUI);
};
