// Every resource number of VantroHX.exe, in one place: dialog templates,
// controls, menus, commands, accelerator tables, bitmaps, icons and strings.
// Plain #defines, so that the resource script (app/win/VantroHX.rc), the window
// code and the tests all include this one file. Numbers of different kinds
// may coincide (dialog 139 and bitmap 139, control 1005 in two dialogs):
// the platform keeps each resource type apart, and a control number only
// means something inside its dialog.
//
// These numbers are stable: stored files name icons by number ("#17" in a
// set's icon text), and set files travel between users.
#pragma once

// ---- Icons (RT_GROUP_ICON) --------------------------------------------------
// Each holds 16, 32 and 64 pixel images.

#define IDI_VANTROHX 1 // the program; also the fallback of every set icon
// One picture per host (the host icon of the main window, and the fallback
// icon of a set without a usable icon of its own).
#define IDI_HOST_AFTEREFFECTS 10
#define IDI_HOST_ILLUSTRATOR 12
#define IDI_HOST_PHOTOSHOP 15
#define IDI_HOST_PREMIERE4 17 // Premiere 4.x (and a Premiere without version text)
#define IDI_HOST_PREMIERE5 19 // Premiere 5 and later
// Pictures for the built-in sets ("#16", "#21", "#22" in their icon texts).
#define IDI_SET_PHOTOSHOP_FILTERS 16 // "Fat Photoshop": Photoshop filters in Premiere
#define IDI_SET_QUICKTIME 21         // "QuickTime"
#define IDI_SET_VIDEO_FOR_WINDOWS 22 // "Video For Windows", "DirectShow", "DPS Perception"
// The set editor's tree. Their pictures sit in the top left quarter of the
// 32 and 64 pixel images (the tree sizes its rows to the drawn part), and
// fill the 16 pixel image.
#define IDI_TREE_CHECKED 50           // a plug-in chosen one by one: chosen
#define IDI_TREE_ALL_OF_CATEGORY 51   // a plug-in whose whole category is enabled
#define IDI_TREE_EXPANDED 106         // an open branch
#define IDI_TREE_COLLAPSED 107        // a closed branch
#define IDI_TREE_UNCHECKED 135        // a plug-in chosen one by one: not chosen
#define IDI_TREE_NONE_OF_CATEGORY 225 // a plug-in whose whole category is disabled
#define IDI_BASESET_ENABLED 226       // a base set included ("+")
#define IDI_BASESET_DISABLED 227      // a base set excluded ("-")
#define IDI_BASESET_UNUSED 228        // a base set not mentioned
// Names no icon, on purpose: the number of the sets the program makes by
// itself ("Uninstall", "Installed Plug-Ins") and of the main window's own
// icon. Such sets show the host's icon instead. Never add an icon 128.
#define IDI_NONE 128

#ifndef RC_INVOKED
// Every icon number, for code that must know whether a number names one of
// the program's icons without loading it (a set's icon is decided by the
// core on every platform): static const int icons[] = {VHX_ICON_NUMBERS};
#define VHX_ICON_NUMBERS                                                                           \
    IDI_VANTROHX, IDI_HOST_AFTEREFFECTS, IDI_HOST_ILLUSTRATOR, IDI_HOST_PHOTOSHOP,                 \
        IDI_SET_PHOTOSHOP_FILTERS, IDI_HOST_PREMIERE4, IDI_HOST_PREMIERE5, IDI_SET_QUICKTIME,      \
        IDI_SET_VIDEO_FOR_WINDOWS, IDI_TREE_CHECKED, IDI_TREE_ALL_OF_CATEGORY, IDI_TREE_EXPANDED,  \
        IDI_TREE_COLLAPSED, IDI_TREE_UNCHECKED, IDI_TREE_NONE_OF_CATEGORY, IDI_BASESET_ENABLED,    \
        IDI_BASESET_DISABLED, IDI_BASESET_UNUSED
#endif

// ---- Bitmaps (RT_BITMAP) ----------------------------------------------------

// 32 x 32: a checkerboard of RGB(192,192,192) and RGB(0,255,0), green in the
// top right corner; drawn with that colour transparent over the icons of the
// sets that are not selected, so that they look dimmed.
#define IDBMP_DISABLE_ITEM 116
#define IDBMP_LOGO_DIALOG 129 // 376 x 363: the logo companion window (dialog 135)
#define IDBMP_BUBBLE 130      // 343 x 212, 256 colours: the thought bubble over the logo
#define IDBMP_SPLASH 135      // 83 x 107: the oval start-up window (dialog 136)
#define IDBMP_BANNER 139      // the banner of the set properties dialog (dialog 134)
#define IDBMP_LOGO 140        // the logo of the main window (dialog 102)
#define IDBMP_BASE_SETS 141   // the title picture of the base sets dialog (dialog 139)

