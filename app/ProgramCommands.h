// The menus' items and the accelerator table's keys as data, for the
// window-free models that route their commands. The build writes them from
// the resource script (app/win/VantroHX.rc), which stays their one source;
// the numbers are those of resource.h.
#pragma once

#include "app/resource.h"
#include "lib/os/Types.h"

#include <string>
#include <vector>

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

// The items of the pop-up of a menu of the resource script (117, 118, 130,
// 131, 132), in order; empty for another number. "\t" in a text is a tab: the key is shown
// right-aligned.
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

// Accelerator table 128 of the resource script.
const std::vector<ACCEL_ENTRY>& PROGRAM_Accelerators();
// The command a key down sends through table 128 (the modifiers exactly as
// pressed: ACCEL_SHIFT, ACCEL_CONTROL, ACCEL_ALT), or 0.
UINT PROGRAM_TranslateKey(UINT vkey, BYTE modifiers);
