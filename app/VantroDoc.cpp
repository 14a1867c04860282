// The configuration document: construction, the master list and its
// reconciliation with the two plug-in folders, the sorted and grouped views
// of the master list (all plug-ins, menu and folder base sets), the
// first-start defaults, and loading and saving the master file.
#include "app/VantroDoc.h"

#include "app/HostApp.h"
#include "app/LineIO.h"
#include "app/Membership.h"
#include "app/PlugInAP.h"
#include "app/PlugInCatalogue.h"
#include "app/PlugInSet.h"
#include "app/SharedPaths.h"
#include "lib/base/DIAG.h"
#include "lib/base/PATHFIND.h"
#include "lib/base/PATHNAME.h"
#include "lib/base/STRINGLIST.h"
#include "lib/fw/FlatIndex.h"
#include "lib/fw/MessageBox.h"
#include "lib/os/FileWriter.h"
#include "lib/os/Files.h"
#include "lib/os/Find.h"
#include "lib/os/Paths.h"
#include "lib/os/Text.h"
#include "lib/zkl/ZKLDBG.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// About what a file's entry takes in the catalogue (bytes), for a start
// that has none to go by.
constexpr std::size_t kCatalogueBytesGuess = 192;

// The base-set names cut their menu category to this many characters.
constexpr std::size_t kMenuSetNameChars = 16;

// The extension of path (after the last dot that follows the last
// separator), empty when there is none.
std::string ExtensionOf(const char* path) {
    PATHNAME ext;
    if (!PATHNAME_GetExtension(path, ext)) {
        return std::string();
    }
    return ext;
}

// TRUE when path has one of the first `extensions` of the scan's extensions
// (after the last dot that follows the last separator), letters compared
// without regard to case.
// The walk asks this of every file: it looks at the last bytes in place.
// The scan's extensions are three letters or digits, so a match has its dot
// four bytes from the end and no dot or separator after it.
bool HasPlugInExtension(const char* path, int extensions) {
    const std::size_t n = std::strlen(path);
    if (n < 4 || path[n - 4] != '.') {
        return false;
    }
    const char ext[3] = {OS_FoldAscii(path[n - 3]), OS_FoldAscii(path[n - 2]),
                         OS_FoldAscii(path[n - 1])};
    for (int i = 0; i < extensions; ++i) {
        const char* known = CPlugInAP::GetPlugInExtension(i);
        if (known[0] == ext[0] && known[1] == ext[1] && known[2] == ext[2] && known[3] == '\0') {
            return true;
        }
    }
    return false;
}

// The folder walk that both the single-extension search and the scan of the
// document use: every path the directory search hands out for pattern, in
// its order, passed to accept.
template <class ACCEPT> void WalkFolder(const char* pattern, ACCEPT&& accept) {
    PATHFIND find = nullptr;
    if (!PATHFIND_Construct(&find, pattern)) {
        return;
    }
    do {
        if (PATHFIND_IsFolder(&find)) {
            while (PATHFIND_Descend(&find)) {
            }
        }
        const char* path = PATHFIND_PeekPathName(&find);
        if (path[0] != '\0') {
            accept(path, find->entry);
        }
    } while (PATHFIND_Next(&find));
}

// The relative paths of a scan that the master list has no record of, each
// ending with a NUL, side by side in blocks of 64 KiB: a folder of
// thousands of new plug-ins makes no heap string per file, and the list
// grows without ever holding its texts twice (a text grown by doubling
// would, for a moment, while it is copied).
class CNewPaths {
public:
    // The new path's number.
    std::uint32_t Add(std::string_view path) {
        const std::size_t n = path.size();
        if (m_Blocks.empty() || kBlockSize - m_nUsed < n + 1) {
            m_Blocks.push_back(std::make_unique_for_overwrite<char[]>(kBlockSize));
            m_nUsed = 0;
        }
        char* out = m_Blocks.back().get() + m_nUsed;
        std::memcpy(out, path.data(), n);
        out[n] = '\0';
        m_Paths.push_back(
            Path{static_cast<std::uint32_t>((m_Blocks.size() - 1) * kBlockSize + m_nUsed),
                 static_cast<std::uint32_t>(n)});
        m_nUsed += n + 1;
        return static_cast<std::uint32_t>(m_Paths.size() - 1);
    }
    std::size_t size() const { return m_Paths.size(); }
    // The path's text, NUL-terminated; good while the list lives.
    const char* operator[](std::size_t i) const {
        const std::uint32_t at = m_Paths[i].nAt;
        return m_Blocks[at / kBlockSize].get() + at % kBlockSize;
    }
    std::string_view View(std::size_t i) const {
        return std::string_view((*this)[i], m_Paths[i].nLength);
    }

    // No path of the walk is this long.
    static constexpr std::size_t kBlockSize = 64 * 1024;

private:
    struct Path {
        std::uint32_t nAt;     // block * kBlockSize + offset in the block
        std::uint32_t nLength; // bytes before the NUL
    };
    std::vector<std::unique_ptr<char[]>> m_Blocks;
    std::size_t m_nUsed = 0; // bytes of the last block in use
    std::vector<Path> m_Paths;
};

