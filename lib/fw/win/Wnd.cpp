#include "lib/fw/win/Wnd.h"

#include "lib/fw/win/Menu.h"
#include "lib/fw/win/TempObjects.h"
#include "lib/os/WideText.h"

#include <shellapi.h>

#include <deque>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

// ---- Texts ------------------------------------------------------------------------

std::wstring AfxWide(const std::string& text) {
    return OS_Wide(text);
}

std::string AfxUtf8(const wchar_t* text) {
    return text != nullptr ? OS_Utf8(text) : std::string();
}

std::string AfxUtf8(const std::wstring& text) {
    return AfxUtf8(text.c_str());
}

// ---- Handle maps ------------------------------------------------------------------

namespace {
std::unordered_map<HWND, CWnd*>& PermanentMap() {
    static std::unordered_map<HWND, CWnd*> map;
    return map;
}
CTempObjects<HWND, CWnd>& TemporaryMap() {
    static CTempObjects<HWND, CWnd> windows;
    return windows;
}
unsigned long long& TempSerial() {
    static unsigned long long n = 0;
    return n;
}

// The windows being created under a creation hook, innermost last.
struct CREATION {
    CWnd* pWnd;
    HHOOK hHook;
    HWND hWndCreated;
    std::vector<std::pair<UINT, HWND>> children; // controls made so far: number, window
};
std::vector<CREATION>& Creations() {
    static std::vector<CREATION> stack;
    return stack;
}

HINSTANCE& ResourceHandle() {
    static HINSTANCE h = nullptr;
    return h;
}

// A child of hParent with that control number, also while it is still being
// created (its parent may ask about it before CreateWindow returns).
HWND FindChild(HWND hParent, UINT nID) {
    HWND h = ::GetDlgItem(hParent, (int)nID);
    if (h != nullptr) {
        return h;
    }
    for (const CREATION& c : Creations()) {
        if (c.hWndCreated != hParent) {
            continue;
        }
        for (const auto& [id, hChild] : c.children) {
            if (id == nID) {
                return hChild;
            }
        }
    }
    return nullptr;
}
} // namespace

CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
    auto it = PermanentMap().find(hWnd);
    return it != PermanentMap().end() ? it->second : nullptr;
}

CWnd* CWnd::FromHandle(HWND hWnd) {
    if (hWnd == nullptr) {
        return nullptr;
    }
    if (CWnd* p = FromHandlePermanent(hWnd)) {
        return p;
    }
    return TemporaryMap().Get(hWnd, [hWnd] {
        auto p = std::make_unique<CWnd>();
        p->m_hWnd = hWnd;
        return p;
    });
}

unsigned long long AfxNextTempSerial() {
    return ++TempSerial();
}

namespace {
void DeleteTempObjectsAfter(unsigned long long nSerial) {
    // A temporary object never owns its window.
    TemporaryMap().DeleteAfter(nSerial, [](CWnd& wnd) { wnd.m_hWnd = nullptr; });
    AfxDeleteTempMenusAfter(nSerial); // the menu wrappers go too (see Menu.cpp)
}
} // namespace

void AfxDeleteTempObjects() {
    DeleteTempObjectsAfter(0);
}

std::size_t AfxTempObjectCount() {
    return TemporaryMap().Count() + AfxTempMenuCount();
}

HINSTANCE AfxGetResourceHandle() {
    return ResourceHandle() != nullptr ? ResourceHandle() : ::GetModuleHandleW(nullptr);
}

void AfxSetResourceHandle(HINSTANCE hInst) {
    ResourceHandle() = hInst;
}

// ---- Window procedure ---------------------------------------------------------------

