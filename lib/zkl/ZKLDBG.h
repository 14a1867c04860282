// Verification reports of the class library and of the program's classes.
//
// ZKL_VERIFY(expression) evaluates the expression in every build; when it is
// false it sends "ZKL_VERIFY failed: in <file> (#:<line>) <expression>\n" to
// the debugger output at once, whatever the profile switch says. The value of
// ZKL_VERIFY is the truth of the expression (1 or 0), so it can stand alone
// or inside a condition. ZKLTrace prefixes every line with the program-wide
// prefix and the thread's identifier ("%s[%08x]:").
#pragma once

#include "lib/os/Types.h"

// The formats of the two reports ("%Fs" of the 16-bit days is a plain "%s").
#define ZKL_VERIFY_FORMAT "ZKL_VERIFY failed: in %s (#:%d) %s\n"
#define ZKL_PRE_FORMAT "ZKL_PRE failed: in %s (#:%d) %s\n"

// Formats one line (at most 512 characters with its prefix) and sends it to
// the debugger output. A text that does not fit makes the assertion report
// "nBuf < sizeof(szBuffer)" first; the shortened line still goes out.
void ZKLTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The report of a check: 1 when ok, else the report is made and 0 returned.
BOOL ZKL_Check(BOOL ok, const char* format, const char* file, int line, const char* expression);

#define ZKL_VERIFY(expression)                                                                     \
    ZKL_Check((expression) ? 1 : 0, ZKL_VERIFY_FORMAT, __FILE__, __LINE__, #expression)
// ZKL_VERIFY with a condition text of its own (one made at run time, or
// shorter than the expression): a report when ok is false; ok's result.
#define ZKL_VERIFY_TEXT(ok, text)                                                                  \
    ZKL_Check((ok) ? 1 : 0, ZKL_VERIFY_FORMAT, __FILE__, __LINE__, text)
#define ZKL_PRE(expression)                                                                        \
    ZKL_Check((expression) ? 1 : 0, ZKL_PRE_FORMAT, __FILE__, __LINE__, #expression)

// The program-wide prefix (at most 260 characters), empty until set.
void ZKL_SetPrefix(const char* prefix);
const char* ZKL_GetPrefix();
// Sets the prefix from the executable's file name and ": " ("VantroHX: ").
BOOL ZKL_SetPrefixFromModule();
// For tests: back to the empty prefix.
void ZKL_ResetPrefixForTests();
