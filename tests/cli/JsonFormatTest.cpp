// The --json output of every command against its description in
// docs/json.md: the schemas there are read from the file itself, so that
// what the document says and what the program prints cannot part.
#include "app/SwitchJournal.h"
#include "lib/os/Paths.h"
#include "tests/cli/CliRun.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#ifndef _WIN32
#include <utime.h>
#endif

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace clitest;

// ---- The schemas of docs/json.md --------------------------------------------------

struct SCHEMAS {
    json defs;
    std::map<std::string, json> byName;
};

// Every block of the document headed "<!-- schema: NAME -->" (a fenced JSON
// block on the lines after it); "$defs" holds the shared pieces.
SCHEMAS ReadSchemas(const fs::path& doc) {
    SCHEMAS out;
    std::ifstream in(doc);
    std::string line, name, block;
    enum { Text, Opening, Block } state = Text;
    while (std::getline(in, line)) {
        if (state == Text && line.rfind("<!-- schema: ", 0) == 0) {
            name = line.substr(13, line.find(" -->") - 13);
            state = Opening;
        } else if (state == Opening && line == "```json") {
            block.clear();
            state = Block;
        } else if (state == Block && line == "```") {
            const json schema = json::parse(block);
            if (name == "$defs") {
                out.defs = schema;
            } else {
                EXPECT_TRUE(out.byName.emplace(name, schema).second) << name << " twice";
            }
            state = Text;
        } else if (state == Block) {
            block += line + "\n";
        }
    }
    EXPECT_EQ(state, Text) << "a schema block of " << doc << " does not end";
    return out;
}

