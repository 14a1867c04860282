// The set editor's windows as a person uses them, under Wine: the set
// properties dialog with its tree, menus, length checks, OK and Cancel; the
// contents window; the set file dialogs with their check boxes.
#include "app/PlugInAP.h"
#include "app/PlugInSet.h"
#include "app/SetTransfer.h"
#include "app/VantroDoc.h"
#include "app/VantroDocNodes.h"
#include "app/resource.h"
#include "app/win/PETImportExportDlg.h"
#include "app/win/PlugInSetPropertiesDlg.h"
#include "app/win/PlugInSetWindows.h"
#include "lib/base/PATHNAME.h"
#include "lib/base/STRINGLIST.h"
#include "lib/fw/win/Services.h"
#include "tests/app/VantroDocTestUtil.h"
#include "tests/support/host/HostFixture.h"
#include "tests/win/support/WinTest.h"

#include <algorithm>
#include <commctrl.h>
#include <cstdlib>
#include <dlgs.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// A category's text serves twice: as the category of the test records and as the start of its
// branch row, whose text goes on with a count such as "(3/12)".
const char kFilters[] = "Photoshop Filters";
const char kAcquire[] = "Photoshop Acquire";

// Copies the node texts in list order, so a snapshot taken before an edit can be compared with the
// list afterwards.
Strings ListOf(const STRINGLIST* list) {
    Strings texts;
    for (const STRINGLIST_NODE* n = list->pHead; n != nullptr; n = n->pNext) {
        texts.emplace_back(STRINGLIST_NodeText(n));
    }
    return texts;
}

// The size check comes first because the start position is unsigned: with a tail longer than the
// text the subtraction would wrap to a huge value.
bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// A plain top-level window to own the dialogs.
class COwner : public CWnd {
public:
    COwner() {
        // The brush is a system colour number plus one, the form Windows accepts in place of a
        // real brush handle. The window is visible so that it can be made the active one.
        CreateEx(0, AfxRegisterWndClass(0, nullptr, (HBRUSH)(COLOR_BTNFACE + 1)), "Owner",
                 WS_OVERLAPPED | WS_VISIBLE, 40, 40, 500, 400, nullptr, nullptr);
    }
};

// A host with twelve filters and two import plug-ins, two base sets, and a
// set that enables three filters on its own and excludes "Base two".
class SetEditorTest : public ::testing::Test {
protected:
    // The category counts are static and outlive a test, so they are cleared before the first
    // record is added. The scripts installed here and in the tests are static too, which is why
    // TearDown takes them back.
    void SetUp() override {
        host.MakeHost("Photoshp.exe", "7.0");
        CPlugInAP::ClearCategoryCounts();
        for (int i = 1; i <= 12; ++i) {
            char name[32];
            // Two digits keep the order of the texts the same as that of the numbers. The tests
            // count on it: Filter 04 is looked for four rows below its branch.
            std::snprintf(name, sizeof name, "Filter %02d.8bf", i);
            AddRecord(name, kFilters);
        }
        AddRecord("Import one.8bi", kAcquire);
        AddRecord("Import two.8bi", kAcquire);
        doc.m_BaseSets.AddTail(new CPlugInSet("Base one", DefaultIconID));
        doc.m_BaseSets.AddTail(new CPlugInSet("Base two", DefaultIconID));
        // One of the two import plug-ins, so the base set's editor shows "(1/2)" for that
        // category.
        STRINGLIST_Add(doc.m_BaseSets.GetAt(0)->m_pPlugIns, "Import one.8bi");
        for (const char* p : {"Filter 01.8bf", "Filter 02.8bf", "Filter 03.8bf"}) {
            STRINGLIST_Add(set.m_pPlugIns, p);
        }
        // A state is one character: '-' excludes a base set and '+' enables it. "Base one" is
        // given no state here and shows as unused.
        set.m_BaseSetStates.SetState("Base two", '-');
        // The document gets its own copy. Most tests edit that copy through m_Sets.GetAt(0), not
        // the fixture's member.
        doc.m_Sets.AddTail(new CPlugInSet(set));
        m_pSavedDoc = CVantroDoc::Current;
        CVantroDoc::Current = &doc;
        AfxInstallWindowMessageBox();
        // Message boxes are answered with OK at once and their texts collected, so a test can
        // check both that a refusal came and that none did. The script holds the fixture's address
        // and must not outlive it.
        AfxSetMessageBoxScript([this](HWND, const std::wstring& text, const std::wstring&, UINT) {
            messages.push_back(AfxUtf8(text));
            return IDOK;
        });
    }
    // The scripts capture the fixture or locals of a test, so one left installed would be called
    // later with dangling references. The document pointer goes back before the member document is
    // destroyed.
    void TearDown() override {
        AfxSetMessageBoxScript(nullptr);
        CDialog::SetModalScript(nullptr);
        CFileDialog::SetScript(nullptr);
        CPlugInTree::SetMenuScript(nullptr);
        PET_SetStartScript(nullptr);
        CVantroDoc::Current = m_pSavedDoc;
        CPlugInAP::ClearCategoryCounts();
    }

    // The description, not the file name, is what a plug-in's row shows in the tree: "Filter
    // 01.8bf" appears as "About Filter 01.8bf".
    void AddRecord(const std::string& path, const char* category) {
        CPlugInAP* pRecord = doctest::AddRecord(doc, path);
        pRecord->m_Category = category;
        pRecord->SetDescription("About " + path);
        pRecord->m_Version = "1.0";
        // The counts are kept apart from the records, so adding a record does not count it; the
        // number after the slash in a branch row would be wrong without this call.
        CPlugInAP::AddCategoryCount(category);
    }

    // Runs the properties dialog on a set with the script; its result.
    INT_PTR RunProperties(CPlugInSet& edited, BOOL bBaseSet,
                          std::function<void(CPlugInSetPropertiesDlg&)> script) {
        // The script runs in place of the person while the dialog is up. The downcast is right
        // only as long as the properties dialog is the one modal dialog opened before the script
        // is removed below.
        CDialog::SetModalScript([&](CDialog& d) {
            auto& dlg = static_cast<CPlugInSetPropertiesDlg&>(d);
            script(dlg);
            // A failed ASSERT inside a script merely returns from the lambda, and some scripts end
            // without a button. Cancelling here closes the dialog in both cases.
            if (!dlg.HasEnded()) {
                Press(dlg, IDCANCEL);
            }
        });
        const INT_PTR result = PLUGINSET_EditProperties(edited, &owner, bBaseSet);
        CDialog::SetModalScript(nullptr);
        return result;
    }

