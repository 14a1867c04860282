// Windows command lines: one text that the started program's parser
// (CommandLineToArgvW, and the C runtime's, which follows the same rules)
// splits back into exactly the arguments given, whatever they hold: blanks,
// quotes, trailing backslashes, and the characters a shell would take (";",
// "%", "^", "&"), which a program started without a shell receives as they are.
#pragma once

#include <string>
#include <vector>

// Appends one argument: as it is when it holds no blank, tab or quote (and is
// not empty); otherwise in quotes, with a backslash before each quote inside
// and the backslashes that come before a quote (inside, or the closing one)
// doubled.
void OS_QuoteArgument(const std::string& arg, std::string& out);

// Appends the first word of a command line, the program's path: always in
// double quotes, as the program's own parsers read the first word (up to
// the next quote, with no backslash rules), whether or not it holds a blank.
void OS_QuoteProgramPath(const std::string& path, std::string& out);

// The whole command line: every argument quoted as an argument, separated
// by one blank.
std::string OS_BuildCommandLine(const std::vector<std::string>& argv);

#ifdef _WIN32
// The arguments of a wide entry point (wmain) in UTF-8, the program's form.
std::vector<std::string> OS_Utf8Arguments(int argc, wchar_t** argv);
#endif
