// The resource and version-information reader for Windows executables
// (plug-in files and host programs). It never loads or runs a file: it reads
// the headers, the section table, the resource directory and the requested
// data through bounded reads at checked offsets. Every offset, size and count
// taken from a file is checked against the file before it is used; a
// truncated, damaged or hostile file yields "no resource" or "no version",
// never a crash, a hang or a read outside the file.
//
// PE32 and PE32+ files are resource containers. A 16-bit (NE) executable
// gives its version information only.
//
// Classes:
//   OS_PEFile      the reader of a PE file's resources and version
//   OS_ByteSource  the bytes it reads: a file or a buffer
//   OS_PEName      a resource type or name: a number or a text
#pragma once

#include "lib/os/Types.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// ---- Byte sources ----------------------------------------------------------

// The reader's view of a file: bytes at an offset. A read either fills the
// whole request from inside the source or fails.
class OS_ByteSource {
public:
    virtual ~OS_ByteSource() = default;
    virtual unsigned long long Size() const = 0;
    // Exactly n bytes at offset into buf; false when any of them lies
    // outside the source or the read fails.
    virtual bool ReadAt(unsigned long long offset, void* buf, std::size_t n) const = 0;
    // The last-write time of a file source (seconds since 1970, UTC), as it
    // was when the file was opened; false for other sources.
    virtual bool GetModifiedTime(long long* /*pSeconds*/) const { return false; }
};

// A file opened for reading (OS_Open, OS_ReadAt); nullptr when it cannot be
// opened or its size cannot be told.
std::unique_ptr<OS_ByteSource> OS_OpenFileSource(const char* winPath);
// The same for a file whose size and time a folder's listing has just told
// (pListed, see OS_OpenListedFile; nullptr: asked of the file). pInfo, when
// given, receives the facts the source was opened with.
struct OS_FILE_INFO;
std::unique_ptr<OS_ByteSource> OS_OpenFileSource(const char* winPath, const OS_FILE_INFO* pListed,
                                                 OS_FILE_INFO* pInfo);
// A byte buffer that the caller keeps alive as long as the source.
std::unique_ptr<OS_ByteSource> OS_BufferSource(const void* data, std::size_t size);
// A byte buffer owned by the source.
std::unique_ptr<OS_ByteSource> OS_OwnedBufferSource(std::string bytes);

// ---- Resource names --------------------------------------------------------

// Standard numbered resource types.
constexpr WORD OS_RT_ICON = 3;
constexpr WORD OS_RT_RCDATA = 10;
constexpr WORD OS_RT_GROUP_ICON = 14;
constexpr WORD OS_RT_VERSION = 16;

// The largest resource the reader hands out (larger ones are refused).
constexpr DWORD OS_PE_MAX_RESOURCE = 16u * 1024u * 1024u;

// A resource type or name: a number, or a text compared as the platform
// compares resource names (ASCII letters without regard to case). A text of
// the form "#16000" stands for the number 16000.
class OS_PEName {
public:
    OS_PEName(WORD id) : m_bIsId(true), m_nId(id) {}
    OS_PEName(const char* text);
    OS_PEName(const std::string& text) : OS_PEName(text.c_str()) {}

    bool IsId() const { return m_bIsId; }
    WORD Id() const { return m_nId; }
    // The name as UTF-8 (empty for a number).
    const std::string& Text() const { return m_sText; }
    // "#16000" for a number, the name otherwise.
    std::string ToString() const;

private:
    bool m_bIsId = false;
    WORD m_nId = 0;
    std::string m_sText;
};

// One resource as the directory describes it.
struct OS_PEResource {
    bool typeIsId = false;
    WORD typeId = 0;
    std::string typeName; // UTF-8, when !typeIsId
    bool nameIsId = false;
    WORD id = 0;
    std::string name; // UTF-8, when !nameIsId
    WORD language = 0;
    DWORD rva = 0;  // where the data lies in the image
    DWORD size = 0; // its size in bytes
    DWORD codePage = 0;
};

// ---- Version information ---------------------------------------------------

