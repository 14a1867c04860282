// The window side of a set: its commands and its contents report.
#include "app/win/PlugInSetWindows.h"

#include "app/HostApp.h"
#include "app/HostSession.h"
#include "app/PlugInAP.h"
#include "app/PlugInSet.h"
#include "app/VantroDoc.h"
#include "app/resource.h"
#include "app/win/PlugInSetPropertiesDlg.h"
#include "lib/base/STRINGLIST.h"
#include "lib/fw/win/Services.h"
#include "lib/os/SystemLibrary.h"
#include "lib/os/Text.h"
#include "lib/zkl/ZKLDBG.h"

#include <commctrl.h>

#include <string>
#include <unordered_set>

namespace {

CHostSession* g_pSession = nullptr;

// Contents windows opened so far in this run.
int g_nContentsWindows = 0;

} // namespace

void PLUGINSET_SetSession(CHostSession* pSession) {
    g_pSession = pSession;
}

CHostSession* PLUGINSET_GetSession() {
    return g_pSession;
}

// ---- The set commands ------------------------------------------------------------------------

INT_PTR PLUGINSET_EditProperties(CPlugInSet& set, CWnd* pParent, BOOL bBaseSet) {
    if (pParent == nullptr) {
        // Only from one of the program's dialogs.
        pParent = CWnd::FromHandlePermanent(::GetActiveWindow());
        if (pParent == nullptr || !pParent->IsKindOf(RUNTIME_CLASS(CDialog))) {
            return IDCANCEL;
        }
    }
    // OK has put the name, the icon text and the tree's states into the set.
    CPlugInSetPropertiesDlg dlg(&set, pParent, bBaseSet);
    return dlg.DoModal();
}

BOOL PLUGINSET_SwitchToSet(CPlugInSet& set) {
    // One writer at a time: the host's lock is held for the moves.
    std::unique_ptr<CHostWriteScope> pScope;
    if (g_pSession != nullptr) {
        pScope = std::make_unique<CHostWriteScope>(*g_pSession);
        if (!pScope->IsHeld()) {
            return FALSE;
        }
    }
    CWnd* pMain = AfxGetMainWnd();
    HCURSOR hOld = nullptr;
    if (pMain != nullptr && pMain->m_hWnd != nullptr) {
        pMain->SetCapture();
        hOld = ::SetCursor(::LoadCursorW(nullptr, (LPCWSTR)IDC_WAIT));
    }
    const BOOL ok = set.SwitchToSet();
    if (pMain != nullptr && pMain->m_hWnd != nullptr) {
        ::ReleaseCapture();
        ::SetCursor(hOld);
    }
    return ok;
}

BOOL PLUGINSET_SwitchAndLaunch(CPlugInSet& set, STRINGLIST* pFiles) {
    PLUGINSET_SwitchToSet(set);
    return CHostApp::Current != nullptr ? CHostApp::Current->LaunchHost(pFiles) : FALSE;
}

std::string PLUGINSET_ContentsTitle(const CPlugInSet& set) {
    return "Vantro HX Set Contents - " + set.m_Name;
}

RECT PLUGINSET_ContentsRect(int n, int cx, int cy, int h) {
    RECT r;
    r.left = 60 + n * h;
    r.top = cy / 3 + 110 + n * h;
    r.right = cx - 60;
    r.bottom = cy - h - 80;
    return r;
}

namespace {

const wchar_t kContentsProcProp[] = L"VantroHX.ContentsProc";

// The contents window's own procedure in front of the list view's: after a
// change of size the last column fills the width left by the others.
LRESULT CALLBACK ContentsWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto old = (WNDPROC)::GetPropW(hWnd, kContentsProcProp);
    if (old == nullptr) {
        return ::DefWindowProcW(hWnd, message, wParam, lParam);
    }
    if (message == WM_NCDESTROY) {
        ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, (LONG_PTR)old);
        ::RemovePropW(hWnd, kContentsProcProp);
        return ::CallWindowProcW(old, hWnd, message, wParam, lParam);
    }
    const LRESULT r = ::CallWindowProcW(old, hWnd, message, wParam, lParam);
    if (message == WM_SIZE) {
        ::SendMessageW(hWnd, LVM_SETCOLUMNWIDTH, 4, LVSCW_AUTOSIZE_USEHEADER);
    }
    return r;
}

} // namespace

