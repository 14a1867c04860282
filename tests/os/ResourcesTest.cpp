#include "lib/os/Resources.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

std::string Swapped(const char* s) {
    std::string r(s);
    for (char& c : r) {
        c = std::isupper(static_cast<unsigned char>(c))
                ? static_cast<char>(std::tolower(static_cast<unsigned char>(c)))
                : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return r;
}

TEST(Resources, EveryEntryIsFoundInAnyCase) {
    for (const OS_EMBEDDED_RESOURCE* r = g_EmbeddedResources; r->type != nullptr; ++r) {
        EXPECT_EQ(OS_FindOwnResource(r->type, r->name), r) << r->name;
        EXPECT_EQ(OS_FindOwnResource(Swapped(r->type).c_str(), Swapped(r->name).c_str()), r)
            << r->name;
        ASSERT_NE(r->data, nullptr);
        EXPECT_EQ(r->data[r->size], 0) << "terminator after " << r->name;
    }
}

TEST(Resources, UnknownOrNullGivesNothing) {
    EXPECT_EQ(OS_FindOwnResource("PET", "NO SUCH SET"), nullptr);
    EXPECT_EQ(OS_FindOwnResource("NOTYPE", "PHOTOSHOP4x"), nullptr);
    EXPECT_EQ(OS_FindOwnResource(nullptr, "PHOTOSHOP4x"), nullptr);
    EXPECT_EQ(OS_FindOwnResource("PET", nullptr), nullptr);
}

} // namespace
