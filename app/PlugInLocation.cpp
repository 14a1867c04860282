#include "app/PlugInLocation.h"

#include "app/HostApp.h"
#include "app/PlugInAP.h"
#include "lib/base/PATHNAME.h"

namespace {

// Whether the file folder\relativePath (below the host's root) exists.
bool ExistsBelow(const CHostApp& host, const char* folder, const char* relativePath) {
    PATHNAME base;
    PATHNAME path;
    return PATHNAME_Join(base, host.PlugInsRoot, folder) &&
           PATHNAME_Join(path, base, relativePath) && PATHNAME_FileExists(path);
}

} // namespace

PLUGIN_LOCATION GetPlugInLocation(const CHostApp& host, const CPlugInAP& record) {
    const char* relative = record.m_RelativePath.c_str();
    const bool enabled = ExistsBelow(host, host.PlugInsFolder, relative);
    const bool disabled = ExistsBelow(host, host.DisabledFolder, relative);
    if (enabled && disabled) {
        return PLUGIN_LOCATION::Both;
    }
    if (enabled) {
        return PLUGIN_LOCATION::Enabled;
    }
    return disabled ? PLUGIN_LOCATION::Disabled : PLUGIN_LOCATION::Missing;
}
