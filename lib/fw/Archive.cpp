#include "lib/fw/Archive.h"

#include "lib/os/LittleEndian.h"
#include "lib/os/Text.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// The tags of an object reference.
constexpr WORD kNullTag = 0x0000;
constexpr WORD kNewClassTag = 0xFFFF;
constexpr WORD kBigObjectTag = 0x7FFF;
constexpr WORD kClassTag = 0x8000;
constexpr DWORD kBigClassTag = 0x80000000;
// The highest index that has a short form.
constexpr DWORD kMaxShortIndex = 0x7FFE;
// The highest index the long form can carry.
constexpr DWORD kMaxIndex = 0x7FFFFFFF;
// The longest class name read.
constexpr WORD kMaxClassName = 63;
// Objects read inside objects read inside ...: far beyond anything stored,
// low enough that hostile data cannot exhaust the stack.
constexpr int kMaxDepth = 256;

[[noreturn]] void Throw(CArchiveException::Cause cause) {
    throw CArchiveException(cause);
}

// Counts the objects being read or written inside one another.
class DepthGuard {
public:
    explicit DepthGuard(int& depth) : m_rDepth(depth) {
        if (m_rDepth >= kMaxDepth) {
            Throw(CArchiveException::generic);
        }
        ++m_rDepth;
    }
    ~DepthGuard() { --m_rDepth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    int& m_rDepth;
};

} // namespace

// ---- CArchiveException ------------------------------------------------------

const char* CArchiveException::CauseName(int cause) {
    switch (cause) {
    case none:
        return "none";
    case generic:
        return "generic";
    case readOnly:
        return "readOnly";
    case endOfFile:
        return "endOfFile";
    case writeOnly:
        return "writeOnly";
    case badIndex:
        return "badIndex";
    case badClass:
        return "badClass";
    case badSchema:
        return "badSchema";
    default:
        return "unknown";
    }
}

const char* CArchiveException::what() const noexcept {
    return CauseName(m_cause);
}

// ---- Construction and raw bytes --------------------------------------------

CArchive::CArchive(Mode nMode, std::string bytes) : m_nMode(nMode) {
    if (IsLoading()) {
        m_LoadTable.push_back(LoadEntry{false, nullptr, nullptr}); // index 0: null
        // The bytes go to the pool of the texts read from them: a text is
        // ended where it stands instead of being copied.
        m_pTextPool = CTextPool::Create();
        m_nLoadSize = bytes.size();
        m_pLoad = m_pTextPool->Adopt(std::move(bytes));
    } else {
        m_Data = std::move(bytes);
    }
}

CArchive::CArchive(Mode nMode, const void* data, std::size_t size)
    : CArchive(nMode, data != nullptr ? std::string(static_cast<const char*>(data), size)
                                      : std::string()) {}

CArchive::~CArchive() {
    if (m_pTextPool != nullptr) {
        m_pTextPool->Release();
    }
}

std::string CArchive::TakeData() {
    std::string out;
    out.swap(m_Data);
    m_nPos = 0;
    return out;
}

void CArchive::CheckStoring() const {
    if (!IsStoring()) {
        Throw(CArchiveException::readOnly);
    }
}

void CArchive::CheckLoading() const {
    if (!IsLoading()) {
        Throw(CArchiveException::writeOnly);
    }
}

void CArchive::Write(const void* data, std::size_t size) {
    CheckStoring();
    if (size != 0) {
        m_Data.append(static_cast<const char*>(data), size);
    }
}

void CArchive::Read(void* data, std::size_t size) {
    CheckLoading();
    if (size > BytesLeft()) {
        Throw(CArchiveException::endOfFile);
    }
    if (size != 0) {
        std::memcpy(data, m_pLoad + m_nPos, size);
        m_nPos += size;
    }
}

// ---- Integers ---------------------------------------------------------------

CArchive& CArchive::operator<<(BYTE b) {
    Write(&b, 1);
    return *this;
}