HWND PLUGINSET_ListContents(CPlugInSet& set) {
    STRINGLIST_HOLDER enabled;
    if (!set.GetEnabledPlugIns(enabled.Out()) || enabled.Get() == nullptr) {
        return nullptr;
    }
    OS_InitCommonControls(ICC_LISTVIEW_CLASSES);
    const int n = g_nContentsWindows++;
    const RECT r =
        PLUGINSET_ContentsRect(n, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN),
                               ::GetSystemMetrics(SM_CYCAPTION));
    const DWORD style = WS_POPUP | WS_BORDER | WS_SYSMENU | WS_DLGFRAME | WS_THICKFRAME |
                        WS_VSCROLL | WS_HSCROLL | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
                        LVS_NOLABELWRAP | LVS_ALIGNLEFT;
    HWND hList = ::CreateWindowExW(0, WC_LISTVIEWW, AfxWide(PLUGINSET_ContentsTitle(set)).c_str(),
                                   style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                   nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    if (hList == nullptr) {
        return nullptr;
    }
    struct COLUMN {
        const wchar_t* title;
        int width;
    };
    static const COLUMN columns[] = {{L"Plug-In", 100},
                                     {L"Category", 160},
                                     {L"Description", 200},
                                     {L"Version", 60},
                                     {L"Path", 240}};
    for (int i = 0; i < 5; ++i) {
        LVCOLUMNW col{};
        col.mask = LVCF_FMT | LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        col.fmt = LVCFMT_LEFT;
        col.cx = columns[i].width;
        col.pszText = const_cast<wchar_t*>(columns[i].title);
        col.iSubItem = i;
        const bool ok = ::SendMessageW(hList, LVM_INSERTCOLUMNW, i, (LPARAM)&col) == i;
        ZKL_VERIFY_TEXT(ok, AfxUtf8(columns[i].title).c_str());
    }
    // The enabled paths, folded once: one look-up per plug-in of the master list.
    std::unordered_set<std::string> wanted;
    STRINGLIST_ITERATOR it;
    for (BOOL more = STRINGLIST_GetFirst(&it, enabled.Get()); more;
         more = STRINGLIST_GetNext(&it)) {
        wanted.insert(OS_FoldAsciiText(it.pszText));
    }
    CVantroDoc* pDoc = CVantroDoc::Current;
    int row = 0;
    ::SendMessageW(hList, WM_SETREDRAW, FALSE, 0);
    if (pDoc != nullptr) {
        for (const auto& entry : pDoc->m_MasterList) {
            const auto* pRec = static_cast<const CPlugInAP*>(entry.value);
            if (pRec == nullptr ||
                wanted.count(OS_FoldAsciiText(pRec->m_RelativePath.c_str())) == 0) {
                continue;
            }
            const std::wstring texts[5] = {
                AfxWide(pRec->m_RelativePath.c_str()), AfxWide(pRec->m_Category.c_str()),
                AfxWide(pRec->GetDescription().c_str()), AfxWide(pRec->m_Version.c_str()),
                AfxWide(pRec->GetFullPath().c_str())};
            LVITEMW item{};
            item.mask = LVIF_TEXT;
            item.iItem = row;
            item.pszText = const_cast<wchar_t*>(texts[0].c_str());
            const int at = (int)::SendMessageW(hList, LVM_INSERTITEMW, 0, (LPARAM)&item);
            if (!ZKL_VERIFY_TEXT(at >= 0, "InsertItem(m_RelativePath)")) {
                continue;
            }
            static const char* const fields[5] = {"m_RelativePath", "m_Category", "m_Description",
                                                  "m_Version", "m_FullPathName"};
            for (int c = 1; c < 5; ++c) {
                LVITEMW sub{};
                sub.iSubItem = c;
                sub.pszText = const_cast<wchar_t*>(texts[c].c_str());
                const bool ok = ::SendMessageW(hList, LVM_SETITEMTEXTW, at, (LPARAM)&sub) != FALSE;
                ZKL_VERIFY_TEXT(ok, fields[c]);
            }
            ++row;
        }
    }
    // Each column opens at its own width but the last one (the paths),
    // which takes the rest of the window's width, at the start and whenever
    // the user makes the window wider or narrower. A cell's text cut at its
    // edge shows whole in a tip.
    ::SendMessageW(hList, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_LABELTIP, LVS_EX_LABELTIP);
    ::SetPropW(hList, kContentsProcProp,
               (HANDLE)::SetWindowLongPtrW(hList, GWLP_WNDPROC, (LONG_PTR)ContentsWindowProc));
    ::SendMessageW(hList, LVM_SETCOLUMNWIDTH, 4, LVSCW_AUTOSIZE_USEHEADER);
    ::SendMessageW(hList, WM_SETREDRAW, TRUE, 0);
    ::ShowWindow(hList, SW_SHOWNORMAL);
    ::BringWindowToTop(hList);
    return hList;
}

BOOL PLUGINSET_OnCommand(CPlugInSet& set, UINT nID, CWnd* pParent, BOOL bBaseSet) {
    switch (nID) {
    case ID_EDIT_PROPERTIES:
        PLUGINSET_EditProperties(set, pParent, bBaseSet);
        return TRUE;
    case ID_SWITCH_TO_SET:
        PLUGINSET_SwitchToSet(set);
        return TRUE;
    case ID_LAUNCH_WITH_SET:
        // "Launch With Set..." starts the host, as the double click does.
        PLUGINSET_SwitchAndLaunch(set, nullptr);
        return TRUE;
    case ID_LIST_SET_CONTENTS:
        PLUGINSET_ListContents(set);
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL PLUGINSET_OnUpdateCommand(CPlugInSet&, CCmdUI* pCmdUI) {
    switch (pCmdUI->m_nID) {
    case ID_EDIT_PROPERTIES:
    case ID_SWITCH_TO_SET:
    case ID_LAUNCH_WITH_SET:
    case ID_LIST_SET_CONTENTS:
        pCmdUI->Enable(TRUE);
        return TRUE;
    default:
        return FALSE;
    }
}
