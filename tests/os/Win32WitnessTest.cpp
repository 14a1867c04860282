// The platform as witness (Windows build only): what the program's own PE
// reader finds in every corpus file and in built fixtures is what Windows
// itself finds (GetFileVersionInfoW/VerQueryValueW, and LoadLibraryExW as a
// data file with FindResourceExW); and a file held open without sharing
// fails its move whole.
#include "lib/os/Files.h"
#include "lib/os/PEFile.h"
#include "lib/os/Sys.h"
#include "lib/os/Win32.h"
#include "tests/support/TempDir.h"
#include "tools/fixture/PEBuilder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::wstring W(const std::string& s) {
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, nullptr, 0);
    std::wstring w(static_cast<std::size_t>(n > 0 ? n : 1), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, w.data(), n);
    w.resize(w.size() - 1);
    return w;
}

std::string U8(const wchar_t* w) {
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<std::size_t>(n > 0 ? n : 1), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, w, -1, s.data(), n, nullptr, nullptr);
    s.resize(s.size() - 1);
    return s;
}

// Every PE file to compare: the corpus (when present) and built fixtures.
std::vector<fs::path> Files(const TempDir& dir) {
    std::vector<fs::path> out;
    const fs::path corpus = SourceDir() / ".." / "shared" / "corpus" / "plugins";
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(corpus, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file()) {
            out.push_back(it->path());
        }
    }
    using Strings = std::vector<std::pair<std::string, std::string>>;
    fixture::VersionInfo two = fixture::VersionFromText("5.1.2.3");
    two.tables.insert(two.tables.begin(),
                      fixture::StringTable{"040704b0", Strings{{"FileVersion", "de"}}});
    int i = 0;
    for (int bits : {32, 64}) {
        for (const fixture::VersionInfo& vi : {fixture::VersionFromText("7.0.1.4"), two}) {
            const fs::path p = dir.Native() / ("fixture" + std::to_string(i++) + ".8bf");
            // Named entries in capitals, as resource compilers store them
            // (the platform looks names up in capitals).
            fixture::PEBuilder b(bits);
            b.Version(vi)
                .Add(fixture::ResName("PIPL"), fixture::ResName(16000), "pipl bytes")
                .Add(fixture::ResName(6), fixture::ResName(1), "strings", 0x407)
                .Add(fixture::ResName("TEXT"), fixture::ResName("NAMED"), "a text");
            EXPECT_TRUE(b.Write(p.string()));
            out.push_back(p);
        }
    }
    return out;
}

TEST(Win32Witness, VersionInformationIsThePlatforms) {
    TempDir dir;
    int compared = 0;
    for (const fs::path& p : Files(dir)) {
        const std::wstring wp = p.wstring();
        OS_VERSIONINFO ours;
        const bool haveOurs = OS_GetVersionInfo(p.string().c_str(), &ours) != FALSE;
        DWORD handle = 0;
        const DWORD size = ::GetFileVersionInfoSizeW(wp.c_str(), &handle);
        if (size == 0) {
            EXPECT_FALSE(haveOurs && ours.hasFixed) << p;
            continue;
        }
        std::vector<unsigned char> block(size);
        ASSERT_TRUE(::GetFileVersionInfoW(wp.c_str(), 0, size, block.data())) << p;
        ASSERT_TRUE(haveOurs) << p;
        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT len = 0;
        if (::VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &len) &&
            fixed != nullptr && len >= sizeof *fixed) {
            ASSERT_TRUE(ours.hasFixed) << p;
            EXPECT_EQ(ours.fixed.dwFileVersionMS, fixed->dwFileVersionMS) << p;
            EXPECT_EQ(ours.fixed.dwFileVersionLS, fixed->dwFileVersionLS) << p;
            EXPECT_EQ(ours.fixed.dwProductVersionMS, fixed->dwProductVersionMS) << p;
        }
        if (ours.hasFileVersion) {
            // The table our reader chose holds the same text for the platform.
            const std::wstring key = L"\\StringFileInfo\\" + W(ours.block) + L"\\FileVersion";
            wchar_t* text = nullptr;
            ASSERT_TRUE(
                ::VerQueryValueW(block.data(), key.c_str(), reinterpret_cast<void**>(&text), &len))
                << p << " " << ours.block;
            EXPECT_EQ(U8(text), ours.fileVersion) << p;
        }
        ++compared;
    }
    EXPECT_GE(compared, 4);
}

