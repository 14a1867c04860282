// The program's own resources: the table built into the executable.
#include "lib/os/Resources.h"

#include "lib/os/Text.h"

const OS_EMBEDDED_RESOURCE* OS_FindOwnResource(const char* type, const char* name) {
    if (type == nullptr || name == nullptr) {
        return nullptr;
    }
    for (const OS_EMBEDDED_RESOURCE* r = g_EmbeddedResources; r->type != nullptr; ++r) {
        if (r->name != nullptr && OS_CompareNoCase(r->type, type) == 0 &&
            OS_CompareNoCase(r->name, name) == 0) {
            return r;
        }
    }
    return nullptr;
}