CArchive& CArchive::operator<<(WORD w) {
    const unsigned char bytes[2] = {static_cast<unsigned char>(w),
                                    static_cast<unsigned char>(w >> 8)};
    Write(bytes, 2);
    return *this;
}

CArchive& CArchive::operator<<(DWORD dw) {
    const unsigned char bytes[4] = {
        static_cast<unsigned char>(dw), static_cast<unsigned char>(dw >> 8),
        static_cast<unsigned char>(dw >> 16), static_cast<unsigned char>(dw >> 24)};
    Write(bytes, 4);
    return *this;
}

CArchive& CArchive::operator<<(LONG l) {
    return *this << static_cast<DWORD>(l);
}

CArchive& CArchive::operator>>(BYTE& b) {
    Read(&b, 1);
    return *this;
}

CArchive& CArchive::operator>>(WORD& w) {
    unsigned char bytes[2];
    Read(bytes, 2);
    w = OS_GetLE16(bytes);
    return *this;
}

CArchive& CArchive::operator>>(DWORD& dw) {
    unsigned char bytes[4];
    Read(bytes, 4);
    dw = OS_GetLE32(bytes);
    return *this;
}

CArchive& CArchive::operator>>(LONG& l) {
    DWORD dw;
    *this >> dw;
    l = static_cast<LONG>(dw);
    return *this;
}

// ---- Texts ------------------------------------------------------------------

namespace {

// The length prefix of a text, in bytes (or, in the wide form, UTF-16 units).
void WriteTextLength(CArchive& ar, std::size_t n) {
    if (n < 0xFF) {
        ar << static_cast<BYTE>(n);
    } else if (n < 0xFFFE) {
        ar << static_cast<BYTE>(0xFF) << static_cast<WORD>(n);
    } else {
        if (n > 0xFFFFFFFFu) {
            Throw(CArchiveException::generic);
        }
        ar << static_cast<BYTE>(0xFF) << static_cast<WORD>(0xFFFF) << static_cast<DWORD>(n);
    }
}

} // namespace

void CArchive::WriteText(std::string_view text) {
    CheckStoring();
    // The single-byte form holds Windows-1252, as the Windows program reads
    // it; a text with a character that code page has not, or whose bytes
    // would read back as UTF-8, goes in the wide form. (A text that is not
    // UTF-8 at all, or holds a NUL byte, which the program does not make,
    // keeps its bytes.)
    if (OS_HasNonAscii(text)) {
        std::string cp1252;
        if (OS_TextToSingleByte(text, cp1252)) {
            WriteTextLength(*this, cp1252.size());
            Write(cp1252.data(), cp1252.size());
            return;
        }
        if (OS_IsUtf8(text) && text.find('\0') == std::string_view::npos) {
            const std::u16string wide = OS_Utf8ToUtf16(std::string(text).c_str());
            *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(0xFFFE);
            WriteTextLength(*this, wide.size());
            for (const char16_t unit : wide) {
                *this << static_cast<WORD>(unit);
            }
            return;
        }
    }
    WriteTextLength(*this, text.size());
    Write(text.data(), text.size());
}

// The length prefix; bWide when it announced UTF-16 units. In the wide form
// the second prefix's WORD 0xFFFE is a plain length.
DWORD CArchive::ReadTextLength(bool& bWide) {
    bWide = false;
    BYTE b;
    *this >> b;
    if (b < 0xFF) {
        return b;
    }
    WORD w;
    *this >> w;
    if (w == 0xFFFE) {
        bWide = true;
        *this >> b;
        if (b < 0xFF) {
            return b;
        }
        *this >> w;
    }
    if (w < 0xFFFF) {
        return w;
    }
    DWORD dw;
    *this >> dw;
    return dw;
}

std::string CArchive::ReadText() {
    return std::string(ReadTextView());
}

