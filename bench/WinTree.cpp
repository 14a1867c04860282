// vantro_bench_wintree: the host folders of the window benchmark
// (`./vhx bench --windows`): for each N, DIR/hostN with N plug-in files, made
// as vantro_bench makes its own.
//
//   vantro_bench_wintree DIR N...
#include "bench/BenchTree.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: vantro_bench_wintree DIR N...\n");
        return 2;
    }
    for (int i = 2; i < argc; ++i) {
        const std::size_t n = std::strtoul(argv[i], nullptr, 10);
        const std::string root = std::string(argv[1]) + "/host" + std::to_string(n);
        bench::HostTree tree;
        if (n == 0 || !bench::GenerateHost(root, n, tree)) {
            return 1;
        }
        std::printf("%s\n", root.c_str());
    }
    return 0;
}
