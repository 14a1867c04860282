// The master file a first start writes for each of the original hosts, byte
// for byte: the classification of its plug-ins, their descriptions and
// versions, the built-in sets and the menu and folder base sets. The hosts
// the program learnt later must change nothing of it, also where an original
// host's folder holds plug-in files of the newer kinds.
#include "app/HostApp.h"
#include "app/HostSession.h"
#include "app/PlugInAP.h"
#include "app/VantroDoc.h"
#include "lib/fw/MessageBox.h"
#include "lib/os/Paths.h"
#include "tests/support/TempDir.h"
#include "tools/demohost/DemoHost.h"
#include "tools/fixture/PEBuilder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::uint64_t Fnv1a(const std::string& bytes) {
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : bytes) {
        h = (h ^ c) * 1099511628211ull;
    }
    return h;
}

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A plug-in file of a kind the original hosts never scanned.
void AddNewerKinds(const fs::path& plugins) {
    fixture::PlugInDesc automation;
    automation.bits = 64;
    automation.kind = "8LIZ";
    automation.name = "Fit Image...";
    fixture::PlugInDesc picker;
    picker.bits = 64;
    picker.kind = "8BCM";
    picker.name = "Picker";
    fixture::PlugInDesc general;
    general.kind = "8LIZ"; // an automation plug-in under the general extension
    general.name = "Batch";
    fs::create_directories(plugins / "Automate");
    ASSERT_TRUE(fixture::WriteFile((plugins / "Automate/FitImage.8li").string(),
                                   fixture::BuildPlugIn(automation)));
    ASSERT_TRUE(fixture::WriteFile((plugins / "Automate/Picker.8bc").string(),
                                   fixture::BuildPlugIn(picker)));
    ASSERT_TRUE(fixture::WriteFile((plugins / "Automate/Selection.8bs").string(),
                                   fixture::BuildPlugIn(picker)));
    ASSERT_TRUE(fixture::WriteFile((plugins / "Automate/Batch.8bp").string(),
                                   fixture::BuildPlugIn(general)));
}

TEST(MasterPin, FirstStartOfEachOriginalHostWritesTheSameBytes) {
    struct Case {
        const char* kind;
        std::size_t size;
        std::uint64_t fnv;
    } cases[] = {
    // Each platform's scan meets the files in its own order, and the stored
    // order of the records follows it: the bytes of each build, as the
    // program wrote them before the hosts of today.
#ifdef _WIN32
        {"photoshop", 3815, 0x2b7db482fe233b48ull},   {"premiere5", 21495, 0xaefc2876dbe20b3aull},
        {"premiere42", 17689, 0xe066964a070724d9ull}, {"aftereffects", 2364, 0x91e0cc31e81c2c17ull},
        {"illustrator", 3815, 0x7ae79c4e96b06d76ull},
#else
        {"photoshop", 3815, 0xe4a531dd7693e3aeull},   {"premiere5", 21495, 0x4f005de7d4c5ecb8ull},
        {"premiere42", 17689, 0xe5086c2f548b62cfull}, {"aftereffects", 2364, 0xfdc6e2aa12403629ull},
        {"illustrator", 3815, 0xeafb00230c28280cull},
#endif
    };
    CMessageBoxCapture messages;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        TempDir dir;
        const fs::path host = dir.Native() / "host";
        const demohost::DemoKind* kind = demohost::FindKind(c.kind);
        ASSERT_NE(kind, nullptr);
        ASSERT_TRUE(demohost::MakeDemoHost(host.string(), *kind).ok);
        AddNewerKinds(host / "Plug-ins");

        const std::string root = OS_FromNativePath(host.string().c_str()) + "\\";
        std::unique_ptr<HOST_READ> read = CHostSession::Read(root, {}, TRUE);
        ASSERT_NE(read, nullptr);
        // Where the folder lies and when its files were written are not
        // the program's choice: they are made the same for every run.
        for (const auto& entry : read->pDoc->m_MasterList) {
            auto* rec = static_cast<CPlugInAP*>(entry.value);
            const std::string full = rec->GetFullPath();
            ASSERT_EQ(full.compare(0, root.size(), root), 0) << full;
            rec->SetFullPath("C:\\Host\\" + full.substr(root.size()));
            rec->m_FileTime = 0;
        }
        ASSERT_TRUE(read->pDoc->SaveMaster());
        const std::string bytes = ReadAll(host / "config.VantroHX");
        char got[80];
        std::snprintf(got, sizeof got, "{\"%s\", %zu, 0x%016llxull}", c.kind, bytes.size(),
                      static_cast<unsigned long long>(Fnv1a(bytes)));
        EXPECT_EQ(bytes.size(), c.size) << got;
        EXPECT_EQ(Fnv1a(bytes), c.fnv) << got;
    }
}

} // namespace
