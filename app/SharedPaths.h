// The master list's paths as the sets' lists share them: a set read from the
// master file, or made at first start, refers to the master list's key of
// each of its plug-ins instead of holding a copy of the path (its list node
// is then 16 bytes). A keeper holds one copy of each key that some list
// refers to, for as long as one of those lists lives, so that a set never
// depends on the document outliving it.
#pragma once

#include "lib/base/STRINGLIST.h"
#include "lib/fw/Collections.h"
#include "lib/fw/PooledText.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

class CSharedPaths final : public STRINGLIST_OWNER {
public:
    CSharedPaths(const CSharedPaths&) = delete;
    CSharedPaths& operator=(const CSharedPaths&) = delete;

    // A keeper for paths of this master list, with one reference (the
    // caller's). The master list must not change until DoneAdding.
    static CSharedPaths* Create(const CMapStringToOb& masterList);
    void AddRef() override { ++m_nRefs; }
    void Release() override {
        if (--m_nRefs == 0) {
            delete this;
        }
    }

    // Appends path to the list: as the master list's key when it has
    // exactly that key, else as a copy. Refused as STRINGLIST_AddN refuses.
    BOOL Add(STRINGLIST* list, std::string_view path);
    // Appends the key of the master list's entry of that number to the list;
    // FALSE (nothing added) when there is no such entry or no more are added.
    BOOL AddEntry(STRINGLIST* list, std::uint32_t entry);
    // No more paths will be added: the look-up of the master list goes.
    void DoneAdding();
    // Whether paths are added against this master list.
    bool IsFor(const CMapStringToOb& masterList) const { return m_pMasterList == &masterList; }

    // Keys held (for tests).
    std::size_t GetTextCount() const { return m_Texts.size(); }

private:
    explicit CSharedPaths(const CMapStringToOb& masterList);
    ~CSharedPaths() = default;

    const CMapStringToOb* m_pMasterList; // null after DoneAdding
    // Never grown past the room made at the start: the texts do not move.
    std::vector<CPooledText> m_Texts;
    // Per master-list entry: its text's place in m_Texts plus one, or 0.
    std::vector<std::uint32_t> m_TextOf;
    std::uint32_t m_nLast = 0xFFFFFFFEu; // the entry found last
    std::size_t m_nRefs = 1;
};

// While one lives, the sets this thread reads (CPlugInSet::Serialize) and the
// base sets the document makes at first start add their paths through one
// keeper of the master list's paths. Scopes nest; the innermost one is used.
class CSharedPathsScope {
public:
    explicit CSharedPathsScope(const CMapStringToOb& masterList);
    ~CSharedPathsScope();
    CSharedPathsScope(const CSharedPathsScope&) = delete;
    CSharedPathsScope& operator=(const CSharedPathsScope&) = delete;

    // The keeper of the innermost scope, or null.
    static CSharedPaths* Current();

private:
    CSharedPaths* m_pPaths;
    CSharedPaths* m_pOuter;
};