std::string_view CArchive::ReadTextView() {
    CheckLoading();
    // The usual text, shorter than 255 bytes, read straight from the buffer
    // (the master file holds about ten per record); anything else, and a
    // text that runs past the end, takes the checked way below.
    if (m_nPos < m_nLoadSize) {
        const std::size_t n = static_cast<BYTE>(m_pLoad[m_nPos]);
        if (n < 0xFF && n < m_nLoadSize - m_nPos) {
            const char* p = m_pLoad + m_nPos + 1;
            m_nPos += 1 + n;
            return SingleByteText(p, n);
        }
    }
    bool bWide;
    const DWORD n = ReadTextLength(bWide);
    const unsigned long long bytes = bWide ? 2ull * n : n;
    if (bytes > BytesLeft()) {
        Throw(CArchiveException::endOfFile);
    }
    const char* p = m_pLoad + m_nPos;
    m_nPos += static_cast<std::size_t>(bytes);
    if (bWide) {
        m_WideText = OS_Utf16LeToUtf8(reinterpret_cast<const unsigned char*>(p), n);
        return m_WideText;
    }
    return SingleByteText(p, n);
}

std::string_view CArchive::SingleByteText(const char* p, std::size_t n) {
    const std::string_view bytes(p, n);
    if (!OS_HasNonAscii(bytes)) {
        return bytes;
    }
    m_WideText = OS_TextFromSingleByte(bytes);
    return m_WideText;
}

void CArchive::ReadText(CPooledText& text) {
    ReadPooled(text, true);
}

void CArchive::ReadWholeText(CPooledText& text) {
    ReadPooled(text, false);
}

char* CArchive::EndInPlace(const char* p, std::size_t n) {
    // The text moves one byte down, over the last byte of what came before
    // it (its length, at least), and its NUL goes where its last byte was.
    char* const text = m_pLoad + (p - m_pLoad) - 1;
    std::memmove(text, p, n);
    text[n] = '\0';
    return text;
}

void CArchive::ReadPooled(CPooledText& text, bool bCutAtNul) {
    const std::string_view v = ReadTextView();
    if (v.empty()) {
        text.clear();
        return;
    }
    // A narrow text is ended in the archive's bytes; a wide one, converted,
    // is copied into the pool's blocks.
    const bool bInPlace = v.data() >= m_pLoad && v.data() < m_pLoad + m_nLoadSize;
    const char* p =
        bInPlace ? EndInPlace(v.data(), v.size()) : m_pTextPool->Add(v.data(), v.size());
    const std::size_t n = bCutAtNul ? std::strlen(p) : v.size();
    if (n == 0) {
        text.clear();
    } else {
        text.AssignPooled(m_pTextPool, p, n);
    }
}

void CArchive::ReadTexts(CPooledText* const* texts, std::size_t count) {
    CheckLoading();
    // Where each text is: the usual short form, all inside the buffer.
    const char* const data = m_pLoad;
    const std::size_t size = m_nLoadSize;
    std::size_t starts[kMaxTextRun];
    std::size_t lengths[kMaxTextRun];
    std::size_t pos = m_nPos;
    bool bRun = count <= kMaxTextRun;
    for (std::size_t i = 0; bRun && i < count; ++i) {
        const std::size_t n = pos < size ? static_cast<BYTE>(data[pos]) : 0xFF;
        bRun = n < 0xFF && n < size - pos;
        starts[i] = pos + 1;
        lengths[i] = n;
        pos += 1 + n;
    }
    if (!bRun || count == 0) {
        for (std::size_t i = 0; i < count; ++i) {
            ReadPooled(*texts[i], true);
        }
        return;
    }
    // The whole run moves one byte down, over the first text's length byte;
    // then each text's NUL goes over the next one's length byte (the last
    // one's over its own last byte). A NUL byte anywhere in the run (an empty
    // text's length byte, or a text's own) sends every text through the
    // search for its first NUL.
    const std::size_t first = starts[0];
    const std::size_t runLength = pos - first;
    if (OS_HasNonAscii(std::string_view(data + first, runLength))) {
        // A text of the run is converted from its single-byte form: each
        // text is read on its own.
        for (std::size_t i = 0; i < count; ++i) {
            ReadPooled(*texts[i], true);
        }
        return;
    }
    const bool bNul = std::memchr(data + first, '\0', runLength) != nullptr;
    char* const out = m_pLoad + first - 1;
    std::memmove(out, data + first, runLength);
    for (std::size_t i = 0; i < count; ++i) {
        char* const text = out + (starts[i] - first);
        std::size_t n = lengths[i];
        text[n] = '\0';
        if (bNul) {
            n = std::strlen(text);
        }
        if (n == 0) {
            texts[i]->clear();
        } else {
            texts[i]->AssignPooled(m_pTextPool, text, n);
        }
    }
    m_nPos = pos;
}