// "2027-01-04T14:17:03Z": the seconds since 1970 it names, or -1 when it is
// no such time.
long long IsoSeconds(const std::string& text) {
    int y, mo, d, h, mi, s;
    char z = 0, end = 0;
    if (text.size() != 20 ||
        std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c%c", &y, &mo, &d, &h, &mi, &s, &z,
                    &end) != 7 ||
        z != 'Z' || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
        text[16] != ':') {
        return -1;
    }
    const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (mo < 1 || mo > 12 || d < 1 || d > days[mo - 1] + (mo == 2 && leap) || h > 23 || mi > 59 ||
        s > 59) {
        return -1;
    }
    // Days from 1970-01-01 (the civil calendar, years from March).
    const int yy = y - (mo <= 2);
    const int era = (yy >= 0 ? yy : yy - 399) / 400;
    const int yoe = yy - era * 400;
    const int doy = (153 * (mo + (mo > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const long long day = static_cast<long long>(era) * 146097 + doe - 719468;
    return day * 86400 + h * 3600 + mi * 60 + s;
}

bool HasType(const json& value, const std::string& type) {
    if (type == "object") {
        return value.is_object();
    }
    if (type == "array") {
        return value.is_array();
    }
    if (type == "string") {
        return value.is_string();
    }
    if (type == "integer") {
        return value.is_number_integer();
    }
    if (type == "number") {
        return value.is_number();
    }
    if (type == "boolean") {
        return value.is_boolean();
    }
    return type == "null" && value.is_null();
}

// What is wrong with value as schema describes it, one line each (where: the
// path to the value).
void Check(const json& schema, const json& value, const json& defs, const std::string& where,
           std::vector<std::string>& errors) {
    static const std::set<std::string> known = {
        "type",    "properties", "required", "additionalProperties", "items", "enum", "const",
        "minimum", "format",     "$ref"};
    for (const auto& [key, unused] : schema.items()) {
        if (known.count(key) == 0) {
            errors.push_back(where + ": the schema has a keyword the check does not know: " + key);
        }
    }
    const auto fail = [&](const std::string& what) {
        errors.push_back(where + ": " + what + " (" + value.dump() + ")");
    };
    if (schema.contains("$ref")) {
        const std::string ref = schema["$ref"];
        const std::string name = ref.substr(ref.rfind('/') + 1);
        if (ref.rfind("#/$defs/", 0) != 0 || !defs.contains(name)) {
            errors.push_back(where + ": no such shared piece: " + ref);
        } else {
            Check(defs[name], value, defs, where, errors);
        }
    }
    if (schema.contains("type")) {
        const json types =
            schema["type"].is_array() ? schema["type"] : json::array({schema["type"]});
        bool any = false;
        for (const json& t : types) {
            any = any || HasType(value, t.get<std::string>());
        }
        if (!any) {
            fail("not of type " + schema["type"].dump());
            return;
        }
    }
    if (schema.contains("const") && value != schema["const"]) {
        fail("not " + schema["const"].dump());
    }
    if (schema.contains("enum") &&
        std::find(schema["enum"].begin(), schema["enum"].end(), value) == schema["enum"].end()) {
        fail("not one of " + schema["enum"].dump());
    }
    if (schema.contains("minimum") && value.is_number() &&
        value.get<double>() < schema["minimum"].get<double>()) {
        fail("below " + schema["minimum"].dump());
    }
    if (schema.contains("format") && value.is_string()) {
        if (schema["format"] != "date-time") {
            errors.push_back(where + ": a format the check does not know");
        } else if (IsoSeconds(value.get<std::string>()) < 0) {
            fail("not a time in ISO 8601");
        }
    }
    if (value.is_object()) {
        for (const json& name : schema.value("required", json::array())) {
            if (!value.contains(name.get<std::string>())) {
                fail("no " + name.get<std::string>());
            }
        }
        const json properties = schema.value("properties", json::object());
        for (const auto& [key, item] : value.items()) {
            if (properties.contains(key)) {
                Check(properties[key], item, defs, where + "." + key, errors);
            } else if (schema.contains("additionalProperties") &&
                       schema["additionalProperties"].is_object()) {
                Check(schema["additionalProperties"], item, defs, where + "." + key, errors);
            } else if (schema.contains("properties") &&
                       schema.value("additionalProperties", false) == false) {
                errors.push_back(where + ": " + key + " is not described");
            }
        }
    }
    if (value.is_array() && schema.contains("items")) {
        for (std::size_t i = 0; i < value.size(); ++i) {
            Check(schema["items"], value[i], defs, where + "[" + std::to_string(i) + "]", errors);
        }
    }
}

// Every time (a "modified" string) anywhere in value.
void CollectTimes(const json& value, std::vector<std::string>& times) {
    if (value.is_object()) {
        for (const auto& [key, item] : value.items()) {
            if (key == "modified" && item.is_string()) {
                times.push_back(item);
            }
            CollectTimes(item, times);
        }
    } else if (value.is_array()) {
        for (const json& item : value) {
            CollectTimes(item, times);
        }
    }
}

TEST(JsonSchemaCheck, FindsWhatIsWrong) {
    const json defs = {{"when", {{"type", "string"}, {"format", "date-time"}}}};
    const json schema = {
        {"type", "object"},
        {"required", {"a"}},
        {"properties", {{"a", {{"const", 1}}}, {"t", {{"$ref", "#/$defs/when"}}}}}};
    struct Case {
        json value;
        std::size_t errors;
    } cases[] = {
        {{{"a", 1}, {"t", "2027-01-04T14:17:03Z"}}, 0},
        {{{"a", 1}, {"t", "2027-01-04 14:17:03 UTC"}}, 1},
        {{{"a", 1}, {"t", "2027-02-30T14:17:03Z"}}, 1},
        {{{"a", 2}}, 1},
        {{{"t", "2027-01-04T14:17:03Z"}}, 1},
        {{{"a", 1}, {"b", 0}}, 1},
        {json::array(), 1},
    };
    for (const Case& c : cases) {
        std::vector<std::string> errors;
        Check(schema, c.value, defs, "$", errors);
        EXPECT_EQ(errors.size(), c.errors) << c.value.dump();
    }
    EXPECT_EQ(IsoSeconds("2027-01-04T14:17:03Z"), 1799072223);
    EXPECT_EQ(IsoSeconds("1970-01-01T00:00:00Z"), 0);
}

// ---- Every command ------------------------------------------------------------------

class JsonFormatTest : public DemoHostTest {
protected:
    // Runs a command with --json; its output checked against the schema of
    // its name.
    json Checked(const std::string& schemaName, std::vector<std::string> args, int status = 0,
                 const std::string& extraEnv = "") {
        args.insert(args.begin(), {"--host", Host()});
        args.push_back("--json");
        const Result r = RunVhx(args, extraEnv);
        EXPECT_EQ(r.status, status) << schemaName << ": " << r.err;
        json value;
        try {
            value = json::parse(r.out);
        } catch (const json::exception& e) {
            ADD_FAILURE() << schemaName << ": no JSON: " << e.what() << "\n" << r.out;
            return value;
        }
        const auto it = m_Schemas.byName.find(schemaName);
        if (it == m_Schemas.byName.end()) {
            ADD_FAILURE() << "docs/json.md describes no " << schemaName;
            return value;
        }
        std::vector<std::string> errors;
        Check(it->second, value, m_Schemas.defs, schemaName, errors);
        for (const std::string& e : errors) {
            ADD_FAILURE() << e;
        }
        m_Used.insert(schemaName);
        CollectTimes(value, m_Times);
        return value;
    }

    // The first plug-in of the demo host, in both folders.
    fs::path PutInBothFolders() {
        const fs::path plugins = HostPath() / "Plug-ins";
        fs::path first;
        for (const auto& e : fs::directory_iterator(plugins)) {
            if (e.is_regular_file() && (first.empty() || e.path() < first)) {
                first = e.path();
            }
        }
        const fs::path copy = HostPath() / "Plug-ins (disabled)" / first.filename();
        fs::create_directories(copy.parent_path());
        fs::copy_file(first, copy);
        return copy;
    }

    // A switch to the set interrupted after its first move: the journal with
    // the plan of two moves, the first one made.
    void Interrupt(const json& status, const std::string& set) {
        const json moves = Vhx({"switch", set, "--dry-run", "--json"}).Json()["moves"];
        ASSERT_GE(moves.size(), 2u);
        JOURNAL_PLAN plan;
        plan.setName = set;
        plan.enabledFolder = OS_FromNativePath(status["pluginsFolder"].get<std::string>().c_str());
        plan.disabledFolder =
            OS_FromNativePath(status["disabledFolder"].get<std::string>().c_str());
        for (int i = 0; i < 2; ++i) {
            plan.moves.push_back(
                {moves[i]["relativePath"].get<std::string>(), moves[i]["enable"].get<bool>()});
        }
        const fs::path to = moves[0]["to"].get<std::string>();
        fs::create_directories(to.parent_path());
        fs::rename(moves[0]["from"].get<std::string>(), to);
        std::ofstream(HostPath() / kJournalFileName, std::ios::binary) << JOURNAL_Format(plan);
    }

    void SetUp() override {
        m_Schemas = ReadSchemas(SourceDir() / "docs" / "json.md");
        ASSERT_TRUE(m_Schemas.defs.is_object()) << "no shared pieces in docs/json.md";
        ASSERT_EQ(m_Schemas.byName.count("demo"), 1u) << "no schemas in docs/json.md";
    }

    SCHEMAS m_Schemas;
    std::set<std::string> m_Used;
    std::vector<std::string> m_Times;
};

TEST_F(JsonFormatTest, EveryCommandAsDocsJsonMdDescribesIt) {
    // demo makes the host (it takes no --host).
    {
        const Result r = RunVhx({"demo", Host(), "--host-kind", "premiere5", "--json"});
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<std::string> errors;
        Check(m_Schemas.byName["demo"], json::parse(r.out), m_Schemas.defs, "demo", errors);
        EXPECT_EQ(errors, std::vector<std::string>{});
        m_Used.insert("demo");
    }
    const fs::path copy = PutInBothFolders();
#ifndef _WIN32
    // A known time, to see it as ISO 8601 has it.
    const utimbuf when{1799072223, 1799072223};
    ASSERT_EQ(utime(copy.c_str(), &when), 0);
#endif
    const json status = Checked("status", {"status"});
    ASSERT_EQ(status["inBothFolders"].size(), 1u);
#ifndef _WIN32
    EXPECT_EQ(status["inBothFolders"][0]["disabled"]["modified"], "2027-01-04T14:17:03Z");
#endif
    Checked("plugins", {"plugins"});
    Checked("sets", {"sets"});
    Checked("sets", {"sets", "--base"});
    Checked("show", {"show", "Lean"});
    Checked("show", {"show", "Full Base", "--base"});
    Checked("tidy", {"tidy"});
    Checked("switch", {"switch", "Lean", "--dry-run"});
    Checked("switch", {"switch", "Lean"});
    Checked("switch", {"switch", "Full"});
    // The host does not start here (WINE names a program that ends at once,
    // and under Windows the demo's host is no program): launch says so.
    const json launch = Checked("launch", {"launch", "Lean"}, 3, "WINE=/bin/true");
    EXPECT_FALSE(launch["started"].get<bool>());
    const fs::path pet = m_Dir.Native() / "all.pet";
    Checked("export", {"export", pet.string()});
    Checked("export", {"export", (m_Dir.Native() / "lean.pet").string(), "Lean"});
    Checked("import", {"import", pet.string()});
    Checked("save", {"save"});

    Checked("recover", {"recover"});
    // (launch left the plug-ins as Lean has them.)
    Interrupt(status, "Full");
    Checked("recover", {"recover"});
    Checked("recover", {"recover", "--undo"});
    Interrupt(status, "Full");
    const json finished = Checked("recover", {"recover", "--finish"});
    EXPECT_TRUE(finished["journalRemoved"].get<bool>());
    // A journal cut short can only be discarded.
    std::ofstream(HostPath() / kJournalFileName, std::ios::binary) << "VantroHX journal";
    const json discarded = Checked("recover", {"recover", "--discard"});
    EXPECT_EQ(discarded.value("interruptedSwitch", json()).value("readable", true), false);

    Checked("uninstall", {"uninstall"});

    // Each schema of the document was met, and each command has one.
    std::set<std::string> described;
    for (const auto& [name, schema] : m_Schemas.byName) {
        described.insert(name);
    }
    EXPECT_EQ(m_Used, described);
    const std::string help = RunVhx({"--help"}).out;
    std::istringstream lines(help.substr(help.find("Commands:\n")));
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line) && !line.empty()) {
        if (line.size() > 2 && line[2] != ' ' && line.compare(2, 4, "help") != 0) {
            const std::string command = line.substr(2, line.find(' ', 2) - 2);
            EXPECT_EQ(described.count(command), 1u) << command << " has no schema";
        }
    }
    EXPECT_FALSE(m_Times.empty());
    for (const std::string& t : m_Times) {
        EXPECT_GE(IsoSeconds(t), 0) << t;
    }
}

} // namespace
