// The host model: which Adobe host lies in the folder, its folders, version,
// names and icon, the running check and the start of the host.
#include "app/HostApp.h"

#include "app/HostFiles.h"

#include "lib/base/PATHNAME.h"
#include "lib/base/STRINGLIST.h"
#include "lib/fw/MessageBox.h"
#include "lib/os/Files.h"
#include "lib/os/Find.h"
#include "lib/os/PEFile.h"
#include "lib/os/Paths.h"
#include "lib/os/Process.h"
#include "lib/os/Text.h"
#include "lib/os/Window.h"
#include "lib/zkl/ZKLDBG.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iterator>
#include <thread>
#include <vector>

IMPLEMENT_DYNAMIC(CHostApp, CObject)

thread_local CHostApp* CHostApp::Current = nullptr;

namespace {

struct HOST_ROW {
    const char* exeName; // looked for in the folder; null: never detected
    const char* displayName;
    const char* windowClass; // null: none is known (the process alone tells)
    const char* builtInSets; // null for Premiere (chosen by version) and rows without
    int iconId;
};

constexpr int HOST_NONE = CHostApp::kNoHost;
constexpr int HOST_PREMIERE = 0;
constexpr int HOST_AFTERFX = 2;
constexpr int HOST_ILLUSTRATOR = 3;
constexpr int HOST_FIRST_OF_TODAY = CHostApp::kPhotoshopToday;

const HOST_ROW s_Hosts[] = {
    {"Premiere.exe", "Adobe Premiere", "DemonMain32", nullptr, 17},
    {"Photoshp.exe", "Adobe Photoshop", "Photoshop", "PHOTOSHOP4x", 15},
    {"AfterFX.exe", "Adobe After Effects", "AE_CApplication_Cls", "AFTERFX3x", 10},
    {"Illustrator.exe", "Adobe Illustrator", "Illustrator", "ILLUSTRATOR", 12},
    {nullptr, "Adobe Photo Deluxe", nullptr, nullptr, 1},
};

// The hosts of today, rows 6 to 8, looked for after the original ones. An
// After Effects of today is row 2 (its AfterFX.exe lies beside its
// plug-ins folder in "Support Files").
const HOST_ROW s_HostsOfToday[] = {
    {"Photoshop.exe", "Adobe Photoshop", "Photoshop", "PHOTOSHOPCC", 15},
    {"Illustrator.exe", "Adobe Illustrator", "illustrator", "ILLUSTRATORCC", 12},
    {"Adobe Premiere Pro.exe", "Adobe Premiere Pro", "Premiere Pro", "PREMIEREPRO", 19},
};

constexpr int kHostsOfToday = static_cast<int>(std::size(s_HostsOfToday));

// The row of a host index, or nullptr (no host).
const HOST_ROW* Row(int index) {
    if (index >= 0 && index <= 4) {
        return &s_Hosts[index];
    }
    if (index >= HOST_FIRST_OF_TODAY && index < HOST_FIRST_OF_TODAY + kHostsOfToday) {
        return &s_HostsOfToday[index - HOST_FIRST_OF_TODAY];
    }
    return nullptr;
}

// Where an Illustrator of today keeps its program, below its install folder.
const char* const s_IllustratorProgramFolders[] = {"Support Files", "Contents", "Windows"};

const char s_PlugIns[] = "Plug-ins";
const char s_PlugInsDisabled[] = "Plug-ins (disabled)";
const char s_Plugins[] = "Plugins";
const char s_PluginsDisabled[] = "Plugins (disabled)";

// Finds an entry of the folder whose name is name: the exact name first,
// then one that differs only in letter case (folders copied from Windows
// keep whatever case they had). The real name goes into out. wantFolder:
// a folder is looked for, otherwise a file.
bool FindEntry(const char* folder, const char* name, bool wantFolder, char* out) {
    PATHNAME path;
    if (!PATHNAME_Join(path, folder, name)) {
        return false;
    }
    if (wantFolder ? PATHNAME_Exists(path) : PATHNAME_FileExists(path)) {
        PATHNAME_Copy(out, name);
        return true;
    }
    // The wildcard search compares letters without regard to case; a name
    // with wildcard characters of its own is not looked up this way.
    if (std::strpbrk(name, "*?") != nullptr) {
        return false;
    }
    OS_FIND_DATA data;
    OS_HFIND h = OS_FindFirst(path, &data);
    if (h == nullptr) {
        return false;
    }
    bool found = false;
    do {
        const bool isFolder = (data.attributes & OS_ATTR_DIRECTORY) != 0;
        if (isFolder == wantFolder && OS_CompareNoCase(data.name, name) == 0) {
            PATHNAME_Copy(out, data.name);
            found = true;
        }
    } while (!found && OS_FindNext(h, &data));
    OS_FindClose(h);
    return found;
}

// The install folder of an Illustrator of today whose program folder is
// appRoot ("...\Support Files\Contents\Windows\", names compared without
// regard to case), with its trailing separator; FALSE for any other folder.
BOOL IllustratorInstallFolder(const char* appRoot, char* out) {
    std::string folder = appRoot;
    for (int level = 2; level >= 0; --level) {
        while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) {
            folder.pop_back();
        }
        const std::size_t sep = folder.find_last_of("\\/");
        if (sep == std::string::npos ||
            OS_CompareNoCase(folder.c_str() + sep + 1, s_IllustratorProgramFolders[level]) != 0) {
            return FALSE;
        }
        folder.erase(sep + 1);
    }
    return PATHNAME_Copy(out, folder.c_str());
}

} // namespace

