// Line input and output over the buffered file, the program's own resources
// and memory; the set text reader and writer.
#include "app/LineIO.h"

#include "app/PlugInAP.h"
#include "app/PlugInSet.h"
#include "app/PlugInSetList.h"
#include "lib/base/STRINGLIST.h"
#include "lib/os/Files.h"
#include "lib/os/Resources.h"
#include "lib/os/Text.h"
#include "lib/zkl/ZKLDBG.h"

#include <memory>
#include <string_view>

// ---- Line input ------------------------------------------------------------

namespace {

// The byte-order mark that starts a UTF-8 set text.
constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";

} // namespace

CLineReader::~CLineReader() = default;

template <class NEXT> BOOL CLineReader::ReadLine(std::string& line, NEXT next) {
    line.clear();
    std::size_t nDropped = 0;
    for (;;) {
        const int c = next();
        if (c < 0) {
            return FALSE; // an unterminated last line is not delivered
        }
        if (c == '\r' || c == '\n') {
            if (line.empty()) {
                m_bAtStart = false;
                continue; // a blank line, or the second half of CR LF
            }
            ZKL_VERIFY(nDropped == 0); // a line longer than LINEIO_MAX_LINE was cut
            // A byte-order mark at the very start says the text is UTF-8;
            // without one it is Windows-1252 (as Windows users' files are),
            // but a line that is UTF-8 already (as this program wrote them
            // before) stays as it is.
            if (m_bAtStart) {
                m_bAtStart = false;
                if (line.compare(0, 3, kUtf8Mark) == 0) {
                    m_bUtf8 = true;
                    line.erase(0, 3);
                    if (line.empty()) {
                        continue;
                    }
                }
            }
            if (OS_HasNonAscii(line)) {
                line = m_bUtf8 ? OS_TextReplaceInvalid(line) : OS_TextFromSingleByte(line);
            }
            return TRUE;
        }
        if (line.size() < LINEIO_MAX_LINE) {
            line.push_back(static_cast<char>(c));
        } else {
            ++nDropped;
        }
    }
}

CFileLineReader::CFileLineReader(const char* path) : m_hFile(HFILE_ERROR), m_Buffer{} {
    m_Buffer.hFile = HFILE_ERROR;
    if (path == nullptr) {
        return;
    }
    m_hFile = OS_Open(path, OS_OPEN_READ);
    if (m_hFile == HFILE_ERROR) {
        return;
    }
    m_nSize = OS_GetFileSize(m_hFile);
    if (!ZKL_VERIFY(HFILE_BUFFER_ConstructRead(&m_Buffer, m_hFile))) {
        // The buffer did not take the handle: read nothing and close it here.
        OS_Close(m_hFile);
        m_hFile = HFILE_ERROR;
    }
}

CFileLineReader::~CFileLineReader() {
    if (m_hFile != HFILE_ERROR) {
        HFILE_BUFFER_Destruct(&m_Buffer);
    }
}

BOOL CFileLineReader::GetFirstLine(std::string& line) {
    return GetNextLine(line);
}

BOOL CFileLineReader::GetNextLine(std::string& line) {
    if (m_hFile == HFILE_ERROR) {
        line.clear();
        return FALSE;
    }
    return ReadLine(line, [this]() -> int {
        const WORD c = HFILE_BUFFER_GetChar(&m_Buffer);
        if (c != HFILE_BUFFER_EOF) {
            return static_cast<int>(c & 0xFF);
        }
        // The buffer's offset is where the file's reads got to.
        if (m_nSize > 0 && static_cast<long long>(m_Buffer.nOffset) < m_nSize) {
            m_bCutShort = true;
        }
        return -1;
    });
}

BOOL CBufferLineReader::GetFirstLine(std::string& line) {
    m_Pos = 0;
    StartAgain();
    return GetNextLine(line);
}

