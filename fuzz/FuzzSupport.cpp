/*
 * Gives the fuzz targets one process-wide setup, built on first use and kept across inputs: a
 * temporary folder, a host on it, and a handler that counts messages. Begin() resets the counts,
 * not the folder or host.
 */
#include "fuzz/FuzzSupport.h"

#include "app/HostApp.h"
#include "app/PlugInAP.h"
#include "lib/fw/MessageBox.h"
#include "lib/os/Paths.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace fuzz {
namespace {

std::size_t g_nMessages = 0;

struct Process {
    std::filesystem::path folder;
    std::unique_ptr<CHostApp> host;

    Process() {
        // Messages would go to standard error once per input.
        AfxSetMessageBoxHandler([](const std::string&, UINT type) {
            ++g_nMessages;
            return AfxDefaultMessageBoxAnswer(type);
        });
        std::string tmpl = (std::filesystem::temp_directory_path() / "vhx-fuzz-XXXXXX").string();
        // mkdtemp overwrites the XXXXXX in tmpl's own buffer, so tmpl then holds the real folder
        // name.
        if (mkdtemp(tmpl.data()) == nullptr) {
            std::perror("vhx fuzz: mkdtemp");
            std::abort();
        }
        folder = tmpl;
        const std::string win = OS_FromNativePath(folder.string().c_str());
        host = std::make_unique<CHostApp>(win.c_str());
        CHostApp::Current = host.get();
    }
    ~Process() {
        // Cleared before the host dies, so Current doesn't dangle.
        CHostApp::Current = nullptr;
        host.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

Process& TheProcess() {
    static Process process;
    return process;
}

} // namespace

void Begin() {
    TheProcess();
    // Reset after TheProcess(), so messages raised during first-time setup don't count.
    g_nMessages = 0;
    CPlugInAP::ClearCategoryCounts();
}

CHostApp& Host() {
    return *TheProcess().host;
}

std::size_t MessageCount() {
    return g_nMessages;
}

void Fail(const char* what, const char* file, int line) {
    std::fprintf(stderr, "vhx fuzz: property does not hold: %s (%s:%d)\n", what, file, line);
    std::fflush(stderr);
    // abort() skips static destructors, so ~Process() doesn't run and the folder stays.
    std::abort();
}

} // namespace fuzz
