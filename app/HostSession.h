// One host folder as the program works on it: the host model, the document
// loaded from the master file and the plug-in folders, the first-start
// defaults, and the writer lock that keeps a second writer of the same host
// out.
//
// One writer per host: every command or window action that moves plug-in
// files or writes the master file holds the host's lock (the file
// "config.VantroHX.lock" beside the master file) from loading to its end.
// A host that loads a shared MediaCore folder also holds that folder's lock
// ("config.VantroHX.lock" in the "Plug-ins\<version>" folder that holds it),
// taken after its own, so that the two hosts that share it never move its
// files at once.
// The command line opens a writing session (Open with bWriter) and keeps the
// lock until it ends. The window program keeps its session open and takes
// the lock around each switch or save (CHostWriteScope), loading again under
// it when another writer may have changed the folder meanwhile. Reading
// needs no lock. The lock ends with its process however that ends: there is
// nothing to clean up by hand.
//
//   CHostSession session;
//   if (session.Open(folder, TRUE) != HOST_OPEN::Opened) { ...the user was told why... }
//   session.Doc().SwitchPlugIns(...);
//   session.Doc().SaveMaster();
#pragma once

#include "app/HostFiles.h"
#include "app/PlugInAP.h"
#include "app/SwitchRecovery.h"
#include "lib/fw/MessageBox.h"
#include "lib/os/Lock.h"
#include "lib/os/Types.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CHostApp;
class CHostPreload;
class CVantroDoc;

// A host read as the program starts (CHostSession::Read), apart from any
// session, so that it can be read on another thread and taken up later.
struct HOST_READ {
    HOST_READ();
    ~HOST_READ();
    HOST_READ(const HOST_READ&) = delete;
    HOST_READ& operator=(const HOST_READ&) = delete;

    std::unique_ptr<CHostApp> pHost;
    std::unique_ptr<CVantroDoc> pDoc;
    RECOVERY_EXAMINATION recovery;
    // The counts of the categories met while reading (CPlugInAP).
    CATEGORY_COUNTS categoryCounts;
    // The messages the reading had for the user, when it kept them for the
    // session's thread to show.
    std::vector<CMessageBoxCapture::MESSAGE> messages;
};

enum class HOST_OPEN : int {
    Opened,     // loaded (and, for a writer, locked)
    BadFolder,  // not a folder, or a path too long or unreadable
    Busy,       // another writer of this host kept its lock for the whole wait
    LockFailed, // the lock cannot be taken (the folder cannot be written)
};

class CHostSession {
public:
    // How long a writer waits for another one to finish.
    static constexpr DWORD kWriterWaitMs = 5000;

    CHostSession();
    // Releases the lock; the host model and document go.
    ~CHostSession();
    CHostSession(const CHostSession&) = delete;
    CHostSession& operator=(const CHostSession&) = delete;

    // Opens the host in folder (Windows form, absolute): checks that it is
    // a folder, takes the lock first when bWriter (waiting up to waitMs),
    // then loads (Load). Anything but Opened comes after a message that
    // says why, with nothing loaded and no lock held.
    HOST_OPEN Open(const char* folder, BOOL bWriter, DWORD waitMs = kWriterWaitMs);
    // The same, taking up what pPreload read of the folder in the background
    // (waiting for its end) instead of reading again, when it read this
    // folder and the session is no writer.
    HOST_OPEN Open(const char* folder, BOOL bWriter, DWORD waitMs, CHostPreload* pPreload);

    // The folder as a session keeps it (with its trailing separator) when it
    // is a folder whose master file's path fits; FALSE otherwise.
    static BOOL FolderRoot(const char* folder, std::string& root);

