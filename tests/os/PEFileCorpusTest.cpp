// The reader over real plug-in files built by other people's toolchains
// (shared/corpus/plugins beside the source tree; skipped when absent). The
// expected values are those of the corpus's own description.
#include "lib/os/PEFile.h"
#include "lib/os/Paths.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// Joins the path from SourceDir() with its ".." left in place; Win() resolves that textually
// before the reader sees it. Nothing here looks at the disk, so each test asks fs::exists() itself
// and skips when the answer is no.
fs::path CorpusDir() {
    return SourceDir() / ".." / "shared" / "corpus" / "plugins";
}

// Turns a native path into the form the OS_ functions take. lexically_normal() works on the text
// alone: "src/../shared/corpus" becomes "shared/corpus" without a look at the disk.
std::string Win(const fs::path& p) {
    return OS_FromNativePath(p.lexically_normal().string().c_str());
}

// One row of expectations for a corpus file. A nullptr switches a check off or turns it round, as
// noted at the fields, so a new row must use nullptr and not "" where a text is unknown.
struct Expected {
    const char* file;
    // Written in reading order, such as "8BFM"; the test reverses it before the comparison,
    // because the file stores it as "MFB8".
    const char* kind; // PIPL 'kind'
    const char* name; // PIPL 'name' (nullptr: not checked)
    const char* catg; // PIPL 'catg' (nullptr: not checked)
    // foundry16.8bf holds its PIPL in more than one language; 0x000 in its row says that the
    // neutral one must win over U.S. English.
    WORD language;    // of the PIPL chosen
    bool is64;
    const char* version; // "FileVersion" (nullptr: none; ending in '*': a prefix)
    // Name of the string table the text came from, compared with its letter case: "040904B0" and
    // "040904b0" are different answers. Not looked at when version is nullptr.
    const char* block;
};

// Each row becomes a test of its own. Names are the raw 8-bit bytes of the PIPL, not UTF-8: "\xAE"
// stands for one byte and counts as one in the Pascal length.
const Expected kFiles[] = {
    {"filter_foundry/FilterFoundry-1.6b1.8bf", "8BFM", "Filter Foundry...", "Telegraphics", 0x409,
     false, "1.6b1", "04090000"},
    {"filter_foundry/foundry16.8bf", "8BFM", "FF16Test", "Filter Foundry", 0x000, false, "1.6b1",
     "04090000"},
    {"filter_foundry/FilterFoundry-1.7.0.24.8bf", "8BFM", "Filter Foundry...", "Telegraphics",
     0x000, false, "1.7.0.24", "040904B0"},
    {"filter_foundry/FilterFoundry64-1.7.0.24.8bf", "8BFM", "Filter Foundry...", "Telegraphics",
     0x000, true, "1.7.0.24", "040904B0"},
    {"filter_foundry/foundry17_32.8bf", "8BFM", nullptr, "Filter Foundry", 0x000, false, "1.7.0.*",
     "040904B0"},
    {"filter_foundry/foundry17_64.8bf", "8BFM", nullptr, "Filter Foundry", 0x000, true, "1.7.0.*",
     "040904B0"},
    {"filter_foundry/foundry17_64_op8.8bf", "8BFM", nullptr, "Filter Foundry", 0x000, true,
     "1.7.0.*", "040904B0"},
    {"filter_foundry/Obfusc 8, ver 1.7.0.24-wip, 32 bit built by 64 bit.8bf", "8BFM", nullptr,
     "Filter Foundry", 0x000, false, "1.7.0.*", "040904B0"},
    {"filter_foundry/Obfusc 8, ver 1.7.0.24-wip, 64 bit built by 32 bit.8bf", "8BFM", nullptr,
     "Filter Foundry", 0x000, true, "1.7.0.*", "040904B0"},
    {"WebPShop/WebPShop-0.2.1-x86.8bi", "8BIF", "WebP", nullptr, 0x409, false, nullptr, ""},
    {"WebPShop/WebPShop-0.3.0-x64.8bi", "8BIF", "WebP", nullptr, 0x409, true, nullptr, ""},
    {"IntelTextureWorks/IntelTextureWorks-Win32.8bi", "8BIF", "Intel\xAE Texture Works", nullptr,
     0x409, false, "1.0", "040904b0"},
    {"IntelTextureWorks/IntelTextureWorks-x64.8bi", "8BIF", "Intel\xAE Texture Works", nullptr,
     0x409, true, "1.0", "040904b0"},
    {"GenesisVFX/genesis.8bf", "8BFM", "GenesisVfX...", "GenesisVfX", 0x809, false, nullptr, ""},
    {"GenesisVFX/genV2PRO.8bf", "8BFM", "GenesisV2PRO...", "GenesisVFX", 0x409, false, nullptr, ""},
    {"NF-Plugins/NF-AlphaFill.aex", "eFKT", "NF-AlphaFill", "NF-Channel", 0x411, true, "1.0.0.0",
     "041104b0"},
    {"NF-Plugins/NF-ColorSwitch.aex", "eFKT", "NF-ColorSwitch", "NF-Cell", 0x411, true, "1.0.0.0",
     "041104b0"},
    {"NF-Plugins/Fs Star_Colorful_20260222.aex", "eFKT", "F's Star_Colorful", "NF's Plugins-Filter",
     0x411, true, nullptr, ""},
};

