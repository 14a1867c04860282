// The user profile on Windows: the platform's own (GetProfileStringW and
// WriteProfileStringW, the "windows" section of win.ini), or, when a test
// points it at a file, that file through the private-profile functions.
// Texts are UTF-8 inside and UTF-16 at the call.
#include "lib/os/Profile.h"

#include "lib/os/SysWin32.h"

#include <cerrno>
#include <cstring>
#include <mutex>

namespace {

// Guards g_TestPath, whose content picks the route: empty means the platform's own profile,
// anything else the private-profile functions on that file. Reading and writing copy the path
// under the lock and call the system after releasing it, so a path changed meanwhile affects only
// later calls.
std::mutex g_Lock;
std::string g_TestPath;

bool HasLineBreak(const char* s) {
    return s != nullptr && std::strpbrk(s, "\r\n") != nullptr;
}

} // namespace

DWORD OS_GetProfileString(const char* section, const char* key, const char* def, char* out,
                          DWORD size) {
    if (out == nullptr || size == 0) {
        return 0;
    }
    out[0] = '\0';
    std::wstring file;
    {
        std::lock_guard<std::mutex> guard(g_Lock);
        file = ossys::Wide(g_TestPath.c_str());
    }
    // A null section or key is passed as an empty string, because the system functions take null
    // there as a request to list names, separated by NULs.
    const std::wstring wSection = ossys::Wide(section != nullptr ? section : "");
    const std::wstring wKey = ossys::Wide(key != nullptr ? key : "");
    const std::wstring wDef = ossys::Wide(def != nullptr ? def : "");
    // Room for 4095 characters and a terminator; the system cuts a longer value. The count it
    // returns leaves out the terminator, so the resize drops that and the unused padding.
    std::wstring value(4096, L'\0');
    const DWORD n =
        file.empty()
            ? ::GetProfileStringW(wSection.c_str(), wKey.c_str(), wDef.c_str(), value.data(),
                                  static_cast<DWORD>(value.size()))
            : ::GetPrivateProfileStringW(wSection.c_str(), wKey.c_str(), wDef.c_str(), value.data(),
                                         static_cast<DWORD>(value.size()), file.c_str());
    value.resize(n);
    std::string text = ossys::Utf8(value);
    if (text.size() > size - 1) {
        // Cut to the buffer, never inside a UTF-8 sequence.
        std::size_t cut = size - 1;
        // text[cut] is the first byte dropped; while it is a continuation byte, the cut would
        // split a character. With "aé" (61 C3 A9) and size 3, cut starts at 2 on A9, moves to 1 on
        // C3 and stops, leaving "a".
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        text.resize(cut);
    }
    std::memcpy(out, text.c_str(), text.size() + 1);
    return static_cast<DWORD>(text.size());
}

// A "]" would end the section header early and an "=" would end the key early, so neither could be
// found again. A null value is refused too, since the system functions would delete the key; an
// empty value is allowed.
BOOL OS_WriteProfileString(const char* section, const char* key, const char* value) {
    // What the file could not hold as one line is refused, as on POSIX.
    if (section == nullptr || *section == '\0' || key == nullptr || *key == '\0' ||
        value == nullptr || HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value) ||
        std::strchr(section, ']') != nullptr || std::strchr(key, '=') != nullptr) {
        errno = EINVAL;
        return FALSE;
    }
    std::wstring file;
    {
        std::lock_guard<std::mutex> guard(g_Lock);
        file = ossys::Wide(g_TestPath.c_str());
    }
    // Asked after the arguments are accepted, so a refused call is not counted, and before the
    // system call, so an injected failure leaves the profile unchanged.
    if (OS_FaultCheck(OsOp::Write)) {
        return FALSE;
    }
    const std::wstring wSection = ossys::Wide(section);
    const std::wstring wKey = ossys::Wide(key);
    const std::wstring wValue = ossys::Wide(value);
    const BOOL ok = file.empty()
                        ? ::WriteProfileStringW(wSection.c_str(), wKey.c_str(), wValue.c_str())
                        : ::WritePrivateProfileStringW(wSection.c_str(), wKey.c_str(),
                                                       wValue.c_str(), file.c_str());
    if (!ok) {
        ossys::Fail();
        return FALSE;
    }
    return TRUE;
}

std::string OS_GetProfilePath() {
    {
        std::lock_guard<std::mutex> guard(g_Lock);
        if (!g_TestPath.empty()) {
            return g_TestPath;
        }
    }
    wchar_t dir[MAX_PATH];
    const UINT n = ::GetWindowsDirectoryW(dir, MAX_PATH);
    // 0 means failure, and a result of MAX_PATH or more is the size needed, with dir not filled
    // in; both give the bare file name.
    if (n == 0 || n >= MAX_PATH) {
        return "win.ini";
    }
    return ossys::Utf8(dir, n) + "\\win.ini";
}

void OS_SetProfilePathForTests(const std::string& nativePath) {
    std::lock_guard<std::mutex> guard(g_Lock);
    g_TestPath = nativePath;
}
