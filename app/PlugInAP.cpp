// The plug-in record and the classification of plug-in files.
#include "app/PlugInAP.h"

#include "app/HostApp.h"
#include "app/VantroDoc.h"
#include "lib/base/DIAG.h"
#include "lib/base/PATHNAME.h"
#include "lib/fw/Archive.h"
#include "lib/fw/FlatIndex.h"
#include "lib/os/Files.h"
#include "lib/os/LittleEndian.h"
#include "lib/os/PEFile.h"
#include "lib/os/Text.h"
#include "lib/zkl/ZKLDBG.h"

#include <cstring>
#include <deque>
#include <iterator>
#include <string_view>

IMPLEMENT_SERIAL(CPlugInAP, CObject, 0)

namespace {

// The records of a master file view these texts instead of holding copies.
constexpr CStaticText s_Categories[PLUGIN_CATEGORY_COUNT] = {
    "Premiere Core Components",
    "Premiere Special Effects",
    "Premiere Video Filters",
    "Premiere Audio Filters",
    "Premiere File Importers (4.2)",
    "Premiere Export Modules",
    "Premiere Export Devices",
    "Premiere Device Controllers",
    "Premiere Movie Importers (5.x)",
    "Premiere Movie Capture Components (5.x)",
    "Premiere Movie Compilers (5.x)",
    "Premiere Movie Playback Components (5.x)",
    "Photoshop Accelerators",
    "Photoshop Filters",
    "Photoshop Format",
    "Photoshop Acquire",
    "Photoshop Exporters",
    "Photoshop Parsers",
    "Photoshop Selection Plug-Ins",
    "AfterFX Accelerators",
    "AfterFX Special Effects",
    "AfterFX File I/O Modules",
    "Illustrator Plug-Ins",
    "Other Plug-Ins",
    // The categories of today's hosts.
    "Photoshop Automation",
    "Photoshop Color Pickers",
};

constexpr int CATEGORY_OTHER = 23;
static_assert(std::size(s_Categories) == PLUGIN_CATEGORY_COUNT);

const char* const s_Extensions[PLUGIN_EXTENSION_COUNT] = {"prm", "8ba", "8be", "8bf", "8bi", "8bp",
                                                          "8bx", "8by", "aip", "aex",
                                                          // Loaded by today's Photoshop: automation
                                                          // (two forms), colour pickers, selection.
                                                          "8li", "8ly", "8bc", "8bs"};

struct NAME_RULE {
    const char* text; // an extension, or a prefix of the file name
    int category;
};

const NAME_RULE s_ExtensionRules[] = {
    {"8bx", 12},
    {"8bf", 13},
    {"8ba", 15},
    {"8be", 16},
    {"8bi", 14},
    {"8by", 17},
    {"aex", 20},
    {"aip", 22},
    // Today's extensions.
    {"8li", 24},
    {"8ly", 24},
    {"8bc", 25},
    {"8bs", 18},
};

const NAME_RULE s_PrefixRules[] = {
    {"H-", 0}, {"D-", 4},  {"FL-", 2}, {"FX-", 1},  {"EX-", 5},
    {"X-", 7}, {"IM-", 8}, {"RM-", 9}, {"PM-", 11}, {"CM-", 10},
};

constexpr DWORD FourCC(const char (&c)[5]) {
    return (static_cast<DWORD>(static_cast<BYTE>(c[0])) << 24) |
           (static_cast<DWORD>(static_cast<BYTE>(c[1])) << 16) |
           (static_cast<DWORD>(static_cast<BYTE>(c[2])) << 8) |
           static_cast<DWORD>(static_cast<BYTE>(c[3]));
}

struct KIND_RULE {
    DWORD kind;
    int category;
};

const KIND_RULE s_KindRules[] = {
    {FourCC("8BXM"), 12},
    {FourCC("8BFM"), 13},
    {FourCC("8BIF"), 14},
    {FourCC("8BAM"), 15},
    {FourCC("8BEM"), 16},
    {FourCC("8BYM"), 17},
    {FourCC("8BSM"), 18},
    {FourCC("HDLR"), 0},
    {FourCC("SPFX"), 1},
    {FourCC("VFlt"), 2},
    {FourCC("AFlt"), 3},
    {FourCC("DRAW"), 4},
    {FourCC("ExpD"), 5},
    {FourCC("ExpM"), 6},
    {FourCC("DevC"), 7},
    {FourCC("IMPT"), 8},
    {FourCC("RECM"), 9},
    {FourCC("CMPM"), 10},
    {FourCC("PLYM"), 11},
    {FourCC("eFST"), 19},
    {FourCC("eFKT"), 20},
    {FourCC("FXIF"), 21},
    {FourCC("ARPI"), 22},
    {FourCC("SPEA"), 22},
    // Today's kinds.
    {FourCC("8LIZ"), 24},
    {FourCC("8BCM"), 25},
};

// The rules of the original hosts: the ones before today's in each table.
constexpr std::size_t kOriginalExtensionRules = 8;
constexpr std::size_t kOriginalKindRules = 24;

constexpr DWORD KEY_KIND = FourCC("kind");
constexpr DWORD KEY_NAME = FourCC("name");
constexpr DWORD KEY_CATG = FourCC("catg");

} // namespace

