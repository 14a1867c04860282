#include "app/ProgramCommands.h"

namespace {

// The menus and the accelerator table of the resource script, written from
// it by the build (cmake/ProgramMenus.cmake): the script is their one source.
#include "app/ProgramMenus.inc"

struct PROGRAM_MENU {
    UINT nMenu;
    std::vector<MENU_ITEM> items;
};

const std::vector<PROGRAM_MENU>& Menus() {
    static const std::vector<PROGRAM_MENU> menus = {VHX_PROGRAM_MENUS};
    return menus;
}

} // namespace

std::vector<MENU_ITEM> PROGRAM_MenuItems(UINT nMenu) {
    for (const PROGRAM_MENU& menu : Menus()) {
        if (menu.nMenu == nMenu) {
            return menu.items;
        }
    }
    return {};
}

std::vector<UINT> PROGRAM_MenuCommands(UINT nMenu) {
    std::vector<UINT> commands;
    for (const MENU_ITEM& item : PROGRAM_MenuItems(nMenu)) {
        if (item.nID != 0) {
            commands.push_back(item.nID);
        }
    }
    return commands;
}

const std::vector<ACCEL_ENTRY>& PROGRAM_Accelerators() {
    static const std::vector<ACCEL_ENTRY> table = {VHX_PROGRAM_ACCELERATORS};
    return table;
}

UINT PROGRAM_TranslateKey(UINT vkey, BYTE modifiers) {
    const BYTE wanted = modifiers & (ACCEL_SHIFT | ACCEL_CONTROL | ACCEL_ALT);
    for (const ACCEL_ENTRY& entry : PROGRAM_Accelerators()) {
        if (entry.key == vkey &&
            (entry.fVirt & (ACCEL_SHIFT | ACCEL_CONTROL | ACCEL_ALT)) == wanted) {
            return entry.nCmd;
        }
    }
    return 0;
}