// What the walk of one plug-in folder found, in walk order: for each plug-in
// file (one of the scan's extensions) the number of its master-list entry
// when the document has a record under its relative path, else the path
// itself. A start with nothing new holds four bytes a file: each path is
// looked up as the walk hands it out and only the new ones are kept. The
// entries' numbers stay good while the scan lives: nothing removes an entry
// from the master list.
class CFolderScan {
public:
    // extensions: how many of the scan's extensions the walk takes up.
    // keyPrefix: what the key of each file begins with before its path
    // below the folder (a shared folder's "<MediaCore 7.0>\", else empty).
    CFolderScan(const CMapStringToOb& masterList, const char* folder, int extensions,
                std::string_view keyPrefix = {})
        : m_MasterList(masterList), m_nPrefix(keyPrefix.size()) {
        PATHNAME pattern;
        if (!PATHNAME_Join(pattern, folder, "*.*")) {
            return;
        }
        const std::size_t prefixLength = std::strlen(folder);
        std::string key(keyPrefix);
        WalkFolder(pattern, [&](const char* path, const OS_FIND_DATA& listed) {
            if (!HasPlugInExtension(path, extensions)) {
                return;
            }
            // Every path the walk builds begins with the folder; one that
            // does not, or that names the folder itself, has no relative path.
            if (std::strncmp(path, folder, prefixLength) != 0 || path[prefixLength] == '\0') {
                return;
            }
            std::string_view relative(path + prefixLength);
            if (m_nPrefix != 0) {
                key.resize(m_nPrefix);
                key += relative;
                relative = key;
            }
            if (relative.size() >= CNewPaths::kBlockSize) {
                return;
            }
            // Where the listing tells each file's size and time (Windows),
            // they are kept for the reading of the file.
            if (listed.stamp != 0 && m_Listed.size() == m_nItems) {
                m_Listed.push_back(LISTED{listed.size, listed.stamp, listed.modified});
            }
            const std::uint32_t entry = m_MasterList.FindEntry(relative);
            if (entry < kNewPath && m_MasterList.GetEntry(entry).value != nullptr) {
                Push(entry);
                return;
            }
            // A path without a record, or with an empty entry read from the
            // file, is new.
            Push(kNewPath | m_New.Add(relative));
        });
        if (m_Listed.size() != m_nItems) {
            m_Listed.clear(); // not told of every file
        }
    }

    std::size_t size() const { return m_nItems; }
    bool HasNew() const { return m_New.size() != 0; }
    bool IsNew(std::size_t i) const { return (Item(i) & kNewPath) != 0; }
    // The relative path of the i-th file found.
    std::string_view View(std::size_t i) const {
        const std::uint32_t item = Item(i);
        return (item & kNewPath) != 0 ? m_New.View(item & ~kNewPath)
                                      : m_MasterList.GetEntry(item).key.view();
    }
    // The same, NUL-terminated.
    const char* Text(std::size_t i) const {
        const std::uint32_t item = Item(i);
        return (item & kNewPath) != 0 ? m_New[item & ~kNewPath]
                                      : m_MasterList.GetEntry(item).key.c_str();
    }
    // The i-th file's path below the folder (its key without the prefix).
    const char* Below(std::size_t i) const { return Text(i) + m_nPrefix; }
    // Its master-list entry, for a path that is not new.
    std::uint32_t Entry(std::size_t i) const { return Item(i); }
    // Whether the walk's listing told every file's size and time.
    bool HasListed() const { return !m_Listed.empty(); }
    // The i-th file's size and time as the walk's listing told them; false
    // when it did not.
    bool GetListed(std::size_t i, OS_FILE_INFO* info) const {
        if (i >= m_Listed.size()) {
            return false;
        }
        info->size = static_cast<long long>(m_Listed[i].size);
        info->stamp = m_Listed[i].stamp;
        info->modified = m_Listed[i].modified;
        return true;
    }
    // Its record, for a path that is not new.
    CPlugInAP* Record(std::size_t i) const {
        return static_cast<CPlugInAP*>(m_MasterList.GetEntry(Item(i)).value);
    }