// The count of each category name met, looked up by the texts themselves
// (counting a record makes no string).
class CCategoryCounts {
public:
    // A name of the table counts through its own slot, without a look-up.
    void AddTableName(std::size_t index) {
        if (m_pTableEntries[index] == nullptr) {
            m_pTableEntries[index] = Find(s_Categories[index].view());
        }
        ++m_pTableEntries[index]->count;
    }
    void Add(std::string_view name) { ++Find(name)->count; }
    int Get(std::string_view name) const {
        const ENTRY* entry = m_Index.Find(name);
        return entry != nullptr ? entry->count : 0;
    }
    void Clear() {
        m_Index.Clear();
        m_Entries.clear();
        for (ENTRY*& entry : m_pTableEntries) {
            entry = nullptr;
        }
    }

private:
    struct ENTRY {
        std::string name;
        int count;
    };
    // The entry of a name, made (with a count of 0) when there was none.
    ENTRY* Find(std::string_view name) {
        const std::size_t hash = Index::Hash(name);
        ENTRY* entry = m_Index.Find(name, hash);
        if (entry == nullptr) {
            m_Entries.push_back(ENTRY{std::string(name), 0});
            entry = &m_Entries.back();
            m_Index.Insert(entry, hash);
        }
        return entry;
    }
    struct KeyOf {
        std::string_view operator()(const ENTRY* entry) const { return entry->name; }
    };
    using Index = CFlatIndex<ENTRY, KeyOf>;

    std::deque<ENTRY> m_Entries; // never moved: the index points at them
    Index m_Index;
    ENTRY* m_pTableEntries[PLUGIN_CATEGORY_COUNT] = {};
};

