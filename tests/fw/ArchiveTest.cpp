// The archive's byte encoding: primitives, texts, counts, object references,
// the container forms, and damaged data.
#include "lib/fw/Archive.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

// A plug-in record laid out as the master file stores it. Named as the
// program's record class, so that its class tag is the file's.
class CPlugInAP : public CObject {
    DECLARE_SERIAL(CPlugInAP)
public:
    std::string m_Category;
    std::string m_FullPathName;
    std::string m_RelativePath;
    std::string m_Description;
    std::string m_Version;
    DWORD m_FileTime = 0;
    std::string m_PiPLName;
    std::string m_PiPLCategory;

    void Serialize(CArchive& ar) override {
        if (ar.IsStoring()) {
            ar << "VantroHX" << m_Category << m_FullPathName << m_RelativePath << m_Description
               << m_Version << m_FileTime << m_PiPLName << m_PiPLCategory;
        } else {
            std::string tag;
            ar >> tag >> m_Category >> m_FullPathName >> m_RelativePath >> m_Description >>
                m_Version >> m_FileTime >> m_PiPLName >> m_PiPLCategory;
        }
    }
};
IMPLEMENT_SERIAL(CPlugInAP, CObject, 0)

// A second serialisable class, with a different schema.
class CItem : public CObject {
    DECLARE_SERIAL(CItem)
public:
    BYTE m_nValue = 0;
    void Serialize(CArchive& ar) override {
        if (ar.IsStoring()) {
            ar << m_nValue;
        } else {
            ar >> m_nValue;
        }
    }
};
IMPLEMENT_SERIAL(CItem, CObject, 3)

// Known by name but not serialisable.
class CPlain : public CObject {
    DECLARE_DYNCREATE(CPlain)
};
IMPLEMENT_DYNCREATE(CPlain, CObject)

// An object that holds another one: objects inside objects.
class CNest : public CObject {
    DECLARE_SERIAL(CNest)
public:
    ~CNest() override { delete m_pChild; }
    CObject* m_pChild = nullptr;
    void Serialize(CArchive& ar) override {
        if (ar.IsStoring()) {
            ar.WriteObject(m_pChild);
        } else {
            m_pChild = ar.ReadObject(nullptr);
        }
    }
};
IMPLEMENT_SERIAL(CNest, CObject, 0)

namespace {

using Bytes = std::vector<unsigned char>;

constexpr DWORD kSignature = 0x766E6878; // 'vnhx'

Bytes ToBytes(const std::string& s) {
    return Bytes(s.begin(), s.end());
}
std::string FromBytes(const Bytes& b) {
    return std::string(b.begin(), b.end());
}
Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}
Bytes Text(const std::string& s) { // a short text as stored
    // Sized once and filled in place (GCC 12 reports a false overrun for an
    // insert into a one-byte vector at -O2 and above).
    Bytes out(s.size() + 1);
    out[0] = static_cast<unsigned char>(s.size());
    std::copy(s.begin(), s.end(), out.begin() + 1);
    return out;
}

int CauseOf(const std::function<void()>& fn) {
    int cause = -1;
    AfxCatchArchiveErrors(fn, &cause);
    return cause;
}

CPlugInAP* MakeRecord(const std::string& key) {
    auto* p = new CPlugInAP;
    p->m_Category = "Photoshop Filters";
    p->m_FullPathName = "Z:\\host\\Plug-ins\\" + key;
    p->m_RelativePath = key;
    p->m_Version = "1.0";
    p->m_FileTime = 0x12345678;
    p->m_PiPLName = "Blur";
    return p;
}

// The whole document form: signature, master list, signature, base sets,
// signature, sets, signature (the set lists here are lists of CItem).
void SerializeDocument(CArchive& ar, CMapStringToOb& master, CObList& baseSets, CObList& sets) {
    DWORD sig = kSignature;
    auto signature = [&] {
        if (ar.IsStoring()) {
            ar << kSignature;
        } else {
            ar >> sig;
        }
    };
    signature();
    SerializeMapStringToOb(ar, master, RUNTIME_CLASS(CPlugInAP));
    signature();
    SerializeObListUntagged(ar, baseSets, RUNTIME_CLASS(CItem));
    signature();
    SerializeObListUntagged(ar, sets, RUNTIME_CLASS(CItem));
    signature();
}