// The property of a key as stored: "MIB8" + reversed key + id + length.
bool HasProperty(const std::string& pipl, const std::string& key, const std::string& data) {
    // The key is stored backwards, so "kind" is searched for as the eight bytes "MIB8dnik".
    const std::string head = std::string("MIB8") + std::string(key.rbegin(), key.rend());
    // A hit with other data does not end the search, since the same key may occur again; moving on
    // by one byte also covers a chance match inside some other data.
    for (std::size_t at = pipl.find(head); at != std::string::npos; at = pipl.find(head, at + 1)) {
        // The data starts 16 bytes after the hit: 8 for the head, 4 for the id, 4 for the length.
        // The stored length is not compared, so padded and unpadded lengths pass alike.
        if (pipl.compare(at + 16, data.size(), data) == 0) {
            return true;
        }
    }
    // Reached when the key is absent as well as when no occurrence has the wanted data.
    return false;
}

// Builds a length byte followed by the text, without terminator or padding: "WebP" gives 04 57 65
// 62 50. The leading count keeps a longer stored name with the same beginning from matching. The
// text must not exceed 255 bytes, the most one length byte can hold.
std::string Pascal(const char* text) {
    const std::string t = text;
    return std::string(1, static_cast<char>(t.size())) + t;
}

// Holds no state; it exists to give the parameter type to TEST_P.
class PEFileCorpus : public ::testing::TestWithParam<Expected> {};

// Checks one row in two passes: first the container and its resources through OS_PEFile, then the
// version through the path-based functions, which take the file name and not the open object.
TEST_P(PEFileCorpus, FirstPiPLAndVersion) {
    const Expected& e = GetParam();
    const fs::path path = CorpusDir() / e.file;
    // The directory is tested before the file: a missing corpus skips, but a corpus that lacks a
    // listed file fails below.
    if (!fs::exists(CorpusDir())) {
        GTEST_SKIP() << "no plug-in corpus at " << CorpusDir();
    }
    ASSERT_TRUE(fs::exists(path)) << path;
    const std::string win = Win(path);

    auto f = OS_PEFile::Open(win.c_str());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Is64Bit(), e.is64);
    std::vector<OS_PEResource> all;
    // A complete walk answers true; the self-referring directory in the damage tests shows the
    // false answer.
    EXPECT_TRUE(f->EnumResources(all));
    std::string bytes;
    // Reads all resources, not just the PIPL, so an entry with a bad offset or size shows up
    // whatever its type.
    for (const OS_PEResource& r : all) {
        EXPECT_TRUE(f->ReadResource(r, bytes));
        EXPECT_EQ(bytes.size(), r.size);
    }

    OS_PEResource pipl;
    ASSERT_TRUE(f->FirstResourceOfType("PIPL", &pipl));
    EXPECT_TRUE(pipl.nameIsId);
    EXPECT_EQ(pipl.id, 16000);
    EXPECT_EQ(pipl.language, e.language);
    ASSERT_TRUE(f->ReadResource(pipl, bytes));
    // Ten bytes are the PiPL header: a WORD signature, then a four-byte version and a four-byte
    // count.
    ASSERT_GE(bytes.size(), 10u);
    // The explicit length 2 is needed because the literal holds a zero byte; without it the string
    // would end after the first byte.
    EXPECT_EQ(bytes.substr(0, 2), std::string("\x01\x00", 2));
    const std::string kind = e.kind;
    EXPECT_TRUE(HasProperty(bytes, "kind", std::string(kind.rbegin(), kind.rend()))) << e.kind;
    if (e.name != nullptr) {
        EXPECT_TRUE(HasProperty(bytes, "name", Pascal(e.name))) << e.name;
    }
    if (e.catg != nullptr) {
        EXPECT_TRUE(HasProperty(bytes, "catg", Pascal(e.catg))) << e.catg;
    }

    OS_VERSIONINFO vi;
    const bool hasVersion = OS_GetVersionInfo(win.c_str(), &vi) != FALSE;
    // hasVersion is not asserted here: such a file may have a version resource without the text,
    // or none at all, and both satisfy the row.
    if (e.version == nullptr) {
        EXPECT_FALSE(vi.hasFileVersion);
        return;
    }
    ASSERT_TRUE(hasVersion);
    std::string want = e.version;
    // A trailing '*' asks for a prefix: "1.7.0.*" becomes "1.7.0." and the first six characters
    // must agree. The empty() test comes first because back() on an empty string is undefined.
    if (!want.empty() && want.back() == '*') {
        want.pop_back();
        EXPECT_EQ(vi.fileVersion.substr(0, want.size()), want);
    } else {
        EXPECT_EQ(vi.fileVersion, want);
    }
    EXPECT_EQ(vi.block, e.block);
    std::string text;
    // The text-only function must agree with the full parse above.
    EXPECT_TRUE(OS_GetFileVersionText(win.c_str(), text));
    EXPECT_EQ(text, vi.fileVersion);
}

