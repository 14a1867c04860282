// The master file config.VantroHX: its exact bytes, checked by a decoder of
// its own written from the file format (not the archive), reading it back,
// reading damaged files, and saves that fail.
#include "app/Membership.h"
#include "app/PlugInAP.h"
#include "app/PlugInSet.h"
#include "app/VantroDoc.h"
#include "lib/base/STRINGLIST.h"
#include "lib/fw/Archive.h"
#include "lib/fw/MessageBox.h"
#include "lib/os/Sys.h"
#include "lib/os/Text.h"
#include "tests/app/VantroDocTestUtil.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using doctest::DebugCapture;

namespace {

// ---- The independent decoder ---------------------------------------------------
//
// Every field of the file as a list of texts: a text is one entry, a DWORD
// its decimal value, a list of texts its entries, a state map "key=value"
// per entry. The stored objects are tables of (field name, kind).

enum class Kind { Text, Dword, TextList, StateMap };

// One row of a layout table. The file stores no field names, so the name serves just to label the
// value when two results are compared.
struct FieldDef {
    const char* name;
    Kind kind;
};

// The order of the rows is the order of the bytes. RecordFields and Bytes::Record repeat it by
// hand, so a change to the format has to be made in all three places.
const std::vector<FieldDef> kRecordFields = {
    {"tag", Kind::Text},
    {"m_Category", Kind::Text},
    {"m_FullPathName", Kind::Text},
    {"m_RelativePath", Kind::Text},
    {"m_Description", Kind::Text},
    {"m_Version", Kind::Text},
    {"m_FileTime", Kind::Dword},
    {"m_PiPLName", Kind::Text},
    {"m_PiPLCategory", Kind::Text},
};

// Also in file order, and mirrored by SetFields. The plug-ins and the two state maps look alike in
// the result but have counts of different width in the file.
const std::vector<FieldDef> kSetFields = {
    {"m_Name", Kind::Text},
    {"m_IconPath", Kind::Text},
    {"m_pPlugIns", Kind::TextList},
    {"m_BaseSetStates", Kind::StateMap},
    {"m_CategoryStates", Kind::StateMap},
};

using Fields = std::vector<std::pair<std::string, std::vector<std::string>>>;

// Both Decoder and Expected fill one of these, the first from bytes and the second from a live
// document, so that a single comparison covers the whole content.
struct DecodedFile {
    std::vector<std::pair<std::string, Fields>> records; // key, record
    std::vector<std::string> classNames;                 // classes introduced
    std::vector<Fields> baseSets;
    std::vector<Fields> sets;

    // Compares member by member, and the vectors by position, so the order of records and sets
    // matters as well as their content.
    bool operator==(const DecodedFile&) const = default;
};

// Reads signature, record count, records, signature, base sets, signature, sets, signature, and
// throws at the first departure from that. It uses no CArchive code, so a mistake that the archive
// made alike in writing and reading would still show here.
class Decoder {
public:
    explicit Decoder(const std::string& bytes) : m_Bytes(bytes) {}

