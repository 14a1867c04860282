// The host application beside which the program runs: which Adobe host it
// is, its folders, version, display name, icon, built-in sets, whether it is
// running, and how to start it.
#pragma once

#include "lib/fw/Object.h"
#include "lib/os/Process.h"
#include "lib/os/Types.h"

#include <string>
#include <string_view>
#include <vector>

struct STRINGLIST;

// One plug-ins folder of a host with its disabled sibling. The host's own
// comes first; a host of today may also load a shared folder, the MediaCore
// folder of Premiere Pro and After Effects
// ("...\Common\Plug-ins\7.0\MediaCore"). The records of a shared folder have keys that begin with
// its prefix ("<MediaCore 7.0>\"), made of characters no Windows name can hold, so that no file
// below the host's own folder has such a key.
struct HOST_FOLDERS {
    std::string prefix;   // "" for the host's own folder
    std::string name;     // "MediaCore 7.0" (empty for the host's own)
    std::string enabled;  // full paths, Windows form, no trailing separator
    std::string disabled; // (empty when the path is too long)
    // A shared folder's second lock, in the folder that holds it (two hosts
    // move its files): "...\Plug-ins\7.0\config.VantroHX.lock". Empty for
    // the host's own folder.
    std::string lockPath;
};

class CHostApp : public CObject {
    DECLARE_DYNAMIC(CHostApp)
public:
    // Builds the host model for a folder (Windows form; a trailing separator
    // is added when missing). Host executables are found by their exact
    // name first, then by a name that differs only in letter case. The
    // program builds one for its own folder (or the folder --host names);
    // tests build one per temporary host.
    //
    // The original hosts (rows 0 to 3) are looked for first, exactly as they
    // always were; then the hosts of today, in this order: Photoshop
    // ("Photoshop.exe", row 6), Illustrator (row 7: "Illustrator.exe" in
    // "Support Files\Contents\Windows" of its install folder, which holds
    // its plug-ins folder; taken only where no plug-ins folder lies beside
    // the program, so that an Illustrator.exe of the original layout stays
    // row 3) and Premiere Pro ("Adobe Premiere Pro.exe", row 8).
    explicit CHostApp(const char* appRoot);
    CHostApp(const CHostApp&) = delete;
    CHostApp& operator=(const CHostApp&) = delete;

    // The rows of the hosts of today (the original rows are 0 to 4, and 5
    // is no host).
    static constexpr int kNoHost = 5;
    static constexpr int kPhotoshopToday = 6;
    static constexpr int kIllustratorToday = 7;
    static constexpr int kPremierePro = 8;

    const char* AppRoot; // the folder, with its trailing separator
    // The folder that holds the plug-ins folder and the disabled folder,
    // with its trailing separator: AppRoot, except for an Illustrator of
    // today, whose plug-ins folder lies in its install folder three levels
    // above the program. The master file stays in AppRoot.
    const char* PlugInsRoot;
    // "Plug-ins" or "Plugins" (a folder that differs only in letter case,
    // such as "PLUG-INS", under its real name), and the disabled folder beside
    // it: the one there is, found without regard to case, else "Plug-ins
    // (disabled)" or "Plugins (disabled)".
    const char* PlugInsFolder;
    const char* DisabledFolder;
    int HostIndex;          // 0..3 an original host, 6..8 a host of today, 5 none
    DWORD m_Version;        // most significant half of the file version
    std::string m_sVersion; // "FileVersion" text
    std::string m_PathName; // the host executable, empty when none

    // Reads an executable's version: both halves of the numeric file version
    // and the "FileVersion" text, from the string table "040904e4" when there
    // is one, else the one the first "Translation" names, else the first.
    // FALSE when it has no fixed version part (the text is still taken).
    static BOOL GetModuleVersion(const char* path, DWORD* pMajor, DWORD* pMinor,
                                 std::string* pVersion);

    // Whether the folder is a host's at all: a host executable was found, or
    // a plug-ins folder is there.
    BOOL IsHostFolder() const;
    // Whether the host is one of today's (rows 6 to 8): their plug-ins are
    // scanned with the extensions of today as well, and classified with the
    // categories of today.
    BOOL IsHostOfToday() const;
    // The host executables looked for, in the order they are looked for, as
    // a sentence for help texts: "Premiere.exe, Photoshp.exe, ...".
    static std::string DescribeRecognisedHosts();

    // Stores the display name (unchanged when there is no host) and returns
    // the main window class, or nullptr for rows 4 and 5.
    const char* GetHostWindowClass(std::string& displayName) const;
    // The display name alone ("Adobe Photoshop"), empty when there is no host.
    std::string GetDisplayName() const;
    // The built-in sets resource name, or nullptr.
    const char* GetBuiltInSetsName() const;
    // The icon resource number of the host.
    int GetHostIconID() const;