LRESULT AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const CWnd::CURRENT_MSG saved = pWnd->m_CurrentMsg;
    pWnd->m_CurrentMsg = {message, wParam, lParam};
    const LRESULT result = pWnd->WindowProc(message, wParam, lParam);
    pWnd->m_CurrentMsg = saved;
    if (message == WM_NCDESTROY) {
        // The window is gone: the object lets go of it, then may delete itself.
        PermanentMap().erase(hWnd);
        pWnd->m_hWnd = nullptr;
        pWnd->m_pfnSuper = nullptr;
        pWnd->PostNcDestroy();
    }
    return result;
}

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    if (pWnd == nullptr) {
        return ::DefWindowProcW(hWnd, message, wParam, lParam);
    }
    return AfxCallWndProc(pWnd, hWnd, message, wParam, lParam);
}

void AfxAttachCreatingWindow(CWnd* pWnd, HWND hWnd) {
    PermanentMap()[hWnd] = pWnd;
    pWnd->m_hWnd = hWnd;
    pWnd->m_pfnSuper =
        (WNDPROC)::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, (LONG_PTR)(WNDPROC)AfxWndProc);
}

// ---- Creation hook -------------------------------------------------------------------

namespace {
LRESULT CALLBACK CreationCbtProc(int nCode, WPARAM wParam, LPARAM lParam) {
    auto& stack = Creations();
    if (nCode == HCBT_CREATEWND && !stack.empty()) {
        CREATION& c = stack.back();
        HWND hWnd = (HWND)wParam;
        const CREATESTRUCTW* cs = reinterpret_cast<CBT_CREATEWNDW*>(lParam)->lpcs;
        if (c.hWndCreated == nullptr) {
            c.hWndCreated = hWnd;
            AfxAttachCreatingWindow(c.pWnd, hWnd);
        } else if (cs->hwndParent == c.hWndCreated && (cs->style & WS_CHILD) != 0) {
            const UINT nID = (UINT)(UINT_PTR)cs->hMenu;
            c.children.emplace_back(nID, hWnd);
            CWnd* pBound = c.pWnd->GetBoundControl(nID);
            if (pBound != nullptr && pBound->m_hWnd == nullptr) {
                AfxAttachCreatingWindow(pBound, hWnd);
            }
        }
    }
    return ::CallNextHookEx(nullptr, nCode, wParam, lParam);
}
} // namespace

CCreateWindowHook::CCreateWindowHook(CWnd* pWnd) {
    HHOOK h = ::SetWindowsHookExW(WH_CBT, CreationCbtProc, nullptr, ::GetCurrentThreadId());
    Creations().push_back(CREATION{pWnd, h, nullptr, {}});
}

CCreateWindowHook::~CCreateWindowHook() {
    if (Creations().back().hHook != nullptr) {
        ::UnhookWindowsHookEx(Creations().back().hHook);
    }
    Creations().pop_back();
}

// ---- CWnd -----------------------------------------------------------------------------

CWnd::CWnd() = default;

CWnd::~CWnd() {
    if (m_hWnd == nullptr) {
        return;
    }
    if (FromHandlePermanent(m_hWnd) == this) {
        HWND h = m_hWnd;
        if (m_pfnSuper != nullptr) {
            UnsubclassWindow();
        } else {
            Detach();
        }
        if (m_bOwnsWindow && ::IsWindow(h)) {
            ::DestroyWindow(h);
        }
    }
    m_hWnd = nullptr;
}

const AFX_MSGMAP* CWnd::GetThisMessageMap() {
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    static const AFX_MSGMAP map = {nullptr, entries};
    return &map;
}

const AFX_MSGMAP* CWnd::GetMessageMap() const {
    return GetThisMessageMap();
}

BOOL CWnd::Attach(HWND hWnd) {
    if (hWnd == nullptr || m_hWnd != nullptr || FromHandlePermanent(hWnd) != nullptr) {
        return FALSE;
    }
    PermanentMap()[hWnd] = this;
    m_hWnd = hWnd;
    return TRUE;
}

HWND CWnd::Detach() {
    HWND h = m_hWnd;
    if (h != nullptr && FromHandlePermanent(h) == this) {
        PermanentMap().erase(h);
    }
    m_hWnd = nullptr;
    return h;
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
    if (!::IsWindow(hWnd) || !Attach(hWnd)) {
        return FALSE;
    }
    m_pfnSuper = (WNDPROC)::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, (LONG_PTR)(WNDPROC)AfxWndProc);
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
    if (pParent == nullptr) {
        return FALSE;
    }
    return SubclassWindow(FindChild(pParent->m_hWnd, nID));
}