// ---- Counts -----------------------------------------------------------------

void CArchive::WriteCount(DWORD n) {
    if (n < 0xFFFF) {
        *this << static_cast<WORD>(n);
    } else {
        *this << static_cast<WORD>(0xFFFF) << n;
    }
}

DWORD CArchive::ReadCount() {
    WORD w;
    *this >> w;
    if (w != 0xFFFF) {
        return w;
    }
    DWORD dw;
    *this >> dw;
    return dw;
}

DWORD CArchive::ReadRawCount() {
    DWORD dw;
    *this >> dw;
    return dw;
}

// ---- Objects: storing -------------------------------------------------------

DWORD CArchive::NextIndex() {
    if (m_nMapCount > kMaxIndex) {
        Throw(CArchiveException::generic);
    }
    return m_nMapCount++;
}

void CArchive::WriteIndex(WORD shortTag, DWORD index, bool bClass) {
    if (index <= kMaxShortIndex) {
        *this << static_cast<WORD>(shortTag | index);
    } else {
        *this << kBigObjectTag << (bClass ? (kBigClassTag | index) : index);
    }
}

void CArchive::WriteObject(const CObject* pObject) {
    CheckStoring();
    if (pObject == nullptr) {
        *this << kNullTag;
        return;
    }
    if (auto it = m_StoredObjects.find(pObject); it != m_StoredObjects.end()) {
        WriteIndex(0, it->second, false);
        return;
    }
    const CRuntimeClass* pClass = pObject->GetRuntimeClass();
    const std::size_t nameLength = std::strlen(pClass->m_lpszClassName);
    if (pClass->m_wSchema == 0xFFFF || nameLength == 0 || nameLength > kMaxClassName) {
        Throw(CArchiveException::badClass); // a reader could not take it back
    }
    if (auto it = m_StoredClasses.find(pClass); it != m_StoredClasses.end()) {
        WriteIndex(kClassTag, it->second, true);
    } else {
        *this << kNewClassTag << static_cast<WORD>(pClass->m_wSchema)
              << static_cast<WORD>(nameLength);
        Write(pClass->m_lpszClassName, nameLength);
        m_StoredClasses.emplace(pClass, NextIndex());
    }
    m_StoredObjects.emplace(pObject, NextIndex());
    DepthGuard guard(m_nDepth);
    const_cast<CObject*>(pObject)->Serialize(*this);
}

// ---- Objects: loading -------------------------------------------------------

const CRuntimeClass* CArchive::ReadNewClass() {
    WORD schema;
    WORD nameLength;
    *this >> schema >> nameLength;
    if (nameLength == 0 || nameLength > kMaxClassName) {
        Throw(CArchiveException::badClass);
    }
    char name[kMaxClassName + 1];
    Read(name, nameLength);
    name[nameLength] = '\0';
    if (std::memchr(name, '\0', nameLength) != nullptr) {
        Throw(CArchiveException::badClass);
    }
    const CRuntimeClass* pClass = CRuntimeClass::FromName(name);
    if (pClass == nullptr || pClass->m_pfnCreateObject == nullptr || pClass->m_wSchema == 0xFFFF) {
        Throw(CArchiveException::badClass);
    }
    if (pClass->m_wSchema != schema) {
        Throw(CArchiveException::badSchema);
    }
    m_LoadTable.push_back(LoadEntry{true, pClass, nullptr});
    NextIndex();
    return pClass;
}