CHostApp::CHostApp(const char* appRoot)
    : AppRoot(m_AppRoot), PlugInsRoot(m_AppRoot), PlugInsFolder(s_Plugins),
      DisabledFolder(s_PluginsDisabled), HostIndex(HOST_NONE), m_Version(0) {
    m_AppRoot[0] = '\0';
    m_PlugInsRoot[0] = '\0';
    m_PlugInsName[0] = '\0';
    m_DisabledName[0] = '\0';
    PATHNAME_Copy(m_AppRoot, appRoot != nullptr ? appRoot : "");
    PATHNAME_AddTrailingSeparator(m_AppRoot);
    m_bPlugInsFound = FindPlugInsFolders(m_AppRoot);

    // The original hosts first, then the hosts of today.
    for (int i = 0; i < 4 + kHostsOfToday && HostIndex == HOST_NONE; i++) {
        const int index = i < 4 ? i : HOST_FIRST_OF_TODAY + (i - 4);
        PATHNAME exeName;
        if (!FindEntry(m_AppRoot, Row(index)->exeName, false, exeName)) {
            continue;
        }
        if (index == HOST_FIRST_OF_TODAY + 1) {
            continue; // Illustrator.exe: row 3 has taken it up, or it is not there
        }
        PATHNAME exePath;
        if (!PATHNAME_Join(exePath, m_AppRoot, exeName)) {
            continue;
        }
        HostIndex = index;
        m_PathName = exePath;
        // An Illustrator.exe with no plug-ins folder beside it, in the
        // program folder of an Illustrator of today whose install folder
        // holds one, is that Illustrator.
        PATHNAME installFolder;
        if (index == HOST_ILLUSTRATOR && !m_bPlugInsFound &&
            IllustratorInstallFolder(m_AppRoot, installFolder)) {
            if (FindPlugInsFolders(installFolder)) {
                HostIndex = kIllustratorToday;
                PATHNAME_Copy(m_PlugInsRoot, installFolder);
                PlugInsRoot = m_PlugInsRoot;
                m_bPlugInsFound = TRUE;
            } else {
                FindPlugInsFolders(m_AppRoot); // the names beside the program again
            }
        }
        DWORD minor = 0;
        ZKL_VERIFY(GetModuleVersion(m_PathName.c_str(), &m_Version, &minor, &m_sVersion));
    }
    FindPlugInFolderList();
}

