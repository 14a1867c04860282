// The object archive: the one place that knows the bytes of the stored
// files and of the clipboard's sets.
//
// An archive either stores into a byte buffer or loads: from bytes in
// memory, or from an open file, which it reads in pieces through a buffer of
// its own (kFileBufferSize) so that a master file is never held whole. The
// texts it loads are copied into one pool (PooledText.h), which every text
// read from the archive shares and which outlives the archive as long as a
// text of it lives.
//
// Encodings (all integers little-endian, no padding):
//   BYTE, WORD, DWORD        1, 2 and 4 bytes; LONG and int are stored as a DWORD
//   text                     length prefix, then the bytes, no terminator:
//                              L 0..254         BYTE L
//                              L 255..65533     FF, WORD L
//                              L 65534 and more FF, FFFF, DWORD L
//                            the bytes are Windows-1252 (texts are UTF-8 in
//                            the program: converted both ways; a stored text
//                            that is UTF-8 already, as earlier versions wrote
//                            them, is taken as it is)
//                            wide form: FF, FEFF, a second prefix of the form
//                            above giving a count of UTF-16 units, then the
//                            UTF-16LE bytes (turned into UTF-8; a lone
//                            surrogate becomes U+FFFD); written for a text
//                            that Windows-1252 cannot hold
//   compact count            WORD n when n < 0xFFFF, else FFFF, DWORD n
//   raw count                DWORD
//   object reference         0000                 null
//                            FFFF schema len name new class (name of at most 63
//                                                 bytes), then the object
//                            8000+c (c 1..7FFE)   known class c, then the object
//                            7FFF DWORD           top bit set: known class (low
//                                                 31 bits), then the object;
//                                                 otherwise an object index
//                            1..7FFE              an object already stored
//   Index 0 is the null reference; every new class and every new object
//   takes the next index from 1, in the order in which they appear.
//
// Errors. Every read is checked against the bytes that are left; damaged
// data, a store through a loading archive and the like throw a
// CArchiveException from inside the archive. The exception never leaves the
// framework's own callers: CDocument::OnOpenDocument / OnSaveDocument catch
// it around Serialize, and code that reads an object of its own (a set from
// the clipboard) runs the read through AfxCatchArchiveErrors.
#pragma once

#include "lib/fw/Collections.h"
#include "lib/fw/Object.h"
#include "lib/fw/PooledText.h"
#include "lib/os/Types.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CDocument;

class CArchiveException : public std::exception {
public:
    enum Cause {
        none = 0,
        generic = 1,   // anything else (including exhausted memory)
        readOnly = 2,  // a store into a loading archive
        endOfFile = 3, // the data ends early
        writeOnly = 4, // a load from a storing archive
        badIndex = 5,  // an object or class index out of range, or of the wrong kind
        badClass = 6,  // a class that is unknown, not serialisable, or not the expected one
        badSchema = 7, // a stored schema that differs from the class's
    };
    explicit CArchiveException(Cause cause) : m_cause(cause) {}
    const char* what() const noexcept override;
    static const char* CauseName(int cause);

    Cause m_cause;
};

// What ReadObjectRef found.
struct CArchiveRef {
    enum Kind {
        null,          // the null reference
        newObject,     // a new object, created and read; the caller owns m_pObject
        backReference, // an object read earlier from this archive; not owned
    };
    Kind m_nKind = null;
    // The object (see m_nKind). For a back reference it is the pointer the
    // earlier read returned: its owner may have deleted it since, so it is
    // to be compared, never dereferenced.
    CObject* m_pObject = nullptr;
    // The object's class (null for the null reference).
    const CRuntimeClass* m_pClass = nullptr;
    // The object's index in the archive (0 for the null reference).
    DWORD m_nIndex = 0;
};

class CArchive {
public:
    enum Mode { store = 0, load = 1 };

