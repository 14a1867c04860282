// The set properties dialog without its window: the name and icon text
// being edited, the tree of the set, and what OK and Cancel do to the set.
//
// The set changes only when OK is accepted: the name and the icon text pass
// their length checks, the dialog closes, and then the tree's states, the
// name and the icon text go into the set together. A check that fails
// changes nothing (the dialog stays open, and a later Cancel leaves the set
// as it was). The one change made before that: opening the editor on a base
// set empties the base set's base-set states (base sets do not nest).
#pragma once

#include "app/PlugInTreeModel.h"
#include "lib/os/Types.h"

#include "app/resource.h"

#include <string>
#include <string_view>

class CVantroDoc;
class CPlugInSet;

// The edit controls (IDC_SET_NAME and IDC_SET_ICON of resource.h) and their
// limits, in characters (UTF-16 units, as the edit controls count them).
constexpr int SET_NAME_MAX_CHARS = 32;
constexpr int SET_ICON_PATH_MAX_CHARS = 255;

// The length of a UTF-8 text in UTF-16 units.
int PROPERTIES_Utf16Length(std::string_view text);

// The "&Icon..." button's open-file dialog: its filter, the file name it
// starts with for the icon text in the edit (the text, unless it is empty or
// a resource number "#..."), and the icon text for the file the user chose:
// relative to the host's folder (appRoot) when the file lies below it, its
// full path otherwise.
constexpr const char* PROPERTIES_ICON_FILTER = "Icon Files (*.ico)|*.ico|All Files (*.*)|*.*|";
std::string PROPERTIES_IconDialogFileName(std::string_view iconText);
std::string PROPERTIES_IconTextForFile(std::string_view chosen, std::string_view appRoot);

class CPlugInSetPropertiesDlgModel {
public:
    // Copies the set's name and icon text; no tree yet.
    explicit CPlugInSetPropertiesDlgModel(CPlugInSet* pSet);

    // The dialog's start: the tree for the set from the document (nothing
    // without a document). FALSE when no tree could be made.
    BOOL InitTree(CVantroDoc* pDoc, BOOL bBaseSet);

    // The control whose text is too long (IDC_SET_NAME, IDC_SET_ICON),
    // or 0 when both fit.
    UINT FindTooLong() const;
    // OK: when both texts fit, the tree's states, the name and the icon text
    // go into the set, its icon is chosen again, and TRUE says the dialog
    // closes. Otherwise FALSE and nothing changes; FindTooLong says which
    // field the dialog's message is about.
    BOOL OnOK();
    // Cancel: nothing reaches the set.
    void OnCancel() {}

    CPlugInSet* GetSet() const { return m_pPlugInSet; }
    CPlugInTreeModel& Tree() { return m_Tree; }

    CPlugInTreeModel m_Tree;
    std::string m_Name;
    std::string m_IconPath;

private:
    CPlugInSet* m_pPlugInSet; // not owned
};
