// A second witness for the PE reader: DLLs built by the mingw-w64 resource
// compiler and linker from small .rc files written here. The reader must
// see exactly the resources each .rc declares. Skipped when the tools are
// not installed.
#include "lib/os/PEFile.h"
#include "lib/os/Paths.h"
#include "tests/support/TempDir.h"
#include "tools/fixture/PEBuilder.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <tuple>

// POSIX leaves the declaration of environ to the program. Run passes it to posix_spawn so that the
// tools inherit the test's environment, PATH included.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// The full path of a program on PATH, or empty.
std::string FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    // The bound includes the size itself, so a PATH ending in a colon gives one more round with an
    // empty entry. After the last entry, end is the size and start becomes size + 1, which ends
    // the loop: "/usr/bin:/bin" has 13 characters and stops with start at 14.
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) {
            end = dirs.size();
        }
        const fs::path candidate = fs::path(dirs.substr(start, end - start)) / name;
        // An empty entry (end == start) is skipped, although a shell would read it as the current
        // directory. The first match wins, as in a shell's own search.
        if (end > start && ::access(candidate.c_str(), X_OK) == 0) {
            return candidate.string();
        }
        start = end + 1;
    }
    return {};
}

// Runs a program with a fixed argument list (no shell); its exit status.
int Run(const std::vector<std::string>& argv) {
    // The pointers borrow the strings of argv, which outlive the call. The cast is needed because
    // posix_spawn takes char* const[], though it leaves the text alone. The list must hold at
    // least the program, since argv[0] is read unchecked.
    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn, unlike posix_spawnp, does not search PATH, so argv[0] has to be the full path
    // that FindProgram gives. It returns an error number, so anything but 0 means that no child
    // exists to wait for.
    if (posix_spawn(&pid, argv[0].c_str(), nullptr, nullptr, args.data(), environ) != 0) {
        return -1;
    }
    int status = 0;
    // A tool killed by a signal has no exit status and counts as a failure too, so 0 only ever
    // means a normal, successful end.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

// Full paths, as FindProgram returns them; an empty one means the tool was not found.
struct Toolchain {
    std::string windres, ld, cpp;
};

// windres needs a C preprocessor; the host's cpp does.
bool FindToolchain(int bits, Toolchain* t) {
    // Only 64 picks the x86_64 tools; any other value falls to i686.
    const std::string prefix = bits == 64 ? "x86_64-w64-mingw32-" : "i686-w64-mingw32-";
    t->windres = FindProgram(prefix + "windres");
    t->ld = FindProgram(prefix + "ld");
    t->cpp = FindProgram("cpp");
    return !t->windres.empty() && !t->ld.empty() && !t->cpp.empty();
}

// Builds a DLL holding the resources of an .rc text; its native path, or
// empty on failure.
std::string BuildDll(const Toolchain& t, const TempDir& dir, const std::string& stem,
                     const std::string& rc) {
    // The three files share the stem, so two builds in one directory need different stems or the
    // second overwrites the first.
    dir.WriteFile(stem + ".rc", rc);
    const std::string rcPath = (dir.Native() / (stem + ".rc")).string();
    const std::string obj = (dir.Native() / (stem + ".o")).string();
    const std::string dll = (dir.Native() / (stem + ".dll")).string();
    // The output format is named as coff because the next step hands the object to ld. Run takes
    // no shell, so paths with blanks need no quoting.
    if (Run({t.windres, "--preprocessor=" + t.cpp, "-O", "coff", "-i", rcPath, "-o", obj}) != 0) {
        return {};
    }
    // No code and no entry point: a resource-only DLL.
    if (Run({t.ld, "-shared", "-e", "0", "-o", dll, obj}) != 0) {
        return {};
    }
    return dll;
}

// Bytes as a list of 16-bit words for an .rc raw data block (even length).
std::string RcWords(const std::string& bytes) {
    // An .rc word is stored low byte first, so the second byte of each pair is printed first: the
    // bytes "8B" (0x38 0x42) become 0x4238 and are stored as 0x38 0x42 again. The loop takes whole
    // pairs, so the last byte of an odd length would be dropped.
    std::string out;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "0x%02x%02x", static_cast<unsigned char>(bytes[i + 1]),
                      static_cast<unsigned char>(bytes[i]));
        out += (i == 0 ? "" : ", ");
        out += buf;
    }
    return out;
}

using Key = std::tuple<std::string, std::string, WORD, DWORD>; // type, name, language, size

// Resource names are compared without regard to case, so both sides of the comparison are brought
// to upper case. The lambda takes unsigned char because toupper is undefined for negative values.
std::string Upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}

