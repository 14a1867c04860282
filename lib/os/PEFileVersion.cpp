// Version information: the VS_VERSIONINFO block of PE files (UTF-16 keys and
// values) and of 16-bit NE files (8-bit keys and values), and the NE resource
// table that holds the latter.
//
// A block is: length WORD, value length WORD, (PE only) type WORD, key
// (NUL-terminated), padding to 4 bytes, value, padding to 4 bytes, child
// blocks each aligned to 4 bytes. Offsets are aligned relative to the start
// of the version resource.
#include "lib/os/PEFile.h"

#include "lib/os/LittleEndian.h"
#include "lib/os/Text.h"

#include <algorithm>
#include <cstring>

namespace {

std::size_t Align4(std::size_t n) {
    return (n + 3) & ~static_cast<std::size_t>(3);
}

// The most of a version resource that is looked at (its length is a WORD).
constexpr std::size_t kMaxVersionBytes = 0x10000;

struct Block {
    std::size_t start = 0, end = 0; // the block within the resource
    // The key where it lies: UTF-16 units (PE) or bytes (NE), without its
    // terminator; compared in place (KeyIs) and made a text only where it
    // is kept (KeyText).
    std::size_t keyAt = 0, keyLength = 0;
    std::size_t valueAt = 0, valueBytes = 0;
    WORD valueLength = 0;
    std::size_t childrenAt = 0;
};

class VersionParser {
public:
    VersionParser(const BYTE* data, std::size_t size, bool ansi16)
        : m_p(data), m_n(std::min(size, kMaxVersionBytes)), m_bAnsi(ansi16) {}

    // The block at off, inside [off, limit).
    bool ReadBlock(std::size_t off, std::size_t limit, Block* b) const {
        const std::size_t head = m_bAnsi ? 4 : 6;
        if (off > limit || limit - off < head) {
            return false;
        }
        const std::size_t length = OS_GetLE16(m_p + off);
        if (length < head) {
            return false;
        }
        b->start = off;
        b->end = std::min(limit, off + length);
        b->valueLength = OS_GetLE16(m_p + off + 2);
        const WORD type = m_bAnsi ? 0 : OS_GetLE16(m_p + off + 4);
        std::size_t keyEnd = off + head;
        b->keyAt = keyEnd;
        if (m_bAnsi) {
            while (keyEnd < b->end && m_p[keyEnd] != 0) {
                ++keyEnd;
            }
            b->keyLength = keyEnd - b->keyAt;
            keyEnd = std::min(keyEnd + 1, b->end);
        } else {
            std::size_t units = 0;
            while (keyEnd + 2 <= b->end && OS_GetLE16(m_p + keyEnd) != 0) {
                keyEnd += 2;
                ++units;
            }
            b->keyLength = units;
            keyEnd = std::min(keyEnd + 2, b->end);
        }
        b->valueAt = std::min(Align4(keyEnd), b->end);
        std::size_t bytes = (!m_bAnsi && type == 1) ? 2u * b->valueLength : b->valueLength;
        b->valueBytes = std::min(bytes, b->end - b->valueAt);
        b->childrenAt = std::min(Align4(b->valueAt + b->valueBytes), b->end);
        return true;
    }

    // fn(child) for the children of a block, in order, until fn gives false.
    // (No list of them is made: a file's version is read once per plug-in
    // at a first start, and a list was a heap block and a copy per child.)
    template <class FN> void ForEachChild(const Block& parent, FN&& fn) const {
        std::size_t off = parent.childrenAt;
        Block b;
        while (ReadBlock(off, parent.end, &b)) {
            if (!fn(static_cast<const Block&>(b))) {
                return;
            }
            const std::size_t next = Align4(b.start + OS_GetLE16(m_p + b.start));
            if (next <= off) {
                break;
            }
            off = next;
        }
    }

