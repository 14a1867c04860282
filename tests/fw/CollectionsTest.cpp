// The string-keyed maps, the object lists, and run-time class checks.
#include "lib/fw/Collections.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

// Counts its live instances, so that ownership mistakes show.
class CCounted : public CObject {
    DECLARE_DYNAMIC(CCounted)
public:
    explicit CCounted(int n = 0) : m_n(n) { ++s_nLive; }
    ~CCounted() override { --s_nLive; }
    int m_n;
    static int s_nLive;
};
int CCounted::s_nLive = 0;
IMPLEMENT_DYNAMIC(CCounted, CObject)

class CCountedMore : public CCounted {
    DECLARE_DYNAMIC(CCountedMore)
};
IMPLEMENT_DYNAMIC(CCountedMore, CCounted)

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

Entries Walk(const CMapStringToString& map) {
    Entries out;
    POSITION pos = map.GetStartPosition();
    while (pos != nullptr) {
        std::string key, value;
        map.GetNextAssoc(pos, key, value);
        out.emplace_back(key, value);
    }
    return out;
}

Entries RangeWalk(const CMapStringToString& map) {
    Entries out;
    for (const auto& [key, value] : map) {
        out.emplace_back(key, value);
    }
    return out;
}

// ---- CMapStringToString -----------------------------------------------------

TEST(MapStringToString, OrderIsInsertionOrderThroughChanges) {
    CMapStringToString map;
    EXPECT_TRUE(map.IsEmpty());
    EXPECT_EQ(map.GetStartPosition(), nullptr);
    map.SetAt("c", "1");
    map.SetAt("a", "2");
    map.SetAt("b", "3");
    map.SetAt("a", "4"); // replaced in place
    map["d"] = "5";
    map["c"] = "6";
    EXPECT_EQ(Walk(map), (Entries{{"c", "6"}, {"a", "4"}, {"b", "3"}, {"d", "5"}}));
    EXPECT_EQ(RangeWalk(map), Walk(map));

    EXPECT_TRUE(map.RemoveKey("a"));
    EXPECT_FALSE(map.RemoveKey("a"));
    EXPECT_EQ(Walk(map), (Entries{{"c", "6"}, {"b", "3"}, {"d", "5"}}));
    map.SetAt("a", "7"); // a removed key comes back at the end
    EXPECT_TRUE(map.RemoveKey("c"));
    EXPECT_TRUE(map.RemoveKey("a"));
    EXPECT_EQ(Walk(map), (Entries{{"b", "3"}, {"d", "5"}}));
    EXPECT_EQ(map.GetCount(), 2);
    map.RemoveAll();
    EXPECT_TRUE(map.IsEmpty());
    EXPECT_EQ(map.GetStartPosition(), nullptr);
    map.SetAt("x", "y");
    EXPECT_EQ(Walk(map), (Entries{{"x", "y"}}));
}

TEST(MapStringToString, KeysCompareWithCase) {
    CMapStringToString map;
    map.SetAt("Blur.8bf", "1");
    map.SetAt("blur.8bf", "2");
    map.SetAt("", "empty");
    EXPECT_EQ(map.GetCount(), 3);
    std::string value = "untouched";
    EXPECT_FALSE(map.Lookup("BLUR.8BF", value));
    EXPECT_EQ(value, "untouched");
    EXPECT_TRUE(map.Lookup("blur.8bf", value));
    EXPECT_EQ(value, "2");
    EXPECT_TRUE(map.Lookup("", value));
    EXPECT_EQ(value, "empty");
    // Keys are whole texts: a zero byte inside counts.
    map.SetAt(std::string("a\0b", 3), "z");
    EXPECT_FALSE(map.Lookup("a", value));
    EXPECT_EQ(map.GetCount(), 4);
}

TEST(MapStringToString, RemovingTheEntryJustWalkedKeepsTheWalkGoing) {
    CMapStringToString map;
    for (int i = 0; i < 10; ++i) {
        map.SetAt(std::to_string(i), i % 2 == 0 ? "even" : "odd");
    }
    POSITION pos = map.GetStartPosition();
    while (pos != nullptr) {
        std::string key, value;
        map.GetNextAssoc(pos, key, value);
        if (value == "odd") {
            map.RemoveKey(key);
        }
    }
    EXPECT_EQ(Walk(map),
              (Entries{{"0", "even"}, {"2", "even"}, {"4", "even"}, {"6", "even"}, {"8", "even"}}));
}

