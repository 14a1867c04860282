// Buffered file input and output.
#include "lib/base/HFILEBUF.h"

#include "lib/base/DIAG.h"

#include <cstring>

namespace {

const char kModule[] = "HFILEBUF";

// The null expression selects the record's default heading. As a macro it reports the line of the
// check that failed, and the module name stands in for the source file.
#define HFILEBUF_PRE() DIAG_PreCondition(nullptr, kModule, __LINE__)

constexpr int kRead = 0;
constexpr int kWrite = 1;

} // namespace

BOOL HFILE_BUFFER_ConstructRead(HFILE_BUFFER* buffer, HFILE file) {
    if (buffer == nullptr || file == HFILE_ERROR) {
        HFILEBUF_PRE();
        return 0;
    }
    buffer->hFile = file;
    buffer->nMode = kRead;
    buffer->nIndex = 0;
    buffer->nCount = 0;
    buffer->bEnd = 0;
    buffer->nOffset = 0;
    // The mode must be set before this call, since HFILE_BUFFER_Seek refuses a buffer that is not
    // in read mode.
    return HFILE_BUFFER_Seek(buffer, 0);
}

BOOL HFILE_BUFFER_Seek(HFILE_BUFFER* buffer, long offset) {
    if (buffer == nullptr || buffer->nMode != kRead || offset < 0) {
        HFILEBUF_PRE();
        return 0;
    }
    // The current position is asked for so that no second seek is made when the file is already
    // there.
    long nCurrent = OS_Seek(buffer->hFile, 0, OS_SEEK_CUR);
    buffer->nIndex = 0;
    buffer->nCount = 0;
    buffer->bEnd = 0;
    if (offset != nCurrent && OS_Seek(buffer->hFile, offset, OS_SEEK_SET) != offset)
        return 0;
    buffer->nOffset = offset;
    // The count is ignored on purpose of the result: a seek to the exact end of the file still
    // returns 1, and the next HFILE_BUFFER_GetChar gives HFILE_BUFFER_EOF.
    HFILE_BUFFER_Fill(buffer);
    return 1;
}

int HFILE_BUFFER_Fill(HFILE_BUFFER* buffer) {
    if (buffer == nullptr || buffer->nMode != kRead) {
        HFILEBUF_PRE();
        return 0;
    }
    long n = OS_Read(buffer->hFile, buffer->data, HFILE_BUFFER_SIZE);
    // A failed read becomes an empty block, which also sets bEnd below, so an error looks like the
    // end of the input to the reader.
    if (n < 0 || n > HFILE_BUFFER_SIZE)
        n = 0;
    buffer->nCount = static_cast<int>(n);
    buffer->nIndex = 0;
    buffer->nOffset += n;
    // A 5000-byte file fills as 2048, 2048 and 904 bytes; the last sets bEnd with nOffset at 5000.
    // A file of exactly 2048 bytes needs a second fill, which reads 0, before its end is known.
    buffer->bEnd = n < HFILE_BUFFER_SIZE ? 1 : 0;
    return buffer->nCount;
}

WORD HFILE_BUFFER_GetChar(HFILE_BUFFER* buffer) {
    if (buffer == nullptr || buffer->nMode != kRead) {
        HFILEBUF_PRE();
        return HFILE_BUFFER_EOF;
    }
    if (buffer->nIndex >= 0 && buffer->nIndex < buffer->nCount &&
        buffer->nCount <= HFILE_BUFFER_SIZE)
        return buffer->data[buffer->nIndex++];
    if (buffer->bEnd)
        return HFILE_BUFFER_EOF;
    if (HFILE_BUFFER_Fill(buffer) == 0)
        return HFILE_BUFFER_EOF;
    // Byte 0 is handed out right here, so the next call must start at 1.
    buffer->nIndex = 1;
    return buffer->data[0];
}

BOOL HFILE_BUFFER_ConstructWrite(HFILE_BUFFER* buffer, HFILE file) {
    if (buffer == nullptr) {
        HFILEBUF_PRE();
        return 0;
    }
    buffer->hFile = file;
    buffer->nIndex = 0;
    buffer->nCount = HFILE_BUFFER_SIZE;
    buffer->bEnd = 0;
    buffer->nMode = kWrite;
    buffer->nOffset = 0;
    return 1;
}

BOOL HFILE_BUFFER_PutChar(HFILE_BUFFER* buffer, BYTE c) {
    if (buffer == nullptr || buffer->nMode != kWrite) {
        HFILEBUF_PRE();
        return 0;
    }
    // The flush waits until room is needed: byte 2048 only fills the buffer, and byte 2049
    // triggers the write. If that fails, the new byte is not stored.
    if (buffer->nIndex >= buffer->nCount || buffer->nIndex >= HFILE_BUFFER_SIZE) {
        if (!HFILE_BUFFER_Flush(buffer))
            return 0;
    }
    buffer->data[buffer->nIndex++] = c;
    return 1;
}

BOOL HFILE_BUFFER_Write(HFILE_BUFFER* buffer, const void* bytes, int length) {
    if (buffer == nullptr || (bytes == nullptr && length > 0)) {
        HFILEBUF_PRE();
        return 0;
    }
    const BYTE* p = static_cast<const BYTE*>(bytes);
    // A length of 0 writes nothing and succeeds, even with null bytes. After a failure, earlier
    // bytes may already be in the file.
    for (int i = 0; i < length; ++i) {
        if (!HFILE_BUFFER_PutChar(buffer, p[i]))
            return 0;
    }
    return 1;
}

BOOL HFILE_BUFFER_WriteLine(HFILE_BUFFER* buffer, const char* text) {
    if (buffer == nullptr || text == nullptr) {
        HFILEBUF_PRE();
        return 0;
    }
    BOOL bText = HFILE_BUFFER_Write(buffer, text, static_cast<int>(std::strlen(text)));
    BOOL bEnd = bText && HFILE_BUFFER_Write(buffer, "\r\n", 2);
    return bText && bEnd ? 1 : 0;
}

BOOL HFILE_BUFFER_Flush(HFILE_BUFFER* buffer) {
    if (buffer == nullptr || buffer->nMode != kWrite) {
        HFILEBUF_PRE();
        return 0;
    }
    int n = buffer->nIndex;
    // Nothing waiting counts as success and makes no platform write.
    if (n <= 0) {
        buffer->nIndex = 0;
        return 1;
    }
    if (n > HFILE_BUFFER_SIZE)
        n = HFILE_BUFFER_SIZE;
    long nWritten = OS_Write(buffer->hFile, buffer->data, static_cast<unsigned long>(n));
    buffer->nIndex = 0;
    // A short write is a failure too, and the index is already reset, so calling again does not
    // retry the lost bytes.
    return nWritten == n ? 1 : 0;
}

BOOL HFILE_BUFFER_Destruct(HFILE_BUFFER* buffer) {
    if (buffer == nullptr) {
        HFILEBUF_PRE();
        return 0;
    }
    // The waiting bytes must go out before the handle closes. A caller who needs to know whether
    // they were written has to call HFILE_BUFFER_Flush first.
    if (buffer->nMode == kWrite)
        HFILE_BUFFER_Flush(buffer);
    BOOL bResult = buffer->hFile != HFILE_ERROR && OS_Close(buffer->hFile) ? 1 : 0;
    // Marks the handle as gone, so a second call closes nothing and returns 0.
    buffer->hFile = HFILE_ERROR;
    return bResult;
}
