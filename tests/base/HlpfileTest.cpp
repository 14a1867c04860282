// The help file's path rules: beside the executable with ".HLP", one
// registered path per process, the "path>window" form, and the manual that
// the program ships beside it.
#include "lib/base/HLPFILE.h"
#include "tests/base/DiagCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace {
class HlpfileTest : public ::testing::Test {
protected:
    void SetUp() override { HLPFILE_ResetForTests(); }
    void TearDown() override { HLPFILE_ResetForTests(); }
};
} // namespace

TEST_F(HlpfileTest, TheHelpFileLiesBesideTheExecutable) {
    ASSERT_TRUE(HLPFILE_ConstructFromPath("C:\\Adobe\\Photoshop 7.0\\VantroHX.exe"));
    EXPECT_STREQ(HLPFILE_GetPath(), "C:\\Adobe\\Photoshop 7.0\\VantroHX.HLP");
    char manual[261];
    ASSERT_TRUE(HLPFILE_GetManualPath(HLPFILE_GetPath(), manual));
    EXPECT_STREQ(manual, "C:\\Adobe\\Photoshop 7.0\\VantroHX.html");
    // A second construction replaces the registered path of this process.
    ASSERT_TRUE(HLPFILE_ConstructFromPath("Z:\\home\\ana\\host\\VantroHX.EXE"));
    EXPECT_STREQ(HLPFILE_GetPath(), "Z:\\home\\ana\\host\\VantroHX.HLP");
}

TEST_F(HlpfileTest, TheWindowFormAppendsTheNameAfterAnAngleBracket) {
    char target[HLPFILE_TARGET_SIZE];
    ASSERT_TRUE(HLPFILE_MakeWindowTarget("C:\\PS\\VantroHX.HLP", "W", target));
    EXPECT_STREQ(target, "C:\\PS\\VantroHX.HLP>W");
    // 271 characters fit the 272-character buffer; one more does not.
    const std::string path(260, 'p');
    ASSERT_TRUE(HLPFILE_MakeWindowTarget(path.c_str(), std::string(10, 'w').c_str(), target));
    EXPECT_EQ(std::string(target).size(), 271u);
    EXPECT_FALSE(HLPFILE_MakeWindowTarget(path.c_str(), std::string(11, 'w').c_str(), target));
    EXPECT_STREQ(target, "");
}

TEST_F(HlpfileTest, RegistrationKeepsOnePathPerProcessInTwentySlots) {
    ASSERT_TRUE(HLPFILE_ConstructFromPath("C:\\A\\VantroHX.exe"));
    int others = 0;
    for (intptr_t p = 1; p <= 30; ++p) {
        others += HLPFILE_Register(reinterpret_cast<HLPFILE_PROCESS>(p), "C:\\other.HLP");
    }
    EXPECT_EQ(others, 19) << "the first slot is the current process's";
    EXPECT_FALSE(HLPFILE_Register(reinterpret_cast<HLPFILE_PROCESS>(99), "C:\\x.HLP"));
    // The current process still finds its own slot, and may change it.
    EXPECT_TRUE(HLPFILE_Register(HLPFILE_CurrentProcess(), "C:\\B\\VantroHX.HLP"));
    EXPECT_STREQ(HLPFILE_GetPath(), "C:\\B\\VantroHX.HLP");
    EXPECT_FALSE(HLPFILE_Register(HLPFILE_CurrentProcess(), std::string(261, 'x').c_str()));
}

TEST_F(HlpfileTest, NoModuleMakesAPreconditionReport) {
    DiagCapture diag;
    EXPECT_FALSE(HLPFILE_Construct(nullptr));
    EXPECT_FALSE(HLPFILE_ConstructFromPath(""));
    EXPECT_FALSE(HLPFILE_ConstructFromPath("C:\\folder.d\\noextension"));
    EXPECT_STREQ(HLPFILE_GetPath(), "");
    EXPECT_EQ(CountPre(diag.Take(), "HLPFILE"), 3);
}