TEST(MapStringToString, CopiesAndMovesAreWholeAndSeparate) {
    CMapStringToString map;
    map.SetAt("k1", "v1");
    map.SetAt("k2", "v2");
    CMapStringToString copy(map);
    copy.SetAt("k1", "changed");
    copy.RemoveKey("k2");
    EXPECT_EQ(Walk(map), (Entries{{"k1", "v1"}, {"k2", "v2"}}));
    EXPECT_EQ(Walk(copy), (Entries{{"k1", "changed"}}));
    copy = map;
    EXPECT_EQ(Walk(copy), Walk(map));
    CMapStringToString& same = copy;
    copy = same; // self-assignment keeps everything
    EXPECT_EQ(Walk(copy), Walk(map));
    CMapStringToString moved(std::move(copy));
    EXPECT_EQ(Walk(moved), Walk(map));
    std::string value;
    EXPECT_TRUE(moved.Lookup("k2", value)); // the index moved along
    CMapStringToString target;
    target.SetAt("old", "x");
    target = std::move(moved);
    EXPECT_EQ(Walk(target), Walk(map));
}

TEST(MapStringToString, ManyEntries) {
    // As many entries as a large plug-in folder: order and lookups hold.
    constexpr int kCount = 20000;
    CMapStringToString map;
    for (int i = kCount; i > 0; --i) {
        map.SetAt("Filters\\plug-in " + std::to_string(i) + ".8bf", std::to_string(i));
    }
    for (int i = 1; i <= kCount; i += 2) {
        map.RemoveKey("Filters\\plug-in " + std::to_string(i) + ".8bf");
    }
    EXPECT_EQ(map.GetCount(), kCount / 2);
    int expected = kCount;
    for (const auto& [key, value] : map) {
        ASSERT_EQ(value, std::to_string(expected));
        expected -= 2;
    }
    std::string value;
    EXPECT_TRUE(map.Lookup("Filters\\plug-in 4000.8bf", value));
    EXPECT_EQ(value, "4000");
    EXPECT_FALSE(map.Lookup("Filters\\plug-in 4001.8bf", value));
}

TEST(MapHash, TextsThatDifferAnywhereHashApart) {
    // Every length up to a few steps of the hash, every byte position, and
    // texts that differ only by trailing zero bytes.
    std::set<std::uint64_t> seen;
    std::size_t texts = 0;
    for (std::size_t n = 0; n <= 40; ++n) {
        const std::string base(n, 'p');
        seen.insert(FW_HashText(base));
        ++texts;
        for (std::size_t i = 0; i < n; ++i) {
            std::string other = base;
            other[i] = 'q';
            seen.insert(FW_HashText(other));
            ++texts;
        }
        seen.insert(FW_HashText(std::string(n, '\0')));
        ++texts;
    }
    EXPECT_EQ(seen.size(), texts - 1); // the empty text is in twice
    EXPECT_EQ(FW_HashText("Filters\\Clouds.8bf"), FW_HashText(std::string("Filters\\Clouds.8bf")));
}

// The 128-bit multiply of compilers that have no 128-bit integers gives
// the same fold as the one that has them.
TEST(MapHash, PortableMultiplyAgrees) {
    std::uint64_t x = 0x9E3779B97F4A7C15ull;
    const std::vector<std::uint64_t> edges = {0, 1, 0xFFFFFFFFull, 0x100000000ull, ~0ull};
    for (std::uint64_t a : edges) {
        for (std::uint64_t b : edges) {
            EXPECT_EQ(FW_MultiplyFoldPortable(a, b), FW_MultiplyFold(a, b)) << a << " " << b;
        }
    }
    for (int i = 0; i < 10000; ++i) {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        const std::uint64_t a = x;
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        ASSERT_EQ(FW_MultiplyFoldPortable(a, x), FW_MultiplyFold(a, x)) << a << " " << x;
    }
}

