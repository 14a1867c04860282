/*
 * Drives the diagnostic record through its public calls and compares the exact text that reaches
 * the debugger capture, the message buffer or a log file. Each test first builds a DiagCapture,
 * which has to exist before the first DIAG call because the profile switch is read once and then
 * kept until a reset. Debugger output can be turned on by the switch or by the mode, so the tests
 * vary the two separately. Take empties the capture, so a comparison sees only what was reported
 * since the one before it.
 */
#include "lib/base/DIAG.h"

#include "lib/os/Files.h"
#include "tests/base/DiagCapture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct SwitchCase {
    const char* value; // null: key absent
    bool on;
};

class DiagSwitchTest : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(DiagSwitchTest, RecordReportsReachTheDebuggerOnlyWithTheExactValue) {
    const SwitchCase& c = GetParam();
    DiagCapture capture(c.value);
    EXPECT_EQ(DIAG_IsSwitchOn(), c.on ? 1 : 0);
    // DiagCapture asked for mode 0, so a debugger bit found here comes from the switch alone.
    EXPECT_EQ(DIAG_GetRecord()->wMode, c.on ? DIAG_MODE_DEBUGGER : 0);

    // The result is 1 with the switch off as well: it does not tell whether the text was sent
    // anywhere.
    EXPECT_EQ(DIAG_PreCondition(nullptr, "PATHNAME", 12), 1);
    DIAG_Assert("pMenu != NULL", "C:\\src\\app\\VantroHXDlg.cpp", 345);
    // Trace puts a blank between its first two arguments. The name already ends in one, which is
    // why the expected line has two before "FindPath". Output adds nothing, not even a line end.
    DIAG_Trace("PATHFIND_Construct ", "FindPath", "Z:\\p\\*.*");
    DIAG_Output("raw");
    std::string expected;
    if (c.on) {
        const std::string t = DiagCapture::Title();
        expected = DiagCapture::Line("Pre-condition determined.", "PATHNAME", 12) + t +
                   "pMenu != NULL in file: C:\\src\\app\\VantroHXDlg.cpp at line: 345 (" + t +
                   ")\n" + "PATHFIND_Construct  FindPath : Z:\\p\\*.*\n" + "raw";
    }
    EXPECT_EQ(capture.Take(), expected);
}

// The comparison is exact: other case, one letter more and one letter less all leave the switch
// off.
INSTANTIATE_TEST_SUITE_P(Values, DiagSwitchTest,
                         ::testing::Values(SwitchCase{nullptr, false}, SwitchCase{"", false},
                                           SwitchCase{"owlperch", false},
                                           SwitchCase{"OWLPERCH", false},
                                           SwitchCase{"OwlPerchX", false},
                                           SwitchCase{"OwlPerc", false},
                                           SwitchCase{"OwlPerch", true}));

struct HeadingCase {
    const char* expression;
    int type;
    const char* heading;
};

TEST(DiagReport, HeadingIsTheExpressionOrTheDefaultOfTheType) {
    const HeadingCase cases[] = {
        {nullptr, DIAG_TYPE_ASSERT, "Assertion determined."},
        {nullptr, DIAG_TYPE_PRECONDITION, "Pre-condition determined."},
        {"nCount>-1", DIAG_TYPE_ASSERT, "nCount>-1"},
        {"pMasterList", DIAG_TYPE_PRECONDITION, "pMasterList"},
    };
    DiagCapture capture;
    for (const HeadingCase& c : cases) {
        DIAG_Report(c.expression, "TREE", 7, c.type);
        EXPECT_EQ(capture.Take(), DiagCapture::Line(c.heading, "TREE", 7)) << c.heading;
        // The stored message is the debugger line without its closing line feed, which is added on
        // the way out.
        EXPECT_EQ(std::string(DIAG_GetRecord()->szMessage), std::string(c.heading) +
                                                                " in file: TREE at line: 7 (" +
                                                                DiagCapture::Title() + ")");
    }
}

TEST(DiagReport, RecordKeepsItsDefaultTextsAndTitle) {
    DiagCapture capture;
    const DIAGNOSTIC* p = DIAG_GetRecord();
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->szCaption, "Diagnostic Message");
    EXPECT_STREQ(p->szPreCondition, "Pre-condition determined.");
    EXPECT_STREQ(p->szAssertion, "Assertion determined.");
#ifdef _WIN32
    EXPECT_STREQ(p->szModuleTitle, "tests_base_DiagTest.exe");
#else
    EXPECT_STREQ(p->szModuleTitle, "tests_base_DiagTest");
#endif
}