    // Builds a fresh host model and document for the folder and loads them
    // as the program starts: the master file and the folders (LoadMaster),
    // then the first-start defaults. When the master file could not be read
    // completely the user is told so, and the document then refuses to
    // write or delete it. May be called again (the window program does, under
    // the lock, before it writes).
    void Load();
    // What Load does, into a HOST_READ, on whichever thread calls it; nothing
    // of a session and none of the thread's current host and document is
    // changed. With bKeepMessages the messages for the user are kept in it
    // instead of shown (the reading asks no question: each is answered as
    // the default handler answers).
    static std::unique_ptr<HOST_READ>
    Read(const std::string& root, const std::function<void(std::size_t, std::size_t)>& fnProgress,
         BOOL bKeepMessages);
    // Takes up a host read for this session's folder: shows the messages it
    // kept, then makes its host and document the session's (and the
    // thread's current ones), as at the end of Load.
    void Adopt(std::unique_ptr<HOST_READ> pRead);
    // Handed to each document Load builds (CVantroDoc::m_fnLoadProgress):
    // how far the reading of the plug-in files is. May be empty.
    std::function<void(std::size_t, std::size_t)> m_fnLoadProgress;

    // The writer lock alone, for a session that stays open: Opened when it
    // is held (also when it was held already), otherwise Busy or LockFailed
    // after a message. Under the lock, temporary files that a killed writer
    // left beside the master file are removed.
    HOST_OPEN Lock(DWORD waitMs = kWriterWaitMs);
    void Unlock();
    BOOL IsLocked() const { return OS_IsLockHeld(m_Lock) ? TRUE : FALSE; }
    // Removes the lock's file and releases the lock: for the uninstall, which
    // leaves nothing of the program beside the host. FALSE when not locked.
    BOOL UnlockAndRemoveLockFile();

    BOOL IsOpen() const { return m_pDoc != nullptr ? TRUE : FALSE; }
    // Whether the master file could not be read completely at the last Load.
    BOOL IsLoadIncomplete() const;

    // The folder (Windows form, with its trailing separator).
    const std::string& Folder() const { return m_Folder; }
    // The lock's path (Windows form).
    std::string LockPath() const;

    // Valid after a successful Open.
    CHostApp& Host() const { return *m_pHost; }
    CVantroDoc& Doc() const { return *m_pDoc; }
    // The journal of an interrupted switch (or uninstall), examined at the
    // last Load (under the lock, for a writer): present when one was found.
    const RECOVERY_EXAMINATION& Recovery() const { return m_Recovery; }

private:
    void RemoveStaleTemporaries() const;
    // After the host's own lock: the second lock of each shared folder the
    // host loads (two hosts move its files), in the order of the host's
    // folders; bAfresh: those held before are let go of first, otherwise
    // only the ones not held yet are taken. Opened, or Busy or LockFailed
    // after a message (none held).
    HOST_OPEN LockSharedFolders(DWORD waitMs, bool bAfresh);
    void UnlockSharedFolders();
    // Lets go of the host and document (the thread's current host goes back
    // to the one before the session's).
    void Release();

    std::string m_Folder;
    OS_LOCK m_Lock;
    // The shared folders' locks held with it, and their paths.
    std::vector<OS_LOCK> m_SharedLocks;
    std::vector<std::string> m_SharedLockPaths;
    std::unique_ptr<CHostApp> m_pHost;
    std::unique_ptr<CVantroDoc> m_pDoc;
    RECOVERY_EXAMINATION m_Recovery;
    CHostApp* m_pSavedCurrent = nullptr;
};

// The writer lock around one action of a session that stays open: takes it
// when it is not held, releases it at the end only when it took it.
class CHostWriteScope {
public:
    explicit CHostWriteScope(CHostSession& session, DWORD waitMs = CHostSession::kWriterWaitMs);
    ~CHostWriteScope();
    CHostWriteScope(const CHostWriteScope&) = delete;
    CHostWriteScope& operator=(const CHostWriteScope&) = delete;

    // Opened when the lock is held now; otherwise the user was told why.
    HOST_OPEN Result() const { return m_Result; }
    BOOL IsHeld() const { return m_Result == HOST_OPEN::Opened ? TRUE : FALSE; }

private:
    CHostSession& m_Session;
    HOST_OPEN m_Result;
    bool m_bTook = false;
};
