#include "app/PlugInSet.h"

#include "app/HostApp.h"
#include "app/Membership.h"
#include "app/PlugInAP.h"
#include "app/VantroDoc.h"
#include "lib/base/PATHNAME.h"
#include "lib/base/STRINGLIST.h"
#include "lib/base/STRINGS.h"
#include "lib/fw/Archive.h"
#include "lib/os/Files.h"
#include "lib/zkl/ZKLDBG.h"

#include <cstdio>
#include <vector>

IMPLEMENT_SERIAL(CPlugInSet, CCmdTarget, 0)

// ---- Icons ------------------------------------------------------------------

namespace {

// The program's own icons: the program (1), the hosts (10, 12, 15, 17, 19)
// and the set editor's tree (50, 51, 106, 107, 135, 225 to 228). 128, the
// number of the sets the program makes, is none of them.
bool BuiltInIconCheck(int nResource) {
    static const int icons[] = {1, 10, 12, 15, 17, 19, 50, 51, 106, 107, 135, 225, 226, 227, 228};
    for (int icon : icons) {
        if (icon == nResource) {
            return true;
        }
    }
    return false;
}

SET_ICON_CHECK s_pfnIconCheck = &BuiltInIconCheck;

SET_ICON ResourceIcon(int nResource) {
    SET_ICON icon;
    icon.kind = SET_ICON::Resource;
    icon.nResource = nResource;
    return icon;
}

// A path is relative when it holds none of ':', '\' and '/', or when it
// holds no ':' and does not begin with '\'.
bool IsRelativeIconPath(const std::string& path) {
    return path.find(':') == std::string::npos && (path.empty() || path[0] != '\\');
}

CVantroDoc* Doc() {
    return CVantroDoc::Current;
}

// The master list's records (null values and other objects are not records).
template <class FN> void ForEachRecord(const CVantroDoc& doc, FN fn) {
    for (const auto& [key, value] : doc.m_MasterList) {
        if (const auto* pRecord = dynamic_cast<const CPlugInAP*>(value)) {
            fn(*pRecord);
        }
    }
}

STRINGLIST* NewPathList() {
    return PATHLIST_Construct();
}

// Creates the list when the caller has none, else empties it.
bool MakeEmpty(STRINGLIST*& pList) {
    if (pList == nullptr) {
        pList = NewPathList();
        return pList != nullptr;
    }
    STRINGLIST_Empty(pList);
    return true;
}

// The verification report for a base set that a set names but the document
// does not have; the name is cut so that the line fits.
void ReportMissingBaseSet(const std::string& name, int line) {
    std::string text = "pBaseSet (no base set \"" + name.substr(0, 200) + "\")";
    ZKLTrace(ZKL_VERIFY_FORMAT, __FILE__, line, text.c_str());
}

} // namespace

void SET_ICON_SetResourceCheck(SET_ICON_CHECK pfnCheck) {
    s_pfnIconCheck = pfnCheck != nullptr ? pfnCheck : &BuiltInIconCheck;
}

bool SET_ICON_HasResource(int nResource) {
    return s_pfnIconCheck(nResource);
}

SET_ICON CPlugInSet::LoadSetIcon(const char* iconText) const {
    const std::string text = iconText != nullptr ? iconText : "";
    if (!text.empty() && text[0] == '#') {
        LONG nID = 0;
        if (!ZKL_VERIFY(lstrtoul(text.c_str() + 1, &nID))) {
            nID = 0;
        }
        const int nResource = static_cast<int>(static_cast<DWORD>(nID) & 0xFFFF);
        if (SET_ICON_HasResource(nResource)) {
            return ResourceIcon(nResource);
        }
    } else if (!text.empty()) {
        PATHNAME path = "";
        bool ok = true;
        if (IsRelativeIconPath(text)) {
            const char* root = CHostApp::Current != nullptr ? CHostApp::Current->AppRoot : "";
            ok = root[0] != '\0' ? PATHNAME_Join(path, root, text.c_str()) != 0
                                 : PATHNAME_Copy(path, text.c_str()) != 0;
        } else {
            ok = text.size() <= static_cast<std::size_t>(PATHNAME_MAX) &&
                 PATHNAME_Copy(path, text.c_str()) != 0;
        }
        if (ok && path[0] != '\0' && OS_FileExists(path)) {
            SET_ICON icon;
            icon.kind = SET_ICON::File;
            icon.path = path;
            icon.owned = true;
            return icon;
        }
    }
    const int nHost = CHostApp::Current != nullptr ? CHostApp::Current->GetHostIconID() : 1;
    return ResourceIcon(SET_ICON_HasResource(nHost) ? nHost : 1);
}

void CPlugInSet::ReloadIcon() {
    m_hIcon = LoadSetIcon(m_IconPath.c_str());
}