const CRuntimeClass* CArchive::LoadedClass(DWORD index) const {
    if (index == 0 || index >= m_LoadTable.size() || !m_LoadTable[index].bClass) {
        Throw(CArchiveException::badIndex);
    }
    return m_LoadTable[index].pClass;
}

CArchiveRef CArchive::ReadObjectRef(const CRuntimeClass* pExpected) {
    CheckLoading();
    WORD tag;
    *this >> tag;

    const CRuntimeClass* pClass = nullptr;
    DWORD objectIndex = 0;
    if (tag == kNewClassTag) {
        pClass = ReadNewClass();
    } else if ((tag & kClassTag) != 0) {
        pClass = LoadedClass(tag & ~kClassTag);
    } else if (tag == kBigObjectTag) {
        DWORD dw;
        *this >> dw;
        if ((dw & kBigClassTag) != 0) {
            pClass = LoadedClass(dw & ~kBigClassTag);
        } else {
            objectIndex = dw;
        }
    } else {
        objectIndex = tag;
    }

    CArchiveRef ref;
    if (pClass == nullptr) {
        if (objectIndex == 0) {
            return ref; // null
        }
        if (objectIndex >= m_LoadTable.size() || m_LoadTable[objectIndex].bClass) {
            Throw(CArchiveException::badIndex);
        }
        const LoadEntry& entry = m_LoadTable[objectIndex];
        if (pExpected != nullptr && !entry.pClass->IsDerivedFrom(pExpected)) {
            Throw(CArchiveException::badClass);
        }
        ref.m_nKind = CArchiveRef::backReference;
        ref.m_pObject = entry.pObject;
        ref.m_pClass = entry.pClass;
        ref.m_nIndex = objectIndex;
        return ref;
    }

    if (pExpected != nullptr && !pClass->IsDerivedFrom(pExpected)) {
        Throw(CArchiveException::badClass);
    }
    CObject* pObject = pClass->CreateObject();
    if (pObject == nullptr) {
        Throw(CArchiveException::generic);
    }
    const DWORD index = static_cast<DWORD>(m_LoadTable.size());
    try {
        m_LoadTable.push_back(LoadEntry{false, pClass, pObject});
        NextIndex();
        DepthGuard guard(m_nDepth);
        pObject->Serialize(*this);
    } catch (...) {
        if (index < m_LoadTable.size()) {
            m_LoadTable[index].pObject = nullptr;
        }
        delete pObject;
        throw;
    }
    ref.m_nKind = CArchiveRef::newObject;
    ref.m_pObject = pObject;
    ref.m_pClass = pClass;
    ref.m_nIndex = index;
    return ref;
}

CObject* CArchive::ReadObject(const CRuntimeClass* pExpected) {
    CArchiveRef ref = ReadObjectRef(pExpected);
    if (ref.m_nKind == CArchiveRef::backReference) {
        Throw(CArchiveException::badClass);
    }
    return ref.m_pObject;
}

// ---- Stored forms of the containers -----------------------------------------

namespace {

// Makes room in a map for the entries a stored count announces, so that the
// index is not rebuilt again and again while they are read. A damaged count
// cannot make it reserve more than the data could hold: every entry takes at
// least minEntryBytes.
template <class MAP>
void ReserveForStoredCount(const CArchive& ar, MAP& map, DWORD n, std::size_t minEntryBytes) {
    const std::size_t fits = ar.BytesLeft() / minEntryBytes;
    map.Reserve(static_cast<std::size_t>(map.GetCount()) + std::min<std::size_t>(n, fits));
}

} // namespace

void SerializeMapStringToString(CArchive& ar, CMapStringToString& map) {
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD>(map.GetCount()));
        for (const auto& [key, value] : map) {
            ar << key << value;
        }
        return;
    }
    const DWORD n = ar.ReadCount();
    ReserveForStoredCount(ar, map, n, 2);
    for (DWORD i = 0; i < n; ++i) {
        if (ar.BytesLeft() == 0) {
            throw CArchiveException(CArchiveException::endOfFile);
        }
        std::string key = ar.ReadText();
        std::string value = ar.ReadText();
        map.SetAt(key, value);
    }
}

