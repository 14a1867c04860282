#include "lib/zkl/ZKLDBG.h"

#include "lib/os/Thread.h"
#include "tests/base/DiagCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string ThreadTag() {
    char sz[16];
    std::snprintf(sz, sizeof(sz), "[%08x]:", static_cast<unsigned>(OS_GetCurrentThreadId()));
    return sz;
}

class ZklDbg : public ::testing::TestWithParam<const char*> {
protected:
    void TearDown() override { ZKL_ResetPrefixForTests(); }
};

// ZKL_VERIFY lines reach the debugger whatever the profile switch says.
TEST_P(ZklDbg, VerifyLineAlwaysReachesTheDebugger) {
    DiagCapture capture(GetParam());
    ZKL_SetPrefix("VantroHX.exe: ");
    int evaluated = 0;
    int line = __LINE__ + 1;
    EXPECT_EQ(ZKL_VERIFY(++evaluated == 0), 0);
    EXPECT_EQ(evaluated, 1);
    EXPECT_EQ(capture.Take(), "VantroHX.exe: " + ThreadTag() + "ZKL_VERIFY failed: in " + __FILE__ +
                                  " (#:" + std::to_string(line) + ") ++evaluated == 0\n");
    EXPECT_EQ(ZKL_VERIFY(++evaluated == 2), 1);
    EXPECT_EQ(evaluated, 2);
    EXPECT_EQ(capture.Take(), "");
    const char* p = nullptr;
    if (!ZKL_VERIFY(p))
        p = "x";
    EXPECT_NE(capture.Take().find("ZKL_VERIFY failed: in "), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Switch, ZklDbg, ::testing::Values(nullptr, "", "owlperch", "OwlPerch"));

TEST(ZklTrace, WithoutPrefixBeforeStartUp) {
    DiagCapture capture(nullptr, /*install=*/false);
    ZKL_ResetPrefixForTests();
    ZKLTrace("%s %d\n", "text", 5);
    EXPECT_EQ(capture.Take(), ThreadTag() + "text 5\n");
    int line = __LINE__ + 1;
    ZKL_PRE(1 == 2);
    EXPECT_EQ(capture.Take(), ThreadTag() + "ZKL_PRE failed: in " + std::string(__FILE__) +
                                  " (#:" + std::to_string(line) + ") 1 == 2\n");
}

TEST(ZklTrace, OverlongTextReportsFirstThenGoesOutShortened) {
    struct Case {
        const char* switchValue;
        bool report;
    };
    for (const Case& c : {Case{"OwlPerch", true}, Case{nullptr, false}}) {
        DiagCapture capture(c.switchValue);
        ZKL_SetPrefix("P: ");
        const std::string head = "P: " + ThreadTag();
        // Exactly 511 characters fit; one more overflows.
        std::string fits(511 - head.size(), 'f');
        ZKLTrace("%s", fits.c_str());
        EXPECT_EQ(capture.Take(), head + fits);

        std::string text(600, 'x');
        ZKLTrace("%s", text.c_str());
        std::string out = capture.Take();
        std::string line = head + text.substr(0, 511 - head.size());
        if (c.report) {
            std::string title = DiagCapture::Title();
            std::string prefix = title + "nBuf < sizeof(szBuffer) in file: ZKLDBG at line: ";
            ASSERT_EQ(out.rfind(prefix, 0), 0u) << out;
            std::size_t end = out.find(")\n");
            ASSERT_NE(end, std::string::npos);
            EXPECT_EQ(out.substr(end + 2), line);
        } else {
            EXPECT_EQ(out, line);
        }
        ZKL_ResetPrefixForTests();
    }
}

TEST(ZklTrace, PrefixFromTheModule) {
    EXPECT_EQ(ZKL_SetPrefixFromModule(), 1);
#ifdef _WIN32
    EXPECT_STREQ(ZKL_GetPrefix(), "tests_zkl_ZklDbgTest.exe: ");
#else
    EXPECT_STREQ(ZKL_GetPrefix(), "tests_zkl_ZklDbgTest: ");
#endif
    std::string longPrefix(400, 'p');
    ZKL_SetPrefix(longPrefix.c_str());
    EXPECT_EQ(std::string(ZKL_GetPrefix()).size(), 260u);
    ZKL_SetPrefix(nullptr);
    EXPECT_STREQ(ZKL_GetPrefix(), "");
    ZKL_ResetPrefixForTests();
}

} // namespace
