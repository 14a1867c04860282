// CPathName: a path name buffer (PATHNAME) owned on the heap, for object code.
// Pass m_PathName straight to the PATHNAME_ operations, which work on it in
// place. A CPathName whose buffer could not be allocated holds a null
// m_PathName and ignores every copy.
#pragma once

#include "lib/base/PATHNAME.h"
#include "lib/fw/Object.h"

#include <string>

class CPathName : public CObject {
    DECLARE_DYNAMIC(CPathName)
public:
    CPathName();
    // A null text gives an empty path; a longer text is cut at 260 characters.
    explicit CPathName(const char* text);
    // folder + separator + name; empty when the result would not fit.
    CPathName(const char* folder, const char* name);
    CPathName(const CPathName& other);
    ~CPathName() override;

    CPathName& operator=(const char* text);
    CPathName& operator=(const CPathName& other);
    CPathName& operator=(const std::string& text);

    void Empty();

    char* m_PathName;

private:
    void Allocate();
};
