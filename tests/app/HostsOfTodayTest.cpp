// The hosts of today (Photoshop, After Effects, Illustrator and Premiere Pro
// as their installers lay them out, with 64-bit plug-ins): found after the
// original hosts, their plug-ins read and classified, their first-start
// sets, a switch and its way back, the running check and the host's start.
#include "app/HostApp.h"
#include "app/HostSession.h"
#include "app/PlugInAP.h"
#include "app/PlugInSet.h"
#include "app/PlugInSetList.h"
#include "app/VantroDoc.h"
#include "lib/base/STRINGLIST.h"
#include "lib/fw/MessageBox.h"
#include "lib/os/Paths.h"
#include "lib/os/Text.h"
#include "tests/app/VantroDocTestUtil.h"
#include "tests/support/ProcessTable.h"
#include "tests/support/TempDir.h"
#include "tests/support/host/HostStartRecorder.h"
#include "tools/demohost/DemoHost.h"
#include "tools/fixture/PEBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A folder in the Windows form, with one trailing separator.
std::string WinFolder(const fs::path& native) {
    std::string text = native.string();
    while (text.size() > 1 && (text.back() == '/' || text.back() == '\\')) {
        text.pop_back();
    }
    return OS_FromNativePath(text.c_str()) + "\\";
}

// A demo host of one of today's kinds in a temporary folder.
struct TodayHost {
    explicit TodayHost(const char* kindName) : kind(demohost::FindKind(kindName)) {
        if (kind == nullptr) {
            ADD_FAILURE() << "no demo kind " << kindName;
            return;
        }
        made = demohost::MakeDemoHost((dir.Native() / "host").string(), *kind);
        EXPECT_TRUE(made.ok) << made.error;
    }
    fs::path Root() const { return dir.Native() / "host"; }
    std::string ProgramFolder() const { return WinFolder(made.hostFolder); }

    TempDir dir;
    const demohost::DemoKind* kind;
    demohost::DemoResult made;
};

struct TodayCase {
    const char* kind;
    int hostIndex;
    const char* displayName;
    const char* windowClass;
    const char* builtInSets;
    int iconId;
    const char* plugInsRoot; // below the demo folder, where the plug-ins folder lies
    DWORD version;           // the most significant half of the file version
};

const TodayCase kTodayCases[] = {
    {"photoshop2025", 6, "Adobe Photoshop", "Photoshop", "PHOTOSHOPCC", 15, "", 0x001A0001u},
    {"aftereffects2025", 2, "Adobe After Effects", "AE_CApplication_Cls", "AFTERFX3x", 10,
     "Adobe After Effects 2025/Support Files", 0x00190001u},
    {"illustrator2025", 7, "Adobe Illustrator", "illustrator", "ILLUSTRATORCC", 12, "",
     0x001D0001u},
    {"premierepro2025", 8, "Adobe Premiere Pro", "Premiere Pro", "PREMIEREPRO", 19,
     "Adobe Premiere Pro 2025", 0x00190001u},
};

TEST(HostsOfToday, EachLayoutIsFoundWithItsVersionNamesAndFolders) {
    for (const TodayCase& c : kTodayCases) {
        SCOPED_TRACE(c.kind);
        TodayHost today(c.kind);
        CHostApp app(today.ProgramFolder().c_str());
        EXPECT_EQ(app.HostIndex, c.hostIndex);
        EXPECT_EQ(app.GetDisplayName(), c.displayName);
        std::string display;
        EXPECT_STREQ(app.GetHostWindowClass(display), c.windowClass);
        EXPECT_STREQ(app.GetBuiltInSetsName(), c.builtInSets);
        EXPECT_EQ(app.GetHostIconID(), c.iconId);
        EXPECT_EQ(app.m_sVersion, today.kind->version);
        EXPECT_EQ(app.m_Version, c.version);
        EXPECT_EQ(std::string(app.AppRoot), today.ProgramFolder());
        EXPECT_EQ(std::string(app.PlugInsRoot), WinFolder(today.Root() / c.plugInsRoot));
        EXPECT_STREQ(app.PlugInsFolder, "Plug-ins");
        EXPECT_STREQ(app.DisabledFolder, "Plug-ins (disabled)");
        EXPECT_TRUE(app.IsHostFolder());
        EXPECT_EQ(app.IsHostOfToday(), c.hostIndex >= 6);
    }
}