namespace {

// The names of the shared folder and of the folders above it.
const char s_Common[] = "Common";
const char s_MediaCore[] = "MediaCore";
// What a disabled folder's name adds to the name of the folder it pairs.
const char s_DisabledSuffix[] = " (disabled)";
const char s_SupportFiles[] = "Support Files";

// The folder path without its trailing separators.
std::string WithoutSeparator(std::string folder) {
    while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) {
        folder.pop_back();
    }
    return folder;
}

// The last component of a folder path, and the folder above it (with its
// trailing separator); false when there is none.
bool SplitLast(const std::string& folder, std::string& parent, std::string& last) {
    const std::string bare = WithoutSeparator(folder);
    const std::size_t sep = bare.find_last_of("\\/");
    if (sep == std::string::npos || sep + 1 >= bare.size()) {
        return false;
    }
    parent = bare.substr(0, sep + 1);
    last = bare.substr(sep + 1);
    return true;
}

// The sub-folders of a folder (names), in the order the listing gives them.
std::vector<std::string> SubFolders(const std::string& folder) {
    return OS_FindSubFolders((WithoutSeparator(folder) + "\\*").c_str());
}

// The hosts that load the shared folder: their executables, where they lie
// below their install folder, names and main window classes.
struct SHARING_HOST {
    int row;
    const char* programFolder; // below the install folder ("" the folder itself)
    const char* exeName;
    const char* displayName;
    const char* windowClass;
};
const SHARING_HOST s_SharingHosts[] = {
    {CHostApp::kPremierePro, "", "Adobe Premiere Pro.exe", "Adobe Premiere Pro", "Premiere Pro"},
    {HOST_AFTERFX, s_SupportFiles, "AfterFX.exe", "Adobe After Effects", "AE_CApplication_Cls"},
};

// The install folder of a host that loads the shared folder (with its
// trailing separator): Premiere Pro's is the program's folder, an After
// Effects of today's the folder above its "Support Files". False for every
// other host and layout.
bool SharingInstallFolder(int hostIndex, const char* appRoot, std::string& install) {
    if (hostIndex == CHostApp::kPremierePro) {
        install = appRoot;
        return true;
    }
    std::string last;
    return hostIndex == HOST_AFTERFX && SplitLast(appRoot, install, last) &&
           OS_CompareNoCase(last.c_str(), s_SupportFiles) == 0;
}

} // namespace

