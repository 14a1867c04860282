// The About box: the product's name, ownership, rights, web and e-mail lines
// and the version text, centred on the window that opened it.
#pragma once

#include "lib/fw/win/Dialog.h"

#include "app/Version.h"

#include <string>

// The version shown in the About box: the program's one version.
constexpr const char* ABOUT_VERSION_TEXT = VHX_VERSION_TEXT;

class CAboutDlg : public CDialog {
public:
    explicit CAboutDlg(CWnd* pParent = nullptr);

    std::string m_sVersionText;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
};
