// Pooled texts: views of a pool that keep it alive, texts of their own, and
// the archive reading texts into one pool.
#include "lib/fw/PooledText.h"
#include "lib/fw/Archive.h"
#include "lib/os/Files.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A pool with a few texts in it, and the caller's reference dropped, so
// that only the texts keep it.
std::vector<CPooledText> TextsOfAPoolNobodyElseHolds(const std::vector<std::string>& texts) {
    CTextPool* pool = CTextPool::Create();
    std::vector<CPooledText> out(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        out[i].AssignPooled(pool, texts[i]);
    }
    pool->Release();
    return out;
}

TEST(PooledText, ReadsLikeAString) {
    const CPooledText empty;
    EXPECT_TRUE(empty.empty());
    EXPECT_STREQ(empty.c_str(), "");
    EXPECT_EQ(empty.size(), 0u);

    CPooledText t("Photoshop Filters");
    EXPECT_EQ(t, "Photoshop Filters");
    EXPECT_EQ(t, std::string("Photoshop Filters"));
    EXPECT_EQ(std::string("Photoshop Filters"), t);
    EXPECT_NE(t, "photoshop filters"); // exact, with case
    EXPECT_EQ(t.size(), 17u);
    EXPECT_EQ(t.c_str()[17], '\0');
    EXPECT_EQ(std::string("[") + t + "]", "[Photoshop Filters]");
    EXPECT_EQ(t + std::string(" x"), "Photoshop Filters x");
    EXPECT_LT(CPooledText("a"), CPooledText("b"));
    std::ostringstream os;
    os << t;
    EXPECT_EQ(os.str(), "Photoshop Filters");

    t += " (x.8bf)";
    EXPECT_EQ(t, "Photoshop Filters (x.8bf)");
    t = static_cast<const char*>(nullptr);
    EXPECT_TRUE(t.empty());
}

TEST(PooledText, AssigningFromItselfKeepsTheText) {
    CPooledText t("Vendor\\Pack\\Clouds.8bf");
    t = t.view().substr(7); // a view of its own bytes
    EXPECT_EQ(t, "Pack\\Clouds.8bf");
    const CPooledText& same = t;
    t = same;
    EXPECT_EQ(t, "Pack\\Clouds.8bf");
    t += t.view();
    EXPECT_EQ(t, "Pack\\Clouds.8bfPack\\Clouds.8bf");
}

TEST(PooledText, ViewsKeepTheirPoolAliveHoweverTheyAreCopiedOrMoved) {
    std::vector<CPooledText> texts = TextsOfAPoolNobodyElseHolds({"one", "two", "three"});
    ASSERT_TRUE(texts[0].IsPooled());

    CPooledText copy = texts[1];             // shares the pool
    CPooledText moved = std::move(texts[2]); // takes the reference
    CPooledText assigned;
    assigned = texts[0];
    texts.clear(); // the original texts are gone
    EXPECT_EQ(copy, "two");
    EXPECT_EQ(moved, "three");
    EXPECT_EQ(assigned, "one");
    EXPECT_TRUE(copy.IsPooled());

    // Assigning a new value gives the text bytes of its own.
    assigned = std::string("own");
    EXPECT_FALSE(assigned.IsPooled());
    EXPECT_EQ(assigned, "own");
    copy.clear();
    EXPECT_EQ(moved, "three"); // the last view still reads its pool
}

// A block one pool gave back serves the next pool: its texts must find and
// keep alive the new pool, not the freed one.
TEST(PooledText, ABlockGivenBackServesTheNextPoolAsItsOwn) {
    CTextPool* first = CTextPool::Create();
    CPooledText old;
    old.AssignPooled(first, "first pool's text");
    old.clear();
    first->Release(); // its block is kept for the next pool

    CTextPool* second = CTextPool::Create();
    CPooledText text;
    text.AssignPooled(second, "second pool's text");
    ASSERT_TRUE(text.IsPooled());
    EXPECT_EQ(second->GetRefCount(), 2u);
    second->Release(); // the text's reference keeps the pool
    CPooledText copy = text;
    text.clear();
    EXPECT_EQ(copy, "second pool's text");
}

