#include "lib/os/Paths.h"
#include "lib/os/Text.h"

#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct PathCase {
    const char* win;
    const char* native;
};

// The conversion into a caller's buffer gives what the text conversion
// gives, or refuses a buffer that is too small (by one byte too).
void ExpectSameInBuffer(const char* win) {
    const std::string expected = OS_ToNativePath(win);
    char buffer[512];
    ASSERT_TRUE(OS_ToNativePathInto(win, buffer, sizeof buffer)) << win;
    EXPECT_EQ(std::string(buffer), expected) << win;
    EXPECT_TRUE(OS_ToNativePathInto(win, buffer, expected.size() + 1)) << win;
    EXPECT_FALSE(OS_ToNativePathInto(win, buffer, expected.size())) << win;
}

#ifdef _WIN32
// On Windows the program's form is the platform's own: only a forward slash
// becomes a backslash, both ways; drives, UNC names and relative paths stay.
TEST(Paths, TheWindowsFormIsNative) {
    const std::vector<PathCase> cases = {
        {"C:\\Program Files\\Adobe\\Photoshp.exe", "C:\\Program Files\\Adobe\\Photoshp.exe"},
        {"Z:\\home\\ana\\x.8bf", "Z:\\home\\ana\\x.8bf"},
        {"C:/a/b/", "C:\\a\\b\\"},
        {"\\\\server\\share\\f", "\\\\server\\share\\f"},
        {"a/b\\c", "a\\b\\c"},
        {"", ""},
    };
    for (const PathCase& c : cases) {
        EXPECT_EQ(OS_ToNativePath(c.win), c.native) << c.win;
        EXPECT_EQ(OS_FromNativePath(c.native), c.native) << c.native;
        if (*c.win != '\0') {
            ExpectSameInBuffer(c.win);
        }
    }
}
#else
TEST(Paths, BothWaysUnderDriveZ) {
    ScopedEnv prefix("WINEPREFIX", "/pfx");
    const std::vector<PathCase> cases = {
        {"Z:\\", "/"},
        {"Z:\\a\\b", "/a/b"},
        {"Z:\\a\\b\\", "/a/b/"},
        {"a\\b", "a/b"},
        {"a\\b\\", "a/b/"},
        {"x.8bf", "x.8bf"},
        {"", ""},
        {"Z:\\home\\ana\\.wine\\drive_c\\PS7\\Plug-ins\\a.8bf",
         "/home/ana/.wine/drive_c/PS7/Plug-ins/a.8bf"},
        {"Z:\\tmp\\Plug-ins (disabled)\\f \xC3\xA9.8bf", "/tmp/Plug-ins (disabled)/f \xC3\xA9.8bf"},
        {"C:\\Program Files\\x.exe", "/pfx/dosdevices/c:/Program Files/x.exe"},
        {"D:\\", "/pfx/dosdevices/d:/"},
    };
    for (const PathCase& c : cases) {
        EXPECT_EQ(OS_ToNativePath(c.win), c.native) << c.win;
        EXPECT_EQ(OS_FromNativePath(c.native), c.win) << c.native;
        ExpectSameInBuffer(c.win);
    }
}

TEST(Paths, ToNativeAcceptsEveryForm) {
    ScopedEnv prefix("WINEPREFIX", "/pfx/");
    const std::vector<PathCase> cases = {
        {"Z:/a/b", "/a/b"},  // slashes on input
        {"z:\\a", "/a"},     // drive letter in either case
        {"Z:", "/"},         // the bare drive is its root
        {"Z:a", "/a"},       // drive-relative: from the root
        {"\\a\\b", "/a/b"},  // rooted without a drive
        {"a/b\\c", "a/b/c"}, // mixed separators
        {"c:x", "/pfx/dosdevices/c:/x"},
        {"C:", "/pfx/dosdevices/c:/"},
    };
    for (const PathCase& c : cases) {
        EXPECT_EQ(OS_ToNativePath(c.win), c.native) << c.win;
        ExpectSameInBuffer(c.win);
    }
    EXPECT_EQ(OS_ToNativePath(nullptr), "");
    char buffer[8];
    EXPECT_FALSE(OS_ToNativePathInto(nullptr, buffer, sizeof buffer));
    EXPECT_EQ(OS_FromNativePath(nullptr), "");
}

TEST(Paths, DefaultPrefixIsHomeWine) {
    ScopedEnv prefix("WINEPREFIX", nullptr);
    ScopedEnv home("HOME", "/home/ana");
    EXPECT_EQ(OS_ToNativePath("C:\\x"), "/home/ana/.wine/dosdevices/c:/x");
    EXPECT_EQ(OS_FromNativePath("/home/ana/.wine/dosdevices/c:/x"), "C:\\x");
    // The prefix's drive_c itself is only reached through Z:.
    EXPECT_EQ(OS_FromNativePath("/home/ana/.wine/drive_c/x"), "Z:\\home\\ana\\.wine\\drive_c\\x");
    // Not a drive entry: "c:x" below dosdevices is an ordinary name.
    EXPECT_EQ(OS_FromNativePath("/home/ana/.wine/dosdevices/c:x"),
              "Z:\\home\\ana\\.wine\\dosdevices\\c:x");
}
#endif

TEST(Paths, NamesWindowsCanHold) {
    const struct {
        const char* name;
        bool holds;
    } cases[] = {
        {"a.8bf", true},
        {"Lens Flare (v2).8bf", true},
        {"Caf\xC3\xA9.8bf", true},
        {"..x", true},
        {"x\\y.8bf", false},
        {"..\\..\\outside", false},
        {"Blur: Soft.8bf", false},
        {"a*b", false},
        {"a?b", false},
        {"say \"x\"", false},
        {"<x>", false},
        {"a|b", false},
        {"a/b", false},
        {"line\nbreak", false},
        {"tab\t", false},
        {"\x1F", false},
        {"Caf\xE9.8bf", false}, // no UTF-8: no Windows name
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OS_IsWindowsName(c.name), c.holds) << c.name;
    }
#ifndef _WIN32 // POSIX paths with characters no Windows name holds
    EXPECT_TRUE(OS_NativePathHasWindowsForm("/home/ana/PS 7/Plug-ins"));
    EXPECT_TRUE(OS_NativePathHasWindowsForm("/"));
    EXPECT_TRUE(OS_NativePathHasWindowsForm("relative/x"));
    EXPECT_FALSE(OS_NativePathHasWindowsForm("/home/ana/W/x\\y"));
    EXPECT_FALSE(OS_NativePathHasWindowsForm("/home/a:b/host"));
#endif
    EXPECT_FALSE(OS_NativePathHasWindowsForm(nullptr));
}

} // namespace
