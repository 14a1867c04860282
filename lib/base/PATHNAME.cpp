// Path names in a fixed buffer.
#include "lib/base/PATHNAME.h"

#include "lib/base/DIAG.h"
#include "lib/os/Files.h"
#include "lib/os/Text.h"

#include <cstring>

namespace {

// Builds, splits and tests path names in caller-supplied buffers and wraps the OS calls that take
// them. Splitting rests on two backward scans, one for the last separator and one for the
// extension dot, and what they cut out is length-checked before Put writes it. Larger operations
// chain the public functions: making the folders for a file goes from its parent folder to a level
// count to one creation per missing level. The module keeps no state of its own, so results pass
// through the buffers and the BOOL returned.
const char kModule[] = "PATHNAME";

// A macro rather than a function, so that __LINE__ is the line of the check that failed.
#define PATHNAME_PRE() DIAG_PreCondition(nullptr, kModule, __LINE__)
#define PATHNAME_ASSERT() DIAG_Assert(nullptr, kModule, __LINE__)

// The colon splits too, so "C:name" gives the folder "C:" and the name "name".
bool IsSplitSeparator(char c) {
    return c == '\\' || c == '/' || c == ':';
}
bool IsSlash(char c) {
    return c == '\\' || c == '/';
}

// Position of the last splitting separator, or -1.
long LastSeparator(const char* path) {
    // The length is made signed before the subtraction: an empty path starts at -1 and skips the
    // loop.
    for (long i = static_cast<long>(std::strlen(path)) - 1; i >= 0; --i) {
        if (IsSplitSeparator(path[i]))
            return i;
    }
    return -1;
}

// Position of the dot of the extension (scanning back, stopping at a
// separator), or -1.
long ExtensionDot(const char* path) {
    for (long i = static_cast<long>(std::strlen(path)) - 1; i >= 0; --i) {
        // Stopping here keeps a dot in a folder name from counting: "C:\a.b\file" has no
        // extension.
        if (IsSplitSeparator(path[i]))
            return -1;
        if (path[i] == '.')
            return i;
    }
    return -1;
}

// Puts n bytes of src into out (they may overlap) and terminates. n must be
// at most PATHNAME_MAX.
void Put(char* out, const char* src, std::size_t n) {
    // The terminator goes in after the move, because out[n] may still be a byte of src when the
    // two overlap.
    std::memmove(out, src, n);
    out[n] = '\0';
}

// The tests run left to right, so path[2] is read only after path[1] proved to be a colon and not
// the terminator.
bool IsDriveRooted(const char* path) {
    return path[0] != '\0' && path[1] == ':' && IsSlash(path[2]);
}

} // namespace

// ---- Composition and editing ----------------------------------------------

BOOL PATHNAME_Join(char* out, const char* folder, const char* name) {
    if (out == nullptr || folder == nullptr || name == nullptr) {
        PATHNAME_PRE();
        return 0;
    }
    std::size_t nFolder = std::strlen(folder);
    // An empty folder must leave here, since the next step reads its last character.
    if (nFolder == 0) {
        out[0] = '\0';
        return 0;
    }
    // A colon is not a slash, so "C:" and "a" join to "C:\a".
    bool bSeparator = !IsSlash(folder[nFolder - 1]);
    if (IsSlash(name[0]))
        ++name;
    std::size_t nName = std::strlen(name);
    // A 200-character folder without a final slash takes a name of up to 59 characters (200 + 1 +
    // 59 = 260); the 261st byte is for the terminator.
    if (nFolder + (bSeparator ? 1 : 0) + nName > static_cast<std::size_t>(PATHNAME_MAX)) {
        out[0] = '\0';
        PATHNAME_PRE();
        return 0;
    }
    // Built aside: out may be the folder or the name itself.
    PATHNAME sz;
    std::memcpy(sz, folder, nFolder);
    std::size_t n = nFolder;
    if (bSeparator)
        sz[n++] = '\\';
    std::memcpy(sz + n, name, nName);
    n += nName;
    Put(out, sz, n);
    return 1;
}

BOOL PATHNAME_Copy(char* out, const char* text) {
    if (out == nullptr || text == nullptr) {
        PATHNAME_PRE();
        return 0;
    }
    // A longer text is cut, not refused, and the result is still 1. Callers that must not work on
    // a cut path check the length first.
    Put(out, text, OS_FitLength(text, PATHNAME_MAX));
    return 1;
}

BOOL PATHNAME_AddTrailingSeparator(char* path) {
    if (path == nullptr) {
        PATHNAME_PRE();
        return 0;
    }
    std::size_t n = std::strlen(path);
    if (n >= static_cast<std::size_t>(PATHNAME_MAX)) {
        PATHNAME_PRE();
        return 0;
    }
    // An empty path stays empty and succeeds; a lone backslash would turn it into a root.
    if (n > 0 && !IsSlash(path[n - 1])) {
        path[n] = '\\';
        path[n + 1] = '\0';
    }
    return 1;
}