    DecodedFile Decode() {
        DecodedFile file;
        Signature();
        const DWORD nRecords = Count();
        // Classes and objects share one numbering, and index 0 stands for a null object. The first
        // record's class takes 1 and the record itself 2; the second record names its class as
        // 0x8001 and becomes 3.
        DWORD nextIndex = 1;
        std::vector<std::string> classes(1); // index -> class name ("" for objects)
        for (DWORD i = 0; i < nRecords; ++i) {
            std::string key = Text();
            const WORD tag = Word();
            // The tag for a class met for the first time. A schema word, the length of the name
            // and the name without a closing NUL follow.
            if (tag == 0xFFFF) {
                const WORD schema = Word();
                const WORD length = Word();
                std::string name = Take(length);
                if (schema != 0) {
                    throw std::runtime_error("schema");
                }
                file.classNames.push_back(name);
                // Makes room for the slot before it is filled. For the first class the table grows
                // to 2 entries, the name goes to slot 1 and the next free index becomes 2.
                classes.resize(nextIndex + 1);
                classes[nextIndex++] = name;
            } else if ((tag & 0x8000) != 0) {
                const WORD c = tag & 0x7FFF;
                // Refuses index 0, an index not handed out yet, and one that belongs to an object,
                // which is recognised by its empty name.
                if (c == 0 || c >= classes.size() || classes[c].empty()) {
                    throw std::runtime_error("class index");
                }
            } else {
                // A tag without the high bit would refer to an object stored earlier, or to none.
                // In a file written from distinct records that cannot occur, so it counts as an
                // error here.
                throw std::runtime_error("the writer makes only new objects");
            }
            ++nextIndex; // the record itself
            // Adds an empty name for the record's own index, which keeps later class indexes in
            // step. After the first record the slots are 0, the class at 1 and the record at 2.
            classes.resize(nextIndex);
            file.records.emplace_back(std::move(key), Object(kRecordFields));
        }
        Signature();
        file.baseSets = SetList();
        Signature();
        file.sets = SetList();
        Signature();
        // Bytes left over would mean that the layout tables and the writer disagree, even if each
        // field had decoded.
        if (m_Pos != m_Bytes.size()) {
            throw std::runtime_error("bytes after the last signature");
        }
        return file;
    }

private:
    std::string Take(std::size_t n) {
        // Compares with what is left instead of adding n to the position, which could overflow for
        // a huge n. The position cannot pass the size, so the subtraction does not wrap.
        if (n > m_Bytes.size() - m_Pos) {
            throw std::runtime_error("the file ends early");
        }
        std::string out = m_Bytes.substr(m_Pos, n);
        m_Pos += n;
        return out;
    }
    DWORD Number(std::size_t n) {
        const std::string b = Take(n);
        DWORD v = 0;
        // The lowest byte comes first in the file, so the loop starts at the last one: the bytes
        // 34 12 give 0x1234.
        for (std::size_t i = n; i-- > 0;) {
            v = (v << 8) | static_cast<unsigned char>(b[i]);
        }
        return v;
    }
    BYTE Byte() { return static_cast<BYTE>(Number(1)); }
    WORD Word() { return static_cast<WORD>(Number(2)); }
    DWORD Dword() { return Number(4); }
    void Signature() {
        if (Take(4) != "xhnv") {
            throw std::runtime_error("signature");
        }
    }
    // A count takes two bytes unless the word is 0xFFFF, which announces a four-byte count. Six is
    // 06 00, while 65535 itself already needs the long form, FF FF FF FF 00 00.
    DWORD Count() {
        const WORD w = Word();
        return w == 0xFFFF ? Dword() : w;
    }
    // A length below 255 is one byte. 0xFF announces a word, and the word 0xFFFF a four-byte
    // number: 254 is FE, 255 is FF FF 00. The word 0xFFFE marks a wide text and is followed by the
    // real length, so 65534 cannot be stored as a word and takes the four-byte form.
    DWORD Length(bool allowWide, bool& wide) {
        const BYTE b = Byte();
        if (b < 0xFF) {
            return b;
        }
        const WORD w = Word();
        if (w == 0xFFFE && allowWide) {
            wide = true;
            bool again = false;
            // The length after the marker is read without allowing another marker, so the
            // recursion goes one level deep at the most.
            return Length(false, again);
        }
        return w == 0xFFFF ? Dword() : w;
    }
    std::string Text() {
        bool wide = false;
        const DWORD n = Length(true, wide);
        if (!wide) {
            return OS_TextFromWindows1252(Take(n)); // as the Windows program reads it
        }
        // The length of a wide text counts 16-bit units, hence two bytes each. It is widened to
        // size_t before the doubling so that a large 32-bit length does not wrap.
        std::string units = Take(std::size_t{n} * 2);
        std::string out;
        for (std::size_t i = 0; i < units.size(); i += 2) {
            const unsigned u = static_cast<unsigned char>(units[i]) |
                               (static_cast<unsigned char>(units[i + 1]) << 8);
            // Units beyond ASCII come out as a question mark. That is enough for the one document
            // decoded here, whose texts all fit in Windows-1252 and are stored in single bytes.
            out += u < 0x80 ? static_cast<char>(u) : '?';
        }
        return out;
    }
    Fields Object(const std::vector<FieldDef>& defs) {
        Fields fields;
        for (const FieldDef& def : defs) {
            std::vector<std::string> value;
            switch (def.kind) {
            case Kind::Text:
                value.push_back(Text());
                break;
            case Kind::Dword:
                value.push_back(std::to_string(Dword()));
                break;
            case Kind::TextList:
                // The list of plug-ins has a plain four-byte count, unlike the state maps below
                // with their two-byte count and its escape.
                for (DWORD n = Dword(); n > 0; --n) {
                    value.push_back(Text());
                }
                break;
            case Kind::StateMap:
                for (DWORD n = Count(); n > 0; --n) {
                    // The key is read in a statement of its own. With both Text calls in one
                    // expression the compiler could evaluate them in either order and swap key and
                    // value.
                    std::string key = Text();
                    value.push_back(key + "=" + Text());
                }
                break;
            }
            fields.emplace_back(def.name, std::move(value));
        }
        return fields;
    }
    std::vector<Fields> SetList() {
        std::vector<Fields> sets;
        for (DWORD n = Dword(); n > 0; --n) {
            sets.push_back(Object(kSetFields));
        }
        return sets;
    }