    static void Press(CDialog& dlg, UINT nID) {
        // This is the message a real button click gives its parent: ID and notification code in
        // wParam, the button's handle in lParam. It is sent, not posted, so the handler has
        // finished on return and HasEnded can be checked on the next line.
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED),
                        (LPARAM)::GetDlgItem(dlg.m_hWnd, nID));
    }

    // The rows of the tree as their texts.
    static Strings Rows(CPlugInSetPropertiesDlg& dlg) {
        Strings rows;
        CTreeListModel& m = dlg.Tree().Model();
        for (int i = 0; i < m.GetCount(); ++i) {
            rows.emplace_back(m.GetItem(i)->GetText());
        }
        return rows;
    }
    // Compares only the start, because branch rows carry a changing count at the end. Returns -1
    // when no row fits. Opening or closing a branch moves the rows below it, so an index found
    // earlier may then be stale.
    static int FindRow(CPlugInSetPropertiesDlg& dlg, const std::string& prefix) {
        CTreeListModel& m = dlg.Tree().Model();
        for (int i = 0; i < m.GetCount(); ++i) {
            if (std::string(m.GetItem(i)->GetText()).rfind(prefix, 0) == 0) {
                return i;
            }
        }
        return -1;
    }
    static UINT IconOf(CPlugInSetPropertiesDlg& dlg, int row) {
        return dlg.Tree().Model().GetItem(row)->GetIconID();
    }
    // A point on a row: on its drawn icon, or on its text.
    static CPoint PointOn(CPlugInSetPropertiesDlg& dlg, int row, bool bIcon) {
        RECT r;
        // The rectangle comes from the list box itself, in the tree's client coordinates, so it
        // follows scrolling and is what the mouse messages need.
        dlg.Tree().CListBox::GetItemRect(row, &r);
        CTreeListItem* pItem = dlg.Tree().Model().GetItem(row);
        UI_RECT rr{r.left, r.top, r.right, r.bottom};
        const UI_RECT icon = pItem->GetIconRect(rr);
        const UI_RECT text = pItem->GetTextRect(rr);
        // Aims at the middle of the drawn part, not of the whole icon cell. With the cell's left
        // at 20 and drawn bounds from 2 to 14, x is 20 + 1 + 2 + 6 = 29.
        if (bIcon) {
            return CPoint(
                icon.left + 1 + pItem->m_rIconBounds.left + pItem->m_rIconBounds.Width() / 2,
                icon.top + 1 + pItem->m_rIconBounds.top + pItem->m_rIconBounds.Height() / 2);
        }
        return CPoint(text.left + 10, (r.top + r.bottom) / 2);
    }
    // Button down and up are sent to the same point, so the tree has fully reacted, including a
    // menu it may pop up, before the next check runs. Menu answers must therefore be set before
    // the click.
    static void Click(CPlugInSetPropertiesDlg& dlg, int row, bool bIcon = false) {
        const CPoint pt = PointOn(dlg, row, bIcon);
        dlg.Tree().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
        dlg.Tree().SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
    }
    static void RightClick(CPlugInSetPropertiesDlg& dlg, int row) {
        const CPoint pt = PointOn(dlg, row, false);
        dlg.Tree().SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(pt.x, pt.y));
        dlg.Tree().SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
    }
    // The menus the tree pops up, answered with the commands in turn.
    void AnswerMenus(std::vector<UINT> answers) {
        // Forgets the menus seen so far, so a later check of the list covers just what popped up
        // since this call.
        menus.clear();
        // The answers are copied because the script is called after this method has returned, and
        // the lambda is mutable so its position moves on from menu to menu. When the answers run
        // out it gives 0, which means nothing was chosen.
        CPlugInTree::SetMenuScript([this, answers, i = size_t(0)](UINT nMenu, HMENU) mutable {
            menus.push_back(nMenu);
            return i < answers.size() ? answers[i++] : 0u;
        });
    }

    // Members are destroyed in reverse order, so the owner window goes before the document, and
    // the host, on which the rest is built, goes last.
    HostFixture host;
    CVantroDoc doc;
    // The number 17 reads back as the icon path "#17", which the icon button's test relies on.
    CPlugInSet set{"Mine", 17};
    COwner owner;
    Strings messages;
    std::vector<UINT> menus;
    CVantroDoc* m_pSavedDoc = nullptr;
};

} // namespace

// ---- The properties dialog -----------------------------------------------------------------

