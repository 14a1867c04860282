/*
 * Derives the help file's path from the module's path, keeps it in one process-wide state, and
 * builds the related window target and manual path. HLPFILE_Construct asks the platform for the
 * executable's path and hands it to HLPFILE_ConstructFromPath, which changes the extension, stores
 * the result and registers it. HLPFILE_GetPath prefers the registered slot to the stored path, so
 * a later HLPFILE_Register for the current process takes precedence.
 */
#include "lib/base/HLPFILE.h"

#include "lib/base/DIAG.h"
#include "lib/base/PATHNAME.h"
#include "lib/os/Files.h"

#include <cstring>

namespace {
constexpr int kSlots = 20;
const char kModule[] = "HLPFILE";

struct SLOT {
    char path[OS_MAX_PATH + 1];
    HLPFILE_PROCESS hProcess;
};

struct HELP_STATE {
    char helpPath[OS_MAX_PATH + 1];
    SLOT slots[kSlots];
};

HELP_STATE& State() {
    static HELP_STATE state = {};
    return state;
}
} // namespace

// The value is not null, so it cannot be mistaken for an empty slot's handle.
HLPFILE_PROCESS HLPFILE_CurrentProcess() {
    return reinterpret_cast<HLPFILE_PROCESS>(static_cast<intptr_t>(-1));
}

BOOL HLPFILE_ConstructFromPath(const char* modulePath) {
    if (modulePath == nullptr || *modulePath == 0) {
        DIAG_PreCondition(nullptr, kModule, __LINE__);
        return 0;
    }
    char path[OS_MAX_PATH + 1];
    if (!PATHNAME_Copy(path, modulePath) || !PATHNAME_ChangeExtension(path, ".HLP")) {
        DIAG_PreCondition(nullptr, kModule, __LINE__);
        return 0;
    }
    std::memcpy(State().helpPath, path, sizeof path);
    HLPFILE_Register(HLPFILE_CurrentProcess(), State().helpPath);
    return 1;
}

BOOL HLPFILE_Construct(const void* hInstance) {
    if (hInstance == nullptr) {
        DIAG_PreCondition(nullptr, kModule, __LINE__);
        return 0;
    }
    char path[OS_MAX_PATH + 1] = {};
    if (OS_GetModuleFileName(path, sizeof path) == 0) {
        DIAG_PreCondition(nullptr, kModule, __LINE__);
        return 0;
    }
    return HLPFILE_ConstructFromPath(path);
}

BOOL HLPFILE_Register(HLPFILE_PROCESS hProcess, const char* path) {
    if (path == nullptr || std::strlen(path) > OS_MAX_PATH) {
        return 0;
    }
    for (SLOT& slot : State().slots) {
        // Slots fill from the front and are not emptied singly, so a process's own slot is met
        // before the first empty one and is overwritten, not duplicated.
        if (slot.hProcess == nullptr || slot.hProcess == hProcess) {
            slot.hProcess = hProcess;
            std::strcpy(slot.path, path);
            return 1;
        }
    }
    return 0;
}

const char* HLPFILE_GetPath() {
    for (const SLOT& slot : State().slots) {
        if (slot.hProcess == HLPFILE_CurrentProcess()) {
            return slot.path;
        }
    }
    return State().helpPath;
}

BOOL HLPFILE_MakeWindowTarget(const char* path, const char* windowName, char* out) {
    out[0] = 0;
    const size_t nPath = std::strlen(path);
    const size_t nName = std::strlen(windowName);
    // The two extra bytes are the ">" and the terminator: a path of 200 and a name of 70 need
    // exactly 272 and fit.
    if (nPath + 1 + nName + 1 > (size_t)HLPFILE_TARGET_SIZE) {
        return 0;
    }
    std::memcpy(out, path, nPath);
    out[nPath] = '>';
    std::memcpy(out + nPath + 1, windowName, nName + 1);
    return 1;
}

BOOL HLPFILE_GetManualPath(const char* helpPath, char* out) {
    char folder[OS_MAX_PATH + 1];
    out[0] = 0;
    if (!PATHNAME_GetFolder(helpPath, folder)) {
        folder[0] = 0;
    }
    // Without a folder the bare file name is returned, a relative path.
    if (folder[0] == 0) {
        return PATHNAME_Copy(out, HLPFILE_MANUAL_NAME);
    }
    return PATHNAME_Join(out, folder, HLPFILE_MANUAL_NAME);
}

void HLPFILE_ResetForTests() {
    State() = HELP_STATE{};
}
