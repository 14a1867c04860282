// The host model over temporary host folders: detection, folder names,
// version rules, the running check and the start of the host.
#include "app/HostApp.h"

#include "lib/base/DIAG.h"
#include "lib/base/STRINGLIST.h"
#include "lib/fw/MessageBox.h"
#include "lib/os/Debug.h"
#include "lib/os/Files.h"
#include "lib/os/Paths.h"
#include "tests/support/Child.h"
#include "tests/support/ProcessTable.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/host/HostFixture.h"
#include "tests/support/host/HostStartRecorder.h"
#include "tools/fixture/PEBuilder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// ---- Detection -----------------------------------------------------------

struct DetectCase {
    const char* what;
    std::vector<std::string> files;   // written as host executables
    std::vector<std::string> folders; // created empty
    int hostIndex;
    const char* exeFile; // the file name m_PathName ends with; "" for none
    const char* plugIns;
    const char* disabled;
    const char* displayName;
    const char* windowClass; // nullptr for none
    const char* builtInSets; // nullptr for none
    int iconId;
};

const DetectCase kDetectCases[] = {
    {"photoshop",
     {"Photoshp.exe"},
     {"Plug-ins"},
     1,
     "Photoshp.exe",
     "Plug-ins",
     "Plug-ins (disabled)",
     "Adobe Photoshop",
     "Photoshop",
     "PHOTOSHOP4x",
     15},
    {"premiere before photoshop",
     {"Photoshp.exe", "Premiere.exe"},
     {"Plug-ins"},
     0,
     "Premiere.exe",
     "Plug-ins",
     "Plug-ins (disabled)",
     "Adobe Premiere",
     "DemonMain32",
     "PREMIERE5x",
     19},
    {"after effects, Plugins folder",
     {"AfterFX.exe"},
     {"Plugins"},
     2,
     "AfterFX.exe",
     "Plugins",
     "Plugins (disabled)",
     "Adobe After Effects",
     "AE_CApplication_Cls",
     "AFTERFX3x",
     10},
    {"illustrator, both folders: Plug-ins wins",
     {"Illustrator.exe"},
     {"Plugins", "Plug-ins"},
     3,
     "Illustrator.exe",
     "Plug-ins",
     "Plug-ins (disabled)",
     "Adobe Illustrator",
     "Illustrator",
     "ILLUSTRATOR",
     12},
    {"after effects before illustrator",
     {"Illustrator.exe", "AfterFX.exe"},
     {},
     2,
     "AfterFX.exe",
     "Plugins",
     "Plugins (disabled)",
     "Adobe After Effects",
     "AE_CApplication_Cls",
     "AFTERFX3x",
     10},
    {"no host, no folder", {}, {}, 5, "", "Plugins", "Plugins (disabled)", "", nullptr, nullptr, 1},
    {"no host, other programs only",
     {"PhotoshopElementsEditor.exe", "VantroHX.exe"},
     {"Plug-ins"},
     5,
     "",
     "Plug-ins",
     "Plug-ins (disabled)",
     "",
     nullptr,
     nullptr,
     1},
    {"executable name in other letter case",
     {"PHOTOSHP.EXE"},
     {"Plug-ins"},
     1,
     "PHOTOSHP.EXE",
     "Plug-ins",
     "Plug-ins (disabled)",
     "Adobe Photoshop",
     "Photoshop",
     "PHOTOSHOP4x",
     15},
    {"plug-ins folder in other letter case",
     {"Photoshp.exe"},
     {"PLUG-INS"},
     1,
     "Photoshp.exe",
     "PLUG-INS",
     "Plug-ins (disabled)",
     "Adobe Photoshop",
     "Photoshop",
     "PHOTOSHOP4x",
     15},
    {"plugins folder in other letter case",
     {"AfterFX.exe"},
     {"plugins"},
     2,
     "AfterFX.exe",
     "plugins",
     "Plugins (disabled)",
     "Adobe After Effects",
     "AE_CApplication_Cls",
     "AFTERFX3x",
     10},
    // The disabled folder is found as the plug-ins folder is.
    {"disabled folder of another letter case than the plug-ins folder",
     {"Photoshp.exe"},
     {"Plug-Ins", "Plug-ins (disabled)"},
     1,
     "Photoshp.exe",
     "Plug-Ins",
     "Plug-ins (disabled)",
     "Adobe Photoshop",
     "Photoshop",
     "PHOTOSHOP4x",
     15},
    {"disabled folder paired with the plug-ins folder's own letter case",
     {"Photoshp.exe"},
     {"PLUG-INS", "PLUG-INS (disabled)"},
     1,
     "Photoshp.exe",
     "PLUG-INS",
     "PLUG-INS (disabled)",
     "Adobe Photoshop",
     "Photoshop",
     "PHOTOSHOP4x",
     15},
    {"disabled folder in a letter case of its own",
     {"Photoshp.exe"},
     {"Plug-ins", "plug-ins (DISABLED)"},
     1,
     "Photoshp.exe",
     "Plug-ins",
     "plug-ins (DISABLED)",
     "Adobe Photoshop",
     "Photoshop",
     "PHOTOSHOP4x",
     15},
    {"a file named like the disabled folder is no folder",
     {"Photoshp.exe", "plug-ins (disabled)"},
     {"Plug-Ins"},
     1,
     "Photoshp.exe",
     "Plug-Ins",
     "Plug-ins (disabled)",
     "Adobe Photoshop",
     "Photoshop",
     "PHOTOSHOP4x",
     15},
};