TEST_F(SetEditorTest, RegularSetTreeCaptionsIconsClicksAndOK) {
    CPlugInSet& edited = *doc.m_Sets.GetAt(0);
    const INT_PTR result = RunProperties(edited, FALSE, [&](CPlugInSetPropertiesDlg& dlg) {
        EXPECT_EQ(dlg.GetDlgItem(IDC_SET_NAME)->GetWindowText(), "Mine");
        // The base-set branch and one branch per category, all closed.
        EXPECT_GE(FindRow(dlg, "Base Sets"), 0) << ::testing::PrintToString(Rows(dlg));
        const int filters = FindRow(dlg, kFilters);
        ASSERT_GE(filters, 0) << ::testing::PrintToString(Rows(dlg));
        EXPECT_TRUE(EndsWith(Rows(dlg)[filters], "(3/12)")) << Rows(dlg)[filters];
        EXPECT_EQ(IconOf(dlg, filters), IDI_TREE_COLLAPSED);
        // The list box and the model keep separate counts. Row numbers are used for both, so the
        // two must agree before and after a branch opens.
        EXPECT_EQ(dlg.Tree().GetCount(), dlg.Tree().Model().GetCount());

        // A click opens the branch: the twelve filters, three chosen.
        Click(dlg, filters);
        EXPECT_EQ(IconOf(dlg, filters), IDI_TREE_EXPANDED);
        ASSERT_EQ(dlg.Tree().GetCount(), dlg.Tree().Model().GetCount());
        // Plug-in rows follow directly under their branch, so Filter n is at filters + n, and
        // first + 3 is Filter 04.
        const int first = filters + 1;
        EXPECT_EQ(std::string(dlg.Tree().Model().GetItem(first)->GetText()), "About Filter 01.8bf");
        EXPECT_EQ(IconOf(dlg, first), IDI_TREE_CHECKED);
        EXPECT_EQ(IconOf(dlg, first + 3), IDI_TREE_UNCHECKED);
        EXPECT_TRUE(WinTestSaveWindow(dlg.m_hWnd, "set_properties_regular"));

        // A click on a plug-in changes its check mark: Filter 04 in, Filter 01 out.
        Click(dlg, first + 3);
        EXPECT_EQ(IconOf(dlg, first + 3), IDI_TREE_CHECKED);
        Click(dlg, first);
        EXPECT_EQ(IconOf(dlg, first), IDI_TREE_UNCHECKED);

        // The category's menu on the selected category, wherever the right click is.
        dlg.Tree().Model().SetSelection(filters);
        dlg.Tree().SetCurSel(filters);
        AnswerMenus({ID_CATEGORY_DISABLE_ALL});
        // The click lands on the row of Filter 06, yet the commands below work on the selected
        // category.
        RightClick(dlg, first + 5);
        EXPECT_EQ(menus, std::vector<UINT>{IDR_CATEGORY_MENU});
        EXPECT_TRUE(EndsWith(dlg.Tree().Model().GetItem(filters)->GetText(), "(None of 12)"));
        // While a category is wholly off or wholly on, its plug-in rows show an icon for that
        // state in place of their own check marks.
        EXPECT_EQ(IconOf(dlg, first + 3), IDI_TREE_NONE_OF_CATEGORY);
        AnswerMenus({ID_CATEGORY_ENABLE_ALL});
        RightClick(dlg, first + 5);
        EXPECT_TRUE(EndsWith(dlg.Tree().Model().GetItem(filters)->GetText(), "(All of 12)"));
        EXPECT_EQ(IconOf(dlg, first + 3), IDI_TREE_ALL_OF_CATEGORY);
        AnswerMenus({ID_CATEGORY_INDIVIDUALLY});
        RightClick(dlg, first + 5);
        // Back to individual choice the count is 3 again, for Filters 02, 03 and 04: switching the
        // whole category off and on has not lost the single marks.
        EXPECT_TRUE(EndsWith(dlg.Tree().Model().GetItem(filters)->GetText(), "(3/12)"));

        dlg.GetDlgItem(IDC_SET_NAME)->SetWindowText("Renamed");
        Press(dlg, IDOK);
        EXPECT_TRUE(dlg.HasEnded());
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(edited.m_Name, "Renamed");
    // Filter 04 was ticked and Filter 01 unticked, so the set still holds three names, but not the
    // same three.
    const Strings chosen = ListOf(edited.m_pPlugIns);
    EXPECT_EQ(chosen, (Strings{"Filter 02.8bf", "Filter 03.8bf", "Filter 04.8bf"}));
}

// A key pressed on a window as the dialog's loop gets it: through the
// dialog's own processing, with the typed character made from it.
void PressKey(HWND hTo, UINT vk, bool shift = false) {
    BYTE keys[256];
    ::GetKeyboardState(keys);
    // The whole key table is kept and put back at the end; otherwise a Shift set for one key would
    // still be down for the following ones.
    BYTE saved[256];
    std::copy(std::begin(keys), std::end(keys), std::begin(saved));
    // The high bit, 0x80, marks a key as held down. Setting it in the thread's table lets
    // GetKeyState report Shift without a real key press.
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    ::SetKeyboardState(keys);
    // Windows delivers F10 as a system key even without Alt. The messages are posted, not sent,
    // because only a message loop gives them dialog key handling and character translation. The
    // key-up value has bits 30 and 31 set, as for a key that was down and is released.
    const bool bSys = vk == VK_F10;
    ::PostMessageW(hTo, bSys ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, 1);
    ::PostMessageW(hTo, bSys ? WM_SYSKEYUP : WM_KEYUP, vk, 0xC0000001);
    // The messages must be handled before the old key table returns, or their handlers would no
    // longer see Shift held.
    AfxPumpWaitingMessages();
    ::SetKeyboardState(saved);
}

TEST_F(SetEditorTest, TheTreeByKeysAloneGivesTheSetTheMouseGives) {
    // Open the filters, tick Filter 04 and Filter 05, enable "Base one",
    // OK: once by mouse, once by keys alone.
    CPlugInSet byMouse(*doc.m_Sets.GetAt(0));
    // Both runs start from equal copies, so neither sees what the other stored and the document's
    // own set stays out of it.
    CPlugInSet byKeys(*doc.m_Sets.GetAt(0));
    EXPECT_EQ(RunProperties(byMouse, FALSE,
                            [&](CPlugInSetPropertiesDlg& dlg) {
                                // The filters are done first because "Base Sets" lies above them:
                                // opening that branch inserts rows and would shift the indexes
                                // used here.
                                const int filters = FindRow(dlg, kFilters);
                                Click(dlg, filters);
                                Click(dlg, filters + 4);
                                Click(dlg, filters + 5);
                                const int branch = FindRow(dlg, "Base Sets");
                                Click(dlg, branch, true);
                                // The answer has to be ready before the click, since the menu
                                // opens and is answered while the click is being handled.
                                AnswerMenus({ID_BASESET_ENABLED});
                                Click(dlg, FindRow(dlg, "Base one"), true);
                                Press(dlg, IDOK);
                            }),
              IDOK);
    const INT_PTR result = RunProperties(byKeys, FALSE, [&](CPlugInSetPropertiesDlg& dlg) {
        HWND hTree = dlg.Tree().m_hWnd;
        ::SetFocus(hTree);
        // Asserted, not just expected: without the focus in the tree, the dialog's key handling
        // would act for another control and the steps below would mean nothing.
        ASSERT_EQ(::GetFocus(), hTree);
        const auto Selected = [&] { return dlg.Tree().Model().GetSelection(); };
        PressKey(hTree, VK_HOME);
        EXPECT_EQ(Selected(), 0);
        const int filters = FindRow(dlg, kFilters);
        // Home has put the selection on row 0, so as many presses as the row's index lead to the
        // filters branch.
        for (int i = 0; i < filters; ++i) {
            PressKey(hTree, VK_DOWN);
        }
        ASSERT_EQ(Selected(), filters);
        PressKey(hTree, VK_RIGHT); // opens
        EXPECT_EQ(IconOf(dlg, filters), IDI_TREE_EXPANDED);
        EXPECT_EQ(Selected(), filters);
        PressKey(hTree, VK_RIGHT); // to Filter 01
        EXPECT_EQ(Selected(), filters + 1);
        // From Filter 01, three steps down reach Filter 04, at filters + 4.
        for (int i = 0; i < 3; ++i) {
            PressKey(hTree, VK_DOWN);
        }
        PressKey(hTree, VK_SPACE); // Filter 04
        EXPECT_EQ(IconOf(dlg, filters + 4), IDI_TREE_CHECKED);
        PressKey(hTree, VK_DOWN);
        PressKey(hTree, VK_SPACE); // Filter 05
        EXPECT_EQ(IconOf(dlg, filters + 5), IDI_TREE_CHECKED);
        // Left goes up to the category; the category's menu by Shift+F10
        // (nothing chosen); the first letter of a row still finds it.
        PressKey(hTree, VK_LEFT);
        EXPECT_EQ(Selected(), filters);
        // With 0 as the answer the category stays on individual choice, which the list of five
        // filters at the end depends on.
        AnswerMenus({0});
        PressKey(hTree, VK_F10, true);
        EXPECT_EQ(menus, std::vector<UINT>{IDR_CATEGORY_MENU});
        PressKey(hTree, VK_HOME);
        PressKey(hTree, VK_ADD); // '+' opens "Base Sets"
        // Looked up again, since the branch has just opened. "Base Sets" is row 0, so its first
        // child must be row 1, one Down away.
        const int one = FindRow(dlg, "Base one");
        ASSERT_EQ(one, 1) << ::testing::PrintToString(Rows(dlg));
        PressKey(hTree, VK_DOWN);
        AnswerMenus({ID_BASESET_ENABLED});
        PressKey(hTree, VK_APPS);
        EXPECT_EQ(menus, std::vector<UINT>{IDR_BASESET_STATE_MENU});
        EXPECT_EQ(IconOf(dlg, one), IDI_BASESET_ENABLED);
        EXPECT_TRUE(WinTestSaveWindow(dlg.m_hWnd, "set_properties_keys"));
        // Enter works as OK while the focus is still in the tree, without going to the button
        // first.
        PressKey(hTree, VK_RETURN); // OK
        EXPECT_TRUE(dlg.HasEnded());
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(ListOf(byKeys.m_pPlugIns), ListOf(byMouse.m_pPlugIns));
    // Comparing the two runs alone would also pass if both went wrong in the same way, so the
    // result is checked against the full list too.
    EXPECT_EQ(ListOf(byKeys.m_pPlugIns), (Strings{"Filter 01.8bf", "Filter 02.8bf", "Filter 03.8bf",
                                                  "Filter 04.8bf", "Filter 05.8bf"}));
    EXPECT_EQ(byKeys.m_BaseSetStates.GetState("Base one"), '+');
    // Neither run touched "Base two", so its '-' has to survive the OK.
    EXPECT_EQ(byKeys.m_BaseSetStates.GetState("Base two"), '-');
    EXPECT_EQ(byMouse.m_BaseSetStates.GetState("Base one"), '+');
    EXPECT_EQ(byMouse.m_BaseSetStates.GetState("Base two"), '-');
}

TEST_F(SetEditorTest, ADescriptionCutAtTheEdgeShowsWholeInATip) {
    const std::string longText = "About a filter whose description runs on far past the right "
                                 "edge of the tree, where it would be cut off unread";
    // Added without the fixture's helper, which would set a short description; the category count
    // therefore has to be raised by hand as well.
    CPlugInAP* pLong = doctest::AddRecord(doc, "Long.8bf");
    pLong->m_Category = kAcquire;
    pLong->SetDescription(longText);
    CPlugInAP::AddCategoryCount(kAcquire);
    CPlugInSet& edited = *doc.m_Sets.GetAt(0);
    RunProperties(edited, FALSE, [&](CPlugInSetPropertiesDlg& dlg) {
        ::UpdateWindow(dlg.m_hWnd);
        WinTestFlush();
        const int import = FindRow(dlg, kAcquire);
        ASSERT_GE(import, 0);
        Click(dlg, import);
        // The search is case-sensitive, so "About a filter" cannot hit the rows that start with
        // "About Filter".
        const int row = FindRow(dlg, "About a filter");
        ASSERT_GT(row, import) << ::testing::PrintToString(Rows(dlg));
        // The mouse on a short row: no tip; on the long one: its whole text.
        const CPoint shortPt = PointOn(dlg, import + 1, false);
        dlg.Tree().SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(shortPt.x, shortPt.y));
        HWND hTip = dlg.Tree().GetTipWindow();
        // The tip window may not have been made yet or may just be hidden; both count as no tip.
        EXPECT_TRUE(hTip == nullptr || !::IsWindowVisible(hTip));
        const CPoint pt = PointOn(dlg, row, false);
        dlg.Tree().SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
        hTip = dlg.Tree().GetTipWindow();
        ASSERT_NE(hTip, nullptr);
        EXPECT_TRUE(::IsWindowVisible(hTip));
        wchar_t text[256] = {};
        TOOLINFOW ti{};
        // The tooltip control looks a tool up by window and ID and can refuse a structure size it
        // does not know, so the short first form of the structure is used. On a mismatch no text
        // would come back and the comparison would fail.
        ti.cbSize = TTTOOLINFOW_V1_SIZE;
        ti.hwnd = dlg.Tree().m_hWnd;
        ti.uId = 1;
        ti.lpszText = text;
        ::SendMessageW(hTip, TTM_GETTEXTW, 256, (LPARAM)&ti);
        EXPECT_EQ(AfxUtf8(text), longText);
        // Ten rounds of 30 ms, about 0.3 seconds, in which the waiting messages are handled and
        // the tip can paint itself before its size is read and the picture taken.
        for (int i = 0; i < 10; ++i) {
            AfxPumpWaitingMessages();
            ::Sleep(30);
        }
        ::UpdateWindow(hTip);
        WinTestFlush();
        RECT rTip{};
        ::GetWindowRect(hTip, &rTip);
        EXPECT_GT(rTip.right - rTip.left, 100);
        // The tip is a window of its own that can reach beyond the dialog, so the picture is taken
        // of the whole desktop.
        EXPECT_TRUE(WinTestSaveWindow(::GetDesktopWindow(), "set_properties_tip"));
        // Moved away, it goes.
        dlg.Tree().SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(shortPt.x, shortPt.y));
        EXPECT_FALSE(::IsWindowVisible(hTip));
        Press(dlg, IDCANCEL);
    });
}

TEST_F(SetEditorTest, CancelAndTooLongTextsLeaveTheSetAsItWas) {
    CPlugInSet& edited = *doc.m_Sets.GetAt(0);
    const Strings before = ListOf(edited.m_pPlugIns);
    struct CASE {
        UINT nField;
        size_t nLength;
        const char* message;
    };
    // The first two cases are one character over their limits, 33 against 32 and 256 against 255.
    // The third, with field 0, types nothing and just cancels. They share one set, so a change
    // that leaked out of one round would spoil the next.
    for (const CASE& c : {CASE{IDC_SET_NAME, 33, "Please enter no more than 32 characters."},
                          CASE{IDC_SET_ICON, 256, "Please enter no more than 255 characters."},
                          CASE{0, 0, nullptr}}) {
        messages.clear();
        const INT_PTR result = RunProperties(edited, FALSE, [&](CPlugInSetPropertiesDlg& dlg) {
            const int filters = FindRow(dlg, kFilters);
            ASSERT_GE(filters, 0);
            Click(dlg, filters);
            Click(dlg, filters + 4); // Filter 04 in
            Click(dlg, filters + 1); // Filter 01 out
            if (c.nField != 0) {
                dlg.GetDlgItem((int)c.nField)->SetWindowText(std::string(c.nLength, 'x'));
                Press(dlg, IDOK); // refused: the dialog stays
                // The script has already answered the message box with OK, so the dialog being
                // open here means the press was refused and not merely delayed.
                EXPECT_FALSE(dlg.HasEnded());
            }
            Press(dlg, IDCANCEL);
        });
        EXPECT_EQ(result, IDCANCEL);
        if (c.message != nullptr) {
            EXPECT_EQ(messages, Strings{c.message});
        } else {
            EXPECT_TRUE(messages.empty());
        }
        EXPECT_EQ(edited.m_Name, "Mine");
        EXPECT_EQ(ListOf(edited.m_pPlugIns), before);
        // The one state is that of "Base two" from SetUp.
        EXPECT_EQ(edited.m_BaseSetStates.GetCount(), 1);
    }
    // Exactly at the limits the texts are taken.
    const INT_PTR result = RunProperties(edited, FALSE, [&](CPlugInSetPropertiesDlg& dlg) {
        // The 255 letters name no existing file: the icon text is checked for length but stored as
        // typed.
        dlg.GetDlgItem(IDC_SET_NAME)->SetWindowText(std::string(32, 'n'));
        dlg.GetDlgItem(IDC_SET_ICON)->SetWindowText(std::string(255, 'i'));
        Press(dlg, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(edited.m_Name, std::string(32, 'n'));
    EXPECT_EQ(edited.m_IconPath, std::string(255, 'i'));
}

TEST_F(SetEditorTest, BaseSetStatesCycleThroughTheirMenu) {
    CPlugInSet& edited = *doc.m_Sets.GetAt(0);
    const INT_PTR result = RunProperties(edited, FALSE, [&](CPlugInSetPropertiesDlg& dlg) {
        const int branch = FindRow(dlg, "Base Sets");
        ASSERT_GE(branch, 0);
        Click(dlg, branch, true);
        const int one = FindRow(dlg, "Base one");
        const int two = FindRow(dlg, "Base two");
        ASSERT_GT(one, branch);
        ASSERT_GT(two, branch);
        // "Base one" has no state stored in the set and so starts as unused; "Base two" carries
        // the '-' from SetUp.
        EXPECT_EQ(IconOf(dlg, one), IDI_BASESET_UNUSED);
        EXPECT_EQ(IconOf(dlg, two), IDI_BASESET_DISABLED);
        // A click on a base set opens its menu; each choice changes its state.
        AnswerMenus({ID_BASESET_ENABLED});
        Click(dlg, one, true);
        EXPECT_EQ(menus, std::vector<UINT>{IDR_BASESET_STATE_MENU});
        EXPECT_EQ(IconOf(dlg, one), IDI_BASESET_ENABLED);
        AnswerMenus({ID_BASESET_UNUSED});
        Click(dlg, two, true);
        EXPECT_EQ(IconOf(dlg, two), IDI_BASESET_UNUSED);
        // A right click anywhere with a base set selected: the selected one's menu.
        AnswerMenus({ID_BASESET_DISABLED});
        // "Base two" was clicked last and is still selected, so the menu changes it although the
        // pointer is on the row of "Base one", whose icon stays as it was.
        RightClick(dlg, one);
        EXPECT_EQ(menus, std::vector<UINT>{IDR_BASESET_STATE_MENU});
        EXPECT_EQ(IconOf(dlg, one), IDI_BASESET_ENABLED);
        EXPECT_EQ(IconOf(dlg, two), IDI_BASESET_DISABLED);
        Press(dlg, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(edited.m_BaseSetStates.GetState("Base one"), '+');
    // "Base two" went from '-' to unused and back to '-', so the same end value here has been
    // through two changes.
    EXPECT_EQ(edited.m_BaseSetStates.GetState("Base two"), '-');
}

TEST_F(SetEditorTest, RightClickOnAnUnselectedCategoryOpensOrClosesIt) {
    CPlugInSet& edited = *doc.m_Sets.GetAt(0);
    RunProperties(edited, FALSE, [&](CPlugInSetPropertiesDlg& dlg) {
        const int import = FindRow(dlg, kAcquire);
        ASSERT_GE(import, 0);
        // Nothing selected, the category closed: it opens, no menu.
        AnswerMenus({});
        // The answer list is empty, but the script still records menus, so the empty list checked
        // next proves that none was shown.
        RightClick(dlg, import);
        EXPECT_TRUE(menus.empty());
        EXPECT_EQ(IconOf(dlg, import), IDI_TREE_EXPANDED);
        // A plug-in row selected (no menu of its own): the right click on the
        // open category selects and closes it, then shows its menu.
        dlg.Tree().Model().SetSelection(import + 1);
        dlg.Tree().SetCurSel(import + 1);
        // No menu has been recorded since AnswerMenus was called, so the single entry expected
        // below comes from this click.
        RightClick(dlg, import);
        EXPECT_EQ(menus, std::vector<UINT>{IDR_CATEGORY_MENU});
        EXPECT_EQ(IconOf(dlg, import), IDI_TREE_COLLAPSED);
    });
}

TEST_F(SetEditorTest, BaseSetEditorHasNoBaseSetBranchAndCancelKeepsItsContents) {
    CPlugInSet& base = *doc.m_BaseSets.GetAt(0);
    // This state must be gone at the end even though the dialog is cancelled, unlike the plug-in
    // list, which Cancel keeps.
    base.m_BaseSetStates.SetState("Base two", '+'); // base sets do not nest
    const INT_PTR result = RunProperties(base, TRUE, [&](CPlugInSetPropertiesDlg& dlg) {
        EXPECT_EQ(FindRow(dlg, "Base Sets"), -1) << ::testing::PrintToString(Rows(dlg));
        const int import = FindRow(dlg, kAcquire);
        ASSERT_GE(import, 0);
        EXPECT_TRUE(EndsWith(Rows(dlg)[import], "(1/2)")) << Rows(dlg)[import];
        Click(dlg, import);
        EXPECT_TRUE(WinTestSaveWindow(dlg.m_hWnd, "set_properties_base"));
        // The branch is open with its plug-ins below it, so import + 2 is the second of the two,
        // the one the base set does not hold yet.
        Click(dlg, import + 2); // Import two in
        Press(dlg, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(ListOf(base.m_pPlugIns), Strings{"Import one.8bi"});
    EXPECT_EQ(base.m_BaseSetStates.GetCount(), 0); // emptied when the editor opened
}

TEST_F(SetEditorTest, IconButtonStoresPathsRelativeToTheHostFolder) {
    host.Dir().WriteFile("Icons/mine.ico", "icon");
    // A second temporary folder outside the host's, whose file cannot be stored as a relative path
    // and so keeps its full one.
    TempDir elsewhere;
    elsewhere.WriteFile("far.ico", "icon");
    struct CASE {
        std::string chosen;
        std::string stored;
    };
    for (const CASE& c : {CASE{host.Dir().Win("Icons\\mine.ico"), "Icons\\mine.ico"},
                          CASE{elsewhere.Win("far.ico"), elsewhere.Win("far.ico")}}) {
        std::string initial;
        RunProperties(*doc.m_Sets.GetAt(0), FALSE, [&](CPlugInSetPropertiesDlg& dlg) {
            CFileDialog::SetScript([&](CFileDialog& d) {
                // Read before a name is set, this is what the dialog itself was given to start
                // from.
                initial = d.GetPathName();
                d.ScriptSetFileName(c.chosen);
                d.ScriptPressOK();
            });
            Press(dlg, IDC_ICON_BROWSE);
            // The script refers to locals of this round, so it is removed as soon as the file
            // dialog has closed.
            CFileDialog::SetScript(nullptr);
            // The text is checked in the dialog's field, not in the set. RunProperties then
            // cancels, so the second case starts from the same "#17" as the first.
            EXPECT_EQ(dlg.GetDlgItem(IDC_SET_ICON)->GetWindowText(), c.stored);
        });
        // A resource number is no file to start from.
        EXPECT_EQ(initial, "");
    }
    EXPECT_EQ(doc.m_Sets.GetAt(0)->m_IconPath, "#17"); // cancelled: unchanged
}

TEST_F(SetEditorTest, PropertiesWithoutADialogActiveShowsNothing) {
    bool shown = false;
    // Any modal dialog that ran would call this script, so the flag staying false proves that none
    // was opened.
    CDialog::SetModalScript([&](CDialog&) { shown = true; });
    ::SetActiveWindow(owner.m_hWnd);
    // Called with no owner. The active window is a plain top-level one and not a dialog, and the
    // call then gives IDCANCEL without asking.
    EXPECT_EQ(PLUGINSET_EditProperties(set), IDCANCEL);
    EXPECT_FALSE(shown);
}

// ---- The contents window ---------------------------------------------------------------------

TEST_F(SetEditorTest, ContentsWindowListsTheEnabledPlugInsAndStepsDown) {
    // Three calls on the same set give three windows, whose positions are compared further down.
    std::vector<HWND> windows;
    for (int i = 0; i < 3; ++i) {
        windows.push_back(PLUGINSET_ListContents(*doc.m_Sets.GetAt(0)));
        ASSERT_NE(windows.back(), nullptr);
        if (i == 0) {
            // Saved before the next window opens and covers this one.
            EXPECT_TRUE(WinTestSaveWindow(windows[0], "set_contents"));
        }
    }
    HWND h = windows[0];
    wchar_t title[128] = {};
    ::GetWindowTextW(h, title, 128);
    EXPECT_EQ(AfxUtf8(title), "Vantro HX Set Contents - Mine");
    wchar_t cls[64] = {};
    ::GetClassNameW(h, cls, 64);
    EXPECT_EQ(AfxUtf8(cls), "SysListView32");
    EXPECT_EQ(::GetParent(h), nullptr);
    // The header belongs to the list view and is the control that knows the number of columns.
    HWND hHeader = (HWND)::SendMessageW(h, LVM_GETHEADER, 0, 0);
    ASSERT_EQ(::SendMessageW(hHeader, HDM_GETITEMCOUNT, 0, 0), 5);
    const wchar_t* names[] = {L"Plug-In", L"Category", L"Description", L"Version", L"Path"};
    // The paths' column opens wider than its own 240 pixels: it takes the
    // width the others leave (the window opens at its own size).
    const int widths[] = {100, 160, 200, 60, 240};
    RECT openClient;
    ::GetClientRect(h, &openClient);
    // Adds up the first four columns, 100 + 160 + 200 + 60 = 520, so the fifth should be the
    // client width less 520.
    int openOthers = 0;
    for (int c = 0; c < 5; ++c) {
        wchar_t text[64] = {};
        LVCOLUMNW col{};
        col.mask = LVCF_TEXT | LVCF_WIDTH;
        col.pszText = text;
        col.cchTextMax = 64;
        ASSERT_TRUE(::SendMessageW(h, LVM_GETCOLUMNW, c, (LPARAM)&col));
        EXPECT_EQ(std::wstring(text), names[c]);
        if (c < 4) {
            EXPECT_EQ(col.cx, widths[c]);
            openOthers += col.cx;
        } else {
            EXPECT_GT(col.cx, widths[c]);
            // Two pixels either way are allowed between the sum of the columns and the client
            // width.
            EXPECT_LE(std::abs(openOthers + col.cx - (int)openClient.right), 2)
                << col.cx << " " << openClient.right;
        }
    }
    RECT open;
    ::GetWindowRect(h, &open);
    // Left and top are not compared with this rectangle, because they move on with each window
    // opened, while right and bottom do not.
    const RECT part =
        PLUGINSET_ContentsRect(0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN),
                               ::GetSystemMetrics(SM_CYCAPTION));
    // (its right and bottom edges are the same for every window of the run)
    EXPECT_EQ(open.right, part.right);
    EXPECT_EQ(open.bottom, part.bottom);
    // The three filters of the set (it uses "Base two" only to exclude it).
    ASSERT_EQ(::SendMessageW(h, LVM_GETITEMCOUNT, 0, 0), 3);
    // Reads one cell of the real control: the row goes in wParam, the column in iSubItem, and the
    // text comes back in the buffer the item points to.
    auto cell = [&](int row, int col) {
        wchar_t text[256] = {};
        LVITEMW item{};
        item.iSubItem = col;
        item.pszText = text;
        item.cchTextMax = 256;
        ::SendMessageW(h, LVM_GETITEMTEXTW, row, (LPARAM)&item);
        return AfxUtf8(text);
    };
    EXPECT_EQ(cell(0, 0), "Filter 01.8bf");
    EXPECT_EQ(cell(0, 1), kFilters);
    EXPECT_EQ(cell(0, 2), "About Filter 01.8bf");
    EXPECT_EQ(cell(0, 3), "1.0");
    EXPECT_EQ(cell(0, 4), "Z:\\nowhere\\Filter 01.8bf");
    EXPECT_EQ(cell(2, 0), "Filter 03.8bf");
    // Each window one caption height further right and down than the one before.
    RECT r0, r2;
    ::GetWindowRect(windows[0], &r0);
    ::GetWindowRect(windows[2], &r2);
    // From the first window to the third there are two steps, so a caption of 20 pixels gives 40.
    // As right and bottom stay put, the windows get smaller as they step down.
    const int h2 = 2 * ::GetSystemMetrics(SM_CYCAPTION);
    EXPECT_EQ(r2.left - r0.left, h2);
    EXPECT_EQ(r2.top - r0.top, h2);
    EXPECT_EQ(r2.right, r0.right);
    EXPECT_EQ(r2.bottom, r0.bottom);
    // The same function with fixed numbers, independent of the screen the test runs on: left 60,
    // top 256 + 110 = 366, right 964, bottom 668.
    const RECT formula = PLUGINSET_ContentsRect(0, 1024, 768, 20);
    EXPECT_EQ(formula.left, 60);
    EXPECT_EQ(formula.top, 768 / 3 + 110);
    EXPECT_EQ(formula.right, 1024 - 60);
    EXPECT_EQ(formula.bottom, 768 - 20 - 80);
    // Made wider by the user, the window gives the rest of its width to
    // the paths.
    ::SetWindowPos(h, HWND_TOP, 0, 0, 900, 300, SWP_NOMOVE | SWP_NOACTIVATE);
    RECT client;
    ::GetClientRect(h, &client);
    int others = 0;
    for (int c = 0; c < 4; ++c) {
        others += (int)::SendMessageW(h, LVM_GETCOLUMNWIDTH, c, 0);
    }
    // At 900 pixels wide, and with the other columns at their 520, roughly 380 less the window's
    // frame is left for the paths, well over the 240 checked next.
    const int path = (int)::SendMessageW(h, LVM_GETCOLUMNWIDTH, 4, 0);
    EXPECT_GT(path, 240);
    EXPECT_LE(std::abs(others + path - (int)client.right), 2) << path << " " << client.right;
    WinTestFlush();
    EXPECT_TRUE(WinTestSaveWindow(h, "set_contents_wide"));
    // The fixture does not hold these windows, so the test has to destroy them itself.
    for (HWND w : windows) {
        ::DestroyWindow(w);
    }
}

// ---- The set file dialogs ---------------------------------------------------------------------

namespace {

// What a set file holds, read back into an empty document.
struct READ_BACK {
    Strings sets;
    Strings bases;
};

READ_BACK ReadBack(const std::string& path) {
    // The current document is kept across the creation of the fresh one, so that making it here
    // cannot change which document counts as current. The import gets its target as an argument.
    CVantroDoc* pSaved = CVantroDoc::Current;
    CVantroDoc fresh;
    CVantroDoc::Current = pSaved;
    READ_BACK r;
    // EXPECT is used because a gtest ASSERT cannot stand in a function that returns a value.
    EXPECT_GT(ImportSetsFromTextFile(path.c_str(), fresh), 0) << path;
    for (int i = 0; i < fresh.m_Sets.GetCount(); ++i) {
        r.sets.push_back(fresh.m_Sets.GetAt(i)->m_Name);
    }
    for (int i = 0; i < fresh.m_BaseSets.GetCount(); ++i) {
        r.bases.push_back(fresh.m_BaseSets.GetAt(i)->m_Name);
    }
    return r;
}

} // namespace

TEST_F(SetEditorTest, ExportDialogsWriteTheirFilesAndOpenNotepad) {
    struct CASE {
        const char* name;    // the screenshot's and the case's name
        const char* typed;   // the name typed into the dialog
        UINT tick;           // a check box the person changes (0: none)
        bool bViewInNotepad; // the box's state when OK is pressed
        Strings sets, bases; // what the file holds
    };
    // A single set takes along the base sets it has a state for: "Mine" mentions just "Base two",
    // if only to exclude it, so "Base one" is missing from its file. Exporting everything writes
    // both, and the changed box there adds "Installed Plug-Ins" as a further set.
    const CASE cases[] = {
        {"export_one_set", "one set", 0, true, {"Mine"}, {"Base two"}},
        {"export_one_set_alone", "alone", IDC_EXPORT_BASE_SETS, true, {"Mine"}, {}},
        {"export_base_set", "base", IDC_VIEW_IN_NOTEPAD, false, {}, {"Base one"}},
        {"export_all_sets",
         "all sets",
         IDC_EXPORT_MASTER_LIST,
         true,
         {"Mine", "Installed Plug-Ins"},
         {"Base one", "Base two"}},
    };
    // A Windows file dialog can change the process's current folder; the same text is expected
    // after each export.
    char before[OS_MAX_PATH + 1] = {};
    ASSERT_TRUE(PATHNAME_GetCurrentFolder(before));
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> started;
        // Takes the command line in place of starting Notepad and reports success, so the line can
        // be checked and no program runs.
        PET_SetStartScript([&](const std::string& line) {
            started.push_back(line);
            return true;
        });
        std::string folder;
        CFileDialog::SetScript([&](CFileDialog& d) {
            folder = d.m_ofn.lpstrInitialDir != nullptr ? AfxUtf8(d.m_ofn.lpstrInitialDir) : "";
            if (c.tick != 0) {
                // The box is flipped from whatever state it opens in, so the expected results also
                // depend on the boxes' initial states.
                const UINT now = ::IsDlgButtonChecked(d.m_hWnd, (int)c.tick);
                ::CheckDlgButton(d.m_hWnd, (int)c.tick, now ? BST_UNCHECKED : BST_CHECKED);
            }
            WinTestFlush();
            EXPECT_TRUE(WinTestSaveWindow(d.GetExplorerWindow(), c.name));
            // A full path, so the file lands in the test's folder whatever folder the dialog
            // shows.
            d.ScriptSetFileName(host.Dir().Win(c.typed));
            d.ScriptPressOK();
        });
        BOOL ok = FALSE;
        // The case's name also picks the export to run; a new case with an unknown name would
        // export the regular set.
        if (std::string(c.name) == "export_all_sets") {
            ok = PET_ExportAll(&owner, doc);
        } else if (std::string(c.name) == "export_base_set") {
            ok = PET_ExportSet(&owner, *doc.m_BaseSets.GetAt(0), TRUE);
        } else {
            ok = PET_ExportSet(&owner, *doc.m_Sets.GetAt(0), FALSE);
        }
        CFileDialog::SetScript(nullptr);
        ASSERT_TRUE(ok);
        // A name typed without extension gets ".pet".
        const std::string written = host.Dir().Win(std::string(c.typed) + ".pet");
        const READ_BACK r = ReadBack(written);
        EXPECT_EQ(r.sets, c.sets);
        EXPECT_EQ(r.bases, c.bases);
        EXPECT_EQ(folder, host.Host().AppRoot);
        if (c.bViewInNotepad) {
            // The path as one argument: quoted, for it holds a blank or not.
            const std::string arg =
                written.find(' ') != std::string::npos ? "\"" + written + "\"" : written;
            EXPECT_EQ(started, Strings{"notepad.exe " + arg});
        } else {
            EXPECT_TRUE(started.empty());
        }
        char after[OS_MAX_PATH + 1] = {};
        ASSERT_TRUE(PATHNAME_GetCurrentFolder(after));
        EXPECT_STREQ(after, before);
    }
}

TEST_F(SetEditorTest, SaveDialogsOpenWithTheFocusInTheFileName) {
    // Each save dialog (templates 143, 141, 142), and the open dialog.
    for (const char* name : {"base", "one set", "all sets", "import"}) {
        SCOPED_TRACE(name);
        // The checks below sit inside the script. If no dialog opened they would be skipped
        // without a failure, so the test also demands that the script ran.
        bool bRan = false;
        CFileDialog::SetScript([&](CFileDialog& d) {
            bRan = true;
            HWND hExplorer = d.GetExplorerWindow();
            // The file name field of an Explorer-style dialog is a combo box, cmb13, or in some
            // forms a plain edit control, edt1.
            HWND hName = ::GetDlgItem(hExplorer, cmb13);
            if (hName == nullptr) {
                hName = ::GetDlgItem(hExplorer, edt1);
            }
            HWND hFocus = ::GetFocus();
            // With a combo box the focus is in the edit control inside it, so a child of the field
            // counts as well.
            EXPECT_TRUE(hName != nullptr && (hFocus == hName || ::IsChild(hName, hFocus)));
            // A letter typed goes into the name, whose text was selected:
            // no check box changes.
            const UINT view = ::IsDlgButtonChecked(d.m_hWnd, IDC_VIEW_IN_NOTEPAD);
            ::SendMessageW(hFocus, WM_CHAR, 'v', 1);
            wchar_t text[64] = {};
            ::GetWindowTextW(hFocus, text, 64);
            // Exactly "v": had the old text not been selected, the letter would have been inserted
            // into it.
            EXPECT_EQ(AfxUtf8(text), "v");
            // If a dialog has no such box both calls give 0, so the check holds there too.
            EXPECT_EQ(::IsDlgButtonChecked(d.m_hWnd, IDC_VIEW_IN_NOTEPAD), view);
            WinTestFlush();
            if (std::string(name) == "one set") {
                EXPECT_TRUE(WinTestSaveWindow(hExplorer, "save_dialog_focus"));
            }
            d.ScriptPressCancel();
        });
        if (std::string(name) == "base") {
            PET_ExportSet(&owner, *doc.m_BaseSets.GetAt(0), TRUE);
        } else if (std::string(name) == "one set") {
            PET_ExportSet(&owner, *doc.m_Sets.GetAt(0), FALSE);
        } else if (std::string(name) == "all sets") {
            PET_ExportAll(&owner, doc);
        } else {
            PET_ImportSets(&owner, doc);
        }
        CFileDialog::SetScript(nullptr);
        EXPECT_TRUE(bRan);
    }
}

TEST_F(SetEditorTest, CancelWritesNothingAndImportAddsSetsAndBaseSets) {
    // The same cancelling script serves both calls: the export reports FALSE and the import 0
    // sets.
    CFileDialog::SetScript([&](CFileDialog& d) { d.ScriptPressCancel(); });
    EXPECT_FALSE(PET_ExportAll(&owner, doc));
    EXPECT_EQ(PET_ImportSets(&owner, doc), 0);
    EXPECT_FALSE(host.Dir().Exists("*.pet"));

    const std::string file = host.Dir().Win("to import.pet");
    // With FALSE the file gets no "Installed Plug-Ins" set, so it holds one set and two base sets,
    // the 3 the import reports.
    ASSERT_TRUE(ExportAllSets(file.c_str(), doc, FALSE));
    const int sets = doc.m_Sets.GetCount();
    const int bases = doc.m_BaseSets.GetCount();
    CFileDialog::SetScript([&](CFileDialog& d) {
        EXPECT_TRUE(WinTestSaveWindow(d.GetExplorerWindow(), "import_sets"));
        d.ScriptSetFileName(file);
        d.ScriptPressOK();
    });
    EXPECT_EQ(PET_ImportSets(&owner, doc), 3);
    // The document already holds sets of these names. The imported ones are added next to them
    // instead of replacing them: one set becomes two, two base sets become four.
    EXPECT_EQ(doc.m_Sets.GetCount(), sets + 1);
    EXPECT_EQ(doc.m_BaseSets.GetCount(), bases + 2);
}

namespace {

// The question a save dialog asks about an existing file, answered No by a
// timer of the dialog's thread (the question runs its own message loop);
// then the dialog is cancelled.
struct REPLACE_QUESTION {
    HWND hExplorer = nullptr;
    HWND hQuestion = nullptr;
    bool bAnswered = false;
    int nTicks = 0;
};
// Global because a timer callback is handed no pointer of the caller's; the test resets it before
// use.
REPLACE_QUESTION g_Question;

BOOL CALLBACK FindQuestion(HWND hWnd, LPARAM) {
    wchar_t cls[16] = {};
    ::GetClassNameW(hWnd, cls, 16);
    // The save dialog has the same window class as the question, so it is ruled out by handle, and
    // the question is recognised as a visible dialog owned by it. Returning FALSE ends the
    // enumeration at the first match.
    if (hWnd != g_Question.hExplorer && ::IsWindowVisible(hWnd) && std::wstring(cls) == L"#32770" &&
        ::GetWindow(hWnd, GW_OWNER) == g_Question.hExplorer) {
        g_Question.hQuestion = hWnd;
        return FALSE;
    }
    return TRUE;
}

void CALLBACK AnswerReplaceQuestion(HWND, UINT, UINT_PTR id, DWORD) {
    REPLACE_QUESTION& q = g_Question;
    // The dialog is already gone, so nothing is left to answer and the timer stops itself.
    if (!::IsWindow(q.hExplorer)) {
        ::KillTimer(nullptr, id);
        return;
    }
    // Searched afresh on each tick, so a question that has closed is not taken for one still open.
    q.hQuestion = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), FindQuestion, 0);
    // First sight of the question: its picture is saved and No is posted, so this callback can
    // return to the question's own message loop, which then handles it. While it is still closing,
    // later ticks do nothing.
    if (q.hQuestion != nullptr && !q.bAnswered) {
        WinTestFlush();
        EXPECT_TRUE(WinTestSaveWindow(q.hQuestion, "export_replace_question"));
        ::PostMessageW(q.hQuestion, WM_COMMAND, IDNO, 0);
        q.bAnswered = true;
        return;
    }
    // Reached when the answered question is gone, or when none has shown up for 100 ticks. At 50
    // ms each that is about 5 seconds, after which the dialog is cancelled, so a missing question
    // makes the test fail instead of hang.
    if (q.hQuestion == nullptr && (q.bAnswered || ++q.nTicks > 100)) {
        ::KillTimer(nullptr, id);
        ::PostMessageW(q.hExplorer, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                       (LPARAM)::GetDlgItem(q.hExplorer, IDCANCEL));
    }
}

} // namespace

TEST_F(SetEditorTest, ExportOntoAnExistingFileAsksAndNoKeepsTheFile) {
    // The content differs from what exporting "Mine" would write, so an overwritten file cannot
    // pass for the old one.
    const std::string theirs = "PLUGINSET:\"Theirs\"\r\n_ICON:\"\"\r\n";
    host.Dir().WriteFile("kept.pet", theirs);
    g_Question = REPLACE_QUESTION{};
    UINT_PTR timer = 0;
    CFileDialog::SetScript([&](CFileDialog& d) {
        // The handle must be stored before the timer starts, since the callback treats an invalid
        // one as a closed dialog and stops.
        g_Question.hExplorer = d.GetExplorerWindow();
        d.ScriptSetFileName(host.Dir().Win("kept.pet"));
        d.ScriptPressOK();
        // With no window given, SetTimer ignores the ID passed and returns a new one, which is
        // kept for stopping the timer after the export. Its ticks arrive through the message loop
        // the dialog runs.
        timer = ::SetTimer(nullptr, 0, 50, AnswerReplaceQuestion);
    });
    EXPECT_FALSE(PET_ExportSet(&owner, *doc.m_Sets.GetAt(0), FALSE));
    CFileDialog::SetScript(nullptr);
    ::KillTimer(nullptr, timer);
    // Without this check, an export that gave up for some other reason would leave the file alone
    // and pass as well.
    EXPECT_TRUE(g_Question.bAnswered);
    EXPECT_EQ(host.Dir().ReadFile("kept.pet"), theirs);
    EXPECT_TRUE(messages.empty());
}

TEST(PETImportExportDlg, NotepadCommandLineQuotesThePathAsOneArgument) {
    EXPECT_EQ(PET_NotepadCommandLine("C:\\sets\\a.pet"), "notepad.exe C:\\sets\\a.pet");
    EXPECT_EQ(PET_NotepadCommandLine("C:\\my sets\\a b.pet"),
              "notepad.exe \"C:\\my sets\\a b.pet\"");
    // The blanks bring the quotes here; the ampersand and the percent signs go through unchanged,
    // so %PATH% stays part of the file's name.
    EXPECT_EQ(PET_NotepadCommandLine("C:\\x & y\\%PATH%.pet"),
              "notepad.exe \"C:\\x & y\\%PATH%.pet\"");
}
