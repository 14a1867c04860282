// The linear-time list operations and the set resolution built on them give
// exactly what the plain STRINGLIST walks give, on small tables of cases and
// on large generated master lists (random letter case, duplicates,
// categories, base sets).
#include "app/Membership.h"
#include "app/PlugInAP.h"
#include "app/PlugInSet.h"
#include "app/VantroDoc.h"
#include "lib/base/STRINGLIST.h"
#include "lib/os/Debug.h"
#include "lib/os/Text.h"
#include "tests/app/ResolveReference.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using namespace resolvetest;
using Strings = std::vector<std::string>;

// Texts go in one by one in the given order, and the caller owns the returned list and must end it
// with STRINGLIST_Destruct; the List handle below does so.
STRINGLIST* MakeList(const Strings& texts) {
    STRINGLIST* list = PATHLIST_Construct();
    for (const std::string& t : texts) {
        STRINGLIST_Add(list, t.c_str());
    }
    return list;
}

// An owning handle, so that a failed expectation leaks nothing.
struct List {
    explicit List(const Strings& texts) : p(MakeList(texts)) {}
    ~List() { STRINGLIST_Destruct(p); }
    // A copy would hold the same pointer, and the second destructor would then destruct a list
    // that is already gone.
    List(const List&) = delete;
    List& operator=(const List&) = delete;
    Strings Texts() const { return MEMBERSHIP_ToVector(p); }
    STRINGLIST* p;
};

// ---- Generated data -----------------------------------------------------------

class Generator {
public:
    // The seed fixes the whole sequence of draws, so a failure can be repeated with the seed shown
    // in the trace. The mapping done by uniform_int_distribution is left to the standard library,
    // so another library may give other data.
    explicit Generator(unsigned seed) : m_Rng(seed) {}

    // Both ends of the distribution are inclusive, hence n - 1: Below(4) gives 0 to 3. n must be
    // at least 1, since 0 would make an invalid range.
    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_Rng); }
    bool Chance(int percent) { return Below(100) < percent; }

    std::string RandomCase(const std::string& text) {
        std::string out = text;
        for (char& c : out) {
            // The letter test comes first, so bytes beyond ASCII stay whole and a random number is
            // drawn only for letters.
            if (((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) && Chance(30)) {
                // ASCII letters of either case differ in this one bit, as 'a' is 0x61 and 'A' is
                // 0x41.
                c = static_cast<char>(c ^ 0x20);
            }
        }
        return out;
    }

    // A path from a small vocabulary, so that texts repeat and meet in
    // other letter cases; some carry bytes beyond ASCII, which compare as
    // they are.
    std::string Path() {
        static const char* const folders[] = {"Filters",   "Import",      "Export",           "KPT",
                                              "Eye Candy", "Caf\xC3\xA9", "\xC3\x89t\xC3\xA9"};
        static const char* const exts[] = {".8bf", ".8BI", ".prm", ".aex"};
        std::string p;
        if (Chance(80)) {
            p = std::string(folders[Below(7)]) + "\\";
        }
        // 2,500 numbers, 4 extensions and 8 folder choices (7 folders or none) give 80,000 paths
        // before the letter case is varied.
        p += "plug" + std::to_string(Below(2500)) + exts[Below(4)];
        return RandomCase(p);
    }

    Strings Paths(int n) {
        Strings texts;
        for (int i = 0; i < n; ++i) {
            texts.push_back(Path());
        }
        return texts;
    }

private:
    // Every draw advances this state, so adding, removing or reordering calls changes all data
    // generated after them.
    std::mt19937 m_Rng;
};

const char* const kCategories[] = {"Photoshop Filters",      "Photoshop Import",
                                   "Photoshop Export",       "Premiere Video Filters",
                                   "After Effects Plug-Ins", "Other Plug-Ins"};

// Mostly included or not mentioned, some excluded, a few unknown states.
char RandomState(Generator& g) {
    // Of the 20 equally likely values, 0 to 6 give '+', 7 to 9 '-', 10 to 18 a space, and 19 alone
    // the unknown 'x'.
    const int r = g.Below(20);
    return r < 7 ? '+' : r < 10 ? '-' : r < 19 ? ' ' : 'x';
}

void RandomStates(Generator& g, CPlugInSet& set) {
    for (const char* category : kCategories) {
        set.m_CategoryStates.SetState(category, RandomState(g));
    }
}