// ---- Dialog templates (RT_DIALOG) -------------------------------------------

#define IDD_ABOUTBOX 100        // CAboutDlg
#define IDD_VANTROHX_DIALOG 102 // CVantroDlg, the main window
#define IDD_SET_PROPERTIES 134  // CPlugInSetPropertiesDlg
#define IDD_LOGO 135            // CLogoDlg, the main window's companion
#define IDD_SPLASH 136          // CSplashDlg
#define IDD_GLOBAL_SETS 139     // CGlobalSetsDlg, the base sets
// Child templates added under the standard controls of the save dialogs.
#define IDD_EXPORT_ONE_SET 141  // CPETExportOneDlg
#define IDD_EXPORT_ALL_SETS 142 // CPETExportAll
#define IDD_EXPORT_BASE_SET 143 // CPETExport alone (a base set)

// ---- Controls ---------------------------------------------------------------
// OK (1) and Cancel (2) are the platform's IDOK and IDCANCEL.

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

// Main window (102); the base sets dialog (139) uses 1004 and 1005 as well.
#define IDB_FILE_MENU_BUTTON 4   // "&File": CMenuButton of the File menu
#define IDC_LOGO 1002            // static picture: bitmap 140
#define IDC_HOST_ICON 1003       // static icon, notifies clicks: starts the host
#define IDB_SET_MENU_BUTTON 1004 // "&Edit": CMenuButton of the Edit menu
#define IDC_SETS_LIST 1005       // CItemListBox
#define IDC_HELP_BUTTON 1006     // "&Help"

// Set properties (134).
#define IDC_ICON_BROWSE 3     // "&Icon..."
#define IDC_PLUGIN_TREE 119   // CPlugInTree
#define IDC_LABEL_NAME 208    // "&Name:"
#define IDC_LABEL_PLUGINS 209 // "&Plug-Ins for this Set:"
#define IDC_LABEL_ICON 210    // "&Image Icon:"
#define IDC_SET_NAME 1000     // at most 32 characters
#define IDC_SET_ICON 1001     // the icon text, at most 255 characters

// Export templates (141, 142, 143).
#define IDC_EXPORT_BASE_SETS 1005   // "E&xport Base Sets used by this Set"
#define IDC_VIEW_IN_NOTEPAD 1006    // "&View in Notepad"
#define IDC_EXPORT_MASTER_LIST 1007 // "Export &Master Plug-In List"
// Where the file dialog puts its standard controls (the platform's stc32).
#define IDC_FILE_DIALOG_AREA 1119

// About box (100).
#define IDC_ABOUT_PRODUCT 1070
#define IDC_ABOUT_OWNER 1072
#define IDC_ABOUT_RIGHTS 1074
#define IDC_ABOUT_WEB 1076
#define IDC_ABOUT_EMAIL 1077
#define IDC_ABOUT_VERSION 1078 // empty in the template; shows the version text

// ---- Menus (RT_MENU) --------------------------------------------------------
// Each holds one pop-up (sub-menu 0).

#define IDR_EDIT_MENU 117          // CEditMenuListBox's context menu
#define IDR_SET_MENU 118           // the sets list: context menu and Edit button
#define IDR_FILE_MENU 130          // the File button and the main window's right click
#define IDR_CATEGORY_MENU 131      // set editor: a category row
#define IDR_BASESET_STATE_MENU 132 // set editor: a base-set row

// ---- Accelerator tables (RT_ACCELERATOR) ------------------------------------

#define IDR_ACCELERATORS 128 // the sets list and both menu buttons

// ---- Commands ---------------------------------------------------------------

// The standard edit and file commands.
#define ID_FILE_SAVE 57603       // "&Save\tCtrl+S"
#define ID_EDIT_CLEAR 57632      // "C&lear\tDel"
#define ID_EDIT_COPY 57634       // "&Copy\tCtrl+C"
#define ID_EDIT_CUT 57635        // "Cu&t\tCtrl+X"
#define ID_EDIT_PASTE 57637      // "&Paste\tCtrl+V"
#define ID_EDIT_SELECT_ALL 57642 // "Select &All" (edit menu and category menu)

