// A temporary host folder for the tests of the program's classes: a host
// executable with version information, its plug-ins folder and disabled
// folder, plug-in files with the resources the catalogue reads, and a
// CHostApp built on the folder.
//
// Typical use:
//
//   HostFixture host;                        // empty temporary folder
//   host.MakeHost("Photoshp.exe", "7.0");    // host exe + "Plug-ins" folder
//   PlugInOptions o;
//   o.kind = "8BFM"; o.name = "Lens Flare..."; o.catg = "Render";
//   host.AddPlugIn("FLARE8B.8BF", true, o);  // Plug-ins\FLARE8B.8BF
//   host.AddPlugIn("sub\\x.8bi", false);     // Plug-ins (disabled)\sub\x.8bi
//   CPlugInAP rec(host.PlugInPath("FLARE8B.8BF").c_str(), "FLARE8B.8BF");
//   rec.Refresh(host.Host());
//
// MakeHost builds a CHostApp on the folder and makes it CHostApp::Current;
// the fixture puts back the previous CHostApp::Current when it is destroyed,
// and removes the folder with everything in it.
#pragma once

#include "app/HostApp.h"
#include "tests/support/TempDir.h"

#include <memory>
#include <string>
#include <vector>

// One extra resource for a plug-in file (any named or numbered type).
struct PlugInResource {
    std::string type; // "PIPL", "TEXT", ... or "#16" for a numbered type
    std::string name; // "#1000" for a number, or a name
    std::string bytes;
    WORD language = 0x0409;
};

// What a plug-in file made by AddPlugIn holds. Everything empty: a PE file
// with no resources at all.
struct PlugInOptions {
    // PIPL resource (#16000): written when any of kind, name, catg is set, or
    // when pipl is true. kind is the four characters as written in the
    // PiPL documentation ("8BFM"); empty kind/name/catg: no such property.
    bool pipl = false;
    std::string kind;
    std::string name;
    std::string catg;
    // Version resource with a "FileVersion" string in block "040904e4";
    // empty: no version resource.
    std::string version;
    // TYPE #1000 with this kind code (four characters) at offset 2.
    std::string typeKind;
    // _8BFM #1000: a text at offset 2.  TEXT #1000: a text at offset 2.
    // CLSS #1000: a text at offset 10.  Empty: no such resource.
    std::string text8bfm;
    std::string text;
    std::string clss;
    // Further resources, written as given.
    std::vector<PlugInResource> extra;
    // When set, the file holds exactly these bytes (not a PE file at all).
    bool raw = false;
    std::string rawBytes;
    // 32 (PE32) or 64 (PE32+, as the plug-ins of today's hosts are).
    int bits = 32;
};

class HostFixture {
public:
    // An empty temporary folder; no host executable yet. CHostApp::Current
    // is saved and put back when the fixture ends.
    HostFixture();
    ~HostFixture();
    HostFixture(const HostFixture&) = delete;
    HostFixture& operator=(const HostFixture&) = delete;

    // Writes the host executable (a PE file whose version resource has this
    // "FileVersion" in block "040904e4" and the fixed version taken from its
    // leading numbers; an empty fileVersion gives no version resource),
    // creates the plug-ins folder (plugInsFolder empty: none), and builds the
    // host model (Rebuild). exeName: "Photoshp.exe", "Premiere.exe",
    // "AfterFX.exe", "Illustrator.exe" or any other name.
    CHostApp& MakeHost(const std::string& exeName = "Photoshp.exe",
                       const std::string& fileVersion = "7.0",
                       const std::string& plugInsFolder = "Plug-ins");

    // Builds a fresh CHostApp on the folder as it is now and makes it
    // CHostApp::Current.
    CHostApp& Rebuild();
    // The host model (built by Rebuild on first use).
    CHostApp& Host();

    // Writes a plug-in file below the plug-ins folder (enabled) or the
    // disabled folder, creating the folders on the way. relativePath may hold
    // sub-folders ("sub\\x.8bf" or "sub/x.8bf"). Returns its full path in
    // the Windows form.
    std::string AddPlugIn(const std::string& relativePath, bool enabled = true,
                          const PlugInOptions& options = {});
    // The bytes AddPlugIn would write for these options.
    static std::string PlugInBytes(const PlugInOptions& options);
    // The bytes of a host executable with this "FileVersion" (empty: none).
    static std::string HostExeBytes(const std::string& fileVersion);

    // The folder in Windows form with a trailing backslash (as AppRoot).
    std::string Root() const;
    // The plug-ins and disabled folders in Windows form (no trailing
    // separator), by the names the host model chose.
    std::string PlugInsPath();
    std::string DisabledPath();
    // The full Windows path of a plug-in in either folder.
    std::string PlugInPath(const std::string& relativePath, bool enabled = true);
    // The platform path of anything below the folder ("Plug-ins/a.8bf").
    std::string Native(const std::string& relative) const;

    TempDir& Dir() { return m_Dir; }

private:
    TempDir m_Dir;
    std::unique_ptr<CHostApp> m_pHost;
    CHostApp* m_pSavedCurrent;
};

// A temporary folder that stands for "Program Files\Adobe": install folders
// of today's Premiere Pro and After Effects beside the shared folder they
// both load ("Common\Plug-ins\<version>\MediaCore"), with 64-bit plug-ins.
//
//   AdobeFolderFixture adobe;
//   const std::string ppro = adobe.AddPremierePro();   // its program folder
//   adobe.AddShared("BorisFX\\Blur.aex");             // MediaCore\BorisFX\Blur.aex
//   CHostApp host(ppro.c_str());
class AdobeFolderFixture {
public:
    AdobeFolderFixture() = default;
    AdobeFolderFixture(const AdobeFolderFixture&) = delete;
    AdobeFolderFixture& operator=(const AdobeFolderFixture&) = delete;

    // Writes "<folder>\Adobe Premiere Pro.exe" beside its "Plug-ins" folder
    // (with one plug-in of its own); the program folder (Windows form, with
    // its trailing separator).
    std::string AddPremierePro(const std::string& folder = "Adobe Premiere Pro 2025");
    // Writes "<folder>\Support Files\AfterFX.exe" beside "Plug-ins" (with
    // one plug-in of its own); its program folder, "Support Files".
    std::string AddAfterEffects(const std::string& folder = "Adobe After Effects 2025");
    // Writes a 64-bit effect below "Common\Plug-ins\<version>\<mediaCore>"
    // (enabled) or "... (disabled)"; its full path (Windows form).
    std::string AddShared(const std::string& relativePath, bool enabled = true,
                          const std::string& version = "7.0",
                          const std::string& mediaCore = "MediaCore",
                          const std::string& common = "Common/Plug-ins");
    // The shared folder's path (Windows form, no trailing separator).
    std::string SharedPath(const std::string& version = "7.0", bool enabled = true) const;

    TempDir& Dir() { return m_Dir; }

private:
    TempDir m_Dir;
};