void CHostApp::FindPlugInFolderList() {
    m_Folders.clear();
    HOST_FOLDERS own;
    PATHNAME path;
    if (PATHNAME_Join(path, PlugInsRoot, PlugInsFolder)) {
        own.enabled = path;
    }
    if (PATHNAME_Join(path, PlugInsRoot, DisabledFolder)) {
        own.disabled = path;
    }
    m_Folders.push_back(std::move(own));

    // A Premiere Pro or an After Effects of today whose install folder lies
    // beside "Common\Plug-ins" (as both lie in "Program Files\Adobe") loads
    // each "Common\Plug-ins\<version>\MediaCore" there.
    std::string install;
    std::string installName;
    std::string adobe;
    if (!SharingInstallFolder(HostIndex, m_AppRoot, install) ||
        !SplitLast(install, adobe, installName)) {
        return;
    }
    PATHNAME name;
    PATHNAME common;
    PATHNAME plugIns;
    if (!FindEntry(adobe.c_str(), s_Common, true, name) ||
        !PATHNAME_Join(common, adobe.c_str(), name) || !FindEntry(common, s_PlugIns, true, name) ||
        !PATHNAME_Join(plugIns, common, name)) {
        return;
    }
    std::vector<std::string> versions = SubFolders(plugIns);
    std::sort(versions.begin(), versions.end(), [](const std::string& a, const std::string& b) {
        const int c = OS_CompareNoCase(a.c_str(), b.c_str());
        return c != 0 ? c < 0 : a < b;
    });
    for (const std::string& version : versions) {
        // A version whose name no Windows name can hold has no key prefix
        // (its '>' would end the prefix early); one that differs from the
        // one before only in letter case would have the same.
        const std::string sharedName = std::string(s_MediaCore) + " " + version;
        if (!OS_IsWindowsName(version) ||
            (m_Folders.size() > 1 && OS_EqualNoCase(m_Folders.back().name, sharedName))) {
            continue;
        }
        PATHNAME versionFolder;
        PATHNAME mediaCore;
        PATHNAME disabledName;
        PATHNAME disabled;
        PATHNAME lock;
        if (!PATHNAME_Join(versionFolder, plugIns, version.c_str()) ||
            !PATHNAME_Join(lock, versionFolder, kLockFileName)) {
            continue;
        }
        // Without MediaCore (gone once every shared plug-in was disabled and
        // it was left empty), its disabled sibling alone still holds the
        // host's plug-ins: the folder is taken by its usual name, and the
        // uninstall makes it again to bring them back.
        if (!FindEntry(versionFolder, s_MediaCore, true, name)) {
            PATHNAME_Copy(name, s_MediaCore);
        }
        // Only a real folder is taken: through a link (or as a file) the
        // moves could reach files that are not the shared folder's. So is
        // its disabled sibling, when there is one.
        const std::string usualDisabled = std::string(name) + s_DisabledSuffix;
        if (!FindEntry(versionFolder, usualDisabled.c_str(), true, disabledName)) {
            PATHNAME_Copy(disabledName, usualDisabled.c_str());
        }
        if (!PATHNAME_Join(mediaCore, versionFolder, name) ||
            !PATHNAME_Join(disabled, versionFolder, disabledName)) {
            continue;
        }
        const OS_ENTRY_KIND enabledKind = OS_GetEntryKind(mediaCore);
        const OS_ENTRY_KIND disabledKind = OS_GetEntryKind(disabled);
        if (disabledKind == OS_ENTRY_OTHER ||
            (enabledKind != OS_ENTRY_FOLDER &&
             (enabledKind != OS_ENTRY_NONE || disabledKind != OS_ENTRY_FOLDER))) {
            continue;
        }
        HOST_FOLDERS shared;
        shared.name = sharedName;
        shared.prefix = "<" + shared.name + ">\\";
        shared.enabled = mediaCore;
        shared.disabled = disabled;
        shared.lockPath = lock;
        m_Folders.push_back(std::move(shared));
    }
}

BOOL CHostApp::FindProgramFolderBelow(std::string& displayName, std::string& programFolder) const {
    if (IsHostFound()) {
        return FALSE;
    }
    // The program folders below an install folder of today, each with the
    // executable that lies there and the host's row.
    struct BELOW {
        std::vector<const char*> folders;
        const char* exeName;
        int row;
    };
    const BELOW below[] = {
        {{s_IllustratorProgramFolders[0], s_IllustratorProgramFolders[1],
          s_IllustratorProgramFolders[2]},
         s_Hosts[HOST_ILLUSTRATOR].exeName,
         kIllustratorToday},
        {{s_SupportFiles}, s_Hosts[HOST_AFTERFX].exeName, HOST_AFTERFX},
    };
    for (const BELOW& b : below) {
        PATHNAME folder;
        PATHNAME_Copy(folder, m_AppRoot);
        bool found = true;
        for (const char* name : b.folders) {
            PATHNAME real;
            PATHNAME next;
            found = found && FindEntry(folder, name, true, real) &&
                    PATHNAME_Join(next, folder, real) && PATHNAME_Copy(folder, next);
        }
        PATHNAME exe;
        if (found && FindEntry(folder, b.exeName, false, exe)) {
            displayName = Row(b.row)->displayName;
            programFolder = folder;
            return TRUE;
        }
    }
    return FALSE;
}