namespace {

// The calling thread's counts: a plain pointer, so that a thread's exit
// has nothing to destroy (not safe for every platform's thread-local
// objects); a thread that reads a host hands its counts on (Take).
thread_local CCategoryCounts* t_pCategoryCounts = nullptr;

CCategoryCounts& CategoryCounts() {
    if (t_pCategoryCounts == nullptr) {
        t_pCategoryCounts = new CCategoryCounts();
    }
    return *t_pCategoryCounts;
}

void CountCategoryText(std::string_view name) {
    CategoryCounts().Add(name);
}

DWORD ReadLE32(const std::string& bytes, std::size_t offset) {
    return OS_GetLE32(reinterpret_cast<const BYTE*>(bytes.data()) + offset);
}

// A length byte and that many characters, cut at the end of the property's
// data (and at a NUL, which ends every text of the program). The texts of
// plug-in resources are Windows-1252; the program's are UTF-8.
std::string PascalText(const std::string& data, std::size_t offset, std::size_t length) {
    if (length == 0) {
        return std::string();
    }
    std::size_t n = static_cast<BYTE>(data[offset]);
    if (n > length - 1) {
        n = length - 1;
    }
    std::string text = data.substr(offset + 1, n);
    std::size_t nul = text.find('\0');
    if (nul != std::string::npos) {
        text.resize(nul);
    }
    return OS_TextFromWindows1252(text);
}

// The NUL-terminated text at offset, at most to the end of the data,
// converted from Windows-1252.
std::string TextAt(const std::string& data, std::size_t offset) {
    if (offset >= data.size()) {
        return std::string();
    }
    std::size_t end = data.find('\0', offset);
    if (end == std::string::npos) {
        end = data.size();
    }
    return OS_TextFromWindows1252(std::string_view(data).substr(offset, end - offset));
}

// The bytes of a resource that was found. A resource that cannot be read
// counts as absent; that and an empty one give a verification report.
bool ResourceBytes(const OS_PEFile& module, const OS_PEResource& res, std::string& bytes) {
    if (!module.ReadResource(res, bytes)) {
        ZKL_VERIFY(!"ReadResource");
        return false;
    }
    ZKL_VERIFY(bytes.size() != 0);
    return true;
}

struct PIPL_PROPERTIES {
    DWORD kind = 0;
    std::string name;
    std::string catg;
};

// The walk of a PiPL: a WORD signature and a DWORD version, the DWORD count at
// offset 6, the properties from offset 10. Each property is vendor, key, id,
// length (DWORDs) and the data, which is padded to a multiple of four bytes
// that the length does not count. The walk ends after the count, or at the
// first property that does not fit in the resource.
PIPL_PROPERTIES ParsePiPL(const std::string& data) {
    PIPL_PROPERTIES props;
    const std::size_t size = data.size();
    if (size < 10) {
        return props;
    }
    const DWORD count = ReadLE32(data, 6);
    std::size_t pos = 10;
    for (DWORD i = 0; i < count; i++) {
        if (size - pos < 16) {
            break;
        }
        const DWORD key = ReadLE32(data, pos + 4);
        const std::size_t length = ReadLE32(data, pos + 12);
        const std::size_t start = pos + 16;
        if (length > size - start) {
            break;
        }
        if (key == KEY_KIND) {
            if (length >= 4) {
                props.kind = ReadLE32(data, start);
            }
        } else if (key == KEY_NAME) {
            props.name = PascalText(data, start, length);
        } else if (key == KEY_CATG) {
            props.catg = PascalText(data, start, length);
        }
        const std::size_t padded = (length + 3) & ~static_cast<std::size_t>(3);
        if (padded >= size - start) {
            break; // nothing follows
        }
        pos = start + padded;
    }
    return props;
}

} // namespace

IMPLEMENT_FIXED_ALLOC(CPlugInAP, 256)

// A master file holds tens of thousands of records: a record is its
// virtual table pointer, seven one-word texts, the file time and two flags.
static_assert(sizeof(void*) != 8 || sizeof(CPlugInAP) <= 72);

CPlugInAP::CPlugInAP() = default;

CPlugInAP::CPlugInAP(const char* fullPathName, const char* relativePath)
    : m_RelativePath(relativePath != nullptr ? relativePath : "") {
    SetFullPath(fullPathName != nullptr ? fullPathName : "");
}

CPlugInAP::~CPlugInAP() = default;

