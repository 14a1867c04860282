#include "app/PlugInSet.h"

#include "app/HostApp.h"
#include "app/Membership.h"
#include "app/PlugInAP.h"
#include "app/SharedPaths.h"
#include "app/VantroDoc.h"
#include "app/resource.h"
#include "lib/base/PATHNAME.h"
#include "lib/base/STRINGLIST.h"
#include "lib/base/STRINGS.h"
#include "lib/fw/Archive.h"
#include "lib/os/Files.h"
#include "lib/zkl/ZKLDBG.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

IMPLEMENT_SERIAL(CPlugInSet, CCmdTarget, 0)

// ---- Icons ------------------------------------------------------------------

namespace {

// The program's own icons, as its resource script has them: the program,
// the hosts, the built-in sets' own pictures (16, 21, 22) and the set
// editor's tree. 128, the number of the sets the program makes, is none of
// them.
bool BuiltInIconCheck(int nResource) {
    static const int icons[] = {VHX_ICON_NUMBERS};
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

// A path of the network form: it begins with two separators (either kind),
// which covers \\server\share, //server/share and the device forms \\?\UNC\,
// \\?\ and \\.\ alike. Opening such a path makes the platform contact the
// server (and offer it the user's credentials): set icons come from local
// files only.
bool IsNetworkIconPath(const std::string& path) {
    auto isSeparator = [](char c) { return c == '\\' || c == '/'; };
    return path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1]);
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
    } else if (!text.empty() && !IsNetworkIconPath(text)) {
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
    return FallbackIcon();
}

SET_ICON CPlugInSet::FallbackIcon() {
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

CPlugInSet::CPlugInSet(CPlugInSet&& other)
    : CCmdTarget(other), m_Name(other.m_Name), m_IconPath(other.m_IconPath),
      m_pPlugIns(other.m_pPlugIns) {
    other.m_pPlugIns = NewPathList();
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
        const char state = m_CategoryStates.GetState(std::string_view(record.m_Category));
        if (state == '+' ||
            (state == ' ' && explicitPlugIns.Contains(std::string_view(record.m_RelativePath)))) {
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
        if (m_CategoryStates.GetState(std::string_view(record.m_Category)) == '-') {
            excluded.push_back(std::string_view(record.m_RelativePath));
        }
    });
    MEMBERSHIP_RemoveEachView(pList, excluded);
}

void CPlugInSet::AddOwnPlugIns(STRINGLIST* pList) const {
    if (pList == nullptr) {
        return;
    }
    const STRINGLIST_HOLDER own(GetOwnPlugIns());
    if (own.Get() == nullptr) {
        return;
    }
    RemoveExcludedCategories(own.Get());
    STRINGLIST_Append(pList, own.Get());
    MEMBERSHIP_RemoveDuplicates(pList);
}

void CPlugInSet::CollectBaseSetPlugIns(STRINGLIST*& pPlus, STRINGLIST*& pMinus) const {
    if (!MakeEmpty(pPlus) || !MakeEmpty(pMinus)) {
        return;
    }
    const CVantroDoc* pDoc = Doc();
    if (pDoc == nullptr) {
        return;
    }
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
            pBaseSet->AddOwnPlugIns(pPlus);
        } else if (state == '-') {
            pBaseSet->AddOwnPlugIns(pMinus);
        }
    }
}

namespace {

constexpr std::uint32_t kNoGroup = CNoCaseIndex::NotFound;

// A master-list record as a resolution reads it. The one walk of the master
// list makes an array of these; every set the resolution uses then reads the
// array in order instead of the records spread through the heap.
struct RESOLVE_RECORD {
    const char* pText;       // the path as a list takes it: up to a NUL
    std::uint32_t nCategory; // the record's category, numbered in the walk
    // Records whose texts are equal ignoring case share a group (kNoGroup
    // for an empty text), and those whose texts are equal exactly share an
    // exact number; both are the index of one record of theirs.
    std::uint32_t nGroup;
    std::uint32_t nExact;
    bool bListable; // a path list takes the text
    bool bWhole;    // the path holds no NUL: the text is the whole path
};

// The plug-ins a set enables, for one document, with the rules of
// GetOwnPlugIns, CollectBaseSetPlugIns and the duplicate removal,
// subtraction and exclusion of the steps; every set it uses (the set and
// its base sets) is one pass over the record array, marking groups with a
// stamp of its own, so no list is made but the result.
class CResolution {
public:
    // The walk of the master list; texts are measured against the list that
    // will take the result.
    CResolution(const CVantroDoc& doc, STRINGLIST* pResult);
    // Fills the result list (empty) with what the set enables.
    void Resolve(const CPlugInSet& set);

private:
    // Takes the set's state per category.
    void TakeStates(const CPlugInSet& set);
    // Takes the set's states and marks the groups its explicit list names,
    // under a new stamp, which it returns.
    std::uint32_t Prepare(const CPlugInSet& set);
    // Marks, under the stamp, the exact texts of the records whose category
    // the prepared set excludes. FALSE (nothing marked) when it excludes none.
    bool MarkExcluded(std::uint32_t stamp);
    bool IsExcluded(const RESOLVE_RECORD& record, std::uint32_t stamp) const {
        return m_Excluded[record.nExact] == stamp;
    }
    // fn(index) for the own plug-ins of the prepared set, in the master
    // list's order, the first of each group only. A record that would be
    // taken but whose text no list takes is refused by the result list, with
    // the report that adding it gives.
    template <class FN> void ForEachOwn(std::uint32_t stamp, FN fn);
    void NumberExactTexts();

