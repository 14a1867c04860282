// One plug-in file moved between the plug-ins folder and the disabled
// folder: the one move that the switch, the uninstall and the recovery of an
// interrupted switch all make.
#pragma once

#include "lib/os/Types.h"

#include <string>
#include <unordered_map>
#include <vector>

class CSwitchMover {
public:
    // The two folders (full paths, Windows form, no trailing separator).
    CSwitchMover(const char* enabledFolder, const char* disabledFolder);
    CSwitchMover(const CSwitchMover&) = delete;
    CSwitchMover& operator=(const CSwitchMover&) = delete;

    // Missing folders on the way to the destination are made on the
    // disabled side always, on the enabled side only when this is set (the
    // uninstall brings a plug-in back even when its sub-folder was removed).
    void SetMakeEnabledFolders(bool make) { m_bMakeEnabledFolders = make; }

    // Moves the file from one folder to the other (towards the plug-ins
    // folder when enable). Both paths must lie in their folder through real
    // folders only (no symbolic link on the way); folders are made only
    // below such folders. Never replaces a file. With dryRun, decides
    // whether the move can be made and touches nothing. Failures are
    // verification reports naming the move. When pProblem is given, it is
    // set to why the move cannot succeed when that is known before it is
    // tried (a folder on the way that is no folder; in a dry run also a
    // destination folder that is missing or cannot be made), else nullptr;
    // a move the system refused leaves its error in errno.
    bool Move(const char* from, const char* to, bool enable, bool dryRun = false,
              const char** pProblem = nullptr);

    // Whether path lies in the plug-ins folder (enabled) or the disabled
    // folder through real folders only.
    bool Inside(const char* path, bool enabled);

    // Removes the sub-folders of the disabled folder that moves out of them
    // have left empty, then their parents that this empties, up to the
    // disabled folder itself (which stays). folders: the folders (full
    // paths, Windows form) that files were moved or removed from; those
    // not below the disabled folder are passed over, so are the plug-ins
    // folder's own (the host's). Only an empty folder is ever removed (a
    // folder that holds anything, even an empty folder, is not), only a
    // real folder reached through real folders (never one through a
    // symbolic link, nor a link itself). How many were removed.
    int RemoveEmptiedFolders(std::vector<std::string> folders);

    const char* Folder(bool enabled) const {
        return enabled ? m_Enabled.c_str() : m_Disabled.c_str();
    }

private:
    bool InsideRoot(const char* path, const std::string& root);
    bool FolderInside(const std::string& folder, const std::string& root);
    bool FolderIsThere(const char* path, const std::string& root);
    void Forget();

    std::string m_Enabled;
    std::string m_Disabled;
    bool m_bMakeEnabledFolders = false;

    // The records of one folder come one after the other: the answer for the
    // folder asked last on each side is kept at hand.
    struct LAST {
        const std::string* root = nullptr; // none yet
        std::string folder;
        bool inside = false;
    };
    static constexpr std::size_t kLast = 2;
    LAST m_Last[kLast];
    std::size_t m_nNextLast = 0;
    // Folders below a root seen to be real folders (true) or something else.
    std::unordered_map<std::string, bool> m_Known;
    // Whether each root was seen to exist (asked once, and after folders
    // were made).
    int m_nEnabledThere = -1;
    int m_nDisabledThere = -1;
};
