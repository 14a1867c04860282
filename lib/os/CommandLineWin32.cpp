#include "lib/os/CommandLine.h"

#include "lib/os/SysWin32.h"

#include <cwchar>

std::vector<std::string> OS_Utf8Arguments(int argc, wchar_t** argv) {
    std::vector<std::string> out;
    for (int i = 0; i < argc && argv != nullptr && argv[i] != nullptr; ++i) {
        out.push_back(ossys::Utf8(argv[i], std::wcslen(argv[i])));
    }
    return out;
}
