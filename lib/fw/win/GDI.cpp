#include "lib/fw/win/GDI.h"

CGdiObject::~CGdiObject() {
    DeleteObject();
}

BOOL CGdiObject::Attach(HGDIOBJ h) {
    if (h == nullptr || m_hObject != nullptr) {
        return FALSE;
    }
    m_hObject = h;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
    HGDIOBJ h = m_hObject;
    m_hObject = nullptr;
    return h;
}

BOOL CGdiObject::DeleteObject() {
    if (m_hObject == nullptr) {
        return FALSE;
    }
    const BOOL ok = ::DeleteObject(m_hObject);
    m_hObject = nullptr;
    return ok;
}

BOOL CBitmap::LoadBitmap(UINT nIDResource) {
    return Attach(::LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(nIDResource)));
}

CSize CBitmap::GetSize() const {
    BITMAP bm = {};
    if (m_hObject == nullptr || GetBitmap(&bm) == 0) {
        return CSize();
    }
    return CSize(bm.bmWidth, bm.bmHeight);
}

CDC::~CDC() {
    if (m_bDelete) {
        DeleteDC();
    }
}

BOOL CDC::Attach(HDC hDC) {
    if (hDC == nullptr || m_hDC != nullptr) {
        return FALSE;
    }
    m_hDC = hDC;
    m_bDelete = false;
    return TRUE;
}

HDC CDC::Detach() {
    HDC h = m_hDC;
    m_hDC = nullptr;
    m_bDelete = false;
    return h;
}

BOOL CDC::CreateCompatibleDC(HDC hDC) {
    if (m_hDC != nullptr) {
        return FALSE;
    }
    m_hDC = ::CreateCompatibleDC(hDC);
    m_bDelete = m_hDC != nullptr;
    return m_hDC != nullptr;
}

BOOL CDC::DeleteDC() {
    if (m_hDC == nullptr) {
        return FALSE;
    }
    const BOOL ok = m_bDelete ? ::DeleteDC(m_hDC) : TRUE;
    m_hDC = nullptr;
    m_bDelete = false;
    return ok;
}

void CDC::FillSolidRect(const RECT* r, COLORREF color) {
    const COLORREF old = ::SetBkColor(m_hDC, color);
    ::ExtTextOutW(m_hDC, 0, 0, ETO_OPAQUE, r, nullptr, 0, nullptr);
    ::SetBkColor(m_hDC, old);
}

int CDC::DrawText(const std::string& text, RECT* r, UINT nFormat) {
    const std::wstring w = AfxWide(text);
    return ::DrawTextW(m_hDC, w.c_str(), (int)w.size(), r, nFormat);
}

CSize CDC::GetTextExtent(const std::string& text) const {
    const std::wstring w = AfxWide(text);
    SIZE size = {0, 0};
    ::GetTextExtentPoint32W(m_hDC, w.c_str(), (int)w.size(), &size);
    return CSize(size.cx, size.cy);
}

CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd != nullptr ? pWnd->m_hWnd : nullptr) {
    Attach(::GetDC(m_hWnd));
}

CClientDC::~CClientDC() {
    if (m_hDC != nullptr) {
        ::ReleaseDC(m_hWnd, Detach());
    }
}

CWindowDC::CWindowDC(CWnd* pWnd) : m_hWnd(pWnd != nullptr ? pWnd->m_hWnd : nullptr) {
    Attach(::GetWindowDC(m_hWnd));
}

CWindowDC::~CWindowDC() {
    if (m_hDC != nullptr) {
        ::ReleaseDC(m_hWnd, Detach());
    }
}

CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd->m_hWnd) {
    Attach(::BeginPaint(m_hWnd, &m_ps));
}

CPaintDC::~CPaintDC() {
    if (m_hDC != nullptr) {
        Detach();
        ::EndPaint(m_hWnd, &m_ps);
    }
}
