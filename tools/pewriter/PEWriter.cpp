// Writes PE files and version resources. See PEWriter.h.
#include "tools/pewriter/PEWriter.h"

#include "lib/os/FsPath.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>

namespace pewriter {

void PutW(std::string& s, std::size_t at, std::uint16_t v) {
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>(v >> 8);
}
void PutD(std::string& s, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }
}
void PutQ(std::string& s, std::size_t at, std::uint64_t v) {
    PutD(s, at, static_cast<std::uint32_t>(v));
    PutD(s, at + 4, static_cast<std::uint32_t>(v >> 32));
}
void AddW(std::string& s, std::uint16_t v) {
    s.append(2, '\0');
    PutW(s, s.size() - 2, v);
}
void AddD(std::string& s, std::uint32_t v) {
    s.append(4, '\0');
    PutD(s, s.size() - 4, v);
}
void Pad(std::string& s, std::size_t align) {
    while (s.size() % align != 0) {
        s += '\0';
    }
}
std::size_t AlignUp(std::size_t n, std::size_t a) {
    return (n + a - 1) / a * a;
}

namespace {

// UTF-8 to UTF-16 code units (malformed bytes are taken as Latin-1).
std::u16string Widen(const std::string& text) {
    std::u16string out;
    for (std::size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        char32_t cp = c;
        std::size_t n = 1;
        if (c >= 0xC0 && c < 0xE0 && i + 1 < text.size()) {
            cp = ((c & 0x1F) << 6) | (text[i + 1] & 0x3F);
            n = 2;
        } else if (c >= 0xE0 && c < 0xF0 && i + 2 < text.size()) {
            cp = ((c & 0x0F) << 12) | ((text[i + 1] & 0x3F) << 6) | (text[i + 2] & 0x3F);
            n = 3;
        } else if (c >= 0xF0 && i + 3 < text.size()) {
            cp = ((c & 0x07) << 18) | ((text[i + 1] & 0x3F) << 12) | ((text[i + 2] & 0x3F) << 6) |
                 (text[i + 3] & 0x3F);
            n = 4;
        }
        i += n;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

void AddWide(std::string& s, const std::string& text, bool terminate) {
    for (char16_t c : Widen(text)) {
        AddW(s, c);
    }
    if (terminate) {
        AddW(s, 0);
    }
}

std::string Upper(const std::string& s) {
    std::string u = s;
    for (char& c : u) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return u;
}

// Resource compiler order: named entries (upper-cased, ordinal), then numbers.
bool NameLess(const ResName& a, const ResName& b) {
    if (a.isId != b.isId) {
        return !a.isId;
    }
    if (a.isId) {
        return a.id < b.id;
    }
    return Widen(Upper(a.name)) < Widen(Upper(b.name));
}
bool NameEq(const ResName& a, const ResName& b) {
    return a.isId == b.isId && (a.isId ? a.id == b.id : a.name == b.name);
}

} // namespace

ResName::ResName(const char* text) {
    std::string t = text != nullptr ? text : "";
    if (t.size() > 1 && t[0] == '#' && t.find_first_not_of("0123456789", 1) == std::string::npos &&
        t.size() <= 6) {
        unsigned long n = std::stoul(t.substr(1));
        if (n <= 0xFFFF) {
            isId = true;
            id = static_cast<std::uint16_t>(n);
            return;
        }
    }
    name = t;
}

// ---- PiPL ------------------------------------------------------------------

std::string FourCC(const std::string& code) {
    std::string c = code;
    c.resize(4, ' ');
    return std::string(c.rbegin(), c.rend());
}

PiPLBuilder& PiPLBuilder::Add(const std::string& key, const std::string& data,
                              const std::string& vendor, std::uint32_t id) {
    m_Props.push_back({vendor, key, id, data});
    return *this;
}

PiPLBuilder& PiPLBuilder::Kind(const std::string& kind4cc) {
    return Add("kind", FourCC(kind4cc));
}

PiPLBuilder& PiPLBuilder::Name(const std::string& name) {
    return Add("name", std::string(1, static_cast<char>(std::min<std::size_t>(name.size(), 255))) +
                           name.substr(0, 255));
}

PiPLBuilder& PiPLBuilder::Category(const std::string& catg) {
    return Add("catg", std::string(1, static_cast<char>(std::min<std::size_t>(catg.size(), 255))) +
                           catg.substr(0, 255));
}

PiPLBuilder& PiPLBuilder::Dword(const std::string& key, std::uint32_t value) {
    std::string d;
    AddD(d, value);
    return Add(key, d);
}

PiPLBuilder& PiPLBuilder::Count(std::uint32_t count) {
    m_bCount = true;
    m_nCount = count;
    return *this;
}

PiPLBuilder& PiPLBuilder::Padding(PiPLPadding p) {
    m_Padding = p;
    return *this;
}

std::string PiPLBuilder::Build() const {
    std::string s;
    AddW(s, 1);
    AddD(s, 0);
    AddD(s, m_bCount ? m_nCount : static_cast<std::uint32_t>(m_Props.size()));
    for (const Prop& p : m_Props) {
        s += FourCC(p.vendor);
        s += FourCC(p.key);
        AddD(s, p.id);
        const std::size_t padded = AlignUp(p.data.size(), 4);
        AddD(s, static_cast<std::uint32_t>(m_Padding == PiPLPadding::UnpaddedLength ? p.data.size()
                                                                                    : padded));
        s += p.data;
        s.append(padded - p.data.size(), '\0');
    }
    return s;
}

std::string TypeResource(const std::string& kind4cc) {
    return std::string(2, '\0') + FourCC(kind4cc);
}

std::string TextResource(const std::string& text) {
    return std::string(2, '\0') + text + std::string(1, '\0');
}

std::string ClassResource(const std::string& text) {
    return std::string(10, '\0') + text + std::string(1, '\0');
}

// ---- Version information ---------------------------------------------------

VersionInfo VersionFromText(const std::string& text, const std::string& block) {
    VersionInfo vi;
    std::uint32_t parts[4] = {0, 0, 0, 0};
    std::size_t i = 0;
    for (int n = 0; n < 4 && i < text.size(); ++n) {
        if (text[i] < '0' || text[i] > '9') {
            break;
        }
        std::uint32_t v = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            v = v * 10 + static_cast<std::uint32_t>(text[i] - '0');
            ++i;
        }
        parts[n] = v & 0xFFFF;
        if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
            ++i;
        } else {
            break;
        }
    }
    vi.fileMS = vi.productMS = (parts[0] << 16) | parts[1];
    vi.fileLS = vi.productLS = (parts[2] << 16) | parts[3];
    vi.tables.push_back({block, {{"FileVersion", text}, {"ProductVersion", text}}});
    if (block.size() == 8) {
        const unsigned long v = std::stoul(block, nullptr, 16);
        vi.translations.push_back(
            static_cast<std::uint32_t>(((v >> 16) & 0xFFFF) | ((v & 0xFFFF) << 16)));
    }
    return vi;
}

