/*
 * Loads and saves a document through its Serialize and turns each failure into a message for the
 * user. Opening checks the name, the file and its size and prepares the archive before it clears
 * the old contents, so a failure up to then leaves them in place. Saving builds the whole output
 * in memory and only then writes it. Both record the path and clear the modified flag as their
 * last step. Errors travel as an errno value and an archive cause, from which the text functions
 * choose the wording.
 */
#include "lib/fw/Document.h"

#include "lib/fw/Archive.h"
#include "lib/fw/MessageBox.h"
#include "lib/os/FileWriter.h"
#include "lib/os/Files.h"
#include "lib/os/Paths.h"

#include <cerrno>
#include <memory>
#include <new>

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

namespace {

// The text with every "%1" replaced by the path in the user's form.
std::string WithPath(const char* text, const char* lpszPathName) {
    const std::string path =
        lpszPathName != nullptr && *lpszPathName != '\0' ? OS_ToNativePath(lpszPathName) : "";
    std::string out = text;
    for (std::size_t at = out.find("%1"); at != std::string::npos; at = out.find("%1", at)) {
        out.replace(at, 2, path);
        // Searching goes on behind the inserted path. A path that itself contains "%1", such as
        // "a%1", would otherwise be found and replaced again without end; here the search resumes
        // at 3.
        at += path.size();
    }
    return out;
}

// Such a path, "docs/" or "C:" for example, names a folder or drive and leaves no file name to
// save under. An empty path gives false, so the caller tests for that itself.
bool EndsWithSeparator(const std::string& path) {
    return !path.empty() && (path.back() == '\\' || path.back() == '/' || path.back() == ':');
}

// Runs Serialize and turns whatever it throws into a cause (0: it finished).
int SerializeCatching(CDocument& doc, CArchive& ar) {
    int cause = CArchiveException::none;
    try {
        doc.Serialize(ar);
    } catch (const CArchiveException& e) {
        // An exception that carries the cause none would read as success to the callers, so it
        // becomes generic.
        cause = e.m_cause != CArchiveException::none ? e.m_cause : CArchiveException::generic;
    } catch (const std::exception&) {
        // Running out of memory inside Serialize also ends up here and is reported as a general
        // failure.
        cause = CArchiveException::generic;
    }
    return cause;
}

} // namespace

std::string AfxLoadErrorText(const char* lpszPathName, int errnoValue, int archiveCause) {
    if (lpszPathName == nullptr || *lpszPathName == '\0') {
        return "Invalid filename.";
    }
    // The archive cause goes first; errnoValue counts only when the cause is none. A caller that
    // wants the system's error shown must therefore pass none.
    switch (archiveCause) {
    case CArchiveException::none:
        break;
    case CArchiveException::endOfFile:
    case CArchiveException::badIndex:
    case CArchiveException::badClass:
    case CArchiveException::badSchema:
        return "Unexpected file format.";
    default:
        return "Failed to open document.";
    }
    switch (errnoValue) {
    case ENOENT:
    case ENOTDIR:
        return WithPath("%1 was not found.", lpszPathName);
    case EACCES:
    case EPERM:
        return WithPath("Access to %1 was denied.", lpszPathName);
    default:
        return "Failed to open document.";
    }
}

std::string AfxSaveErrorText(const char* lpszPathName, int errnoValue, int archiveCause) {
    // A cause means that Serialize failed, before OnSaveDocument wrote anything, so no text about
    // the disk or the path would fit.
    if (archiveCause != CArchiveException::none) {
        return "Failed to save document.";
    }
    switch (errnoValue) {
    case ENOENT:
    case ENOTDIR:
    case EISDIR:
    case ENAMETOOLONG:
    case EINVAL:
        return "Invalid filename.";
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
    case EBUSY:
        return WithPath("Unable to write to %1, it is read-only or opened by someone else.",
                        lpszPathName);
    case ENOSPC:
#ifdef EDQUOT
    // Not every platform defines EDQUOT, hence the guard. A used-up quota gets the same text as a
    // full disk.
    case EDQUOT:
#endif
        return WithPath("There is not enough space on the disk to save %1.", lpszPathName);
    default:
        return "Failed to save document.";
    }
}

// The base has nothing to clear. The call comes before each new document and each load, so a
// version that frees data must cope with a document that is already empty.
void CDocument::DeleteContents() {}

BOOL CDocument::OnNewDocument() {
    DeleteContents();
    SetModifiedFlag(FALSE);
    m_strPathName.clear();
    return TRUE;
}

void CDocument::ReportSaveLoadError(const char* lpszPathName, bool bSaving, int errnoValue,
                                    int archiveCause) {
    AfxMessageBox(bSaving ? AfxSaveErrorText(lpszPathName, errnoValue, archiveCause)
                          : AfxLoadErrorText(lpszPathName, errnoValue, archiveCause),
                  MB_OK | MB_ICONEXCLAMATION);
}

