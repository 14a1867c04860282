// The start-up scan walks each folder once for all extensions; it must find
// exactly what one search per extension finds.
#include "app/Membership.h"
#include "app/PlugInAP.h"
#include "app/VantroDoc.h"
#include "lib/base/STRINGLIST.h"
#include "lib/os/Debug.h"
#include "tests/support/host/HostFixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(StartUpScan, FindsWhatOneSearchPerExtensionFinds) {
    HostFixture host;
    host.MakeHost("Photoshp.exe", "7.0");
    const char* files[] = {
        "a.prm",
        "b.8BA",
        "c.8be",
        "Sub/d.8bf",
        "Sub/Deeper/e.8bi",
        "f.8bp",
        "g.8bx",
        "h.8by",
        "i.aip",
        "j.AEX",
        "readme.txt",
        "Sub/notes.8bf.bak",
        "noext",
        "Odd.Name.8bf",
        "Sub/Deeper/x.aex",
        "x.8bff",
        "y8bf",
        "Sub/.8bf",
        "w.8b",
        "v.PRM",
    };
    for (const char* f : files) {
        host.AddPlugIn(f, true);
    }
    host.AddPlugIn("Disabled Only/k.8bf", false);
    host.AddPlugIn("a.prm", false); // in both folders: one record

    // One search per extension, as the plain rule has it.
    std::set<std::string> expected;
    for (int i = 0; CPlugInAP::GetPlugInExtension(i) != nullptr; ++i) {
        for (const std::string& folder : {host.PlugInsPath(), host.DisabledPath()}) {
            STRINGLIST* list = STRINGLIST_Construct(261);
            CVantroDoc::FindPlugInFiles(list, (folder + "\\*.*").c_str(),
                                        CPlugInAP::GetPlugInExtension(i));
            for (const std::string& path : MEMBERSHIP_ToVector(list)) {
                expected.insert(path.substr(folder.size() + 1));
            }
            STRINGLIST_Destruct(list);
        }
    }
    EXPECT_EQ(expected.size(), 15u);

    CVantroDoc doc(&host.Host());
    doc.LoadMaster();
    std::set<std::string> found;
    for (const auto& entry : doc.m_MasterList) {
        found.insert(entry.key.str());
    }
    EXPECT_EQ(found, expected);
}

// Paths equal but for case count once; the paths kept must still be found
// in the master list, so that a start with nothing new reads no file.
TEST(StartUpScan, CaseDuplicatesDoNotMakeEveryStartRefresh) {
    HostFixture host;
    host.MakeHost("Photoshp.exe", "7.0");
    for (const char* f :
         {"A1.8bf", "a1.8bf", "B2.8bf", "b2.8BF", "Keep.8bf", "Sub/C3.8bi", "Sub/c3.8bi"}) {
        host.AddPlugIn(f, true);
    }
    {
        CVantroDoc first(&host.Host());
        first.LoadMaster();
        EXPECT_EQ(first.m_MasterList.GetCount(), 4);
        for (const auto& entry : first.m_MasterList) {
            static_cast<CPlugInAP*>(entry.value)->SetDescription("as stored");
        }
        first.SaveMaster();
    }
    CVantroDoc again(&host.Host());
    again.LoadMaster();
    EXPECT_EQ(again.m_MasterList.GetCount(), 4);
    for (const auto& entry : again.m_MasterList) {
        EXPECT_EQ(static_cast<const CPlugInAP*>(entry.value)->GetDescription(), "as stored")
            << entry.key.str();
    }
}

// A path of the disabled folder that equals one of the enabled folder but
// for case is no new plug-in; a path that really is new makes the start
// take it up, and every path found, in both folders, with it.
TEST(StartUpScan, OnlyAPathWithoutARecordMakesTheStartRefresh) {
    HostFixture host;
    host.MakeHost("Photoshp.exe", "7.0");
    host.AddPlugIn("Sub/A1.8bf", true);
    host.AddPlugIn("B2.8bf", false);
    const auto loadMarked = [&] {
        CVantroDoc doc(&host.Host());
        doc.LoadMaster();
        for (const auto& entry : doc.m_MasterList) {
            static_cast<CPlugInAP*>(entry.value)->SetDescription("as stored");
        }
        doc.SaveMaster();
    };
    const auto descriptions = [&] {
        CVantroDoc doc(&host.Host());
        doc.LoadMaster();
        std::set<std::string> out;
        for (const auto& entry : doc.m_MasterList) {
            out.insert(entry.key.str() + "=" +
                       static_cast<const CPlugInAP*>(entry.value)->GetDescription());
        }
        return out;
    };
    loadMarked();
    host.AddPlugIn("Sub/a1.8BF", false); // the enabled one's twin
    EXPECT_EQ(descriptions(), (std::set<std::string>{"B2.8bf=as stored", "Sub\\A1.8bf=as stored"}));

    host.AddPlugIn("Sub/New.8bf", false);
    const std::set<std::string> after = descriptions();
    // The twin is taken up as well: the disabled folder's paths are each
    // looked up as they are.
    EXPECT_EQ(after.size(), 4u);
    for (const std::string& entry : after) {
        EXPECT_EQ(entry.find("as stored"), std::string::npos) << entry;
    }
}

#ifndef _WIN32 // such names cannot be made on Windows
// On POSIX a name may hold what no Windows name can: such files are not
// taken up (a backslash would make "..\\..\\outside" a way out of the
// host), and the document counts them.
TEST(StartUpScan, NamesWindowsCannotHoldAreNotTakenUp) {
    HostFixture host;
    host.MakeHost("Photoshp.exe", "7.0");
    host.AddPlugIn("ok.8bf", true);
    host.Dir().WriteFile("Plug-ins/Blur: Soft.8bf", HostFixture::PlugInBytes({}));
    host.Dir().WriteFile("Plug-ins/x\\y.8bf", HostFixture::PlugInBytes({}));
    host.Dir().WriteFile("Plug-ins (disabled)/tab\there.8bf", HostFixture::PlugInBytes({}));
    // A folder whose name, in the Windows form, would climb out of the host.
    host.Dir().WriteFile("Plug-ins/..\\..\\outside/far.8bf", HostFixture::PlugInBytes({}));
    host.Dir().WriteFile("far.8bf", HostFixture::PlugInBytes({}));

    OS_DebugCaptureBegin();
    CVantroDoc doc(&host.Host());
    doc.LoadMaster();
    const std::string out = OS_DebugCaptureTake();
    OS_DebugCaptureEnd();
    std::set<std::string> found;
    for (const auto& entry : doc.m_MasterList) {
        found.insert(entry.key.str());
    }
    EXPECT_EQ(found, (std::set<std::string>{"ok.8bf"}));
    EXPECT_EQ(doc.m_nNamesPassedOver, 4u);
    EXPECT_NE(out.find("Blur: Soft.8bf"), std::string::npos) << out;
}
#endif

} // namespace
