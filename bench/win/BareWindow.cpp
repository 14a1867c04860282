// The floor of the window benchmark: the least a Win32 program does to show
// a window with a filled list under Wine. One dialog like the main window
// (252 x 225 dialog units, "MS Sans Serif" 8, no caption, title "Vantro HX")
// with one list box as control 1005, filled with two names, then shown and
// run until it is closed. No file is read, no bitmap, icon or second window:
// what it costs is what Wine costs any program that opens one window.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr WORD kListId = 1005;

// An in-memory DLGTEMPLATE with one control: the words that follow each
// header are aligned as the template format asks.
class CTemplate {
public:
    void Word(WORD w) { m_Words.push_back(w); }
    void DWord(DWORD d) {
        Word(LOWORD(d));
        Word(HIWORD(d));
    }
    void Text(const wchar_t* s) {
        for (; *s != 0; ++s) {
            Word(static_cast<WORD>(*s));
        }
        Word(0);
    }
    void AlignDWord() {
        if (m_Words.size() % 2 != 0) {
            Word(0);
        }
    }
    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(m_Words.data()); }

private:
    std::vector<WORD> m_Words;
};

CTemplate MakeTemplate() {
    CTemplate t;
    t.DWord(DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_VISIBLE); // style
    t.DWord(WS_EX_APPWINDOW);                                    // extended style
    t.Word(1);                                                   // one control
    t.Word(0);                                                   // x
    t.Word(0);                                                   // y
    t.Word(252);                                                 // cx
    t.Word(225);                                                 // cy
    t.Word(0);                                                   // no menu
    t.Word(0);                                                   // the dialog class
    t.Text(L"");                                                 // no title yet
    t.Word(8);                                                   // font size
    t.Text(L"MS Sans Serif");
    t.AlignDWord();
    t.DWord(LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_BORDER | WS_VSCROLL | WS_TABSTOP | WS_CHILD |
            WS_VISIBLE);
    t.DWord(0);
    t.Word(0);
    t.Word(43);
    t.Word(252);
    t.Word(182);
    t.Word(kListId);
    t.Word(0xFFFF); // a predefined class: the list box
    t.Word(0x0083);
    t.Text(L"");
    t.Word(0); // no creation data
    return t;
}

INT_PTR CALLBACK DialogProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: {
        ::SetWindowTextW(hDlg, L"Vantro HX");
        HWND list = ::GetDlgItem(hDlg, kListId);
        ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Full"));
        ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"None"));
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == IDOK) {
            ::DestroyWindow(hDlg);
            return TRUE;
        }
        return FALSE;
    case WM_DESTROY:
        ::PostQuitMessage(0);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, PWSTR, int) {
    const CTemplate t = MakeTemplate();
    HWND hDlg = ::CreateDialogIndirectParamW(hInstance, t.Get(), nullptr, DialogProc, 0);
    if (hDlg == nullptr) {
        return 1;
    }
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (!::IsDialogMessageW(hDlg, &msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    return 0;
}