    // The text value of a string block: up to its terminator.
    std::string Text(const Block& b) const {
        if (b.valueLength == 0) {
            return {};
        }
        if (m_bAnsi) {
            std::size_t n = 0;
            while (n < b.end - b.valueAt && m_p[b.valueAt + n] != 0) {
                ++n;
            }
            // The 8-bit texts of 16-bit files are Windows-1252.
            return OS_TextFromWindows1252(
                std::string_view(reinterpret_cast<const char*>(m_p + b.valueAt), n));
        }
        std::size_t units = 0;
        while (b.valueAt + 2 * units + 2 <= b.end && OS_GetLE16(m_p + b.valueAt + 2 * units) != 0) {
            ++units;
        }
        return OS_Utf16LeToUtf8(m_p + b.valueAt, units);
    }

    // The block's key as a text: UTF-8 (PE) or its bytes (NE).
    std::string KeyText(const Block& b) const {
        return m_bAnsi ? std::string(reinterpret_cast<const char*>(m_p + b.keyAt), b.keyLength)
                       : OS_Utf16LeToUtf8(m_p + b.keyAt, b.keyLength);
    }

    // Whether the block's key is want (ASCII), letters compared without
    // regard to case, as OS_EqualNoCase compares the key's text.
    bool KeyIs(const Block& b, std::string_view want) const {
        if (b.keyLength != want.size()) {
            return false;
        }
        for (std::size_t i = 0; i < want.size(); ++i) {
            const unsigned unit = m_bAnsi ? m_p[b.keyAt + i] : OS_GetLE16(m_p + b.keyAt + 2 * i);
            if (unit >= 0x80 || OS_FoldAscii(static_cast<char>(unit)) != OS_FoldAscii(want[i])) {
                return false;
            }
        }
        return true;
    }

    const BYTE* At(std::size_t off) const { return m_p + off; }
    std::size_t Size() const { return m_n; }

private:
    const BYTE* m_p;
    std::size_t m_n;
    bool m_bAnsi;
};

bool KeyIs(const std::string& key, const char* want) {
    return OS_EqualNoCase(key, want);
}

struct Table {
    std::string block;
    bool hasFileVersion = false;
    std::string fileVersion;
};

// The version resource of an NE file: the first resource of type 16 (number
// 1 preferred) in the resource table.
bool ReadNEVersion(const OS_ByteSource& src, unsigned long long neOffset, std::string& bytes) {
    BYTE ne[64];
    if (!src.ReadAt(neOffset, ne, sizeof ne)) {
        return false;
    }
    const unsigned long long table = neOffset + OS_GetLE16(ne + 0x24);
    const unsigned long long names = neOffset + OS_GetLE16(ne + 0x26);
    if (OS_GetLE16(ne + 0x24) == 0 || table >= src.Size()) {
        return false;
    }
    // The resource table ends where the resident name table starts; when
    // that is not after it, take what the file holds (at most 64 KiB).
    unsigned long long end = names > table ? names : table + 0x10000;
    end = std::min(end, src.Size());
    std::vector<BYTE> t(static_cast<std::size_t>(end - table));
    if (t.size() < 2 || !src.ReadAt(table, t.data(), t.size())) {
        return false;
    }
    const unsigned shift = OS_GetLE16(t.data());
    if (shift > 16) {
        return false;
    }
    std::size_t pos = 2;
    bool found = false;
    unsigned long long dataAt = 0, dataLen = 0;
    WORD dataId = 0;
    while (pos + 2 <= t.size()) {
        const WORD typeId = OS_GetLE16(&t[pos]);
        if (typeId == 0 || pos + 8 > t.size()) {
            break;
        }
        const std::size_t count = OS_GetLE16(&t[pos + 2]);
        pos += 8;
        std::size_t i = 0;
        for (; i < count && pos + 12 <= t.size(); ++i, pos += 12) {
            const WORD id = OS_GetLE16(&t[pos + 6]);
            if (typeId == (0x8000 | OS_RT_VERSION) && (!found || id == 0x8001)) {
                const bool keep = found && dataId == 0x8001;
                if (!keep) {
                    dataAt = static_cast<unsigned long long>(OS_GetLE16(&t[pos])) << shift;
                    dataLen = static_cast<unsigned long long>(OS_GetLE16(&t[pos + 2])) << shift;
                    dataId = id;
                    found = true;
                }
            }
        }
        if (i < count) {
            break; // the table ends inside this type's entries
        }
    }
    if (!found || dataAt >= src.Size() || dataLen == 0) {
        return false;
    }
    dataLen = std::min<unsigned long long>({dataLen, src.Size() - dataAt, kMaxVersionBytes});
    bytes.assign(static_cast<std::size_t>(dataLen), '\0');
    return src.ReadAt(dataAt, bytes.data(), bytes.size());
}

// A source that reads through another one it does not own.
class BorrowedSource final : public OS_ByteSource {
public:
    explicit BorrowedSource(const OS_ByteSource& s) : m_Src(s) {}
    unsigned long long Size() const override { return m_Src.Size(); }
    bool ReadAt(unsigned long long offset, void* buf, std::size_t n) const override {
        return m_Src.ReadAt(offset, buf, n);
    }

private:
    const OS_ByteSource& m_Src;
};

} // namespace

