// Line input and output: the line rule over files, memory and the program's
// own resources, bounded lines, and the file writer's failures.
#include "app/LineIO.h"

#include "lib/base/STRINGLIST.h"
#include "lib/os/Debug.h"
#include "lib/os/Sys.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Drains a reader into a vector. The loop reuses one string, so each line is copied before the
// next call overwrites it. When GetFirstLine already returns FALSE the body does not run and the
// result is empty, which is what the cases without lines compare with.
std::vector<std::string> AllLines(CLineReader& reader) {
    std::vector<std::string> lines;
    std::string line;
    for (BOOL ok = reader.GetFirstLine(line); ok; ok = reader.GetNextLine(line)) {
        lines.push_back(line);
    }
    return lines;
}

// The bytes are a std::string rather than a C string because one case holds a NUL byte in the
// middle. The title goes into the failure message, since the cases run in one loop.
struct LineCase {
    const char* title;
    std::string bytes;
    std::vector<std::string> lines;
};

// The table both reader kinds must satisfy. CR, LF and CR LF each end a line, empty lines are
// dropped, and text behind the last line end is not delivered: "a\r\nlast" gives just "a". The NUL
// case passes its length, 5 bytes for a, NUL, b, CR and LF, because the constructor without a
// length would stop at the NUL.
std::vector<LineCase> LineCases() {
    return {
        {"empty input", "", {}},
        {"CR LF lines", "a\r\nbc\r\n", {"a", "bc"}},
        {"LF lines", "a\nbc\n", {"a", "bc"}},
        {"CR lines", "a\rbc\r", {"a", "bc"}},
        {"blank lines skipped", "\r\n\r\na\r\n\n\r\rb\r\n", {"a", "b"}},
        {"only line ends", "\r\n\n\r", {}},
        {"last line without line end is lost", "a\r\nlast", {"a"}},
        {"single unterminated line", "PLUGINSET:\"x\"", {}},
        // Set texts are Windows-1252; the lines come out in UTF-8.
        {"Windows-1252 converted",
         "Caf\xE9 \x80\xFF\x01\r\n",
         {"Caf\xC3\xA9 \xE2\x82\xAC\xC3\xBF\x01"}},
        {"a line in UTF-8 already is kept",
         "Caf\xC3\xA9\r\nx\xE9\r\n",
         {"Caf\xC3\xA9", "x\xC3\xA9"}},
        {"a byte-order mark makes every line UTF-8",
         "\xEF\xBB\xBF\xCE\xA9\r\nx\xE9\r\n",
         {"\xCE\xA9", "x\xEF\xBF\xBD"}}, // what is no UTF-8 there is replaced
        {"a byte-order mark on a line of its own", "\xEF\xBB\xBF\r\na\r\n", {"a"}},
        {"a mark after the start is text",
         "\r\n\xEF\xBB\xBF\xE9\r\n",
         {"\xC3\xAF\xC2\xBB\xC2\xBF\xC3\xA9"}},
        {"NUL byte kept", std::string("a\0b\r\n", 5), {std::string("a\0b", 3)}},
        {"blanks kept", "  x  \r\n", {"  x  "}},
    };
}

enum class Kind { Memory, File };

// GoogleTest finds this function by argument-dependent lookup, so a failure names the reader kind
// instead of showing a bare enum value.
void PrintTo(Kind kind, std::ostream* os) {
    *os << (kind == Kind::Memory ? "memory" : "file");
}

class LineReaderKinds : public ::testing::TestWithParam<Kind> {
protected:
    // Gives both kinds behind the base class, so a test body need not know which it has. The file
    // kind reuses the name in.pet on each call; the tests that loop let the previous reader go out
    // of scope before the next call writes the file again.
    std::unique_ptr<CLineReader> Make(const std::string& bytes) {
        if (GetParam() == Kind::Memory) {
            return std::make_unique<CMemoryLineReader>(bytes);
        }
        m_Dir.WriteFile("in.pet", bytes);
        auto reader = std::make_unique<CFileLineReader>(m_Dir.Win("in.pet").c_str());
        // EXPECT rather than ASSERT, because a fatal assertion can stand only in a function that
        // returns void.
        EXPECT_TRUE(reader->IsOpen());
        return reader;
    }
    // Belongs to the fixture and so outlives the readers, which the tests hold in local variables.
    TempDir m_Dir;
};

TEST_P(LineReaderKinds, FollowLineRule) {
    for (const LineCase& c : LineCases()) {
        auto reader = Make(c.bytes);
        EXPECT_EQ(AllLines(*reader), c.lines) << c.title;
    }
}

// Lines and CR LF pairs that straddle the 2048-byte blocks of the file buffer.
TEST_P(LineReaderKinds, LinesAcrossBufferBlocks) {
    // With 2046 the CR LF are the last two bytes of the first block, with 2047 the CR ends the
    // block and the LF opens the next, and with 2048 both lie in the second block. 4094 and 4095
    // repeat the first two situations at the second boundary. A split pair must still count as one
    // line end.
    for (std::size_t first : {2046u, 2047u, 2048u, 4094u, 4095u}) {
        const std::string a(first, 'a');
        auto reader = Make(a + "\r\nsecond\r\n");
        EXPECT_EQ(AllLines(*reader), (std::vector<std::string>{a, "second"})) << first;
    }
}

