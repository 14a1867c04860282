// The catalogue of plug-in files read: a start does not read again what an
// earlier one read, saved or not; a changed file is read again; a damaged,
// hostile or half-written catalogue is passed over and written anew.
#include "app/PlugInCatalogue.h"
#include "app/PlugInAP.h"
#include "app/Uninstall.h"
#include "app/VantroDoc.h"
#include "lib/os/Files.h"
#include "lib/os/Sys.h"
#include "tests/support/host/HostFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr unsigned kOpens = 1u << static_cast<int>(OsOp::Open);
constexpr unsigned kStats = 1u << static_cast<int>(OsOp::Stat);
constexpr unsigned kReads = 1u << static_cast<int>(OsOp::Read);

// What a record holds, as one text.
std::string Facts(const CPlugInAP& r) {
    return r.m_Category.str() + "|" + r.GetDescription() + "|" + r.m_Version.str() + "|" +
           r.m_PiPLName.str() + "|" + r.m_PiPLCategory.str() + "|" + std::to_string(r.m_FileTime) +
           "|" + r.GetFullPath();
}

class CatalogueTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.MakeHost("Photoshp.exe", "7.0");
        for (int i = 0; i < 12; ++i) {
            PlugInOptions o;
            o.kind = "8BFM";
            o.name = "Filter " + std::to_string(i);
            o.catg = i % 2 != 0 ? "Blur" : "Sharpen";
            o.version = "1." + std::to_string(i);
            o.text8bfm = i % 3 == 0 ? "About " + std::to_string(i) : "";
            host.AddPlugIn((i % 4 == 0 ? "Sub\\f" : "f") + std::to_string(i) + ".8bf", i % 5 != 0,
                           o);
        }
        PlugInOptions junk;
        junk.raw = true;
        junk.rawBytes = "not a program";
        host.AddPlugIn("junk.8bi", true, junk);
    }

    // A fresh document loaded from the host as it is now: the facts of its
    // records, and how many plug-in files it read.
    std::map<std::string, std::string> Load(long* pRead = nullptr) {
        CVantroDoc doc(&host.Host());
        doc.LoadMaster();
        if (pRead != nullptr) {
            *pRead = static_cast<long>(doc.m_nFilesRead);
        }
        std::map<std::string, std::string> facts;
        for (const auto& entry : doc.m_MasterList) {
            facts[std::string(entry.key.view())] =
                Facts(*static_cast<const CPlugInAP*>(entry.value));
        }
        return facts;
    }

    std::string CataloguePath() { return host.Native(kCatalogueFileName); }
    std::string CatalogueWinPath() { return host.Root() + kCatalogueFileName; }
    std::string ReadCatalogue() {
        std::ifstream in(CataloguePath(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void WriteCatalogue(const std::string& bytes) {
        std::ofstream(CataloguePath(), std::ios::binary | std::ios::trunc) << bytes;
    }

    HostFixture host;
};

} // namespace

TEST_F(CatalogueTest, AStartLeftWithoutSavingIsNotReadAgain) {
    long firstRead = 0;
    const auto first = Load(&firstRead);
    ASSERT_EQ(first.size(), 13u);
    EXPECT_EQ(firstRead, 13);
    ASSERT_TRUE(fs::exists(CataloguePath()));
    ASSERT_FALSE(fs::exists(host.Native(kMasterFileName))); // nothing was saved

    long secondRead = 0;
    OS_FaultResetCount(kOpens);
    EXPECT_EQ(Load(&secondRead), first); // the same records, the junk file's too
    EXPECT_EQ(secondRead, 0);
    EXPECT_EQ(OS_FaultCounted(), 1); // the catalogue alone was opened
    // Nothing new was read: the catalogue is left as it was.
    const auto written = fs::last_write_time(CataloguePath());
    Load();
    EXPECT_EQ(fs::last_write_time(CataloguePath()), written);
}

TEST_F(CatalogueTest, AChangedFileIsReadAgainAndOnlyIt) {
    auto before = Load();
    struct Case {
        const char* what;
        std::function<void()> change;
        const char* relative;
    } cases[] = {
        {"other bytes, other size",
         [&] {
             PlugInOptions o;
             o.kind = "8BFM";
             o.name = "Renamed filter with a longer name";
             host.AddPlugIn("f1.8bf", true, o);
         },
         "f1.8bf"},
        {"same size, other time",
         [&] {
             const fs::path p = host.Native("Plug-ins/f2.8bf");
             fs::last_write_time(p, fs::last_write_time(p) + std::chrono::seconds(7));
         },
         "f2.8bf"},
    };
    for (const Case& c : cases) {
        c.change();
        long read = 0;
        const auto now = Load(&read);
        EXPECT_EQ(read, 1) << c.what;
        for (const auto& [relative, facts] : before) {
            if (relative != c.relative) {
                EXPECT_EQ(now.at(relative), facts) << c.what << " " << relative;
            }
        }
        EXPECT_NE(now.at(c.relative), before.at(c.relative)) << c.what;
        EXPECT_EQ(Load(&read), now) << c.what; // and kept as it is now
        EXPECT_EQ(read, 0) << c.what;
        before = now;
    }
}

TEST_F(CatalogueTest, AFileThatMovedToTheOtherFolderIsReadThere) {
    const auto first = Load();
    fs::create_directories(host.Native("Plug-ins (disabled)"));
    fs::rename(host.Native("Plug-ins/f1.8bf"), host.Native("Plug-ins (disabled)/f1.8bf"));
    const auto now = Load();
    EXPECT_NE(now.at("f1.8bf").find("Plug-ins (disabled)"), std::string::npos) << now.at("f1.8bf");
}

TEST_F(CatalogueTest, ADamagedOrHostileCatalogueIsPassedOverAndWrittenAnew) {
    const auto truth = Load();
    const std::string sound = ReadCatalogue();
    ASSERT_GT(sound.size(), 40u);
    // Rewrites the checksum after a change, so that only the other checks
    // can catch it.
    const auto resealed = [](std::string bytes) {
        const std::uint64_t hash =
            CPlugInCatalogue::Checksum(std::string_view(bytes.data(), bytes.size() - 8));
        for (int i = 0; i < 8; ++i) {
            bytes[bytes.size() - 8 + i] = static_cast<char>((hash >> (8 * i)) & 0xFF);
        }
        return bytes;
    };
    const std::size_t countAt = sound.size() - 12;
    const auto withCount = [&](std::uint32_t n) {
        std::string b = sound;
        std::memcpy(b.data() + countAt, &n, 4);
        return resealed(b);
    };
    // The first entry: its key's length, side byte and path, then facts.
    const std::size_t first = std::strlen("VantroHX catalogue 2\n");
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"cut short", sound.substr(0, sound.size() / 2)},
        {"one byte changed",
         [&] {
             std::string b = sound;
             b[first + 30] ^= 0x40;
             return b;
         }()},
        {"another format", resealed("VantroHX catalogue 9\n" + sound.substr(first))},
        {"a count beyond the bytes", withCount(0xFFFFFFFFu)},
        {"a count short of the entries", withCount(1)},
        {"a side that is no folder",
         [&] {
             std::string b = sound;
             b[first + 4] = 3;
             return resealed(b);
         }()},
        {"a length beyond the file",
         [&] {
             std::string b = sound;
             b[first + 3] = 0x7F;
             return resealed(b);
         }()},
        {"a text that is no UTF-8",
         [&] {
             std::string b = sound;
             b[first + 6] = static_cast<char>(0xFF);
             return resealed(b);
         }()},
        {"a NUL in a text",
         [&] {
             std::string b = sound;
             b[first + 6] = '\0';
             return resealed(b);
         }()},
        {"one entry twice",
         [&] {
             // The whole run of entries twice, with the count doubled.
             const std::string entries = sound.substr(first, countAt - first);
             std::string b = sound.substr(0, first) + entries + entries + sound.substr(countAt);
             std::uint32_t n = 0;
             std::memcpy(&n, b.data() + b.size() - 12, 4);
             n *= 2;
             std::memcpy(b.data() + b.size() - 12, &n, 4);
             return resealed(b);
         }()},
    };
    for (const Case& c : cases) {
        CPlugInCatalogue catalogue;
        EXPECT_FALSE(catalogue.LoadBytes(c.bytes)) << c.what;
        EXPECT_EQ(catalogue.Count(), 0u) << c.what;
        WriteCatalogue(c.bytes);
        long read = 0;
        EXPECT_EQ(Load(&read), truth) << c.what;
        EXPECT_EQ(read, 13) << c.what; // every plug-in read again
        CPlugInCatalogue rewritten;
        EXPECT_TRUE(rewritten.Load(CatalogueWinPath().c_str())) << c.what;
        EXPECT_EQ(rewritten.Count(), 13u) << c.what;
    }
}

