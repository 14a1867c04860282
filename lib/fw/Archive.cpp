/*
 * Stores integers, texts and objects as bytes and reads them back from memory or, piece by piece,
 * from a file. Storing appends to m_Data; loading moves m_nPos over a buffer that FillSlow refills
 * from the file, which ends the life of earlier text views. Classes and objects share one sequence
 * of numbers, and loading must fill m_LoadTable in the order in which WriteObject gave them out,
 * or later references point at the wrong entry. Errors travel as CArchiveException until
 * AfxCatchArchiveErrors turns them into a result.
 */
#include "lib/fw/Archive.h"

#include "lib/os/Files.h"
#include "lib/os/LittleEndian.h"
#include "lib/os/Text.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>

namespace {

// The tags of an object reference.
constexpr WORD kNullTag = 0x0000;
constexpr WORD kNewClassTag = 0xFFFF;
// Index 0x7FFF has no short form because it would read as this tag, and with kClassTag added it
// would read as kNewClassTag.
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
        // Thrown before the count goes up, because the destructor does not run for a guard whose
        // constructor throws. 256 levels pass, the 257th fails.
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

CArchive::CArchive(Mode nMode, std::string bytes) : m_nMode(nMode), m_Data(std::move(bytes)) {
    if (IsLoading()) {
        m_LoadTable.push_back(LoadEntry{false, nullptr, nullptr}); // index 0: null
        m_pTextPool = CTextPool::Create();
        m_pBuf = m_Data.data();
        m_nBufLength = m_nLoadSize = m_Data.size();
    }
}

// For loading the bytes are not copied, so the caller keeps them alive as long as the archive and
// the text views into it. For storing they are copied and become the start of the output.
CArchive::CArchive(Mode nMode, const void* data, std::size_t size) : m_nMode(nMode) {
    if (data == nullptr) {
        size = 0;
    }
    if (IsLoading()) {
        m_LoadTable.push_back(LoadEntry{false, nullptr, nullptr});
        m_pTextPool = CTextPool::Create();
        m_pBuf = static_cast<const char*>(data);
        m_nBufLength = m_nLoadSize = size;
    } else if (size != 0) {
        m_Data.assign(static_cast<const char*>(data), size);
    }
}

CArchive::CArchive(Mode nMode, OS_HFILE hFile, unsigned long long size) : m_nMode(nMode) {
    if (IsLoading()) {
        m_LoadTable.push_back(LoadEntry{false, nullptr, nullptr});
        m_pTextPool = CTextPool::Create();
        m_hFile = hFile;
        // Capped at half the range of size_t, so that sums of positions and lengths cannot wrap
        // round.
        m_nLoadSize = static_cast<std::size_t>(
            std::min<unsigned long long>(size, static_cast<std::size_t>(-1) / 2));
        // Not cleared: only the bytes read into it are ever looked at.
        m_pFileBuffer.reset(new char[kFileBufferSize]);
        m_pBuf = m_pFileBuffer.get();
    }
}

CArchive::~CArchive() {
    if (m_pTextPool != nullptr) {
        m_pTextPool->Release();
    }
}

BOOL CArchive::ReadFirstPiece() {
    try {
        Fill(std::min(kFileBufferSize, BytesLeft()));
    } catch (const CArchiveException&) {
        // Only a failed OS_Read sets m_nReadError and gives FALSE. A file that ends early is no
        // error here; it shows later, when a read runs past the end.
        return m_nReadError == 0 ? TRUE : FALSE;
    }
    return TRUE;
}

bool CArchive::FillSlow(std::size_t need) {
    if (m_hFile == OS_HFILE_ERROR || need > kFileBufferSize) {
        return false;
    }
    // What is left of the buffer moves to its start, and the file fills
    // the rest (as far as the data goes).
    char* const buffer = m_pFileBuffer.get();
    // Taken before m_nBufStart moves, since it depends on the old start. If the buffer holds 100
    // bytes from position 0 and m_nPos is 90, the last 10 go to the front, m_nBufStart becomes 90
    // and new bytes follow behind them.
    const std::size_t kept = Buffered();
    if (kept != 0 && m_nPos != m_nBufStart) {
        std::memmove(buffer, Here(), kept);
    }
    m_nBufStart = m_nPos;
    m_nBufLength = kept;
    while (m_nBufLength < kFileBufferSize && m_nBufStart + m_nBufLength < m_nLoadSize) {
        const std::size_t room =
            std::min(kFileBufferSize - m_nBufLength, m_nLoadSize - m_nBufStart - m_nBufLength);
        const long n = OS_Read(m_hFile, buffer + m_nBufLength, static_cast<unsigned long>(room));
        if (n < 0) {
            // Must not be 0, since ReadFirstPiece tells a read error by it; EIO stands in when
            // errno is not set.
            m_nReadError = errno != 0 ? errno : EIO;
            Throw(CArchiveException::generic);
        }
        if (n == 0) {
            // The announced size is lowered to the real one, so later checks against BytesLeft
            // work with what the file holds.
            m_nLoadSize = m_nBufStart + m_nBufLength; // the file ended early
            break;
        }
        m_nBufLength += static_cast<std::size_t>(n);
    }
    return Buffered() >= need;
}

bool CArchive::Fill(std::size_t need) {
    return Buffered() >= need || FillSlow(need);
}

// Hands out the bytes only: the numbers given to classes and objects stay, so further storing
// continues the old numbering.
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
    auto* out = static_cast<char*>(data);
    while (size != 0) {
        // Copying goes on across refills, so size may exceed the buffer: 25 bytes with 10 buffered
        // take 10, refill, then take 15.
        if (Buffered() == 0 && !Fill(1)) {
            Throw(CArchiveException::endOfFile);
        }
        const std::size_t n = std::min(size, Buffered());
        std::memcpy(out, Here(), n);
        out += n;
        m_nPos += n;
        size -= n;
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
    // Goes through DWORD, keeping the bit pattern: -1 is stored as FF FF FF FF, and the cast on
    // reading gives -1 again.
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
    // 200 is stored as C8, 300 as FF 2C 01, and 70000 as FF FF FF 70 11 01 00. The WORD form stops
    // below 0xFFFE because ReadTextLength takes that value as the mark of the wide form.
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
            // The conversion stops at a NUL, which is why texts with one are kept out of this
            // branch. Three units are stored as FF FE FF, the length 03, then six bytes.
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

// The view points into the buffer, m_LongText or m_WideText, so it holds only until the next read;
// callers copy or use it before that.
std::string_view CArchive::ReadTextView() {
    CheckLoading();
    // The usual text, shorter than 255 bytes, read straight from the buffer
    // (the master file holds about ten per record); anything else, and a
    // text that runs past the end, takes the checked way below.
    constexpr std::size_t kShortForm = 256;
    const std::size_t want = std::min(kShortForm, BytesLeft());
    if (want != 0 && Fill(want)) {
        const char* p = Here();
        const std::size_t n = static_cast<BYTE>(*p);
        // The prefix takes one byte, so with 5 bytes buffered n = 4 fits and n = 5 does not. When
        // the test fails nothing has been consumed, and the checked way reads the prefix again.
        if (n < 0xFF && n < Buffered()) {
            m_nPos += 1 + n;
            return SingleByteText(p + 1, n);
        }
    }
    bool bWide;
    const DWORD n = ReadTextLength(bWide);
    // Computed in 64 bits: doubling 0x80000001 in 32 bits would wrap to 2 and pass the check
    // below. That check comes before m_LongText grows, so a damaged length cannot ask for more
    // memory than the data has bytes.
    const unsigned long long bytes = bWide ? 2ull * n : n;
    if (bytes > BytesLeft()) {
        Throw(CArchiveException::endOfFile);
    }
    const auto size = static_cast<std::size_t>(bytes);
    const char* p;
    if (Fill(size)) {
        p = Here();
        m_nPos += size;
    } else {
        // Longer than the buffer: read on its own (the data holds it).
        m_LongText.resize(size);
        Read(m_LongText.data(), size);
        p = m_LongText.data();
    }
    if (bWide) {
        m_WideText = OS_Utf16LeToUtf8(reinterpret_cast<const unsigned char*>(p), n);
        return m_WideText;
    }
    return SingleByteText(p, size);
}

std::string_view CArchive::SingleByteText(const char* p, std::size_t n) {
    const std::string_view bytes(p, n);
    if (!OS_HasNonAscii(bytes)) {
        return bytes;
    }
    m_WideText = OS_TextFromSingleByte(bytes);
    return m_WideText;
}

namespace {

// Whether n bytes are ASCII without a NUL, eight at a time.
bool IsPlainAscii(const char* p, std::size_t n) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighs = 0x8080808080808080ull;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, sizeof w);
        // The high bit of a byte comes out set when the byte is 0 or at least 0x80. 0x00 minus
        // 0x01 borrows to 0xFF, and ~w keeps its high bit; 0x41 gives 0x40 & 0xBE = 0 and passes;
        // bytes from 0x80 are caught by the OR with w. A borrow reaches the next byte only after a
        // zero byte, when the answer is already false.
        if ((((w - kOnes) & ~w) | w) & kHighs) {
            return false;
        }
    }
    for (; i < n; ++i) {
        const auto c = static_cast<unsigned char>(p[i]);
        if (c == 0 || c >= 0x80) {
            return false;
        }
    }
    return true;
}

