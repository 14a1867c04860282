// The PE resource directory reader. See PEFile.h.
//
// Layout read here (all little-endian):
//   DOS header: "MZ", e_lfanew (DWORD at 0x3C) -> "PE\0\0", COFF header
//   (20 bytes: section count at +2, optional header size at +16), optional
//   header (magic 0x10B PE32 / 0x20B PE32+; data directory 2 = resources),
//   section table (40 bytes each).
//   Resource directory: three levels (type, name, language) of tables of a
//   16-byte header (named count at +12, numbered count at +14) followed by
//   8-byte entries (name or number, offset; the high bit of the offset marks
//   a sub-table), ending in 16-byte data entries (RVA, size, code page).
#include "lib/os/PEFile.h"

#include "lib/os/Files.h"
#include "lib/os/LittleEndian.h"
#include "lib/os/Text.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr DWORD kHighBit = 0x80000000u;
// Sections read from the section table at most.
constexpr unsigned kMaxSections = 4096;
// Resources listed by EnumResources at most.
constexpr std::size_t kMaxEnumerated = 65536;
// Directory entries one call reads, at most: tables that point back at each
// other could otherwise make a walk of three levels endless.
constexpr std::size_t kMaxEntriesWalked = 1u << 20;

// Small reads (the headers, the directory's tables, entries and names, and
// small resources that follow them) are served from one block read from the
// file: a reader walking a directory makes dozens of reads of a few bytes
// each, close together, and one system call each would cost more than all
// the rest of the work.
constexpr std::size_t kReadBlock = 8192;
// A file up to this size is read whole, by the first read, in one system
// call: most plug-ins are this small, and the reader needs bytes from the
// headers at the start and the resources at the end.
constexpr std::size_t kReadWhole = 64 * 1024;

class FileSource final : public OS_ByteSource {
public:
    FileSource(OS_HFILE h, unsigned long long size, long long modified)
        : m_hFile(h), m_nSize(size), m_nModified(modified) {}
    ~FileSource() override { OS_Close(m_hFile); }
    unsigned long long Size() const override { return m_nSize; }
    bool GetModifiedTime(long long* pSeconds) const override {
        *pSeconds = m_nModified;
        return true;
    }
    bool ReadAt(unsigned long long offset, void* buf, std::size_t n) const override {
        if (offset > m_nSize || n > m_nSize - offset) {
            return false;
        }
        if (n == 0) {
            return true;
        }
        if (m_nSize <= kReadWhole) {
            if (m_nBlockSize != m_nSize && !ReadWhole()) {
                return ReadDirect(offset, buf, n); // the file may have changed since
            }
            std::memcpy(buf, m_pBlock.get() + offset, n);
            return true;
        }
        if (n <= kReadBlock / 2) {
            if (offset < m_nBlockAt || offset + n > m_nBlockAt + m_nBlockSize) {
                const std::size_t want = static_cast<std::size_t>(
                    std::min<unsigned long long>(kReadBlock, m_nSize - offset));
                if (!m_pBlock) {
                    m_pBlock.reset(new char[kReadBlock]); // filled by the read
                }
                m_nBlockSize = 0;
                if (!ReadDirect(offset, m_pBlock.get(), want)) {
                    // The file may have shrunk since it was opened.
                    return ReadDirect(offset, buf, n);
                }
                m_nBlockAt = offset;
                m_nBlockSize = want;
            }
            std::memcpy(buf, m_pBlock.get() + (offset - m_nBlockAt), n);
            return true;
        }
        return ReadDirect(offset, buf, n);
    }

private:
    // The whole file into the block, with one read from its start (where a
    // file just opened stands: no seek is needed).
    bool ReadWhole() const {
        const std::size_t size = static_cast<std::size_t>(m_nSize);
        m_pBlock.reset(new char[size]); // filled by the read
        m_nBlockAt = 0;
        m_nBlockSize = 0;
        std::size_t done = 0;
        while (done < size) {
            const long got = m_bAtStart ? OS_Read(m_hFile, m_pBlock.get() + done, size - done)
                                        : OS_ReadAt(m_hFile, done, m_pBlock.get() + done,
                                                    static_cast<unsigned long>(size - done));
            if (got <= 0) {
                m_bAtStart = false; // where the position stands is not known now
                return false;
            }
            done += static_cast<std::size_t>(got);
        }
        m_bAtStart = false;
        m_nBlockSize = size;
        return true;
    }