// The "#" keeps a numeric id apart from a name made of digits: id 1 becomes "#1", the name "1"
// stays "1".
Key KeyOf(const OS_PEResource& r) {
    return {r.typeIsId ? "#" + std::to_string(r.typeId) : Upper(r.typeName),
            r.nameIsId ? "#" + std::to_string(r.id) : Upper(r.name), r.language, r.size};
}

// The parameter is the width of the DLL, 32 or 64; it picks the tool prefix and the expected
// Is64Bit.
class PEFileWindres : public ::testing::TestWithParam<int> {};

TEST_P(PEFileWindres, SeesExactlyTheDeclaredResources) {
    Toolchain t;
    if (!FindToolchain(GetParam(), &t)) {
        GTEST_SKIP() << "mingw-w64 windres/ld or cpp not installed";
    }
    // Both PiPLs are declared below with the same type and id and differ only in language. Their
    // contents differ as well, so the bytes read back show which of the two was chosen.
    const std::string piplEn =
        fixture::PiPLBuilder().Kind("8BFM").Name("Witness...").Category("Tests").Build();
    const std::string piplNeutral = fixture::PiPLBuilder().Kind("8BIF").Name("Neutral").Build();
    // The resources before the first LANGUAGE line get windres's default, expected below as
    // 0x0409. A LANGUAGE line holds for what follows it, and its sublanguage sits above bit 10:
    // 0x07, 0x01 gives 0x01 << 10 | 0x07 = 0x0407.
    const std::string rc = "16000 PIPL\nBEGIN\n  " + RcWords(piplEn) +
                           "\nEND\n"
                           "1000 TEXT { 0x0000, \"Microsoft AVI\\0\" }\n"
                           "1000 CLSS { 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, \"Video\\0\" }\n"
                           "1 _8BFM { 0x0000, \"About box\\0\" }\n"
                           "LANGUAGE 0, 0\n"
                           "16000 PIPL\nBEGIN\n  " +
                           RcWords(piplNeutral) +
                           "\nEND\n"
                           "LANGUAGE 0x07, 0x01\n"
                           "MyName MyType { \"abc\" }\n"
                           "LANGUAGE 0x09, 0x01\n"
                           "1 VERSIONINFO\n"
                           "FILEVERSION 4,3,2,1\n"
                           "PRODUCTVERSION 4,3,0,0\n"
                           "BEGIN\n"
                           "  BLOCK \"StringFileInfo\"\n"
                           "  BEGIN\n"
                           "    BLOCK \"041104b0\"\n"
                           "    BEGIN\n"
                           "      VALUE \"FileVersion\", \"4.3 ja\"\n"
                           "    END\n"
                           "    BLOCK \"040904b0\"\n"
                           "    BEGIN\n"
                           "      VALUE \"CompanyName\", \"Vantro\"\n"
                           "      VALUE \"FileVersion\", \"4.3.2.1\"\n"
                           "    END\n"
                           "  END\n"
                           "  BLOCK \"VarFileInfo\"\n"
                           "  BEGIN\n"
                           "    VALUE \"Translation\", 0x409, 1200\n"
                           "  END\n"
                           "END\n";
    TempDir dir;
    const std::string dll = BuildDll(t, dir, "witness", rc);
    ASSERT_FALSE(dll.empty()) << "windres or ld failed";

    auto f = OS_PEFile::Open(OS_FromNativePath(dll.c_str()).c_str());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Is64Bit(), GetParam() == 64);

    std::vector<OS_PEResource> all;
    ASSERT_TRUE(f->EnumResources(all));
    std::set<Key> seen;
    OS_VERSIONINFO vi;
    for (const OS_PEResource& r : all) {
        if (r.typeIsId && r.typeId == OS_RT_VERSION) {
            // Its size is the compiler's business; everything else is checked.
            seen.insert({"#16", "#" + std::to_string(r.id), r.language, 0});
            continue;
        }
        seen.insert(KeyOf(r));
    }
    // The sizes are the data's own bytes. An .rc string gets no terminator unless it is written
    // out: TEXT is one word plus 13 letters and a NUL (2 + 14), CLSS is five words plus "Video"
    // and a NUL (10 + 6), and "abc" stays 3. Comparing whole sets catches an extra resource as
    // well as a missing one.
    const std::set<Key> expected = {
        {"PIPL", "#16000", 0x0409, static_cast<DWORD>(piplEn.size())},
        {"PIPL", "#16000", 0x0000, static_cast<DWORD>(piplNeutral.size())},
        {"TEXT", "#1000", 0x0409, 2 + 14},
        {"CLSS", "#1000", 0x0409, 10 + 6},
        {"_8BFM", "#1", 0x0409, 2 + 10},
        {"MYTYPE", "MYNAME", 0x0407, 3},
        {"#16", "#1", 0x0409, 0},
    };
    EXPECT_EQ(seen, expected);

    // The services over it.
    OS_PEResource r;
    std::string bytes;
    ASSERT_TRUE(f->FirstResourceOfType("PIPL", &r));
    EXPECT_EQ(r.language, 0x0000) << "neutral before U.S. English";
    ASSERT_TRUE(f->ReadResource(r, bytes));
    EXPECT_EQ(bytes, piplNeutral);
    // With the language given, the search must pass over the neutral PiPL that the call above
    // preferred.
    ASSERT_TRUE(f->FindResource("PIPL", WORD(16000), WORD(0x409), &r));
    ASSERT_TRUE(f->ReadResource(r, bytes));
    EXPECT_EQ(bytes, piplEn);
    // The type is asked for in lower case although it was declared as TEXT.
    ASSERT_TRUE(f->LoadResource("text", WORD(1000), bytes));
    // The length is passed because the data begins with NULs, at which a plain C string would end.
    EXPECT_EQ(bytes, std::string("\0\0Microsoft AVI\0", 16));
    ASSERT_TRUE(f->LoadResource("CLSS", WORD(1000), bytes));
    EXPECT_EQ(bytes.substr(10), std::string("Video\0", 6));
    ASSERT_TRUE(f->LoadResource("myType", "myname", bytes));
    EXPECT_EQ(bytes, "abc");

    ASSERT_TRUE(f->GetVersionInfo(&vi));
    EXPECT_TRUE(vi.hasFixed);
    EXPECT_EQ(vi.fixed.dwFileVersionMS, 0x00040003u);
    // Each DWORD packs two parts of FILEVERSION 4,3,2,1, the higher one in the upper word: 4,3
    // gives 0x00040003 and 2,1 gives 0x00020001.
    EXPECT_EQ(vi.fixed.dwFileVersionLS, 0x00020001u);
    EXPECT_EQ(vi.fixed.dwProductVersionMS, 0x00040003u);
    // Code page 1200 is 0x04B0, so the translation 0x409, 1200 names the block 040904b0. That is
    // the second table in the .rc; taking the first would give "4.3 ja".
    EXPECT_EQ(vi.fileVersion, "4.3.2.1") << "the table the translation names";
    EXPECT_EQ(vi.block, "040904b0");
    ASSERT_EQ(vi.translations.size(), 1u);
    // The language is in the low word and the code page in the high one, which makes 0x04B00409.
    EXPECT_EQ(vi.translations[0], 0x0409u | (1200u << 16));
}

