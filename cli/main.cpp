// vantrohx: the command line of Vantro HX. The same document, engine and
// files as the window program, for scripts, headless machines, and managing
// a host folder from anywhere.
#include "cli/Commands.h"

#ifdef _WIN32
#include "lib/os/CommandLine.h"

#include <cstdio>
#include <string>
#include <vector>

// The wide entry point: the arguments arrive whole (any file name, whatever
// the code page) and go on in UTF-8.
int wmain(int argc, wchar_t** argv) {
    // The C runtime writes to a character device (a console, NUL; under
    // Wine also a terminal or /dev/null) with no buffer: a request to the
    // system, at a console one to the console's server, for every piece of
    // text. A switch of 1,000 moves, a line each, took 9 s at a terminal
    // under Wine and 0.8 s into NUL, for 0.35 s into a file. Standard output
    // gets one buffer, written when full, before anything goes to standard
    // error (std::cerr is tied to std::cout) and at the end.
    static char buffer[64 * 1024];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    std::vector<std::string> args = OS_Utf8Arguments(argc, argv);
    std::vector<char*> pointers;
    for (std::string& a : args) {
        pointers.push_back(a.data());
    }
    pointers.push_back(nullptr);
    return vhxcli::Run(static_cast<int>(args.size()), pointers.data());
}
#else
int main(int argc, char** argv) {
    return vhxcli::Run(argc, argv);
}
#endif