// Folders and names in any letter case; the original hosts first wherever
// an executable of theirs lies; an Illustrator.exe becomes one of today's
// only in its program folder and with no plug-ins folder beside it.
TEST(HostsOfToday, DetectionOrderAndLetterCase) {
    struct Case {
        const char* what;
        std::vector<std::string> files;   // host executables, below the folder
        std::vector<std::string> folders; // created empty
        const char* programFolder;        // the folder the host model is built on
        int hostIndex;
        const char* plugInsRoot; // below the folder
        const char* plugIns;
    } cases[] = {
        {"photoshop in other letter case", {"PHOTOSHOP.EXE"}, {"plug-ins"}, "", 6, "", "plug-ins"},
        {"premiere pro in other letter case",
         {"adobe premiere pro.exe"},
         {"PLUG-INS", "PLUG-INS (disabled)"},
         "",
         8,
         "",
         "PLUG-INS"},
        {"photoshop 7 before photoshop of today",
         {"Photoshp.exe", "Photoshop.exe"},
         {"Plug-ins"},
         "",
         1,
         "",
         "Plug-ins"},
        {"after effects before premiere pro",
         {"AfterFX.exe", "Adobe Premiere Pro.exe"},
         {"Plug-ins"},
         "",
         2,
         "",
         "Plug-ins"},
        {"illustrator of today in other letter case",
         {"support files/CONTENTS/windows/ILLUSTRATOR.exe"},
         {"PLUG-INS"},
         "support files/CONTENTS/windows",
         7,
         "",
         "PLUG-INS"},
        {"illustrator with a plug-ins folder beside it stays the original",
         {"Support Files/Contents/Windows/Illustrator.exe"},
         {"Plug-ins", "Support Files/Contents/Windows/Plugins"},
         "Support Files/Contents/Windows",
         3,
         "Support Files/Contents/Windows",
         "Plugins"},
        {"illustrator with no plug-ins folder anywhere stays the original",
         {"Support Files/Contents/Windows/Illustrator.exe"},
         {},
         "Support Files/Contents/Windows",
         3,
         "Support Files/Contents/Windows",
         "Plugins"},
        {"illustrator elsewhere stays the original",
         {"Program/Illustrator.exe"},
         {"Plug-ins"},
         "Program",
         3,
         "Program",
         "Plugins"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        for (const std::string& f : c.files) {
            dir.WriteFile(f, fixture::BuildHost("26.0", 64));
        }
        for (const std::string& d : c.folders) {
            fs::create_directories(dir.Native() / d);
        }
        fs::create_directories(dir.Native() / c.programFolder);
        CHostApp app(WinFolder(dir.Native() / c.programFolder).c_str());
        EXPECT_EQ(app.HostIndex, c.hostIndex);
        EXPECT_EQ(std::string(app.PlugInsRoot), WinFolder(dir.Native() / c.plugInsRoot));
        EXPECT_EQ(std::string(app.AppRoot), WinFolder(dir.Native() / c.programFolder));
#ifdef _WIN32
        // Names that differ only in letter case are one name there.
        EXPECT_EQ(OS_CompareNoCase(app.PlugInsFolder, c.plugIns), 0) << app.PlugInsFolder;
#else
        EXPECT_STREQ(app.PlugInsFolder, c.plugIns);
#endif
        EXPECT_EQ(app.m_sVersion, "26.0");
    }
}

TEST(HostsOfToday, AFolderIsAHostsWithAnExecutableOrAPlugInsFolder) {
    struct Case {
        const char* what;
        const char* file;
        const char* folder;
        BOOL host;
    } cases[] = {
        {"empty", nullptr, nullptr, FALSE},
        {"other files only", "readme.txt", "Documents", FALSE},
        {"a plug-ins folder", nullptr, "Plug-ins", TRUE},
        {"a Plugins folder", nullptr, "plugins", TRUE},
        {"a host executable", "Photoshop.exe", nullptr, TRUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        if (c.file != nullptr) {
            dir.WriteFile(c.file, fixture::BuildHost("1.0"));
        }
        if (c.folder != nullptr) {
            fs::create_directories(dir.Native() / c.folder);
        }
        EXPECT_EQ(CHostApp((dir.Win() + "\\").c_str()).IsHostFolder(), c.host);
    }
}

// Today's extensions and kinds count for today's hosts; an original host's
// plug-ins are classified as they always were.
TEST(HostsOfToday, ClassificationOfTodayAndOfTheOriginalHosts) {
    struct Case {
        const char* path;
        const char* kind; // "" none
        const char* today;
        const char* original;
    } cases[] = {
        {"Fit Image.8li", "", "Photoshop Automation", "Other Plug-Ins"},
        {"Photomerge.8LY", "", "Photoshop Automation", "Other Plug-Ins"},
        {"Picker.8bc", "", "Photoshop Color Pickers", "Other Plug-Ins"},
        {"Quick Mask.8bs", "", "Photoshop Selection Plug-Ins", "Other Plug-Ins"},
        {"Batch.8bp", "8LIZ", "Photoshop Automation", "Other Plug-Ins"},
        {"Picker.8bp", "8BCM", "Photoshop Color Pickers", "Other Plug-Ins"},
        {"Twirl.8bf", "8BFM", "Photoshop Filters", "Photoshop Filters"},
        {"Lumetri.aex", "eFKT", "AfterFX Special Effects", "AfterFX Special Effects"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const char* today = CPlugInAP::FileNameCategory(c.path, TRUE);
        const char* original = CPlugInAP::FileNameCategory(c.path, FALSE);
        if (*c.kind != '\0') {
            const DWORD kind = (static_cast<DWORD>(c.kind[0]) << 24) |
                               (static_cast<DWORD>(c.kind[1]) << 16) |
                               (static_cast<DWORD>(c.kind[2]) << 8) | static_cast<DWORD>(c.kind[3]);
            if (const char* byKind = CPlugInAP::KindCategory(kind, TRUE)) {
                today = byKind;
            }
            if (const char* byKind = CPlugInAP::KindCategory(kind, FALSE)) {
                original = byKind;
            }
        }
        EXPECT_STREQ(today, c.today);
        EXPECT_STREQ(original, c.original);
    }
}

// Every file below the host's two plug-in folders: "E:" or "D:" and the
// relative path -> bytes.
std::map<std::string, std::string> Snapshot(const CHostApp& host) {
    return doctest::SnapshotHostFolders(host);
}

std::vector<SWITCH_MOVE> SwitchTo(CVantroDoc& doc, const CPlugInSet& set) {
    STRINGLIST_HOLDER enabled;
    set.GetEnabledPlugIns(enabled.Out());
    return doc.SwitchPlugIns(enabled.Get(), SWITCH_OPTIONS());
}

// What the demo of each kind holds, as the program reads it, and a switch
// to no plug-ins and back to "Full": every file where it was, with its bytes.
TEST(HostsOfToday, FirstStartReadsSwitchesAndSwitchesBack) {
    struct Case {
        const char* kind;
        const char* relativePath; // one plug-in of the demo
        const char* category;
        const char* menuBaseSet; // one of the first-start menu base sets
        const char* folderBaseSet;
    } cases[] = {
        {"photoshop2025", "Automate\\Fit Image.8li", "Photoshop Automation", "Menu>>Distort",
         "Folder>>Automate"},
        {"aftereffects2025", "Effects\\Third Party\\Glow Pro.aex", "AfterFX Special Effects",
         "Menu>>Stylize", "Folder>>Effects\\Third Party"},
        {"illustrator2025", "Extensions\\Pathfinder.aip", "Illustrator Plug-Ins", "Menu>>Distort",
         "Folder>>Extensions"},
        {"premierepro2025", "Common\\ImporterMPEG.prm", "Premiere Movie Importers (5.x)",
         "Menu>>Color Corr", "Folder>>Common"},
    };
    CMessageBoxCapture messages;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        TodayHost today(c.kind);
        CHostSession session;
        ASSERT_EQ(session.Open(today.ProgramFolder().c_str(), TRUE), HOST_OPEN::Opened);
        CVantroDoc& doc = session.Doc();
        // The shared folder's plug-ins too, for the hosts that load it.
        const int plugIns = today.made.plugIns + today.made.sharedPlugIns;
        EXPECT_EQ(doc.m_MasterList.GetCount(), plugIns);
        CObject* value = nullptr;
        ASSERT_TRUE(doc.m_MasterList.Lookup(c.relativePath, value)) << c.relativePath;
        const auto* rec = static_cast<const CPlugInAP*>(value);
        EXPECT_EQ(rec->m_Category.str(), c.category);
        EXPECT_FALSE(rec->m_PiPLName.empty()); // its PIPL was read from the PE32+ file
        EXPECT_FALSE(rec->m_Version.empty());
        const CPlugInSet* full = doc.m_Sets.FindSetByName("Full");
        ASSERT_NE(full, nullptr);
        EXPECT_NE(doc.m_BaseSets.FindSetByName("Full Base"), nullptr);
        EXPECT_NE(doc.m_BaseSets.FindSetByName(c.menuBaseSet), nullptr) << c.menuBaseSet;
        EXPECT_NE(doc.m_BaseSets.FindSetByName(c.folderBaseSet), nullptr) << c.folderBaseSet;

        // "Full" enables every plug-in the host loads: nothing moves.
        const auto before = Snapshot(session.Host());
        EXPECT_TRUE(SwitchTo(doc, *full).empty());
        CPlugInSet none("None", 1);
        const std::vector<SWITCH_MOVE> off = SwitchTo(doc, none);
        EXPECT_EQ(off.size(), static_cast<std::size_t>(plugIns));
        for (const SWITCH_MOVE& m : off) {
            EXPECT_TRUE(m.ok) << m.relativePath;
        }
        const auto disabled = Snapshot(session.Host());
        EXPECT_EQ(doctest::Contents(disabled), doctest::Contents(before));
        for (const auto& [tagged, bytes] : disabled) {
            EXPECT_EQ(tagged.substr(0, 2), "D:") << tagged;
        }
        SwitchTo(doc, *full);
        EXPECT_EQ(Snapshot(session.Host()), before);
        // The master file lies beside the program, not beside the plug-ins.
        ASSERT_TRUE(doc.SaveMaster());
        EXPECT_TRUE(fs::exists(fs::path(today.made.hostFolder) / "config.VantroHX"));
    }
}

// The running check sees each host as Wine shows it (the program's Windows
// path as the first argument, or Wine's loader before it while it starts),
// and a switch is then refused with the host's own name.
TEST(HostsOfToday, RunningHostRefusesTheSwitch) {
    for (const TodayCase& c : kTodayCases) {
        SCOPED_TRACE(c.kind);
        TodayHost today(c.kind);
        CHostApp app(today.ProgramFolder().c_str());
        FakeProcessTable table;
        EXPECT_FALSE(app.IsHostRunning());
        const std::string exe =
            std::string("C:\\Program Files\\Adobe\\Adobe 2025\\") + today.kind->executable;
        for (const std::vector<std::string>& argv :
             {std::vector<std::string>{exe},
              std::vector<std::string>{"/usr/lib/wine/wine64", exe}}) {
            const int id = table.Add({argv});
            EXPECT_TRUE(app.IsHostRunning());
            CMessageBoxCapture capture;
            EXPECT_FALSE(app.CanSwitchSets());
            ASSERT_EQ(capture.Messages().size(), 1u);
            EXPECT_EQ(capture.Messages()[0].text,
                      std::string(c.displayName) + " is currently running.  Cannot switch sets.");
            table.Remove(id);
        }
        EXPECT_FALSE(app.IsHostRunning());
#ifndef _WIN32
        // Named by its short (8.3) name, or by a launcher's word: the Wine
        // process maps the host's file.
        table.Add(
            {{"C:\\PROGRA~1\\Adobe\\ADOBE2~1\\HOST~1.EXE"},
             "/usr/lib/wine/wine64-preloader",
             FakeProcessTable::MapsLine(fs::path(today.made.hostFolder) / today.kind->executable)});
        EXPECT_TRUE(app.IsHostRunning());
#endif
    }
}

TEST(HostsOfToday, LaunchStartsTheHostWithItsFiles) {
    for (const TodayCase& c : kTodayCases) {
        SCOPED_TRACE(c.kind);
        TodayHost today(c.kind);
        CHostApp app(today.ProgramFolder().c_str());
        TempDir recordDir;
        const HostStartRecorder starts(recordDir,
                                       fs::path(today.made.hostFolder) / today.kind->executable);
        STRINGLIST_HOLDER files(STRINGLIST_Construct(OS_MAX_PATH + 1));
        ASSERT_TRUE(STRINGLIST_Add(files.Get(), "Z:\\work\\a picture.psd"));
        ASSERT_TRUE(STRINGLIST_Add(files.Get(), "Z:\\work\\b.ai"));
        CMessageBoxCapture capture;
        EXPECT_TRUE(app.LaunchHost(files.Get()));
        EXPECT_EQ(starts.Arguments(),
                  (std::vector<std::string>{app.m_PathName, "Z:\\work\\a picture.psd",
                                            "Z:\\work\\b.ai"}));
        EXPECT_TRUE(capture.Texts().empty());
    }
}

} // namespace