BOOL PATHNAME_RemoveTrailingSeparator(char* path) {
    if (path == nullptr) {
        PATHNAME_PRE();
        return 0;
    }
    std::size_t n = std::strlen(path);
    // The limit of three protects "C:\", which without its backslash would no longer name the
    // root. A final forward slash stays.
    if (n > 3 && path[n - 1] == '\\') {
        path[n - 1] = '\0';
        return 1;
    }
    return 0;
}

BOOL PATHNAME_RemoveExtension(char* path) {
    if (path == nullptr) {
        PATHNAME_PRE();
        return 0;
    }
    long dot = ExtensionDot(path);
    if (dot < 0)
        return 0;
    path[dot] = '\0';
    return 1;
}

BOOL PATHNAME_ChangeExtension(char* path, const char* ext) {
    if (path == nullptr || ext == nullptr) {
        PATHNAME_PRE();
        return 0;
    }
    long dot = ExtensionDot(path);
    if (dot < 0)
        return 0;
    bool bDot = ext[0] != '.';
    std::size_t nExt = std::strlen(ext);
    // For "C:\a.txt" and "HLP" the dot is at 4, so the new length is 4 + 1 + 3 = 8. The check
    // comes before the first write, which leaves a refused path intact.
    if (static_cast<std::size_t>(dot) + (bDot ? 1 : 0) + nExt >
        static_cast<std::size_t>(PATHNAME_MAX)) {
        PATHNAME_PRE();
        return 0;
    }
    std::size_t n = static_cast<std::size_t>(dot);
    if (bDot)
        path[n++] = '.';
    // An empty ext copies nothing and leaves the name ending in its dot.
    std::memmove(path + n, ext, nExt);
    path[n + nExt] = '\0';
    return 1;
}

BOOL PATHNAME_RemovePrefix(char* path, const char* prefix) {
    if (path == nullptr || prefix == nullptr) {
        PATHNAME_PRE();
        return 0;
    }
    std::size_t n = std::strlen(prefix);
    // The + 1 moves the terminator along with the rest. "C:\a\b" without "C:\a" becomes "\b".
    if (n > 0 && std::strncmp(path, prefix, n) == 0)
        std::memmove(path, path + n, std::strlen(path + n) + 1);
    return 1;
}

BOOL PATHNAME_MakeShort(char* path) {
    if (path == nullptr)
        return 0;
    PATHNAME sz = "";
    // The short form goes to a local buffer, so path keeps its text if the call fails or the
    // result does not fit.
    DWORD n = OS_GetShortPathName(path, sz, sizeof(sz));
    if (n == 0 || n > static_cast<DWORD>(PATHNAME_MAX))
        return 0;
    PATHNAME_Copy(path, sz);
    return 1;
}

// ---- Splitting and testing ---------------------------------------------------

BOOL PATHNAME_GetFolder(const char* path, char* out) {
    if (path == nullptr || out == nullptr) {
        PATHNAME_PRE();
        return 0;
    }
    long sep = LastSeparator(path);
    // The + 1 keeps the separator: in "C:\a\b.txt" the last one is at 4, and five characters,
    // "C:\a\", are taken.
    std::size_t n = sep < 0 ? std::strlen(path) : static_cast<std::size_t>(sep) + 1;
    if (n > static_cast<std::size_t>(PATHNAME_MAX)) {
        out[0] = '\0';
        PATHNAME_PRE();
        return 0;
    }
    Put(out, path, n);
    return sep < 0 ? 0 : 1;
}

// Null arguments are caught in PATHNAME_GetFolder. A path that ends in a backslash loses just
// that: "C:\a\" gives "C:\a", not "C:\".
BOOL PATHNAME_GetParentFolder(const char* path, char* out) {
    BOOL bResult = PATHNAME_GetFolder(path, out);
    if (bResult)
        PATHNAME_RemoveTrailingSeparator(out);
    return bResult;
}

BOOL PATHNAME_GetFileName(const char* path, char* out) {
    if (path == nullptr || out == nullptr) {
        PATHNAME_PRE();
        return 0;
    }
    // Without a separator -1 + 1 gives offset 0, the whole path. A path ending in a separator
    // gives an empty name and still 1.
    const char* name = path + (LastSeparator(path) + 1);
    std::size_t n = std::strlen(name);
    if (n > static_cast<std::size_t>(PATHNAME_MAX)) {
        out[0] = '\0';
        PATHNAME_PRE();
        return 0;
    }
    Put(out, name, n);
    return 1;
}

