// Line input and output, and the set text format (".pet" files) read and
// written through it.
//
// A set text is a sequence of records. "PLUGINSET:" or "BASEPLUGINSET:"
// followed by a quoted name starts a record; "_ICON", "_BASESET",
// "_CATEGORY" and "_PLUGIN" lines fill it; every other line (underscore
// separators, blank lines, comments) is ignored. Set text files are
// Windows-1252, or UTF-8 behind a byte-order mark; inside the program the
// lines are UTF-8.
//
// Classes:
//   CLineReader            a source of lines, and its sources:
//     CFileLineReader        a file
//     CBufferLineReader      bytes in memory, which are
//       CMemoryLineReader      a copy it keeps
//       CResourceLineReader    one of the program's own resources
//   CLineWriter            a sink of lines, and its two sinks:
//     CFileLineWriter        a file, replaced only when complete
//     CMemoryLineWriter      memory
//   CPETReader             reads set text records; CPETCollector keeps their sets
//   CPETWriter             writes set text records
#pragma once

#include "lib/base/HFILEBUF.h"
#include "lib/os/FileWriter.h"
#include "lib/os/Types.h"

#include <cstddef>
#include <string>
#include <vector>

class CMapStringToOb;
class CPlugInSet;
class CPlugInSetList;
struct OS_EMBEDDED_RESOURCE;
struct STRINGLIST;

// The longest line a reader keeps. The rest of a longer line is read up to
// its line end and dropped (with a verification report), so that a damaged
// file with one huge line costs no more memory than this. Every line of the
// format fits many times over.
constexpr std::size_t LINEIO_MAX_LINE = 4096;

// ---- Line input ------------------------------------------------------------

// A source of lines. A carriage return or a line feed ends a line and is not
// part of it; empty lines are skipped. A last line without a line end is not
// delivered.
class CLineReader {
public:
    // The first non-empty line; FALSE when there is none (line undefined).
    virtual BOOL GetFirstLine(std::string& line) = 0;
    // The next non-empty line; FALSE when there is none (line undefined).
    virtual BOOL GetNextLine(std::string& line) = 0;
    virtual ~CLineReader();

protected:
    // The line algorithm over a byte source: next() gives 0..255, or -1 at
    // the end of the input. Lines are handed out in UTF-8: a source that
    // starts with the UTF-8 byte-order mark is UTF-8; any other is
    // Windows-1252 and is converted (a line that is UTF-8 already, as this
    // program wrote them before, is kept).
    template <class NEXT> BOOL ReadLine(std::string& line, NEXT next);
    // The next line read is the first of the source again.
    void StartAgain() {
        m_bAtStart = true;
        m_bUtf8 = false;
    }

private:
    bool m_bAtStart = true; // nothing read yet
    bool m_bUtf8 = false;   // the source began with the byte-order mark
};

// The lines of a file. A file that cannot be opened has no lines.
class CFileLineReader : public CLineReader {
public:
    explicit CFileLineReader(const char* path);
    ~CFileLineReader() override;
    CFileLineReader(const CFileLineReader&) = delete;
    CFileLineReader& operator=(const CFileLineReader&) = delete;

    // The file reader only continues: it is called first, once.
    BOOL GetFirstLine(std::string& line) override;
    BOOL GetNextLine(std::string& line) override;

    // The file was opened and its buffer set up.
    BOOL IsOpen() const { return m_hFile != HFILE_ERROR; }
    // FALSE once the input ended before every byte the file held when it was
    // opened had been read: a read error (the buffer takes one for the end)
    // cut it short, so the lines handed out are not the whole file.
    BOOL IsReadWhole() const { return m_bCutShort ? FALSE : TRUE; }

    HFILE m_hFile;
    HFILE_BUFFER m_Buffer;

private:
    long long m_nSize = -1; // the file's size when it was opened
    bool m_bCutShort = false;
};

// The lines of bytes that stay in memory while they are read (the readers
// below say which bytes).
class CBufferLineReader : public CLineReader {
public:
    // Starts again at the first byte.
    BOOL GetFirstLine(std::string& line) override;
    BOOL GetNextLine(std::string& line) override;

    const unsigned char* m_pData = nullptr;
    std::size_t m_Length = 0;

private:
    std::size_t m_Pos = 0;
};

// The lines of bytes held in memory (a copy is kept).
class CMemoryLineReader : public CBufferLineReader {
public:
    explicit CMemoryLineReader(std::string bytes);
    // The buffer points into the object's own copy.
    CMemoryLineReader(const CMemoryLineReader&) = delete;
    CMemoryLineReader& operator=(const CMemoryLineReader&) = delete;

private:
    std::string m_Bytes;
};

// The lines of one of the program's own resources, found by name and type
// without regard to case. A resource that is not found has no lines.
class CResourceLineReader : public CBufferLineReader {
public:
    explicit CResourceLineReader(const char* name, const char* type = "PET");

    BOOL IsFound() const { return m_hResource != nullptr; }

    const OS_EMBEDDED_RESOURCE* m_hResource;
};

// ---- Line output -----------------------------------------------------------

