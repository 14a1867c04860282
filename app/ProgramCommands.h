// The numbers of the program's menus, commands and accelerator table that
// the window-free models route, with the menus' items and the accelerator
// table's keys as data. The numbers are those of the resource script;
// where the script's header is present it is the one that defines them.
#pragma once

#include "app/PlugInTree.h" // ID_EDIT_SELECT_ALL, before the definitions below
#include "lib/os/Types.h"

#include <string>
#include <vector>

#if __has_include("app/resource.h")
#include "app/resource.h"
#endif

#ifndef IDR_EDIT_MENU
#define IDR_EDIT_MENU 117
#endif
#ifndef IDR_SET_MENU
#define IDR_SET_MENU 118
#endif
#ifndef IDR_FILE_MENU
#define IDR_FILE_MENU 130
#endif
#ifndef IDR_ACCELERATORS
#define IDR_ACCELERATORS 128
#endif
#ifndef IDBMP_DISABLE_ITEM
#define IDBMP_DISABLE_ITEM 116
#endif
#ifndef ID_FILE_SAVE
#define ID_FILE_SAVE 57603
#endif
#ifndef ID_EDIT_CLEAR
#define ID_EDIT_CLEAR 57632
#endif
#ifndef ID_EDIT_COPY
#define ID_EDIT_COPY 57634
#endif
#ifndef ID_EDIT_CUT
#define ID_EDIT_CUT 57635
#endif
#ifndef ID_EDIT_PASTE
#define ID_EDIT_PASTE 57637
#endif
#ifndef ID_EDIT_PROPERTIES
#define ID_EDIT_PROPERTIES 32771
#endif
#ifndef ID_ADD_NEW_SET
#define ID_ADD_NEW_SET 32772
#endif
#ifndef ID_BASE_SETS
#define ID_BASE_SETS 32773
#endif
#ifndef ID_IMPORT_SET
#define ID_IMPORT_SET 32774
#endif
#ifndef ID_EXPORT_SET
#define ID_EXPORT_SET 32775
#endif
#ifndef ID_APP_EXIT
#define ID_APP_EXIT 32776
#endif
#ifndef ID_SWITCH_TO_SET
#define ID_SWITCH_TO_SET 32777
#endif
#ifndef ID_EDIT_SELECT_NONE
#define ID_EDIT_SELECT_NONE 32780
#endif
#ifndef ID_LAUNCH_WITH_SET
#define ID_LAUNCH_WITH_SET 32785
#endif
#ifndef ID_APP_ABOUT
#define ID_APP_ABOUT 32786
#endif
#ifndef ID_LIST_SET_CONTENTS
#define ID_LIST_SET_CONTENTS 32787
#endif
#ifndef ID_EXPORT_ALL_SETS
#define ID_EXPORT_ALL_SETS 32788
#endif
#ifndef IDB_FILE_MENU_BUTTON
#define IDB_FILE_MENU_BUTTON 4
#endif
#ifndef IDC_HOST_ICON
#define IDC_HOST_ICON 1003
#endif
#ifndef IDB_SET_MENU_BUTTON
#define IDB_SET_MENU_BUTTON 1004
#endif
#ifndef IDC_SETS_LIST
#define IDC_SETS_LIST 1005
#endif
#ifndef IDC_HELP_BUTTON
#define IDC_HELP_BUTTON 1006
#endif

// The dialog results and the keys the models speak of (the platform's numbers).
constexpr UINT DLG_IDOK = 1;
constexpr UINT DLG_IDCANCEL = 2;
constexpr UINT VKEY_RETURN = 0x0D;
constexpr UINT VKEY_ESCAPE = 0x1B;
constexpr UINT VKEY_INSERT = 0x2D;
constexpr UINT VKEY_DELETE = 0x2E;

// One item of a menu: a command with its text, or a separator (nID 0, no text).
struct MENU_ITEM {
    UINT nID = 0;
    const char* text = "";
};

// The items of the pop-up of menu 117, 118 or 130, in order; empty for
// another number. "\t" in a text is a tab: the key is shown right-aligned.
std::vector<MENU_ITEM> PROGRAM_MenuItems(UINT nMenu);
// The commands of a menu in order, separators left out.
std::vector<UINT> PROGRAM_MenuCommands(UINT nMenu);

// Modifier flags of an accelerator (the platform's ACCEL flags).
constexpr BYTE ACCEL_VIRTKEY = 0x01;
constexpr BYTE ACCEL_SHIFT = 0x04;
constexpr BYTE ACCEL_CONTROL = 0x08;
constexpr BYTE ACCEL_ALT = 0x10;

struct ACCEL_ENTRY {
    BYTE fVirt = 0; // ACCEL_VIRTKEY and the modifiers
    WORD key = 0;   // virtual-key code ('B' is 0x42)
    UINT nCmd = 0;
};

// Accelerator table 128, as the resource script has it.
const std::vector<ACCEL_ENTRY>& PROGRAM_Accelerators();
// The command a key down sends through table 128 (the modifiers exactly as
// pressed: ACCEL_SHIFT, ACCEL_CONTROL, ACCEL_ALT), or 0.
UINT PROGRAM_TranslateKey(UINT vkey, BYTE modifiers);
