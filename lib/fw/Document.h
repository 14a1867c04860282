// The document: its contents live in the derived class, which stores and
// reads them in Serialize; the document reads and writes the whole file
// around an archive, saves atomically and tells the user, through the
// message-box service, when a file cannot be opened or saved.
//
// Messages (%1 is the file's path as the user knows it, in the platform's form):
//   opening:  "Invalid filename."                 (an empty path)
//             "%1 was not found."                 (no such file or folder)
//             "Access to %1 was denied."          (no permission)
//             "Unexpected file format."           (Serialize met damaged data, or the
//                                                  file is bigger than GetMaxFileSize)
//             "Failed to open document."          (anything else)
//   saving:   "Invalid filename."                 (empty path, a folder's name, no such folder)
//             "Unable to write to %1, it is read-only or opened by someone else."
//                                                 (no permission, read-only file system, busy)
//             "There is not enough space on the disk to save %1."   (disk or quota full)
//             "Failed to save document."          (anything else, Serialize failing included)
//
// Nothing throws out of these functions: an archive error (or exhausted
// memory) escaping Serialize is caught here and becomes a message and FALSE.
#pragma once

#include "lib/fw/CmdTarget.h"
#include "lib/os/Types.h"

#include <string>

class CArchive;

class CDocument : public CCmdTarget {
    DECLARE_DYNAMIC(CDocument)
public:
    CDocument() = default;
    CDocument(const CDocument&) = delete;
    CDocument& operator=(const CDocument&) = delete;
    ~CDocument() override = default;

    BOOL IsModified() const { return m_bModified ? TRUE : FALSE; }
    void SetModifiedFlag(BOOL bModified = TRUE) { m_bModified = bModified != FALSE; }

    // The file the document was last opened from or saved to (Windows form), or empty.
    const std::string& GetPathName() const { return m_strPathName; }
    void SetPathName(const std::string& path) { m_strPathName = path; }

    // Empties the document; the base does nothing.
    virtual void DeleteContents();

    // A new, empty document: DeleteContents, not modified, no path. TRUE.
    virtual BOOL OnNewDocument();

    // Reads the whole file, empties the document (DeleteContents) and loads
    // it with Serialize through a loading archive whose m_pDocument is this
    // document. TRUE when Serialize finished: the document is then not
    // modified and has the path. FALSE after a message: when the file could
    // not be read the document is left as it was; when Serialize failed it
    // keeps what was read before the failure and stays modified.
    virtual BOOL OnOpenDocument(const char* lpszPathName);

    // Stores the document with Serialize and writes the bytes atomically
    // (AfxWriteFileAtomic). TRUE when the new file is in place: the
    // document is then not modified and has the path. FALSE after a
    // message, with the old file as it was and no temporary file left.
    virtual BOOL OnSaveDocument(const char* lpszPathName);

    // The flags of the file writer (OS_NEWFILE_..., FileWriter.h) the save
    // writes through; the base: none.
    virtual DWORD GetWriteFlags() const { return 0; }
    // The largest file OnOpenDocument reads; a bigger one is refused with
    // "Unexpected file format." before anything of it is read. The base: no bound.
    virtual unsigned long long GetMaxFileSize() const { return 0; }

    // Shows the standard message for a failure to open (bSaving false) or
    // save a file: errnoValue is the system's error number (0 when unknown),
    // archiveCause a CArchiveException cause when Serialize failed (0 otherwise).
    virtual void ReportSaveLoadError(const char* lpszPathName, bool bSaving, int errnoValue,
                                     int archiveCause);

private:
    bool m_bModified = false;
    std::string m_strPathName;
    // The size of the file last read or written: room made for the next save.
    std::size_t m_nLastFileSize = 0;
};

// The standard message texts (see the top of this file), for the document
// and for tests.
std::string AfxLoadErrorText(const char* lpszPathName, int errnoValue, int archiveCause);
std::string AfxSaveErrorText(const char* lpszPathName, int errnoValue, int archiveCause);

// Writes bytes to path without ever leaving a half-written file there
// (OS_WriteFileReplacing, with flags): the bytes go into a new temporary file
// in the same folder, which is flushed to the disk, closed, and then renamed
// over path. An existing file at path that cannot be opened for writing
// (read-only) is not replaced. On any failure the temporary file is removed,
// path is left as it was, FALSE is returned and *pErrno (when given) holds
// the system's error number.
BOOL AfxWriteFileAtomic(const char* lpszPathName, const std::string& bytes, int* pErrno = nullptr,
                        DWORD flags = 0);