// The string table chosen, over the compiler's own version resources.
TEST_P(PEFileWindres, VersionTableChoice) {
    Toolchain t;
    if (!FindToolchain(GetParam(), &t)) {
        GTEST_SKIP() << "mingw-w64 windres/ld or cpp not installed";
    }
    struct Case {
        const char* blocks; // the StringFileInfo blocks
        const char* translation;
        const char* text;
    };
    // In the first case 040904E4 (code page 1252) is expected although the translation names 04B0.
    // In the second there is no such table, and the translation's 0x411 selects the later block
    // over the first. In the third the translation would name 040904E4, which does not exist, and
    // the text must still come from 04090000.
    const std::vector<Case> cases = {
        {"BLOCK \"040904b0\" { VALUE \"FileVersion\", \"b0\" }\n"
         "BLOCK \"040904E4\" { VALUE \"FileVersion\", \"E4\" }\n",
         "0x409, 1200", "E4"},
        {"BLOCK \"040904b0\" { VALUE \"FileVersion\", \"en\" }\n"
         "BLOCK \"041104B0\" { VALUE \"FileVersion\", \"ja\" }\n",
         "0x411, 1200", "ja"},
        {"BLOCK \"04090000\" { VALUE \"FileVersion\", \"1.6b1\" }\n", "0x409, 1252", "1.6b1"},
    };
    TempDir dir;
    int n = 0;
    for (const Case& c : cases) {
        const std::string rc = std::string("1 VERSIONINFO\nFILEVERSION 1,0,0,0\nBEGIN\n"
                                           "BLOCK \"StringFileInfo\"\nBEGIN\n") +
                               c.blocks +
                               "END\nBLOCK \"VarFileInfo\"\nBEGIN\nVALUE \"Translation\", " +
                               c.translation + "\nEND\nEND\n";
        // The counter gives each case its own files: v0, v1, v2.
        const std::string dll = BuildDll(t, dir, "v" + std::to_string(n++), rc);
        ASSERT_FALSE(dll.empty()) << c.text;
        std::string text;
        EXPECT_TRUE(OS_GetFileVersionText(OS_FromNativePath(dll.c_str()).c_str(), text));
        EXPECT_EQ(text, c.text);
    }
}

// Each width looks for its own tools, so one can be skipped while the other runs.
INSTANTIATE_TEST_SUITE_P(Bits, PEFileWindres, ::testing::Values(32, 64));

} // namespace