struct OS_FIXEDFILEINFO {
    DWORD dwSignature = 0; // 0xFEEF04BD
    DWORD dwStrucVersion = 0;
    DWORD dwFileVersionMS = 0;
    DWORD dwFileVersionLS = 0;
    DWORD dwProductVersionMS = 0;
    DWORD dwProductVersionLS = 0;
    DWORD dwFileFlagsMask = 0;
    DWORD dwFileFlags = 0;
    DWORD dwFileOS = 0;
    DWORD dwFileType = 0;
    DWORD dwFileSubtype = 0;
    DWORD dwFileDateMS = 0;
    DWORD dwFileDateLS = 0;
};

constexpr DWORD OS_VS_FFI_SIGNATURE = 0xFEEF04BDu;

// What a version resource says.
struct OS_VERSIONINFO {
    bool hasFixed = false; // a VS_FIXEDFILEINFO with the right signature
    OS_FIXEDFILEINFO fixed;
    bool hasFileVersion = false;     // a "FileVersion" string was found
    std::string fileVersion;         // UTF-8 (16-bit files: the bytes as stored)
    std::string block;               // the string table it came from ("040904e4")
    std::vector<DWORD> translations; // VarFileInfo "Translation": language | codepage << 16
};

// Parses the bytes of a version resource. ansi16: the 16-bit form of NE files
// (8-bit keys and values, no type words). The "FileVersion" string comes from
// the string table "040904e4" when there is one (block names compare without
// regard to case), otherwise from the table that the first "Translation"
// entry names, otherwise from the first table; a table without the string
// passes the choice on to the next rule. Returns whether anything was found.
bool OS_ParseVersionResource(const void* data, std::size_t size, bool ansi16, OS_VERSIONINFO* out);

// ---- The reader ------------------------------------------------------------

class OS_PEFile {
public:
    // A PE32 or PE32+ file opened as a resource container; nullptr when the
    // file cannot be read or is no such file (a 16-bit NE file included).
    static std::unique_ptr<OS_PEFile> Open(const char* winPath);
    // The same over a byte buffer that the caller keeps alive (fuzzers).
    static std::unique_ptr<OS_PEFile> FromBuffer(const void* data, std::size_t size);
    // The same over any source.
    static std::unique_ptr<OS_PEFile> FromSource(std::unique_ptr<OS_ByteSource> source);

    ~OS_PEFile();
    OS_PEFile(const OS_PEFile&) = delete;
    OS_PEFile& operator=(const OS_PEFile&) = delete;

    bool Is64Bit() const { return m_b64; }
    bool HasResources() const { return m_nDirSize != 0; }

    // The first resource of a type in the order the platform enumerates
    // resource names: the order the directory stores them in (named entries
    // first, then numbered ones). The language is chosen as in FindResource.
    bool FirstResourceOfType(const OS_PEName& type, OS_PEResource* out) const;
    // The resource of a type with a given number or name. A name present in
    // several languages is taken in language neutral (0) first, then U.S.
    // English (0x409), then the first one listed.
    bool FindResource(const OS_PEName& type, const OS_PEName& name, OS_PEResource* out) const;
    // The same in exactly one language.
    bool FindResource(const OS_PEName& type, const OS_PEName& name, WORD language,
                      OS_PEResource* out) const;
    // A resource's bytes; false (and bytes empty) when they lie outside the
    // file or are larger than OS_PE_MAX_RESOURCE.
    bool ReadResource(const OS_PEResource& res, std::string& bytes) const;
    // FindResource and ReadResource in one.
    bool LoadResource(const OS_PEName& type, const OS_PEName& name, std::string& bytes) const;
    // Every resource (every type, name and language) in directory order.
    // Returns false when the directory is absent or damaged; what was read
    // until then is in out.
    bool EnumResources(std::vector<OS_PEResource>& out) const;

    // The version resource (type 16, number 1, else the first of type 16).
    bool GetVersionInfo(OS_VERSIONINFO* out) const;

