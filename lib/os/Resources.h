// The program's own resource store: resources built into the executable,
// found by type and name as the program's code expects.
#pragma once

#include <cstddef>

struct OS_EMBEDDED_RESOURCE {
    const char* type;          // "PET"
    const char* name;          // "PHOTOSHOP4x"
    const unsigned char* data; // the bytes (a terminator follows, not counted)
    std::size_t size;
};

// The generated table, ended by an entry with a null type.
extern const OS_EMBEDDED_RESOURCE g_EmbeddedResources[];

// Finds a resource by type and name, both compared without regard to case.
// nullptr when there is none.
const OS_EMBEDDED_RESOURCE* OS_FindOwnResource(const char* type, const char* name);