namespace {

// One block of a version resource. Children are placed at 4-byte offsets.
std::string VersionNode(bool wide, const std::string& key, const std::string& value,
                        std::uint16_t valueLength, std::uint16_t type,
                        const std::vector<std::string>& children) {
    std::string s(wide ? 6 : 4, '\0');
    if (wide) {
        AddWide(s, key, true);
    } else {
        s += key;
        s += '\0';
    }
    Pad(s, 4);
    s += value;
    for (const std::string& c : children) {
        Pad(s, 4);
        s += c;
    }
    PutW(s, 0, static_cast<std::uint16_t>(s.size()));
    PutW(s, 2, valueLength);
    if (wide) {
        PutW(s, 4, type);
    }
    return s;
}

std::string BuildVersion(const VersionInfo& vi, bool wide) {
    std::string fixed;
    if (vi.hasFixed) {
        const std::uint32_t f[13] = {0xFEEF04BDu,
                                     0x00010000u,
                                     vi.fileMS,
                                     vi.fileLS,
                                     vi.productMS,
                                     vi.productLS,
                                     0x3Fu,
                                     vi.fileFlags,
                                     vi.fileOS,
                                     vi.fileType,
                                     0,
                                     0,
                                     0};
        for (std::uint32_t v : f) {
            AddD(fixed, v);
        }
    }
    std::vector<std::string> top;
    if (!vi.tables.empty()) {
        std::vector<std::string> tables;
        for (const StringTable& t : vi.tables) {
            std::vector<std::string> strings;
            for (const auto& [k, v] : t.strings) {
                std::string value;
                std::uint16_t len = 0;
                if (wide) {
                    AddWide(value, v, true);
                    len = static_cast<std::uint16_t>(value.size() / 2);
                } else {
                    value = v + std::string(1, '\0');
                    len = static_cast<std::uint16_t>(value.size());
                }
                strings.push_back(VersionNode(wide, k, value, len, 1, {}));
            }
            tables.push_back(VersionNode(wide, t.block, "", 0, 1, strings));
        }
        top.push_back(VersionNode(wide, "StringFileInfo", "", 0, 1, tables));
    }
    if (vi.hasVarFileInfo) {
        std::string tr;
        for (std::uint32_t t : vi.translations) {
            AddD(tr, t);
        }
        std::string var =
            VersionNode(wide, "Translation", tr, static_cast<std::uint16_t>(tr.size()), 0, {});
        top.push_back(VersionNode(wide, "VarFileInfo", "", 0, 1, {var}));
    }
    return VersionNode(wide, "VS_VERSION_INFO", fixed, static_cast<std::uint16_t>(fixed.size()), 0,
                       top);
}

} // namespace