    // Drops every file whose path equals that of one found before it,
    // ignoring case (the first one met stays). Every path went to the
    // master list's index at once; this second look is taken only when
    // something new was found.
    void RemoveDuplicates() {
        const std::size_t count = size();
        // The table holds the files' numbers (plus one; 0 is a free slot),
        // at most half full, and finds a path's equals through the paths.
        std::size_t tableSize = 16;
        while (tableSize < 2 * count) {
            tableSize *= 2;
        }
        std::vector<std::uint32_t> table(tableSize, 0);
        const std::size_t mask = tableSize - 1;
        std::vector<bool> keep;
        for (std::size_t i = 0; i < count; ++i) {
            const std::string_view path = View(i);
            std::size_t slot = FW_NoCaseKey::Hash(path) & mask;
            bool bDuplicate = false;
            for (; table[slot] != 0; slot = (slot + 1) & mask) {
                if (FW_NoCaseKey::Equal(View(table[slot] - 1), path)) {
                    bDuplicate = true;
                    break;
                }
            }
            if (!bDuplicate) {
                table[slot] = static_cast<std::uint32_t>(i + 1);
                continue;
            }
            if (keep.empty()) {
                keep.assign(count, true);
            }
            keep[i] = false;
        }
        if (keep.empty()) {
            return;
        }
        std::size_t kept = 0;
        for (std::size_t i = 0; i < count; ++i) {
            if (keep[i]) {
                if (!m_Listed.empty()) {
                    m_Listed[kept] = m_Listed[i];
                }
                ItemRef(kept++) = Item(i);
            }
        }
        m_nItems = kept;
        if (!m_Listed.empty()) {
            m_Listed.resize(kept);
        }
    }

private:
    // The mark of a new path's number; a master-list entry whose number
    // reaches it is taken as new too (the take-up finds it again).
    static constexpr std::uint32_t kNewPath = 0x80000000u;
    // Items in blocks of their own, so that the list never holds them twice
    // while it grows.
    static constexpr std::size_t kItemsPerBlock = 4096;

    void Push(std::uint32_t item) {
        if (m_nItems % kItemsPerBlock == 0) {
            m_Items.push_back(std::make_unique_for_overwrite<std::uint32_t[]>(kItemsPerBlock));
        }
        ItemRef(m_nItems++) = item;
    }
    std::uint32_t Item(std::size_t i) const {
        return m_Items[i / kItemsPerBlock][i % kItemsPerBlock];
    }
    std::uint32_t& ItemRef(std::size_t i) {
        return m_Items[i / kItemsPerBlock][i % kItemsPerBlock];
    }

    const CMapStringToOb& m_MasterList;
    std::size_t m_nPrefix = 0; // bytes of the key prefix
    std::vector<std::unique_ptr<std::uint32_t[]>> m_Items;
    std::size_t m_nItems = 0;
    CNewPaths m_New;
    struct LISTED {
        unsigned long long size;
        unsigned long long stamp;
        long long modified;
    };
    std::vector<LISTED> m_Listed; // one a file, or none
};

// Refreshes a record from the i-th file of a folder's scan (side: the
// catalogue's name of the folder; full: the file's path): from the
// catalogue when it holds the file as it is now (same size and time), else
// by reading the file. The facts of the file as the record has it now
// (stamp 0: none) for the next catalogue; nRead or nHits counts the file.
// looked: the file's size and time when they were asked already (stamp 0:
// not).
OS_FILE_INFO TakeUpFile(const CHostApp& host, CPlugInAP& record, const char* full,
                        const CFolderScan& list, std::size_t i, std::uint8_t side,
                        const CPlugInCatalogue& catalogue, const OS_FILE_INFO& looked,
                        std::size_t& nRead, std::size_t& nHits) {
    const std::string_view relative = list.View(i);
    OS_FILE_INFO info = looked;
    const bool bListed = list.GetListed(i, &info);
    // The file's status is asked only when the catalogue has an entry to
    // compare it with (and the walk did not tell it).
    // (Fill finds whether there is one when they are known already.)
    if ((info.stamp != 0 || catalogue.Holds(relative, side)) &&
        (bListed || info.stamp != 0 || OS_GetFileInfo(full, &info)) &&
        catalogue.Fill(relative, side, info, full, record)) {
        ++nHits;
        return info;
    }
    OS_FILE_INFO read;
    record.RefreshFrom(host, full, bListed ? &info : nullptr, &read);
    ++nRead;
    return read;
}

// The catalogue's name of a folder of the host: what a file gives depends
// on the host's kind too (today's hosts know more categories), so the
// entries of the two kinds are kept apart.
std::uint8_t CatalogueSide(const CHostApp& host, std::uint8_t found) {
    const std::uint8_t side = found == CVantroDoc::kFoundEnabled ? CPlugInCatalogue::kEnabled
                                                                 : CPlugInCatalogue::kDisabled;
    return host.IsHostOfToday() ? static_cast<std::uint8_t>(side | CPlugInCatalogue::kToday) : side;
}

// The first characters of text (whole characters of the code page).
std::string FirstChars(const std::string& text, std::size_t count) {
    const char* p = text.c_str();
    for (std::size_t i = 0; i < count && *p != '\0'; ++i) {
        p = OS_CharNext(p);
    }
    return std::string(text.c_str(), static_cast<std::size_t>(p - text.c_str()));
}

// The base sets of a list by name, as FindSetByName finds them (the first of
// a name), kept up to date as sets are added.
class CBaseSetIndex {
public:
    // The keys added are shared with the master list through the keeper of
    // the current scope, when it is this master list's.
    CBaseSetIndex(CPlugInSetList& list, const CMapStringToOb& masterList)
        : m_List(list), m_MasterList(masterList) {
        CSharedPaths* pShared = CSharedPathsScope::Current();
        if (pShared != nullptr && pShared->IsFor(masterList)) {
            m_pShared = pShared;
        }
        for (int i = 0; i < list.GetCount(); ++i) {
            CPlugInSet* pSet = list.GetAt(i);
            if (pSet != nullptr) {
                m_ByName.emplace(pSet->m_Name, pSet);
            }
        }
    }

