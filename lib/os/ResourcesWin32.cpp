// The program's own resources on Windows: the resources of its executable
// (FindResourceW in its own module). The built-in set texts are "PET"
// resources compiled into the .exe from the generated resource script.
#include "lib/os/Resources.h"

#include "lib/os/SysWin32.h"
#include "lib/os/Text.h"

#include <cstring>
#include <deque>
#include <mutex>
#include <string>

namespace {

struct Found {
    std::string type;
    std::string name;
    OS_EMBEDDED_RESOURCE entry;
};

// Every resource looked up once keeps its entry for the program's life (the
// callers hold the pointer), the same entry for every later look-up.
std::mutex g_Lock;
std::deque<Found> g_Found;

std::wstring Upper(const char* s) {
    std::wstring w = ossys::Wide(s);
    for (wchar_t& c : w) {
        if (c >= L'a' && c <= L'z') {
            c = static_cast<wchar_t>(c - L'a' + L'A');
        }
    }
    return w;
}

} // namespace

const OS_EMBEDDED_RESOURCE* OS_FindOwnResource(const char* type, const char* name) {
    if (type == nullptr || name == nullptr || *type == '\0' || *name == '\0') {
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(g_Lock);
    for (const Found& f : g_Found) {
        if (OS_CompareNoCase(f.type.c_str(), type) == 0 &&
            OS_CompareNoCase(f.name.c_str(), name) == 0) {
            return &f.entry;
        }
    }
    HMODULE self = ::GetModuleHandleW(nullptr);
    const std::wstring wType = Upper(type);
    const std::wstring wName = Upper(name);
    HRSRC res = ::FindResourceW(self, wName.c_str(), wType.c_str());
    if (res == nullptr) {
        return nullptr;
    }
    HGLOBAL loaded = ::LoadResource(self, res);
    const DWORD size = ::SizeofResource(self, res);
    const void* data = loaded != nullptr ? ::LockResource(loaded) : nullptr;
    if (data == nullptr) {
        return nullptr;
    }
    Found& f = g_Found.emplace_back();
    f.type = type;
    f.name = name;
    f.entry.type = f.type.c_str();
    f.entry.name = f.name.c_str();
    f.entry.data = static_cast<const unsigned char*>(data);
    f.entry.size = size;
    return &f.entry;
}
