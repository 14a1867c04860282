// The set text reader: what every kind of line does to the record it stands
// in, and what damaged or hostile texts give.
#include "app/LineIO.h"
#include "app/Membership.h"

#include "app/PlugInSet.h"
#include "app/PlugInSetList.h"
#include "lib/base/STRINGLIST.h"
#include "lib/os/Debug.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// A delivered record, as plain values.
struct Record {
    // A default record is a regular set; Base() turns this to true, and CRecorder fills it from
    // the reader's bBaseSet argument.
    bool base = false;
    std::string name;
    std::string icon;
    // Name to state character. Being a map, it holds one entry for a name, so a state line that
    // repeats a name can only show up here as a changed state. The character is normally '+' or
    // '-', but the reader passes other characters on too, as the case with 'x' shows.
    std::map<std::string, char> baseSets;
    std::map<std::string, char> categories;
    // A vector and not a set, because the defaulted comparison then also checks the order of the
    // _PLUGIN lines.
    std::vector<std::string> plugIns;
    bool operator==(const Record&) const = default;
};

// GoogleTest finds this by argument-dependent lookup when EXPECT_EQ fails, so it must stay in the
// namespace of Record. Without it a failed case would print the raw bytes of the struct. The state
// is put before the name, as in the text lines: +Full Base;
void PrintTo(const Record& r, std::ostream* os) {
    *os << (r.base ? "base " : "set ") << '"' << r.name << "\" icon \"" << r.icon
        << "\" base sets {";
    for (const auto& [name, state] : r.baseSets) {
        *os << state << name << ';';
    }
    *os << "} categories {";
    for (const auto& [name, state] : r.categories) {
        *os << state << name << ';';
    }
    *os << "} plug-ins {";
    for (const std::string& p : r.plugIns) {
        *os << p << ';';
    }
    *os << '}';
}

// Copies the states into a sorted map, so two sets compare equal whatever order their state maps
// are walked in.
std::map<std::string, char> States(const CMapStringToState& map) {
    std::map<std::string, char> out;
    // A null position marks the end, so an empty map skips the loop. GetNextState both delivers
    // the entry and moves pos on; the loop has no other step.
    POSITION pos = map.GetStartPosition();
    while (pos != nullptr) {
        std::string name;
        char state = ' ';
        map.GetNextState(pos, name, state);
        out[name] = state;
    }
    return out;
}

std::vector<std::string> Strings(const STRINGLIST* list) {
    return MEMBERSHIP_ToVector(list);
}

// Keeps what it is handed, as values; the set itself dies after the call.
class CRecorder : public CPETReader {
public:
    // ASSERT_NE leaves just this function when it fails, which works because the function returns
    // void. Nothing is then recorded for that call, and the test is marked as failed.
    void OnPlugInSet(BOOL bBaseSet, CPlugInSet* pSet) override {
        ASSERT_NE(pSet, nullptr);
        // The values are given by position, so their order must follow the members of Record. The
        // comparison with FALSE turns a BOOL of whatever nonzero value into true. The texts and
        // lists are copied here because pSet can't be used once the call has returned.
        records.push_back({bBaseSet != FALSE, pSet->m_Name, pSet->m_IconPath,
                           States(pSet->m_BaseSetStates), States(pSet->m_CategoryStates),
                           Strings(pSet->m_pPlugIns)});
    }
    std::vector<Record> records;
};

// Read calls OnPlugInSet while it runs, so the records are complete when it returns. A new reader
// and recorder for each text keep one case from reaching into the next.
std::vector<Record> ReadText(const std::string& text) {
    CMemoryLineReader reader(text);
    CRecorder recorder;
    recorder.Read(reader);
    return recorder.records;
}

Record Set(std::string name, std::string icon = "") {
    Record r;
    r.name = std::move(name);
    r.icon = std::move(icon);
    return r;
}
Record Base(std::string name, std::string icon = "") {
    Record r = Set(std::move(name), std::move(icon));
    r.base = true;
    return r;
}
// Takes the record by value, changes that copy and returns it. This lets an expected record with
// states and plug-ins be written as one expression inside the table of ReadCases.
template <class F> Record With(Record r, F change) {
    change(r);
    return r;
}

