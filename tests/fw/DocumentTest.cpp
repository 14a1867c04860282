// The document's load and save, the atomic file write, and the
// message-box service that reports their failures.
#include "lib/fw/Document.h"

#include "lib/fw/Archive.h"
#include "lib/fw/MessageBox.h"
#include "lib/os/Paths.h"
#include "lib/os/Sys.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

constexpr DWORD kSignature = 0x766E6878;

// A document of texts, stored as signature, raw count and texts.
class CTextDoc : public CDocument {
public:
    std::vector<std::string> m_Texts;
    int m_nDeleteContents = 0;
    bool m_bFailStoring = false;
    CArchive* m_pLastArchive = nullptr;
    CDocument* m_pArchiveDocument = nullptr;

    void DeleteContents() override {
        ++m_nDeleteContents;
        m_Texts.clear();
    }
    void Serialize(CArchive& ar) override {
        m_pArchiveDocument = ar.m_pDocument;
        if (ar.IsStoring()) {
            if (m_bFailStoring) {
                throw CArchiveException(CArchiveException::generic);
            }
            ar << kSignature;
        } else {
            DWORD sig;
            ar >> sig;
        }
        SerializeStringArray(ar, m_Texts);
    }
};

std::string Native(const std::string& win) {
    return OS_ToNativePath(win.c_str());
}

std::set<std::string> Listing(const TempDir& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Native())) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// ---- The message-box service ------------------------------------------------

TEST(MessageBoxService, DefaultAnswersAndReplaceableHandler) {
    struct Case {
        UINT type;
        int answer;
    };
    const std::vector<Case> cases = {
        {MB_OK, IDOK},
        {MB_OK | MB_ICONEXCLAMATION, IDOK},
        {MB_OKCANCEL | MB_ICONQUESTION, IDOK},
        {MB_YESNO, IDNO},
        {MB_YESNOCANCEL, IDCANCEL},
        {MB_RETRYCANCEL, IDCANCEL},
        {MB_ABORTRETRYIGNORE, IDABORT},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AfxDefaultMessageBoxAnswer(c.type), c.answer) << c.type;
    }

    testing::internal::CaptureStderr();
    EXPECT_EQ(AfxMessageBox("Plain text"), IDOK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Plain text\n");

    std::vector<std::string> seen;
    AFX_MESSAGEBOX_HANDLER previous =
        AfxSetMessageBoxHandler([&](const std::string& text, UINT type) {
            seen.push_back(text + "/" + std::to_string(type));
            return IDYES;
        });
    EXPECT_FALSE(previous); // it was the default
    EXPECT_EQ(AfxMessageBox("Sure?", MB_YESNO | MB_ICONQUESTION), IDYES);
    {
        CMessageBoxCapture capture(IDCANCEL);
        EXPECT_EQ(AfxMessageBox("Captured", MB_OKCANCEL), IDCANCEL);
        CMessageBoxCapture inner; // default answers
        EXPECT_EQ(AfxMessageBox("Inner", MB_YESNO), IDNO);
        EXPECT_EQ(inner.Texts(), std::vector<std::string>{"Inner"});
        EXPECT_EQ(capture.Texts(), std::vector<std::string>{"Captured"});
        EXPECT_EQ(capture.Messages()[0].type, MB_OKCANCEL);
    }
    EXPECT_EQ(AfxMessageBox("Back", MB_OK), IDYES); // the outer handler is back
    EXPECT_EQ(seen, (std::vector<std::string>{"Sure?/36", "Back/0"}));
    AfxSetMessageBoxHandler(nullptr);
}

// ---- Loading and saving -----------------------------------------------------

