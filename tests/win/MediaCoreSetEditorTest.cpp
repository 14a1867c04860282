// The set editor of a Premiere Pro that loads the shared MediaCore folder,
// under Wine: the tree lists the shared plug-ins with the host's own, a
// click chooses one, and OK puts its key (with the folder's prefix) into the
// set, which a switch then follows in the shared folder.
#include "app/HostApp.h"
#include "app/HostSession.h"
#include "app/PlugInAP.h"
#include "app/PlugInLocation.h"
#include "app/PlugInSet.h"
#include "app/VantroDoc.h"
#include "app/resource.h"
#include "app/win/PlugInSetPropertiesDlg.h"
#include "app/win/PlugInSetWindows.h"
#include "lib/base/STRINGLIST.h"
#include "lib/fw/MessageBox.h"
#include "lib/fw/win/Services.h"
#include "lib/os/Paths.h"
#include "tests/support/host/HostFixture.h"
#include "tests/win/support/WinTest.h"

#include <filesystem>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// A plain top-level window to own the dialog.
class COwner : public CWnd {
public:
    COwner() {
        CreateEx(0, AfxRegisterWndClass(0, nullptr, (HBRUSH)(COLOR_BTNFACE + 1)), "Owner",
                 WS_OVERLAPPED | WS_VISIBLE, 40, 40, 500, 400, nullptr, nullptr);
    }
};

Strings Rows(CPlugInSetPropertiesDlg& dlg) {
    Strings rows;
    CTreeListModel& m = dlg.Tree().Model();
    for (int i = 0; i < m.GetCount(); ++i) {
        rows.emplace_back(m.GetItem(i)->GetText());
    }
    return rows;
}

// The first row whose text holds part.
int FindRow(CPlugInSetPropertiesDlg& dlg, const std::string& part) {
    CTreeListModel& m = dlg.Tree().Model();
    for (int i = 0; i < m.GetCount(); ++i) {
        if (std::string(m.GetItem(i)->GetText()).find(part) != std::string::npos) {
            return i;
        }
    }
    return -1;
}

UINT IconOf(CPlugInSetPropertiesDlg& dlg, int row) {
    return dlg.Tree().Model().GetItem(row)->GetIconID();
}

void Click(CPlugInSetPropertiesDlg& dlg, int row) {
    RECT r;
    dlg.Tree().CListBox::GetItemRect(row, &r);
    CTreeListItem* pItem = dlg.Tree().Model().GetItem(row);
    const UI_RECT text = pItem->GetTextRect(UI_RECT{r.left, r.top, r.right, r.bottom});
    const CPoint pt(text.left + 10, (r.top + r.bottom) / 2);
    dlg.Tree().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
    dlg.Tree().SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
}

// Opens every closed branch but the base sets'.
void OpenEveryBranch(CPlugInSetPropertiesDlg& dlg) {
    for (bool opened = true; opened;) {
        opened = false;
        for (int i = 0; i < dlg.Tree().Model().GetCount() && !opened; ++i) {
            if (IconOf(dlg, i) == IDI_TREE_COLLAPSED &&
                std::string(dlg.Tree().Model().GetItem(i)->GetText()).rfind("Base Sets", 0) != 0) {
                Click(dlg, i);
                opened = true;
            }
        }
    }
}

} // namespace

TEST(MediaCoreSetEditor, TheTreeListsTheSharedPlugInsAndOKKeepsTheirKeys) {
    AdobeFolderFixture adobe;
    const std::string program = adobe.AddPremierePro();
    adobe.AddShared("BorisFX\\Sapphire Blur.aex");
    adobe.AddShared("Light Wrap.aex");
    AfxInstallWindowMessageBox();
    Strings messages;
    AfxSetMessageBoxScript([&](HWND, const std::wstring& text, const std::wstring&, UINT) {
        messages.push_back(AfxUtf8(text));
        return IDOK;
    });
    {
        CHostSession session;
        ASSERT_EQ(session.Open(program.c_str(), TRUE), HOST_OPEN::Opened);
        CVantroDoc& doc = session.Doc();
        const std::string blur = "<MediaCore 7.0>\\BorisFX\\Sapphire Blur.aex";
        const std::string wrap = "<MediaCore 7.0>\\Light Wrap.aex";
        ASSERT_NE(doc.FindPlugIn(blur), nullptr);
        ASSERT_NE(doc.FindPlugIn(wrap), nullptr);
        // A set of the host's own plug-in and the shared blur.
        auto* pSet = new CPlugInSet("Shared", DefaultIconID);
        STRINGLIST_Add(pSet->m_pPlugIns, "Common\\Own Importer.prm");
        STRINGLIST_Add(pSet->m_pPlugIns, blur.c_str());
        doc.m_Sets.AddTail(pSet);
        COwner owner;
        CDialog::SetModalScript([&](CDialog& d) {
            auto& dlg = static_cast<CPlugInSetPropertiesDlg&>(d);
            OpenEveryBranch(dlg);
            const Strings rows = Rows(dlg);
            const int blurRow = FindRow(dlg, "Sapphire Blur");
            const int wrapRow = FindRow(dlg, "Light Wrap");
            const int ownRow = FindRow(dlg, "Own Importer");
            ASSERT_GE(blurRow, 0) << ::testing::PrintToString(rows);
            ASSERT_GE(wrapRow, 0) << ::testing::PrintToString(rows);
            ASSERT_GE(ownRow, 0) << ::testing::PrintToString(rows);
            EXPECT_EQ(IconOf(dlg, blurRow), IDI_TREE_CHECKED);
            EXPECT_EQ(IconOf(dlg, wrapRow), IDI_TREE_UNCHECKED);
            EXPECT_EQ(IconOf(dlg, ownRow), IDI_TREE_CHECKED);
            EXPECT_TRUE(WinTestSaveWindow(dlg.m_hWnd, "mediacore_set_properties"));
            // The wrap in, the blur out.
            Click(dlg, wrapRow);
            Click(dlg, blurRow);
            EXPECT_EQ(IconOf(dlg, wrapRow), IDI_TREE_CHECKED);
            EXPECT_EQ(IconOf(dlg, blurRow), IDI_TREE_UNCHECKED);
            dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                            (LPARAM)::GetDlgItem(dlg.m_hWnd, IDOK));
        });
        EXPECT_EQ(PLUGINSET_EditProperties(*pSet, &owner, FALSE), IDOK);
        CDialog::SetModalScript(nullptr);
        EXPECT_TRUE(STRINGLIST_Contains(pSet->m_pPlugIns, wrap.c_str()));
        EXPECT_FALSE(STRINGLIST_Contains(pSet->m_pPlugIns, blur.c_str()));

        // The switch follows the set in the shared folder.
        STRINGLIST_HOLDER enabled;
        pSet->GetEnabledPlugIns(enabled.Out());
        doc.SwitchPlugIns(enabled.Get());
        EXPECT_EQ(GetPlugInLocation(session.Host(), *doc.FindPlugIn(blur)),
                  PLUGIN_LOCATION::Disabled);
        EXPECT_EQ(GetPlugInLocation(session.Host(), *doc.FindPlugIn(wrap)),
                  PLUGIN_LOCATION::Enabled);
    }
    EXPECT_TRUE(std::filesystem::exists(
        std::filesystem::path(OS_ToNativePath(adobe.SharedPath("7.0", false).c_str())) / "BorisFX" /
        "Sapphire Blur.aex"));
    AfxSetMessageBoxScript(nullptr);
    EXPECT_TRUE(messages.empty()) << ::testing::PrintToString(messages);
}
