// The PE resource and version reader over files written by the fixture
// builder: 32 and 64 bits, named and numbered entries, first-of-type order,
// language choice, the version string table chosen, NE files.
#include "lib/os/PEFile.h"
#include "tests/support/TempDir.h"
#include "tools/fixture/PEBuilder.h"

#include <gtest/gtest.h>

#include <cstdio>

using fixture::PEBuilder;

namespace {

// Four lower-case hex digits with leading zeros: 0x409 gives "0409". The mask bounds the output to
// four digits, which fit the buffer with their terminator.
std::string Hex4(unsigned v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04x", v & 0xFFFF);
    return buf;
}

// Puts both kinds of name into one string for comparison: the number 16000 gives "#16000", a named
// entry its own text.
std::string NameOf(const OS_PEResource& r) {
    return r.nameIsId ? "#" + std::to_string(r.id) : r.name;
}

// The parameter is the word size handed to PEBuilder, 32 or 64.
class PEFileBits : public ::testing::TestWithParam<int> {};

// Asks a reader on a file and a reader on a buffer the same questions, so that the two sources
// cannot drift apart.
TEST_P(PEFileBits, FindsResourcesByNumberAndNameInFileAndBuffer) {
    const int bits = GetParam();
    const std::string pipl = fixture::PiPLBuilder().Kind("8BFM").Name("Lens Flare...").Build();
    PEBuilder b(bits);
    b.Add("PIPL", 16000, pipl)
        .Add("TEXT", 1000, fixture::TextResource("Microsoft AVI"))
        .Add("_8BFM", "MyFilter", fixture::TextResource("About"))
        .Add(fixture::kRT_RCDATA, 7, "seven")
        .Version(fixture::VersionFromText("2.5.1"));
    const std::string bytes = b.Build();

    // Declared before the readers and therefore destroyed after them: the file is released before
    // its directory goes.
    TempDir dir;
    dir.WriteFile("a.8bf", bytes);
    auto fromFile = OS_PEFile::Open(dir.Win("a.8bf").c_str());
    auto fromBuffer = OS_PEFile::FromBuffer(bytes.data(), bytes.size());
    // Raw pointers are enough, as the owners live to the end of the test. Either may be null,
    // hence the check at the head of the loop.
    for (OS_PEFile* f : {fromFile.get(), fromBuffer.get()}) {
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->Is64Bit(), bits == 64);
        std::string data;
        EXPECT_TRUE(f->LoadResource("PIPL", WORD(16000), data));
        EXPECT_EQ(data, pipl);
        // Type and name may both be given as text: letter case is ignored, and "#16000" means the
        // number 16000 and not a name that begins with '#'.
        EXPECT_TRUE(f->LoadResource("pipl", "#16000", data)) << "names fold case, #N is a number";
        EXPECT_EQ(data, pipl);
        EXPECT_TRUE(f->LoadResource("TEXT", WORD(1000), data));
        EXPECT_EQ(data, fixture::TextResource("Microsoft AVI"));
        EXPECT_TRUE(f->LoadResource("_8bfm", "MYFILTER", data));
        EXPECT_EQ(data, fixture::TextResource("About"));
        EXPECT_TRUE(f->LoadResource(OS_RT_RCDATA, WORD(7), data));
        EXPECT_EQ(data, "seven");
        // "#10" is the number of the RCDATA type, so this must reach the same entry as the call
        // above it.
        EXPECT_TRUE(f->LoadResource("#10", "#7", data));
        EXPECT_FALSE(f->LoadResource("PIPL", WORD(16001), data));
        // The string still held "seven" from the last hit; a miss has to clear it.
        EXPECT_TRUE(data.empty());
        EXPECT_FALSE(f->LoadResource("PIPLX", WORD(16000), data));
        EXPECT_FALSE(f->LoadResource("CLSS", WORD(1000), data));
        EXPECT_FALSE(f->LoadResource("TEXT", "#1000x", data)) << "not a number, and no such name";

        OS_PEResource first;
        ASSERT_TRUE(f->FirstResourceOfType("PIPL", &first));
        EXPECT_TRUE(first.nameIsId);
        EXPECT_EQ(first.id, 16000);
        // The size is that of the data itself, without the builder's alignment.
        EXPECT_EQ(first.size, pipl.size());
        // The language Add() uses when none is given.
        EXPECT_EQ(first.language, 0x409);

        OS_VERSIONINFO vi;
        ASSERT_TRUE(f->GetVersionInfo(&vi));
        EXPECT_EQ(vi.fileVersion, "2.5.1");
        EXPECT_EQ(vi.fixed.dwFileVersionMS, 0x00020005u);
        EXPECT_EQ(vi.fixed.dwFileVersionLS, 0x00010000u);

        std::vector<OS_PEResource> all;
        EXPECT_TRUE(f->EnumResources(all));
        // Four Add() calls and the version resource.
        EXPECT_EQ(all.size(), 5u);
    }

