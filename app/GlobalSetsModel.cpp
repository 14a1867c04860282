#include "app/GlobalSetsModel.h"

#include "app/VantroDoc.h"

IMPLEMENT_DYNAMIC(CGlobalSetsModel, CCmdTarget)

BEGIN_COMMAND_MAP(CGlobalSetsModel, CCmdTarget)
END_COMMAND_MAP()

CGlobalSetsModel::CGlobalSetsModel(CVantroDoc* pDoc) : m_pDoc(pDoc) {
    m_List.SetDocument(pDoc);
    m_List.Attach(nullptr, nullptr, nullptr, this);
    if (pDoc != nullptr) {
        m_List.FillFromList(pDoc->m_BaseSets);
    }
    m_List.ClearModified();
}

BOOL CGlobalSetsModel::OnOK() {
    if (m_pDoc != nullptr) {
        m_List.CollectSets(m_pDoc->m_BaseSets);
    }
    return TRUE;
}

BOOL CGlobalSetsModel::OnCommand(UINT nID) {
    return m_List.OnCommand(nID) || CCmdTarget::OnCommand(nID);
}

BOOL CGlobalSetsModel::OnUpdateCommand(UINT nID, CCmdUI* pCmdUI) {
    return m_List.OnUpdateCommand(nID, pCmdUI) || CCmdTarget::OnUpdateCommand(nID, pCmdUI);
}