// A hostile line of 10 MB: kept up to the cap, read to its end, reported,
// and the lines after it come through.
TEST_P(LineReaderKinds, HugeLineIsCutAndReported) {
    const std::string huge(10u * 1024 * 1024, 'x');
    auto reader = Make("before\r\n" + huge + "\r\nafter\r\n");
    // The capture has to run before the reading starts, because the report is made while the long
    // line is being read.
    OS_DebugCaptureBegin();
    const std::vector<std::string> lines = AllLines(*reader);
    const std::string report = OS_DebugCaptureTake();
    OS_DebugCaptureEnd();
    // Fatal, because the next checks index the vector. Three lines also show that the rest of the
    // long line is dropped and does not come back as further lines.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "before");
    EXPECT_EQ(lines[1], std::string(LINEIO_MAX_LINE, 'x'));
    EXPECT_EQ(lines[2], "after");
    EXPECT_NE(report.find("ZKL_VERIFY failed"), std::string::npos) << report;
}

INSTANTIATE_TEST_SUITE_P(LineIO, LineReaderKinds, ::testing::Values(Kind::Memory, Kind::File),
                         [](const auto& info) {
                             // The returned text becomes part of the test name, as in
                             // LineIO/LineReaderKinds.FollowLineRule/Memory. It must be unique for
                             // each parameter and may hold no blanks or punctuation.
                             return std::string(info.param == Kind::Memory ? "Memory" : "File");
                         });

TEST(FileLineReader, MissingFileHasNoLines) {
    TempDir dir;
    CFileLineReader reader(dir.Win("absent.pet").c_str());
    EXPECT_FALSE(reader.IsOpen());
    std::string line = "untouched";
    EXPECT_FALSE(reader.GetFirstLine(line));
    EXPECT_FALSE(reader.GetNextLine(line));
}

// Writing sub/x.pet creates the folder whose path is then opened as if it were a file. IsOpen is
// not checked here: POSIX systems let a directory be opened for reading and fail at the read.
TEST(FileLineReader, FolderInsteadOfFileHasNoLines) {
    TempDir dir;
    dir.WriteFile("sub/x.pet", "PLUGINSET:\"a\"\r\n");
    CFileLineReader reader(dir.Win("sub").c_str());
    std::string line;
    EXPECT_FALSE(reader.GetFirstLine(line));
}

TEST(ResourceLineReader, FindsByNameWithoutCaseAndRestarts) {
    for (const char* name : {"SAMPLE", "sample", "Premiere5X"}) {
        CResourceLineReader reader(name);
        ASSERT_TRUE(reader.IsFound()) << name;
        std::string first;
        std::string again;
        ASSERT_TRUE(reader.GetFirstLine(first));
        std::string line;
        // Moves the reader off the first line. Without this step the second GetFirstLine would not
        // show that it goes back to the start.
        EXPECT_TRUE(reader.GetNextLine(line));
        ASSERT_TRUE(reader.GetFirstLine(again)); // starts again at the first byte
        EXPECT_EQ(first, again);
    }
}

TEST(ResourceLineReader, MissingResourceHasNoLines) {
    // In order: an unknown name, a known name under a different type, an empty name and a null
    // name. Each must leave a reader that can still be asked for lines.
    for (const auto& [name, type] : std::vector<std::pair<const char*, const char*>>{
             {"NOSUCHTEXT", "PET"}, {"SAMPLE", "ICON"}, {"", "PET"}, {nullptr, "PET"}}) {
        CResourceLineReader reader(name, type);
        EXPECT_FALSE(reader.IsFound());
        std::string line;
        EXPECT_FALSE(reader.GetFirstLine(line));
        EXPECT_FALSE(reader.GetNextLine(line));
    }
}

TEST(FileLineWriter, WritesLinesWithCrLf) {
    TempDir dir;
    STRINGLIST* list = STRINGLIST_Construct(261);
    ASSERT_NE(list, nullptr);
    STRINGLIST_Add(list, "two");
    STRINGLIST_Add(list, "three \xe2\x82\xac");
    {
        // The inner scope ends the writer's life before the file is read back and the list is
        // freed.
        CFileLineWriter writer(dir.Win("out.pet").c_str());
        ASSERT_TRUE(writer.IsOpen());
        EXPECT_TRUE(writer.WriteLine("one"));
        // An empty text is written as a bare CR LF, although the readers skip such a line when
        // they meet it.
        EXPECT_TRUE(writer.WriteLine(""));
        EXPECT_TRUE(writer.WriteLines(list));
        EXPECT_TRUE(writer.Close());
        EXPECT_FALSE(writer.WriteLine("after close"));
    }
    STRINGLIST_Destruct(list);
    // Every character fits in Windows-1252: the file is in it.
    EXPECT_EQ(dir.ReadFile("out.pet"), "one\r\n\r\ntwo\r\nthree \x80\r\n");
}