    std::string text;
    EXPECT_TRUE(OS_GetFileVersionText(dir.Win("a.8bf").c_str(), text));
    EXPECT_EQ(text, "2.5.1");
    OS_FIXEDFILEINFO ffi;
    EXPECT_TRUE(OS_GetFixedFileInfo(dir.Win("a.8bf").c_str(), &ffi));
    EXPECT_EQ(ffi.dwSignature, OS_VS_FFI_SIGNATURE);
    EXPECT_EQ(ffi.dwProductVersionMS, 0x00020005u);
}

INSTANTIATE_TEST_SUITE_P(Bits, PEFileBits, ::testing::Values(32, 64));

TEST(PEFile, MissingOrForeignFilesAreNoContainer) {
    TempDir dir;
    // Has the right first two bytes but just 19 in all, less than a DOS header, so the signature
    // alone must not be enough.
    dir.WriteFile("text.8bf", "MZ but nothing else");
    dir.WriteFile("empty.8bf", "");
    EXPECT_EQ(OS_PEFile::Open(dir.Win("none.8bf").c_str()), nullptr);
    EXPECT_EQ(OS_PEFile::Open(dir.Win("text.8bf").c_str()), nullptr);
    EXPECT_EQ(OS_PEFile::Open(dir.Win("empty.8bf").c_str()), nullptr);
    EXPECT_EQ(OS_PEFile::Open(nullptr), nullptr);
    // A null pointer is refused even with a size that claims 100 bytes.
    EXPECT_EQ(OS_PEFile::FromBuffer(nullptr, 100), nullptr);
    std::string text = "stale";
    EXPECT_FALSE(OS_GetFileVersionText(dir.Win("none.8bf").c_str(), text));
    // The old content is gone although there was no file to read.
    EXPECT_EQ(text, "");

    // A PE file without resources opens, and has none.
    const std::string bare = PEBuilder(32).Build();
    auto f = OS_PEFile::FromBuffer(bare.data(), bare.size());
    // Having no resources is not the same as being no container: the object exists, and its
    // lookups answer false.
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->HasResources());
    OS_PEResource r;
    EXPECT_FALSE(f->FirstResourceOfType("PIPL", &r));
    OS_VERSIONINFO vi;
    EXPECT_FALSE(f->GetVersionInfo(&vi));
}

// Names fold ASCII letters only; other characters compare as they are and
// come back as UTF-8.
TEST(PEFile, NonAsciiNames) {
    // The directory stores names in UTF-16. The second name holds a two-byte UTF-8 letter and a
    // four-byte character that needs a surrogate pair, so both conversions are covered.
    const std::string bytes =
        PEBuilder(32).Add("Typ\xC3\xA9", "Caf\xC3\xA9 \xF0\x9F\x98\x80", "u").Build();
    auto f = OS_PEFile::FromBuffer(bytes.data(), bytes.size());
    ASSERT_NE(f, nullptr);
    std::string data;
    EXPECT_TRUE(f->LoadResource("TYP\xC3\xA9", "caf\xC3\xA9 \xF0\x9F\x98\x80", data));
    EXPECT_EQ(data, "u");
    // C3 89 is the capital of C3 A9. It must not match, since case is folded for ASCII letters
    // alone.
    EXPECT_FALSE(f->LoadResource("TYP\xC3\x89", "caf\xC3\xA9 \xF0\x9F\x98\x80", data));
    EXPECT_FALSE(f->LoadResource("TYP\xC3\xA9", "caf\xC3\xA9 \xF0\x9F\x98", data))
        << "a cut sequence is no match";
    OS_PEResource r;
    // Found by its lower-case spelling, but the name returned is the stored one, capital letter
    // included.
    ASSERT_TRUE(f->FirstResourceOfType("typ\xC3\xA9", &r));
    EXPECT_EQ(r.name, "Caf\xC3\xA9 \xF0\x9F\x98\x80");
}

