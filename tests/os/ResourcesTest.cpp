/*
 * Checks that the lookup of embedded resources returns the right entry whatever the case of type
 * and name, and null when nothing matches. Results are compared as pointers, so finding an equal
 * copy is not enough. Windows compares against the source files on disk, other platforms walk the
 * built-in table itself.
 */
#include "lib/os/Resources.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Turns every letter to its other case, so "PHOTOSHOP4x" becomes "photoshop4X". The casts matter
// because the cctype functions are undefined for negative char values.
std::string Swapped(const char* s) {
    std::string r(s);
    for (char& c : r) {
        c = std::isupper(static_cast<unsigned char>(c))
                ? static_cast<char>(std::tolower(static_cast<unsigned char>(c)))
                : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return r;
}

#ifdef _WIN32
// The executable's own resources: every file of resources/pet/ is a "PET"
// resource of the program, byte for byte, found in any case, and the same
// entry every time.
TEST(Resources, EveryBuiltInTextIsAResourceOfTheProgram) {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(SourceDir() / "resources" / "pet")) {
        if (e.path().extension() != ".pet") {
            continue;
        }
        ++n;
        const std::string name = e.path().stem().string();
        // Binary mode keeps line endings untranslated, as the comparison is byte for byte.
        std::ifstream in(e.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        const OS_EMBEDDED_RESOURCE* r = OS_FindOwnResource("PET", name.c_str());
        ASSERT_NE(r, nullptr) << name;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(r->data), r->size), bytes.str())
            << name;
        EXPECT_EQ(OS_FindOwnResource("pet", Swapped(name.c_str()).c_str()), r) << name;
    }
    // Without a minimum, a folder with no matching files would pass unnoticed.
    EXPECT_GE(n, 5);
}
#else
TEST(Resources, EveryEntryIsFoundInAnyCase) {
    // The table has no count; an entry with a null type ends it.
    for (const OS_EMBEDDED_RESOURCE* r = g_EmbeddedResources; r->type != nullptr; ++r) {
        // Two entries with the same type and name would fail here, since the lookup can return
        // only one of them.
        EXPECT_EQ(OS_FindOwnResource(r->type, r->name), r) << r->name;
        EXPECT_EQ(OS_FindOwnResource(Swapped(r->type).c_str(), Swapped(r->name).c_str()), r)
            << r->name;
        ASSERT_NE(r->data, nullptr);
        // The zero byte lies just past the data and is not counted in size.
        EXPECT_EQ(r->data[r->size], 0) << "terminator after " << r->name;
    }
}

#endif

TEST(Resources, UnknownOrNullGivesNothing) {
    EXPECT_EQ(OS_FindOwnResource("PET", "NO SUCH SET"), nullptr);
    EXPECT_EQ(OS_FindOwnResource("NOTYPE", "PHOTOSHOP4x"), nullptr);
    EXPECT_EQ(OS_FindOwnResource(nullptr, "PHOTOSHOP4x"), nullptr);
    EXPECT_EQ(OS_FindOwnResource("PET", nullptr), nullptr);
}

} // namespace
