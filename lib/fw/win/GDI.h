// Drawing over GDI: CDC over an HDC and the objects selected into it (pens,
// brushes, fonts, bitmaps). Each method is one GDI call.
//
// Classes:
//   CGdiObject                        a GDI object owned by the object, and its kinds:
//     CPen, CBrush, CFont, CBitmap
//   CDC                               a device context, and the contexts it is made from:
//     CClientDC, CWindowDC, CPaintDC
#pragma once

#include "lib/fw/win/Wnd.h"

#include <string>

// Base of the GDI wrappers below: it holds one handle, null until Attach succeeds. Copying is
// deleted because two wrappers would otherwise hold the same handle and both could delete it.
class CGdiObject {
public:
    CGdiObject() = default;
    // Deletes the object when this wrapper made or was given it.
    virtual ~CGdiObject();
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    HGDIOBJ m_hObject = nullptr;

    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    BOOL Attach(HGDIOBJ h);
    HGDIOBJ Detach();
    BOOL DeleteObject();
};

class CPen : public CGdiObject {
public:
    CPen() = default;
    // The constructor drops the result of CreatePen, so a caller that must know whether the pen
    // exists has to look at the handle. The CBrush colour constructor works the same way.
    CPen(int nPenStyle, int nWidth, COLORREF color) { CreatePen(nPenStyle, nWidth, color); }
    BOOL CreatePen(int nPenStyle, int nWidth, COLORREF color) {
        return Attach(::CreatePen(nPenStyle, nWidth, color));
    }
    // Lends the handle without giving it up: the wrapper must outlive every use of the returned
    // HPEN, including the time it is selected into a context.
    operator HPEN() const { return (HPEN)m_hObject; }
};

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    BOOL CreateSolidBrush(COLORREF color) { return Attach(::CreateSolidBrush(color)); }
    operator HBRUSH() const { return (HBRUSH)m_hObject; }
};

class CFont : public CGdiObject {
public:
    BOOL CreateFontIndirect(const LOGFONTW* lf) { return Attach(::CreateFontIndirectW(lf)); }
    operator HFONT() const { return (HFONT)m_hObject; }
};

class CBitmap : public CGdiObject {
public:
    // From the program's resources.
    BOOL LoadBitmap(UINT nIDResource);
    // The bitmap takes its colour format from what hDC holds. A fresh memory context holds a 1 by
    // 1 monochrome bitmap, so pass the context of the window or screen to get a colour bitmap.
    BOOL CreateCompatibleBitmap(HDC hDC, int cx, int cy) {
        return Attach(::CreateCompatibleBitmap(hDC, cx, cy));
    }
    BOOL CreateBitmap(int cx, int cy, UINT nPlanes, UINT nBitsPerPixel, const void* bits) {
        return Attach(::CreateBitmap(cx, cy, nPlanes, nBitsPerPixel, bits));
    }
    // Gives the number of bytes stored, 0 on failure, in which case pBitmap must not be read.
    int GetBitmap(BITMAP* pBitmap) const {
        return ::GetObjectW(m_hObject, sizeof(BITMAP), pBitmap);
    }
    CSize GetSize() const;
    operator HBITMAP() const { return (HBITMAP)m_hObject; }
};

class CDC {
public:
    CDC() = default;
    // Deletes a context made with CreateCompatibleDC; an attached one is left.
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    HDC m_hDC = nullptr;

    HDC GetSafeHdc() const { return m_hDC; }
    BOOL Attach(HDC hDC);
    HDC Detach();
    // A null pDC becomes a null HDC, for which GDI makes a memory context compatible with the
    // screen.
    BOOL CreateCompatibleDC(CDC* pDC) { return CreateCompatibleDC(pDC ? pDC->m_hDC : nullptr); }
    BOOL CreateCompatibleDC(HDC hDC);
    BOOL DeleteDC();