// A sink of lines; every line is ended with carriage return and line feed.
class CLineWriter {
public:
    // WriteLine for every string of the list, in order; TRUE when every line
    // was written.
    virtual BOOL WriteLines(const STRINGLIST* pLines);
    // The text (up to its terminator), then "\r\n".
    virtual BOOL WriteLine(const char* text) = 0;
    virtual ~CLineWriter();
};

// Lines into a file. The lines are kept until Close, which writes them in
// Windows-1252 when every character fits, otherwise in UTF-8 behind a
// byte-order mark, into a new file beside it (FileWriter.h), which replaces
// the file only when every line reached it and it was flushed to the disk: a
// failed write (a full disk) leaves the file as it was. When the new file
// cannot be created, writing does nothing and fails.
class CFileLineWriter : public CLineWriter {
public:
    explicit CFileLineWriter(const char* path);
    // Closes the file (see Close) when it is still open.
    ~CFileLineWriter() override;
    CFileLineWriter(const CFileLineWriter&) = delete;
    CFileLineWriter& operator=(const CFileLineWriter&) = delete;

    BOOL WriteLine(const char* text) override;

    BOOL IsOpen() const { return m_hFile != HFILE_ERROR; }
    // Flushes the buffer and closes the file, then puts it in place when
    // every line reached it. TRUE when the file now holds exactly the lines
    // written; FALSE when it is as it was before.
    BOOL Close();

    HFILE m_hFile;
    HFILE_BUFFER m_Buffer;

private:
    OS_NEW_FILE m_NewFile;
    BOOL m_bFailed = FALSE;
    std::vector<std::string> m_Lines; // written by Close
};

// Lines into memory (for the clipboard, the command line and tests).
class CMemoryLineWriter : public CLineWriter {
public:
    BOOL WriteLine(const char* text) override;
    const std::string& Text() const { return m_Text; }

private:
    std::string m_Text;
};

// ---- The set text format ---------------------------------------------------

// Keywords and quoted values longer than this many characters are cut
// (whole UTF-8 characters: a name of 255 characters from a Windows-1252 file
// stays whole).
constexpr std::size_t PET_MAX_VALUE = 255;

// Reads records and hands each finished set to OnPlugInSet, in file order.
class CPETReader {
public:
    virtual ~CPETReader();
    // Called once per record. The set belongs to the reader and is destroyed
    // right after the call: keep a copy (copy construction), not the pointer.
    virtual void OnPlugInSet(BOOL bBaseSet, CPlugInSet* pSet) = 0;

    // Reads every record of the source.
    void Read(CLineReader& source);
};

// Appends a copy of every base set to one list and of every regular set to
// the other, in file order.
class CPETCollector : public CPETReader {
public:
    CPETCollector(CPlugInSetList& baseSets, CPlugInSetList& sets)
        : m_BaseSets(baseSets), m_Sets(sets) {}
    void OnPlugInSet(BOOL bBaseSet, CPlugInSet* pSet) override;

    CPlugInSetList& m_BaseSets;
    CPlugInSetList& m_Sets;
    int m_nBaseSets = 0; // records delivered of each kind
    int m_nSets = 0;
};

// Writes records to a line writer, which it does not own. Each record is a
// header, an icon line, the base-set states (regular sets only), the
// category states and the plug-ins; no blank or separator lines.
class CPETWriter {
public:
    // pMasterList, when given, maps relative paths to the installed plug-ins
    // (CPlugInAP); the writer does not own it.
    explicit CPETWriter(CLineWriter& writer, const CMapStringToOb* pMasterList = nullptr)
        : m_Writer(writer), m_pMasterList(pMasterList) {}
    virtual ~CPETWriter();

    // One record. A "_PLUGIN" line carries the description of the plug-in
    // when the master list holds that exact relative path.
    BOOL WriteSet(const CPlugInSet& set, BOOL bBaseSet);
    // WriteSet for every set of the list, in order, all with the same flag.
    BOOL WriteSets(const CPlugInSetList& list, BOOL bBaseSet);
    // The base sets, then the regular sets.
    BOOL WriteAll(const CPlugInSetList& baseSets, const CPlugInSetList& sets);

    // The lines of one record, as WriteSet writes them.
    static std::vector<std::string> FormatSet(const CPlugInSet& set, BOOL bBaseSet,
                                              const CMapStringToOb* pMasterList = nullptr);

private:
    CLineWriter& m_Writer;
    const CMapStringToOb* m_pMasterList;
};

// ---- Convenience -----------------------------------------------------------

// Reads the built-in set text of that name (a "PET" resource, name without
// regard to case) and appends copies of its base sets and sets. FALSE when
// there is no such text (the lists are untouched).
BOOL ReadBuiltInSets(const char* name, CPlugInSetList& baseSets, CPlugInSetList& sets);

// Reads a set text file and appends copies of its base sets and sets. FALSE
// when the file cannot be opened.
BOOL ReadSetFile(const char* path, CPlugInSetList& baseSets, CPlugInSetList& sets);

// Writes the base sets, then the sets, into a set text file. FALSE when the
// file cannot be created or not every line reached it.
BOOL WriteSetFile(const char* path, const CPlugInSetList& baseSets, const CPlugInSetList& sets);
