// Writes Windows executables: PE32 and PE32+ files with chosen resources
// (plug-in files with PIPL, TYPE, _8BFM, TEXT and CLSS resources; host
// programs with version information), and version resources in both forms. The files are data only:
// they hold no code and are never run. The demo host maker writes its files with it; the test
// fixture builder adds its ready-made files on top.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace pewriter {

// Little-endian bytes into a buffer: put at an offset, or appended.
void PutW(std::string& s, std::size_t at, std::uint16_t v);
void PutD(std::string& s, std::size_t at, std::uint32_t v);
void PutQ(std::string& s, std::size_t at, std::uint64_t v);
void AddW(std::string& s, std::uint16_t v);
void AddD(std::string& s, std::uint32_t v);
// Zero bytes up to a multiple of align.
void Pad(std::string& s, std::size_t align);
std::size_t AlignUp(std::size_t n, std::size_t a);

// A resource type or name: a number, or a text ("PIPL", "_8BFM"). A text of
// the form "#16000" stands for the number 16000.
struct ResName {
    bool isId = false;
    std::uint16_t id = 0;
    std::string name;

    ResName(std::uint16_t n) : isId(true), id(n) {}
    ResName(int n) : isId(true), id(static_cast<std::uint16_t>(n)) {}
    ResName(const char* text);
    ResName(const std::string& text) : ResName(text.c_str()) {}
};

constexpr std::uint16_t kLangNeutral = 0x0000;
constexpr std::uint16_t kLangEnglishUS = 0x0409;
constexpr std::uint16_t kRT_ICON = 3;
constexpr std::uint16_t kRT_RCDATA = 10;
constexpr std::uint16_t kRT_GROUP_ICON = 14;
constexpr std::uint16_t kRT_VERSION = 16;

// ---- PiPL property lists ---------------------------------------------------

// How a property's data is padded to four bytes.
enum class PiPLPadding {
    // The published format: data padded to 4 bytes, the stored length is the
    // unpadded one.
    UnpaddedLength,
    // The stored length counts the padding.
    LengthIncludesPadding,
};

// A PiPL resource: WORD 1 (the resource's signature), DWORD version 0, DWORD
// property count, then each property: vendor 4cc, key 4cc, DWORD id, DWORD
// length, data. Four-character codes are stored as little-endian 32-bit
// values whose most significant byte is the first character (so "8BIM"
// lands as the bytes "MIB8").
class PiPLBuilder {
public:
    // Raw property data.
    PiPLBuilder& Add(const std::string& key, const std::string& data,
                     const std::string& vendor = "8BIM", std::uint32_t id = 0);
    // 'kind' with a 4cc ("8BFM", "eFKT").
    PiPLBuilder& Kind(const std::string& kind4cc);
    // 'name' / 'catg': a length byte followed by the text.
    PiPLBuilder& Name(const std::string& name);
    PiPLBuilder& Category(const std::string& catg);
    // A DWORD-valued property (e.g. 'vers').
    PiPLBuilder& Dword(const std::string& key, std::uint32_t value);

    // Overrides the count written in the header (default: the real count).
    PiPLBuilder& Count(std::uint32_t count);
    PiPLBuilder& Padding(PiPLPadding p);

    std::string Build() const;

private:
    struct Prop {
        std::string vendor, key;
        std::uint32_t id;
        std::string data;
    };
    std::vector<Prop> m_Props;
    bool m_bCount = false;
    std::uint32_t m_nCount = 0;
    PiPLPadding m_Padding = PiPLPadding::UnpaddedLength;
};

// A 4cc as the little-endian 32-bit value of the reader ("8BFM" -> "MFB8").
std::string FourCC(const std::string& code);

// The data of a "TYPE" resource: a WORD (0) then the kind code as FourCC.
std::string TypeResource(const std::string& kind4cc);
// The data of "_8BFM" and "TEXT" resources: a WORD (0), then the text and a NUL.
std::string TextResource(const std::string& text);
// The data of a "CLSS" resource: ten bytes (0), then the text and a NUL.
std::string ClassResource(const std::string& text);

// ---- Version information ---------------------------------------------------

struct StringTable {
    std::string block = "040904e4"; // language and code page as 8 hex digits
    std::vector<std::pair<std::string, std::string>> strings; // key, value (UTF-8)
};

struct VersionInfo {
    bool hasFixed = true;
    std::uint32_t fileMS = 0, fileLS = 0, productMS = 0, productLS = 0;
    std::uint32_t fileFlags = 0, fileOS = 0x40004, fileType = 2;
    std::vector<StringTable> tables;
    bool hasVarFileInfo = true;
    // "Translation" entries: language | code page << 16.
    std::vector<std::uint32_t> translations;
};

// "5.1.2.3" -> fixed file and product version 5.1.2.3, one string table
// (block, default "040904e4") with "FileVersion" = text, and a translation
// that names the block.
VersionInfo VersionFromText(const std::string& text, const std::string& block = "040904e4");

// The bytes of a VS_VERSIONINFO resource (UTF-16 keys and values).
std::string BuildVersionResource(const VersionInfo& vi);
// The 16-bit form of NE files (8-bit keys and values, no type words).
std::string BuildVersionResource16(const VersionInfo& vi);

// ---- PE files --------------------------------------------------------------

// Where the parts of a built file lie, for tests that damage them.
struct PELayout {
    std::size_t peHeader = 0;       // "PE\0\0"
    std::size_t optionalHeader = 0; // the optional header
    std::size_t sectionTable = 0;
    std::size_t rsrcOffset = 0; // the resource section in the file
    std::uint32_t rsrcRva = 0;
    std::size_t rsrcSize = 0;
    // File offsets of every resource's data, in the order added.
    std::vector<std::size_t> dataOffsets;
};

class PEBuilder {
public:
    // 32 (PE32, i386) or 64 (PE32+, x86-64).
    explicit PEBuilder(int bits = 32);

    // Adds a resource. A name may be given several times in different
    // languages.
    PEBuilder& Add(const ResName& type, const ResName& name, const std::string& data,
                   std::uint16_t language = kLangEnglishUS);
    // The version resource (type 16, number 1).
    PEBuilder& Version(const VersionInfo& vi, std::uint16_t language = kLangEnglishUS);
    // The file is made at least this big: filler bytes go in a section before
    // the resources, which stay at the end of the file.
    PEBuilder& MinimumSize(std::size_t bytes);
    // Keep types, names and languages in the order added instead of the
    // order a resource compiler writes (named entries sorted without regard
    // to case, then numbers ascending).
    PEBuilder& KeepOrder(bool keep = true);
    // An executable (EXE) instead of a DLL.
    PEBuilder& Executable(bool exe = true);

    std::string Build(PELayout* layout = nullptr) const;
    // Writes Build() to a file in the platform's form; false on failure.
    bool Write(const std::string& nativePath, PELayout* layout = nullptr) const;

private:
    struct Res {
        ResName type, name;
        std::uint16_t language;
        std::string data;
    };
    int m_nBits;
    std::vector<Res> m_Res;
    std::size_t m_nMinSize = 0;
    bool m_bKeepOrder = false;
    bool m_bExe = false;
};

// ---- Files -----------------------------------------------------------------

// A host executable whose "FileVersion" (block "040904e4") is version, with
// the fixed version parsed from it. An empty version: no version resource.
std::string BuildHost(const std::string& version, int bits = 32, std::size_t minimumSize = 0);

// Writes bytes to a file in the platform's form.
bool WriteFile(const std::string& nativePath, const std::string& bytes);

} // namespace pewriter
