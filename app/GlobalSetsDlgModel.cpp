#include "app/GlobalSetsDlgModel.h"

#include "app/VantroDoc.h"

IMPLEMENT_DYNAMIC(CGlobalSetsDlgModel, CCmdTarget)

BEGIN_COMMAND_MAP(CGlobalSetsDlgModel, CCmdTarget)
END_COMMAND_MAP()

CGlobalSetsDlgModel::CGlobalSetsDlgModel(CVantroDoc* pDoc) : m_pDoc(pDoc) {
    m_List.SetDocument(pDoc);
    m_List.Attach(nullptr, nullptr, nullptr, this);
    if (pDoc != nullptr) {
        m_List.FillFromList(pDoc->m_BaseSets);
    }
    m_List.ClearModified();
}

BOOL CGlobalSetsDlgModel::OnOK() {
    if (m_pDoc != nullptr) {
        m_List.CollectSets(m_pDoc->m_BaseSets);
    }
    return TRUE;
}

BOOL CGlobalSetsDlgModel::OnCommand(UINT nID) {
    return m_List.OnCommand(nID) || CCmdTarget::OnCommand(nID);
}

BOOL CGlobalSetsDlgModel::OnUpdateCommand(UINT nID, CCmdUI* pCmdUI) {
    return m_List.OnUpdateCommand(nID, pCmdUI) || CCmdTarget::OnUpdateCommand(nID, pCmdUI);
}
