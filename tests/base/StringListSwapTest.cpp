// Exchanging the contents of two string lists.
#include "lib/base/STRINGLIST.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Texts(const STRINGLIST* list) {
    std::vector<std::string> out;
    STRINGLIST_ITERATOR it{};
    // GetFirst already stands on the first string, so the loop reads before it advances, and an
    // empty list gives an empty vector. The texts are copied, so the result stays valid when the
    // list changes.
    if (STRINGLIST_GetFirst(&it, list)) {
        do {
            out.emplace_back(it.pszText);
        } while (STRINGLIST_GetNext(&it));
    }
    return out;
}

// The caller owns the list and has to destruct it.
STRINGLIST* ListOf(int maxLength, const std::vector<std::string>& texts) {
    STRINGLIST* list = STRINGLIST_Construct(maxLength);
    for (const std::string& t : texts) {
        STRINGLIST_Add(list, t.c_str());
    }
    return list;
}

TEST(StringListSwap, ExchangesTheStringsOfListsOfOneKind) {
    STRINGLIST* a = ListOf(261, {"a", "b"});
    STRINGLIST* b = ListOf(261, {"c"});
    EXPECT_TRUE(STRINGLIST_Swap(a, b));
    EXPECT_EQ(Texts(a), (std::vector<std::string>{"c"}));
    EXPECT_EQ(Texts(b), (std::vector<std::string>{"a", "b"}));
    // Both go on working: the tail of each is its own.
    EXPECT_TRUE(STRINGLIST_Add(a, "d"));
    // Had the swap exchanged the strings but not the tails, "e" would be appended behind the other
    // list's last string.
    EXPECT_TRUE(STRINGLIST_Add(b, "e"));
    EXPECT_EQ(Texts(a), (std::vector<std::string>{"c", "d"}));
    EXPECT_EQ(Texts(b), (std::vector<std::string>{"a", "b", "e"}));
    // With itself: unchanged.
    EXPECT_TRUE(STRINGLIST_Swap(a, a));
    EXPECT_EQ(Texts(a), (std::vector<std::string>{"c", "d"}));
    STRINGLIST_Destruct(a);
    STRINGLIST_Destruct(b);
}

TEST(StringListSwap, RefusesListsOfAnotherKindOrLength) {
    STRINGLIST* a = ListOf(261, {"a"});
    STRINGLIST* shorter = ListOf(10, {"b"});
    PATHLIST* paths = PATHLIST_Construct();
    STRINGLIST_Add(paths, "p");
    // The maximum length must match, so 261 against 10 is refused. A PATHLIST is refused as
    // another kind, although STRINGLIST_Add works on it. A refused swap leaves the strings where
    // they were.
    EXPECT_FALSE(STRINGLIST_Swap(a, shorter));
    EXPECT_EQ(Texts(a), (std::vector<std::string>{"a"}));
    EXPECT_EQ(Texts(shorter), (std::vector<std::string>{"b"}));
    EXPECT_FALSE(STRINGLIST_Swap(a, paths));
    EXPECT_EQ(Texts(paths), (std::vector<std::string>{"p"}));
    EXPECT_FALSE(STRINGLIST_Swap(a, nullptr));
    STRINGLIST_Destruct(a);
    STRINGLIST_Destruct(shorter);
    PATHLIST_Destruct(paths);
}

} // namespace