// A master list of about 5,000 records whose keys meet in other letter
// cases, a few records that are no plug-in records, and 30 base sets.
void FillDocument(Generator& g, CVantroDoc& doc) {
    // The loop counts stored entries, not draws, so skipped repeats do not shorten the list.
    while (doc.m_MasterList.GetCount() < 5000) {
        const std::string path = g.Path();
        if (doc.m_MasterList.PLookup(path) != nullptr) {
            continue;
        }
        auto* rec = new CPlugInAP(("Z:\\h\\Plug-ins\\" + path).c_str(), path.c_str());
        rec->m_Category = kCategories[g.Below(6)];
        doc.m_MasterList.SetAt(path, rec);
    }
    // Added after the loop, so that it does not take the place of one of the 5,000 records; its
    // null value makes walks of the master list meet a key without a record.
    doc.m_MasterList.SetAt("not a record", nullptr);
    for (int b = 0; b < 30; ++b) {
        auto* base = new CPlugInSet(("Base " + std::to_string(b)).c_str(), DefaultIconID);
        // Below(400) can be 0, so a base set may be empty. The paths are drawn independently of
        // the master list, so a text need not have a record there.
        for (const std::string& p : g.Paths(g.Below(400))) {
            STRINGLIST_Add(base->m_pPlugIns, p.c_str());
        }
        // About half the base sets keep the category states they were constructed with.
        if (g.Chance(50)) {
            RandomStates(g, *base);
        }
        doc.m_BaseSets.AddTail(base);
    }
}

} // namespace

// ---- The operations one by one --------------------------------------------------

TEST(MembershipOperations, SmallCasesMatchTheListWalks) {
    struct Case {
        const char* what;
        Strings list;
        Strings other;
    };
    // The two texts in the case beyond ASCII are the UTF-8 forms of small and capital e acute.
    // Their last bytes, 0xA9 and 0x89, differ just in bit 0x20, so folding that flipped the bit
    // without checking for a letter would wrongly merge them.
    const std::vector<Case> cases = {
        {"both empty", {}, {}},
        {"empty list", {}, {"a"}},
        {"empty other", {"a", "A"}, {}},
        {"case variants", {"a", "A", "b", "B", "a"}, {"A"}},
        {"twice in the list, once in other", {"a", "x", "a"}, {"a"}},
        {"more in other than in the list", {"a", "b"}, {"a", "a", "a", "b"}},
        {"no exact match", {"Foo"}, {"fOO", "FOO"}},
        {"bytes beyond ASCII", {"\xC3\xA9", "\xC3\x89", "\xC3\xA9"}, {"\xC3\x89"}},
        {"everything", {"a", "b", "c"}, {"c", "b", "a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // The operations change their list in place, so each block builds a fresh pair from
            // the same texts.
            List fast(c.list), plain(c.list);
            EXPECT_EQ(MEMBERSHIP_RemoveDuplicates(fast.p), STRINGLIST_RemoveDuplicates(plain.p));
            // Comparing vectors checks the order of the remaining texts as well as which ones
            // remain.
            EXPECT_EQ(fast.Texts(), plain.Texts());
        }
        {
            List fast(c.list), plain(c.list), other(c.other);
            EXPECT_EQ(MEMBERSHIP_Subtract(fast.p, other.p), STRINGLIST_Subtract(plain.p, other.p));
            EXPECT_EQ(fast.Texts(), plain.Texts());
        }
        {
            List fast(c.list), plain(c.list);
            int removed = 0;
            for (const std::string& t : c.other) {
                // The return values are summed over all texts, repeats included, because
                // MEMBERSHIP_RemoveEach reports one total for the whole batch.
                removed += STRINGLIST_Remove(plain.p, t.c_str());
            }
            EXPECT_EQ(MEMBERSHIP_RemoveEach(fast.p, c.other), removed);
            EXPECT_EQ(fast.Texts(), plain.Texts());
        }
        {
            List list(c.list);
            const CNoCaseIndex index(list.p);
            for (const std::string& t : c.list) {
                // The probes are the text as stored, its folded form, and a longer text with a
                // prefix that no list in the table holds.
                for (const std::string& probe : {t, OS_FoldAsciiText(t), std::string("zz") + t}) {
                    EXPECT_EQ(index.Contains(probe),
                              STRINGLIST_Contains(list.p, probe.c_str()) != 0)
                        << probe;
                }
            }
        }
    }
}

TEST(MembershipOperations, ListSubtractedFromItselfBecomesEmpty) {
    List list({"a", "A", "a", "b"});
    // Both arguments are the same list, so the texts to remove must not be lost while the list is
    // being emptied. The result 1 signals success and is no count, as four texts go.
    EXPECT_EQ(MEMBERSHIP_Subtract(list.p, list.p), 1);
    EXPECT_TRUE(list.Texts().empty());
    STRINGLIST_Add(list.p, "c"); // the list is whole afterwards
    EXPECT_EQ(list.Texts(), Strings{"c"});
}

TEST(MembershipOperations, InvalidListsAreRefusedAsStringListDoes) {
    EXPECT_EQ(MEMBERSHIP_RemoveDuplicates(nullptr), 0);
    List list({"a"});
    EXPECT_EQ(MEMBERSHIP_Subtract(nullptr, list.p), 0);
    EXPECT_EQ(MEMBERSHIP_Subtract(list.p, nullptr), 0);
    EXPECT_EQ(MEMBERSHIP_RemoveEach(nullptr, {"a"}), 0);
    // The refused calls above must leave the valid list untouched.
    EXPECT_EQ(list.Texts(), Strings{"a"});
    EXPECT_TRUE(MEMBERSHIP_ToVector(nullptr).empty());
    EXPECT_FALSE(CNoCaseIndex(nullptr).Contains("a"));
}

TEST(MembershipOperations, LargeListsMatchTheListWalks) {
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        Generator g(seed);
        const Strings texts = g.Paths(5000);
        const Strings others = g.Paths(3000);
        {
            List fast(texts), plain(texts);
            MEMBERSHIP_RemoveDuplicates(fast.p);
            STRINGLIST_RemoveDuplicates(plain.p);
            EXPECT_EQ(fast.Texts(), plain.Texts());
            // Without this check, two operations that both did nothing would pass the comparison.
            EXPECT_LT(fast.Texts().size(), texts.size()); // the data does hold duplicates
        }
        {
            List fast(texts), plain(texts), other(others);
            MEMBERSHIP_Subtract(fast.p, other.p);
            STRINGLIST_Subtract(plain.p, other.p);
            EXPECT_EQ(fast.Texts(), plain.Texts());
            EXPECT_LT(fast.Texts().size(), texts.size());
        }
        {
            List fast(texts), plain(texts);
            for (const std::string& t : others) {
                STRINGLIST_Remove(plain.p, t.c_str());
            }
            MEMBERSHIP_RemoveEach(fast.p, others);
            EXPECT_EQ(fast.Texts(), plain.Texts());
        }
    }
}

