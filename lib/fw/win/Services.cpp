/*
 * Provides message boxes, clipboard transfer and dropped-file access to the window program.
 * AfxInstallWindowMessageBox registers WindowMessageBox as the handler, which shows the system box
 * or, when one is set, calls a script in its place. The clipboard functions copy whole byte blocks
 * through global memory, and the ownership of that memory decides who frees it. CDropFiles reads a
 * drop handle until Finish releases it, and AfxMakeDropFiles builds a block of the same layout.
 */
#include "lib/fw/win/Services.h"

#include "lib/fw/MessageBox.h"
#include "lib/fw/win/Dialog.h"
#include "lib/os/SystemLibrary.h"

#include <cstring>
#include <map>

// ---- Message boxes ------------------------------------------------------------------

namespace {
AFX_MESSAGEBOX_SCRIPT& MessageBoxScript() {
    static AFX_MESSAGEBOX_SCRIPT script;
    return script;
}

int WindowMessageBox(const std::string& text, UINT type) {
    HWND hOwner = ::GetActiveWindow();
    // GetActiveWindow sees only windows of the calling thread and gives null when none is active;
    // the main window then serves as owner, so the box still blocks it.
    if (hOwner == nullptr && AfxGetMainWnd() != nullptr) {
        hOwner = AfxGetMainWnd()->m_hWnd;
    }
    const std::wstring wText = AfxWide(text);
    if (MessageBoxScript()) {
        // Called through a copy, so a script may replace itself with AfxSetMessageBoxScript while
        // it is running.
        AFX_MESSAGEBOX_SCRIPT script = MessageBoxScript();
        return script(hOwner, wText, AFX_MESSAGEBOX_CAPTION, type);
    }
    return ::MessageBoxW(hOwner, wText.c_str(), AFX_MESSAGEBOX_CAPTION, type);
}
} // namespace

void AfxInstallWindowMessageBox() {
    AfxSetMessageBoxHandler(WindowMessageBox);
}

// Gives back the script that was set before, so a caller can restore it afterwards.
AFX_MESSAGEBOX_SCRIPT AfxSetMessageBoxScript(AFX_MESSAGEBOX_SCRIPT script) {
    AFX_MESSAGEBOX_SCRIPT old = std::move(MessageBoxScript());
    MessageBoxScript() = std::move(script);
    return old;
}

// ---- Clipboard ------------------------------------------------------------------------

UINT AfxRegisterClipboardFormat(const char* name) {
    static std::map<std::string, UINT> formats;
    auto it = formats.find(name);
    if (it != formats.end()) {
        return it->second;
    }
    const UINT nFormat = ::RegisterClipboardFormatW(AfxWide(name).c_str());
    // A failed registration (0) is not remembered, so the next call with that name tries again.
    if (nFormat != 0) {
        formats.emplace(name, nFormat);
    }
    return nFormat;
}

BOOL AfxIsClipboardFormatAvailable(UINT nFormat) {
    return nFormat != 0 && ::IsClipboardFormatAvailable(nFormat);
}

BOOL AfxSetClipboardBytes(CWnd* pOwner, UINT nFormat, const void* data, size_t size) {
    if (nFormat == 0) {
        return FALSE;
    }
    // The clipboard takes movable memory only. A size of 0 still allocates one byte, since a
    // movable block of size 0 is made discarded and could not be locked. The data is copied before
    // the clipboard is opened, so running out of memory leaves the old contents in place.
    HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE, size > 0 ? size : 1);
    if (h == nullptr) {
        return FALSE;
    }
    void* p = ::GlobalLock(h);
    if (p == nullptr) {
        ::GlobalFree(h);
        return FALSE;
    }
    if (size > 0) {
        std::memcpy(p, data, size);
    }
    ::GlobalUnlock(h);
    if (!::OpenClipboard(pOwner != nullptr ? pOwner->m_hWnd : nullptr)) {
        ::GlobalFree(h);
        return FALSE;
    }
    ::EmptyClipboard();
    const BOOL ok = ::SetClipboardData(nFormat, h) != nullptr;
    ::CloseClipboard();
    // After a successful SetClipboardData the system owns the block and it must not be freed here;
    // after a failure it is still ours.
    if (!ok) {
        ::GlobalFree(h);
    }
    return ok;
}

