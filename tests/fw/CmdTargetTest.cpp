// Command maps, update handlers and command routing.
#include "lib/fw/CmdTarget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
constexpr UINT ID_PROPERTIES = 32771;
constexpr UINT ID_SWITCH = 32777;
constexpr UINT ID_LIST = 32787;
constexpr UINT ID_SORT_FIRST = 33000;
constexpr UINT ID_SORT_LAST = 33003;
constexpr UINT ID_CUT = 57635;
constexpr UINT ID_UNKNOWN = 40000;
} // namespace

// A target with a command and its update handler, a command without one, a
// range, and an update handler that passes the decision on.
class CBaseTarget : public CCmdTarget {
    DECLARE_COMMAND_MAP()
public:
    std::vector<std::string> m_Log;
    bool m_bCanSwitch = false;

protected:
    void OnProperties() { m_Log.push_back("base properties"); }
    void OnSwitch() { m_Log.push_back("switch"); }
    void OnUpdateSwitch(CCmdUI* pCmdUI) {
        pCmdUI->Enable(m_bCanSwitch);
        pCmdUI->SetCheck(m_bCanSwitch ? 1 : 0);
        pCmdUI->SetText(m_bCanSwitch ? "S&witch To Set..." : "Busy");
    }
    void OnSort(UINT nID) { m_Log.push_back("sort " + std::to_string(nID - ID_SORT_FIRST)); }
    void OnUpdateSort(CCmdUI* pCmdUI) { pCmdUI->SetCheck(pCmdUI->m_nID == ID_SORT_FIRST ? 1 : 0); }
    void OnUpdateCut(CCmdUI* pCmdUI) { pCmdUI->ContinueRouting(); }
};

BEGIN_COMMAND_MAP(CBaseTarget, CCmdTarget)
ON_COMMAND(ID_PROPERTIES, OnProperties)
ON_COMMAND(ID_SWITCH, OnSwitch)
ON_UPDATE_COMMAND_UI(ID_SWITCH, OnUpdateSwitch)
ON_COMMAND_RANGE(ID_SORT_FIRST, ID_SORT_LAST, OnSort)
ON_UPDATE_COMMAND_UI_RANGE(ID_SORT_FIRST, ID_SORT_LAST, OnUpdateSort)
ON_UPDATE_COMMAND_UI(ID_CUT, OnUpdateCut)
END_COMMAND_MAP()

// A derived target: its own handler of one command hides the base's; the
// others still come from the base map.
class CDerivedTarget : public CBaseTarget {
    DECLARE_COMMAND_MAP()
protected:
    void OnProperties() { m_Log.push_back("derived properties"); }
    void OnList() { m_Log.push_back("list"); }
    void OnUpdateList(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }
};

BEGIN_COMMAND_MAP(CDerivedTarget, CBaseTarget)
ON_COMMAND(ID_PROPERTIES, OnProperties)
ON_COMMAND(ID_LIST, OnList)
ON_UPDATE_COMMAND_UI(ID_LIST, OnUpdateList)
END_COMMAND_MAP()

// A target that routes: first to a selected one, then its own map.
class CRouter : public CCmdTarget {
public:
    CCmdTarget* m_pSelected = nullptr;
    BOOL OnCommand(UINT nID) override {
        return (m_pSelected != nullptr && m_pSelected->OnCommand(nID)) ||
               CCmdTarget::OnCommand(nID);
    }
    BOOL OnUpdateCommand(UINT nID, CCmdUI* pCmdUI) override {
        return (m_pSelected != nullptr && m_pSelected->OnUpdateCommand(nID, pCmdUI)) ||
               CCmdTarget::OnUpdateCommand(nID, pCmdUI);
    }
};

