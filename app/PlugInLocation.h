// Where a record's plug-in file is now: in the plug-ins folder, in the
// disabled folder, in both (the host loads one, and a switch leaves both
// alone), or in neither.
#pragma once

class CHostApp;
class CPlugInAP;

enum class PLUGIN_LOCATION : int { Enabled, Disabled, Both, Missing };

// Looks for the record's relative path below both folders of the host.
PLUGIN_LOCATION GetPlugInLocation(const CHostApp& host, const CPlugInAP& record);
