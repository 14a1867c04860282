// One set's stored form as the clipboard carries it: CPlugInSet::LoadFromBytes
// on any bytes gives a sane set, whose own stored form loads back into the
// same set.
#include "app/PlugInSet.h"
#include "fuzz/FuzzSupport.h"
#include "lib/base/STRINGLIST.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Begin();
    CPlugInSet set;
    set.LoadFromBytes(std::string(reinterpret_cast<const char*>(data), size));
    FUZZ_CHECK(set.m_pPlugIns != nullptr);
    for (const STRINGLIST_NODE* node = set.m_pPlugIns->pHead; node != nullptr; node = node->pNext) {
        FUZZ_CHECK(STRINGLIST_NodeText(node)[0] != '\0');
    }
    // A set read from the clipboard is copied into the document's lists: the
    // copy means the same (states are their first character).
    CPlugInSet copy(set);
    FUZZ_CHECK(copy.m_Name == set.m_Name && copy.m_IconPath == set.m_IconPath);
    FUZZ_CHECK(STRINGLIST_GetCount(copy.m_pPlugIns) == STRINGLIST_GetCount(set.m_pPlugIns));
    for (const CMapStringToState* pMap : {&set.m_BaseSetStates, &set.m_CategoryStates}) {
        const CMapStringToState& copied =
            pMap == &set.m_BaseSetStates ? copy.m_BaseSetStates : copy.m_CategoryStates;
        for (const auto& [name, value] : *pMap) {
            (void)value;
            FUZZ_CHECK(copied.GetState(name) == pMap->GetState(name));
        }
    }
    // What either stores loads back into the same stored form.
    for (CPlugInSet* pSet : {&set, &copy}) {
        const std::string stored = pSet->StoreToBytes();
        CPlugInSet again;
        again.LoadFromBytes(stored);
        FUZZ_CHECK(again.StoreToBytes() == stored);
        FUZZ_CHECK(again.m_hIcon == pSet->m_hIcon);
    }
    return 0;
}