// ---- Whole resolutions ------------------------------------------------------------

TEST(MembershipResolution, LargeGeneratedSetsMatchTheListWalks) {
    for (unsigned seed : {7u, 8u}) {
        SCOPED_TRACE(seed);
        Generator g(seed);
        CVantroDoc doc;
        FillDocument(g, doc);
        for (int s = 0; s < 3; ++s) {
            SCOPED_TRACE(s);
            CPlugInSet set(("Set " + std::to_string(s)).c_str(), 15);
            for (const std::string& p : g.Paths(2000)) {
                STRINGLIST_Add(set.m_pPlugIns, p.c_str());
            }
            RandomStates(g, set);
            for (int b = 0; b < 10; ++b) {
                // The second draw happens only if the first fails, giving about 60% '+', 32% '-'
                // and 8% 'x'.
                const char state = g.Chance(60) ? '+' : g.Chance(80) ? '-' : 'x';
                // Below(30) may repeat a number, so the ten rounds can name fewer than ten base
                // sets.
                set.m_BaseSetStates.SetState("Base " + std::to_string(g.Below(30)), state);
            }
            // The generated names run from "Base 0" to "Base 29", so this one matches none and
            // both resolutions must cope with an included base set that does not exist.
            set.m_BaseSetStates.SetState("No Such Base", '+');

            OS_DebugCaptureBegin();
            STRINGLIST* pList = nullptr;
            // The list comes back through the reference and belongs to the caller, so its texts
            // are copied out before it is destructed below.
            ASSERT_TRUE(set.GetEnabledPlugIns(pList));
            OS_DebugCaptureEnd();
            const Strings fast = MEMBERSHIP_ToVector(pList);
            STRINGLIST_Destruct(pList);
            const Strings plain = PlainEnabledTexts(set, doc);
            EXPECT_EQ(fast, plain);
            // Two nearly empty results would agree too easily, so the data must enable more than
            // 100 plug-ins.
            EXPECT_GT(plain.size(), 100u); // resolutions that enable a good part

            // The steps on their own.
            STRINGLIST* pOwn = set.GetOwnPlugIns();
            STRINGLIST* pPlainOwn = PlainOwn(set, doc);
            EXPECT_EQ(MEMBERSHIP_ToVector(pOwn), MEMBERSHIP_ToVector(pPlainOwn));
            STRINGLIST_Destruct(pOwn);
            STRINGLIST_Destruct(pPlainOwn);

            // plainAdd copies the texts of fastAdd because a second g.Paths call would draw other
            // paths. Both lists start filled, so the adding is tested against texts already
            // present.
            List fastAdd(g.Paths(500)), plainAdd(fastAdd.Texts());
            const CPlugInSet& base = *doc.m_BaseSets.GetAt(s);
            base.AddOwnPlugIns(fastAdd.p);
            PlainAddOwn(base, doc, plainAdd.p);
            EXPECT_EQ(fastAdd.Texts(), plainAdd.Texts());
        }
    }
}
