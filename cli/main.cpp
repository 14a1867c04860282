// vantrohx: the command line of Vantro HX. The same document, engine and
// files as the window program, for scripts, headless machines, and managing
// a host folder from anywhere.
#include "cli/Commands.h"

#ifdef _WIN32
#include "lib/os/CommandLine.h"

#include <string>
#include <vector>

// The wide entry point: the arguments arrive whole (any file name, whatever
// the code page) and go on in UTF-8.
int wmain(int argc, wchar_t** argv) {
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
