#include "lib/zkl/PATH.h"

#include "tests/base/DiagCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(CPathName, Constructors) {
    struct Case {
        const char* name;
        CPathName path;
        const char* text;
    };
    const Case cases[] = {
        {"default", CPathName(), ""},
        {"null text", CPathName(static_cast<const char*>(nullptr)), ""},
        {"text", CPathName("C:\\a\\b.8bf"), "C:\\a\\b.8bf"},
        {"join", CPathName("C:\\a", "b.8bf"), "C:\\a\\b.8bf"},
        {"join empty folder", CPathName("", "b.8bf"), ""},
        {"copy", CPathName(CPathName("C:\\x")), "C:\\x"},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.path.m_PathName, nullptr) << c.name;
        EXPECT_STREQ(c.path.m_PathName, c.text) << c.name;
    }
}

// A joined path of 259 or 260 characters is kept; 261 gives an empty path.
TEST(CPathName, JoinAtTheBufferBoundary) {
    DiagCapture capture;
    for (std::size_t total : {259u, 260u, 261u}) {
        std::string folder = "C:\\" + std::string(total - 5, 'f');
        CPathName path(folder.c_str(), "x");
        ASSERT_NE(path.m_PathName, nullptr);
        if (total <= 260)
            EXPECT_EQ(std::string(path.m_PathName), folder + "\\x");
        else
            EXPECT_STREQ(path.m_PathName, "");
    }
    std::string longText(300, 'a');
    CPathName cut(longText.c_str());
    EXPECT_EQ(std::strlen(cut.m_PathName), 260u);
}

TEST(CPathName, AssignmentsAndEmpty) {
    CPathName path("C:\\a");
    path = "C:\\b";
    EXPECT_STREQ(path.m_PathName, "C:\\b");
    path = static_cast<const char*>(nullptr); // ignored
    EXPECT_STREQ(path.m_PathName, "C:\\b");
    path = std::string("C:\\c");
    EXPECT_STREQ(path.m_PathName, "C:\\c");
    CPathName other("C:\\d");
    path = other;
    EXPECT_STREQ(path.m_PathName, "C:\\d");
    EXPECT_NE(path.m_PathName, other.m_PathName); // each owns its buffer
    CPathName& same = path;
    path = same;
    EXPECT_STREQ(path.m_PathName, "C:\\d");
    path.Empty();
    EXPECT_STREQ(path.m_PathName, "");
    EXPECT_STREQ(other.m_PathName, "C:\\d");
}

TEST(CPathName, RuntimeClass) {
    CPathName path;
    const CRuntimeClass* c = path.GetRuntimeClass();
    EXPECT_STREQ(c->m_lpszClassName, "CPathName");
    EXPECT_TRUE(path.IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(path.IsSerializable());
    EXPECT_EQ(c->m_pfnCreateObject, nullptr);
}

} // namespace