struct ReadCase {
    const char* title;
    // A std::string and not a char pointer, because one case holds NUL bytes inside its text. That
    // case uses the s suffix, which keeps the full length of the literal; a plain literal would
    // end at the first NUL.
    std::string text;
    std::vector<Record> records;
};

// What is left of k300 after the reader's cut at 255 characters.
const std::string k255(255, 'n');

// Repeats a piece of several bytes, which the fill constructor of std::string can't do. The
// two-byte UTF-8 form of one letter repeated 255 times makes 510 bytes but 255 characters, and so
// shows that the cut counts characters.
std::string Repeat(const std::string& piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
        out += piece;
    }
    return out;
}
const std::string k300(300, 'n');

// Quotes decide what counts as a value: PLUGINSET:Plain has no opening quote and gives an empty
// name, while PLUGINSET:"Open gives Open although the closing quote is missing. A header that
// begins with a blank or tab ends the record before it and starts none, so the lines below it are
// dropped until the next good header.
std::vector<ReadCase> ReadCases() {
    return {
        {"no text", "", {}},
        {"no record", "comment\r\n_ICON:\"#1\"\r\n_PLUGIN:\"a.8bf\"\r\n", {}},
        {"lines before the first record are skipped",
         "_PLUGIN:\"stray.8bf\"\r\n____\r\nPLUGINSET:\"Full\"\r\n_ICON:\"#17\"\r\n",
         {Set("Full", "#17")}},
        {"a full regular set",
         "PLUGINSET:\"Lean\"\r\n_ICON:\"#19\"\r\n_BASESET:+\"Full Base\"\r\n"
         "_BASESET:-\"Fat Filters\"\r\n_CATEGORY:-\"Photoshop Filters\"\r\n"
         "_PLUGIN:\"D-VFW.prm\",\"Microsoft AVI (D-VFW.prm)\"\r\n_PLUGIN:\"sub\\x.8bf\"\r\n",
         {With(Set("Lean", "#19"),
               [](Record& r) {
                   r.baseSets = {{"Full Base", '+'}, {"Fat Filters", '-'}};
                   r.categories = {{"Photoshop Filters", '-'}};
                   // The path keeps its folder part, and the text after the comma is dropped. The
                   // doubled backslash is one character in both the input and the expected value.
                   r.plugIns = {"D-VFW.prm", "sub\\x.8bf"};
               })}},
        {"keywords in lower and mixed case",
         "baseplugInset:\"B\"\r\n_icon:\"#1\"\r\n_Category:+\"Photoshop Format\"\r\n"
         "_plugin:\"a.8bf\"\r\npluginset:\"S\"\r\n_baseset:+\"B\"\r\n",
         {With(Base("B", "#1"),
               [](Record& r) {
                   r.categories = {{"Photoshop Format", '+'}};
                   r.plugIns = {"a.8bf"};
               }),
          With(Set("S"),
               [](Record& r) {
                   r.baseSets = {{"B", '+'}};
               })}},
        // A damaged header's lines belong to no set: not to the one before it.
        {"a header starting with a blank is ignored with its lines",
         "PLUGINSET:\"A\"\r\n_PLUGIN:\"a.8bf\"\r\n PLUGINSET:\"Hidden\"\r\n"
         "_PLUGIN:\"hidden.8bf\"\r\n_CATEGORY:+\"Photoshop Filters\"\r\n"
         "PLUGINSET:\"B\"\r\n_PLUGIN:\"b.8bf\"\r\n",
         {With(Set("A"), [](Record& r) { r.plugIns = {"a.8bf"}; }),
          With(Set("B"), [](Record& r) { r.plugIns = {"b.8bf"}; })}},
        {"a base-set header after tabs, up to the end of the text",
         "BASEPLUGINSET:\"B\"\r\n\t\tbaseplugInset:\"Hidden\"\r\n_PLUGIN:\"h.8bf\"\r\n",
         {Base("B")}},
        {"a line of blanks alone is no header",
         "PLUGINSET:\"A\"\r\n   \r\n_PLUGIN:\"a.8bf\"\r\n",
         {With(Set("A"), [](Record& r) { r.plugIns = {"a.8bf"}; })}},
        {"a blank before the first header hides the whole record",
         " PLUGINSET:\"Hidden\"\r\n_PLUGIN:\"a.8bf\"\r\n",
         {}},
        {"a last line without line end is lost",
         "PLUGINSET:\"S\"\r\n_PLUGIN:\"a.8bf\"\r\n_PLUGIN:\"b.8bf\"",
         {With(Set("S"), [](Record& r) { r.plugIns = {"a.8bf"}; })}},
        {"an unterminated header alone gives nothing", "PLUGINSET:\"S\"", {}},
        {"the state right after the colon",
         "PLUGINSET:\"S\"\r\n_CATEGORY:+\"Plus\"\r\n_CATEGORY:-\"Minus\"\r\n"
         "_CATEGORY:+\"Gone\"\r\n_CATEGORY: \"Gone\"\r\n_CATEGORY:\"Quote\"\r\n"
         "_CATEGORY:x\"Other\"\r\n_BASESET:\"Q\"\r\n_CATEGORY:\x80\"Euro\"\r\n",
         {With(Set("S"),
               [](Record& r) {
                   // A state outside ASCII is no character of one byte: '?'.
                   r.categories = {{"Plus", '+'},
                                   {"Minus", '-'},
                                   {"Quote", '"'},
                                   {"Other", 'x'},
                                   {"Euro", '?'}};
                   // The state is the character right after the colon, whatever it is. In
                   // _BASESET:"Q" that is the opening quote, which still serves as the start of
                   // the name, so the result is Q with the state '"'. A blank as state takes an
                   // entry out: +"Gone" followed by a blank and "Gone" leaves no such entry.
                   r.baseSets = {{"Q", '"'}};
               })}},
        {"a later state and icon replace earlier ones",
         "PLUGINSET:\"S\"\r\n_ICON:\"#1\"\r\n_CATEGORY:+\"C\"\r\n_ICON:\"#2\"\r\n"
         "_CATEGORY:-\"C\"\r\n",
         {With(Set("S", "#2"),
               [](Record& r) {
                   // The name C occurs with '+' and then '-', so one entry with '-' is left.
                   r.categories = {{"C", '-'}};
               })}},
        {"state lines without colon, state or name are ignored",
         "PLUGINSET:\"S\"\r\n_CATEGORY\r\n_CATEGORY:\r\n_CATEGORY:+\r\n_BASESET:-\"\"\r\n",
         {Set("S")}},
        {"a record without _ICON has an empty icon",
         "BASEPLUGINSET:\"B\"\r\n_PLUGIN:\"a.8bf\"\r\n",
         {With(Base("B"), [](Record& r) { r.plugIns = {"a.8bf"}; })}},
        {"missing values read as empty",
         "PLUGINSET\r\n_ICON\r\n_ICON:#17\r\nPLUGINSET:Plain\r\nPLUGINSET:\"Open\r\n",
         {Set(""), Set(""), Set("Open")}},
        {"two records with the same name are both delivered",
         "PLUGINSET:\"Twin\"\r\n_ICON:\"#1\"\r\nPLUGINSET:\"Twin\"\r\n_ICON:\"#2\"\r\n",
         {Set("Twin", "#1"), Set("Twin", "#2")}},
        {"the description of a plug-in is not read",
         "PLUGINSET:\"S\"\r\n_PLUGIN:\"a.8bf\",\"desc\"\r\n_PLUGIN:\"b.8bf\" trailing \"c\"\r\n",
         {With(Set("S"),
               [](Record& r) {
                   // The path ends at its closing quote. What follows is skipped, whether it is a
                   // second quoted text after a comma or loose words with quotes of their own.
                   r.plugIns = {"a.8bf", "b.8bf"};
               })}},
        {"empty plug-in paths are refused",
         "PLUGINSET:\"S\"\r\n_PLUGIN:\"\"\r\n_PLUGIN:\r\n_PLUGIN\r\n",
         {Set("S")}},
        {"_BASESET lines are read for base sets too",
         "BASEPLUGINSET:\"B\"\r\n_BASESET:+\"Other\"\r\n",
         {With(Base("B"),
               [](Record& r) {
                   // The reader accepts these lines in a base set, although CPETWriter writes none
                   // for one. A text from elsewhere can therefore give a base set states that a
                   // later write drops.
                   r.baseSets = {{"Other", '+'}};
               })}},
        {"over-long texts are cut at 255",
         "PLUGINSET:\"" + k300 + "\"\r\n_ICON:\"" + k300 + "\"\r\n_CATEGORY:+\"" + k300 + "\"\r\n",
         {With(Set(k255, k255),
               [](Record& r) {
                   // The cut also applies to names used as keys of the state maps, so long names
                   // that agree in their first 255 characters would fall together into one entry.
                   r.categories = {{k255, '+'}};
               })}},
        {"the cut counts characters: a Windows-1252 name of 255 stays whole",
         "PLUGINSET:\"" + Repeat("\xE9", 300) + "\"\r\n",
         {Set(Repeat("\xC3\xA9", 255))}},
        {"an over-long keyword is no keyword", std::string(300, '_') + "PLUGINSET:\"S\"\r\n", {}},
        {"keywords are not trimmed", "PLUGINSET :\"S\"\r\n\tPLUGINSET:\"T\"\r\n", {}},
        {"a line is read up to a NUL byte",
         "PLUGINSET:\"S\"\r\n_ICON:\"#1\0\"\r\n_PLUGIN:\0\"a.8bf\"\r\n"s,
         {Set("S", "#1")}},
        {"underscore separators and blank lines between records",
         "PLUGINSET:\"A\"\r\n\r\n" + std::string(81, '_') + "\r\n\r\nPLUGINSET:\"B\"\r\n",
         {Set("A"), Set("B")}},
    };
}

