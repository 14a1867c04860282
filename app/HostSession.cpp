#include "app/HostSession.h"

#include "app/HostApp.h"
#include "app/HostPreload.h"
#include "app/VantroDoc.h"
#include "lib/base/PATHNAME.h"
#include "lib/fw/MessageBox.h"
#include "lib/os/FileWriter.h"
#include "lib/os/Files.h"
#include "lib/os/Find.h"
#include "lib/os/Paths.h"
#include "lib/zkl/ZKLDBG.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace {

// What a writer that was killed may leave beside the master file: its
// temporary file (FileWriter.h), and the numbered ones of earlier versions.
const std::string kTempPrefix = std::string(kMasterFileName) + OS_TEMP_SUFFIX;

std::string UserPath(const std::string& winPath) {
    return OS_ToNativePath(winPath.c_str());
}

// Counts the messages shown while it lives, passing each on.
class CMessageCounter {
public:
    CMessageCounter() {
        m_Previous = AfxSetMessageBoxHandler([this](const std::string& text, UINT type) {
            ++m_nCount;
            return m_Previous ? m_Previous(text, type) : AfxDefaultMessageBox(text, type);
        });
    }
    ~CMessageCounter() { AfxSetMessageBoxHandler(m_Previous); }
    CMessageCounter(const CMessageCounter&) = delete;
    CMessageCounter& operator=(const CMessageCounter&) = delete;
    int Count() const { return m_nCount; }

private:
    AFX_MESSAGEBOX_HANDLER m_Previous;
    int m_nCount = 0;
};

// The calling thread's current host, document and category counts, put
// back when it goes, however a read ends; the folders the read's records
// shared are let go of then.
class CThreadCurrentKept {
public:
    CThreadCurrentKept()
        : m_pHost(CHostApp::Current), m_pDoc(CVantroDoc::Current),
          m_Counts(CPlugInAP::TakeCategoryCounts()) {}
    ~CThreadCurrentKept() {
        CPlugInAP::ForgetRecentHeads();
        CPlugInAP::SetCategoryCounts(std::move(m_Counts));
        CHostApp::Current = m_pHost;
        CVantroDoc::Current = m_pDoc;
    }
    CThreadCurrentKept(const CThreadCurrentKept&) = delete;
    CThreadCurrentKept& operator=(const CThreadCurrentKept&) = delete;

private:
    CHostApp* m_pHost;
    CVantroDoc* m_pDoc;
    CATEGORY_COUNTS m_Counts;
};

enum class ROOT { Usable, TooLong, NotFolder };

// The folder as a session keeps it, with its trailing separator.
ROOT MakeRoot(const std::string& given, std::string& root) {
    // The folder with its separator, and the master file's name after it,
    // must fit a path of the program.
    const std::size_t longestName = std::strlen(kLockFileName);
    if (given.empty() || given.size() + 1 + longestName > static_cast<std::size_t>(OS_MAX_PATH)) {
        return ROOT::TooLong;
    }
    if (!OS_FolderExists(given.c_str())) {
        return ROOT::NotFolder;
    }
    PATHNAME path;
    if (!PATHNAME_Copy(path, given.c_str()) || !PATHNAME_AddTrailingSeparator(path)) {
        return ROOT::TooLong;
    }
    root = path;
    return ROOT::Usable;
}

} // namespace

HOST_READ::HOST_READ() = default;
HOST_READ::~HOST_READ() = default; // the document goes before its host (member order)

CHostSession::CHostSession() : m_pSavedCurrent(CHostApp::Current) {}

CHostSession::~CHostSession() {
    Release();
    Unlock();
}

void CHostSession::Release() {
    m_pDoc.reset();
    if (m_pHost != nullptr && CHostApp::Current == m_pHost.get()) {
        CHostApp::Current = m_pSavedCurrent;
    }
    m_pHost.reset();
}

BOOL CHostSession::FolderRoot(const char* folder, std::string& root) {
    return MakeRoot(folder != nullptr ? folder : "", root) == ROOT::Usable ? TRUE : FALSE;
}

HOST_OPEN CHostSession::Open(const char* folder, BOOL bWriter, DWORD waitMs) {
    return Open(folder, bWriter, waitMs, nullptr);
}

