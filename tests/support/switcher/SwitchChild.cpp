// A helper program of the kill tests: switches one host to one of its sets,
// in-process, with every folder acting as a file system of its own (every
// move then copies), so that a test can kill it at any moment of a copying
// switch without mounting anything.
//
//   vhx_switch_child HOST_FOLDER SET_NAME
//
// HOST_FOLDER in the program's Windows form with a trailing separator.
// Exits 0 once the switch has run, 1 when the host has no such set, 2 on a
// wrong command line. The host-running check reads the test's fake process
// table (VHX_TEST_PROCESS_TABLE).
#include "app/HostApp.h"
#include "app/PlugInSet.h"
#include "app/VantroDoc.h"
#include "lib/base/STRINGLIST.h"
#include "lib/fw/MessageBox.h"
#include "lib/os/Sys.h"

#include <string>
#include <vector>

#ifdef _WIN32
#include "lib/os/CommandLine.h"
#endif

namespace {

int Switch(const std::vector<std::string>& args) {
    if (args.size() != 3) {
        return 2;
    }
    const std::string& root = args[1];
    const std::string& name = args[2];
    CMessageBoxCapture quiet;
    OS_FaultSplitFileSystems(true);
    CHostApp host(root.c_str());
    CHostApp::Current = &host;
    CVantroDoc doc(&host);
    doc.LoadMaster();
    const CPlugInSet* set = doc.m_Sets.FindSetByName(name);
    if (set == nullptr) {
        return 1;
    }
    STRINGLIST_HOLDER enabled;
    set->GetEnabledPlugIns(enabled.Out());
    SWITCH_OPTIONS options;
    options.setName = name;
    doc.SwitchPlugIns(enabled.Get(), options);
    return 0;
}

} // namespace

#ifdef _WIN32
// The wide entry point: the arguments arrive whole, whatever the code page.
int wmain(int argc, wchar_t** argv) {
    return Switch(OS_Utf8Arguments(argc, argv));
}
#else
int main(int argc, char** argv) {
    return Switch(std::vector<std::string>(argv, argv + argc));
}
#endif
