/*
 * Drives the C-style list of texts and its path variant and checks the outcome through their
 * contents, return values, reference counts and diagnostics. Most tests build a List, change it
 * through the STRINGLIST functions and read it back with Items, which walks it with the list's own
 * iterator. Tests of bad input hold a DiagCapture as well and compare the number of reports with
 * the number of refused calls. Texts that a list shares instead of copying come from CountedTexts,
 * whose counter shows how many lists still hold on to them.
 */
#include "lib/base/STRINGLIST.h"

#include "tests/base/DiagCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The texts are copied, so the result stays usable after the list changes or is destructed. An
// empty list makes STRINGLIST_GetFirst return 0, the loop is skipped and pszText is not read.
std::vector<std::string> Items(const STRINGLIST* list) {
    std::vector<std::string> v;
    STRINGLIST_ITERATOR it;
    if (STRINGLIST_GetFirst(&it, list)) {
        do
            v.push_back(it.pszText);
        while (STRINGLIST_GetNext(&it));
    }
    return v;
}

// A list filled with the given strings, destroyed with the test.
struct List {
    STRINGLIST* p;
    // The limit counts the terminating NUL: with 5, "abcd" fits and "abcde" does not. The results
    // of STRINGLIST_Add are not checked here, so a refused text is simply absent from the list.
    explicit List(std::initializer_list<const char*> items, int max = 261)
        : p(STRINGLIST_Construct(max)) {
        for (const char* s : items)
            STRINGLIST_Add(p, s);
    }
    ~List() { STRINGLIST_Destruct(p); }
    // A copy would hold the same pointer, and both destructors would destruct one list.
    List(const List&) = delete;
    List& operator=(const List&) = delete;
};

using V = std::vector<std::string>;

TEST(StringList, AddKeepsOrderAndRefusesBadTexts) {
    DiagCapture capture;
    List l({}, 5);
    struct Case {
        const char* text;
        BOOL result;
    };
    // "abcd" needs 4 + 1 = 5 bytes and just fits, "abcde" needs 6. The second "a" is accepted
    // because adding does not look for duplicates.
    const Case cases[] = {{"a", 1}, {"", 0}, {"abcd", 1}, {"abcde", 0}, {nullptr, 0}, {"a", 1}};
    int refused = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(STRINGLIST_Add(l.p, c.text), c.result) << (c.text ? c.text : "null");
        refused += c.result ? 0 : 1;
    }
    // Three of the six texts are refused (empty, too long, null), with one report for each.
    EXPECT_EQ(CountPre(capture.Take(), "String List"), refused);
    EXPECT_EQ(Items(l.p), (V{"a", "abcd", "a"}));
    EXPECT_EQ(STRINGLIST_GetCount(l.p), 3);
}

TEST(StringList, ContainsIgnoresCaseRemoveDoesNot) {
    List l({"Foo", "bar", "foo"});
    EXPECT_EQ(STRINGLIST_Contains(l.p, "fOO"), 1);
    // The whole text must match: neither a beginning of an entry nor an entry with more behind it
    // counts.
    EXPECT_EQ(STRINGLIST_Contains(l.p, "fo"), 0);
    EXPECT_EQ(STRINGLIST_Contains(l.p, "Fooo"), 0);
    EXPECT_EQ(STRINGLIST_Remove(l.p, "fOO"), 0);
    // An exact match is wanted here, so the third entry goes and "Foo", which comes first and
    // differs only in case, stays.
    EXPECT_EQ(STRINGLIST_Remove(l.p, "foo"), 1);
    EXPECT_EQ(Items(l.p), (V{"Foo", "bar"}));
}

TEST(StringList, RemovingTheTailRelinksTheNextAdd) {
    struct Case {
        const char* remove;
        V after;
    };
    // The three cases take out the tail, the head and the middle node. The add that follows shows
    // whether the tail pointer is still right: if it still named the removed "c", "d" would not
    // turn up behind "b".
    const Case cases[] = {{"c", {"a", "b", "d"}}, {"a", {"b", "c", "d"}}, {"b", {"a", "c", "d"}}};
    for (const Case& c : cases) {
        List l({"a", "b", "c"});
        EXPECT_EQ(STRINGLIST_Remove(l.p, c.remove), 1);
        EXPECT_EQ(STRINGLIST_Add(l.p, "d"), 1);
        EXPECT_EQ(Items(l.p), c.after) << c.remove;
    }
    // A single node is head and tail at once, so both pointers must become null, or the next add
    // would link to a node that is gone.
    List one({"x"});
    EXPECT_EQ(STRINGLIST_Remove(one.p, "x"), 1);
    EXPECT_EQ(one.p->pHead, nullptr);
    EXPECT_EQ(one.p->pTail, nullptr);
    STRINGLIST_Add(one.p, "y");
    EXPECT_EQ(Items(one.p), V{"y"});
}