    const std::string& m_Bytes;
    std::size_t m_Pos = 0;
};

// ---- What a document holds, in the decoder's terms -------------------------------

std::vector<std::string> States(const CMapStringToState& map) {
    // Gives texts such as "Menu>>Blur=+", the form the decoder builds. The entries stay in the
    // order of the map, so the comparison also relies on the file being written in that order.
    std::vector<std::string> out;
    for (const auto& [key, value] : map) {
        out.push_back(key + "=" + value);
    }
    return out;
}

// The names and their order must equal kSetFields, because the fields are compared as an ordered
// list of pairs.
Fields SetFields(const CPlugInSet& set) {
    return {{"m_Name", {set.m_Name}},
            {"m_IconPath", {set.m_IconPath}},
            {"m_pPlugIns", MEMBERSHIP_ToVector(set.m_pPlugIns)},
            {"m_BaseSetStates", States(set.m_BaseSetStates)},
            {"m_CategoryStates", States(set.m_CategoryStates)}};
}

std::vector<Fields> SetListFields(const CPlugInSetList& list) {
    std::vector<Fields> out;
    for (int i = 0; i < list.GetCount(); ++i) {
        out.push_back(SetFields(*list.GetAt(i)));
    }
    return out;
}

// The tag is no member of the record but a constant text at the head of its stored form. The file
// time becomes decimal digits, as the decoder gives it.
Fields RecordFields(const CPlugInAP& r) {
    return {{"tag", {"VantroHX"}},
            {"m_Category", {r.m_Category.str()}},
            {"m_FullPathName", {r.GetFullPath()}},
            {"m_RelativePath", {r.m_RelativePath.str()}},
            {"m_Description", {r.GetDescription()}},
            {"m_Version", {r.m_Version.str()}},
            {"m_FileTime", {std::to_string(r.m_FileTime)}},
            {"m_PiPLName", {r.m_PiPLName.str()}},
            {"m_PiPLCategory", {r.m_PiPLCategory.str()}}};
}

// Describes the file that a document should produce. Each record is used without a null check, so
// the function suits only documents without null records.
DecodedFile Expected(const CVantroDoc& doc) {
    DecodedFile file;
    for (const auto& [key, pObject] : doc.m_MasterList) {
        file.records.emplace_back(key, RecordFields(*static_cast<const CPlugInAP*>(pObject)));
    }
    // However many records there are, their class is introduced once, with the first; an empty
    // list introduces none.
    if (!file.records.empty()) {
        file.classNames.push_back("CPlugInAP");
    }
    file.baseSets = SetListFields(doc.m_BaseSets);
    file.sets = SetListFields(doc.m_Sets);
    return file;
}

// ---- Building files by hand ---------------------------------------------------------

struct Bytes {
    // The bytes gathered so far. The member functions append to it and return the object, so a
    // file can be written as one chain that reads in file order.
    std::string s;
    Bytes& Sig() { return Raw("xhnv"); }
    Bytes& Raw(const std::string& b) {
        s += b;
        return *this;
    }
    Bytes& B(unsigned v) {
        s += static_cast<char>(v & 0xFF);
        return *this;
    }
    // Low byte first; B keeps just the lowest eight bits of what it gets. W(0x8001) appends 01 80,
    // and D(0x12345678) appends 78 56 34 12.
    Bytes& W(unsigned v) { return B(v).B(v >> 8); }
    Bytes& D(DWORD v) { return W(v & 0xFFFF).W(v >> 16); }
    // Writes the length as one byte, so the text has to be shorter than 255 bytes; 255 is the
    // escape for longer forms. The bytes go in unconverted, and the caller decides whether they
    // are Windows-1252 or UTF-8.
    Bytes& T(const std::string& text) { return B(static_cast<unsigned>(text.size())).Raw(text); }
    // The tag, schema 0, and the name behind a two-byte length. It belongs between a record's key
    // and its content; later records of the same class use W(0x8001) in its place.
    Bytes& NewClass(const std::string& name) {
        return W(0xFFFF).W(0).W(static_cast<unsigned>(name.size())).Raw(name);
    }
    // A record's stored form with a relative path and a description.
    Bytes& Record(const std::string& relative, const std::string& description = "d",
                  const std::string& tag = "VantroHX") {
        // Nine fields in the order of kRecordFields. Version and the two PiPL texts stay empty,
        // and the file time is a fixed number.
        return T(tag)
            .T("Other Plug-Ins")
            .T("Z:\\h\\" + relative)
            .T(relative)
            .T(description)
            .T("")
            .D(0x12345678)
            .T("")
            .T("");
    }
    // The first signature closes the master list; then come two set lists with a count of zero,
    // each followed by a signature. That makes 20 bytes.
    Bytes& EmptyLists() { return Sig().D(0).Sig().D(0).Sig(); }
};

// Not sorted: the tests that use it expect the keys in the order in which the file has them.
std::vector<std::string> KeysInOrder(const CVantroDoc& doc) {
    std::vector<std::string> keys;
    for (const auto& [key, pObject] : doc.m_MasterList) {
        (void)pObject;
        keys.push_back(key.str());
    }
    return keys;
}

// Compared as a whole text with what the message box shows, so it has to match the program's
// wording exactly.
const char* const kSerializeError = "CVantroDoc::Serialize - Error";

int CountText(const std::vector<std::string>& texts, const std::string& text) {
    return static_cast<int>(std::count(texts.begin(), texts.end(), text));
}

class MasterFileTest : public ::testing::Test {
protected:
    void SetUp() override { host.MakeHost("Photoshp.exe", "7.0"); }

    std::string MasterPath() { return host.Root() + "config.VantroHX"; }
    std::string MasterBytes() { return host.Dir().ReadFile("config.VantroHX"); }
    void WriteMaster(const std::string& bytes) { host.Dir().WriteFile("config.VantroHX", bytes); }