TEST(Document, SaveThenOpen) {
    TempDir dir;
    const std::string path = dir.Win("config.VantroHX");
    CMessageBoxCapture capture;
    CTextDoc doc;
    doc.m_Texts = {"a.8bf", std::string(300, 'x'), ""};
    doc.SetModifiedFlag();
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.GetPathName(), path);
    EXPECT_EQ(doc.m_pArchiveDocument, &doc);
    EXPECT_EQ(Listing(dir), std::set<std::string>{"config.VantroHX"});
    const std::string bytes = dir.ReadFile("config.VantroHX");
    EXPECT_EQ(bytes.substr(0, 8), std::string("xhnv\x03\x00\x00\x00", 8));

    CTextDoc loaded;
    loaded.m_Texts = {"old content"};
    loaded.SetModifiedFlag();
    ASSERT_TRUE(loaded.OnOpenDocument(path.c_str()));
    EXPECT_EQ(loaded.m_Texts, doc.m_Texts);
    EXPECT_EQ(loaded.m_nDeleteContents, 1);
    EXPECT_FALSE(loaded.IsModified());
    EXPECT_EQ(loaded.GetPathName(), path);
    EXPECT_EQ(loaded.m_pArchiveDocument, &loaded);

    // Saving again replaces the file whole.
    doc.m_Texts = {"short"};
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    ASSERT_TRUE(loaded.OnOpenDocument(path.c_str()));
    EXPECT_EQ(loaded.m_Texts, std::vector<std::string>{"short"});
    EXPECT_EQ(Listing(dir), std::set<std::string>{"config.VantroHX"});
    EXPECT_TRUE(capture.Messages().empty());

    EXPECT_TRUE(loaded.OnNewDocument());
    EXPECT_TRUE(loaded.m_Texts.empty());
    EXPECT_TRUE(loaded.GetPathName().empty());
    EXPECT_FALSE(loaded.IsModified());
}

