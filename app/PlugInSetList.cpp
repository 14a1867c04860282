#include "app/PlugInSetList.h"

#include "app/PlugInSet.h"
#include "lib/base/DIAG.h"
#include "lib/base/STRINGLIST.h"
#include "lib/fw/Archive.h"
#include "lib/zkl/ZKLDBG.h"

#include <utility>

// ---- CMapStringToState ------------------------------------------------------

namespace {

// A state is one character of its own: one outside ASCII (from a damaged
// file) is more than one byte in the program's texts, and stands as '?'.
char StateChar(char c) {
    return (static_cast<unsigned char>(c) & 0x80) != 0 ? '?' : c;
}

} // namespace

char CMapStringToState::GetState(std::string_view name) const {
    if (IsEmpty()) {
        return ' '; // most sets have no states: no need to hash the name
    }
    const CPair* pair = PLookup(name);
    if (pair == nullptr || pair->value.empty()) {
        return ' ';
    }
    return StateChar(pair->value[0]);
}

void CMapStringToState::SetState(const std::string& name, char state) {
    if (state == ' ') {
        RemoveKey(name);
        return;
    }
    SetAt(name, std::string(1, StateChar(state)));
}

void CMapStringToState::GetNextState(POSITION& pos, std::string& name, char& state) const {
    std::string value;
    GetNextAssoc(pos, name, value);
    state = value.empty() ? ' ' : StateChar(value[0]);
}

void CMapStringToState::CopyStates(const CMapStringToState& other) {
    if (&other == this) {
        return;
    }
    POSITION pos = other.GetStartPosition();
    while (pos != nullptr) {
        std::string name;
        char state = ' ';
        other.GetNextState(pos, name, state);
        SetState(name, state);
    }
}

void CMapStringToState::Serialize(CArchive& ar) {
    SerializeMapStringToString(ar, *this);
}

// ---- CPlugInSetList ---------------------------------------------------------

IMPLEMENT_SERIAL(CPlugInSetList, CObject, 0)

CPlugInSetList::~CPlugInSetList() {
    RemoveAll();
}

CPlugInSet* CPlugInSetList::FindSetByName(std::string_view name) const {
    for (CObject* p : m_List) {
        auto* pSet = static_cast<CPlugInSet*>(p);
        if (pSet != nullptr && pSet->m_Name == name) {
            return pSet;
        }
    }
    return nullptr;
}

void CPlugInSetList::GetSetNames(STRINGLIST* pNames) const {
    if (pNames == nullptr) {
        return;
    }
    STRINGLIST_Empty(pNames);
    for (CObject* p : m_List) {
        STRINGLIST_Add(pNames, static_cast<CPlugInSet*>(p)->m_Name.c_str());
    }
}

void CPlugInSetList::Serialize(CArchive& ar) {
    BOOL ok = AfxCatchArchiveErrors([&] {
        if (ar.IsStoring()) {
            const int nCount = GetCount();
            if (!(nCount > -1)) {
                DIAG_Assert("nCount>-1", __FILE__, __LINE__);
            }
            ar.WriteRawCount(static_cast<DWORD>(nCount));
            for (CObject* p : m_List) {
                static_cast<CPlugInSet*>(p)->Serialize(ar);
            }
            return;
        }
        const DWORD nCount = ar.ReadRawCount();
        // A set swallows its own read errors, so the count alone would let a
        // damaged list read on for ever: the end of the data ends the list.
        ArchiveReadItems(ar, nCount, [&] {
            CPlugInSet loaded;
            loaded.Serialize(ar);
            // The set's list moves into the kept set: a base set can list
            // every plug-in, and a copy would hold it twice for a moment.
            AddTail(new CPlugInSet(std::move(loaded)));
        });
    });
    if (!ok) {
        ZKL_VERIFY(FALSE);
        ar.NoteDamage();
    }
}

int CPlugInSetList::GetCount() const {
    return m_List.GetCount();
}

CPlugInSet* CPlugInSetList::GetAt(int index) const {
    return static_cast<CPlugInSet*>(m_List.GetAt(index));
}

void CPlugInSetList::AddTail(CPlugInSet* pSet) {
    if (pSet != nullptr) {
        m_List.AddTail(pSet);
    }
}

void CPlugInSetList::RemoveAll() {
    m_List.RemoveAll();
}

CPlugInSet* CPlugInSetList::Detach(int index) {
    return static_cast<CPlugInSet*>(m_List.Detach(index));
}
