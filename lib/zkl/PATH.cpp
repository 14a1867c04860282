// A path name owned on the heap.
#include "lib/zkl/PATH.h"

#include "lib/zkl/ZKLDBG.h"

#include <new>

IMPLEMENT_DYNAMIC(CPathName, CObject)

void CPathName::Allocate() {
    m_PathName = new (std::nothrow) char[PATHNAME_SIZE];
    if (m_PathName == nullptr)
        ZKLTrace(ZKL_VERIFY_FORMAT, __FILE__, __LINE__, "m_PathName = new PATHNAME");
    else
        m_PathName[0] = '\0';
}

CPathName::CPathName() : m_PathName(nullptr) {
    Allocate();
}

CPathName::CPathName(const char* text) : m_PathName(nullptr) {
    Allocate();
    if (m_PathName != nullptr && text != nullptr)
        PATHNAME_Copy(m_PathName, text);
}

CPathName::CPathName(const char* folder, const char* name) : m_PathName(nullptr) {
    Allocate();
    if (m_PathName != nullptr)
        PATHNAME_Join(m_PathName, folder, name);
}

CPathName::CPathName(const CPathName& other) : CObject(other), m_PathName(nullptr) {
    Allocate();
    if (m_PathName != nullptr && other.m_PathName != nullptr)
        PATHNAME_Copy(m_PathName, other.m_PathName);
}

CPathName::~CPathName() {
    delete[] m_PathName;
    m_PathName = nullptr;
}

CPathName& CPathName::operator=(const char* text) {
    if (m_PathName != nullptr && text != nullptr)
        PATHNAME_Copy(m_PathName, text);
    return *this;
}

CPathName& CPathName::operator=(const CPathName& other) {
    if (this != &other && m_PathName != nullptr && other.m_PathName != nullptr)
        PATHNAME_Copy(m_PathName, other.m_PathName);
    return *this;
}

CPathName& CPathName::operator=(const std::string& text) {
    return *this = text.c_str();
}

void CPathName::Empty() {
    if (m_PathName != nullptr)
        m_PathName[0] = '\0';
}
