#include "lib/fw/win/Menu.h"

#include <iterator>
#include <memory>
#include <unordered_map>

namespace {
struct TEMPORARY {
    std::unique_ptr<CMenu> pMenu;
    unsigned long long nSerial;
};
std::unordered_map<HMENU, TEMPORARY>& TemporaryMenus() {
    static std::unordered_map<HMENU, TEMPORARY> map;
    return map;
}
} // namespace

void AfxDeleteTempMenusAfter(unsigned long long nSerial) {
    auto& temps = TemporaryMenus();
    for (auto it = temps.begin(); it != temps.end();) {
        it = it->second.nSerial > nSerial ? temps.erase(it) : std::next(it);
    }
}

std::size_t AfxTempMenuCount() {
    return TemporaryMenus().size();
}

CMenu::~CMenu() {
    if (m_bOwn && m_hMenu != nullptr) {
        ::DestroyMenu(m_hMenu);
    }
}

CMenu* CMenu::FromHandle(HMENU hMenu) {
    if (hMenu == nullptr) {
        return nullptr;
    }
    auto& temps = TemporaryMenus();
    auto it = temps.find(hMenu);
    if (it != temps.end()) {
        return it->second.pMenu.get();
    }
    auto p = std::make_unique<CMenu>();
    p->Attach(hMenu, FALSE);
    return temps.emplace(hMenu, TEMPORARY{std::move(p), AfxNextTempSerial()})
        .first->second.pMenu.get();
}

BOOL CMenu::Attach(HMENU hMenu, BOOL bOwn) {
    if (m_hMenu != nullptr || hMenu == nullptr) {
        return FALSE;
    }
    m_hMenu = hMenu;
    m_bOwn = bOwn != FALSE;
    return TRUE;
}

HMENU CMenu::Detach() {
    HMENU h = m_hMenu;
    m_hMenu = nullptr;
    m_bOwn = false;
    return h;
}

BOOL CMenu::LoadMenu(UINT nIDResource) {
    return Attach(::LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(nIDResource)), TRUE);
}

BOOL CMenu::CreatePopupMenu() {
    return Attach(::CreatePopupMenu(), TRUE);
}

BOOL CMenu::DestroyMenu() {
    if (m_hMenu == nullptr) {
        return FALSE;
    }
    const BOOL ok = ::DestroyMenu(m_hMenu);
    m_hMenu = nullptr;
    m_bOwn = false;
    return ok;
}

std::string CMenu::GetMenuString(UINT nIDItem, UINT nFlags) const {
    wchar_t buffer[256] = {};
    ::GetMenuStringW(m_hMenu, nIDItem, buffer, 256, nFlags);
    return AfxUtf8(buffer);
}

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, const std::string& text) {
    return ::AppendMenuW(m_hMenu, nFlags, nIDNewItem, AfxWide(text).c_str());
}

BOOL CMenu::ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, const std::string& text) {
    return ::ModifyMenuW(m_hMenu, nPosition, nFlags, nIDNewItem, AfxWide(text).c_str());
}

BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd) {
    return ::TrackPopupMenu(m_hMenu, nFlags, x, y, 0, pWnd != nullptr ? pWnd->m_hWnd : nullptr,
                            nullptr);
}

// ---- Update requests ---------------------------------------------------------------------

void CMenuCmdUI::Enable(BOOL bOn) {
    CCmdUI::Enable(bOn);
    ::EnableMenuItem(m_hMenu, m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : MF_GRAYED));
}

void CMenuCmdUI::SetCheck(int nCheck) {
    CCmdUI::SetCheck(nCheck);
    ::CheckMenuItem(m_hMenu, m_nIndex, MF_BYPOSITION | (nCheck != 0 ? MF_CHECKED : MF_UNCHECKED));
}

void CMenuCmdUI::SetText(const std::string& text) {
    CCmdUI::SetText(text);
    const UINT state =
        ::GetMenuState(m_hMenu, m_nIndex, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
    ::ModifyMenuW(m_hMenu, m_nIndex, MF_BYPOSITION | MF_STRING | state, m_nID,
                  AfxWide(text).c_str());
}

void AfxUpdateMenuItems(HMENU hMenu, CWnd* pTarget) {
    if (hMenu == nullptr || pTarget == nullptr) {
        return;
    }
    int nCount = ::GetMenuItemCount(hMenu);
    for (int i = 0; i < nCount; ++i) {
        UINT nID = ::GetMenuItemID(hMenu, i);
        if (nID == 0) {
            continue; // separator
        }
        bool bCascade = false;
        if (nID == (UINT)-1) {
            // A cascade stands for the first item of its sub-menu.
            HMENU hSub = ::GetSubMenu(hMenu, i);
            if (hSub == nullptr) {
                continue;
            }
            nID = ::GetMenuItemID(hSub, 0);
            if (nID == 0 || nID == (UINT)-1) {
                continue;
            }
            bCascade = true;
        }
        CMenuCmdUI state(hMenu, (UINT)i, nID);
        const BOOL bAnswered = pTarget->OnCmdMsg(nID, CN_UPDATE_COMMAND_UI, &state);
        if (!bAnswered && !bCascade && nID < 0xF000) {
            state.Enable(FALSE);
        }
        // A handler may have removed items: go on at the same place of the
        // shorter menu, past the items of the number just handled.
        const int nNewCount = ::GetMenuItemCount(hMenu);
        if (nNewCount < nCount) {
            i -= nCount - nNewCount;
            while (i + 1 < nNewCount && ::GetMenuItemID(hMenu, i + 1) == nID) {
                ++i;
            }
            if (i < -1) {
                i = -1;
            }
        }
        nCount = nNewCount;
    }
}