    // A document with records, base sets and sets of every kind of field.
    void Fill(CVantroDoc& doc, bool longTexts) {
        // The descriptions sit at the borders of the length forms: 254 bytes is the longest with a
        // one-byte length, 255 needs the word and 65534 the four-byte number. Without longTexts
        // the last two shrink to 3 and 4 bytes, which keeps the file small for the tests that load
        // it once or more for each of its bytes.
        const struct {
            const char* key;
            const char* category;
            std::string description;
        } records[] = {
            {"a.8bf", "Photoshop Filters", "Render Lens Flare... (a.8bf)"},
            {"Filters\\KPT\\b.8bi", "Photoshop Format", ""},
            {"c.prm", "Premiere Special Effects", "\xC3\xA9t\xC3\xA9 (c.prm)"},
            {"d.8bf", "Photoshop Filters", std::string(254, 'a')},
            {"e.8bf", "Photoshop Filters", std::string(longTexts ? 255 : 3, 'b')},
            {"f.8bf", "Photoshop Filters", std::string(longTexts ? 65534 : 4, 'c')},
        };
        DWORD time = 0x2E5A6B3C;
        for (const auto& r : records) {
            auto* pRecord = doctest::AddRecord(doc, r.key, "Blur");
            pRecord->m_Category = r.category;
            pRecord->SetDescription(r.description);
            pRecord->m_Version = "1.0.2";
            // Each record gets a different time, so two records with their contents exchanged
            // would not compare equal.
            pRecord->m_FileTime = time++;
            pRecord->m_PiPLName = std::string("Name of ") + r.key;
        }
        auto* pBase = new CPlugInSet("Menu>>Blur", DefaultIconID);
        STRINGLIST_Add(pBase->m_pPlugIns, "a.8bf");
        STRINGLIST_Add(pBase->m_pPlugIns, "d.8bf");
        pBase->m_CategoryStates.SetState("Photoshop Format", '-');
        doc.m_BaseSets.AddTail(pBase);
        // A base set with no plug-ins and no states, so that empty lists and maps are written too.
        doc.m_BaseSets.AddTail(new CPlugInSet("Folder>>Filters\\KPT", DefaultIconID));

        auto* pSet = new CPlugInSet("Everyday", 17);
        STRINGLIST_Add(pSet->m_pPlugIns, "c.prm");
        pSet->m_BaseSetStates.SetState("Menu>>Blur", '+');
        pSet->m_BaseSetStates.SetState("Folder>>Filters\\KPT", '-');
        pSet->m_CategoryStates.SetState("Photoshop Filters", '+');
        pSet->m_CategoryStates.SetState("Premiere Special Effects", '-');
        doc.m_Sets.AddTail(pSet);
        // Built without an icon number and then given the path of an icon file, so the icon field
        // holds an ordinary path as well as the "#17" form.
        auto* pIconFile = new CPlugInSet();
        pIconFile->m_Name = "With an icon file";
        pIconFile->m_IconPath = "icons\\mine.ico";
        doc.m_Sets.AddTail(pIconFile);
    }

    // Loads bytes through the archive into a fresh document.
    std::unique_ptr<CVantroDoc> LoadBytes(const std::string& bytes,
                                          std::vector<std::string>* pMessages) {
        // Calls Serialize directly instead of going through a file. The plug-in folders are not
        // scanned, so the document holds just what the bytes gave it.
        auto doc = std::make_unique<CVantroDoc>(&host.Host());
        // In place before Serialize runs, so that a report of damage is collected and no box waits
        // for an answer.
        CMessageBoxCapture messages;
        CArchive ar(CArchive::load, bytes);
        ar.m_pDocument = doc.get();
        doc->Serialize(ar);
        // A caller that does not care about the messages passes null.
        if (pMessages != nullptr) {
            *pMessages = messages.Texts();
        }
        return doc;
    }

    HostFixture host;
};

} // namespace

