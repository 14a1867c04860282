// A scoped off-screen drawing surface: for the duration of one drawing
// operation, a memory context with a bitmap selected into it, sized to a
// rectangle and compatible with a reference context (the caller's, or the
// window's own). The destructor releases what was acquired.
#pragma once

#include "lib/fw/win/GDI.h"

class CMemoryDC {
public:
    // pDC null: the window's client context (released again by the
    // destructor); pRect null: the window's client rectangle; pBitmap null:
    // a bitmap made here (deleted by the destructor). m_bOk says whether it
    // worked; a failed object is safe to use and to destroy.
    CMemoryDC(CWnd* pWnd, CDC* pDC = nullptr, const CRect* pRect = nullptr,
              CBitmap* pBitmap = nullptr);
    ~CMemoryDC();
    CMemoryDC(const CMemoryDC&) = delete;
    CMemoryDC& operator=(const CMemoryDC&) = delete;

    // The memory context to draw into.
    CDC* GetDC() { return &m_dc; }
    // Fills m_r (in memory-context coordinates) with the colour.
    BOOL Fill(COLORREF color);

    CBitmap* m_pBitmap = nullptr;
    CRect m_r;
    CDC m_dc;
    HGDIOBJ m_pOldBitmap = nullptr;
    CWnd* m_pWnd = nullptr;
    CDC* m_pDC = nullptr;
    BOOL m_bReleaseDC = FALSE;
    BOOL m_bDeleteBitmap = FALSE;
    BOOL m_bOk = FALSE;

private:
    BOOL SetUp(CBitmap* pBitmap);
};