// ---- The master file's worked examples --------------------------------------

TEST(ArchiveFile, EmptyDocumentIsTheTwentySixBytes) {
    CMapStringToOb master;
    COwnedObList baseSets, sets;
    CArchive ar(CArchive::store);
    SerializeDocument(ar, master, baseSets, sets);
    const Bytes expected = {0x78, 0x68, 0x6E, 0x76, 0x00, 0x00, 0x78, 0x68, 0x6E,
                            0x76, 0x00, 0x00, 0x00, 0x00, 0x78, 0x68, 0x6E, 0x76,
                            0x00, 0x00, 0x00, 0x00, 0x78, 0x68, 0x6E, 0x76};
    EXPECT_EQ(ToBytes(ar.GetData()), expected);

    CArchive in(CArchive::load, ar.GetData());
    EXPECT_TRUE(AfxCatchArchiveErrors([&] { SerializeDocument(in, master, baseSets, sets); }));
    EXPECT_TRUE(master.IsEmpty());
    EXPECT_TRUE(baseSets.IsEmpty());
    EXPECT_TRUE(sets.IsEmpty());
    EXPECT_EQ(in.BytesLeft(), 0u);
}

TEST(ArchiveFile, OneRecordAndASecondOne) {
    CMapStringToOb master;
    CPlugInAP* first = MakeRecord("a.8bf");
    master.SetAt("a.8bf", first);
    COwnedObList none1, none2;
    CArchive ar(CArchive::store);
    SerializeDocument(ar, master, none1, none2);

    const Bytes expected = Concat({
        {0x78, 0x68, 0x6E, 0x76}, // signature
        {0x01, 0x00},             // count 1
        Text("a.8bf"),            // key
        {0xFF, 0xFF, 0x00, 0x00, 0x09, 0x00},
        ToBytes("CPlugInAP"), // new class, schema 0
        Text("VantroHX"),     // record tag
        Text("Photoshop Filters"),
        Text("Z:\\host\\Plug-ins\\a.8bf"), // category, full path
        Text("a.8bf"),
        {0x00},
        Text("1.0"),              // relative, description
        {0x78, 0x56, 0x34, 0x12}, // file time
        Text("Blur"),
        {0x00},                   // PiPL name, category
        {0x78, 0x68, 0x6E, 0x76}, // second signature
    });
    const Bytes got = ToBytes(ar.GetData());
    ASSERT_GE(got.size(), expected.size());
    EXPECT_EQ(Bytes(got.begin(), got.begin() + expected.size()), expected);

    // A second record: its reference after the key is the known class 1.
    CPlugInAP* second = MakeRecord("b.8bf");
    master.SetAt("b.8bf", second);
    CArchive ar2(CArchive::store);
    SerializeDocument(ar2, master, none1, none2);
    const Bytes got2 = ToBytes(ar2.GetData());
    const std::size_t secondKey = expected.size() - 4;
    ASSERT_GE(got2.size(), secondKey + 8);
    EXPECT_EQ(got2[3 + 1], 0x02); // count 2
    EXPECT_EQ(Bytes(got2.begin() + secondKey, got2.begin() + secondKey + 8),
              Concat({Text("b.8bf"), {0x01, 0x80}}));

    // And back: two new objects, equal to the stored ones, in order.
    CMapStringToOb loaded;
    CArchive in(CArchive::load, ar2.GetData());
    ASSERT_TRUE(AfxCatchArchiveErrors([&] { SerializeDocument(in, loaded, none1, none2); }));
    ASSERT_EQ(loaded.GetCount(), 2);
    auto it = loaded.begin();
    EXPECT_EQ(it->key, "a.8bf");
    auto* a = DYNAMIC_DOWNCAST(CPlugInAP, it->value);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->m_FullPathName, first->m_FullPathName);
    EXPECT_EQ(a->m_FileTime, 0x12345678u);
    EXPECT_EQ((++it)->key, "b.8bf");
    loaded.DeleteAllObjects();
    master.DeleteAllObjects();
}

// ---- Primitives -------------------------------------------------------------