TEST(StringList, Subtract) {
    struct Case {
        V list;
        V other;
        BOOL result;
        V after;
    };
    // An entry of the other list takes out one match, the first: {a, b, a} less {a} leaves {b, a}.
    // Case counts, so "A" survives "a", and the entry "c" that matches nothing does not spoil the
    // result. An empty list to subtract from gives 0, while an empty list to subtract gives 1.
    const Case cases[] = {
        {{"a", "b", "a"}, {"a"}, 1, {"b", "a"}},
        {{}, {"a"}, 0, {}},
        {{"a"}, {}, 1, {"a"}},
        {{"A", "b"}, {"a", "b", "c"}, 1, {"A"}},
    };
    for (const Case& c : cases) {
        STRINGLIST* l = STRINGLIST_Construct(261);
        STRINGLIST* o = STRINGLIST_Construct(261);
        for (const auto& s : c.list)
            STRINGLIST_Add(l, s.c_str());
        for (const auto& s : c.other)
            STRINGLIST_Add(o, s.c_str());
        EXPECT_EQ(STRINGLIST_Subtract(l, o), c.result);
        EXPECT_EQ(Items(l), c.after);
        STRINGLIST_Destruct(l);
        STRINGLIST_Destruct(o);
    }
}

TEST(StringList, RemoveDuplicatesKeepsTheFirst) {
    // Duplicates are compared without regard to case, unlike in STRINGLIST_Remove, and the
    // spelling that came first stays.
    List l({"a", "A", "b", "B", "a", "c"});
    EXPECT_EQ(STRINGLIST_RemoveDuplicates(l.p), 1);
    EXPECT_EQ(Items(l.p), (V{"a", "b", "c"}));
}

TEST(StringList, ForEachStopsAtTheFirstZero) {
    List l({"a", "b", "c"});
    int calls = 0;
    auto stopAtSecond = [](const char*, void* user) -> BOOL {
        // The first call raises the counter to 1 and returns 1, the second raises it to 2 and
        // returns 0, so "c" is not visited. ForEach passes that 0 on as its own result.
        return ++*static_cast<int*>(user) < 2 ? 1 : 0;
    };
    EXPECT_EQ(STRINGLIST_ForEach(l.p, stopAtSecond, &calls), 0);
    EXPECT_EQ(calls, 2);
    List empty({});
    calls = 0;
    // With nothing to visit the walk counts as complete, so the result is 1.
    EXPECT_EQ(STRINGLIST_ForEach(empty.p, stopAtSecond, &calls), 1);
    EXPECT_EQ(calls, 0);
}

TEST(StringList, CopyAssignAppendAndTheSameListOnBothSides) {
    List l({"a", "b"});
    STRINGLIST* copy = STRINGLIST_CopyOf(l.p);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->nMaxLength, 261);
    EXPECT_EQ(Items(copy), (V{"a", "b"}));
    List other({"x"});
    EXPECT_EQ(STRINGLIST_Assign(copy, other.p), 1);
    EXPECT_EQ(Items(copy), V{"x"});
    // Append gives 0 here although both texts arrive, so this result must not be read as "nothing
    // was added".
    EXPECT_EQ(STRINGLIST_Append(copy, l.p), 0);
    EXPECT_EQ(Items(copy), (V{"x", "a", "b"}));

    // The walk has to end at the node that was last when the call began. Following the nodes it
    // adds itself, it would not come to an end.
    EXPECT_EQ(STRINGLIST_Append(copy, copy), 0);
    EXPECT_EQ(Items(copy), (V{"x", "a", "b", "x", "a", "b"}));
    // Assigning empties the target before filling it, which would lose the source if the same list
    // on both sides were not handled apart.
    EXPECT_EQ(STRINGLIST_Assign(copy, copy), 1);
    EXPECT_EQ(STRINGLIST_GetCount(copy), 6);
    // Here the list that is walked loses its nodes during the walk, and it must still end up
    // empty.
    EXPECT_EQ(STRINGLIST_Subtract(copy, copy), 1);
    EXPECT_EQ(STRINGLIST_GetCount(copy), 0);
    STRINGLIST_Destruct(copy);

    // Strings too long for the target are refused one by one.
    List small({}, 3);
    // With a limit of 3, "ab" and "cd" need 3 bytes and fit, while "abc" needs 4. Assign still
    // gives 1.
    List mixed({"ab", "abc", "cd"});
    EXPECT_EQ(STRINGLIST_Assign(small.p, mixed.p), 1);
    EXPECT_EQ(Items(small.p), (V{"ab", "cd"}));
}