const HOST_FOLDERS* CHostApp::FoldersOf(std::string_view key, std::string_view* pBelow) const {
    if (key.empty() || key[0] != '<') {
        if (pBelow != nullptr) {
            *pBelow = key;
        }
        return m_Folders.empty() ? nullptr : &m_Folders[0];
    }
    for (std::size_t i = 1; i < m_Folders.size(); ++i) {
        const std::string& prefix = m_Folders[i].prefix;
        if (key.size() > prefix.size() && OS_EqualNoCase(key.substr(0, prefix.size()), prefix)) {
            if (pBelow != nullptr) {
                *pBelow = key.substr(prefix.size());
            }
            return &m_Folders[i];
        }
    }
    return nullptr;
}

const HOST_FOLDERS* CHostApp::SharedFoldersOf(std::string_view prefix) const {
    for (std::size_t i = 1; i < m_Folders.size(); ++i) {
        if (OS_EqualNoCase(m_Folders[i].prefix, prefix)) {
            return &m_Folders[i];
        }
    }
    return nullptr;
}

std::string CHostApp::RunningSharingHost() const {
    std::string install;
    std::string installName;
    std::string adobe;
    if (!HasSharedFolders() || !SharingInstallFolder(HostIndex, m_AppRoot, install) ||
        !SplitLast(install, adobe, installName)) {
        return std::string();
    }
    for (const SHARING_HOST& other : s_SharingHosts) {
        if (other.row == HostIndex) {
            continue;
        }
        if (OS_FindTopWindow(other.windowClass, FALSE)) {
            return other.displayName;
        }
        // Its executable where an install folder beside this host's holds
        // it (so that the check knows its file), and by its name alone.
        std::vector<std::string> paths;
        for (const std::string& folder : SubFolders(adobe)) {
            PATHNAME program;
            PATHNAME exe;
            if (PATHNAME_Join(program, adobe.c_str(), folder.c_str()) &&
                (*other.programFolder == '\0' ||
                 PATHNAME_Join(program, std::string(program).c_str(), other.programFolder)) &&
                PATHNAME_Join(exe, program, other.exeName) && PATHNAME_FileExists(exe)) {
                paths.emplace_back(exe);
            }
        }
        paths.push_back(std::string(m_AppRoot) + other.exeName);
        for (const std::string& path : paths) {
            if (OS_IsProgramRunning(path.c_str())) {
                return other.displayName;
            }
        }
    }
    return std::string();
}

std::vector<std::string> CHostApp::GetLookedForExecutables() {
    // In the order the constructor looks for them; a name twice in the
    // tables (Illustrator.exe) once.
    std::vector<std::string> names;
    for (int i = 0; i < 4 + kHostsOfToday; i++) {
        const int index = i < 4 ? i : HOST_FIRST_OF_TODAY + (i - 4);
        const char* exe = Row(index) != nullptr ? Row(index)->exeName : nullptr;
        if (exe == nullptr) {
            continue;
        }
        bool seen = false;
        for (const std::string& name : names) {
            seen = seen || OS_CompareNoCase(name.c_str(), exe) == 0;
        }
        if (!seen) {
            names.emplace_back(exe);
        }
    }
    return names;
}

BOOL CHostApp::FindPlugInsFolders(const char* root) {
    // The plug-ins folder: "Plug-ins" when it exists, otherwise "Plugins".
    // A folder whose name differs only in letter case is taken under its
    // real name.
    const char* usualDisabled = s_PluginsDisabled;
    BOOL found = FALSE;
    PlugInsFolder = s_Plugins;
    if (FindEntry(root, s_PlugIns, true, m_PlugInsName)) {
        PlugInsFolder = std::strcmp(m_PlugInsName, s_PlugIns) == 0 ? s_PlugIns : m_PlugInsName;
        usualDisabled = s_PlugInsDisabled;
        found = TRUE;
    } else if (FindEntry(root, s_Plugins, true, m_PlugInsName)) {
        found = TRUE;
        if (std::strcmp(m_PlugInsName, s_Plugins) != 0) {
            PlugInsFolder = m_PlugInsName;
        }
    }
    FindDisabledFolder(root, usualDisabled);
    return found;
}