// ---- Construction -----------------------------------------------------------

CPlugInSet::CPlugInSet() : m_pPlugIns(NewPathList()) {}

CPlugInSet::CPlugInSet(const char* name, int iconID)
    : m_Name(name != nullptr ? name : ""), m_pPlugIns(NewPathList()) {
    char text[16];
    std::snprintf(text, sizeof text, "#%d", iconID);
    m_IconPath = text;
    ReloadIcon();
}

CPlugInSet::CPlugInSet(const CPlugInSet& other)
    : CCmdTarget(other), m_Name(other.m_Name), m_IconPath(other.m_IconPath),
      m_pPlugIns(other.m_pPlugIns != nullptr ? STRINGLIST_CopyOf(other.m_pPlugIns) : nullptr) {
    if (m_pPlugIns == nullptr) {
        m_pPlugIns = NewPathList();
    }
    m_BaseSetStates.CopyStates(other.m_BaseSetStates);
    m_CategoryStates.CopyStates(other.m_CategoryStates);
    ReloadIcon();
}

CPlugInSet::~CPlugInSet() {
    if (m_pPlugIns != nullptr) {
        STRINGLIST_Destruct(m_pPlugIns);
    }
}

// ---- Membership -------------------------------------------------------------

STRINGLIST* CPlugInSet::GetOwnPlugIns() const {
    STRINGLIST* pResult = NewPathList();
    const CVantroDoc* pDoc = Doc();
    if (pResult == nullptr || pDoc == nullptr) {
        return pResult;
    }
    // One case-insensitive index of the explicit list for the whole walk.
    const CNoCaseIndex explicitPlugIns(m_pPlugIns);
    ForEachRecord(*pDoc, [&](const CPlugInAP& record) {
        const char state = m_CategoryStates.GetState(record.m_Category);
        if (state == '+' || (state == ' ' && explicitPlugIns.Contains(record.m_RelativePath))) {
            STRINGLIST_Add(pResult, record.m_RelativePath.c_str());
        }
    });
    MEMBERSHIP_RemoveDuplicates(pResult);
    return pResult;
}

void CPlugInSet::RemoveExcludedCategories(STRINGLIST* pList) const {
    const CVantroDoc* pDoc = Doc();
    if (pList == nullptr || pDoc == nullptr) {
        return;
    }
    // Without an excluded category no record is excluded: no walk of the
    // master list (resolving a set makes this test once per set it uses).
    bool bAnyExcluded = false;
    for (const auto& [name, state] : m_CategoryStates) {
        (void)name;
        bAnyExcluded = bAnyExcluded || (!state.empty() && state[0] == '-');
    }
    if (!bAnyExcluded) {
        return;
    }
    // Views of the records' own paths: the records outlive the call.
    std::vector<std::string_view> excluded;
    ForEachRecord(*pDoc, [&](const CPlugInAP& record) {
        if (m_CategoryStates.GetState(record.m_Category) == '-') {
            excluded.push_back(record.m_RelativePath);
        }
    });
    MEMBERSHIP_RemoveEachView(pList, excluded);
}

void CPlugInSet::AddOwnPlugIns(STRINGLIST* pList) const {
    if (pList == nullptr) {
        return;
    }
    STRINGLIST* pOwn = GetOwnPlugIns();
    if (pOwn == nullptr) {
        return;
    }
    RemoveExcludedCategories(pOwn);
    STRINGLIST_Append(pList, pOwn);
    MEMBERSHIP_RemoveDuplicates(pList);
    STRINGLIST_Destruct(pOwn);
}

void CPlugInSet::AddOwnPlugInsIndexed(STRINGLIST* pList, CNoCaseIndex& seen) const {
    STRINGLIST* pOwn = GetOwnPlugIns();
    if (pOwn == nullptr) {
        return;
    }
    RemoveExcludedCategories(pOwn);
    // The list has no duplicates yet, so appending and removing duplicates
    // is appending what it does not hold yet.
    // seen views the texts of pList (it keeps no copies), so what it is
    // given is the copy that pList holds, never pOwn's, which goes below.
    for (const STRINGLIST_NODE* node = pOwn->pHead; node != nullptr; node = node->pNext) {
        const char* text = STRINGLIST_NodeText(node);
        if (!seen.Contains(text) && STRINGLIST_Add(pList, text) && pList->pTail != nullptr) {
            seen.Add(STRINGLIST_NodeText(pList->pTail));
        }
    }
    STRINGLIST_Destruct(pOwn);
}

