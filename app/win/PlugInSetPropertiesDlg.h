// The set properties dialog, the set editor: a set's name, its icon text
// and the tree of its plug-ins, categories and base sets.
#pragma once

#include "app/PlugInSetPropertiesDlgModel.h"
#include "app/win/PlugInTree.h"
#include "lib/fw/win/Dialog.h"

class CPlugInSet;
class CVantroDoc;

// The set properties dialog (template 134): the name, the icon text with
// its "&Icon..." button, and the tree of the set's plug-ins. The set changes
// only when OK is accepted (CPlugInSetPropertiesDlgModel).
class CPlugInSetPropertiesDlg : public CDialog {
    DECLARE_DYNAMIC(CPlugInSetPropertiesDlg)
public:
    // bBaseSet: the set is a base set (its editor shows no base-set branch).
    // pDoc: the document whose master list the tree shows (null:
    // CVantroDoc::Current).
    CPlugInSetPropertiesDlg(CPlugInSet* pSet, CWnd* pParent, BOOL bBaseSet,
                            CVantroDoc* pDoc = nullptr);

    CPlugInSetPropertiesDlgModel& Core() { return m_Core; }
    CPlugInTree& Tree() { return m_Tree; }
    // Whether the modal dialog has been told to end (it closes as its loop
    // next looks).
    BOOL HasEnded() const { return m_bEndModal ? TRUE : FALSE; }

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    DECLARE_MESSAGE_MAP()
    DECLARE_COMMAND_MAP()
    LRESULT OnNcHitTest(CPoint pt);
    void OnIconButton();

    CPlugInSetPropertiesDlgModel m_Core;
    CPlugInTree m_Tree;
    CVantroDoc* m_pDoc;
    BOOL m_bBaseSet;
};
