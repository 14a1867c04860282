// One named plug-in set: an explicit plug-in list, a state per category and
// (for regular sets) a state per base set, resolved against the document's
// master list into the plug-ins it enables.
#pragma once

#include "app/PlugInSetList.h"
#include "app/resource.h"
#include "lib/fw/CmdTarget.h"
#include "lib/os/Types.h"

#include <string>

struct SWITCH_OPTIONS;

struct STRINGLIST;
class CHostApp;

// The icon number of the sets the program makes by itself; no icon has it,
// so such sets show the host's icon.
constexpr int DefaultIconID = IDI_NONE;

// Which picture a set shows: a resource number of the program's own, or an
// icon file. The window layer turns it into pixels.
struct SET_ICON {
    enum Kind { None, Resource, File };
    Kind kind = None;
    int nResource = 0;  // Resource: the icon number
    std::string path;   // File: the icon file (Windows form)
    bool owned = false; // File icons belong to the set
    bool operator==(const SET_ICON&) const = default;
};

// Whether the program has an icon resource of a number. The core knows the
// numbers of the program's icons; the window layer may install the check of
// its own picture store instead (null puts the built-in check back).
using SET_ICON_CHECK = bool (*)(int nResource);
void SET_ICON_SetResourceCheck(SET_ICON_CHECK pfnCheck);
bool SET_ICON_HasResource(int nResource);

// A command target so that menu commands can be routed to the selected set;
// its commands (properties, switching from the menu, the contents report)
// belong to the window layer, so the core set has no command map of its own.
class CPlugInSet : public CCmdTarget {
    DECLARE_SERIAL(CPlugInSet)
public:
    CPlugInSet();
    CPlugInSet(const char* name, int iconID);
    CPlugInSet(const CPlugInSet& other);
    // As the copy, but the plug-in list is taken over (other keeps an empty
    // one).
    CPlugInSet(CPlugInSet&& other);
    CPlugInSet& operator=(const CPlugInSet&) = delete;
    ~CPlugInSet() override;

    CMapStringToState m_BaseSetStates;
    CMapStringToState m_CategoryStates;
    SET_ICON m_hIcon;
    std::string m_Name;
    std::string m_IconPath;
    STRINGLIST* m_pPlugIns; // a PATHLIST; never null after construction

    // Decides the icon for an icon text ("#17", a file path, or empty):
    // "#n" the program's icon n (low 16 bits) when it has one; a path
    // (relative ones below AppRoot) an owned file icon when the file exists;
    // otherwise the host's icon, or the program's icon 1. A path of the
    // network form (two separators first: \\server\share\x.ico, //server/x,
    // \\?\UNC\...) is never opened and gives the host's icon; the icon text
    // itself is left as it is.
    SET_ICON LoadSetIcon(const char* iconText) const;
    // The icon of a set that has none of its own: the host's (the
    // program's icon 1 when there is no host icon). Also what the window
    // shows for an icon file whose picture cannot be read.
    static SET_ICON FallbackIcon();
    // m_hIcon = LoadSetIcon(m_IconPath).
    void ReloadIcon();

    // Membership, against CVantroDoc::Current (empty results without one).
    // Fills the list (created when null) with the relative paths of every
    // plug-in the set enables. FALSE only when no list could be made. It
    // resolves the set in one pass over the master list (CResolution, in
    // PlugInSet.cpp) and does not call the four steps below.
    BOOL GetEnabledPlugIns(STRINGLIST*& pList) const;

    // The steps of the membership rule, one list operation each, as the rule
    // is stated: the reference that the tests compare GetEnabledPlugIns
    // against (same texts, same order, same letter case). The program itself
    // resolves through GetEnabledPlugIns only.
    // A new list: the plug-ins of an included category, and those of a
    // category not mentioned that the explicit list holds (ignoring case);
    // without duplicates.
    STRINGLIST* GetOwnPlugIns() const;
    // Removes from the list (exactly, first occurrence) the path of every
    // master-list plug-in whose category this set excludes.
    void RemoveExcludedCategories(STRINGLIST* pList) const;
    // Own plug-ins less excluded categories, appended to the list, which then
    // loses its duplicates.
    void AddOwnPlugIns(STRINGLIST* pList) const;
    // The own plug-ins of every base set this set includes (Plus) and
    // excludes (Minus); both lists are created (or emptied) first. A base set
    // that does not exist is reported and skipped.
    void CollectBaseSetPlugIns(STRINGLIST*& pPlus, STRINGLIST*& pMinus) const;

    // The stored form (the master file's and the clipboard's). Archive errors
    // are reported and swallowed: the set keeps what was read.
    void Serialize(CArchive& ar) override;
    std::string StoreToBytes();
    // Loads this (freshly constructed) set from the bytes of one stored set
    // (longer data is fine: what follows the set is ignored).
    void LoadFromBytes(const std::string& bytes);

    // Set commands: switch the plug-in folders to this set (after the
    // running check; FALSE when the host is running and nothing moved), and
    // switch then start the host with the files (whatever the switch did).
    BOOL SwitchToSet();
    BOOL SwitchAndLaunch(STRINGLIST* pFiles);
    // The same switch, with the engine's options (its moves and progress
    // told to their callbacks).
    BOOL SwitchToSet(const SWITCH_OPTIONS& options);
};
