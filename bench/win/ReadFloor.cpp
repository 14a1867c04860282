// The floor of the first read under Wine and on Windows: the least program
// that does what a first start must do with each plug-in file. It walks the
// host's plug-ins folder and its disabled folder with FindFirstFileExW
// (basic information, large fetch) and reads each file with one
// CreateFileW, one ReadFile of 64 KiB and CloseHandle.
//
//   vantro_bench_readfloor.exe HOST
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

unsigned long long Walk(const std::wstring& folder, std::vector<char>& buffer) {
    unsigned long long bytes = 0;
    WIN32_FIND_DATAW data;
    HANDLE find = ::FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &data,
                                     FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) {
        return 0;
    }
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") {
            continue;
        }
        const std::wstring path = folder + L"\\" + name;
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            bytes += Walk(path, buffer);
            continue;
        }
        HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            continue;
        }
        DWORD got = 0;
        if (::ReadFile(h, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
            bytes += got;
        }
        ::CloseHandle(h);
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
    return bytes;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vantro_bench_readfloor.exe HOST\n");
        return 2;
    }
    std::vector<char> buffer(64 * 1024);
    const std::wstring host = argv[1];
    const unsigned long long bytes =
        Walk(host + L"\\Plug-ins", buffer) + Walk(host + L"\\Plug-ins (disabled)", buffer);
    std::printf("%llu\n", bytes);
    return 0;
}
