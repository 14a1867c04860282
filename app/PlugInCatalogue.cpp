// The catalogue of plug-in files read: its file, read with every length
// and count checked, and written whole beside the master file.
#include "app/PlugInCatalogue.h"

#include "app/PlugInAP.h"
#include "lib/os/FileWriter.h"
#include "lib/os/Files.h"
#include "lib/os/LittleEndian.h"
#include "lib/os/Text.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <system_error>

namespace {

// What the file is, and the version of its form.
constexpr std::string_view kHeader = "VantroHX catalogue 2\n";
// The count of entries (DWORD) and the checksum (QWORD) after the last.
constexpr std::size_t kTrailer = 4 + 8;
// The five texts of an entry after its facts.
constexpr int kTexts = 5;

std::uint64_t Get64(const char* p) {
    const auto* b = reinterpret_cast<const BYTE*>(p);
    return static_cast<std::uint64_t>(OS_GetLE32(b)) |
           (static_cast<std::uint64_t>(OS_GetLE32(b + 4)) << 32);
}

std::uint32_t Get32(const char* p) {
    return OS_GetLE32(reinterpret_cast<const BYTE*>(p));
}

void Put32(std::string& out, std::uint32_t v) {
    const char bytes[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                           static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)};
    out.append(bytes, sizeof bytes);
}

void Put64(std::string& out, std::uint64_t v) {
    Put32(out, static_cast<std::uint32_t>(v));
    Put32(out, static_cast<std::uint32_t>(v >> 32));
}

void PutText(std::string& out, std::string_view text) {
    Put32(out, static_cast<std::uint32_t>(text.size()));
    out.append(text);
}

// A text the program can hold: UTF-8, no NUL (every text of a record ends
// at its first NUL), not longer than the catalogue takes. Almost every text
// is ASCII, which is UTF-8 as it is.
bool IsSoundText(std::string_view text) {
    return text.size() <= CPlugInCatalogue::kMaxText &&
           std::memchr(text.data(), '\0', text.size()) == nullptr &&
           (!OS_HasNonAscii(text) || OS_IsUtf8(text));
}

// Takes one length-prefixed text at at, bounded by end; false when it runs
// past the end. Its bytes are not looked at.
bool TakeText(const std::string& bytes, std::size_t& at, std::size_t end, std::string_view* out) {
    if (end - at < 4) {
        return false;
    }
    const std::uint32_t n = Get32(bytes.data() + at);
    at += 4;
    if (n > end - at) {
        return false;
    }
    *out = std::string_view(bytes.data() + at, n);
    at += n;
    return true;
}

// The same, and the text must be sound.
bool ReadText(const std::string& bytes, std::size_t& at, std::size_t end, std::string_view* out) {
    return TakeText(bytes, at, end, out) && IsSoundText(*out);
}

// The index's key of a file: its folder's byte, then its relative path.
struct KEY {
    char text[OS_MAX_PATH + 2];
    std::size_t size = 0;
    bool Make(std::string_view relative, std::uint8_t side) {
        if (relative.size() > OS_MAX_PATH) {
            return false;
        }
        text[0] = static_cast<char>(side);
        std::memcpy(text + 1, relative.data(), relative.size());
        size = relative.size() + 1;
        return true;
    }
    std::string_view View() const { return std::string_view(text, size); }
};

} // namespace

std::uint64_t CPlugInCatalogue::Checksum(std::string_view bytes) {
    // FNV-1a over the bytes eight at a time (a little-endian word a step),
    // then over the last few one at a time: a catalogue of 200,000 entries
    // is checked at every start that reads it.
    constexpr std::uint64_t kPrime = 0x100000001b3ull;
    std::uint64_t hash = 0xcbf29ce484222325ull;
    std::size_t i = 0;
    for (; bytes.size() - i >= 8; i += 8) {
        hash ^= Get64(bytes.data() + i);
        hash *= kPrime;
    }
    for (; i < bytes.size(); ++i) {
        hash ^= static_cast<unsigned char>(bytes[i]);
        hash *= kPrime;
    }
    return hash;
}

CPlugInCatalogue::CPlugInCatalogue() = default;

CPlugInCatalogue::~CPlugInCatalogue() {
    if (m_Loader.joinable()) {
        m_Loader.join();
    }
}