    bool ReadDirect(unsigned long long offset, void* buf, std::size_t n) const {
        auto* out = static_cast<char*>(buf);
        while (n > 0) {
            unsigned long chunk = static_cast<unsigned long>(std::min<std::size_t>(n, 1u << 20));
            long got = OS_ReadAt(m_hFile, offset, out, chunk);
            if (got <= 0) {
                return false;
            }
            out += got;
            offset += static_cast<unsigned long long>(got);
            n -= static_cast<std::size_t>(got);
        }
        return true;
    }

    OS_HFILE m_hFile;
    unsigned long long m_nSize;
    long long m_nModified;
    // m_nBlockSize bytes of the file from m_nBlockAt on (none yet: 0).
    mutable std::unique_ptr<char[]> m_pBlock;
    mutable std::size_t m_nBlockSize = 0;
    mutable unsigned long long m_nBlockAt = 0;
    // Nothing has been read yet: the file's position is its start.
    mutable bool m_bAtStart = true;
};

class BufferSource final : public OS_ByteSource {
public:
    BufferSource(const void* data, std::size_t size)
        : m_pData(static_cast<const BYTE*>(data)), m_nSize(data != nullptr ? size : 0) {}
    unsigned long long Size() const override { return m_nSize; }
    bool ReadAt(unsigned long long offset, void* buf, std::size_t n) const override {
        if (offset > m_nSize || n > m_nSize - offset) {
            return false;
        }
        if (n != 0) {
            std::memcpy(buf, m_pData + offset, n);
        }
        return true;
    }

private:
    const BYTE* m_pData;
    std::size_t m_nSize;
};

class OwnedSource final : public OS_ByteSource {
public:
    explicit OwnedSource(std::string bytes) : m_Bytes(std::move(bytes)) {}
    unsigned long long Size() const override { return m_Bytes.size(); }
    bool ReadAt(unsigned long long offset, void* buf, std::size_t n) const override {
        if (offset > m_Bytes.size() || n > m_Bytes.size() - offset) {
            return false;
        }
        if (n != 0) {
            std::memcpy(buf, m_Bytes.data() + offset, n);
        }
        return true;
    }

private:
    std::string m_Bytes;
};

} // namespace

// ---- Byte sources ----------------------------------------------------------

std::unique_ptr<OS_ByteSource> OS_OpenFileSource(const char* winPath) {
    return OS_OpenFileSource(winPath, nullptr, nullptr);
}

std::unique_ptr<OS_ByteSource> OS_OpenFileSource(const char* winPath, const OS_FILE_INFO* pListed,
                                                 OS_FILE_INFO* pInfo) {
    if (winPath == nullptr) {
        return nullptr;
    }
    OS_FILE_INFO info;
    OS_HFILE h;
    if (pListed != nullptr) {
        info = *pListed;
        h = OS_OpenListedFile(winPath);
    } else {
        h = OS_OpenRead(winPath, &info);
    }
    if (pInfo != nullptr) {
        *pInfo = info;
    }
    if (h == OS_HFILE_ERROR) {
        return nullptr;
    }
    if (info.size < 0) {
        OS_Close(h);
        return nullptr;
    }
    return std::make_unique<FileSource>(h, static_cast<unsigned long long>(info.size),
                                        info.modified);
}

std::unique_ptr<OS_ByteSource> OS_BufferSource(const void* data, std::size_t size) {
    return std::make_unique<BufferSource>(data, size);
}

std::unique_ptr<OS_ByteSource> OS_OwnedBufferSource(std::string bytes) {
    return std::make_unique<OwnedSource>(std::move(bytes));
}

// ---- Texts -----------------------------------------------------------------

bool OS_PENamesEqual(const std::u16string& a, const std::u16string& b) {
    return OS_EqualFoldedAscii(std::u16string_view(a), std::u16string_view(b));
}

// ---- Names -----------------------------------------------------------------

