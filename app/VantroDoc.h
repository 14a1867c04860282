// The configuration document: the master plug-in list, the base sets and the
// regular sets; loading and reconciling with the folders, saving, the
// switching engine, and the sets made at first start.
#pragma once

#include "app/HostFiles.h"
#include "app/PlugInSetList.h"
#include "lib/fw/Document.h"
#include "lib/os/Types.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class CArchive;
class CHostApp;
class CPlugInAP;
class CPlugInSet;
struct STRINGLIST;

// One move the switching engine made (or, in a dry run, would make).
struct SWITCH_MOVE {
    std::string relativePath;
    std::string from; // full paths, Windows form
    std::string to;
    bool enable = false; // towards the plug-ins folder
    bool ok = false;
    // Why the move cannot succeed, when that was known before it was tried
    // (in a dry run: why it would fail); nullptr otherwise.
    const char* problem = nullptr;
    // A move the system refused without a known problem: its error (errno),
    // 0 when unknown.
    int error = 0;
};

struct SWITCH_OPTIONS {
    bool dryRun = false; // decide, report, move nothing
    // What the switch journal names as the switch's target: the set's name,
    // or the uninstall.
    std::string setName;
    bool uninstall = false;
    // Missing folders on the enabled side are made too (the uninstall), only
    // below real folders of the plug-ins folder.
    bool makeEnabledFolders = false;
    // true: which files lie in which folder is taken from the walk that
    // loading the document made, instead of a walk of its own. Only for a
    // caller that has held the host's writer lock since that load (so that
    // no other writer of ours has moved a file since) and has moved nothing
    // itself meanwhile; the walk is used up by the switch. A file that went
    // all the same is a failed move, reported.
    bool useLoadWalk = false;
    // false: no journal is written, so an interrupted switch cannot be
    // recovered. For the benchmark's comparison with a switch as it was
    // before the journal; nothing else turns it off.
    bool journal = true;
    // Called after each move (or decision, in a dry run); may be empty.
    std::function<void(const SWITCH_MOVE&)> onMove;
    // Called every so often with (records done, records in all); may be empty.
    std::function<void(std::size_t, std::size_t)> onProgress;
};

class CVantroDoc : public CDocument {
public:
    explicit CVantroDoc(CHostApp* pHost = nullptr); // nullptr: CHostApp::Current
    CVantroDoc(const CVantroDoc&) = delete;
    CVantroDoc& operator=(const CVantroDoc&) = delete;
    ~CVantroDoc() override;

    // Relative path -> owned CPlugInAP record, in insertion order.
    CMapStringToOb m_MasterList;
    CPlugInSetList m_BaseSets;
    CPlugInSetList m_Sets;

    // The document made last on this thread (each thread has its own; see
    // CHostApp::Current).
    static thread_local CVantroDoc* Current;

    // Set when the master file could not be read completely (it could not be
    // opened or read, damaged data that the reading went on past, or an error
    // that stopped it): writing the document back, or deleting the file, would
    // then lose what was not read, and SaveMaster and DeleteMaster refuse.
    // A wrong first signature alone, and a file that ends where its last
    // signature should be, lose nothing and do not set it.
    BOOL m_bLoadIncomplete = FALSE;

    // How many names in the two plug-in folders the last LoadMaster passed
    // over because no Windows name can hold them (a backslash, a colon, a
    // control character ... in a POSIX name): such files are never taken up.
    unsigned long long m_nNamesPassedOver = 0;

    // How many plug-in files the last LoadMaster read (the others it took
    // up came from the catalogue, or needed no reading).
    std::size_t m_nFilesRead = 0;

    // The largest master file that is read (room for well over a million
    // records): a bigger one is not one of ours ("Unexpected file format.").
    static constexpr unsigned long long kMaxMasterFileSize = 256ull << 20;

    // Called while LoadMaster reads plug-in files (a first start, or plug-ins
    // it holds no record of): once before the first with (0, files to read),
    // then after every kLoadProgressStep files and after the last, with
    // (files read, files to read). Not called when no file is read. May be
    // empty; the window program shows how far it is and handles its messages.
    std::function<void(std::size_t, std::size_t)> m_fnLoadProgress;
    static constexpr std::size_t kLoadProgressStep = 100;

