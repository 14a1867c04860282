// Writes the seed inputs of the fuzz targets (fuzz/seeds/<target>/): plug-in
// files and host programs made by the fixture builder, the resources of the
// real plug-in files of the shared corpus rebuilt into small files, the
// master file and the sets of a demo host, and the built-in set texts.
//
//   fuzz_seeds OUTDIR [CORPUSDIR]
#include "app/HostApp.h"
#include "app/LineIO.h"
#include "app/PlugInSet.h"
#include "app/SwitchJournal.h"
#include "app/VantroDoc.h"
#include "lib/fw/Archive.h"
#include "lib/fw/MessageBox.h"
#include "lib/os/PEFile.h"
#include "lib/os/Paths.h"
#include "lib/zkl/TREE.h"
#include "tools/demohost/DemoHost.h"
#include "tools/fixture/PEBuilder.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path g_Out;
std::map<std::string, std::set<std::string>> g_Written; // target -> contents

void Seed(const std::string& target, const std::string& name, const std::string& bytes) {
    if (!g_Written[target].insert(bytes).second) {
        return; // the same bytes once
    }
    fs::create_directories(g_Out / target);
    std::string file = name;
    for (char& c : file) {
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_')) {
            c = '_';
        }
    }
    std::ofstream(g_Out / target / file, std::ios::binary) << bytes;
}

// One stored set: as the master file's sets read it, and as the clipboard
// carries it (as it is, and in a block the platform rounded up).
void SeedSet(const std::string& name, const std::string& bytes) {
    Seed("setbytes", name, bytes);
    Seed("clipboard", name, bytes);
    std::string block = bytes;
    block.resize((bytes.size() / 4096 + 1) * 4096, '\0');
    Seed("clipboard", name + "-block", block);
}

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The pipl target's input: flags, then each present resource with a length.
std::string PiplInput(bool b64, const std::string* parts /* PIPL TYPE _8BFM TEXT CLSS */) {
    unsigned flags = b64 ? 0x20 : 0;
    int nLast = -1;
    for (int i = 0; i < 5; ++i) {
        if (!parts[i].empty()) {
            flags |= 1u << i;
            nLast = i;
        }
    }
    std::string out(1, static_cast<char>(flags));
    for (int i = 0; i < 5; ++i) {
        if (parts[i].empty()) {
            continue;
        }
        const std::string part = parts[i].substr(0, 0xFFFF);
        if (i != nLast) {
            out += static_cast<char>(part.size() & 0xFF);
            out += static_cast<char>(part.size() >> 8);
        }
        out += part;
    }
    return out;
}

const char* const kCatalogueTypes[] = {"PIPL", "TYPE", "_8BFM", "TEXT", "CLSS"};

// A real plug-in file: its catalogue and version resources in a small file,
// and the pipl target's input.
void FromRealFile(const fs::path& path) {
    auto pe = OS_PEFile::Open(OS_FromNativePath(path.c_str()).c_str());
    if (!pe) {
        return;
    }
    std::vector<OS_PEResource> all;
    pe->EnumResources(all);
    fixture::PEBuilder builder(pe->Is64Bit() ? 64 : 32);
    builder.KeepOrder();
    std::string parts[5];
    for (const OS_PEResource& res : all) {
        const std::string type = res.typeIsId ? "#" + std::to_string(res.typeId) : res.typeName;
        int kind = -1;
        for (int i = 0; i < 5; ++i) {
            kind = type == kCatalogueTypes[i] ? i : kind;
        }
        if (kind < 0 && !(res.typeIsId && res.typeId == OS_RT_VERSION)) {
            continue; // icons, dialogs, bitmaps: not read by the program
        }
        std::string bytes;
        if (!pe->ReadResource(res, bytes)) {
            continue;
        }
        const fixture::ResName name =
            res.nameIsId ? fixture::ResName(res.id) : fixture::ResName(res.name);
        builder.Add(type, name, bytes, res.language);
        if (kind >= 0 && parts[kind].empty()) {
            parts[kind] = bytes;
        }
    }
    const std::string stem = path.stem().string();
    Seed("pe", "real-" + stem, builder.Build());
    // The headers and section table as the real linker wrote them.
    Seed("pe", "real-head-" + stem, Slurp(path).substr(0, 4096));
    Seed("pipl", "real-" + stem, PiplInput(pe->Is64Bit(), parts));
}