TEST(PooledText, TextsMadeInAScopeShareOnePoolThatOutlivesTheScope) {
    std::vector<CPooledText> kept;
    CPooledText before("made before");
    {
        const CPooledTextScope scope;
        CPooledText a("first");
        CPooledText b;
        b = std::string("second");
        b = b.view().substr(1); // from its own bytes
        kept.push_back(a);
        kept.push_back(b);
        kept.push_back(CPooledText(before)); // a copy shares the heap text
        {
            const CPooledTextScope inner;
            kept.push_back(CPooledText("inner"));
        }
        kept.push_back(CPooledText("outer again"));
        CPooledText empty("");
        EXPECT_FALSE(empty.IsPooled());
    }
    EXPECT_FALSE(before.IsPooled());
    const std::vector<std::string> want = {"first", "econd", "made before", "inner", "outer again"};
    ASSERT_EQ(kept.size(), want.size());
    EXPECT_TRUE(kept[2].SharesBytesWith(before));
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(kept[i].IsPooled(), i != 2) << i;
        EXPECT_EQ(kept[i], want[i]);
        EXPECT_EQ(kept[i].c_str()[kept[i].size()], '\0');
    }
    // After the scope texts take heap blocks of their own again.
    const CPooledText after("after");
    EXPECT_FALSE(after.IsPooled());
}

TEST(PooledText, PoolServesShortTextsFromSharedBlocksAndLongOnesOnTheirOwn) {
    CTextPool* pool = CTextPool::Create();
    const std::string shortText(40, 's');
    const std::string longText(200000, 'L'); // longer than a block
    std::vector<const char*> shorts;
    for (int i = 0; i < 2000; ++i) {
        shorts.push_back(pool->Add(shortText.data(), shortText.size()));
    }
    const std::size_t before = pool->GetReservedBytes();
    const char* pLong = pool->Add(longText.data(), longText.size());
    // A short text after the long one still fits the block the short ones use.
    const char* pAfter = pool->Add("x", 1);
    // The long text's block holds its length, bytes and NUL, and a header.
    EXPECT_GE(pool->GetReservedBytes(), before + 4 + longText.size() + 1);
    EXPECT_LE(pool->GetReservedBytes(), before + longText.size() + 64);
    EXPECT_EQ(std::string(pLong), longText);
    EXPECT_STREQ(pAfter, "x");
    for (const char* p : shorts) {
        ASSERT_EQ(std::string(p), shortText);
    }
    // 2,000 texts of 40 bytes (48 with length and NUL) take two 64 KiB
    // blocks, no more.
    EXPECT_LE(before, 2u * 64 * 1024);
    pool->Release();
}

TEST(PooledText, ArchiveReadsTextsIntoOnePoolUpToTheirFirstNul) {
    struct Case {
        std::string stored;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"Plug-ins\\Clouds.8bf", "Plug-ins\\Clouds.8bf"},         {"", ""},
        {std::string("Clouds.8bf\0Other.8bf", 20), "Clouds.8bf"}, {std::string("\0Hidden", 7), ""},
        {std::string(300, 'p'), std::string(300, 'p')}, // the longer length prefix
    };
    CArchive out(CArchive::store);
    for (const Case& c : cases) {
        out << c.stored;
    }
    std::vector<CPooledText> texts(cases.size());
    {
        CArchive in(CArchive::load, out.TakeData());
        for (CPooledText& t : texts) {
            in >> t;
        }
    } // the archive is gone; its pool lives on in the texts
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(texts[i], cases[i].expected) << "case " << i;
        EXPECT_EQ(texts[i].IsPooled(), !cases[i].expected.empty()) << "case " << i;
    }
}