HWND CWnd::UnsubclassWindow() {
    if (m_pfnSuper != nullptr && m_hWnd != nullptr) {
        ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, (LONG_PTR)m_pfnSuper);
    }
    m_pfnSuper = nullptr;
    return Detach();
}

BOOL CWnd::CreateEx(DWORD dwExStyle, const wchar_t* lpszClassName, const std::string& windowName,
                    DWORD dwStyle, int x, int y, int cx, int cy, HWND hWndParent,
                    HMENU nIDorHMenu) {
    if (m_hWnd != nullptr) {
        return FALSE;
    }
    HWND h;
    {
        CCreateWindowHook hook(this);
        h = ::CreateWindowExW(
            dwExStyle, lpszClassName, windowName.empty() ? nullptr : AfxWide(windowName).c_str(),
            dwStyle, x, y, cx, cy, hWndParent, nIDorHMenu, ::GetModuleHandleW(nullptr), nullptr);
    }
    if (h == nullptr) {
        if (m_hWnd != nullptr) { // attached, then creation failed (WM_CREATE said -1)
            Detach();
        }
        return FALSE;
    }
    m_bOwnsWindow = true;
    return TRUE;
}

BOOL CWnd::DestroyWindow() {
    if (m_hWnd == nullptr) {
        return FALSE;
    }
    HWND h = m_hWnd;
    const bool bTakesMessages = m_pfnSuper != nullptr;
    const BOOL ok = ::DestroyWindow(h);
    if (!bTakesMessages && m_hWnd == h) {
        Detach(); // attached only: WM_NCDESTROY did not pass through the object
    }
    return ok;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_pfnSuper != nullptr) {
        return ::CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam);
    }
    return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default() {
    return DefWindowProc(m_CurrentMsg.message, m_CurrentMsg.wParam, m_CurrentMsg.lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result)) {
        result = DefWindowProc(message, wParam, lParam);
    }
    return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (message == WM_COMMAND) {
        if (OnCommandMessage(wParam, lParam)) {
            *pResult = 0;
            return TRUE;
        }
        return FALSE;
    }
    for (const AFX_MSGMAP* map = GetMessageMap(); map != nullptr;
         map = map->pfnGetBaseMap != nullptr ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->pEntries; e->nMessage != 0; ++e) {
            if (e->nMessage == message) {
                *pResult = e->pfn(this, message, wParam, lParam);
                return TRUE;
            }
        }
    }
    switch (message) {
    case WM_INITMENUPOPUP:
        OnInitMenuPopup(CMenu::FromHandle((HMENU)wParam), LOWORD(lParam), HIWORD(lParam));
        *pResult = 0;
        return TRUE;
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_COMPAREITEM:
        return ReflectToChild(message, wParam, lParam, pResult);
    default:
        return FALSE;
    }
}

BOOL CWnd::ReflectToChild(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    HWND hChild = nullptr;
    switch (message) {
    case WM_DRAWITEM:
        hChild = reinterpret_cast<DRAWITEMSTRUCT*>(lParam)->hwndItem;
        break;
    case WM_MEASUREITEM: {
        const MEASUREITEMSTRUCT* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        if (mis->CtlType == ODT_MENU) {
            return FALSE;
        }
        hChild = FindChild(m_hWnd, mis->CtlID);
        break;
    }
    case WM_DELETEITEM:
        hChild = reinterpret_cast<DELETEITEMSTRUCT*>(lParam)->hwndItem;
        break;
    case WM_COMPAREITEM:
        hChild = reinterpret_cast<COMPAREITEMSTRUCT*>(lParam)->hwndItem;
        break;
    default:
        return FALSE;
    }
    CWnd* pChild = FromHandlePermanent(hChild);
    return pChild != nullptr && pChild->OnChildNotify(message, wParam, lParam, pResult);
}