std::uint64_t Load8(const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

std::uint32_t Load4(const char* p) {
    std::uint32_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// Up to 16 bytes of a text (its first and last eight, or four, or three
// bytes), read in fixed loads: for its hash, and to compare short texts
// without a call.
struct TEXT_ENDS {
    std::uint64_t head;
    std::uint64_t tail;
};
TEXT_ENDS EndsOf(const char* p, std::size_t n) {
    // The two loads overlap so that together they cover a text of up to 16 bytes: n = 10 gives
    // bytes 0 to 7 and 2 to 9, n = 5 gives 0 to 3 and 1 to 4, and n = 1 takes its one byte three
    // times. Longer texts leave out their middle.
    if (n >= 8) {
        return {Load8(p), Load8(p + n - 8)};
    }
    if (n >= 4) {
        return {Load4(p), Load4(p + n - 4)};
    }
    if (n != 0) {
        return {static_cast<BYTE>(p[0]) |
                    (static_cast<std::uint64_t>(static_cast<BYTE>(p[n / 2])) << 8) |
                    (static_cast<std::uint64_t>(static_cast<BYTE>(p[n - 1])) << 16),
                0};
    }
    return {0, 0};
}

// Whether n bytes at a and b are the same.
bool SameBytes(const char* a, const char* b, std::size_t n) {
    // Up to 16 bytes the ends cover the whole text, so equal ends prove equal bytes. Longer texts
    // need the full comparison.
    if (n <= 16) {
        const TEXT_ENDS x = EndsOf(a, n);
        const TEXT_ENDS y = EndsOf(b, n);
        return x.head == y.head && x.tail == y.tail;
    }
    return CPooledText::Equal(std::string_view(a, n), std::string_view(b, n));
}

// A text up to its first NUL byte.
std::string_view UpToNul(std::string_view v) {
    const void* nul = std::memchr(v.data(), '\0', v.size());
    return nul == nullptr ? v : v.substr(0, static_cast<const char*>(nul) - v.data());
}

} // namespace

// The quick way for short texts of plain ASCII. On false m_nPos has not moved, so the caller can
// read the same text again through ReadTextView, which also reports the errors.
bool CArchive::TryReadPlainText(std::string_view& text) {
    if (!IsLoading()) {
        return false;
    }
    const std::size_t buffered = Buffered();
    if (buffered == 0) {
        return false;
    }
    const char* p = Here();
    const std::size_t n = static_cast<BYTE>(*p);
    if (n == 0xFF) {
        return false;
    }
    if (n >= buffered) {
        if (n >= BytesLeft() || !Fill(1 + n)) {
            return false;
        }
        // Fill may have moved the bytes to the front of the buffer, so the old pointer is stale.
        p = Here();
    }
    if (!IsPlainAscii(p + 1, n)) {
        return false;
    }
    m_nPos += 1 + n;
    text = std::string_view(p + 1, n);
    return true;
}

void CArchive::ReadText(CPooledText& text) {
    ReadPooled(text, true);
}

void CArchive::ReadWholeText(CPooledText& text) {
    ReadPooled(text, false);
}

void CArchive::ReadPooled(CPooledText& text, bool bCutAtNul) {
    std::string_view v;
    if (!TryReadPlainText(v)) {
        v = ReadTextView();
        // Needed only on this path, since TryReadPlainText refuses texts holding a NUL.
        // ReadWholeText turns it off and keeps such a text whole.
        if (bCutAtNul) {
            v = UpToNul(v);
        }
    }
    if (v.empty()) {
        text.clear();
    } else {
        text.AssignPooled(m_pTextPool, v);
    }
}

void CArchive::ReadTexts(CPooledText* const* texts, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        ReadPooled(*texts[i], true);
    }
}