OS_PEName::OS_PEName(const char* text) {
    if (text == nullptr) {
        return;
    }
    if (text[0] == '#' && text[1] != '\0') {
        unsigned long n = 0;
        const char* p = text + 1;
        while (*p >= '0' && *p <= '9' && n <= 0xFFFF) {
            n = n * 10 + static_cast<unsigned long>(*p - '0');
            ++p;
        }
        if (*p == '\0' && n <= 0xFFFF) {
            m_bIsId = true;
            m_nId = static_cast<WORD>(n);
            return;
        }
    }
    m_sText = text;
}

std::string OS_PEName::ToString() const {
    return m_bIsId ? "#" + std::to_string(m_nId) : m_sText;
}

// ---- The reader ------------------------------------------------------------

OS_PEFile::~OS_PEFile() = default;

std::unique_ptr<OS_PEFile> OS_PEFile::Open(const char* winPath) {
    return FromSource(OS_OpenFileSource(winPath));
}

std::unique_ptr<OS_PEFile> OS_PEFile::FromBuffer(const void* data, std::size_t size) {
    return FromSource(OS_BufferSource(data, size));
}

std::unique_ptr<OS_PEFile> OS_PEFile::FromSource(std::unique_ptr<OS_ByteSource> source) {
    if (!source) {
        return nullptr;
    }
    std::unique_ptr<OS_PEFile> file(new OS_PEFile());
    file->m_pSource = std::move(source);
    if (!file->Parse()) {
        return nullptr;
    }
    return file;
}

