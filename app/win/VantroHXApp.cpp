// VantroHX.exe: the application object and the program's entry. The splash
// runs modally as the program's main window and runs the main window from
// itself; when the main window ends, the splash ends with its result and so
// does the program. The host is the one in the program's own folder.
#include "app/HostApp.h"
#include "app/win/BubbleWnd.h"
#include "app/win/VantroDlg.h"
#include "lib/fw/win/Services.h"

#include <windows.h>

class CVantroHXApp {
public:
    // The splash on the stack as the main window; FALSE: no message loop
    // of the application's own follows.
    BOOL InitInstance();
    int m_nResult = IDCANCEL;
};

BOOL CVantroHXApp::InitInstance() {
    // The host is read while the windows are made: the main window takes it
    // up where it loads the document.
    CProgramPreload preload(CHostApp::GetProgramFolder());
    AfxInstallWindowMessageBox();
    CSplashDlg splash(nullptr, [&preload](CSplashDlg& s) {
        CVantroDlg main(&s);
        preload.Attach(main);
        return main.DoModal();
    });
    AfxSetMainWnd(&splash);
    m_nResult = static_cast<int>(splash.DoModal());
    AfxSetMainWnd(nullptr);
    return FALSE;
}

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    CVantroHXApp app;
    app.InitInstance();
    return app.m_nResult == IDOK ? 0 : 1;
}