    // A storing archive appends to bytes (normally empty); a loading one reads bytes.
    explicit CArchive(Mode nMode, std::string bytes = std::string());
    // Storing: starts with a copy of the bytes. Loading: reads them where
    // they are, so they must outlive the archive.
    CArchive(Mode nMode, const void* data, std::size_t size);
    // Loading from an open file, size bytes from its position (its size).
    // The archive reads it and leaves closing it to the caller. A file that
    // ends early ends the data there; a failing read throws generic and
    // leaves the system's error number in GetReadError.
    static constexpr std::size_t kFileBufferSize = 256 * 1024;
    CArchive(Mode nMode, OS_HFILE hFile, unsigned long long size);
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;
    ~CArchive();

    bool IsLoading() const { return m_nMode == load; }
    bool IsStoring() const { return m_nMode == store; }

    // Storing: what was stored so far.
    const std::string& GetData() const { return m_Data; }
    // Storing: hands the buffer over (the archive is then empty).
    std::string TakeData();
    // Loading: the read position, and the bytes still to be read. Storing: the size, and 0.
    std::size_t GetPosition() const { return IsLoading() ? m_nPos : m_Data.size(); }
    std::size_t BytesLeft() const { return IsLoading() ? m_nLoadSize - m_nPos : 0; }
    // Loading from a file: reads its first piece now, so that a file that
    // cannot be read at all is known before anything is taken apart. FALSE
    // after a failed read (GetReadError tells why).
    BOOL ReadFirstPiece();
    // The system's error number of a failed read of the file, or 0.
    int GetReadError() const { return m_nReadError; }

    // The document being read or written, when there is one.
    CDocument* m_pDocument = nullptr;

    // Readers that catch their own errors and read on (a set, a set list, a
    // signature that differs) note the damage here, so that the document can
    // tell a complete load from one that went on past damage.
    void NoteDamage() { ++m_nDamage; }
    int GetDamageCount() const { return m_nDamage; }

    // ---- Raw bytes ---------------------------------------------------------
    void Write(const void* data, std::size_t size);
    // Reads exactly size bytes (endOfFile when fewer are left, and nothing is read).
    void Read(void* data, std::size_t size);

    // ---- Integers ----------------------------------------------------------
    CArchive& operator<<(BYTE b);
    CArchive& operator<<(WORD w);
    CArchive& operator<<(DWORD dw);
    CArchive& operator<<(LONG l);
    CArchive& operator>>(BYTE& b);
    CArchive& operator>>(WORD& w);
    CArchive& operator>>(DWORD& dw);
    CArchive& operator>>(LONG& l);
    // Characters and flags would otherwise be stored as four bytes.
    CArchive& operator<<(char) = delete;
    CArchive& operator<<(bool) = delete;