bool OS_PEFile::Parse() {
    const OS_ByteSource& src = *m_pSource;
    BYTE dos[64];
    if (!src.ReadAt(0, dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z') {
        return false;
    }
    const unsigned long long peOffset = OS_GetLE32(dos + 0x3C);
    BYTE pe[24];
    if (!src.ReadAt(peOffset, pe, sizeof pe) || std::memcmp(pe, "PE\0\0", 4) != 0) {
        return false;
    }
    const unsigned nSections = OS_GetLE16(pe + 6);
    const unsigned optSize = OS_GetLE16(pe + 20);
    BYTE opt[240] = {};
    const std::size_t optRead = std::min<std::size_t>(optSize, sizeof opt);
    if (optRead < 2 || !src.ReadAt(peOffset + 24, opt, optRead)) {
        return false;
    }
    const WORD magic = OS_GetLE16(opt);
    std::size_t countAt = 0;
    if (magic == 0x10B) {
        countAt = 92;
    } else if (magic == 0x20B) {
        countAt = 108;
        m_b64 = true;
    } else {
        return false;
    }
    DWORD resRva = 0;
    if (optRead >= countAt + 4 && OS_GetLE32(opt + countAt) > 2 && optRead >= countAt + 4 + 3 * 8) {
        resRva = OS_GetLE32(opt + countAt + 4 + 2 * 8);
    }

    const unsigned long long sectionTable = peOffset + 24 + optSize;
    const unsigned count = std::min(nSections, kMaxSections);
    for (unsigned i = 0; i < count; ++i) {
        BYTE sh[40];
        if (!src.ReadAt(sectionTable + 40ull * i, sh, sizeof sh)) {
            break;
        }
        m_Sections.push_back(
            {OS_GetLE32(sh + 12), OS_GetLE32(sh + 8), OS_GetLE32(sh + 16), OS_GetLE32(sh + 20)});
    }

    if (resRva == 0) {
        return true;
    }
    // The directory may use every byte of its section's data that the file
    // holds; every read below is checked against that extent.
    for (const Section& s : m_Sections) {
        const unsigned long long span = std::max(s.vsize, s.rawSize);
        if (resRva < s.va || resRva - s.va >= span) {
            continue;
        }
        const DWORD into = resRva - s.va;
        if (into >= s.rawSize) {
            break;
        }
        const unsigned long long start = static_cast<unsigned long long>(s.rawOffset) + into;
        if (start >= src.Size()) {
            break;
        }
        unsigned long long avail =
            std::min<unsigned long long>(s.rawSize - into, src.Size() - start);
        m_nDirFileOffset = start;
        m_nDirRva = resRva;
        m_nDirSize = static_cast<DWORD>(std::min<unsigned long long>(avail, 0x7FFFFFFFu));
        break;
    }
    return true;
}

bool OS_PEFile::DirRead(DWORD offset, void* buf, std::size_t n) const {
    if (offset > m_nDirSize || n > m_nDirSize - offset) {
        return false;
    }
    return m_pSource->ReadAt(m_nDirFileOffset + offset, buf, n);
}

bool OS_PEFile::RvaToOffset(DWORD rva, DWORD size, unsigned long long* offset) const {
    for (const Section& s : m_Sections) {
        const unsigned long long span = std::max(s.vsize, s.rawSize);
        if (rva < s.va || rva - s.va >= span) {
            continue;
        }
        const unsigned long long into = rva - s.va;
        if (into + size > s.rawSize) {
            return false;
        }
        const unsigned long long at = s.rawOffset + into;
        if (at > m_pSource->Size() || size > m_pSource->Size() - at) {
            return false;
        }
        *offset = at;
        return true;
    }
    return false;
}

bool OS_PEFile::ReadDirectory(DWORD offset, EntryList& entries, std::size_t& budget) const {
    entries.clear();
    BYTE head[16];
    if (!DirRead(offset, head, sizeof head)) {
        return false;
    }
    std::size_t count = static_cast<std::size_t>(OS_GetLE16(head + 12)) + OS_GetLE16(head + 14);
    // Entries that would lie past the directory's bytes are not there.
    const std::size_t room = (m_nDirSize - offset - 16) / 8;
    count = std::min(count, room);
    if (count > budget) {
        budget = 0;
        return false;
    }
    budget -= count;
    if (count == 0) {
        return true;
    }
    // The stored entries are two little-endian DWORDs each, the size of an
    // Entry: they are read into the list and put in this machine's order
    // where they lie.
    static_assert(sizeof(Entry) == 8);
    Entry* out = entries.Resize(count);
    if (!DirRead(offset + 16, out, count * 8)) {
        entries.clear();
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        BYTE raw[8];
        std::memcpy(raw, &out[i], sizeof raw);
        out[i] = {OS_GetLE32(raw), OS_GetLE32(raw + 4)};
    }
    return true;
}

bool OS_PEFile::DecodeName(DWORD entryName, bool& isId, WORD& id, std::string& text,
                           std::size_t& budget) const {
    if ((entryName & kHighBit) != 0) {
        return ReadName(entryName & ~kHighBit, text, budget);
    }
    isId = true;
    id = static_cast<WORD>(entryName);
    return true;
}

bool OS_PEFile::ReadName(DWORD offset, std::string& out, std::size_t& budget) const {
    BYTE len[2];
    if (!DirRead(offset, len, 2)) {
        return false;
    }
    // A name costs as much of the budget as the entries its bytes would hold.
    const std::size_t cost = 1 + OS_GetLE16(len) / 4u;
    if (cost > budget) {
        budget = 0;
        return false;
    }
    budget -= cost;
    std::vector<BYTE> text(2u * OS_GetLE16(len));
    if (!text.empty() && !DirRead(offset + 2, text.data(), text.size())) {
        return false;
    }
    out = OS_Utf16LeToUtf8(text.data(), text.size() / 2);
    return true;
}

bool OS_PEFile::MatchName(const Entry& e, const OS_PEName& name) const {
    if (name.IsId()) {
        return (e.name & kHighBit) == 0 && e.name == name.Id();
    }
    if ((e.name & kHighBit) == 0) {
        return false;
    }
    const DWORD at = e.name & ~kHighBit;
    // The names asked for are ASCII ("PIPL", "_8BFM"): compared unit by unit
    // with the stored name, without converting either.
    const std::string_view text8(name.Text().c_str()); // to its first NUL, as converted
    constexpr std::size_t kShortName = 64;
    if (text8.size() <= kShortName && std::all_of(text8.begin(), text8.end(), [](char c) {
            return static_cast<unsigned char>(c) < 0x80;
        })) {
        BYTE head[2];
        if (!DirRead(at, head, 2) || OS_GetLE16(head) != text8.size()) {
            return false;
        }
        BYTE stored[2 * kShortName];
        if (!text8.empty() && !DirRead(at + 2, stored, 2 * text8.size())) {
            return false;
        }
        for (std::size_t i = 0; i < text8.size(); ++i) {
            const auto unit = static_cast<char16_t>(OS_GetLE16(&stored[2 * i]));
            if (OS_FoldAscii(unit) != OS_FoldAscii(static_cast<char16_t>(text8[i]))) {
                return false;
            }
        }
        return true;
    }
    const std::u16string want = OS_Utf8ToUtf16(name.Text().c_str());
    BYTE len[2];
    if (!DirRead(at, len, 2) || OS_GetLE16(len) != want.size()) {
        return false;
    }
    std::vector<BYTE> text(2 * want.size());
    if (!text.empty() && !DirRead(at + 2, text.data(), text.size())) {
        return false;
    }
    std::u16string have(want.size(), u'\0');
    for (std::size_t i = 0; i < have.size(); ++i) {
        have[i] = static_cast<char16_t>(OS_GetLE16(&text[2 * i]));
    }
    return OS_PENamesEqual(have, want);
}

bool OS_PEFile::FindSubdirectory(DWORD dirOffset, const OS_PEName& name, DWORD* sub,
                                 std::size_t& budget) const {
    EntryList entries;
    if (!ReadDirectory(dirOffset, entries, budget)) {
        return false;
    }
    for (const Entry& e : entries) {
        if ((e.offset & kHighBit) != 0 && MatchName(e, name)) {
            *sub = e.offset & ~kHighBit;
            return true;
        }
    }
    return false;
}

bool OS_PEFile::ReadLeaf(DWORD dataEntryOffset, OS_PEResource* out) const {
    BYTE de[16];
    if (!DirRead(dataEntryOffset, de, sizeof de)) {
        return false;
    }
    out->rva = OS_GetLE32(de);
    out->size = OS_GetLE32(de + 4);
    out->codePage = OS_GetLE32(de + 8);
    return true;
}

// Picks the language of one name: neutral first, then U.S. English, then
// the first one listed.
bool OS_PEFile::ChooseLanguage(DWORD nameDir, OS_PEResource* out, std::size_t& budget) const {
    EntryList langs;
    if (!ReadDirectory(nameDir, langs, budget)) {
        return false;
    }
    const Entry* pick = nullptr;
    for (WORD want : {WORD(0), WORD(0x409)}) {
        for (const Entry& e : langs) {
            if ((e.offset & kHighBit) == 0 && e.name == want) {
                pick = &e;
                break;
            }
        }
        if (pick != nullptr) {
            break;
        }
    }
    if (pick == nullptr) {
        for (const Entry& e : langs) {
            if ((e.offset & kHighBit) == 0 && (e.name & kHighBit) == 0) {
                pick = &e;
                break;
            }
        }
    }
    if (pick == nullptr) {
        return false;
    }
    out->language = static_cast<WORD>(pick->name);
    return ReadLeaf(pick->offset, out);
}

namespace {
void SetType(OS_PEResource* out, const OS_PEName& type) {
    out->typeIsId = type.IsId();
    out->typeId = type.Id();
    out->typeName = type.Text();
}
} // namespace

bool OS_PEFile::FirstResourceOfType(const OS_PEName& type, OS_PEResource* out) const {
    std::size_t budget = kMaxEntriesWalked;
    DWORD typeDir = 0;
    if (out == nullptr || m_nDirSize == 0 || !FindSubdirectory(0, type, &typeDir, budget)) {
        return false;
    }
    EntryList names;
    if (!ReadDirectory(typeDir, names, budget)) {
        return false;
    }
    for (const Entry& e : names) {
        if ((e.offset & kHighBit) == 0) {
            continue;
        }
        if ((e.name & kHighBit) == 0 && e.name > 0xFFFF) {
            continue;
        }
        OS_PEResource res;
        SetType(&res, type);
        // The language first: only the entry taken has its name read.
        if (!ChooseLanguage(e.offset & ~kHighBit, &res, budget)) {
            continue;
        }
        if (!DecodeName(e.name, res.nameIsId, res.id, res.name, budget)) {
            continue;
        }
        *out = std::move(res);
        return true;
    }
    return false;
}

bool OS_PEFile::FindNamed(const OS_PEName& type, const OS_PEName& name, DWORD* nameDir,
                          OS_PEResource* res, std::size_t& budget) const {
    DWORD typeDir = 0;
    if (m_nDirSize == 0 || !FindSubdirectory(0, type, &typeDir, budget) ||
        !FindSubdirectory(typeDir, name, nameDir, budget)) {
        return false;
    }
    SetType(res, type);
    res->nameIsId = name.IsId();
    res->id = name.Id();
    res->name = name.Text();
    return true;
}

bool OS_PEFile::FindResource(const OS_PEName& type, const OS_PEName& name,
                             OS_PEResource* out) const {
    std::size_t budget = kMaxEntriesWalked;
    DWORD nameDir = 0;
    OS_PEResource res;
    if (out == nullptr || !FindNamed(type, name, &nameDir, &res, budget) ||
        !ChooseLanguage(nameDir, &res, budget)) {
        return false;
    }
    *out = std::move(res);
    return true;
}

bool OS_PEFile::FindResource(const OS_PEName& type, const OS_PEName& name, WORD language,
                             OS_PEResource* out) const {
    std::size_t budget = kMaxEntriesWalked;
    DWORD nameDir = 0;
    OS_PEResource res;
    EntryList langs;
    if (out == nullptr || !FindNamed(type, name, &nameDir, &res, budget) ||
        !ReadDirectory(nameDir, langs, budget)) {
        return false;
    }
    for (const Entry& e : langs) {
        if ((e.offset & kHighBit) == 0 && e.name == language) {
            res.language = language;
            if (!ReadLeaf(e.offset, &res)) {
                return false;
            }
            *out = std::move(res);
            return true;
        }
    }
    return false;
}

bool OS_PEFile::ReadResource(const OS_PEResource& res, std::string& bytes) const {
    bytes.clear();
    unsigned long long at = 0;
    if (res.size > OS_PE_MAX_RESOURCE || !RvaToOffset(res.rva, res.size, &at)) {
        return false;
    }
    std::string data(res.size, '\0');
    if (res.size != 0 && !m_pSource->ReadAt(at, data.data(), data.size())) {
        return false;
    }
    bytes = std::move(data);
    return true;
}

bool OS_PEFile::LoadResource(const OS_PEName& type, const OS_PEName& name,
                             std::string& bytes) const {
    bytes.clear();
    OS_PEResource res;
    return FindResource(type, name, &res) && ReadResource(res, bytes);
}

bool OS_PEFile::EnterNamed(const Entry& e, bool& isId, WORD& id, std::string& text,
                           EntryList& entries, std::size_t& budget) const {
    return (e.offset & kHighBit) != 0 && DecodeName(e.name, isId, id, text, budget) &&
           ReadDirectory(e.offset & ~kHighBit, entries, budget);
}

bool OS_PEFile::EnumResources(std::vector<OS_PEResource>& out) const {
    out.clear();
    if (m_nDirSize == 0) {
        return false;
    }
    std::size_t budget = kMaxEntriesWalked;
    EntryList types, names, langs;
    if (!ReadDirectory(0, types, budget)) {
        return false;
    }
    bool whole = true;
    for (const Entry& t : types) {
        OS_PEResource base;
        if (!EnterNamed(t, base.typeIsId, base.typeId, base.typeName, names, budget)) {
            whole = false;
            continue;
        }
        for (const Entry& n : names) {
            OS_PEResource named = base;
            if (!EnterNamed(n, named.nameIsId, named.id, named.name, langs, budget)) {
                whole = false;
                continue;
            }
            for (const Entry& l : langs) {
                OS_PEResource res = named;
                res.language = static_cast<WORD>(l.name);
                if ((l.offset & kHighBit) != 0 || !ReadLeaf(l.offset, &res)) {
                    whole = false;
                    continue;
                }
                if (out.size() >= kMaxEnumerated) {
                    return false;
                }
                out.push_back(std::move(res));
            }
        }
    }
    return whole;
}
