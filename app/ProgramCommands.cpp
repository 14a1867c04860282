#include "app/ProgramCommands.h"

std::vector<MENU_ITEM> PROGRAM_MenuItems(UINT nMenu) {
    switch (nMenu) {
    case IDR_EDIT_MENU:
        return {{ID_EDIT_CUT, "Cu&t\tCtrl+X"},
                {ID_EDIT_COPY, "&Copy\tCtrl+C"},
                {ID_EDIT_PASTE, "&Paste\tCtrl+V"},
                {ID_EDIT_CLEAR, "C&lear\tDel"},
                {},
                {ID_EDIT_SELECT_ALL, "Select &All\tCtrl+A"},
                {ID_EDIT_SELECT_NONE, "Select &None\tCtrl+D"},
                {},
                {ID_EDIT_PROPERTIES, "P&roperties..."}};
    case IDR_SET_MENU:
        return {{ID_EDIT_PROPERTIES, "P&roperties...\tAlt+Enter"},
                {},
                {ID_ADD_NEW_SET, "Add New &Set..."},
                {ID_LAUNCH_WITH_SET, "Launch &With Set..."},
                {ID_SWITCH_TO_SET, "S&witch To Set..."},
                {ID_LIST_SET_CONTENTS, "&List Set Contents..."},
                {},
                {ID_EDIT_CUT, "Cu&t\tCtrl+X"},
                {ID_EDIT_COPY, "&Copy\tCtrl+C"},
                {ID_EDIT_PASTE, "&Paste\tCtrl+V"},
                {ID_EDIT_CLEAR, "C&lear\tDel"},
                {},
                {ID_EDIT_SELECT_NONE, "Select &None\tCtrl+D"},
                {},
                {ID_IMPORT_SET, "&Import Set From Text File..."},
                {ID_EXPORT_SET, "E&xport Set To Text File..."},
                {ID_EXPORT_ALL_SETS, "E&xport All Sets..."}};
    case IDR_FILE_MENU:
        return {{ID_FILE_SAVE, "&Save\tCtrl+S"},
                {ID_BASE_SETS, "&Base Sets...\tCtrl+B"},
                {},
                {ID_APP_EXIT, "E&xit"},
                {},
                {ID_APP_ABOUT, "&About..."}};
    default:
        return {};
    }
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
    constexpr BYTE V = ACCEL_VIRTKEY;
    static const std::vector<ACCEL_ENTRY> table = {
        {V | ACCEL_CONTROL, 'B', ID_BASE_SETS},
        {V | ACCEL_CONTROL, 'C', ID_EDIT_COPY},
        {V | ACCEL_CONTROL, 'D', ID_EDIT_SELECT_NONE},
        {V | ACCEL_CONTROL, 'Q', ID_APP_EXIT},
        {V | ACCEL_CONTROL, 'S', ID_FILE_SAVE},
        {V | ACCEL_CONTROL, 'V', ID_EDIT_PASTE},
        {V, VKEY_DELETE, ID_EDIT_CLEAR},
        {V | ACCEL_SHIFT, VKEY_DELETE, ID_EDIT_CUT},
        {V | ACCEL_CONTROL, VKEY_INSERT, ID_EDIT_COPY},
        {V | ACCEL_SHIFT, VKEY_INSERT, ID_EDIT_PASTE},
        {V | ACCEL_ALT, VKEY_RETURN, ID_EDIT_PROPERTIES},
        {V | ACCEL_CONTROL, 'X', ID_EDIT_CUT},
    };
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
