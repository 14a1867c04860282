// vantrohx: the command line of Vantro HX. The same document, engine and
// files as the window program, for scripts, headless machines, and managing
// a host folder from anywhere.
#include "cli/Commands.h"

int main(int argc, char** argv) {
    return vhxcli::Run(argc, argv);
}
