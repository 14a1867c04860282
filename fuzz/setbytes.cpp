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
    // A set read from the clipboard is copied into the document's lists.
    CPlugInSet copy(set);
    const std::string stored = set.StoreToBytes();
    FUZZ_CHECK(copy.StoreToBytes() == stored);
    CPlugInSet again;
    again.LoadFromBytes(stored);
    FUZZ_CHECK(again.StoreToBytes() == stored);
    FUZZ_CHECK(again.m_hIcon == set.m_hIcon);
    return 0;
}