void CPlugInCatalogue::StartLoad(const char* path) {
    if (path == nullptr || m_Loader.joinable()) {
        return;
    }
    m_LoadingPath = path;
    try {
        m_Loader = std::thread([this] { m_bLoaded = LoadNow(m_LoadingPath.c_str()); });
    } catch (const std::system_error&) {
        m_LoadingPath.clear(); // no thread: Load reads it then
    }
}

BOOL CPlugInCatalogue::Load(const char* path) {
    if (m_Loader.joinable()) {
        m_Loader.join();
        if (path != nullptr && m_LoadingPath == path) {
            return m_bLoaded;
        }
    }
    return LoadNow(path);
}

BOOL CPlugInCatalogue::LoadNow(const char* path) {
    std::string bytes;
    if (path == nullptr || !OS_ReadWholeFile(path, bytes, kMaxFileSize)) {
        m_Index.clear();
        m_Bytes.clear();
        m_nFileSize = 0;
        return FALSE;
    }
    return LoadBytes(std::move(bytes));
}

BOOL CPlugInCatalogue::LoadBytes(std::string bytes) {
    m_Index.clear();
    m_nFileSize = bytes.size();
    m_Bytes = std::move(bytes);
    const std::string& b = m_Bytes;
    const auto refuse = [this] {
        m_Index.clear();
        m_Bytes.clear();
        return FALSE;
    };
    if (b.size() < kHeader.size() + kTrailer || b.compare(0, kHeader.size(), kHeader) != 0) {
        return refuse();
    }
    const std::size_t end = b.size() - kTrailer;
    if (Get64(b.data() + end + 4) != Checksum(std::string_view(b.data(), end + 4))) {
        return refuse();
    }
    const std::uint32_t count = Get32(b.data() + end);
    // Each entry takes at least its fixed fields: a count the bytes cannot
    // hold is refused before anything is reserved for it.
    constexpr std::size_t kLeast = 4 + 1 + 8 + 8 + 4 + 4 * kTexts;
    if (count > (end - kHeader.size()) / kLeast) {
        return refuse();
    }
    m_Index.reserve(count);
    std::size_t at = kHeader.size();
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string_view key;
        if (!ReadText(b, at, end, &key) || key.size() < 2 || key.size() > OS_MAX_PATH + 1 ||
            ((key[0] & ~kToday) != kEnabled && (key[0] & ~kToday) != kDisabled) ||
            end - at < 8 + 8 + 4) {
            return refuse();
        }
        const std::size_t facts = at;
        at += 8 + 8 + 4;
        for (int t = 0; t < kTexts; ++t) {
            std::string_view text;
            if (!ReadText(b, at, end, &text)) {
                return refuse();
            }
        }
        // Two entries of one file: the catalogue was not written by us.
        if (!m_Index.emplace(key, static_cast<std::uint32_t>(facts)).second) {
            return refuse();
        }
    }
    if (at != end) {
        return refuse();
    }
    return TRUE;
}

const char* CPlugInCatalogue::Entry(std::string_view relative, std::uint8_t side) const {
    KEY key;
    if (m_Index.empty() || !key.Make(relative, side)) {
        return nullptr;
    }
    const auto it = m_Index.find(key.View());
    return it != m_Index.end() ? m_Bytes.data() + it->second : nullptr;
}

bool CPlugInCatalogue::Holds(std::string_view relative, std::uint8_t side) const {
    return Entry(relative, side) != nullptr;
}

BOOL CPlugInCatalogue::Fill(std::string_view relative, std::uint8_t side, const OS_FILE_INFO& info,
                            const char* path, CPlugInAP& record) const {
    const char* p = Entry(relative, side);
    if (p == nullptr || info.stamp == 0 || info.size < 0 ||
        Get64(p) != static_cast<std::uint64_t>(info.size) || Get64(p + 8) != info.stamp) {
        return FALSE;
    }
    const DWORD fileTime = Get32(p + 16);
    // The texts were checked when the catalogue was read.
    std::size_t at = static_cast<std::size_t>(p + 20 - m_Bytes.data());
    std::string_view texts[kTexts];
    for (std::string_view& text : texts) {
        TakeText(m_Bytes, at, m_Bytes.size(), &text);
    }
    record.TakeReadFacts(path, texts[0], texts[1], texts[2], texts[3], texts[4], fileTime);
    return TRUE;
}

