// UTF-8 characters and file-name comparison.
#include "lib/os/Text.h"

#include "lib/os/LittleEndian.h"

#include <array>
#include <cstring>

namespace {

bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

int Fold(unsigned char c) {
    return static_cast<unsigned char>(OS_FoldAscii(static_cast<char>(c)));
}

} // namespace

std::size_t OS_CharLen(const char* p) {
    if (p == nullptr || *p == '\0') {
        return 0;
    }
    unsigned char lead = static_cast<unsigned char>(*p);
    std::size_t len;
    if (lead < 0x80) {
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        len = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        len = 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        len = 4;
    } else {
        return 1; // a stray continuation byte or a lead byte UTF-8 never uses
    }
    // Each following byte is checked before the next is looked at, so the scan
    // stops at a terminator (which is no continuation byte).
    for (std::size_t i = 1; i < len; ++i) {
        if (!IsContinuation(static_cast<unsigned char>(p[i]))) {
            return 1;
        }
    }
    return len;
}

const char* OS_CharNext(const char* p) {
    return p == nullptr ? p : p + OS_CharLen(p);
}

char* OS_CharNext(char* p) {
    return p == nullptr ? p : p + OS_CharLen(p);
}

std::size_t OS_FitLength(const char* text, std::size_t max) {
    // No character runs past the terminator, so a text that fits is taken
    // whole; only a longer one is cut at a whole character.
    std::size_t n = strnlen(text, max + 1);
    if (n <= max) {
        return n;
    }
    n = 0;
    while (text[n] != '\0') {
        std::size_t len = OS_CharLen(text + n);
        if (n + len > max) {
            break;
        }
        n += len;
    }
    return n;
}

int OS_CompareNoCase(const char* a, const char* b) {
    if (a == nullptr || b == nullptr) {
        return a == b ? 0 : (a == nullptr ? -1 : 1);
    }
    for (;; ++a, ++b) {
        int ca = Fold(static_cast<unsigned char>(*a));
        int cb = Fold(static_cast<unsigned char>(*b));
        if (ca != cb || ca == 0) {
            return ca - cb;
        }
    }
}

int OS_CompareNoCaseN(const char* a, const char* b, std::size_t n) {
    if (a == nullptr || b == nullptr) {
        return a == b ? 0 : (a == nullptr ? -1 : 1);
    }
    for (std::size_t i = 0; i < n; ++i) {
        int ca = Fold(static_cast<unsigned char>(a[i]));
        int cb = Fold(static_cast<unsigned char>(b[i]));
        if (ca != cb || ca == 0) {
            return ca - cb;
        }
    }
    return 0;
}

std::string OS_FoldAsciiText(std::string_view text) {
    std::string folded(text);
    for (char& c : folded) {
        c = OS_FoldAscii(c);
    }
    return folded;
}

bool OS_EqualNoCase(std::string_view a, std::string_view b) {
    return OS_EqualFoldedAscii(a, b);
}

void OS_AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string OS_Utf16LeToUtf8(const unsigned char* le16, std::size_t units) {
    // Most texts (resource keys, version numbers) are ASCII: one byte a unit
    // until the first one that is not.
    std::string out(units, '\0');
    std::size_t i = 0;
    for (; i < units && le16[2 * i + 1] == 0 && le16[2 * i] < 0x80; ++i) {
        out[i] = static_cast<char>(le16[2 * i]);
    }
    if (i == units) {
        return out;
    }
    out.resize(i);
    for (; i < units; ++i) {
        char32_t c = OS_GetLE16(le16 + 2 * i);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units) {
            char32_t low = OS_GetLE16(le16 + 2 * (i + 1));
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            } else {
                c = 0xFFFD;
            }
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        OS_AppendUtf8(out, c);
    }
    return out;
}