// Lets equal texts use the same bytes. The last text of the field is tried first, which catches a
// value repeated from record to record, then a hashed table of earlier texts; only a miss in both
// calls AssignPooled.
void CArchive::ShareText(CPooledText& text, std::string_view v, unsigned nField) {
    CheckLoading();
    if (v.empty()) {
        text.clear();
        return;
    }
    CPooledText& last = m_LastShared[nField % kShareFields];
    if (last.size() == v.size() && SameBytes(last.data(), v.data(), v.size())) {
        if (!text.SharesBytesWith(last)) {
            text = last;
        }
        return;
    }
    if (m_pShared == nullptr) {
        m_pShared.reset(new CPooledText[kSharedSlots]);
    }
    // The slot is picked by the length and the first and last eight bytes
    // (a slot keeps the last text met; equal texts always meet there).
    const TEXT_ENDS ends = EndsOf(v.data(), v.size());
    std::uint64_t hash =
        (ends.head * 0x9E3779B97F4A7C15ull) ^ (ends.tail * 0xC2B2AE3D27D4EB4Full) ^ v.size();
    hash ^= hash >> 29;
    // After the shift 24 bits remain, and the mask reaches all slots only if kSharedSlots is a
    // power of two.
    CPooledText& slot = m_pShared[(hash * 0x9E3779B97F4A7C15ull >> 40) & (kSharedSlots - 1)];
    // Texts longer than 16 bytes that differ only in the middle fall into the same slot, so the
    // slot is compared in full and a different text replaces its content.
    if (slot.size() != v.size() || !SameBytes(slot.data(), v.data(), v.size())) {
        slot.AssignPooled(m_pTextPool, v);
    }
    if (!text.SharesBytesWith(slot)) {
        text = slot;
    }
    last = slot;
}