TEST_F(MasterFileTest, EmptyDocumentIs26Bytes) {
    // Four bytes of signature, two for a record count of zero and the 20 of the empty lists.
    const std::string expected = Bytes().Sig().W(0).EmptyLists().s;
    ASSERT_EQ(expected.size(), 26u);
    {
        CVantroDoc doc(&host.Host());
        ASSERT_TRUE(doc.SaveMaster());
    }
    EXPECT_EQ(MasterBytes(), expected);

    CMessageBoxCapture messages;
    CVantroDoc doc(&host.Host());
    EXPECT_TRUE(doc.LoadMasterArchive(host.Root().c_str()));
    EXPECT_EQ(doc.m_MasterList.GetCount(), 0);
    EXPECT_TRUE(doc.m_BaseSets.IsEmpty());
    EXPECT_TRUE(doc.m_Sets.IsEmpty());
    EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(MasterFileTest, WrittenBytesDecodeAndReadBackEqual) {
    DecodedFile expected;
    {
        CVantroDoc doc(&host.Host());
        Fill(doc, true);
        // Taken from the document before the save, so it does not depend on what the writer makes
        // of it.
        expected = Expected(doc);
        ASSERT_TRUE(doc.SaveMaster());
    }
    const std::string bytes = MasterBytes();
    DecodedFile decoded;
    // Decodes outside the archive code. The load further down shows only that writer and reader
    // agree with each other; this shows that the bytes follow the format.
    ASSERT_NO_THROW(decoded = Decoder(bytes).Decode());
    EXPECT_EQ(decoded, expected);

    // The first record introduces the class, the later ones name it.
    const std::string intro = Bytes().Sig().W(6).T("a.8bf").NewClass("CPlugInAP").T("VantroHX").s;
    EXPECT_EQ(bytes.substr(0, intro.size()), intro);
    // From the second record on the class is named by its index: 0x8000 for a class reference plus
    // index 1.
    const std::string second = Bytes().T("Filters\\KPT\\b.8bi").W(0x8001).T("VantroHX").s;
    EXPECT_NE(bytes.find(second), std::string::npos);

    // Length prefixes of 254, 255 and 65534 bytes, and an empty description.
    EXPECT_NE(bytes.find(Bytes().B(254).Raw(std::string(254, 'a')).s), std::string::npos);
    EXPECT_NE(bytes.find(Bytes().B(0xFF).W(255).Raw(std::string(255, 'b')).s), std::string::npos);
    EXPECT_NE(bytes.find(Bytes().B(0xFF).W(0xFFFF).D(65534).Raw(std::string(65534, 'c')).s),
              std::string::npos);
    // The relative path, one zero byte for the empty description and then the version. Nothing
    // else may stand between them.
    EXPECT_NE(bytes.find(Bytes().T("Filters\\KPT\\b.8bi").B(0).T("1.0.2").s), std::string::npos);

    CMessageBoxCapture messages;
    CVantroDoc doc(&host.Host());
    EXPECT_TRUE(doc.LoadMasterArchive(host.Root().c_str()));
    EXPECT_TRUE(messages.Texts().empty());
    EXPECT_EQ(Expected(doc), expected);
    // The file holds the icon as the text "#17". Equal handles show that the icon was loaded again
    // while the set was read.
    EXPECT_EQ(doc.m_Sets.GetAt(0)->m_hIcon, doc.m_Sets.GetAt(0)->LoadSetIcon("#17"));
}

// The sets read refer to the master list's keys instead of copies of the
// paths; a path the master list does not have is copied. A set taken out
// of the document keeps its paths after the document is gone.
TEST_F(MasterFileTest, SetsShareTheMasterListsPathsAndOutliveTheDocument) {
    {
        CVantroDoc doc(&host.Host());
        Fill(doc, false);
        // A path for which the master list has no key, so the set that is read has to hold this
        // text itself.
        STRINGLIST_Add(doc.m_Sets.GetAt(0)->m_pPlugIns, "not\\in the master list.8bf");
        ASSERT_TRUE(doc.SaveMaster());
    }
    std::unique_ptr<CPlugInSet> pKept;
    {
        CVantroDoc doc(&host.Host());
        ASSERT_TRUE(doc.LoadMasterArchive(host.Root().c_str()));
        const STRINGLIST* pBase = doc.m_BaseSets.GetAt(0)->m_pPlugIns;
        ASSERT_EQ(MEMBERSHIP_ToVector(pBase), (std::vector<std::string>{"a.8bf", "d.8bf"}));
        // EXPECT_EQ on two C strings compares the pointers, not the characters. It holds only if
        // the list entry points into the key that the map stores.
        EXPECT_EQ(pBase->pHead->pszText, doc.m_MasterList.PLookup("a.8bf")->key.c_str());
        EXPECT_EQ(pBase->pTail->pszText, doc.m_MasterList.PLookup("d.8bf")->key.c_str());
        const STRINGLIST* pSet = doc.m_Sets.GetAt(0)->m_pPlugIns;
        ASSERT_EQ(MEMBERSHIP_ToVector(pSet),
                  (std::vector<std::string>{"c.prm", "not\\in the master list.8bf"}));
        EXPECT_EQ(pSet->pHead->pszText, doc.m_MasterList.PLookup("c.prm")->key.c_str());
        // Takes the set out of the document, which would otherwise destroy it at the end of this
        // block.
        pKept.reset(doc.m_BaseSets.Detach(0));
    }
    // The document and its keys are gone here, yet the texts were shared with them. They must
    // still be readable, and the copy made next must in turn survive the set it was made from.
    EXPECT_EQ(MEMBERSHIP_ToVector(pKept->m_pPlugIns), (std::vector<std::string>{"a.8bf", "d.8bf"}));
    const CPlugInSet copy(*pKept);
    pKept.reset();
    EXPECT_EQ(MEMBERSHIP_ToVector(copy.m_pPlugIns), (std::vector<std::string>{"a.8bf", "d.8bf"}));
}

// The single-byte texts are Windows-1252, as the Windows program reads them;
// a text that code page cannot hold goes in the wide form. Files written
// before, with UTF-8 or raw resource bytes in the single-byte form, load.
TEST_F(MasterFileTest, TextsAreWindows1252OrWide) {
    {
        CVantroDoc doc(&host.Host());
        auto* pRecord = doctest::AddRecord(doc, "Caf\xC3\xA9.8bf");
        // Both the registered sign and the euro sign exist in Windows-1252, as AE and 80, so this
        // text is expected in the single-byte form.
        pRecord->SetDescription("Intel\xC2\xAE \xE2\x82\xAC");
        pRecord->m_PiPLName = "\xCE\xA9mega \xF0\x9F\x98\x80"; // Greek, and beyond 16 bits
        // In Windows-1252 these are the bytes of UTF-8 "\xC3\xA9": wide, to read back so.
        pRecord->m_PiPLCategory = "\xC3\x83\xC2\xA9";
        ASSERT_TRUE(doc.SaveMaster());
    }
    const std::string bytes = MasterBytes();
    EXPECT_NE(bytes.find(Bytes().T("Caf\xE9.8bf").s), std::string::npos);
    EXPECT_NE(bytes.find(Bytes().T("Intel\xAE \x80").s), std::string::npos);
    // The wide form: FF, the marker FFFE, a length of 2 units and then the units 00C3 and 00A9. As
    // single bytes C3 A9 the text would be read back as one character instead of two.
    EXPECT_NE(bytes.find(Bytes().B(0xFF).W(0xFFFE).B(2).W(0xC3).W(0xA9).s), std::string::npos);
    // Eight units: the Greek letter, four letters and a blank, and two for the last character.
    // U+1F600 less 0x10000 is 0xF600, which splits into the surrogates D83D and DE00. The length
    // passed to the string keeps its NUL bytes.
    EXPECT_NE(bytes.find(Bytes()
                             .B(0xFF)
                             .W(0xFFFE)
                             .B(8)
                             .W(0x3A9)
                             .Raw(std::string("m\0e\0g\0a\0 \0", 10))
                             .W(0xD83D)
                             .W(0xDE00)
                             .s),
              std::string::npos);
    {
        CMessageBoxCapture messages;
        CVantroDoc doc(&host.Host());
        EXPECT_TRUE(doc.LoadMasterArchive(host.Root().c_str()));
        EXPECT_TRUE(messages.Texts().empty());
        const CPlugInAP* pRecord = doc.FindPlugIn("Caf\xC3\xA9.8bf");
        ASSERT_NE(pRecord, nullptr);
        EXPECT_EQ(pRecord->m_RelativePath, "Caf\xC3\xA9.8bf");
        EXPECT_EQ(pRecord->GetDescription(), "Intel\xC2\xAE \xE2\x82\xAC");
        EXPECT_EQ(pRecord->m_PiPLName, "\xCE\xA9mega \xF0\x9F\x98\x80");
        EXPECT_EQ(pRecord->m_PiPLCategory, "\xC3\x83\xC2\xA9");
    }

    // Written before: UTF-8 names, and resource texts as their bytes.
    WriteMaster(Bytes()
                    .Sig()
                    .W(2)
                    .T("Caf\xC3\xA9.8bf")
                    .NewClass("CPlugInAP")
                    .Record("Caf\xC3\xA9.8bf", "Intel\xAE")
                    .T("x\xE9.8bf")
                    .W(0x8001)
                    .Record("x\xE9.8bf")
                    .EmptyLists()
                    .s);
    CMessageBoxCapture messages;
    CVantroDoc doc(&host.Host());
    EXPECT_TRUE(doc.LoadMasterArchive(host.Root().c_str()));
    EXPECT_TRUE(messages.Texts().empty());
    // The first key is valid UTF-8 already and is kept. The lone byte E9 in the second is not, so
    // it is taken as Windows-1252 and becomes C3 A9.
    EXPECT_EQ(KeysInOrder(doc), (std::vector<std::string>{"Caf\xC3\xA9.8bf", "x\xC3\xA9.8bf"}));
    const CPlugInAP* pOld = doc.FindPlugIn("Caf\xC3\xA9.8bf");
    ASSERT_NE(pOld, nullptr);
    EXPECT_EQ(pOld->m_RelativePath, "Caf\xC3\xA9.8bf");
    EXPECT_EQ(pOld->GetDescription(), "Intel\xC2\xAE");
    const CPlugInAP* pConverted = doc.FindPlugIn("x\xC3\xA9.8bf");
    ASSERT_NE(pConverted, nullptr);
    EXPECT_EQ(pConverted->m_RelativePath, "x\xC3\xA9.8bf");
}

// An existing file of zero bytes counts as nothing to load: TRUE and no message. Serialize itself
// reports an error for empty input, as the test with truncated files shows for length 0.
TEST_F(MasterFileTest, EmptyFileIsNotRead) {
    WriteMaster("");
    CMessageBoxCapture messages;
    CVantroDoc doc(&host.Host());
    EXPECT_TRUE(doc.LoadMasterArchive(host.Root().c_str()));
    EXPECT_TRUE(messages.Texts().empty());
    EXPECT_EQ(doc.m_MasterList.GetCount(), 0);
}

TEST_F(MasterFileTest, UnreadableFileIsReportedAndTheDocumentStartsEmpty) {
    {
        CVantroDoc doc(&host.Host());
        Fill(doc, false);
        ASSERT_TRUE(doc.SaveMaster());
    }
    CMessageBoxCapture messages;
    CVantroDoc doc(&host.Host());
    // Armed after the file has been saved and the new document built, so that the first open
    // refused is the one made by the load.
    OS_FaultArm(1, EACCES, 1u << static_cast<int>(OsOp::Open));
    // The return value stays TRUE although the file could not be opened; the failure shows in the
    // message and in the empty list.
    EXPECT_TRUE(doc.LoadMasterArchive(host.Root().c_str()));
    OS_FaultDisarm();
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_NE(messages.Texts()[0].find("Access to "), std::string::npos) << messages.Texts()[0];
    EXPECT_EQ(doc.m_MasterList.GetCount(), 0);
}

TEST_F(MasterFileTest, TruncatedFileKeepsTheRecordsReadBefore) {
    CVantroDoc original(&host.Host());
    Fill(original, false);
    const DecodedFile full = Expected(original);
    ASSERT_TRUE(original.SaveMaster());
    const std::string bytes = MasterBytes();

    // Tries each shorter length from 0 up, which is why Fill was asked for short texts: the work
    // grows with the square of the file size.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        SCOPED_TRACE(length);
        std::vector<std::string> messages;
        auto doc = LoadBytes(bytes.substr(0, length), &messages);
        // The search starts at 4 to pass over the first signature, so it finds the one behind the
        // master list.
        const std::size_t listEnd = bytes.find("xhnv", 4);
        // Damage in the master list or a signature stops the reading with
        // the message; a set that ends early is reported inside the set list,
        // and what follows may then read as sets and signatures of its own.
        if (length < listEnd) {
            EXPECT_EQ(messages, std::vector<std::string>{kSerializeError});
        } else {
            EXPECT_LE(CountText(messages, kSerializeError), 1);
            // Equal numbers mean that no message other than the serialize error appeared.
            EXPECT_EQ(messages.size(),
                      static_cast<std::size_t>(CountText(messages, kSerializeError)));
        }
        const DecodedFile got = Expected(*doc);
        // A leading part of the records, each whole.
        ASSERT_LE(got.records.size(), full.records.size());
        // Compares whole records, so a record cut in the middle must not be left in the list half
        // filled.
        for (std::size_t i = 0; i < got.records.size(); ++i) {
            EXPECT_EQ(got.records[i], full.records[i]);
        }
        // Once the master list is whole, every record is there.
        if (length >= listEnd) {
            EXPECT_EQ(got.records.size(), full.records.size());
        }
    }
}