namespace {

// The length of the text before relative in path when path ends with it
// after a separator (the folder it was found in, with the separator), else
// npos.
std::size_t JoinedHeadLength(std::string_view path, std::string_view relative) {
    if (relative.empty() || path.size() <= relative.size() ||
        !CPooledText::Equal(path.substr(path.size() - relative.size()), relative)) {
        return std::string_view::npos;
    }
    const std::size_t head = path.size() - relative.size();
    const char separator = path[head - 1];
    return separator == '\\' || separator == '/' ? head : std::string_view::npos;
}

// The heads of the full paths met last: the records of a host have two
// (its plug-ins folder and its disabled folder). Each thread's own, made on
// its first use and let go of (with the texts it holds) by
// ForgetRecentHeads: a thread's exit has nothing of it to destroy, which
// is not safe for every platform's thread-local objects.
struct RECENT_HEADS {
    CPooledText heads[2];
    unsigned next = 0;
};
thread_local RECENT_HEADS* t_pRecentHeads = nullptr;

CPooledText& RecentHead(std::string_view head) {
    if (t_pRecentHeads == nullptr) {
        t_pRecentHeads = new RECENT_HEADS();
    }
    for (CPooledText& h : t_pRecentHeads->heads) {
        if (h == head) {
            return h;
        }
    }
    CPooledText& slot = t_pRecentHeads->heads[t_pRecentHeads->next++ % 2];
    slot.AssignOwn(head);
    return slot;
}

} // namespace

namespace {

// The length of the text before " (relative)" that text ends with, else npos.
std::size_t DescriptionHeadLength(std::string_view text, std::string_view relative) {
    const std::size_t n = text.size();
    if (relative.empty() || n < relative.size() + 3 || text[n - 1] != ')') {
        return std::string_view::npos;
    }
    const std::size_t head = n - relative.size() - 3;
    if (text[head] != ' ' || text[head + 1] != '(' ||
        !CPooledText::Equal(text.substr(head + 2, relative.size()), relative)) {
        return std::string_view::npos;
    }
    return head;
}

} // namespace

bool CPlugInAP::IsPiPLDescriptionHead(std::string_view head) const {
    if (m_PiPLName.empty()) {
        return false;
    }
    const std::string_view name = m_PiPLName.view();
    const std::string_view category = m_PiPLCategory.view();
    if (category.empty()) {
        return CPooledText::Equal(head, name);
    }
    return head.size() == category.size() + 1 + name.size() &&
           CPooledText::Equal(head.substr(0, category.size()), category) &&
           head[category.size()] == ' ' &&
           CPooledText::Equal(head.substr(category.size() + 1), name);
}

std::string CPlugInAP::GetDescription() const {
    if (m_nDescriptionForm == descriptionWhole) {
        return m_DescriptionHead.str();
    }
    // One allocation of the whole text: tree nodes take a description each.
    const bool bPiPL = m_nDescriptionForm == descriptionPiPL;
    const std::string_view category = bPiPL ? m_PiPLCategory.view() : std::string_view();
    const std::string_view head = bPiPL ? m_PiPLName.view() : m_DescriptionHead.view();
    std::string text;
    text.reserve((category.empty() ? 0 : category.size() + 1) + head.size() +
                 m_RelativePath.size() + 3);
    if (!category.empty()) {
        text.append(category).append(" ");
    }
    return text.append(head).append(" (").append(m_RelativePath.view()).append(")");
}

void CPlugInAP::SetDescription(std::string_view text) {
    const std::size_t head = DescriptionHeadLength(text, m_RelativePath.view());
    // Copied before the form changes: text may be this record's own.
    CPooledText kept(head != std::string_view::npos ? text.substr(0, head) : text);
    m_nDescriptionForm = head != std::string_view::npos ? descriptionTail : descriptionWhole;
    m_DescriptionHead = std::move(kept);
}

std::string CPlugInAP::GetFullPath() const {
    if (!m_bFullPathJoined) {
        return m_FullPathHead.str();
    }
    std::string path;
    path.reserve(m_FullPathHead.size() + m_RelativePath.size());
    return path.append(m_FullPathHead.view()).append(m_RelativePath.view());
}

void CPlugInAP::SetFullPath(std::string_view path) {
    const std::size_t head = JoinedHeadLength(path, m_RelativePath.view());
    m_bFullPathJoined = head != std::string_view::npos;
    if (m_bFullPathJoined) {
        m_FullPathHead = RecentHead(path.substr(0, head));
    } else {
        m_FullPathHead = path;
    }
}

