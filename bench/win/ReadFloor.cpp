// The floors of the whole-process figures under Wine and on Windows: the
// least programs that do what a start or a switch must do, with the
// platform's own calls. Each walks the host's plug-ins folder and its
// disabled folder with FindFirstFileExW (basic information, large fetch);
// then
//   read     reads each file with one CreateFileW, one ReadFile of 64 KiB
//            and CloseHandle (the first start);
//   startup  reads config.VantroHX whole (the start with a saved master file);
//   switch   moves each file of LIST (paths relative to the plug-ins folder,
//            one a line, `/` or `\`) into the plug-ins folder (+) or the
//            disabled folder (-) with MoveFileExW (no replacing), making the
//            destination's folders when the move finds none, and removing
//            the disabled side's folders that the moves back left empty (as
//            the switch must).
//
//   vantro_bench_readfloor.exe [read] HOST
//   vantro_bench_readfloor.exe startup HOST
//   vantro_bench_readfloor.exe switch HOST LIST +|-
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const wchar_t* const kPlugIns = L"\\Plug-ins";
const wchar_t* const kDisabled = L"\\Plug-ins (disabled)";

// Walks folder; each file's path goes to onFile. How many entries it saw.
template <typename OnFile>
unsigned long long Walk(const std::wstring& folder, const OnFile& onFile) {
    unsigned long long entries = 0;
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
        ++entries;
        const std::wstring path = folder + L"\\" + name;
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            entries += Walk(path, onFile);
        } else {
            onFile(path);
        }
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
    return entries;
}

unsigned long long WalkBoth(const std::wstring& host) {
    const auto nothing = [](const std::wstring&) {};
    return Walk(host + kPlugIns, nothing) + Walk(host + kDisabled, nothing);
}

// Bytes read from the start of the file, up to buffer's size.
unsigned long long ReadStart(const std::wstring& path, std::vector<char>& buffer) {
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return 0;
    }
    DWORD got = 0;
    if (!::ReadFile(h, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
        got = 0;
    }
    ::CloseHandle(h);
    return got;
}

int Read(const std::wstring& host) {
    std::vector<char> buffer(64 * 1024);
    unsigned long long bytes = 0;
    const auto read = [&](const std::wstring& path) { bytes += ReadStart(path, buffer); };
    Walk(host + kPlugIns, read);
    Walk(host + kDisabled, read);
    std::printf("%llu\n", bytes);
    return 0;
}

int StartUp(const std::wstring& host) {
    const unsigned long long entries = WalkBoth(host);
    HANDLE h = ::CreateFileW((host + L"\\config.VantroHX").c_str(), GENERIC_READ, FILE_SHARE_READ,
                             nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "vantro_bench_readfloor: no config.VantroHX\n");
        return 1;
    }
    LARGE_INTEGER size{};
    std::vector<char> bytes;
    DWORD got = 0;
    bool ok = ::GetFileSizeEx(h, &size) != 0;
    if (ok) {
        bytes.resize(static_cast<std::size_t>(size.QuadPart));
        ok = ::ReadFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) != 0;
    }
    ::CloseHandle(h);
    std::printf("%llu %lu\n", entries, got);
    return ok && entries > 0 ? 0 : 1;
}

std::wstring Wide(const std::string& s) {
    const int n =
        ::MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(static_cast<std::size_t>(std::max(n, 0)), L'\0');
    if (n > 0) {
        ::MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
    }
    return w;
}

// The relative paths of the list, with `\` separators.
bool ReadList(const std::wstring& path, std::vector<std::wstring>& list) {
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                             nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return false;
    }
    LARGE_INTEGER size{};
    std::string text;
    DWORD got = 0;
    bool ok = ::GetFileSizeEx(h, &size) != 0;
    if (ok) {
        text.resize(static_cast<std::size_t>(size.QuadPart));
        ok = ::ReadFile(h, text.data(), static_cast<DWORD>(text.size()), &got, nullptr) != 0 &&
             got == text.size();
    }
    ::CloseHandle(h);
    for (std::size_t at = 0; ok && at < text.size();) {
        std::size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end;
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        std::replace(line.begin(), line.end(), '/', '\\');
        if (!line.empty()) {
            list.push_back(Wide(line));
        }
    }
    return ok;
}

// Makes the folders of path that are missing, from the one of its first
// rootLength characters to the last one.
void MakeFolders(const std::wstring& path, std::size_t rootLength) {
    for (std::size_t at = path.find(L'\\', rootLength);; at = path.find(L'\\', at + 1)) {
        ::CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
        if (at == std::wstring::npos) {
            return;
        }
    }
}

int Switch(const std::wstring& host, const std::wstring& listPath, bool enable) {
    const unsigned long long entries = WalkBoth(host);
    std::vector<std::wstring> list;
    if (!ReadList(listPath, list)) {
        std::fprintf(stderr, "vantro_bench_readfloor: cannot read %ls\n", listPath.c_str());
        return 2;
    }
    const std::wstring from = host + (enable ? kDisabled : kPlugIns) + L"\\";
    const std::wstring to = host + (enable ? kPlugIns : kDisabled) + L"\\";
    std::vector<std::wstring> left; // folders the moves back took files from
    int failed = 0;
    for (const std::wstring& relative : list) {
        const std::wstring a = from + relative, b = to + relative;
        const std::size_t slash = a.rfind(L'\\');
        if (enable && slash >= from.size()) {
            if (left.empty() || left.back() != a.substr(0, slash)) {
                left.push_back(a.substr(0, slash));
            }
        }
        if (::MoveFileExW(a.c_str(), b.c_str(), 0)) {
            continue;
        }
        if (::GetLastError() == ERROR_PATH_NOT_FOUND) {
            MakeFolders(b.substr(0, b.rfind(L'\\')), to.size() - 1);
            if (::MoveFileExW(a.c_str(), b.c_str(), 0)) {
                continue;
            }
        }
        ++failed;
    }
    std::sort(left.begin(), left.end(), [](const std::wstring& x, const std::wstring& y) {
        return x.size() != y.size() ? x.size() > y.size() : x < y;
    });
    left.erase(std::unique(left.begin(), left.end()), left.end());
    for (std::wstring folder : left) {
        while (folder.size() > from.size() && ::RemoveDirectoryW(folder.c_str())) {
            folder.resize(folder.rfind(L'\\'));
        }
    }
    std::printf("%llu %zu %d\n", entries, list.size(), failed);
    return failed == 0 && entries > 0 ? 0 : 1;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    if (argc == 2) {
        return Read(argv[1]);
    }
    if (argc == 3 && mode == L"read") {
        return Read(argv[2]);
    }
    if (argc == 3 && mode == L"startup") {
        return StartUp(argv[2]);
    }
    if (argc == 5 && mode == L"switch") {
        return Switch(argv[2], argv[3], argv[4][0] == L'+');
    }
    std::fprintf(stderr, "usage: vantro_bench_readfloor.exe [read] HOST | startup HOST | "
                         "switch HOST LIST +|-\n");
    return 2;
}
