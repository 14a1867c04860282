// The list of sets without its window: the rows (each its own copy of a
// set), where each part of a row is drawn, the Edit menu's commands with
// their update rules, the clipboard's stored set ("CF_ZORA"), import and
// export, and what a drop of files on a row does. The main window shows the
// regular sets in one; the base sets dialog the base sets in another.
//
// The window class (an owner-drawn list box) mirrors the rows (row i draws
// GetItem(i)), passes its clicks and drops here, and routes the menu's
// commands and update requests to this command target. The model reaches
// the window only through ISetListView, the clipboard through ISetClipboard
// and the plug-in folders through ISetSwitcher (the owner's, which holds the
// host's lock around every switch).
//
// Coordinates are the list's client coordinates, rectangles half-open
// (right and bottom outside) as the platform has them.
//
// Classes:
//   CItemListBoxModel  the list: its rows, commands and drops
//   CSetListItem       one row: its own copy of a set
//   ISetListView       what the model asks of the list box that shows it
//   ISetClipboard      the clipboard holding "CF_ZORA" data
//   ISetSwitcher       switching the plug-in folders and starting the host
#pragma once

#include "app/BubbleWndModel.h"
#include "app/PlugInSet.h"
#include "app/ProgramCommands.h"
#include "lib/fw/CmdTarget.h"
#include "lib/os/Types.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CVantroDoc;
class CPlugInSetList;
struct STRINGLIST;

// ---- The clipboard's stored set ---------------------------------------------

// The name the clipboard format of a set is registered under.
constexpr const char* SETLIST_CLIPBOARD_FORMAT = "CF_ZORA";

// The bytes put on the clipboard for a set: its stored form (as in the
// master file), nothing before or after.
std::string SETCLIP_Format(const CPlugInSet& set);

// A clipboard block larger than this is not a set of ours (a set naming a
// million plug-ins fits in well under it): it is refused before it is read
// or copied.
constexpr std::size_t SETCLIP_MAX_BYTES = 64u << 20;

// Loads a freshly constructed set from a clipboard block. The block may be
// longer than the stored set (the platform rounds blocks up); whatever
// follows the set is ignored. Anything that is not a whole stored set (too
// short, a count or text that runs past the end, a block larger than
// SETCLIP_MAX_BYTES) is refused: FALSE, why in plain words, and the set left
// empty.
BOOL SETCLIP_Read(const void* data, std::size_t size, CPlugInSet& set, std::string& why);

// The message shown when Paste finds data that is not a set.
constexpr const char* SETCLIP_UNREADABLE_TEXT =
    "The clipboard does not hold a set that Vantro HX can read. Nothing was pasted.";

// ---- Row layout ---------------------------------------------------------------

// RGB colours as the platform keeps them (red in the low byte).
constexpr DWORD UI_RGB(int r, int g, int b) {
    return static_cast<DWORD>(r) | (static_cast<DWORD>(g) << 8) | (static_cast<DWORD>(b) << 16);
}
constexpr DWORD SETLIST_GREY = UI_RGB(192, 192, 192);
constexpr DWORD SETLIST_BLACK = UI_RGB(0, 0, 0);
constexpr DWORD SETLIST_WHITE = UI_RGB(255, 255, 255);
// The frame of a selected set's icon: a solid black pen this wide.
constexpr int SETLIST_FRAME_PEN = 3;
// Bitmap 116 is this size; its top right pixel's colour is transparent.
constexpr int SETLIST_DIM_BITMAP_SIZE = 32;
// The text formats (the platform's DT_ flags).
constexpr UINT SETLIST_DT_CENTER = 0x01;
constexpr UINT SETLIST_DT_WORDBREAK = 0x10;
constexpr UINT SETLIST_DT_SINGLELINE = 0x20;

// The list's kind and the system's icon size (SM_CXICON, SM_CYICON): all
// the layout needs to know.
struct SETLIST_METRICS {
    BOOL bBaseSets = FALSE;
    int cx = 32;
    int cy = 32;
};