    const CVantroDoc& m_Doc;
    STRINGLIST* m_pResult;
    std::vector<RESOLVE_RECORD> m_Records;
    std::vector<char> m_Texts; // the texts a list takes, each with a NUL
    std::unordered_map<std::string_view, std::uint32_t> m_CategoryIndex;
    CNoCaseIndex m_Paths;                  // text -> group
    std::vector<char> m_States;            // the prepared set's state per category
    bool m_bAnyExcluded = false;           // the prepared set excludes a category
    std::vector<std::uint32_t> m_Named;    // per group: stamp of the set naming it
    std::vector<std::uint32_t> m_Taken;    // per group: stamp of the set taking it
    std::vector<std::uint32_t> m_Excluded; // per exact number: stamp of the set excluding it
    std::uint32_t m_nStamp = 0;
};

CResolution::CResolution(const CVantroDoc& doc, STRINGLIST* pResult)
    : m_Doc(doc), m_pResult(pResult) {
    const auto count = static_cast<std::size_t>(doc.m_MasterList.GetCount());
    m_Records.reserve(count);
    m_Texts.reserve(count * 64);
    const std::size_t maxLength =
        pResult->nMaxLength > 0 ? static_cast<std::size_t>(pResult->nMaxLength) : 0;
    // Where each text is: in m_Texts (the record's pText is set once the
    // copies stop moving), or the record's own (pText already).
    constexpr std::size_t kOwnText = ~std::size_t(0);
    std::vector<std::pair<std::size_t, std::size_t>> places; // offset, length
    places.reserve(count);
    std::string_view lastCategory;
    std::uint32_t nLastCategory = 0;
    ForEachRecord(doc, [&](const CPlugInAP& record) {
        const std::string_view path(record.m_RelativePath);
        const char* text = record.m_RelativePath.c_str();
        const bool bWhole = path.empty() || std::memchr(path.data(), 0, path.size()) == nullptr;
        const std::string_view listed = bWhole ? path : std::string_view(text);
        const bool bListable = !listed.empty() && listed.size() < maxLength;
        // The texts a list takes are copied together: the passes that read
        // them again find them side by side, not spread with the records.
        if (bListable) {
            places.emplace_back(m_Texts.size(), listed.size());
            m_Texts.insert(m_Texts.end(), listed.begin(), listed.end());
            m_Texts.push_back('\0');
        } else {
            places.emplace_back(kOwnText, listed.size());
        }

        // Records of a category mostly come together; most compare their
        // category with the last one's and need no hash.
        const std::string_view category(record.m_Category);
        if (m_CategoryIndex.empty() || category != lastCategory) {
            const auto next = static_cast<std::uint32_t>(m_CategoryIndex.size());
            nLastCategory = m_CategoryIndex.try_emplace(category, next).first->second;
            lastCategory = category;
        }
        const auto index = static_cast<std::uint32_t>(m_Records.size());
        m_Records.push_back(
            RESOLVE_RECORD{text, nLastCategory, kNoGroup, index, bListable, bWhole});
    });

    // Every text that is not empty into the index, each with its record.
    std::vector<std::string_view> texts;
    std::vector<std::uint32_t> indexes;
    texts.reserve(m_Records.size());
    indexes.reserve(m_Records.size());
    for (std::uint32_t i = 0; i < m_Records.size(); ++i) {
        RESOLVE_RECORD& record = m_Records[i];
        const auto [offset, length] = places[i];
        if (offset != kOwnText) {
            record.pText = m_Texts.data() + offset;
        }
        if (length != 0) {
            texts.emplace_back(record.pText, length);
            indexes.push_back(i);
        }
    }
    const std::vector<std::uint32_t> groups = m_Paths.InsertEach(texts, indexes);
    bool bShared = false; // two records' texts are equal ignoring case
    for (std::size_t k = 0; k < groups.size(); ++k) {
        m_Records[indexes[k]].nGroup = groups[k];
        bShared = bShared || groups[k] != indexes[k];
    }
    if (bShared) {
        NumberExactTexts();
    }
    m_Named.assign(m_Records.size(), 0);
    m_Taken.assign(m_Records.size(), 0);
}

void CResolution::NumberExactTexts() {
    // Only texts that meet others ignoring case can be equal exactly.
    std::vector<bool> shared(m_Records.size(), false);
    for (std::uint32_t i = 0; i < m_Records.size(); ++i) {
        const std::uint32_t group = m_Records[i].nGroup;
        if (group != kNoGroup && group != i) {
            shared[group] = true;
        }
    }
    std::unordered_map<std::string_view, std::uint32_t> exact;
    for (RESOLVE_RECORD& record : m_Records) {
        if (record.nGroup != kNoGroup && shared[record.nGroup]) {
            record.nExact = exact.try_emplace(record.pText, record.nExact).first->second;
        }
    }
}

void CResolution::TakeStates(const CPlugInSet& set) {
    m_States.assign(m_CategoryIndex.size(), ' ');
    m_bAnyExcluded = false;
    for (const auto& [name, value] : set.m_CategoryStates) {
        const char state = value.empty() ? ' ' : value[0];
        m_bAnyExcluded = m_bAnyExcluded || state == '-';
        const auto it = m_CategoryIndex.find(std::string_view{name});
        if (it != m_CategoryIndex.end()) {
            m_States[it->second] = state;
        }
    }
}

std::uint32_t CResolution::Prepare(const CPlugInSet& set) {
    const std::uint32_t stamp = ++m_nStamp;
    TakeStates(set);
    const STRINGLIST* pNamed = set.m_pPlugIns;
    if (pNamed == nullptr || pNamed->dwMagic != STRINGLIST_MAGIC) {
        return stamp;
    }
    std::vector<std::string_view> named;
    for (const STRINGLIST_NODE* node = pNamed->pHead; node != nullptr; node = node->pNext) {
        named.emplace_back(STRINGLIST_NodeText(node));
    }
    for (const std::uint32_t group : m_Paths.FindEach(named)) {
        if (group != kNoGroup) {
            m_Named[group] = stamp;
        }
    }
    return stamp;
}

bool CResolution::MarkExcluded(std::uint32_t stamp) {
    if (!m_bAnyExcluded) {
        return false;
    }
    if (m_Excluded.empty()) {
        m_Excluded.assign(m_Records.size(), 0);
    }
    // A path with a NUL, or an empty one, equals no text of a list.
    for (const RESOLVE_RECORD& record : m_Records) {
        if (m_States[record.nCategory] == '-' && record.bWhole && record.nGroup != kNoGroup) {
            m_Excluded[record.nExact] = stamp;
        }
    }
    return true;
}

template <class FN> void CResolution::ForEachOwn(std::uint32_t stamp, FN fn) {
    for (std::uint32_t i = 0; i < m_Records.size(); ++i) {
        const RESOLVE_RECORD& record = m_Records[i];
        const char state = m_States[record.nCategory];
        // The explicit list holds texts without NUL: a path with one is never named.
        if (state != '+' && (state != ' ' || !record.bWhole || record.nGroup == kNoGroup ||
                             m_Named[record.nGroup] != stamp)) {
            continue;
        }
        if (!record.bListable) {
            STRINGLIST_Add(m_pResult, record.pText);
        } else if (m_Taken[record.nGroup] != stamp) {
            m_Taken[record.nGroup] = stamp;
            fn(i);
        }
    }
}

void CResolution::Resolve(const CPlugInSet& set) {
    // The set's own plug-ins come first; then those of the included base
    // sets, in the order of the base-set states, each group once.
    std::vector<std::uint32_t> enabled;
    const std::uint32_t own = Prepare(set);
    std::vector<bool> inResult(m_Records.size(), false);
    ForEachOwn(own, [&](std::uint32_t i) {
        enabled.push_back(i);
        inResult[m_Records[i].nGroup] = true;
    });
    // Per group: the exact number of the first excluded base sets' text.
    std::vector<std::uint32_t> subtracted;
    for (const auto& [name, value] : set.m_BaseSetStates) {
        const char state = value.empty() ? ' ' : value[0];
        const std::string baseName(std::string_view{name});
        const CPlugInSet* pBaseSet = m_Doc.m_BaseSets.FindSetByName(baseName);
        if (pBaseSet == nullptr) {
            ReportMissingBaseSet(baseName, __LINE__);
            continue;
        }
        if (state != '+' && state != '-') {
            continue;
        }
        const std::uint32_t base = Prepare(*pBaseSet);
        const bool bExcludes = MarkExcluded(base);
        if (state == '-' && subtracted.empty()) {
            subtracted.assign(m_Records.size(), kNoGroup);
        }
        ForEachOwn(base, [&](std::uint32_t i) {
            const RESOLVE_RECORD& record = m_Records[i];
            if (bExcludes && IsExcluded(record, base)) {
                return;
            }
            if (state == '+') {
                if (!inResult[record.nGroup]) {
                    inResult[record.nGroup] = true;
                    enabled.push_back(i);
                }
            } else if (subtracted[record.nGroup] == kNoGroup) {
                subtracted[record.nGroup] = record.nExact;
            }
        });
    }
    // The excluded base sets take away their exact texts, and the set's own
    // excluded categories the exact paths of their records.
    TakeStates(set);
    const std::uint32_t excluding = ++m_nStamp;
    const bool bExcludes = MarkExcluded(excluding);
    for (const std::uint32_t i : enabled) {
        const RESOLVE_RECORD& record = m_Records[i];
        if ((!subtracted.empty() && subtracted[record.nGroup] == record.nExact) ||
            (bExcludes && IsExcluded(record, excluding))) {
            continue;
        }
        STRINGLIST_Add(m_pResult, record.pText);
    }
}

} // namespace