std::u16string OS_Utf8ToUtf16(const char* text) {
    std::u16string out;
    if (text == nullptr) {
        return out;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p != 0) {
        char32_t c = *p;
        int extra = 0;
        if (c >= 0xF0 && c < 0xF8) {
            c &= 0x07;
            extra = 3;
        } else if (c >= 0xF8) {
            extra = -1;
        } else if (c >= 0xE0) {
            c &= 0x0F;
            extra = 2;
        } else if (c >= 0xC2) {
            c &= 0x1F;
            extra = 1;
        } else if (c >= 0x80) {
            extra = -1;
        }
        ++p;
        if (extra < 0) {
            out += u'\xFFFD';
            continue;
        }
        bool ok = true;
        for (int i = 0; i < extra; ++i) {
            if ((*p & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            c = (c << 6) | (*p & 0x3F);
            ++p;
        }
        if (!ok || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out += u'\xFFFD';
        } else if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

// ---- Windows-1252 ------------------------------------------------------------

namespace {

// The characters of 80..9F; the unassigned bytes keep their own number.
const unsigned short kHigh1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The character at text[i]: its length in bytes and its number, or 0 when
// the bytes there are no UTF-8 character.
std::size_t DecodeUtf8(std::string_view text, std::size_t i, unsigned long& cp) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        cp = lead;
        return 1;
    }
    std::size_t len;
    unsigned long min;
    if (lead >= 0xC2 && lead <= 0xDF) {
        len = 2;
        min = 0x80;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        len = 3;
        min = 0x800;
        cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        len = 4;
        min = 0x10000;
        cp = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() - i < len) {
        return 0;
    }
    for (std::size_t k = 1; k < len; ++k) {
        if (!IsContinuation(byte(i + k))) {
            return 0;
        }
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return 0;
    }
    return len;
}

// Hands each character of text, in order, to each(cp); false at the first
// bytes that are no UTF-8 character or the first character each refuses.
template <class EACH> bool EveryCharacter(std::string_view text, EACH each) {
    for (std::size_t i = 0; i < text.size();) {
        unsigned long cp = 0;
        const std::size_t len = DecodeUtf8(text, i, cp);
        if (len == 0 || !each(cp)) {
            return false;
        }
        i += len;
    }
    return true;
}

} // namespace

std::string OS_TextFromWindows1252(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out += c;
        } else if (b < 0xA0) {
            OS_AppendUtf8(out, kHigh1252[b - 0x80]);
        } else {
            OS_AppendUtf8(out, b);
        }
    }
    return out;
}

bool OS_TextToWindows1252(std::string_view text, std::string& out) {
    out.clear();
    out.reserve(text.size());
    return EveryCharacter(text, [&](unsigned long cp) {
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out += static_cast<char>(cp);
            return true;
        }
        for (std::size_t k = 0; k < 32; ++k) {
            if (kHigh1252[k] == cp) {
                out += static_cast<char>(0x80 + k);
                return true;
            }
        }
        return false;
    });
}

bool OS_IsUtf8(std::string_view text) {
    return EveryCharacter(text, [](unsigned long) { return true; });
}

bool OS_TextToSingleByte(std::string_view text, std::string& out) {
    return OS_TextToWindows1252(text, out) && (!OS_HasNonAscii(out) || !OS_IsUtf8(out));
}

std::string OS_TextFromSingleByte(std::string_view bytes) {
    if (!OS_HasNonAscii(bytes) || OS_IsUtf8(bytes)) {
        return std::string(bytes);
    }
    return OS_TextFromWindows1252(bytes);
}

std::string OS_TextReplaceInvalid(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        unsigned long cp = 0;
        const std::size_t len = DecodeUtf8(text, i, cp);
        if (len == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(text.substr(i, len));
            i += len;
        }
    }
    return out;
}

bool OS_IsWindowsName(std::string_view name) {
    // The walk asks this of every name it meets: one table look-up a byte.
    static constexpr auto kForbidden = [] {
        std::array<bool, 256> t{};
        for (int b = 0; b < 0x20; ++b) {
            t[static_cast<std::size_t>(b)] = true;
        }
        for (const char c : std::string_view("\\/:*?\"<>|")) {
            t[static_cast<unsigned char>(c)] = true;
        }
        return t;
    }();
    bool bAscii = true;
    for (const char c : name) {
        const auto b = static_cast<unsigned char>(c);
        if (kForbidden[b]) {
            return false;
        }
        bAscii = bAscii && b < 0x80;
    }
    return bAscii || OS_IsUtf8(name);
}