void CHostApp::FindDisabledFolder(const char* root, const char* usualName) {
    // The disabled folder is looked up as the plug-ins folder is: the name
    // paired with the plug-ins folder's real name, then one that differs
    // from it only in letter case (a folder made on Windows beside
    // "Plug-Ins" may be "Plug-ins (disabled)"). When there is none, it gets
    // the usual name.
    const std::string paired = std::string(PlugInsFolder) + s_DisabledSuffix;
    if (FindEntry(root, paired.c_str(), true, m_DisabledName)) {
        DisabledFolder = std::strcmp(m_DisabledName, usualName) == 0 ? usualName : m_DisabledName;
    } else {
        DisabledFolder = usualName;
    }
}

BOOL CHostApp::IsHostFolder() const {
    return HostIndex != HOST_NONE || m_bPlugInsFound ? TRUE : FALSE;
}

BOOL CHostApp::IsHostOfToday() const {
    return HostIndex >= HOST_FIRST_OF_TODAY && Row(HostIndex) != nullptr ? TRUE : FALSE;
}

std::string CHostApp::DescribeRecognisedHosts() {
    std::string text;
    for (int i = 0; i < 4; ++i) {
        text += std::string(text.empty() ? "" : ", ") + s_Hosts[i].exeName;
    }
    for (const HOST_ROW& row : s_HostsOfToday) {
        if (std::strcmp(row.exeName, s_Hosts[HOST_ILLUSTRATOR].exeName) != 0) {
            text += std::string(", ") + row.exeName;
        }
    }
    return text;
}

BOOL CHostApp::GetModuleVersion(const char* path, DWORD* pMajor, DWORD* pMinor,
                                std::string* pVersion) {
    if (pMajor != nullptr) {
        *pMajor = 0;
    }
    if (pMinor != nullptr) {
        *pMinor = 0;
    }
    if (pVersion != nullptr) {
        pVersion->clear();
    }
    if (path == nullptr || *path == '\0') {
        return FALSE;
    }
    OS_VERSIONINFO vi;
    if (!OS_GetVersionInfo(path, &vi)) {
        return FALSE;
    }
    BOOL result = FALSE;
    if (vi.hasFixed) {
        if (pMajor != nullptr) {
            *pMajor = vi.fixed.dwFileVersionMS;
        }
        if (pMinor != nullptr) {
            *pMinor = vi.fixed.dwFileVersionLS;
        }
        result = TRUE;
    }
    // The text is taken even when the fixed part is missing.
    if (vi.hasFileVersion && pVersion != nullptr) {
        *pVersion = vi.fileVersion;
    }
    return result;
}

const char* CHostApp::GetHostWindowClass(std::string& displayName) const {
    const HOST_ROW* row = Row(HostIndex);
    if (row == nullptr) {
        return nullptr;
    }
    displayName = row->displayName;
    return row->windowClass;
}

std::string CHostApp::GetDisplayName() const {
    std::string name;
    GetHostWindowClass(name);
    return name;
}

const char* CHostApp::GetBuiltInSetsName() const {
    if (HostIndex == HOST_PREMIERE) {
        return !m_sVersion.empty() && m_sVersion[0] > '4' ? "PREMIERE5x" : "PREMIERE42";
    }
    const HOST_ROW* row = Row(HostIndex);
    return row != nullptr ? row->builtInSets : nullptr;
}

int CHostApp::GetHostIconID() const {
    if (HostIndex == HOST_PREMIERE) {
        return !m_sVersion.empty() && m_sVersion[0] >= '5' ? 19 : 17;
    }
    const HOST_ROW* row = Row(HostIndex);
    return row != nullptr ? row->iconId : 1;
}

std::string CHostApp::VersionedWindowClass() const {
    if (HostIndex != HOST_AFTERFX || m_Version == 0) {
        return std::string();
    }
    return "AE_CApplication_" + std::to_string(m_Version >> 16) + "." +
           std::to_string(m_Version & 0xFFFF);
}

