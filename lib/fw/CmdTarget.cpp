/*
 * Finds the handler for a command ID in chained tables of entries and runs it. FindEntry walks
 * from the object's own class towards its bases, and both OnCommand and OnUpdateCommand rest on
 * it. The Route functions offer an ID to several targets in list order, skipping null ones, until
 * one returns TRUE. Update handlers report through the CCmdUI passed along, whose setters record
 * both the value and that it was set.
 */
#include "lib/fw/CmdTarget.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

// ---- CCmdUI -------------------------------------------------------------------

void CCmdUI::Enable(BOOL bOn) {
    m_bEnabled = bOn != FALSE;
    m_bEnableChanged = true;
}

void CCmdUI::SetCheck(int nCheck) {
    m_nCheck = nCheck;
    m_bCheckChanged = true;
}

void CCmdUI::SetText(const std::string& text) {
    m_sText = text;
    m_bTextChanged = true;
}

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHandler) {
    // A handler that leaves m_bContinueRouting set also counts as no answer, so with
    // bDisableIfNoHandler the item ends up disabled whatever that handler chose.
    const BOOL bAnswered = pTarget != nullptr && pTarget->OnUpdateCommand(m_nID, this);
    if (!bAnswered && bDisableIfNoHandler) {
        Enable(FALSE);
    }
    return bAnswered;
}

// ---- CCmdTarget -------------------------------------------------------------

namespace {
const CCmdMapEntry kNoEntries[] = {{0, 0, nullptr, nullptr, nullptr, nullptr}};

// A table ends at the entry without any handler; the IDs play no part, so each table must close
// with one.
bool IsEnd(const CCmdMapEntry& e) {
    return e.pfnCommand == nullptr && e.pfnCommandRange == nullptr && e.pfnUpdate == nullptr &&
           e.pfnUpdateRange == nullptr;
}
} // namespace

const CCmdMap* CCmdTarget::GetThisCommandMap() {
    static const CCmdMap map = {nullptr, kNoEntries};
    return &map;
}

const CCmdMap* CCmdTarget::GetCommandMap() const {
    return GetThisCommandMap();
}

// The first match wins, so a derived class's entry hides its base's. Ranges include both ends: 100
// to 110 matches 110, not 111.
const CCmdMapEntry* CCmdTarget::FindEntry(UINT nID, bool bUpdate) const {
    for (const CCmdMap* map = GetCommandMap(); map != nullptr;
         map = map->pfnGetBaseMap != nullptr ? map->pfnGetBaseMap() : nullptr) {
        for (const CCmdMapEntry* e = map->pEntries; !IsEnd(*e); ++e) {
            if (nID < e->nID || nID > e->nLastID) {
                continue;
            }
            const bool bIsUpdate = e->pfnUpdate != nullptr || e->pfnUpdateRange != nullptr;
            if (bIsUpdate == bUpdate) {
                return e;
            }
        }
    }
    return nullptr;
}

BOOL CCmdTarget::HasCommandHandler(UINT nID) const {
    return FindEntry(nID, false) != nullptr;
}

BOOL CCmdTarget::OnCommand(UINT nID) {
    const CCmdMapEntry* e = FindEntry(nID, false);
    if (e == nullptr) {
        return FALSE;
    }
    // An entry found with bUpdate false has no update handler and is not the end entry, so one of
    // these two pointers is set.
    if (e->pfnCommand != nullptr) {
        (this->*e->pfnCommand)();
    } else {
        (this->*e->pfnCommandRange)(nID);
    }
    return TRUE;
}

BOOL CCmdTarget::OnUpdateCommand(UINT nID, CCmdUI* pCmdUI) {
    if (pCmdUI == nullptr) {
        return FALSE;
    }
    if (const CCmdMapEntry* e = FindEntry(nID, true)) {
        pCmdUI->m_nID = nID;
        // Cleared first so that a request left by an earlier target is not taken for this
        // handler's.
        pCmdUI->m_bContinueRouting = false;
        (this->*(e->pfnUpdate != nullptr ? e->pfnUpdate : e->pfnUpdateRange))(pCmdUI);
        const bool bContinue = pCmdUI->m_bContinueRouting;
        pCmdUI->m_bContinueRouting = false;
        return bContinue ? FALSE : TRUE;
    }
    // A command with no update handler of its own is enabled simply because this target can carry
    // it out.
    if (HasCommandHandler(nID)) {
        pCmdUI->Enable(TRUE);
        return TRUE;
    }
    return FALSE;
}

BOOL RouteCommand(std::initializer_list<CCmdTarget*> targets, UINT nID) {
    for (CCmdTarget* target : targets) {
        if (target != nullptr && target->OnCommand(nID)) {
            return TRUE;
        }
    }
    return FALSE;
}

BOOL RouteUpdateCommand(std::initializer_list<CCmdTarget*> targets, UINT nID, CCmdUI* pCmdUI) {
    for (CCmdTarget* target : targets) {
        if (target != nullptr && target->OnUpdateCommand(nID, pCmdUI)) {
            return TRUE;
        }
    }
    return FALSE;
}
