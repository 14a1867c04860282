// Writes the manual page and the bash completion of vantrohx, both made
// from its command definitions: vantrohx_docs MANPAGE COMPLETION.
#include "cli/CommandLine.h"

#include <fstream>
#include <iostream>
#include <string>

namespace {

bool WriteText(const char* path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        std::cerr << "vantrohx_docs: cannot write " << path << "\n";
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: vantrohx_docs MANPAGE COMPLETION\n";
        return 1;
    }
    const bool ok =
        WriteText(argv[1], vhxcli::ManPage()) && WriteText(argv[2], vhxcli::BashCompletion());
    return ok ? 0 : 1;
}
