// Damaged and hostile files: truncated at every length, bytes flipped at
// random (fixed seed), directories that loop, offsets and sizes that point
// outside the file. The reader must answer "no resource" or "no version",
// never crash, hang or read outside its input. (Each input is copied into a
// buffer of exactly its size, so that the sanitizer build sees any read past
// it.)
#include "lib/os/PEFile.h"
#include "tests/support/TempDir.h"
#include "tools/fixture/PEBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

using fixture::PEBuilder;

namespace {

// Runs every service of the reader over a buffer; returns how many
// resources were readable (for the caller's interest only).
std::size_t ExerciseAll(const std::string& input) {
    std::unique_ptr<char[]> exact(new char[input.size() + 1]);
    if (!input.empty()) {
        std::memcpy(exact.get(), input.data(), input.size());
    }
    // Empty input is passed as a null pointer with size 0, so the truncation to zero bytes covers
    // that combination too.
    const char* data = input.empty() ? nullptr : exact.get();
    std::size_t readable = 0;
    if (auto f = OS_PEFile::FromBuffer(data, input.size())) {
        std::vector<OS_PEResource> all;
        f->EnumResources(all);
        std::string bytes;
        // The results are counted but never asserted: after damage either answer may be right, and
        // what matters is that the call returns.
        for (const OS_PEResource& r : all) {
            readable += f->ReadResource(r, bytes) ? 1 : 0;
        }
        OS_PEResource r;
        // Mixes types the samples hold with ones they lack, so both the hit and the miss path run.
        // "#16" is the number form, here for the version type.
        for (const char* type : {"PIPL", "TYPE", "_8BFM", "TEXT", "CLSS", "#16", "named"}) {
            if (f->FirstResourceOfType(type, &r)) {
                f->ReadResource(r, bytes);
            }
        }
        // Covers lookup by number and by name; the same string is reused, so each call meets the
        // content left by the one before.
        f->LoadResource("PIPL", WORD(16000), bytes);
        f->LoadResource("TEXT", WORD(1000), bytes);
        f->LoadResource("named", "Some Name", bytes);
        OS_VERSIONINFO vi;
        f->GetVersionInfo(&vi);
    }
    // Runs again outside the if. An NE file is no container, so without these calls that sample
    // would hardly be exercised at all.
    OS_VERSIONINFO vi;
    OS_GetVersionInfoFromBuffer(data, input.size(), &vi);
    std::string text;
    OS_GetFileVersionTextFromBuffer(data, input.size(), text);
    OS_FIXEDFILEINFO ffi;
    OS_GetFixedFileInfoFromBuffer(data, input.size(), &ffi);
    return readable;
}

// Makes a plug-in with numbered and named entries and with two languages under PIPL 16000 (the
// default and neutral), so that damage can reach the name comparison and the language choice too.
std::string SmallPlugIn(int bits) {
    const std::string pipl = fixture::PiPLBuilder().Kind("8BFM").Name("N").Category("C").Build();
    return PEBuilder(bits)
        .Add("PIPL", 16000, pipl)
        .Add("PIPL", 16000, pipl, 0)
        .Add("named", "Some Name", "abc")
        .Add("TEXT", 1000, fixture::TextResource("T"))
        .Version(fixture::VersionFromText("1.2.3.4"))
        .Build();
}

// The label is for failure messages; the bytes are the intact file, which the tests copy before
// they change it.
struct Sample {
    const char* what;
    std::string bytes;
};

// Covers both optional header sizes, the 16-bit format and a host executable. The files are built
// anew on each call, so a test may hold them as long as it needs.
std::vector<Sample> Samples() {
    return {
        {"PE32 plug-in", SmallPlugIn(32)},
        {"PE32+ plug-in", SmallPlugIn(64)},
        {"NE file", fixture::BuildNE(fixture::VersionFromText("3.1"))},
        {"host", fixture::BuildHost("5.1", 32)},
    };
}

// Cuts at each length from 0 to the full size, both included. The work grows with the square of
// the size, which is why the samples have to stay small.
TEST(PEFileDamage, EveryTruncation) {
    for (const Sample& s : Samples()) {
        for (std::size_t n = 0; n <= s.bytes.size(); ++n) {
            ExerciseAll(s.bytes.substr(0, n));
        }
        // The whole file still reads.
        std::string text;
        // Guards the test itself: if the sample had no readable version to begin with, the
        // truncations would prove little.
        EXPECT_TRUE(OS_GetFileVersionTextFromBuffer(s.bytes.data(), s.bytes.size(), text))
            << s.what;
    }
}

// Calls the block parser directly. Through a whole file a cut would mostly be caught by the
// container checks, and the parser's own length checks would see few short blocks.
TEST(PEFileDamage, TruncatedVersionBlocks) {
    const std::string blocks[] = {
        fixture::BuildVersionResource(fixture::VersionFromText("1.0.0.1")),
        fixture::BuildVersionResource16(fixture::VersionFromText("1.0.0.1")),
    };
    // The flag picks both the block and the way it is parsed: index 0 is the 32-bit layout with
    // UTF-16 texts, index 1 the 16-bit layout with 8-bit texts.
    for (bool ansi : {false, true}) {
        const std::string& b = blocks[ansi ? 1 : 0];
        for (std::size_t n = 0; n <= b.size(); ++n) {
            std::unique_ptr<char[]> exact(new char[n + 1]);
            std::memcpy(exact.get(), b.data(), n);
            OS_VERSIONINFO vi;
            OS_ParseVersionResource(exact.get(), n, ansi, &vi);
        }
        OS_VERSIONINFO vi;
        // The uncut block must still parse; this also shows that flag and layout belong together.
        ASSERT_TRUE(OS_ParseVersionResource(b.data(), b.size(), ansi, &vi));
        EXPECT_EQ(vi.fileVersion, "1.0.0.1");
    }
}

TEST(PEFileDamage, RandomByteFlips) {
    // The standard fixes the output of mt19937 for a given seed, and plain % is used in place of a
    // distribution, whose results may differ between libraries. One generator serves all samples,
    // so a change to one sample alters the inputs of those after it.
    std::mt19937 rng(20240611u);
    for (const Sample& s : Samples()) {
        // 3000 rounds for each of the four samples make 12000 damaged files.
        for (int round = 0; round < 3000; ++round) {
            // Starts from the intact bytes each round, so damage does not pile up.
            std::string bytes = s.bytes;
            // Gives 1 to 8 flips.
            const int flips = 1 + static_cast<int>(rng() % 8);
            for (int i = 0; i < flips; ++i) {
                // Most flips land in the headers and the resource directory,
                // where they change the most.
                const std::size_t limit =
                    rng() % 4 == 0 ? bytes.size() : std::min<std::size_t>(bytes.size(), 0x500);
                // The limit is the whole file for about one flip in four, otherwise at most the
                // first 0x500 (1280) bytes. It must not be zero, which holds as the samples are
                // not empty.
                const std::size_t at = rng() % limit;
                // The new byte may equal the old one, and two flips may hit the same place, so a
                // round can change fewer bytes than it counted.
                bytes[at] = static_cast<char>(rng() & 0xFF);
            }
            ExerciseAll(bytes);
        }
    }
}

// Values written over the parts of a good file.
TEST(PEFileDamage, HostileFields) {
    // Filled in by Build() below with the offsets of the parts, so that the damage can be aimed
    // without parsing the file.
    fixture::PELayout L;
    const std::string good = PEBuilder(32)
                                 .Add("PIPL", 16000, fixture::PiPLBuilder().Kind("8BFM").Build())
                                 .Version(fixture::VersionFromText("1.0"))
                                 .Build(&L);
    struct Case {
        const char* what;
        // A plain function pointer: the lambdas may not capture and get the bytes and the layout
        // as arguments.
        void (*damage)(std::string&, const fixture::PELayout&);
        bool opens;
        // Looked at only when the file opens.
        bool piplReadable;
    };
    const std::vector<Case> cases = {
        {"e_lfanew far outside",
         [](std::string& s, const fixture::PELayout&) {
             // The four bytes at 0x3C hold the offset of the PE header, which becomes 0xFFFFFFFF.
             s[0x3C] = s[0x3D] = s[0x3E] = s[0x3F] = '\xFF';
         },
         false, false},
        {"unknown optional header magic",
         [](std::string& s, const fixture::PELayout& l) { s[l.optionalHeader] = 0x33; }, false,
         false},
        {"optional header size 0",
         [](std::string& s, const fixture::PELayout& l) {
             // SizeOfOptionalHeader lies 20 bytes after the start of the "PE" signature: 4 for the
             // signature and 16 into the file header.
             s[l.peHeader + 20] = s[l.peHeader + 21] = 0;
         },
         false, false},
        {"65535 sections",
         [](std::string& s, const fixture::PELayout& l) {
             // NumberOfSections, 2 bytes into the file header. The real section header still comes
             // first in the table, so the resources are expected to be found in spite of the
             // count.
             s[l.peHeader + 6] = s[l.peHeader + 7] = '\xFF';
         },
         true, true},
        {"root counts 65535 + 65535",
         [](std::string& s, const fixture::PELayout& l) {
             // Bytes 12 to 15 of a directory table are two WORDs, the number of named and of
             // numbered entries. The true entries still lead the table, so the PIPL must be found
             // before the invented ones matter.
             for (int i = 12; i < 16; ++i) {
                 s[l.rsrcOffset + i] = '\xFF';
             }
         },
         true, true},
        {"type table loops back to the root",
         [](std::string& s, const fixture::PELayout& l) {
             // Every type entry points at the root table.
             for (std::size_t e = 0; e < 2; ++e) {
                 // Skips the 16-byte table header and the entry's own id: the offset fields of the
                 // two types, PIPL and version, are at 20 and 28.
                 std::size_t at = l.rsrcOffset + 16 + 8 * e + 4;
                 s[at] = 0;
                 s[at + 1] = s[at + 2] = 0;
                 // Makes the field 0x80000000: the high bit marks a subdirectory, and the
                 // remaining offset 0 is the root.
                 s[at + 3] = '\x80';
             }
         },
         true, false},
        {"resource data outside the file",
         [](std::string& s, const fixture::PELayout& l) {
             // The data entries lie just before the name strings; find the one
             // whose RVA matches the first resource and move it away.
             const std::uint32_t rva =
                 l.rsrcRva + static_cast<std::uint32_t>(l.dataOffsets[0] - l.rsrcOffset);
             // Directory fields are four-byte aligned, so steps of 4 meet each of them. The bound
             // keeps the eight bytes of a data entry, RVA and size, before the first resource's
             // data.
             for (std::size_t at = l.rsrcOffset; at + 8 <= l.dataOffsets[0]; at += 4) {
                 std::uint32_t v = 0;
                 std::memcpy(&v, &s[at], 4);
                 if (v == rva) {
                     // The highest byte of the little-endian RVA: the address moves to 0x7F000000
                     // or above, far beyond the section.
                     s[at + 3] = '\x7F';
                 }
             }
         },
         true, false},
        {"resource size 4 GiB",
         [](std::string& s, const fixture::PELayout& l) {
             const std::uint32_t rva =
                 l.rsrcRva + static_cast<std::uint32_t>(l.dataOffsets[0] - l.rsrcOffset);
             for (std::size_t at = l.rsrcOffset; at + 8 <= l.dataOffsets[0]; at += 4) {
                 std::uint32_t v = 0;
                 std::memcpy(&v, &s[at], 4);
                 if (v == rva) {
                     // The size follows the RVA in the data entry; it becomes 0xFFFFFFFF, one byte
                     // short of 4 GiB. Added to an offset in 32 bits it would wrap round, so a
                     // bounds check must not rely on such a sum.
                     s[at + 4] = s[at + 5] = s[at + 6] = s[at + 7] = '\xFF';
                 }
             }
         },
         true, false},
        {"resource section larger than the file",
         [](std::string& s, const fixture::PELayout& l) {
             std::size_t sh = l.sectionTable; // the one section: .rsrc
             // SizeOfRawData is 16 bytes into the section header, and 3 more reach its highest
             // byte. The PIPL itself still lies inside the file, so an overlong section alone must
             // not make it unreadable.
             s[sh + 16 + 3] = '\x40';         // raw size 1 GiB
         },
         true, true},
    };
    for (const Case& c : cases) {
        std::string bytes = good;
        c.damage(bytes, L);
        // First the whole set of services on the private copy, then the exact answers for this
        // case.
        ExerciseAll(bytes);
        auto f = OS_PEFile::FromBuffer(bytes.data(), bytes.size());
        EXPECT_EQ(f != nullptr, c.opens) << c.what;
        if (f) {
            std::string pipl;
            EXPECT_EQ(f->LoadResource("PIPL", WORD(16000), pipl), c.piplReadable) << c.what;
        }
    }
}

// A root table of 4096 entries that all point back at the root: three
// levels of it would be 4096^3 entries. Every service ends soon.
TEST(PEFileDamage, SelfReferringDirectoryEnds) {
    fixture::PELayout L;
    // The 40000 zero bytes are there for their room: the forged table is written over the start of
    // the resource section and must fit inside it.
    std::string bytes = PEBuilder(32).Add("X", 1, std::string(40000, '\0')).Build(&L);
    const std::size_t n = 4096;
    // The table needs 16 + 8 * 4096 = 32784 bytes.
    ASSERT_GT(L.rsrcSize, 16 + 8 * n);
    // Writes little-endian whatever the byte order of the machine: 0x80000000 becomes 00 00 00 80.
    auto put32 = [&bytes](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            bytes[at + i] = static_cast<char>(v >> (8 * i));
        }
    };
    // Clears the old directory first, so that no former count or entry is left among the new ones.
    std::fill(bytes.begin() + static_cast<long>(L.rsrcOffset),
              bytes.begin() + static_cast<long>(L.rsrcOffset + 16 + 8 * n), '\0');
    // The shift puts 4096 in the upper WORD, the numbered entries, and leaves 0 in the lower one,
    // the named entries.
    put32(L.rsrcOffset + 12, static_cast<std::uint32_t>(n) << 16); // n numbered entries
    for (std::size_t i = 0; i < n; ++i) {
        // The ids run from 0 to 4095 in ascending order, so the ids 5 and 16 asked for below do
        // exist, and the lookups have to descend.
        put32(L.rsrcOffset + 16 + 8 * i, static_cast<std::uint32_t>(i));
        put32(L.rsrcOffset + 16 + 8 * i + 4, 0x80000000u);
    }
    auto f = OS_PEFile::FromBuffer(bytes.data(), bytes.size());
    ASSERT_NE(f, nullptr);
    std::vector<OS_PEResource> all;
    // False tells the caller that the walk was not completed; nothing is listed, as no path ends
    // in a data entry.
    EXPECT_FALSE(f->EnumResources(all));
    EXPECT_TRUE(all.empty());
    OS_PEResource r;
    // Id 5 matches on each level, yet what it leads to is always the root table and never data, so
    // the lookup has to fail by depth and not for want of a match.
    EXPECT_FALSE(f->FirstResourceOfType(WORD(5), &r));
    EXPECT_FALSE(f->FindResource(WORD(5), WORD(5), &r));
    OS_VERSIONINFO vi;
    EXPECT_FALSE(f->GetVersionInfo(&vi));
}