HOST_OPEN CHostSession::Open(const char* folder, BOOL bWriter, DWORD waitMs,
                             CHostPreload* pPreload) {
    Release();
    m_Recovery = RECOVERY_EXAMINATION();
    Unlock();
    m_Folder.clear();
    const std::string given = folder != nullptr ? folder : "";
    std::string root;
    switch (MakeRoot(given, root)) {
    case ROOT::Usable:
        break;
    case ROOT::TooLong:
        AfxMessageBox("The host folder's path is too long: " + UserPath(given), MB_OK);
        return HOST_OPEN::BadFolder;
    case ROOT::NotFolder:
        AfxMessageBox(UserPath(given) + " is not a folder", MB_OK);
        return HOST_OPEN::BadFolder;
    }
    m_Folder = root;
    if (bWriter) {
        const HOST_OPEN locked = Lock(waitMs);
        if (locked != HOST_OPEN::Opened) {
            return locked;
        }
    }
    // A writer reads under its lock: what was read before it took the lock
    // may be out of date.
    std::unique_ptr<HOST_READ> pRead;
    if (!bWriter && pPreload != nullptr && pPreload->Folder() == m_Folder) {
        pRead = pPreload->Take();
    }
    if (pRead != nullptr) {
        Adopt(std::move(pRead));
    } else {
        Load();
    }
    if (bWriter) {
        // The lock was taken on the shared folders there were before the
        // host was read: one made since (another version's MediaCore) is
        // one the document's switch moves in too, so its lock is held too.
        const HOST_OPEN shared = LockSharedFolders(waitMs, false);
        if (shared != HOST_OPEN::Opened) {
            Release();
            Unlock();
            return shared;
        }
    }
    return HOST_OPEN::Opened;
}

std::unique_ptr<HOST_READ>
CHostSession::Read(const std::string& root,
                   const std::function<void(std::size_t, std::size_t)>& fnProgress,
                   BOOL bKeepMessages) {
    auto pRead = std::make_unique<HOST_READ>();
    // The thread's current host and document are this read's while it
    // reads (the first-start sets find their host through them).
    const CThreadCurrentKept kept;
    pRead->pHost = std::make_unique<CHostApp>(root.c_str());
    CHostApp::Current = pRead->pHost.get();
    pRead->pDoc = std::make_unique<CVantroDoc>(pRead->pHost.get());
    pRead->pDoc->m_fnLoadProgress = fnProgress;
    {
        std::unique_ptr<CMessageBoxCapture> pKept;
        if (bKeepMessages) {
            pKept = std::make_unique<CMessageBoxCapture>();
        }
        CMessageCounter messages;
        ZKL_VERIFY(pRead->pDoc->LoadMaster());
        // Damage that the reading went on past shows no message of its own.
        if (pRead->pDoc->m_bLoadIncomplete && messages.Count() == 0) {
            AfxMessageBox("config.VantroHX is damaged: some of what it holds could not be read.",
                          MB_OK | MB_ICONEXCLAMATION);
        }
        pRead->pDoc->AddFirstStartDefaults();
        if (pKept != nullptr) {
            pRead->messages = pKept->Messages();
        }
    }
    // A switch that was interrupted left its journal: where each of its moves
    // stands is read from the disk now, before anything else is done.
    pRead->recovery = RECOVERY_Examine(*pRead->pHost);
    pRead->categoryCounts = CPlugInAP::TakeCategoryCounts();
    return pRead;
}

void CHostSession::Adopt(std::unique_ptr<HOST_READ> pRead) {
    for (const CMessageBoxCapture::MESSAGE& message : pRead->messages) {
        AfxMessageBox(message.text, message.type);
    }
    Release();
    m_pHost = std::move(pRead->pHost);
    m_pDoc = std::move(pRead->pDoc);
    CHostApp::Current = m_pHost.get();
    CVantroDoc::Current = m_pDoc.get();
    m_pDoc->m_fnLoadProgress = m_fnLoadProgress;
    m_Recovery = std::move(pRead->recovery);
    CPlugInAP::SetCategoryCounts(std::move(pRead->categoryCounts));
}

void CHostSession::Load() {
    // The document read before goes first: two at once would double the
    // memory that a large host takes.
    Release();
    Adopt(Read(m_Folder, m_fnLoadProgress, FALSE));
}

std::string CHostSession::LockPath() const {
    return m_Folder + kLockFileName;
}

HOST_OPEN CHostSession::Lock(DWORD waitMs) {
    if (IsLocked()) {
        return HOST_OPEN::Opened;
    }
    if (m_Folder.empty()) {
        return HOST_OPEN::BadFolder;
    }
    errno = 0;
    switch (OS_TakeLock(LockPath().c_str(), waitMs, &m_Lock)) {
    case OS_LOCK_TAKEN: {
        const HOST_OPEN shared = LockSharedFolders(waitMs, true);
        if (shared != HOST_OPEN::Opened) {
            OS_ReleaseLock(&m_Lock);
            return shared;
        }
        RemoveStaleTemporaries();
        return HOST_OPEN::Opened;
    }
    case OS_LOCK_BUSY:
        AfxMessageBox("Another Vantro HX is changing the plug-ins or sets of this host. Try again "
                      "when it has finished.",
                      MB_OK | MB_ICONEXCLAMATION);
        return HOST_OPEN::Busy;
    case OS_LOCK_FAILED:
        break;
    }
    const int err = errno;
    // The lock refuses whatever is not a plain file under its name.
    const bool notAFile = err == EINVAL || err == EISDIR || err == ELOOP;
    AfxMessageBox("The plug-ins and sets of the host in " + UserPath(m_Folder) +
                      " cannot be changed: " +
                      (notAFile ? std::string(kLockFileName) +
                                      " is not a plain file (a folder, a link, a FIFO or a "
                                      "device is there under its name)"
                       : err != 0 ? std::string(std::strerror(err))
                                  : std::string("the folder cannot be written")),
                  MB_OK | MB_ICONEXCLAMATION);
    return HOST_OPEN::LockFailed;
}