// Tests are numbered by their position in the table, so inserting a row in the middle shifts the
// numbers of those after it.
INSTANTIATE_TEST_SUITE_P(Files, PEFileCorpus, ::testing::ValuesIn(kFiles));

TEST(PEFileCorpusMore, IntelFixedVersionAndSecondLanguage) {
    const fs::path dir = CorpusDir();
    if (!fs::exists(dir)) {
        GTEST_SKIP() << "no plug-in corpus at " << dir;
    }
    OS_FIXEDFILEINFO ffi;
    ASSERT_TRUE(OS_GetFixedFileInfo(
        Win(dir / "IntelTextureWorks/IntelTextureWorks-x64.8bi").c_str(), &ffi));
    // The high word is the major number, so 0x000F0000 means 15.0, although the text of the same
    // file is "1.0" in the table above. The fixed numbers must come from the binary block and not
    // from the text.
    EXPECT_EQ(ffi.dwFileVersionMS, 0x000F0000u);
    EXPECT_EQ(ffi.dwFileVersionLS, 0u);

    // foundry16.8bf: the U.S. English PIPL #16000 is there too.
    auto f = OS_PEFile::Open(Win(dir / "filter_foundry/foundry16.8bf").c_str());
    ASSERT_NE(f, nullptr);
    OS_PEResource r;
    // Naming the language bypasses the preference for neutral: the table above expects "FF16Test"
    // from this same file, and this call must give the other PIPL.
    ASSERT_TRUE(f->FindResource("PIPL", WORD(16000), WORD(0x409), &r));
    std::string bytes;
    ASSERT_TRUE(f->ReadResource(r, bytes));
    EXPECT_TRUE(HasProperty(bytes, "name", Pascal("Filter Foundry...")));
    EXPECT_TRUE(HasProperty(bytes, "catg", Pascal("Telegraphics")));
}

// Every file of the corpus, whatever it is, reads whole, and its prefixes
// (cut at many lengths, through the resource section too) read without a
// crash.
TEST(PEFileCorpusMore, EveryFileAndPrefixes) {
    const fs::path dir = CorpusDir();
    if (!fs::exists(dir)) {
        GTEST_SKIP() << "no plug-in corpus at " << dir;
    }
    // Counted so that an empty corpus directory fails at the end instead of passing with nothing
    // read.
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        ++files;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string whole((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        // All files under the corpus must open as containers, so a stray text file put there would
        // stop this test.
        ASSERT_NE(OS_PEFile::FromBuffer(whole.data(), whole.size()), nullptr) << entry.path();
        // Takes about 97 cuts whatever the size: 97000 bytes give a step of 1001 and cuts from 0
        // to 96096. The added 1 keeps the step above zero for files shorter than 97 bytes, where
        // the loop would otherwise never end.
        for (std::size_t cut = 0; cut < whole.size(); cut += 1 + whole.size() / 97) {
            // A separate copy that ends at the cut, so that a read past it leaves the allocation
            // and does not land in the rest of the file.
            std::vector<char> prefix(whole.begin(), whole.begin() + static_cast<long>(cut));
            if (auto f = OS_PEFile::FromBuffer(prefix.data(), prefix.size())) {
                std::vector<OS_PEResource> all;
                f->EnumResources(all);
                std::string bytes;
                for (const OS_PEResource& r : all) {
                    f->ReadResource(r, bytes);
                }
            }
            // Outside the if, because the version reader has its own way in and must also cope
            // with prefixes that do not open as a container.
            OS_VERSIONINFO vi;
            OS_GetVersionInfoFromBuffer(prefix.data(), prefix.size(), &vi);
        }
    }
    EXPECT_GT(files, 0);
}

} // namespace