    // ---- Texts -------------------------------------------------------------
    void WriteText(std::string_view text);
    std::string ReadText();
    // The next text as a view that is good until the next read from the
    // archive: of the buffer itself, or (for the wide form) of a conversion
    // the archive keeps.
    std::string_view ReadTextView();
    // The usual text (the short form, ASCII without a NUL byte) as a view
    // good until the next read; otherwise nothing is read and false is
    // returned (ReadTextView then reads it).
    bool TryReadPlainText(std::string_view& text);
    // The next text into a pooled text, up to its first NUL byte (such texts
    // are C strings everywhere they go): its bytes are copied into the pool
    // of the archive's texts.
    void ReadText(CPooledText& text);
    // The same with the whole text, NUL bytes and all (map keys are taken as
    // they are stored).
    void ReadWholeText(CPooledText& text);
    // The next count texts, each as ReadText(CPooledText&) reads it.
    void ReadTexts(CPooledText* const* texts, std::size_t count);
    // The next text as ReadText reads it, shared with an equal text read
    // shortly before through ReadSharedText or ShareText (texts that many
    // records repeat, as versions, keep one copy).
    // A reader of several such fields gives each a number below
    // kShareFields: the text last shared for that field is tried first.
    static constexpr unsigned kShareFields = 8;
    void ReadSharedText(CPooledText& text, unsigned nField = 0);
    // text becomes view, shared as ReadSharedText shares it.
    void ShareText(CPooledText& text, std::string_view view, unsigned nField = 0);
    // The next text as ReadText reads it, or the same bytes as like when it
    // is equal to like.
    void ReadTextLike(CPooledText& text, const CPooledText& like);
    // While SerializeMapStringToOb reads an entry's object, the entry's key
    // (a record may share its bytes); empty otherwise.
    // Loading: room for n more objects in the table of those read (for a
    // stored count of them, which a damaged file may overstate: never more
    // entries than a sixteenth of the bytes left, so that the table cannot
    // take more memory than the data).
    void ReserveObjects(std::size_t n) {
        m_LoadTable.reserve(m_LoadTable.size() + std::min(n, BytesLeft() / sizeof(LoadEntry)));
    }
    const CPooledText& GetLoadingKey() const { return m_LoadingKey; }
    void SetLoadingKey(const CPooledText& key) { m_LoadingKey = key; }
    // Loading: the pool of the texts read (for a reader that keeps a part
    // of a text it read as a view: CPooledText::AssignPooled).
    CTextPool* GetTextPool() const { return m_pTextPool; }
    CArchive& operator<<(const std::string& text) {
        WriteText(text);
        return *this;
    }
    CArchive& operator<<(const CPooledText& text) {
        WriteText(text.view());
        return *this;
    }
    CArchive& operator<<(const char* text) {
        WriteText(text != nullptr ? std::string_view(text) : std::string_view());
        return *this;
    }
    CArchive& operator>>(std::string& text) {
        text = ReadText();
        return *this;
    }
    CArchive& operator>>(CPooledText& text) {
        ReadText(text);
        return *this;
    }

    // ---- Counts ------------------------------------------------------------
    void WriteCount(DWORD n);
    DWORD ReadCount();
    void WriteRawCount(DWORD n) { *this << n; }
    DWORD ReadRawCount();

    // ---- Objects -----------------------------------------------------------
    // Stores a reference: null, an object stored before, or a new object
    // (its class introduced the first time) followed by its Serialize. The
    // object must be of a serialisable class (badClass otherwise).
    void WriteObject(const CObject* pObject);
    // Reads a reference. A new object is created by its class name and reads
    // itself; its class must be registered, creatable, of the stored schema
    // and (when pExpected is given) derived from pExpected — badClass /
    // badSchema otherwise, checked before anything is created. A back
    // reference must name an object of such a class too (badClass).
    CArchiveRef ReadObjectRef(const CRuntimeClass* pExpected);
    // The simple form: a new object (the caller owns it) or null. A back
    // reference is refused (badClass): it would hand out an object that
    // someone else owns.
    CObject* ReadObject(const CRuntimeClass* pExpected);

private:
    int m_nDamage = 0;
    void CheckStoring() const;
    void CheckLoading() const;
    DWORD ReadTextLength(bool& bWide);
    // The single-byte text of n bytes at p as the program holds it: a view of
    // the bytes (ASCII), or of their conversion, which m_WideText keeps.
    std::string_view SingleByteText(const char* p, std::size_t n);
    void ReadPooled(CPooledText& text, bool bCutAtNul);
    // Loading: the bytes buffered from the read position on, and where they are.
    std::size_t Buffered() const { return m_nBufStart + m_nBufLength - m_nPos; }
    const char* Here() const { return m_pBuf + (m_nPos - m_nBufStart); }
    // Makes at least need (at most kFileBufferSize) bytes from the read
    // position buffered, reading on in the file; false when the data ends first.
    bool Fill(std::size_t need);
    bool FillSlow(std::size_t need);
    void WriteIndex(WORD shortTag, DWORD index, bool bClass);
    DWORD NextIndex();
    const CRuntimeClass* ReadNewClass();
    const CRuntimeClass* LoadedClass(DWORD index) const;