std::string BuildVersionResource(const VersionInfo& vi) {
    return BuildVersion(vi, true);
}
std::string BuildVersionResource16(const VersionInfo& vi) {
    return BuildVersion(vi, false);
}

// ---- PE files --------------------------------------------------------------

PEBuilder::PEBuilder(int bits) : m_nBits(bits == 64 ? 64 : 32) {}

PEBuilder& PEBuilder::Add(const ResName& type, const ResName& name, const std::string& data,
                          std::uint16_t language) {
    m_Res.push_back({type, name, language, data});
    return *this;
}

PEBuilder& PEBuilder::Version(const VersionInfo& vi, std::uint16_t language) {
    return Add(kRT_VERSION, 1, BuildVersionResource(vi), language);
}

PEBuilder& PEBuilder::MinimumSize(std::size_t bytes) {
    m_nMinSize = bytes;
    return *this;
}

PEBuilder& PEBuilder::KeepOrder(bool keep) {
    m_bKeepOrder = keep;
    return *this;
}

PEBuilder& PEBuilder::Executable(bool exe) {
    m_bExe = exe;
    return *this;
}

namespace {

struct LangNode {
    std::uint16_t lang;
    std::size_t res; // index into the resources
};
struct NameNode {
    ResName name;
    std::vector<LangNode> langs;
};
struct TypeNode {
    ResName type;
    std::vector<NameNode> names;
};

template <class T, class Key> T& FindOrAdd(std::vector<T>& v, const Key& key, Key T::*field) {
    for (T& x : v) {
        if (NameEq(x.*field, key)) {
            return x;
        }
    }
    v.push_back(T{key, {}});
    return v.back();
}

// The resource section, laid out as a resource compiler does: the directory
// tables breadth first, the data entries, the name strings, then the data.
std::string BuildResourceSection(const std::vector<TypeNode>& tree,
                                 const std::vector<std::string>& datas, std::uint32_t rva,
                                 std::vector<std::size_t>& dataOffsets) {
    std::size_t tables = 16 + 8 * tree.size();
    std::size_t leaves = 0;
    for (const TypeNode& t : tree) {
        tables += 16 + 8 * t.names.size();
        for (const NameNode& n : t.names) {
            tables += 16 + 8 * n.langs.size();
            leaves += n.langs.size();
        }
    }
    const std::size_t entriesAt = tables;
    std::size_t stringsAt = entriesAt + 16 * leaves;

    // Name strings.
    std::string strings;
    std::map<std::string, std::size_t> stringOffset;
    auto nameRef = [&](const ResName& n) -> std::uint32_t {
        if (n.isId) {
            return n.id;
        }
        auto it = stringOffset.find(n.name);
        if (it == stringOffset.end()) {
            std::size_t at = stringsAt + strings.size();
            const std::u16string w = Widen(n.name);
            AddW(strings, static_cast<std::uint16_t>(w.size()));
            for (char16_t c : w) {
                AddW(strings, c);
            }
            Pad(strings, 4);
            it = stringOffset.emplace(n.name, at).first;
        }
        return 0x80000000u | static_cast<std::uint32_t>(it->second);
    };
    for (const TypeNode& t : tree) {
        nameRef(t.type);
        for (const NameNode& n : t.names) {
            nameRef(n.name);
        }
    }
    std::size_t dataAt = AlignUp(stringsAt + strings.size(), 8);

    std::string s(dataAt, '\0');
    std::memcpy(&s[stringsAt], strings.data(), strings.size());
    dataOffsets.assign(datas.size(), 0);

    auto header = [&](std::size_t at, std::size_t named, std::size_t ids) {
        PutW(s, at + 12, static_cast<std::uint16_t>(named));
        PutW(s, at + 14, static_cast<std::uint16_t>(ids));
    };
    auto countNamed = [](const auto& v, auto get) {
        std::size_t n = 0;
        for (const auto& x : v) {
            n += get(x).isId ? 0 : 1;
        }
        return n;
    };

    std::size_t cursor = 16 + 8 * tree.size(); // next free table
    std::size_t leaf = entriesAt;
    header(0, countNamed(tree, [](const TypeNode& t) -> const ResName& { return t.type; }),
           tree.size() -
               countNamed(tree, [](const TypeNode& t) -> const ResName& { return t.type; }));
    // Type tables first, then name tables (breadth first).
    std::vector<std::size_t> typeAt(tree.size());
    for (std::size_t i = 0; i < tree.size(); ++i) {
        typeAt[i] = cursor;
        cursor += 16 + 8 * tree[i].names.size();
        PutD(s, 16 + 8 * i, nameRef(tree[i].type));
        PutD(s, 16 + 8 * i + 4, 0x80000000u | static_cast<std::uint32_t>(typeAt[i]));
    }
    for (std::size_t i = 0; i < tree.size(); ++i) {
        const TypeNode& t = tree[i];
        const std::size_t named =
            countNamed(t.names, [](const NameNode& n) -> const ResName& { return n.name; });
        header(typeAt[i], named, t.names.size() - named);
        for (std::size_t j = 0; j < t.names.size(); ++j) {
            const NameNode& n = t.names[j];
            const std::size_t nameAt = cursor;
            cursor += 16 + 8 * n.langs.size();
            PutD(s, typeAt[i] + 16 + 8 * j, nameRef(n.name));
            PutD(s, typeAt[i] + 16 + 8 * j + 4, 0x80000000u | static_cast<std::uint32_t>(nameAt));
            header(nameAt, 0, n.langs.size());
            for (std::size_t k = 0; k < n.langs.size(); ++k) {
                PutD(s, nameAt + 16 + 8 * k, n.langs[k].lang);
                PutD(s, nameAt + 16 + 8 * k + 4, static_cast<std::uint32_t>(leaf));
                const std::string& data = datas[n.langs[k].res];
                Pad(s, 8);
                const std::size_t at = s.size();
                s += data;
                PutD(s, leaf, rva + static_cast<std::uint32_t>(at));
                PutD(s, leaf + 4, static_cast<std::uint32_t>(data.size()));
                dataOffsets[n.langs[k].res] = at;
                leaf += 16;
            }
        }
    }
    return s;
}

} // namespace

