// A push button that pops up a menu of the program's resources below itself
// (File and Edit of the main window, Edit of the base sets dialog), and that
// translates the keys of an accelerator table for its target, so that the
// table's keys work wherever the focus is in the dialog.
#pragma once

#include "lib/fw/win/Controls.h"

class CMenuButton : public CButton {
public:
    CMenuButton() = default;

    // Before the button is subclassed onto its control: the menu, its
    // accelerator table, who receives the commands (null: the parent) and
    // which pop-up of the menu resource is shown.
    void Configure(UINT nMenuID, UINT nAccelID, CWnd* pTarget, int nSubMenu);

    // Shows the pop-up with its upper-left corner at the button's lower-left
    // corner; nothing when the menu or its pop-up cannot be had.
    void PopUp();

    // Keyboard messages are translated through the accelerator table for the
    // button's own window; TRUE when a key was translated.
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // A command arriving here goes to the target first.
    BOOL OnCmdMsg(UINT nID, int nCode, CCmdUI* pCmdUI) override;
    void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu) override;

    // While a mouse press releases the button after its menu: the click
    // that release makes is not a second press.
    BOOL IsReleasing() const { return m_bReleasing; }

    UINT m_nMenuID = 0;
    int m_nSubMenu = 0;
    UINT m_nAccelID = 0;
    CWnd* m_pTarget = nullptr;

protected:
    DECLARE_MESSAGE_MAP()
    void OnLButtonDown(UINT nFlags, CPoint point);

private:
    CWnd* Target() const;
    HACCEL m_hAccel = nullptr;
    BOOL m_bReleasing = FALSE;
};