TEST(ArchivePrimitives, IntegersAreLittleEndian) {
    CArchive ar(CArchive::store);
    ar << static_cast<BYTE>(0xAB) << static_cast<WORD>(0x1234) << static_cast<DWORD>(0x89ABCDEF)
       << static_cast<LONG>(-2);
    EXPECT_EQ(ToBytes(ar.GetData()),
              (Bytes{0xAB, 0x34, 0x12, 0xEF, 0xCD, 0xAB, 0x89, 0xFE, 0xFF, 0xFF, 0xFF}));
    CArchive in(CArchive::load, ar.GetData());
    BYTE b;
    WORD w;
    DWORD dw;
    LONG l;
    in >> b >> w >> dw >> l;
    EXPECT_EQ(b, 0xAB);
    EXPECT_EQ(w, 0x1234);
    EXPECT_EQ(dw, 0x89ABCDEFu);
    EXPECT_EQ(l, -2);
    EXPECT_EQ(CauseOf([&] { in >> b; }), CArchiveException::endOfFile);
}

TEST(ArchivePrimitives, TextLengthPrefixes) {
    struct Case {
        std::size_t length;
        Bytes prefix;
    };
    const std::vector<Case> cases = {
        {0, {0x00}},
        {1, {0x01}},
        {254, {0xFE}},
        {255, {0xFF, 0xFF, 0x00}},
        {256, {0xFF, 0x00, 0x01}},
        {65533, {0xFF, 0xFD, 0xFF}},
        {65534, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
        {65535, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
        {70000, {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        std::string text(c.length, 'x');
        if (!text.empty()) {
            text.front() = 'a';
            text.back() = 'z';
        }
        CArchive ar(CArchive::store);
        ar << text;
        const Bytes got = ToBytes(ar.GetData());
        ASSERT_EQ(got.size(), c.prefix.size() + c.length);
        EXPECT_EQ(Bytes(got.begin(), got.begin() + c.prefix.size()), c.prefix);

        CArchive in(CArchive::load, ar.GetData() + "tail");
        EXPECT_EQ(in.ReadText(), text);
        EXPECT_EQ(in.BytesLeft(), 4u);
    }
}

TEST(ArchivePrimitives, WideTexts) {
    struct Case {
        const char* name;
        Bytes stored;
        std::string text; // empty with cause set: an error
        int cause;
    };
    const std::vector<Case> cases = {
        {"abc", {0xFF, 0xFE, 0xFF, 0x03, 'a', 0, 'b', 0, 'c', 0}, "abc", 0},
        {"empty", {0xFF, 0xFE, 0xFF, 0x00}, "", 0},
        {"second prefix long", {0xFF, 0xFE, 0xFF, 0xFF, 0x02, 0x00, 'o', 0, 'k', 0}, "ok", 0},
        {"second prefix longest",
         {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00, 'z', 0},
         "z",
         0},
        {"accented", {0xFF, 0xFE, 0xFF, 0x02, 0xE9, 0x00, 0xAC, 0x20}, "\xC3\xA9\xE2\x82\xAC", 0},
        {"surrogate pair", {0xFF, 0xFE, 0xFF, 0x02, 0x3D, 0xD8, 0x00, 0xDE}, "\xF0\x9F\x98\x80", 0},
        {"lone high surrogate",
         {0xFF, 0xFE, 0xFF, 0x02, 0x3D, 0xD8, 'a', 0},
         "\xEF\xBF\xBD"
         "a",
         0},
        {"lone low surrogate", {0xFF, 0xFE, 0xFF, 0x01, 0x00, 0xDE}, "\xEF\xBF\xBD", 0},
        {"high surrogate last", {0xFF, 0xFE, 0xFF, 0x01, 0x3D, 0xD8}, "\xEF\xBF\xBD", 0},
        {"units cut",
         {0xFF, 0xFE, 0xFF, 0x03, 'a', 0, 'b', 0, 'c'},
         "",
         CArchiveException::endOfFile},
        {"huge count",
         {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 'a', 0},
         "",
         CArchiveException::endOfFile},
        {"prefix cut", {0xFF, 0xFE}, "", CArchiveException::endOfFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CArchive in(CArchive::load, FromBytes(c.stored));
        std::string text;
        EXPECT_EQ(CauseOf([&] { text = in.ReadText(); }), c.cause);
        EXPECT_EQ(text, c.text);
        if (c.cause == 0) {
            EXPECT_EQ(in.BytesLeft(), 0u);
        }
    }
}

TEST(ArchivePrimitives, NarrowTextLongerThanTheData) {
    // A length beyond the data is refused before anything is allocated.
    const std::vector<Bytes> cases = {
        {0x05, 'a', 'b'},
        {0xFF, 0x00, 0x01, 'a'},
        {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 'a'},
    };
    for (const Bytes& stored : cases) {
        CArchive in(CArchive::load, FromBytes(stored));
        EXPECT_EQ(CauseOf([&] { in.ReadText(); }), CArchiveException::endOfFile);
    }
}

TEST(ArchivePrimitives, Counts) {
    struct Case {
        DWORD n;
        Bytes compact;
    };
    const std::vector<Case> cases = {
        {0, {0x00, 0x00}},
        {1, {0x01, 0x00}},
        {0xFFFE, {0xFE, 0xFF}},
        {0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
        {0x10000, {0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00}},
        {0xFFFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        CArchive ar(CArchive::store);
        ar.WriteCount(c.n);
        EXPECT_EQ(ToBytes(ar.GetData()), c.compact);
        ar.WriteRawCount(c.n);
        CArchive in(CArchive::load, ar.GetData());
        EXPECT_EQ(in.ReadCount(), c.n);
        EXPECT_EQ(in.BytesLeft(), 4u);
        EXPECT_EQ(in.ReadRawCount(), c.n);
    }
}

TEST(ArchivePrimitives, WrongDirection) {
    CArchive in(CArchive::load, std::string("\x01\x02", 2));
    EXPECT_EQ(CauseOf([&] { in << static_cast<BYTE>(1); }), CArchiveException::readOnly);
    EXPECT_EQ(CauseOf([&] { in.WriteObject(nullptr); }), CArchiveException::readOnly);
    CArchive out(CArchive::store);
    BYTE b;
    EXPECT_EQ(CauseOf([&] { out >> b; }), CArchiveException::writeOnly);
    EXPECT_EQ(CauseOf([&] { out.ReadText(); }), CArchiveException::writeOnly);
    EXPECT_EQ(out.BytesLeft(), 0u);
}

// ---- Object references ------------------------------------------------------

TEST(ArchiveObjects, NullNewKnownAndBackReferences) {
    CItem a, b;
    a.m_nValue = 7;
    b.m_nValue = 9;
    CArchive ar(CArchive::store);
    ar.WriteObject(nullptr);
    ar.WriteObject(&a); // class 1, object 2
    ar.WriteObject(&b); // object 3
    ar.WriteObject(&a); // back to 2
    EXPECT_EQ(ToBytes(ar.GetData()), Concat({{0x00, 0x00},
                                             {0xFF, 0xFF, 0x03, 0x00, 0x05, 0x00},
                                             ToBytes("CItem"),
                                             {0x07},
                                             {0x01, 0x80, 0x09},
                                             {0x02, 0x00}}));

    CArchive in(CArchive::load, ar.GetData());
    EXPECT_EQ(in.ReadObjectRef(RUNTIME_CLASS(CItem)).m_nKind, CArchiveRef::null);
    CArchiveRef ra = in.ReadObjectRef(RUNTIME_CLASS(CItem));
    ASSERT_EQ(ra.m_nKind, CArchiveRef::newObject);
    EXPECT_EQ(ra.m_nIndex, 2u);
    EXPECT_EQ(ra.m_pClass, RUNTIME_CLASS(CItem));
    CObject* pb = in.ReadObject(RUNTIME_CLASS(CObject));
    ASSERT_NE(pb, nullptr);
    EXPECT_EQ(static_cast<CItem*>(pb)->m_nValue, 9);
    CArchiveRef back = in.ReadObjectRef(RUNTIME_CLASS(CItem));
    EXPECT_EQ(back.m_nKind, CArchiveRef::backReference);
    EXPECT_EQ(back.m_pObject, ra.m_pObject);
    EXPECT_EQ(back.m_nIndex, 2u);
    EXPECT_EQ(in.BytesLeft(), 0u);
    delete ra.m_pObject;
    delete pb;
}

TEST(ArchiveObjects, ReadObjectRefusesABackReference) {
    CItem a;
    CArchive ar(CArchive::store);
    ar.WriteObject(&a);
    ar.WriteObject(&a);
    CArchive in(CArchive::load, ar.GetData());
    CObject* first = in.ReadObject(RUNTIME_CLASS(CItem));
    EXPECT_EQ(CauseOf([&] { in.ReadObject(RUNTIME_CLASS(CItem)); }), CArchiveException::badClass);
    delete first;
}

TEST(ArchiveObjects, IndexesBeyondTheShortForms) {
    // 0x8000 objects of one class: class 1, objects 2..0x8001; then a new
    // class (index 0x8002) and two objects of it, the second naming its class
    // in the long form; then back references on both sides of 0x7FFE.
    constexpr int kCount = 0x8000;
    std::vector<CItem> items(kCount);
    for (int i = 0; i < kCount; ++i) {
        items[i].m_nValue = static_cast<BYTE>(i);
    }
    CPlugInAP late1, late2;
    late2.m_Version = "2";
    CArchive ar(CArchive::store);
    for (CItem& item : items) {
        ar.WriteObject(&item);
    }
    ar.WriteObject(&late1); // class 0x8002, object 0x8003
    const std::size_t at = ar.GetPosition();
    ar.WriteObject(&late2); // class 0x8002 in the long form, object 0x8004
    const std::size_t atBack = ar.GetPosition();
    ar.WriteObject(&items[0x7FFC]); // index 0x7FFE: the last short one
    ar.WriteObject(&items[0x7FFD]); // index 0x7FFF: long
    ar.WriteObject(&late2);         // index 0x8004: long

    const Bytes got = ToBytes(ar.GetData());
    EXPECT_EQ(Bytes(got.begin() + at, got.begin() + at + 6),
              (Bytes{0xFF, 0x7F, 0x02, 0x80, 0x00, 0x80}));
    EXPECT_EQ(Bytes(got.begin() + atBack, got.end()),
              (Bytes{0xFE, 0x7F, 0xFF, 0x7F, 0xFF, 0x7F, 0x00, 0x00, 0xFF, 0x7F, 0x04, 0x80, 0x00,
                     0x00}));

    CArchive in(CArchive::load, ar.GetData());
    std::vector<CObject*> loaded;
    ASSERT_TRUE(AfxCatchArchiveErrors([&] {
        for (int i = 0; i < kCount + 2; ++i) {
            loaded.push_back(in.ReadObject(nullptr));
        }
    }));
    for (int i = 0; i < kCount; ++i) {
        auto* item = DYNAMIC_DOWNCAST(CItem, loaded[i]);
        ASSERT_NE(item, nullptr);
        ASSERT_EQ(item->m_nValue, static_cast<BYTE>(i));
    }
    ASSERT_NE(DYNAMIC_DOWNCAST(CPlugInAP, loaded[kCount + 1]), nullptr);
    EXPECT_EQ(static_cast<CPlugInAP*>(loaded[kCount + 1])->m_Version, "2");
    for (CObject* expected : {loaded[0x7FFC], loaded[0x7FFD], loaded[kCount + 1]}) {
        CArchiveRef ref = in.ReadObjectRef(nullptr);
        EXPECT_EQ(ref.m_nKind, CArchiveRef::backReference);
        EXPECT_EQ(ref.m_pObject, expected);
    }
    EXPECT_EQ(in.BytesLeft(), 0u);
    for (CObject* p : loaded) {
        delete p;
    }
}

TEST(ArchiveObjects, DamagedReferences) {
    const Bytes itemClass = Concat({{0xFF, 0xFF, 0x03, 0x00, 0x05, 0x00}, ToBytes("CItem")});
    struct Case {
        const char* name;
        Bytes stored;
        const CRuntimeClass* pExpected;
        int cause;
    };
    const std::vector<Case> cases = {
        {"unknown class", Concat({{0xFF, 0xFF, 0x00, 0x00, 0x04, 0x00}, ToBytes("CFoo"), {1}}),
         nullptr, CArchiveException::badClass},
        {"name of 64 bytes", Concat({{0xFF, 0xFF, 0x00, 0x00, 0x40, 0x00}, Bytes(64, 'A')}),
         nullptr, CArchiveException::badClass},
        {"empty name", {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00}, nullptr, CArchiveException::badClass},
        {"name with a zero", Concat({{0xFF, 0xFF, 0x03, 0x00, 0x06, 0x00}, ToBytes("CItem"), {0}}),
         nullptr, CArchiveException::badClass},
        {"other schema", Concat({{0xFF, 0xFF, 0x01, 0x00, 0x05, 0x00}, ToBytes("CItem"), {1}}),
         nullptr, CArchiveException::badSchema},
        {"not serialisable", Concat({{0xFF, 0xFF, 0xFF, 0xFF, 0x06, 0x00}, ToBytes("CPlain")}),
         nullptr, CArchiveException::badClass},
        {"not the expected class", Concat({itemClass, {1}}), RUNTIME_CLASS(CPlugInAP),
         CArchiveException::badClass},
        {"known class never introduced", {0x01, 0x80}, nullptr, CArchiveException::badIndex},
        {"class index 0", {0x00, 0x80}, nullptr, CArchiveException::badIndex},
        {"class tag naming an object", Concat({itemClass, {1}, {0x02, 0x80}}), nullptr,
         CArchiveException::badIndex},
        {"object never read", {0x05, 0x00}, nullptr, CArchiveException::badIndex},
        {"object tag naming a class", Concat({itemClass, {1}, {0x01, 0x00}}), nullptr,
         CArchiveException::badIndex},
        {"long class index out of range",
         {0xFF, 0x7F, 0x09, 0x00, 0x00, 0x80},
         nullptr,
         CArchiveException::badIndex},
        {"long object index out of range",
         {0xFF, 0x7F, 0x09, 0x00, 0x00, 0x00},
         nullptr,
         CArchiveException::badIndex},
        {"back reference of the expected class", Concat({itemClass, {1}, {0x02, 0x00}}),
         RUNTIME_CLASS(CItem), 0},
        {"object cut", itemClass, nullptr, CArchiveException::endOfFile},
        {"name cut",
         {0xFF, 0xFF, 0x03, 0x00, 0x05, 0x00, 'C', 'I'},
         nullptr,
         CArchiveException::endOfFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CArchive in(CArchive::load, FromBytes(c.stored));
        std::vector<CObject*> read;
        const int cause = CauseOf([&] {
            while (in.BytesLeft() > 0) {
                CArchiveRef ref = in.ReadObjectRef(c.pExpected);
                if (ref.m_nKind == CArchiveRef::newObject) {
                    read.push_back(ref.m_pObject);
                }
            }
        });
        EXPECT_EQ(cause, c.cause) << CArchiveException::CauseName(cause);
        for (CObject* p : read) {
            delete p;
        }
    }
}

TEST(ArchiveObjects, BackReferenceOfAnotherClassThanExpected) {
    CItem item;
    CArchive ar(CArchive::store);
    ar.WriteObject(&item);
    ar.WriteObject(&item);
    CArchive in(CArchive::load, ar.GetData());
    CObject* p = in.ReadObject(RUNTIME_CLASS(CItem));
    EXPECT_EQ(CauseOf([&] { in.ReadObjectRef(RUNTIME_CLASS(CPlugInAP)); }),
              CArchiveException::badClass);
    delete p;
}

TEST(ArchiveObjects, WritingAnUnserialisableObjectFails) {
    CPlain plain;
    CArchive ar(CArchive::store);
    EXPECT_EQ(CauseOf([&] { ar.WriteObject(&plain); }), CArchiveException::badClass);
}

TEST(ArchiveObjects, NestingIsBounded) {
    // Objects holding objects, far deeper than anything stored: refused, no
    // stack exhausted, nothing leaked.
    Bytes stored = Concat({{0xFF, 0xFF, 0x00, 0x00, 0x05, 0x00}, ToBytes("CNest")});
    for (int i = 0; i < 100000; ++i) {
        stored.push_back(0x01);
        stored.push_back(0x80);
    }
    CArchive in(CArchive::load, FromBytes(stored));
    EXPECT_EQ(CauseOf([&] { delete in.ReadObject(nullptr); }), CArchiveException::generic);

    // A shallow nest is fine, both ways.
    CNest outer;
    outer.m_pChild = new CNest;
    static_cast<CNest*>(outer.m_pChild)->m_pChild = new CItem;
    CArchive ar(CArchive::store);
    ar.WriteObject(&outer);
    CArchive back(CArchive::load, ar.GetData());
    CObject* p = back.ReadObject(RUNTIME_CLASS(CNest));
    ASSERT_NE(p, nullptr);
    auto* inner = DYNAMIC_DOWNCAST(CNest, static_cast<CNest*>(p)->m_pChild);
    ASSERT_NE(inner, nullptr);
    EXPECT_NE(DYNAMIC_DOWNCAST(CItem, inner->m_pChild), nullptr);
    delete p;
}

// ---- Container forms --------------------------------------------------------

TEST(ArchiveForms, MapStringToString) {
    CMapStringToString map;
    map.SetAt("Photoshop Filters", "+");
    map.SetAt("Menu>>Blur", "-");
    map.SetAt("", "");
    CArchive ar(CArchive::store);
    map.Serialize(ar);
    EXPECT_EQ(ToBytes(ar.GetData()), Concat({{0x03, 0x00},
                                             Text("Photoshop Filters"),
                                             Text("+"),
                                             Text("Menu>>Blur"),
                                             Text("-"),
                                             {0x00, 0x00}}));

    // Loading adds to what is there; a key met again takes the value read
    // and keeps its place.
    CMapStringToString loaded;
    loaded.SetAt("Menu>>Blur", "+");
    loaded.SetAt("Other", "+");
    CArchive in(CArchive::load, ar.GetData());
    loaded.Serialize(in);
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto& [key, value] : loaded) {
        entries.emplace_back(key, value);
    }
    EXPECT_EQ(entries,
              (std::vector<std::pair<std::string, std::string>>{
                  {"Menu>>Blur", "-"}, {"Other", "+"}, {"Photoshop Filters", "+"}, {"", ""}}));
}

TEST(ArchiveForms, DamagedCountsStopAtTheEndOfTheData) {
    // Counts far beyond the data: each reader stops with endOfFile and keeps
    // what it read.
    const Bytes map = Concat({{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, Text("k"), Text("v")});
    CMapStringToString strings;
    CArchive in1(CArchive::load, FromBytes(map));
    EXPECT_EQ(CauseOf([&] { strings.Serialize(in1); }), CArchiveException::endOfFile);
    EXPECT_EQ(strings.GetCount(), 1);

    const Bytes array = Concat({{0xFF, 0xFF, 0xFF, 0xFF}, Text("a"), Text("b")});
    std::vector<std::string> texts;
    CArchive in2(CArchive::load, FromBytes(array));
    EXPECT_EQ(CauseOf([&] { SerializeStringArray(in2, texts); }), CArchiveException::endOfFile);
    EXPECT_EQ(texts, (std::vector<std::string>{"a", "b"}));

    const Bytes list = {0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x02};
    COwnedObList items;
    CArchive in3(CArchive::load, FromBytes(list));
    EXPECT_EQ(CauseOf([&] { SerializeObListUntagged(in3, items, RUNTIME_CLASS(CItem)); }),
              CArchiveException::endOfFile);
    EXPECT_EQ(items.GetCount(), 2);

    // A reader that swallows its own errors and reads nothing at the end
    // cannot make the loop go on for ever.
    CArchive in4(CArchive::load, std::string("\x01\x02\x03", 3));
    int calls = 0;
    EXPECT_EQ(CauseOf([&] {
                  ArchiveReadItems(in4, 0xFFFFFFFF, [&] {
                      ++calls;
                      AfxCatchArchiveErrors([&] {
                          DWORD dw;
                          in4 >> dw; // fails at once: nothing is read
                      });
                  });
              }),
              CArchiveException::generic);
    EXPECT_EQ(calls, 1);
}

TEST(ArchiveForms, MapStringToObBackReferencesAndReplacedKeys) {
    // "a" -> record 1, "b" -> back to record 1, "a" again -> record 2.
    CPlugInAP r1, r2;
    r2.m_Version = "second";
    CArchive ar(CArchive::store);
    ar.WriteCount(3);
    ar << "a";
    ar.WriteObject(&r1);
    ar << "b";
    ar.WriteObject(&r1);
    ar << "a";
    ar.WriteObject(&r2);

    struct Seen {
        std::string key;
        CArchiveRef ref;
    };
    std::vector<Seen> backs;
    std::vector<CObject*> replaced;
    SERIALIZE_OB_MAP_HOOKS hooks;
    hooks.onBackReference = [&](std::string_view key, const CArchiveRef& ref) {
        backs.push_back({std::string(key), ref});
    };
    hooks.onReplaced = [&](std::string_view, CObject* pOld) { replaced.push_back(pOld); };
    CMapStringToOb map;
    CArchive in(CArchive::load, ar.GetData());
    ASSERT_TRUE(AfxCatchArchiveErrors(
        [&] { SerializeMapStringToOb(in, map, RUNTIME_CLASS(CPlugInAP), hooks); }));
    ASSERT_EQ(map.GetCount(), 1);
    ASSERT_EQ(backs.size(), 1u);
    EXPECT_EQ(backs[0].key, "b");
    EXPECT_EQ(backs[0].ref.m_nKind, CArchiveRef::backReference);
    ASSERT_EQ(replaced.size(), 1u);
    EXPECT_EQ(backs[0].ref.m_pObject, replaced[0]);
    CObject* value = nullptr;
    ASSERT_TRUE(map.Lookup("a", value));
    EXPECT_EQ(static_cast<CPlugInAP*>(value)->m_Version, "second");
    for (CObject* p : replaced) {
        delete p;
    }
    map.DeleteAllObjects();

    // Without hooks the replaced object is deleted (nothing leaks) and the
    // back reference is skipped.
    CArchive again(CArchive::load, ar.GetData());
    ASSERT_TRUE(AfxCatchArchiveErrors(
        [&] { SerializeMapStringToOb(again, map, RUNTIME_CLASS(CPlugInAP)); }));
    EXPECT_EQ(map.GetCount(), 1);
    map.DeleteAllObjects();
}

// ---- Damaged archives -------------------------------------------------------

// A document with a few records and sets, stored.
std::string SampleDocument() {
    CMapStringToOb master;
    for (const char* key : {"a.8bf", "Filters\\b.8bf", "c.prm"}) {
        master.SetAt(key, MakeRecord(key));
    }
    COwnedObList baseSets, sets;
    for (BYTE v : {1, 2}) {
        auto* item = new CItem;
        item->m_nValue = v;
        baseSets.AddTail(item);
    }
    sets.AddTail(new CItem);
    CArchive ar(CArchive::store);
    SerializeDocument(ar, master, baseSets, sets);
    master.DeleteAllObjects();
    return ar.TakeData();
}

TEST(ArchiveDamage, EveryTruncationEndsWithEndOfFile) {
    const std::string whole = SampleDocument();
    for (std::size_t length = 0; length < whole.size(); ++length) {
        SCOPED_TRACE(length);
        CMapStringToOb master;
        COwnedObList baseSets, sets;
        CArchive in(CArchive::load, whole.substr(0, length));
        EXPECT_EQ(CauseOf([&] { SerializeDocument(in, master, baseSets, sets); }),
                  CArchiveException::endOfFile);
        master.DeleteAllObjects();
    }
    CMapStringToOb master;
    COwnedObList baseSets, sets;
    CArchive in(CArchive::load, whole);
    EXPECT_EQ(CauseOf([&] { SerializeDocument(in, master, baseSets, sets); }), 0);
    EXPECT_EQ(master.GetCount(), 3);
    EXPECT_EQ(baseSets.GetCount(), 2);
    EXPECT_EQ(sets.GetCount(), 1);
    master.DeleteAllObjects();
}

TEST(ArchiveDamage, FlippedBytesNeverCrash) {
    const std::string whole = SampleDocument();
    for (std::size_t at = 0; at < whole.size(); ++at) {
        for (unsigned char mask : {0x01, 0x10, 0x80, 0xFF}) {
            std::string damaged = whole;
            damaged[at] = static_cast<char>(damaged[at] ^ mask);
            CMapStringToOb master;
            COwnedObList baseSets, sets;
            CArchive in(CArchive::load, damaged);
            int cause = -1;
            AfxCatchArchiveErrors([&] { SerializeDocument(in, master, baseSets, sets); }, &cause);
            EXPECT_GE(cause, 0);
            EXPECT_LE(in.GetPosition(), damaged.size());
            master.DeleteAllObjects();
        }
    }
}

} // namespace