std::string PEBuilder::Build(PELayout* layout) const {
    std::vector<TypeNode> tree;
    std::vector<std::string> datas;
    for (std::size_t i = 0; i < m_Res.size(); ++i) {
        const Res& r = m_Res[i];
        TypeNode& t = FindOrAdd(tree, r.type, &TypeNode::type);
        NameNode& n = FindOrAdd(t.names, r.name, &NameNode::name);
        n.langs.push_back({r.language, i});
        datas.push_back(r.data);
    }
    if (!m_bKeepOrder) {
        std::stable_sort(tree.begin(), tree.end(), [](const TypeNode& a, const TypeNode& b) {
            return NameLess(a.type, b.type);
        });
        for (TypeNode& t : tree) {
            std::stable_sort(
                t.names.begin(), t.names.end(),
                [](const NameNode& a, const NameNode& b) { return NameLess(a.name, b.name); });
            for (NameNode& n : t.names) {
                std::stable_sort(
                    n.langs.begin(), n.langs.end(),
                    [](const LangNode& a, const LangNode& b) { return a.lang < b.lang; });
            }
        }
    }

    const bool is64 = m_nBits == 64;
    const std::size_t peAt = 0x80;
    const std::size_t optSize = is64 ? 240 : 224;
    const std::size_t fileAlign = 0x200, sectAlign = 0x1000;
    const bool hasRsrc = !tree.empty();

    // Sections: an optional filler, then the resources.
    std::size_t nSections = hasRsrc ? 1 : 0;
    const std::size_t headersRaw0 = peAt + 24 + optSize + 40 * (nSections + 1);
    const std::size_t headersSize = AlignUp(headersRaw0, fileAlign);

    const std::uint32_t firstRva = static_cast<std::uint32_t>(AlignUp(headersSize, sectAlign));
    std::vector<std::size_t> dataOffsets;
    // Lay the resources out once to learn their size (RVAs depend on the filler).
    std::string rsrc = hasRsrc ? BuildResourceSection(tree, datas, firstRva, dataOffsets) : "";
    std::size_t rsrcRaw = AlignUp(rsrc.size(), fileAlign);
    std::size_t fillerRaw = 0;
    if (m_nMinSize > headersSize + rsrcRaw) {
        fillerRaw = AlignUp(m_nMinSize - headersSize - rsrcRaw, fileAlign);
        ++nSections;
    }
    const std::uint32_t fillerRva = firstRva;
    const std::uint32_t rsrcRva = static_cast<std::uint32_t>(
        fillerRaw != 0 ? AlignUp(firstRva + fillerRaw, sectAlign) : firstRva);
    if (hasRsrc) {
        rsrc = BuildResourceSection(tree, datas, rsrcRva, dataOffsets);
        rsrcRaw = AlignUp(rsrc.size(), fileAlign);
    }
    const std::size_t fillerAt = headersSize;
    const std::size_t rsrcAt = headersSize + fillerRaw;
    const std::uint32_t imageSize =
        static_cast<std::uint32_t>(hasRsrc ? AlignUp(rsrcRva + rsrc.size(), sectAlign)
                                           : AlignUp(fillerRva + fillerRaw, sectAlign));

    std::string f(rsrcAt + rsrcRaw, '\0');
    f[0] = 'M';
    f[1] = 'Z';
    PutD(f, 0x3C, static_cast<std::uint32_t>(peAt));
    std::memcpy(&f[peAt], "PE\0\0", 4);
    const std::size_t coff = peAt + 4;
    PutW(f, coff, is64 ? 0x8664 : 0x014C);
    PutW(f, coff + 2, static_cast<std::uint16_t>(nSections));
    PutW(f, coff + 16, static_cast<std::uint16_t>(optSize));
    std::uint16_t chars = is64 ? 0x0022 : 0x0102; // executable image; large address / 32-bit
    if (!m_bExe) {
        chars |= 0x2000; // DLL
    }
    PutW(f, coff + 18, chars);

    const std::size_t opt = coff + 20;
    PutW(f, opt, is64 ? 0x20B : 0x10B);
    f[opt + 2] = 14;                                                   // linker version
    PutD(f, opt + 8, static_cast<std::uint32_t>(fillerRaw + rsrcRaw)); // initialised data
    PutD(f, opt + 32, static_cast<std::uint32_t>(sectAlign));
    PutD(f, opt + 36, static_cast<std::uint32_t>(fileAlign));
    PutW(f, opt + 40, is64 ? 6 : 5); // operating system version
    PutW(f, opt + 48, is64 ? 6 : 5); // subsystem version
    PutD(f, opt + 56, imageSize);
    PutD(f, opt + 60, static_cast<std::uint32_t>(headersSize));
    PutW(f, opt + 68, 2);      // Windows GUI
    PutW(f, opt + 70, 0x0140); // dynamic base, NX compatible
    std::size_t dirs = 0;
    if (is64) {
        PutQ(f, opt + 24, m_bExe ? 0x140000000ull : 0x180000000ull);
        PutQ(f, opt + 72, 0x100000);
        PutQ(f, opt + 80, 0x1000);
        PutQ(f, opt + 88, 0x100000);
        PutQ(f, opt + 96, 0x1000);
        PutD(f, opt + 108, 16);
        dirs = opt + 112;
    } else {
        PutD(f, opt + 28, m_bExe ? 0x00400000u : 0x10000000u);
        PutD(f, opt + 72, 0x100000);
        PutD(f, opt + 76, 0x1000);
        PutD(f, opt + 80, 0x100000);
        PutD(f, opt + 84, 0x1000);
        PutD(f, opt + 92, 16);
        dirs = opt + 96;
    }
    if (hasRsrc) {
        PutD(f, dirs + 2 * 8, rsrcRva);
        PutD(f, dirs + 2 * 8 + 4, static_cast<std::uint32_t>(rsrc.size()));
    }

    const std::size_t sections = opt + optSize;
    std::size_t sh = sections;
    auto section = [&](const char* name, std::uint32_t vsize, std::uint32_t va, std::size_t raw,
                       std::size_t at) {
        std::memcpy(&f[sh], name, std::strlen(name));
        PutD(f, sh + 8, vsize);
        PutD(f, sh + 12, va);
        PutD(f, sh + 16, static_cast<std::uint32_t>(raw));
        PutD(f, sh + 20, static_cast<std::uint32_t>(at));
        PutD(f, sh + 36, 0x40000040u); // initialised data, readable
        sh += 40;
    };
    if (fillerRaw != 0) {
        section(".data", static_cast<std::uint32_t>(fillerRaw), fillerRva, fillerRaw, fillerAt);
        // Filler that does not compress away: a fixed pseudo-random sequence.
        std::uint32_t x = 0x2545F491u;
        for (std::size_t i = 0; i < fillerRaw; ++i) {
            x = x * 1664525u + 1013904223u;
            f[fillerAt + i] = static_cast<char>(x >> 24);
        }
    }
    if (hasRsrc) {
        section(".rsrc", static_cast<std::uint32_t>(rsrc.size()), rsrcRva, rsrcRaw, rsrcAt);
        std::memcpy(&f[rsrcAt], rsrc.data(), rsrc.size());
    }

    if (layout != nullptr) {
        layout->peHeader = peAt;
        layout->optionalHeader = opt;
        layout->sectionTable = sections;
        layout->rsrcOffset = rsrcAt;
        layout->rsrcRva = rsrcRva;
        layout->rsrcSize = rsrc.size();
        layout->dataOffsets.clear();
        for (std::size_t off : dataOffsets) {
            layout->dataOffsets.push_back(rsrcAt + off);
        }
    }
    return f;
}

bool PEBuilder::Write(const std::string& nativePath, PELayout* layout) const {
    return WriteFile(nativePath, Build(layout));
}

// ---- Files -----------------------------------------------------------------

std::string BuildHost(const std::string& version, int bits, std::size_t minimumSize) {
    PEBuilder b(bits);
    b.Executable();
    if (!version.empty()) {
        b.Version(VersionFromText(version));
    }
    b.MinimumSize(minimumSize);
    return b.Build();
}

bool WriteFile(const std::string& nativePath, const std::string& bytes) {
    std::ofstream out(OS_FsPath(nativePath), std::ios::binary | std::ios::trunc);
    if (!out) {
        return false;
    }
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

} // namespace pewriter