namespace {

// Copies a short text in 16-byte moves, the last one overlapping the one
// before: a string instruction, which the compiler picks for a copy of a
// bounded size, takes longer to start than such a text takes to copy.
void CopyShortText(char* out, const char* in, std::size_t n) {
    if (n >= 16) {
        for (std::size_t i = 0; i + 16 < n; i += 16) {
            std::memcpy(out + i, in + i, 16);
        }
        std::memcpy(out + n - 16, in + n - 16, 16);
    } else if (n >= 8) {
        std::memcpy(out, in, 8);
        std::memcpy(out + n - 8, in + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(out, in, 4);
        std::memcpy(out + n - 4, in + n - 4, 4);
    } else {
        for (std::size_t i = 0; i < n; ++i) {
            out[i] = in[i];
        }
    }
}

// The next single-byte text of a loading archive as far as its first NUL,
// viewed where it lies: valid until the archive reads on.
std::string_view ReadTextToNul(CArchive& ar) {
    std::string_view text;
    if (!ar.TryReadPlainText(text)) {
        text = ar.ReadTextView();
        text = text.substr(0, text.find('\0'));
    }
    return text;
}

// A copy of a text that a record needs after the archive has read on (its
// buffer may refill meanwhile): on the stack when short, as it usually is.
class CHeldText {
public:
    std::string_view Hold(std::string_view text) {
        if (text.size() <= sizeof m_szShort) {
            CopyShortText(m_szShort, text.data(), text.size());
            return std::string_view(m_szShort, text.size());
        }
        m_Long.assign(text);
        return m_Long;
    }

private:
    char m_szShort[512];
    std::string m_Long;
};

// The fields a loading record shares with the records before it.
enum : unsigned { kShareCategory = 1, kShareFolder, kShareVersion, kSharePiPLCategory };

} // namespace

void CPlugInAP::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << "VantroHX";
        // The full path and the description are written from their parts
        // (as GetFullPath and GetDescription join them).
        ar << m_Category;
        if (m_bFullPathJoined) {
            ar.WriteJoinedText({m_FullPathHead.view(), m_RelativePath.view()});
        } else {
            ar << m_FullPathHead;
        }
        ar << m_RelativePath;
        if (m_nDescriptionForm == descriptionWhole) {
            ar << m_DescriptionHead;
        } else if (m_nDescriptionForm == descriptionPiPL && !m_PiPLCategory.empty()) {
            ar.WriteJoinedText(
                {m_PiPLCategory.view(), " ", m_PiPLName.view(), " (", m_RelativePath.view(), ")"});
        } else {
            const std::string_view head = m_nDescriptionForm == descriptionPiPL
                                              ? m_PiPLName.view()
                                              : m_DescriptionHead.view();
            ar.WriteJoinedText({head, " (", m_RelativePath.view(), ")"});
        }
        ar << m_Version;
        ar << m_FileTime;
        ar << m_PiPLName << m_PiPLCategory;
        return;
    }
    // The texts are read as C strings (a NUL byte of a damaged file ends
    // the text), as the paths, lists and set texts are everywhere else,
    // so that the switch and the sets see the same path. Texts that many
    // records repeat are shared: the category with the table, the relative
    // path with the master list's key, the folder of the full path, the
    // version and the PIPL category with those of the records before.
    std::string_view tag;
    if (!ar.TryReadPlainText(tag)) {
        tag = ar.ReadTextView();
    }
    if (tag != "VantroHX") {
        DIAG_Assert("sVantroHX==VantroHX", __FILE__, __LINE__);
    }
    {
        const std::string_view category = ReadTextToNul(ar);
        const CStaticText* pTable = nullptr;
        for (const CStaticText& name : s_Categories) {
            if (CPooledText::Equal(name.view(), category)) {
                pTable = &name;
                break;
            }
        }
        if (pTable != nullptr) {
            m_Category = CPooledText(*pTable);
        } else {
            ar.ShareText(m_Category, category, kShareCategory);
        }
    }
    // The full path is read before the relative path it may end with.
    CHeldText heldPath;
    const std::string_view path = heldPath.Hold(ReadTextToNul(ar));
    ar.ReadTextLike(m_RelativePath, ar.GetLoadingKey());
    const std::size_t head = JoinedHeadLength(path, m_RelativePath.view());
    m_bFullPathJoined = head != std::string_view::npos;
    ar.ShareText(m_FullPathHead, m_bFullPathJoined ? path.substr(0, head) : path, kShareFolder);
    // The description's head is kept in the pool once the PIPL texts that
    // may make it are read: it waits in the buffer until then.
    CHeldText heldHead;
    std::string_view descriptionHead;
    {
        const std::string_view text = ReadTextToNul(ar);
        const std::size_t head = DescriptionHeadLength(text, m_RelativePath.view());
        m_nDescriptionForm = head != std::string_view::npos ? descriptionTail : descriptionWhole;
        descriptionHead =
            heldHead.Hold(m_nDescriptionForm == descriptionTail ? text.substr(0, head) : text);
    }
    ar.ReadSharedText(m_Version, kShareVersion);
    ar >> m_FileTime;
    ar.ReadText(m_PiPLName);
    ar.ReadSharedText(m_PiPLCategory, kSharePiPLCategory);
    if (m_nDescriptionForm == descriptionTail && IsPiPLDescriptionHead(descriptionHead)) {
        m_nDescriptionForm = descriptionPiPL;
        m_DescriptionHead.clear();
    } else {
        m_DescriptionHead.AssignPooled(ar.GetTextPool(), descriptionHead);
    }
    CountCategory();
}