BOOL CPlugInSet::GetEnabledPlugIns(STRINGLIST*& pList) const {
    if (!MakeEmpty(pList)) {
        return FALSE;
    }
    const CVantroDoc* pDoc = Doc();
    if (pDoc == nullptr) {
        return TRUE;
    }
    const STRINGLIST_HOLDER result(NewPathList());
    if (result.Get() == nullptr) {
        return TRUE;
    }
    CResolution(*pDoc, result.Get()).Resolve(*this);
    // The caller's list takes the result's strings as they are when it is
    // of the same kind (the usual case); otherwise they are copied.
    if (!STRINGLIST_Swap(pList, result.Get())) {
        STRINGLIST_Assign(pList, result.Get());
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
        // The paths the document's master list has are shared with it
        // (while the document reads its sets), the others copied.
        CSharedPaths* pShared = CSharedPathsScope::Current();
        if (pShared != nullptr) {
            STRINGLIST_ReserveShared(m_pPlugIns, std::min<std::size_t>(nCount, ar.BytesLeft()));
        }
        // Every text takes at least one byte, so a damaged count ends with
        // the data.
        for (DWORD i = 0; i < nCount; ++i) {
            // Up to a NUL byte, as every path of the program (a C string).
            std::string_view path = ar.ReadTextView();
            path = path.substr(0, path.find('\0'));
            if (path.empty()) {
                continue;
            }
            if (pShared != nullptr) {
                pShared->Add(m_pPlugIns, path);
            } else {
                STRINGLIST_AddN(m_pPlugIns, path.data(), path.size());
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
    return SwitchToSet(SWITCH_OPTIONS());
}

BOOL CPlugInSet::SwitchToSet(const SWITCH_OPTIONS& options) {
    if (CHostApp::Current == nullptr || !CHostApp::Current->CanSwitchSets()) {
        return FALSE;
    }
    CVantroDoc* pDoc = Doc();
    if (pDoc == nullptr) {
        return TRUE;
    }
    STRINGLIST_HOLDER enabled;
    if (!GetEnabledPlugIns(enabled.Out())) {
        return FALSE;
    }
    pDoc->SwitchPlugIns(enabled.Get(), options);
    return TRUE;
}

BOOL CPlugInSet::SwitchAndLaunch(STRINGLIST* pFiles) {
    SwitchToSet();
    return CHostApp::Current != nullptr ? CHostApp::Current->LaunchHost(pFiles) : FALSE;
}
