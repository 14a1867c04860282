// The window side of a set: the set commands (properties, switch, switch
// and launch, the contents report) and the contents window; the properties
// dialog itself is CPlugInSetPropertiesDlg. Every switch goes through the
// window program's host session (its writer lock around the moves);
// nothing here writes the master file.
#pragma once

#include "app/resource.h"
#include "lib/fw/win/Wnd.h"

#include <string>

struct STRINGLIST;
class CPlugInSet;
class CHostSession;

// The session of the host the window program works on; every switch takes
// its writer lock for the time of the moves. Without one (tests of a bare
// document) the switch runs without a lock. The main window sets it.
void PLUGINSET_SetSession(CHostSession* pSession);
CHostSession* PLUGINSET_GetSession();

// Runs the properties dialog on the set, owned by pParent (null: the active
// window, and nothing is shown when that is no dialog of the program). The
// dialog's result (IDOK, IDCANCEL, or IDCANCEL at once).
INT_PTR PLUGINSET_EditProperties(CPlugInSet& set, CWnd* pParent = nullptr, BOOL bBaseSet = FALSE);

// Switches the host's plug-in folders to the set, under the session's lock,
// with the wait cursor; FALSE when the host is running or the lock could not
// be had (the user was told), or no list could be made.
BOOL PLUGINSET_SwitchToSet(CPlugInSet& set);
// Switches, then starts the host with the files (null: none), whatever the
// switch did. "Launch &With Set..." and the double click on a set.
BOOL PLUGINSET_SwitchAndLaunch(CPlugInSet& set, STRINGLIST* pFiles = nullptr);

// Opens a contents report of the set: a new top-level list view window that
// lives until the user closes it. Its window, or null when the set enables
// no list or the window could not be made.
HWND PLUGINSET_ListContents(CPlugInSet& set);
// The contents window's title and place for the n-th window of the run
// (n from 0), on a screen of cx by cy with captions of height h.
std::string PLUGINSET_ContentsTitle(const CPlugInSet& set);
RECT PLUGINSET_ContentsRect(int n, int cx, int cy, int h);

// The set menu's commands, for the sets lists to route to the selected set:
// "P&roperties..." (ID_EDIT_PROPERTIES), "S&witch To Set..."
// (ID_SWITCH_TO_SET), "Launch &With Set..." (ID_LAUNCH_WITH_SET), "&List
// Set Contents..." (ID_LIST_SET_CONTENTS). TRUE when nID is one of them (it has been run, or its
// update answered).
BOOL PLUGINSET_OnCommand(CPlugInSet& set, UINT nID, CWnd* pParent = nullptr, BOOL bBaseSet = FALSE);
BOOL PLUGINSET_OnUpdateCommand(CPlugInSet& set, CCmdUI* pCmdUI);