BOOL CPlugInAP::ReadResources(const OS_PEFile& module) {
    return ReadResourcesFor(module, TRUE);
}

BOOL CPlugInAP::ReadResourcesFor(const OS_PEFile& module, BOOL bToday) {
    OS_PEResource res;
    std::string bytes;
    std::string description = GetDescription();

    bool hasPiPL = false;
    if (module.FirstResourceOfType("PIPL", &res) && ResourceBytes(module, res, bytes)) {
        hasPiPL = true;
        const PIPL_PROPERTIES props = ParsePiPL(bytes);
        if (props.kind != 0) {
            if (const char* category = KindCategory(props.kind, bToday)) {
                m_Category = CategoryText(category);
            }
        }
        if (!props.name.empty()) {
            m_PiPLName = props.name;
            m_PiPLCategory = props.catg;
            description.clear();
            if (!props.catg.empty()) {
                description = props.catg + " ";
            }
            description += props.name + " (" + m_RelativePath + ")";
        }
    }

    if (!hasPiPL && module.FindResource("TYPE", 1000, &res) && ResourceBytes(module, res, bytes) &&
        bytes.size() >= 6) {
        if (const char* category = KindCategory(ReadLE32(bytes, 2), bToday)) {
            m_Category = CategoryText(category);
        }
    }

    // An empty text (or one too short to reach its offset) builds the
    // description all the same: " (relative path)", or one blank appended.
    if (module.FirstResourceOfType("_8BFM", &res) && ResourceBytes(module, res, bytes)) {
        description = TextAt(bytes, 2) + " (" + m_RelativePath + ")";
    }
    if (module.FindResource("TEXT", 1000, &res) && ResourceBytes(module, res, bytes)) {
        description = TextAt(bytes, 2) + " (" + m_RelativePath + ")";
    }
    if (module.FindResource("CLSS", 1000, &res) && ResourceBytes(module, res, bytes)) {
        description += " " + TextAt(bytes, 10);
    }
    SetDescription(description);
    if (m_nDescriptionForm == descriptionTail && IsPiPLDescriptionHead(m_DescriptionHead.view())) {
        m_nDescriptionForm = descriptionPiPL;
        m_DescriptionHead.clear();
    }
    return TRUE;
}

