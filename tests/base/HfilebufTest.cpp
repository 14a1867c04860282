/*
 * Checks the buffered file layer that stands between single bytes and platform reads and writes of
 * 2048-byte blocks. The reading tests construct a buffer on an open handle and take bytes, with or
 * without seeks, up to the end marker; the writing tests put bytes in and watch when a block
 * reaches the disk. The OS_Fault calls count platform operations or make one fail, which shows
 * exactly when a block moves. They take no handle, so an armed fault has to be disarmed before the
 * next step that should succeed.
 */
#include "lib/base/HFILEBUF.h"

#include "lib/os/Sys.h"
#include "tests/base/DiagCapture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

namespace {

// One bit per operation: the mask tells the fault counter which platform calls to count or to
// fail.
constexpr unsigned kReads = 1u << static_cast<int>(OsOp::Read);
constexpr unsigned kWrites = 1u << static_cast<int>(OsOp::Write);

// Bytes 0..255 over and over, so 0xFF occurs in every file of 256 bytes or more.
std::string Pattern(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>(i & 0xFF);
    return s;
}

struct ReadCase {
    std::size_t size;
    long reads; // platform reads until the end marker
};

class HfilebufRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(HfilebufRead, EveryByteThenTheEndMarker) {
    const ReadCase& c = GetParam();
    TempDir dir;
    std::string bytes = Pattern(c.size);
    dir.WriteFile("f", bytes);
    HFILE h = OS_Open(dir.Win("f").c_str(), OS_OPEN_READ);
    ASSERT_NE(h, HFILE_ERROR);

