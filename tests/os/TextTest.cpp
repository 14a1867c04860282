#include "lib/os/Text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct CharCase {
    const char* text;
    std::size_t len;
};

TEST(Text, CharLen) {
    const std::vector<CharCase> cases = {
        {"", 0},
        {"a", 1},
        {"\xC3\xA9x", 2},        // é
        {"\xE2\x82\xAC", 3},     // €
        {"\xF0\x9F\x98\x80", 4}, // an emoji
        {"\x80x", 1},            // stray continuation byte
        {"\xC3", 1},             // truncated by the terminator
        {"\xE2\x82", 1},         // truncated by the terminator
        {"\xF0\x9F\x98", 1},     // truncated by the terminator
        {"\xE2x\x82", 1},        // broken sequence
        {"\xC0\x80", 1},         // overlong form: not a lead byte
        {"\xFF", 1},
    };
    for (const CharCase& c : cases) {
        EXPECT_EQ(OS_CharLen(c.text), c.len) << "case of " << std::strlen(c.text) << " bytes";
    }
}

TEST(Text, CharNextStopsAtTerminator) {
    // A truncated sequence in a buffer with bytes after the terminator: the
    // scan must not step over the terminator into them.
    const char buf[] = {'\xE2', '\x82', '\0', '\xAC', '\0'};
    const char* p = buf;
    p = OS_CharNext(p);
    EXPECT_EQ(p, buf + 1);
    p = OS_CharNext(p);
    EXPECT_EQ(p, buf + 2);
    EXPECT_EQ(OS_CharNext(p), buf + 2);

    char text[] = "a\xC3\xA9\\b";
    char* q = OS_CharNext(text + 1);
    EXPECT_EQ(*q, '\\');
}

TEST(Text, CompareNoCase) {
    struct Cmp {
        const char* a;
        const char* b;
        int sign;
    };
    const std::vector<Cmp> cases = {
        {"Photoshp.EXE", "photoshp.exe", 0},
        {"abc", "abd", -1},
        {"abd", "ABC", 1},
        {"ab", "abc", -1},
        {"", "", 0},
        {"\xC3\xA9", "\xC3\x89", 1}, // non-ASCII bytes compare as they are
        {"[", "a", -1},              // '[' sorts before letters
    };
    for (const Cmp& c : cases) {
        int r = OS_CompareNoCase(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " / " << c.b;
    }
    EXPECT_EQ(OS_CompareNoCaseN("Plug-insX", "PLUG-INSy", 8), 0);
    EXPECT_NE(OS_CompareNoCaseN("Plug-insX", "PLUG-INSy", 9), 0);
    EXPECT_EQ(OS_CompareNoCaseN("ab", "AB", 10), 0); // stops at the terminator
}

// Every byte of the code page, and the characters that matter on the way back.
TEST(Text, Windows1252BothWays) {
    const struct {
        const char* cp1252;
        const char* utf8;
    } cases[] = {
        {"Intel\xAE Texture Works", "Intel\xC2\xAE Texture Works"},
        {"Caf\xE9", "Caf\xC3\xA9"},
        {"\x80 \x9F", "\xE2\x82\xAC \xC5\xB8"},   // euro sign, Y with diaeresis
        {"\x85\x99", "\xE2\x80\xA6\xE2\x84\xA2"}, // ellipsis, trade mark
        {"\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
        {"\xFF", "\xC3\xBF"},
        {"plain", "plain"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OS_TextFromWindows1252(c.cp1252), c.utf8);
        std::string back;
        EXPECT_TRUE(OS_TextToWindows1252(c.utf8, back)) << c.utf8;
        EXPECT_EQ(back, c.cp1252);
    }
    for (int b = 0; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        std::string back;
        ASSERT_TRUE(OS_TextToWindows1252(OS_TextFromWindows1252(one), back)) << b;
        EXPECT_EQ(back, one) << b;
        EXPECT_TRUE(OS_IsUtf8(OS_TextFromWindows1252(one))) << b;
    }
    // What the code page has not, and bytes that are no UTF-8.
    for (const char* text : {"\xE2\x82\xAC \xCE\xA9", "\xF0\x9F\x98\x80", "\xAE", "\xC3"}) {
        std::string out;
        EXPECT_FALSE(OS_TextToWindows1252(text, out)) << text;
    }
}

TEST(Text, Utf8AndSingleByteTexts) {
    const struct {
        const char* bytes;
        bool utf8;
        const char* taken; // as OS_TextFromSingleByte takes it
        const char* printable;
    } cases[] = {
        {"ascii", true, "ascii", "ascii"},
        {"Caf\xC3\xA9", true, "Caf\xC3\xA9", "Caf\xC3\xA9"}, // UTF-8 already: kept
        {"Caf\xE9", false, "Caf\xC3\xA9", "Caf\xEF\xBF\xBD"},
        {"Intel\xAE", false, "Intel\xC2\xAE", "Intel\xEF\xBF\xBD"},
        {"\xC0\x80", false, "\xC3\x80\xE2\x82\xAC", "\xEF\xBF\xBD\xEF\xBF\xBD"}, // overlong
        {"\xED\xA0\x80", false, "\xC3\xAD\xC2\xA0\xE2\x82\xAC",
         "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // a surrogate
        {"\xF4\x90\x80\x80", false, "\xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC",
         "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},                    // above U+10FFFF
        {"\xE2\x82", false, "\xC3\xA2\xE2\x80\x9A", "\xEF\xBF\xBD\xEF\xBF\xBD"}, // cut short
        {"\xF0\x9F\x98\x80", true, "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(OS_IsUtf8(c.bytes), c.utf8);
        EXPECT_EQ(OS_TextFromSingleByte(c.bytes), c.taken);
        EXPECT_EQ(OS_TextReplaceInvalid(c.bytes), c.printable);
        EXPECT_TRUE(OS_IsUtf8(OS_TextReplaceInvalid(c.bytes)));
    }
    // Written single-byte texts read back as they were written.
    for (const char* text : {"Caf\xC3\xA9", "\xC3\x83\xC2\xA9", "plain", "\xE2\x82\xAC"}) {
        std::string out;
        if (OS_TextToSingleByte(text, out)) {
            EXPECT_EQ(OS_TextFromSingleByte(out), text);
        } else {
            EXPECT_STREQ(text, "\xC3\x83\xC2\xA9") << "refused only when ambiguous";
        }
    }
}

// The check reads words and vectors of the text: a byte outside ASCII is
// found wherever it stands, and nothing past the text is looked at.
TEST(Text, HasNonAsciiAtEveryPositionOfEveryLength) {
    for (std::size_t n = 0; n <= 70; ++n) {
        std::string buffer(n + 32, '\xFF'); // bytes around the text are not its own
        const std::size_t start = 16;
        for (std::size_t i = 0; i < n; ++i) {
            buffer[start + i] = static_cast<char>('a' + i % 26);
        }
        const std::string_view text(buffer.data() + start, n);
        EXPECT_FALSE(OS_HasNonAscii(text)) << n;
        for (std::size_t i = 0; i < n; ++i) {
            buffer[start + i] = '\x80';
            EXPECT_TRUE(OS_HasNonAscii(text)) << n << " at " << i;
            buffer[start + i] = 'x';
        }
    }
    EXPECT_FALSE(OS_HasNonAscii("plain text\x7F"));
}

} // namespace