BOOL CPlugInAP::Refresh(const CHostApp& host) {
    PATHNAME enabled;
    PATHNAME disabled;
    enabled[0] = '\0';
    disabled[0] = '\0';
    // A record of a shared folder is read there (or in its sibling).
    std::string_view below;
    const HOST_FOLDERS* pFolders = host.FoldersOf(m_RelativePath.view(), &below);
    const std::string belowText(below);
    if (pFolders == nullptr ||
        (!pFolders->prefix.empty() && !CVantroDoc::IsSafeRelativePath(belowText.c_str()))) {
        return FALSE; // no shared folder of this host, or a path leading out of it
    }
    if (!pFolders->enabled.empty()) {
        PATHNAME_Join(enabled, pFolders->enabled.c_str(), belowText.c_str());
    }
    if (!pFolders->disabled.empty()) {
        PATHNAME_Join(disabled, pFolders->disabled.c_str(), belowText.c_str());
    }
    const char* path = nullptr;
    if (!m_RelativePath.empty() && enabled[0] != '\0' && PATHNAME_FileExists(enabled)) {
        path = enabled;
    } else if (!m_RelativePath.empty() && disabled[0] != '\0' && PATHNAME_FileExists(disabled)) {
        path = disabled;
    } else {
        return FALSE;
    }
    return RefreshFrom(host, path);
}

void CPlugInAP::TakeReadFacts(const char* path, std::string_view category,
                              std::string_view description, std::string_view version,
                              std::string_view piplName, std::string_view piplCategory,
                              DWORD fileTime) {
    SetFullPath(path != nullptr ? path : "");
    m_Category = CategoryText(category);
    m_PiPLName = CPooledText(piplName);
    m_PiPLCategory = CPooledText(piplCategory);
    m_Version = CPooledText(version);
    SetDescription(description);
    if (m_nDescriptionForm == descriptionTail && IsPiPLDescriptionHead(m_DescriptionHead.view())) {
        m_nDescriptionForm = descriptionPiPL;
        m_DescriptionHead.clear();
    }
    m_FileTime = fileTime;
    CountCategory();
}

BOOL CPlugInAP::RefreshFrom(const CHostApp& host, const char* path, const OS_FILE_INFO* pListed,
                            OS_FILE_INFO* pRead) {
    if (pRead != nullptr) {
        *pRead = OS_FILE_INFO();
    }
    if (path == nullptr) {
        return FALSE;
    }
    SetFullPath(path);
    const BOOL bToday = host.IsHostOfToday();
    m_Category = CategoryText(FileNameCategory(path, bToday));
    SetDescription(m_RelativePath);
    m_PiPLName.clear();
    m_PiPLCategory.clear();
    m_Version.clear();

    // One opening of the file for the version and the resources; a file that
    // is no resource container (a 16-bit one) may still have a version.
    // The file's time comes with the opening (one status query), else from
    // a query of its own.
    BOOL result = FALSE;
    OS_FILE_INFO opened;
    std::unique_ptr<OS_ByteSource> source = OS_OpenFileSource(path, pListed, &opened);
    const bool bOpened = source != nullptr;
    if (bOpened && pRead != nullptr) {
        *pRead = opened;
    }
    std::unique_ptr<OS_PEFile> module = OS_PEFile::FromSource(std::move(source));
    DWORD fileTime = 0;
    bool bTime;
    if (bOpened) {
        bTime = OS_UnixTimeToDosTime(opened.modified, &fileTime) != FALSE;
    } else {
        bTime = PATHNAME_GetFileDosTime(path, &fileTime) != FALSE;
    }
    m_FileTime = bTime ? fileTime : 0;
    if (module != nullptr) {
        OS_VERSIONINFO vi;
        if (module->GetVersionInfo(&vi) && vi.hasFileVersion) {
            m_Version = vi.fileVersion;
        }
        result = ReadResourcesFor(*module, bToday);
    } else {
        DWORD major = 0;
        DWORD minor = 0;
        std::string version;
        CHostApp::GetModuleVersion(path, &major, &minor, &version);
        m_Version = version;
    }
    CountCategory();
    return result;
}