bool OS_ParseVersionResource(const void* data, std::size_t size, bool ansi16, OS_VERSIONINFO* out) {
    if (out == nullptr) {
        return false;
    }
    *out = OS_VERSIONINFO();
    if (data == nullptr) {
        return false;
    }
    VersionParser vp(static_cast<const BYTE*>(data), size, ansi16);
    Block root;
    if (!vp.ReadBlock(0, vp.Size(), &root)) {
        return false;
    }
    if (root.valueBytes >= 52) {
        const BYTE* f = vp.At(root.valueAt);
        if (OS_GetLE32(f) == OS_VS_FFI_SIGNATURE) {
            OS_FIXEDFILEINFO& ffi = out->fixed;
            DWORD* const fields[13] = {
                &ffi.dwSignature,     &ffi.dwStrucVersion,     &ffi.dwFileVersionMS,
                &ffi.dwFileVersionLS, &ffi.dwProductVersionMS, &ffi.dwProductVersionLS,
                &ffi.dwFileFlagsMask, &ffi.dwFileFlags,        &ffi.dwFileOS,
                &ffi.dwFileType,      &ffi.dwFileSubtype,      &ffi.dwFileDateMS,
                &ffi.dwFileDateLS};
            for (int i = 0; i < 13; ++i) {
                *fields[i] = OS_GetLE32(f + 4 * i);
            }
            out->hasFixed = true;
        }
    }

    std::vector<Table> tables;
    bool sawStringFileInfo = false;
    vp.ForEachChild(root, [&](const Block& child) {
        if (vp.KeyIs(child, "StringFileInfo") && !sawStringFileInfo) {
            sawStringFileInfo = true;
            vp.ForEachChild(child, [&](const Block& tb) {
                Table t;
                t.block = vp.KeyText(tb);
                vp.ForEachChild(tb, [&](const Block& s) {
                    if (!t.hasFileVersion && vp.KeyIs(s, "FileVersion")) {
                        t.hasFileVersion = true;
                        t.fileVersion = vp.Text(s);
                    }
                    return true;
                });
                tables.push_back(std::move(t));
                return true;
            });
        } else if (vp.KeyIs(child, "VarFileInfo") && out->translations.empty()) {
            vp.ForEachChild(child, [&](const Block& var) {
                if (!vp.KeyIs(var, "Translation")) {
                    return true;
                }
                for (std::size_t i = 0; i + 4 <= var.valueBytes; i += 4) {
                    out->translations.push_back(OS_GetLE32(vp.At(var.valueAt + i)));
                }
                return false;
            });
        }
        return true;
    });

    // The table "040904e4" (U.S. English, Windows-1252), then the one the
    // first translation names, then the first table; one without a
    // "FileVersion" passes the choice on.
    std::vector<std::string> order = {"040904e4"};
    if (!out->translations.empty()) {
        static const char hex[] = "0123456789abcdef";
        const DWORD tr = out->translations.front();
        const unsigned value = ((tr & 0xFFFFu) << 16) | (tr >> 16);
        std::string name(8, '0');
        for (int i = 0; i < 8; ++i) {
            name[7 - i] = hex[(value >> (4 * i)) & 0xF];
        }
        order.push_back(name);
    }
    for (const std::string& want : order) {
        for (const Table& t : tables) {
            if (t.hasFileVersion && KeyIs(t.block, want.c_str())) {
                out->hasFileVersion = true;
                out->fileVersion = t.fileVersion;
                out->block = t.block;
                return true;
            }
        }
    }
    if (!tables.empty() && tables.front().hasFileVersion) {
        out->hasFileVersion = true;
        out->fileVersion = tables.front().fileVersion;
        out->block = tables.front().block;
    }
    return out->hasFixed || out->hasFileVersion || !tables.empty() || !out->translations.empty();
}