    // Appends key to the plug-ins of the base set with that name, made (with
    // the default icon) and appended to the list when there is none; the
    // set it went to.
    CPlugInSet* AddTo(const std::string& name, std::uint32_t entry) {
        auto it = m_ByName.find(name);
        CPlugInSet* pSet = it != m_ByName.end() ? it->second : nullptr;
        if (pSet == nullptr) {
            pSet = new CPlugInSet(name.c_str(), DefaultIconID);
            m_List.AddTail(pSet);
            m_ByName[name] = pSet;
        }
        AddTo(pSet, entry);
        return pSet;
    }

    // Appends key to the plug-ins of pSet, a set AddTo gave.
    void AddTo(CPlugInSet* pSet, std::uint32_t entry) {
        if (pSet->m_pPlugIns == nullptr) {
            pSet->m_pPlugIns = PATHLIST_Construct();
        }
        if (pSet->m_pPlugIns == nullptr) {
            return;
        }
        if (m_pShared == nullptr || !m_pShared->AddEntry(pSet->m_pPlugIns, entry)) {
            STRINGLIST_Add(pSet->m_pPlugIns, m_MasterList.GetEntry(entry).key.c_str());
        }
    }

private:
    CPlugInSetList& m_List;
    const CMapStringToOb& m_MasterList;
    CSharedPaths* m_pShared = nullptr;
    std::unordered_map<std::string, CPlugInSet*> m_ByName;
};

} // namespace

BOOL CVantroDoc::HasPlugInExtension(const char* path, BOOL bHostOfToday) {
    return path != nullptr &&
                   ::HasPlugInExtension(path, CPlugInAP::GetScanExtensionCount(bHostOfToday))
               ? TRUE
               : FALSE;
}

thread_local CVantroDoc* CVantroDoc::Current = nullptr;

CVantroDoc::CVantroDoc(CHostApp* pHost) : m_pHost(pHost) {
    Current = this;
}

CVantroDoc::~CVantroDoc() {
    DeleteContents();
    if (Current == this) {
        Current = nullptr;
    }
}

void CVantroDoc::DeleteContents() {
    m_Sets.RemoveAll();
    m_BaseSets.RemoveAll();
    m_MasterList.DeleteAllObjects();
}

CHostApp& CVantroDoc::Host() const {
    return m_pHost != nullptr ? *m_pHost : *CHostApp::Current;
}

CPlugInAP* CVantroDoc::FindPlugIn(std::string_view relativePath) const {
    const auto* pPair = m_MasterList.PLookup(relativePath);
    return pPair != nullptr ? static_cast<CPlugInAP*>(pPair->value) : nullptr;
}

// ---- Loading and reconciling ------------------------------------------------