void SerializeMapStringToOb(CArchive& ar, CMapStringToOb& map, const CRuntimeClass* pExpected,
                            const SERIALIZE_OB_MAP_HOOKS& hooks) {
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD>(map.GetCount()));
        for (const auto& [key, value] : map) {
            ar << key;
            ar.WriteObject(value);
        }
        return;
    }
    const DWORD n = ar.ReadCount();
    ReserveForStoredCount(ar, map, n, 3);
    for (DWORD i = 0; i < n; ++i) {
        if (ar.BytesLeft() == 0) {
            throw CArchiveException(CArchiveException::endOfFile);
        }
        CPooledText key;
        ar.ReadWholeText(key);
        const std::size_t hash = CMapStringToOb::KeyHash(key);
        map.PrefetchKey(hash);
        CArchiveRef ref = ar.ReadObjectRef(pExpected);
        if (ref.m_nKind == CArchiveRef::backReference) {
            if (hooks.onBackReference) {
                hooks.onBackReference(key, ref);
            }
            continue;
        }
        // The key moves into a new entry; an entry present already keeps its own.
        CMapStringToOb::CPair& entry = map.TakeKeySlot(std::move(key), hash);
        CObject* pOld = entry.value;
        entry.value = ref.m_pObject;
        if (pOld != nullptr && pOld != ref.m_pObject) {
            if (hooks.onReplaced) {
                hooks.onReplaced(entry.key, pOld);
            } else {
                delete pOld;
            }
        }
    }
}

void SerializeStringArray(CArchive& ar, std::vector<std::string>& texts) {
    if (ar.IsStoring()) {
        ar.WriteRawCount(static_cast<DWORD>(texts.size()));
        for (const std::string& text : texts) {
            ar << text;
        }
        return;
    }
    const DWORD n = ar.ReadRawCount();
    for (DWORD i = 0; i < n; ++i) {
        if (ar.BytesLeft() == 0) {
            throw CArchiveException(CArchiveException::endOfFile);
        }
        texts.push_back(ar.ReadText());
    }
}

void SerializeObListUntagged(CArchive& ar, CObList& list, const CRuntimeClass* pClass) {
    if (ar.IsStoring()) {
        ar.WriteRawCount(static_cast<DWORD>(list.GetCount()));
        for (CObject* p : list) {
            if (p == nullptr) {
                throw CArchiveException(CArchiveException::generic);
            }
            p->Serialize(ar);
        }
        return;
    }
    if (pClass == nullptr || pClass->m_pfnCreateObject == nullptr) {
        throw CArchiveException(CArchiveException::badClass);
    }
    ArchiveReadItems(ar, ar.ReadRawCount(), [&] {
        CObject* p = pClass->CreateObject();
        if (p == nullptr) {
            throw CArchiveException(CArchiveException::generic);
        }
        try {
            p->Serialize(ar);
        } catch (...) {
            delete p;
            throw;
        }
        list.AddTail(p);
    });
}

void ArchiveReadItems(CArchive& ar, DWORD nCount, const std::function<void()>& readOne) {
    for (DWORD i = 0; i < nCount; ++i) {
        const std::size_t before = ar.GetPosition();
        if (ar.BytesLeft() == 0) {
            throw CArchiveException(CArchiveException::endOfFile);
        }
        readOne();
        if (ar.GetPosition() == before) {
            throw CArchiveException(CArchiveException::generic);
        }
    }
}

BOOL AfxCatchArchiveErrors(const std::function<void()>& fn, int* pCause) {
    int cause = CArchiveException::none;
    try {
        fn();
    } catch (const CArchiveException& e) {
        cause = e.m_cause != CArchiveException::none ? e.m_cause : CArchiveException::generic;
    } catch (const std::bad_alloc&) {
        cause = CArchiveException::generic;
    }
    if (pCause != nullptr) {
        *pCause = cause;
    }
    return cause == CArchiveException::none ? TRUE : FALSE;
}
