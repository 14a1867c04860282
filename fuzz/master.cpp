// The master-file reader: CVantroDoc::Serialize loading from bytes. After
// the load the document must be sane (every record a CPlugInAP, every set a
// set with a plug-in list), its sets must resolve, and what it stores must
// load again without a single complaint into the same document.
#include "app/PlugInAP.h"
#include "app/PlugInSet.h"
#include "app/VantroDoc.h"
#include "fuzz/FuzzSupport.h"
#include "lib/base/STRINGLIST.h"
#include "lib/fw/Archive.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <set>
#include <string>

namespace {

void CheckSets(const CPlugInSetList& list) {
    for (int i = 0; i < list.GetCount(); ++i) {
        const CPlugInSet* pSet = list.GetAt(i);
        FUZZ_CHECK(pSet != nullptr);
        FUZZ_CHECK(pSet->m_pPlugIns != nullptr);
        int n = 0;
        for (const STRINGLIST_NODE* node = pSet->m_pPlugIns->pHead; node != nullptr;
             node = node->pNext) {
            FUZZ_CHECK(STRINGLIST_NodeText(node)[0] != '\0');
            ++n;
        }
        FUZZ_CHECK(n == STRINGLIST_GetCount(pSet->m_pPlugIns));
    }
}

void CheckDocument(const CVantroDoc& doc) {
    for (const auto& [key, value] : doc.m_MasterList) {
        // A null record stands in the file as it stood in the map that was
        // stored; everything else is a plug-in record.
        FUZZ_CHECK(value == nullptr || value->IsKindOf(RUNTIME_CLASS(CPlugInAP)));
        FUZZ_CHECK(doc.FindPlugIn(key) == value);
    }
    CheckSets(doc.m_BaseSets);
    CheckSets(doc.m_Sets);
}

std::string Store(CVantroDoc& doc) {
    CArchive ar(CArchive::store);
    ar.m_pDocument = &doc;
    try {
        doc.Serialize(ar);
    } catch (const std::exception& e) {
        fuzz::Fail(e.what(), __FILE__, __LINE__);
    }
    return ar.TakeData();
}

void Load(CVantroDoc& doc, const void* data, std::size_t size) {
    CArchive ar(CArchive::load, data, size);
    ar.m_pDocument = &doc;
    doc.Serialize(ar);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Begin();
    CVantroDoc doc(&fuzz::Host());
    Load(doc, data, size);
    CheckDocument(doc);

    // Every set resolves against the master list.
    std::set<std::string> paths;
    for (const auto& [key, value] : doc.m_MasterList) {
        if (value != nullptr) {
            paths.insert(static_cast<const CPlugInAP*>(value)->m_RelativePath.str());
        }
    }
    CVantroDoc* pSaved = CVantroDoc::Current;
    CVantroDoc::Current = &doc;
    for (const CPlugInSetList* pList : {&doc.m_BaseSets, &doc.m_Sets}) {
        for (int i = 0; i < pList->GetCount(); ++i) {
            STRINGLIST_HOLDER enabled;
            if (pList->GetAt(i)->GetEnabledPlugIns(enabled.Out())) {
                const STRINGLIST* pEnabled = enabled.Get();
                FUZZ_CHECK(pEnabled != nullptr);
                // Only plug-ins of the master list are enabled (by the
                // record's own path, which a damaged file may store under
                // another key).
                for (const STRINGLIST_NODE* node = pEnabled->pHead; node != nullptr;
                     node = node->pNext) {
                    FUZZ_CHECK(paths.count(STRINGLIST_NodeText(node)) == 1);
                }
            }
        }
    }
    CPlugInSet all;
    doc.GetAllPlugInsAsSet(all);
    CVantroDoc::Current = pSaved;

    // What the document stores loads back without complaint and stores the
    // same bytes again.
    const std::string stored = Store(doc);
    const std::size_t nMessages = fuzz::MessageCount();
    CVantroDoc again(&fuzz::Host());
    Load(again, stored.data(), stored.size());
    FUZZ_CHECK(fuzz::MessageCount() == nMessages);
    CheckDocument(again);
    FUZZ_CHECK(again.m_MasterList.GetCount() == doc.m_MasterList.GetCount());
    FUZZ_CHECK(again.m_BaseSets.GetCount() == doc.m_BaseSets.GetCount());
    FUZZ_CHECK(again.m_Sets.GetCount() == doc.m_Sets.GetCount());
    FUZZ_CHECK(Store(again) == stored);
    return 0;
}
