// The plug-in record: classification by name and kind, the category table,
// the counter, Refresh over real files of a temporary host, the PiPL walk,
// and the stored form.
#include "app/PlugInAP.h"

#include "app/HostApp.h"
#include "lib/base/DIAG.h"
#include "lib/base/PATHNAME.h"
#include "lib/fw/Archive.h"
#include "lib/os/Debug.h"
#include "lib/os/PEFile.h"
#include "tests/support/host/HostFixture.h"
#include "tools/fixture/PEBuilder.h"

#include <gtest/gtest.h>

#include <set>

#include <memory>
#include <vector>

namespace {

constexpr DWORD Kind(const char (&c)[5]) {
    return (static_cast<DWORD>(static_cast<unsigned char>(c[0])) << 24) |
           (static_cast<DWORD>(static_cast<unsigned char>(c[1])) << 16) |
           (static_cast<DWORD>(static_cast<unsigned char>(c[2])) << 8) |
           static_cast<DWORD>(static_cast<unsigned char>(c[3]));
}

// ---- Tables ------------------------------------------------------------------

TEST(PlugInAPTables, CategoryTableAndExtensions) {
    // The names are the table's own (the classification tests below check
    // the ones each rule gives): 26 distinct names; the original 24 keep
    // their numbers (the fallback is 23), today's come after them.
    std::set<std::string> names;
    int n = 0;
    while (CPlugInAP::GetCategoryName(n) != nullptr) {
        ASSERT_LT(n, 26);
        EXPECT_NE(*CPlugInAP::GetCategoryName(n), '\0') << n;
        EXPECT_TRUE(names.insert(CPlugInAP::GetCategoryName(n)).second) << n;
        n++;
    }
    EXPECT_EQ(n, 26);
    EXPECT_STREQ(CPlugInAP::GetCategoryName(0), "Premiere Core Components");
    EXPECT_STREQ(CPlugInAP::GetCategoryName(18), "Photoshop Selection Plug-Ins");
    EXPECT_STREQ(CPlugInAP::GetCategoryName(22), "Illustrator Plug-Ins");
    EXPECT_STREQ(CPlugInAP::GetCategoryName(23), "Other Plug-Ins");
    EXPECT_STREQ(CPlugInAP::GetCategoryName(24), "Photoshop Automation");
    EXPECT_STREQ(CPlugInAP::GetCategoryName(25), "Photoshop Color Pickers");
    EXPECT_EQ(CPlugInAP::GetCategoryName(-1), nullptr);
    EXPECT_EQ(CPlugInAP::GetCategoryName(1000), nullptr);

    // The original ten first, in their order: an original host's scan walks
    // those alone.
    const char* const extensions[] = {"prm", "8ba", "8be", "8bf", "8bi", "8bp", "8bx",
                                      "8by", "aip", "aex", "8li", "8ly", "8bc", "8bs"};
    int e = 0;
    while (CPlugInAP::GetPlugInExtension(e) != nullptr) {
        ASSERT_LT(e, 14);
        EXPECT_STREQ(CPlugInAP::GetPlugInExtension(e), extensions[e]);
        e++;
    }
    EXPECT_EQ(e, 14);
    EXPECT_EQ(CPlugInAP::GetPlugInExtension(-1), nullptr);
    EXPECT_EQ(CPlugInAP::GetScanExtensionCount(FALSE), 10);
    EXPECT_EQ(CPlugInAP::GetScanExtensionCount(TRUE), 14);
}

TEST(PlugInAPTables, CategoryFromFileName) {
    struct Case {
        const char* path;
        const char* category;
    };
    const Case cases[] = {
        {"FLARE8B.8BF", "Photoshop Filters"},
        {"Z:\\h\\Plug-ins\\a.8bx", "Photoshop Accelerators"},
        {"a.8BA", "Photoshop Acquire"},
        {"a.8be", "Photoshop Exporters"},
        {"a.8bi", "Photoshop Format"},
        {"a.8by", "Photoshop Parsers"},
        {"a.aex", "AfterFX Special Effects"},
        {"a.AIP", "Illustrator Plug-Ins"},
        {"fx-barnd.prm", "Premiere Special Effects"},
        {"EX-MPEG.PRM", "Premiere Export Modules"},
        {"X-ARTI.prm", "Premiere Device Controllers"},
        {"H-core.prm", "Premiere Core Components"},
        {"d-imp.prm", "Premiere File Importers (4.2)"},
        {"FL-blur.prm", "Premiere Video Filters"},
        {"im-avi.prm", "Premiere Movie Importers (5.x)"},
        {"RM-cap.prm", "Premiere Movie Capture Components (5.x)"},
        {"PM-play.prm", "Premiere Movie Playback Components (5.x)"},
        {"cm-vfw.prm", "Premiere Movie Compilers (5.x)"},
        {"plain.prm", "Other Plug-Ins"},
        {"thing.8bp", "Other Plug-Ins"},
        {"readme.txt", "Other Plug-Ins"},
        // The extension comes before the prefix; the prefix is the file
        // name's, not the folder's.
        {"FX-filter.8bf", "Photoshop Filters"},
        {"Z:\\FX-folder\\plain.prm", "Other Plug-Ins"},
        {"Z:\\sub\\fx-barnd.prm", "Premiere Special Effects"},
        {"sub/EX-x.prm", "Premiere Export Modules"},
        // A folder whose name has an extension gives the file no extension.
        {"Z:\\x.8bf\\plain", "Other Plug-Ins"},
        {"X", "Other Plug-Ins"},
        {"", "Other Plug-Ins"},
        {nullptr, "Other Plug-Ins"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path != nullptr ? c.path : "(null)");
        EXPECT_STREQ(CPlugInAP::CategoryFromFileName(c.path), c.category);
    }
}

TEST(PlugInAPTables, CategoryFromKind) {
    struct Case {
        DWORD kind;
        const char* category; // nullptr: none
    };
    const Case cases[] = {
        {Kind("8BXM"), "Photoshop Accelerators"},
        {Kind("8BFM"), "Photoshop Filters"},
        {Kind("8BIF"), "Photoshop Format"},
        {Kind("8BAM"), "Photoshop Acquire"},
        {Kind("8BEM"), "Photoshop Exporters"},
        {Kind("8BYM"), "Photoshop Parsers"},
        {Kind("8BSM"), "Photoshop Selection Plug-Ins"},
        {Kind("HDLR"), "Premiere Core Components"},
        {Kind("SPFX"), "Premiere Special Effects"},
        {Kind("VFlt"), "Premiere Video Filters"},
        {Kind("AFlt"), "Premiere Audio Filters"},
        {Kind("DRAW"), "Premiere File Importers (4.2)"},
        {Kind("ExpD"), "Premiere Export Modules"},
        {Kind("ExpM"), "Premiere Export Devices"},
        {Kind("DevC"), "Premiere Device Controllers"},
        {Kind("IMPT"), "Premiere Movie Importers (5.x)"},
        {Kind("RECM"), "Premiere Movie Capture Components (5.x)"},
        {Kind("CMPM"), "Premiere Movie Compilers (5.x)"},
        {Kind("PLYM"), "Premiere Movie Playback Components (5.x)"},
        {Kind("eFST"), "AfterFX Accelerators"},
        {Kind("eFKT"), "AfterFX Special Effects"},
        {Kind("FXIF"), "AfterFX File I/O Modules"},
        {Kind("ARPI"), "Illustrator Plug-Ins"},
        {Kind("SPEA"), "Illustrator Plug-Ins"},
        {0, nullptr},
        {Kind("MFB8"), nullptr}, // '8BFM' with its bytes the wrong way round
        {Kind("8bfm"), nullptr}, // codes are case-sensitive
        {Kind("vflt"), nullptr},
        {Kind("ABCD"), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        if (c.category == nullptr) {
            EXPECT_EQ(CPlugInAP::CategoryFromKind(c.kind), nullptr);
        } else {
            EXPECT_STREQ(CPlugInAP::CategoryFromKind(c.kind), c.category);
        }
    }
}

TEST(PlugInAPTables, CategoryCounter) {
    CPlugInAP::ClearCategoryCounts();
    EXPECT_EQ(CPlugInAP::GetCategoryCount("Photoshop Filters"), 0);
    CPlugInAP::AddCategoryCount("Photoshop Filters");
    CPlugInAP::AddCategoryCount("Photoshop Filters");
    CPlugInAP::AddCategoryCount("Other Plug-Ins");
    EXPECT_EQ(CPlugInAP::GetCategoryCount("Photoshop Filters"), 2);
    EXPECT_EQ(CPlugInAP::GetCategoryCount("Other Plug-Ins"), 1);
    EXPECT_EQ(CPlugInAP::GetCategoryCount("photoshop filters"), 0);
    EXPECT_EQ(CPlugInAP::GetCategoryCount(nullptr), 0);
    CPlugInAP rec;
    rec.m_Category = "Photoshop Format";
    rec.CountCategory();
    EXPECT_EQ(CPlugInAP::GetCategoryCount("Photoshop Format"), 1);
    CPlugInAP::ClearCategoryCounts();
    EXPECT_EQ(CPlugInAP::GetCategoryCount("Photoshop Filters"), 0);
    EXPECT_EQ(CPlugInAP::GetCategoryCount("Photoshop Format"), 0);
}

// ---- Refresh over the files of a host ---------------------------------------

struct RefreshCase {
    const char* what;
    const char* relativePath;
    bool enabled;
    PlugInOptions options;
    BOOL result;
    const char* category;
    const char* description;
    const char* version;
    const char* piplName;
    const char* piplCategory;
};

PlugInOptions Options(std::initializer_list<std::pair<const char*, std::string>> fields) {
    PlugInOptions o;
    for (const auto& [key, value] : fields) {
        const std::string k = key;
        if (k == "kind") {
            o.kind = value;
        } else if (k == "name") {
            o.name = value;
        } else if (k == "catg") {
            o.catg = value;
        } else if (k == "version") {
            o.version = value;
        } else if (k == "type") {
            o.typeKind = value;
        } else if (k == "8bfm") {
            o.text8bfm = value;
        } else if (k == "text") {
            o.text = value;
        } else if (k == "clss") {
            o.clss = value;
        } else if (k == "pipl") {
            o.pipl = true;
        } else if (k == "raw") {
            o.raw = true;
            o.rawBytes = value;
        }
    }
    return o;
}

const std::vector<RefreshCase>& RefreshCases() {
    static const std::vector<RefreshCase> cases = {
        {"PIPL kind, name and catg", "FLARE8B.8BF", true,
         Options({{"kind", "8BFM"}, {"name", "Lens Flare..."}, {"catg", "Render"}}), TRUE,
         "Photoshop Filters", "Render Lens Flare... (FLARE8B.8BF)", "", "Lens Flare...", "Render"},
        {"PIPL kind overrides the name", "effect.8bf", true,
         Options({{"kind", "eFKT"}, {"name", "Glow"}, {"catg", "Stylize"}}), TRUE,
         "AfterFX Special Effects", "Stylize Glow (effect.8bf)", "", "Glow", "Stylize"},
        {"PIPL with an unknown kind and no catg", "FX-thing.prm", true,
         Options({{"kind", "ABCD"}, {"name", "Thing"}}), TRUE, "Premiere Special Effects",
         "Thing (FX-thing.prm)", "", "Thing", ""},
        {"PIPL with a kind and no name", "fmt.prm", true, Options({{"kind", "8BIF"}}), TRUE,
         "Photoshop Format", "fmt.prm", "", "", ""},
        {"PIPL and TYPE: only the PIPL's kind counts", "h-x.prm", true,
         Options({{"kind", "8BFM"}, {"type", "VFlt"}}), TRUE, "Photoshop Filters", "h-x.prm", "",
         "", ""},
        {"PIPL without kind and a TYPE: the TYPE is not read", "plain.prm", true,
         Options({{"name", "N"}, {"type", "VFlt"}}), TRUE, "Other Plug-Ins", "N (plain.prm)", "",
         "N", ""},
        {"TYPE alone", "plain.prm", true, Options({{"type", "VFlt"}}), TRUE,
         "Premiere Video Filters", "plain.prm", "", "", ""},
        {"TYPE with an unknown kind", "EX-x.prm", true, Options({{"type", "zzzz"}}), TRUE,
         "Premiere Export Modules", "EX-x.prm", "", "", ""},
        {"_8BFM text", "old.8bf", true, Options({{"8bfm", "Old Filter"}}), TRUE,
         "Photoshop Filters", "Old Filter (old.8bf)", "", "", ""},
        {"TEXT and CLSS", "cm-vfw.prm", true,
         Options({{"text", "Microsoft AVI"}, {"clss", "Video for Windows"}}), TRUE,
         "Premiere Movie Compilers (5.x)", "Microsoft AVI (cm-vfw.prm) Video for Windows", "", "",
         ""},
        {"TEXT replaces the PIPL's description", "t.8bf", true,
         Options({{"name", "Name"}, {"catg", "Catg"}, {"text", "Text"}}), TRUE, "Photoshop Filters",
         "Text (t.8bf)", "", "Name", "Catg"},
        {"CLSS alone is appended to the relative path", "c.prm", true, Options({{"clss", "Class"}}),
         TRUE, "Other Plug-Ins", "c.prm Class", "", "", ""},
        {"version", "v.8bi", true, Options({{"version", "2.5.1"}}), TRUE, "Photoshop Format",
         "v.8bi", "2.5.1", "", ""},
        {"no resources at all", "plain.prm", true, Options({}), TRUE, "Other Plug-Ins", "plain.prm",
         "", "", ""},
        {"not a PE file", "notpe.8bf", true, Options({{"raw", "MZ but nothing else"}}), FALSE,
         "Photoshop Filters", "notpe.8bf", "", "", ""},
        {"empty file", "empty.aex", true, Options({{"raw", ""}}), FALSE, "AfterFX Special Effects",
         "empty.aex", "", "", ""},
        {"in the disabled folder", "off.8bf", false,
         Options({{"kind", "8BFM"}, {"name", "Off"}, {"version", "1.0"}}), TRUE,
         "Photoshop Filters", "Off (off.8bf)", "1.0", "Off", ""},
        {"in a sub-folder", "sub\\deeper\\FL-x.prm", true, Options({{"catg", "only catg"}}), TRUE,
         "Premiere Video Filters", "sub\\deeper\\FL-x.prm", "", "", ""},
    };
    return cases;
}

TEST(PlugInAPRefresh, TableOfFiles) {
    for (const RefreshCase& c : RefreshCases()) {
        SCOPED_TRACE(c.what);
        HostFixture host;
        CHostApp& app = host.MakeHost("Photoshp.exe", "7.0");
        const std::string full = host.AddPlugIn(c.relativePath, c.enabled, c.options);
        CPlugInAP::ClearCategoryCounts();
        CPlugInAP rec(nullptr, c.relativePath);
        rec.m_PiPLName = "stale";
        rec.m_Version = "stale";
        EXPECT_EQ(rec.Refresh(app), c.result);
        EXPECT_EQ(rec.GetFullPath(), full);
        EXPECT_EQ(rec.m_RelativePath, c.relativePath);
        EXPECT_EQ(rec.m_Category, c.category);
        EXPECT_EQ(rec.GetDescription(), c.description);
        EXPECT_EQ(rec.m_Version, c.version);
        EXPECT_EQ(rec.m_PiPLName, c.piplName);
        EXPECT_EQ(rec.m_PiPLCategory, c.piplCategory);
        EXPECT_NE(rec.m_FileTime, 0u);
        EXPECT_EQ(CPlugInAP::GetCategoryCount(c.category), 1);
    }
}

TEST(PlugInAPRefresh, EnabledCopyWinsAndFileTimeIsTheFiles) {
    HostFixture host;
    CHostApp& app = host.MakeHost();
    host.AddPlugIn("both.8bf", false, Options({{"name", "Disabled one"}}));
    const std::string enabled =
        host.AddPlugIn("both.8bf", true, Options({{"name", "Enabled one"}}));
    CPlugInAP rec(nullptr, "both.8bf");
    EXPECT_TRUE(rec.Refresh(app));
    EXPECT_EQ(rec.GetFullPath(), enabled);
    EXPECT_EQ(rec.GetDescription(), "Enabled one (both.8bf)");
    DWORD dosTime = 0;
    ASSERT_TRUE(PATHNAME_GetFileDosTime(enabled.c_str(), &dosTime));
    EXPECT_EQ(rec.m_FileTime, dosTime);
}

TEST(PlugInAPRefresh, MissingFileLeavesTheRecordAlone) {
    HostFixture host;
    CHostApp& app = host.MakeHost();
    CPlugInAP::ClearCategoryCounts();
    CPlugInAP rec("Z:\\old\\gone.8bf", "gone.8bf");
    rec.m_Category = "Photoshop Filters";
    rec.SetDescription("kept");
    rec.m_FileTime = 1234;
    EXPECT_FALSE(rec.Refresh(app));
    EXPECT_EQ(rec.GetFullPath(), "Z:\\old\\gone.8bf");
    EXPECT_EQ(rec.GetDescription(), "kept");
    EXPECT_EQ(rec.m_FileTime, 1234u);
    EXPECT_EQ(CPlugInAP::GetCategoryCount("Photoshop Filters"), 0);
    // A folder of that name is no plug-in either.
    std::filesystem::create_directories(host.Native("Plug-ins/dir.8bf"));
    CPlugInAP dir(nullptr, "dir.8bf");
    EXPECT_FALSE(dir.Refresh(app));
    CPlugInAP empty;
    EXPECT_FALSE(empty.Refresh(app));
}

// ---- The PiPL walk -------------------------------------------------------------

struct PiPLCase {
    const char* what;
    std::string pipl; // the resource's bytes
    const char* category;
    const char* name;
    const char* catg;
};

std::string Prop(const std::string& key, const std::string& data, std::size_t storedLength,
                 std::size_t padTo4 = 4) {
    std::string p = fixture::FourCC("8BIM") + fixture::FourCC(key) + std::string(4, '\0');
    for (int i = 0; i < 4; i++) {
        p += static_cast<char>((storedLength >> (8 * i)) & 0xFF);
    }
    p += data;
    while (p.size() % padTo4 != 0) {
        p += '\0';
    }
    return p;
}

std::string Header(unsigned count) {
    std::string h = std::string("\x01\x00", 2) + std::string(4, '\0');
    for (int i = 0; i < 4; i++) {
        h += static_cast<char>((count >> (8 * i)) & 0xFF);
    }
    return h;
}

std::vector<PiPLCase> PiPLCases() {
    using fixture::PiPLBuilder;
    using fixture::PiPLPadding;
    std::vector<PiPLCase> cases;
    cases.push_back({"unpadded lengths: the kind after an odd-length name is found",
                     PiPLBuilder()
                         .Name("Filter Foundry...")
                         .Category("Telegraphics")
                         .Kind("8BFM")
                         .Padding(PiPLPadding::UnpaddedLength)
                         .Build(),
                     "Photoshop Filters", "Filter Foundry...", "Telegraphics"});
    cases.push_back({"lengths that count the padding",
                     PiPLBuilder()
                         .Name("abc")
                         .Category("de")
                         .Kind("eFKT")
                         .Padding(PiPLPadding::LengthIncludesPadding)
                         .Build(),
                     "AfterFX Special Effects", "abc", "de"});
    cases.push_back({"a later property replaces an earlier one",
                     PiPLBuilder().Kind("8BIF").Name("first").Kind("8BFM").Name("second").Build(),
                     "Photoshop Filters", "second", ""});
    cases.push_back({"the count ends the walk",
                     PiPLBuilder().Name("kept").Kind("8BFM").Count(1).Build(), "Other Plug-Ins",
                     "kept", ""});
    cases.push_back({"a count beyond the properties stops at the end",
                     PiPLBuilder().Kind("8BFM").Name("n").Count(1000000).Build(),
                     "Photoshop Filters", "n", ""});
    cases.push_back({"a property past the end ends the walk; earlier ones count",
                     Header(3) + Prop("name", std::string("\x04kept", 5), 5) +
                         Prop("kind", fixture::FourCC("8BFM"), 0x7FFFFFF0) +
                         Prop("catg", std::string("\x01x", 2), 2),
                     "Other Plug-Ins", "kept", ""});
    cases.push_back({"a length of 0xFFFFFFFF does not wrap around",
                     Header(2) + Prop("kind", fixture::FourCC("8BFM"), 4) +
                         Prop("name", std::string("\x01y", 2), 0xFFFFFFFFu),
                     "Photoshop Filters", "", ""});
    cases.push_back({"a name whose length byte points past the data is cut",
                     Header(2) +
                         Prop("name",
                              std::string("\x40"
                                          "abc",
                                          4),
                              4) +
                         Prop("catg",
                              std::string("\xFF"
                                          "de",
                                          3),
                              3),
                     "Other Plug-Ins", "abc", "de"});
    cases.push_back({"the last property without its padding still counts",
                     Header(2) + Prop("kind", fixture::FourCC("8BXM"), 4) +
                         Prop("name", std::string("\x02hi", 3), 3, 1),
                     "Photoshop Accelerators", "hi", ""});
    cases.push_back({"a header cut short", std::string("\x01\x00\x00\x00\x00\x00\x05", 7),
                     "Other Plug-Ins", "", ""});
    cases.push_back({"a property header cut short",
                     Header(1) + fixture::FourCC("8BIM") + fixture::FourCC("kind"),
                     "Other Plug-Ins", "", ""});
    cases.push_back({"a kind of two bytes is ignored",
                     Header(2) + Prop("kind", "MF", 2) + Prop("name", std::string("\x01z", 2), 2),
                     "Other Plug-Ins", "z", ""});
    cases.push_back({"an empty name and catg",
                     Header(3) + Prop("name", "", 0) + Prop("catg", std::string("\x00", 1), 1) +
                         Prop("kind", fixture::FourCC("8BFM"), 4),
                     "Photoshop Filters", "", ""});
    cases.push_back({"a NUL inside a name ends it",
                     Header(1) + Prop("name",
                                      std::string("\x05"
                                                  "ab\0cd",
                                                  6),
                                      6),
                     "Other Plug-Ins", "ab", ""});
    cases.push_back({"name and catg are Windows-1252",
                     Header(2) + Prop("name", std::string("\x06Intel\xAE", 7), 7) +
                         Prop("catg", std::string("\x04\x80 \x85x", 5), 5),
                     "Other Plug-Ins", "Intel\xC2\xAE", "\xE2\x82\xAC \xE2\x80\xA6x"});
    cases.push_back({"big-endian codes are not understood",
                     Header(1) + std::string("8BIMkind", 8) + std::string(4, '\0') +
                         std::string("\x04\x00\x00\x00", 4) + "8BFM",
                     "Other Plug-Ins", "", ""});
    return cases;
}

TEST(PlugInAPResources, PiPLWalk) {
    for (const PiPLCase& c : PiPLCases()) {
        SCOPED_TRACE(c.what);
        const std::string file = fixture::PEBuilder(32).Add("PIPL", 16000, c.pipl).Build();
        std::unique_ptr<OS_PEFile> pe = OS_PEFile::FromBuffer(file.data(), file.size());
        ASSERT_NE(pe, nullptr);
        CPlugInAP rec(nullptr, "t.prm");
        rec.m_Category = "Other Plug-Ins";
        rec.SetDescription("t.prm");
        EXPECT_TRUE(rec.ReadResources(*pe));
        EXPECT_EQ(rec.m_Category, c.category);
        EXPECT_EQ(rec.m_PiPLName, c.name);
        EXPECT_EQ(rec.m_PiPLCategory, *c.name != '\0' ? c.catg : "");
        if (*c.name != '\0') {
            const std::string catg = c.catg;
            EXPECT_EQ(rec.GetDescription(), (catg.empty() ? "" : catg + " ") + c.name + " (t.prm)");
        } else {
            EXPECT_EQ(rec.GetDescription(), "t.prm");
        }
    }
}

TEST(PlugInAPResources, TheFirstPiPLIsRead) {
    // Named types (and names) come before numbered ones; among numbers the
    // lowest comes first.
    const std::string file = fixture::PEBuilder(32)
                                 .Add("PIPL", 16001, fixture::PiPLBuilder().Name("second").Build())
                                 .Add("PIPL", 16000, fixture::PiPLBuilder().Name("first").Build())
                                 .Build();
    std::unique_ptr<OS_PEFile> pe = OS_PEFile::FromBuffer(file.data(), file.size());
    ASSERT_NE(pe, nullptr);
    CPlugInAP rec(nullptr, "x.8bf");
    rec.ReadResources(*pe);
    EXPECT_EQ(rec.m_PiPLName, "first");
}

TEST(PlugInAPResources, DamagedTextResources) {
    struct Case {
        const char* what;
        const char* type;
        WORD id;
        std::string data;
        const char* description;
    };
    const std::vector<Case> cases = {
        {"_8BFM without a terminator ends at the resource's end", "_8BFM", 7,
         std::string("\0\0abc", 5), "abc (r.8bf)"},
        // An empty text is a text: the description is built all the same.
        {"_8BFM with an empty text", "_8BFM", 7, std::string("\0\0\0", 3), " (r.8bf)"},
        {"_8BFM of one byte has an empty text", "_8BFM", 7, std::string("\0", 1), " (r.8bf)"},
        {"TEXT of two bytes has an empty text", "TEXT", 1000, std::string("\0\0", 2), " (r.8bf)"},
        {"TEXT with another number is not read", "TEXT", 1001, fixture::TextResource("x"), "r.8bf"},
        {"CLSS with an empty text appends the blank", "CLSS", 1000, std::string(11, '\0'),
         "r.8bf "},
        {"CLSS shorter than its header has an empty text", "CLSS", 1000, std::string(9, '\0'),
         "r.8bf "},
        {"CLSS without a terminator", "CLSS", 1000, std::string(10, '\0') + "cls", "r.8bf cls"},
        {"TYPE cut short", "TYPE", 1000, std::string("\0\0MF", 4), "r.8bf"},
        {"an empty resource", "TEXT", 1000, std::string(), " (r.8bf)"},
        // The texts of resources are Windows-1252.
        {"TEXT in Windows-1252", "TEXT", 1000, std::string("\0\0Caf\xE9 \x80", 8),
         "Caf\xC3\xA9 \xE2\x82\xAC (r.8bf)"},
        {"_8BFM in Windows-1252", "_8BFM", 7, std::string("\0\0Intel\xAE", 8),
         "Intel\xC2\xAE (r.8bf)"},
        {"CLSS in Windows-1252", "CLSS", 1000, std::string(10, '\0') + "\x93q\x94",
         "r.8bf \xE2\x80\x9Cq\xE2\x80\x9D"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = fixture::PEBuilder(32).Add(c.type, c.id, c.data).Build();
        std::unique_ptr<OS_PEFile> pe = OS_PEFile::FromBuffer(file.data(), file.size());
        ASSERT_NE(pe, nullptr);
        CPlugInAP rec(nullptr, "r.8bf");
        rec.m_Category = "Photoshop Filters";
        rec.SetDescription("r.8bf");
        OS_DebugCaptureBegin();
        EXPECT_TRUE(rec.ReadResources(*pe));
        const std::string debug = OS_DebugCaptureTake();
        OS_DebugCaptureEnd();
        EXPECT_EQ(rec.GetDescription(), c.description);
        EXPECT_EQ(rec.m_Category, "Photoshop Filters");
        // An empty resource is reported.
        EXPECT_EQ(debug.find("ZKL_VERIFY failed") != std::string::npos, c.data.empty()) << debug;
    }
}

// ---- Stored form ------------------------------------------------------------------

std::string Text(const std::string& s) {
    return std::string(1, static_cast<char>(s.size())) + s;
}

TEST(PlugInAPSerialize, StoredFormAndRoundTrip) {
    CPlugInAP rec("Z:\\h\\Plug-ins\\a.8bf", "a.8bf");
    rec.m_Category = "Photoshop Filters";
    rec.SetDescription("Render A (a.8bf)");
    rec.m_Version = "1.0";
    rec.m_FileTime = 0x2B4C6D8Eu;
    rec.m_PiPLName = "A";
    rec.m_PiPLCategory = "Render";
    CArchive store(CArchive::store);
    store.WriteObject(&rec);
    const std::string expected =
        std::string("\xFF\xFF\x00\x00\x09\x00", 6) + "CPlugInAP" + Text("VantroHX") +
        Text("Photoshop Filters") + Text("Z:\\h\\Plug-ins\\a.8bf") + Text("a.8bf") +
        Text("Render A (a.8bf)") + Text("1.0") + "\x8E\x6D\x4C\x2B" + Text("A") + Text("Render");
    EXPECT_EQ(store.GetData(), expected);

    CPlugInAP::ClearCategoryCounts();
    CArchive load(CArchive::load, store.GetData());
    std::unique_ptr<CObject> obj(load.ReadObject(RUNTIME_CLASS(CPlugInAP)));
    ASSERT_NE(obj, nullptr);
    auto* back = dynamic_cast<CPlugInAP*>(obj.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_Category, rec.m_Category);
    EXPECT_EQ(back->GetFullPath(), rec.GetFullPath());
    EXPECT_EQ(back->m_RelativePath, rec.m_RelativePath);
    EXPECT_EQ(back->GetDescription(), rec.GetDescription());
    EXPECT_EQ(back->m_Version, rec.m_Version);
    EXPECT_EQ(back->m_FileTime, rec.m_FileTime);
    EXPECT_EQ(back->m_PiPLName, rec.m_PiPLName);
    EXPECT_EQ(back->m_PiPLCategory, rec.m_PiPLCategory);
    EXPECT_EQ(load.BytesLeft(), 0u);
    EXPECT_EQ(CPlugInAP::GetCategoryCount("Photoshop Filters"), 1);
}

TEST(PlugInAPSerialize, EmptyRecord) {
    CPlugInAP rec;
    CArchive store(CArchive::store);
    rec.Serialize(store);
    EXPECT_EQ(store.GetData(), Text("VantroHX") + std::string(5, '\0') + std::string(4, '\0') +
                                   std::string(2, '\0'));
}

TEST(PlugInAPSerialize, WrongTagIsReportedAndReadingGoesOn) {
    const std::string bytes = Text("VantroHY") + Text("Photoshop Format") + Text("Z:\\f.8bi") +
                              Text("f.8bi") + Text("d") + Text("") + std::string("\x01\0\0\0", 4) +
                              Text("n") + Text("c") + Text("next");
    DIAG_ResetForTests();
    ASSERT_TRUE(DIAG_Init(nullptr));
    DIAG_SetMode(DIAG_MODE_DEBUGGER);
    OS_DebugCaptureBegin();
    CPlugInAP::ClearCategoryCounts();
    CArchive load(CArchive::load, bytes);
    CPlugInAP rec;
    rec.Serialize(load);
    const std::string debug = OS_DebugCaptureTake();
    OS_DebugCaptureEnd();
    DIAG_ResetForTests();
    EXPECT_NE(debug.find("sVantroHX==VantroHX in file: "), std::string::npos) << debug;
    EXPECT_EQ(rec.m_Category, "Photoshop Format");
    EXPECT_EQ(rec.m_RelativePath, "f.8bi");
    EXPECT_EQ(rec.m_FileTime, 1u);
    EXPECT_EQ(rec.m_PiPLCategory, "c");
    EXPECT_EQ(load.ReadText(), "next");
    EXPECT_EQ(CPlugInAP::GetCategoryCount("Photoshop Format"), 1);
}

TEST(PlugInAPSerialize, RecordCutShortThrowsToTheReader) {
    const std::string bytes = Text("VantroHX") + Text("Photoshop Format") +
                              "\x05"
                              "ab";
    CArchive load(CArchive::load, bytes);
    CPlugInAP rec;
    int cause = 0;
    EXPECT_FALSE(AfxCatchArchiveErrors([&] { rec.Serialize(load); }, &cause));
    EXPECT_EQ(cause, CArchiveException::endOfFile);
    EXPECT_EQ(rec.m_Category, "Photoshop Format");
}

std::string Described(const std::string& key, bool bTail) {
    return bTail ? "Effect " + key + " (" + key + ")" : "About " + key;
}

TEST(PlugInAPSerialize, DescriptionEndingWithTheRelativePathReadsBackWhole) {
    CPlugInAP rec("Z:\\h\\Plug-ins\\V\\a.8bf", "V\\a.8bf");
    const std::string cases[] = {
        "Render Clouds (V\\a.8bf)", " (V\\a.8bf)",      "(V\\a.8bf)", "Clouds (V\\a.8bf) ",
        "Clouds (W\\a.8bf)",        "Clouds V\\a.8bf)", "",           "V\\a.8bf",
    };
    for (const std::string& text : cases) {
        rec.SetDescription(text);
        EXPECT_EQ(rec.GetDescription(), text);
    }
}

TEST(PlugInAPSerialize, LoadedRecordsShareTheirRepeatedTextsAndStoreTheSameBytes) {
    struct Row {
        const char* key;
        const char* full;
        const char* category;
        const char* version;
    };
    const Row rows[] = {
        {"a.8bf", "Z:\\h\\Plug-ins\\a.8bf", "Photoshop Filters", "1.0"},
        {"V\\b.8bf", "Z:\\h\\Plug-ins\\V\\b.8bf", "Photoshop Filters", "1.0"},
        {"c.8bf", "Z:\\h\\Plug-ins (disabled)\\c.8bf", "Custom Kind", "2.0"},
        {"d.8bf", "Y:\\moved\\other.8bf", "Photoshop Format", "1.0"}, // not its path
        {"e.8bf", "e.8bf", "Photoshop Format", ""},                   // nothing before it
        {"f.8bf", "Z:\\h\\Plug-insf.8bf", "Photoshop Format", ""},    // no separator before it
    };
    CMapStringToOb master;
    for (const Row& row : rows) {
        auto* rec = new CPlugInAP(row.full, row.key);
        rec->m_Category = row.category;
        rec->m_Version = row.version;
        // Every other description ends with " (relative path)", as those
        // made from resources do.
        rec->SetDescription(Described(row.key, (&row - rows) % 2 == 1));
        master[row.key] = rec;
    }
    // Descriptions made of the PIPL category and name, as reading the
    // resources makes them.
    auto* blur = static_cast<CPlugInAP*>(master["a.8bf"]);
    blur->m_PiPLCategory = "Render";
    blur->m_PiPLName = "Blur";
    blur->SetDescription("Render Blur (a.8bf)");
    auto* sharp = static_cast<CPlugInAP*>(master["V\\b.8bf"]);
    sharp->m_PiPLName = "Sharp";
    sharp->SetDescription("Sharp (V\\b.8bf)");
    CArchive store(CArchive::store);
    SerializeMapStringToOb(store, master, RUNTIME_CLASS(CPlugInAP));
    master.DeleteAllObjects();

    CMapStringToOb loaded;
    {
        CArchive load(CArchive::load, store.GetData());
        SerializeMapStringToOb(load, loaded, RUNTIME_CLASS(CPlugInAP));
    }
    ASSERT_EQ(loaded.GetCount(), 6);
    std::vector<const CPlugInAP*> recs;
    for (const auto& [key, value] : loaded) {
        const auto* rec = static_cast<const CPlugInAP*>(value);
        EXPECT_TRUE(rec->m_RelativePath.SharesBytesWith(key)) << key;
        recs.push_back(rec);
    }
    EXPECT_EQ(recs[0]->GetDescription(), "Render Blur (a.8bf)");
    EXPECT_EQ(recs[1]->GetDescription(), "Sharp (V\\b.8bf)");
    for (std::size_t i = 0; i < recs.size(); ++i) {
        EXPECT_EQ(recs[i]->GetFullPath(), rows[i].full) << i;
        if (i >= 2) {
            EXPECT_EQ(recs[i]->GetDescription(), Described(rows[i].key, i % 2 == 1)) << i;
        }
    }
    EXPECT_TRUE(recs[0]->m_Category.IsStatic());
    EXPECT_STREQ(recs[0]->m_Category.c_str(), CPlugInAP::GetCategoryName(13));
    EXPECT_FALSE(recs[2]->m_Category.IsStatic());
    EXPECT_EQ(recs[2]->m_Category, "Custom Kind");
    EXPECT_TRUE(recs[0]->m_Version.SharesBytesWith(recs[3]->m_Version));

    // Stored again, the bytes are the same.
    CArchive again(CArchive::store);
    SerializeMapStringToOb(again, loaded, RUNTIME_CLASS(CPlugInAP));
    EXPECT_EQ(again.GetData(), store.GetData());
    loaded.DeleteAllObjects();
}

} // namespace
