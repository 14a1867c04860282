/*
 * Checks the small text helpers: bounded copying, number reading, searching, skipping blanks and
 * appending a character. Tables of cases pair an input with the expected result and also check
 * that a failed call leaves the caller's value alone. UTF-8 texts make sure that a character of
 * two bytes is treated as one.
 */
#include "lib/base/STRINGS.h"

#include "tests/base/DiagCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

const std::string kE = "\xC3\xA9"; // one character of two bytes

TEST(Strings, CopyMaxNeverSplitsACharacter) {
    struct Case {
        std::string source;
        std::size_t size;
        std::string out;
    };
    // The size counts the NUL. "a" with the two-byte character needs 4: with 3 only one of its two
    // bytes would fit, so the copy ends after "a".
    const Case cases[] = {
        {"abc", 1, ""},     {"abc", 3, "ab"},        {"abc", 4, "abc"}, {"abc", 100, "abc"},
        {"a" + kE, 3, "a"}, {"a" + kE, 4, "a" + kE}, {kE + kE, 4, kE},  {"", 5, ""},
    };
    for (const Case& c : cases) {
        char buf[128];
        std::memset(buf, 'Q', sizeof(buf));
        EXPECT_EQ(lstrcpymax(buf, c.source.c_str(), c.size), buf);
        EXPECT_EQ(std::string(buf), c.out) << c.source << " " << c.size;
        // The largest size is 100 and the buffer has 128 bytes, so this index stays inside it.
        EXPECT_EQ(buf[c.size], 'Q'); // nothing written past size
    }
}

TEST(Strings, ToUnsignedLong) {
    struct Case {
        const char* text;
        BOOL result;
        LONG value;
    };
    // Values wrap into the signed type, so 4294967295 reads as -1. One more overflows, and v keeps
    // its 99 as it does for texts without a number.
    const Case cases[] = {
        {"0", 1, 0},           {"42", 1, 42},
        {"  -12x", 1, -12},    {"\t\r\n7 8", 1, 7},
        {"4294967295", 1, -1}, {"2147483648", 1, static_cast<LONG>(0x80000000u)},
        {"4294967296", 0, 99}, {"99999999999", 0, 99},
        {"+5", 0, 99},         {"-", 0, 99},
        {"", 0, 99},           {"x1", 0, 99},
        {"- 1", 0, 99},        {"007", 1, 7},
    };
    for (const Case& c : cases) {
        LONG v = 99;
        EXPECT_EQ(lstrtoul(c.text, &v), c.result) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
}

TEST(Strings, FindSkipAppendCopyUpTo) {
    const char* text = "ab=cd";
    EXPECT_EQ(lstrfind(text, "=c"), text + 2);
    EXPECT_EQ(lstrfind(text, "x"), nullptr);
    EXPECT_EQ(lstrfindchar(text, '='), text + 2);
    EXPECT_EQ(lstrfindchar("", '='), nullptr);
    // A trail byte is never taken for the character looked for.
    std::string e = "a" + kE;
    EXPECT_EQ(lstrfindchar(e.c_str(), '\xA9'), nullptr);
    EXPECT_EQ(lstrfindchar(e.c_str(), '\xC3'), e.c_str() + 1);
    EXPECT_STREQ(lstrskipspace(" \t\v\f\r\nx "), "x ");
    EXPECT_STREQ(lstrskipspace(""), "");

    char buf[16] = "ab";
    EXPECT_STREQ(lstrappendchar(buf, 'c'), "abc");
    // The low byte comes first: C3, then A9.
    EXPECT_EQ(std::string(lstrappendchar(buf, 0xA9C3)), "abc" + kE);

    char out[8];
    const char* src = "key=value";
    EXPECT_EQ(lstrcpyupto(out, src, sizeof(out), '='), src + 3);
    EXPECT_STREQ(out, "key");
    // Only "ke" and the NUL fit, yet the result still points to the delimiter in the source.
    EXPECT_EQ(lstrcpyupto(out, src, 3, '='), src + 3);
    EXPECT_STREQ(out, "ke");
    EXPECT_EQ(lstrcpyupto(out, "no delimiter", sizeof(out), '='), nullptr);
    EXPECT_STREQ(out, "no deli");
}

TEST(Strings, NullArgumentsAreReported) {
    DiagCapture capture;
    char buf[4];
    LONG v = 5;
    EXPECT_EQ(lstrcpymax(nullptr, "a", 4), nullptr);
    EXPECT_EQ(lstrcpymax(buf, nullptr, 4), nullptr);
    EXPECT_EQ(lstrcpymax(buf, "a", 0), nullptr);
    EXPECT_EQ(lstrfind(nullptr, "a"), nullptr);
    EXPECT_EQ(lstrfindchar(nullptr, 'a'), nullptr);
    EXPECT_EQ(lstrskipspace(nullptr), nullptr);
    EXPECT_EQ(lstrtoul(nullptr, &v), 0);
    EXPECT_EQ(lstrtoul("1", nullptr), 0);
    EXPECT_EQ(lstrappendchar(nullptr, 'a'), nullptr);
    EXPECT_EQ(lstrcpyupto(buf, nullptr, 4, '='), nullptr);
    // One report for each of the ten calls.
    EXPECT_EQ(CountPre(capture.Take(), "Strings"), 10);
    EXPECT_EQ(v, 5);
}

} // namespace