bool OS_PEFile::GetVersionInfo(OS_VERSIONINFO* out) const {
    if (out == nullptr) {
        return false;
    }
    *out = OS_VERSIONINFO();
    OS_PEResource res;
    if (!FindResource(OS_RT_VERSION, WORD(1), &res) && !FirstResourceOfType(OS_RT_VERSION, &res)) {
        return false;
    }
    // Only the first 64 KiB can belong to the block (its length is a WORD).
    res.size = std::min<DWORD>(res.size, kMaxVersionBytes);
    std::string bytes;
    if (!ReadResource(res, bytes)) {
        return false;
    }
    return OS_ParseVersionResource(bytes.data(), bytes.size(), false, out);
}

BOOL OS_GetVersionInfoFromSource(const OS_ByteSource& source, OS_VERSIONINFO* out) {
    if (out == nullptr) {
        return FALSE;
    }
    *out = OS_VERSIONINFO();
    BYTE dos[64];
    if (!source.ReadAt(0, dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z') {
        return FALSE;
    }
    const unsigned long long at = OS_GetLE32(dos + 0x3C);
    BYTE sig[2];
    if (!source.ReadAt(at, sig, 2)) {
        return FALSE;
    }
    if (sig[0] == 'N' && sig[1] == 'E') {
        std::string bytes;
        return ReadNEVersion(source, at, bytes) &&
                       OS_ParseVersionResource(bytes.data(), bytes.size(), true, out)
                   ? TRUE
                   : FALSE;
    }
    auto file = OS_PEFile::FromSource(std::make_unique<BorrowedSource>(source));
    return file && file->GetVersionInfo(out) ? TRUE : FALSE;
}

BOOL OS_GetVersionInfo(const char* winPath, OS_VERSIONINFO* out) {
    if (out != nullptr) {
        *out = OS_VERSIONINFO();
    }
    auto src = OS_OpenFileSource(winPath);
    return src ? OS_GetVersionInfoFromSource(*src, out) : FALSE;
}

BOOL OS_GetVersionInfoFromBuffer(const void* data, std::size_t size, OS_VERSIONINFO* out) {
    auto src = OS_BufferSource(data, size);
    return OS_GetVersionInfoFromSource(*src, out);
}

namespace {
BOOL TextOf(BOOL ok, const OS_VERSIONINFO& vi, std::string& out) {
    out.clear();
    if (!ok || !vi.hasFileVersion) {
        return FALSE;
    }
    out = vi.fileVersion;
    return TRUE;
}
BOOL FixedOf(BOOL ok, const OS_VERSIONINFO& vi, OS_FIXEDFILEINFO* out) {
    if (out == nullptr) {
        return FALSE;
    }
    *out = OS_FIXEDFILEINFO();
    if (!ok || !vi.hasFixed) {
        return FALSE;
    }
    *out = vi.fixed;
    return TRUE;
}
} // namespace

BOOL OS_GetFileVersionText(const char* winPath, std::string& out) {
    OS_VERSIONINFO vi;
    return TextOf(OS_GetVersionInfo(winPath, &vi), vi, out);
}

BOOL OS_GetFileVersionTextFromBuffer(const void* data, std::size_t size, std::string& out) {
    OS_VERSIONINFO vi;
    return TextOf(OS_GetVersionInfoFromBuffer(data, size, &vi), vi, out);
}

BOOL OS_GetFixedFileInfo(const char* winPath, OS_FIXEDFILEINFO* out) {
    OS_VERSIONINFO vi;
    return FixedOf(OS_GetVersionInfo(winPath, &vi), vi, out);
}

BOOL OS_GetFixedFileInfoFromBuffer(const void* data, std::size_t size, OS_FIXEDFILEINFO* out) {
    OS_VERSIONINFO vi;
    return FixedOf(OS_GetVersionInfoFromBuffer(data, size, &vi), vi, out);
}
