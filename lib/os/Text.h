// Characters of the program's code page. On POSIX that is UTF-8: a forward
// scan steps over whole UTF-8 sequences.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Length in bytes (1 to 4) of the character starting at p; 1 for a stray or
// truncated byte, 0 at the terminator. Never reads past a terminator.
std::size_t OS_CharLen(const char* p);

// The next character after p (p itself at the terminator).
const char* OS_CharNext(const char* p);
char* OS_CharNext(char* p);

// Bytes of the longest run of whole characters of text within max bytes:
// the text's length when it fits, else the cut before the character that
// would not fit.
std::size_t OS_FitLength(const char* text, std::size_t max);

// An ASCII capital as its small letter, every other byte (and every byte
// beyond ASCII) as it is: how the platform folds names without regard to
// case. The same for a UTF-16 code unit.
constexpr char OS_FoldAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr char16_t OS_FoldAscii(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}
// The text with every character folded so.
std::string OS_FoldAsciiText(std::string_view text);
// Equal without regard to the case of ASCII letters (bytes or UTF-16 code
// units).
template <class CharT>
constexpr bool OS_EqualFoldedAscii(std::basic_string_view<CharT> a,
                                   std::basic_string_view<CharT> b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (OS_FoldAscii(a[i]) != OS_FoldAscii(b[i])) {
            return false;
        }
    }
    return true;
}
bool OS_EqualNoCase(std::string_view a, std::string_view b);

// Case-insensitive comparison as the platform compares file names
// (ASCII letters fold; other bytes compare as they are). <0, 0, >0.
int OS_CompareNoCase(const char* a, const char* b);
int OS_CompareNoCaseN(const char* a, const char* b, std::size_t n);

// UTF-16 little-endian code units (2 bytes each) to UTF-8; an unpaired
// surrogate becomes U+FFFD.
std::string OS_Utf16LeToUtf8(const unsigned char* le16, std::size_t units);
// UTF-8 to UTF-16 code units; a malformed byte becomes U+FFFD.
std::u16string OS_Utf8ToUtf16(const char* text);
// Appends the code point in UTF-8.
void OS_AppendUtf8(std::string& out, char32_t c);

// ---- Windows-1252 ------------------------------------------------------------
//
// The code page of the Windows systems the hosts ran on: the texts of plug-in
// resources, the single-byte texts of the master file and of set text files.
// Its five unassigned bytes (81 8D 8F 90 9D) stand for the control characters
// of the same number, as Windows converts them, so every byte converts and
// converts back.

// Windows-1252 bytes -> UTF-8.
std::string OS_TextFromWindows1252(std::string_view bytes);
// UTF-8 -> Windows-1252 into out. false when the text is not UTF-8 or holds
// a character the code page has not (out is then not to be used).
bool OS_TextToWindows1252(std::string_view text, std::string& out);
// The same for a single-byte text of a stored file, which is read back by
// OS_TextFromSingleByte: false also when the bytes would read back as UTF-8
// (as "\xC3\xA9" does), so that what is written reads back as it was.
bool OS_TextToSingleByte(std::string_view text, std::string& out);

// Whether text is whole UTF-8: shortest forms, no surrogates, nothing above
// U+10FFFF.
bool OS_IsUtf8(std::string_view text);
// Whether text holds a byte outside ASCII. Eight bytes a step, inline: the
// master file's texts are almost all ASCII, and every one of them is asked
// this when it is read.
inline bool OS_HasNonAscii(std::string_view text) {
    const char* const p = text.data();
    const std::size_t n = text.size();
    constexpr std::uint64_t kTops = 0x8080808080808080ull;
    if (n >= 16) {
#if defined(__SSE2__)
        // Sixteen bytes a step, the last step ending at the end (it may go
        // over bytes already seen): the top bits of all bytes or-ed together.
        __m128i any = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 16));
        for (std::size_t i = 0; i + 16 <= n; i += 16) {
            any = _mm_or_si128(any, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)));
        }
        return _mm_movemask_epi8(any) != 0;
#else
        std::uint64_t any = 0;
        std::uint64_t w[2];
        for (std::size_t i = 0; i + 16 <= n; i += 16) {
            std::memcpy(w, p + i, sizeof w);
            any |= w[0] | w[1];
        }
        std::memcpy(w, p + n - 16, sizeof w);
        return ((any | w[0] | w[1]) & kTops) != 0;
#endif
    }
    // Shorter texts: two words that together cover the text.
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    if (n >= 8) {
        std::memcpy(&a, p, 8);
        std::memcpy(&b, p + n - 8, 8);
    } else if (n >= 4) {
        std::uint32_t x;
        std::uint32_t y;
        std::memcpy(&x, p, 4);
        std::memcpy(&y, p + n - 4, 4);
        a = x;
        b = y;
    } else {
        for (std::size_t i = 0; i < n; ++i) {
            a |= static_cast<unsigned char>(p[i]);
        }
    }
    return ((a | b) & kTops) != 0;
}

// A single-byte text of a stored file, as the program takes it: a text that
// is UTF-8 already (as earlier versions of this program stored their texts)
// stays as it is; any other is Windows-1252 and is converted. ASCII is both.
std::string OS_TextFromSingleByte(std::string_view bytes);

// The text with every byte that is not part of a UTF-8 character replaced by
// U+FFFD, for output that must be text.
std::string OS_TextReplaceInvalid(std::string_view text);

// Whether a name (one component, no separator) can be held by a Windows
// name: whole UTF-8, no control character (01..1F) and none of
// \ / : * ? " < > |. On POSIX such names exist; in the Windows form a
// backslash would split the name and the others cannot be expressed at all,
// so the program never takes one up.
bool OS_IsWindowsName(std::string_view name);
