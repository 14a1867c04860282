#include "app/PlugInSetPropertiesDlgModel.h"

#include "app/PlugInSet.h"
#include "lib/base/STRINGLIST.h"

int PROPERTIES_Utf16Length(std::string_view text) {
    int n = 0;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if ((b & 0xC0) != 0x80) {
            n += b >= 0xF0 ? 2 : 1; // four-byte sequences are surrogate pairs
        }
    }
    return n;
}

std::string PROPERTIES_IconDialogFileName(std::string_view iconText) {
    return iconText.empty() || iconText[0] == '#' ? std::string() : std::string(iconText);
}

std::string PROPERTIES_IconTextForFile(std::string_view chosen, std::string_view appRoot) {
    auto isSeparator = [](char c) { return c == '\\' || c == '/'; };
    if (appRoot.empty() || chosen.size() <= appRoot.size() ||
        chosen.substr(0, appRoot.size()) != appRoot) {
        return std::string(chosen);
    }
    // Only a whole folder name: C:\Host does not lead C:\HostOld\x.ico.
    std::string_view rest = chosen.substr(appRoot.size());
    if (!isSeparator(appRoot.back())) {
        if (!isSeparator(rest.front())) {
            return std::string(chosen);
        }
        rest.remove_prefix(1);
    }
    return rest.empty() ? std::string(chosen) : std::string(rest);
}

CPlugInSetPropertiesDlgModel::CPlugInSetPropertiesDlgModel(CPlugInSet* pSet)
    : m_Name(pSet != nullptr ? pSet->m_Name : ""),
      m_IconPath(pSet != nullptr ? pSet->m_IconPath : ""), m_pPlugInSet(pSet) {}

BOOL CPlugInSetPropertiesDlgModel::InitTree(CVantroDoc* pDoc, BOOL bBaseSet) {
    if (pDoc == nullptr || m_pPlugInSet == nullptr) {
        return FALSE;
    }
    return m_Tree.SetSet(pDoc, m_pPlugInSet, bBaseSet);
}

UINT CPlugInSetPropertiesDlgModel::FindTooLong() const {
    if (PROPERTIES_Utf16Length(m_Name) > SET_NAME_MAX_CHARS) {
        return IDC_SET_NAME;
    }
    if (PROPERTIES_Utf16Length(m_IconPath) > SET_ICON_PATH_MAX_CHARS) {
        return IDC_SET_ICON;
    }
    return 0;
}

BOOL CPlugInSetPropertiesDlgModel::OnOK() {
    if (FindTooLong() != 0) {
        return FALSE;
    }
    if (m_pPlugInSet == nullptr) {
        return TRUE;
    }
    m_Tree.Apply();
    STRINGLIST_Dump(m_pPlugInSet->m_pPlugIns, m_Name.c_str());
    m_pPlugInSet->m_Name = m_Name;
    m_pPlugInSet->m_IconPath = m_IconPath;
    m_pPlugInSet->ReloadIcon();
    return TRUE;
}
