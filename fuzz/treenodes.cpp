// Tree nodes from an archive: any bytes read as a stored node give a node
// or an archive error, never a fault; what a loaded node stores loads back
// into the same bytes.
#include "fuzz/FuzzSupport.h"
#include "lib/fw/Archive.h"
#include "lib/zkl/TREE.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

std::unique_ptr<CObject> Load(const std::string& bytes) {
    std::unique_ptr<CObject> result;
    AfxCatchArchiveErrors([&] {
        CArchive ar(CArchive::load, bytes);
        result.reset(ar.ReadObject(RUNTIME_CLASS(ITreeNode)));
    });
    return result;
}

std::string Store(const CObject& object) {
    CArchive ar(CArchive::store);
    ar.WriteObject(&object);
    return ar.TakeData();
}

// Every node below is a node with a name, and no container holds null.
void CheckTree(const ITreeNode& node) {
    FUZZ_CHECK(node.GetName() != nullptr);
    if (const auto* pNodes = DYNAMIC_DOWNCAST(CTreeNodes, &node)) {
        for (int i = 0; i < pNodes->GetCount(); ++i) {
            ITreeNode* pChild = nullptr;
            FUZZ_CHECK(pNodes->GetAt(i, pChild));
            CheckTree(*pChild);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Begin();
    const std::unique_ptr<CObject> pLoaded =
        Load(std::string(reinterpret_cast<const char*>(data), size));
    if (pLoaded == nullptr) {
        return 0;
    }
    const auto* pNode = DYNAMIC_DOWNCAST(ITreeNode, pLoaded.get());
    FUZZ_CHECK(pNode != nullptr);
    CheckTree(*pNode);
    const std::string stored = Store(*pLoaded);
    const std::unique_ptr<CObject> pAgain = Load(stored);
    FUZZ_CHECK(pAgain != nullptr);
    FUZZ_CHECK(Store(*pAgain) == stored);
    return 0;
}
