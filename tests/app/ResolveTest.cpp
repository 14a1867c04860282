// GetEnabledPlugIns against a plain resolution written out from the rules
// with the STRINGLIST operations themselves, on generated documents that
// hold what damaged or odd master files and sets can hold: paths equal but
// for letter case, records whose path is another's, empty and over-long
// paths, paths with a NUL, categories that differ only in case, unknown and
// empty states, missing and doubled base sets, a set among its own base
// sets, and callers' lists of another kind. The enabled list, its order and
// the reports given on the way must be the same.
#include "app/Membership.h"
#include "app/PlugInAP.h"
#include "app/PlugInSet.h"
#include "app/VantroDoc.h"
#include "lib/base/DIAG.h"
#include "lib/base/STRINGLIST.h"
#include "lib/os/Debug.h"
#include "tests/app/ResolveReference.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace resolvetest;
using Strings = std::vector<std::string>;

// The reports without those of missing base sets, which the plain
// resolution does not give.
std::string WithoutMissingBaseSets(const std::string& report) {
    std::istringstream in(report);
    std::string kept;
    for (std::string line; std::getline(in, line);) {
        if (line.find("(no base set \"") == std::string::npos) {
            kept += line + "\n";
        }
    }
    return kept;
}

// ---- Generated documents ----------------------------------------------------

struct SHAPE {
    const char* what;
    unsigned seed;
    int records;
    int odd;      // percent of records with an empty, long or NUL path
    int shared;   // percent of records whose path is another's (exactly or in another case)
    int variants; // letters in another case, percent
};

class Generator {
public:
    explicit Generator(const SHAPE& shape) : m_Shape(shape), m_Rng(shape.seed) {}

    int Below(int n) { return n <= 1 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(m_Rng); }
    bool Chance(int percent) { return Below(100) < percent; }

    std::string RandomCase(std::string text) {
        for (char& c : text) {
            if (((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) && Chance(m_Shape.variants)) {
                c = static_cast<char>(c ^ 0x20);
            }
        }
        return text;
    }

    // From a small vocabulary, so that paths meet in other letter cases.
    std::string Path() {
        static const char* const folders[] = {"Filters\\", "Import\\", "KPT\\", "Caf\xC3\xA9\\",
                                              ""};
        static const char* const exts[] = {".8bf", ".8BI", ".prm"};
        return RandomCase(std::string(folders[Below(5)]) + "plug" + std::to_string(Below(300)) +
                          exts[Below(3)]);
    }

    std::string OddPath() {
        switch (Below(5)) {
        case 0:
            return "";
        case 1:
            return "Long\\" + std::string(260 + Below(3), 'q'); // a path list refuses it
        case 2:
            return Path() + std::string(1, '\0') + "tail";
        case 3:
            return std::string(1, '\0') + Path();
        default:
            return std::string(255 + Below(10), 'k'); // near the limit
        }
    }

    const char* Category() {
        static const char* const categories[] = {"Photoshop Filters", "photoshop filters",
                                                 "Photoshop Import",  "Premiere Video",
                                                 "Other Plug-Ins",    ""};
        return categories[Below(6)];
    }

    // A state value as the stored form may hold it: mostly one character,
    // sometimes empty or longer.
    std::string StateValue() {
        static const char* const values[] = {"+", "+", "+", "-", "-", " ", "x", "", "+-", "-+"};
        return values[Below(10)];
    }

    void States(CMapStringToState& map, int entries, bool categories) {
        for (int i = 0; i < entries; ++i) {
            const std::string name = categories ? Category() : "Base " + std::to_string(Below(14));
            map.SetAt(name, StateValue());
        }
    }

    void Fill(CVantroDoc& doc) {
        std::vector<std::string> paths;
        for (int i = 0; i < m_Shape.records; ++i) {
            std::string path;
            if (Chance(m_Shape.odd)) {
                path = OddPath();
            } else if (!paths.empty() && Chance(m_Shape.shared)) {
                const std::string& other = paths[Below(static_cast<int>(paths.size()))];
                path = Chance(50) ? other : RandomCase(other);
            } else {
                path = Path();
            }
            paths.push_back(path);
            auto* rec = new CPlugInAP("Z:\\h\\Plug-ins\\x", "x");
            rec->m_RelativePath = std::string_view(path);
            rec->m_Category = Category();
            // Keys are unique; the record's own path need not be its key.
            doc.m_MasterList.SetAt("key " + std::to_string(i), rec);
        }
        doc.m_MasterList.SetAt("not a record", nullptr);
        for (int b = 0; b < 12; ++b) {
            // Base 3 is there twice (the first one counts); 12 and 13 are missing.
            const std::string name = "Base " + std::to_string(b == 11 ? 3 : b);
            auto* base = new CPlugInSet(name.c_str(), DefaultIconID);
            const int named = b % 4 == 0 ? 0 : Below(m_Shape.records / 2);
            for (int i = 0; i < named; ++i) {
                const std::string p = Chance(80) && !paths.empty()
                                          ? RandomCase(paths[Below(static_cast<int>(paths.size()))])
                                          : Path();
                STRINGLIST_Add(base->m_pPlugIns, p.c_str());
            }
            States(base->m_CategoryStates, Below(4), true);
            States(base->m_BaseSetStates, Below(3), false); // never consulted
            doc.m_BaseSets.AddTail(base);
        }
    }

    // A set to resolve; when among the base sets, the document owns it.
    CPlugInSet* MakeSet(CVantroDoc& doc, int s) {
        auto* set = new CPlugInSet(("Set " + std::to_string(s)).c_str(), 15);
        const int named = Below(m_Shape.records);
        for (int i = 0; i < named; ++i) {
            STRINGLIST_Add(set->m_pPlugIns, Path().c_str());
        }
        States(set->m_CategoryStates, Below(5), true);
        States(set->m_BaseSetStates, Below(8), false);
        if (Chance(30)) {
            set->m_BaseSetStates.SetAt(set->m_Name, Chance(50) ? "+" : "-");
            doc.m_BaseSets.AddTail(set);
        }
        return set;
    }

private:
    SHAPE m_Shape;
    std::mt19937 m_Rng;
};

// The caller's list: none, a path list holding something, or a list of
// another kind (shorter texts), which takes copies.
STRINGLIST* CallersList(int kind) {
    if (kind == 0) {
        return nullptr;
    }
    STRINGLIST* list = kind == 1 ? PATHLIST_Construct() : STRINGLIST_Construct(40);
    STRINGLIST_Add(list, "left over");
    return list;
}

// Pre-condition reports reach the debugger output while it lives.
struct ReportsToDebugger {
    ReportsToDebugger() {
        DIAG_ResetForTests();
        DIAG_Init(nullptr);
        DIAG_SetMode(DIAG_MODE_DEBUGGER);
    }
    ~ReportsToDebugger() { DIAG_ResetForTests(); }
    ReportsToDebugger(const ReportsToDebugger&) = delete;
    ReportsToDebugger& operator=(const ReportsToDebugger&) = delete;
};

} // namespace