TEST_F(CatalogueTest, AnEntryIsTrustedOnlyForTheFileItWasReadFrom) {
    // A well-formed catalogue that says other things of the files than they
    // hold, with sizes and times that are not theirs: nothing of it is taken.
    const auto truth = Load();
    CVantroDoc doc(&host.Host());
    doc.LoadMaster();
    CPlugInCatalogue forged;
    for (const auto& entry : doc.m_MasterList) {
        auto* pRecord = static_cast<CPlugInAP*>(entry.value);
        pRecord->SetDescription("Forged");
        OS_FILE_INFO info;
        info.size = 1;
        info.stamp = 12345;
        forged.Add(entry.key.view(), CPlugInCatalogue::kEnabled, info, *pRecord);
    }
    WriteCatalogue(forged.TakeBytes());
    EXPECT_EQ(Load(), truth);
}

TEST_F(CatalogueTest, WritersAtOnceLeaveOneWholeCatalogue) {
    // Starts on threads at once, each after throwing the catalogue away:
    // each writes one, none cuts another's short.
    Load();
    std::vector<std::thread> starts;
    for (int t = 0; t < 4; ++t) {
        starts.emplace_back([this] {
            for (int i = 0; i < 5; ++i) {
                std::error_code ec;
                fs::remove(CataloguePath(), ec);
                CVantroDoc doc(&host.Host());
                doc.LoadMaster();
            }
            // What a reading thread keeps for itself goes with it, as the
            // program's own reading threads let it go.
            CPlugInAP::TakeCategoryCounts();
            CPlugInAP::ForgetRecentHeads();
        });
    }
    for (std::thread& t : starts) {
        t.join();
    }
    // Whatever was left is whole; no temporary file stays beside it.
    if (fs::exists(CataloguePath())) {
        CPlugInCatalogue catalogue;
        EXPECT_TRUE(catalogue.Load(CatalogueWinPath().c_str()));
    }
    for (const auto& e : fs::directory_iterator(host.Native(""))) {
        EXPECT_EQ(e.path().filename().string().find("vhxtmp"), std::string::npos)
            << e.path().string();
    }
    Load();
    long read = 0;
    Load(&read);
    EXPECT_EQ(read, 0);
}