    BOOL LoadMaster();
    BOOL LoadMasterArchive(const char* folder);
    // Writes the master file (through a temporary file beside it whose name
    // is fixed: the caller holds the host's writer lock, CHostSession). TRUE
    // when it is written; FALSE after a message when it could not be, or
    // when the load was incomplete (the file is then left as it is).
    BOOL SaveMaster();
    // Deletes the master file (the uninstall), and the catalogue beside it
    // unless the file is kept. TRUE when the master file was deleted;
    // FALSE after a message when the load was incomplete (the file is kept),
    // and FALSE when there was none or it could not be deleted (errno then
    // says why).
    BOOL DeleteMaster();
    // The master file's path, empty when it cannot be formed.
    std::string GetMasterPath() const;
    // The catalogue's path beside it (app/PlugInCatalogue.h).
    std::string GetCataloguePath() const;
    BOOL GetAllPlugInsAsSet(CPlugInSet& set);
    void AddMenuBaseSets();
    void AddFolderBaseSets();
    // When the document holds neither base sets nor sets: the host's built-in
    // sets, then the menu base sets, then the folder base sets. TRUE when it
    // added anything.
    BOOL AddFirstStartDefaults();

    void SwitchPlugIns(STRINGLIST* pEnabled);
    std::vector<SWITCH_MOVE> SwitchPlugIns(STRINGLIST* pEnabled, const SWITCH_OPTIONS& options);

    void Serialize(CArchive& ar) override;
    void DeleteContents() override;
    DWORD GetWriteFlags() const override;
    unsigned long long GetMaxFileSize() const override { return kMaxMasterFileSize; }

    CPlugInAP* FindPlugIn(std::string_view relativePath) const;
    CHostApp& Host() const;

    // Appends to pList the full path of every file below pattern's folder,
    // at any depth, whose extension is extension (ignoring case), in walk order.
    static void FindPlugInFiles(STRINGLIST* pList, const char* pattern, const char* extension);
    // Sorts ascending and drops every entry equal to an earlier one. Mode 0:
    // by file name, 2: by extension, 3: by pfnCompare (nothing without one),
    // any other: by the whole entry; 0, 1 and 2 ignore case.
    static void SortStringList(STRINGLIST* pList, int mode,
                               int (*pfnCompare)(const char*, const char*) = nullptr);
    // Where a walk of the two plug-in folders found each record's file, by
    // master-list entry number: kFoundEnabled, kFoundDisabled, both, or 0
    // (in neither, as far as the walk could see). One byte a record.
    static constexpr std::uint8_t kFoundEnabled = 1;
    static constexpr std::uint8_t kFoundDisabled = 2;
    // Walks both folders now (the walk of a switch).
    std::vector<std::uint8_t> FindRecordsOnDisk() const;
    // What the last LoadMaster's walk found (empty when it made none); taken
    // by the switch that uses it.
    std::vector<std::uint8_t> TakeLoadWalk() { return std::move(m_LoadWalk); }
    // The same, left in place (for counting where the records lie before a
    // switch takes it).
    const std::vector<std::uint8_t>& LoadWalk() const { return m_LoadWalk; }

    // A relative plug-in path that stays inside the folder it is joined to
    // and that Windows can hold: not empty, no drive, no leading separator,
    // no "." or ".." component, every name one a Windows name can hold
    // (OS_IsWindowsName). The switching engine moves only such paths; a
    // record inside the folders whose name Windows cannot hold is a failed
    // move whenever its file is not where the set wants it.
    static BOOL IsSafeRelativePath(const char* relativePath);
    // Whether path ends in one of the extensions the scan takes up for a
    // host of today or for one of the original hosts.
    static BOOL HasPlugInExtension(const char* path, BOOL bHostOfToday);

private:
    CHostApp* m_pHost;
    std::vector<std::uint8_t> m_LoadWalk;
};
