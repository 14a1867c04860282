/*
 * Runs the profile functions against real files: a test writes INI text, calls OS_GetProfileString
 * or OS_WriteProfileString, and compares the returned value or the file's whole content. The path
 * override is state shared by the whole process, so the fixture sets it before each of its tests
 * and clears it afterwards. The ProfilePath tests clear it first, because they check which path is
 * chosen without one. On Windows the fixture is left out and a single test uses the platform's
 * profile.
 */
#include "lib/os/Profile.h"
#include "lib/os/Text.h"

#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <string>
#include <vector>

namespace {

// The INI file of the POSIX half (Windows has its own profile).
#ifndef _WIN32
class ProfileTest : public testing::Test {
protected:
    // Only the path is set here; no file exists until a test writes one, which is what the
    // missing-file and first-write cases start from.
    void SetUp() override { OS_SetProfilePathForTests(Path()); }
    // An empty path removes the override, so a later test resolves the profile from the
    // environment again.
    void TearDown() override { OS_SetProfilePathForTests(""); }
    std::string Path() const { return (m_Dir.Native() / "win.ini").string(); }
    // Reads through a 64-byte buffer, so a value comes back with at most 63 characters. Each call
    // also checks that the returned count is the length of the text without its terminator.
    std::string Get(const char* section, const char* key, const char* def = "dflt") {
        char buf[64];
        DWORD n = OS_GetProfileString(section, key, def, buf, sizeof buf);
        EXPECT_EQ(n, std::string(buf).size());
        return buf;
    }
    TempDir m_Dir;
};

TEST_F(ProfileTest, MissingFileGivesDefaults) {
    EXPECT_EQ(Get("windows", "ZizidoMaster"), "dflt");
    // A null default reads as an empty string, not as a failure.
    EXPECT_EQ(Get("windows", "ZizidoMaster", nullptr), "");
}

TEST_F(ProfileTest, ReadsWithoutRegardToCase) {
    // "ZizidoMaster" and "Quoted" each stand in two sections with different values, so a search
    // that leaves the requested section is noticed. Blanks around a bare key and value are
    // dropped, while quotes go but protect the blanks inside them. "Empty" is found with no value
    // and gives "", where a missing key gives the default.
    m_Dir.WriteFile("win.ini", "; comment\r\n"
                               "[Desktop]\r\n"
                               "ZizidoMaster=wrong section\r\n"
                               "[WINDOWS]\r\n"
                               "  zizidomaster =  OwlPerch  \r\n"
                               "Quoted=\" a b \"\r\n"
                               "Empty=\r\n"
                               "[other]\r\n"
                               "Quoted=other\r\n");
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    };
    const std::vector<Case> cases = {
        {"windows", "ZizidoMaster", "OwlPerch"},
        {"Windows", "ZIZIDOMASTER", "OwlPerch"},
        {"desktop", "zizidomaster", "wrong section"},
        {"windows", "Quoted", " a b "},
        {"windows", "Empty", ""},
        {"windows", "Missing", "dflt"},
        {"nosection", "Quoted", "dflt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Get(c.section, c.key), c.value) << c.section << "/" << c.key;
    }
}

TEST_F(ProfileTest, OutputIsCutToTheBuffer) {
    m_Dir.WriteFile("win.ini", "[windows]\nkey=0123456789\n");
    // Five bytes hold four characters and the terminator, so "0123456789" is cut to "0123" and the
    // count is 4, the length copied rather than the length stored.
    char buf[5] = "xxxx";
    EXPECT_EQ(OS_GetProfileString("windows", "key", "", buf, sizeof buf), 4u);
    EXPECT_STREQ(buf, "0123");
    // With no room even for a terminator, or no buffer at all, the count is 0.
    EXPECT_EQ(OS_GetProfileString("windows", "key", "", buf, 0), 0u);
    EXPECT_EQ(OS_GetProfileString("windows", "key", "", nullptr, 5), 0u);
}

TEST_F(ProfileTest, WriteCreatesUpdatesAndKeepsTheRest) {
    ASSERT_TRUE(OS_WriteProfileString("windows", "ZizidoMaster", "OwlPerch"));
    EXPECT_EQ(Get("WINDOWS", "zizidomaster"), "OwlPerch");
    ASSERT_TRUE(OS_WriteProfileString("Other", "k", "v"));
    ASSERT_TRUE(OS_WriteProfileString("windows", "Second", "2"));
    ASSERT_TRUE(OS_WriteProfileString("WINDOWS", "ZIZIDOMASTER", "off"));
    // The update replaces the line where it stands and takes the key's new spelling, while the
    // section header keeps its old one. "Second" joins the existing [windows] section ahead of
    // [Other] instead of opening a second one at the end.
    EXPECT_EQ(m_Dir.ReadFile("win.ini"), "[windows]\nZIZIDOMASTER=off\nSecond=2\n[Other]\nk=v\n");
    for (const auto& entry : std::filesystem::directory_iterator(m_Dir.Native())) {
        // rfind from position 0 can match only at the start of the name, so this rejects names
        // beginning with "win.ini." and lets "win.ini" itself pass.
        EXPECT_EQ(entry.path().filename().string().rfind("win.ini.", 0), std::string::npos)
            << "a temporary file is left: " << entry.path();
    }
}

TEST_F(ProfileTest, WriteKeepsCrLfAndUnknownLines) {
    m_Dir.WriteFile("win.ini", "[windows]\r\nnot a key line\r\n; note\r\n\r\n[x]\r\na=1\r\n");
    ASSERT_TRUE(OS_WriteProfileString("windows", "k", "v"));
    // The new key goes after the section's last line with text, before the blank line that
    // separates it from [x], and takes the file's CR LF ending.
    EXPECT_EQ(m_Dir.ReadFile("win.ini"),
              "[windows]\r\nnot a key line\r\n; note\r\nk=v\r\n\r\n[x]\r\na=1\r\n");
}

TEST_F(ProfileTest, RefusesValuesThatWouldBreakTheFile) {
    // A line break in the value, "=" in the key or "]" in the section would be read back as
    // different structure. The final check shows that a refused write does not even create the
    // file.
    EXPECT_FALSE(OS_WriteProfileString("windows", "k", "two\nlines"));
    EXPECT_FALSE(OS_WriteProfileString("windows", "a=b", "v"));
    EXPECT_FALSE(OS_WriteProfileString("win]dows", "k", "v"));
    EXPECT_FALSE(OS_WriteProfileString("", "k", "v"));
    EXPECT_FALSE(m_Dir.Exists("win.ini"));
}

TEST_F(ProfileTest, DamagedFileNeverCrashes) {
    static const char nuls[] = "\0\0\0[windows]\0\nZizidoMaster=Owl\0Perch\n";
    // Texts with zero bytes are built with an explicit length; from a plain literal they would end
    // at the first zero.
    const std::vector<std::string> files = {
        std::string("[windows\nZizidoMaster=x\n"),
        std::string(nuls, sizeof nuls - 1),
        std::string("]]]]=====\n[\n=\n[windows]\n=novalue\n"),
        std::string(100000, '['),
        std::string("\xFF\xFE[\x00w\x00", 6),
    };
    for (const std::string& f : files) {
        m_Dir.WriteFile("win.ini", f);
        std::string v = Get("windows", "ZizidoMaster");
        // What a damaged file yields is left open; it must only fit the 64-byte buffer. A write
        // must still succeed and be readable afterwards.
        EXPECT_LE(v.size(), 63u);
        EXPECT_TRUE(OS_WriteProfileString("windows", "k", "v"));
        EXPECT_EQ(Get("windows", "k"), "v");
    }
}
#endif

#ifdef _WIN32
// The platform's profile: win.ini in the Windows folder, read and written
// through the platform's own functions.
TEST(ProfilePath, IsThePlatformsWinIni) {
    OS_SetProfilePathForTests("");
    const std::string path = OS_GetProfilePath();
    // Guards the pointer arithmetic below: "\win.ini" is 8 characters, and a shorter path would
    // put the start before the string.
    ASSERT_GE(path.size(), 8u);
    EXPECT_EQ(OS_CompareNoCase(path.c_str() + path.size() - 8, "\\win.ini"), 0) << path;
    ASSERT_TRUE(OS_WriteProfileString("VantroHX tests", "Key", "Wert \xC3\xA4"));
    char buf[64];
    // The count is in UTF-8 bytes: five for "Wert " and two for the last letter.
    EXPECT_EQ(OS_GetProfileString("vantrohx TESTS", "key", "", buf, sizeof buf), 7u);
    EXPECT_STREQ(buf, "Wert \xC3\xA4");
}
#else
TEST(ProfilePath, FollowsTheEnvironment) {
    OS_SetProfilePathForTests("");
    {
        ScopedEnv prefix("WINEPREFIX", "/pfx");
        EXPECT_EQ(OS_GetProfilePath(), "/pfx/drive_c/windows/win.ini");
    }
    {
        ScopedEnv prefix("WINEPREFIX", "/pfx/");
        EXPECT_EQ(OS_GetProfilePath(), "/pfx/drive_c/windows/win.ini");
    }
    // Stays in force to the end of the test, so the checks below reach XDG_CONFIG_HOME and then
    // HOME.
    ScopedEnv prefix("WINEPREFIX", nullptr);
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", "/cfg");
        EXPECT_EQ(OS_GetProfilePath(), "/cfg/VantroHX/win.ini");
    }
    ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
    ScopedEnv home("HOME", "/home/ana");
    EXPECT_EQ(OS_GetProfilePath(), "/home/ana/.config/VantroHX/win.ini");
    OS_SetProfilePathForTests("/elsewhere/p.ini");
    EXPECT_EQ(OS_GetProfilePath(), "/elsewhere/p.ini");
    OS_SetProfilePathForTests("");
}