TEST_F(CatalogueTest, AFirstReadLooksAtEachFileOnceAndReadsItOnce) {
    // Where the walk has found the file, the opening's status query is the
    // only one, and a small plug-in is read whole with one read.
    // 13 files, one of them no program (opened twice: its version is looked
    // for as a 16-bit program's too); the rest is the host's folders, the
    // master file and the catalogue looked for, and the catalogue written.
    for (const unsigned kind : {kStats, kReads}) {
        OS_FaultResetCount(kind);
        std::error_code ec;
        fs::remove(CataloguePath(), ec);
        CVantroDoc doc(&host.Host());
        doc.LoadMaster();
        EXPECT_LE(OS_FaultCounted(), 13 + 1 + 4) << (kind == kStats ? "stats" : "reads");
    }
    OS_FaultResetCount(kStats);
    {
        CVantroDoc doc(&host.Host());
        doc.LoadMaster();
    }
    EXPECT_LE(OS_FaultCounted(), 13 + 4); // one look at each file, to compare
}

TEST_F(CatalogueTest, TheUninstallTakesTheCatalogueAway) {
    for (const bool saved : {false, true}) {
        CVantroDoc doc(&host.Host());
        doc.LoadMaster();
        if (saved) {
            ASSERT_TRUE(doc.SaveMaster());
        }
        ASSERT_TRUE(fs::exists(CataloguePath())) << saved;
        RunUninstall(doc);
        EXPECT_FALSE(fs::exists(CataloguePath())) << saved;
        EXPECT_FALSE(fs::exists(host.Native(kMasterFileName))) << saved;
        std::error_code ec;
        fs::remove(CataloguePath(), ec);
    }
}

TEST(FileLooks, EachFileIsAskedOnceAndGivenInItsPlace) {
    // Enough files for the looks to run on threads: each is asked by one of
    // them, and the caller gets each one's own answer, whatever the order
    // the threads took them in.
    TempDir dir;
    dir.WriteFile("small", "1");
    dir.WriteFile("large", std::string(4096, 'x'));
    const std::string small = dir.Win("small");
    const std::string large = dir.Win("large");
    const std::string gone = dir.Win("gone");
    constexpr std::size_t kCount = 20000;
    std::vector<std::atomic<int>> asked(kCount);
    CFileLooks looks(kCount, [&](std::size_t i, char* path) {
        ++asked[i];
        if (i % 5 == 4) {
            return false; // not to be looked at
        }
        const std::string& p = i % 5 == 3 ? gone : i % 2 != 0 ? large : small;
        std::memcpy(path, p.c_str(), p.size() + 1);
        return true;
    });
    for (std::size_t i = 0; i < kCount; ++i) {
        const OS_FILE_INFO& info = looks.Get(i);
        const long long want = i % 5 >= 3 ? -1 : i % 2 != 0 ? 4096 : 1;
        ASSERT_EQ(want < 0 ? 0ull : 1ull, info.stamp != 0 ? 1ull : 0ull) << i;
        if (want >= 0) {
            ASSERT_EQ(info.size, want) << i;
        }
    }
    for (std::size_t i = 0; i < kCount; ++i) {
        ASSERT_EQ(asked[i].load(), 1) << i;
    }
}
