#include "tests/win/support/WinTest.h"

#include "lib/fw/win/Dialog.h"
#include "lib/fw/win/FileDialog.h"
#include "lib/fw/win/Services.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>

namespace {
uint32_t Crc32(const uint8_t* data, size_t n, uint32_t crc = 0) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[i] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) {
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    }
    return ~crc;
}

void PutBE(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back((uint8_t)(v >> 24));
    out.push_back((uint8_t)(v >> 16));
    out.push_back((uint8_t)(v >> 8));
    out.push_back((uint8_t)v);
}

void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    PutBE(out, (uint32_t)data.size());
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    PutBE(out, Crc32(body.data(), body.size()));
}

// The environment of every window test program: message boxes through the
// window form, and a watchdog on every modal loop, so that no test waits
// for a person.
class WindowTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        AfxInstallWindowMessageBox();
        CDialog::SetModalWatchdog(15000);
        CFileDialog::SetWatchdog(15000);
    }
};
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new WindowTestEnvironment);
} // namespace

std::string WinTestScreenshotDir() {
    const char* dir = std::getenv("VHX_SCREENSHOT_DIR");
    std::string s = dir != nullptr && *dir != 0 ? dir : ".";
    if (s.back() != '\\' && s.back() != '/') {
        s += '\\';
    }
    return s;
}

bool WinTestWritePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgb) {
    // Uncompressed deflate ("stored" blocks): small code, exact pixels.
    std::vector<uint8_t> raw;
    for (int y = 0; y < h; ++y) {
        raw.push_back(0); // no filter
        raw.insert(raw.end(), rgb.begin() + (size_t)y * w * 3,
                   rgb.begin() + (size_t)(y + 1) * w * 3);
    }
    std::vector<uint8_t> z = {0x78, 0x01};
    size_t pos = 0;
    do {
        const size_t n = raw.size() - pos < 65535 ? raw.size() - pos : 65535;
        z.push_back(pos + n == raw.size() ? 1 : 0);
        z.push_back((uint8_t)n);
        z.push_back((uint8_t)(n >> 8));
        z.push_back((uint8_t)~n);
        z.push_back((uint8_t)(~n >> 8));
        z.insert(z.end(), raw.begin() + pos, raw.begin() + pos + n);
        pos += n;
    } while (pos < raw.size());
    uint32_t a = 1, b = 0;
    for (uint8_t c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    PutBE(z, (b << 16) | a);
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    PutBE(ihdr, (uint32_t)w);
    PutBE(ihdr, (uint32_t)h);
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    PutChunk(png, "IHDR", ihdr);
    PutChunk(png, "IDAT", z);
    PutChunk(png, "IEND", {});
    FILE* f = _wfopen(AfxWide(path).c_str(), L"wb");
    if (f == nullptr) {
        return false;
    }
    const bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    return std::fclose(f) == 0 && ok;
}

std::vector<uint8_t> WinTestReadPixels(HDC hDC, int x, int y, int w, int h) {
    std::vector<uint8_t> rgb((size_t)w * h * 3, 0);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h; // top row first
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC hMem = ::CreateCompatibleDC(hDC);
    HBITMAP hDib = ::CreateDIBSection(hMem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (hMem == nullptr || hDib == nullptr) {
        if (hMem != nullptr) {
            ::DeleteDC(hMem);
        }
        return rgb;
    }
    HGDIOBJ hOld = ::SelectObject(hMem, hDib);
    ::BitBlt(hMem, 0, 0, w, h, hDC, x, y, SRCCOPY);
    ::GdiFlush();
    const auto* p = static_cast<const uint8_t*>(bits);
    for (int i = 0; i < w * h; ++i) {
        rgb[(size_t)i * 3 + 0] = p[i * 4 + 2];
        rgb[(size_t)i * 3 + 1] = p[i * 4 + 1];
        rgb[(size_t)i * 3 + 2] = p[i * 4 + 0];
    }
    ::SelectObject(hMem, hOld);
    ::DeleteObject(hDib);
    ::DeleteDC(hMem);
    return rgb;
}

void WinTestFlush() {
    for (int i = 0; i < 3; ++i) {
        AfxPumpWaitingMessages();
        ::GdiFlush();
    }
}

bool WinTestSaveWindow(HWND hWnd, const std::string& name) {
    if (hWnd == nullptr || !::IsWindow(hWnd)) {
        return false;
    }
    ::RedrawWindow(hWnd, nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    WinTestFlush();
    return WinTestSaveScreenArea(hWnd, name);
}

bool WinTestSaveScreenArea(HWND hWnd, const std::string& name) {
    RECT r;
    if (hWnd == nullptr || !::GetWindowRect(hWnd, &r)) {
        return false;
    }
    return WinTestSaveScreenRect(r, name);
}

bool WinTestSaveScreenRect(const RECT& r, const std::string& name) {
    if (r.right <= r.left || r.bottom <= r.top) {
        return false;
    }
    HDC hScreen = ::GetDC(nullptr);
    const std::vector<uint8_t> rgb =
        WinTestReadPixels(hScreen, r.left, r.top, r.right - r.left, r.bottom - r.top);
    ::ReleaseDC(nullptr, hScreen);
    return WinTestWritePng(WinTestScreenshotDir() + name + ".png", r.right - r.left,
                           r.bottom - r.top, rgb);
}

bool WinTestSaveDC(HDC hDC, int w, int h, const std::string& name) {
    return WinTestWritePng(WinTestScreenshotDir() + name + ".png", w, h,
                           WinTestReadPixels(hDC, 0, 0, w, h));
}

std::string WinTestColorText(COLORREF c) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "RGB(%u,%u,%u)", GetRValue(c), GetGValue(c), GetBValue(c));
    return buffer;
}