// The first resource of a type is the first the directory stores: a resource
// compiler writes named entries (sorted) before numbers (ascending); a
// directory in another order is taken as it is stored.
TEST(PEFile, FirstResourceOfTypeFollowsDirectoryOrder) {
    struct Case {
        const char* what;
        std::vector<fixture::ResName> names;
        // False lets the builder sort as a resource compiler does; true writes the entries in the
        // order they were added.
        bool keepOrder;
        std::string first;
    };
    // The first three rows show the sorting: 16001, 16000, 20000 gives 16000; "alpha" comes before
    // "Zeta" and before the number 5. The last two show that the reader does not sort by itself:
    // 20 stays ahead of 10, and 7 ahead of "Z".
    const std::vector<Case> cases = {
        {"numbers ascending", {16001, 16000, 20000}, false, "#16000"},
        {"named before numbers", {5, "Zeta", "alpha"}, false, "alpha"},
        {"names without regard to case", {"beta", "ALPHA"}, false, "ALPHA"},
        {"stored order kept", {20, 10}, true, "#20"},
        {"a number stored first stays first", {7, "Z"}, true, "#7"},
    };
    for (const Case& c : cases) {
        PEBuilder b(32);
        b.KeepOrder(c.keepOrder);
        for (const auto& n : c.names) {
            b.Add("PIPL", n, "data");
        }
        // A second type, so that the answer has to come from the right type's table.
        b.Add("TYPE", 1, "other type");
        const std::string bytes = b.Build();
        auto f = OS_PEFile::FromBuffer(bytes.data(), bytes.size());
        ASSERT_NE(f, nullptr) << c.what;
        OS_PEResource r;
        ASSERT_TRUE(f->FirstResourceOfType("Pipl", &r)) << c.what;
        EXPECT_EQ(NameOf(r), c.first) << c.what;
    }
}

// A name present in several languages: neutral, then U.S. English, then the
// first one listed.
TEST(PEFile, LanguageChoice) {
    struct Case {
        std::vector<WORD> languages;
        bool keepOrder;
        WORD chosen;
    };
    // The pair 0x0411, 0x0407 appears twice: sorted, 0x0407 is listed first and wins; in stored
    // order 0x0411 does. The last row has neutral stored last, and it is still chosen.
    const std::vector<Case> cases = {
        {{0x0409, 0x0000}, false, 0x0000}, {{0x0407, 0x0409}, false, 0x0409},
        {{0x0411, 0x0407}, false, 0x0407}, {{0x0411, 0x0407}, true, 0x0411},
        {{0x0809}, false, 0x0809},         {{0x0409, 0x0411, 0x0000}, true, 0x0000},
    };
    for (const Case& c : cases) {
        PEBuilder b(64);
        b.KeepOrder(c.keepOrder);
        for (WORD lang : c.languages) {
            // The data names its own language, so the test sees which bytes were read and not just
            // which language was reported.
            b.Add("PIPL", 16000, "lang" + Hex4(lang), lang);
        }
        const std::string bytes = b.Build();
        auto f = OS_PEFile::FromBuffer(bytes.data(), bytes.size());
        ASSERT_NE(f, nullptr);
        const std::string label = "chosen " + Hex4(c.chosen);
        OS_PEResource r;
        ASSERT_TRUE(f->FindResource("PIPL", WORD(16000), &r)) << label;
        EXPECT_EQ(r.language, c.chosen) << label;
        std::string data;
        ASSERT_TRUE(f->ReadResource(r, data));
        EXPECT_EQ(data, "lang" + Hex4(c.chosen));
        // Finding by type must choose among the languages just as finding by name does.
        ASSERT_TRUE(f->FirstResourceOfType("PIPL", &r)) << label;
        EXPECT_EQ(r.language, c.chosen) << label;

        // Every language can be asked for by itself.
        for (WORD lang : c.languages) {
            ASSERT_TRUE(f->FindResource("PIPL", WORD(16000), lang, &r));
            ASSERT_TRUE(f->ReadResource(r, data));
            EXPECT_EQ(data, "lang" + Hex4(lang));
        }
        // An explicit language is exact: with none stored for 0x040C the lookup fails and does not
        // fall back on the preferred one.
        EXPECT_FALSE(f->FindResource("PIPL", WORD(16000), WORD(0x040C), &r));
    }
}

