// Menus over HMENU: loaded from the resources, shown as pop-ups, and brought
// up to date by the command targets' update handlers before they open.
#pragma once

#include "lib/fw/win/Wnd.h"

#include <string>

// The temporary menu objects numbered after nSerial go (AfxNextTempSerial);
// how many there are.
void AfxDeleteTempMenusAfter(unsigned long long nSerial);
std::size_t AfxTempMenuCount();

class CMenu {
public:
    CMenu() = default;
    // An owning menu is destroyed with the object (menus loaded or created
    // here); a menu obtained from FromHandle or Attach(h, FALSE) is not.
    ~CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    HMENU m_hMenu = nullptr;

    // A temporary object for a menu handle, valid until the message loop is
    // idle; null for null.
    static CMenu* FromHandle(HMENU hMenu);

    BOOL Attach(HMENU hMenu, BOOL bOwn = TRUE);
    HMENU Detach();
    BOOL LoadMenu(UINT nIDResource);
    BOOL CreatePopupMenu();
    BOOL DestroyMenu();

    int GetMenuItemCount() const { return ::GetMenuItemCount(m_hMenu); }
    // The command number at a position; 0 for a separator, -1 for a cascade.
    UINT GetMenuItemID(int nPos) const { return ::GetMenuItemID(m_hMenu, nPos); }
    HMENU GetSubMenuHandle(int nPos) const { return ::GetSubMenu(m_hMenu, nPos); }
    CMenu* GetSubMenu(int nPos) const { return FromHandle(GetSubMenuHandle(nPos)); }
    std::string GetMenuString(UINT nIDItem, UINT nFlags) const;
    UINT GetMenuState(UINT nID, UINT nFlags) const { return ::GetMenuState(m_hMenu, nID, nFlags); }
    UINT EnableMenuItem(UINT nIDItem, UINT nEnable) {
        return ::EnableMenuItem(m_hMenu, nIDItem, nEnable);
    }
    DWORD CheckMenuItem(UINT nIDItem, UINT nCheck) {
        return ::CheckMenuItem(m_hMenu, nIDItem, nCheck);
    }
    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, const std::string& text);
    BOOL ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, const std::string& text);
    BOOL RemoveMenu(UINT nPosition, UINT nFlags) {
        return ::RemoveMenu(m_hMenu, nPosition, nFlags);
    }
    // Shows the pop-up at (x, y) in screen coordinates; pWnd receives the
    // chosen command (and WM_INITMENUPOPUP before the menu opens).
    BOOL TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd);

private:
    bool m_bOwn = false;
};

// The update request for one menu item: Enable, SetCheck and SetText act on
// the item at its position.
class CMenuCmdUI : public CCmdUI {
public:
    CMenuCmdUI(HMENU hMenu, UINT nIndex, UINT nID)
        : CCmdUI(nID), m_hMenu(hMenu), m_nIndex(nIndex) {}
    void Enable(BOOL bOn = TRUE) override;
    void SetCheck(int nCheck = 1) override;
    void SetText(const std::string& text) override;
    HMENU m_hMenu;
    UINT m_nIndex;
};

// Routes the update request of every item of a pop-up to pTarget: separators
// are skipped; a cascade is represented by the first item of its sub-menu; an
// item that no handler answers is disabled, except cascades and system
// commands (0xF000 and above). Handlers may remove items while the walk goes.
void AfxUpdateMenuItems(HMENU hMenu, CWnd* pTarget);
// Keeps a clear gap between a pop-up's texts and its keys ("Base
// Sets...<Tab>Ctrl+B"): when the widest text of the menu is one with a
// key, the system would put the keys right against it; that text gets
// blanks before its tab, so that the keys stand apart as in a menu whose
// widest text has none. Returns how many items were changed.
int AfxSpaceMenuKeys(HMENU hMenu);