// The program's own commands.
#define ID_EDIT_PROPERTIES 32771       // "P&roperties..."
#define ID_ADD_NEW_SET 32772           // "Add New &Set..."
#define ID_BASE_SETS 32773             // "&Base Sets...\tCtrl+B"
#define ID_IMPORT_SET 32774            // "&Import Set From Text File..."
#define ID_EXPORT_SET 32775            // "E&xport Set To Text File..."
#define ID_APP_EXIT 32776              // "E&xit"
#define ID_SWITCH_TO_SET 32777         // "S&witch To Set..."
#define ID_CATEGORY_INDIVIDUALLY 32778 // "&Individually Enabled/Disabled"
#define ID_CATEGORY_DISABLE_ALL 32779  // "&Disable All in Category"
#define ID_CATEGORY_ENABLE_ALL 32780   // "&Enable All in Category"
#define ID_EDIT_SELECT_NONE 32780      // "Select &None\tCtrl+D" of the lists
#define ID_TREE_SELECT_NONE 32781      // "Select &None" of the category menu
#define ID_BASESET_ENABLED 32782       // "&Enabled"
#define ID_BASESET_DISABLED 32783      // "&Disabled"
#define ID_BASESET_UNUSED 32784        // "&Unused"
#define ID_LAUNCH_WITH_SET 32785       // "Launch &With Set..."
#define ID_APP_ABOUT 32786             // "&About..."
#define ID_LIST_SET_CONTENTS 32787     // "&List Set Contents..."
#define ID_EXPORT_ALL_SETS 32788       // "E&xport All Sets..."
// 32780 has two meanings: the lists' Select None and the set editor's Enable
// All in Category. They never meet: the category menu's commands go to the
// tree, and the accelerator table's Ctrl+D to the sets list.

// ---- Strings (RT_STRING) ----------------------------------------------------

// Names and titles.
#define IDS_APP_TITLE 2000         // "Vantro HX": the main window's title
#define IDS_MESSAGE_CAPTION 2001   // "VantroHX": the caption of every message box
#define IDS_LOGO_TITLE 2002        // "Vantro Logo"
#define IDS_SPLASH_TITLE 2003      // "Brenlock, Inc."
#define IDS_VERSION_TEXT 2004      // the project version, "0.0.92"
#define IDS_HELP_FILE 2005         // "VantroHX.html": the manual beside the program
#define IDS_BASE_SETS_BRANCH 2006  // "Base Sets"
#define IDS_UNINSTALL_SET 2007     // "Uninstall"
#define IDS_INSTALLED_PLUGINS 2008 // "Installed Plug-Ins"

// Messages.
#define IDS_HOST_RUNNING 2100         // " is currently running.  Cannot switch sets."
#define IDS_HOST_ALREADY_RUNNING 2101 // " is already running."
#define IDS_OPEN_FAILED 2102          // "Failed to open document."
#define IDS_ACCESS_DENIED 2103        // "Access to %1 was denied."
#define IDS_INVALID_FILENAME 2104     // "Invalid filename."
#define IDS_SAVE_FAILED 2105          // "Failed to save document."
#define IDS_READ_ONLY 2106            // "Unable to write to %1, it is read-only ..."
#define IDS_SERIALIZE_ERROR 2107      // "CVantroDoc::Serialize - Error"
#define IDS_TEXT_TOO_LONG 2108        // "Please enter no more than %1 characters."

// File dialogs.
#define IDS_FILTER_PET_OPEN 2200 // "VantroHX Sets (*.pet)|*.pet|All Files (*.*)|*.*|"
#define IDS_FILTER_PET_SAVE 2201 // "VantroHX Sets (*.pet)|*.pet|"
#define IDS_FILTER_ICON 2202     // "Icon Files (*.ico)|*.ico|All Files (*.*)|*.*|"
#define IDS_PET_EXTENSION 2203   // "pet"
#define IDS_PET_WILDCARD 2204    // "*.pet"

// The set contents window.
#define IDS_CONTENTS_TITLE 2300     // "Vantro HX Set Contents - "
#define IDS_COLUMN_PLUGIN 2301      // "Plug-In"
#define IDS_COLUMN_CATEGORY 2302    // "Category"
#define IDS_COLUMN_DESCRIPTION 2303 // "Description"
#define IDS_COLUMN_VERSION 2304     // "Version"
#define IDS_COLUMN_PATH 2305        // "Path"

// Diagnostics (the diagnostic record's texts).
#define IDS_DIAG_CAPTION 2400      // "Diagnostic Message"
#define IDS_DIAG_PRECONDITION 2401 // "Pre-condition determined."
#define IDS_DIAG_ASSERTION 2402    // "Assertion determined."

// ---- Set texts (type "PET") -------------------------------------------------
// Named resources, one per file of resources/pet/ (PREMIERE5x, PREMIERE42,
// PHOTOSHOP4x, AFTERFX3x, AFTERFX4x, ILLUSTRATOR and the sample SAMPLE),
// found by name without regard to case; listed by the script generated from
// that folder, which VantroHX.rc includes.

#ifndef RC_INVOKED
#define VHX_PET_TYPE "PET"
#endif
