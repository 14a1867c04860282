#include "lib/os/SystemLibrary.h"

#include <cwchar>

namespace {

HMODULE LoadFromSystemFolder(const wchar_t* name) {
    if (HMODULE h = ::LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {
        return h;
    }
    if (::GetLastError() != ERROR_INVALID_PARAMETER) {
        return nullptr;
    }
    // A Windows 7 without the update that brought the search flags: the
    // library by its whole path in the system folder.
    wchar_t path[MAX_PATH];
    const UINT n = ::GetSystemDirectoryW(path, MAX_PATH);
    const std::size_t length = std::wcslen(name);
    if (n == 0 || n + 1 + length >= MAX_PATH) {
        return nullptr;
    }
    path[n] = L'\\';
    std::wmemcpy(path + n + 1, name, length + 1);
    return ::LoadLibraryW(path);
}

HMODULE Library(OS_SYSTEM_LIBRARY library) {
    // One load per library, on its first use (a static's start is safe
    // from any thread); never freed: the functions handed out stay valid.
    switch (library) {
    case OS_SYSTEM_LIBRARY::Shell: {
        static const HMODULE h = LoadFromSystemFolder(L"shell32.dll");
        return h;
    }
    case OS_SYSTEM_LIBRARY::Multimedia: {
        static const HMODULE h = LoadFromSystemFolder(L"winmm.dll");
        return h;
    }
    case OS_SYSTEM_LIBRARY::CommonDialogs: {
        static const HMODULE h = LoadFromSystemFolder(L"comdlg32.dll");
        return h;
    }
    case OS_SYSTEM_LIBRARY::CommonControls: {
        // The version the program's manifest asks for, which its dialogs
        // have loaded already (the activation context redirects the name
        // to it when it is loaded here first).
        static const HMODULE h = [] {
            HMODULE loaded = ::GetModuleHandleW(L"comctl32.dll");
            return loaded != nullptr ? loaded : LoadFromSystemFolder(L"comctl32.dll");
        }();
        return h;
    }
    case OS_SYSTEM_LIBRARY::User: {
        static const HMODULE h = [] {
            HMODULE loaded = ::GetModuleHandleW(L"user32.dll");
            return loaded != nullptr ? loaded : LoadFromSystemFolder(L"user32.dll");
        }();
        return h;
    }
    }
    return nullptr;
}

using DRAG_QUERY_FILE_FN = UINT(WINAPI*)(HDROP, UINT, LPWSTR, UINT);
using DRAG_QUERY_POINT_FN = BOOL(WINAPI*)(HDROP, POINT*);
using DRAG_FINISH_FN = void(WINAPI*)(HDROP);
using EXTRACT_ICON_FN = HICON(WINAPI*)(HINSTANCE, LPCWSTR, UINT);
using SHELL_EXECUTE_FN = HINSTANCE(WINAPI*)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT);
using FILE_NAME_FN = BOOL(WINAPI*)(LPOPENFILENAMEW);
using TIME_GET_TIME_FN = DWORD(WINAPI*)();
using INIT_COMMON_CONTROLS_FN = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);

} // namespace

FARPROC OS_GetSystemProc(OS_SYSTEM_LIBRARY library, const char* name) {
    HMODULE h = Library(library);
    return h != nullptr && name != nullptr ? ::GetProcAddress(h, name) : nullptr;
}

UINT OS_DragQueryFile(HDROP hDrop, UINT iFile, wchar_t* buffer, UINT cch) {
    static const auto fn =
        OS_GetSystemFunction<DRAG_QUERY_FILE_FN>(OS_SYSTEM_LIBRARY::Shell, "DragQueryFileW");
    return fn != nullptr ? fn(hDrop, iFile, buffer, cch) : 0;
}

BOOL OS_DragQueryPoint(HDROP hDrop, POINT* pt) {
    static const auto fn =
        OS_GetSystemFunction<DRAG_QUERY_POINT_FN>(OS_SYSTEM_LIBRARY::Shell, "DragQueryPoint");
    if (fn != nullptr) {
        return fn(hDrop, pt);
    }
    if (pt != nullptr) {
        *pt = POINT{0, 0};
    }
    return FALSE;
}

void OS_DragFinish(HDROP hDrop) {
    static const auto fn =
        OS_GetSystemFunction<DRAG_FINISH_FN>(OS_SYSTEM_LIBRARY::Shell, "DragFinish");
    if (fn != nullptr) {
        fn(hDrop);
    } else {
        ::GlobalFree(hDrop); // the block a drop hands over is global memory
    }
}

HICON OS_ExtractIcon(const wchar_t* file, UINT index) {
    static const auto fn =
        OS_GetSystemFunction<EXTRACT_ICON_FN>(OS_SYSTEM_LIBRARY::Shell, "ExtractIconW");
    return fn != nullptr ? fn(::GetModuleHandleW(nullptr), file, index) : nullptr;
}

HINSTANCE OS_ShellExecute(HWND hWnd, const wchar_t* verb, const wchar_t* file,
                          const wchar_t* parameters, const wchar_t* directory, int nShowCmd) {
    static const auto fn =
        OS_GetSystemFunction<SHELL_EXECUTE_FN>(OS_SYSTEM_LIBRARY::Shell, "ShellExecuteW");
    return fn != nullptr ? fn(hWnd, verb, file, parameters, directory, nShowCmd)
                         : reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(SE_ERR_DLLNOTFOUND));
}

BOOL OS_GetOpenFileName(OPENFILENAMEW* ofn) {
    static const auto fn =
        OS_GetSystemFunction<FILE_NAME_FN>(OS_SYSTEM_LIBRARY::CommonDialogs, "GetOpenFileNameW");
    return fn != nullptr ? fn(ofn) : FALSE;
}

BOOL OS_GetSaveFileName(OPENFILENAMEW* ofn) {
    static const auto fn =
        OS_GetSystemFunction<FILE_NAME_FN>(OS_SYSTEM_LIBRARY::CommonDialogs, "GetSaveFileNameW");
    return fn != nullptr ? fn(ofn) : FALSE;
}

BOOL OS_InitCommonControls(DWORD dwICC) {
    static const auto fn = OS_GetSystemFunction<INIT_COMMON_CONTROLS_FN>(
        OS_SYSTEM_LIBRARY::CommonControls, "InitCommonControlsEx");
    const INITCOMMONCONTROLSEX icc{sizeof icc, dwICC};
    return fn != nullptr ? fn(&icc) : FALSE;
}

DWORD OS_TimeGetTime() {
    static const auto fn =
        OS_GetSystemFunction<TIME_GET_TIME_FN>(OS_SYSTEM_LIBRARY::Multimedia, "timeGetTime");
    return fn != nullptr ? fn() : ::GetTickCount();
}
