// Shared pieces of the fuzz targets: a quiet process (messages captured, no
// debugger output), a host folder of no files for the classes that want one,
// and a check that aborts (so that libFuzzer keeps the input) when a
// property of the program does not hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class CHostApp;

namespace fuzz {

// Call first in every input: sets the process up on the first call, and
// empties the process-wide counters the previous input filled.
void Begin();

// The empty host folder (created once, removed at exit).
CHostApp& Host();

// Reports the failed property and the place, then aborts.
[[noreturn]] void Fail(const char* what, const char* file, int line);

// Number of messages shown to the user since Begin().
std::size_t MessageCount();

} // namespace fuzz

#define FUZZ_CHECK(cond)                                                                           \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            ::fuzz::Fail(#cond, __FILE__, __LINE__);                                               \
        }                                                                                          \
    } while (0)
