// A stand-in host for the Windows build's tests: a tiny Win32 program with a
// host's version resource and main window. It writes the arguments it was
// started with (as the platform's parser gives them: CommandLineToArgvW),
// one a line in UTF-8, to the file that VHX_STANDIN_LOG names (and its
// command line as it came to "<that file>.cmdline"), then shows a
// top-level window of the class VHX_STANDIN_CLASS names ("Photoshop" when
// unset; none when empty) until it is closed or VHX_STANDIN_SECONDS (30 by
// default; 0: it ends at once) have passed.
#include "lib/os/Win32.h"

#include <shellapi.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

std::wstring Env(const wchar_t* name, const wchar_t* def, bool* present = nullptr) {
    wchar_t buf[4096];
    ::SetLastError(ERROR_SUCCESS);
    const DWORD n = ::GetEnvironmentVariableW(name, buf, 4096);
    const bool set = n > 0 || ::GetLastError() != ERROR_ENVVAR_NOT_FOUND;
    if (present != nullptr) {
        *present = set;
    }
    if (!set || n >= 4096) {
        return def;
    }
    return std::wstring(buf, n);
}

std::string Utf8(const wchar_t* w) {
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<std::size_t>(n > 0 ? n : 1), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, w, -1, s.data(), n, nullptr, nullptr);
    s.resize(s.size() - 1);
    return s;
}

// Written beside, then put in place: the test never reads half a file.
void WriteWhole(const std::wstring& path, const std::string& text) {
    const std::wstring tmp = path + L".tmp";
    HANDLE h = ::CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return;
    }
    DWORD put = 0;
    ::WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &put, nullptr);
    ::CloseHandle(h);
    ::MoveFileExW(tmp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

// The arguments into the log, and before them the command line as it came
// into "<log>.cmdline".
void WriteArguments(const std::wstring& log) {
    int argc = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    std::string text;
    for (int i = 0; argv != nullptr && i < argc; ++i) {
        text += Utf8(argv[i]) + "\n";
    }
    ::LocalFree(argv);
    WriteWhole(log + L".cmdline", Utf8(::GetCommandLineW()));
    WriteWhole(log, text);
}

LRESULT CALLBACK WndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_TIMER || msg == WM_CLOSE) {
        ::DestroyWindow(hWnd);
        return 0;
    }
    if (msg == WM_DESTROY) {
        ::PostQuitMessage(0);
        return 0;
    }
    return ::DefWindowProcW(hWnd, msg, wParam, lParam);
}

} // namespace

int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, PWSTR, int) {
    const std::wstring className = Env(L"VHX_STANDIN_CLASS", L"Photoshop");
    const int seconds = std::max(0, _wtoi(Env(L"VHX_STANDIN_SECONDS", L"30").c_str()));
    HWND hWnd = nullptr;
    if (!className.empty()) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = WndProc;
        wc.hInstance = hInstance;
        wc.lpszClassName = className.c_str();
        if (!::RegisterClassW(&wc)) {
            return 2;
        }
        hWnd = ::CreateWindowExW(0, className.c_str(), L"Stand-in host", WS_OVERLAPPEDWINDOW, 0, 0,
                                 200, 100, nullptr, nullptr, hInstance, nullptr);
        if (hWnd == nullptr) {
            return 3;
        }
        ::SetTimer(hWnd, 1, static_cast<UINT>(seconds) * 1000, nullptr);
    }
    // The arguments go out once the window exists: a test that has read them
    // may count on the window.
    const std::wstring log = Env(L"VHX_STANDIN_LOG", L"");
    if (!log.empty()) {
        WriteArguments(log);
    }
    if (hWnd == nullptr) {
        ::Sleep(static_cast<DWORD>(seconds) * 1000);
        return 0;
    }
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        ::DispatchMessageW(&msg);
    }
    return 0;
}