BOOL PATHNAME_GetExtension(const char* path, char* out) {
    if (path == nullptr || out == nullptr) {
        PATHNAME_PRE();
        return 0;
    }
    long dot = ExtensionDot(path);
    if (dot < 0) {
        out[0] = '\0';
        return 0;
    }
    // "a." has a dot with nothing after it, so it gives an empty extension and 1, unlike "a",
    // which gives 0.
    const char* ext = path + dot + 1;
    std::size_t n = std::strlen(ext);
    if (n > static_cast<std::size_t>(PATHNAME_MAX)) {
        out[0] = '\0';
        PATHNAME_PRE();
        return 0;
    }
    Put(out, ext, n);
    return 1;
}

BOOL PATHNAME_HasExtension(const char* path, const char* ext) {
    if (path == nullptr || ext == nullptr) {
        PATHNAME_PRE();
        return 0;
    }
    PATHNAME sz;
    // A path without a dot fails here even for an empty ext. Only the last extension is compared:
    // "a.tar.gz" matches "gz" but not "tar.gz".
    if (!PATHNAME_GetExtension(path, sz))
        return 0;
    if (ext[0] == '.')
        ++ext;
    return OS_CompareNoCase(sz, ext) == 0 ? 1 : 0;
}

BOOL PATHNAME_HasSeparator(const char* path) {
    if (path == nullptr) {
        PATHNAME_PRE();
        return 0;
    }
    // These are the characters of IsSplitSeparator; the two sets must stay the same.
    return std::strpbrk(path, ":\\/") != nullptr ? 1 : 0;
}

BOOL PATHNAME_IsRelative(const char* path) {
    if (path == nullptr) {
        PATHNAME_PRE();
        return 0;
    }
    if (!PATHNAME_HasSeparator(path))
        return 1;
    // A drive without a root, as in "C:a", is not relative here because of its colon.
    return (std::strchr(path, ':') == nullptr && path[0] != '\\') ? 1 : 0;
}

int PATHNAME_CountFolderLevels(const char* path) {
    if (path == nullptr || !IsDriveRooted(path)) {
        PATHNAME_PRE();
        return 0;
    }
    int nLevels = 0;
    // The scan starts after the root, so "C:\a\b" counts 1 and "C:\a\b\" counts 2. Stepping by
    // characters keeps a byte inside a multi-byte character from passing for a separator.
    for (const char* p = path + 3; *p != '\0'; p = OS_CharNext(p)) {
        if (IsSlash(*p))
            ++nLevels;
    }
    return nLevels;
}

BOOL PATHNAME_GetFolderAtLevel(const char* path, char* out, int level) {
    if (path == nullptr || out == nullptr) {
        PATHNAME_PRE();
        return 0;
    }
    if (!IsDriveRooted(path)) {
        out[0] = '\0';
        PATHNAME_PRE();
        return 0;
    }
    // The root is the default, and it stays for level 0, a negative level or one past the last
    // separator.
    std::size_t nPrefix = 3;
    if (level != 0 && path[3] != '\0') {
        int nCount = 0;
        // The character right after the root is not examined.
        for (const char* p = OS_CharNext(path + 3); *p != '\0'; p = OS_CharNext(p)) {
            // The count rises only on a separator, as && skips the increment otherwise. In
            // "C:\a\b\" level 1 stops at offset 4 and gives "C:\a", level 2 at offset 6 and gives
            // "C:\a\b".
            if (IsSlash(*p) && ++nCount == level) {
                nPrefix = static_cast<std::size_t>(p - path);
                break;
            }
        }
    }
    // Only the prefix has to fit; the path itself may be longer than the buffer.
    if (nPrefix > static_cast<std::size_t>(PATHNAME_MAX)) {
        out[0] = '\0';
        PATHNAME_PRE();
        return 0;
    }
    Put(out, path, nPrefix);
    if (out[0] == '\0') {
        PATHNAME_ASSERT();
        return 0;
    }
    return 1;
}

// ---- File system -------------------------------------------------------------

BOOL PATHNAME_Exists(const char* path) {
    return path != nullptr && OS_Exists(path) ? 1 : 0;
}

BOOL PATHNAME_FileExists(const char* path) {
    if (path == nullptr) {
        PATHNAME_PRE();
        return 0;
    }
    return OS_FileExists(path) ? 1 : 0;
}

BOOL PATHNAME_ExistsInFolder(const char* folder, const char* name) {
    if (folder == nullptr || name == nullptr) {
        PATHNAME_PRE();
        return 0;
    }
    PATHNAME sz;
    // A joined path that does not fit has already been reported by PATHNAME_Join and counts as not
    // existing.
    if (!PATHNAME_Join(sz, folder, name))
        return 0;
    return PATHNAME_Exists(sz);
}