// Which string table "FileVersion" comes from: "040904e4" (any letter case)
// first, then the table the first translation names, then the first table.
TEST(PEFile, VersionStringTableChoice) {
    using Strings = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* what;
        std::vector<fixture::StringTable> tables;
        std::vector<DWORD> translations;
        bool found;
        std::string text, block;
    };
    // A translation has the language in its low word and the code page in its high word, here
    // 0x04B00409. The table key is written the other way round in hex, language first: "040904b0".
    const std::uint32_t en1200 = 0x0409 | (0x04B0u << 16);
    const std::uint32_t ja1200 = 0x0411 | (0x04B0u << 16);
    // Keys and texts differ within each case, so a wrong choice shows in both. The empty value
    // counts as found, unlike the last case, where there is no table to look in. A preferred table
    // without the key does not end the search.
    const std::vector<Case> cases = {
        {"040904e4 before the translation's table",
         {{"040904b0", Strings{{"FileVersion", "b0"}}},
          {"040904e4", Strings{{"FileVersion", "e4"}}}},
         {en1200},
         true,
         "e4",
         "040904e4"},
        {"040904E4 in upper case",
         {{"040904B0", Strings{{"FileVersion", "b0"}}},
          {"040904E4", Strings{{"FileVersion", "E4"}}}},
         {},
         true,
         "E4",
         "040904E4"},
        {"the translation's table",
         {{"040904b0", Strings{{"FileVersion", "en"}}},
          {"041104B0", Strings{{"FileVersion", "ja"}}}},
         {ja1200, en1200},
         true,
         "ja",
         "041104B0"},
        {"the first table without a translation",
         {{"040904b0", Strings{{"FileVersion", "first"}}},
          {"041104b0", Strings{{"FileVersion", "second"}}}},
         {},
         true,
         "first",
         "040904b0"},
        {"the first table when the translation names none",
         {{"04090000", Strings{{"FileVersion", "1.6b1"}}}},
         {en1200},
         true,
         "1.6b1",
         "04090000"},
        {"040904e4 without FileVersion passes on",
         {{"040904e4", Strings{{"ProductVersion", "p"}}},
          {"040904b0", Strings{{"FileVersion", "x"}}}},
         {en1200},
         true,
         "x",
         "040904b0"},
        {"the key folds case",
         {{"040904e4", Strings{{"FILEVERSION", "5.0"}}}},
         {},
         true,
         "5.0",
         "040904e4"},
        {"an empty value", {{"040904e4", Strings{{"FileVersion", ""}}}}, {}, true, "", "040904e4"},
        {"UTF-16 text to UTF-8",
         {{"040904e4", Strings{{"FileVersion", "1.0 \xC3\xA9\xE2\x82\xAC"}}}},
         {},
         true,
         "1.0 \xC3\xA9\xE2\x82\xAC",
         "040904e4"},
        {"no string table at all", {}, {en1200}, false, "", ""},
    };
    for (const Case& c : cases) {
        fixture::VersionInfo vi;
        vi.fileMS = 0x00070001;
        vi.fileLS = 0x00020003;
        vi.tables = c.tables;
        vi.translations.assign(c.translations.begin(), c.translations.end());
        for (int bits : {32, 64}) {
            const std::string bytes = PEBuilder(bits).Version(vi).Build();
            OS_VERSIONINFO got;
            // Must succeed even without a string table, because the fixed block is there;
            // hasFileVersion tells whether a text was found.
            ASSERT_TRUE(OS_GetVersionInfoFromBuffer(bytes.data(), bytes.size(), &got)) << c.what;
            EXPECT_EQ(got.hasFileVersion, c.found) << c.what;
            EXPECT_EQ(got.fileVersion, c.text) << c.what;
            EXPECT_EQ(got.block, c.block) << c.what;
            EXPECT_TRUE(got.hasFixed);
            EXPECT_EQ(got.fixed.dwFileVersionMS, 0x00070001u);
            EXPECT_EQ(got.fixed.dwFileVersionLS, 0x00020003u);
            EXPECT_EQ(got.translations, c.translations) << c.what;
            std::string text = "stale";
            // The text-only function differs here: without a text it answers false, although the
            // version resource exists, and it still replaces the old content.
            EXPECT_EQ(OS_GetFileVersionTextFromBuffer(bytes.data(), bytes.size(), text) != FALSE,
                      c.found);
            EXPECT_EQ(text, c.text);
        }
    }
}

