// The base sets dialog: the document's base sets in an icon list with the
// sets list's commands on them; OK replaces the document's base sets by the
// rows, Cancel leaves them as they were (CGlobalSetsDlgModel).
#pragma once

#include "app/GlobalSetsDlgModel.h"
#include "app/win/ItemListBox.h"
#include "app/win/MenuButton.h"
#include "lib/fw/win/Dialog.h"

class CGlobalSetsDlg : public CDialog {
    DECLARE_DYNAMIC(CGlobalSetsDlg)
public:
    CGlobalSetsDlg(CGlobalSetsDlgModel& model, CWnd* pParent);

    CItemListBox& List() { return m_List; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnCmdMsg(UINT nID, int nCode, CCmdUI* pCmdUI) override;

protected:
    DECLARE_MESSAGE_MAP()
    LRESULT OnNcHitTest(CPoint point);
    void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMIS);
    HBRUSH OnCtlColor(HDC hDC, CWnd* pWnd, UINT nCtlColor);
    void OnDblClkList();

private:
    CGlobalSetsDlgModel& m_Model;
    CItemListBox m_List;
    CMenuButton m_SetMenuButton;
};
