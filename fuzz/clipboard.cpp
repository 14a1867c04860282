// The clipboard's block of format "CF_ZORA" as Paste reads it: any bytes are
// either refused (the set left empty, and Paste adds no row but says why)
// or a whole stored set, which stores and reads again into the same bytes.
#include "app/ItemListBoxModel.h"
#include "app/PlugInSet.h"
#include "fuzz/FuzzSupport.h"
#include "lib/base/STRINGLIST.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

class CBlockClipboard : public ISetClipboard {
public:
    explicit CBlockClipboard(std::string bytes) : m_Bytes(std::move(bytes)) {}
    BOOL HasSetData() const override { return TRUE; }
    BOOL ReadSetData(std::string& bytes) override {
        bytes = m_Bytes;
        return TRUE;
    }
    BOOL WriteSetData(const std::string& bytes) override {
        m_Bytes = bytes;
        return TRUE;
    }

private:
    std::string m_Bytes;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Begin();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    CPlugInSet set;
    std::string why;
    const BOOL accepted = SETCLIP_Read(bytes.data(), bytes.size(), set, why);
    FUZZ_CHECK(set.m_pPlugIns != nullptr);
    if (!accepted) {
        FUZZ_CHECK(!why.empty());
        FUZZ_CHECK(set.m_Name.empty() && set.m_IconPath.empty());
        FUZZ_CHECK(STRINGLIST_GetCount(set.m_pPlugIns) == 0);
        FUZZ_CHECK(set.m_BaseSetStates.IsEmpty() && set.m_CategoryStates.IsEmpty());
    } else {
        const std::string stored = SETCLIP_Format(set);
        CPlugInSet again;
        FUZZ_CHECK(SETCLIP_Read(stored.data(), stored.size(), again, why));
        FUZZ_CHECK(SETCLIP_Format(again) == stored);
    }
    // Paste through the list: a row exactly when the block is a set, and a
    // message exactly when it is not; Copy of the pasted row puts the row's
    // set back (a copy of what was read: states become their first character).
    CBlockClipboard clipboard(bytes);
    CItemListBoxModel list(FALSE);
    list.Attach(nullptr, &clipboard, nullptr, nullptr);
    const std::size_t before = fuzz::MessageCount();
    list.OnEditPaste();
    FUZZ_CHECK(list.GetCount() == (accepted ? 1 : 0));
    FUZZ_CHECK((fuzz::MessageCount() != before) == !accepted);
    if (accepted) {
        list.OnSelChange(0);
        list.OnEditCopy();
        std::string copied;
        clipboard.ReadSetData(copied);
        FUZZ_CHECK(copied == SETCLIP_Format(CPlugInSet(set)));
    }
    return 0;
}
