// The message-box service: every message the user must see goes through
// AfxMessageBox. The window program installs a handler that shows a message
// box; the command line keeps the default, which prints the text to standard
// error. Tests capture the messages with CMessageBoxCapture.
#pragma once

#include "lib/os/Types.h"

#include <functional>
#include <string>
#include <vector>

#ifdef _WIN32
// The platform's own MB_* and ID* definitions (the same values).
#include "lib/os/Win32.h"
#else
// Buttons (the low four bits of the type).
constexpr UINT MB_OK = 0x00;
constexpr UINT MB_OKCANCEL = 0x01;
constexpr UINT MB_ABORTRETRYIGNORE = 0x02;
constexpr UINT MB_YESNOCANCEL = 0x03;
constexpr UINT MB_YESNO = 0x04;
constexpr UINT MB_RETRYCANCEL = 0x05;
constexpr UINT MB_TYPEMASK = 0x0F;
// Icons.
constexpr UINT MB_ICONHAND = 0x10;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x40;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_ICONMASK = 0xF0;
// The default button.
constexpr UINT MB_DEFBUTTON1 = 0x000;
constexpr UINT MB_DEFBUTTON2 = 0x100;
constexpr UINT MB_DEFBUTTON3 = 0x200;
constexpr UINT MB_DEFMASK = 0xF00;

// Results: the button chosen.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
#endif

using AFX_MESSAGEBOX_HANDLER = std::function<int(const std::string& text, UINT type)>;

// Shows the text with the buttons and icon of type; the button chosen.
int AfxMessageBox(const std::string& text, UINT type = MB_OK);

// Installs the handler that shows the messages of the calling thread (an
// empty one restores the default); returns the one it replaces (empty when
// that was the default). Another thread keeps its own handler.
AFX_MESSAGEBOX_HANDLER AfxSetMessageBoxHandler(AFX_MESSAGEBOX_HANDLER handler);

// The default handler: writes the text and a line end to standard error and
// answers with the button that goes on without doing anything: IDOK for the
// boxes with an OK button, IDNO for Yes/No, IDCANCEL for Yes/No/Cancel and
// Retry/Cancel, IDABORT for Abort/Retry/Ignore.
int AfxDefaultMessageBox(const std::string& text, UINT type);

// The answer AfxDefaultMessageBox gives for a type, without printing.
int AfxDefaultMessageBoxAnswer(UINT type);

// Records every message of the calling thread while it lives (and shows
// none), answering each with the chosen answer (by default the answer of the
// default handler); restores the previous handler when destroyed.
class CMessageBoxCapture {
public:
    struct MESSAGE {
        std::string text;
        UINT type;
    };
    CMessageBoxCapture();
    explicit CMessageBoxCapture(int answer);
    ~CMessageBoxCapture();
    CMessageBoxCapture(const CMessageBoxCapture&) = delete;
    CMessageBoxCapture& operator=(const CMessageBoxCapture&) = delete;

    void SetAnswer(int answer) { m_nAnswer = answer; }
    const std::vector<MESSAGE>& Messages() const { return m_Messages; }
    // The texts only, in order.
    std::vector<std::string> Texts() const;
    void Clear() { m_Messages.clear(); }

private:
    int m_nAnswer; // 0: the default handler's answer
    std::vector<MESSAGE> m_Messages;
    AFX_MESSAGEBOX_HANDLER m_Previous;
};
