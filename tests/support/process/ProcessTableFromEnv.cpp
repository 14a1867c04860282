// Linked into vantrohx_tested only (the program as the tests run it, never
// shipped): the host-running check reads the fake process table that the
// test names in VHX_TEST_PROCESS_TABLE.
#include "lib/os/Process.h"

#include <cstdlib>

namespace {

[[maybe_unused]] const bool s_bTableSet = [] {
    const char* table = std::getenv("VHX_TEST_PROCESS_TABLE");
    if (table != nullptr && *table != '\0') {
        OS_SetProcessTable(table);
    }
    return true;
}();

} // namespace
