// A 2048-byte buffer in front of a file handle of the simple file interface,
// set up either for reading (one byte at a time) or for writing (bytes and
// lines). Once constructed, the buffer owns the handle and closes it.
// Reports name the module "HFILEBUF".
#pragma once

#include "lib/os/Files.h"
#include "lib/os/Types.h"

#ifdef _WIN32
// The platform's own HFILE (int) and HFILE_ERROR (a macro of the same value).
#include "lib/os/Win32.h"
static_assert(sizeof(HFILE) == sizeof(OS_HFILE), "HFILE is the simple file handle");
#else
using HFILE = OS_HFILE;
constexpr HFILE HFILE_ERROR = OS_HFILE_ERROR;
#endif

constexpr int HFILE_BUFFER_SIZE = 2048;
// What HFILE_BUFFER_GetChar returns at the end of the input; a byte comes
// back as 0..255, so a byte 0xFF is never taken for it.
constexpr WORD HFILE_BUFFER_EOF = 0xFFFF;

struct HFILE_BUFFER {
    HFILE hFile;
    int nIndex;   // reading: next byte to hand out; writing: bytes waiting
    int nCount;   // reading: valid bytes; writing: capacity (2048)
    BOOL bEnd;    // reading: the last fill brought less than a full block
    int nMode;    // 0 reading, 1 writing
    long nOffset; // reading: file offset just after the bytes in the buffer
    BYTE data[HFILE_BUFFER_SIZE];
};

// Takes the handle for reading and fills the buffer from offset 0. A null
// buffer or HFILE_ERROR: pre-condition report, 0.
BOOL HFILE_BUFFER_ConstructRead(HFILE_BUFFER* buffer, HFILE file);
// Positions a read buffer at offset and fills it; 0 when the file cannot be
// positioned there.
BOOL HFILE_BUFFER_Seek(HFILE_BUFFER* buffer, long offset);
// Reads the next block; the number of bytes read (a read error reads 0).
int HFILE_BUFFER_Fill(HFILE_BUFFER* buffer);
// The next byte as 0..255, or HFILE_BUFFER_EOF.
WORD HFILE_BUFFER_GetChar(HFILE_BUFFER* buffer);
// Takes the handle for writing; 1 (a null buffer: pre-condition report, 0).
BOOL HFILE_BUFFER_ConstructWrite(HFILE_BUFFER* buffer, HFILE file);
// Adds a byte, flushing first when the buffer is full; 0 when that flush failed.
BOOL HFILE_BUFFER_PutChar(HFILE_BUFFER* buffer, BYTE c);
BOOL HFILE_BUFFER_Write(HFILE_BUFFER* buffer, const void* bytes, int length);
// The text without its terminator, then "\r\n".
BOOL HFILE_BUFFER_WriteLine(HFILE_BUFFER* buffer, const char* text);
// Writes the waiting bytes with one platform write; 1 when all were written.
// The waiting bytes are gone either way.
BOOL HFILE_BUFFER_Flush(HFILE_BUFFER* buffer);
// Flushes a write buffer (its result is not reported), closes the file; 1
// when the close succeeded.
BOOL HFILE_BUFFER_Destruct(HFILE_BUFFER* buffer);
