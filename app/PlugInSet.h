// One named plug-in set: an explicit plug-in list, a state per category and
// (for regular sets) a state per base set, resolved against the document's
// master list into the plug-ins it enables.
#pragma once

#include "app/PlugInSetList.h"
#include "lib/fw/CmdTarget.h"
#include "lib/os/Types.h"

#include <string>

struct STRINGLIST;
class CHostApp;

// The icon number of the sets the program makes by itself; no icon has it,
// so such sets show the host's icon.
constexpr int DefaultIconID = 128;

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

class CPlugInSet : public CCmdTarget {
    DECLARE_SERIAL(CPlugInSet)
public:
    CPlugInSet();
    CPlugInSet(const char* name, int iconID);
    CPlugInSet(const CPlugInSet& other);
    CPlugInSet& operator=(const CPlugInSet&) = delete;
    ~CPlugInSet() override;

    CMapStringToState m_BaseSetStates;
    CMapStringToState m_CategoryStates;
    SET_ICON m_hIcon;
    std::string m_Name;
    std::string m_IconPath;
    STRINGLIST* m_pPlugIns;

    // Decides the icon for an icon text ("#17", a file path, or empty).
    SET_ICON LoadSetIcon(const char* iconText) const;

    // Membership, against CVantroDoc::Current (empty results without one).
    // Fills the list (created when null) with the relative paths of every
    // plug-in the set enables.
    BOOL GetEnabledPlugIns(STRINGLIST*& pList) const;
    STRINGLIST* GetOwnPlugIns() const;
    void RemoveExcludedCategories(STRINGLIST* pList) const;
    void AddOwnPlugIns(STRINGLIST* pList) const;
    void CollectBaseSetPlugIns(STRINGLIST*& pPlus, STRINGLIST*& pMinus) const;

    // The stored form (the master file's and the clipboard's).
    void Serialize(CArchive& ar) override;
    std::string StoreToBytes();
    // Loads this (freshly constructed) set from the bytes of one stored set.
    void LoadFromBytes(const std::string& bytes);

    // Set commands: switch the plug-in folders to this set (after the
    // running check), and switch then start the host with the files.
    BOOL SwitchToSet();
    BOOL SwitchAndLaunch(STRINGLIST* pFiles);
};