void CArchive::ReadSharedText(CPooledText& text, unsigned nField) {
    std::string_view v;
    if (!TryReadPlainText(v)) {
        v = UpToNul(ReadTextView());
    }
    ShareText(text, v, nField);
}

void CArchive::ReadTextLike(CPooledText& text, const CPooledText& like) {
    std::string_view v;
    if (!TryReadPlainText(v)) {
        v = UpToNul(ReadTextView());
    }
    if (!like.empty() && CPooledText::Equal(v, like.view())) {
        text = like;
    } else if (v.empty()) {
        text.clear();
    } else {
        text.AssignPooled(m_pTextPool, v);
    }
}

// ---- Counts -----------------------------------------------------------------

void CArchive::WriteCount(DWORD n) {
    // 0xFFFF itself needs the long form because it is the mark: 5 is stored as 05 00, 65535 as FF
    // FF FF FF 00 00.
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

// Takes four bytes without the 0xFFFF mark of ReadCount, so the two must not be exchanged for the
// same data.
DWORD CArchive::ReadRawCount() {
    DWORD dw;
    *this >> dw;
    return dw;
}

// ---- Objects: storing -------------------------------------------------------

DWORD CArchive::NextIndex() {
    // Numbers above 31 bits would run into kBigClassTag. Loading calls this for the entries it
    // adds to m_LoadTable as well, so the same limit holds both ways.
    if (m_nMapCount > kMaxIndex) {
        Throw(CArchiveException::generic);
    }
    return m_nMapCount++;
}

// Object 5 is stored as 05 00 and class 3 as 03 80. Index 0x8000 takes the long form: FF 7F 00 80
// 00 00 for an object, FF 7F 00 80 00 80 for a class.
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
    // An object met before is stored as its number only, which keeps shared pointers shared. The
    // key is the address, so stored objects must stay alive until storing is finished; a new
    // object at a freed address would be taken for the old one.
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
        // The class takes its number before the object does, as in ReadNewClass, so the first
        // object of a new class is one above its class.
        m_StoredClasses.emplace(pClass, NextIndex());
    }
    // Registered before Serialize runs, so a pointer back to this object from inside it becomes a
    // reference instead of endless recursion.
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
    // A NUL inside would make FromName look up a shorter name than the one stored.
    if (std::memchr(name, '\0', nameLength) != nullptr) {
        Throw(CArchiveException::badClass);
    }
    const CRuntimeClass* pClass = CRuntimeClass::FromName(name);
    // Unknown classes, classes that cannot create objects and schema 0xFFFF, which WriteObject
    // refuses too, give badClass; a known class of another schema gives badSchema below.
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
    if (index == 0 || index >= m_LoadTable.size() || !m_LoadTable[index].IsClass()) {
        Throw(CArchiveException::badIndex);
    }
    return m_LoadTable[index].Class();
}