TEST(PooledText, ArchiveReadsARunOfTextsAsItReadsThemOneByOne) {
    // A record's texts are read in runs; whatever the run holds, each text
    // must come out as a single read gives it, and the reading must stop at
    // the same place.
    const std::string nul("a\0b", 3);
    const std::vector<std::vector<std::string>> runs = {
        {"Photoshop Filters", "Z:\\Host\\Plug-ins\\x.8bf", "x.8bf", "Clouds (x.8bf)", "1.0"},
        {"", "full", "", "", ""},                   // empty texts: zero length bytes
        {"one", nul, "three"},                      // a NUL inside a text
        {std::string(254, 'm'), "after"},           // the longest short form
        {"before", std::string(255, 'L'), "after"}, // the longer form inside a run
        {"single"},
    };
    for (std::size_t r = 0; r < runs.size(); ++r) {
        CArchive out(CArchive::store);
        for (const std::string& text : runs[r]) {
            out << text;
        }
        out << static_cast<DWORD>(0xDEADBEEF); // what follows the run
        const std::string bytes = out.TakeData();

        CArchive one(CArchive::load, bytes);
        std::vector<CPooledText> expected(runs[r].size());
        for (CPooledText& t : expected) {
            one.ReadText(t);
        }
        CArchive run(CArchive::load, bytes);
        std::vector<CPooledText> got(runs[r].size());
        std::vector<CPooledText*> targets;
        for (CPooledText& t : got) {
            targets.push_back(&t);
        }
        run.ReadTexts(targets.data(), targets.size());
        EXPECT_EQ(got, expected) << "run " << r;
        EXPECT_EQ(run.GetPosition(), one.GetPosition()) << "run " << r;
        DWORD tail = 0;
        run >> tail;
        EXPECT_EQ(tail, 0xDEADBEEFu) << "run " << r;
    }
}

TEST(PooledText, ArchiveRunThatPassesTheEndReadsWhatIsThereThenFails) {
    CArchive out(CArchive::store);
    out << std::string("first") << std::string("second");
    std::string bytes = out.TakeData();
    bytes.resize(bytes.size() - 2); // the second text is cut
    CArchive in(CArchive::load, bytes);
    CPooledText a, b;
    CPooledText* targets[] = {&a, &b};
    EXPECT_THROW(in.ReadTexts(targets, 2), CArchiveException);
    EXPECT_EQ(a, "first");
    EXPECT_TRUE(b.empty());
}

TEST(PooledText, ArchiveReadsTheWideFormIntoThePoolAsUtf8) {
    // FF FE FF 03 'a' 0 'b' 0 'c' 0: the wide form of "abc".
    const std::string bytes("\xFF\xFE\xFF\x03"
                            "a\0b\0c\0",
                            10);
    CArchive in(CArchive::load, bytes);
    CPooledText t;
    in >> t;
    EXPECT_EQ(t, "abc");
}

TEST(PooledText, ArchiveRefusesATextThatRunsPastTheEnd) {
    CArchive in(CArchive::load, std::string("\x05"
                                            "abc",
                                            4));
    CPooledText t("kept");
    EXPECT_THROW(in >> t, CArchiveException);
    EXPECT_EQ(t, "kept");
}

} // namespace

TEST(PooledText, IsOneWordAndCopiesShareTheBytes) {
    EXPECT_EQ(sizeof(CPooledText), sizeof(void*));

    // A heap text: a copy shares it, and outlives the original.
    auto original = std::make_unique<CPooledText>(std::string(100, 'h'));
    const CPooledText copy = *original;
    EXPECT_TRUE(copy.SharesBytesWith(*original));
    original.reset();
    EXPECT_EQ(copy, std::string(100, 'h'));

    // A table's text is viewed where it is, by copies too.
    static constexpr CStaticText kName("Photoshop Filters");
    const CPooledText table(kName);
    CPooledText again;
    again = table;
    EXPECT_TRUE(table.IsStatic());
    EXPECT_EQ(table.c_str(), kName.c_str());
    EXPECT_EQ(again.c_str(), kName.c_str());
    EXPECT_EQ(again, "Photoshop Filters");
    EXPECT_EQ(again.size(), 17u);

    // A heap text made inside a scope stays on the heap when asked to.
    CPooledText own;
    {
        const CPooledTextScope scope;
        own.AssignOwn("kept");
    }
    EXPECT_FALSE(own.IsPooled());
    EXPECT_FALSE(own.IsStatic());
    EXPECT_EQ(own, "kept");
}

TEST(PooledText, ALongTextOfAPoolFindsItsPoolFromItsOwnBlock) {
    // Texts longer than a quarter of a block sit in blocks of their own;
    // each must still find (and keep) its pool.
    const std::vector<std::string> texts = {std::string(70000, 'a'), "short",
                                            std::string(200000, 'b'), std::string(17000, 'c')};
    std::vector<CPooledText> pooled = TextsOfAPoolNobodyElseHolds(texts);
    std::vector<CPooledText> copies(pooled.begin(), pooled.end());
    pooled.clear();
    ASSERT_EQ(copies.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_TRUE(copies[i].IsPooled()) << i;
        EXPECT_EQ(copies[i], texts[i]) << i;
        EXPECT_EQ(copies[i].c_str()[texts[i].size()], '\0') << i;
    }
}