BOOL CVantroDoc::LoadMaster() {
    CPlugInAP::ClearCategoryCounts();
    m_nNamesPassedOver = 0;
    m_LoadWalk.clear();
    m_nFilesRead = 0;
    if (m_pHost == nullptr && CHostApp::Current == nullptr) {
        ZKL_VERIFY(CHostApp::Current != nullptr);
        return TRUE;
    }
    CHostApp& host = Host();
    ZKL_Check(LoadMasterArchive(host.AppRoot) ? 1 : 0, ZKL_VERIFY_FORMAT, __FILE__, __LINE__,
              "LoadMasterArchive(CHostApp::Current.AppRoot)");

    // Each plug-ins folder of the host with its disabled sibling: its own,
    // then the shared ones (whose keys carry their prefix).
    struct SCANNED {
        const HOST_FOLDERS* pFolders;
        PATHNAME enabledFolder;
        PATHNAME disabledFolder;
        std::unique_ptr<CFolderScan> enabled;
        std::unique_ptr<CFolderScan> disabled;
        std::vector<OS_FILE_INFO> facts[2]; // of each file taken up, by side
    };
    std::vector<SCANNED> scans(host.GetPlugInFolders().size());
    std::size_t nScans = 0;

    // A start without a master file takes up every plug-in it finds: the
    // catalogue is read meanwhile the folders are walked.
    const std::string cataloguePath = GetCataloguePath();
    CPlugInCatalogue catalogue;
    if (m_MasterList.GetCount() == 0 && !cataloguePath.empty()) {
        catalogue.StartLoad(cataloguePath.c_str());
    }
    const unsigned long long passedOverBefore = OS_FindPassedOverCount();
    const int extensions = CPlugInAP::GetScanExtensionCount(host.IsHostOfToday());
    for (const HOST_FOLDERS& folders : host.GetPlugInFolders()) {
        SCANNED& scan = scans[nScans];
        scan.pFolders = &folders;
        if (folders.enabled.empty() || folders.disabled.empty() ||
            !PATHNAME_Copy(scan.enabledFolder, folders.enabled.c_str()) ||
            !PATHNAME_AddTrailingSeparator(scan.enabledFolder) ||
            !PATHNAME_Copy(scan.disabledFolder, folders.disabled.c_str()) ||
            !PATHNAME_AddTrailingSeparator(scan.disabledFolder)) {
            if (nScans == 0) {
                return TRUE; // the host's own folders cannot be named
            }
            continue;
        }
        scan.enabled = std::make_unique<CFolderScan>(m_MasterList, scan.enabledFolder, extensions,
                                                     folders.prefix);
        scan.disabled = std::make_unique<CFolderScan>(m_MasterList, scan.disabledFolder, extensions,
                                                      folders.prefix);
        ++nScans;
    }
    scans.resize(nScans);
    m_nNamesPassedOver = OS_FindPassedOverCount() - passedOverBefore;

    // What the walk found, kept for a switch that follows under the same
    // lock: the paths with a record now, the new ones once they have one.
    m_LoadWalk.assign(m_MasterList.GetEntryLimit(), 0);
    const auto keepWalk = [&](const CFolderScan& list, std::uint8_t bit, bool bNew) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list.IsNew(i) != bNew) {
                continue;
            }
            const std::uint32_t entry = bNew ? m_MasterList.FindEntry(list.View(i)) : list.Entry(i);
            if (entry >= m_LoadWalk.size()) {
                if (entry >= m_MasterList.GetEntryLimit()) {
                    continue; // no record was made for it
                }
                m_LoadWalk.resize(m_MasterList.GetEntryLimit(), 0);
            }
            m_LoadWalk[entry] |= bit;
        }
    };
    bool bHasNew = false;
    for (const SCANNED& scan : scans) {
        keepWalk(*scan.enabled, kFoundEnabled, false);
        keepWalk(*scan.disabled, kFoundDisabled, false);
        bHasNew = bHasNew || scan.enabled->HasNew() || scan.disabled->HasNew();
    }

    // Take up what is new only when some path on disk (both folders, equal
    // paths ignoring case counted once: the first met stands for them) has no
    // record: then every plug-in found is refreshed. Otherwise no plug-in
    // file is read. A walk that met no path without a record has nothing to
    // take up, whatever its paths' letter case.
    if (!bHasNew) {
        return TRUE;
    }
    bool bUnknown = false;
    for (SCANNED& scan : scans) {
        CFolderScan& enabled = *scan.enabled;
        CFolderScan& disabled = *scan.disabled;
        enabled.RemoveDuplicates();
        disabled.RemoveDuplicates();
        // Each folder's list has no duplicates of its own now, so only a path
        // of the disabled folder can have been met before, in the enabled
        // one (the keys of two pairs of folders never meet: their prefixes
        // differ); the index of the enabled paths for that test is made only
        // when a disabled path has no record.
        for (std::size_t i = 0; !bUnknown && i < enabled.size(); ++i) {
            bUnknown = enabled.IsNew(i);
        }
        std::unique_ptr<CNoCaseIndex> pEnabledIndex;
        for (std::size_t i = 0; !bUnknown && i < disabled.size(); ++i) {
            if (!disabled.IsNew(i)) {
                continue;
            }
            if (pEnabledIndex == nullptr) {
                pEnabledIndex = std::make_unique<CNoCaseIndex>();
                for (std::size_t k = 0; k < enabled.size(); ++k) {
                    pEnabledIndex->Add(enabled.View(k));
                }
            }
            bUnknown = !pEnabledIndex->Contains(disabled.View(i));
        }
    }
    if (!bUnknown) {
        return TRUE;
    }

    // Every record found is refreshed: their texts go into one pool. A file
    // that the catalogue holds as it is now is not read again.
    const CPooledTextScope texts;
    if (!cataloguePath.empty()) {
        catalogue.Load(cataloguePath.c_str());
    }
    std::size_t nRead = 0;
    std::size_t nHits = 0;
    std::size_t total = 0;
    for (const SCANNED& scan : scans) {
        total += scan.enabled->size() + scan.disabled->size();
    }
    std::size_t done = 0;
    const auto progress = [&] {
        if (m_fnLoadProgress) {
            m_fnLoadProgress(done, total);
        }
    };
    progress();
    // The facts of each file taken up, by folder and place in its scan: the
    // next catalogue is made of them only when it is written.
    const auto takeUp = [&](const char* folder, const CFolderScan& list, std::uint8_t side,
                            std::vector<OS_FILE_INFO>& listFacts) {
        PATHNAME full;
        listFacts.resize(list.size());
        // The sizes and times to compare with the catalogue's entries, where
        // the walk did not tell them: asked ahead on a few threads while the
        // files are gone through here.
        const std::uint8_t catalogueSide = CatalogueSide(host, side);
        std::unique_ptr<CFileLooks> pLooks;
        if (catalogue.Count() != 0 && !list.HasListed()) {
            const std::size_t folderLength = std::strlen(folder);
            // The looks run on after this block: what they use lives as
            // long as they do (the length is theirs).
            pLooks = std::make_unique<CFileLooks>(
                list.size(), [&, folderLength](std::size_t i, char* path) {
                    const char* below = list.Below(i);
                    return folderLength + std::strlen(below) <=
                               static_cast<std::size_t>(PATHNAME_MAX) &&
                           catalogue.Holds(list.View(i), catalogueSide) &&
                           PATHNAME_Join(path, folder, below);
                });
        }
        const OS_FILE_INFO notLooked;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const char* relative = list.Text(i);
            if (PATHNAME_Join(full, folder, list.Below(i))) {
                CPlugInAP* pPlugIn = list.IsNew(i) ? FindPlugIn(relative) : list.Record(i);
                if (pPlugIn == nullptr) {
                    pPlugIn = new CPlugInAP(full, relative);
                    CObject*& slot = m_MasterList[relative];
                    delete slot; // a null entry read from the file
                    slot = pPlugIn;
                }
                // A file also in the plug-ins folder was read there (the
                // enabled copy is the one a record describes): its record
                // only counts its category again, as a second reading would.
                bool bReadInEnabled = false;
                if (side == kFoundDisabled) {
                    const std::uint32_t entry =
                        list.IsNew(i) ? m_MasterList.FindEntry(list.View(i)) : list.Entry(i);
                    bReadInEnabled =
                        entry < m_LoadWalk.size() && (m_LoadWalk[entry] & kFoundEnabled) != 0;
                }
                if (bReadInEnabled) {
                    pPlugIn->CountCategory();
                } else {
                    listFacts[i] =
                        TakeUpFile(host, *pPlugIn, full, list, i, catalogueSide, catalogue,
                                   pLooks != nullptr ? pLooks->Get(i) : notLooked, nRead, nHits);
                }
            }
            ++done;
            if (done % kLoadProgressStep == 0 || done == total) {
                progress();
            }
        }
    };
    for (SCANNED& scan : scans) {
        takeUp(scan.enabledFolder, *scan.enabled, kFoundEnabled, scan.facts[0]);
        keepWalk(*scan.enabled, kFoundEnabled, true);
        takeUp(scan.disabledFolder, *scan.disabled, kFoundDisabled, scan.facts[1]);
        keepWalk(*scan.disabled, kFoundDisabled, true);
    }
    // The catalogue is written anew when a file had to be read, or when it
    // holds files no longer there; a start that read nothing changes nothing.
    if (!cataloguePath.empty() && (nRead != 0 || nHits != catalogue.Count())) {
        CPlugInCatalogue next;
        next.Reserve(std::max(catalogue.FileSize(), total * kCatalogueBytesGuess));
        const auto add = [&](const CFolderScan& list, const std::vector<OS_FILE_INFO>& listFacts,
                             std::uint8_t side) {
            for (std::size_t i = 0; i < list.size(); ++i) {
                const CPlugInAP* pPlugIn = FindPlugIn(list.View(i));
                if (listFacts[i].stamp != 0 && pPlugIn != nullptr) {
                    next.Add(list.View(i), CatalogueSide(host, side), listFacts[i], *pPlugIn);
                }
            }
        };
        for (const SCANNED& scan : scans) {
            add(*scan.enabled, scan.facts[0], kFoundEnabled);
            add(*scan.disabled, scan.facts[1], kFoundDisabled);
        }
        next.Write(cataloguePath.c_str());
    }
    m_nFilesRead = nRead;
    return TRUE;
}