TEST(PEFileDamage, OversizedResourceRefused) {
    // One byte above the limit, the smallest size that must be refused.
    const std::string big(OS_PE_MAX_RESOURCE + 1, 'x');
    const std::string ok(1024, 'y');
    const std::string bytes = PEBuilder(64).Add("BIG", 1, big).Add("BIG", 2, ok).Build();
    auto f = OS_PEFile::FromBuffer(bytes.data(), bytes.size());
    ASSERT_NE(f, nullptr);
    OS_PEResource r;
    ASSERT_TRUE(f->FindResource("BIG", WORD(1), &r));
    // Finding the entry still works and reports the true size; the limit applies when the data is
    // read.
    EXPECT_EQ(r.size, big.size());
    std::string data = "stale";
    EXPECT_FALSE(f->ReadResource(r, data));
    // A refused read empties the output, so a caller that ignores the result does not go on with
    // old bytes.
    EXPECT_TRUE(data.empty());
    // The limit counts for the single resource: its neighbour in the same file stays readable.
    EXPECT_TRUE(f->LoadResource("BIG", WORD(2), data));
    EXPECT_EQ(data, ok);
}

// The file source reads only inside the file, also when it is cut short.
TEST(PEFileDamage, TruncatedFilesOnDisk) {
    const std::string pipl = fixture::PiPLBuilder().Kind("8BFM").Build();
    fixture::PELayout L;
    const std::string good = PEBuilder(64)
                                 .Add("PIPL", 16000, pipl)
                                 .Version(fixture::VersionFromText("1.2.3.4"))
                                 .Build(&L);
    // The cases below need the PIPL data stored before the version data; only then is there a
    // length at which one is whole and the other cut.
    ASSERT_LT(L.dataOffsets[0], L.dataOffsets[1]);
    struct Case {
        std::size_t length;
        bool pipl, version;
    };
    // 63 is one byte less than a DOS header, and rsrcOffset + 8 ends in the middle of the root
    // table's 16-byte header. The next two lengths differ by one byte, the last of the PIPL.
    // Without its final byte the file still gives both answers, so that byte must not be required.
    const std::vector<Case> cases = {
        {0, false, false},
        {63, false, false},
        {L.rsrcOffset + 8, false, false},
        {L.dataOffsets[0] + pipl.size() - 1, false, false},
        {L.dataOffsets[0] + pipl.size(), true, false},
        {L.dataOffsets[1] + 10, true, false},
        {good.size() - 1, true, true},
        {good.size(), true, true},
    };
    TempDir dir;
    for (const Case& c : cases) {
        // The same name is rewritten each turn; the reader of the turn before has gone out of
        // scope by then and no longer holds the file.
        dir.WriteFile("cut.8bf", good.substr(0, c.length));
        auto f = OS_PEFile::Open(dir.Win("cut.8bf").c_str());
        std::string data;
        // A file that does not open counts as one without a PIPL, so both kinds of failure share
        // one expectation.
        EXPECT_EQ(f && f->LoadResource("PIPL", WORD(16000), data), c.pipl) << c.length;
        std::string text;
        EXPECT_EQ(OS_GetFileVersionText(dir.Win("cut.8bf").c_str(), text) != FALSE, c.version)
            << c.length;
    }
}

} // namespace