// Case-insensitive keys: texts that differ only in the case of ASCII
// letters hash and compare alike, at every length the hash reads
// differently; any other difference (bytes beyond ASCII, '@' and '[' beside
// the capitals) keeps them apart.
TEST(MapHash, NoCaseKeysMeetWhateverTheirCase) {
    for (std::size_t n = 1; n <= 40; ++n) {
        std::string lower, upper;
        for (std::size_t i = 0; i < n; ++i) {
            lower += static_cast<char>('a' + i % 26);
            upper += static_cast<char>('A' + i % 26);
        }
        EXPECT_EQ(FW_NoCaseKey::Hash(lower), FW_NoCaseKey::Hash(upper)) << n;
        EXPECT_TRUE(FW_NoCaseKey::Equal(lower, upper)) << n;
        EXPECT_NE(FW_ExactKey::Hash(lower), FW_ExactKey::Hash(upper)) << n;
        for (std::size_t i = 0; i < n; ++i) {
            for (char c : {'@', '[', '`', '{', '\xC4', '\xE4'}) {
                std::string other = upper;
                other[i] = c;
                EXPECT_FALSE(FW_NoCaseKey::Equal(lower, other)) << n << " " << i;
            }
        }
    }
    EXPECT_TRUE(FW_NoCaseKey::Equal("", ""));
    EXPECT_FALSE(FW_NoCaseKey::Equal("a", "ab"));
}

TEST(MapStringToString, AgreesWithAPlainMapThroughAddsRemovesAndReAdds) {
    // Removed entries stay behind in the hash index until it is rebuilt: a
    // lookup must walk past them, and a key added again must be found once.
    struct Phase {
        std::size_t reserve; // 0: none
        int keys;            // keys drawn from 0..keys-1
        int steps;
    };
    const std::vector<Phase> phases = {
        {0, 8, 2000},    // few keys: long runs of removed entries
        {0, 600, 20000}, // many rebuilds on the way
        {5000, 3000, 20000},
    };
    unsigned seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (const Phase& phase : phases) {
        CMapStringToString map;
        if (phase.reserve != 0) {
            map.Reserve(phase.reserve);
        }
        std::vector<std::pair<std::string, std::string>> reference; // in insertion order
        for (int step = 0; step < phase.steps; ++step) {
            const std::string key = "Filters\\" + std::to_string(next() % phase.keys) + ".8bf";
            auto it = std::find_if(reference.begin(), reference.end(),
                                   [&](const auto& e) { return e.first == key; });
            std::string value;
            switch (next() % 3) {
            case 0:
                map.SetAt(key, std::to_string(step));
                if (it != reference.end()) {
                    it->second = std::to_string(step);
                } else {
                    reference.emplace_back(key, std::to_string(step));
                }
                break;
            case 1:
                ASSERT_EQ(map.RemoveKey(key) != FALSE, it != reference.end()) << key;
                if (it != reference.end()) {
                    reference.erase(it);
                }
                break;
            default:
                ASSERT_EQ(map.Lookup(key, value) != FALSE, it != reference.end()) << key;
                if (it != reference.end()) {
                    ASSERT_EQ(value, it->second);
                }
                break;
            }
        }
        EXPECT_EQ(map.GetCount(), static_cast<int>(reference.size()));
        EXPECT_EQ(RangeWalk(map), reference);
    }
}

// Entries sit in blocks that never move: a value found once stays where it
// is while the map grows, whether its first block came from Reserve or not;
// an entry's number finds the same entry as its key.
TEST(MapStringToString, EntriesStayPutWhileTheMapGrows) {
    for (const std::size_t reserve : {std::size_t{0}, std::size_t{100}}) {
        CMapStringToString map;
        map.Reserve(reserve);
        std::vector<const std::string*> values;
        for (int i = 0; i < 5000; ++i) {
            const std::string key = "k" + std::to_string(i);
            map.SetAt(key, "v" + std::to_string(i));
            values.push_back(&map.PLookup(key)->value);
        }
        for (int i = 0; i < 5000; ++i) {
            const std::string key = "k" + std::to_string(i);
            ASSERT_EQ(values[i], &map.PLookup(key)->value) << reserve << " " << key;
            ASSERT_EQ(*values[i], "v" + std::to_string(i));
            const std::uint32_t n = map.FindEntry(key);
            ASSERT_NE(n, CMapStringToString::kNoEntry);
            ASSERT_EQ(map.GetEntry(n).key, key);
        }
        EXPECT_EQ(map.FindEntry("k5000"), CMapStringToString::kNoEntry);
    }
}