TEST(PETReader, Lines) {
    // EXPECT and not ASSERT, so one failing case does not hide the others; the title tells which
    // one it was.
    for (const ReadCase& c : ReadCases()) {
        EXPECT_EQ(ReadText(c.text), c.records) << c.title;
    }
}

// Relative plug-in paths are kept whole up to the path limit and refused
// beyond it, never cut into a path that names another file.
TEST(PETReader, PlugInPathLimit) {
    struct Case {
        std::size_t length;
        bool kept;
    };
    // 255 and 256 show that the cut for names and icons does not touch paths, and 260 and 261
    // stand on both sides of the path limit.
    for (const Case& c :
         std::vector<Case>{{255, true}, {256, true}, {260, true}, {261, false}, {1000, false}}) {
        const std::string path(c.length, 'p');
        // Debug output made during the read is captured and then dropped, since this test judges
        // the records alone.
        OS_DebugCaptureBegin();
        // The line for z.8bf comes after the tested path, so a refused path is seen to cost its
        // own line and not the rest of the record.
        const std::vector<Record> records =
            ReadText("PLUGINSET:\"S\"\r\n_PLUGIN:\"" + path + "\",\"d\"\r\n_PLUGIN:\"z.8bf\"\r\n");
        OS_DebugCaptureEnd();
        ASSERT_EQ(records.size(), 1u) << c.length;
        const std::vector<std::string> expected =
            c.kept ? std::vector<std::string>{path, "z.8bf"} : std::vector<std::string>{"z.8bf"};
        EXPECT_EQ(records[0].plugIns, expected) << c.length;
    }
}