TEST(PEFile, VersionWithoutFixedInfo) {
    fixture::VersionInfo vi = fixture::VersionFromText("3.0");
    vi.hasFixed = false;
    const std::string bytes = PEBuilder(32).Version(vi).Build();
    OS_FIXEDFILEINFO ffi;
    // A value the call has to overwrite: on failure the structure must come back zeroed.
    ffi.dwFileVersionMS = 99;
    EXPECT_FALSE(OS_GetFixedFileInfoFromBuffer(bytes.data(), bytes.size(), &ffi));
    EXPECT_EQ(ffi.dwFileVersionMS, 0u);
    std::string text;
    // The text does not depend on the fixed block, so its absence must not spoil this answer.
    EXPECT_TRUE(OS_GetFileVersionTextFromBuffer(bytes.data(), bytes.size(), text));
    EXPECT_EQ(text, "3.0");
}

// A 16-bit executable gives its version information but is no resource
// container.
TEST(PEFile, NEFileVersionOnly) {
    // The version as given to the builder, the string table's name, and the text expected back in
    // UTF-8.
    struct Case {
        std::string version, block, text;
    };
    for (const Case& c : std::vector<Case>{{"3.1", "040904e4", "3.1"},
                                           {"4.0.0.950", "040904E4", "4.0.0.950"},
                                           {"2.0", "04090000", "2.0"},
                                           // 8-bit texts are Windows-1252
                                           {"1.0 b\xEAta", "040904e4", "1.0 b\xC3\xAAta"}}) {
        const std::string ne = fixture::BuildNE(fixture::VersionFromText(c.version, c.block));
        TempDir dir;
        dir.WriteFile("old.exe", ne);
        // The same file has to fail here and succeed just below: the version functions handle the
        // 16-bit format on their own, without an OS_PEFile.
        EXPECT_EQ(OS_PEFile::Open(dir.Win("old.exe").c_str()), nullptr);
        OS_VERSIONINFO vi;
        ASSERT_TRUE(OS_GetVersionInfo(dir.Win("old.exe").c_str(), &vi)) << c.version;
        // In the last row the single byte EA has to come back as the two bytes C3 AA.
        EXPECT_EQ(vi.fileVersion, c.text);
        EXPECT_EQ(vi.block, c.block);
        OS_FIXEDFILEINFO ffi;
        ASSERT_TRUE(OS_GetFixedFileInfo(dir.Win("old.exe").c_str(), &ffi));
        // Takes the expected numbers from the fixture's own reading of the version text, so the
        // table need not repeat them in packed form.
        const fixture::VersionInfo want = fixture::VersionFromText(c.version, c.block);
        EXPECT_EQ(ffi.dwFileVersionMS, want.fileMS);
        EXPECT_EQ(ffi.dwFileVersionLS, want.fileLS);
    }
}