// Removing most entries leaves holes that a walk passes over; adding then
// closes them, and order and lookups stay as they were.
TEST(MapStringToString, HolesOfRemovedEntriesCloseWithoutChangingTheOrder) {
    CMapStringToString map;
    for (int i = 0; i < 300; ++i) {
        map.SetAt(std::to_string(i), std::to_string(i));
    }
    for (int i = 0; i < 300; ++i) {
        if (i % 10 != 3) {
            map.RemoveKey(std::to_string(i));
        }
    }
    Entries expected;
    for (int i = 3; i < 300; i += 10) {
        expected.emplace_back(std::to_string(i), std::to_string(i));
    }
    EXPECT_EQ(Walk(map), expected);
    map.SetAt("new", "n");
    expected.emplace_back("new", "n");
    EXPECT_EQ(Walk(map), expected);
    EXPECT_EQ(RangeWalk(map), expected);
    std::string value;
    EXPECT_TRUE(map.Lookup("293", value));
    EXPECT_FALSE(map.Lookup("294", value));
    EXPECT_EQ(map.GetCount(), 31);
}

TEST(MapStringToString, ValuesChangeThroughRangeFor) {
    CMapStringToString map;
    map.SetAt("a", "1");
    map.SetAt("b", "2");
    for (auto& [key, value] : map) {
        value += key;
    }
    EXPECT_EQ(Walk(map), (Entries{{"a", "1a"}, {"b", "2b"}}));
    auto* pair = map.PLookup("b");
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->key, "b");
    EXPECT_EQ(map.PLookup("c"), nullptr);
}

// ---- CMapStringToOb ---------------------------------------------------------

TEST(MapStringToOb, DoesNotOwnUntilAskedTo) {
    CCounted::s_nLive = 0;
    {
        CCounted kept(1);
        CMapStringToOb map;
        map.SetAt("kept", &kept);
        map.RemoveAll(); // not deleted by the map
        EXPECT_EQ(CCounted::s_nLive, 1);

        map.SetAt("a", new CCounted(2));
        map.SetAt("b", new CCounted(3));
        map.SetAt("n", nullptr);
        CObject* p = nullptr;
        EXPECT_TRUE(map.Lookup("b", p));
        EXPECT_EQ(static_cast<CCounted*>(p)->m_n, 3);
        EXPECT_TRUE(map.Lookup("n", p));
        EXPECT_EQ(p, nullptr);
        EXPECT_EQ(CCounted::s_nLive, 3);
        map.DeleteAllObjects();
        EXPECT_TRUE(map.IsEmpty());
        EXPECT_EQ(CCounted::s_nLive, 1);
    }
    EXPECT_EQ(CCounted::s_nLive, 0);
}

// ---- CObList ----------------------------------------------------------------

std::vector<int> Values(const CObList& list) {
    std::vector<int> out;
    for (CObject* p : list) {
        out.push_back(static_cast<CCounted*>(p)->m_n);
    }
    return out;
}

TEST(ObList, IndexOperations) {
    COwnedObList list;
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetHead(), nullptr);
    EXPECT_EQ(list.GetTail(), nullptr);
    EXPECT_EQ(list.AddTail(new CCounted(2)), 0);
    EXPECT_EQ(list.AddTail(new CCounted(4)), 1);
    EXPECT_EQ(list.AddHead(new CCounted(1)), 0);
    EXPECT_TRUE(list.InsertAt(2, new CCounted(3)));
    EXPECT_TRUE(list.InsertAt(4, new CCounted(5))); // at the end
    EXPECT_EQ(Values(list), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(list.GetCount(), 5);
    EXPECT_EQ(static_cast<CCounted*>(list.GetAt(2))->m_n, 3);
    EXPECT_EQ(static_cast<CCounted*>(list.GetHead())->m_n, 1);
    EXPECT_EQ(static_cast<CCounted*>(list.GetTail())->m_n, 5);
    EXPECT_EQ(list.GetAt(5), nullptr);
    EXPECT_EQ(list.GetAt(-1), nullptr);
    EXPECT_EQ(list.Find(list.GetAt(3)), 3);
    EXPECT_EQ(list.Find(nullptr), -1);
    EXPECT_TRUE(list.RemoveAt(0));
    EXPECT_TRUE(list.RemoveAt(3));
    EXPECT_FALSE(list.RemoveAt(3));
    EXPECT_FALSE(list.RemoveAt(-1));
    EXPECT_EQ(Values(list), (std::vector<int>{2, 3, 4}));
}