BOOL PATHNAME_CreateFolder(const char* path) {
    if (path == nullptr) {
        PATHNAME_PRE();
        return 0;
    }
    return OS_CreateFolder(path) ? 1 : 0;
}

BOOL PATHNAME_CreateAllFolders(const char* folder) {
    // The length is checked because PATHNAME_Copy would cut a longer path, and folders with a
    // wrong name would be created.
    if (folder == nullptr || std::strlen(folder) > static_cast<std::size_t>(PATHNAME_MAX)) {
        PATHNAME_PRE();
        return 0;
    }
    // A folder that is there already needs nothing more (and no second look).
    if (PATHNAME_Exists(folder)) {
        return 1;
    }
    PATHNAME szFolder;
    PATHNAME_Copy(szFolder, folder);
    // Levels end at separators, so the last folder needs one after it to get a level of its own.
    PATHNAME_AddTrailingSeparator(szFolder);
    int nLevels = PATHNAME_CountFolderLevels(szFolder);
    // Levels run from the root inward because a folder needs its parent first: "C:\a\b" visits
    // "C:\", "C:\a" and "C:\a\b". A path that is not drive-rooted counts 0 levels, creates nothing
    // and fails the final test.
    for (int level = 0; level <= nLevels; ++level) {
        PATHNAME szLevel;
        if (PATHNAME_GetFolderAtLevel(szFolder, szLevel, level) && !PATHNAME_Exists(szLevel) &&
            !PATHNAME_CreateFolder(szLevel))
            PATHNAME_ASSERT();
    }
    // A failed creation above is reported but does not stop the loop. This test alone decides the
    // result, so a folder that something else made in the meantime counts as success.
    if (!PATHNAME_Exists(folder)) {
        PATHNAME_ASSERT();
        return 0;
    }
    return 1;
}

BOOL PATHNAME_CreateAllFoldersForFile(const char* file) {
    if (file == nullptr) {
        PATHNAME_PRE();
        return 0;
    }
    PATHNAME szFolder;
    // For a bare name szFolder now holds that name, so going on would treat the file's name as a
    // folder.
    if (!PATHNAME_GetParentFolder(file, szFolder))
        return 0;
    BOOL bResult = PATHNAME_CreateAllFolders(szFolder);
    if (!bResult)
        PATHNAME_ASSERT();
    return bResult;
}

BOOL PATHNAME_Remove(const char* path) {
    return path != nullptr && OS_DeleteFile(path) ? 1 : 0;
}

BOOL PATHNAME_RemoveFolder(const char* path) {
    return path != nullptr && OS_RemoveFolder(path) ? 1 : 0;
}

BOOL PATHNAME_GetCurrentFolder(char* out) {
    if (out == nullptr) {
        PATHNAME_PRE();
        return 0;
    }
    out[0] = '\0';
    if (OS_GetCurrentFolder(out, PATHNAME_MAX) == 0) {
        // Cleared again, in case the failed call left text in the buffer.
        out[0] = '\0';
        return 0;
    }
    PATHNAME_AddTrailingSeparator(out);
    return 1;
}

BOOL PATHNAME_SetCurrentFolder(const char* path) {
    // A cut copy could name a different folder, so a path that is too long is refused before
    // PATHNAME_Copy.
    if (path == nullptr || std::strlen(path) > static_cast<std::size_t>(PATHNAME_MAX)) {
        PATHNAME_PRE();
        return 0;
    }
    PATHNAME sz;
    PATHNAME_Copy(sz, path);
    PATHNAME_RemoveTrailingSeparator(sz);
    // The drive, when one is named, is part of the folder here: there is no
    // separate current drive to change.
    return OS_SetCurrentFolder(sz) ? 1 : 0;
}

BOOL PATHNAME_GetModuleFolder(char* out, const void* hModule) {
    (void)hModule;
    if (out == nullptr) {
        PATHNAME_PRE();
        return 0;
    }
    PATHNAME sz = "";
    DWORD n = OS_GetModuleFileName(sz, sizeof(sz));
    // A length above PATHNAME_MAX leaves no room for the terminator in sz, so the name is not
    // used.
    if (n == 0 || n > static_cast<DWORD>(PATHNAME_MAX)) {
        out[0] = '\0';
        return 0;
    }
    PATHNAME_GetFolder(sz, out);
    return 1;
}

BOOL PATHNAME_GetFileDosTime(const char* path, DWORD* out) {
    if (path == nullptr || out == nullptr)
        return 0;
    // A folder or a missing file has no time (the query refuses both).
    DWORD dw = 0;
    // The time goes to a local first, so the caller's value is untouched on failure.
    if (!OS_GetFileDosTime(path, &dw))
        return 0;
    *out = dw;
    return 1;
}