HOST_OPEN CHostSession::LockSharedFolders(DWORD waitMs, bool bAfresh) {
    if (bAfresh) {
        UnlockSharedFolders();
    }
    // The host's folders: the session's model's, or, before it is made
    // (a writer locks before it loads), a model made for them.
    std::unique_ptr<CHostApp> pProbe;
    if (m_pHost == nullptr) {
        pProbe = std::make_unique<CHostApp>(m_Folder.c_str());
    }
    const CHostApp& host = m_pHost != nullptr ? *m_pHost : *pProbe;
    for (const HOST_FOLDERS& folders : host.GetPlugInFolders()) {
        if (folders.lockPath.empty() ||
            std::find(m_SharedLockPaths.begin(), m_SharedLockPaths.end(), folders.lockPath) !=
                m_SharedLockPaths.end()) {
            continue;
        }
        OS_LOCK lock;
        errno = 0;
        const OS_LOCK_RESULT taken = OS_TakeLock(folders.lockPath.c_str(), waitMs, &lock);
        if (taken == OS_LOCK_TAKEN) {
            m_SharedLocks.push_back(lock);
            m_SharedLockPaths.push_back(folders.lockPath);
            continue;
        }
        const int err = errno;
        UnlockSharedFolders();
        if (taken == OS_LOCK_BUSY) {
            AfxMessageBox("Another Vantro HX is changing the plug-ins of the shared folder " +
                              UserPath(folders.enabled) +
                              " for another host. Try again when it has finished.",
                          MB_OK | MB_ICONEXCLAMATION);
            return HOST_OPEN::Busy;
        }
        AfxMessageBox("The plug-ins and sets of the host in " + UserPath(m_Folder) +
                          " cannot be changed: the lock of the shared folder " +
                          UserPath(folders.enabled) + ", " + UserPath(folders.lockPath) +
                          ", cannot be taken" +
                          (err != 0 ? std::string(" (") + std::strerror(err) + ")" : ""),
                      MB_OK | MB_ICONEXCLAMATION);
        return HOST_OPEN::LockFailed;
    }
    return HOST_OPEN::Opened;
}

void CHostSession::UnlockSharedFolders() {
    // In the reverse order of their taking.
    while (!m_SharedLocks.empty()) {
        OS_ReleaseLock(&m_SharedLocks.back());
        m_SharedLocks.pop_back();
        m_SharedLockPaths.pop_back();
    }
}

void CHostSession::Unlock() {
    UnlockSharedFolders();
    OS_ReleaseLock(&m_Lock);
}

BOOL CHostSession::UnlockAndRemoveLockFile() {
    if (!IsLocked()) {
        return FALSE;
    }
    // The shared folders' lock files go too (under their locks: a host
    // waiting for one takes it on the file made anew).
    while (!m_SharedLocks.empty()) {
        OS_UnlockAndRemove(m_SharedLockPaths.back().c_str(), &m_SharedLocks.back());
        m_SharedLocks.pop_back();
        m_SharedLockPaths.pop_back();
    }
    return OS_UnlockAndRemove(LockPath().c_str(), &m_Lock);
}

BOOL CHostSession::IsLoadIncomplete() const {
    return m_pDoc != nullptr && m_pDoc->m_bLoadIncomplete ? TRUE : FALSE;
}

void CHostSession::RemoveStaleTemporaries() const {
    // Under the lock no other writer is at work: every temporary file of
    // the master file's is left over from one that was killed.
    const std::string pattern = m_Folder + kTempPrefix + "*";
    OS_FIND_DATA data;
    OS_HFIND find = OS_FindFirstEx(pattern.c_str(), &data, OS_FIND_BASIC);
    if (find == nullptr) {
        return;
    }
    do {
        // The wildcard ignores letter case; the program's names do not.
        if ((data.attributes & OS_ATTR_DIRECTORY) == 0 &&
            std::string_view(data.name).substr(0, kTempPrefix.size()) == kTempPrefix) {
            OS_DeleteFile((m_Folder + data.name).c_str());
        }
    } while (OS_FindNext(find, &data));
    OS_FindClose(find);
}

CHostWriteScope::CHostWriteScope(CHostSession& session, DWORD waitMs)
    : m_Session(session), m_Result(HOST_OPEN::Opened) {
    if (!session.IsLocked()) {
        m_Result = session.Lock(waitMs);
        m_bTook = m_Result == HOST_OPEN::Opened;
    }
}

CHostWriteScope::~CHostWriteScope() {
    if (m_bTook) {
        m_Session.Unlock();
    }
}