BOOL CBufferLineReader::GetNextLine(std::string& line) {
    return ReadLine(line, [this]() -> int {
        if (m_pData == nullptr || m_Pos >= m_Length) {
            return -1;
        }
        return m_pData[m_Pos++];
    });
}

CMemoryLineReader::CMemoryLineReader(std::string bytes) : m_Bytes(std::move(bytes)) {
    m_pData = reinterpret_cast<const unsigned char*>(m_Bytes.data());
    m_Length = m_Bytes.size();
}

CResourceLineReader::CResourceLineReader(const char* name, const char* type)
    : m_hResource(OS_FindOwnResource(type, name)) {
    if (m_hResource != nullptr) {
        m_pData = m_hResource->data;
        m_Length = m_hResource->size;
        if (!ZKL_VERIFY(m_pData != nullptr || m_Length == 0)) {
            m_Length = 0;
        }
    }
}

// ---- Line output -----------------------------------------------------------

CLineWriter::~CLineWriter() = default;

BOOL CLineWriter::WriteLines(const STRINGLIST* pLines) {
    BOOL bOk = TRUE;
    STRINGLIST_ITERATOR it{};
    if (pLines == nullptr || !STRINGLIST_GetFirst(&it, pLines)) {
        return TRUE;
    }
    do {
        if (!WriteLine(it.pszText)) {
            bOk = FALSE;
        }
    } while (STRINGLIST_GetNext(&it));
    return bOk;
}

CFileLineWriter::CFileLineWriter(const char* path) : m_hFile(HFILE_ERROR), m_Buffer{} {
    m_Buffer.hFile = HFILE_ERROR;
    if (path == nullptr) {
        return;
    }
    if (!OS_BeginNewFile(path, 0, &m_NewFile)) {
        return;
    }
    m_hFile = m_NewFile.h;
    if (!ZKL_VERIFY(HFILE_BUFFER_ConstructWrite(&m_Buffer, m_hFile))) {
        OS_AbandonNewFile(&m_NewFile);
        m_hFile = HFILE_ERROR;
    }
}

CFileLineWriter::~CFileLineWriter() {
    Close();
}

BOOL CFileLineWriter::WriteLine(const char* text) {
    if (m_hFile == HFILE_ERROR) {
        return FALSE;
    }
    m_Lines.emplace_back(text != nullptr ? text : "");
    return TRUE;
}

BOOL CFileLineWriter::Close() {
    if (m_hFile == HFILE_ERROR) {
        return FALSE;
    }
    // Windows-1252 when every line fits in it (and reads back as written),
    // so that the file reads the same on a Windows user's machine; otherwise
    // UTF-8 behind a byte-order mark, which the reader takes as UTF-8.
    std::vector<std::string> cp1252(m_Lines.size());
    bool bFits = true;
    for (std::size_t i = 0; bFits && i < m_Lines.size(); ++i) {
        bFits = OS_TextToSingleByte(m_Lines[i], cp1252[i]);
    }
    const std::vector<std::string>& lines = bFits ? cp1252 : m_Lines;
    if (!bFits && !HFILE_BUFFER_Write(&m_Buffer, kUtf8Mark, 3)) {
        m_bFailed = TRUE;
    }
    for (std::size_t i = 0; !m_bFailed && i < lines.size(); ++i) {
        if (!HFILE_BUFFER_WriteLine(&m_Buffer, lines[i].c_str())) {
            m_bFailed = TRUE;
        }
    }
    m_Lines.clear();
    if (!HFILE_BUFFER_Flush(&m_Buffer) || !OS_Flush(m_hFile)) {
        m_bFailed = TRUE;
    }
    // The buffer owns the handle and closes it.
    if (!ZKL_VERIFY(HFILE_BUFFER_Destruct(&m_Buffer))) {
        m_bFailed = TRUE;
    }
    m_hFile = HFILE_ERROR;
    m_NewFile.h = OS_HFILE_ERROR;
    if (m_bFailed) {
        OS_AbandonNewFile(&m_NewFile);
        return FALSE;
    }
    return OS_CommitNewFile(&m_NewFile);
}