// A file name as the file system tells names apart: Windows does not tell
// letter case apart, so there the model may keep its own spelling of the
// same file or folder.
std::string AsTheFileSystemSees(std::string name) {
#ifdef _WIN32
    for (char& ch : name) {
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
#endif
    return name;
}

TEST(HostAppDetect, TableOfFolders) {
    for (const DetectCase& c : kDetectCases) {
        SCOPED_TRACE(c.what);
        HostFixture host;
        for (const std::string& f : c.files) {
            host.Dir().WriteFile(f, HostFixture::HostExeBytes("6.0"));
        }
        for (const std::string& d : c.folders) {
            fs::create_directories(host.Dir().Native() / d);
        }
        CHostApp& app = host.Rebuild();
        EXPECT_EQ(CHostApp::Current, &app);
        EXPECT_EQ(app.HostIndex, c.hostIndex);
        EXPECT_EQ(std::string(app.AppRoot), host.Root());
        if (*c.exeFile == '\0') {
            EXPECT_TRUE(app.m_PathName.empty());
            EXPECT_TRUE(app.m_sVersion.empty());
            EXPECT_EQ(app.m_Version, 0u);
        } else {
            EXPECT_EQ(AsTheFileSystemSees(app.m_PathName),
                      AsTheFileSystemSees(host.Root() + c.exeFile));
            EXPECT_EQ(app.m_sVersion, "6.0");
            EXPECT_EQ(app.m_Version, 0x00060000u);
        }
        EXPECT_EQ(AsTheFileSystemSees(app.PlugInsFolder), AsTheFileSystemSees(c.plugIns));
        EXPECT_EQ(AsTheFileSystemSees(app.DisabledFolder), AsTheFileSystemSees(c.disabled));
        EXPECT_EQ(app.GetDisplayName(), c.displayName);
        std::string display = "unchanged";
        const char* windowClass = app.GetHostWindowClass(display);
        if (c.windowClass == nullptr) {
            EXPECT_EQ(windowClass, nullptr);
            EXPECT_EQ(display, "unchanged");
        } else {
            EXPECT_STREQ(windowClass, c.windowClass);
            EXPECT_EQ(display, c.displayName);
        }
        if (c.builtInSets == nullptr) {
            EXPECT_EQ(app.GetBuiltInSetsName(), nullptr);
        } else {
            EXPECT_STREQ(app.GetBuiltInSetsName(), c.builtInSets);
        }
        EXPECT_EQ(app.GetHostIconID(), c.iconId);
    }
}

TEST(HostAppDetect, FolderNamedLikeTheHostIsNoHost) {
    HostFixture host;
    fs::create_directories(host.Dir().Native() / "Photoshp.exe");
    fs::create_directories(host.Dir().Native() / "premiere.EXE");
    EXPECT_EQ(host.Rebuild().HostIndex, 5);
}

TEST(HostAppDetect, RootWithoutTrailingSeparatorGainsOne) {
    HostFixture host;
    host.MakeHost("Photoshp.exe", "7.0");
    CHostApp app(host.Dir().Win().c_str());
    EXPECT_EQ(std::string(app.AppRoot), host.Root());
    EXPECT_EQ(app.HostIndex, 1);
}

TEST(HostAppDetect, FixtureRestoresCurrent) {
    CHostApp* before = CHostApp::Current;
    {
        HostFixture host;
        host.MakeHost();
        EXPECT_EQ(CHostApp::Current, &host.Host());
    }
    EXPECT_EQ(CHostApp::Current, before);
}

// ---- Premiere's version rules ----------------------------------------------

TEST(HostAppPremiere, VersionSelectsSetsAndIcon) {
    struct Case {
        const char* fileVersion;
        const char* sets;
        int icon;
        DWORD versionMS;
    };
    const Case cases[] = {
        {"4.2", "PREMIERE42", 17, 0x00040002u},     {"5.1", "PREMIERE5x", 19, 0x00050001u},
        {"5.0.0.1", "PREMIERE5x", 19, 0x00050000u}, {"6.0", "PREMIERE5x", 19, 0x00060000u},
        {"3.0", "PREMIERE42", 17, 0x00030000u},     {"", "PREMIERE42", 17, 0u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileVersion);
        HostFixture host;
        OS_DebugCaptureBegin();
        CHostApp& app = host.MakeHost("Premiere.exe", c.fileVersion);
        const std::string debug = OS_DebugCaptureTake();
        OS_DebugCaptureEnd();
        EXPECT_EQ(app.HostIndex, 0);
        EXPECT_EQ(app.m_sVersion, c.fileVersion);
        EXPECT_EQ(app.m_Version, c.versionMS);
        EXPECT_STREQ(app.GetBuiltInSetsName(), c.sets);
        EXPECT_EQ(app.GetHostIconID(), c.icon);
        // A host without version information is reported, and still runs.
        const bool reported = debug.find("ZKL_VERIFY failed") != std::string::npos &&
                              debug.find("GetModuleVersion") != std::string::npos;
        EXPECT_EQ(reported, *c.fileVersion == '\0') << debug;
    }
}

// ---- Version information ---------------------------------------------------

TEST(HostAppVersion, StringTableChoice) {
    using fixture::StringTable;
    using fixture::VersionInfo;
    struct Case {
        const char* what;
        VersionInfo vi;
        const char* expected;
    };
    auto table = [](const char* block, const char* value) {
        StringTable t;
        t.block = block;
        t.strings = {{"CompanyName", "Somebody"}, {"FileVersion", value}};
        return t;
    };
    std::vector<Case> cases;
    {
        VersionInfo vi = fixture::VersionFromText("1.0");
        vi.tables = {table("040904b0", "from b0"), table("040904e4", "from e4")};
        vi.translations = {0x04b00409u};
        cases.push_back({"040904e4 wins over the translation", vi, "from e4"});
    }
    {
        VersionInfo vi = fixture::VersionFromText("1.0");
        vi.tables = {table("040904B0", "from B0"), table("040904E4", "upper case e4")};
        vi.translations = {};
        cases.push_back({"block names in upper case", vi, "upper case e4"});
    }
    {
        VersionInfo vi = fixture::VersionFromText("1.0");
        vi.tables = {table("041104b0", "japanese"), table("04090000", "neutral")};
        vi.translations = {0x00000409u};
        cases.push_back({"the translation names the block", vi, "neutral"});
    }
    {
        VersionInfo vi = fixture::VersionFromText("1.0");
        vi.tables = {table("041104b0", "first table")};
        vi.hasVarFileInfo = false;
        vi.translations = {};
        cases.push_back({"no translation: the first table", vi, "first table"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        ASSERT_TRUE(fixture::PEBuilder(32).Executable().Version(c.vi).Write(
            (dir.Native() / "x.exe").string()));
        DWORD major = 1;
        DWORD minor = 1;
        std::string text = "stale";
        EXPECT_TRUE(CHostApp::GetModuleVersion(dir.Win("x.exe").c_str(), &major, &minor, &text));
        EXPECT_EQ(text, c.expected);
        EXPECT_EQ(major, 0x00010000u);
        EXPECT_EQ(minor, 0u);
    }
}

TEST(HostAppVersion, FilesWithoutVersion) {
    TempDir dir;
    dir.WriteFile("none.exe", HostFixture::HostExeBytes(""));
    dir.WriteFile("text.exe", "this is not an executable");
    dir.WriteFile("empty.exe", "");
    fixture::VersionInfo noFixed = fixture::VersionFromText("2.0");
    noFixed.hasFixed = false;
    ASSERT_TRUE(
        fixture::PEBuilder(32).Version(noFixed).Write((dir.Native() / "nofixed.exe").string()));

    struct Case {
        const char* file;
        BOOL result;
        const char* text;
    };
    const Case cases[] = {
        {"none.exe", FALSE, ""},    {"text.exe", FALSE, ""},       {"empty.exe", FALSE, ""},
        {"missing.exe", FALSE, ""}, {"nofixed.exe", FALSE, "2.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        DWORD major = 7;
        DWORD minor = 7;
        std::string text = "stale";
        EXPECT_EQ(CHostApp::GetModuleVersion(dir.Win(c.file).c_str(), &major, &minor, &text),
                  c.result);
        EXPECT_EQ(major, 0u);
        EXPECT_EQ(minor, 0u);
        EXPECT_EQ(text, c.text);
    }
}

TEST(HostAppFolder, ProgramFolderIsTheTestProgramsFolder) {
    const std::string folder = CHostApp::GetProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '\\');
    char exe[OS_MAX_PATH + 1];
    ASSERT_GT(OS_GetModuleFileName(exe, sizeof exe), 0u);
    EXPECT_EQ(std::string(exe).substr(0, folder.size()), folder);
    EXPECT_EQ(std::string(exe).find('\\', folder.size()), std::string::npos);
}

// ---- Running check -----------------------------------------------------------

TEST(HostAppRunning, MessagesWhileTheHostRuns) {
    HostFixture host;
    CHostApp& app = host.MakeHost("AfterFX.exe", "5.0");
    ASSERT_EQ(app.HostIndex, 2);
    FakeProcessTable table;
    {
        CMessageBoxCapture capture;
        EXPECT_FALSE(app.IsHostRunning());
        EXPECT_TRUE(app.CanSwitchSets());
        EXPECT_TRUE(capture.Texts().empty());
    }
    const int id = table.Add({{"C:\\Program Files\\Adobe\\After Effects 5.0\\AFTERFX.EXE"}});
    {
        ASSERT_TRUE(app.IsHostRunning());
        CMessageBoxCapture capture;
        EXPECT_FALSE(app.CanSwitchSets());
        EXPECT_FALSE(app.LaunchHost(nullptr));
        ASSERT_EQ(capture.Messages().size(), 2u);
        EXPECT_EQ(capture.Messages()[0].text,
                  "Adobe After Effects is currently running.  Cannot switch sets.");
        EXPECT_EQ(capture.Messages()[0].type & MB_ICONMASK, MB_ICONERROR);
        EXPECT_EQ(capture.Messages()[1].text, "Adobe After Effects is already running.");
        EXPECT_EQ(capture.Messages()[1].type & MB_ICONMASK, MB_ICONERROR);
    }
    table.Remove(id);
    EXPECT_FALSE(app.IsHostRunning());
#ifndef _WIN32
    // While Wine starts the host, and once a launcher has started it under
    // another first word: running all the same.
    table.Add({{"/usr/lib/wine/wine64", app.m_PathName}});
    EXPECT_TRUE(app.IsHostRunning());
    FakeProcessTable other;
    other.Add({{"aftereffects"},
               "/usr/lib/wine/wine64-preloader",
               FakeProcessTable::MapsLine(host.Native("AfterFX.exe"))});
    EXPECT_TRUE(app.IsHostRunning());
#endif
}

TEST(HostAppRunning, NoHostIsNeverRunning) {
    HostFixture host;
    CHostApp& app = host.Rebuild();
    ASSERT_EQ(app.HostIndex, 5);
    CMessageBoxCapture capture;
    EXPECT_FALSE(app.IsHostRunning());
    EXPECT_TRUE(app.CanSwitchSets());
    EXPECT_FALSE(app.LaunchHost(nullptr));
    EXPECT_TRUE(capture.Texts().empty());
}

// ---- Starting the host ---------------------------------------------------------

TEST(HostAppLaunch, EveryFileArrivesAsOneArgument) {
    HostFixture host;
    CHostApp& app = host.MakeHost("Photoshp.exe", "7.0");
    TempDir recordDir;
    const HostStartRecorder starts(recordDir, host.Native("Photoshp.exe"));

    struct Case {
        const char* what;
        std::vector<std::string> files;
        std::vector<std::string> expected; // after the host's own path
    };
    const std::vector<Case> cases = {
        {"no files", {}, {}},
        {"three files in order",
         {"Z:\\tmp\\b.psd", "Z:\\tmp\\a.psd", "Z:\\tmp\\c.psd"},
         {"Z:\\tmp\\b.psd", "Z:\\tmp\\a.psd", "Z:\\tmp\\c.psd"}},
        {"blanks, quotes and shell characters",
         {"Z:\\my pictures\\a b.psd", "Z:\\x\\\"quoted\".psd",
          "Z:\\x\\it's $HOME; %PATH% ^ `x` &.psd"},
         {"Z:\\my pictures\\a b.psd", "Z:\\x\\\"quoted\".psd",
          "Z:\\x\\it's $HOME; %PATH% ^ `x` &.psd"}},
#ifndef _WIN32
        {"a platform path goes in Windows form",
         {"/tmp/some dir/p.psd"},
         {"Z:\\tmp\\some dir\\p.psd"}},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        STRINGLIST* files = STRINGLIST_Construct(OS_MAX_PATH + 1);
        ASSERT_NE(files, nullptr);
        for (const std::string& f : c.files) {
            ASSERT_TRUE(STRINGLIST_Add(files, f.c_str()));
        }
        CMessageBoxCapture capture;
        EXPECT_TRUE(app.LaunchHost(files));
        STRINGLIST_Destruct(files);
        std::vector<std::string> expected = {app.m_PathName};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(starts.Arguments(), expected);
        EXPECT_TRUE(capture.Texts().empty());
    }
    // A null list is the same as an empty one.
    EXPECT_TRUE(app.LaunchHost(nullptr));
    EXPECT_EQ(starts.Arguments(), std::vector<std::string>{app.m_PathName});
}

// WaitForHostStart: seen when the started process shows as the host; not
// when it ends without that, or in time. On POSIX the started process is a
// stand-in for wine that enters itself in the fake process table, as Wine
// shows while it starts a program; on Windows the stand-in host, with the
// host's window or none.
TEST(HostAppLaunch, WaitsUntilTheHostIsSeenOrItsStarterEnds) {
    HostFixture host;
    CHostApp& app = host.MakeHost("Photoshp.exe", "7.0");
    FakeProcessTable table;
    struct Case {
        const char* what;
        const char* script;      // POSIX: what the stand-in for wine does
        const char* windowClass; // Windows: the stand-in host's window
        const char* seconds;     // Windows: how long the stand-in host stays
        int timeoutMs;
        BOOL seen;
    };
    const std::vector<Case> cases = {
        {"the host shows",
         "d=\"$VHX_TEST_PROCESS_TABLE/$$\"; mkdir \"$d\"; echo \"$$ (wine) S\" > \"$d/stat\"\n"
         "printf '%s\\0' /usr/lib/wine/wine64 \"$1\" > \"$d/cmdline\"; sleep 2\n",
         "Photoshop", "2", 60000, TRUE},
        {"the starter ends", "exit 1\n", "", "0", 60000, FALSE},
        {"nothing shows in time", "sleep 2\n", "", "2", 200, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
#ifdef _WIN32
        std::filesystem::copy_file(BuiltProgram("vhx_standin_host"), host.Native("Photoshp.exe"),
                                   std::filesystem::copy_options::overwrite_existing);
        const ScopedEnv windowClass("VHX_STANDIN_CLASS", c.windowClass);
        const ScopedEnv seconds("VHX_STANDIN_SECONDS", c.seconds);
#else
        host.Dir().WriteFile("wine.sh", std::string("#!/bin/sh\n") + c.script);
        std::filesystem::permissions(host.Native("wine.sh"), std::filesystem::perms::owner_all);
        const ScopedEnv wine("WINE", host.Native("wine.sh").c_str());
#endif
        OS_STARTED_PROGRAM started;
        ASSERT_TRUE(app.LaunchHost(nullptr, &started));
        EXPECT_EQ(app.WaitForHostStart(started, c.timeoutMs), c.seen);
        for (int i = 0; i < 6000 && !OS_HasProgramEnded(started); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(OS_HasProgramEnded(started));
        std::filesystem::remove_all(table.Folder());
        std::filesystem::create_directory(table.Folder());
    }
}

TEST(HostAppLaunch, ProgramThatCannotStartIsReported) {
    HostFixture host;
    CHostApp& app = host.MakeHost("Photoshp.exe", "7.0");
#ifdef _WIN32
    // The host's executable gone since the host was found.
    std::filesystem::remove(host.Native("Photoshp.exe"));
#else
    const ScopedEnv wine("WINE", (host.Dir().Native() / "no such wine").c_str());
#endif
    OS_DebugCaptureBegin();
    EXPECT_FALSE(app.LaunchHost(nullptr));
    const std::string debug = OS_DebugCaptureTake();
    OS_DebugCaptureEnd();
    EXPECT_NE(debug.find("ZKL_VERIFY failed"), std::string::npos) << debug;
    EXPECT_NE(debug.find("OS_StartProgram"), std::string::npos) << debug;
}

} // namespace
