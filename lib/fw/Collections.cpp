/*
 * Carries out the object list's changes and the parts of the string maps that need no template.
 * The list's methods hand each pointer they drop or refuse to Dispose, which deletes only in an
 * owning list, so the same code serves both kinds. An element leaves the vector before its object
 * is deleted, so a destructor that looks at the list does not find itself there.
 */
#include "lib/fw/Collections.h"

#include "lib/fw/Archive.h"

IMPLEMENT_DYNAMIC(CMapStringToString, CObject)
IMPLEMENT_DYNAMIC(CMapStringToOb, CObject)
IMPLEMENT_DYNAMIC(CObList, CObject)
IMPLEMENT_DYNAMIC(COwnedObList, CObList)

void CMapStringToString::Serialize(CArchive& ar) {
    SerializeMapStringToString(ar, *this);
}

void CMapStringToOb::DeleteAllObjects() {
    for (auto& [key, value] : *this) {
        delete value;
        // The entries stay until RemoveAll, so a later object's destructor that looks in the map
        // finds null here, not a deleted object.
        value = nullptr;
    }
    RemoveAll();
}

CObList::~CObList() {
    RemoveAll();
}

CObject* CObList::GetAt(int index) const {
    return ValidIndex(index) ? m_Items[index] : nullptr;
}

int CObList::Find(const CObject* p) const {
    for (int i = 0; i < GetCount(); ++i) {
        if (m_Items[i] == p) {
            return i;
        }
    }
    return -1;
}

int CObList::AddTail(CObject* p) {
    try {
        m_Items.push_back(p);
    } catch (...) {
        // An owning list answers for p from the call on: if the vector cannot grow, p is deleted
        // before the exception goes on.
        Dispose(p);
        throw;
    }
    return GetCount() - 1;
}

int CObList::AddHead(CObject* p) {
    InsertAt(0, p);
    return 0;
}

BOOL CObList::InsertAt(int index, CObject* p) {
    if (index < 0 || index > GetCount()) {
        Dispose(p);
        return FALSE;
    }
    try {
        m_Items.insert(m_Items.begin() + index, p);
    } catch (...) {
        Dispose(p);
        throw;
    }
    return TRUE;
}

BOOL CObList::SetAt(int index, CObject* p) {
    if (!ValidIndex(index)) {
        Dispose(p);
        return FALSE;
    }
    CObject* old = m_Items[index];
    m_Items[index] = p;
    // Storing the pointer already there must not delete it, since the list still holds it.
    if (old != p) {
        Dispose(old);
    }
    return TRUE;
}

BOOL CObList::RemoveAt(int index) {
    if (!ValidIndex(index)) {
        return FALSE;
    }
    Dispose(Detach(index));
    return TRUE;
}

CObject* CObList::Detach(int index) {
    if (!ValidIndex(index)) {
        return nullptr;
    }
    CObject* p = m_Items[index];
    m_Items.erase(m_Items.begin() + index);
    return p;
}

void CObList::RemoveAll() {
    // Taken out first, so that a destructor that looks at the list finds it empty.
    std::vector<CObject*> items;
    items.swap(m_Items);
    for (CObject* p : items) {
        Dispose(p);
    }
}