TEST(StringList, IteratorKeepsTheLastTextAtTheEnd) {
    List l({"a", "b"});
    STRINGLIST_ITERATOR it;
    ASSERT_EQ(STRINGLIST_GetFirst(&it, l.p), 1);
    EXPECT_STREQ(it.pszText, "a");
    EXPECT_EQ(STRINGLIST_GetNext(&it), 1);
    EXPECT_STREQ(it.pszText, "b");
    // At the end the node becomes null but pszText goes on pointing to the last text, so a loop
    // must go by the return value and not by the text. Asking again at the end is allowed and
    // gives 0 again.
    EXPECT_EQ(STRINGLIST_GetNext(&it), 0);
    EXPECT_EQ(it.pNode, nullptr);
    EXPECT_STREQ(it.pszText, "b");
    EXPECT_EQ(STRINGLIST_GetNext(&it), 0);
    List empty({});
    EXPECT_EQ(STRINGLIST_GetFirst(&it, empty.p), 0);
}

// Nodes freed by removal are reused, and emptying starts afresh.
TEST(StringList, HeapSurvivesManyCycles) {
    List l({});
    for (int round = 0; round < 50; ++round) {
        // The texts vary from 2 characters ("k0") to 42 (forty k and "39"), so nodes of many sizes
        // are made. The number at the end keeps the hundred texts of a round distinct.
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(STRINGLIST_Add(l.p, (std::string(static_cast<std::size_t>(i % 40 + 1), 'k') +
                                           std::to_string(i))
                                              .c_str()),
                      1);
        // Half of the nodes go, leaving holes between live ones for the next round to fill. The 50
        // odd texts of a round pile up until the list is emptied, up to 500.
        for (int i = 0; i < 100; i += 2)
            ASSERT_EQ(
                STRINGLIST_Remove(l.p, (std::string(static_cast<std::size_t>(i % 40 + 1), 'k') +
                                        std::to_string(i))
                                           .c_str()),
                1);
        // Rounds 9, 19, 29, 39 and 49 empty the list. The last of them is the final round, hence
        // the count of 0 below.
        if (round % 10 == 9)
            STRINGLIST_Empty(l.p);
    }
    EXPECT_EQ(STRINGLIST_GetCount(l.p), 0);
    STRINGLIST_Add(l.p, "last");
    EXPECT_EQ(Items(l.p), V{"last"});
}

TEST(StringList, Dump) {
    DiagCapture capture;
    List l({"a", "b"});
    EXPECT_EQ(STRINGLIST_Dump(l.p, "Enabled"), 1);
    EXPECT_EQ(capture.Take(), "STRINGLIST_Dump Title : Enabled\n0 :'a'\n1 :'b'\n");
}

TEST(StringList, InvalidListsAreReported) {
    DiagCapture capture;
    // All its members are zero and STRINGLIST_Construct did not make it, so the functions have to
    // recognise it before they follow its pointers.
    STRINGLIST fake{}; // not a live list
    STRINGLIST_ITERATOR it;
    List good({"a"});
    EXPECT_EQ(STRINGLIST_Add(&fake, "a"), 0);
    EXPECT_EQ(STRINGLIST_Add(nullptr, "a"), 0);
    EXPECT_EQ(STRINGLIST_Contains(nullptr, "a"), 0);
    EXPECT_EQ(STRINGLIST_Contains(good.p, nullptr), 0);
    EXPECT_EQ(STRINGLIST_Remove(good.p, ""), 0);
    EXPECT_EQ(STRINGLIST_ForEach(good.p, nullptr, nullptr), 0);
    EXPECT_EQ(STRINGLIST_GetCount(&fake), 0);
    EXPECT_EQ(STRINGLIST_Empty(nullptr), 0);
    EXPECT_EQ(STRINGLIST_CopyOf(&fake), nullptr);
    // The source must be checked before the target is emptied: the last line of the test expects
    // "a" to be still there.
    EXPECT_EQ(STRINGLIST_Assign(good.p, nullptr), 0);
    EXPECT_EQ(STRINGLIST_Subtract(nullptr, good.p), 0);
    EXPECT_EQ(STRINGLIST_RemoveDuplicates(nullptr), 0);
    EXPECT_EQ(STRINGLIST_GetFirst(&it, nullptr), 0);
    EXPECT_EQ(STRINGLIST_GetNext(nullptr), 0);
    EXPECT_EQ(STRINGLIST_Destruct(&fake), 0);
    // One report for each of the 15 calls above, whether the list or another argument was bad.
    EXPECT_EQ(CountPre(capture.Take(), "String List"), 15);
    EXPECT_EQ(Items(good.p), V{"a"});
}