TEST_F(MasterFileTest, FlippedBytesNeverCrashOrHang) {
    CVantroDoc original(&host.Host());
    Fill(original, false);
    ASSERT_TRUE(original.SaveMaster());
    const std::string bytes = MasterBytes();
    DebugCapture debug; // the reports of the damage, not checked here
    for (std::size_t pos = 0; pos < bytes.size(); ++pos) {
        // Inverts the whole byte, its top bit or its lowest bit. A length byte of 5 thus becomes
        // 250, 133 or 4, which covers lengths that run past the end, wrong kinds of tag and shifts
        // by a single byte.
        for (unsigned char flip : {0xFFu, 0x80u, 0x01u}) {
            std::string damaged = bytes;
            damaged[pos] = static_cast<char>(damaged[pos] ^ flip);
            std::vector<std::string> messages;
            auto doc = LoadBytes(damaged, &messages);
            EXPECT_LE(messages.size(), 1u);
            for (const auto& [key, pObject] : doc->m_MasterList) {
                // A null record is allowed, but an object of another class is not: code that walks
                // the list casts the entries to CPlugInAP without asking.
                EXPECT_TRUE(pObject == nullptr || pObject->IsKindOf(RUNTIME_CLASS(CPlugInAP)))
                    << key;
            }
            // Takes out the reports of this pass, so they do not pile up over the three loads for
            // each byte of the file.
            debug.Take();
        }
    }
}