BOOL CMemoryLineWriter::WriteLine(const char* text) {
    if (text != nullptr) {
        m_Text += text;
    }
    m_Text += "\r\n";
    return TRUE;
}

// ---- The set text format: reading --------------------------------------------

namespace {

constexpr std::string_view kPlugInSet = "PLUGINSET";
constexpr std::string_view kBasePlugInSet = "BASEPLUGINSET";
constexpr std::string_view kIcon = "_ICON";
constexpr std::string_view kBaseSet = "_BASESET";
constexpr std::string_view kCategory = "_CATEGORY";
constexpr std::string_view kPlugIn = "_PLUGIN";

// A relative plug-in path is kept whole up to this length, so that the plug-in
// list's own limit (paths of 261 characters or more are refused) decides,
// instead of a cut that would name another file.
constexpr std::size_t kMaxPlugInValue = OS_MAX_PATH + 1;

// The first max characters of text (whole UTF-8 characters).
std::string_view FirstCharacters(std::string_view text, std::size_t max) {
    std::size_t end = 0;
    for (std::size_t n = 0; n < max && end < text.size(); ++n) {
        const std::size_t len = OS_CharLen(text.data() + end);
        end += len != 0 ? len : 1; // a NUL byte is one character here
    }
    return text.substr(0, std::min(end, text.size()));
}

// One line taken apart: the keyword before the first ':' (cut to 255) and
// the text after it. A line is seen up to its first NUL byte, as a text.
struct PET_LINE {
    std::string_view text;
    std::string_view keyword;
    std::size_t colon = std::string_view::npos;

    explicit PET_LINE(const std::string& line) : text(line.c_str()) {
        colon = text.find(':');
        keyword = text.substr(0, colon);
        if (keyword.size() > PET_MAX_VALUE) {
            keyword = keyword.substr(0, PET_MAX_VALUE);
        }
    }
    bool Is(std::string_view known) const { return OS_EqualNoCase(keyword, known); }
    bool HasColon() const { return colon != std::string_view::npos; }

    // The quoted value whose opening double quote is the first one at or
    // after from: up to the next double quote or the line end, cut to max.
    // Empty when there is no double quote there.
    std::string QuotedFrom(std::size_t from, std::size_t max = PET_MAX_VALUE) const {
        if (from >= text.size()) {
            return std::string();
        }
        const std::size_t open = text.find('"', from);
        if (open == std::string_view::npos) {
            return std::string();
        }
        std::string_view value = text.substr(open + 1);
        value = value.substr(0, value.find('"'));
        return std::string(FirstCharacters(value, max));
    }
    // The first quoted value after the ':' (empty without a ':').
    std::string Value(std::size_t max = PET_MAX_VALUE) const {
        return HasColon() ? QuotedFrom(colon + 1, max) : std::string();
    }
};

bool IsHeader(const PET_LINE& line) {
    return line.Is(kPlugInSet) || line.Is(kBasePlugInSet);
}

// A header with blanks before its keyword: a damaged record, whose lines
// belong to no set.
bool IsDamagedHeader(const PET_LINE& line) {
    const std::size_t start = line.keyword.find_first_not_of(" \t");
    if (start == 0 || start == std::string_view::npos) {
        return false;
    }
    const std::string_view keyword = line.keyword.substr(start);
    return OS_EqualNoCase(keyword, kPlugInSet) || OS_EqualNoCase(keyword, kBasePlugInSet);
}

void ReadState(const PET_LINE& line, CMapStringToState& map) {
    if (!line.HasColon() || line.colon + 1 >= line.text.size()) {
        return; // no ':' or nothing after it: no state
    }
    const char state = line.text[line.colon + 1];
    const std::string name = line.QuotedFrom(line.colon + 1);
    if (name.empty()) {
        return; // no name: nothing to give the state to
    }
    map.SetState(name, state);
}

} // namespace

CPETReader::~CPETReader() = default;

