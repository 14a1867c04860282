// The hosts of today on Windows, with a running stand-in host in each layout
// of today: the running check sees its process by the host's image name,
// and its window by the host's class (an After Effects of today by the class
// that names its version) whatever program shows it.
#include "app/HostApp.h"
#include "lib/fw/MessageBox.h"
#include "lib/os/Paths.h"
#include "lib/os/Win32.h"
#include "tests/support/Child.h"
#include "tests/support/ProcessTable.h"
#include "tests/support/TempDir.h"
#include "tools/demohost/DemoHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

bool WaitUntil(const CHostApp& host, BOOL running) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (host.IsHostRunning() != running) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

TEST(HostsOfTodayWin32, TheRunningCheckSeesEachHostByItsProcessAndItsWindow) {
    // The platform's own processes, not the empty table every test program
    // starts with.
    ProcessTableScope systemProcesses(nullptr);
    struct Case {
        const char* kind;
        const char* exeName;     // the stand-in's name: the host's, or another
        const char* windowClass; // the stand-in's window ("" none)
    } cases[] = {
        {"photoshop2025", "Photoshop.exe", ""},
        {"photoshop2025", "other.exe", "Photoshop"},
        {"aftereffects2025", "AfterFX.exe", ""},
        {"aftereffects2025", "other.exe", "AE_CApplication_25.1"},
        {"illustrator2025", "Illustrator.exe", ""},
        {"illustrator2025", "other.exe", "illustrator"},
        {"premierepro2025", "Adobe Premiere Pro.exe", ""},
        {"premierepro2025", "other.exe", "Premiere Pro"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + ": " + c.exeName + " with window class '" +
                     c.windowClass + "'");
        TempDir dir;
        const demohost::DemoKind* kind = demohost::FindKind(c.kind);
        ASSERT_NE(kind, nullptr);
        const demohost::DemoResult made =
            demohost::MakeDemoHost((dir.Native() / "host").string(), *kind);
        ASSERT_TRUE(made.ok) << made.error;
        const CHostApp host((OS_FromNativePath(made.hostFolder.c_str()) + "\\").c_str());
        ASSERT_GE(host.HostIndex, 0);
        ASSERT_FALSE(host.IsHostRunning());

        const fs::path exe = fs::path(made.hostFolder) / c.exeName;
        fs::copy_file(BuiltProgram("vhx_standin_host"), exe, fs::copy_options::overwrite_existing);
        Child child;
        Child::Options o;
        o.addEnv = {std::string("VHX_STANDIN_CLASS=") + c.windowClass};
        ASSERT_TRUE(child.Start({exe.string()}, o));
        EXPECT_TRUE(WaitUntil(host, TRUE));
        {
            CMessageBoxCapture capture;
            EXPECT_FALSE(host.CanSwitchSets());
            ASSERT_EQ(capture.Messages().size(), 1u);
            EXPECT_EQ(capture.Messages()[0].text,
                      host.GetDisplayName() + " is currently running.  Cannot switch sets.");
        }
        child.Kill();
        child.Wait(60);
        EXPECT_TRUE(WaitUntil(host, FALSE));
    }
}

} // namespace