std::vector<std::uint8_t> CVantroDoc::FindRecordsOnDisk() const {
    std::vector<std::uint8_t> found(m_MasterList.GetEntryLimit(), 0);
    const CHostApp& host = Host();
    const int extensions = CPlugInAP::GetScanExtensionCount(host.IsHostOfToday());
    // Every plug-ins folder of the host and its disabled sibling, in one walk
    // each; a shared folder's files are found under their prefixed keys.
    const auto walk = [&](const std::string& name, const std::string& keyPrefix, std::uint8_t bit) {
        PATHNAME folder;
        PATHNAME pattern;
        if (name.empty() || !PATHNAME_Copy(folder, name.c_str()) ||
            !PATHNAME_AddTrailingSeparator(folder) || !PATHNAME_Join(pattern, folder, "*.*")) {
            return;
        }
        const std::size_t prefixLength = std::strlen(folder);
        std::string key = keyPrefix;
        WalkFolder(pattern, [&](const char* path, const OS_FIND_DATA&) {
            if (!::HasPlugInExtension(path, extensions) ||
                std::strncmp(path, folder, prefixLength) != 0) {
                return;
            }
            std::string_view relative(path + prefixLength);
            if (!keyPrefix.empty()) {
                key.resize(keyPrefix.size());
                key += relative;
                relative = key;
            }
            const std::uint32_t entry = m_MasterList.FindEntry(relative);
            if (entry < found.size()) {
                found[entry] |= bit;
            }
        });
    };
    for (const HOST_FOLDERS& folders : host.GetPlugInFolders()) {
        walk(folders.enabled, folders.prefix, kFoundEnabled);
        walk(folders.disabled, folders.prefix, kFoundDisabled);
    }
    return found;
}