    // The file's last-write time as the file was when it was opened
    // (OS_ByteSource::GetModifiedTime); false for a source without one.
    bool GetModifiedTime(long long* pSeconds) const { return m_pSource->GetModifiedTime(pSeconds); }

private:
    OS_PEFile() = default;
    bool Parse();
    struct Entry {
        DWORD name;
        DWORD offset;
    };
    // A directory's entries. A plug-in's directories have a few entries
    // each and the catalogue reads about ten of them per file: they are held
    // in place, and only a long directory takes the heap.
    class EntryList {
    public:
        EntryList() = default;
        EntryList(const EntryList&) = delete;
        EntryList& operator=(const EntryList&) = delete;
        // Room for n entries, their values unset.
        Entry* Resize(std::size_t n) {
            if (n > kInPlace) {
                m_More.resize(n);
                m_pEntries = m_More.data();
            } else {
                m_pEntries = m_InPlace;
            }
            m_nSize = n;
            return m_pEntries;
        }
        void clear() { m_nSize = 0; }
        std::size_t size() const { return m_nSize; }
        const Entry* begin() const { return m_pEntries; }
        const Entry* end() const { return m_pEntries + m_nSize; }

    private:
        static constexpr std::size_t kInPlace = 32;
        Entry m_InPlace[kInPlace];
        std::vector<Entry> m_More;
        Entry* m_pEntries = m_InPlace;
        std::size_t m_nSize = 0;
    };
    bool ReadDirectory(DWORD offset, EntryList& entries, std::size_t& budget) const;
    bool MatchName(const Entry& e, const OS_PEName& name) const;
    bool ReadName(DWORD offset, std::string& out, std::size_t& budget) const;
    // An entry's name field: a number, or (high bit set) the offset of a name.
    bool DecodeName(DWORD entryName, bool& isId, WORD& id, std::string& text,
                    std::size_t& budget) const;
    bool FindSubdirectory(DWORD dirOffset, const OS_PEName& name, DWORD* sub,
                          std::size_t& budget) const;
    // A subdirectory entry: its name decoded and the directory it points to
    // read into entries; false when it is not a subdirectory or unreadable.
    bool EnterNamed(const Entry& e, bool& isId, WORD& id, std::string& text, EntryList& entries,
                    std::size_t& budget) const;
    bool ReadLeaf(DWORD dataEntryOffset, OS_PEResource* out) const;
    bool ChooseLanguage(DWORD nameDir, OS_PEResource* out, std::size_t& budget) const;
    // The directory of a type's resource of that name (its languages), with
    // the type and name set in res; false when there is none.
    bool FindNamed(const OS_PEName& type, const OS_PEName& name, DWORD* nameDir, OS_PEResource* res,
                   std::size_t& budget) const;
    bool RvaToOffset(DWORD rva, DWORD size, unsigned long long* offset) const;
    bool DirRead(DWORD offset, void* buf, std::size_t n) const;

    struct Section {
        DWORD va, vsize, rawSize, rawOffset;
    };
    std::unique_ptr<OS_ByteSource> m_pSource;
    bool m_b64 = false;
    std::vector<Section> m_Sections;
    unsigned long long m_nDirFileOffset = 0; // the resource directory in the file
    DWORD m_nDirRva = 0;
    DWORD m_nDirSize = 0; // bytes of the directory readable from the file
};

// ---- Version information of any executable ---------------------------------

// The version resource of a PE or NE file. FALSE when there is none.
BOOL OS_GetVersionInfo(const char* winPath, OS_VERSIONINFO* out);
BOOL OS_GetVersionInfoFromBuffer(const void* data, std::size_t size, OS_VERSIONINFO* out);
BOOL OS_GetVersionInfoFromSource(const OS_ByteSource& source, OS_VERSIONINFO* out);

// The "FileVersion" text (see OS_ParseVersionResource for the table chosen).
// FALSE and out empty when there is none.
BOOL OS_GetFileVersionText(const char* winPath, std::string& out);
BOOL OS_GetFileVersionTextFromBuffer(const void* data, std::size_t size, std::string& out);

// The fixed version information. FALSE (and *out zeroed) when there is none.
BOOL OS_GetFixedFileInfo(const char* winPath, OS_FIXEDFILEINFO* out);
BOOL OS_GetFixedFileInfoFromBuffer(const void* data, std::size_t size, OS_FIXEDFILEINFO* out);

// ---- Text helpers of the reader ----------------------------------------------

// (UTF-16 and UTF-8: OS_Utf16LeToUtf8 and OS_Utf8ToUtf16 of lib/os/Text.h.)
// Two UTF-16 texts equal without regard to the case of ASCII letters.
bool OS_PENamesEqual(const std::u16string& a, const std::u16string& b);