TEST(Document, OpenFailures) {
    TempDir dir;
    dir.WriteFile("cut.VantroHX", std::string("xhnv\x05\x00\x00\x00\x01", 9));
    dir.WriteFile("good.VantroHX", std::string("xhnv\x00\x00\x00\x00", 8));
    dir.WriteFile("folder/x", "");
    struct Case {
        const char* name;
        std::string path;
        int faultErrno; // 0: none; otherwise the file's opening fails with it
        std::string message;
        bool contentsDeleted;
    };
    const std::vector<Case> cases = {
        {"missing", dir.Win("none.VantroHX"), 0,
         Native(dir.Win("none.VantroHX")) + " was not found.", false},
        {"missing folder", dir.Win("no\\such.VantroHX"), 0,
         Native(dir.Win("no\\such.VantroHX")) + " was not found.", false},
        {"denied", dir.Win("good.VantroHX"), EACCES,
         "Access to " + Native(dir.Win("good.VantroHX")) + " was denied.", false},
        {"input error", dir.Win("good.VantroHX"), EIO, "Failed to open document.", false},
        {"a folder", dir.Win("folder"), 0, "Failed to open document.", false},
        {"damaged", dir.Win("cut.VantroHX"), 0, "Unexpected file format.", true},
        {"empty path", "", 0, "Invalid filename.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMessageBoxCapture capture;
        CTextDoc doc;
        doc.m_Texts = {"kept"};
        if (c.faultErrno != 0) {
            OS_FaultArm(1, c.faultErrno, 1u << static_cast<int>(OsOp::Open));
        }
        EXPECT_FALSE(doc.OnOpenDocument(c.path.c_str()));
        OS_FaultDisarm();
        ASSERT_EQ(capture.Messages().size(), 1u);
        EXPECT_EQ(capture.Messages()[0].text, c.message);
        EXPECT_EQ(capture.Messages()[0].type, MB_OK | MB_ICONEXCLAMATION);
        EXPECT_EQ(doc.m_nDeleteContents, c.contentsDeleted ? 1 : 0);
        EXPECT_TRUE(doc.GetPathName().empty());
        if (!c.contentsDeleted) {
            EXPECT_EQ(doc.m_Texts, std::vector<std::string>{"kept"});
        }
    }
}

TEST(Document, DamagedFileKeepsWhatWasRead) {
    TempDir dir;
    // Signature, five texts announced, two present.
    dir.WriteFile("cut.VantroHX", std::string("xhnv\x05\x00\x00\x00\x01"
                                              "a\x01"
                                              "b",
                                              12));
    CMessageBoxCapture capture;
    CTextDoc doc;
    EXPECT_FALSE(doc.OnOpenDocument(dir.Win("cut.VantroHX").c_str()));
    EXPECT_EQ(doc.m_Texts, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(capture.Texts(), std::vector<std::string>{"Unexpected file format."});
}

TEST(Document, SaveFailuresLeaveTheOldFileAlone) {
    TempDir dir;
    const std::string old = "the previous master file";
    dir.WriteFile("config.VantroHX", old);
    const std::string path = dir.Win("config.VantroHX");
    const std::string shown = Native(path);

    // Each file operation of the save in turn fails, with errors of each kind.
    struct Error {
        int err;
        std::string message;
    };
    const std::vector<Error> errors = {
        {EACCES, "Unable to write to " + shown + ", it is read-only or opened by someone else."},
        {EROFS, "Unable to write to " + shown + ", it is read-only or opened by someone else."},
        {ENOSPC, "There is not enough space on the disk to save " + shown + "."},
        {EIO, "Failed to save document."},
    };
    for (const Error& e : errors) {
        for (long n = 1;; ++n) {
            SCOPED_TRACE(testing::Message() << "errno " << e.err << " at operation " << n);
            CMessageBoxCapture capture;
            CTextDoc doc;
            doc.m_Texts = {"new", "content"};
            doc.SetModifiedFlag();
            OS_FaultArm(n, e.err);
            const BOOL saved = doc.OnSaveDocument(path.c_str());
            const bool fired = OS_FaultFired();
            OS_FaultDisarm();
            if (!fired) {
                // Every operation has failed once: the save now goes through.
                EXPECT_TRUE(saved);
                EXPECT_TRUE(capture.Messages().empty());
                dir.WriteFile("config.VantroHX", old);
                break;
            }
            EXPECT_FALSE(saved);
            EXPECT_TRUE(doc.IsModified());
            EXPECT_EQ(capture.Texts(), std::vector<std::string>{e.message});
            EXPECT_EQ(dir.ReadFile("config.VantroHX"), old);
            EXPECT_EQ(Listing(dir), std::set<std::string>{"config.VantroHX"});
            ASSERT_LT(n, 20);
        }
    }
}

TEST(Document, SaveRefusals) {
    TempDir dir;
    dir.WriteFile("config.VantroHX", "old");
    dir.WriteFile("folder/x", "");
    struct Case {
        const char* name;
        std::string path;
        bool failStoring;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"empty path", "", false, "Invalid filename."},
        {"ends with a separator", dir.Win("sub\\"), false, "Invalid filename."},
        {"a folder", dir.Win("folder"), false, "Invalid filename."},
        {"no such folder", dir.Win("none\\config.VantroHX"), false, "Invalid filename."},
        {"serialize fails", dir.Win("config.VantroHX"), true, "Failed to save document."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMessageBoxCapture capture;
        CTextDoc doc;
        doc.m_bFailStoring = c.failStoring;
        EXPECT_FALSE(doc.OnSaveDocument(c.path.c_str()));
        EXPECT_EQ(capture.Texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(dir.ReadFile("config.VantroHX"), "old");
        EXPECT_EQ(Listing(dir), (std::set<std::string>{"config.VantroHX", "folder"}));
    }
}

#ifndef _WIN32 // file modes
TEST(Document, ReadOnlyFileIsNotReplaced) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "permissions do not bind the superuser";
    }
    TempDir dir;
    dir.WriteFile("config.VantroHX", "old");
    std::filesystem::permissions(dir.Native() / "config.VantroHX",
                                 std::filesystem::perms::owner_read);
    const std::string path = dir.Win("config.VantroHX");
    CMessageBoxCapture capture;
    CTextDoc doc;
    EXPECT_FALSE(doc.OnSaveDocument(path.c_str()));
    EXPECT_EQ(capture.Texts(),
              std::vector<std::string>{"Unable to write to " + Native(path) +
                                       ", it is read-only or opened by someone else."});
    EXPECT_EQ(dir.ReadFile("config.VantroHX"), "old");
    EXPECT_EQ(Listing(dir), std::set<std::string>{"config.VantroHX"});
    std::filesystem::permissions(dir.Native() / "config.VantroHX",
                                 std::filesystem::perms::owner_all);
}
#endif

TEST(Document, AtomicWriteStepsAsideOfAnExistingTemporaryName) {
    TempDir dir;
    dir.WriteFile("config.VantroHX.vhxtmp", "someone else's");
    int err = -1;
    ASSERT_TRUE(AfxWriteFileAtomic(dir.Win("config.VantroHX").c_str(), "bytes", &err));
    EXPECT_EQ(err, 0);
    EXPECT_EQ(dir.ReadFile("config.VantroHX"), "bytes");
    EXPECT_EQ(dir.ReadFile("config.VantroHX.vhxtmp"), "someone else's");
    EXPECT_EQ(Listing(dir), (std::set<std::string>{"config.VantroHX", "config.VantroHX.vhxtmp"}));
    // An empty file is a file too.
    ASSERT_TRUE(AfxWriteFileAtomic(dir.Win("empty").c_str(), ""));
    EXPECT_EQ(dir.ReadFile("empty"), "");
}

} // namespace