CArchiveRef CArchive::ReadObjectRef(const CRuntimeClass* pExpected) {
    CheckLoading();
    WORD tag;
    *this >> tag;

    const CRuntimeClass* pClass = nullptr;
    DWORD objectIndex = 0;
    // Tested first, since 0xFFFF has the bit of kClassTag as well and would read as class index
    // 0x7FFF.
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
        if (objectIndex >= m_LoadTable.size() || m_LoadTable[objectIndex].IsClass()) {
            Throw(CArchiveException::badIndex);
        }
        const LoadEntry& entry = m_LoadTable[objectIndex];
        if (pExpected != nullptr && !entry.Class()->IsDerivedFrom(pExpected)) {
            Throw(CArchiveException::badClass);
        }
        ref.m_nKind = CArchiveRef::backReference;
        // The object may still be in the middle of its own Serialize when the reference comes from
        // inside it. It belongs to whoever receives it as newObject.
        ref.m_pObject = entry.pObject;
        ref.m_pClass = entry.Class();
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
        // Entered before Serialize, at the number WriteObject gave it, so that references from
        // inside the object find it.
        m_LoadTable.push_back(LoadEntry{false, pClass, pObject});
        NextIndex();
        DepthGuard guard(m_nDepth);
        pObject->Serialize(*this);
    } catch (...) {
        // The entry must not keep pointing at the object deleted below. push_back itself may have
        // thrown, in which case there is no entry at this index.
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

// For callers that become the owner of what they read: a back reference would give the object a
// second owner, so it is refused.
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
    // The data limits the count: 1,000,000 announced entries with 600 bytes left and 3 bytes each
    // reserve 200.
    const std::size_t fits = ar.BytesLeft() / minEntryBytes;
    map.Reserve(static_cast<std::size_t>(map.GetCount()) + std::min<std::size_t>(n, fits));
}

// The object of a map entry, read while the archive offers the entry's key.
CArchiveRef ReadWithKey(CArchive& ar, const CRuntimeClass* pExpected) {
    // The destructor clears the key on an exception too. A map read inside the object sets and
    // clears the same key, so an object must fetch its own key before it reads such a map.
    struct KeyReset {
        CArchive& ar;
        ~KeyReset() { ar.SetLoadingKey(CPooledText()); }
    } reset{ar};
    return ar.ReadObjectRef(pExpected);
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
    // The least an entry takes is one length byte for the key and a two-byte tag for the object.
    ReserveForStoredCount(ar, map, n, 3);
    ar.ReserveObjects(n);
    for (DWORD i = 0; i < n; ++i) {
        if (ar.BytesLeft() == 0) {
            throw CArchiveException(CArchiveException::endOfFile);
        }
        CPooledText key;
        ar.ReadWholeText(key);
        const std::size_t hash = CMapStringToOb::KeyHash(key);
        map.PrefetchKey(hash);
        ar.SetLoadingKey(key);
        CArchiveRef ref = ReadWithKey(ar, pExpected);
        // A back reference does not enter the map, for the object already has its owner; the hook,
        // if set, is told instead.
        if (ref.m_nKind == CArchiveRef::backReference) {
            if (hooks.onBackReference) {
                hooks.onBackReference(key, ref);
            }
            continue;
        }
        // The key moves into a new entry; an entry present already keeps its own.
        CMapStringToOb::CPair& entry = map.TakeKeySlot(std::move(key), hash);
        // The new object is in place before the old one goes, so the hook sees a complete map.
        // Without a hook the old object is deleted here, as the map owned it.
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
    // Texts are appended to what the vector holds, and nothing is reserved by the count, so a
    // damaged one stops at the end of the data.
    const DWORD n = ar.ReadRawCount();
    for (DWORD i = 0; i < n; ++i) {
        if (ar.BytesLeft() == 0) {
            throw CArchiveException(CArchiveException::endOfFile);
        }
        texts.push_back(ar.ReadText());
    }
}

// Items are stored without class or number, so reading can create only pClass, and an object
// listed twice comes back as two. A null has no form here and is refused.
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
            // Not in the list yet, so nobody else would delete it. Items read before it stay in
            // the list.
            delete p;
            throw;
        }
        list.AddTail(p);
    });
}

void ArchiveReadItems(CArchive& ar, DWORD nCount, const std::function<void()>& readOne) {
    for (DWORD i = 0; i < nCount; ++i) {
        // An item that reads no bytes would let a damaged count run through up to 0xFFFFFFFF
        // rounds without reaching the end of the data, so an unmoved position is an error.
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
        // An exception whose cause is none must still count as a failure. Exceptions of other
        // types, apart from bad_alloc, pass through to the caller.
        cause = e.m_cause != CArchiveException::none ? e.m_cause : CArchiveException::generic;
    } catch (const std::bad_alloc&) {
        cause = CArchiveException::generic;
    }
    if (pCause != nullptr) {
        *pCause = cause;
    }
    return cause == CArchiveException::none ? TRUE : FALSE;
}