BOOL CDocument::OnOpenDocument(const char* lpszPathName) {
    if (lpszPathName == nullptr || *lpszPathName == '\0') {
        ReportSaveLoadError(lpszPathName, false, ENOENT, CArchiveException::none);
        return FALSE;
    }
    // The file is read in pieces as it is loaded; a file whose size is not
    // known (nothing a master file is) is read whole first.
    OS_FILE_INFO info;
    // Cleared so that a value left by an earlier call cannot choose the message if the open fails
    // without setting errno.
    errno = 0;
    const OS_HFILE h = OS_OpenRead(lpszPathName, &info);
    if (h == OS_HFILE_ERROR) {
        ReportSaveLoadError(lpszPathName, false, errno, CArchiveException::none);
        return FALSE;
    }
    // Closes the handle on every way out, exceptions included. It is declared before pArchive and
    // so destroyed after it, which keeps the handle open as long as the archive that reads from
    // it.
    struct CloseFile {
        OS_HFILE h;
        ~CloseFile() { OS_Close(h); }
    } closeFile{h};
    const unsigned long long maxSize = GetMaxFileSize();
    // A limit of 0 means none. With a limit of 1000, a file of 1000 bytes passes and one of 1001
    // is refused as an unexpected file format.
    if (maxSize != 0 && info.size > 0 && static_cast<unsigned long long>(info.size) > maxSize) {
        // A file too big to be a document of this kind is not one.
        ReportSaveLoadError(lpszPathName, false, 0, CArchiveException::badSchema);
        return FALSE;
    }
    std::string bytes;
    std::unique_ptr<CArchive> pArchive;
    try {
        if (info.size > 0) {
            pArchive = std::make_unique<CArchive>(CArchive::load, h,
                                                  static_cast<unsigned long long>(info.size));
            // Reading the first piece now brings out an unreadable file while the old contents are
            // still there.
            if (!pArchive->ReadFirstPiece()) {
                ReportSaveLoadError(lpszPathName, false, pArchive->GetReadError(),
                                    CArchiveException::none);
                return FALSE;
            }
        } else {
            errno = 0;
            if (!OS_ReadWholeFile(lpszPathName, bytes, maxSize)) {
                // EFBIG under a limit gets the same message as the size check above; without a
                // limit it stays an ordinary system error.
                const bool bTooBig = errno == EFBIG && maxSize != 0;
                ReportSaveLoadError(lpszPathName, false, bTooBig ? 0 : errno,
                                    bTooBig ? CArchiveException::badSchema
                                            : CArchiveException::none);
                return FALSE;
            }
            pArchive = std::make_unique<CArchive>(CArchive::load, std::move(bytes));
        }
    } catch (const std::bad_alloc&) {
        ReportSaveLoadError(lpszPathName, false, ENOMEM, CArchiveException::none);
        return FALSE;
    }

    DeleteContents();
    SetModifiedFlag(TRUE); // until the whole file is in
    CArchive& ar = *pArchive;
    ar.m_pDocument = this;
    if (const int cause = SerializeCatching(*this, ar); cause != CArchiveException::none) {
        // A read of the file that failed on the way is the system's error.
        const int err = ar.GetReadError();
        // A failed read usually makes Serialize fail too, with a cause such as endOfFile. Passing
        // none instead lets the errno value choose the text, so the user is not told that the
        // format is wrong.
        ReportSaveLoadError(lpszPathName, false, err, err != 0 ? CArchiveException::none : cause);
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    m_strPathName = lpszPathName;
    return TRUE;
}

BOOL CDocument::OnSaveDocument(const char* lpszPathName) {
    if (lpszPathName == nullptr || *lpszPathName == '\0' || EndsWithSeparator(lpszPathName)) {
        ReportSaveLoadError(lpszPathName, true, EINVAL, CArchiveException::none);
        return FALSE;
    }
    CArchive ar(CArchive::store);
    ar.m_pDocument = this;
    // Nothing has touched the disk yet, so a failure here leaves an existing file as it was.
    if (const int cause = SerializeCatching(*this, ar); cause != CArchiveException::none) {
        ReportSaveLoadError(lpszPathName, true, 0, cause);
        return FALSE;
    }
    int err = 0;
    if (!AfxWriteFileAtomic(lpszPathName, ar.GetData(), &err, GetWriteFlags())) {
        ReportSaveLoadError(lpszPathName, true, err, CArchiveException::none);
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    m_strPathName = lpszPathName;
    return TRUE;
}

BOOL AfxWriteFileAtomic(const char* lpszPathName, const std::string& bytes, int* pErrno,
                        DWORD flags) {
    errno = 0;
    const BOOL ok = OS_WriteFileReplacing(lpszPathName, bytes, flags);
    // A failure never comes back as 0: if errno was not set, EIO stands in for it. On success the
    // caller gets 0, whatever errno holds.
    if (pErrno != nullptr) {
        *pErrno = ok ? 0 : (errno != 0 ? errno : EIO);
    }
    return ok;
}