namespace {

TEST(CmdTarget, CommandsRunTheirHandlers) {
    CDerivedTarget target;
    struct Case {
        UINT nID;
        BOOL handled;
        const char* log; // the entry the handler adds, or null
    };
    const std::vector<Case> cases = {
        {ID_PROPERTIES, TRUE, "derived properties"},
        {ID_SWITCH, TRUE, "switch"},
        {ID_LIST, TRUE, "list"},
        {ID_SORT_FIRST, TRUE, "sort 0"},
        {ID_SORT_LAST, TRUE, "sort 3"},
        {ID_SORT_LAST + 1, FALSE, nullptr},
        {ID_CUT, FALSE, nullptr}, // an update handler alone handles no command
        {ID_UNKNOWN, FALSE, nullptr},
        {0, FALSE, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nID);
        target.m_Log.clear();
        EXPECT_EQ(target.OnCommand(c.nID), c.handled);
        EXPECT_EQ(target.m_Log,
                  c.log != nullptr ? std::vector<std::string>{c.log} : std::vector<std::string>{});
        EXPECT_EQ(target.HasCommandHandler(c.nID), c.handled);
    }
    CBaseTarget base;
    EXPECT_TRUE(base.OnCommand(ID_PROPERTIES));
    EXPECT_EQ(base.m_Log, std::vector<std::string>{"base properties"});
    EXPECT_FALSE(base.OnCommand(ID_LIST));
}

TEST(CmdTarget, UpdateRequests) {
    CDerivedTarget target;
    struct Case {
        UINT nID;
        bool canSwitch;
        BOOL answered;
        bool enableChanged, enabled, checkChanged;
        int check;
        const char* text; // null: unchanged
    };
    const std::vector<Case> cases = {
        {ID_SWITCH, true, TRUE, true, true, true, 1, "S&witch To Set..."},
        {ID_SWITCH, false, TRUE, true, false, true, 0, "Busy"},
        {ID_PROPERTIES, false, TRUE, true, true, false, 0, nullptr}, // command only: enabled
        {ID_LIST, false, TRUE, true, false, false, 0, nullptr},
        {ID_SORT_FIRST, false, TRUE, false, false, true, 1, nullptr},
        {ID_SORT_FIRST + 2, false, TRUE, false, false, true, 0, nullptr},
        {ID_CUT, false, FALSE, false, false, false, 0, nullptr}, // passed on
        {ID_UNKNOWN, false, FALSE, false, false, false, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nID);
        target.m_bCanSwitch = c.canSwitch;
        CCmdUI ui(c.nID);
        EXPECT_EQ(target.OnUpdateCommand(c.nID, &ui), c.answered);
        EXPECT_EQ(ui.m_bEnableChanged, c.enableChanged);
        EXPECT_EQ(ui.m_bEnabled, c.enabled);
        EXPECT_EQ(ui.m_bCheckChanged, c.checkChanged);
        EXPECT_EQ(ui.m_nCheck, c.check);
        EXPECT_EQ(ui.m_bTextChanged, c.text != nullptr);
        EXPECT_EQ(ui.m_sText, c.text != nullptr ? c.text : "");
        EXPECT_FALSE(ui.m_bContinueRouting);
    }
    EXPECT_TRUE(target.m_Log.empty()); // updates run no command
    EXPECT_FALSE(target.OnUpdateCommand(ID_SWITCH, nullptr));
}

TEST(CmdTarget, DoUpdateDisablesWhatNoOneAnswers) {
    CDerivedTarget target;
    CCmdUI unknown(ID_UNKNOWN);
    EXPECT_FALSE(unknown.DoUpdate(&target, TRUE));
    EXPECT_TRUE(unknown.m_bEnableChanged);
    EXPECT_FALSE(unknown.m_bEnabled);

    CCmdUI untouched(ID_UNKNOWN);
    EXPECT_FALSE(untouched.DoUpdate(&target, FALSE));
    EXPECT_FALSE(untouched.m_bEnableChanged);

    CCmdUI properties(ID_PROPERTIES);
    EXPECT_TRUE(properties.DoUpdate(&target, TRUE));
    EXPECT_TRUE(properties.m_bEnabled);

    CCmdUI none(ID_PROPERTIES);
    EXPECT_FALSE(none.DoUpdate(nullptr, TRUE));
    EXPECT_FALSE(none.m_bEnabled);
}

TEST(CmdTarget, RoutingOffersToEachInTurn) {
    CDerivedTarget set;
    CBaseTarget list;
    CCmdTarget empty;
    EXPECT_TRUE(RouteCommand({nullptr, &empty, &set, &list}, ID_PROPERTIES));
    EXPECT_EQ(set.m_Log, std::vector<std::string>{"derived properties"});
    EXPECT_TRUE(list.m_Log.empty());
    EXPECT_FALSE(RouteCommand({&empty, &set, &list}, ID_UNKNOWN));
    EXPECT_FALSE(RouteCommand({}, ID_PROPERTIES));

    // Cut: the first target's update handler passes it on; nobody after answers.
    CCmdUI cut(ID_CUT);
    EXPECT_FALSE(RouteUpdateCommand({&set, &list}, ID_CUT, &cut));
    CCmdUI sw(ID_SWITCH);
    list.m_bCanSwitch = true;
    EXPECT_TRUE(RouteUpdateCommand({&empty, &list, &set}, ID_SWITCH, &sw));
    EXPECT_TRUE(sw.m_bEnabled);
}

TEST(CmdTarget, ARouterOffersToTheSelectedTargetFirst) {
    CRouter router;
    CDerivedTarget selected;
    CCmdUI before(ID_LIST);
    EXPECT_FALSE(before.DoUpdate(&router, TRUE));
    EXPECT_FALSE(before.m_bEnabled);
    router.m_pSelected = &selected;
    EXPECT_TRUE(router.OnCommand(ID_LIST));
    EXPECT_EQ(selected.m_Log, std::vector<std::string>{"list"});
    CCmdUI after(ID_PROPERTIES);
    EXPECT_TRUE(after.DoUpdate(&router, TRUE));
    EXPECT_TRUE(after.m_bEnabled);
    // Copies of a target share its class's map, and nothing else.
    CDerivedTarget copy(selected);
    copy.m_Log.clear();
    EXPECT_TRUE(copy.OnCommand(ID_SWITCH));
    EXPECT_EQ(copy.m_Log, std::vector<std::string>{"switch"});
    EXPECT_EQ(selected.m_Log, std::vector<std::string>{"list"});
}

} // namespace
