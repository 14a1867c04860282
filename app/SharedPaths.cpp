#include "app/SharedPaths.h"

namespace {

thread_local CSharedPaths* s_pCurrent = nullptr;

} // namespace

CSharedPaths* CSharedPaths::Create(const CMapStringToOb& masterList) {
    return new CSharedPaths(masterList);
}

CSharedPaths::CSharedPaths(const CMapStringToOb& masterList) : m_pMasterList(&masterList) {
    const std::size_t limit = masterList.GetEntryLimit();
    m_Texts.reserve(limit);
    m_TextOf.assign(limit, 0);
}

BOOL CSharedPaths::Add(STRINGLIST* list, std::string_view path) {
    if (m_pMasterList == nullptr || path.empty()) {
        return STRINGLIST_AddN(list, path.data(), path.size());
    }
    // The paths of a set mostly follow each other in the master list (a
    // folder's plug-ins were taken up together): the entry after the last
    // one found is tried first, without hashing.
    std::uint32_t entry = m_nLast + 1;
    if (entry >= m_TextOf.size() || !m_pMasterList->HasEntry(entry) ||
        m_pMasterList->GetEntry(entry).key.view() != path) {
        entry = m_pMasterList->FindEntry(path);
    }
    if (entry >= m_TextOf.size()) {
        return STRINGLIST_AddN(list, path.data(), path.size());
    }
    return AddEntry(list, entry);
}

BOOL CSharedPaths::AddEntry(STRINGLIST* list, std::uint32_t entry) {
    if (m_pMasterList == nullptr || entry >= m_TextOf.size() || !m_pMasterList->HasEntry(entry)) {
        return FALSE;
    }
    if (m_TextOf[entry] == 0) {
        const CPooledText& key = m_pMasterList->GetEntry(entry).key;
        if (m_Texts.size() == m_Texts.capacity()) {
            return STRINGLIST_AddN(list, key.data(), key.size());
        }
        m_Texts.push_back(key);
        m_TextOf[entry] = static_cast<std::uint32_t>(m_Texts.size());
    }
    m_nLast = entry;
    const CPooledText& text = m_Texts[m_TextOf[entry] - 1];
    return STRINGLIST_AddShared(list, text.c_str(), text.size(), this);
}

void CSharedPaths::DoneAdding() {
    m_pMasterList = nullptr;
    std::vector<std::uint32_t>().swap(m_TextOf);
}

CSharedPathsScope::CSharedPathsScope(const CMapStringToOb& masterList)
    : m_pPaths(CSharedPaths::Create(masterList)), m_pOuter(s_pCurrent) {
    s_pCurrent = m_pPaths;
}

CSharedPathsScope::~CSharedPathsScope() {
    s_pCurrent = m_pOuter;
    m_pPaths->DoneAdding();
    m_pPaths->Release();
}

CSharedPaths* CSharedPathsScope::Current() {
    return s_pCurrent;
}
