#include "app/win/CustomResource.h"

#include "lib/zkl/ZKLDBG.h"

#define VERIFY_TEXT(ok, text) ZKL_Check((ok) ? 1 : 0, ZKL_VERIFY_FORMAT, __FILE__, __LINE__, text)

namespace {
struct FIRST_NAME {
    HRSRC hRsrc = nullptr;
    const wchar_t* type;
};

BOOL CALLBACK TakeFirstName(HMODULE hModule, LPCWSTR type, LPWSTR name, LONG_PTR param) {
    auto* first = reinterpret_cast<FIRST_NAME*>(param);
    first->hRsrc = ::FindResourceW(hModule, name, type);
    return FALSE; // the first name only, whether or not it could be found
}
} // namespace

CCustomResource::CCustomResource(HMODULE hInst, const wchar_t* name, const wchar_t* type) {
    if (type == nullptr) {
        return;
    }
    if (name == nullptr) {
        FIRST_NAME first{nullptr, type};
        ::EnumResourceNamesW(hInst, type, TakeFirstName, (LONG_PTR)&first);
        if (first.hRsrc != nullptr) {
            LoadFound(hInst, first.hRsrc);
        }
        return;
    }
    Load(hInst, name, type);
}

CCustomResource::~CCustomResource() {
    m_hResource = nullptr;
    m_pData = nullptr;
    m_Length = 0;
}

BOOL CCustomResource::Load(HMODULE hInst, const wchar_t* name, const wchar_t* type) {
    m_hResource = nullptr;
    m_pData = nullptr;
    m_Length = 0;
    if (name == nullptr || type == nullptr) {
        return FALSE;
    }
    HRSRC hRsrc = ::FindResourceW(hInst, name, type);
    return hRsrc != nullptr && LoadFound(hInst, hRsrc);
}

BOOL CCustomResource::LoadFound(HMODULE hInst, HRSRC hRsrc) {
    if (!VERIFY_TEXT((m_hResource = ::LoadResource(hInst, hRsrc)) != nullptr,
                     "m_hResource = LoadResource( hInst, hRsrc)")) {
        return FALSE;
    }
    if (!VERIFY_TEXT((m_pData = static_cast<const BYTE*>(::LockResource(m_hResource))) != nullptr,
                     "m_pData = (LPBYTE) LockResource(m_hResource)")) {
        return FALSE;
    }
    if (!VERIFY_TEXT((m_Length = ::SizeofResource(hInst, hRsrc)) != 0,
                     "m_Length = (UINT)SizeofResource(hInst,hRsrc)")) {
        m_pData = nullptr;
        return FALSE;
    }
    return TRUE;
}
