// Read access to one resource of a custom type inside an executable module:
// by name, or the first one of its type. The bytes belong to the module and
// stay valid while it is loaded; nothing is freed.
#pragma once

#include <windows.h>

class CCustomResource {
public:
    // name null (or the identifier 0): the first resource of the type in the
    // order the platform enumerates them. type null: nothing.
    CCustomResource(HMODULE hInst, const wchar_t* name, const wchar_t* type);
    virtual ~CCustomResource();
    CCustomResource(const CCustomResource&) = delete;
    CCustomResource& operator=(const CCustomResource&) = delete;

    // Finds, loads, locks and sizes a named resource; the members are reset
    // first. FALSE when the resource is missing or a step failed.
    BOOL Load(HMODULE hInst, const wchar_t* name, const wchar_t* type);

    HGLOBAL m_hResource = nullptr;
    const BYTE* m_pData = nullptr;
    DWORD m_Length = 0;

private:
    BOOL LoadFound(HMODULE hInst, HRSRC hRsrc);
};