TEST(Win32Witness, EveryResourceIsThePlatforms) {
    TempDir dir;
    int compared = 0;
    for (const fs::path& p : Files(dir)) {
        std::unique_ptr<OS_PEFile> pe = OS_PEFile::Open(p.string().c_str());
        HMODULE mod = ::LoadLibraryExW(p.wstring().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        if (pe == nullptr) {
            continue; // not a PE file (a 16-bit one): nothing of ours to compare
        }
        ASSERT_NE(mod, nullptr) << p;
        std::vector<OS_PEResource> all;
        pe->EnumResources(all);
        for (const OS_PEResource& r : all) {
            const std::wstring type = W(r.typeName);
            const std::wstring name = W(r.name);
            const wchar_t* t = r.typeIsId ? MAKEINTRESOURCEW(r.typeId) : type.c_str();
            const wchar_t* n = r.nameIsId ? MAKEINTRESOURCEW(r.id) : name.c_str();
            HRSRC h = ::FindResourceExW(mod, t, n, r.language);
            ASSERT_NE(h, nullptr) << p << " " << r.typeName << r.typeId << "/" << r.name << r.id;
            EXPECT_EQ(::SizeofResource(mod, h), r.size) << p;
            std::string bytes;
            if (pe->ReadResource(r, bytes)) {
                const void* data = ::LockResource(::LoadResource(mod, h));
                ASSERT_NE(data, nullptr);
                EXPECT_EQ(std::string(static_cast<const char*>(data), r.size), bytes) << p;
            }
            ++compared;
        }
        ::FreeLibrary(mod);
    }
    EXPECT_GE(compared, 10);
}

// A plug-in that another program holds open without sharing cannot be moved
// now: the move fails, says why, and both names are as they were.
TEST(Win32Witness, AFileHeldOpenWithoutSharingFailsItsMoveWhole) {
    TempDir dir;
    dir.WriteFile("Plug-ins/a.8bf", "plug-in bytes");
    fs::create_directories(dir.Native() / "Plug-ins (disabled)");
    const fs::path from = dir.Native() / "Plug-ins" / "a.8bf";
    HANDLE held = ::CreateFileW(from.wstring().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    errno = 0;
    EXPECT_FALSE(OS_MoveFile(dir.Win("Plug-ins/a.8bf").c_str(),
                             dir.Win("Plug-ins (disabled)/a.8bf").c_str()));
    EXPECT_EQ(errno, EACCES);
    ::CloseHandle(held);
    EXPECT_EQ(dir.ReadFile("Plug-ins/a.8bf"), "plug-in bytes");
    EXPECT_FALSE(dir.Exists("Plug-ins (disabled)/a.8bf"));
    // Once it is closed, the move goes through.
    EXPECT_TRUE(OS_MoveFile(dir.Win("Plug-ins/a.8bf").c_str(),
                            dir.Win("Plug-ins (disabled)/a.8bf").c_str()));
    EXPECT_EQ(dir.ReadFile("Plug-ins (disabled)/a.8bf"), "plug-in bytes");
}

// A read-only plug-in moves like any other and stays read-only, also when
// the move copies it (as across volumes).
TEST(Win32Witness, AReadOnlyFileMovesAndStaysReadOnly) {
    for (bool split : {false, true}) {
        TempDir dir;
        dir.WriteFile("src/a.8bf", "bytes");
        fs::create_directories(dir.Native() / "dst");
        const std::wstring src = (dir.Native() / "src" / "a.8bf").wstring();
        ASSERT_TRUE(::SetFileAttributesW(src.c_str(), FILE_ATTRIBUTE_READONLY));
        OS_FaultSplitFileSystems(split);
        EXPECT_TRUE(OS_MoveFile(dir.Win("src/a.8bf").c_str(), dir.Win("dst/a.8bf").c_str()))
            << split;
        OS_FaultSplitFileSystems(false);
        EXPECT_FALSE(dir.Exists("src/a.8bf")) << split;
        const std::wstring dst = (dir.Native() / "dst" / "a.8bf").wstring();
        const DWORD attr = ::GetFileAttributesW(dst.c_str());
        ASSERT_NE(attr, INVALID_FILE_ATTRIBUTES) << split;
        EXPECT_NE(attr & FILE_ATTRIBUTE_READONLY, 0u) << split;
        EXPECT_EQ(dir.ReadFile("dst/a.8bf"), "bytes");
        ::SetFileAttributesW(dst.c_str(), FILE_ATTRIBUTE_NORMAL); // so the folder can go
    }
}

} // namespace