void CPlugInCatalogue::Add(std::string_view relative, std::uint8_t side, const OS_FILE_INFO& info,
                           const CPlugInAP& record) {
    KEY key;
    const std::string description = record.GetDescription();
    const std::string_view texts[kTexts] = {record.m_Category.view(), description,
                                            record.m_Version.view(), record.m_PiPLName.view(),
                                            record.m_PiPLCategory.view()};
    if (info.stamp == 0 || info.size < 0 || !key.Make(relative, side) || !IsSoundText(relative)) {
        return; // what cannot be checked again is not kept
    }
    for (const std::string_view text : texts) {
        if (!IsSoundText(text)) {
            return;
        }
    }
    if (m_Out.empty()) {
        m_Out.assign(kHeader);
    }
    PutText(m_Out, key.View());
    Put64(m_Out, static_cast<std::uint64_t>(info.size));
    Put64(m_Out, info.stamp);
    Put32(m_Out, record.m_FileTime);
    for (const std::string_view text : texts) {
        PutText(m_Out, text);
    }
    ++m_nAdded;
}

std::string CPlugInCatalogue::TakeBytes() {
    std::string out = std::move(m_Out);
    if (out.empty()) {
        out.assign(kHeader);
    }
    Put32(out, static_cast<std::uint32_t>(m_nAdded));
    Put64(out, Checksum(out));
    m_Out.clear();
    m_nAdded = 0;
    return out;
}

BOOL CPlugInCatalogue::Write(const char* path) {
    const std::string bytes = TakeBytes();
    m_nFileSize = bytes.size();
    return path != nullptr && OS_WriteFileReplacing(path, bytes, OS_NEWFILE_NO_FLUSH) ? TRUE
                                                                                      : FALSE;
}

// ---- The files' sizes and times ---------------------------------------------

namespace {

// Files asked at a time by one thread, and the fewest files worth a thread.
constexpr std::size_t kLookChunk = 256;
constexpr std::size_t kLooksPerThread = 256;
constexpr unsigned kMaxLookThreads = 8;

} // namespace

CFileLooks::CFileLooks(std::size_t count, std::function<bool(std::size_t, char*)> lookAt)
    : m_nCount(count), m_fnLookAt(std::move(lookAt)), m_Infos(count),
      m_pDone(std::make_unique<std::atomic<bool>[]>(count / kLookChunk + 1)) {
    for (std::size_t c = 0; c <= count / kLookChunk; ++c) {
        m_pDone[c].store(false, std::memory_order_relaxed);
    }
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t threads =
        std::min<std::size_t>(std::min(cores, kMaxLookThreads), count / kLooksPerThread);
    for (std::size_t t = 0; t < threads; ++t) {
        try {
            m_Threads.emplace_back([this] {
                while (LookAtNext()) {
                }
            });
        } catch (const std::system_error&) {
            break; // fewer threads: the caller asks the rest itself
        }
    }
}

CFileLooks::~CFileLooks() {
    m_nNext.store(m_nCount); // what no one has taken is not asked
    for (std::thread& t : m_Threads) {
        t.join();
    }
}

bool CFileLooks::LookAtNext() {
    const std::size_t first = m_nNext.fetch_add(kLookChunk);
    if (first >= m_nCount) {
        return false;
    }
    char path[OS_MAX_PATH + 1];
    const std::size_t end = std::min(m_nCount, first + kLookChunk);
    for (std::size_t i = first; i < end; ++i) {
        OS_FILE_INFO info;
        if (m_fnLookAt(i, path) && OS_GetFileInfo(path, &info)) {
            m_Infos[i] = info;
        }
    }
    m_pDone[first / kLookChunk].store(true, std::memory_order_release);
    return true;
}

const OS_FILE_INFO& CFileLooks::Get(std::size_t i) {
    std::atomic<bool>& done = m_pDone[i / kLookChunk];
    while (!done.load(std::memory_order_acquire)) {
        if (!LookAtNext()) {
            std::this_thread::yield(); // another thread has it in hand
        }
    }
    return m_Infos[i];
}
