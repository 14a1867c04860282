#include "lib/fw/MessageBox.h"

#include <cstdio>
#include <utility>

namespace {
// Each thread's own: a thread that reads in the background keeps its
// messages for the thread of the windows to show (CMessageBoxCapture)
// while that thread goes on showing its own. Held while one is installed;
// a thread that put its default back has nothing left for its exit to
// destroy (not safe for every platform's thread-local objects).
thread_local AFX_MESSAGEBOX_HANDLER* t_pHandler = nullptr;

AFX_MESSAGEBOX_HANDLER Handler() {
    return t_pHandler != nullptr ? *t_pHandler : AFX_MESSAGEBOX_HANDLER();
}
} // namespace

int AfxDefaultMessageBoxAnswer(UINT type) {
    switch (type & MB_TYPEMASK) {
    case MB_YESNO:
        return IDNO;
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL:
        return IDCANCEL;
    case MB_ABORTRETRYIGNORE:
        return IDABORT;
    default:
        return IDOK;
    }
}

int AfxDefaultMessageBox(const std::string& text, UINT type) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    return AfxDefaultMessageBoxAnswer(type);
}

int AfxMessageBox(const std::string& text, UINT type) {
    // A copy: the handler may replace itself while it runs.
    AFX_MESSAGEBOX_HANDLER handler = Handler();
    return handler ? handler(text, type) : AfxDefaultMessageBox(text, type);
}

AFX_MESSAGEBOX_HANDLER AfxSetMessageBoxHandler(AFX_MESSAGEBOX_HANDLER handler) {
    AFX_MESSAGEBOX_HANDLER previous;
    if (t_pHandler != nullptr) {
        previous = std::move(*t_pHandler);
    }
    if (handler) {
        if (t_pHandler == nullptr) {
            t_pHandler = new AFX_MESSAGEBOX_HANDLER(std::move(handler));
        } else {
            *t_pHandler = std::move(handler);
        }
    } else {
        delete std::exchange(t_pHandler, nullptr);
    }
    return previous;
}

CMessageBoxCapture::CMessageBoxCapture() : CMessageBoxCapture(0) {}

CMessageBoxCapture::CMessageBoxCapture(int answer) : m_nAnswer(answer) {
    m_Previous = AfxSetMessageBoxHandler([this](const std::string& text, UINT type) {
        m_Messages.push_back(MESSAGE{text, type});
        return m_nAnswer != 0 ? m_nAnswer : AfxDefaultMessageBoxAnswer(type);
    });
}

CMessageBoxCapture::~CMessageBoxCapture() {
    AfxSetMessageBoxHandler(std::move(m_Previous));
}

std::vector<std::string> CMessageBoxCapture::Texts() const {
    std::vector<std::string> texts;
    for (const MESSAGE& m : m_Messages) {
        texts.push_back(m.text);
    }
    return texts;
}