// A hostile text: one 10 MB line inside a record and a record of many lines.
TEST(PETReader, HugeLinesDoNotStopTheReader) {
    // The icon is 10 * 1024 * 1024 = 10485760 characters long. The reader must keep 255 of them,
    // skip to the real end of that line and then still find the _PLUGIN line.
    std::string text = "PLUGINSET:\"S\"\r\n_ICON:\"" + std::string(10u * 1024 * 1024, 'i') +
                       "\"\r\n_PLUGIN:\"after.8bf\"\r\n";
    OS_DebugCaptureBegin();
    const std::vector<Record> records = ReadText(text);
    OS_DebugCaptureEnd();
    // Must be an ASSERT: the checks below index records[0], which does not exist if nothing was
    // read.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].icon, std::string(255, 'i'));
    EXPECT_EQ(records[0].plugIns, std::vector<std::string>{"after.8bf"});
}

TEST(PETReader, BinaryGarbageGivesNoCrash) {
    std::string garbage;
    // A fixed seed and unsigned arithmetic, which wraps instead of overflowing, give the same
    // bytes in every run, so a failure can be repeated.
    unsigned state = 12345;
    for (int i = 0; i < 200000; ++i) {
        state = state * 1103515245u + 12345u;
        // Takes bits 16 to 23, because the low bits of such a generator repeat after very few
        // steps.
        garbage.push_back(static_cast<char>(state >> 16));
    }
    // The leading line end closes whatever line the garbage stopped in. Without it the header
    // would stand in the middle of that line and not be recognized.
    garbage += "\r\nPLUGINSET:\"End\"\r\n";
    OS_DebugCaptureBegin();
    const std::vector<Record> records = ReadText(garbage);
    OS_DebugCaptureEnd();
    // Calling back() on an empty vector is undefined, hence the ASSERT. The garbage might form a
    // record by chance, so the test looks at the last one and not at their number.
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().name, "End");
}