void CVantroDoc::FindPlugInFiles(STRINGLIST* pList, const char* pattern, const char* extension) {
    if (pList == nullptr || pattern == nullptr || extension == nullptr) {
        DIAG_PreCondition(nullptr, __FILE__, __LINE__);
        return;
    }
    WalkFolder(pattern, [&](const char* path, const OS_FIND_DATA&) {
        if (PATHNAME_HasExtension(path, extension)) {
            STRINGLIST_Add(pList, path);
        }
    });
}

// ---- Sorting ------------------------------------------------------------------

namespace {

int CompareWholeNoCase(const std::string& a, const std::string& b) {
    return OS_CompareNoCase(a.c_str(), b.c_str());
}

} // namespace

void CVantroDoc::SortStringList(STRINGLIST* pList, int mode,
                                int (*pfnCompare)(const char*, const char*)) {
    if (pList == nullptr) {
        DIAG_PreCondition(nullptr, __FILE__, __LINE__);
        return;
    }
    if (mode == 3 && pfnCompare == nullptr) {
        return;
    }

    // Each entry with the key it is compared by.
    struct ENTRY {
        std::string text;
        std::string key;
    };
    std::vector<ENTRY> entries;
    STRINGLIST_ITERATOR it;
    for (BOOL ok = STRINGLIST_GetFirst(&it, pList); ok; ok = STRINGLIST_GetNext(&it)) {
        ENTRY entry{it.pszText, std::string()};
        PATHNAME part;
        if (mode == 0) {
            PATHNAME_GetFileName(it.pszText, part);
            entry.key = part;
        } else if (mode == 2) {
            entry.key = ExtensionOf(it.pszText);
        } else if (mode != 3) {
            entry.key = entry.text;
        }
        entries.push_back(std::move(entry));
    }

    const auto compare = [&](const ENTRY& a, const ENTRY& b) {
        return mode == 3 ? pfnCompare(a.text.c_str(), b.text.c_str())
                         : CompareWholeNoCase(a.key, b.key);
    };

    // A stable merge sort, then the first of each run of equal entries: the
    // ascending order of the sorting tree, in which an entry equal to one
    // inserted before it is dropped, without the tree's quadratic depth on
    // input that is sorted already. The merge never reads outside its runs,
    // whatever the caller's comparison answers.
    std::vector<ENTRY> buffer(entries.size());
    for (std::size_t width = 1; width < entries.size(); width *= 2) {
        for (std::size_t lo = 0; lo < entries.size(); lo += 2 * width) {
            const std::size_t mid = std::min(lo + width, entries.size());
            const std::size_t hi = std::min(lo + 2 * width, entries.size());
            std::size_t i = lo;
            std::size_t j = mid;
            std::size_t k = lo;
            while (i < mid && j < hi) {
                buffer[k++] =
                    std::move(compare(entries[j], entries[i]) < 0 ? entries[j++] : entries[i++]);
            }
            while (i < mid) {
                buffer[k++] = std::move(entries[i++]);
            }
            while (j < hi) {
                buffer[k++] = std::move(entries[j++]);
            }
        }
        entries.swap(buffer);
    }

    STRINGLIST_Empty(pList);
    const ENTRY* pKept = nullptr;
    for (const ENTRY& entry : entries) {
        if (pKept != nullptr && compare(*pKept, entry) == 0) {
            continue;
        }
        STRINGLIST_Add(pList, entry.text.c_str());
        pKept = &entry;
    }
}

// ---- Views of the master list ----------------------------------------------------

BOOL CVantroDoc::GetAllPlugInsAsSet(CPlugInSet& set) {
    if (set.m_pPlugIns == nullptr) {
        return TRUE;
    }
    for (const auto& [key, pObject] : m_MasterList) {
        (void)pObject;
        STRINGLIST_Add(set.m_pPlugIns, key.c_str());
    }
    STRINGLIST_Dump(set.m_pPlugIns, "CVantroDoc::GetAllPlugInsAsSet before");
    SortStringList(set.m_pPlugIns, 0);
    STRINGLIST_Dump(set.m_pPlugIns, "CVantroDoc::GetAllPlugInsAsSet after sorting");
    return TRUE;
}

// The set of a folder or menu category is found by its name once: the
// records of one folder come one after the other in the master list (the
// set the record before went to is kept at hand), and a host has a few
// menu categories (the set of each is kept by the category).
void CVantroDoc::AddMenuBaseSets() {
    CBaseSetIndex index(m_BaseSets, m_MasterList);
    // A host has a few menu categories: the set of each, by the category
    // (the records' own texts, which stay while the sets are made).
    std::unordered_map<std::string_view, CPlugInSet*> byCategory;
    for (std::uint32_t n = 0; n < m_MasterList.GetEntryLimit(); ++n) {
        if (!m_MasterList.HasEntry(n)) {
            continue;
        }
        const auto* pPlugIn = static_cast<const CPlugInAP*>(m_MasterList.GetEntry(n).value);
        if (pPlugIn == nullptr || pPlugIn->m_PiPLCategory.empty()) {
            continue;
        }
        const std::string_view category = pPlugIn->m_PiPLCategory.view();
        CPlugInSet*& pSet = byCategory[category];
        if (pSet != nullptr) {
            index.AddTo(pSet, n);
        } else {
            pSet =
                index.AddTo(FirstChars("Menu>>" + pPlugIn->m_PiPLCategory, kMenuSetNameChars), n);
        }
    }
}