void CPlugInSet::CollectBaseSetPlugIns(STRINGLIST*& pPlus, STRINGLIST*& pMinus) const {
    if (!MakeEmpty(pPlus) || !MakeEmpty(pMinus)) {
        return;
    }
    const CVantroDoc* pDoc = Doc();
    if (pDoc == nullptr) {
        return;
    }
    CNoCaseIndex plusSeen;
    CNoCaseIndex minusSeen;
    POSITION pos = m_BaseSetStates.GetStartPosition();
    while (pos != nullptr) {
        std::string name;
        char state = ' ';
        m_BaseSetStates.GetNextState(pos, name, state);
        const CPlugInSet* pBaseSet = pDoc->m_BaseSets.FindSetByName(name);
        if (pBaseSet == nullptr) {
            ReportMissingBaseSet(name, __LINE__);
            continue;
        }
        if (state == '+') {
            pBaseSet->AddOwnPlugInsIndexed(pPlus, plusSeen);
        } else if (state == '-') {
            pBaseSet->AddOwnPlugInsIndexed(pMinus, minusSeen);
        }
    }
}

BOOL CPlugInSet::GetEnabledPlugIns(STRINGLIST*& pList) const {
    if (!MakeEmpty(pList)) {
        return FALSE;
    }
    if (Doc() == nullptr) {
        return TRUE;
    }
    STRINGLIST* pResult = GetOwnPlugIns();
    STRINGLIST* pPlus = nullptr;
    STRINGLIST* pMinus = nullptr;
    CollectBaseSetPlugIns(pPlus, pMinus);
    if (pResult != nullptr && pPlus != nullptr && pMinus != nullptr) {
        STRINGLIST_Append(pResult, pPlus);
        MEMBERSHIP_RemoveDuplicates(pResult);
        MEMBERSHIP_Subtract(pResult, pMinus);
        RemoveExcludedCategories(pResult);
        // The caller's list takes the result's strings as they are when it is
        // of the same kind (the usual case); otherwise they are copied.
        if (!STRINGLIST_Swap(pList, pResult)) {
            STRINGLIST_Assign(pList, pResult);
        }
    }
    for (STRINGLIST* p : {pResult, pPlus, pMinus}) {
        if (p != nullptr) {
            STRINGLIST_Destruct(p);
        }
    }
    return TRUE;
}

// ---- Stored form ------------------------------------------------------------

void CPlugInSet::Serialize(CArchive& ar) {
    if (m_pPlugIns == nullptr) {
        m_pPlugIns = NewPathList();
    }
    const BOOL ok = AfxCatchArchiveErrors([&] {
        if (ar.IsStoring()) {
            ar << m_Name << m_IconPath;
            ar.WriteRawCount(static_cast<DWORD>(STRINGLIST_GetCount(m_pPlugIns)));
            for (const STRINGLIST_NODE* node = m_pPlugIns != nullptr ? m_pPlugIns->pHead : nullptr;
                 node != nullptr; node = node->pNext) {
                ar << STRINGLIST_NodeText(node);
            }
            m_BaseSetStates.Serialize(ar);
            m_CategoryStates.Serialize(ar);
            return;
        }
        ar >> m_Name;
        ar >> m_IconPath;
        STRINGLIST_Empty(m_pPlugIns);
        const DWORD nCount = ar.ReadRawCount();
        // Every text takes at least one byte, so a damaged count ends with
        // the data.
        for (DWORD i = 0; i < nCount; ++i) {
            const std::string path = ar.ReadText();
            if (!path.empty()) {
                STRINGLIST_Add(m_pPlugIns, path.c_str());
            }
        }
        m_BaseSetStates.Serialize(ar);
        m_CategoryStates.Serialize(ar);
    });
    if (!ok) {
        ZKL_VERIFY(FALSE);
        ar.NoteDamage();
    }
    if (ar.IsLoading()) {
        ReloadIcon();
    }
}

std::string CPlugInSet::StoreToBytes() {
    CArchive ar(CArchive::store);
    Serialize(ar);
    return ar.TakeData();
}

void CPlugInSet::LoadFromBytes(const std::string& bytes) {
    CArchive ar(CArchive::load, bytes);
    Serialize(ar);
}

// ---- Commands ---------------------------------------------------------------

BOOL CPlugInSet::SwitchToSet() {
    if (CHostApp::Current == nullptr || !CHostApp::Current->CanSwitchSets()) {
        return FALSE;
    }
    CVantroDoc* pDoc = Doc();
    if (pDoc == nullptr) {
        return TRUE;
    }
    STRINGLIST* pEnabled = nullptr;
    if (!GetEnabledPlugIns(pEnabled)) {
        return FALSE;
    }
    pDoc->SwitchPlugIns(pEnabled);
    STRINGLIST_Destruct(pEnabled);
    return TRUE;
}

BOOL CPlugInSet::SwitchAndLaunch(STRINGLIST* pFiles) {
    SwitchToSet();
    return CHostApp::Current != nullptr ? CHostApp::Current->LaunchHost(pFiles) : FALSE;
}
