// Windows command lines, built by the rules the platform's parser reverses.
#include "lib/os/CommandLine.h"

void OS_QuoteArgument(const std::string& arg, std::string& out) {
    if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) {
        out += arg;
        return;
    }
    out += '"';
    std::size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            out.append(backslashes * 2 + 1, '\\');
        } else {
            out.append(backslashes, '\\');
        }
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, '\\');
    out += '"';
}

void OS_QuoteProgramPath(const std::string& path, std::string& out) {
    out += '"';
    out += path;
    out += '"';
}

std::string OS_BuildCommandLine(const std::vector<std::string>& argv) {
    std::string line;
    for (std::size_t i = 0; i < argv.size(); ++i) {
        if (i > 0) {
            line += ' ';
        }
        OS_QuoteArgument(argv[i], line);
    }
    return line;
}