void FixtureFiles() {
    struct Case {
        const char* name;
        fixture::PlugInDesc desc;
    };
    std::vector<Case> cases;
    fixture::PlugInDesc d;
    d.name = "Lens Flare...";
    d.catg = "Render";
    d.version = "7.0.1";
    cases.push_back({"filter32", d});
    d.bits = 64;
    d.padding = fixture::PiPLPadding::LengthIncludesPadding;
    cases.push_back({"filter64-padded", d});
    fixture::PlugInDesc t;
    t.kind.clear();
    t.typeKind = "8BFM";
    t.text8bfm = "Old Filter";
    t.text = "A text";
    t.clss = "ClassName";
    t.version = "2.5";
    t.versionBlock = "04090000";
    cases.push_back({"type-text-clss", t});
    fixture::PlugInDesc e;
    e.kind = "eFKT";
    e.name = "Effect";
    e.catg = "Stylize";
    e.language = 0x0411;
    cases.push_back({"effect-ja", e});
    for (const Case& c : cases) {
        const std::string file = fixture::BuildPlugIn(c.desc);
        Seed("pe", "fixture-" + std::string(c.name), file);
        auto pe = OS_PEFile::FromBuffer(file.data(), file.size());
        std::string parts[5];
        for (int i = 0; i < 5; ++i) {
            OS_PEResource res;
            if (pe && pe->FirstResourceOfType(kCatalogueTypes[i], &res)) {
                pe->ReadResource(res, parts[i]);
            }
        }
        Seed("pipl", "fixture-" + std::string(c.name), PiplInput(c.desc.bits == 64, parts));
    }
    // A PiPL whose count claims more properties than it holds.
    std::string parts[5];
    parts[0] = fixture::PiPLBuilder().Kind("8BFM").Name("Short").Count(1000).Build();
    Seed("pipl", "fixture-count", PiplInput(false, parts));
    // Version information with several tables and translations; NE files.
    fixture::VersionInfo vi = fixture::VersionFromText("5.1.2.3");
    vi.tables.push_back({"040704b0", {{"FileVersion", "5,1,2,3"}, {"CompanyName", "x"}}});
    vi.translations.push_back(0x04b00407);
    Seed("pe", "fixture-version-tables", fixture::PEBuilder(32).Version(vi).Build());
    Seed("pe", "fixture-ne", fixture::BuildNE(vi));
    Seed("pe", "fixture-ne-simple", fixture::BuildNE(fixture::VersionFromText("4.0")));
    Seed("pe", "fixture-version-resource", fixture::BuildVersionResource(vi));
    Seed("pe", "fixture-version-resource16", fixture::BuildVersionResource16(vi));
    Seed("pe", "fixture-empty-dll", fixture::PEBuilder(32).Build());
}

