// Command targets: objects that handle numbered commands (menu items,
// accelerators, buttons) and answer update requests that enable, check or
// relabel the items of those commands.
//
// A class lists its handlers in a command map, every command beside its
// update handler:
//
//   class CMySet : public CCmdTarget {
//       DECLARE_COMMAND_MAP()
//       void OnProperties();
//       void OnUpdateProperties(CCmdUI* pCmdUI);
//   };
//   BEGIN_COMMAND_MAP(CMySet, CCmdTarget)
//       ON_COMMAND(32771, OnProperties)
//       ON_UPDATE_COMMAND_UI(32771, OnUpdateProperties)
//   END_COMMAND_MAP()
//
// OnCommand and OnUpdateCommand look in the class's map, then in its base
// classes' maps. A class that routes further (to a selected object first, to
// its parent afterwards) overrides them, usually with RouteCommand.
#pragma once

#include "lib/fw/Object.h"
#include "lib/os/Types.h"

#include <initializer_list>
#include <string>

class CCmdTarget;

// The state of one command's item, as the update handlers set it. The window
// layer derives from it to apply the changes to a menu item or button; tests
// read the recorded results.
class CCmdUI {
public:
    explicit CCmdUI(UINT nID = 0) : m_nID(nID) {}
    virtual ~CCmdUI() = default;

    virtual void Enable(BOOL bOn = TRUE);
    // 0 unchecked, 1 checked, 2 indeterminate.
    virtual void SetCheck(int nCheck = 1);
    virtual void SetText(const std::string& text);
    // Called by an update handler that leaves the decision to the next target.
    void ContinueRouting() { m_bContinueRouting = true; }

    // Offers the update to pTarget. When no handler answers and
    // bDisableIfNoHandler is set, the item is disabled. TRUE when answered.
    BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHandler);

    UINT m_nID;
    // What the handlers did: the last value set, and whether it was set at all.
    bool m_bEnabled = false;
    bool m_bEnableChanged = false;
    int m_nCheck = 0;
    bool m_bCheckChanged = false;
    std::string m_sText;
    bool m_bTextChanged = false;
    bool m_bContinueRouting = false;
};

using AFX_PCMD = void (CCmdTarget::*)();
using AFX_PCMD_RANGE = void (CCmdTarget::*)(UINT);
using AFX_PUPDATE = void (CCmdTarget::*)(CCmdUI*);

// One line of a command map: a command handler, a range handler or an update
// handler for the numbers nID..nLastID. The map ends with a line of nulls.
struct CCmdMapEntry {
    UINT nID;
    UINT nLastID;
    AFX_PCMD pfnCommand;
    AFX_PCMD_RANGE pfnCommandRange;
    AFX_PUPDATE pfnUpdate;
    AFX_PUPDATE pfnUpdateRange; // the range form reads pCmdUI->m_nID
};

struct CCmdMap {
    const CCmdMap* (*pfnGetBaseMap)(); // null for the root
    const CCmdMapEntry* pEntries;
};

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = default;
    CCmdTarget& operator=(const CCmdTarget&) = default;
    ~CCmdTarget() override = default;

    // Runs the handler of command nID; TRUE when there was one.
    virtual BOOL OnCommand(UINT nID);
    // Runs the update handler of nID. A command that has a handler but no
    // update handler is enabled. TRUE when answered (FALSE when the handler
    // called ContinueRouting, or there is no handler at all).
    virtual BOOL OnUpdateCommand(UINT nID, CCmdUI* pCmdUI);

    // Whether the maps of this object's class have a command handler for nID.
    BOOL HasCommandHandler(UINT nID) const;

protected:
    virtual const CCmdMap* GetCommandMap() const;
    static const CCmdMap* GetThisCommandMap();

private:
    const CCmdMapEntry* FindEntry(UINT nID, bool bUpdate) const;
};

// Offers a command to each target in turn (null ones are skipped) until one
// handles it; TRUE when one did.
BOOL RouteCommand(std::initializer_list<CCmdTarget*> targets, UINT nID);
// The same for an update request.
BOOL RouteUpdateCommand(std::initializer_list<CCmdTarget*> targets, UINT nID, CCmdUI* pCmdUI);

#define DECLARE_COMMAND_MAP()                                                                      \
protected:                                                                                         \
    const CCmdMap* GetCommandMap() const override;                                                 \
    static const CCmdMap* GetThisCommandMap();                                                     \
                                                                                                   \
public:

#define BEGIN_COMMAND_MAP(theClass, baseClass)                                                     \
    const CCmdMap* theClass::GetCommandMap() const {                                               \
        return theClass::GetThisCommandMap();                                                      \
    }                                                                                              \
    const CCmdMap* theClass::GetThisCommandMap() {                                                 \
        using ThisClass [[maybe_unused]] = theClass;                                               \
        using TheBaseClass [[maybe_unused]] = baseClass;                                           \
        static const CCmdMapEntry entries[] = {

#define END_COMMAND_MAP()                                                                          \
    { 0, 0, nullptr, nullptr, nullptr, nullptr }                                                   \
    }                                                                                              \
    ;                                                                                              \
    static const CCmdMap map = {&TheBaseClass::GetThisCommandMap, entries};                        \
    return &map;                                                                                   \
    }

#define ON_COMMAND(id, memberFxn)                                                                  \
    {id, id, static_cast<AFX_PCMD>(&ThisClass::memberFxn), nullptr, nullptr, nullptr},
#define ON_COMMAND_RANGE(id, idLast, memberFxn)                                                    \
    {id, idLast, nullptr, static_cast<AFX_PCMD_RANGE>(&ThisClass::memberFxn), nullptr, nullptr},
#define ON_UPDATE_COMMAND_UI(id, memberFxn)                                                        \
    {id, id, nullptr, nullptr, static_cast<AFX_PUPDATE>(&ThisClass::memberFxn), nullptr},
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn)                                          \
    {id, idLast, nullptr, nullptr, nullptr, static_cast<AFX_PUPDATE>(&ThisClass::memberFxn)},