void CPETReader::Read(CLineReader& source) {
    std::string text;
    if (!source.GetFirstLine(text)) {
        return;
    }
    // Lines before the first record are skipped.
    while (!IsHeader(PET_LINE(text))) {
        if (!source.GetNextLine(text)) {
            return;
        }
    }
    for (;;) {
        // text holds a header line.
        const PET_LINE header(text);
        const BOOL bBaseSet = header.Is(kBasePlugInSet) ? TRUE : FALSE;
        auto pSet = std::make_unique<CPlugInSet>();
        pSet->m_Name = header.Value();

        BOOL bMore = FALSE;
        bool bDamaged = false;
        while (source.GetNextLine(text)) {
            const PET_LINE line(text);
            if (IsHeader(line)) {
                bMore = TRUE;
                break;
            }
            if (IsDamagedHeader(line)) {
                bDamaged = true;
                break;
            }
            if (line.Is(kIcon)) {
                pSet->m_IconPath = line.Value();
            } else if (line.Is(kBaseSet)) {
                ReadState(line, pSet->m_BaseSetStates);
            } else if (line.Is(kCategory)) {
                ReadState(line, pSet->m_CategoryStates);
            } else if (line.Is(kPlugIn)) {
                // The plug-in list refuses (and reports) empty and over-long paths.
                const std::string path = line.Value(kMaxPlugInValue);
                if (pSet->m_pPlugIns == nullptr) {
                    pSet->m_pPlugIns = PATHLIST_Construct();
                }
                if (ZKL_VERIFY(pSet->m_pPlugIns != nullptr)) {
                    STRINGLIST_Add(pSet->m_pPlugIns, path.c_str());
                }
            }
        }
        OnPlugInSet(bBaseSet, pSet.get());
        pSet.reset();
        // The lines of a damaged record, up to the next valid header, are
        // not added to the set before it.
        while (bDamaged && !bMore && source.GetNextLine(text)) {
            bMore = IsHeader(PET_LINE(text)) ? TRUE : FALSE;
        }
        if (!bMore) {
            return;
        }
    }
}

void CPETCollector::OnPlugInSet(BOOL bBaseSet, CPlugInSet* pSet) {
    if (pSet == nullptr) {
        return;
    }
    if (bBaseSet) {
        m_BaseSets.AddTail(new CPlugInSet(*pSet));
        ++m_nBaseSets;
    } else {
        m_Sets.AddTail(new CPlugInSet(*pSet));
        ++m_nSets;
    }
}

// ---- The set text format: writing --------------------------------------------

namespace {

// A text as it can stand in one line: up to its first NUL, with line ends
// made blanks so that no text can start a line of its own.
std::string OneLine(std::string_view text) {
    std::string out(text.substr(0, std::min(text.size(), text.find('\0'))));
    for (char& c : out) {
        if (c == '\r' || c == '\n') {
            c = ' ';
        }
    }
    return out;
}

// %s:"%s"
std::string Quoted(std::string_view keyword, const std::string& value) {
    std::string line(keyword);
    line += ":\"";
    line += OneLine(value);
    line += '"';
    return line;
}

// %s:%c"%s"
void AddStates(std::vector<std::string>& lines, std::string_view keyword,
               const CMapStringToState& map) {
    POSITION pos = map.GetStartPosition();
    while (pos != nullptr) {
        std::string name;
        char state = ' ';
        map.GetNextState(pos, name, state);
        if (state == '\r' || state == '\n' || state == '\0') {
            state = ' ';
        }
        std::string line(keyword);
        line += ':';
        // The reader takes the character after the ':' as the state and the
        // name from the first quote on: a '"' state is its own opening quote.
        if (state != '"') {
            line += state;
        }
        line += '"';
        line += OneLine(name);
        line += '"';
        lines.push_back(std::move(line));
    }
}

const CPlugInAP* FindExactPlugIn(const CMapStringToOb* pMasterList, const char* relativePath) {
    if (pMasterList == nullptr) {
        return nullptr;
    }
    CObject* pObject = nullptr;
    if (!pMasterList->Lookup(relativePath, pObject)) {
        return nullptr;
    }
    return dynamic_cast<const CPlugInAP*>(pObject);
}

} // namespace