// A keeper of shared texts that counts its references and owns its texts,
// which it overwrites when the last reference goes: a list that read a text
// after that would show it.
class CountedTexts : public STRINGLIST_OWNER {
public:
    // The vector is filled once and not resized later, so the pointers that Text hands out stay
    // valid as long as the keeper lives.
    explicit CountedTexts(std::vector<std::string> texts) : m_Texts(std::move(texts)) {}
    void AddRef() override { ++m_nRefs; }
    void Release() override {
        if (--m_nRefs == 0) {
            for (std::string& text : m_Texts) {
                // The new text has the old length and so stays in the same storage: a pointer kept
                // too long reads '#' characters instead of freed memory.
                text.assign(text.size(), '#');
            }
        }
    }
    const char* Text(std::size_t i) const { return m_Texts[i].c_str(); }
    std::size_t Length(std::size_t i) const { return m_Texts[i].size(); }
    // Starts at 0 because the keeper holds no reference to itself, so the number is exactly what
    // the lists hold.
    int m_nRefs = 0;

private:
    std::vector<std::string> m_Texts;
};

// Shared texts are the keeper's own bytes; every list that refers to them
// holds one reference, through copies, assignment, appending, swapping and
// the removal of duplicates, and gives it back when emptied or destructed.
TEST(StringList, SharedTextsKeepTheirKeeperAliveThroughEveryOperation) {
    DiagCapture capture;
    // The last two differ only in case, which gives STRINGLIST_RemoveDuplicates something to
    // remove further down.
    CountedTexts texts({"Filters\\a.8bf", "Filters\\B.8bf", "filters\\b.8BF"});
    List l({"own.8bf"});
    for (std::size_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(STRINGLIST_AddShared(l.p, texts.Text(i), texts.Length(i), &texts));
    }
    EXPECT_EQ(texts.m_nRefs, 1) << "one reference for the list, however many texts";
    EXPECT_EQ(l.p->pTail->pszText, texts.Text(2)) << "not a copy";
    EXPECT_EQ(Items(l.p), (V{"own.8bf", "Filters\\a.8bf", "Filters\\B.8bf", "filters\\b.8BF"}));

    STRINGLIST* copy = STRINGLIST_CopyOf(l.p);
    EXPECT_EQ(texts.m_nRefs, 2);
    EXPECT_EQ(copy->pTail->pszText, texts.Text(2));
    List assigned({"x"});
    STRINGLIST_Assign(assigned.p, l.p);
    List appended({"y"});
    STRINGLIST_Append(appended.p, l.p);
    // The four are l, copy, assigned and appended. Removing the duplicate from copy below leaves
    // the number alone, since copy still refers to other texts of the keeper.
    EXPECT_EQ(texts.m_nRefs, 4);
    EXPECT_EQ(Items(appended.p),
              (V{"y", "own.8bf", "Filters\\a.8bf", "Filters\\B.8bf", "filters\\b.8BF"}));

    STRINGLIST_RemoveDuplicates(copy);
    EXPECT_EQ(Items(copy), (V{"own.8bf", "Filters\\a.8bf", "Filters\\B.8bf"}));
    EXPECT_EQ(texts.m_nRefs, 4);
    EXPECT_TRUE(STRINGLIST_Remove(copy, "Filters\\a.8bf"));
    EXPECT_TRUE(STRINGLIST_Add(copy, "new.8bf")); // may reuse the freed node
    EXPECT_EQ(Items(copy), (V{"own.8bf", "Filters\\B.8bf", "new.8bf"}));

    List swapped({"z"});
    // The references change sides with the nodes. The list destructed next holds only "z" and
    // gives none back, so the count stays at 4.
    EXPECT_TRUE(STRINGLIST_Swap(swapped.p, copy));
    STRINGLIST_Destruct(copy); // now the one with "z"
    EXPECT_EQ(texts.m_nRefs, 4);
    EXPECT_EQ(Items(swapped.p), (V{"own.8bf", "Filters\\B.8bf", "new.8bf"}));

    // A list that refers to two keepers holds both, and so does its copy.
    CountedTexts other({"Other\\x.8bf"});
    ASSERT_TRUE(STRINGLIST_AddShared(appended.p, other.Text(0), other.Length(0), &other));
    STRINGLIST* both = STRINGLIST_CopyOf(appended.p);
    // appended and both hold the second keeper. The first is held by l, assigned, appended,
    // swapped and both, which makes 5.
    EXPECT_EQ(other.m_nRefs, 2);
    EXPECT_EQ(texts.m_nRefs, 5);
    STRINGLIST_Destruct(both);

    STRINGLIST_Empty(l.p);
    STRINGLIST_Empty(assigned.p);
    // The second keeper was declared after this list and is destroyed before it, so the list must
    // let go of it here and not in its destructor.
    STRINGLIST_Empty(appended.p);
    EXPECT_EQ(other.m_nRefs, 0);
    EXPECT_EQ(texts.m_nRefs, 1);
    // The last holder can still read the texts: had the count reached 0 too early, they would be
    // '#' characters by now.
    EXPECT_EQ(Items(swapped.p), (V{"own.8bf", "Filters\\B.8bf", "new.8bf"}));
    STRINGLIST_Empty(swapped.p);
    EXPECT_EQ(texts.m_nRefs, 0);
    EXPECT_EQ(CountPre(capture.Take(), "String List"), 0);
}

