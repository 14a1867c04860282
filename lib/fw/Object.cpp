/*
 * Answers what class an object is by walking CRuntimeClass records from derived to base, comparing
 * them by address. Register also keeps records in one list, which FromName searches by name so
 * that CreateObject can make an object of the class found.
 */
#include "lib/fw/Object.h"

#include <cstring>
#include <vector>

namespace {
// Built on first use, so the list is ready even when Register runs from another file's static
// initialiser.
std::vector<const CRuntimeClass*>& Registry() {
    static std::vector<const CRuntimeClass*> classes;
    return classes;
}
} // namespace

const CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), 0xFFFF,
                                             nullptr, nullptr};

const CRuntimeClass* CObject::GetRuntimeClass() const {
    return &classCObject;
}

void CObject::Serialize(CArchive&) {}

bool CObject::IsKindOf(const CRuntimeClass* pClass) const {
    return GetRuntimeClass()->IsDerivedFrom(pClass);
}

bool CObject::IsSerializable() const {
    return GetRuntimeClass()->m_wSchema != 0xFFFF;
}

CObject* CRuntimeClass::CreateObject() const {
    return m_pfnCreateObject != nullptr ? m_pfnCreateObject() : nullptr;
}

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBase) const {
    // The walk starts at this class, so a class counts as derived from itself.
    for (const CRuntimeClass* p = this; p != nullptr; p = p->m_pBaseClass) {
        if (p == pBase) {
            return true;
        }
    }
    return false;
}

const CRuntimeClass* CRuntimeClass::FromName(const char* name) {
    if (name == nullptr) {
        return nullptr;
    }
    for (const CRuntimeClass* p : Registry()) {
        if (std::strcmp(p->m_lpszClassName, name) == 0) {
            return p;
        }
    }
    return nullptr;
}

void CRuntimeClass::Register(const CRuntimeClass* pClass) {
    // Only the same record is skipped: with two classes of one name, FromName finds the one
    // registered first.
    for (const CRuntimeClass* p : Registry()) {
        if (p == pClass) {
            return;
        }
    }
    Registry().push_back(pClass);
}