    // Returns the object that was selected before. Keep it and select it back before the new one
    // is deleted, since GDI objects should not be deleted while selected into a context.
    HGDIOBJ SelectObject(HGDIOBJ h) { return ::SelectObject(m_hDC, h); }
    // Reads the handle through p, so p must not be null.
    HGDIOBJ SelectObject(const CGdiObject* p) { return ::SelectObject(m_hDC, p->m_hObject); }
    // Stock objects belong to the system, so the selected one needs no deletion. Selecting one is
    // also a way to release an own pen or brush from the context.
    HGDIOBJ SelectStockObject(int nIndex) {
        return ::SelectObject(m_hDC, ::GetStockObject(nIndex));
    }
    HPALETTE SelectPalette(HPALETTE hPal, BOOL bForceBackground) {
        return ::SelectPalette(m_hDC, hPal, bForceBackground);
    }
    // Maps the palette chosen by SelectPalette into the system palette, so it has to follow that
    // call.
    UINT RealizePalette() { return ::RealizePalette(m_hDC); }

    int SetBkMode(int nMode) { return ::SetBkMode(m_hDC, nMode); }
    COLORREF SetBkColor(COLORREF c) { return ::SetBkColor(m_hDC, c); }
    COLORREF GetBkColor() const { return ::GetBkColor(m_hDC); }
    COLORREF SetTextColor(COLORREF c) { return ::SetTextColor(m_hDC, c); }
    COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
    COLORREF SetPixel(int x, int y, COLORREF c) { return ::SetPixel(m_hDC, x, y, c); }

    // The right and bottom edges are left out: {0, 0, 10, 5} fills 10 by 5 pixels, x 0 to 9 and y
    // 0 to 4.
    int FillRect(const RECT* r, HBRUSH hBrush) { return ::FillRect(m_hDC, r, hBrush); }
    void FillSolidRect(const RECT* r, COLORREF color);
    BOOL Rectangle(int l, int t, int r, int b) { return ::Rectangle(m_hDC, l, t, r, b); }
    BOOL MoveTo(int x, int y) { return ::MoveToEx(m_hDC, x, y, nullptr); }
    // The end point itself is not drawn: MoveTo(0, 0) and LineTo(10, 0) colour x 0 to 9. The
    // current position still becomes (10, 0), so joined lines leave no gap.
    BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
    BOOL PatBlt(int x, int y, int cx, int cy, DWORD rop) {
        return ::PatBlt(m_hDC, x, y, cx, cy, rop);
    }
    // A null pSrc is passed on as a null context, which suits only raster operations that use no
    // source, such as BLACKNESS.
    BOOL BitBlt(int x, int y, int cx, int cy, CDC* pSrc, int xSrc, int ySrc, DWORD rop) {
        return ::BitBlt(m_hDC, x, y, cx, cy, pSrc ? pSrc->m_hDC : nullptr, xSrc, ySrc, rop);
    }
    BOOL StretchBlt(int x, int y, int cx, int cy, CDC* pSrc, int xSrc, int ySrc, int cxSrc,
                    int cySrc, DWORD rop) {
        return ::StretchBlt(m_hDC, x, y, cx, cy, pSrc ? pSrc->m_hDC : nullptr, xSrc, ySrc, cxSrc,
                            cySrc, rop);
    }
    BOOL DrawIcon(int x, int y, HICON hIcon) { return ::DrawIcon(m_hDC, x, y, hIcon); }
    // Drawn with XOR, so a second call with the same rectangle removes it.
    void DrawFocusRect(const RECT* r) { ::DrawFocusRect(m_hDC, r); }
    // UTF-8 text; r is changed only with DT_CALCRECT. The height drawn.
    int DrawText(const std::string& text, RECT* r, UINT nFormat);
    CSize GetTextExtent(const std::string& text) const;
    BOOL GetTextMetrics(TEXTMETRICW* tm) const { return ::GetTextMetricsW(m_hDC, tm); }

protected:
    bool m_bDelete = false;
};

// The client area's context of a window, released with the object.
class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* pWnd);
    ~CClientDC() override;

private:
    HWND m_hWnd;
};

// The whole window's context, or the screen's for null.
class CWindowDC : public CDC {
public:
    explicit CWindowDC(CWnd* pWnd);
    ~CWindowDC() override;

private:
    HWND m_hWnd;
};

// BeginPaint / EndPaint.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC() override;
    // Filled by BeginPaint, and EndPaint needs the same structure back. It is public so that a
    // paint handler can limit its drawing to rcPaint.
    PAINTSTRUCT m_ps{};

private:
    HWND m_hWnd;
};