// Files built by hand, each broken in one way or of a rare but valid form. In the case with two
// keys the word 2 refers back to the first record, since its class has index 1 and the record 2.
// In the case with the huge record count the next key is read from the signature, whose first
// byte, 120, is a length beyond the data left, so reading stops with the first record kept.
TEST_F(MasterFileTest, DamagedFiles) {
    const struct {
        const char* name;
        std::string bytes;
        // The keys that must be in the list afterwards, in file order. Records read before the
        // damage stay, so a case can expect keys and a message together.
        std::vector<std::string> keys;
        bool message;
        const char* report; // in the debugger output, or null
    } cases[] = {
        {"a wrong first signature only makes a report",
         Bytes().Raw("vnhx").W(1).T("a.8bf").NewClass("CPlugInAP").Record("a.8bf").EmptyLists().s,
         {"a.8bf"},
         false,
         "signature=='vnhx'"},
        {"a class that is not a record",
         Bytes()
             .Sig()
             .W(2)
             .T("a.8bf")
             .NewClass("CPlugInAP")
             .Record("a.8bf")
             .T("s")
             .NewClass("CPlugInSetList")
             .D(0)
             .EmptyLists()
             .s,
         {"a.8bf"},
         true,
         nullptr},
        {"a class unknown to the program",
         Bytes().Sig().W(1).T("a.8bf").NewClass("CNoSuchClass").Record("a.8bf").EmptyLists().s,
         {},
         true,
         nullptr},
        {"a class name longer than 63 bytes",
         Bytes()
             .Sig()
             .W(1)
             .T("a.8bf")
             .NewClass(std::string(64, 'C'))
             .Record("a.8bf")
             .EmptyLists()
             .s,
         {},
         true,
         nullptr},
        {"a schema other than 0",
         Bytes()
             .Sig()
             .W(1)
             .T("a.8bf")
             .W(0xFFFF)
             .W(1)
             .W(9)
             .Raw("CPlugInAP")
             .Record("a.8bf")
             .EmptyLists()
             .s,
         {},
         true,
         nullptr},
        {"one record under two keys",
         Bytes()
             .Sig()
             .W(3)
             .T("a.8bf")
             .NewClass("CPlugInAP")
             .Record("a.8bf")
             .T("twice.8bf")
             .W(2)
             .T("b.8bf")
             .W(0x8001)
             .Record("b.8bf")
             .EmptyLists()
             .s,
         {"a.8bf", "b.8bf"},
         false,
         "twice.8bf"},
        {"a class index never introduced",
         Bytes().Sig().W(1).T("a.8bf").W(0x8005).Record("a.8bf").EmptyLists().s,
         {},
         true,
         nullptr},
        {"a count far beyond the data",
         Bytes()
             .Sig()
             .W(0xFFFF)
             .D(0x7FFFFFFF)
             .T("a.8bf")
             .NewClass("CPlugInAP")
             .Record("a.8bf")
             .EmptyLists()
             .s,
         {"a.8bf"},
         true,
         nullptr},
        {"a later entry of the same key replaces the earlier",
         Bytes()
             .Sig()
             .W(2)
             .T("a.8bf")
             .NewClass("CPlugInAP")
             .Record("a.8bf", "first")
             .T("a.8bf")
             .W(0x8001)
             .Record("a.8bf", "second")
             .EmptyLists()
             .s,
         {"a.8bf"},
         false,
         nullptr},
        {"a wide-text key",
         Bytes()
             .Sig()
             .W(1)
             .B(0xFF)
             .W(0xFFFE)
             .B(3)
             .Raw(std::string("a\0b\0c\0", 6))
             .NewClass("CPlugInAP")
             .Record("abc")
             .EmptyLists()
             .s,
         {"abc"},
         false,
         nullptr},
        {"a null record",
         Bytes().Sig().W(1).T("a.8bf").W(0).EmptyLists().s,
         {"a.8bf"},
         false,
         nullptr},
        {"a set list count far beyond the data",
         Bytes().Sig().W(0).Sig().D(0xFFFFFFF0).T("set").T("#1").D(0).W(0).W(0).Sig().D(0).Sig().s,
         {},
         true,
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DebugCapture debug;
        std::vector<std::string> messages;
        auto doc = LoadBytes(c.bytes, &messages);
        EXPECT_EQ(KeysInOrder(*doc), c.keys);
        EXPECT_EQ(CountText(messages, kSerializeError), c.message ? 1 : 0);
        // Together with the count above it this rules out messages of any other wording.
        EXPECT_EQ(messages.size(), c.message ? 1u : 0u);
        const std::string out = debug.Take();
        if (c.report != nullptr) {
            EXPECT_NE(out.find(c.report), std::string::npos) << out;
        }
        for (const auto& [key, pObject] : doc->m_MasterList) {
            EXPECT_TRUE(pObject == nullptr || pObject->IsKindOf(RUNTIME_CLASS(CPlugInAP))) << key;
        }
    }
    // The later entry's record is the one kept.
    auto doc = LoadBytes(cases[8].bytes, nullptr);
    // The case is picked by its position, 8, in the table. A row inserted before it would move it,
    // and the index would have to follow.
    EXPECT_EQ(doc->FindPlugIn("a.8bf")->GetDescription(), "second");
}

TEST_F(MasterFileTest, FailedSaveLeavesTheOldFile) {
    {
        CVantroDoc doc(&host.Host());
        Fill(doc, false);
        ASSERT_TRUE(doc.SaveMaster());
    }
    const std::string old = MasterBytes();
    const auto filesBefore = [&] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(host.Dir().Native())) {
            names.push_back(entry.path().filename().string());
        }
        // A directory is listed in no fixed order, so the names are sorted before two listings are
        // compared.
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> names = filesBefore();

    // One fault for each stage of a save: opening, writing, flushing and renaming, with writing
    // tried for a full disk and for a device error.
    const struct {
        OsOp op;
        int err;
    } faults[] = {
        {OsOp::Open, EACCES},  {OsOp::Write, ENOSPC}, {OsOp::Flush, EIO},
        {OsOp::Rename, EROFS}, {OsOp::Write, EIO},
    };
    for (const auto& f : faults) {
        SCOPED_TRACE(OS_OpName(f.op));
        CVantroDoc doc(&host.Host());
        // Gives the document content that differs from the saved file, so even a partly replaced
        // file would not compare equal to the old one.
        doctest::AddRecord(doc, "new.8bf");
        CMessageBoxCapture messages;
        // Armed last, when document and message capture are ready, so that the fault meets the
        // save.
        OS_FaultArm(1, f.err, 1u << static_cast<int>(f.op));
        EXPECT_FALSE(doc.SaveMaster()); // after the message
        const bool fired = OS_FaultFired();
        // Disarmed before the file is read back, so the checks below cannot run into the fault
        // themselves.
        OS_FaultDisarm();
        EXPECT_TRUE(fired);
        EXPECT_EQ(messages.Texts().size(), 1u);
        EXPECT_EQ(MasterBytes(), old);
        EXPECT_EQ(filesBefore(), names); // no temporary file left behind
    }
}

#ifndef _WIN32 // file modes
TEST_F(MasterFileTest, SaveIntoAReadOnlyFolderLeavesTheOldFile) {
    // The super-user may write in spite of the mode bits, so the save would succeed and the test
    // would fail for no reason.
    if (geteuid() == 0) {
        GTEST_SKIP() << "permissions do not bind the super-user";
    }
    {
        CVantroDoc doc(&host.Host());
        ASSERT_TRUE(doc.SaveMaster());
    }
    const std::string old = MasterBytes();
    // Takes the write permission from the folder and not from the file. Creating, renaming or
    // removing an entry needs it on the folder, which is what blocks a save that goes through a
    // temporary file.
    std::filesystem::permissions(host.Dir().Native(), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    CMessageBoxCapture messages;
    {
        CVantroDoc doc(&host.Host());
        doctest::AddRecord(doc, "new.8bf");
        EXPECT_FALSE(doc.SaveMaster());
    }
    // Given back before the checks, so that the temporary folder can be deleted afterwards even if
    // one of them fails.
    std::filesystem::permissions(host.Dir().Native(), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    EXPECT_EQ(messages.Texts().size(), 1u);
    EXPECT_EQ(MasterBytes(), old);
}
#endif