TEST(Resolve, GeneratedDocumentsMatchThePlainResolution) {
    const std::vector<SHAPE> shapes = {
        {"plain paths", 1, 400, 0, 0, 20},  {"paths shared between records", 2, 400, 0, 40, 30},
        {"odd paths", 3, 300, 25, 20, 30},  {"no letter case variants", 4, 300, 10, 30, 0},
        {"few records", 5, 12, 30, 40, 50}, {"one record", 6, 1, 0, 0, 0},
    };
    const ReportsToDebugger reports;
    for (const SHAPE& shape : shapes) {
        SCOPED_TRACE(shape.what);
        Generator g(shape);
        CVantroDoc doc;
        g.Fill(doc);
        std::size_t enabled = 0; // the data enables something at all
        bool reported = false;   // and odd paths are refused with reports
        for (int s = 0; s < 12; ++s) {
            SCOPED_TRACE(s);
            CPlugInSet* set = g.MakeSet(doc, s);
            const bool owned = doc.m_BaseSets.GetAt(doc.m_BaseSets.GetCount() - 1) == set;
            const int kind = s % 3;

            STRINGLIST* fast = CallersList(kind);
            OS_DebugCaptureBegin();
            ASSERT_TRUE(set->GetEnabledPlugIns(fast));
            const std::string fastReport = WithoutMissingBaseSets(OS_DebugCaptureTake());
            OS_DebugCaptureEnd();

            STRINGLIST* plain = CallersList(kind);
            if (plain == nullptr) {
                plain = PATHLIST_Construct();
            }
            OS_DebugCaptureBegin();
            PlainEnabled(*set, doc, plain);
            const std::string plainReport = OS_DebugCaptureTake();
            OS_DebugCaptureEnd();

            EXPECT_EQ(MEMBERSHIP_ToVector(fast), MEMBERSHIP_ToVector(plain));
            EXPECT_EQ(fastReport, plainReport);
            enabled += MEMBERSHIP_ToVector(plain).size();
            reported = reported || !plainReport.empty();
            STRINGLIST_Destruct(fast);
            STRINGLIST_Destruct(plain);
            if (!owned) {
                delete set;
            }
        }
        EXPECT_GT(enabled, 0u);
        EXPECT_EQ(reported, shape.odd > 0);
    }
}
