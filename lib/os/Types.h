// Plain integer types shared by every layer: the widths the stored files and
// the program's records are defined in, free of any platform header.
#pragma once

#include <cstddef>
#include <cstdint>

#ifdef _WIN32
// The platform's own definitions (those of <windows.h>, the same widths), so
// that a file may include both.
using BOOL = int;
using BYTE = unsigned char;
using WORD = unsigned short;
using DWORD = unsigned long;
using LONG = long;
using UINT = unsigned int;
#else
using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using UINT = unsigned int;
#endif

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// A file handle of the simple file interface; OS_HFILE_ERROR when invalid.
using OS_HFILE = int;
constexpr OS_HFILE OS_HFILE_ERROR = -1;

// The longest path a PATHNAME holds (the buffer is one byte longer).
constexpr int OS_MAX_PATH = 260;