    // A class or an object read, 16 bytes (a master file has one per record).
    struct LoadEntry {
        LoadEntry(bool bIsClass, const CRuntimeClass* pClass, CObject* pObj)
            : nClass(reinterpret_cast<std::uintptr_t>(pClass) | (bIsClass ? 1u : 0u)),
              pObject(pObj) {}
        bool IsClass() const { return (nClass & 1u) != 0; }
        const CRuntimeClass* Class() const {
            return reinterpret_cast<const CRuntimeClass*>(nClass & ~std::uintptr_t{1});
        }
        // The class, with its low bit set for a class's own entry.
        std::uintptr_t nClass;
        CObject* pObject;
    };
    static_assert(alignof(CRuntimeClass) >= 2);

    Mode m_nMode;
    std::string m_Data; // storing; loading from a text: the bytes
    // Loading: m_nBufLength bytes of the data from its offset m_nBufStart.
    const char* m_pBuf = nullptr;
    std::size_t m_nBufStart = 0;
    std::size_t m_nBufLength = 0;
    std::size_t m_nLoadSize = 0;
    std::size_t m_nPos = 0;
    // Loading from a file: the file and the buffer its pieces are read into.
    OS_HFILE m_hFile = OS_HFILE_ERROR;
    std::unique_ptr<char[]> m_pFileBuffer;
    int m_nReadError = 0;
    // Where ReadTextView keeps a text it converted, and one longer than the buffer.
    std::string m_WideText;
    std::string m_LongText;
    // Loading: the pool of the texts read into CPooledText.
    CTextPool* m_pTextPool = nullptr;
    // Texts read lately through ReadSharedText, by their hash.
    static constexpr std::size_t kSharedSlots = 1024;
    std::unique_ptr<CPooledText[]> m_pShared;
    CPooledText m_LastShared[kShareFields];
    CPooledText m_LoadingKey;
    DWORD m_nMapCount = 1;
    int m_nDepth = 0;
    std::vector<LoadEntry> m_LoadTable;
    std::unordered_map<const CObject*, DWORD> m_StoredObjects;
    std::unordered_map<const CRuntimeClass*, DWORD> m_StoredClasses;
};

// ---- Stored forms of the containers ----------------------------------------
//
// Loading adds to what a container holds already (a key present already gets
// the value read). Every loop is bounded by the data: a damaged count ends
// with endOfFile when the bytes run out, never with endless reading or
// allocation; entries read before the error stay.

// Compact count, then key text and value text per entry.
void SerializeMapStringToString(CArchive& ar, CMapStringToString& map);

// Compact count, then key text and object reference per entry. Loading puts
// null and new objects into the map (a key present already gets the new
// value; its old object is handed to onReplaced, or deleted when there is no
// onReplaced); a back reference is never put in: it goes to onBackReference
// (when given) and the entry is skipped. A class other than pExpected is
// badClass. Storing writes the entries in the map's order.
struct SERIALIZE_OB_MAP_HOOKS {
    std::function<void(std::string_view key, const CArchiveRef& ref)> onBackReference;
    std::function<void(std::string_view key, CObject* pOld)> onReplaced;
};
void SerializeMapStringToOb(CArchive& ar, CMapStringToOb& map, const CRuntimeClass* pExpected,
                            const SERIALIZE_OB_MAP_HOOKS& hooks = {});

// Raw count, then each text.
void SerializeStringArray(CArchive& ar, std::vector<std::string>& texts);

// Raw count, then each element's own stored form without any tag. Loading
// creates each element from pClass, lets it read itself and appends it (the
// list owns it when it is an owning list; the caller otherwise); an element
// whose read fails is deleted and the error goes on.
void SerializeObListUntagged(CArchive& ar, CObList& list, const CRuntimeClass* pClass);

// The loop for a stored count of items whose reader may swallow its own
// errors: calls readOne nCount times, but stops with endOfFile as soon as the
// data is used up, and with generic when one call read nothing (which would
// otherwise repeat for ever).
void ArchiveReadItems(CArchive& ar, DWORD nCount, const std::function<void()>& readOne);

// Runs fn and catches what an archive throws (and exhausted memory). TRUE
// when fn finished; FALSE with the cause (CArchiveException::Cause) in
// *pCause otherwise.
BOOL AfxCatchArchiveErrors(const std::function<void()>& fn, int* pCause = nullptr);
