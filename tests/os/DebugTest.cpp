/*
 * Checks where debug output goes: to a capture buffer, a file, stderr or nowhere. Each block of
 * the sink test sets VANTROHX_DEBUG for its own scope and then calls OS_DebugReconfigure, so that
 * the strings that follow go by the new value. A capture takes precedence over the configured file
 * while it is on.
 */
#include "lib/os/Debug.h"
#include "lib/os/Thread.h"

#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

TEST(Debug, CaptureCollectsAndTakeClears) {
    OS_DebugCaptureBegin();
    OS_OutputDebugString("one ");
    OS_OutputDebugString("two\n");
    // A null string adds nothing: the take below returns just the two earlier strings joined.
    OS_OutputDebugString(nullptr);
    EXPECT_EQ(OS_DebugCaptureTake(), "one two\n");
    EXPECT_EQ(OS_DebugCaptureTake(), "");
    OS_DebugCaptureEnd();
}

TEST(Debug, SinkModes) {
    TempDir dir;
    const std::string log = (dir.Native() / "debug.log").string();
    {
        ScopedEnv env("VANTROHX_DEBUG", log.c_str());
        OS_DebugReconfigure();
        OS_OutputDebugString("line 1\n");
        OS_OutputDebugString("line 2\n");
        // Read while the sink is still in use, so each string must have reached the file when its
        // call returns.
        EXPECT_EQ(dir.ReadFile("debug.log"), "line 1\nline 2\n");

        // While capturing, nothing reaches the file.
        OS_DebugCaptureBegin();
        OS_OutputDebugString("captured\n");
        OS_DebugCaptureEnd();
        EXPECT_EQ(dir.ReadFile("debug.log"), "line 1\nline 2\n");
    }
    {
        ScopedEnv env("VANTROHX_DEBUG", nullptr);
        OS_DebugReconfigure();
        OS_OutputDebugString("silent\n");
        EXPECT_EQ(dir.ReadFile("debug.log"), "line 1\nline 2\n");
    }
    {
        ScopedEnv env("VANTROHX_DEBUG", "1");
        OS_DebugReconfigure();
        testing::internal::CaptureStderr();
        OS_OutputDebugString("to stderr\n");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "to stderr\n");
    }
    {
        // An unwritable file is skipped without harm.
        ScopedEnv env("VANTROHX_DEBUG", (dir.Native() / "no" / "such.log").string().c_str());
        OS_DebugReconfigure();
        OS_OutputDebugString("dropped\n");
        EXPECT_FALSE(dir.Exists("no"));
    }
    // The last override has ended, so later tests do not inherit the unwritable path.
    OS_DebugReconfigure();
}

#ifndef _WIN32
TEST(Thread, IdIsTheKernelThreadId) {
    // The main thread's id is the process id.
    EXPECT_EQ(OS_GetCurrentThreadId(), static_cast<DWORD>(getpid()));
}
#endif

} // namespace