    // Whether the host executable is running now (no message): a top-level
    // window of the host's class (Windows), or a live process that is the
    // host, or that Wine is starting as the host (OS_IsProgramRunning).
    BOOL IsHostRunning() const;
    // Brings the host's main window to the top of the others, when it has one.
    void BringHostToTop() const;
    // TRUE when the host is not running, nor the other host of a shared
    // folder it loads (RunningSharingHost); when one is, tells the user and
    // returns FALSE.
    BOOL CanSwitchSets() const;
    // Starts the host with the files (full paths, in list order), or none
    // (pFiles null or empty). Each file is one argument of its own (never a
    // command line split by a shell); a .exe host goes through wine or
    // $WINE. When the host runs already, tells the user and returns FALSE.
    // pStarted (when not null) receives the started process, for
    // WaitForHostStart.
    BOOL LaunchHost(STRINGLIST* pFiles, OS_STARTED_PROGRAM* pStarted = nullptr) const;
    // After LaunchHost: waits until the running check sees the host (TRUE),
    // or the started process has ended or timeoutMs have passed (FALSE).
    BOOL WaitForHostStart(const OS_STARTED_PROGRAM& started, int timeoutMs) const;

    // The host's plug-in folders: its own first (prefix ""), then the
    // shared MediaCore folders it loads, by version name.
    const std::vector<HOST_FOLDERS>& GetPlugInFolders() const { return m_Folders; }
    // Whether the host loads a shared folder besides its own.
    BOOL HasSharedFolders() const { return m_Folders.size() > 1 ? TRUE : FALSE; }
    // The folders a record's key (relative path) belongs to, with the path
    // below them (the key without its prefix); nullptr for a key whose
    // prefix names a shared folder this host does not have (a damaged or
    // planted record): such a record is never moved nor looked at.
    const HOST_FOLDERS* FoldersOf(std::string_view key, std::string_view* pBelow) const;
    // The same for a prefix of a shared folder: its folders, or nullptr.
    const HOST_FOLDERS* SharedFoldersOf(std::string_view prefix) const;
    // When no host executable lies in the folder but the folder is the
    // install folder of a host of today whose program lies below it (an
    // Illustrator's "Support Files\Contents\Windows\Illustrator.exe", an
    // After Effects' "Support Files\AfterFX.exe"): that host's display
    // name, and its program folder (Windows form, no trailing separator),
    // the folder to manage instead. FALSE otherwise.
    BOOL FindProgramFolderBelow(std::string& displayName, std::string& programFolder) const;
    // The display name of the other host that loads the same shared folder
    // ("Adobe After Effects" beside a Premiere Pro) when it runs now; empty
    // when none does or the host has no shared folder. A switch that moves
    // shared files is refused while it runs.
    std::string RunningSharingHost() const;

    // The program's own folder with its trailing separator.
    static const char* GetProgramFolder();
    // The host executables looked for in a folder, in the order they are
    // looked for (from the host table).
    static std::vector<std::string> GetLookedForExecutables();
    // Whether a host executable was found in the folder.
    BOOL IsHostFound() const { return m_PathName.empty() ? FALSE : TRUE; }

    // The program's host model. Set by the program at start-up (and by tests).
    // Each thread's own: a host read in the background has its own while
    // the thread of the windows keeps the program's.
    static thread_local CHostApp* Current;

private:
    // Sets PlugInsFolder and DisabledFolder from what root holds (the rules
    // of the constructor); TRUE when a plug-ins folder is there.
    BOOL FindPlugInsFolders(const char* root);
    // Sets DisabledFolder: the folder that is there beside the plug-ins
    // folder, found without regard to case, else usualName.
    void FindDisabledFolder(const char* root, const char* usualName);
    // The main window class of an After Effects of today, which names its
    // version ("AE_CApplication_25.0"); empty for every other host.
    std::string VersionedWindowClass() const;
    // Fills m_Folders: the host's own folders, then the shared ones.
    void FindPlugInFolderList();

    char m_AppRoot[OS_MAX_PATH + 1];
    char m_PlugInsRoot[OS_MAX_PATH + 1];
    BOOL m_bPlugInsFound = FALSE;
    // The folder names when they differ in letter case from the usual ones.
    char m_PlugInsName[OS_MAX_PATH + 1];
    char m_DisabledName[OS_MAX_PATH + 1];
    std::vector<HOST_FOLDERS> m_Folders;
};