// Host executables and large plug-in files for the demo host and benchmarks.
TEST(PEFile, HostAndLargeFiles) {
    const std::string host = fixture::BuildHost("5.1", 32);
    std::string text;
    ASSERT_TRUE(OS_GetFileVersionTextFromBuffer(host.data(), host.size(), text));
    EXPECT_EQ(text, "5.1");
    OS_FIXEDFILEINFO ffi;
    ASSERT_TRUE(OS_GetFixedFileInfoFromBuffer(host.data(), host.size(), &ffi));
    // Major 5 in the high word, minor 1 in the low word.
    EXPECT_EQ(ffi.dwFileVersionMS, 0x00050001u);

    const std::string none = fixture::BuildHost("", 64);
    EXPECT_FALSE(OS_GetFileVersionTextFromBuffer(none.data(), none.size(), text));

    fixture::PlugInDesc d;
    d.bits = 64;
    d.name = "Big";
    d.catg = "Bench";
    d.version = "1.2";
    // 3145745 bytes; the extra 17 keep the request off any round boundary, so the builder has to
    // round up.
    d.minimumSize = 3 * 1024 * 1024 + 17;
    fixture::PELayout layout;
    const std::string big = fixture::BuildPlugIn(d, &layout);
    EXPECT_GE(big.size(), d.minimumSize);
    // Headers, resources and alignment may add less than 8192 bytes to the size asked for.
    EXPECT_LT(big.size(), d.minimumSize + 8192);
    // With the resources behind the filler, a reader has to follow offsets near the end of a 3 MiB
    // file and cannot find them in its first part.
    EXPECT_GT(layout.rsrcOffset, d.minimumSize - 4096) << "the resources lie at the end";
    auto f = OS_PEFile::FromBuffer(big.data(), big.size());
    ASSERT_NE(f, nullptr);
    std::string pipl;
    EXPECT_TRUE(f->LoadResource("PIPL", WORD(16000), pipl));
    // The literal is split because 'B' is a hex digit: in one piece "\x03B" would be read as a
    // single character.
    EXPECT_NE(pipl.find("\x03"
                        "Big"),
              std::string::npos);
    EXPECT_TRUE(OS_GetFileVersionTextFromBuffer(big.data(), big.size(), text));
    EXPECT_EQ(text, "1.2");
}

// The PiPL blob: signature WORD 1, version 0, count, properties with their
// data padded to four bytes; the stored length is the unpadded one or counts
// the padding.
TEST(PEFile, PiPLLayout) {
    struct Case {
        fixture::PiPLPadding padding;
        // "Flare" with its length byte takes 6 bytes, and padded to a multiple of four it takes 8.
        std::uint32_t nameLength;
    };
    for (const Case& c : std::vector<Case>{{fixture::PiPLPadding::UnpaddedLength, 6},
                                           {fixture::PiPLPadding::LengthIncludesPadding, 8}}) {
        const std::string p =
            fixture::PiPLBuilder().Padding(c.padding).Kind("8BFM").Name("Flare").Build();
        // The length is given since the header contains zero bytes: signature 1 in two bytes,
        // version 0 in four, count 2 in four.
        const std::string head("\x01\x00\x00\x00\x00\x00\x02\x00\x00\x00", 10);
        EXPECT_EQ(p.substr(0, 10), head);
        // A property head has 16 bytes: vendor, key, id and length, four each. The first begins at
        // 10, so its data is at 26 and the next property at 30.
        EXPECT_EQ(p.substr(10, 16), std::string("MIB8dnik\0\0\0\0\x04\0\0\0", 16));
        EXPECT_EQ(p.substr(26, 4), "MFB8");
        EXPECT_EQ(p.substr(30, 8), "MIB8eman");
        // The low byte of the second property's length: 30 + 12 = 42. The data then begins at 46.
        EXPECT_EQ(static_cast<unsigned char>(p[42]), c.nameLength);
        EXPECT_EQ(p.substr(46, 6), "\x05"
                                   "Flare");
        // The name takes 8 bytes in the blob in both cases, 54 in total: the padding is always
        // written, and the two forms differ just in the length they state.
        EXPECT_EQ(p.size(), 46u + 8u);
    }
}

} // namespace