BOOL CHostApp::IsHostRunning() const {
    std::string displayName;
    const char* windowClass = GetHostWindowClass(displayName);
    if (m_PathName.empty() || displayName.empty()) {
        return FALSE;
    }
    // The host's main window, where the platform has windows (an After
    // Effects of today names its version in its class); its process as the
    // second witness (a host still starting has no window yet, and for some
    // hosts no class is known).
    if (windowClass != nullptr && OS_FindTopWindow(windowClass, FALSE)) {
        return TRUE;
    }
    const std::string versioned = VersionedWindowClass();
    if (!versioned.empty() && OS_FindTopWindow(versioned.c_str(), FALSE)) {
        return TRUE;
    }
    return OS_IsProgramRunning(m_PathName.c_str()) ? TRUE : FALSE;
}

void CHostApp::BringHostToTop() const {
    std::string displayName;
    const char* windowClass = GetHostWindowClass(displayName);
    if (windowClass != nullptr && OS_FindTopWindow(windowClass, TRUE)) {
        return;
    }
    const std::string versioned = VersionedWindowClass();
    if (!versioned.empty()) {
        OS_FindTopWindow(versioned.c_str(), TRUE);
    }
}

BOOL CHostApp::CanSwitchSets() const {
    if (!IsHostRunning()) {
        // The other host of a shared folder keeps its files open as this
        // host would.
        const std::string other = RunningSharingHost();
        if (other.empty()) {
            return TRUE;
        }
        AfxMessageBox(other + " is currently running and loads the plug-ins of the shared "
                              "MediaCore folder.  Cannot switch sets.",
                      MB_OK | MB_ICONERROR);
        return FALSE;
    }
    const std::string text = GetDisplayName() + " is currently running.  Cannot switch sets.";
    AfxMessageBox(text, MB_OK | MB_ICONERROR);
    BringHostToTop();
    return FALSE;
}

BOOL CHostApp::LaunchHost(STRINGLIST* pFiles, OS_STARTED_PROGRAM* pStarted) const {
    if (IsHostRunning()) {
        const std::string text = GetDisplayName() + " is already running.";
        AfxMessageBox(text, MB_OK | MB_ICONERROR);
        BringHostToTop();
        return FALSE;
    }
    PATHNAME folder;
    if (m_PathName.empty() || !PATHNAME_GetFolder(m_PathName.c_str(), folder)) {
        return FALSE;
    }
    // Every file is one argument of its own, in the Windows form that the
    // host (under Wine) understands; no command line is built, so blanks
    // and quotes in names arrive as they are.
    std::vector<std::string> args;
    if (pFiles != nullptr && STRINGLIST_GetCount(pFiles) > 0) {
        STRINGLIST_ITERATOR it;
        BOOL more = STRINGLIST_GetFirst(&it, pFiles);
        while (more) {
            PATHNAME file;
            PATHNAME_Copy(file, it.pszText);
            if (file[0] == '/') {
                PATHNAME_Copy(file, OS_FromNativePath(it.pszText).c_str());
            }
            // The short form where the platform has one; else unconverted.
            PATHNAME_MakeShort(file);
            args.emplace_back(file);
            more = STRINGLIST_GetNext(&it);
        }
    }
    BOOL started = FALSE;
    ZKL_VERIFY((started = OS_StartProgram(m_PathName.c_str(), args, pStarted)) != FALSE);
    return started;
}

BOOL CHostApp::WaitForHostStart(const OS_STARTED_PROGRAM& started, int timeoutMs) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // The end is read before the check, so that a host that is seen in
        // the same round as its starter's end still counts.
        const BOOL ended = OS_HasProgramEnded(started);
        if (IsHostRunning()) {
            return TRUE;
        }
        if (ended || std::chrono::steady_clock::now() >= until) {
            return FALSE;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
}

const char* CHostApp::GetProgramFolder() {
    static PATHNAME s_ProgramFolder;
    if (!PATHNAME_GetModuleFolder(s_ProgramFolder, nullptr)) {
        s_ProgramFolder[0] = '\0';
    }
    return s_ProgramFolder;
}
