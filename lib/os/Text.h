// Characters of the program's code page. On POSIX that is UTF-8: a forward
// scan steps over whole UTF-8 sequences.
#pragma once

#include <cstddef>

// Length in bytes (1 to 4) of the character starting at p; 1 for a stray or
// truncated byte, 0 at the terminator. Never reads past a terminator.
std::size_t OS_CharLen(const char* p);

// The next character after p (p itself at the terminator).
const char* OS_CharNext(const char* p);
char* OS_CharNext(char* p);

// Case-insensitive comparison as the platform compares file names
// (ASCII letters fold; other bytes compare as they are). <0, 0, >0.
int OS_CompareNoCase(const char* a, const char* b);
int OS_CompareNoCaseN(const char* a, const char* b, std::size_t n);
