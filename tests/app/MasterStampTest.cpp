// The master file's stamp, which tells whether another program wrote the
// file since it was read.
#include "app/MasterStamp.h"

#include "lib/os/FsPath.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Host folders whose names hold letters beyond ASCII ("Prögram Fïles") are
// looked at as any other: the stamp of a file there is its own.
TEST(MasterStamp, SeesTheFileInFoldersOfAnyName) {
    TempDir dir;
    for (const fs::path& folder :
         {fs::path("plain"), fs::path(u8"Pr\u00f6gram F\u00efles \u20ac")}) {
        SCOPED_TRACE(OS_FsText(folder));
        const fs::path file = dir.Native() / folder / "config.VantroHX";
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << "four";
        const std::string path = dir.Win(OS_FsText(folder) + "\\config.VantroHX");
        const MASTER_STAMP stamp = MASTERSTAMP_Take(path);
        EXPECT_TRUE(stamp.exists);
        EXPECT_EQ(stamp.size, 4u);
        EXPECT_FALSE(MASTERSTAMP_Changed(stamp, path));
        std::ofstream(file, std::ios::binary | std::ios::app) << "five";
        EXPECT_TRUE(MASTERSTAMP_Changed(stamp, path));
        fs::remove(file);
        EXPECT_FALSE(MASTERSTAMP_Take(path).exists);
    }
}

} // namespace
