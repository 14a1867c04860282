#include "lib/fw/win/Menu.h"

#include "lib/fw/win/TempObjects.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {
CTempObjects<HMENU, CMenu>& TemporaryMenus() {
    static CTempObjects<HMENU, CMenu> menus;
    return menus;
}
} // namespace

void AfxDeleteTempMenusAfter(unsigned long long nSerial) {
    TemporaryMenus().DeleteAfter(nSerial, [](CMenu&) {});
}

std::size_t AfxTempMenuCount() {
    return TemporaryMenus().Count();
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
    return TemporaryMenus().Get(hMenu, [hMenu] {
        auto p = std::make_unique<CMenu>();
        p->Attach(hMenu, FALSE);
        return p;
    });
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

int AfxSpaceMenuKeys(HMENU hMenu) {
    const int n = hMenu != nullptr ? ::GetMenuItemCount(hMenu) : 0;
    if (n <= 0) {
        return 0;
    }
    NONCLIENTMETRICSW ncm{};
    ncm.cbSize = sizeof ncm;
    HFONT hFont = nullptr;
    if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0)) {
        hFont = ::CreateFontIndirectW(&ncm.lfMenuFont);
    }
    HDC hDC = ::GetDC(nullptr);
    HGDIOBJ hOld = hFont != nullptr ? ::SelectObject(hDC, hFont) : nullptr;
    // The width of each item's text before its tab (the whole text without one).
    std::vector<std::wstring> texts(static_cast<std::size_t>(n));
    std::vector<int> widths(static_cast<std::size_t>(n), 0);
    int widest = -1;
    for (int i = 0; i < n; ++i) {
        wchar_t buf[256] = {};
        if (::GetMenuStringW(hMenu, static_cast<UINT>(i), buf, 255, MF_BYPOSITION) <= 0) {
            continue;
        }
        texts[i] = buf;
        const std::wstring left = texts[i].substr(0, texts[i].find(L'\t'));
        RECT r{0, 0, 0, 0};
        ::DrawTextW(hDC, left.c_str(), -1, &r, DT_SINGLELINE | DT_CALCRECT);
        widths[i] = r.right - r.left;
        if (widest < 0 || widths[i] > widths[widest]) {
            widest = i;
        }
    }
    int changed = 0;
    if (widest >= 0 && texts[widest].find(L'\t') != std::wstring::npos) {
        // About two average characters more than the next widest text,
        // whose keys (if any) then line up with it.
        int next = 0;
        for (int i = 0; i < n; ++i) {
            if (i != widest && widths[i] > next) {
                next = widths[i];
            }
        }
        TEXTMETRICW tm{};
        ::GetTextMetricsW(hDC, &tm);
        SIZE blank{0, 0};
        ::GetTextExtentPoint32W(hDC, L" ", 1, &blank);
        const int want = (next > widths[widest] ? next : widths[widest]) + 2 * tm.tmAveCharWidth;
        int blanks = 0;
        while (blank.cx > 0 && widths[widest] + blanks * blank.cx < want && blanks < 16) {
            ++blanks;
        }
        std::wstring& text = texts[widest];
        text.insert(text.find(L'\t'), static_cast<std::size_t>(blanks), L' ');
        MENUITEMINFOW mii{};
        mii.cbSize = sizeof mii;
        mii.fMask = MIIM_STRING;
        mii.dwTypeData = text.data();
        if (blanks > 0 &&
            ::SetMenuItemInfoW(hMenu, static_cast<UINT>(widest), TRUE, &mii) != FALSE) {
            changed = 1;
        }
    }
    if (hOld != nullptr) {
        ::SelectObject(hDC, hOld);
    }
    ::ReleaseDC(nullptr, hDC);
    if (hFont != nullptr) {
        ::DeleteObject(hFont);
    }
    return changed;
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