// A text that does not end where its length says, or that has no keeper,
// is copied; the limits of STRINGLIST_AddN hold for shared texts too.
TEST(StringList, SharedTextsThatCannotBeSharedAreCopiedOrRefused) {
    DiagCapture capture;
    CountedTexts texts({"abcdef", "abc"});
    List l({}, 5);
    // The byte at index 3 is 'd', so the keeper's bytes cannot serve as the text "abc" and the
    // list makes its own copy without taking a reference.
    EXPECT_TRUE(STRINGLIST_AddShared(l.p, texts.Text(0), 3, &texts)); // no NUL at 3
    EXPECT_TRUE(STRINGLIST_AddShared(l.p, texts.Text(1), 3, nullptr));
    EXPECT_EQ(texts.m_nRefs, 0);
    EXPECT_NE(l.p->pHead->pszText, texts.Text(0));
    EXPECT_FALSE(STRINGLIST_AddShared(l.p, texts.Text(0), 6, &texts)); // too long
    EXPECT_FALSE(STRINGLIST_AddShared(l.p, texts.Text(1), 0, &texts));
    EXPECT_EQ(texts.m_nRefs, 0);
    EXPECT_EQ(Items(l.p), (V{"abc", "abc"}));
    // The two copies above are no errors and stay silent. Only the text of 6 + 1 bytes against a
    // limit of 5 and the empty one are reported.
    EXPECT_EQ(CountPre(capture.Take(), "String List"), 2);
    EXPECT_TRUE(STRINGLIST_ReserveShared(l.p, 1000));
    EXPECT_TRUE(STRINGLIST_AddShared(l.p, texts.Text(1), 3, &texts));
    EXPECT_EQ(texts.m_nRefs, 1);
}

TEST(PathList, RemovePrefix) {
    DiagCapture capture;
    PATHLIST* l = PATHLIST_Construct();
    ASSERT_NE(l, nullptr);
    // The tag is what the reports carry: further down the refusals count under "PATHLIST" and none
    // under "String List", although STRINGLIST_Add made one of them.
    EXPECT_STREQ(l->szTag, "PATHLIST");
    EXPECT_EQ(l->nMaxLength, 261);
    for (const char* p : {"C:\\h\\p\\x.8bf", "D:\\y.8bf", "C:\\h\\", "c:\\h\\z.8bf"})
        STRINGLIST_Add(l, p);
    EXPECT_EQ(PATHLIST_RemovePrefix(l, "C:\\h\\"), 1);
    // "C:\h\p\x.8bf" loses the 5 characters of the prefix. The path that equals the prefix would
    // become empty and leaves the list, and "c:\h\z.8bf" stays whole because the prefix is
    // compared with regard to case.
    EXPECT_EQ(Items(l), (V{"p\\x.8bf", "D:\\y.8bf", "c:\\h\\z.8bf"}));
    EXPECT_EQ(STRINGLIST_Add(l, ""), 0);
    EXPECT_EQ(PATHLIST_RemovePrefix(l, nullptr), 0);
    std::string out = capture.Take();
    EXPECT_EQ(CountPre(out, "PATHLIST"), 2);
    EXPECT_EQ(CountPre(out, "String List"), 0);
    EXPECT_EQ(PATHLIST_Destruct(l), 1);
}

} // namespace