void CPlugInAP::CountCategory() {
    if (m_Category.IsStatic()) {
        const std::uintptr_t p = reinterpret_cast<std::uintptr_t>(m_Category.c_str());
        const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(s_Categories[0].c_str());
        const std::size_t index = (p - first) / sizeof(CStaticText);
        if (p >= first && index < PLUGIN_CATEGORY_COUNT &&
            s_Categories[index].c_str() == m_Category.c_str()) {
            CategoryCounts().AddTableName(index);
            return;
        }
    }
    CountCategoryText(m_Category.view());
}

const char* CPlugInAP::GetCategoryName(int index) {
    if (index < 0 || index >= PLUGIN_CATEGORY_COUNT) {
        return nullptr;
    }
    return s_Categories[index].c_str();
}

CPooledText CPlugInAP::CategoryText(std::string_view name) {
    for (const CStaticText& category : s_Categories) {
        if (category.view() == name) {
            return CPooledText(category);
        }
    }
    return CPooledText(name);
}

const char* CPlugInAP::CategoryFromFileName(const char* path) {
    return FileNameCategory(path, TRUE);
}

const char* CPlugInAP::FileNameCategory(const char* path, BOOL bToday) {
    if (path == nullptr) {
        return s_Categories[CATEGORY_OTHER].c_str();
    }
    const std::size_t rules = bToday ? std::size(s_ExtensionRules) : kOriginalExtensionRules;
    for (std::size_t i = 0; i < rules; ++i) {
        const NAME_RULE& rule = s_ExtensionRules[i];
        if (PATHNAME_HasExtension(path, rule.text)) {
            return s_Categories[rule.category].c_str();
        }
    }
    PATHNAME name;
    PATHNAME_GetFileName(path, name);
    for (const NAME_RULE& rule : s_PrefixRules) {
        if (OS_CompareNoCaseN(name, rule.text, std::strlen(rule.text)) == 0) {
            return s_Categories[rule.category].c_str();
        }
    }
    return s_Categories[CATEGORY_OTHER].c_str();
}

const char* CPlugInAP::CategoryFromKind(DWORD kind) {
    return KindCategory(kind, TRUE);
}

const char* CPlugInAP::KindCategory(DWORD kind, BOOL bToday) {
    const std::size_t rules = bToday ? std::size(s_KindRules) : kOriginalKindRules;
    for (std::size_t i = 0; i < rules; ++i) {
        if (s_KindRules[i].kind == kind) {
            return s_Categories[s_KindRules[i].category].c_str();
        }
    }
    return nullptr;
}

int CPlugInAP::GetScanExtensionCount(BOOL bToday) {
    return bToday ? PLUGIN_EXTENSION_COUNT : PLUGIN_ORIGINAL_EXTENSION_COUNT;
}

const char* CPlugInAP::GetPlugInExtension(int index) {
    if (index < 0 || index >= PLUGIN_EXTENSION_COUNT) {
        return nullptr;
    }
    return s_Extensions[index];
}

void CPlugInAP::ForgetRecentHeads() {
    delete t_pRecentHeads;
    t_pRecentHeads = nullptr;
}

void CATEGORY_COUNTS_DELETE::operator()(CCategoryCounts* p) const {
    delete p;
}

CATEGORY_COUNTS CPlugInAP::TakeCategoryCounts() {
    return CATEGORY_COUNTS(std::exchange(t_pCategoryCounts, nullptr));
}

void CPlugInAP::SetCategoryCounts(CATEGORY_COUNTS counts) {
    delete std::exchange(t_pCategoryCounts, counts.release());
}

void CPlugInAP::ClearCategoryCounts() {
    CategoryCounts().Clear();
}

void CPlugInAP::AddCategoryCount(const char* category) {
    CountCategoryText(category != nullptr ? category : "");
}

int CPlugInAP::GetCategoryCount(const char* category) {
    if (category == nullptr) {
        return 0;
    }
    return CategoryCounts().Get(category);
}