BOOL AfxGetClipboardBytes(CWnd* pOwner, UINT nFormat, std::vector<BYTE>& out, size_t maxSize) {
    out.clear();
    if (nFormat == 0 || !::OpenClipboard(pOwner != nullptr ? pOwner->m_hWnd : nullptr)) {
        return FALSE;
    }
    BOOL ok = FALSE;
    // The handle stays the clipboard's property: it is not freed, and its bytes are copied out
    // before the clipboard is closed.
    HANDLE h = ::GetClipboardData(nFormat);
    if (h != nullptr) {
        const SIZE_T size = ::GlobalSize(h);
        const void* p = ::GlobalLock(h);
        // A block above maxSize is refused whole, not cut. GlobalSize can exceed the size first
        // asked for, so the format's reader must allow for extra bytes at the end.
        if (p != nullptr && size <= maxSize) {
            out.assign(static_cast<const BYTE*>(p), static_cast<const BYTE*>(p) + size);
            ok = TRUE;
        }
        if (p != nullptr) {
            ::GlobalUnlock(h);
        }
    }
    ::CloseClipboard();
    return ok;
}

// ---- Dropped files ----------------------------------------------------------------------

UINT CDropFiles::GetCount() const {
    // The index 0xFFFFFFFF asks DragQueryFile for the number of files instead of a name.
    return m_hDrop != nullptr ? OS_DragQueryFile(m_hDrop, 0xFFFFFFFF, nullptr, 0) : 0;
}

std::string CDropFiles::GetFile(UINT i) const {
    if (m_hDrop == nullptr) {
        return {};
    }
    // The whole name, however long: a name cut to a fixed buffer would name
    // another file.
    const UINT n = OS_DragQueryFile(m_hDrop, i, nullptr, 0);
    if (n == 0) {
        return {};
    }
    // The length n leaves out the terminator: a path of 10 characters needs a buffer of 11.
    std::wstring buffer((size_t)n + 1, L'\0');
    if (OS_DragQueryFile(m_hDrop, i, buffer.data(), n + 1) != n) {
        return {};
    }
    return AfxUtf8(buffer.c_str());
}

CPoint CDropFiles::GetPoint() const {
    POINT pt = {0, 0};
    if (m_hDrop != nullptr) {
        OS_DragQueryPoint(m_hDrop, &pt);
    }
    return CPoint(pt.x, pt.y);
}

void CDropFiles::Finish() {
    if (m_hDrop != nullptr) {
        OS_DragFinish(m_hDrop);
        // Cleared so that the destructor, or a second Finish, does not release the block twice.
        m_hDrop = nullptr;
    }
}

HGLOBAL AfxMakeDropFiles(const std::vector<std::string>& files, POINT pt) {
    std::wstring list;
    for (const std::string& f : files) {
        list += AfxWide(f);
        list.push_back(L'\0');
    }
    // Each name ends with a null and one more null ends the list: "a" and "bc" give a, 0, b, c, 0,
    // 0, which is 6 characters or 12 bytes after the header.
    list.push_back(L'\0');
    const size_t size = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
    HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (h == nullptr) {
        return nullptr;
    }
    auto* df = static_cast<DROPFILES*>(::GlobalLock(h));
    // The offset from the start of the block to the names, which follow the header directly.
    df->pFiles = sizeof(DROPFILES);
    df->pt = pt;
    // FALSE marks pt as client coordinates; fWide below marks the names as UTF-16.
    df->fNC = FALSE;
    df->fWide = TRUE;
    std::memcpy(reinterpret_cast<BYTE*>(df) + sizeof(DROPFILES), list.data(),
                list.size() * sizeof(wchar_t));
    ::GlobalUnlock(h);
    return h;
}
