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

} // namespace
