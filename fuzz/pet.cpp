// The set text reader (".pet" files, the clipboard's text form): the records
// read from any bytes, written back by CPETWriter and read again, must give
// the same records.
#include "app/LineIO.h"
#include "app/PlugInSet.h"
#include "app/PlugInSetList.h"
#include "fuzz/FuzzSupport.h"
#include "lib/os/Text.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Format(const CPlugInSetList& baseSets, const CPlugInSetList& sets) {
    std::vector<std::string> lines;
    for (int i = 0; i < baseSets.GetCount(); ++i) {
        for (std::string& line : CPETWriter::FormatSet(*baseSets.GetAt(i), TRUE)) {
            lines.push_back(std::move(line));
        }
    }
    for (int i = 0; i < sets.GetCount(); ++i) {
        for (std::string& line : CPETWriter::FormatSet(*sets.GetAt(i), FALSE)) {
            lines.push_back(std::move(line));
        }
    }
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Begin();
    CPlugInSetList baseSets, sets;
    CMemoryLineReader reader(std::string(reinterpret_cast<const char*>(data), size));
    CPETCollector collector(baseSets, sets);
    collector.Read(reader);
    FUZZ_CHECK(collector.m_nBaseSets == baseSets.GetCount());
    FUZZ_CHECK(collector.m_nSets == sets.GetCount());
    for (const CPlugInSetList* pList : {&baseSets, &sets}) {
        for (int i = 0; i < pList->GetCount(); ++i) {
            const CPlugInSet* pSet = pList->GetAt(i);
            FUZZ_CHECK(pSet != nullptr && pSet->m_pPlugIns != nullptr);
            FUZZ_CHECK(pSet->m_Name.size() <= 4 * PET_MAX_VALUE);
            FUZZ_CHECK(OS_IsUtf8(pSet->m_Name));
        }
    }

    // What the writer makes of the records reads back as the same records.
    CMemoryLineWriter writer;
    CPETWriter pet(writer);
    FUZZ_CHECK(pet.WriteAll(baseSets, sets));
    CPlugInSetList baseSets2, sets2;
    CMemoryLineReader reader2(writer.Text());
    CPETCollector collector2(baseSets2, sets2);
    collector2.Read(reader2);
    FUZZ_CHECK(baseSets2.GetCount() == baseSets.GetCount());
    FUZZ_CHECK(sets2.GetCount() == sets.GetCount());
    FUZZ_CHECK(Format(baseSets2, sets2) == Format(baseSets, sets));
    return 0;
}
