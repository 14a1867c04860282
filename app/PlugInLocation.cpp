#include "app/PlugInLocation.h"

#include "app/HostApp.h"
#include "app/PlugInAP.h"
#include "app/VantroDoc.h"
#include "lib/base/PATHNAME.h"

#include <string>
#include <string_view>

namespace {

// Whether the file folder\below exists.
bool ExistsBelow(const std::string& folder, std::string_view below) {
    PATHNAME path;
    return !folder.empty() && PATHNAME_Join(path, folder.c_str(), std::string(below).c_str()) &&
           PATHNAME_FileExists(path);
}

} // namespace

PLUGIN_LOCATION GetPlugInLocation(const CHostApp& host, const CPlugInAP& record) {
    // A record of a shared folder lies below that folder and its sibling.
    std::string_view below;
    const HOST_FOLDERS* pFolders = host.FoldersOf(record.m_RelativePath.view(), &below);
    // A shared folder's key whose path below it could lead out of it names
    // no plug-in of that folder.
    if (pFolders == nullptr || (!pFolders->prefix.empty() &&
                                !CVantroDoc::IsSafeRelativePath(std::string(below).c_str()))) {
        return PLUGIN_LOCATION::Missing;
    }
    const bool enabled = ExistsBelow(pFolders->enabled, below);
    const bool disabled = ExistsBelow(pFolders->disabled, below);
    if (enabled && disabled) {
        return PLUGIN_LOCATION::Both;
    }
    if (enabled) {
        return PLUGIN_LOCATION::Enabled;
    }
    return disabled ? PLUGIN_LOCATION::Disabled : PLUGIN_LOCATION::Missing;
}