TEST(PETCollector, AppendsCopiesInOrder) {
    CPlugInSetList baseSets;
    CPlugInSetList sets;
    // One base set is in the list beforehand, to show that the collector appends and does not
    // clear or replace what it is given.
    baseSets.AddTail(new CPlugInSet());
    CPETCollector collector(baseSets, sets);
    CMemoryLineReader reader("PLUGINSET:\"S1\"\r\n_PLUGIN:\"a.8bf\"\r\nBASEPLUGINSET:\"B\"\r\n"
                             "_CATEGORY:+\"Photoshop Filters\"\r\nPLUGINSET:\"S2\"\r\n");
    collector.Read(reader);
    // The counters tell what this collector has read, not how long the lists are: one base set was
    // read, but the list then holds two.
    EXPECT_EQ(collector.m_nBaseSets, 1);
    EXPECT_EQ(collector.m_nSets, 2);
    ASSERT_EQ(baseSets.GetCount(), 2);
    ASSERT_EQ(sets.GetCount(), 2);
    // Index 1, because index 0 is the set added before the read.
    EXPECT_EQ(baseSets.GetAt(1)->m_Name, "B");
    EXPECT_EQ(baseSets.GetAt(1)->m_CategoryStates.GetState("Photoshop Filters"), '+');
    EXPECT_EQ(sets.GetAt(0)->m_Name, "S1");
    EXPECT_EQ(Strings(sets.GetAt(0)->m_pPlugIns), std::vector<std::string>{"a.8bf"});
    // S1 and S2 keep their order although a base set stands between them in the text.
    EXPECT_EQ(sets.GetAt(1)->m_Name, "S2");
}

TEST(PETCollector, ReadSetFileOfMissingFileFails) {
    CPlugInSetList baseSets;
    CPlugInSetList sets;
    // The result must be false and both lists must stay as they were.
    EXPECT_FALSE(ReadSetFile("Z:\\no\\such\\folder\\x.pet", baseSets, sets));
    EXPECT_TRUE(baseSets.IsEmpty());
    EXPECT_TRUE(sets.IsEmpty());
}

} // namespace