    HFILE_BUFFER buffer;
    // Construction already reads the first block, so the only read of an empty file has happened
    // by now.
    ASSERT_EQ(HFILE_BUFFER_ConstructRead(&buffer, h), 1);
    // Every fill that brings bytes hands out its first byte with index 1;
    // a fill that brings nothing leaves the count at 0.
    long fills = 0;
    std::string got;
    for (WORD w; (w = HFILE_BUFFER_GetChar(&buffer)) != HFILE_BUFFER_EOF;) {
        // A data byte 0xFF has to arrive as 255, distinct from the end marker; otherwise the loop
        // would stop in the middle of the file.
        ASSERT_LE(w, 255);
        got.push_back(static_cast<char>(w));
        // Stops a buffer that never reports its end from looping forever.
        ASSERT_LE(got.size(), c.size);
        if (buffer.nIndex == 1)
            ++fills;
    }
    // Adds the last fill when it brought no bytes, which the loop cannot see. For 4096 bytes the
    // loop counts two fills and this makes three.
    if (buffer.nCount == 0)
        ++fills;
    EXPECT_EQ(got, bytes);
    EXPECT_EQ(fills, c.reads);
    EXPECT_EQ(buffer.bEnd, 1);
    // The offset is where the platform file stands after the last fill, not how far the caller has
    // read.
    EXPECT_EQ(buffer.nOffset, static_cast<long>(c.size));
    // Past the end nothing more is read.
    OS_FaultResetCount(kReads);
    EXPECT_EQ(HFILE_BUFFER_GetChar(&buffer), HFILE_BUFFER_EOF);
    EXPECT_EQ(HFILE_BUFFER_GetChar(&buffer), HFILE_BUFFER_EOF);
    EXPECT_EQ(OS_FaultCounted(), 0);
    EXPECT_EQ(HFILE_BUFFER_Destruct(&buffer), 1);
}

// A short block already proves the end, a full one does not. So 2047 bytes take one read, 2048
// take a second that brings nothing, and 4097 take three, the last bringing a single byte.
INSTANTIATE_TEST_SUITE_P(Sizes, HfilebufRead,
                         ::testing::Values(ReadCase{0, 1}, ReadCase{1, 1}, ReadCase{256, 1},
                                           ReadCase{2047, 1}, ReadCase{2048, 2}, ReadCase{2049, 2},
                                           ReadCase{4096, 3}, ReadCase{4097, 3}));

TEST(Hfilebuf, SeekRefillsAtTheOffset) {
    TempDir dir;
    std::string bytes = Pattern(5000);
    dir.WriteFile("f", bytes);
    HFILE_BUFFER buffer;
    ASSERT_EQ(HFILE_BUFFER_ConstructRead(&buffer, OS_Open(dir.Win("f").c_str(), OS_OPEN_READ)), 1);
    EXPECT_EQ(buffer.nOffset, 2048);
    // The file already stands at 2048: no move, but a fresh block.
    EXPECT_EQ(HFILE_BUFFER_Seek(&buffer, 2048), 1);
    // The block at 2048 has been read, so the file stands at 2048 + 2048 = 4096 before any byte of
    // it is taken.
    EXPECT_EQ(buffer.nOffset, 4096);
    EXPECT_EQ(HFILE_BUFFER_GetChar(&buffer), static_cast<BYTE>(bytes[2048]));
    EXPECT_EQ(HFILE_BUFFER_Seek(&buffer, 300), 1);
    EXPECT_EQ(HFILE_BUFFER_GetChar(&buffer), static_cast<BYTE>(bytes[300]));
    // The last byte of the 5000: the refill brings one byte, and the next call gives the end
    // marker.
    EXPECT_EQ(HFILE_BUFFER_Seek(&buffer, 4999), 1);
    EXPECT_EQ(HFILE_BUFFER_GetChar(&buffer), static_cast<BYTE>(bytes[4999]));
    EXPECT_EQ(HFILE_BUFFER_GetChar(&buffer), HFILE_BUFFER_EOF);
    EXPECT_EQ(HFILE_BUFFER_Destruct(&buffer), 1);
}

TEST(Hfilebuf, WritesOneBlockAtATime) {
    TempDir dir;
    HFILE h = OS_Create(dir.Win("out").c_str());
    ASSERT_NE(h, HFILE_ERROR);
    HFILE_BUFFER buffer;
    ASSERT_EQ(HFILE_BUFFER_ConstructWrite(&buffer, h), 1);
    // When writing, nCount holds the capacity of the block, while nIndex counts the bytes waiting
    // in it.
    EXPECT_EQ(buffer.nCount, 2048);
    OS_FaultResetCount(kWrites);
    std::string bytes = Pattern(2049);
    for (std::size_t i = 0; i < 2048; ++i)
        ASSERT_EQ(HFILE_BUFFER_PutChar(&buffer, static_cast<BYTE>(bytes[i])), 1);
    // The 2048th byte fills the block but does not send it; that is left to the next byte.
    EXPECT_EQ(OS_FaultCounted(), 0);
    EXPECT_EQ(std::filesystem::file_size(dir.Native() / "out"), 0u);
    // The full block goes out first and this byte then waits alone, so the disk holds 2048 bytes
    // until the flush.
    EXPECT_EQ(HFILE_BUFFER_PutChar(&buffer, static_cast<BYTE>(bytes[2048])), 1);
    EXPECT_EQ(OS_FaultCounted(), 1);
    EXPECT_EQ(std::filesystem::file_size(dir.Native() / "out"), 2048u);
    EXPECT_EQ(HFILE_BUFFER_Flush(&buffer), 1);
    EXPECT_EQ(OS_FaultCounted(), 2);
    EXPECT_EQ(HFILE_BUFFER_Flush(&buffer), 1); // nothing waiting: no write
    EXPECT_EQ(OS_FaultCounted(), 2);
    EXPECT_EQ(HFILE_BUFFER_Destruct(&buffer), 1);
    EXPECT_EQ(dir.ReadFile("out"), bytes);
}

TEST(Hfilebuf, LinesAndDestructFlushes) {
    TempDir dir;
    HFILE_BUFFER buffer;
    ASSERT_EQ(HFILE_BUFFER_ConstructWrite(&buffer, OS_Create(dir.Win("out").c_str())), 1);
    EXPECT_EQ(HFILE_BUFFER_WriteLine(&buffer, ""), 1);
    EXPECT_EQ(HFILE_BUFFER_WriteLine(&buffer, "[Set]"), 1);
    // Write goes by the given length and adds no line end; 0xFF is an ordinary byte to it.
    EXPECT_EQ(HFILE_BUFFER_Write(&buffer, "ab\xFF", 3), 1);
    EXPECT_EQ(HFILE_BUFFER_Destruct(&buffer), 1);
    EXPECT_EQ(dir.ReadFile("out"), "\r\n[Set]\r\nab\xFF");
}

TEST(Hfilebuf, FailedWriteDropsTheWaitingBytes) {
    TempDir dir;
    HFILE_BUFFER buffer;
    ASSERT_EQ(HFILE_BUFFER_ConstructWrite(&buffer, OS_Create(dir.Win("out").c_str())), 1);
    std::string bytes = Pattern(2048);
    // Fills the block exactly without a platform write, so the fault armed next strikes the flush
    // inside PutChar.
    ASSERT_EQ(HFILE_BUFFER_Write(&buffer, bytes.data(), 2048), 1);
    OS_FaultArm(1, ENOSPC, kWrites);
    EXPECT_EQ(HFILE_BUFFER_PutChar(&buffer, 'x'), 0); // the flush failed
    // The index is 0, not 1: the 2048 waiting bytes are gone and the new byte was not stored
    // either.
    EXPECT_EQ(buffer.nIndex, 0);
    OS_FaultDisarm();
    EXPECT_EQ(HFILE_BUFFER_WriteLine(&buffer, "ok"), 1);
    OS_FaultArm(1, EIO, kWrites);
    EXPECT_EQ(HFILE_BUFFER_Flush(&buffer), 0);
    EXPECT_EQ(buffer.nIndex, 0);
    OS_FaultDisarm();
    EXPECT_EQ(HFILE_BUFFER_WriteLine(&buffer, "end"), 1);
    EXPECT_EQ(HFILE_BUFFER_Destruct(&buffer), 1);
    // Both failed blocks left nothing behind, and the buffer stayed usable, so only the last line
    // is in the file.
    EXPECT_EQ(dir.ReadFile("out"), "end\r\n");
}

TEST(Hfilebuf, ReadErrorIsTheEnd) {
    TempDir dir;
    dir.WriteFile("f", Pattern(3000));
    HFILE_BUFFER buffer;
    ASSERT_EQ(HFILE_BUFFER_ConstructRead(&buffer, OS_Open(dir.Win("f").c_str(), OS_OPEN_READ)), 1);
    // Armed after construction, which has already read the first 2048 bytes. The failing read is
    // therefore the one for the remaining 952, and the caller sees it as an ordinary end.
    OS_FaultArm(1, EIO, kReads);
    int n = 0;
    while (HFILE_BUFFER_GetChar(&buffer) != HFILE_BUFFER_EOF)
        ++n;
    OS_FaultDisarm();
    EXPECT_EQ(n, 2048);
    EXPECT_EQ(HFILE_BUFFER_Destruct(&buffer), 1);
}

TEST(Hfilebuf, BadArguments) {
    DiagCapture capture;
    HFILE_BUFFER buffer{};
    EXPECT_EQ(HFILE_BUFFER_ConstructRead(&buffer, HFILE_ERROR), 0);
    EXPECT_EQ(HFILE_BUFFER_ConstructRead(nullptr, 3), 0);
    EXPECT_EQ(HFILE_BUFFER_ConstructWrite(nullptr, 3), 0);
    EXPECT_EQ(HFILE_BUFFER_Destruct(nullptr), 0);
    EXPECT_EQ(HFILE_BUFFER_GetChar(nullptr), HFILE_BUFFER_EOF);
    EXPECT_EQ(HFILE_BUFFER_PutChar(nullptr, 'a'), 0);
    EXPECT_EQ(HFILE_BUFFER_WriteLine(nullptr, "a"), 0);
    EXPECT_EQ(HFILE_BUFFER_Flush(nullptr), 0);
    // Each of the eight refused calls makes exactly one report.
    EXPECT_EQ(CountPre(capture.Take(), "HFILEBUF"), 8);

    // A buffer for one direction refuses the other.
    TempDir dir;
    dir.WriteFile("f", "abc");
    ASSERT_EQ(HFILE_BUFFER_ConstructRead(&buffer, OS_Open(dir.Win("f").c_str(), OS_OPEN_READ)), 1);
    EXPECT_EQ(HFILE_BUFFER_PutChar(&buffer, 'x'), 0);
    EXPECT_EQ(HFILE_BUFFER_Seek(&buffer, -1), 0);
    EXPECT_EQ(CountPre(capture.Take(), "HFILEBUF"), 2);
    // The refused calls changed nothing: reading still begins at the first byte.
    EXPECT_EQ(HFILE_BUFFER_GetChar(&buffer), 'a');
    EXPECT_EQ(HFILE_BUFFER_Destruct(&buffer), 1);
    EXPECT_EQ(dir.ReadFile("f"), "abc");
}

} // namespace