TEST(ObList, OwningListDeletesOnEveryWayOut) {
    CCounted::s_nLive = 0;
    {
        COwnedObList list;
        for (int i = 0; i < 6; ++i) {
            list.AddTail(new CCounted(i));
        }
        EXPECT_TRUE(list.RemoveAt(0));
        EXPECT_EQ(CCounted::s_nLive, 5);
        EXPECT_TRUE(list.SetAt(0, new CCounted(10)));
        EXPECT_EQ(CCounted::s_nLive, 5);
        EXPECT_TRUE(list.SetAt(0, list.GetAt(0))); // the same object stays
        EXPECT_EQ(CCounted::s_nLive, 5);
        EXPECT_FALSE(list.InsertAt(99, new CCounted(99))); // refused, and not leaked
        EXPECT_FALSE(list.SetAt(99, new CCounted(99)));
        EXPECT_EQ(CCounted::s_nLive, 5);

        CObject* detached = list.Detach(1);
        ASSERT_NE(detached, nullptr);
        EXPECT_EQ(list.Detach(99), nullptr);
        EXPECT_EQ(CCounted::s_nLive, 5);
        delete detached;
        EXPECT_EQ(CCounted::s_nLive, 4);

        list.RemoveAll();
        EXPECT_EQ(CCounted::s_nLive, 0);
        list.AddTail(new CCounted(1));
        list.AddTail(new CCounted(2));
    }
    EXPECT_EQ(CCounted::s_nLive, 0); // the destructor deleted the rest
}

TEST(ObList, PlainListNeverDeletes) {
    CCounted::s_nLive = 0;
    CCounted a(1), b(2);
    {
        CObList list;
        EXPECT_FALSE(list.OwnsObjects());
        list.AddTail(&a);
        list.AddTail(&b);
        list.RemoveAt(0);
        list.SetAt(0, &a);
        list.AddTail(&b);
    }
    EXPECT_EQ(CCounted::s_nLive, 2);
}

TEST(ObList, TypedAccess) {
    CTypedPtrList<COwnedObList, CCounted*> list;
    list.AddTail(new CCounted(7));
    list.AddTail(new CCountedMore);
    CCounted* first = list.GetAt(0);
    EXPECT_EQ(first->m_n, 7);
    int seen = 0;
    for (CCounted* p : list) {
        seen += p->m_n;
    }
    EXPECT_EQ(seen, 7);
    EXPECT_TRUE(list.OwnsObjects());
}

// ---- Run-time classes -------------------------------------------------------

TEST(RuntimeClass, KindsAndDowncasts) {
    CCounted base;
    CCountedMore more;
    CObject* pBase = &base;
    CObject* pMore = &more;
    EXPECT_TRUE(pMore->IsKindOf(RUNTIME_CLASS(CCounted)));
    EXPECT_TRUE(pMore->IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(pBase->IsKindOf(RUNTIME_CLASS(CCountedMore)));
    EXPECT_EQ(DYNAMIC_DOWNCAST(CCountedMore, pMore), &more);
    EXPECT_EQ(DYNAMIC_DOWNCAST(CCountedMore, pBase), nullptr);
    EXPECT_EQ(DYNAMIC_DOWNCAST(CCounted, pMore), &more);
    EXPECT_EQ(DYNAMIC_DOWNCAST(CCounted, static_cast<CObject*>(nullptr)), nullptr);
    const CObject* pConst = &more;
    EXPECT_EQ(DYNAMIC_DOWNCAST(CCountedMore, pConst), &more);
    EXPECT_STREQ(pMore->GetRuntimeClass()->m_lpszClassName, "CCountedMore");
    EXPECT_FALSE(pMore->IsSerializable());

    // The containers know their classes too.
    CMapStringToString strings;
    COwnedObList owned;
    EXPECT_TRUE(strings.IsKindOf(RUNTIME_CLASS(CMapStringToString)));
    EXPECT_TRUE(owned.IsKindOf(RUNTIME_CLASS(CObList)));
    // Only classes created by name are found by name.
    EXPECT_EQ(CRuntimeClass::FromName("CCounted"), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName(nullptr), nullptr);
}

} // namespace