// The size of every row, which the owning dialog answers the measure
// request with: 3cx - 8 by 3cy in the main list, 4.5cx by 1.6cy (each cut
// toward zero) in the base sets list. 88 by 96 and 144 by 51 for 32 pixels.
UI_SIZE SETLIST_CellSize(const SETLIST_METRICS& metrics);

// The icon as drawn in a row: the icon is drawn into a cx by cy grey area
// first, which is then stretched to Size at Origin.
UI_SIZE SETLIST_IconSize(const SETLIST_METRICS& metrics);
UI_POINT SETLIST_IconOrigin(const SETLIST_METRICS& metrics, const UI_RECT& rRow);
// Whether bitmap 116 dims the icon: the main list's rows that are not
// selected, while the list is not blinking its selection.
BOOL SETLIST_IsDimmed(const SETLIST_METRICS& metrics, BOOL bSelected, BOOL bFlashing);
// Where bitmap 116 is drawn when it dims (four tiles covering the icon);
// empty when the row is not dimmed.
std::vector<UI_POINT> SETLIST_DimTiles(const SETLIST_METRICS& metrics, const UI_RECT& rRow,
                                       BOOL bSelected, BOOL bFlashing);
// The unfilled rectangle drawn with the black pen around a selected set's
// icon: 4 pixels outside it on every side. Empty (all zero) when not selected.
UI_RECT SETLIST_FrameRect(const SETLIST_METRICS& metrics, const UI_RECT& rRow, BOOL bSelected);
// DT_CENTER | DT_SINGLELINE in the main list, DT_WORDBREAK in the base sets list.
UINT SETLIST_TextFormat(const SETLIST_METRICS& metrics);
// The row's background: grey, or the highlight colour when selected
// (black when the highlight colour is that grey).
DWORD SETLIST_BkColor(BOOL bSelected, DWORD highlight);
// The text's colour: the highlight text or window text colour, white when
// that is the grey of the background.
DWORD SETLIST_TextColor(BOOL bSelected, DWORD highlightText, DWORD windowText);

// ---- Rows ----------------------------------------------------------------------

// One row: its own copy of a set, and the text rectangle last laid out.
class CSetListItem {
public:
    explicit CSetListItem(const CPlugInSet& set) : m_Set(set) {}
    CSetListItem(const CSetListItem&) = delete;
    CSetListItem& operator=(const CSetListItem&) = delete;

    const std::string& GetText() const { return m_Set.m_Name; }
    const SET_ICON& GetIcon() const { return m_Set.m_hIcon; }

    // The name's rectangle in the row rectangle, for the height of the text
    // as measured in the list's font (one line in the main list, the word-
    // wrapped lines in the base sets list): the main list puts one line at
    // the bottom of the cell; the base sets list keeps 2cx free on the left
    // and a quarter of the spare height above and below. Remembered for the
    // selection and focus rectangles.
    UI_RECT GetTextRect(const SETLIST_METRICS& metrics, const UI_RECT& rRow, int nTextHeight);
    // The last text rectangle; in the base sets list 4 pixels wider on the
    // left and 2 higher at the top.
    UI_RECT GetSelectionRect(const SETLIST_METRICS& metrics) const;
    UI_RECT GetFocusRect(const SETLIST_METRICS& metrics) const { return GetSelectionRect(metrics); }

    UI_RECT m_rText;
    CPlugInSet m_Set;
};

// ---- What the model asks of others -------------------------------------------

// The choices of an export dialog.
struct SETLIST_EXPORT_CHOICE {
    std::string path;             // the file chosen (Windows form)
    BOOL bExportBaseSets = FALSE; // one set: "E&xport Base Sets used by this Set"
    BOOL bMasterList = FALSE;     // all sets: "Export &Master Plug-In List"
    BOOL bView = FALSE;           // "&View in Notepad"
};

enum class SETLIST_EXPORT : int {
    OneBaseSet, // template 143
    OneSet,     // template 141
    AllSets,    // template 142
};

