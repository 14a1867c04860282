// The resolution of a set written out plainly from its rules with the
// STRINGLIST operations themselves (quadratic, for small and mid-sized
// documents): what the resolution of the program must give, list and order.
#pragma once

#include "app/Membership.h"
#include "app/PlugInAP.h"
#include "app/PlugInSet.h"
#include "app/VantroDoc.h"
#include "lib/base/STRINGLIST.h"

#include <string>
#include <string_view>
#include <vector>

namespace resolvetest {

inline char StateOf(const CPlugInSet& set, const CPlugInAP& rec) {
    return set.m_CategoryStates.GetState(std::string_view(rec.m_Category));
}

// A path with a NUL is no text of any list: only the part before the NUL
// can be added, and it never matches an entry.
inline bool IsWhole(const CPlugInAP& rec) {
    const std::string_view path(rec.m_RelativePath);
    return path.find('\0') == std::string_view::npos;
}

template <class FN> void EachRecord(const CVantroDoc& doc, FN fn) {
    for (const auto& [key, value] : doc.m_MasterList) {
        if (const auto* rec = dynamic_cast<const CPlugInAP*>(value)) {
            fn(*rec);
        }
    }
}

inline STRINGLIST* PlainOwn(const CPlugInSet& set, const CVantroDoc& doc) {
    STRINGLIST* list = PATHLIST_Construct();
    EachRecord(doc, [&](const CPlugInAP& rec) {
        const char state = StateOf(set, rec);
        const bool named = !rec.m_RelativePath.empty() && IsWhole(rec) &&
                           STRINGLIST_Contains(set.m_pPlugIns, rec.m_RelativePath.c_str());
        if (state == '+' || (state == ' ' && named)) {
            STRINGLIST_Add(list, rec.m_RelativePath.c_str());
        }
    });
    STRINGLIST_RemoveDuplicates(list);
    return list;
}

inline void PlainRemoveExcluded(const CPlugInSet& set, const CVantroDoc& doc, STRINGLIST* list) {
    EachRecord(doc, [&](const CPlugInAP& rec) {
        if (StateOf(set, rec) == '-' && !rec.m_RelativePath.empty() && IsWhole(rec)) {
            STRINGLIST_Remove(list, rec.m_RelativePath.c_str());
        }
    });
}

inline void PlainAddOwn(const CPlugInSet& set, const CVantroDoc& doc, STRINGLIST* list) {
    STRINGLIST* own = PlainOwn(set, doc);
    PlainRemoveExcluded(set, doc, own);
    STRINGLIST_Append(list, own);
    STRINGLIST_RemoveDuplicates(list);
    STRINGLIST_Destruct(own);
}

// Fills the caller's list (emptied first) as GetEnabledPlugIns does.
inline void PlainEnabled(const CPlugInSet& set, const CVantroDoc& doc, STRINGLIST* pList) {
    STRINGLIST_Empty(pList);
    STRINGLIST* result = PlainOwn(set, doc);
    STRINGLIST* plus = PATHLIST_Construct();
    STRINGLIST* minus = PATHLIST_Construct();
    for (const auto& [name, value] : set.m_BaseSetStates) {
        const char state = value.empty() ? ' ' : value[0];
        const CPlugInSet* base = doc.m_BaseSets.FindSetByName(std::string(std::string_view{name}));
        if (base != nullptr && state == '+') {
            PlainAddOwn(*base, doc, plus);
        } else if (base != nullptr && state == '-') {
            PlainAddOwn(*base, doc, minus);
        }
    }
    STRINGLIST_Append(result, plus);
    STRINGLIST_RemoveDuplicates(result);
    STRINGLIST_Subtract(result, minus);
    PlainRemoveExcluded(set, doc, result);
    STRINGLIST_Assign(pList, result);
    for (STRINGLIST* p : {result, plus, minus}) {
        STRINGLIST_Destruct(p);
    }
}

// The same as texts, into a path list of its own.
inline std::vector<std::string> PlainEnabledTexts(const CPlugInSet& set, const CVantroDoc& doc) {
    STRINGLIST* list = PATHLIST_Construct();
    PlainEnabled(set, doc, list);
    std::vector<std::string> texts = MEMBERSHIP_ToVector(list);
    STRINGLIST_Destruct(list);
    return texts;
}

} // namespace resolvetest