namespace {

// The texts of a stored stream, read one by one as ReadText reads them.
std::vector<std::string> ReadAll(CArchive& in, std::size_t count) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < count; ++i) {
        CPooledText t;
        in.ReadText(t);
        out.push_back(t.str());
    }
    return out;
}

} // namespace

TEST(PooledText, AFileIsReadInPiecesAsTheSameBytesInMemoryAre) {
    // Texts of every form, some across the buffer's edges, one longer than
    // the buffer; the file archive must read what the memory archive reads.
    std::vector<std::string> texts;
    for (int i = 0; texts.size() < 6000; ++i) {
        texts.push_back(
            std::string(static_cast<std::size_t>(i % 300), static_cast<char>('a' + i % 26)));
        if (i % 97 == 0) {
            texts.push_back("caf\xC3\xA9 \xE2\x82\xAC"); // Windows-1252 on disk
            texts.push_back("\xE4\xB8\xAD\xE6\x96\x87"); // the wide form
        }
    }
    texts.push_back(std::string(CArchive::kFileBufferSize + 1000, 'L'));
    texts.push_back("after the long one");
    CArchive out(CArchive::store);
    for (const std::string& t : texts) {
        out << t;
    }
    out << static_cast<DWORD>(0xC0FFEE);
    const std::string bytes = out.TakeData();
    ASSERT_GT(bytes.size(), 3 * CArchive::kFileBufferSize);

    TempDir dir;
    dir.WriteFile("stream.bin", bytes);
    const std::string path = (dir.Native() / "stream.bin").string();
    for (const bool bCut : {false, true}) {
        SCOPED_TRACE(bCut);
        const std::size_t size = bCut ? bytes.size() - 3 : bytes.size();
        if (bCut) {
            std::filesystem::resize_file(path, size);
        }
        const OS_HFILE h = OS_Open(path.c_str(), OS_OPEN_READ);
        ASSERT_NE(h, OS_HFILE_ERROR);
        {
            // The size announced is the whole stream's: the file that ends
            // early is a damaged one.
            CArchive file(CArchive::load, h, bytes.size());
            ASSERT_TRUE(file.ReadFirstPiece());
            CArchive memory(CArchive::load, bytes.data(), size);
            EXPECT_EQ(ReadAll(file, texts.size()), ReadAll(memory, texts.size()));
            EXPECT_EQ(file.GetPosition(), memory.GetPosition());
            DWORD tail = 0;
            if (bCut) {
                EXPECT_THROW(file >> tail, CArchiveException);
                EXPECT_EQ(file.GetReadError(), 0);
            } else {
                file >> tail;
                EXPECT_EQ(tail, 0xC0FFEEu);
                EXPECT_EQ(file.BytesLeft(), 0u);
            }
        }
        OS_Close(h);
    }
}

TEST(PooledText, ArchiveSharesRepeatedTextsWhereAskedTo) {
    CArchive out(CArchive::store);
    out << "1.0"
        << "2.0"
        << "1.0"
        << "key.8bf"
        << "other.8bf" << std::string("1.0\0x", 5);
    CArchive in(CArchive::load, out.TakeData());
    CPooledText a, b, c, like, notLike, cut;
    in.ReadSharedText(a);
    in.ReadSharedText(b);
    in.ReadSharedText(c);
    EXPECT_TRUE(a.SharesBytesWith(c));
    EXPECT_FALSE(a.SharesBytesWith(b));
    const CPooledText key("key.8bf");
    in.ReadTextLike(like, key);
    in.ReadTextLike(notLike, key);
    EXPECT_TRUE(like.SharesBytesWith(key));
    EXPECT_EQ(notLike, "other.8bf");
    in.ReadSharedText(cut); // up to its NUL, as every record text
    EXPECT_EQ(cut, "1.0");
    EXPECT_TRUE(cut.SharesBytesWith(a));
}