class ISetListView {
public:
    virtual ~ISetListView() = default;
    // count rows were put in at index first, or taken out there.
    virtual void RowsInserted(int first, int count) = 0;
    virtual void RowsRemoved(int first, int count) = 0;
    // The model moved the selection (-1: none), without telling the parent.
    virtual void SelectionChanged(int index) = 0;
    // A row's look changed (its set's name or icon).
    virtual void RowChanged(int index) = 0;
    // The rectangle of a row in client coordinates; FALSE when the list
    // cannot give it.
    virtual BOOL GetItemRect(int index, UI_RECT& rRect) const = 0;
    // Blinks the selected row; FALSE when it could not.
    virtual BOOL FlashSelection() = 0;
    // The set properties dialog on a set (owned by the active window, as a
    // base set in the base sets list). TRUE when it ended with OK, which has
    // put the edited name, icon text and states into the set.
    virtual BOOL EditSet(CPlugInSet& set, BOOL bBaseSet) = 0;
    // The set-file open dialog; TRUE and the path when the user chose one.
    virtual BOOL ChooseImportFile(std::string& path) = 0;
    // An export dialog; TRUE and the choices when the user chose a file.
    virtual BOOL ChooseExportFile(SETLIST_EXPORT kind, SETLIST_EXPORT_CHOICE& choice) = 0;
    // Opens a written set file in the text editor ("&View in Notepad").
    virtual void ViewFile(const std::string& path) = 0;
    // The contents report of a set (its own window).
    virtual void ListContents(const CPlugInSet& set) = 0;
};

// The clipboard, holding data of the format "CF_ZORA".
class ISetClipboard {
public:
    virtual ~ISetClipboard() = default;
    // Whether data of the format is on the clipboard now.
    virtual BOOL HasSetData() const = 0;
    // The block of the format; FALSE when the clipboard cannot be opened,
    // holds none, or holds one larger than SETCLIP_MAX_BYTES (not copied).
    virtual BOOL ReadSetData(std::string& bytes) = 0;
    // Empties the clipboard and puts the bytes on it; FALSE when it refused.
    virtual BOOL WriteSetData(const std::string& bytes) = 0;
};

// Switching the plug-in folders to a set and starting the host. The main
// window's model does it under the host's lock; without a switcher the
// model uses the set's own commands.
class ISetSwitcher {
public:
    virtual ~ISetSwitcher() = default;
    // FALSE when nothing was switched (the user has been told why).
    virtual BOOL SwitchToSet(CPlugInSet& set) = 0;
    // Switches, then starts the host with the files (null or empty: none),
    // whatever the switch did. FALSE when the host was not started.
    virtual BOOL SwitchAndLaunch(CPlugInSet& set, STRINGLIST* pFiles) = 0;
};

// The files of a drop, as the host is started with them: the dropped paths
// in drop order, without empty ones, ones longer than a path can be, and
// later copies of one already taken (compared without regard to case). A
// new path list (null when none could be made).
STRINGLIST* SETLIST_DroppedFiles(const std::vector<std::string>& paths);

// ---- The list --------------------------------------------------------------

class CItemListBoxModel : public CCmdTarget {
    DECLARE_DYNAMIC(CItemListBoxModel)
    DECLARE_COMMAND_MAP()
public:
    explicit CItemListBoxModel(BOOL bBaseSets);
    ~CItemListBoxModel() override;
    CItemListBoxModel(const CItemListBoxModel&) = delete;
    CItemListBoxModel& operator=(const CItemListBoxModel&) = delete;

    // Who the model talks to; each may be null (nothing is shown, no
    // clipboard, the set's own switching). pOwner is the dialog whose own
    // commands a command reaches when neither the selected set nor this
    // list handles it (the main window's Save, Base Sets and Exit keys).
    void Attach(ISetListView* pView, ISetClipboard* pClipboard, ISetSwitcher* pSwitcher,
                CCmdTarget* pOwner);
    void SetDocument(CVantroDoc* pDoc) { m_pDoc = pDoc; }
    CVantroDoc* GetDocument() const;

