// Characters of the program's code page. On POSIX that is UTF-8: a forward
// scan steps over whole UTF-8 sequences.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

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
// Equal without regard to the case of ASCII letters.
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