void CWnd::OnMeasureItem(int, LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
    LRESULT result = 0;
    if (!ReflectToChild(WM_MEASUREITEM, 0, (LPARAM)lpMeasureItemStruct, &result)) {
        Default();
    }
}

void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT lpDrawItemStruct) {
    LRESULT result = 0;
    if (!ReflectToChild(WM_DRAWITEM, 0, (LPARAM)lpDrawItemStruct, &result)) {
        Default();
    }
}

HBRUSH CWnd::OnCtlColor(HDC, CWnd*, UINT) {
    return (HBRUSH)Default();
}

BOOL CWnd::OnCommandMessage(WPARAM wParam, LPARAM lParam) {
    const UINT nID = LOWORD(wParam);
    const UINT nCode = HIWORD(wParam);
    HWND hCtl = (HWND)lParam;
    if (hCtl != nullptr) {
        // A control's notification: the control itself first, then this
        // window's map, and a click is a command.
        LRESULT r = 0;
        CWnd* pChild = FromHandlePermanent(hCtl);
        if (pChild != nullptr && pChild != this &&
            pChild->OnChildNotify(WM_COMMAND, wParam, lParam, &r)) {
            return TRUE;
        }
        for (const AFX_MSGMAP* map = GetMessageMap(); map != nullptr;
             map = map->pfnGetBaseMap != nullptr ? map->pfnGetBaseMap() : nullptr) {
            for (const AFX_MSGMAP_ENTRY* e = map->pEntries; e->nMessage != 0; ++e) {
                if (e->nMessage == WM_COMMAND && e->nCode == nCode && nID >= e->nID &&
                    nID <= e->nLastID) {
                    e->pfn(this, WM_COMMAND, wParam, lParam);
                    return TRUE;
                }
            }
        }
        return nCode == BN_CLICKED && OnCmdMsg(nID, CN_COMMAND, nullptr);
    }
    // A menu item or an accelerator: a command whose update handler
    // disables it is not carried out.
    CCmdUI state(nID);
    if (OnCmdMsg(nID, CN_UPDATE_COMMAND_UI, &state) && state.m_bEnableChanged &&
        !state.m_bEnabled) {
        return TRUE;
    }
    return OnCmdMsg(nID, CN_COMMAND, nullptr);
}

BOOL CWnd::OnCmdMsg(UINT nID, int nCode, CCmdUI* pCmdUI) {
    if (nCode == CN_UPDATE_COMMAND_UI) {
        return pCmdUI != nullptr && CCmdTarget::OnUpdateCommand(nID, pCmdUI);
    }
    return CCmdTarget::OnCommand(nID);
}

BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) {
    return FALSE;
}

void CWnd::OnInitMenuPopup(CMenu* pPopupMenu, UINT, BOOL bSysMenu) {
    if (bSysMenu || pPopupMenu == nullptr) {
        return;
    }
    AfxUpdateMenuItems(pPopupMenu->m_hMenu, this);
}

BOOL CWnd::PreTranslateMessage(MSG*) {
    return FALSE;
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add) {
    const DWORD style = GetStyle();
    const DWORD next = (style & ~remove) | add;
    if (next == style) {
        return FALSE;
    }
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, (LONG_PTR)next);
    return TRUE;
}

void CWnd::ClientToScreen(LPRECT r) const {
    ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(r), 2);
}

void CWnd::ScreenToClient(LPRECT r) const {
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(r), 2);
}

std::string CWnd::GetWindowText() const {
    const int n = ::GetWindowTextLengthW(m_hWnd);
    std::wstring w((size_t)n + 1, L'\0');
    ::GetWindowTextW(m_hWnd, w.data(), n + 1);
    return AfxUtf8(w.c_str());
}

void CWnd::DragAcceptFiles(BOOL bAccept) {
    // What the shell's DragAcceptFiles does: the extended style that lets
    // files be dropped on the window. The shell's library is needed only
    // when a drop arrives (CDropFiles).
    const LONG_PTR exStyle = ::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE);
    const LONG_PTR wanted =
        bAccept ? (exStyle | WS_EX_ACCEPTFILES) : (exStyle & ~(LONG_PTR)WS_EX_ACCEPTFILES);
    if (wanted != exStyle) {
        ::SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, wanted);
    }
}