// A character Windows-1252 has not, or a line whose Windows-1252 bytes would
// read back as UTF-8: the whole file is UTF-8 behind a byte-order mark, and
// reads back as it was written.
TEST(FileLineWriter, TextsBeyondWindows1252GoInUtf8) {
    // The first text starts with a Greek letter that Windows-1252 lacks. The second would become
    // the bytes C3 A9 there, and those are valid UTF-8 for a different character, so reading them
    // back would change the text.
    for (const std::string& odd : {std::string("\xCE\xA9mega"), std::string("\xC3\x83\xC2\xA9")}) {
        SCOPED_TRACE(odd);
        TempDir dir;
        const std::vector<std::string> lines = {"PLUGINSET:\"" + odd + "\"",
                                                "_ICON:\"\xE2\x82\xAC\""};
        {
            CFileLineWriter writer(dir.Win("out.pet").c_str());
            for (const std::string& line : lines) {
                EXPECT_TRUE(writer.WriteLine(line.c_str()));
            }
            EXPECT_TRUE(writer.Close());
        }
        // The second line alone would fit in Windows-1252, with 0x80 for the euro sign. It still
        // appears as three bytes here, because the encoding is chosen for the file and not line by
        // line.
        EXPECT_EQ(dir.ReadFile("out.pet"),
                  "\xEF\xBB\xBFPLUGINSET:\"" + odd + "\"\r\n_ICON:\"\xE2\x82\xAC\"\r\n");
        CFileLineReader reader(dir.Win("out.pet").c_str());
        EXPECT_EQ(AllLines(reader), lines);
    }
}

TEST(FileLineWriter, LongOutputSpansBuffers) {
    TempDir dir;
    std::string expected;
    {
        CFileLineWriter writer(dir.Win("big.pet").c_str());
        // The lines come to 26, 27 or 28 bytes with their ends, 27,890 bytes altogether, so the
        // output is far larger than one 2048-byte block.
        for (int i = 0; i < 1000; ++i) {
            const std::string line = "_PLUGIN:\"plug-in " + std::to_string(i) + ".8bf\"";
            ASSERT_TRUE(writer.WriteLine(line.c_str()));
            expected += line + "\r\n";
        }
    } // the destructor flushes and closes
    EXPECT_EQ(dir.ReadFile("big.pet"), expected);
}

TEST(FileLineWriter, EmptiesAnExistingFile) {
    TempDir dir;
    // Longer than the new content on purpose: if the old file were merely overwritten from its
    // start, 4995 old bytes would remain behind "new\r\n".
    dir.WriteFile("old.pet", std::string(5000, 'o'));
    {
        CFileLineWriter writer(dir.Win("old.pet").c_str());
        writer.WriteLine("new");
    }
    EXPECT_EQ(dir.ReadFile("old.pet"), "new\r\n");
}

TEST(FileLineWriter, UncreatableFileWritesNothingAndSaysSo) {
    TempDir dir;
    CFileLineWriter writer(dir.Win("no such folder\\out.pet").c_str());
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_FALSE(writer.WriteLine("x"));
    EXPECT_FALSE(writer.WriteLines(nullptr) && writer.Close());
    // The writer must not create the missing parent folder on the way to failing.
    EXPECT_FALSE(dir.Exists("no such folder"));
}

// A write that fails on the disk is not taken for success.
TEST(FileLineWriter, FailedWriteMakesCloseFail) {
    TempDir dir;
    CFileLineWriter writer(dir.Win("full.pet").c_str());
    ASSERT_TRUE(writer.IsOpen());
    // Succeeds before the fault is armed: one short line waits in the buffer, so the disk error
    // can first show when Close writes it out.
    EXPECT_TRUE(writer.WriteLine("PLUGINSET:\"Full\""));
    // The last argument is a bit mask of operations. Only writes are selected, so the fault cannot
    // be used up by some other call.
    OS_FaultArm(1, ENOSPC, 1u << static_cast<int>(OsOp::Write));
    const BOOL closed = writer.Close();
    // Read before the disarming, and checked so that the test cannot pass on a Close that failed
    // for another reason.
    const bool fired = OS_FaultFired();
    OS_FaultDisarm();
    EXPECT_TRUE(fired);
    EXPECT_FALSE(closed);
}

TEST(MemoryLineWriter, CollectsLines) {
    CMemoryLineWriter writer;
    EXPECT_TRUE(writer.WriteLine("a"));
    EXPECT_TRUE(writer.WriteLine(nullptr));
    EXPECT_TRUE(writer.WriteLines(nullptr));
    // "a" and its line end, then a bare line end for the null text. The null list adds nothing and
    // still counts as success.
    EXPECT_EQ(writer.Text(), "a\r\n\r\n");
}

} // namespace
