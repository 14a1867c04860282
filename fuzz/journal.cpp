// The switch journal reader: any bytes are refused with a reason or read
// into a plan whose every path stays inside the plug-in folders, and a plan
// read is written back into exactly the bytes it was read from (the journal
// has one spelling).
#include "app/SwitchJournal.h"
#include "app/VantroDoc.h"
#include "fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Begin();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    JOURNAL_PLAN plan;
    std::string why;
    if (!JOURNAL_Parse(bytes, plan, why)) {
        FUZZ_CHECK(!why.empty());
        FUZZ_CHECK(plan.moves.empty());
        return 0;
    }
    FUZZ_CHECK(why.empty());
    FUZZ_CHECK(!plan.enabledFolder.empty() && !plan.disabledFolder.empty());
    for (const JOURNAL_MOVE& move : plan.moves) {
        FUZZ_CHECK(move.relativePath.find('\0') == std::string::npos);
        FUZZ_CHECK(CVantroDoc::IsSafeRelativePath(move.relativePath.c_str()));
    }
    FUZZ_CHECK(JOURNAL_Format(plan) == bytes);
    return 0;
}