    BOOL IsBaseSets() const { return m_bBaseSets; }
    // The menu a right click pops up (after the list has selected the row
    // under the pointer as a left click would): menu 118.
    UINT GetContextMenuId() const { return IDR_SET_MENU; }
    // Whether the window accepts dropped files: the main list only.
    BOOL AcceptsFiles() const { return !m_bBaseSets; }
    int GetCount() const { return static_cast<int>(m_Items.size()); }
    // The row's item, or null.
    CSetListItem* GetItem(int index) const;
    int GetCurSel() const { return m_nSelected; }
    CSetListItem* GetSelectedItem() const { return GetItem(m_nSelected); }
    // The window's list box selected a row (-1: none): the model follows.
    void OnSelChange(int index);
    // Selects a row (or none) and tells the window.
    void SetCurSel(int index);

    // Appends one row per set of the list, each with a copy, in list order.
    void FillFromList(const CPlugInSetList& list);
    // Deletes every set of the list and empties it, then appends a copy of
    // every row's set, in row order.
    void CollectSets(CPlugInSetList& list) const;
    // Appends a row with a copy of the set (not selected); its index.
    int AddItem(const CPlugInSet& set);
    // Deletes a row.
    void DeleteItem(int index);

    // Whether the rows (or, from the main list, the document's base sets by
    // an import) changed since the last ClearModified.
    BOOL IsModified() const { return m_bModified; }
    void ClearModified() { m_bModified = FALSE; }

    // ---- The edit commands -------------------------------------------------
    BOOL HasSelection() const { return m_nSelected >= 0 ? TRUE : FALSE; }
    void OnEditCopy();
    void OnEditClear();
    void OnEditCut();
    void OnEditPaste();
    void OnSelectNone();
    void OnSelectAll() {} // a single-selection list
    void OnEditProperties();
    void OnAddNewSet();
    void OnImportSet();
    // Imports a set file without the dialog (what the command does once a
    // file is chosen). The number of records read, or -1 when the file
    // cannot be opened or not read to its end (nothing is added then).
    int ImportFile(const char* path);
    void OnExportSet();
    void OnExportAllSets();
    // Writes what Export All writes (rows, optionally "Installed Plug-Ins").
    BOOL ExportAllTo(const char* path, BOOL bMasterList) const;

    // ---- The selected set's commands -------------------------------------
    void OnSwitchToSet();
    void OnLaunchWithSet();
    void OnListSetContents();
    // A double click on a row (main window): blink the selection, then
    // switch to the selected set and start the host. Nothing without a
    // selection.
    void OnDoubleClick();

    // Files dropped at a point of the list (main list only): the row under
    // the point becomes the selection, blinks, its set is switched to and
    // the host started with the files. A drop outside every row does
    // nothing. TRUE when a row was hit.
    BOOL OnDropFiles(const std::vector<std::string>& paths, int x, int y);
    // The row under a point, or -1 (stops at the first row whose rectangle
    // the window cannot give).
    int HitTest(int x, int y) const;

    // ---- Update rules -----------------------------------------------------
    void OnUpdateNeedsSelection(CCmdUI* pCmdUI);
    void OnUpdatePaste(CCmdUI* pCmdUI);
    void OnUpdateSelectAll(CCmdUI* pCmdUI);
    void OnUpdateAlways(CCmdUI* pCmdUI);
    void OnUpdateNeedsRows(CCmdUI* pCmdUI);

    // Commands and update requests: the selected set first, then this
    // list's commands, then the owner's own commands.
    BOOL OnCommand(UINT nID) override;
    BOOL OnUpdateCommand(UINT nID, CCmdUI* pCmdUI) override;

    // The enabled state of every command of a menu (117, 118) as the update
    // rules give it now: a command that no handler answers is disabled.
    std::vector<std::pair<UINT, bool>> MenuState(UINT nMenu);

private:
    void Removed(int index);
    BOOL WriteReport(BOOL ok, const std::string& path) const;

    BOOL m_bBaseSets;
    std::vector<std::unique_ptr<CSetListItem>> m_Items;
    int m_nSelected = -1;
    BOOL m_bModified = FALSE;
    CVantroDoc* m_pDoc = nullptr; // null: CVantroDoc::Current
    ISetListView* m_pView = nullptr;
    ISetClipboard* m_pClipboard = nullptr;
    ISetSwitcher* m_pSwitcher = nullptr;
    CCmdTarget* m_pOwner = nullptr;
};
