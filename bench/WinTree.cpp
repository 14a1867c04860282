// vantro_bench_wintree: the host folders of the window benchmark
// (`./vhx bench --windows`): for each N, DIR/hostN with N plug-in files, made
// as vantro_bench makes its own (--small: of small files, as for the floor
// of the first read under Wine).
//
//   vantro_bench_wintree [--small] DIR N...
#include "bench/BenchTree.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    const bool small = argc > 1 && std::string(argv[1]) == "--small";
    const int first = small ? 2 : 1;
    if (argc < first + 2) {
        std::fprintf(stderr, "usage: vantro_bench_wintree [--small] DIR N...\n");
        return 2;
    }
    for (int i = first + 1; i < argc; ++i) {
        const std::size_t n = std::strtoul(argv[i], nullptr, 10);
        const std::string root = std::string(argv[first]) + "/host" + std::to_string(n);
        bench::HostTree tree;
        if (n == 0 || !bench::GenerateHost(root, n, tree, small)) {
            return 1;
        }
        std::printf("%s\n", root.c_str());
    }
    return 0;
}