// The switch a Windows program of the prefix sees is the one read and written.
TEST(ProfilePath, WinePrefixProfileIsTheWindowsOne) {
    TempDir dir;
    dir.WriteFile("drive_c/windows/win.ini", "[windows]\r\nZizidoMaster=OwlPerch\r\n");
    // Declared after the folder, so it is destroyed first and the variable stops naming the folder
    // before that goes.
    ScopedEnv prefix("WINEPREFIX", dir.Native().c_str());
    OS_SetProfilePathForTests("");
    char value[32] = {};
    OS_GetProfileString("windows", "ZizidoMaster", "", value, sizeof value);
    EXPECT_STREQ(value, "OwlPerch");
    ASSERT_TRUE(OS_WriteProfileString("windows", "k", "v"));
    EXPECT_EQ(dir.ReadFile("drive_c/windows/win.ini"),
              "[windows]\r\nZizidoMaster=OwlPerch\r\nk=v\r\n");
    EXPECT_FALSE(dir.Exists("win.ini"));
}

TEST(ProfilePath, WriteMakesTheProgramFolder) {
    TempDir dir;
    ScopedEnv prefix("WINEPREFIX", nullptr);
    ScopedEnv xdg("XDG_CONFIG_HOME", dir.Native().c_str());
    OS_SetProfilePathForTests("");
    ASSERT_TRUE(OS_WriteProfileString("windows", "k", "v"));
    // The VantroHX folder did not exist before the write, and a new file gets plain LF endings.
    EXPECT_EQ(dir.ReadFile("VantroHX/win.ini"), "[windows]\nk=v\n");
}

#endif

} // namespace