// The title stands first and counts toward the limit, so the x's are cut short and the file and
// line no longer fit.
TEST(DiagReport, MessageIsCutAt1024Characters) {
    DiagCapture capture;
    std::string longText(3000, 'x');
    DIAG_Assert(longText.c_str(), "X", 1);
    EXPECT_EQ(std::strlen(DIAG_GetRecord()->szMessage), 1024u);
}

TEST(DiagReport, WithoutRecordNothingButOutputUnderTheSwitch) {
    DiagCapture capture("OwlPerch", /*install=*/false);
    EXPECT_EQ(DIAG_GetRecord(), nullptr);
    EXPECT_EQ(DIAG_Report(nullptr, "PATHNAME", 1, DIAG_TYPE_ASSERT), 0);
    EXPECT_EQ(DIAG_Trace("a", "b", "c"), 0);
    EXPECT_EQ(DIAG_SetMode(0), 0);
    EXPECT_EQ(capture.Take(), "");
    // Output needs no record. It asks only the switch, while Report, Trace and SetMode return 0
    // without one.
    DIAG_Output("still here");
    EXPECT_EQ(capture.Take(), "still here");
}

TEST(DiagReport, DebuggerModeWithoutSwitch) {
    DiagCapture capture(nullptr);
    DIAG_PreCondition(nullptr, "BLOCKS", 3);
    EXPECT_EQ(capture.Take(), "");
    // The mode bit is enough by itself; the identical report before it was dropped.
    DIAG_SetMode(DIAG_MODE_DEBUGGER);
    DIAG_PreCondition(nullptr, "BLOCKS", 3);
    EXPECT_EQ(capture.Take(), DiagCapture::Line("Pre-condition determined.", "BLOCKS", 3));
}

TEST(DiagReport, SwitchIsReadOnceUntilReset) {
    DiagCapture capture(nullptr);
    EXPECT_EQ(DIAG_IsSwitchOn(), 0);
    OS_WriteProfileString("windows", "ZizidoMaster", "OwlPerch");
    // The profile now holds the right value, but the answer kept from the first call still counts.
    EXPECT_EQ(DIAG_IsSwitchOn(), 0);
    DIAG_ResetForTests();
    EXPECT_EQ(DIAG_IsSwitchOn(), 1);
}

TEST(DiagReport, LogFileModeAppendsEveryReportAndOutput) {
    DiagCapture capture(nullptr);
    TempDir dir;
    std::string log = dir.Win("diag.log");
    ASSERT_EQ(DIAG_SetLogFile(log.c_str()), 1);
    DIAG_SetMode(DIAG_MODE_LOGFILE);
    DIAG_PreCondition(nullptr, "HFILEBUF", 10);
    DIAG_Assert("m_pFriend", "Friend.cpp", 20);
    DIAG_Output("text");
    // Neither the switch nor the debugger bit is set, so the three texts go to the file only.
    EXPECT_EQ(capture.Take(), ""); // the debugger is not on

    const std::string t = DiagCapture::Title();
    // In the file each entry ends in CR LF, even the raw Output text, which the debugger receives
    // without a line end.
    std::string expected = t + "Pre-condition determined. in file: HFILEBUF at line: 10 (" + t +
                           ")\r\n" + t + "m_pFriend in file: Friend.cpp at line: 20 (" + t +
                           ")\r\n" + "text\r\n";
    EXPECT_EQ(dir.ReadFile("diag.log"), expected);
}

TEST(DiagReport, LogFileThatCannotBeOpenedIsSkipped) {
    DiagCapture capture;
    // Setting the path succeeds although the folder does not exist; the failure shows only when a
    // report is to be written.
    ASSERT_EQ(DIAG_SetLogFile("Z:\\no\\such\\folder\\diag.log"), 1);
    DIAG_SetMode(DIAG_MODE_LOGFILE);
    DIAG_Assert(nullptr, "X", 1);
    // The mode names only the log file, yet the debugger line arrives because the switch is on in
    // this capture.
    EXPECT_EQ(capture.Take(), DiagCapture::Line("Assertion determined.", "X", 1));
    EXPECT_EQ(OS_Exists("Z:\\no\\such\\folder\\diag.log"), 0);
}

TEST(DiagReport, LogFilePathMustFit) {
    DiagCapture capture;
    // 3 + 258 = 261 characters: a path of that length is refused when it is set, not cut.
    std::string tooLong = "Z:\\" + std::string(258, 'a');
    EXPECT_EQ(DIAG_SetLogFile(tooLong.c_str()), 0);
    EXPECT_EQ(DIAG_SetLogFile(nullptr), 0);
}

} // namespace
