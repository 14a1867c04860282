// vantro_bench_wintree: the host folders of the benchmarks under Wine
// (`./vhx bench --windows`, `./vhx bench --wine`): for each N, DIR/hostN with
// N plug-in files, made as vantro_bench makes its own (--small: of small
// files, as for the floor of the first read under Wine). With --sets, beside
// each host the switches' sets and lists as vantro_bench_process writes
// them: DIR/hostN.pet (the sets "All", "Less" and "None"), DIR/hostN.less
// (the 1,000 files "Less" leaves out) and DIR/hostN.all (every file).
//
//   vantro_bench_wintree [--small] [--sets] DIR N...
#include "bench/BenchTree.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    bool small = false, sets = false;
    int first = 1;
    for (; first < argc && argv[first][0] == '-'; ++first) {
        const std::string option = argv[first];
        small = small || option == "--small";
        sets = sets || option == "--sets";
    }
    if (argc < first + 2) {
        std::fprintf(stderr, "usage: vantro_bench_wintree [--small] [--sets] DIR N...\n");
        return 2;
    }
    for (int i = first + 1; i < argc; ++i) {
        const std::size_t n = std::strtoul(argv[i], nullptr, 10);
        const std::string root = std::string(argv[first]) + "/host" + std::to_string(n);
        bench::HostTree tree;
        if (n == 0 || !bench::GenerateHost(root, n, tree, small)) {
            return 1;
        }
        if (sets && !bench::WriteSwitchSets(tree, root + ".pet", root + ".less", root + ".all")) {
            std::fprintf(stderr, "vantro_bench_wintree: cannot write the sets of %s\n",
                         root.c_str());
            return 1;
        }
        std::printf("%s\n", root.c_str());
    }
    return 0;
}