BOOL CWnd::IsDialog() const {
    wchar_t name[16] = {};
    ::GetClassNameW(m_hWnd, name, 16);
    return wcscmp(name, L"#32770") == 0;
}

CWnd* CWnd::GetBoundControl(UINT) {
    return nullptr;
}

// ---- Window classes -------------------------------------------------------------------

const wchar_t* AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground,
                                   HICON hIcon) {
    static std::set<std::wstring> names;
    wchar_t buffer[96];
    swprintf(buffer, 96, L"VhxWnd:%x:%p:%p:%p", nClassStyle, (void*)hCursor, (void*)hbrBackground,
             (void*)hIcon);
    auto it = names.find(buffer);
    if (it != names.end()) {
        return it->c_str();
    }
    WNDCLASSW wc = {};
    wc.style = nClassStyle;
    wc.lpfnWndProc = ::DefWindowProcW; // the creation hook puts AfxWndProc in front
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hCursor = hCursor;
    wc.hbrBackground = hbrBackground;
    wc.hIcon = hIcon;
    wc.lpszClassName = buffer;
    if (::RegisterClassW(&wc) == 0 && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        return nullptr;
    }
    return names.insert(buffer).first->c_str();
}

// ---- Message loop -------------------------------------------------------------------

BOOL AfxPreTranslateMessage(MSG* pMsg) {
    for (HWND h = pMsg->hwnd; h != nullptr;) {
        CWnd* pWnd = CWnd::FromHandlePermanent(h);
        if (pWnd != nullptr && pWnd->PreTranslateMessage(pMsg)) {
            return TRUE;
        }
        if ((::GetWindowLongPtrW(h, GWL_STYLE) & WS_CHILD) == 0) {
            break; // the top-level window was the last to be asked
        }
        h = ::GetParent(h);
    }
    return FALSE;
}

namespace {
// How deep message dispatching is nested (a modal loop inside a handler):
// temporary objects go only when no handler is running, since a handler
// may hold one across a nested loop.
int& DispatchDepth() {
    static int depth = 0;
    return depth;
}

void DispatchOne(MSG& msg) {
    ++DispatchDepth();
    if (!AfxPreTranslateMessage(&msg)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    --DispatchDepth();
}
} // namespace

void AfxIdleCleanup() {
    AfxIdleCleanup(AFX_LOOP_MARK{});
}

AFX_LOOP_MARK AfxLoopMark() {
    AFX_LOOP_MARK mark;
    mark.nDepth = DispatchDepth();
    mark.nSerial = TempSerial();
    return mark;
}

void AfxIdleCleanup(const AFX_LOOP_MARK& mark) {
    if (DispatchDepth() == mark.nDepth) {
        DeleteTempObjectsAfter(mark.nSerial);
    }
}

BOOL AfxPumpMessage() {
    MSG msg;
    if (::GetMessageW(&msg, nullptr, 0, 0) <= 0) {
        return FALSE;
    }
    DispatchOne(msg);
    return TRUE;
}

void AfxPumpWaitingMessages() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            ::PostQuitMessage((int)msg.wParam);
            break;
        }
        DispatchOne(msg);
    }
    AfxIdleCleanup();
}

BOOL AfxPumpUntilImpl(BOOL (*test)(void*), void* ctx, DWORD timeoutMs) {
    const DWORD start = ::GetTickCount();
    for (;;) {
        AfxPumpWaitingMessages();
        if (test(ctx)) {
            return TRUE;
        }
        const DWORD elapsed = ::GetTickCount() - start;
        if (elapsed >= timeoutMs) {
            return test(ctx);
        }
        // Wait for the next message, looking again at least every 20 ms for
        // conditions that no message announces.
        const DWORD left = timeoutMs - elapsed;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, left < 20 ? left : 20, QS_ALLINPUT);
    }
}
