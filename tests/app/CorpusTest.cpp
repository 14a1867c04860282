// Real plug-in files built by other people's toolchains (the shared corpus):
// every one is read by Refresh, and what it yields is what the file holds.
#include "app/HostApp.h"
#include "app/PlugInAP.h"
#include "tests/support/host/HostFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace fs = std::filesystem;

namespace {

fs::path CorpusDir() {
    return SourceDir() / ".." / "shared" / "corpus" / "plugins";
}

struct CorpusCase {
    const char* file; // below the corpus folder
    const char* category;
    // PIPL name and catg; the description is made of them.
    const char* name;
    const char* catg;
    const char* version;
    // The category the PIPL kind gives on its own (the file renamed so that
    // its name says nothing).
    const char* kindCategory;
};

const CorpusCase kCases[] = {
    // Stored property lengths that are not multiples of four: the name and
    // the kind are found only when the padding is stepped over.
    {"filter_foundry/FilterFoundry-1.6b1.8bf", "Photoshop Filters", "Filter Foundry...",
     "Telegraphics", "1.6b1", "Photoshop Filters"},
    // Two PIPL #16000: the language-neutral one is the one the platform picks.
    {"filter_foundry/foundry16.8bf", "Photoshop Filters", "FF16Test", "Filter Foundry", "1.6b1",
     "Photoshop Filters"},
    {"filter_foundry/FilterFoundry-1.7.0.24.8bf", "Photoshop Filters", "Filter Foundry...",
     "Telegraphics", "1.7.0.24", "Photoshop Filters"},
    {"filter_foundry/FilterFoundry64-1.7.0.24.8bf", "Photoshop Filters", "Filter Foundry...",
     "Telegraphics", "1.7.0.24", "Photoshop Filters"},
    {"filter_foundry/foundry17_32.8bf", "Photoshop Filters", "Standalone 1.7 Test (32 Bit)",
     "Filter Foundry", "1.7.0.3", "Photoshop Filters"},
    {"filter_foundry/foundry17_64.8bf", "Photoshop Filters", "Untitled 456", "Filter Foundry",
     "1.7.0.5", "Photoshop Filters"},
    {"filter_foundry/foundry17_64_op8.8bf", "Photoshop Filters", "Obfusc V8 Test...",
     "Filter Foundry", "1.7.0.22", "Photoshop Filters"},
    {"filter_foundry/Obfusc 8, ver 1.7.0.24-wip, 32 bit built by 64 bit.8bf", "Photoshop Filters",
     "ver 24 von 64 bit", "Filter Foundry", "1.7.0.23", "Photoshop Filters"},
    {"filter_foundry/Obfusc 8, ver 1.7.0.24-wip, 64 bit built by 32 bit.8bf", "Photoshop Filters",
     "ver 24 von 32 bit", "Filter Foundry", "1.7.0.23", "Photoshop Filters"},
    {"WebPShop/WebPShop-0.2.1-x86.8bi", "Photoshop Format", "WebP", "", "", "Photoshop Format"},
    {"WebPShop/WebPShop-0.3.0-x64.8bi", "Photoshop Format", "WebP", "", "", "Photoshop Format"},
    // Texts of resources are Windows-1252: the byte 0xAE is the sign (R).
    {"IntelTextureWorks/IntelTextureWorks-Win32.8bi", "Photoshop Format",
     "Intel\xC2\xAE Texture Works", "..Intel\xC2\xAE Texture Works", "1.0", "Photoshop Format"},
    {"IntelTextureWorks/IntelTextureWorks-x64.8bi", "Photoshop Format",
     "Intel\xC2\xAE Texture Works", "..Intel\xC2\xAE Texture Works", "1.0", "Photoshop Format"},
    {"GenesisVFX/genesis.8bf", "Photoshop Filters", "GenesisVfX...", "GenesisVfX", "",
     "Photoshop Filters"},
    {"GenesisVFX/genV2PRO.8bf", "Photoshop Filters", "GenesisV2PRO...", "GenesisVFX", "",
     "Photoshop Filters"},
    {"NF-Plugins/NF-AlphaFill.aex", "AfterFX Special Effects", "NF-AlphaFill", "NF-Channel",
     "1.0.0.0", "AfterFX Special Effects"},
    {"NF-Plugins/NF-ColorSwitch.aex", "AfterFX Special Effects", "NF-ColorSwitch", "NF-Cell",
     "1.0.0.0", "AfterFX Special Effects"},
    {"NF-Plugins/Fs Star_Colorful_20260222.aex", "AfterFX Special Effects", "F's Star_Colorful",
     "NF's Plugins-Filter", "", "AfterFX Special Effects"},
};

std::string WinRelative(std::string rel) {
    for (char& c : rel) {
        if (c == '/') {
            c = '\\';
        }
    }
    return rel;
}

void CopyInto(HostFixture& host, const fs::path& from, const std::string& relative) {
    const fs::path to = host.Native("Plug-ins/" + relative);
    fs::create_directories(to.parent_path());
    fs::copy_file(from, to);
    fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write);
}

class Corpus : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::is_directory(CorpusDir())) {
            GTEST_SKIP() << "no plug-in corpus at " << CorpusDir();
        }
    }
};

TEST_F(Corpus, EveryFileIsRead) {
    HostFixture host;
    CHostApp& app = host.MakeHost();
    int files = 0;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(CorpusDir())) {
        if (!e.is_regular_file()) {
            continue;
        }
        const std::string rel = fs::relative(e.path(), CorpusDir()).generic_string();
        SCOPED_TRACE(rel);
        CopyInto(host, e.path(), rel);
        CPlugInAP rec(nullptr, WinRelative(rel).c_str());
        rec.Refresh(app);
        EXPECT_EQ(rec.GetFullPath(), host.PlugInPath(WinRelative(rel)));
        EXPECT_NE(CPlugInAP::GetCategoryCount(rec.m_Category.c_str()), 0);
        files++;
    }
    EXPECT_GT(files, 0);
}

TEST_F(Corpus, WhatTheFilesHold) {
    HostFixture host;
    CHostApp& app = host.MakeHost();
    int n = 0;
    for (const CorpusCase& c : kCases) {
        SCOPED_TRACE(c.file);
        const fs::path source = CorpusDir() / c.file;
        ASSERT_TRUE(fs::is_regular_file(source));
        const std::string rel = WinRelative(c.file);
        CopyInto(host, source, c.file);
        CPlugInAP rec(nullptr, rel.c_str());
        EXPECT_TRUE(rec.Refresh(app));
        EXPECT_EQ(rec.m_Category, c.category);
        EXPECT_EQ(rec.m_PiPLName, c.name);
        EXPECT_EQ(rec.m_PiPLCategory, c.catg);
        const std::string catg = c.catg;
        EXPECT_EQ(rec.GetDescription(),
                  (catg.empty() ? "" : catg + " ") + c.name + " (" + rel + ")");
        EXPECT_EQ(rec.m_Version, c.version);

        // The same file under a name that says nothing: the kind decides.
        const std::string plain = "plain" + std::to_string(n++) + ".prm";
        CopyInto(host, source, plain);
        CPlugInAP byKind(nullptr, plain.c_str());
        EXPECT_TRUE(byKind.Refresh(app));
        EXPECT_EQ(byKind.m_Category, c.kindCategory);
        EXPECT_EQ(byKind.m_PiPLName, c.name);
    }
}

} // namespace