// A demo host: its plug-in files, its master file and its sets.
void DemoHost(const demohost::DemoKind& kind) {
    std::string tmpl = (fs::temp_directory_path() / "vhx-seeds-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    const fs::path dir = tmpl;
    const demohost::DemoResult made = demohost::MakeDemoHost(dir.string(), kind);
    if (!made.ok) {
        std::fprintf(stderr, "demo host %s: %s\n", kind.name, made.error.c_str());
        std::exit(1);
    }
    // The folder the kind's executable lies in, and its plug-ins folder.
    fs::path plugIns = dir / "Plug-ins";
    {
        CHostApp host(OS_FromNativePath(made.hostFolder.c_str()).c_str());
        plugIns = OS_ToNativePath((std::string(host.PlugInsRoot) + host.PlugInsFolder).c_str());
        CHostApp* pSavedHost = CHostApp::Current;
        CHostApp::Current = &host;
        CVantroDoc doc(&host);
        CVantroDoc* pSavedDoc = CVantroDoc::Current;
        CVantroDoc::Current = &doc;
        doc.LoadMaster();
        doc.AddFirstStartDefaults();
        doc.SaveMaster();
        Seed("master", std::string("demo-") + kind.name,
             Slurp(fs::path(made.hostFolder) / "config.VantroHX"));
        int n = 0;
        for (const CPlugInSetList* pList : {&doc.m_BaseSets, &doc.m_Sets}) {
            for (int i = 0; i < pList->GetCount() && i < 6; ++i) {
                CPlugInSet copy(*pList->GetAt(i));
                SeedSet(std::string("demo-") + kind.name + "-" + std::to_string(n++),
                        copy.StoreToBytes());
            }
        }
        CMemoryLineWriter writer;
        CPETWriter(writer, &doc.m_MasterList).WriteAll(doc.m_BaseSets, doc.m_Sets);
        Seed("pet", std::string("demo-") + kind.name, writer.Text());
        // The journal of a switch that disables every other plug-in.
        JOURNAL_PLAN plan;
        plan.setName = kind.name;
        plan.enabledFolder = std::string(host.PlugInsRoot) + host.PlugInsFolder;
        plan.disabledFolder = std::string(host.PlugInsRoot) + host.DisabledFolder;
        bool enable = false;
        for (const auto& entry : doc.m_MasterList) {
            plan.moves.push_back({entry.key.str(), enable});
            enable = !enable;
        }
        Seed("journal", std::string("demo-") + kind.name, JOURNAL_Format(plan));
        CVantroDoc::Current = pSavedDoc;
        CHostApp::Current = pSavedHost;
    }
    // A few of its plug-in files (they differ little from one another).
    int n = 0;
    for (const std::string& rel : made.files) {
        if (n++ % 16 == 0) {
            Seed("pe", std::string("demo-") + kind.name + "-" + rel,
                 Slurp(plugIns / fs::path(rel)));
        }
    }
    fs::remove_all(dir);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: fuzz_seeds OUTDIR [CORPUSDIR] [PETDIR]\n");
        return 1;
    }
    g_Out = argv[1];
    CMessageBoxCapture quiet;
    FixtureFiles();
    if (argc > 2 && fs::is_directory(argv[2])) {
        for (const auto& entry : fs::recursive_directory_iterator(argv[2])) {
            if (entry.is_regular_file()) {
                FromRealFile(entry.path());
            }
        }
    }
    for (const demohost::DemoKind& kind : demohost::Kinds()) {
        DemoHost(kind);
    }
    if (argc > 3 && fs::is_directory(argv[3])) {
        for (const auto& entry : fs::directory_iterator(argv[3])) {
            if (entry.path().extension() != ".pet") {
                continue;
            }
            Seed("pet", "builtin-" + entry.path().filename().string(), Slurp(entry.path()));
        }
    }
    // The empty document and the empty set.
    {
        CVantroDoc doc(nullptr);
        CArchive ar(CArchive::store);
        doc.Serialize(ar);
        Seed("master", "empty", ar.TakeData());
        CPlugInSet set;
        SeedSet("empty", set.StoreToBytes());
    }
    // Tree nodes: a leaf, and containers of leaves and containers.
    {
        auto store = [](const CObject& object) {
            CArchive ar(CArchive::store);
            ar.WriteObject(&object);
            return ar.TakeData();
        };
        CTreeNode leaf("leaf", nullptr);
        Seed("treenodes", "leaf", store(leaf));
        CTreeNodes root("Root", nullptr);
        root.Add(new CTreeNode("a", &root));
        auto* pBranch = new CTreeNodes("Branch", &root);
        root.Add(pBranch);
        pBranch->Add(new CTreeNode("b", pBranch));
        pBranch->Add(new CTreeNodes("", pBranch));
        Seed("treenodes", "nested", store(root));
    }
    // Journals of every form: a switch with names that need escapes, an
    // uninstall, no moves.
    {
        JOURNAL_PLAN plan;
        plan.setName = "Lean \"100%\"\n\t";
        plan.enabledFolder = "Z:\\host\\Plug-ins";
        plan.disabledFolder = "Z:\\host\\Plug-ins (disabled)";
        plan.moves = {{"a.8bf", false},
                      {"Filters\\b 100%.8bi", true},
                      {"\xc3\x9c"
                       "ber.8bf",
                       false}};
        Seed("journal", "escapes", JOURNAL_Format(plan));
        plan.uninstall = true;
        plan.setName.clear();
        Seed("journal", "uninstall", JOURNAL_Format(plan));
        plan.moves.clear();
        Seed("journal", "empty", JOURNAL_Format(plan));
    }
    for (const auto& [target, contents] : g_Written) {
        std::printf("%s: %zu seeds\n", target.c_str(), contents.size());
    }
    return 0;
}
