#include "lib/zkl/win/MDC.h"

#include "lib/base/DIAG.h"

#include <new>

#define MDC_ASSERT(ok, text) ((ok) ? 1 : (DIAG_Assert(text, __FILE__, __LINE__), 0))
#define MDC_PRE(ok, text) ((ok) ? 1 : (DIAG_PreCondition(text, __FILE__, __LINE__), 0))

CMemoryDC::CMemoryDC(CWnd* pWnd, CDC* pDC, const CRect* pRect, CBitmap* pBitmap) : m_pWnd(pWnd) {
    MDC_ASSERT(m_pWnd != nullptr, "m_pWnd");
    m_pDC = pDC;
    if (m_pDC == nullptr && m_pWnd != nullptr && m_pWnd->m_hWnd != nullptr) {
        HDC hDC = ::GetDC(m_pWnd->m_hWnd);
        if (hDC != nullptr) {
            m_pDC = new (std::nothrow) CDC;
            if (m_pDC != nullptr) {
                m_pDC->Attach(hDC);
                m_bReleaseDC = TRUE;
            } else {
                ::ReleaseDC(m_pWnd->m_hWnd, hDC);
            }
        }
    }
    MDC_ASSERT(m_pDC != nullptr, "m_pDC");
    if (pRect != nullptr) {
        m_r = *pRect;
    } else if (m_pWnd != nullptr && m_pWnd->m_hWnd != nullptr) {
        m_pWnd->GetClientRect(&m_r);
    }
    m_bOk = SetUp(pBitmap);
}

BOOL CMemoryDC::SetUp(CBitmap* pBitmap) {
    if (!MDC_PRE(m_pDC != nullptr, "m_pDC")) {
        return FALSE;
    }
    if (!MDC_PRE(m_dc.CreateCompatibleDC(m_pDC), "m_dc.CreateCompatibleDC(m_pDC)")) {
        return FALSE;
    }
    m_bDeleteBitmap = FALSE;
    m_pBitmap = pBitmap;
    if (m_pBitmap == nullptr) {
        m_pBitmap = new (std::nothrow) CBitmap;
        if (!MDC_PRE(m_pBitmap != nullptr, "m_pBitmap")) {
            return FALSE;
        }
        m_bDeleteBitmap = TRUE;
        if (!MDC_PRE(m_pBitmap->CreateCompatibleBitmap(m_pDC->m_hDC, m_r.Width(), m_r.Height()),
                     "m_pBitmap->CreateCompatibleBitmap(m_pDC,m_r.Width(),m_r.Height())")) {
            return FALSE;
        }
    }
    m_pOldBitmap = m_dc.SelectObject(m_pBitmap);
    return m_pOldBitmap != nullptr;
}

BOOL CMemoryDC::Fill(COLORREF color) {
    CBrush brush(color);
    if (!MDC_PRE(m_pDC != nullptr, "m_pDC")) {
        return FALSE;
    }
    m_dc.FillRect(&m_r, brush);
    return TRUE;
}

CMemoryDC::~CMemoryDC() {
    if (m_pOldBitmap != nullptr) {
        m_dc.SelectObject(m_pOldBitmap);
    }
    if (m_bReleaseDC && m_pDC != nullptr) {
        ::ReleaseDC(m_pWnd->m_hWnd, m_pDC->Detach());
        delete m_pDC;
        m_pDC = nullptr;
    }
    if (m_bDeleteBitmap && m_pBitmap != nullptr) {
        delete m_pBitmap;
        m_pBitmap = nullptr;
    }
    m_dc.DeleteDC();
}