void CVantroDoc::AddFolderBaseSets() {
    CBaseSetIndex index(m_BaseSets, m_MasterList);
    std::string lastFolder;
    CPlugInSet* pLast = nullptr;
    for (std::uint32_t n = 0; n < m_MasterList.GetEntryLimit(); ++n) {
        if (!m_MasterList.HasEntry(n)) {
            continue;
        }
        const auto& [key, pObject] = m_MasterList.GetEntry(n);
        if (pObject == nullptr || key.view().find('\\') == std::string_view::npos) {
            continue;
        }
        PATHNAME folder;
        PATHNAME_GetParentFolder(key.c_str(), folder);
        if (pLast != nullptr && lastFolder == folder) {
            index.AddTo(pLast, n);
            continue;
        }
        pLast = index.AddTo(std::string("Folder>>") + folder, n);
        lastFolder.assign(folder);
    }
}

BOOL CVantroDoc::AddFirstStartDefaults() {
    if (!m_BaseSets.IsEmpty() || !m_Sets.IsEmpty()) {
        return FALSE;
    }
    const CHostApp* pHost = m_pHost != nullptr ? m_pHost : CHostApp::Current;
    if (pHost != nullptr) {
        if (const char* name = pHost->GetBuiltInSetsName()) {
            ReadBuiltInSets(name, m_BaseSets, m_Sets);
        }
    }
    // Both kinds of base set share the master list's paths through one keeper.
    const CSharedPathsScope sharedPaths(m_MasterList);
    AddMenuBaseSets();
    AddFolderBaseSets();
    return !m_BaseSets.IsEmpty() || !m_Sets.IsEmpty();
}

// ---- The master file ----------------------------------------------------------------

BOOL CVantroDoc::LoadMasterArchive(const char* folder) {
    m_bLoadIncomplete = FALSE;
    PATHNAME path;
    if (folder == nullptr || !PATHNAME_Join(path, folder, kMasterFileName)) {
        return TRUE;
    }
    if (!PATHNAME_Exists(path)) {
        return TRUE; // the first start: nothing to read
    }
    // An empty file is not read and is no error. (A file whose size cannot
    // be learnt is opened, so that the user hears why it cannot be read.)
    if (OS_GetFileSizeAt(path) == 0) {
        return TRUE;
    }
    if (!OnOpenDocument(path)) {
        m_bLoadIncomplete = TRUE; // the framework has told the user why
    }
    return TRUE;
}

std::string CVantroDoc::GetCataloguePath() const {
    PATHNAME path;
    if (!PATHNAME_Join(path, Host().AppRoot, kCatalogueFileName)) {
        return std::string();
    }
    return path;
}

std::string CVantroDoc::GetMasterPath() const {
    PATHNAME path;
    if (!PATHNAME_Join(path, Host().AppRoot, kMasterFileName)) {
        return std::string();
    }
    return path;
}

DWORD CVantroDoc::GetWriteFlags() const {
    return OS_NEWFILE_FIXED_TEMP;
}

BOOL CVantroDoc::SaveMaster() {
    const std::string path = GetMasterPath();
    if (path.empty()) {
        AfxMessageBox("Invalid filename.");
        return FALSE;
    }
    if (m_bLoadIncomplete) {
        AfxMessageBox(std::string(kMasterFileName) +
                          " was not saved: it could not be read completely, and writing it now "
                          "would lose what was not read.",
                      MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    return OnSaveDocument(path.c_str());
}

BOOL CVantroDoc::DeleteMaster() {
    const std::string path = GetMasterPath();
    // The catalogue of the plug-ins read goes (nothing of the program stays
    // beside the host); it is only ever a help, and is made again by the
    // next start that reads plug-ins.
    const auto removeCatalogue = [this] {
        const std::string catalogue = GetCataloguePath();
        if (!catalogue.empty() && PATHNAME_Exists(catalogue.c_str())) {
            PATHNAME_Remove(catalogue.c_str());
        }
    };
    if (path.empty() || !PATHNAME_Exists(path.c_str())) {
        removeCatalogue();
        return FALSE;
    }
    if (m_bLoadIncomplete) {
        AfxMessageBox(std::string(kMasterFileName) +
                          " was kept: it could not be read completely, and deleting it would "
                          "lose what was not read.",
                      MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    // errno says why when the file could not be deleted.
    const BOOL bRemoved = PATHNAME_Remove(path.c_str());
    const int error = errno;
    if (bRemoved) {
        removeCatalogue();
    }
    ZKL_VERIFY(bRemoved);
    errno = error;
    return bRemoved ? TRUE : FALSE;
}