CPETWriter::~CPETWriter() = default;

std::vector<std::string> CPETWriter::FormatSet(const CPlugInSet& set, BOOL bBaseSet,
                                               const CMapStringToOb* pMasterList) {
    std::vector<std::string> lines;
    lines.push_back(Quoted(bBaseSet ? kBasePlugInSet : kPlugInSet, set.m_Name));
    lines.push_back(Quoted(kIcon, set.m_IconPath));
    if (!bBaseSet) {
        AddStates(lines, kBaseSet, set.m_BaseSetStates);
    }
    AddStates(lines, kCategory, set.m_CategoryStates);
    STRINGLIST_ITERATOR it{};
    if (set.m_pPlugIns != nullptr && STRINGLIST_GetFirst(&it, set.m_pPlugIns)) {
        do {
            std::string line = Quoted(kPlugIn, it.pszText);
            if (const CPlugInAP* pPlugIn = FindExactPlugIn(pMasterList, it.pszText)) {
                // %s:"%s","%s"
                line += ",\"";
                line += OneLine(pPlugIn->GetDescription());
                line += '"';
            }
            lines.push_back(std::move(line));
        } while (STRINGLIST_GetNext(&it));
    }
    return lines;
}

BOOL CPETWriter::WriteSet(const CPlugInSet& set, BOOL bBaseSet) {
    BOOL bOk = TRUE;
    for (const std::string& line : FormatSet(set, bBaseSet, m_pMasterList)) {
        if (!m_Writer.WriteLine(line.c_str())) {
            bOk = FALSE;
        }
    }
    return bOk;
}

BOOL CPETWriter::WriteSets(const CPlugInSetList& list, BOOL bBaseSet) {
    BOOL bOk = TRUE;
    for (int i = 0; i < list.GetCount(); ++i) {
        if (const CPlugInSet* pSet = list.GetAt(i)) {
            if (!WriteSet(*pSet, bBaseSet)) {
                bOk = FALSE;
            }
        }
    }
    return bOk;
}

BOOL CPETWriter::WriteAll(const CPlugInSetList& baseSets, const CPlugInSetList& sets) {
    const BOOL bBase = WriteSets(baseSets, TRUE);
    const BOOL bSets = WriteSets(sets, FALSE);
    return bBase && bSets;
}

// ---- Convenience -----------------------------------------------------------

namespace {

// The sets of source into the lists; FALSE when there is no source (bThere:
// the resource was found, the file opened).
BOOL CollectSets(CLineReader& source, BOOL bThere, CPlugInSetList& baseSets, CPlugInSetList& sets) {
    if (!bThere) {
        return FALSE;
    }
    CPETCollector collector(baseSets, sets);
    collector.Read(source);
    return TRUE;
}

} // namespace

BOOL ReadBuiltInSets(const char* name, CPlugInSetList& baseSets, CPlugInSetList& sets) {
    CResourceLineReader reader(name);
    return CollectSets(reader, reader.IsFound(), baseSets, sets);
}

BOOL ReadSetFile(const char* path, CPlugInSetList& baseSets, CPlugInSetList& sets) {
    CFileLineReader reader(path);
    return CollectSets(reader, reader.IsOpen(), baseSets, sets);
}

BOOL WriteSetFile(const char* path, const CPlugInSetList& baseSets, const CPlugInSetList& sets) {
    CFileLineWriter writer(path);
    if (!writer.IsOpen()) {
        return FALSE;
    }
    CPETWriter petWriter(writer);
    const BOOL bWritten = petWriter.WriteAll(baseSets, sets);
    const BOOL bClosed = writer.Close();
    return bWritten && bClosed;
}
